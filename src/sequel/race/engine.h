// The engine of one car, once per race step: its race, lap and split clocks
// and its countdowns, the gear (automatic, or the player's gear buttons),
// the engine speed from its torque curve, the speed it drives the wheels at,
// its engine sound placed in 3D, a player's throttle and brake, and then its
// driver.  One routine over one T2Car of the memory image; main thread only,
// under the caller's T2FpuScope.
#pragma once

#include "sequel/runtime/guest.h"

// The whole engine step of the car, ending with t2r_car_driver.
void t2r_car_engine(GuestAddr car);
