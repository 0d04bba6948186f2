// The car's look flags from the surface under it, the animation paths of
// the track's moving objects, and the spark spawner.  Main thread only,
// under the caller's T2FpuScope.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// An animation path as the race set-up reads it from the track's path file:
// three channels of up to 24 cubic keys (value, start slope, end slope), in
// the file's order of channels.  T2_ANIM_PATHS of them per run.
constexpr int T2_ANIM_KEYS = 24;
struct T2AnimChannel {
    int32_t count;  // keys in use; only 0..24 are looked at
    float time[T2_ANIM_KEYS];
    float value[T2_ANIM_KEYS];
    float start_slope[T2_ANIM_KEYS];
    float end_slope[T2_ANIM_KEYS];
};
static_assert(sizeof(T2AnimChannel) == 388, "an animation channel is 388 bytes");
struct T2AnimPath {
    int32_t loaded;  // 1 once the path file named this path
    T2AnimChannel channel[3];
};
static_assert(sizeof(T2AnimPath) == 1168, "an animation path is 1,168 bytes");

// The run's table of 40 paths (the race set-up fills it).
T2AnimPath *t2_anim_paths();

// Clears look bits 3 and 4 (car+186) and the look value (car+3200), then
// sets them from the surface under wheel 2; for the watched car also the
// texture scroll factor.
void t2r_look_flags(GuestAddr car);
inline void t2r_car_look_flags(GuestAddr car) { t2r_look_flags(car); }

// Evaluates path `path` (0..39) at t (limited to [0, 1]): pos = the three
// channels' values, dir = their derivatives made unit length; returns the
// derivative's length.  A path outside the table gives zeros.
float t2_anim_path_eval(int path, float t, float pos[3], float dir[3]);

// Starts min(30, trunc(speed x 3600 / 400000 x 30 / 60)) sparks at the
// guest float point `position` with the guest float velocity; kind 1 uses
// the first spark table, any other kind the second.
void t2r_sparks_spawn(GuestAddr position, GuestAddr velocity, float speed, int kind);

void t2r_effects_reset_run();
