// Bitmap text and sprites of the loaded HUD fonts (world/font.h), the
// centring helpers of the 320-unit layout, and the frame-rate overlay
// (render/fps.h).
#pragma once

#include <cstdint>

#include "render/fps.h"

constexpr int FONT_SPACING_DEFAULT = -99;

struct TextState {
    int32_t font_spacing = FONT_SPACING_DEFAULT;  // layout units; -99 = proportional default
    int32_t font_pixel_coords = 0;                // text coordinates are pixels, not layout units
};

struct FpsState {
    int32_t on = -1;          // -1 = undecided until the first call
    uint32_t window_start = 0;
    int32_t frames = 0;
    int32_t rate = 0;
};

extern TextState g_text;
extern FpsState g_fps;

// Draws (draw != 0) or only measures a text in font set `set`, colour bank
// `bank`; the width in layout units, rounded up.
int font_draw_text(int x, int y, const char *text, int set, int bank, int draw);
// Sprite n with its top-left at pixel (x + x offset, y + y offset).
void font_draw_sprite(int x, int y, int n);

void font_center_line(int y, const char *text);
void font_center_text(int y, const char *text, int set, int bank);
void font_center_text_bank2(int y, const char *text, int set);
void font_center_text_spaced(int y, const char *text, int set, int bank, int spacing);
void font_center_sprite(int y, int n);
// The letter spacing of the texts drawn from here on, in layout units
// (FONT_SPACING_DEFAULT: the font's own), and whether their coordinates are
// frame pixels (1) or layout units (0).
void font_set_spacing(int32_t spacing);
void font_set_pixel_coords(int32_t on);

// The millisecond clock of the measurement (tests inject their own; null
// gives the steady clock back).
void r_fps_set_clock(uint32_t (*now_ms)());

void r_text_reset_run();
