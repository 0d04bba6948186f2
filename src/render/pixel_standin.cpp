/*
 * Plots one palette index as an opaque grey pixel, clipping after the row is mapped.
 */
#include "render/pixel_standin.h"

#include "platform/settings.h"
#include "render/frame.h"

void r_put_pixel_index(int x, int y, int index) {
    // With divisor 2, y 10 and 11 share row 5 plus top_offset.
    int row = (g_geom.vertical_divisor == 2 ? y >> 1 : y) + g_geom.top_offset;
    if (x < g_geom.clip_x0 || x >= g_geom.clip_x1 || row < g_geom.clip_y0 || row >= g_geom.clip_y1) return;
    if (!g_fb.colour) return;
    int i = row * g_geom.width + x;
    g_fb.colour[i] = 0xFF000000u | (uint32_t)(index & 0xFF) * 0x010101u;
    if (g_fb.palette_index) g_fb.palette_index[i] = (int16_t)(index & 0xFF);
}
