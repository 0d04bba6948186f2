// The player car's small effects, stepped with the race: the controller's
// rumble, the tyre smoke puffs, the body's wobble on its springs, and the
// cars' shadow objects.  None of it feeds back into the simulation.
#include "race/effects.h"

#include <cmath>
#include <cstdio>

#include "platform/arith.h"
#include "platform/env.h"
#include "platform/input.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/rules.h"
#include "race/run_state.h"
#include "render/scene_render.h"
#include "world/mesh.h"

// Holds the state of the car's effects in two global records and moves it on by one 0.02 s step a
// call. race_smoke_puffs decides whether the car smokes, and race_rumble_levels reads that flag,
// adds the pulses gathered by race_rumble_raise, and leaves the levels for race_rumble_output to
// send. car_body_wobble turns changes of speed and direction into the body's motion in
// g_car_place. effects_reset_run also drops the puffs' pool objects, so race_smoke_set_up has to
// run after it.
SmokeState g_smoke;
EffectsRun g_effects;

void effects_reset_run() {
    g_smoke = SmokeState{};
    g_effects = EffectsRun{};
}

namespace {

constexpr float kStep = 0.02f;
constexpr float kPulseDecay = 0.099999994f;
constexpr float kSpawnEvery = 0.05f;
constexpr float kPuffAgeing = 0.03f;
constexpr float kPuffSpacing = 51.0f;
// Hidden puffs keep their pool object and are put this far down instead.
constexpr float kHidden = -1000000.0f;
constexpr float kPi = 3.14159265358979f;
constexpr float kFourPi = 12.566371f;
constexpr int kWobbleLimit = 18;

float raise(float kept, float v) { return v > kept ? v : kept; }

// The first free puff slot takes a puff; none free: it is dropped.
void start_puff(float across, float along) {
    for (SmokePuff &p : g_smoke.puff) {
        if (p.active) continue;
        p.active = 1;
        p.age = 0.0f;
        p.across = across;
        p.along = along;
        return;
    }
}

// Any one sign of sliding or spinning is enough; a launch spin counts only with the throttle open
// and the race started.
bool car_smokes(const PlayerCar &c) {
    return c.skid != 0.0f || c.drift_speed > 0.0f || c.spin_state != 0 || fabsf(c.body_spin) > 0.23f ||
           (c.launch_spin && c.throttle > 0.0f && g_race_state.started);
}

}  // namespace

void race_smoke_set_up(Mesh *mesh) {
    g_smoke.on = 1;
    for (int i = 0; i < SMOKE_PUFFS; i++) {
        Drawable *d = r_pool_take();
        // Puffs left without an object still age and free their slots, but have nothing to show.
        if (!d) break;
        d->mesh = mesh;
        d->radius = 500.0f;
        d->height = -1000000.0f;
        g_smoke.puff[i].object = d;
    }
}

void race_smoke_after_landing() {
    // Lasts three steps by itself. The timer at 1 is past kSpawnEvery, so the first step makes a
    // pair of puffs; the next two bring it only to 0.04, so the landing alone gives one pair.
    g_smoke.after_smoke = 3;
    g_smoke.spawn_timer = 1;
}

void race_rumble_set(float heavy, float light) {
    g_effects.rumble.heavy = heavy;
    g_effects.rumble.light = light;
}

// Keeps the larger of old and new, so a weak bump can't cut a strong one short.
void race_rumble_raise(float low, float high, float hold) {
    RumbleState &r = g_effects.rumble;
    r.pulse_low = raise(r.pulse_low, low);
    r.pulse_high = raise(r.pulse_high, high);
    r.pulse_hold = raise(r.pulse_hold, hold);
}

void race_rumble_levels() {
    RumbleState &r = g_effects.rumble;
    const PlayerCar &c = g_cars.car;
    // The pulses stay at full strength while the hold runs, then lose about a tenth a step: a
    // pulse of 1 fades in about 0.2 s.
    if (r.pulse_hold > 0.0f) {
        r.pulse_hold -= kStep;
    } else {
        r.pulse_low = fmaxf(0.0f, r.pulse_low - kPulseDecay);
        r.pulse_high = fmaxf(0.0f, r.pulse_high - kPulseDecay);
    }
    float heavy = 0.0f, light = 0.0f;
    // While the car tumbles its wheels and skids add nothing, and the pulses alone drive the
    // motors.
    if (!g_car_place.tumble.active) {
        int on_grass = 0;
        for (int w : c.wheel_on_grass) on_grass += w != 0;
        float h = fminf(1.0f, c.speed / 8000.0f);
        if (h > 0.02f) {
            // Scaled by the share of wheels on grass, so at two wheels and a speed of 4000 h is
            // 0.5 * 0.5 = 0.25, and with no wheel on grass it is 0.
            h = (float)on_grass * 0.25f * h;
            // The car's position serves as a cheap noise source: x = 100 and y = 7 sum to 107,
            // whose low four bits are 11, so heavy is (11 / 15 * 0.5 + 0.3) * h, about 0.67 * h.
            // The 64-bit sum can't overflow.
            int64_t n = (int64_t)f2i(c.y) + f2i(c.x);
            heavy = ((float)(n & 15) / 15.0f * 0.5f + 0.3f) * h;
            light = 0.15f * h;
        }
        if (g_smoke.smoking) {
            if (!c.launch_spin) {
                // Grows with the drift: a drift speed of 1500 adds 0.5 * 0.3 + 0.25 = 0.4.
                light += fminf(1.0f, c.drift_speed / 3000.0f) * 0.3f + 0.25f;
                if (c.skid != 0.0f) {
                    heavy += 0.15f;
                    light += 0.2f;
                }
            } else if (c.skid != 0.0f) {
                heavy += 0.3f;
                light += 0.6f;
            } else {
                heavy += 0.15f;
                light += 0.4f;
            }
        } else {
            if (c.skid != 0.0f) {
                heavy += 0.15f;
                light += 0.2f;
            }
            if (c.launch_spin) {
                heavy += 0.15f;
                light += 0.4f;
            }
        }
        if (c.spin_state != 0) heavy += 0.3f;
    }
    // The sums can pass 1, so they are capped here.
    r.heavy = fminf(1.0f, heavy + r.pulse_low);
    r.light = fminf(1.0f, light + r.pulse_high);
}

void race_rumble_output(int allowed) {
    EffectsRun &e = g_effects;
    RumbleState &r = e.rumble;
    if (!e.rumble_switches_read) {
        e.rumble_off = env_get("GV_NORUMBLE") != nullptr;
        e.rumble_switches_read = 1;
    }
    if ((allowed & 1) && !e.rumble_off) {
        float g = (float)env_switch_real("GV_RUMBLE_GAIN", 1.0);
        // The gain acts on what is sent; the stored levels stay as they were.
        inp_pad_rumble(r.heavy * g, r.light * g);
    } else {
        inp_pad_rumble(0.0f, 0.0f);
        // Clears the pulses as well, so none goes on when the race is back in play.
        r = RumbleState{};
    }
    if (env_get("GV_RUMBLELOG") && (r.heavy > 0.0f || r.light > 0.0f))
        std::printf("rumble %.2fs  heavy %.2f  light %.2f\n", (double)g_race_loop.race_clock, (double)r.heavy,
                    (double)r.light);
}

int race_smoke_puffs(int x) {
    SmokeState &s = g_smoke;
    const CarPlace &place = g_car_place;
    if (!s.on || !place.body) return x;
    const PlayerCar &c = g_cars.car;
    if (car_smokes(c)) {
        s.smoking = 1;
        // Counts down under real smoke too, so a landing adds no extra time to a skid that
        // outlasts it.
        if (s.after_smoke > 0) s.after_smoke--;
    } else if (env_get("GV_SMOKETEST")) {
        s.smoking = 1;
        if (s.after_smoke >= 1) s.after_smoke--;
    } else if (s.after_smoke >= 1) {
        s.smoking = 1;
        s.after_smoke--;
    } else {
        s.smoking = 0;
    }

    if (s.smoking) {
        // Tested before it grows: 0, 0.02, 0.04, 0.06 and the puffs come on the fourth step.
        if (s.spawn_timer < kSpawnEvery) {
            s.spawn_timer += kStep;
        } else {
            s.spawn_timer = 0.0f;
            const Mesh *m = place.mesh;
            float half_width = m ? m->half_track : 0.0f, rear = m ? m->rear_axle : 0.0f;
            // The low three bits of the position scatter the puffs by 0 to 357 units: at x = 13
            // the offset is 5 * 51 = 255. The second puff mirrors the first across the car.
            float across = (float)(f2i(c.x) & 7) * kPuffSpacing + half_width;
            float along = (float)(f2i(c.y) & 7) * kPuffSpacing + rear;
            start_puff(across, along);
            start_puff(-across, along);
        }
    }

    float h = place.body->heading, ch = cosf(h), sh = sinf(h);
    for (SmokePuff &p : s.puff) {
        if (p.active) {
            // Ageing goes on after the smoke stops. Age passes 1 on the 34th step, about 0.7 s,
            // and the slot is free again.
            p.age += kPuffAgeing;
            if (p.age >= 1.0f) p.active = 0;
        }
        Drawable *d = p.object;
        if (!d) continue;
        if (p.active) {
            // Offsets are kept in the car's frame and turned by the heading at each step, so live
            // puffs travel with the car.
            d->x = c.x + ch * p.across - sh * p.along;
            d->y = c.y + sh * p.across + ch * p.along;
            d->height = c.height;
            d->animation = f2i(p.age * 65535.0f);
        } else {
            d->height = kHidden;
        }
    }
    return x;
}

void car_body_wobble(const Mesh *mesh) {
    EffectsRun &e = g_effects;
    const PlayerCar &c = g_cars.car;
    float lengthwise = (c.speed - e.previous_speed) * 0.00175f * 1.6666666f;
    e.previous_speed = c.speed;
    float lateral = c.turn_step / kStep * c.speed * c.speed * 1.5e-9f;
    // A row per spring, the sideways kick first and the lengthwise one second. Springs 0 and 1
    // differ from 2 and 3 in the sideways sign, which body_b relies on below.
    const float input[WOBBLE_SPRINGS][2] = {
        {-30.0f * lateral, -30.0f * lengthwise},
        {-30.0f * lateral, 90.0f * lengthwise},
        {30.0f * lateral, -30.0f * lengthwise},
        {30.0f * lateral, 90.0f * lengthwise},
    };
    const float k61 = race_decay_factor(61), k71 = race_decay_factor(71);
    for (int i = 0; i < WOBBLE_SPRINGS; i++) {
        WobbleSpring &s = e.spring[i];
        float side = input[i][0], len = input[i][1];
        // Only a stronger push replaces the one still dying away, and it starts the swing afresh.
        if (fabsf(side) > fabsf(s.side_kick)) {
            s.side_kick = side;
            s.time = 0.0f;
        }
        if (fabsf(len) > fabsf(s.length_kick)) {
            s.time = 0.0f;
            s.length_kick = len + (s.length_kick - len) * k61;
        }
        // At time 0 the cosine is -1, so the swing starts against the kick; it repeats every 0.5
        // s, or 25 steps.
        int32_t out = f2i((s.length_kick + s.side_kick) * cosf(s.time * kFourPi + kPi));
        s.output = out < -kWobbleLimit ? -kWobbleLimit : out > kWobbleLimit ? kWobbleLimit : out;
        s.side_kick *= k61;
        s.length_kick *= k71;
        // Ends the decay at a true zero, so the body comes to rest.
        if (fabsf(s.side_kick) < 2.0f) s.side_kick = 0.0f;
        if (fabsf(s.length_kick) < 2.0f) s.length_kick = 0.0f;
        s.time += kStep;
    }
    const WobbleSpring *o = e.spring;
    // Stands in when there is no model or its size isn't positive, so the divisions below can't
    // meet a zero.
    float wheelbase = mesh && mesh->wheelbase > 0.0f ? mesh->wheelbase : 935.0f;
    float width = mesh && mesh->half_track > 0.0f ? 2.0f * mesh->half_track : 452.0f;
    PartMotion &m = g_car_place.motion;
    // Integer division drops the fraction: a sum of 17 gives 4.
    m.body_drop = (float)((o[0].output + o[1].output + o[2].output + o[3].output) / 4);
    m.body_a = 2.0f * atanf((float)(o[2].output - o[3].output) / wheelbase);
    m.body_b = 4.0f * atanf((float)(o[0].output - o[2].output) / width);
}

Drawable *car_new_shadow() { return car_new_shadow_of(g_race_load.shadow_loaded ? &g_race_load.shadow_mesh : nullptr); }

Drawable *car_new_shadow_of(Mesh *mesh) {
    // Tested before the pool is asked, so a refused shadow uses up no object.
    if (!mesh || g_pool.count >= R_POOL_SIZE || env_get("GV_NOSHADOWS")) return nullptr;
    Drawable *d = r_pool_take();
    if (!d) return nullptr;
    d->mesh = mesh;
    d->radius = 1200.0f;
    d->depth_factor = 1.01f;
    d->animation = -1;
    return d;
}
