// The engine of a sequel car in a race step: its clocks, the gearbox, the
// engine speed and the driven-wheel speed, its engine sound, and then its
// driver.  A routine over one T2Car of the memory image; main thread only,
// under the caller's T2FpuScope.
#pragma once

#include "sequel/runtime/guest.h"

void t2r_car_engine(GuestAddr car);
