// The mark of the functions that use AVX-512 (isa_avx2.h says how such a
// file is compiled), and whether this processor runs them.
#pragma once

#include "render/isa_avx2.h"

#ifndef GV_SIMD_EMULATED
#define GV_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512dq")))

// The instructions GV_AVX512 names (the caller has run __builtin_cpu_init).
static inline bool gv_avx512_runs_here() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
}
#endif

// GCC's AVX-512 intrinsics start their results from a deliberately undefined
// register, which its flow analysis reports as used before being set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
