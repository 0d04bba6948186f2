// How a sequel car is to be drawn after a step: the state to draw, the
// wheels' spin, the steering the front wheels show and the body's look
// flags.  A routine over one T2Car of the memory image; main thread only,
// under the caller's T2FpuScope.
#pragma once

#include "sequel/runtime/guest.h"

// t = 1.0 (exactly) draws the current state; any other t draws a copy
// interpolated between the previous state (t = 0) and the current one, as
// the time-attack ghost is drawn between its own steps.  Then spins the
// wheels of the current state and writes the body's object record.
void t2r_car_draw_pose(GuestAddr car, float t);
