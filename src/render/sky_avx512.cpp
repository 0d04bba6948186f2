// The sky's row loop with AVX-512: the AVX2 loop (sky_avx2.cpp) sixteen
// pixels a step, with masks for the fog and the second row.
//
// Compiled for the baseline like the AVX2 loop; only the functions marked
// GV_AVX512 use the wider instructions, and they run only when the
// processor has them (r_fill_path).
#include "render/sky_rows.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "render/isa_avx512.h"

namespace {

using namespace sky_detail;

GV_AVX512 inline __m512i splat(int32_t v) { return _mm512_set1_epi32(v); }
// Every lane the first one's value.
GV_AVX512 inline __m512i first_lane(__m512i v) { return _mm512_broadcastd_epi32(_mm512_castsi512_si128(v)); }

// The picture columns of a step whose first pixel is in column colb.
GV_AVX512 inline __m512i columns(__m512i ci, int32_t colb, bool pow2, __m512i Wv, __m512i Wm1) {
    if (pow2) return _mm512_and_si512(ci, Wm1);
    // The first pixel's column plus the steps since, wrapped once.
    __m512i col = _mm512_add_epi32(_mm512_sub_epi32(ci, first_lane(ci)), splat(colb));
    col = _mm512_mask_add_epi32(col, _mm512_cmpgt_epi32_mask(_mm512_setzero_si512(), col), col, Wv);
    return _mm512_mask_sub_epi32(col, _mm512_cmpgt_epi32_mask(col, Wm1), col, Wv);
}

}  // namespace

namespace sky_detail {

bool sky_avx512_built() { return true; }

GV_AVX512 void sky_row_avx512(const SkyRow &r) {
    const int n = r.width, W = r.W, H = r.H;
    const uint32_t du = (uint32_t)r.du, dv = (uint32_t)r.dv;
    const uint32_t *const src = r.src;
    uint32_t *const dst = r.dst;
    const bool pow2 = r.pow2;
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i U = _mm512_add_epi32(splat((int32_t)r.uf), _mm512_mullo_epi32(lane, splat(r.du)));
    __m512i V = _mm512_add_epi32(splat((int32_t)r.vf), _mm512_mullo_epi32(lane, splat(r.dv)));
    const __m512i U16 = splat((int32_t)(16u * du)), V16 = splat((int32_t)(16u * dv));
    const __m512i Wv = splat(W), Wm1 = splat(W - 1), Hm1 = splat(H - 1), fog = splat((int32_t)r.fog);
    // Sixteen pixels span at most sixteen picture columns and two rows next
    // to each other while the roll is a number.
    const bool windows = r.du >= -65536 && r.du <= 65536 && r.dv >= -65536 && r.dv <= 65536;
    const int back = r.du < 0 ? 15 : 0;
    const __m512i backv = splat(back);
    SkyStepColumn first(r);
    uint32_t vb = r.vf;
    int x = 0;
    if (r.dv == 0) {
        const int32_t pr = (int32_t)r.vf >> 16;
        if (pr >= H) {
            for (; x + 16 <= n; x += 16) _mm512_storeu_si512((void *)(dst + x), fog);
            sky_pixels_from(r, x);
            return;
        }
        const uint32_t *row = src + (size_t)(pr < 0 ? 0 : pr) * (size_t)W;
        for (; x + 16 <= n; x += 16) {
            const __m512i ci = _mm512_srai_epi32(U, 16);
            const int32_t start = first.col - back;
            __m512i px;
            if (windows && start >= 0 && start + 15 < W) {
                const __m512i at = _mm512_add_epi32(_mm512_sub_epi32(ci, first_lane(ci)), backv);
                px = _mm512_permutexvar_epi32(at, _mm512_loadu_si512((const void *)(row + start)));
            } else {
                px = _mm512_i32gather_epi32(columns(ci, first.col, pow2, Wv, Wm1), (const void *)row, 4);
            }
            _mm512_storeu_si512((void *)(dst + x), px);
            U = _mm512_add_epi32(U, U16);
            first.next(r, 16);
        }
        sky_pixels_from(r, x);
        return;
    }
    const __m512i last = splat(15);
    for (; x + 16 <= n; x += 16) {
        const __m512i ci = _mm512_srai_epi32(U, 16);
        const __m512i pr = _mm512_srai_epi32(V, 16);
        const int32_t pr0 = (int32_t)vb >> 16, pr15 = (int32_t)(vb + 15u * dv) >> 16;
        __m512i px;
        if (windows && pr0 >= H && pr15 >= H) {
            px = fog;
        } else {
            const __m512i rows = _mm512_min_epi32(_mm512_max_epi32(pr, _mm512_setzero_si512()), Hm1);
            const int32_t r0 = pr0 < 0 ? 0 : pr0 >= H ? H - 1 : pr0, r15 = pr15 < 0 ? 0 : pr15 >= H ? H - 1 : pr15;
            const int32_t start = first.col - back;
            if (windows && start >= 0 && start + 15 < W && r15 - r0 <= 1 && r0 - r15 <= 1) {
                const __m512i at = _mm512_add_epi32(_mm512_sub_epi32(ci, first_lane(ci)), backv);
                const uint32_t *p0 = src + (size_t)r0 * (size_t)W + (size_t)start;
                // Both rows read whether or not they differ (sky_avx2.cpp).
                const uint32_t *p15 = src + (size_t)r15 * (size_t)W + (size_t)start;
                px = _mm512_permutexvar_epi32(at, _mm512_loadu_si512((const void *)p0));
                const __m512i px15 = _mm512_permutexvar_epi32(at, _mm512_loadu_si512((const void *)p15));
                px = _mm512_mask_blend_epi32(_mm512_cmpeq_epi32_mask(rows, _mm512_permutexvar_epi32(last, rows)), px, px15);
            } else {
                const __m512i at = _mm512_add_epi32(_mm512_mullo_epi32(rows, Wv), columns(ci, first.col, pow2, Wv, Wm1));
                px = _mm512_i32gather_epi32(at, (const void *)src, 4);
            }
            px = _mm512_mask_blend_epi32(_mm512_cmpgt_epi32_mask(pr, Hm1), px, fog);
        }
        _mm512_storeu_si512((void *)(dst + x), px);
        U = _mm512_add_epi32(U, U16);
        V = _mm512_add_epi32(V, V16);
        vb += 16u * dv;
        first.next(r, 16);
    }
    sky_pixels_from(r, x);
}

}  // namespace sky_detail

#else

namespace sky_detail {

bool sky_avx512_built() { return false; }
void sky_row_avx512(const SkyRow &r) { sky_pixels_from(r, 0); }

}  // namespace sky_detail

#endif
