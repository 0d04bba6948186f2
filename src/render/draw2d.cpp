/*
 * Draws flat shapes straight into the ARGB frame: dimmed and darkened boxes, fades, lines, dial
 * needles, screen pictures and sparse overlays. Boxes come in layout units, which geom_scale and
 * row_scale turn into frame pixels below the top offset, while r_draw_line takes frame columns.
 * Colours given by index go through trk_palette. g_draw2d keeps what lasts between calls: the dim
 * cache, the two clip slots and the overlays' runs, which r_blit_overlay builds on first use and
 * again after r_overlays_changed.
 */
#include "render/draw2d.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/arith.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "render/filler.h"
#include "render/frame.h"
#include "render/tables.h"
#include "world/font.h"
#include "world/material.h"

Draw2DState g_draw2d;

namespace {

constexpr float kPi = 3.14159265358979f;

int geom_scale() { return g_geom.scale < 1 ? 1 : g_geom.scale; }
int geom_divisor() { return g_geom.vertical_divisor < 1 ? 1 : g_geom.vertical_divisor; }
// Frame rows per layout row.
int row_scale() {
    // Scale 2 gives two frame rows with divisor 1 and one with divisor 2. Scale 1 with divisor 2
    // would give 0, hence the floor of 1.
    int r = geom_scale() / geom_divisor();
    return r < 1 ? 1 : r;
}
bool is_640x400() { return g_geom.scale == 2 && g_geom.vertical_divisor == 1; }

// A rectangle of frame pixels, cut to the frame.
struct PixelRect {
    int x0, x1, y0, y1;
};

// Each edge is cut on its own and the far edges are exclusive, so a box outside the frame becomes
// empty: 700 to 800 in a 640 wide frame gives 640 to 640.
PixelRect cut_to_frame(long x0, long x1, long y0, long y1) {
    FrameExtent e = r_frame_extent();
    PixelRect r;
    r.x0 = (int)(x0 < 0 ? 0 : x0 > e.width ? e.width : x0);
    r.x1 = (int)(x1 < 0 ? 0 : x1 > e.width ? e.width : x1);
    r.y0 = (int)(y0 < 0 ? 0 : y0 > e.height ? e.height : y0);
    r.y1 = (int)(y1 < 0 ? 0 : y1 > e.height ? e.height : y1);
    return r;
}

void plot(int x, int y, uint32_t argb) {
    FrameExtent e = r_frame_extent();
    if (g_fb.colour && x >= 0 && x < e.width && y >= 0 && y < e.height) g_fb.colour[(size_t)y * e.width + x] = argb;
}

}  // namespace

// Finds the palette entry nearest to each pixel and replaces it through row 0 of the dim table, so
// that table is prepared first.
void r_dim_rect(int x, int y, int w, int h) {
    r_build_dim_remap();
    if (!g_fb.colour) return;
    const uint32_t *pal = trk_palette.colour;
    const long rs = row_scale(), s = geom_scale(), top = g_geom.top_offset;
    // The left edge drops to a multiple of 4 and the width stays, so the right edge moves along: x
    // 13 with w 20 covers 12 to 31.
    const long xa = (long)(x & ~3);
    PixelRect r = cut_to_frame(xa * s, (xa + w) * s, top + (long)y * rs, top + ((long)y + h) * rs);
    const int stride = r_frame_extent().width;
    for (int row = r.y0; row < r.y1; row++) {
        uint32_t *p = g_fb.colour + (size_t)row * stride;
        for (int col = r.x0; col < r.x1; col++) {
            uint32_t key = p[col] | 0xFF000000u;
            // The product's top 8 bits pick one of 256 slots, sparing a palette search for
            // repeated colours. A colour that lands on a taken slot simply replaces it.
            DimCacheSlot &slot = g_draw2d.dim_cache[(uint32_t)(key * 0x9E3779B1u) >> 24];
            if (!slot.used || slot.key != key) {
                slot.used = 1;
                slot.key = key;
                slot.index = r_nearest_palette_index(key);
            }
            p[col] = pal[g_dim.rows[0][slot.index & 255]];
        }
    }
}

void r_darken_rect(int x, int y, int w, int h) {
    if (!g_fb.colour) return;
    const long rs = row_scale(), s = geom_scale(), top = g_geom.top_offset;
    long y0 = top + (long)y * rs;
    PixelRect r = cut_to_frame((long)x * s, ((long)x + w) * s, y0, y0 + (long)h * rs);
    const int stride = r_frame_extent().width;
    for (int row = r.y0; row < r.y1; row++) {
        uint32_t *p = g_fb.colour + (size_t)row * stride;
        for (int col = r.x0; col < r.x1; col++) {
            uint32_t c = p[col];
            uint32_t out = 0xFF000000u;
            // Three quarters of each channel, rounded down: 200 becomes 150 and 255 becomes 191.
            // It needs neither palette nor cache.
            for (int shift = 0; shift <= 16; shift += 8) out |= ((3u * ((c >> shift) & 255)) >> 2) << shift;
            p[col] = out;
        }
    }
}

// Blends the whole frame, whatever the clip rectangle: t 0 keeps the colours and 1 gives argb. A
// channel of 100 going to 200 is 125 at t 0.25.
void r_fade_frame(uint32_t argb, float t) {
    if (!g_fb.colour) return;
    FrameExtent e = r_frame_extent();
    size_t n = (size_t)e.width * e.height;
    float target[3] = {(float)(argb & 255), (float)((argb >> 8) & 255), (float)((argb >> 16) & 255)};
    for (size_t i = 0; i < n; i++) {
        uint32_t c = g_fb.colour[i], out = 0xFF000000u;
        for (int k = 0; k < 3; k++) {
            float ch = (float)((c >> (8 * k)) & 255);
            // t is not clamped; a channel pushed past its range keeps its low byte.
            out |= (uint32_t)(f2i(ch + (target[k] - ch) * t) & 255) << (8 * k);
        }
        g_fb.colour[i] = out;
    }
}

// Keeps a channel's low byte as r_fade_frame does: 200 x 0.5 gives 100, but 200 x 1.5 = 300 comes
// out as 44.
void r_multiply_frame(float f) {
    if (!g_fb.colour) return;
    FrameExtent e = r_frame_extent();
    size_t n = (size_t)e.width * e.height;
    for (size_t i = 0; i < n; i++) {
        uint32_t c = g_fb.colour[i], out = 0xFF000000u;
        for (int k = 0; k < 3; k++) out |= (uint32_t)(f2i((float)((c >> (8 * k)) & 255) * f) & 255) << (8 * k);
        g_fb.colour[i] = out;
    }
}

// The steps i of 0..n at which v0 + trunc(i d / n) may lie in [lo, hi):
// the walk of a long line is cut to the part that can reach the frame.
static void steps_inside(int64_t v0, int64_t d, int64_t n, int64_t lo, int64_t hi, int64_t *first, int64_t *last) {
    // A coordinate that does not move is inside for the whole walk or for none of it; a last of -1
    // leaves the caller's loop empty.
    if (d == 0) {
        if (v0 < lo || v0 >= hi) *last = -1;
        return;
    }
    // Widened by a unit and a step, as truncation and rounding can shift the crossing; the caller
    // still tests each pixel. From -1000 to 1000 in 2000 steps against 0 to 640, the walk shrinks
    // to steps 998 to 1642.
    double a = (double)(lo - 1 - v0) * (double)n / (double)d, b = (double)(hi + 1 - v0) * (double)n / (double)d;
    if (a > b) std::swap(a, b);
    double f = std::floor(a) - 1, l = std::ceil(b) + 1;
    // The range is only ever narrowed, so the calls for x and y together leave the steps that suit
    // both.
    if (f > (double)*first) *first = (int64_t)f;
    if (l < (double)*last) *last = (int64_t)l;
}

// Walks the longer axis one unit per step with both ends included, computing each point from the
// start so that no error builds up. It keeps to the frame and not to the clip rectangle.
void r_draw_line(int x0, int y0, int x1, int y1, uint32_t argb) {
    const int64_t dx = (int64_t)x1 - x0, dy = (int64_t)y1 - y0;
    const int64_t n = std::llabs(dx) > std::llabs(dy) ? std::llabs(dx) : std::llabs(dy);
    const bool half = geom_divisor() == 2;
    const FrameExtent e = r_frame_extent();
    const int64_t top = g_geom.top_offset;
    int64_t first = 0, last = n;
    steps_inside(x0, dx, n, 0, e.width, &first, &last);
    // The limits apply to y before the top offset is added. With divisor 2, y counts half rows, so
    // they are doubled and widened by 2.
    int64_t ylo = half ? 2 * (0 - top) - 2 : 0 - top, yhi = half ? 2 * (e.height - top) + 2 : e.height - top;
    steps_inside(y0, dy, n, ylo, yhi, &first, &last);
    // i * d / n truncated toward zero; |i d| stays below 2^64 for 32-bit ends.
    auto step = [n](int64_t i, int64_t d) -> int64_t {
        // Both ends are the same point: the loop runs once, and there is nothing to divide by.
        if (!n) return 0;
        uint64_t q = (uint64_t)i * (uint64_t)(d < 0 ? -d : d) / (uint64_t)n;
        return d < 0 ? -(int64_t)q : (int64_t)q;
    };
    for (int64_t i = first; i <= last; i++) {
        int64_t x = x0 + step(i, dx);
        int64_t y = y0 + step(i, dy);
        if (half) {
            // Two values of y share a frame row, so only the even one is drawn.
            if (y & 1) continue;
            y /= 2;
        }
        y += top;
        // Tested in 64 bits, before the casts to int could bring a far point back into the frame.
        if (x >= 0 && x < e.width && y >= 0 && y < e.height) plot((int)x, (int)y, argb);
    }
}

void r_put_pixel_index(int x, int y, int index) {
    // With divisor 2, y 6 and 7 both land on row 3.
    int row = geom_divisor() == 2 ? (y >> 1) : y;
    row += g_geom.top_offset;
    if (x < g_geom.clip_x0 || x >= g_geom.clip_x1 || row < g_geom.clip_y0 || row >= g_geom.clip_y1) return;
    FrameExtent e = r_frame_extent();
    // The clip rectangle need not lie within the frame, so the buffer's own limits are tested as
    // well.
    if (!g_fb.colour || x < 0 || x >= e.width || row < 0 || row >= e.height) return;
    size_t i = (size_t)row * e.width + x;
    g_fb.colour[i] = trk_palette.colour[index & 255];
    if (g_fb.palette_index) g_fb.palette_index[i] = (int16_t)(index & 255);
}

// Stores the numbers unconverted; r_select_clip_rect scales them when the slot is used. A slot
// other than 0 counts as 1 here, whereas selecting one outside 0 and 1 does nothing.
void r_set_clip_slot(int slot, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t *c = g_draw2d.clip_slots[slot == 0 ? 0 : 1];
    c[0] = x0;
    c[1] = y0;
    c[2] = x1;
    c[3] = y1;
}

// Stored runs depend on which entries are opaque and on the frame's width and scale, so a change
// in these needs this call. New colours in opaque entries show without it.
void r_overlays_changed() { g_draw2d.r_overlay_generation++; }

void r_select_clip_rect(int slot) {
    if (slot < 0 || slot > 1) return;
    const int32_t *c = g_draw2d.clip_slots[slot];
    long x0 = c[0], y0 = c[1], x1 = c[2], y1 = c[3];
    // At 640x400 the slot already holds frame pixels; otherwise it holds layout units, so x 10 at
    // scale 4 becomes 40.
    if (!is_640x400()) {
        long s = geom_scale(), rs = row_scale(), top = g_geom.top_offset;
        x0 *= s;
        x1 *= s;
        y0 = top + y0 * rs;
        y1 = top + y1 * rs;
    }
    if (x0 < 0) x0 = 0;
    if (x1 > g_geom.width) x1 = g_geom.width;
    if (y0 < 0) y0 = 0;
    if (y1 > g_geom.height) y1 = g_geom.height;
    geom_set_clip((int32_t)x0, (int32_t)y0, (int32_t)x1, (int32_t)y1);
}

// Three lines meet at the tip, one from the hub and one from a pixel to either side, which makes
// the needle taper.
void r_draw_needle(int cx, int cy, float length, float angle, int index) {
    const float s = (float)geom_scale();
    // An angle of 2 radians thus points straight up: a is 0 and the tip lies length x s above the
    // hub.
    const float a = angle - 2.0f;
    const uint32_t colour = trk_palette.colour[index & 255];
    const float bx = s * (float)cx, by = s * (float)cy;
    const int tx = f2i(std::sin(a) * length * s + bx), ty = f2i(by - length * s * std::cos(a));
    const float p = std::sin(a + kPi / 2), q = std::cos(a + kPi / 2);
    r_draw_line(f2i(bx), f2i(by), tx, ty, colour);
    r_draw_line(f2i(bx + p), f2i(by - q), tx, ty, colour);
    r_draw_line(f2i(bx - p), f2i(by + q), tx, ty, colour);
}

void r_draw_needle_lerp(const Needle *needle, float t) {
    if (!needle) return;
    // t 0 gives the angle and 1 the target: from 1 to 2 at t 0.25 it is 1.25. Here 0 points right
    // and growing angles turn upwards, unlike in r_draw_needle.
    const float a = needle->angle - (needle->angle - needle->target) * t;
    float sa, ca, sides[2];
    if (std::fabs(a) < 0.001f) {
        sa = 0.0f;
        ca = 1.0f;
        sides[0] = kPi / 2;
        sides[1] = -kPi / 2;
    } else {
        sa = std::sin(a);
        ca = std::cos(a);
        sides[0] = a + kPi / 2;
        sides[1] = a - kPi / 2;
    }
    const uint32_t colour = trk_palette.colour[12];
    const int cx = needle->cx, cy = needle->cy;
    const float len = needle->length;
    if (is_640x400()) {
        int tx = f2i(ca * len + (float)cx), ty = f2i((float)cy - sa * len);
        r_draw_line(cx, cy, tx, ty, colour);
        for (float b : sides) r_draw_line(f2i((float)cx + std::cos(b)), f2i((float)cy - std::sin(b)), tx, ty, colour);
        return;
    }
    // The needle is laid out for 640x400, so other sizes halve it first and then scale: cx 101 at
    // scale 4 becomes 50 x 4 = 200.
    const int s = geom_scale(), h = cx / 2, v = cy / 2;
    int tx = s * f2i(ca * len * 0.5f + (float)h), ty = s * f2i((float)v - sa * len * 0.5f);
    r_draw_line(s * h, s * v, tx, ty, colour);
    for (float b : sides)
        r_draw_line(s * f2i((float)h + std::cos(b)), s * f2i((float)v - std::sin(b)), tx, ty, colour);
}

void r_blit_screen_picture(const uint8_t *picture, int with_buffers) {
    if (!g_fb.colour) return;
    FrameExtent e = r_frame_extent();
    const uint32_t *pal = trk_palette.colour;
    // Half of the extra rows go above the picture and half below: 80 tall rows make two black bars
    // of 40.
    const int T = g_geom.tall_rows / 2 < 0 ? 0 : g_geom.tall_rows / 2;
    for (int r = 0; r < T && r < e.height; r++) {
        for (int x = 0; x < e.width; x++) {
            g_fb.colour[(size_t)r * e.width + x] = 0xFF000000u;
            g_fb.colour[(size_t)(e.height - 1 - r) * e.width + x] = 0xFF000000u;
        }
    }
    const size_t n = (size_t)e.width * e.height;
    if (with_buffers) {
        if (g_fb.depth) std::memset(g_fb.depth, 0, n * sizeof(float));
        // All bytes 0xFF make each 16-bit id -1.
        if (g_fb.object_id) std::memset(g_fb.object_id, 0xFF, n * sizeof(int16_t));
        if (g_fb.palette_index) std::memset(g_fb.palette_index, 0, n * sizeof(int16_t));
    }
    // Without a picture the bars are still painted and the requested buffers cleared.
    if (!picture) return;
    const int src_stride = 320 * geom_scale(), src_rows = 200 * geom_scale();
    const int cols = e.width < src_stride ? e.width : src_stride;
    for (int i = 0; i < e.height - g_geom.tall_rows; i++) {
        // With divisor 2, each second row of the picture is taken.
        const int src_row = i * geom_divisor();
        if (src_row >= src_rows || T + i >= e.height) break;
        const uint8_t *src = picture + (size_t)src_row * src_stride;
        const size_t dst = (size_t)(T + i) * e.width;
        for (int x = 0; x < cols; x++) {
            g_fb.colour[dst + x] = pal[src[x]];
            if (with_buffers && g_fb.palette_index) g_fb.palette_index[dst + x] = src[x];
        }
    }
}

// The runs of a picture's opaque entries.
static void overlay_rebuild(OverlaySlot &slot, const int16_t *picture) {
    const int s = geom_scale(), div = geom_divisor();
    const int cols = 320 * s, rows = 200 * s, width = r_frame_extent().width;
    auto counts = [&](int r, int c) {
        int16_t v = picture[(size_t)r * cols + c];
        if (v < 0) return false;
        // With divisor 2, rows 6 and 7 share frame row 3; the odd row's entry counts only where
        // the one above it is transparent, so a pixel is not drawn twice.
        return !(div == 2 && (r & 1) && picture[(size_t)(r - 1) * cols + c] >= 0);
    };
    auto each_run = [&](auto &&take) {
        for (int r = 0; r < rows; r++) {
            int c = 0;
            while (c < cols) {
                if (!counts(r, c)) {
                    c++;
                    continue;
                }
                int start = c;
                while (c < cols && counts(r, c)) c++;
                // The destination leaves out the top offset. At scale 2 and divisor 2 in a 640
                // wide frame, row 6, column 10 has source 3850 and destination 640 x 3 + 10 =
                // 1930.
                take((int32_t)((size_t)r * cols + start), (int32_t)(start + width * (r / div)), (int32_t)(c - start));
            }
        }
    };
    int32_t n = 0;
    // The same walk first counts and later fills, so the runs fit the memory taken between the
    // two.
    each_run([&](int32_t, int32_t, int32_t) { n++; });
    mem_free(slot.runs);
    slot.runs = (OverlayRun *)mem_alloc(sizeof(OverlayRun) * ((size_t)n + 1));
    slot.picture = picture;
    slot.generation = g_draw2d.r_overlay_generation;
    slot.font_load = g_font.load_counter;
    slot.run_count = 0;
    if (!slot.runs) return;
    each_run([&](int32_t src, int32_t dst, int32_t len) { slot.runs[slot.run_count++] = OverlayRun{src, dst, len}; });
}

void r_blit_overlay(const int16_t *picture) {
    if (!picture || !g_fb.colour) return;
    OverlaySlot *slot = nullptr;
    for (OverlaySlot &s : g_draw2d.overlay)
        if (s.picture == picture) {
            slot = &s;
            break;
        }
    if (!slot)
        for (OverlaySlot &s : g_draw2d.overlay)
            if (!s.picture) {
                slot = &s;
                break;
            }
    // With all slots taken by other pictures, the first is given up and rebuilt for this one.
    if (!slot) slot = &g_draw2d.overlay[0];
    if (slot->picture != picture || slot->generation != g_draw2d.r_overlay_generation ||
        slot->font_load != g_font.load_counter)
        overlay_rebuild(*slot, picture);
    if (!slot->runs) return;

    const FrameExtent e = r_frame_extent();
    const uint32_t *pal = trk_palette.colour;
    const int64_t total = (int64_t)e.width * e.height, shift = (int64_t)g_geom.top_offset * e.width;
    for (int32_t k = 0; k < slot->run_count; k++) {
        const OverlayRun &run = slot->runs[k];
        int64_t dst = run.destination + shift;
        // A run never leaves its frame row or the frame.
        int64_t row_end = dst < 0 ? 0 : (dst / e.width + 1) * e.width;
        int64_t len = run.length;
        // At 630 in a 640 wide frame, a run of 20 is cut to 10 and does not spill into the next
        // row.
        if (dst + len > row_end) len = row_end - dst;
        if (dst < 0 || dst + len > total || len <= 0) continue;
        const int16_t *src = picture + run.source;
        for (int64_t i = 0; i < len; i++) g_fb.colour[dst + i] = pal[src[i] & 255];
    }
}

void r_draw2d_reset_run() { g_draw2d = Draw2DState{}; }
