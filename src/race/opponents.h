// The first game's computer opponents: each drives along its own spline of
// the track's OPP.SPL at the speeds of its row of the difficulty table,
// knocked sideways by contacts, turning its body into the curves, counting
// markers and laps, swapping race positions with the player and crashing
// when its speed drops sharply.
#pragma once

#include <cstdint>

#include "render/object.h"
#include "world/spline.h"

struct Drawable;
struct LapPath;

constexpr int OPP_MAX = 9;
constexpr int OPP_SPLINES_MAX = 10;
constexpr int OPP_SPLINE_MIN_NODES = 2;

// One row of the OPPONENTS section.
struct OpponentProfile {
    float target_speed;
    float acceleration;   // speed units per second
    float deceleration;   // per second
    float catch_up;       // added to the target while the player is ahead
    float steering_gain;  // scales the body's turn into curves
};

enum OppCrash { OPP_CRASH_NONE = 0, OPP_CRASH_TUMBLE = 1, OPP_CRASH_SPIN = 4 };

struct Opponent {
    int32_t node;
    int32_t half;
    float t;
    float speed;
    float offset_x, offset_y;  // sideways displacement from the spline
    float offset_timer;        // seconds since the last knock while an offset remains
    float knock_speed;
    float knock_dir_x, knock_dir_y;
    float body_yaw;
    int32_t crash_state;
    int32_t bounces;
    float vertical_speed, height_offset;
    float nose_offset, spin_angle, roll_offset;
    float nose_rate, spin_rate, roll_rate;
    float previous_speed;
    float previous_heading;
    float wheel_turn;
    float x, y, height, heading;
    float nose, ground_lean;
    int32_t marker;
    int32_t markers_passed;
    int32_t lap;
    uint8_t passed[64];
    float progress;
    int32_t position;  // 1 = first
    Drawable *drawable;
};

struct OpponentsRun {
    Opponent opp[OPP_MAX] = {};
    int32_t count = 0;
    SplineBlock spline[OPP_SPLINES_MAX] = {};
    int32_t spline_count = 0;
    OpponentProfile profile[OPP_MAX] = {};
    int32_t profile_count = 0;
    int32_t variant[OPP_MAX] = {};  // the car row's variant
    Drawable *shadow[OPP_MAX] = {};
    PartMotion motion[OPP_MAX] = {};
    int32_t player_grid_spline = 0;
    int32_t lapped = 0;           // an opponent is a lap or more behind the player
    int32_t player_position = 1;  // 1 = first
    // GV_OPPCRASH fires once per run.
    int32_t forced_crash_done = 0;
    // GV_TILTCHECK: calls and the largest differences met, in radians.
    int32_t tilt_calls = 0;
    float tilt_bank = 0, tilt_lean_diff = 0, tilt_nose_diff = 0;
};
extern OpponentsRun g_opp;

// Reads the opponents' splines and speed rows of a track and places them.
void opp_load(const LapPath *path, const char *folder, int track);
// Gives each opponent a car row.
void opp_assign_cars();
// One 0.02 s step of every opponent.
void opp_tick();
// Places one opponent from its spline, follows the ground and runs its crashes.
void opp_pose_and_crash(Opponent *o, int index);
// The opponents' part of the race start: each at its spline's start node,
// settled on the ground, in its grid position; the player behind them all.
void opp_race_start(const LapPath *path);

// The rows of numbers of a difficulty table's OPPONENTS section (at most `most`).
int opp_read_profiles(const char *path, OpponentProfile *rows, int most);
// The blocks of an OPP.SPL: at most `most`, ending at the first block of
// fewer than 2 nodes.
int opp_read_splines(const char *path, SplineBlock *blocks, int most);

void opp_reset_run();
