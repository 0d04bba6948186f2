// Force-included (-include) into the render tests' own copy of the AVX-512
// loops (test_render_avx512): every AVX2 and AVX-512 intrinsic comes from
// SIMDe's portable implementations, so that a processor without AVX-512
// runs those loops and the render tests hold them to the scalar loop's bits.
// The production build never sees this file.
//
// SIMDe maps the intrinsics' own names to its functions (native aliases);
// the few the loops use that this SIMDe lacks are written out below, lane by
// lane as the instruction set's manual defines them, each only where SIMDe
// has no alias of that name (a newer SIMDe brings its own).  Two that SIMDe
// has are replaced outright, the float to integer truncation and the 32-bit
// multiply: its forms are undefined behaviour in C for values the loops give
// them on purpose (NaN, out of range, products that wrap).
#pragma once

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <cstdint>
#include <cstring>

// This SIMDe names the mask type only as its own (a repeated typedef of the
// same type is allowed where a newer one names it too).
typedef simde__mmask16 __mmask16;

#define GV_SIMD_EMULATED 1
// Every function is compiled for the baseline: SIMDe needs no more.
#define GV_AVX2
#define GV_AVX512

// The emulated loops run wherever the rest of the AVX-512 path does: its
// triangle set-up and its narrow triangles take the native AVX2 code.
static inline bool gv_avx512_runs_here() { return __builtin_cpu_supports("avx2"); }

namespace gv_emulated {

template <class T, int N, class V>
inline void lanes_of(T (&out)[N], const V &v) {
    static_assert(sizeof(out) == sizeof(V));
    std::memcpy(out, &v, sizeof(V));
}
template <class V, class T, int N>
inline V vector_of(const T (&in)[N]) {
    static_assert(sizeof(in) == sizeof(V));
    V v;
    std::memcpy(&v, in, sizeof(V));
    return v;
}

inline simde__m512i srai_epi32(simde__m512i a, unsigned imm) {
    int32_t x[16];
    lanes_of(x, a);
    for (int32_t &l : x) l >>= imm > 31 ? 31 : imm;  // past 31 every bit is the sign
    return vector_of<simde__m512i>(x);
}

// Truncation toward zero, 0x80000000 for NaN and values out of range: the
// baseline's own conversion four lanes at a time.  (This SIMDe converts the
// AVX form lane by lane with a C cast, which is undefined for those values,
// so that form is taken from here too.)
template <class I, class F>
inline I cvttps_epi32(F a) {
    __m128 f[sizeof(F) / 16];
    __m128i x[sizeof(F) / 16];
    lanes_of(f, a);
    for (int i = 0; i < (int)(sizeof(F) / 16); i++) x[i] = _mm_cvttps_epi32(f[i]);
    return vector_of<I>(x);
}

// The low 32 bits of each product, as the instruction keeps them (this
// SIMDe multiplies signed lanes in C, undefined where they overflow, and the
// loops step 16.16 positions that wrap).
inline simde__m512i mullo_epi32(simde__m512i a, simde__m512i b) {
    uint32_t x[16], y[16];
    lanes_of(x, a);
    lanes_of(y, b);
    for (int i = 0; i < 16; i++) x[i] *= y[i];
    return vector_of<simde__m512i>(x);
}

inline simde__m512i cvtepi16_epi32(simde__m256i a) {
    int16_t h[16];
    int32_t x[16];
    lanes_of(h, a);
    for (int i = 0; i < 16; i++) x[i] = h[i];
    return vector_of<simde__m512i>(x);
}

// The low 16 bits of each lane.
inline simde__m256i cvtepi32_epi16(simde__m512i a) {
    int32_t x[16];
    int16_t h[16];
    lanes_of(x, a);
    for (int i = 0; i < 16; i++) h[i] = (int16_t)(uint16_t)(uint32_t)x[i];
    return vector_of<simde__m256i>(h);
}

inline simde__m512i zextsi256_si512(simde__m256i a) {
    int32_t x[16] = {};
    std::memcpy(x, &a, sizeof(a));
    return vector_of<simde__m512i>(x);
}

// b's lanes from `count` on, then a's: the two as one 32-lane vector
// (a above) shifted down by count lanes.
inline simde__m512i alignr_epi32(simde__m512i a, simde__m512i b, int count) {
    int32_t both[32], x[16];
    std::memcpy(both, &b, sizeof(b));
    std::memcpy(both + 16, &a, sizeof(a));
    const int s = count & 15;
    for (int i = 0; i < 16; i++) x[i] = both[i + s];
    return vector_of<simde__m512i>(x);
}

// Each lane's 32 bits from base + index * scale bytes.
template <class T, class V>
inline V gather32(simde__m512i index, const void *base, int scale) {
    int32_t at[16];
    T x[16];
    lanes_of(at, index);
    for (int i = 0; i < 16; i++)
        std::memcpy(&x[i], (const char *)base + (int64_t)at[i] * scale, sizeof(T));
    return vector_of<V>(x);
}

// The lanes set in k only: the others are neither read nor written.
template <class T, class V>
inline void mask_store(void *p, simde__mmask16 k, V a) {
    T x[sizeof(V) / sizeof(T)];
    lanes_of(x, a);
    for (int i = 0; i < (int)(sizeof(V) / sizeof(T)); i++)
        if ((k >> i) & 1) std::memcpy((char *)p + i * (int)sizeof(T), &x[i], sizeof(T));
}
template <class T, class V>
inline V maskz_load(simde__mmask16 k, const void *p) {
    T x[sizeof(V) / sizeof(T)] = {};
    for (int i = 0; i < (int)(sizeof(V) / sizeof(T)); i++)
        if ((k >> i) & 1) std::memcpy(&x[i], (const char *)p + i * (int)sizeof(T), sizeof(T));
    return vector_of<V>(x);
}

inline simde__mmask16 cmpeq_epi16_mask(simde__m256i a, simde__m256i b) {
    int16_t x[16], y[16];
    lanes_of(x, a);
    lanes_of(y, b);
    unsigned m = 0;
    for (int i = 0; i < 16; i++) m |= (unsigned)(x[i] == y[i]) << i;
    return (simde__mmask16)m;
}

}  // namespace gv_emulated

#ifndef _mm512_srai_epi32
#define _mm512_srai_epi32(a, imm) gv_emulated::srai_epi32(a, imm)
#endif
#ifndef _mm512_cvttps_epi32
#define _mm512_cvttps_epi32(a) gv_emulated::cvttps_epi32<simde__m512i>(a)
#endif
#undef _mm256_cvttps_epi32
#define _mm256_cvttps_epi32(a) gv_emulated::cvttps_epi32<simde__m256i>(a)
#undef _mm512_mullo_epi32
#define _mm512_mullo_epi32(a, b) gv_emulated::mullo_epi32(a, b)
#ifndef _mm512_cvtepi16_epi32
#define _mm512_cvtepi16_epi32(a) gv_emulated::cvtepi16_epi32(a)
#endif
#ifndef _mm512_cvtepi32_epi16
#define _mm512_cvtepi32_epi16(a) gv_emulated::cvtepi32_epi16(a)
#endif
#ifndef _mm512_zextsi256_si512
#define _mm512_zextsi256_si512(a) gv_emulated::zextsi256_si512(a)
#endif
#ifndef _mm512_alignr_epi32
#define _mm512_alignr_epi32(a, b, count) gv_emulated::alignr_epi32(a, b, count)
#endif
#ifndef _mm512_i32gather_epi32
#define _mm512_i32gather_epi32(index, base, scale) gv_emulated::gather32<int32_t, simde__m512i>(index, base, scale)
#endif
#ifndef _mm512_i32gather_ps
#define _mm512_i32gather_ps(index, base, scale) gv_emulated::gather32<float, simde__m512>(index, base, scale)
#endif
#ifndef _mm512_mask_storeu_epi32
#define _mm512_mask_storeu_epi32(p, k, a) gv_emulated::mask_store<int32_t, simde__m512i>(p, k, a)
#endif
#ifndef _mm512_mask_storeu_ps
#define _mm512_mask_storeu_ps(p, k, a) gv_emulated::mask_store<float, simde__m512>(p, k, a)
#endif
#ifndef _mm256_mask_storeu_epi16
#define _mm256_mask_storeu_epi16(p, k, a) gv_emulated::mask_store<int16_t, simde__m256i>(p, k, a)
#endif
#ifndef _mm512_maskz_loadu_ps
#define _mm512_maskz_loadu_ps(k, p) gv_emulated::maskz_load<float, simde__m512>(k, p)
#endif
#ifndef _mm256_maskz_loadu_epi16
#define _mm256_maskz_loadu_epi16(k, p) gv_emulated::maskz_load<int16_t, simde__m256i>(k, p)
#endif
#ifndef _mm256_cmpeq_epi16_mask
#define _mm256_cmpeq_epi16_mask(a, b) gv_emulated::cmpeq_epi16_mask(a, b)
#endif
