// Bitmap text, sprites and the FPS overlay.  Glyphs and sprites are plotted
// by the palette pixel writer's rule (r_put_pixel_index), a row at a time,
// so they keep to the 2D clip rectangle and fill the palette-index buffer
// too.
#include "render/text.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "platform/env.h"
#include "platform/settings.h"
#include "render/fps.h"
#include "render/frame.h"
#include "render/draw2d.h"
#include "world/font.h"
#include "world/material.h"

TextState g_text;
FpsState g_fps;

namespace {

constexpr int kLayoutWidth = 320;

uint32_t steady_ms() {
    using namespace std::chrono;
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Kept outside the per-run state: a test's clock stays while runs reset.
uint32_t (*g_fps_clock)() = steady_ms;

// 3 x 5 dots per digit, row by row, the top row in the high bits.
const uint16_t k_digits[10] = {
    0b111101101101111, 0b010110010010111, 0b111001111100111, 0b111001111001111, 0b101101111001001,
    0b111100111001111, 0b111100111101111, 0b111001010010010, 0b111101111101111, 0b111101111001111,
};

bool digit_dot(int digit, int col, int row) { return (k_digits[digit] >> (14 - (row * 3 + col))) & 1; }

// Pixel positions from damaged widths and offsets can leave the int range;
// such a glyph or sprite lies outside every frame and is not drawn.
bool fits_int(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The rows (or columns) i of 0..n whose position v0 + i lies in [lo, hi).
void span_inside(int64_t v0, int64_t n, int64_t lo, int64_t hi, int64_t *first, int64_t *end) {
    *first = lo - v0 > 0 ? lo - v0 : 0;
    *end = hi - v0 < n ? hi - v0 : n;
}

// The frame rows a pixel row y can reach: with half height two rows share one.
void clip_rows(int64_t *lo, int64_t *hi) {
    int64_t top = g_geom.top_offset;
    int64_t y0 = (int64_t)g_geom.clip_y0 - top, y1 = (int64_t)g_geom.clip_y1 - top;
    if (g_geom.vertical_divisor == 2) {
        y0 *= 2;
        y1 *= 2;
    }
    *lo = y0;
    *hi = y1;
}

// Where the pixels of pixel row y land, by r_put_pixel_index's rule worked
// out once for the row: the frame row's colour and index lines, and the
// columns [lo, hi) that the clip rectangle and the frame let through.
// False when the row takes no pixel.  y lies in the int range (the callers'
// rows are cut to the clip rows first).
struct RowTarget {
    uint32_t *colour;
    int16_t *index;  // null when the frame has no index buffer
    int64_t lo, hi;
};
bool row_target(int64_t y, RowTarget *t) {
    if (!g_fb.colour) return false;
    const int py = (int)y;
    const int row = (g_geom.vertical_divisor == 2 ? (py >> 1) : py) + g_geom.top_offset;
    if (row < g_geom.clip_y0 || row >= g_geom.clip_y1) return false;
    const FrameExtent e = r_frame_extent();
    if (row < 0 || row >= e.height) return false;
    t->lo = std::max<int64_t>(g_geom.clip_x0, 0);
    t->hi = std::min<int64_t>(g_geom.clip_x1, e.width);
    if (t->lo >= t->hi) return false;
    const size_t at = (size_t)row * (size_t)e.width;
    t->colour = g_fb.colour + at;
    t->index = g_fb.palette_index ? g_fb.palette_index + at : nullptr;
    return true;
}

void draw_glyph(int64_t x, int64_t y, const FontSet &set, const FontGlyph &g, int bank) {
    if (set.height <= 0 || !font_glyph_fits(&g_font, &set, &g)) return;
    const int64_t row_bytes = ((int64_t)g.width + 1) / 2;
    const uint8_t *p = g_font.glyph_pixels + g.offset;
    bool half = g_geom.vertical_divisor == 2;
    // Only the part of the glyph that can reach the clip rectangle is walked.
    int64_t lo, hi, row0, row_end, col0, col_end;
    clip_rows(&lo, &hi);
    span_inside(y, set.height, lo, hi, &row0, &row_end);
    span_inside(x, g.width, g_geom.clip_x0, g_geom.clip_x1, &col0, &col_end);
    for (int64_t row = row0; row < row_end; row++) {
        RowTarget t;
        if (!row_target(y + row, &t)) continue;
        const int64_t c0 = std::max(col0, t.lo - x), c1 = std::min(col_end, t.hi - x);
        for (int64_t col = c0; col < c1; col++) {
            uint8_t b = p[row * row_bytes + col / 2];
            int n = (col & 1) ? (b & 15) : (b >> 4);
            if (!n) continue;
            if (half && row > 0 && ((y + row) & 1)) {
                // Two glyph rows meet in one frame row: the upper one wins.
                uint8_t above = p[(row - 1) * row_bytes + col / 2];
                if ((col & 1) ? (above & 15) : (above >> 4)) continue;
            }
            const int index = (bank << 4 | n) & 255;
            t.colour[x + col] = trk_palette.colour[index];
            if (t.index) t.index[x + col] = (int16_t)index;
        }
    }
}

void fill_fps_block(int x0, int y0, int size, uint32_t argb) {
    int w = g_geom.width, h = g_geom.height;
    for (int y = y0; y < y0 + size; y++) {
        if (y < 0 || y >= h) continue;
        for (int x = x0; x < x0 + size; x++)
            if (x >= 0 && x < w) g_fb.colour[y * w + x] = argb;
    }
}

}  // namespace

void r_text_reset_run() { g_text = TextState{}; }

void r_fps_reset_run() { g_fps = FpsState{}; }

int font_draw_text(int x_in, int y_in, const char *text, int set, int bank, int draw) {
    if (!text || set < 0 || set >= g_font.sets_loaded) return 0;
    const FontSet &fs = g_font.sets[set];
    // In 64 bits: damaged widths, codes and spacings overflow an int.
    const int64_t s = g_text.font_pixel_coords ? 1 : g_geom.scale;
    const int64_t x = x_in * s, y = y_in * s;
    const bool given = g_text.font_spacing != FONT_SPACING_DEFAULT;
    const int64_t gap = given ? (int64_t)g_text.font_spacing * s : 2 * s;
    const int64_t cell = gap + fs.widest;
    int64_t m = s;
    bool fixed = false;
    int64_t pen = x;
    for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
        const int64_t code = *c;
        if (code >= fs.first && code - fs.first < fs.count) {
            const FontGlyph &g = fs.glyphs[code - fs.first];
            int64_t w = g.width, at;
            if (fixed) {
                at = pen + (given ? 0 : m) + (cell - s - w) / 2;
                pen += cell;
            } else {
                at = pen + (given ? 0 : m);
                pen += given ? w + (int64_t)g_text.font_spacing * s : w + s + m;
            }
            if (draw && fits_int(at) && fits_int(y)) draw_glyph(at, y, fs, g, bank);
            continue;
        }
        switch (code) {
        case 1: fixed = true; break;
        case 2: fixed = false; break;
        case 3: m = 0; break;
        case 4: m = s; break;
        default: break;  // other bytes outside the font are skipped
        }
    }
    // A damaged font's width beyond the int range is held at its end.
    int64_t width = (pen - x + s - 1) / s;
    return (int)std::clamp<int64_t>(width, INT32_MIN, INT32_MAX);
}

void font_draw_sprite(int x, int y, int n) {
    if (n < 0 || n >= g_font.sprites_loaded) return;
    const SpriteHeader &sp = g_font.sprites[n];
    if (!font_sprite_fits(&g_font, &sp)) return;
    const uint8_t *p = g_font.sprite_pixels + sp.offset;
    const int64_t x0 = (int64_t)x + sp.x_offset, y0 = (int64_t)y + sp.y_offset;
    const int64_t w = sp.width;
    bool half = g_geom.vertical_divisor == 2;
    // Only the part of the sprite that can reach the clip rectangle is
    // walked: a damaged size would otherwise take seconds pixel by pixel.
    int64_t lo, hi, i0, i_end, j0, j_end;
    clip_rows(&lo, &hi);
    span_inside(y0, sp.height, lo, hi, &i0, &i_end);
    span_inside(x0, w, g_geom.clip_x0, g_geom.clip_x1, &j0, &j_end);
    for (int64_t i = i0; i < i_end; i++) {
        RowTarget t;
        if (!row_target(y0 + i, &t)) continue;
        const int64_t c0 = std::max(j0, t.lo - x0), c1 = std::min(j_end, t.hi - x0);
        const uint8_t *src = p + i * w;
        // In half height an odd row's pixel under a drawn one is left out.
        const uint8_t *above = half && i > 0 && ((y0 + i) & 1) ? src - w : nullptr;
        for (int64_t j = c0; j < c1; j++) {
            const uint8_t v = src[j];
            if (!v || (above && above[j])) continue;
            t.colour[x0 + j] = trk_palette.colour[v];
            if (t.index) t.index[x0 + j] = (int16_t)v;
        }
    }
}

void font_set_spacing(int32_t spacing) { g_text.font_spacing = spacing; }
void font_set_pixel_coords(int32_t on) { g_text.font_pixel_coords = on; }

void font_center_line(int y, const char *text) {
    g_text.font_spacing = 2;
    if (g_font.sets_loaded >= 1) {
        int64_t x = ((int64_t)kLayoutWidth - font_draw_text(0, y, text, 0, 0, 0)) >> 1;
        if (fits_int(x)) font_draw_text((int)x, y, text, 0, 1, 1);
    }
    g_text.font_spacing = FONT_SPACING_DEFAULT;
}

void font_center_text(int y, const char *text, int set, int bank) {
    if (set < 0 || set >= g_font.sets_loaded) return;
    // A damaged font's width can be near the int range's end: centred in
    // 64 bits, and off every frame when that does not fit.
    int64_t x = ((int64_t)kLayoutWidth - font_draw_text(0, y, text, set, bank, 0)) / 2;
    if (fits_int(x)) font_draw_text((int)x, y, text, set, bank, 1);
}

void font_center_text_bank2(int y, const char *text, int set) { font_center_text(y, text, set, 2); }

void font_center_text_spaced(int y, const char *text, int set, int bank, int spacing) {
    g_text.font_spacing = spacing;
    if (set >= 0 && set < g_font.sets_loaded) {
        int64_t x = ((int64_t)kLayoutWidth - font_draw_text(0, y, text, set, 0, 0)) >> 1;
        if (fits_int(x)) font_draw_text((int)x, y, text, set, bank, 1);
    }
    g_text.font_spacing = FONT_SPACING_DEFAULT;
}

void font_center_sprite(int y, int n) {
    if (n < 0 || n >= g_font.sprites_loaded) return;
    const int64_t s = g_geom.scale;
    const SpriteHeader &sp = g_font.sprites[n];
    const int64_t xo = sp.x_offset / s, w = sp.width / s;
    // A damaged offset or width puts the sprite outside the int range: off
    // every frame, so not drawn.
    const int64_t x = ((kLayoutWidth - xo - w) / 2 - xo / 2) * s, ys = (int64_t)y * s;
    if (fits_int(x) && fits_int(ys)) font_draw_sprite((int)x, (int)ys, n);
}

void r_fps_set_clock(uint32_t (*now_ms)()) { g_fps_clock = now_ms ? now_ms : steady_ms; }

namespace {

// The first use (a frame or F5) decides the overlay from GV_FPS and opens
// the first measuring window.
void fps_decide(uint32_t now) {
    if (g_fps.on >= 0) return;
    g_fps.on = env_get("GV_FPS") != nullptr;
    g_fps.window_start = now;
}

}  // namespace

int r_fps_toggle() {
    fps_decide(g_fps_clock());
    g_fps.on = !g_fps.on;
    return g_fps.on;
}

void r_draw_fps() {
    uint32_t now = g_fps_clock();
    fps_decide(now);
    g_fps.frames++;
    uint32_t elapsed = now - g_fps.window_start;
    if (elapsed > 499) {
        g_fps.rate = (int32_t)((double)g_fps.frames * 1000.0 / elapsed + 0.5);
        g_fps.window_start = now;
        g_fps.frames = 0;
    }
    if (!g_fps.on || !g_fb.colour) return;
    int rate = g_fps.rate < 0 ? 0 : g_fps.rate > 999999 ? 999999 : g_fps.rate;
    char text[8];
    std::snprintf(text, sizeof text, "%d", rate);
    int s = g_geom.scale;
    // The black outline of every dot first, then the yellow dots over it.
    for (int pass = 0; pass < 2; pass++) {
        for (int k = 0; text[k]; k++) {
            for (int r = 0; r < 5; r++) {
                for (int c = 0; c < 3; c++) {
                    if (!digit_dot(text[k] - '0', c, r)) continue;
                    int x = 2 * s + 8 * s * k + 2 * s * c, y = 2 * s + 2 * s * r;
                    if (pass == 0) fill_fps_block(x - 1, y - 1, 2 * s + 2, 0xFF000000u);
                    else fill_fps_block(x, y, 2 * s, 0xFFFFFF00u);
                }
            }
        }
    }
}
