// The host's way into the sequel's race: the readers that copy cameras, cars,
// the HUD, puffs, sparks, obstacles and the feedback out of the memory image
// into the host records of t2r.h, and the setters that put the player's
// controls, a car's place, the clock or the fixed step into it.  The
// operations themselves are declared in t2r.h; this header holds what the
// race step and the tests need beside them.  Main thread only, between
// race steps.
#pragma once

#include "sequel/race/t2r.h"

// The fixed step t2r_set_fixed_step last set (-1.0 at the start of a run:
// the race step then uses its own step time).  The race step reads it.
float t2r_fixed_step_setting();

// The controls address the autopilot took from the player's car (0 = none).
GuestAddr t2r_autopilot_saved();

void t2r_bridge_reset_run();
