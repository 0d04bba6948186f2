// The host's drawing services for the sequel's menu pages: the render and
// screen palettes, the indexed blit, the two clip slots, the see-through
// table, text and sprites in the menu font, the shading rectangle, and one
// call that presents the frame and polls the events (into the runtime's key
// table, sequel/runtime/key_table.h; the shots and the scripted keys).  Also the menu's frame
// clock.  Coordinates are frame pixels: the pages double them at 640 x 400.
// Main thread only.
#pragma once

#include <cstdint>

#include "sequel/menu/t2m.h"
#include "sequel/runtime/guest_map.h"

constexpr int T2M_SPACING_DEFAULT = -99;  // the font's own letter spacing

// A 6-bit VGA component as 8 bits: (v << 2) | (v >> 4), in a byte.
inline uint32_t t2m_vga8(uint8_t v) { return ((uint32_t)v << 2 | (uint32_t)v >> 4) & 0xFF; }
// The ARGB colour of three 6-bit components.
inline uint32_t t2m_vga_colour(const uint8_t *rgb) {
    return 0xFF000000u | t2m_vga8(rgb[0]) << 16 | t2m_vga8(rgb[1]) << 8 | t2m_vga8(rgb[2]);
}

// --- Palettes ---
// The renderer's palette from 768 bytes of 6-bit components, unless they
// equal the last ones applied; the dim remap is rebuilt at its next use.
void t2m_set_render_palette(const uint8_t *pal);
// The palette through which index pixels are shown at the presentation.
void t2m_set_screen_palette(const uint8_t *pal);
// The render palette from the menu palette in guest memory.
void t2m_render_palette_from_menu();
// The screen palette's colour of an index (tests).
uint32_t t2m_screen_colour(int index);

// --- 2D drawing ---
// The renderer's font and sprite files become the menu's (H at 640 x 400,
// L otherwise) and are loaded; done once a run by the services themselves.
void t2m_menu_font_load();
// Rows y.. y + h - 1 and columns x.. x + w - 1 that lie in the frame: the
// index buffer gets the pixel, the frame its render-palette colour.
void t2m_blit_indexed(int x, int y, int w, int h, const uint8_t *pixels);
// Clip slot 0 (sprites) or any other value slot 1 (text): x0, y0, x1, y1
// in 320 x 200 units (used as they are at 640 x 400).
void t2m_set_clip_rect(int slot, int x0, int y0, int x1, int y1);
// The see-through table from the render palette for two colours {r, g, b}
// 0..255 (-1 = none).
void t2m_make_see_through(const int colour1[3], const int colour2[3]);
// Text in the menu font in clip slot 1: the width; 0 and nothing drawn for
// a font set that is not loaded.  Spacing T2M_SPACING_DEFAULT = the font's own.
int t2m_draw_text(int x, int y, const char *text, int font, int bank, int spacing);
int t2m_text_width(const char *text, int font, int spacing);
// Sprite n at (x, y) in clip slot 0 (x, y times the scale below 640 x 400);
// nothing for a sprite that is not loaded.
void t2m_draw_sprite(int x, int y, int n);
// Darkens through the dim remap: x and w rounded down to multiples of 4;
// nothing when h < 1 or the rounded w < 4.
void t2m_shade_rect(int x, int y, int w, int h);
// Rows first .. first + rows - 1 of the frame (those that lie in it) in
// one palette colour.
void t2m_fill_rows(int first, int rows, uint8_t colour);
// A T2Picture's pixels at 0, 0: its header (the record + 8) gives the width
// and height (at most 200 rows, 400 at 640 x 400); no more rows are drawn
// than its size word holds.
void t2m_draw_picture(GuestAddr header, GuestAddr pixels);
// Sprite n centred on x 240 (480) at y 44 (88), its width from the guest
// sprite headers.
void t2m_draw_sprite_centred(int n);
// The width of a guest text (t2m_text_width) and the height 8 into two guest
// words; an address 0 is skipped.
void t2m_guest_text_size(GuestAddr width_out, GuestAddr height_out, GuestAddr text, int font, int spacing);
// A guest text centred on the 320-unit layout at row y: font 1, bank 1, or
// the font and bank given; letter spacing 2.
void t2m_text_centred(GuestAddr text, int y);
void t2m_text_centred_font(GuestAddr text, int y, int font, int bank);
// A guest text centred in a box of width bw from bx (layout units).
void t2m_text_in_box(GuestAddr text, int y, int bw, int bx, int font, int bank);

// --- The frame, the keys and the clock ---
// Presents the frame (index pixels through the screen palette), saves the
// shots and polls the events; 0 when the window was closed.
int t2m_present_and_poll();
// Blanks the screen work area and the frame, fades the palette to black and
// presents; a closed window leaves the menu (t2_menu_quit).
void t2m_blank_screen();
// The game driver's quit request.
int t2m_quit_requested();
// The DOS codes GV_T2MKEYS puts down at presented frame `frame` (at most
// `most`); -1 when no script is set.  The plain menu reads them as presses.
int t2m_script_codes(int frame, int *codes, int most);
// A run restarted for a resolution change: GV_T2MKEYSAFTER becomes
// GV_T2MKEYS (and is unset), else GV_T2MKEYS is unset.
void t2m_keys_after_restart();
// The start of a menu run: the window-closed flag, the frame-step memory,
// the palette memory (the next palette is always applied) and both clip
// slots over the whole screen.
void t2m_draw_begin();
// Tests: the millisecond clock of the frame step (null = the media layer's).
void t2m_use_clock(uint32_t (*now_ms)());

void t2m_draw_reset_run();
