// The renderer's per-run settings and the state that object drawing, the
// filler and its worker share.  Everything here is written by the main
// thread only while the filler worker is idle, or before the first queued
// triangle that reads it (the worker reads, never writes).
#pragma once

#include <cstdint>

// A camera: position {x, y, height} and yaw, pitch, roll in radians.  The
// yaw is the mathematical angle of the view direction; positive pitch looks up.
struct CameraPose {
    float x = 0, y = 0, height = 0;
    float yaw = 0, pitch = 0, roll = 0;
};
static_assert(sizeof(CameraPose) == 24, "six floats");

constexpr int R_ID_COUNT = 4360;     // ids with per-object depth-test entries
constexpr int R_ID_TABLE = 32768;    // every id an int16 pixel can hold
constexpr float R_NEAR_Z = 24.0f;    // near plane in camera space


struct RenderSettings {
    float r_focal_x = 128.0f;      // horizontal focal length in pixels
    float r_focal_y = 128.0f;      // vertical focal length
    float r_fog_distance = 0.0f;   // 0 = no fog
    int32_t r_env_material = -1;   // slot used by every reflective face; -1 = its own
    float r_piece_range = 140000.0f;
    float r_draw_depth = 0.0f;     // far distance; 0 = none
    int32_t fog_index = -1;        // the track's fog colour index, -1 = none
    int32_t cull = 1;              // back faces dropped
    int32_t wheel_bias = 1;        // wheel and body depth factors
    int32_t tie_break = 1;         // coplanar tie-break between objects
    int32_t tie_mark = 0;          // pixels decided by the tie-break show magenta
    int32_t puff_row = 0;          // grounded see-through row 48 reads row 64
    int32_t lanes = 4;             // row lanes of the worker: 2, 3, 4 or 8
    // Rows of one row class: a lane mask's bit k stands for the rows r with
    // (r / class_rows) % 8 == k.  With the worker they are an eighth of the
    // frame: two cores filling rows next to each other pass the buffers'
    // cache lines back and forth, so each keeps to bands of its own.
    int32_t class_rows = 1;
    int32_t anim_clock = 0;        // texture and moving-mesh clock
    float eye_height = 400.0f;     // camera height over the ground below it
    int32_t run_filter = 3;        // record run drawn: 0, 1, or 3 = both
    int32_t show_walls = 0;
    const float *wall_points = nullptr;  // x, y, height triples
    int32_t wall_point_count = 0;
};

// Per-object tables of the filler's depth test, indexed by object id.  They
// cover every id a pixel can hold, so ids beyond the first 4360 (which are
// never filled) read as layer 0, no ground, distance 0.
struct RenderIdTables {
    float r_id_distance[R_ID_TABLE];
    uint8_t r_id_layer[R_ID_TABLE];
    uint8_t r_id_ground[R_ID_TABLE];
    // Set before any entry of r_id_layer becomes non-zero and cleared only
    // with the whole table: while it is 0 every layer is 0.
    uint8_t r_id_layer_any;
};

extern RenderSettings g_rset;
extern RenderIdTables g_rids;

// The lens from f (`GV_FOCAL` when set, else 128 in the first game and 112
// in the sequel), the scale and the vertical divisor of the run.
void r_set_lens_for_run();

// The row mask of lane j of the current lane count; 0xFF for one lane.
uint32_t r_lane_mask(int lanes, int j);
// The row class of row r (the bit of a lane mask it belongs to).
inline int r_row_class(int r) {
    const int n = g_rset.class_rows;
    return (n > 1 ? r / n : r) & 7;
}
// The row classes that rows first..last (first <= last) touch, as mask bits.
inline uint32_t r_row_classes(int first, int last) {
    const int n = g_rset.class_rows > 1 ? g_rset.class_rows : 1;
    const int a = first / n, b = last / n;
    if (b - a >= 7) return 0xFFu;
    const uint32_t bits = ((2u << (b - a)) - 1u) << (a & 7);
    return (bits | bits >> 8) & 0xFFu;
}

// The settings are this folder's; the run's set-ups and the developer keys
// change them through these.
//
// The focal lengths, horizontal and vertical.
void r_set_focal(float x, float y);
// The far distance drawn (0 none) and the distance within which pieces are drawn.
void r_set_draw_reach(float draw_depth, float piece_range);
void r_set_fog_distance(float distance);
// The track's fog colour index, -1 none.
void r_set_fog_index(int32_t index);
// Back faces dropped (1) or drawn (0).
void r_set_cull(int32_t on);
// The material slot of every reflective face, -1 each its own.
void r_set_env_material(int32_t slot);
// Which record run is drawn: 0, 1, or 3 both.
void r_set_run_filter(int32_t filter);
// Whether the sequel's grounded see-through row 48 reads row 64.
void r_set_puff_row(int32_t on);
// The wall segments shown (x, y, height triples), and whether they are.
void r_set_wall_points(const float *points, int32_t count);
void r_set_show_walls(int32_t on);

void r_render_state_reset_run();
