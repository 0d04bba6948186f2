// The car table and the player car's kinematic step.
//
// The model keeps the engine's revs as its state: in gear the speed follows
// from the revs, and sliding, skidding and spinning are thresholds that scale
// with the car's grip.  Every constant is the game's own float literal.
#include "race/car.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/arith.h"
#include "platform/paths.h"

// Reads the car list into g_cars.table, derives per-car thresholds, and moves the player's car one
// 0.02 s step at a time. car_setup_params must fill a PlayerCar before car_step runs on it, since
// the thresholds and wheelbase come from there. car_step works in order: position, engine,
// throttle, brake, steering, turning, then one of spin, skid or cornering. Some values cross from
// one step to the next: the engine uses the throttle stored by the previous step, and a slide
// found while cornering cuts the throttle a step later.
CarRun g_cars;

// Clears the table together with the car, so car_load_table has to run again before a row can be
// chosen.
void car_reset_run() { g_cars = CarRun{}; }

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kStep = 0.02f;
constexpr int kLineMax = 511;
constexpr int kFieldsPerCar = 14;

// Indexed by gear: the pull falls from 5.0 in first to 0.72 in sixth. A car with a single gear
// does not use it.
const float k_gear_torque[CAR_GEARS_MAX + 1] = {0.0f, 5.0f, 3.5f, 2.0f, 0.95f, 0.78f, 0.72f};

// The value of a token after its type letter: hexadecimal after 'x', else decimal.
double token_value(const char *tok) {
    // The first character is dropped in both cases, so "x1F" gives 31 and "d12" gives 12. A token
    // with no digits after its letter gives 0.
    if (tok[0] == 'x') return (double)std::strtoull(tok + 1, nullptr, 16);
    return std::strtod(tok + 1, nullptr);
}

int32_t token_int(const char *tok) { return f2i(token_value(tok)); }

// Takes field `field` (0..13) of a car from a token.
void take_field(CarSpec *car, int field, const char *tok) {
    switch (field) {
    case 0:
        // Clearing the row here ends the name with a zero byte even when strncpy fills all 11
        // characters, and leaves gear_ratio[0] at 0.
        std::memset(car, 0, sizeof *car);
        std::strncpy(car->name, tok + 1, CAR_NAME_MAX - 1);
        break;
    case 1: car->variant = token_int(tok); break;
    case 2: car->top_speed = (float)token_value(tok); break;
    case 3: car->max_revs = (float)token_value(tok); break;
    case 4: car->grip = (float)token_value(tok); break;
    case 5: car->torque = (float)token_value(tok); break;
    case 6: car->automatic = token_int(tok); break;
    case 7: {
        // The ratio table and the torque factors hold gears 1..6 only.
        int32_t n = token_int(tok);
        car->gear_count = n < 1 ? 1 : n > CAR_GEARS_MAX ? CAR_GEARS_MAX : n;
        break;
    }
    // Fields 8 to 13 land in gear_ratio[1] to gear_ratio[6].
    default: car->gear_ratio[field - 7] = (float)token_value(tok); break;
    }
}

bool line_begins(const char *line, const char *word) {
    while (*line == ' ' || *line == '\t') line++;
    // Compares the beginning only, so text after the word on the same line does not matter.
    return std::strncmp(line, word, std::strlen(word)) == 0;
}

// Adds or takes a whole circle, which leaves the body looking the same but gives car_step a full
// turn to run back to 0. The sign of turn_step picks the direction.
void spin_start(PlayerCar *c) {
    if (c->turn_step < 0) {
        c->spin_state = CAR_SPIN_FALLING;
        c->body_spin += kTwoPi;
    } else {
        c->spin_state = CAR_SPIN_RISING;
        c->body_spin -= kTwoPi;
    }
}

// Closes about a tenth of the gap to slide_drift per step: from 0 towards 1000 the first step
// gives about 98.
void drift_follow(PlayerCar *c) { c->drift_speed = (c->drift_speed - c->slide_drift) * 0.9018612f + c->slide_drift; }

}  // namespace

// At 100 nothing fades (factor 1), at 0 about half is lost each step. A strength of 80 gives
// 0.9018612, the same factor that is written out for the yaw and the drift.
float race_decay_factor(float a) { return powf(0.5f + 0.005f * a, 0.98039216f); }

int car_parse_cars_text(const char *text, CarSpec *table, int max) {
    // field lives outside the line loop, so a car's 14 values may be spread over several lines. A
    // car cut short by the end of the text is not counted.
    int count = 0, field = 0;
    bool in_list = false;
    const char *p = text;
    char line[kLineMax + 1];
    while (*p && count < max) {
        // One line as a 512-byte line buffer reads it: at most 511 characters.
        int n = 0;
        while (p[n] && n < kLineMax && p[n] != '\n') n++;
        // The newline is taken along if it fits, so each pass consumes at least one character. The
        // tail of an overlong line is read as the next line.
        if (p[n] == '\n' && n < kLineMax) n++;
        std::memcpy(line, p, (size_t)n);
        line[n] = 0;
        p += n;
        if (!in_list) {
            in_list = line_begins(line, "CARS_DATA");
            continue;
        }
        if (line_begins(line, "END_LIST")) break;
        char *save = nullptr;
        for (char *tok = strtok_r(line, " \t\r\n", &save); tok && count < max; tok = strtok_r(nullptr, " \t\r\n", &save)) {
            if (tok[0] == '*') break;  // the rest of the line is a comment
            take_field(&table[count], field, tok);
            if (++field == kFieldsPerCar) {
                field = 0;
                count++;
            }
        }
    }
    return count;
}

int car_read_cars_dtr(CarSpec *table, int max, const char *path) {
    std::vector<uint8_t> bytes;
    if (!path_read_all(path, &bytes)) return 0;
    // The parser needs a closing zero byte; with it an empty file is simply an empty text with no
    // cars.
    bytes.push_back(0);
    // A zero byte inside the file ends its text, as a line reader would see it.
    return car_parse_cars_text((const char *)bytes.data(), table, max);
}

// Wipes the whole car first, position included, so spec must not point into car->spec and callers
// save what they want to keep.
PlayerCar *car_setup_params(PlayerCar *car, const CarSpec *spec, float wheelbase) {
    std::memset(car, 0, sizeof *car);
    car->spec = *spec;
    car->wheelbase = wheelbase;
    car->grip_scale = 1.0f;
    float top = spec->top_speed, grip = spec->grip;
    // Links speed to revs: revs = ratio * speed * rev_scale. A ratio near 45 (1 / 0.02223) reaches
    // max_revs just at top_speed.
    car->rev_scale = top != 0.0f ? spec->max_revs / top * 0.02223f : 0.0f;
    car->engine_brake = 0.03f * top;
    car->brake_decel = 0.3f * top;
    car->crash_threshold = 0.3f * top;
    car->slide_threshold = 16000.0f * grip;
    car->spin_threshold = 26000.0f * grip;
    car->skid_drop = 16000.0f * grip;
    car->lock_threshold = 11500.0f * grip;
    return car;
}

// 21000 speed units are 340 km/h, so 10500 gives 170.
float car_speed_kmh(const PlayerCar *car) { return 340.0f * car->speed / 21000.0f; }

void car_step(PlayerCar *c, const CarControls *in) {
    const CarSpec &s = c->spec;

    // 1. Motion along the old heading, the knock and the sideways drift.
    float h = c->heading;
    c->yaw_rate *= 0.9018612f;
    c->heading += c->yaw_rate * kStep;
    float roll_root = sqrtf(fabsf(cosf(c->roll)));
    float along = cosf(c->pitch) * c->speed * kStep;
    c->x = c->x + sinf(h) * along + c->knock_dir_x * c->knock_speed * kStep + c->drift_dir_x * roll_root * kStep * c->drift_speed;
    c->y = c->y - cosf(h) * along + c->knock_dir_y * c->knock_speed * kStep + c->drift_dir_y * roll_root * kStep * c->drift_speed;
    c->knock_speed *= 0.9558626f;
    // Without the cut the knock would fade without end. From 2000 it takes 47 steps, just under a
    // second.
    if (fabsf(c->knock_speed) < 250.0f) c->knock_speed = 0.0f;
    // The pass limit keeps an infinite or huge heading, which adding a turn does not change, from
    // hanging the game.
    for (int i = 0; i < ARITH_WRAP_LIMIT && c->heading < 0.0f; i++) c->heading += kTwoPi;
    for (int i = 0; i < ARITH_WRAP_LIMIT && c->heading > kTwoPi; i++) c->heading -= kTwoPi;

    // 2. Engine and gearbox.
    float target = s.max_revs * c->throttle;
    // With engine_free set, the revs just chase the throttle: no shifting and no drive to the
    // wheels.
    if (c->engine_free) {
        c->revs = (c->revs - target) * 0.877294f + target;
    } else {
        if (!s.automatic) {
            if (in->gear_step > 0 && c->gear < s.gear_count) c->gear++;
            else if (in->gear_step < 0 && c->gear > 0) c->gear--;
        } else {
            // The thresholds spread by the gear number: in third, up above 8503 revs and down
            // below 3997. The automatic does not shift down into neutral.
            if (c->revs > 8500.0f + (float)c->gear && c->gear < s.gear_count) c->gear++;
            else if (c->revs < 4000.0f - (float)c->gear && c->gear > 1) c->gear--;
            if (c->launch_spin) c->gear = 1;
        }
        int g = c->gear < 0 ? 0 : c->gear > CAR_GEARS_MAX ? CAR_GEARS_MAX : c->gear;
        if (g == 0) {
            c->speed = fmaxf(0.0f, c->speed - 10.0f);
            c->revs = (c->revs - target) * 0.877294f + target;
        } else {
            float ratio = s.gear_ratio[g];
            // High revs at low speed with the throttle open spin the wheels: speed then grows by a
            // fixed 20 a step while revs drop by 10, instead of the two being tied together.
            bool launching = c->revs > 6000.0f * s.grip && c->speed < 2000.0f && in->throttle > 0.19550343f;
            if (launching) {
                c->launch_spin = 1;
                c->revs -= 10.0f;
            } else {
                c->launch_spin = 0;
                c->revs = ratio * c->speed * c->rev_scale;
            }
            // The speed at which this gear reaches max_revs.
            float gear_top = s.max_revs / (ratio * c->rev_scale);
            float k, t;
            if (s.gear_count == 1) {
                k = sqrtf(fmaxf(0.0f, 1.0f - c->speed / gear_top));
                t = s.torque;
            } else {
                // Works out to 2 * speed / gear_top - 1: -1 at rest, 0 at half the gear's range, 1
                // at its end. The sine below turns that into a pull from 0 to 1, so first gear
                // gets a fixed share in its lower half; otherwise it could not pull away from
                // rest.
                float p = 2.0f - (gear_top - c->speed) / (0.5f * gear_top) - 1.0f;
                if (g == 1 && p < 0.0f) k = 0.6545085f;
                else k = (sinf(p * (kPi / 2.0f)) + 1.0f) * 0.5f;
                t = s.torque * k_gear_torque[g];
            }
            if (target > c->revs) c->revs += k * t * c->throttle * kStep;
            // Revs above the maximum, as after a downshift, lose 4% of the excess per step and
            // pull the speed down with them.
            if (c->revs > s.max_revs) c->revs = fmaxf(target, c->revs - (c->revs - s.max_revs) * 2.0f * kStep);
            else if (c->revs > target) c->revs = fmaxf(target, c->revs - sqrtf(c->revs / s.max_revs) * c->engine_brake * kStep);
            float speed = fminf(s.top_speed, launching ? c->speed + 20.0f : c->revs / (ratio * c->rev_scale));
            // With grip 1 the limit is a loss of 320 units in one step.
            if (c->speed - speed > c->skid_drop * kStep) c->skid = 1.0f;  // a too early downshift
            c->speed = speed;
        }
    }
    // A start has to gain 10 units in its first step to stay in gear; wheelspin gives 20.
    if (c->speed < 10.0f) c->gear = 0;

    // 3. The throttle in force.
    c->throttle = (c->skid != 0.0f || c->slide_drift != 0.0f || c->spin_state != 0) ? 0.0f : in->throttle;

    // 4. The brake ramps towards 1 while held, unless it comes from a trigger.
    if (in->brake <= 0.0f) c->brake = 0.0f;
    else if (c->control_flags & CAR_BRAKE_ANALOG) c->brake = in->brake;
    else c->brake = (c->brake - 1.0f) * 0.91168433f + 1.0f;

    // 5. Braking, and locked wheels.
    if (fabsf(c->body_spin) < 0.1f) {
        c->speed = fmaxf(0.0f, c->speed - c->brake_decel * kStep * c->brake);
        // With grip 1 and full brake the wheels lock above 11500 units, about 186 km/h.
        if (c->brake * c->speed > c->lock_threshold && c->spin_state == 0) {
            if (c->front_on_grass) c->spin_state = CAR_SPIN_REQUESTED;
            else c->skid = c->brake;
        }
    }

    // 6. Steering.
    float v = s.top_speed != 0.0f ? c->speed / s.top_speed : 0.0f;
    // 18 degrees of lock at rest, 9.5 at a quarter of top speed and 1 at top speed.
    c->steer_limit = (1.0f - sqrtf(v)) * 0.296706f + 0.0174533f;
    float wanted = in->steer * c->steer_limit;
    bool gripping = c->skid == 0.0f && c->slide_drift == 0.0f && c->spin_state == 0;
    float strength = c->launch_spin ? 88.0f : gripping ? 80.0f : 85.0f;
    if ((c->control_flags & CAR_STEER_ANALOG) && gripping) c->steer_angle = wanted;
    else c->steer_angle = wanted + (c->steer_angle - wanted) * race_decay_factor(strength);
    // Snapping to exact zero lets the turning code below take its straight-ahead branch instead of
    // dividing by a tiny tangent.
    if (fabsf(c->steer_angle) < 1e-5f) c->steer_angle = 0.0f;
    if (c->front_on_grass) {
        // Summed in 64 bits: far off (or NaN) positions overflow 32; the low bits are the same.
        int64_t n = (int64_t)f2i(c->x) + f2i(c->y);
        // Up to 0.05 rad, its sign set by odd or even. Taken from the position instead of a random
        // number, so the same run gives the same shake.
        float j = (float)(n & 63) * 0.0008f;
        if (n & 1) j = -j;
        c->steer_angle = clamp_to(c->steer_angle + sqrtf(fmaxf(0.0f, 1.0f - v)) * j, -c->steer_limit, c->steer_limit);
    }

    // 7. Turning.
    if (c->steer_angle == 0.0f) {
        // Radius 0 stands for driving straight on; the slide code tests for it before dividing.
        c->turn_radius = 0.0f;
        c->turn_step = 0.0f;
    } else {
        c->turn_radius = c->wheelbase / tanf(c->steer_angle);
        c->turn_step = c->speed * kStep / c->turn_radius;
        c->heading += c->turn_step;
    }

    // 8. Spinning: the body turns a full circle back to the heading.
    if (c->spin_state != 0) {
        drift_follow(c);
        if (fabsf(c->drift_speed) < 10.0f) c->drift_speed = 0.0f;
        if (c->spin_state == CAR_SPIN_REQUESTED) spin_start(c);
        // About 0.124 rad per step at a full circle, slowing towards 0.004. The added 0.2 lets the
        // body actually arrive at 0.
        float rate = (fabsf(c->body_spin) + 0.2f) / kPi * 3.0f * kStep;
        if (c->spin_state == CAR_SPIN_FALLING) {
            c->body_spin -= rate;
            if (c->body_spin <= 0.0f) {
                c->body_spin = 0.0f;
                c->spin_state = CAR_SPIN_NONE;
            }
        } else if (c->spin_state == CAR_SPIN_RISING) {
            c->body_spin += rate;
            if (c->body_spin >= 0.0f) {
                c->body_spin = 0.0f;
                c->spin_state = CAR_SPIN_NONE;
            }
        }
        // Leaves before the springs, which would pull the extra circle away at once.
        return;
    }

    if (c->skid != 0.0f) {
        // 9. Skidding.
        c->skid *= 0.9901951f;
        if (c->speed * c->skid < 2000.0f) c->skid = 0.0f;
        c->slide_angle *= 0.5416019f;
        c->heading += 0.2f * c->slide_angle;
        drift_follow(c);
    } else {
        // 10. Cornering.
        float grass = 1000.0f * (float)(c->wheel_on_grass[0] + c->wheel_on_grass[2]) +
                      600.0f * (float)(c->wheel_on_grass[1] + c->wheel_on_grass[3]);
        if (c->turn_step < 0.0f) grass = -grass;
        // At speed 20000 and a turn of 0.01 rad per step this is 20000. With grip 1 that passes
        // the slide limit of 16000; the spin test gives 10000 with no brake, but 30000 with full
        // brake, which is over 26000 and spins the car.
        float lateral = grass + c->speed * c->speed * c->turn_step * 0.0001f / kStep * c->grip_scale;
        if (fabsf(lateral) <= c->slide_threshold) {
            c->slide_angle = 0.0f;
            c->slide_drift = 0.0f;
        } else if ((0.5f + c->brake) * fabsf(lateral) > c->spin_threshold) {
            c->spin_state = CAR_SPIN_REQUESTED;
        } else {
            float excess = lateral > 0.0f ? lateral - c->slide_threshold : lateral + c->slide_threshold;
            c->slide_angle = clamp_to(0.00015f * excess, -1.53938f, 1.53938f);
            c->slide_drift = c->turn_radius != 0.0f ? c->grip_scale * 0.2f * c->speed * c->speed / c->turn_radius : 0.0f;
            // The direction is held after the slide ends, so the remaining drift fades along the
            // line it began on.
            c->drift_dir_x = sinf(c->heading - kPi / 2.0f);
            c->drift_dir_y = -cosf(c->heading - kPi / 2.0f);
        }
        drift_follow(c);
    }

    // 11. The body follows the slide on its springs.
    float aim = sqrtf(2.0f * fabsf(cosf(c->roll))) * c->slide_angle;
    // Within a quarter turn the sine shortens the gap too, so the body returns faster than by the
    // factor alone: a gap of 1.5 shrinks to about 0.95.
    if (fabsf(aim - c->body_spin) < 1.5707963f) c->body_spin = aim + sinf(c->body_spin - aim) * 0.9509559f;
    else c->body_spin = aim + (c->body_spin - aim) * 0.9509559f;
    if (fabsf(c->drift_speed) < 10.0f) c->drift_speed = 0.0f;
    // Must follow the springs, so that the circle added here is still whole when the next step
    // begins to unwind it.
    if (c->spin_state == CAR_SPIN_REQUESTED) spin_start(c);
}

int car_load_table(const char *path) { return g_cars.count = car_read_cars_dtr(g_cars.table, CAR_TABLE_MAX, path); }

void car_set_engine_free(int32_t free) { g_cars.car.engine_free = free; }

// The flags go into the car because car_step reads them from there, not from the controls.
void car_step_player(const CarControls *controls, uint8_t control_flags) {
    g_cars.car.control_flags = control_flags;
    car_step(&g_cars.car, controls);
}
