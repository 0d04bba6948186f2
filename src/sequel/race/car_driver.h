// The driver of one car, once per race step after the car's race progress:
// a player's steering controls turned into a steering angle, or the
// computer's driving (following the first path a look-ahead distance on,
// slowing for the path's marked corners and for bends, steering past slower
// cars, braking at the lock and after the finish), then the front wheels'
// angle for the tyres.  One routine over one T2Car of the memory image; main
// thread only, under the caller's T2FpuScope.
#pragma once

#include "sequel/runtime/guest.h"

// Runs the car's race progress, then drives it: its steering demand (wheel
// 2's angle, copied to wheel 0), its front-wheel angle, and for a car the
// computer drives also its throttle and brakes.
void t2r_car_driver(GuestAddr car);

void t2r_car_driver_reset_run();
