/*
 * Holds the renderer's shared settings and per-id tables, which the setters here overwrite without
 * checking values. The reset returns every setting to its default, focal lengths included, so lens
 * and per-run values must be set after it.
 */
#include "render/render.h"

#include <cstring>

#include "platform/app.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/settings.h"

RenderSettings g_rset;
RenderIdTables g_rids;

void r_set_lens_for_run() {
    float f = app_game() == 2 ? 112.0f : 128.0f;
    f = (float)env_switch_real("GV_FOCAL", f);
    // A divisor below 1 counts as 1, avoiding division by zero. With f 128, scale 2 and divisor 2,
    // focal x is 256 and y 128.
    int divisor = g_geom.vertical_divisor < 1 ? 1 : g_geom.vertical_divisor;
    g_rset.r_focal_x = f * (float)g_geom.scale;
    g_rset.r_focal_y = g_rset.r_focal_x / (float)divisor;
}

// Bit k is set when k % lanes equals j: 3 lanes, j 1 gives 0x92, bits 1, 4 and 7.
uint32_t r_lane_mask(int lanes, int j) {
    static const uint8_t k_masks[9][8] = {
        {0xFF},
        {0xFF},
        {0x55, 0xAA},
        {0x49, 0x92, 0x24},
        {0x11, 0x22, 0x44, 0x88},
        {0xFF}, {0xFF}, {0xFF},
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    };
    bool usable = lanes == 1 || lanes == 2 || lanes == 3 || lanes == 4 || lanes == 8;
    // For unsupported counts lane 0 takes all eight bits, so nothing is dropped or done twice.
    if (!usable) return j == 0 ? 0xFF : 0;
    return j >= 0 && j < lanes ? k_masks[lanes][j] : 0;
}

void r_render_state_reset_run() {
    g_rset = RenderSettings{};
    mem_clear_large(&g_rids, sizeof g_rids);
}

void r_set_focal(float x, float y) {
    g_rset.r_focal_x = x;
    g_rset.r_focal_y = y;
}

void r_set_draw_reach(float draw_depth, float piece_range) {
    g_rset.r_draw_depth = draw_depth;
    g_rset.r_piece_range = piece_range;
}

void r_set_fog_distance(float distance) { g_rset.r_fog_distance = distance; }
void r_set_fog_index(int32_t index) { g_rset.fog_index = index; }
void r_set_cull(int32_t on) { g_rset.cull = on; }
void r_set_env_material(int32_t slot) { g_rset.r_env_material = slot; }
void r_set_run_filter(int32_t filter) { g_rset.run_filter = filter; }
void r_set_puff_row(int32_t on) { g_rset.puff_row = on; }

// Keeps only the pointer, so the array must outlive its use.
void r_set_wall_points(const float *points, int32_t count) {
    g_rset.wall_points = points;
    g_rset.wall_point_count = count;
}

void r_set_show_walls(int32_t on) { g_rset.show_walls = on; }
