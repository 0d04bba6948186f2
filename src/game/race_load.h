// The race run: everything a race needs loaded in one fixed order, then the
// developer dumps, the "--shot" picture or the window, the key help, and the
// frame loop.  The entry is drv_race_run (game/race_run.h).
#pragma once

#include "race/run_state.h"

struct LapPath;
struct Scene;

constexpr int RACE_WALL_POINTS_MAX = 32768;

// Steps of the loading, apart for the tests.
//
// The view folder of a track (the GFX side) for the run's geometry and game.
void race_view_folder(int track, char *out, int size);
// The detail level and its two distances; prints the detail line.
void race_set_detail();
// The four wall points of every wall segment, 80 above the nearest lap-path point.
int race_wall_points(const Scene *scene, const LapPath *path, float *out, int max_points);
// The see-through table of the track's .SMG (16,384 bytes; the sequel also
// takes 12,288), else the note or the sequel's own table
// (r_build_shade_blend_table).
void race_load_blend_table(int track);

// Steps 1 to 17: RACE_LOAD_GO_ON, or the run's exit status when it ends
// here (1 when the race cannot start).
constexpr int RACE_LOAD_GO_ON = -1;
int race_load();
// The picture request: draws the picture and saves it; 0 when it was written.
int race_shot();
// The key help, each text once per process.
void race_key_help();

