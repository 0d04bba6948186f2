// The player car's small effects: rumble, tyre smoke, body wobble, shadows.
#pragma once

#include <cstdint>

struct Drawable;
struct Mesh;

constexpr int SMOKE_PUFFS = 8;
constexpr int WOBBLE_SPRINGS = 4;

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

// Pulses are only ever raised; the outputs are 0..1.
struct RumbleState {
    float pulse_low = 0, pulse_high = 0, pulse_hold = 0;
    float heavy = 0, light = 0;
};
static_assert(sizeof(RumbleState) == 20);

struct WobbleSpring {
    float time = 0, side_kick = 0, length_kick = 0;
    int32_t output = 0;  // -18..18
};

struct EffectsRun {
    RumbleState rumble;
    int32_t rumble_switches_read = 0;
    int32_t rumble_off = 0;  // GV_NORUMBLE
    WobbleSpring spring[WOBBLE_SPRINGS];
    float previous_speed = 0;
};
extern EffectsRun g_effects;

// Raises the rumble pulses and their hold to at least these values.
void race_rumble_raise(float low, float high, float hold);
// One step of the rumble levels.
void race_rumble_levels();
// Sends the levels to the controller; bit 0 of `allowed`: the race is in play.
void race_rumble_output(int allowed);
// One step of the tyre smoke; the argument is handed back.
int race_smoke_puffs(int x);
// The smoke on for the race, its puffs pool objects of `mesh` (as many as
// the pool still gives).
void race_smoke_set_up(Mesh *mesh);
// A landing of the crash tumble: smoke for a while, the first puff at once.
void race_smoke_after_landing();
// The controller's rumble outputs as the sequel's race worked them out.
void race_rumble_set(float heavy, float light);
// One step of the body wobble with the car's model (null: the defaults).
void car_body_wobble(const Mesh *mesh);
// A cleared pool object for a car's shadow, or null.
Drawable *car_new_shadow();
// The same with a shadow model of another's (null: none loaded).
Drawable *car_new_shadow_of(Mesh *mesh);

void effects_reset_run();
