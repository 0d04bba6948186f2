#include "render/frame.h"

#include <cmath>
#include <cstring>

#include "platform/app.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/settings.h"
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

    const uint32_t *src = g_backdrop.argb;
    const int W = g_backdrop.width, H = g_backdrop.height;
    const bool pow2 = (W & (W - 1)) == 0;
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
    const int32_t du = f2i(cr / (float)s * 65536.0f);
    const int32_t dv = f2i(-sr / (float)s * 65536.0f);
    // Columns step by at most one picture column, so they can be followed
    // without a division per pixel.
    const bool small_step = du >= -65536 && du <= 65536;

    const int last = row1 < e.view_height ? row1 : e.view_height;
    for (int i = row0; i < last; i++) {
        float r = (h - (float)i) / sv;
        float u = U0 + cr * half - sr * r;
        u = u - (float)W * std::floor(u / (float)W);
        uint32_t uf = fixed_of_scaled(u * 65536.0f);
        uint32_t vf = fixed_of_scaled(std::floor((h / sv - (r * cr + sr * half) - V0) * 65536.0f));
        uint32_t *dst = g_fb.colour + (size_t)i * e.width;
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
        for (int x = 0; x < e.width; x++) {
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
                dst[x] = row_fog ? fog : row_src[col];
            } else {
                int32_t pr = (int32_t)vf >> 16;
                dst[x] = pr >= H ? fog : src[(size_t)(pr < 0 ? 0 : pr) * W + col];
            }
            uf += (uint32_t)du;
            vf += (uint32_t)dv;
        }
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
