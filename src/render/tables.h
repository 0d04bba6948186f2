// The colour tables built from the palette: the see-through BlendTable and
// the DimRemap of dimmed panels.
#pragma once

#include <cstdint>

constexpr int R_BLEND_ROWS = 112;

// Row = texel value of a see-through face, column = the index below it.
struct BlendTable {
    uint8_t rows[R_BLEND_ROWS][256];
    int32_t row_count;  // 64 until a table is built
    int32_t valid;      // a table is installed (read or built)
};
extern BlendTable g_blend;

struct DimRemap {
    uint8_t rows[2][256];   // row 0 for the factor 0.67, row 1 for 0.6
    uint32_t palette[256];  // the palette they were made from
    int32_t built;
};
extern DimRemap g_dim;

// Fills the 112 rows from the palette: toward colour1, black, colour2,
// brightening and white.  Colours are {r, g, b} 0..255.  Installs it.
void r_build_blend_table(const int colour1[3], const int colour2[3]);
// Reads a track's see-through table (.SMG) into the rows, as many bytes as
// they hold; installed when the file held 16,384 bytes, or 12,288 where
// short_ok (the sequel's).  Whether it was.
int r_read_blend_table(const char *name, int short_ok);
// The sequel's made-up table from the palette: identity rows, rows 33..47
// each a darker step.  Installs it.
void r_build_shade_blend_table();
// Fills count rows from `first`: each palette entry moved toward a 6-bit
// target (or brightened) and mapped to the nearest entry.
void r_blend_rows(int first, int count, float r, float g, float b, int brighten);
void r_build_dim_remap();
// The palette changed: the remap is made again when next asked for.
void r_dim_remap_forget();

// The sequel's distance table (filler.h): its R_DISTANCE_TABLE_BYTES bytes
// installed with the distances of its first and last step; or none.
void r_set_distance_table(const uint8_t *bytes, float near_distance, float far_distance);
void r_drop_distance_table();
// New distances for the installed table (the sequel camera's fog).
void r_set_distance_range(float near_distance, float far_distance);

void r_tables_reset_run();
