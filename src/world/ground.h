// The ground grid over the current scene's layer-0 pieces, and the ground
// queries: the grid search trk_ground_at, the exhaustive trk_ground_height,
// the four-corner pose and the slope push.
#pragma once

#include <cstdint>

constexpr int GROUND_GRID_CELLS = 65536;

struct Scene;

struct GroundGrid {
    const void *built_for = nullptr;  // the piece array it was built for
    uint32_t generation = 0;          // and the scene generation
    int32_t *cell_start = nullptr;    // 65,537: cell k holds list[start[k] .. start[k+1]-1]
    int32_t *list = nullptr;          // piece numbers, cell by cell
    float *cos_h = nullptr;           // per piece
    float *sin_h = nullptr;
};

// What the last answers kept, read by the race.
struct GroundState {
    GroundGrid grid;
    int32_t last_piece = -1;                 // trk_ground_at: piece of the last face
    float normal[3] = {0, 0, 0};             // trk_ground_at: world normal (x, y, up), x 16384
    int32_t height_material = 0;             // trk_ground_height: material slot of the face taken
    int32_t height_piece = -1;               // trk_ground_height: its piece
};
extern GroundState g_ground;

const GroundGrid *trk_build_ground_grid();
// 0 when no ground face holds the point; mode 0 answers 1 without a height,
// another mode writes the height and returns the mode.
int trk_ground_at(float x, float y, int mode, float *height);
// Mode 0: the surface nearest the reference; other modes: the highest not above it.
int trk_ground_height(float x, float y, float reference, int mode, float *height);
// trk_ground_height for each of `count` points in turn, each point's
// reference the height last found (from `reference` on): heights[i] and
// over[i] = 1 where a surface holds point i, over[i] = 0 (heights[i] left)
// where none does.  The number of points over a surface.
int trk_ground_heights_along(int count, const float (*points)[3], float reference, int mode, float *heights,
                             uint8_t *over);
int trk_ground_pose(float front, float rear, float x, float y, float height, float heading,
                    float *out_height, float *out_pitch, float *out_roll);
float trk_slope_push(float heading, float *along, float *across);
// What the race reads of the last answer, set by another's ground question
// (the sequel's world queries) or put back after one asked for someone else
// (the camera's eye height).
inline void trk_ground_keep_piece(int32_t piece) { g_ground.last_piece = piece; }
void trk_ground_keep(int32_t piece, const float normal[3]);

void ground_reset_run();
