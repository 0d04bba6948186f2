#include "render/frame.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/app.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "render/filler.h"
#include "render/sky_rows.h"
#include "world/material.h"
#include "world/picture.h"

RenderCamera g_rcam;

namespace {

// The ARGB copy of the sky picture, keyed by the picture's pixel pointer.
struct BackdropCache {
    const uint8_t *key = nullptr;
    uint32_t *argb = nullptr;
    int width = 0, height = 0;
};

BackdropCache g_backdrop;

constexpr float kPi = 3.14159265358979f;

}  // namespace

int r_alloc_frame_buffers() {
    vid_alloc_frame_buffers();
    return r_frame_complete();
}

// --- Camera ---

void r_set_camera(const CameraPose *pose) {
    RenderCamera c;
    if (pose) c.pose = *pose;
    c.sin_yaw = std::sin(c.pose.yaw);
    c.cos_yaw = std::cos(c.pose.yaw);
    c.sin_pitch = std::sin(c.pose.pitch);
    c.cos_pitch = std::cos(c.pose.pitch);
    c.sin_roll = std::sin(c.pose.roll);
    c.cos_roll = std::cos(c.pose.roll);
    g_rcam = c;
}

void r_world_to_camera(const float point[3], float out[3]) {
    const RenderCamera &c = g_rcam;
    float dx = point[0] - c.pose.x, dy = point[1] - c.pose.y, dz = point[2] - c.pose.height;
    float a = dx * c.cos_yaw + dy * c.sin_yaw;
    float b = dx * c.sin_yaw - dy * c.cos_yaw;
    float depth = a * c.cos_pitch + dz * c.sin_pitch;
    float h = dz * c.cos_pitch - a * c.sin_pitch;
    out[0] = b * c.cos_roll + h * c.sin_roll;
    out[1] = h * c.cos_roll - b * c.sin_roll;
    out[2] = depth;
}

// --- Sky ---

void r_cache_backdrop(const RgbPicture *picture) {
    if (!picture || !picture->pixels || picture->width <= 0 || picture->height <= 0) return;
    // A copy that could not be had is not tried again for the same picture,
    // so that the sky job on the worker never reaches the allocator.
    if (picture->pixels == g_backdrop.key) return;
    size_t n = (size_t)picture->width * (size_t)picture->height;
    uint32_t *copy = (uint32_t *)mem_alloc(n * 4);
    g_backdrop.key = picture->pixels;
    g_backdrop.argb = copy;
    if (!copy) return;
    const uint8_t *p = picture->pixels;
    for (size_t i = 0; i < n; i++, p += 3)
        copy[i] = 0xFF000000u | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    g_backdrop.width = picture->width;
    g_backdrop.height = picture->height;
}

// Sixteen pixels (a cache line) a step: the single-store loop costs more
// in instructions than the cache takes to absorb the stores.
static void fill_colour(uint32_t *dst, size_t n, uint32_t colour) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        uint32_t *d = dst + i;
#pragma GCC unroll 16
        for (int k = 0; k < 16; k++) d[k] = colour;
    }
    for (; i < n; i++) dst[i] = colour;
}

// A 16.16 value from a float already times 65536, kept where adding a row's steps
// cannot leave the 32-bit range.
static uint32_t fixed_of_scaled(float f) {
    if (!(f > -1073741824.0f)) f = -1073741824.0f;
    if (f > 1073741824.0f) f = 1073741824.0f;
    return (uint32_t)f2i(f);
}

void r_draw_sky(float yaw, float pitch, float roll, const RgbPicture *sky, float focal_y) {
    r_draw_sky_rows(yaw, pitch, roll, sky, focal_y, 0, r_frame_extent().height);
}

namespace sky_detail {

#if defined(__x86_64__) || defined(__SSE2__)
// Four pixels a step.  Without a variable shuffle or a gather in SSE2, the
// reads are one by one, except on a picture row read straight (one
// column a pixel) or doubled (half a column a pixel: the frame twice the
// picture's scale, unrolled).
void sky_row_sse2(const SkyRow &r) {
    const int n = r.width, W = r.W, H = r.H;
    const uint32_t du = (uint32_t)r.du, dv = (uint32_t)r.dv;
    __m128i U = _mm_setr_epi32((int32_t)r.uf, (int32_t)(r.uf + du), (int32_t)(r.uf + 2 * du), (int32_t)(r.uf + 3 * du));
    __m128i V = _mm_setr_epi32((int32_t)r.vf, (int32_t)(r.vf + dv), (int32_t)(r.vf + 2 * dv), (int32_t)(r.vf + 3 * dv));
    const __m128i U4 = _mm_set1_epi32((int32_t)(4 * du)), V4 = _mm_set1_epi32((int32_t)(4 * dv));
    const __m128i Wv = _mm_set1_epi32(W), Wm1 = _mm_set1_epi32(W - 1), Hm1 = _mm_set1_epi32(H - 1);
    const __m128i fog = _mm_set1_epi32((int32_t)r.fog);
    const bool straight = r.dv == 0 && r.du == 65536, doubled = r.dv == 0 && r.du == 32768;
    const bool monotone = r.dv >= -65536 && r.dv <= 65536;
    SkyStepColumn first(r);
    uint32_t vb = r.vf;
    alignas(16) int32_t cols[4], rows[4];
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i pr = _mm_srai_epi32(V, 16);
        const int32_t pr0 = (int32_t)vb >> 16, pr3 = (int32_t)(vb + 3 * dv) >> 16;
        __m128i px;
        // The steps' rows rise or fall steadily while the roll is a number
        // (steps within a column): then the first and last lanes bound them.
        if (monotone && pr0 >= H && pr3 >= H) {
            px = fog;
        } else if ((straight || doubled) && first.col + 3 < W) {
            // One picture row (dv 0) and no wrap among the four columns.
            const uint32_t *p = r.src + (size_t)(pr0 < 0 ? 0 : pr0) * (size_t)W + (size_t)first.col;
            px = _mm_loadu_si128((const __m128i *)p);
            if (doubled)
                px = (first.u & 0xFFFFu) < 0x8000u ? _mm_shuffle_epi32(px, _MM_SHUFFLE(1, 1, 0, 0))
                                               : _mm_shuffle_epi32(px, _MM_SHUFFLE(2, 1, 1, 0));
        } else {
            const __m128i ci = _mm_srai_epi32(U, 16);
            __m128i col;
            if (r.pow2) {
                col = _mm_and_si128(ci, Wm1);
            } else {
                col = _mm_add_epi32(ci, _mm_set1_epi32(first.col - first.ci));
                col = _mm_add_epi32(col, _mm_and_si128(_mm_cmplt_epi32(col, _mm_setzero_si128()), Wv));
                col = _mm_sub_epi32(col, _mm_and_si128(_mm_cmpgt_epi32(col, Wm1), Wv));
            }
            _mm_store_si128((__m128i *)cols, col);
            _mm_store_si128((__m128i *)rows, pr);
            uint32_t v4[4];
            for (int k = 0; k < 4; k++) {
                const int32_t row = rows[k] < 0 ? 0 : rows[k] >= H ? H - 1 : rows[k];
                v4[k] = r.src[(size_t)row * (size_t)W + (size_t)cols[k]];
            }
            px = _mm_setr_epi32((int32_t)v4[0], (int32_t)v4[1], (int32_t)v4[2], (int32_t)v4[3]);
            const __m128i fogged = _mm_cmpgt_epi32(pr, Hm1);
            px = _mm_or_si128(_mm_and_si128(fogged, fog), _mm_andnot_si128(fogged, px));
        }
        _mm_storeu_si128((__m128i *)(r.dst + x), px);
        U = _mm_add_epi32(U, U4);
        V = _mm_add_epi32(V, V4);
        vb += 4 * dv;
        first.next(r, 4);
    }
    sky_pixels_from(r, x);
}
#else
void sky_row_sse2(const SkyRow &r) { sky_pixels_from(r, 0); }
#endif

}  // namespace sky_detail

namespace {

using sky_detail::SkyRow;

// The reference: a pixel at a time, each column followed from the last.
void sky_row_scalar(const SkyRow &a) {
    const uint32_t *src = a.src;
    const int W = a.W, H = a.H;
    const bool pow2 = a.pow2;
    const int32_t du = a.du, dv = a.dv;
    uint32_t uf = a.uf, vf = a.vf;
    uint32_t *dst = a.dst;
    // Columns step by at most one picture column, so they can be followed
    // without a division per pixel.
    const bool small_step = du >= -65536 && du <= 65536;
    int32_t col_int = (int32_t)uf >> 16;
    int col = col_int % W;
    if (col < 0) col += W;
    const uint32_t *row_src = nullptr;
    bool row_fog = false;
    if (dv == 0) {
        int32_t pr = (int32_t)vf >> 16;
        row_fog = pr >= H;
        row_src = src + (size_t)(pr < 0 ? 0 : row_fog ? 0 : pr) * W;
    }
    for (int x = 0; x < a.width; x++) {
        int32_t ci = (int32_t)uf >> 16;
        if (pow2) {
            col = ci & (W - 1);
        } else if (small_step) {
            col += ci - col_int;
            if (col < 0) col += W;
            if (col >= W) col -= W;
        } else {
            col = ci % W;
            if (col < 0) col += W;
        }
        col_int = ci;
        if (dv == 0) {
            dst[x] = row_fog ? a.fog : row_src[col];
        } else {
            int32_t pr = (int32_t)vf >> 16;
            dst[x] = pr >= H ? a.fog : src[(size_t)(pr < 0 ? 0 : pr) * W + col];
        }
        uf += (uint32_t)du;
        vf += (uint32_t)dv;
    }
}

// The row loop of the renderer's vector path (r_fill_path); the scalar
// one where the path is scalar or the frame is one the vector loops leave
// to it.
using SkyRowLoop = void (*)(const SkyRow &);
SkyRowLoop sky_row_loop(const SkyRow &a) {
    if (!sky_detail::sky_vector_fits(a)) return sky_row_scalar;
    switch (r_fill_path()) {
    case R_FILL_AVX512: return sky_detail::sky_row_avx512;
    case R_FILL_AVX2: return sky_detail::sky_row_avx2;
    case R_FILL_SSE2: return sky_detail::sky_row_sse2;
    default: return sky_row_scalar;
    }
}

}  // namespace

// Every row is made from its own number and the frame's constants, so any
// split of the rows draws the same pixels.
void r_draw_sky_rows(float yaw, float pitch, float roll, const RgbPicture *sky, float focal_y, int row0, int row1) {
    if (!g_fb.colour) return;
    FrameExtent e = r_frame_extent();
    row0 = row0 < 0 ? 0 : row0;
    row1 = row1 > e.height ? e.height : row1;
    if (row0 >= row1) return;
    const uint32_t *pal = trk_palette.colour;
    bool picture = sky && sky->pixels && sky->width > 0 && sky->height > 0;
    if (picture) {
        r_cache_backdrop(sky);
        picture = g_backdrop.argb && g_backdrop.key == sky->pixels;
    }
    if (!picture) {
        uint32_t colour = 0xFF161320u;
        if (app_game() == 2 && g_rset.fog_index >= 0) colour = pal[g_rset.fog_index & 255];
        fill_colour(g_fb.colour + (size_t)row0 * e.width, (size_t)e.width * (size_t)(row1 - row0), colour);
        return;
    }
    uint32_t fog = g_rset.fog_index >= 0 ? pal[g_rset.fog_index & 255] : 0xFF23282Eu;
    if (e.view_height <= 0) return;

    const int W = g_backdrop.width, H = g_backdrop.height;
    const int s = g_geom.scale < 1 ? 1 : g_geom.scale;
    const int divisor = g_geom.vertical_divisor < 1 ? 1 : g_geom.vertical_divisor;
    const float sv = (float)(s / divisor < 1 ? 1 : s / divisor);
    const float h = e.horizon, fw = (float)e.width;
    const float cr = std::cos(roll), sr = std::sin(roll);
    const float half = -fw * 0.5f / (float)s;

    float o = (2047.0f - 325.9493f * (yaw + kPi / 2)) * 0.5f;
    o = o - (float)W * std::floor(o / (float)W);
    const float U0 = o + fw * 0.5f / (float)s;
    const float V0 = 22.0f - (float)H + h / sv + (focal_y / sv) * std::sin(pitch);
    SkyRow a{};
    a.src = g_backdrop.argb;
    a.W = W;
    a.H = H;
    a.fog = fog;
    a.du = f2i(cr / (float)s * 65536.0f);
    a.dv = f2i(-sr / (float)s * 65536.0f);
    a.width = e.width;
    a.pow2 = (W & (W - 1)) == 0;
    const SkyRowLoop row_loop = sky_row_loop(a);

    const int last = row1 < e.view_height ? row1 : e.view_height;
    for (int i = row0; i < last; i++) {
        float r = (h - (float)i) / sv;
        float u = U0 + cr * half - sr * r;
        u = u - (float)W * std::floor(u / (float)W);
        a.uf = fixed_of_scaled(u * 65536.0f);
        a.vf = fixed_of_scaled(std::floor((h / sv - (r * cr + sr * half) - V0) * 65536.0f));
        a.dst = g_fb.colour + (size_t)i * e.width;
        row_loop(a);
    }
}

void r_begin_frame(float yaw, float pitch, float roll, const RgbPicture *sky, float focal_y) {
    r_begin_frame_rows(yaw, pitch, roll, sky, focal_y, 0, r_frame_extent().height, env_get("GV_SKYMARK") != nullptr);
}

void r_begin_frame_rows(float yaw, float pitch, float roll, const RgbPicture *sky, float focal_y, int row0, int row1,
                        bool mark) {
    if (!r_frame_complete()) return;
    FrameExtent e = r_frame_extent();
    row0 = row0 < 0 ? 0 : row0;
    row1 = row1 > e.height ? e.height : row1;
    if (row0 >= row1) return;
    const size_t at = (size_t)row0 * e.width, n = (size_t)(row1 - row0) * e.width;
    if (mark)
        fill_colour(g_fb.colour + at, n, 0xFFFF00FFu);
    else
        r_draw_sky_rows(yaw, pitch, roll, sky, focal_y, row0, row1);
    std::memset(g_fb.depth + at, 0, n * sizeof(float));
    std::memset(g_fb.object_id + at, 0xFF, n * sizeof(int16_t));
    std::memset(g_fb.palette_index + at, 0xFF, n * sizeof(int16_t));
}

// The memory itself goes with the run's tracked blocks.
void r_frame_reset_run() {
    g_rcam = RenderCamera{};
    g_backdrop = BackdropCache{};
}
