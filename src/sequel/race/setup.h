// The sequel race's set-up in the memory image: a freshly reset image made
// into a ready race from the game's tables, the track's files, the
// switches, the menu's record and the surviving slots, every car set up on
// its grid slot (t2r_guest_setup, declared with the race's other entry
// points in t2r.h), and the main camera put into a mode (t2r_camera_reset).
// Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// The host values the set-up reads, which the race's host set-up fills
// before it: defaults as a fresh run starts.
struct T2SetupInputs {
    int32_t player_entry = 0;        // the player's entry index (1 when a time-attack ghost took slot 0)
    uint32_t mode = T2MODE_SINGLE;   // the default mode word
    int32_t laps = 3;
    int32_t difficulty = 1;
    char initials[4] = {'J', 'R', 'V', 0};  // the driver's initials; GV_T2NAME replaces them
    uint32_t random_seed = 1;        // the random generator's seed (a league race's seed from GV_T2SEED)
    // The time-attack ghost as its file was read (t2r_ghost_load).
    int32_t ghost_present = 0;
    int32_t ghost_wanted = 0;        // race against the ghost (also: the ghost slot word); goes to race record +264
    uint8_t ghost_entry[T2_CAR_ENTRY_SIZE] = {};
    uint8_t ghost_bindings[T2_CONTROL_BINDINGS_SIZE] = {};
    int32_t ghost_frames = 0;                    // at most half the frame buffer
    const uint8_t *ghost_frame_bytes = nullptr;  // ghost_frames x 32 bytes of T2ReplayFrames
};
T2SetupInputs &t2r_setup_inputs();

// The number of T2Animation rows the set-up loaded (the race step and the
// host's lists take that many).
int t2r_animation_rows();

// A computer cars' path's point distances (+52): a follower walked round
// the path in steps of 100 units writes, as it leaves each point, the
// distance walked.  The walk ends when it is back at point 0, or after
// t2r_path_walk_bound steps or t2r_path_walk_crossings halves crossed (a
// path that never comes round; a note).  1 when it came round.
constexpr int T2_PATH_WALK_STEPS = 131072;
int t2r_path_distances(GuestAddr path);
// The most steps the walk takes on this path: eight times its control
// polygon's length in steps of 100, and 16 more, at most T2_PATH_WALK_STEPS.
int t2r_path_walk_bound(GuestAddr path);
// The most halves the walk crosses on this path: 2 x its point count for
// each of eight laps, and twice T2_PATH_CROSSING_LIMIT (one move's most),
// so that a path whose halves all start in one place ends in a few moves.
int64_t t2r_path_walk_crossings(GuestAddr path);

void t2r_setup_reset_run();
