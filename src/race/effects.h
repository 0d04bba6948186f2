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

// The controller rumble: pulses raised (never lowered) by knocks, decaying
// into the two motor levels.
struct RumbleState {
    float pulse_low = 0, pulse_high = 0, pulse_hold = 0;  // hold in seconds
    float heavy = 0, light = 0;                          // 0..1
};
extern RumbleState g_rumble;

void effects_reset_run();
