// The race order of the cars and the computer cars' pace, the gearbox's
// shift, and the limit on a car's pitch and roll.  Main thread only, under
// the caller's T2FpuScope.
#pragma once

#include "sequel/runtime/guest.h"

// Once per race step before the cars move: every running car's place, and
// in the first second of every eight the computer cars' pace factor.
void t2r_places_and_pace();
inline void t2r_update_places() { t2r_places_and_pace(); }

// One gear up (+1) or down (-1), refused while a shift runs and past the
// car's gears.
void t2r_gear_shift(GuestAddr car, int step);

// Keeps the angle at car + offset (1252 pitch, 1260 roll) within
// +-0.3 pi, smoothing it back from beyond and cutting it at +-0.45 pi.
void t2r_limit_tilt(GuestAddr car, int offset);
inline void t2g_limit_tilt(GuestAddr base, int offset) { t2r_limit_tilt(base, offset); }
