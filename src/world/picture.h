// Pictures: 256-colour PCX files (also the track backdrops, .BCK) and the
// game's .PKC run-length overlays, with the low/high resolution name rule.
//
// PCX: byte 0 = 0x0A, u16 xmin +4, ymin +6, xmax +8, ymax +10, u16 bytes per
// line +66, rows run-length coded from +128 (a byte >= 192 repeats the next
// byte by its low 6 bits), a 0x0C marker and the 768-byte palette at the end.
// .PKC: i32 words: -n skips n pixels, +n is followed by n palette indices.
#pragma once

#include <cstdint>

constexpr int PIC_MAX_EXTENT = 4095;  // xmax - xmin and ymax - ymin
constexpr int PIC_MIN_FILE = 897;     // a PCX is longer than 896 bytes

struct RgbPicture {
    int32_t width;
    int32_t height;
    uint8_t *pixels;  // width x height x {r, g, b}, rows top to bottom; per-run block
};

// 0 on success, -1 on failure (no message).
int pic_load_pcx_rgb(RgbPicture *pic, const char *path);
// Into a caller's buffer of (320 x scale) x (200 x scale) bytes with a row
// stride of 320 x scale; palette entries 0xFF000000 | r << 16 | g << 8 | b.
// The name goes through pic_hires_name.  1 or 0.
int pic_load_pcx_indexed(const char *path, uint8_t *pixels, uint32_t *palette);
// Into a caller's buffer of 64000 x scale^2 entries, -1 = transparent.
// 1 when read, 0 with "note: no picture at" when missing.
int pic_load_pkc(const char *path, int16_t *buffer);
// At scale 2 the 'L' before the last '.' becomes 'H'; one of four rotating buffers.
const char *pic_hires_name(const char *name);

void pic_reset_run();
