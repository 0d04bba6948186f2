// One row of the sky, as the sky's frame constants and the row's own 16.16
// start values give it (frame.cpp works those out in floats, the same for
// every path): the scalar loop of frame.cpp is the reference, and the vector
// loops (SSE2 in frame.cpp, AVX2 and AVX-512 in sky_avx2.cpp and
// sky_avx512.cpp) draw the same bits.  Past the start values a row is all
// integer steps, so a loop that makes each pixel's column and picture row
// from its own position gets the reference's pixels whatever its width.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sky_detail {

struct SkyRow {
    const uint32_t *src;  // the backdrop copy, W x H
    int32_t W, H;
    uint32_t fog;
    int32_t du, dv;    // 16.16 steps per screen column
    uint32_t uf, vf;   // the row's first column, 16.16
    uint32_t *dst;     // the row in the colour buffer
    int32_t width;     // its pixels
    bool pow2;         // W is a power of two
};

// The picture column of a 16.16 column: modulo W, never negative.
inline int32_t sky_column(const SkyRow &r, uint32_t u) {
    const int32_t ci = (int32_t)u >> 16;
    if (r.pow2) return ci & (r.W - 1);
    const int32_t c = ci % r.W;
    return c < 0 ? c + r.W : c;
}

// Pixels x0 .. width - 1 one at a time (the vector loops' last pixels),
// each from its own position: the reference's pixels.
inline void sky_pixels_from(const SkyRow &r, int x0) {
    uint32_t u = r.uf + (uint32_t)x0 * (uint32_t)r.du, v = r.vf + (uint32_t)x0 * (uint32_t)r.dv;
    for (int x = x0; x < r.width; x++, u += (uint32_t)r.du, v += (uint32_t)r.dv) {
        const int32_t pr = (int32_t)v >> 16;
        r.dst[x] = pr >= r.H ? r.fog : r.src[(size_t)(pr < 0 ? 0 : pr) * (size_t)r.W + (size_t)sky_column(r, u)];
    }
}

// The first pixel of a vector loop's step: its 16.16 column position, the
// column it is in and that column's place in the picture, followed from
// step to step (n pixels a step, n at most 16: with W at least 16 a step
// wraps at most once).
struct SkyStepColumn {
    uint32_t u;
    int32_t ci, col;
    explicit SkyStepColumn(const SkyRow &r) : u(r.uf), ci((int32_t)r.uf >> 16), col(sky_column(r, r.uf)) {}
    void next(const SkyRow &r, int n) {
        u += (uint32_t)n * (uint32_t)r.du;
        const int32_t c = (int32_t)u >> 16;
        if (r.pow2) {
            col = c & (r.W - 1);
        } else {
            col += c - ci;
            if (col < 0) col += r.W;
            else if (col >= r.W) col -= r.W;
        }
        ci = c;
    }
};

// Whether the vector loops take a row of this frame: the steps move at most
// one picture column a pixel (true unless the roll is not a number) or W is
// a power of two, W is at least 16 (a group of pixels wraps at most once),
// and every picture offset fits 32 bits.
inline bool sky_vector_fits(const SkyRow &r) {
    const bool small_step = r.du >= -65536 && r.du <= 65536;
    return (r.pow2 || (small_step && r.W >= 16)) && r.W > 0 && r.H > 0 &&
           (int64_t)r.W * (int64_t)r.H <= (int64_t)INT32_MAX;
}

void sky_row_sse2(const SkyRow &r);
// Only where sky_avx2_built() (and sky_avx512_built()) and the processor
// has the instructions.
bool sky_avx2_built();
void sky_row_avx2(const SkyRow &r);
bool sky_avx512_built();
void sky_row_avx512(const SkyRow &r);

}  // namespace sky_detail
