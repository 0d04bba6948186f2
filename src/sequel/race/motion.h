// The first stage of a sequel car's physics in a step: the tyres move the
// four corner points, and the car's heading, pitch, roll and position
// follow the corners.  A routine over one T2Car of the memory image; main
// thread only, under the caller's T2FpuScope.
#pragma once

#include "sequel/runtime/guest.h"

// Keeps the current state as the previous one, moves the corners through
// the tyres, sets the grip indicator, the skid or rolling sound and the
// puffs from the slip, rebuilds the pose from the corners, and takes the
// ground slopes under the car and the track's direction at it.
void t2r_car_motion(GuestAddr car);
