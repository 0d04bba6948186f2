// The sky's row loop with AVX2, eight pixels a step.  Each pixel's column
// and picture row come from its own 16.16 position, as in the reference
// loop (sky_rows.h); eight pixels that read at most two picture rows and
// eight columns without a wrap are read as two rows of eight and permuted
// into place, the others gathered.
//
// The file is compiled for the baseline; only the functions marked GV_AVX2
// use the wider instructions, and they run only when the processor has
// them (r_fill_path).
#include "render/sky_rows.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include "render/isa_avx2.h"

namespace {

using namespace sky_detail;

GV_AVX2 inline __m256i splat(int32_t v) { return _mm256_set1_epi32(v); }

// The picture columns of a step whose first pixel is in column colb.
GV_AVX2 inline __m256i columns(__m256i ci, int32_t colb, bool pow2, __m256i Wv, __m256i Wm1) {
    if (pow2) return _mm256_and_si256(ci, Wm1);
    // The first pixel's column plus the steps since, wrapped once.
    __m256i col = _mm256_add_epi32(_mm256_sub_epi32(ci, _mm256_broadcastd_epi32(_mm256_castsi256_si128(ci))), splat(colb));
    col = _mm256_add_epi32(col, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), col), Wv));
    return _mm256_sub_epi32(col, _mm256_and_si256(_mm256_cmpgt_epi32(col, Wm1), Wv));
}

}  // namespace

namespace sky_detail {

bool sky_avx2_built() { return true; }

GV_AVX2 void sky_row_avx2(const SkyRow &r) {
    const int n = r.width, W = r.W, H = r.H;
    const uint32_t du = (uint32_t)r.du, dv = (uint32_t)r.dv;
    const uint32_t *const src = r.src;
    uint32_t *const dst = r.dst;
    const bool pow2 = r.pow2;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i U = _mm256_add_epi32(splat((int32_t)r.uf), _mm256_mullo_epi32(lane, splat(r.du)));
    __m256i V = _mm256_add_epi32(splat((int32_t)r.vf), _mm256_mullo_epi32(lane, splat(r.dv)));
    const __m256i U8 = splat((int32_t)(8u * du)), V8 = splat((int32_t)(8u * dv));
    const __m256i Wv = splat(W), Wm1 = splat(W - 1), Hm1 = splat(H - 1), fog = splat((int32_t)r.fog);
    // Eight pixels span at most eight picture columns and two rows next to
    // each other while the roll is a number; their rows rise or fall
    // steadily, so the first and last lanes bound them.
    const bool windows = r.du >= -65536 && r.du <= 65536 && r.dv >= -65536 && r.dv <= 65536;
    // The window starts this far left of the first pixel's column.
    const int back = r.du < 0 ? 7 : 0;
    const __m256i backv = splat(back);
    // The first pixel of the step.  The steps' own values come from their
    // first lane in registers: a value moved in from a general register on
    // every step would wait for its store to retire.
    SkyStepColumn first(r);
    uint32_t vb = r.vf;
    int x = 0;
    if (r.dv == 0) {
        // One picture row for the whole screen row.
        const int32_t pr = (int32_t)r.vf >> 16;
        if (pr >= H) {
            for (; x + 8 <= n; x += 8) _mm256_storeu_si256((__m256i *)(dst + x), fog);
            sky_pixels_from(r, x);
            return;
        }
        const uint32_t *row = src + (size_t)(pr < 0 ? 0 : pr) * (size_t)W;
        for (; x + 8 <= n; x += 8) {
            const __m256i ci = _mm256_srai_epi32(U, 16);
            const int32_t start = first.col - back;
            __m256i px;
            if (windows && start >= 0 && start + 7 < W) {
                const __m256i at = _mm256_add_epi32(_mm256_sub_epi32(ci, _mm256_broadcastd_epi32(_mm256_castsi256_si128(ci))), backv);
                px = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i *)(row + start)), at);
            } else {
                px = _mm256_i32gather_epi32((const int *)row, columns(ci, first.col, pow2, Wv, Wm1), 4);
            }
            _mm256_storeu_si256((__m256i *)(dst + x), px);
            U = _mm256_add_epi32(U, U8);
            first.next(r, 8);
        }
        sky_pixels_from(r, x);
        return;
    }
    const __m256i last = splat(7);
    for (; x + 8 <= n; x += 8) {
        const __m256i ci = _mm256_srai_epi32(U, 16);
        const __m256i pr = _mm256_srai_epi32(V, 16);
        const int32_t pr0 = (int32_t)vb >> 16, pr7 = (int32_t)(vb + 7u * dv) >> 16;
        __m256i px;
        if (windows && pr0 >= H && pr7 >= H) {
            px = fog;
        } else {
            // Below 0 is row 0; a fog pixel's row is held inside the
            // picture for the read, though never shown.
            const __m256i rows = _mm256_min_epi32(_mm256_max_epi32(pr, _mm256_setzero_si256()), Hm1);
            const int32_t r0 = pr0 < 0 ? 0 : pr0 >= H ? H - 1 : pr0, r7 = pr7 < 0 ? 0 : pr7 >= H ? H - 1 : pr7;
            const int32_t start = first.col - back;
            if (windows && start >= 0 && start + 7 < W && r7 - r0 <= 1 && r0 - r7 <= 1) {
                const __m256i at = _mm256_add_epi32(_mm256_sub_epi32(ci, _mm256_broadcastd_epi32(_mm256_castsi256_si128(ci))), backv);
                const uint32_t *p0 = src + (size_t)r0 * (size_t)W + (size_t)start;
                // Both rows read whether or not they differ: which steps
                // cross a row follows no pattern a branch could learn.
                const uint32_t *p7 = src + (size_t)r7 * (size_t)W + (size_t)start;
                px = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i *)p0), at);
                const __m256i px7 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256((const __m256i *)p7), at);
                px = _mm256_blendv_epi8(px, px7, _mm256_cmpeq_epi32(rows, _mm256_permutevar8x32_epi32(rows, last)));
            } else {
                const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(rows, Wv), columns(ci, first.col, pow2, Wv, Wm1));
                px = _mm256_i32gather_epi32((const int *)src, at, 4);
            }
            px = _mm256_blendv_epi8(px, fog, _mm256_cmpgt_epi32(pr, Hm1));
        }
        _mm256_storeu_si256((__m256i *)(dst + x), px);
        U = _mm256_add_epi32(U, U8);
        V = _mm256_add_epi32(V, V8);
        vb += 8u * dv;
        first.next(r, 8);
    }
    sky_pixels_from(r, x);
}

}  // namespace sky_detail

#else

namespace sky_detail {

bool sky_avx2_built() { return false; }
void sky_row_avx2(const SkyRow &r) { sky_pixels_from(r, 0); }

}  // namespace sky_detail

#endif
