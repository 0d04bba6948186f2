// The rows of a triangle eight at a time, for the AVX2 and the AVX-512
// loops: which rows a lane mask gives, their columns, their start values and
// their first span, lane by lane as row_columns and the scalar loop make
// them.  Included only by those two loops' files; the functions have
// internal linkage like the rest of the loops.
#pragma once

#include "render/filler_setup.h"
#include "render/isa_avx2.h"
#include "render/render.h"

namespace {

using namespace fill_detail;

struct RowBatch {
    alignas(32) int32_t rows[8];
    alignas(32) int32_t first[8], cols[8], uf[8], vf[8], du[8], dv[8];
    alignas(32) int32_t spans[8], last_n[8];  // spans of 8 pixels, the last one's pixels
    alignas(32) float W[8], U[8], V[8], Y[8];
    uint32_t valid;  // the rows that cover a column
};

// Y holds the rows' centres.
GV_AVX2 inline void row_batch(const Setup &s, __m256 Y, RowBatch &b) {
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 dyt = _mm256_sub_ps(Y, _mm256_set1_ps(s.yt));
    const __m256 xa = _mm256_add_ps(_mm256_set1_ps(s.xt), _mm256_mul_ps(dyt, _mm256_set1_ps(s.slope_long)));
    const __m256 xtop = _mm256_add_ps(_mm256_set1_ps(s.xt), _mm256_mul_ps(dyt, _mm256_set1_ps(s.slope_top)));
    const __m256 xbot = _mm256_add_ps(_mm256_set1_ps(s.xm),
                                      _mm256_mul_ps(_mm256_sub_ps(Y, _mm256_set1_ps(s.ym)), _mm256_set1_ps(s.slope_bottom)));
    const __m256 xb = _mm256_blendv_ps(xbot, xtop, _mm256_cmp_ps(_mm256_set1_ps(s.ym), Y, _CMP_GT_OQ));
    // min and max take their second operand unless the first one wins
    // outright: xa < xb ? xa : xb and xa < xb ? xb : xa.
    const __m256 lo = _mm256_min_ps(xa, xb), hi = _mm256_max_ps(xb, xa);
    // A rounded zero may come out as -0 where the scalar helpers give +0;
    // the bounds only compare and convert, where the two are one.
    const __m256 c0 = _mm256_max_ps(_mm256_ceil_ps(_mm256_sub_ps(lo, half)), _mm256_set1_ps(s.cx0));
    const __m256 c1 = _mm256_min_ps(_mm256_floor_ps(_mm256_sub_ps(hi, half)), _mm256_set1_ps(s.cx1));
    b.valid = (uint32_t)_mm256_movemask_ps(
        _mm256_and_ps(_mm256_cmp_ps(lo, hi, _CMP_LE_OQ), _mm256_cmp_ps(c0, c1, _CMP_LE_OQ)));
    const __m256i first = _mm256_cvttps_epi32(c0);
    const __m256i cols = _mm256_add_epi32(_mm256_sub_epi32(_mm256_cvttps_epi32(c1), first), _mm256_set1_epi32(1));
    _mm256_store_si256((__m256i *)b.first, first);
    _mm256_store_si256((__m256i *)b.cols, cols);
    const __m256i spans = _mm256_srai_epi32(_mm256_add_epi32(cols, _mm256_set1_epi32(7)), 3);
    _mm256_store_si256((__m256i *)b.spans, spans);
    const __m256i last_n = _mm256_sub_epi32(_mm256_add_epi32(cols, _mm256_set1_epi32(8)), _mm256_slli_epi32(spans, 3));
    _mm256_store_si256((__m256i *)b.last_n, last_n);
    _mm256_store_ps(b.Y, Y);

    // A row that covers a column has its first one whole and inside the
    // frame, so c0 is (float)first already (a -0 stays one once 0.5 is added).
    const __m256 dx = _mm256_sub_ps(_mm256_add_ps(c0, half), _mm256_set1_ps(s.x0));
    const __m256 dy = _mm256_sub_ps(Y, _mm256_set1_ps(s.y0));
    const __m256 dWdx = _mm256_set1_ps(s.dWdx), dUdx = _mm256_set1_ps(s.dUdx), dVdx = _mm256_set1_ps(s.dVdx);
    const __m256 W0 = _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(s.W0), _mm256_mul_ps(dWdx, dx)),
                                    _mm256_mul_ps(_mm256_set1_ps(s.dWdy), dy));
    const __m256 U0 = _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(s.U0), _mm256_mul_ps(dUdx, dx)),
                                    _mm256_mul_ps(_mm256_set1_ps(s.dUdy), dy));
    const __m256 V0 = _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(s.V0), _mm256_mul_ps(dVdx, dx)),
                                    _mm256_mul_ps(_mm256_set1_ps(s.dVdy), dy));
    _mm256_store_ps(b.W, W0);
    _mm256_store_ps(b.U, U0);
    _mm256_store_ps(b.V, V0);

    const __m256i n = _mm256_min_epi32(cols, _mm256_set1_epi32(8));
    const __m256 fn = _mm256_cvtepi32_ps(n);
    const __m256 st = _mm256_permutevar8x32_ps(_mm256_loadu_ps(k_span_step + 1), _mm256_sub_epi32(n, _mm256_set1_epi32(1)));
    const __m256 W1 = _mm256_add_ps(W0, _mm256_mul_ps(fn, dWdx));
    const __m256 U1 = _mm256_add_ps(U0, _mm256_mul_ps(fn, dUdx));
    const __m256 V1 = _mm256_add_ps(V0, _mm256_mul_ps(fn, dVdx));
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 rw0 = _mm256_div_ps(one, W0), rw1 = _mm256_div_ps(one, W1);
    const __m256 u0 = _mm256_mul_ps(U0, rw0), v0 = _mm256_mul_ps(V0, rw0);
    const __m256 u1 = _mm256_mul_ps(U1, rw1), v1 = _mm256_mul_ps(V1, rw1);
    const __m256 fixed_one = _mm256_set1_ps(65536.0f);
    _mm256_store_si256((__m256i *)b.uf, _mm256_cvttps_epi32(_mm256_mul_ps(u0, fixed_one)));
    _mm256_store_si256((__m256i *)b.vf, _mm256_cvttps_epi32(_mm256_mul_ps(v0, fixed_one)));
    _mm256_store_si256((__m256i *)b.du, _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(u1, u0), st)));
    _mm256_store_si256((__m256i *)b.dv, _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(v1, v0), st)));
}

// The next batch of up to eight rows from *r on whose lane is in lane_mask,
// made into b; the number of rows taken (0 when none is left).  The unused
// lanes repeat the last row.
GV_AVX2 inline int next_rows(const Setup &s, uint32_t lane_mask, int *r, RowBatch &b) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int nrows = 0;
    __m256 centres;
    if ((lane_mask & 0xFFu) == 0xFFu) {
        const int r0 = *r;
        nrows = s.last_row - r0 >= 7 ? 8 : s.last_row - r0 + 1;
        if (nrows <= 0) return 0;
        _mm256_store_si256((__m256i *)b.rows,
                           _mm256_min_epi32(_mm256_add_epi32(_mm256_set1_epi32(r0), lane), _mm256_set1_epi32(r0 + nrows - 1)));
        // The centres without the round trip through memory: r + 0.5 + j
        // is exact, so it is (float)(r + j) + 0.5 (the unused lanes differ,
        // and are never read).
        centres = _mm256_add_ps(_mm256_set1_ps((float)r0 + 0.5f), _mm256_cvtepi32_ps(lane));
        *r = r0 + nrows;
    } else {
        for (; *r <= s.last_row && nrows < 8; (*r)++)
            if ((lane_mask >> r_row_class(*r)) & 1) b.rows[nrows++] = *r;
        if (nrows == 0) return 0;
        for (int j = nrows; j < 8; j++) b.rows[j] = b.rows[nrows - 1];
        centres = _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_load_si256((const __m256i *)b.rows)), _mm256_set1_ps(0.5f));
    }
    row_batch(s, centres, b);
    return nrows;
}

}  // namespace
