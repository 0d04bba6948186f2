// A car's standing in the race: where it is along the first computer path,
// its progress in points, laps and world units, its offset from the path,
// the fifth of the lap it is in, its laps, best lap and split times, the
// HUD's time texts and messages, and its finish.  One routine over one T2Car
// of the memory image; main thread only, under the caller's T2FpuScope.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"

// Places the car's follower at the nearest point of its path (a search over
// half segments from its last progress), sets its progress, distance and
// lateral offset, then books new fifths and laps and, on the last lap, the
// finish.
void t2r_race_progress(GuestAddr car);

// The leader's time at fifth `fifth` of the race: the image's table holds
// fifths 0..49, the fifths of longer races are kept beside it; 0 for a fifth
// that no table holds.  (The gap messages read it; tests too.)
int32_t t2r_leader_time(int32_t fifth);

// The HUD's time texts hold eight characters: a time of 100 minutes or more
// shows as this.
constexpr char T2R_TIME_TEXT_FULL[] = "99:59:99";
// The sign before a time of the lap split and the split differences: behind
// the leader or the record, ahead of the record, none (the next fifth's
// record itself).
constexpr char T2R_SIGN_BEHIND = '+', T2R_SIGN_AHEAD = '-', T2R_SIGN_NONE = ' ';

void t2r_progress_reset_run();
