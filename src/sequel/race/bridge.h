// The host's way into the sequel's race: the readers that copy cameras, cars,
// the HUD, puffs, sparks, obstacles and the feedback out of the memory image
// into the host records of t2r.h, and the setters that put the player's
// controls, a car's place or the clock into it (the fixed step is kept by
// the race step).  The operations themselves are declared in t2r.h; this
// header holds what the tests need beside them.  Main thread only, between
// race steps.
#pragma once

#include "sequel/race/t2r.h"

// The controls address the autopilot took from the player's car (0 = none).
GuestAddr t2r_autopilot_saved();

void t2r_bridge_reset_run();
