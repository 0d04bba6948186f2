/*
 * Builds the 256-entry lookup rows that stand in for colour arithmetic on palette indices:
 * see-through blends in g_blend and dimmed colours in g_dim. The builders read trk_palette as it
 * is at the call, work out a wanted colour for each entry and store the index of the nearest
 * palette colour, so the palette has to be in place first. Blend tables are rebuilt at each call,
 * while the dim remap keeps a copy of its palette and is rebuilt only when that differs or the
 * remap was forgotten. The distance table is only copied in, with its range kept beside it.
 */
#include "render/tables.h"

#include <cstdio>
#include <cstring>

#include "platform/paths.h"
#include "render/filler.h"
#include "world/material.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

BlendTable g_blend;
DimRemap g_dim;

namespace {

// Shifts of 18, 10 and 2 drop the low two bits of an 8-bit channel: 0x00FF8040 gives 63, 32 and
// 16.
float six_bit(uint32_t argb, int shift) { return (float)((argb >> shift) & 63); }

// The palette's 6-bit channels, one array per channel, for the search below.
struct BlendCandidates {
    // The aligned loads of the search need 16-byte alignment; each array is 1024 bytes, so all
    // three start on such a boundary.
    alignas(16) float r[256], g[256], b[256];
};

// The first entry at the least squared distance from (cr, cg, cb).  The SSE2
// form takes four entries at a time with the same float operations in the
// same order per entry, and keeps the first of equal distances, so it picks
// exactly the entry the plain loop picks.
int nearest_candidate(const BlendCandidates &cand, float cr, float cg, float cb) {
#if defined(__SSE2__)
    const __m128 tr = _mm_set1_ps(cr), tg = _mm_set1_ps(cg), tb = _mm_set1_ps(cb);
    // Above any real distance: three channels 63 apart give 11907.
    __m128 best_d = _mm_set1_ps(5000000.0f);
    __m128i best = _mm_setzero_si128();
    __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i step = _mm_set1_epi32(4);
    for (int e = 0; e < 256; e += 4) {
        const __m128 dr = _mm_sub_ps(_mm_load_ps(cand.r + e), tr);
        const __m128 dg = _mm_sub_ps(_mm_load_ps(cand.g + e), tg);
        const __m128 db = _mm_sub_ps(_mm_load_ps(cand.b + e), tb);
        const __m128 dist = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dr, dr), _mm_mul_ps(dg, dg)), _mm_mul_ps(db, db));
        const __m128 less = _mm_cmplt_ps(dist, best_d);
        best_d = _mm_min_ps(dist, best_d);
        const __m128i keep = _mm_castps_si128(less);
        // Takes the new index where the distance was strictly less and keeps the old one
        // elsewhere, so a later equal entry never replaces an earlier one in its lane.
        best = _mm_or_si128(_mm_and_si128(keep, index), _mm_andnot_si128(keep, best));
        index = _mm_add_epi32(index, step);
    }
    alignas(16) float d[4];
    alignas(16) int32_t at[4];
    _mm_store_ps(d, best_d);
    _mm_store_si128((__m128i *)at, best);
    int pick = 0;
    // Each lane saw only every fourth entry, so lane order is not index order: with equal
    // distances at entry 8 (lane 0) and entry 3 (lane 3), the lower index 3 must win.
    for (int l = 1; l < 4; l++)
        if (d[l] < d[pick] || (d[l] == d[pick] && at[l] < at[pick])) pick = l;
    return d[pick] < 5000000.0f ? at[pick] : 0;
#else
    float best_d = 5000000.0f;
    int best = 0;
    for (int e = 0; e < 256; e++) {
        float dr = cand.r[e] - cr, dg = cand.g[e] - cg, db = cand.b[e] - cb;
        float dist = dr * dr + dg * dg + db * db;
        if (dist < best_d) {
            best_d = dist;
            best = e;
        }
    }
    return best;
#endif
}

}  // namespace

// Writes rows only; marking the table valid is left to the caller. With brighten set, the target
// r, g, b is not used.
void r_blend_rows(int first, int count, float r, float g, float b, int brighten) {
    const uint32_t *pal = trk_palette.colour;
    BlendCandidates cand;
    for (int j = 0; j < 256; j++) {
        cand.r[j] = six_bit(pal[j], 18);
        cand.g[j] = six_bit(pal[j], 10);
        cand.b[j] = six_bit(pal[j], 2);
    }
    const float target[3] = {r, g, b};
    for (int i = 0; i < count; i++) {
        int row = first + i;
        // Rows outside the table are skipped, but i still counts them, so the rows inside keep
        // their place in the ramp.
        if (row < 0 || row >= R_BLEND_ROWS) continue;
        // A ramp of one row stays at its start (no division by zero).
        const float f = (float)i / 15.0f + 1.0f;
        // The first row keeps the entry's own colour and the last reaches the target: with 16
        // rows, row 5 is a third of the way.
        const float d = count > 1 ? (float)i / (float)(count - 1) : 0.0f;
        for (int j = 0; j < 256; j++) {
            const float own[3] = {cand.r[j], cand.g[j], cand.b[j]};
            float c[3];
            for (int k = 0; k < 3; k++) {
                if (brighten) {
                    // The factor goes from 1 at i = 0 to 2 at i = 15, whatever count is; a channel
                    // of 40 would reach 80 there and is held at 63.
                    c[k] = own[k] * f;
                    if (c[k] > 63.0f) c[k] = 63.0f;
                } else {
                    c[k] = own[k] + (target[k] - own[k]) * d;
                }
            }
            g_blend.rows[row][j] = (uint8_t)nearest_candidate(cand, c[0], c[1], c[2]);
        }
    }
}

void r_build_blend_table(const int colour1[3], const int colour2[3]) {
    // Identity rows leave the index below unchanged, which is what rows without a ramp keep.
    for (int row = 0; row < R_BLEND_ROWS; row++)
        for (int j = 0; j < 256; j++) g_blend.rows[row][j] = (uint8_t)j;
    // The AND is negative only when all three components are; then only the black ramp in rows
    // 32..47 is made.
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
    g_blend.valid = 1;
}

int r_read_blend_table(const char *name, int short_ok) {
    long n = -1;
    if (FILE *f = path_fopen(name, "rb")) {
        n = (long)std::fread(g_blend.rows, 1, sizeof g_blend.rows, f);
        std::fclose(f);
    }
    // The sizes are 64 and 48 whole rows of 256. A missing file leaves n at -1, so a failed read
    // also turns off a table installed before, and a file of the wrong size has already
    // overwritten rows.
    g_blend.valid = n == 16384 || (short_ok && n == 12288);
    return g_blend.valid;
}

void r_build_shade_blend_table() {
    for (int r = 0; r < 64; r++)
        for (int i = 0; i < 256; i++) g_blend.rows[r][i] = (uint8_t)i;
    const uint32_t *pal = trk_palette.colour;
    for (int k = 1; k < 16; k++) {
        // From 0.955 at k = 1 down to 0.325 at k = 15, where a channel of 255 becomes 82 after
        // truncation. Row 32 stays identity.
        float f = 1.0f - 0.045f * (float)k;
        for (int i = 0; i < 256; i++) {
            int r = (int)((float)((pal[i] >> 16) & 255) * f), g = (int)((float)((pal[i] >> 8) & 255) * f),
                b = (int)((float)(pal[i] & 255) * f);
            int best = 0;
            long best_d = -1;
            for (int j = 0; j < 256; j++) {
                long dr = (long)((pal[j] >> 16) & 255) - r, dg = (long)((pal[j] >> 8) & 255) - g, db = (long)(pal[j] & 255) - b;
                long d = dr * dr + dg * dg + db * db;
                // A negative best_d means nothing is chosen yet, so entry 0 is always taken first;
                // ties keep the lower index.
                if (best_d < 0 || d < best_d) {
                    best = j;
                    best_d = d;
                }
            }
            g_blend.rows[32 + k][i] = (uint8_t)best;
        }
    }
    g_blend.valid = 1;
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
    // The searches cost 256 comparisons for each of 512 results, so an unchanged palette returns
    // here.
    if (g_dim.built && std::memcmp(g_dim.palette, pal, sizeof g_dim.palette) == 0) return;
    std::memcpy(g_dim.palette, pal, sizeof g_dim.palette);
    const float factors[2] = {0.67f, 0.6f};
    for (int k = 0; k < 2; k++) {
        for (int i = 0; i < 256; i++) {
            float r = (float)((pal[i] >> 16) & 255) * factors[k];
            float g = (float)((pal[i] >> 8) & 255) * factors[k];
            float b = (float)(pal[i] & 255) * factors[k];
            int e = dim_nearest(pal, r, g, b);
            // An entry nearest to its own dimmed colour would not look dimmed, so a darker one is
            // tried once, about 0.47 of the original for the first factor. It can still come back
            // as itself, as a black entry may.
            if (e == i) e = dim_nearest(pal, r * 0.7f, g * 0.7f, b * 0.7f);
            g_dim.rows[k][i] = (uint8_t)e;
        }
    }
    g_dim.built = 1;
}

// Clears only the flag, which forces a rebuild even if the palette compares equal.
void r_dim_remap_forget() { g_dim.built = 0; }

// The caller must supply as many bytes as the installed array holds; they are copied, so its
// buffer need not outlive the call.
void r_set_distance_table(const uint8_t *bytes, float near_distance, float far_distance) {
    std::memcpy(g_dist_table.bytes, bytes, sizeof g_dist_table.bytes);
    g_dist_table.loaded = 1;
    r_set_distance_range(near_distance, far_distance);
}

// The bytes and distances stay in place; only the flag says there is no table.
void r_drop_distance_table() { g_dist_table.loaded = 0; }

void r_set_distance_range(float near_distance, float far_distance) {
    g_dist_table.near_distance = near_distance;
    g_dist_table.far_distance = far_distance;
}

// Zeroing also clears valid and built, so both tables count as absent until made again. The
// distance table is not touched here.
void r_tables_reset_run() {
    std::memset(&g_blend, 0, sizeof g_blend);
    g_blend.row_count = 64;
    std::memset(&g_dim, 0, sizeof g_dim);
}
