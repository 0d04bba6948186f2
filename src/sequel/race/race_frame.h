// One step of a sequel race (t2r_race_frame, declared with the race's other
// entry points in t2r.h): the all-cars step, or in time attack the player's
// car and a ghost that catches up on its own clock; then the flying
// obstacles, the sparks, the animated scenery and its sounds, the cars
// against the obstacles, the cameras, the bend arrows, the free run's
// split times and the trace file (GV_T2TRACEFILE).  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"

// The ghost's fraction between its last two steps for its drawn pose: 1 once
// the race clock has passed the ghost's, else how far the race clock lies
// into the ghost's last frame.  A last frame without a positive fixed step
// (damaged ghost frames) draws the ghost where it is (1).
double t2r_ghost_fraction(double clock, double ghost_clock, double ghost_step);

// Parts of the step, for the tests: the flying obstacles, the sparks and
// the animated scenery, each over its whole table.
void t2r_fly_obstacles();
void t2r_fly_sparks();
void t2r_run_animations();

void t2r_race_frame_reset_run();
