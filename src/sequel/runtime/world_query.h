// The sequel's questions about the track, answered from the program's own
// scene and ground grid: the ground under a point (height, normal, surface)
// and the nearest road point or wall.  The sequel's x and z are the scene's
// two horizontal coordinates.  The hooks read the question point from fixed
// guest variables and leave the answers in others; both can log every
// question in a binary hook log and as text.  Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "sequel/runtime/guest_map.h"

struct Drawable;

// The question point and the answers are guest variables (guest_map.h).
constexpr int T2_NEAR_ROAD_WORDS = 3;   // heading, x, z
constexpr int T2_NEAR_WALL_WORDS = 7;   // direction, reference x, z, start x, z, end x, z
constexpr int T2_HOOK_GROUND_WORDS = 9;
constexpr int T2_HOOK_NEAREST_WORDS = 13;

// The ground under (x, z): 1 found, 0 not.  Kind 0 answers height, normal
// (x, up, z; the up word is the plane's raw y) and surface; any other kind
// only the surface.  GV_T2FLAT replaces every answer by flat ground.
int t2_scene_ground_at(int kind, int x, int z, int *height, int normal[3], int *surface);
// The same answer worked out from the scene's pieces without anything the
// questions keep between calls (no flat switch): for the tests that hold
// the question to it.  height, normal and surface must not be null.
int t2_scene_ground_at_plain(int kind, int x, int z, int *height, int normal[3], int *surface);
// The nearest road point (kind 0) or wall (kind 1) among the point's cell
// and its eight neighbours: 1 with its first 3 or 7 words in `out`, else 0.
int t2_scene_nearest(int kind, int x, int z, float *out);

// For the ground diagnosis: the ground-grid cell of a coordinate, and how
// listed ground face gi of a piece stands to (x, z): -1 no usable face
// there, 0 outside, 1 inside, 2 inside with its outline turning the other
// way round (a face the ground question does not take).
int t2_scene_cell(int v);
int t2_scene_face_at(const Drawable &d, int gi, int x, int z);

// The hooks over the guest variables above.
int t2_hook_ground_query(int kind, int extra);
int t2_hook_nearest(int kind);
// The hook log named by GV_T2HOOKLOG, opened on the first call of the run;
// null without the switch (or when it cannot be opened).
FILE *t2_hook_log();
// Its size in bytes so far (0 when there is none), for the guest dump.
uint32_t t2_hook_log_size();
// The race set-up forgets the result blocks (a new race takes new ones).
void t2_world_forget_blocks();

void t2_world_reset_run();
