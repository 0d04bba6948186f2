// The ground under a car's four corners, kept in the four wheels of its
// current state.
#pragma once

#include "sequel/runtime/guest.h"

// Asks the ground under each corner of the car's current state and stores,
// per wheel, ground found, height, normal and surface kind.  Wheels over no
// ground take a height made up from those that have one (the mean of one
// or two, the plane through three); with none found every wheel keeps its
// last height, normal and surface and is marked not found.
void t2r_wheels_ground(GuestAddr car);
