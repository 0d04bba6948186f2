// Stand-in until the car's effects are built: the smoke slots are kept, and
// nothing puffs.
#include "race/effects.h"

SmokeState g_smoke;
RumbleState g_rumble;

void effects_reset_run() {
    g_smoke = SmokeState{};
    g_rumble = RumbleState{};
}
