// The colour tables built from the palette: the see-through BlendTable and
// the DimRemap of dimmed panels.
#pragma once

#include <cstdint>

constexpr int R_BLEND_ROWS = 112;

// Row = texel value of a see-through face, column = the index below it.
struct BlendTable {
    uint8_t rows[R_BLEND_ROWS][256];
    int32_t row_count;  // 64 until a table is built
    int32_t valid;      // set by whoever installs a table
};
extern BlendTable g_blend;

struct DimRemap {
    uint8_t rows[2][256];   // row 0 for the factor 0.67, row 1 for 0.6
    uint32_t palette[256];  // the palette they were made from
    int32_t built;
};
extern DimRemap g_dim;

// Fills the 112 rows from the palette: toward colour1, black, colour2,
// brightening and white.  Colours are {r, g, b} 0..255.
void r_build_blend_table(const int colour1[3], const int colour2[3]);
// Fills count rows from `first`: each palette entry moved toward a 6-bit
// target (or brightened) and mapped to the nearest entry.
void r_blend_rows(int first, int count, float r, float g, float b, int brighten);
void r_build_dim_remap();

void r_tables_reset_run();
