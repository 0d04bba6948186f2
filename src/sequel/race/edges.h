// A car against the track's edges: corners without track ground under them
// are pushed back across the nearest wall, and the contact becomes an
// impact (sparks, a turn along the wall, damage, a sound, the impact
// timers).  One routine over one T2Car of the memory image; main thread
// only, under the caller's T2FpuScope.
#pragma once

#include "sequel/runtime/guest.h"

// Finds the off-track corners, moves the car by the largest push that puts
// a corner 2 units inside its wall (ties go to the later corner) unless
// that push would carry it toward the wall as seen from an on-track corner,
// and books the impact.  Leaves the at-wall word (car edge record +12) 1
// only after an applied push that opposed the motion.
void t2r_car_track_edges(GuestAddr car);
