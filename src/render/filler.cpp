// The textured filler.  One triangle is set up once per call (plane
// gradients, edges, the texture frame) and then filled row by row; every
// row's values are worked out from the row's own position, never carried
// from the row above, so that any set of lanes draws exactly the pixels the
// full fill would draw on those rows.
#include "render/filler.h"
#include "render/filler_setup.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/arith.h"
#include "platform/settings.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/tables.h"
#include "render/worker.h"
#include "world/material.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>
#define GV_FILL_SSE2 1
#endif

constinit thread_local ObjectDrawState g_rdraw;
DistanceTable g_dist_table;

namespace {

using namespace fill_detail;

constexpr uint32_t kFogColour = 0xFF2A2434u;

// r_mix_argb(a, b, 0.5): each channel's (ca + cb) / 2 is exact in float and
// never negative, so its truncation is the integer halving.
inline uint32_t mix_half(uint32_t a, uint32_t b) {
    return 0xFF000000u | ((((a >> 16) & 255) + ((b >> 16) & 255)) >> 1) << 16 |
           ((((a >> 8) & 255) + ((b >> 8) & 255)) >> 1) << 8 | (((a & 255) + (b & 255)) >> 1);
}

int nearest_in(const uint32_t *pal, uint32_t argb) {
    int r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    int best = 0, best_d = 0x7FFFFFFF;
    for (int j = 0; j < 256; j++) {
        int dr = (int)((pal[j] >> 16) & 255) - r, dg = (int)((pal[j] >> 8) & 255) - g, db = (int)(pal[j] & 255) - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < best_d) {
            best_d = d;
            best = j;
        }
    }
    return best;
}

// Whether the corners and texel coordinates of a triangle (15 floats from
// x0 on) are all finite: an exponent of all ones is an infinity or a NaN.
inline bool all_finite(const QueuedTri *t) {
    static_assert(offsetof(QueuedTri, v2) == offsetof(QueuedTri, x0) + 14 * sizeof(float));
#ifdef GV_FILL_SSE2
    const float *f = &t->x0;
    const __m128i top = _mm_set1_epi32(0x7F800000);
    auto bad = [&](int k) {
        return _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128((const __m128i *)(f + k)), top), top);
    };
    // The last four floats overlap the third four.
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(bad(0), bad(4)), _mm_or_si128(bad(8), bad(11)))) == 0;
#else
    const float z = t->x0 * 0.0f + t->y0 * 0.0f + t->x1 * 0.0f + t->y1 * 0.0f + t->x2 * 0.0f + t->y2 * 0.0f +
                    t->w0 * 0.0f + t->w1 * 0.0f + t->w2 * 0.0f + t->u0 * 0.0f + t->v0 * 0.0f + t->u1 * 0.0f +
                    t->v1 * 0.0f + t->u2 * 0.0f + t->v2 * 0.0f;
    return z == 0.0f;
#endif
}

#ifdef GV_FILL_SSE2
// floor_f and ceil_f lane by lane, with the same operations.
inline __m128 floor4(__m128 x) {
    const __m128 whole = _mm_cmpnlt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), x), _mm_set1_ps(8388608.0f));
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    const __m128 r = _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, x), _mm_set1_ps(1.0f)));
    return _mm_or_ps(_mm_and_ps(whole, x), _mm_andnot_ps(whole, r));
}
inline __m128 ceil4(__m128 x) {
    const __m128 whole = _mm_cmpnlt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), x), _mm_set1_ps(8388608.0f));
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    const __m128 r = _mm_add_ps(t, _mm_and_ps(_mm_cmplt_ps(t, x), _mm_set1_ps(1.0f)));
    return _mm_or_ps(_mm_and_ps(whole, x), _mm_andnot_ps(whole, r));
}
#endif

// Sets up a triangle; false when it draws nothing on these lanes.
[[gnu::always_inline]] inline bool set_up_in(const QueuedTri *t, uint32_t lane_mask, Setup &s) {
    if (!r_frame_complete() || (lane_mask & 0xFF) == 0) return false;
    const float x0 = t->x0, y0 = t->y0, x1 = t->x1, y1 = t->y1, x2 = t->x2, y2 = t->y2;
    // A NaN or an infinity anywhere draws nothing.
    if (!all_finite(t)) return false;

    const float A = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (!(std::fabs(A) >= 0.000001f)) return false;

    const FrameExtent e = r_frame_extent();
    const float fw = (float)e.width, fh = (float)e.height;
    float minx = x0 < x1 ? x0 : x1, maxx = x0 > x1 ? x0 : x1;
    float miny = y0 < y1 ? y0 : y1, maxy = y0 > y1 ? y0 : y1;
    minx = x2 < minx ? x2 : minx;
    maxx = x2 > maxx ? x2 : maxx;
    miny = y2 < miny ? y2 : miny;
    maxy = y2 > maxy ? y2 : maxy;
    if (maxx < 0.0f || minx > fw || maxy < 0.0f || miny > fh) return false;
    s.box_width = maxx - minx;

    const float wlast = fw - 1.0f, hlast = (float)e.view_height - 1.0f;
    // The clip columns, and the first and last row and column whose centres
    // the box covers.  Past the test above the box's least corner lies
    // within the frame's size and its greatest at 0 or beyond, so these need
    // no clip to the pixel bounds: ceil(min - 0.5) is never below floor(min)
    // nor floor(max - 0.5) above ceil(max) (at these sizes taking 0.5 off is
    // exact).
#ifdef GV_FILL_SSE2
    // Four at once, each lane floor_f or ceil_f: [cx0, first row, first
    // column] from below, [cx1, last row, last column] from above.
    const __m128 halves = _mm_setr_ps(0.0f, 0.5f, 0.5f, 0.0f);
    const __m128 down = floor4(_mm_sub_ps(_mm_setr_ps(minx, maxy, maxx, 0.0f), halves));
    const __m128 up = ceil4(_mm_sub_ps(_mm_setr_ps(maxx, miny, minx, 0.0f), halves));
    const __m128 lo = _mm_max_ps(_mm_move_ss(up, down), _mm_setzero_ps());
    const __m128 hi = _mm_min_ps(_mm_move_ss(down, up), _mm_setr_ps(wlast, hlast, wlast, 0.0f));
    if (_mm_movemask_ps(_mm_cmpgt_ps(lo, hi)) & 6) return false;
    s.cx0 = _mm_cvtss_f32(lo);
    s.cx1 = _mm_cvtss_f32(hi);
    const __m128i ilo = _mm_cvttps_epi32(lo), ihi = _mm_cvttps_epi32(hi);
    s.first_row = _mm_cvtsi128_si32(_mm_shuffle_epi32(ilo, 1));
    s.last_row = _mm_cvtsi128_si32(_mm_shuffle_epi32(ihi, 1));
#else
    s.cx0 = minx < 0.0f ? 0.0f : floor_f(minx);
    s.cx1 = maxx > wlast ? wlast : ceil_f(maxx);
    float fr = ceil_f(miny - 0.5f), lr = floor_f(maxy - 0.5f);
    fr = fr > 0.0f ? fr : 0.0f;
    lr = lr < hlast ? lr : hlast;
    if (fr > lr) return false;
    float fcf = ceil_f(minx - 0.5f), lcf = floor_f(maxx - 0.5f);
    fcf = fcf > 0.0f ? fcf : 0.0f;
    lcf = lcf < wlast ? lcf : wlast;
    if (fcf > lcf) return false;
    s.first_row = (int)fr;
    s.last_row = (int)lr;
#endif
    // The row classes of the rows the triangle spans; every lane at once has
    // each of them.
    if ((lane_mask & 0xFFu) != 0xFFu) {
        if ((lane_mask & r_row_classes(s.first_row, s.last_row)) == 0) return false;
    }
    s.stride = e.width;
    // The first rows' depth and id lines are not fetched ahead: measured on
    // small and on scattered triangles alike, the fetches cost more than the
    // misses they saved.

    // Texture frame and depth multiplier.
    const Material *mat = t->material;
    s.routine = mat ? mat->routine : 0;
    s.wrap_mask = 0;
    s.m = 1.0f;
    s.pixels = nullptr;
    s.size = 0;
    int64_t frame = 0;
    if (s.routine == MAT_REFLECTIVE) {
        s.wrap_mask = 255;
        if (g_rset.r_env_material >= 0) {
            mat = g_rset.r_env_material < 1024 ? &mat_table[g_rset.r_env_material] : nullptr;
            s.wrap_mask = 127;
        }
        if (mat) frame = ((int64_t)t->env_phase * mat->frame_count) >> 16;
        s.m = 0.998f;
    } else {
        if (mat) frame = ((int64_t)t->phase * mat->frame_count) >> 14;
        if (s.routine == MAT_CUTOUT) s.m = 1.002f;
    }
    if (mat) {
        int frames = mat->frame_count > 128 ? 128 : mat->frame_count;
        if (frame < 0 || frame >= frames) frame = 0;
        s.pixels = mat->frame[frame];
        s.size = s.pixels ? mat->frame_size[frame] : 0;
    }
    s.m *= t->depth_factor;
    s.flat = t->flat;

    s.x0 = x0;
    s.y0 = y0;

    // Corners by row, ties kept in corner order: each corner's place is the
    // number of corners before it, found without a branch (a random
    // triangle's order is unpredictable) and all at once.
    const int place0 = (y1 < y0) + (y2 < y0), place1 = (y0 <= y1) + (y2 < y1), place2 = (y0 <= y2) + (y1 <= y2);
#ifdef GV_FILL_SSE2
    // Each corner goes to its place as one 16-byte store and comes back as
    // one: a read that spans two stores waits until both reach the cache.
    alignas(16) float by_row[3][4];
    _mm_store_ps(by_row[place0], _mm_setr_ps(x0, y0, 0.0f, 0.0f));
    _mm_store_ps(by_row[place1], _mm_setr_ps(x1, y1, 0.0f, 0.0f));
    _mm_store_ps(by_row[place2], _mm_setr_ps(x2, y2, 0.0f, 0.0f));
    const __m128 row_t = _mm_load_ps(by_row[0]), row_m = _mm_load_ps(by_row[1]), row_b = _mm_load_ps(by_row[2]);
    const float ax = _mm_cvtss_f32(row_t), ay = _mm_cvtss_f32(_mm_shuffle_ps(row_t, row_t, 1));
    const float bx = _mm_cvtss_f32(row_m), by = _mm_cvtss_f32(_mm_shuffle_ps(row_m, row_m, 1));
    const float cx = _mm_cvtss_f32(row_b), cy = _mm_cvtss_f32(_mm_shuffle_ps(row_b, row_b, 1));
#else
    float by_row[6];
    by_row[2 * place0] = x0;
    by_row[2 * place0 + 1] = y0;
    by_row[2 * place1] = x1;
    by_row[2 * place1 + 1] = y1;
    by_row[2 * place2] = x2;
    by_row[2 * place2 + 1] = y2;
    const float ax = by_row[0], ay = by_row[1], bx = by_row[2], by = by_row[3], cx = by_row[4], cy = by_row[5];
#endif
    s.xt = ax; s.yt = ay; s.xm = bx; s.ym = by; s.xb = cx; s.yb = cy;
    // Plane gradients of W = 1/z and of U = u/z, V = v/z.
#ifdef GV_FILL_SSE2
    // W, U and V side by side, each lane the scalar expression: corner k's
    // are (1, u, v) times w.
    const __m128 k0 = _mm_mul_ps(_mm_setr_ps(1.0f, t->u0, t->v0, 0.0f), _mm_set1_ps(t->w0));
    const __m128 k1 = _mm_mul_ps(_mm_setr_ps(1.0f, t->u1, t->v1, 0.0f), _mm_set1_ps(t->w1));
    const __m128 k2 = _mm_mul_ps(_mm_setr_ps(1.0f, t->u2, t->v2, 0.0f), _mm_set1_ps(t->w2));
    const __m128 d1 = _mm_sub_ps(k1, k0), d2 = _mm_sub_ps(k2, k0);
    const __m128 nx = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(y2 - y0), d1), _mm_mul_ps(_mm_set1_ps(y1 - y0), d2));
    const __m128 ny = _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(x1 - x0), d2), _mm_mul_ps(_mm_set1_ps(x2 - x0), d1));
    const __m128 area = _mm_set1_ps(A);
    // The edges top to bottom, top to middle and middle to bottom side by
    // side, each lane the scalar division; one whose corners lie on one row
    // has slope 0 (divided by 1 here), chosen by mask: real shapes have level
    // edges often, and a branch on them would be a guess.
    const __m128 bm = _mm_unpacklo_ps(row_b, row_m), tt = _mm_unpacklo_ps(row_t, row_t);  // cx bx cy by, ax ax ay ay
    const __m128 run = _mm_sub_ps(_mm_shuffle_ps(bm, row_b, _MM_SHUFFLE(2, 0, 1, 0)),   // cx bx cx 0
                                  _mm_shuffle_ps(tt, row_m, _MM_SHUFFLE(2, 0, 1, 0)));  // ax ax bx 0
    const __m128 y_end = _mm_shuffle_ps(bm, row_b, _MM_SHUFFLE(2, 1, 3, 2));           // cy by cy 0
    const __m128 y_start = _mm_shuffle_ps(tt, row_m, _MM_SHUFFLE(2, 1, 3, 2));         // ay ay by 0
    const __m128 level = _mm_cmpeq_ps(y_end, y_start);
    const __m128 rise = _mm_or_ps(_mm_and_ps(level, _mm_set1_ps(1.0f)), _mm_andnot_ps(level, _mm_sub_ps(y_end, y_start)));
    alignas(16) float c[4], gx[4], gy[4], q[4];
    _mm_store_ps(c, k0);
    _mm_store_ps(gx, _mm_div_ps(nx, area));
    _mm_store_ps(gy, _mm_div_ps(ny, area));
    _mm_store_ps(q, _mm_andnot_ps(level, _mm_div_ps(run, rise)));
    s.W0 = c[0]; s.U0 = c[1]; s.V0 = c[2];
    s.dWdx = gx[0]; s.dUdx = gx[1]; s.dVdx = gx[2];
    s.dWdy = gy[0]; s.dUdy = gy[1]; s.dVdy = gy[2];
    s.slope_long = q[0];
    s.slope_top = q[1];
    s.slope_bottom = q[2];
#else
    const bool flat_long = cy == ay, flat_top = by == ay;
    const float W0 = t->w0, W1 = t->w1, W2 = t->w2;
    const float U0 = t->u0 * W0, U1 = t->u1 * W1, U2 = t->u2 * W2;
    const float V0 = t->v0 * W0, V1 = t->v1 * W1, V2 = t->v2 * W2;
    const float nWx = (y2 - y0) * (W1 - W0) - (y1 - y0) * (W2 - W0);
    const float nWy = (x1 - x0) * (W2 - W0) - (x2 - x0) * (W1 - W0);
    const float nUx = (y2 - y0) * (U1 - U0) - (y1 - y0) * (U2 - U0);
    const float nUy = (x1 - x0) * (U2 - U0) - (x2 - x0) * (U1 - U0);
    const float nVx = (y2 - y0) * (V1 - V0) - (y1 - y0) * (V2 - V0);
    const float nVy = (x1 - x0) * (V2 - V0) - (x2 - x0) * (V1 - V0);
    s.W0 = W0; s.U0 = U0; s.V0 = V0;
    s.dWdx = nWx / A; s.dWdy = nWy / A; s.dUdx = nUx / A; s.dUdy = nUy / A; s.dVdx = nVx / A; s.dVdy = nVy / A;
    // An edge whose corners lie on one row has slope 0.
    s.slope_long = flat_long ? 0.0f : (cx - ax) / (cy - ay);
    s.slope_top = flat_top ? 0.0f : (bx - ax) / (by - ay);
    s.slope_bottom = cy != by ? (cx - bx) / (cy - by) : 0.0f;
#endif

    // The depth test's view of the triangle.
    DepthCtx &d = s.depth;
    d.dist = g_rids.r_id_distance;
    d.layer = g_rids.r_id_layer;
    d.ground = g_rids.r_id_ground;
    d.tie = g_rset.tie_break;
    d.grounded = t->grounded;
    d.centre_height = t->centre_height;
    d.clearance = t->clearance;
    d.horizon = e.horizon;
    d.focal_y = g_rset.r_focal_y;
    d.id = t->id;
    d.id16 = (int16_t)t->id;
    bool in_table = t->id >= 0 && t->id < R_ID_TABLE;
    d.tri_layer = in_table ? g_rids.r_id_layer[t->id] : 0;
    d.tri_dist = in_table ? g_rids.r_id_distance[t->id] : 0.0f;
    d.layer_any = g_rids.r_id_layer_any;
    return true;
}

[[gnu::noinline]] bool set_up(const QueuedTri *t, uint32_t lane_mask, Setup &s) {
    return set_up_in(t, lane_mask, s);
}

#if defined(GV_FILL_SSE2) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GV_SETUP_AVX2 1
// The same set-up compiled for AVX2, for the paths that need it anyway: the
// same operations give the same bits, and their three-operand forms spare
// the register copies.
[[gnu::noinline, gnu::flatten]] __attribute__((target("avx2"))) bool set_up_avx2(const QueuedTri *t, uint32_t lane_mask,
                                                                                  Setup &s) {
    return set_up_in(t, lane_mask, s);
}
#endif

// Calls row(r, Y, x, xend) for every row of the lanes that covers a column:
// the row, its centre and its first and last column.
template <typename Row>
inline void for_each_row(const Setup &s, uint32_t lane_mask, Row &&row) {
    for (int r = s.first_row; r <= s.last_row; r++) {
        if (!((lane_mask >> r_row_class(r)) & 1)) continue;
        const float Y = (float)r + 0.5f;
        int x, xend;
        if (row_columns(s, Y, &x, &xend)) row(r, Y, x, xend);
    }
}

// W, U and V at the centre of column x on the row of centre Y.
struct PlaneAt {
    float W, U, V;
};
inline PlaneAt plane_at(const Setup &s, int x, float Y) {
    const float dx = (float)x + 0.5f - s.x0, dy = Y - s.y0;
    return {s.W0 + s.dWdx * dx + s.dWdy * dy, s.U0 + s.dUdx * dx + s.dUdy * dy, s.V0 + s.dVdx * dx + s.dVdy * dy};
}

// Walks the rows of the lanes and the spans of each row; `pixel` gets the
// buffer index, the unbiased W, the 16.16 texel position and the row centre.
// Returns the number of pixels covered.
template <typename Pixel>
inline uint64_t walk(const Setup &setup, uint32_t lane_mask, Pixel &&pixel) {
    // A copy in locals: the pixel stores cannot be taken to change it.
    const Setup s = setup;
    const float dWdx = s.dWdx, dUdx = s.dUdx, dVdx = s.dVdx;
    uint64_t covered = 0;
    for_each_row(s, lane_mask, [&](int r, float Y, int x, int xend) {
        const PlaneAt start = plane_at(s, x, Y);
        float W = start.W, U = start.U, V = start.V;
        // One reciprocal per span.
        float rw = 1.0f / W;
        float u = U * rw, v = V * rw;
        int i = r * s.stride + x;
        covered += (uint64_t)(xend - x + 1);
        while (x <= xend) {
            int n = xend - x + 1;
            if (n > 8) n = 8;
            const float fn = (float)n;
            const float W2 = W + fn * dWdx, U2 = U + fn * dUdx, V2 = V + fn * dVdx;
            const float rw2 = 1.0f / W2;
            const float u2 = U2 * rw2, v2 = V2 * rw2;
            const uint32_t du = (uint32_t)fixed_of((u2 - u) * k_span_step[n]);
            const uint32_t dv = (uint32_t)fixed_of((v2 - v) * k_span_step[n]);
            uint32_t uf = (uint32_t)fixed_of(u * 65536.0f), vf = (uint32_t)fixed_of(v * 65536.0f);
            float Wp = W;
            for (int k = 0; k < n; k++) {
                pixel(i, Wp, (int32_t)uf, (int32_t)vf, Y);
                Wp += dWdx;
                uf += du;
                vf += dv;
                i++;
            }
            x += n;
            W = W2;
            U = U2;
            V = V2;
            u = u2;
            v = v2;
        }
    });
    return covered;
}

// Every routine, fog and flat colours.  The loops are kept out of `fill`,
// which then holds only the set-up and the dispatch and spills nothing of
// theirs.
[[gnu::noinline]] uint64_t fill_general(const Setup &s, uint32_t lane_mask, const QueuedTri *t) {
    uint32_t *colour = g_fb.colour;
    float *depth = g_fb.depth;
    int16_t *ids = g_fb.object_id;
    int16_t *index = g_fb.palette_index;
    const uint32_t *pal = trk_palette.colour;
    const float fog = g_rset.r_fog_distance;
    const int tie_mark = g_rset.tie_mark;
    const uint8_t *dist_row = t->dist_row;
    const int16_t id16 = (int16_t)t->id;
    const bool blend_valid = g_blend.valid != 0;
    int row_count = g_blend.row_count < 1 ? 1 : g_blend.row_count > R_BLEND_ROWS ? R_BLEND_ROWS : g_blend.row_count;
    const bool puff = g_rset.puff_row && t->grounded;
    const float m = s.m;
    const DepthCtx dc = s.depth;
    // The nearest-entry search of see-through pixels over sky (256 entries)
    // repeats for the same colours: a small cache of its answers, made on
    // first use.  Key 0 never matches (every colour has alpha 0xFF).
    uint32_t cache_key[256];
    uint8_t cache_index[256];
    bool cache_ready = false;
    return walk(s, lane_mask, [&](int i, float W, int32_t u, int32_t v, float Y) {
        const float D = m * W;
        const int decision = depth_decide(D, depth[i], ids[i], Y, dc);
        if (!decision) return;
        int tu = u >> 16, tv = v >> 16;
        if (s.wrap_mask) {
            tu &= s.wrap_mask;
            tv &= s.wrap_mask;
        } else {
            tu = clamp_texel(tu);
            tv = clamp_texel(tv);
        }
        int c;
        if (s.flat >= 0) {
            c = s.flat & 255;
        } else {
            int off = tv * 256 + tu;
            if (off >= s.size) return;
            c = s.pixels[off];
        }
        if (s.routine == MAT_CUTOUT && c == 0) return;
        if (s.routine == MAT_SEE_THROUGH) {
            if (!blend_valid) {
                colour[i] = mix_half(colour[i], pal[c]);
                return;
            }
            if (c == 0) return;
            int d = index[i];
            if (d < 0) {
                if (!cache_ready) {
                    std::memset(cache_key, 0, sizeof cache_key);
                    cache_ready = true;
                }
                const uint32_t key = colour[i];
                const uint32_t slot = (key * 0x9E3779B1u) >> 24;
                if (cache_key[slot] != key) {
                    cache_key[slot] = key;
                    cache_index[slot] = (uint8_t)nearest_in(pal, key);
                }
                d = cache_index[slot];
            }
            int row = c >= row_count ? row_count - 1 : c;
            if (puff && row == 48) row = 64;
            int e = g_blend.rows[row][d & 255];
            colour[i] = pal[e];
            index[i] = (int16_t)e;
            return;
        }
        if (dist_row) c = dist_row[c];
        uint32_t out = pal[c];
        if (fog > 0.0f) {
            out = r_mix_argb(out, kFogColour, 1.0f - std::exp(-1.0f / (fog * W)));
            index[i] = -1;
        } else {
            index[i] = (int16_t)c;
        }
        if (tie_mark && decision == 2) out = kTieColour;
        colour[i] = out;
        depth[i] = D;
        ids[i] = id16;
    });
}

// The common case's pixel (a textured face of an ordinary routine, without
// fog) once the depth test has drawn it: the texel clamped into the
// texture, the cut-out hole and the distance row, then the four stores.
// The scalar loop and the SSE2 loop's short rows draw with it.
template <bool kCutout, bool kDistRow>
struct TexelPixel {
    uint32_t *colour;
    float *depth;
    int16_t *ids;
    int16_t *index;
    const uint32_t *pal;
    const uint8_t *pixels;
    const uint8_t *dist_row;
    int size;
    int16_t id16;
    bool tie_mark;

    TexelPixel(const Setup &s, const QueuedTri *t)
        : colour(g_fb.colour), depth(g_fb.depth), ids(g_fb.object_id), index(g_fb.palette_index),
          pal(trk_palette.colour), pixels(s.pixels), dist_row(t->dist_row), size(s.size), id16((int16_t)t->id),
          tie_mark(g_rset.tie_mark != 0) {}

    // decision: depth_decide's answer for the pixel, not 0.
    inline void draw(int i, float D, int decision, int32_t u, int32_t v) const {
        const int off = clamp_texel(v >> 16) * 256 + clamp_texel(u >> 16);
        if (off >= size) return;
        int c = pixels[off];
        if (kCutout && c == 0) return;
        if (kDistRow) c = dist_row[c];
        colour[i] = tie_mark && decision == 2 ? kTieColour : pal[c];
        index[i] = (int16_t)c;
        depth[i] = D;
        ids[i] = id16;
    }
};

// The common case one pixel at a time: the reference of the vector loops.
template <bool kCutout, bool kDistRow>
[[gnu::noinline]] uint64_t fill_reduced(const Setup &s, uint32_t lane_mask, const QueuedTri *t) {
    const TexelPixel<kCutout, kDistRow> px(s, t);
    const float m = s.m;
    const DepthCtx dc = s.depth;
    return walk(s, lane_mask, [&](int i, float W, int32_t u, int32_t v, float Y) {
        const float D = m * W;
        const int decision = depth_decide(D, px.depth[i], px.ids[i], Y, dc);
        if (decision) px.draw(i, D, decision, u, v);
    });
}

#ifdef GV_FILL_SSE2
// The common case with the depth test and the texel addressing of eight
// pixels at a time.  Every value is the scalar loop's own: the same float
// operations in the same order (W stepped pixel by pixel, lane by lane), the
// 16.16 conversions by the same truncation (which gives INT32_MIN for NaN
// and out-of-range values, as fixed_of does), and pixels that the vector
// test cannot decide alone go through depth_decide.

// Span boundaries of one row: at most 80 spans of 8 pixels at 640 columns.
constexpr int kMaxBounds = FRAME_MAX_WIDTH / 8 + 1;
constexpr int kBoundsCap = (kMaxBounds + 12 + 3) & ~3;
// Rows of at most this many pixels go one pixel at a time.
constexpr int kScalarRow = 4;

inline uint32_t mask8(__m128 lo, __m128 hi) {
    return (uint32_t)_mm_movemask_ps(lo) | (uint32_t)_mm_movemask_ps(hi) << 4;
}
inline uint32_t mask8(__m128i m16) { return (uint32_t)_mm_movemask_epi8(_mm_packs_epi16(m16, _mm_setzero_si128())) & 0xFFu; }

// The eight 16-bit lanes whose bit is set in `bits`, as all-ones lanes.
inline __m128i lanes16(uint32_t bits, __m128i lane_bits) {
    return _mm_cmpeq_epi16(_mm_and_si128(_mm_set1_epi16((int16_t)bits), lane_bits), lane_bits);
}
// a where the mask's bits are set, else b.
inline __m128i pick(__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

// The tie mark's colour on the pixels the tie-break decided.
inline void mark_ties(uint32_t tied, __m128i lane_bits, __m128i &col0, __m128i &col1) {
    const __m128i ts = lanes16(tied, lane_bits);
    const __m128i tie_colour = _mm_set1_epi32((int)kTieColour);
    col0 = pick(_mm_unpacklo_epi16(ts, ts), tie_colour, col0);
    col1 = pick(_mm_unpackhi_epi16(ts, ts), tie_colour, col1);
}

struct Buffers {
    uint32_t *colour;
    float *depth;
    int16_t *index;
    int16_t *ids;
};

// Eight pixels from i inside one row written: the ones of sel (16-bit lanes)
// get colour, index c, depth D and the id, the others what they held (O, P
// and what is read here).
inline void store8(const Buffers &b, int i, __m128i sel, __m128i col0, __m128i col1, __m128i c, __m128 D0, __m128 D1,
                   __m128 O0, __m128 O1, __m128i P, __m128i vid) {
    const __m128i s0 = _mm_unpacklo_epi16(sel, sel), s1 = _mm_unpackhi_epi16(sel, sel);
    __m128i *const cp = (__m128i *)(b.colour + i);
    _mm_storeu_si128(cp, pick(s0, col0, _mm_loadu_si128(cp)));
    _mm_storeu_si128(cp + 1, pick(s1, col1, _mm_loadu_si128(cp + 1)));
    __m128i *const xp = (__m128i *)(b.index + i);
    _mm_storeu_si128(xp, pick(sel, c, _mm_loadu_si128(xp)));
    _mm_storeu_ps(b.depth + i, _mm_castsi128_ps(pick(s0, _mm_castps_si128(D0), _mm_castps_si128(O0))));
    _mm_storeu_ps(b.depth + i + 4, _mm_castsi128_ps(pick(s1, _mm_castps_si128(D1), _mm_castps_si128(O1))));
    _mm_storeu_si128((__m128i *)(b.ids + i), pick(sel, vid, P));
}

// kFlat: a flat-coloured face, every pixel one palette index (its distance
// row applied once); no texel is read and no texel position is made.
template <bool kCutout, bool kDistRow, bool kFlat = false>
[[gnu::noinline]] uint64_t fill_sse2(const Setup &setup, uint32_t lane_mask, const QueuedTri *t) {
    static_assert(!kFlat || (!kCutout && !kDistRow), "a flat face's colour is made once");
    // Copies in locals: the pixel stores cannot be taken to change them.
    const Setup s = setup;
    const DepthCtx dc = s.depth;
    const TexelPixel<kCutout, kDistRow> texel_pixel(s, t);
    uint32_t *const colour = g_fb.colour;
    float *const depth = g_fb.depth;
    int16_t *const ids = g_fb.object_id;
    int16_t *const index = g_fb.palette_index;
    const Buffers buffers{colour, depth, index, ids};
    const uint32_t *const pal = trk_palette.colour;
    const bool tie_mark = g_rset.tie_mark != 0;
    const uint8_t *const dist_row = t->dist_row;
    const uint8_t *const pixels = s.pixels;
    const int size = s.size;
    const bool short_frame = size < 65536;
    const int16_t id16 = (int16_t)t->id;
    // Pixels the vector test decides alone: without the ground-contact rule,
    // a pixel of the triangle's own object (same layer, same id) takes the
    // plain test after the twice-as-far rule.
    const bool grounded = dc.grounded != 0;
    const bool tie = dc.tie != 0;
    const bool own_plain = dc.id >= 0 && dc.id < R_ID_TABLE;
    // Every layer is 0, the triangle's too: no pixel's layer differs.
    const bool one_layer = !dc.layer_any && dc.tri_layer == 0;

    const float dWdx = s.dWdx, dUdx = s.dUdx, dVdx = s.dVdx;
    const __m128 vm = _mm_set1_ps(s.m), two = _mm_set1_ps(2.0f);
    const __m128 band_lo = _mm_set1_ps(0.9999f), band_hi = _mm_set1_ps(1.0001f);
    const __m128 d = _mm_set1_ps(dWdx);
    // Adding -0 leaves every value as it is (a +0 stays +0, a -0 stays -0).
    const __m128 step1 = _mm_setr_ps(-0.0f, dWdx, dWdx, dWdx);
    const __m128 step2 = _mm_setr_ps(-0.0f, -0.0f, dWdx, dWdx);
    const __m128 step3 = _mm_setr_ps(-0.0f, -0.0f, -0.0f, dWdx);
    const __m128i zero = _mm_setzero_si128(), c255 = _mm_set1_epi16(255), vid = _mm_set1_epi16(id16);
    const __m128i lane_bits = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    // A flat face's one index and colour.
    const int flat_index = kFlat ? (dist_row ? dist_row[s.flat & 255] : s.flat & 255) : 0;
    const uint32_t flat_colour = pal[flat_index];

    alignas(16) float Wb[kBoundsCap], Ub[kBoundsCap], Vb[kBoundsCap], ub[kBoundsCap], vb[kBoundsCap];
    alignas(16) int32_t uf[kBoundsCap], vf[kBoundsCap], du[kBoundsCap], dv[kBoundsCap];
    const __m128 one = _mm_set1_ps(1.0f), fzero = _mm_setzero_ps();
    const __m128 fixed_one = _mm_set1_ps(65536.0f), full_step = _mm_set1_ps(k_span_step[8]);
    uint64_t covered = 0;
    for_each_row(s, lane_mask, [&](int r, float Y, int x, int xend) {
        const int cols = xend - x + 1;
        const int spans = (cols + 7) >> 3, last_n = cols - (spans - 1) * 8;
        covered += (uint64_t)cols;

        // W, U and V at every span boundary, stepped as the scalar loop steps them.
        const PlaneAt start = plane_at(s, x, Y);
        const float W0 = start.W, U0 = start.U, V0 = start.V;
        if constexpr (kFlat) {
            // Only W at the spans' starts, stepped as the scalar loop steps it.
            const float W8 = 8.0f * dWdx;
            Wb[0] = W0;
            for (int k = 0; k < spans - 1; k++) Wb[k + 1] = Wb[k] + W8;
        } else if (spans == 1) {
            // A row of one span (every row of a small triangle): its two ends.
            const float fn = (float)last_n, st = k_span_step[last_n];
            const float W1 = W0 + fn * dWdx, U1 = U0 + fn * dUdx, V1 = V0 + fn * dVdx;
            const float rw0 = 1.0f / W0, rw1 = 1.0f / W1;
            const float u0 = U0 * rw0, v0 = V0 * rw0, u1 = U1 * rw1, v1 = V1 * rw1;
            Wb[0] = W0;
            uf[0] = _mm_cvttss_si32(_mm_set_ss(u0 * 65536.0f));
            vf[0] = _mm_cvttss_si32(_mm_set_ss(v0 * 65536.0f));
            du[0] = _mm_cvttss_si32(_mm_set_ss((u1 - u0) * st));
            dv[0] = _mm_cvttss_si32(_mm_set_ss((v1 - v0) * st));
        } else {
            // One reciprocal per boundary, four at once.
            span_bounds(s, W0, U0, V0, spans, last_n, Wb, Ub, Vb);
            for (int k = 0; k < spans + 4; k += 4) {
                const __m128 rw = _mm_div_ps(one, _mm_load_ps(Wb + k));
                _mm_store_ps(ub + k, _mm_mul_ps(_mm_load_ps(Ub + k), rw));
                _mm_store_ps(vb + k, _mm_mul_ps(_mm_load_ps(Vb + k), rw));
            }
            // The 16.16 start and step of every span; the last span's step is
            // made again for its own length.
            for (int k = 0; k < spans; k += 4) {
                const __m128 u0 = _mm_load_ps(ub + k), v0 = _mm_load_ps(vb + k);
                const __m128 u1 = _mm_loadu_ps(ub + k + 1), v1 = _mm_loadu_ps(vb + k + 1);
                _mm_store_si128((__m128i *)(uf + k), _mm_cvttps_epi32(_mm_mul_ps(u0, fixed_one)));
                _mm_store_si128((__m128i *)(vf + k), _mm_cvttps_epi32(_mm_mul_ps(v0, fixed_one)));
                _mm_store_si128((__m128i *)(du + k), _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(u1, u0), full_step)));
                _mm_store_si128((__m128i *)(dv + k), _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(v1, v0), full_step)));
            }
            last_span_step(ub, vb, spans, last_n, du, dv);
        }

        int i = r * s.stride + x;
        if (cols <= kScalarRow) {
            // A few pixels: one at a time costs less than the vector set-up.
            float Wp = W0;
            uint32_t u = kFlat ? 0u : (uint32_t)uf[0], v = kFlat ? 0u : (uint32_t)vf[0];
            for (int k = 0; k < cols; k++, i++) {
                const float D = s.m * Wp;
                Wp += dWdx;
                const int decision = depth_decide(D, depth[i], ids[i], Y, dc);
                if constexpr (kFlat) {
                    if (!decision) continue;
                    colour[i] = tie_mark && decision == 2 ? kTieColour : flat_colour;
                    index[i] = (int16_t)flat_index;
                    depth[i] = D;
                    ids[i] = id16;
                    continue;
                }
                const int32_t su = (int32_t)u, sv = (int32_t)v;
                u += (uint32_t)du[0];
                v += (uint32_t)dv[0];
                if (decision) texel_pixel.draw(i, D, decision, su, sv);
            }
            return;
        }
        for (int k = 0; k < spans; k++, i += 8) {
            const int n = k == spans - 1 ? last_n : 8;
            // W at each pixel: the scalar loop's running sum, one add per lane.
            __m128 w0 = _mm_set1_ps(Wb[k]);
            w0 = _mm_add_ps(w0, step1);
            w0 = _mm_add_ps(w0, step2);
            w0 = _mm_add_ps(w0, step3);
            __m128 w1 = _mm_add_ps(_mm_shuffle_ps(w0, w0, 0xFF), d);
            w1 = _mm_add_ps(w1, step1);
            w1 = _mm_add_ps(w1, step2);
            w1 = _mm_add_ps(w1, step3);
            const __m128 D0 = _mm_mul_ps(vm, w0), D1 = _mm_mul_ps(vm, w1);
            __m128 O0, O1;
            __m128i P;
            alignas(16) float Ot[8];
            alignas(16) int16_t Pt[8];
            // Inside the row the eight pixels are this lane's alone, so the
            // ones past the triangle may be read (and written back unchanged).
            const bool in_row = x + 8 * k + 8 <= s.stride;
            if (in_row) {
                O0 = _mm_loadu_ps(depth + i);
                O1 = _mm_loadu_ps(depth + i + 4);
                P = _mm_loadu_si128((const __m128i *)(ids + i));
            } else {
                // The row's last pixels: nothing past them is read.
                for (int j = 0; j < 8; j++) {
                    Ot[j] = j < n ? depth[i + j] : 0.0f;
                    Pt[j] = j < n ? ids[i + j] : (int16_t)0;
                }
                O0 = _mm_load_ps(Ot);
                O1 = _mm_load_ps(Ot + 4);
                P = _mm_load_si128((const __m128i *)Pt);
            }
            const uint32_t valid = (1u << n) - 1u;
            const uint32_t near2 = mask8(_mm_cmpgt_ps(D0, _mm_mul_ps(O0, two)), _mm_cmpgt_ps(D1, _mm_mul_ps(O1, two)));
            const uint32_t plain = mask8(_mm_cmple_ps(O0, D0), _mm_cmple_ps(O1, D1));
            const uint32_t sky = mask8(_mm_cmplt_epi16(P, zero));
            uint32_t draw = (near2 | (sky & plain)) & valid;
            uint32_t rest = valid & ~(near2 | sky), tied = 0;
            alignas(16) float Dv[8];
            _mm_store_ps(Dv, D0);
            _mm_store_ps(Dv + 4, D1);
            if (rest) {
                alignas(16) int16_t Pv[8];
                _mm_store_si128((__m128i *)Pv, P);
                if (grounded) {
                    // The ground-contact rule: each such pixel on its own.
                    alignas(16) float Ov[8];
                    _mm_store_ps(Ov, O0);
                    _mm_store_ps(Ov + 4, O1);
                    depth_decide_lanes(rest, Dv, Ov, Pv, Y, dc, draw, tied);
                } else {
                    // Twice as far: skipped.
                    rest &= ~mask8(_mm_cmpgt_ps(O0, _mm_mul_ps(D0, two)), _mm_cmpgt_ps(O1, _mm_mul_ps(D1, two)));
                    if (!tie) {
                        draw |= rest & plain;
                    } else {
                        const uint32_t own = mask8(_mm_cmpeq_epi16(P, vid));
                        if (own_plain) {
                            draw |= rest & own & plain;
                            rest &= ~own;
                        }
                        // The layers: the pixel's from its object's entry,
                        // looked up once when the pixels share one object.
                        // (Only pixels of `rest` are looked up: the others may be sky, -1.)
                        uint32_t other = 0;
                        if (rest && !one_layer) {
                            const int16_t p0 = Pv[__builtin_ctz(rest)];
                            if ((rest & ~mask8(_mm_cmpeq_epi16(P, _mm_set1_epi16(p0)))) == 0) {
                                other = dc.layer[p0] != dc.tri_layer ? rest : 0;
                            } else {
                                for (uint32_t b = rest; b; b &= b - 1) {
                                    const int j = __builtin_ctz(b);
                                    other |= (uint32_t)(dc.layer[Pv[j]] != dc.tri_layer) << j;
                                }
                            }
                        }
                        const uint32_t empty = mask8(_mm_cmple_ps(O0, fzero), _mm_cmple_ps(O1, fzero));
                        const uint32_t layered = rest & other;
                        draw |= layered & empty & plain;
                        if (dc.tri_layer == 0)
                            draw |= layered & ~empty;
                        else
                            draw |= layered & ~empty &
                                    mask8(_mm_cmpge_ps(D0, _mm_mul_ps(O0, two)), _mm_cmpge_ps(D1, _mm_mul_ps(O1, two)));
                        // Same layer: within 0.01 per cent the objects' distances decide.
                        const uint32_t same = rest & ~other;
                        if (same) {
                            const uint32_t plain_here = dc.id < 0 ? same : same & (own | empty);
                            const uint32_t band =
                                mask8(_mm_and_ps(_mm_cmplt_ps(_mm_mul_ps(O0, band_lo), D0), _mm_cmplt_ps(D0, _mm_mul_ps(O0, band_hi))),
                                      _mm_and_ps(_mm_cmplt_ps(_mm_mul_ps(O1, band_lo), D1), _mm_cmplt_ps(D1, _mm_mul_ps(O1, band_hi))));
                            const uint32_t close = same & ~plain_here & band;
                            draw |= (same & ~close) & plain;
                            for (uint32_t b = close; b; b &= b - 1) {
                                const int j = __builtin_ctz(b);
                                const float a = dc.tri_dist, o = dc.dist[Pv[j]];
                                if (a == o) draw |= plain & (1u << j);
                                else if (a < o) {
                                    draw |= 1u << j;
                                    tied |= 1u << j;
                                }
                            }
                        }
                    }
                }
            }
            if (!draw) continue;
            if constexpr (kFlat) {
                __m128i col0 = _mm_set1_epi32((int)flat_colour), col1 = col0;
                if (tie_mark && tied) mark_ties(tied, lane_bits, col0, col1);
                if (in_row) {
                    store8(buffers, i, lanes16(draw, lane_bits), col0, col1, _mm_set1_epi16((int16_t)flat_index), D0, D1, O0,
                           O1, P, vid);
                } else {
                    for (uint32_t b = draw; b; b &= b - 1) {
                        const int j = __builtin_ctz(b);
                        colour[i + j] = tie_mark && ((tied >> j) & 1) ? kTieColour : flat_colour;
                        index[i + j] = (int16_t)flat_index;
                        depth[i + j] = Dv[j];
                        ids[i + j] = id16;
                    }
                }
                continue;
            }
            // Texel offsets: u and v step in 16.16 from the span's start.
            const uint32_t su = (uint32_t)du[k], sv = (uint32_t)dv[k];
            const __m128i ru = _mm_setr_epi32(0, (int)su, (int)(2u * su), (int)(3u * su));
            const __m128i rv = _mm_setr_epi32(0, (int)sv, (int)(2u * sv), (int)(3u * sv));
            const __m128i u0 = _mm_add_epi32(_mm_set1_epi32(uf[k]), ru), v0 = _mm_add_epi32(_mm_set1_epi32(vf[k]), rv);
            const __m128i u1 = _mm_add_epi32(u0, _mm_set1_epi32((int)(4u * su)));
            const __m128i v1 = _mm_add_epi32(v0, _mm_set1_epi32((int)(4u * sv)));
            __m128i tu = _mm_packs_epi32(_mm_srai_epi32(u0, 16), _mm_srai_epi32(u1, 16));
            __m128i tv = _mm_packs_epi32(_mm_srai_epi32(v0, 16), _mm_srai_epi32(v1, 16));
            tu = _mm_min_epi16(_mm_max_epi16(tu, zero), c255);
            tv = _mm_min_epi16(_mm_max_epi16(tv, zero), c255);
            alignas(16) uint16_t off[8];
            _mm_store_si128((__m128i *)off, _mm_or_si128(_mm_slli_epi16(tv, 8), tu));
            if (in_row && !short_frame) {
                // Every offset lies inside the frame: all eight texels are
                // read and the drawn pixels picked by mask, without a branch
                // per pixel; the others are written back as they were.
                alignas(16) int16_t tx[8], cx[8];
                for (int j = 0; j < 8; j++) tx[j] = pixels[off[j]];
                const __m128i raw = _mm_load_si128((const __m128i *)tx);
                uint32_t drawn = draw;
                if (kCutout) drawn &= ~mask8(_mm_cmpeq_epi16(raw, zero));
                if (!drawn) continue;
                __m128i cv = raw;
                if (kDistRow) {
                    for (int j = 0; j < 8; j++) cx[j] = dist_row[tx[j]];
                    cv = _mm_load_si128((const __m128i *)cx);
                } else {
                    _mm_store_si128((__m128i *)cx, raw);
                }
                __m128i col0 = _mm_setr_epi32((int)pal[cx[0]], (int)pal[cx[1]], (int)pal[cx[2]], (int)pal[cx[3]]);
                __m128i col1 = _mm_setr_epi32((int)pal[cx[4]], (int)pal[cx[5]], (int)pal[cx[6]], (int)pal[cx[7]]);
                if (tie_mark && tied) mark_ties(tied, lane_bits, col0, col1);
                store8(buffers, i, lanes16(drawn, lane_bits), col0, col1, cv, D0, D1, O0, O1, P, vid);
                continue;
            }
            uint32_t drawn = 0;
            for (uint32_t b = draw; b; b &= b - 1) {
                const int j = __builtin_ctz(b);
                const int o = off[j];
                if (short_frame && o >= size) continue;
                int c = pixels[o];
                if (kCutout && c == 0) continue;
                if (kDistRow) c = dist_row[c];
                const int p = i + j;
                colour[p] = tie_mark && ((tied >> j) & 1) ? kTieColour : pal[c];
                index[p] = (int16_t)c;
                drawn |= 1u << j;
            }
            for (uint32_t b = drawn; b; b &= b - 1) {
                const int j = __builtin_ctz(b);
                depth[i + j] = Dv[j];
                ids[i + j] = id16;
            }
        }
    });
    return covered;
}
#endif

// What r_fill_path chose; -1 = not yet.  Both filling threads read it.
std::atomic<int> g_fill_path{-1};

void fill(const QueuedTri *t, uint32_t lane_mask, bool allow_reduced) {
    Setup s;
#ifdef GV_FILL_SSE2
    const int path = r_fill_path();
#endif
#ifdef GV_SETUP_AVX2
    if (!(path >= R_FILL_AVX2 ? set_up_avx2(t, lane_mask, s) : set_up(t, lane_mask, s))) return;
#else
    if (!set_up(t, lane_mask, s)) return;
#endif
    const bool plain = allow_reduced && !(g_rset.r_fog_distance > 0.0f) && s.routine != MAT_REFLECTIVE &&
                       s.routine != MAT_SEE_THROUGH;
    const bool reduced = plain && s.flat < 0;
    uint64_t covered;
#ifdef GV_FILL_SSE2
    // A flat-coloured face on the vector paths: the scalar loop for it is
    // the general one, the reference.  (A cut-out face never comes flat;
    // it keeps to the general loop.)
    if (plain && s.flat >= 0 && s.routine != MAT_CUTOUT && path != R_FILL_SCALAR) {
        if (path == R_FILL_AVX512 && !(s.box_width < kNarrow))
            covered = fill_flat_avx512(s, lane_mask, t);
        else if (path >= R_FILL_AVX2)
            covered = fill_flat_avx2(s, lane_mask, t);
        else
            covered = fill_sse2<false, false, true>(s, lane_mask, t);
        r_filler_count_pixels(covered);
        return;
    }
#endif
    if (!reduced)
        covered = fill_general(s, lane_mask, t);
    else if (!s.pixels)
        return;  // no texels: nothing is drawn
#ifdef GV_FILL_SSE2
    else if (path == R_FILL_AVX512 && s.size >= 4 && !(s.box_width < kNarrow))
        covered = fill_avx512(s, lane_mask, t);
    else if (path >= R_FILL_AVX2)
        covered = fill_avx2(s, lane_mask, t);
    else if (path != R_FILL_SCALAR) {
        if (s.routine == MAT_CUTOUT)
            covered = t->dist_row ? fill_sse2<true, true>(s, lane_mask, t) : fill_sse2<true, false>(s, lane_mask, t);
        else
            covered = t->dist_row ? fill_sse2<false, true>(s, lane_mask, t) : fill_sse2<false, false>(s, lane_mask, t);
    }
#endif
    else if (s.routine == MAT_CUTOUT)
        covered = t->dist_row ? fill_reduced<true, true>(s, lane_mask, t) : fill_reduced<true, false>(s, lane_mask, t);
    else
        covered = t->dist_row ? fill_reduced<false, true>(s, lane_mask, t) : fill_reduced<false, false>(s, lane_mask, t);
    r_filler_count_pixels(covered);
}

// The widest path this build and this processor have.
int best_fill_path() {
#ifdef GV_FILL_SSE2
#if defined(__GNUC__) || defined(__clang__)
    __builtin_cpu_init();
    if (avx512_usable()) return R_FILL_AVX512;
    if (avx2_built() && __builtin_cpu_supports("avx2")) return R_FILL_AVX2;
#endif
    return R_FILL_SSE2;
#else
    return R_FILL_SCALAR;
#endif
}

}  // namespace

void r_fill_tri(const QueuedTri *t, uint32_t lane_mask) { fill(t, lane_mask, true); }

int r_fill_path() {
    int path = g_fill_path.load(std::memory_order_relaxed);
    if (path < 0) {
        path = best_fill_path();
        g_fill_path.store(path, std::memory_order_relaxed);
    }
    return path;
}

int r_fill_set_path(int path) {
    const int best = best_fill_path();
    path = path < R_FILL_SCALAR ? R_FILL_SCALAR : path > best ? best : path;
    g_fill_path.store(path, std::memory_order_relaxed);
    return path;
}
void r_fill_tri_general(const QueuedTri *t, uint32_t lane_mask) { fill(t, lane_mask, false); }

uint32_t r_mix_argb(uint32_t a, uint32_t b, float t) {
    if (!(t > 0.0f)) return a;
    if (t > 1.0f) t = 1.0f;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        float ca = (float)((a >> shift) & 255), cb = (float)((b >> shift) & 255);
        out |= (uint32_t)(f2i(ca + (cb - ca) * t) & 255) << shift;
    }
    return out;
}

int r_nearest_palette_index(uint32_t argb) { return nearest_in(trk_palette.colour, argb); }

void r_pick_dist_row(float z0, float z1, float z2) {
    const DistanceTable &dt = g_dist_table;
    float span = dt.far_distance - dt.near_distance;
    if (!dt.loaded || !(span > 0.0f)) {
        g_rdraw.dist_row = nullptr;
        return;
    }
    float d = std::fabs(((z0 + z1) / 2.0f + z2) / 2.0f - dt.near_distance);
    float lim = span - 1.0f;
    int32_t k = f2i((d < lim ? d : lim) * 16384.0f / span);
    int32_t step = (int32_t)(((uint32_t)k * 4u) & 0xFE00u);
    g_rdraw.dist_row = dt.bytes + step;
}

void r_queue_screen_tri(const float xs[3], const float ys[3], const float ws[3], const CamVertex *a,
                        const CamVertex *b, const CamVertex *c, const Material *material, int id) {
    QueuedTri t;
    t.x0 = xs[0]; t.y0 = ys[0]; t.x1 = xs[1]; t.y1 = ys[1]; t.x2 = xs[2]; t.y2 = ys[2];
    t.w0 = ws[0]; t.w1 = ws[1]; t.w2 = ws[2];
    t.u0 = a->u; t.v0 = a->v; t.u1 = b->u; t.v1 = b->v; t.u2 = c->u; t.v2 = c->v;
    t.material = material;
    t.id = id;
    t.flat = g_rdraw.flat;
    t.grounded = g_rdraw.grounded;
    t.phase = g_rdraw.phase;
    t.env_phase = g_rdraw.env_phase;
    t.dist_row = g_rdraw.dist_row;
    t.depth_factor = g_rdraw.depth_factor;
    t.centre_height = g_rdraw.centre_height;
    t.clearance = g_rdraw.clearance;
    r_queue_tri(&t);
}

void r_setup_tri(const CamVertex *a, const CamVertex *b, const CamVertex *c, const Material *material, int id) {
    const FrameExtent e = r_frame_extent();
    const float fx = g_rset.r_focal_x, fy = g_rset.r_focal_y, half = (float)e.width / 2.0f;
    const CamVertex *v[3] = {a, b, c};
    float xs[3], ys[3], ws[3];
    for (int k = 0; k < 3; k++) {
        ws[k] = 1.0f / v[k]->z;
        xs[k] = v[k]->x * fx * ws[k] + half;
        ys[k] = e.horizon - v[k]->y * fy * ws[k];
    }
    float maxx = xs[0] > xs[1] ? xs[0] : xs[1], minx = xs[0] < xs[1] ? xs[0] : xs[1];
    float maxy = ys[0] > ys[1] ? ys[0] : ys[1], miny = ys[0] < ys[1] ? ys[0] : ys[1];
    maxx = xs[2] > maxx ? xs[2] : maxx;
    minx = xs[2] < minx ? xs[2] : minx;
    maxy = ys[2] > maxy ? ys[2] : maxy;
    miny = ys[2] < miny ? ys[2] : miny;
    if (maxx < 0.0f || minx > (float)e.width || maxy < 0.0f || miny > (float)e.height) return;
    r_queue_screen_tri(xs, ys, ws, a, b, c, material, id);
}

void r_filler_reset_run() {
    g_rdraw = ObjectDrawState{};
    std::memset(&g_dist_table, 0, sizeof g_dist_table);
}
