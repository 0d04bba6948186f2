// The 2D side of the renderer: dimmed and darkened panels, fades, lines and
// dial needles, palette pixels, the 2D clip rectangle, full-screen pictures
// and overlay pictures.  Positions are layout units of a 320 x 200 screen
// unless a function says pixels.
#pragma once

#include <cstdint>

struct DimCacheSlot {
    int32_t used;
    uint32_t key;
    int32_t index;
};

// One opaque run of an overlay picture.
struct OverlayRun {
    int32_t source;       // index into the picture
    int32_t destination;  // offset into the frame (before the top offset)
    int32_t length;
};

struct OverlaySlot {
    const int16_t *picture;
    int32_t run_count;
    int32_t generation;
    int32_t font_load;  // the fonts' load counter it was built at (the HUD panels load with them)
    OverlayRun *runs;
};

struct Draw2DState {
    DimCacheSlot dim_cache[256] = {};
    int32_t clip_slots[2][4] = {{0, 0, 320, 200}, {0, 0, 320, 200}};
    OverlaySlot overlay[6] = {};
    // Raised whenever the screen's overlay pictures are reloaded; a cached
    // run list of another generation, or built before the fonts' last load
    // (which reloads the HUD panels), is rebuilt.
    int32_t r_overlay_generation = 0;
};
extern Draw2DState g_draw2d;

struct Needle {
    int32_t cx, cy;  // 640 x 400 units
    float length;
    float angle;
    float target;
};

void r_dim_rect(int x, int y, int w, int h);
void r_darken_rect(int x, int y, int w, int h);
void r_fade_frame(uint32_t argb, float t);
// Every pixel's red, green and blue times f (0..1), truncated; alpha 255.
void r_multiply_frame(float f);
void r_draw_line(int x0, int y0, int x1, int y1, uint32_t argb);  // pixels
void r_put_pixel_index(int x, int y, int index);                  // pixels
void r_select_clip_rect(int slot);
// Clip slot 0 or 1 (another slot reads as 1), in layout units.
void r_set_clip_slot(int slot, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The overlay pictures' buffers hold other pictures now: their cached runs
// are stale.
void r_overlays_changed();
void r_draw_needle(int cx, int cy, float length, float angle, int index);
void r_draw_needle_lerp(const Needle *needle, float t);
// A full-screen 8-bit picture (row stride 320 x scale, 200 x scale rows)
// between black bars; with_buffers also clears depth and ids and writes the
// palette-index buffer.
void r_blit_screen_picture(const uint8_t *picture, int with_buffers);
// The opaque (0 or more) entries of a full-screen index picture of
// 320 x scale by 200 x scale entries.
void r_blit_overlay(const int16_t *picture);

void r_draw2d_reset_run();
