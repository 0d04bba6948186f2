// The player car's small effects: rumble, tyre smoke, body wobble, shadows.
#pragma once

#include <cstdint>

struct Drawable;

constexpr int SMOKE_PUFFS = 8;

struct SmokePuff {
    int32_t active = 0;
    float age = 0;
    float across = 0, along = 0;  // in the car's frame
    Drawable *object = nullptr;   // its pool object, made at loading
};

struct SmokeState {
    SmokePuff puff[SMOKE_PUFFS];
    int32_t on = 0;  // the smoke model loaded and not switched off
    float spawn_timer = 0;
    int32_t smoking = 0;
    int32_t after_smoke = 0;
};
extern SmokeState g_smoke;

// A new pool object for a car's shadow, or null.
Drawable *car_new_shadow();
// Raises the rumble pulse (low, high and its hold in seconds) where a value is larger.
void race_rumble_raise(float low, float high, float hold);

void effects_reset_run();
