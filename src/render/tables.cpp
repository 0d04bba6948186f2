#include "render/tables.h"

#include <cstring>

#include "world/material.h"

BlendTable g_blend;
DimRemap g_dim;

namespace {

float six_bit(uint32_t argb, int shift) { return (float)((argb >> shift) & 63); }

}  // namespace

void r_blend_rows(int first, int count, float r, float g, float b, int brighten) {
    const uint32_t *pal = trk_palette.colour;
    float cand[256][3];
    for (int j = 0; j < 256; j++) {
        cand[j][0] = six_bit(pal[j], 18);
        cand[j][1] = six_bit(pal[j], 10);
        cand[j][2] = six_bit(pal[j], 2);
    }
    const float target[3] = {r, g, b};
    for (int i = 0; i < count; i++) {
        int row = first + i;
        if (row < 0 || row >= R_BLEND_ROWS) continue;
        // A ramp of one row stays at its start (no division by zero).
        const float f = (float)i / 15.0f + 1.0f;
        const float d = count > 1 ? (float)i / (float)(count - 1) : 0.0f;
        for (int j = 0; j < 256; j++) {
            float c[3];
            for (int k = 0; k < 3; k++) {
                if (brighten) {
                    c[k] = cand[j][k] * f;
                    if (c[k] > 63.0f) c[k] = 63.0f;
                } else {
                    c[k] = cand[j][k] + (target[k] - cand[j][k]) * d;
                }
            }
            float best_d = 5000000.0f;
            int best = 0;
            for (int e = 0; e < 256; e++) {
                float dr = cand[e][0] - c[0], dg = cand[e][1] - c[1], db = cand[e][2] - c[2];
                float dist = dr * dr + dg * dg + db * db;
                if (dist < best_d) {
                    best_d = dist;
                    best = e;
                }
            }
            g_blend.rows[row][j] = (uint8_t)best;
        }
    }
}

void r_build_blend_table(const int colour1[3], const int colour2[3]) {
    for (int row = 0; row < R_BLEND_ROWS; row++)
        for (int j = 0; j < 256; j++) g_blend.rows[row][j] = (uint8_t)j;
    if ((colour1[0] & colour1[1] & colour1[2]) < 0) {
        r_blend_rows(32, 16, 0, 0, 0, 0);
    } else {
        r_blend_rows(0, 32, (float)(colour1[0] >> 2), (float)(colour1[1] >> 2), (float)(colour1[2] >> 2), 0);
        r_blend_rows(32, 16, 0, 0, 0, 0);
        r_blend_rows(48, 32, (float)(colour2[0] >> 2), (float)(colour2[1] >> 2), (float)(colour2[2] >> 2), 0);
        r_blend_rows(80, 16, 0, 0, 0, 1);
        r_blend_rows(96, 16, 63, 63, 63, 0);
    }
    g_blend.row_count = R_BLEND_ROWS;
}

static int dim_nearest(const uint32_t *pal, float r, float g, float b) {
    float best_d = 22100000.0f;
    int best = 0;
    for (int e = 0; e < 256; e++) {
        float dr = (float)((pal[e] >> 16) & 255) - r;
        float dg = (float)((pal[e] >> 8) & 255) - g;
        float db = (float)(pal[e] & 255) - b;
        float dist = dr * dr + dg * dg + db * db;
        if (dist < best_d) {
            best_d = dist;
            best = e;
        }
    }
    return best;
}

void r_build_dim_remap() {
    const uint32_t *pal = trk_palette.colour;
    if (g_dim.built && std::memcmp(g_dim.palette, pal, sizeof g_dim.palette) == 0) return;
    std::memcpy(g_dim.palette, pal, sizeof g_dim.palette);
    const float factors[2] = {0.67f, 0.6f};
    for (int k = 0; k < 2; k++) {
        for (int i = 0; i < 256; i++) {
            float r = (float)((pal[i] >> 16) & 255) * factors[k];
            float g = (float)((pal[i] >> 8) & 255) * factors[k];
            float b = (float)(pal[i] & 255) * factors[k];
            int e = dim_nearest(pal, r, g, b);
            if (e == i) e = dim_nearest(pal, r * 0.7f, g * 0.7f, b * 0.7f);
            g_dim.rows[k][i] = (uint8_t)e;
        }
    }
    g_dim.built = 1;
}

void r_tables_reset_run() {
    std::memset(&g_blend, 0, sizeof g_blend);
    g_blend.row_count = 64;
    std::memset(&g_dim, 0, sizeof g_dim);
}
