// Stand-in until the car's effects are built: the smoke slots are kept, and
// nothing puffs.
#include "race/effects.h"

SmokeState g_smoke;

void effects_reset_run() { g_smoke = SmokeState{}; }

Drawable *car_new_shadow() { return nullptr; }

void race_rumble_raise(float low, float high, float hold) {
    (void)low;
    (void)high;
    (void)hold;
}
