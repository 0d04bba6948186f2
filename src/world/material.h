// Materials (.MLB libraries in the run's 1024-slot table) and the palette
// (.COL files).
//
// .MLB: 16-byte records from offset 0 {i32 routine, i32 texture block offset
// (0 or less = none), i32 width, i32 height}; the record area ends at the
// smallest texture block offset.  Texture block: {i32 frame count (1..128,
// else 1), 4 unread bytes, i32 frame offsets}; a frame is width x height
// texels (8-bit palette indices).
// .COL: 256 x {r, g, b}, 6-bit values.
#pragma once

#include <cstdint>

constexpr int MAT_SLOTS = 1024;
constexpr int MAT_MAX_FRAMES = 128;

// Fill routines.
constexpr int MAT_SOLID = 16;
constexpr int MAT_CUTOUT = 64;
constexpr int MAT_FLAT = 128;
constexpr int MAT_REFLECTIVE = 160;
constexpr int MAT_SEE_THROUGH = 224;

struct Material {
    int32_t routine;
    int32_t width;
    int32_t height;
    int32_t frame_count;
    const uint8_t *texels;       // the first frame; null = no texture
    int32_t data_size;           // bytes from the first frame to the end of the file
    const uint8_t *frame[MAT_MAX_FRAMES];
    int32_t frame_size[MAT_MAX_FRAMES];  // bytes from that frame to the end of the file
};

struct Palette {
    uint32_t colour[256];  // 0xAARRGGBB
};
static_assert(sizeof(Palette) == 1024);

extern Material mat_table[MAT_SLOTS];
extern int32_t mat_count;
extern Palette trk_palette;

// 1 when the library was read (also when the first slot is 1024 or more,
// storing nothing); 0 when it cannot be opened or read.
int mat_load_library(const char *path, int first);
void trk_load_palette(const char *path);
// The table and the palette are this folder's; the pages that load their own
// materials and pictures set them through these.
//
// Every slot empty again, before a library is loaded from slot 0.
void mat_clear_table();
// The palette the frame's 8-bit pictures and faces are shown in from now on.
void trk_set_palette(const uint32_t colour[256]);
// The inspector's name of a routine: "solid", "cut-out", "see-through", "other".
const char *mat_routine_name(int routine);

void mat_reset_run();
