// A sequel car knocking the track's loose obstacles flying.  A routine over
// one T2Car and the obstacle table of the memory image; main thread only,
// under the caller's T2FpuScope.
#pragma once

#include "sequel/runtime/guest.h"

// Sweeps the car's path of this step (its previous position to its current
// one, each half a wheelbase forward) against every obstacle; an obstacle
// within the car's reach of the path flies off along the car's direction of
// motion.  In time attack only the player's car does.
void t2r_car_obstacles(GuestAddr car);
