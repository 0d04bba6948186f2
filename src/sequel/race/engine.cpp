// Engine, gearbox and engine sound; see engine.h.
#include "sequel/race/engine.h"

#include <cmath>
#include <initializer_list>

#include "sequel/race/car_driver.h"
#include "sequel/race/places.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/sound.h"

namespace {

// Runs one car's clocks, gear, engine speed, engine sound and pedals for a tick, then hands over
// to its driver. All state lives in the car's guest record, and t2r_car_engine fixes the order:
// the gear chosen by gearbox shapes engine_speed, whose result engine_sound plays. The pedals are
// read after the engine has run, so the gearbox and engine work with the throttle stored before
// this call. A controls address of 0 marks a car driven by the computer.
constexpr int kAccelerate = 0, kBrake = 1, kGearUp = 4, kGearDown = 5;  // control values and bindings
constexpr double kFull = 1023.0;
constexpr double kShiftTime = 0.5;

constexpr double kOverRev = 1.1;
constexpr double kUpShift = 0.8, kDownShift = 0.55, kShiftThrottle = 0.1;
constexpr double kShiftGrip = 0.89;
constexpr double kCoupling = 4.0;
constexpr double kNeutralCurve = 1.5, kGearCurve = 1.6, kRatioCurve = 0.22, kTorque = 0.8;
constexpr double kDamageLoss = 0.3;
constexpr double kIdleLoad = 0.2, kRoadLoad = 0.5;
constexpr double kRoadLimit = 0.98;
constexpr double kPassedLoss = 2.5;
constexpr double kStallSpeed = 10.0, kStallThrottle = 0.1;

constexpr int32_t kNoteSurfaces[] = {7, 13, 34, 43};
constexpr int32_t kNoteSampleStep = 25;
constexpr int32_t kOwnSampleCar = 4;  // each team's fifth car has a sample of its own
constexpr int32_t kSoundRange = 50000;

// Byte offset from the car record to the surface word of wheel 2, added up at compile time from
// the nested records.
constexpr uint32_t kSurface2 = T2CAR_STATE.off + T2STATE_WHEELS.off + 2 * T2_WHEEL_SIZE + T2WHEEL_SURFACE.off;

// a / b, 0 for a zero b (a car without its parameters has no top speed
// and no engine speed range).
double over(double a, double b) { return b != 0.0 ? a / b : 0.0; }

// The ratio of a gear; the table holds gears 0..4.
double ratio(int32_t gear) {
    // A gear outside the table gives 0, which leaves the engine without torque.
    return gear >= 0 && gear < T2_GEAR_RATIOS ? t2_rd_f32(t2_at(T2_GEAR_RATIOS_ADDR, 4, gear)) : 0.0;
}

// 1 when control value k is non-zero and its sign (a value of 0 counts as
// positive) is binding k's direction.
bool pressed(GuestAddr controls, int k, bool zero_counts) {
    const int32_t v = t2_get(controls, T2CTRL_VALUES, k);
    if (v == 0 && !zero_counts) return false;
    return (v >= 0 ? 1 : -1) == t2_get(t2_binding_addr(controls, k), T2BIND_DIRECTION);
}
// Full travel is 1023, so a value of -512 gives about 0.5; the direction is left to pressed.
double amount(GuestAddr controls, int k) { return std::fabs((double)t2_get(controls, T2CTRL_VALUES, k)) / kFull; }

// Steps 1 to 3: clocks, countdowns and the gear-change timer.
void clocks(GuestAddr car, bool started) {
    // The clocks use the raw step, while engine_speed uses the smoothed one.
    const double step = t2_rd_f32(T2_STEP_RAW_ADDR);
    if (started && !(t2_get(car, T2CAR_FLAGS) & T2CAR_FLAG_FINISHED)) {
        t2_set(car, T2CAR_RACE_TIME, t2_get(car, T2CAR_RACE_TIME) + step);
        t2_set(car, T2CAR_LAP_TIME, t2_get(car, T2CAR_LAP_TIME) + step);
        const int32_t k = t2_mod32(t2_get(car, T2CAR_HIGHEST_FIFTH), T2_SPLITS);
        // A negative count gives a negative remainder, which would address memory ahead of the
        // split table.
        if (k >= 0) {
            const GuestAddr slot = t2_at(t2_addr(car, T2CAR_SPLITS), 4, k);
            t2_wr_f32(slot, t2_rd_f32(slot) + step);
        }
    }
    for (T2Field<float> timer : {T2CAR_COUNTDOWN, T2CAR_IMPACT_TIMER}) {
        const double v = t2_get(car, timer) - step;
        t2_set(car, timer, v < 0.0 ? 0.0 : v);
    }
    // Only an automatic gearbox lets this timer run down; for a player's manual one, gearbox
    // clears it once both buttons are released.
    if (t2_get(car, T2CAR_AUTO_GEARBOX) == 1) {
        const double v = t2_get(car, T2CAR_SHIFT_TIMER) - step;
        t2_set(car, T2CAR_SHIFT_TIMER, v < 0.0 ? 0.0 : v);
    }
}

// Step 4: the gear.
void gearbox(GuestAddr car, GuestAddr controls, bool started) {
    if (!started) {
        t2_set(car, T2CAR_GEAR, 0);
        return;
    }
    // Manual shifting needs a player's controls; a car without them goes on to the automatic rules
    // whatever its setting.
    if (t2_get(car, T2CAR_AUTO_GEARBOX) == 0 && controls != 0) {
        // A held button shifts once: the next shift waits for both to be let go.
        if (pressed(controls, kGearUp, false))
            t2r_gear_shift(car, 1);
        else if (pressed(controls, kGearDown, false))
            t2r_gear_shift(car, -1);
        else
            t2_set(car, T2CAR_SHIFT_TIMER, 0.0);
        return;
    }
    if (t2_get(car, T2CAR_GEAR) == 0) {
        t2_set(car, T2CAR_GEAR, 1);
        t2_set(car, T2CAR_SHIFT_TIMER, kShiftTime);
    }
    const GuestAddr state = t2_car_state(car);
    const double rpm = t2_get(car, T2CAR_ENGINE_SPEED), max = t2_get(car, T2CAR_MAX_ENGINE);
    const double throttle = t2_get(car, T2CAR_THROTTLE);
    const bool all_down = t2_get(state, T2STATE_CONTACT) == 1.0;
    // With max 100 and throttle 1 this shifts up above 79.9 and down below 55.1. The wide gap
    // keeps a shift from being undone at once. Both need full contact, and an upshift also needs
    // firm grip, as engine speed says little about road speed when wheels spin. A downshift starts
    // from gear 2 at the lowest, so neutral is never chosen here.
    if (rpm > kUpShift * max - kShiftThrottle * throttle && all_down &&
        std::fabs(t2_get(car, T2CAR_GRIP)) > kShiftGrip)
        t2r_gear_shift(car, 1);
    else if (rpm < kDownShift * max + kShiftThrottle * throttle && t2_get(car, T2CAR_GEAR) >= 2 && all_down)
        t2r_gear_shift(car, -1);
}

// Steps 5 to 7: the engine speed and the speed it drives the wheels at.
void engine_speed(GuestAddr car, GuestAddr controls) {
    const GuestAddr state = t2_car_state(car);
    const double dt = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    const double max = t2_get(car, T2CAR_MAX_ENGINE), top = t2_get(car, T2CAR_TOP_SPEED);
    const double throttle = t2_get(car, T2CAR_THROTTLE), grip = t2_get(car, T2CAR_GRIP);
    const double speed = t2_get(state, T2STATE_SPEED), contact = t2_get(state, T2STATE_CONTACT);
    const int32_t gear = t2_get(car, T2CAR_GEAR);
    const bool in_gear = gear != 0;
    const double r = ratio(gear);
    // The engine speed as the car record holds it, after each change.
    double rpm = t2_get(car, T2CAR_ENGINE_SPEED);
    auto set = [&rpm](double v) { rpm = t2_round_f32(v); };

    if (rpm > kOverRev * max) set(kOverRev * max);
    // With wheels on the ground the engine is drawn toward the speed that the road forces on it. A
    // step of 0.02 at grip 1 closes 0.08 of the gap. The limit of 1 keeps a long step from
    // overshooting, and the cosine of the slip leaves only motion along the car.
    if (in_gear && contact > 0.0) {
        double s = kCoupling * dt * std::fabs(grip);
        if (s > 1.0) s = 1.0;
        double sin_slip, cos_slip;
        t2_sincos(t2_get(car, T2CAR_SLIP), &sin_slip, &cos_slip);
        set(s * (over(speed * std::fabs(cos_slip) * max, top) * r) + (1.0 - s) * rpm);
    }
    // Torque is a parabola in engine speed with its peak at x = 0. In gear at ratio 1 that is rpm
    // / max = 0.78 / 1.6, about 0.49, giving 0.8; past about 1.11 it turns negative.
    const double x = (in_gear ? kGearCurve : kNeutralCurve) * over(rpm, max) - 1.0 + kRatioCurve * r;
    double torque = kTorque * (r * r) * (1.0 - x * x);
    // Beyond the curve's end the engine holds back twice as hard.
    if (torque < 0.0) torque *= 2.0;
    // Damage up to 1 costs nothing; a value of 2 takes 0.3 off the drive.
    const double damage = t2_get(car, T2CAR_DAMAGE) - 1.0;
    const double drive = torque * max * throttle * t2_get(car, T2CAR_POWER) *
                         (1.0 - kDamageLoss * (damage > 0.0 ? damage : 0.0));
    // The load works against the drive even without throttle, so the engine slows by itself. In
    // gear it grows with road speed: at top speed with ratio, grip and contact all 1 it is 0.2 +
    // 0.5 = 0.7 of max.
    double load = kIdleLoad * max;
    if (in_gear) load += over(kRoadLoad * r * grip * contact * max * speed, top);
    set(rpm + dt * (drive - load));
    // Some contact with the ground caps the engine at 0.98 of max; in the air it may reach max.
    if (rpm < 0.0)
        set(0.0);
    else if (contact > 0.0 && rpm > kRoadLimit * max)
        set(kRoadLimit * max);
    else if (contact == 0.0 && rpm > max)
        set(max);

    const GuestAddr driven = t2_addr(state, T2STATE_DRIVEN_SPEED);
    if (!in_gear) {
        // Copied as raw bits, so in neutral the driven speed equals the road speed exactly and the
        // two cannot differ by rounding.
        t2_wr_u32(driven, t2_get_bits(state, T2STATE_SPEED));
    } else {
        // In the air the driven speed keeps its last value, apart from the stall rule below.
        if (contact > 0.0) {
            // The inverse of the coupling above: rpm 50 of 100 at ratio 0.5 with top speed 80
            // drives the wheels at 80.
            double v = over(over(rpm, r) * top, max);
            if (t2_get(car, T2CAR_FLAGS) & T2CAR_FLAG_PASSED) v -= kPassedLoss;
            if (controls == 0) v -= t2_get(car, T2CAR_PACE);
            t2_wr_f32(driven, v);
        }
        // Without this the idling engine would keep a car creeping when the throttle is let go.
        if (t2_rd_f32(driven) < kStallSpeed && throttle < kStallThrottle) t2_wr_f32(driven, 0.0);
    }
    if (rpm < 0.0) set(0.0);
    if (rpm > max) set(max);
    t2_set(car, T2CAR_ENGINE_SPEED, rpm);
}

// Step 8: the engine's sample for the surface under the car, placed in 3D.
void engine_sound(GuestAddr car) {
    const GuestAddr state = t2_car_state(car);
    const int32_t index = t2_get(car, T2CAR_INDEX);
    const bool split = (t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_SPLIT) != 0;
    // On a split screen every car but car 0 is heard from the second player's camera.
    const GuestAddr camera = t2_rd_u32(split && index != 0 ? T2_PLAYER2_CAMERA_WORD : T2_MAIN_CAMERA_WORD);

    const int32_t surface = t2_rd_i32(car + kSurface2);
    int32_t note = 0;
    for (int32_t s : kNoteSurfaces) note |= surface == s ? 1 : 0;
    t2_set(state, T2STATE_ENGINE_NOTE, note);
    // The sample is changed only when the note differs from the previous state's, so a steady
    // surface does not restart it. The index check keeps the entry lookup inside its table.
    if (note != t2_get(t2_car_prev_state(car), T2STATE_ENGINE_NOTE) && index >= 0 && index < T2_CARS) {
        const GuestAddr entry = t2_car_entry(index);
        const int32_t number = t2_get(entry, T2ENTRY_CAR);
        // Car 4 of team 2 plays sample 6, and 31 on one of the note surfaces.
        int32_t sample = number == kOwnSampleCar ? t2_add32(t2_get(entry, T2ENTRY_TEAM), 4) : number;
        if (note) sample = t2_add32(sample, kNoteSampleStep);
        t2_snd_slot_stop(index);
        if (t2_snd_slot(index) && t2_snd_sample_ready(sample)) t2_snd_slot_start(sample, index, 0, 1, 1);
    }

    const GuestAddr drawn = t2_car_draw_state(car);
    // Called on every tick, not just on a change, so the sound follows the car. The last value is
    // 1 at half of max engine speed and 2 at max.
    t2_snd_slot_position_at(index, camera, t2_get(drawn, T2STATE_X), t2_get(drawn, T2STATE_Z), kSoundRange,
                            over(2.0 * t2_get(car, T2CAR_ENGINE_SPEED), t2_get(car, T2CAR_MAX_ENGINE)));
}

// Step 9: a player's throttle and brake; the computer's driver sets its own.
void pedals(GuestAddr car, GuestAddr controls) {
    // Only the brakes are cleared here; the throttle of a computer's car is left as it is.
    if (controls == 0) {
        t2_set(car, T2CAR_FRONT_BRAKE, 0.0);
        t2_set(car, T2CAR_REAR_BRAKE, 0.0);
        return;
    }
    // A negative throttle is spent on this call: it becomes 0 and the pedal is not read until the
    // next one.
    if (t2_get(car, T2CAR_THROTTLE) < 0.0)
        t2_set(car, T2CAR_THROTTLE, 0.0);
    else
        t2_set(car, T2CAR_THROTTLE, pressed(controls, kAccelerate, true) ? amount(controls, kAccelerate) : 0.0);
    const double brake = pressed(controls, kBrake, false) ? amount(controls, kBrake) : 0.0;
    t2_set(car, T2CAR_FRONT_BRAKE, brake * t2_get(car, T2CAR_FRONT_BRAKE_SHARE));
    // The rear takes what the stored front value leaves, so the two add up to the pedal: brake 1
    // with a front share of 0.6 gives 0.6 and 0.4.
    t2_set(car, T2CAR_REAR_BRAKE, brake - t2_get(car, T2CAR_FRONT_BRAKE));
}

}  // namespace

void t2r_car_engine(GuestAddr car) {
    const bool started = (t2_rd_u32(T2_RACE_STATE_ADDR) & T2_RACE_STATE_STARTED) != 0;
    const GuestAddr controls = t2_get(car, T2CAR_CONTROLS_WORD);
    clocks(car, started);
    gearbox(car, controls, started);
    engine_speed(car, controls);
    engine_sound(car);
    pedals(car, controls);
    // Comes after pedals, so brakes the driver sets are not cleared again in the same call.
    t2r_car_driver(car);
}
