// Props: the cones, posts and other loose objects the player's car knocks
// flying, placed along a prop spline of the track.
#pragma once

#include <cstdint>

#include "world/mesh.h"

struct Drawable;
struct LapPath;

constexpr int PROP_MAX = 64;
constexpr int PROP_KINDS_MAX = 8;
constexpr float PROP_HIDDEN_HEIGHT = -20000.0f;

struct Prop {
    float x, y, height, heading;
    float pitch, roll;
    float start_x, start_y, start_height, start_heading;
    float start_pitch, start_roll;  // the ground's slope under it at load
    float ground;                   // the ground found by the last step
    float dir_x, dir_y;             // flight direction, a unit vector
    float speed;                    // horizontal
    float vspeed;                   // vertical
    int32_t flying;
    int32_t knocked;                // knocked since the race start
    Drawable *object;
};

struct PropRun {
    Prop prop[PROP_MAX] = {};
    int32_t count = 0;
    int32_t knocked = 0;  // props knocked since the race start
    int32_t kinds = 0;    // OSTACLES rows read
    Mesh mesh[PROP_KINDS_MAX] = {};
    int32_t kind_loaded[PROP_KINDS_MAX] = {};
    int32_t kick_done = 0;   // GV_PROPKICK fired
    int32_t kick_prop = -1;  // and the prop it sent flying
};
extern PropRun g_props;

// The model column 0..2 of the OSTACLES rows: GV_PROPS, else the cheat bits.
int prop_column(int cheat_bits);
// The prop spline's name: GV_PROPFILE, else CNG, SLA or OST by the mode.
const char *prop_spline_name(int race_mode);
// Loads the kinds and places the props; with GV_NOPROPS only clears them.
void prop_load(const LapPath *path, const char *track_folder, const char *view_folder, int track);
// Every prop back to its start pose; the knocked count 0.
void prop_reset();
// Every prop's pose into its render object.
void prop_sync();
// One 0.02 s step: the player's car against the props, the props in flight.
void prop_tick();
// One step of a prop's flight (after a hit or a kick).
void prop_fly(Prop *p);

void props_reset_run();
