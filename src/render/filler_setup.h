// What the textured filler's loops share: the triangle as set up, the depth
// test and the row's columns.  Included by each loop's own file; the
// functions have internal linkage so that a loop compiled for a wider
// instruction set never lends its copy to another.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/filler.h"

namespace fill_detail {

// 65536 / n for spans of n pixels.
inline constexpr float k_span_step[9] = {0.0f,     65536.0f,   32768.0f,  21845.334f, 16384.0f,
                                        13107.2f, 10922.667f, 9362.286f, 8192.0f};

inline constexpr uint32_t kTieColour = 0xFFFF00FFu;

// What the depth test needs of the triangle and the frame.
struct DepthCtx {
    const float *dist;
    const uint8_t *layer;
    const uint8_t *ground;
    int tie;
    int grounded;
    float centre_height;
    float clearance;
    float horizon;
    float focal_y;
    int32_t id;
    int id16;
    int tri_layer;
    float tri_dist;
    int layer_any;  // some object has a non-zero layer
};

// 0 = skip, 1 = draw, 2 = draw, decided by the tie-break.
static inline int depth_decide(float D, float O, int P, float Y, const DepthCtx &c) {
    if (D > 2.0f * O) return 1;
    if (P < 0) return O <= D;
    if (c.grounded && c.ground[P] == 1 && D > 0.0f) {
        // How far the pixel lies below the object's centre; a grounded
        // object's lower pixels show through a slightly nearer ground piece.
        float b = c.centre_height - (c.horizon - Y) / (c.focal_y * D);
        float bk = b + c.clearance;
        if (b > -64.0f && bk > 0.0f && D > 0.85f * O * c.clearance / bk) return 1;
    }
    if (O > 2.0f * D) return 0;
    if (!c.tie) return O <= D;
    if (c.layer[P] != c.tri_layer) {
        if (O <= 0.0f) return O <= D;
        if (c.tri_layer == 0) return 1;
        return D >= 2.0f * O;
    }
    if (c.id16 == P || c.id < 0 || O <= 0.0f) return O <= D;
    if (0.9999f * O < D && D < 1.0001f * O) {
        float a = c.tri_dist, b = c.dist[P];
        if (a == b) return O <= D;
        return a < b ? 2 : 0;
    }
    return O <= D;
}

// The rules pixel by pixel for the lanes in `lanes` of a vector loop's row
// (their depths, the buffer's depths and ids stored out): the drawn lanes
// into `draw`, those the tie-break decided into `tied`.
static inline void depth_decide_lanes(uint32_t lanes, const float *D, const float *O, const int16_t *P, float Y,
                                      const DepthCtx &c, uint32_t &draw, uint32_t &tied) {
    for (uint32_t q = lanes; q; q &= q - 1) {
        const int l = __builtin_ctz(q);
        const int decision = depth_decide(D[l], O[l], P[l], Y, c);
        if (decision) draw |= 1u << l;
        if (decision == 2) tied |= 1u << l;
    }
}

// floor and ceil without a library call (plain SSE2 has no rounding
// instruction); exact for every float, NaN stays NaN.
static inline float floor_f(float x) {
    if (!(std::fabs(x) < 8388608.0f)) return x;  // already whole, or NaN
    float t = (float)(int32_t)x;
    return t > x ? t - 1.0f : t;
}
static inline float ceil_f(float x) {
    if (!(std::fabs(x) < 8388608.0f)) return x;
    float t = (float)(int32_t)x;
    return t < x ? t + 1.0f : t;
}

static inline int clamp_texel(int t) { return t < 0 ? 0 : t > 255 ? 255 : t; }

// A triangle ready to fill.
struct Setup {
    // Corners by row: top, middle, bottom.
    float xt, yt, xm, ym, xb, yb;
    float slope_long, slope_top, slope_bottom;
    float x0, y0;  // corner 0, the origin of the gradients
    float W0, U0, V0;
    float dWdx, dWdy, dUdx, dUdy, dVdx, dVdy;
    int first_row, last_row;
    float cx0, cx1;  // column bounds
    int stride;
    // Texture and colour.
    const uint8_t *pixels;
    int32_t size;
    int routine;
    int wrap_mask;  // 0 = clamp the texel
    float m;        // depth multiplier
    int flat;
    float box_width;  // of the corners' box
    DepthCtx depth;
};

// The columns whose centres row centre Y covers, cut to the clip columns;
// false when none.
static inline bool row_columns(const Setup &s, float Y, int *first, int *last) {
    float xa = s.xt + (Y - s.yt) * s.slope_long;
    float xb = s.ym > Y ? s.xt + (Y - s.yt) * s.slope_top : s.xm + (Y - s.ym) * s.slope_bottom;
    float lo = xa < xb ? xa : xb, hi = xa < xb ? xb : xa;
    if (!(lo <= hi)) return false;
    float c0 = ceil_f(lo - 0.5f), c1 = floor_f(hi - 0.5f);
    c0 = c0 > s.cx0 ? c0 : s.cx0;
    c1 = c1 < s.cx1 ? c1 : s.cx1;
    if (c0 > c1) return false;
    *first = (int)c0;
    *last = (int)c1;
    return true;
}

// The float case of f2i, without the trip through double.
static inline int32_t fixed_of(float v) {
    if (!(v >= -2147483648.0f && v < 2147483648.0f)) return INT32_MIN;
    return (int32_t)v;
}

// W, U and V at every span boundary of a row of `spans` spans whose last
// one has last_n pixels, from their values at the row's first column,
// stepped as the scalar loop steps them; then eight harmless boundaries
// (W 1, U and V 0) for the loops that take four or eight at once.
static inline void span_bounds(const Setup &s, float W0, float U0, float V0, int spans, int last_n, float *Wb, float *Ub,
                               float *Vb) {
    const float W8 = 8.0f * s.dWdx, U8 = 8.0f * s.dUdx, V8 = 8.0f * s.dVdx;
    Wb[0] = W0;
    Ub[0] = U0;
    Vb[0] = V0;
    for (int k = 0; k < spans - 1; k++) {
        Wb[k + 1] = Wb[k] + W8;
        Ub[k + 1] = Ub[k] + U8;
        Vb[k + 1] = Vb[k] + V8;
    }
    const float fn = (float)last_n;
    Wb[spans] = Wb[spans - 1] + fn * s.dWdx;
    Ub[spans] = Ub[spans - 1] + fn * s.dUdx;
    Vb[spans] = Vb[spans - 1] + fn * s.dVdx;
    for (int k = spans + 1; k <= spans + 8; k++) {
        Wb[k] = 1.0f;
        Ub[k] = Vb[k] = 0.0f;
    }
}

// The last span's 16.16 steps made again for its own length, from the
// texel positions u, v at the span boundaries.
static inline void last_span_step(const float *ub, const float *vb, int spans, int last_n, int32_t *du, int32_t *dv) {
    if (last_n == 8) return;
    const float st = k_span_step[last_n];
    du[spans - 1] = fixed_of((ub[spans] - ub[spans - 1]) * st);
    dv[spans - 1] = fixed_of((vb[spans] - vb[spans - 1]) * st);
}

// The common case (a textured face of an ordinary routine, no fog) eight
// pixels at a time with AVX2 (filler_avx2.cpp), for a frame of any size (its
// texels are read one by one); only where avx2_built() and the processor
// has it.
bool avx2_built();
uint64_t fill_avx2(const Setup &s, uint32_t lane_mask, const QueuedTri *t);
// A flat-coloured face of an ordinary routine (not cut-out), without fog,
// eight pixels at a time: the depth test of the textured loop and one
// colour, without a texel read.
uint64_t fill_flat_avx2(const Setup &s, uint32_t lane_mask, const QueuedTri *t);
// The same sixteen pixels at a time with AVX-512 (filler_avx512.cpp), for a
// triangle at least kNarrow pixels wide (under two spans most of the
// sixteen lanes would be idle, and the caller sends it to the AVX2 loop);
// the textured loop only for a frame of at least 4 bytes (it reads texels
// four at a time).
constexpr float kNarrow = 16.0f;
// Whether this build has the loop and the processor runs it (after
// __builtin_cpu_init).
bool avx512_usable();
uint64_t fill_avx512(const Setup &s, uint32_t lane_mask, const QueuedTri *t);
uint64_t fill_flat_avx512(const Setup &s, uint32_t lane_mask, const QueuedTri *t);

}  // namespace fill_detail
