// The intrinsics of the loops the processor's features choose at run time,
// and the mark that lets a function use AVX2 in a file compiled for the
// baseline (such a function runs only where the processor has AVX2).
// Included only on x86-64 with GCC or Clang.
//
// A build that takes the intrinsics from elsewhere (the render tests' copy
// of the AVX-512 loops over portable ones) defines GV_SIMD_EMULATED and
// these marks itself before this header.
#pragma once

#ifndef GV_SIMD_EMULATED
#include <immintrin.h>

#define GV_AVX2 __attribute__((target("avx2")))
#endif
