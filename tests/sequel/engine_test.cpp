// The engine: clocks and countdowns, the automatic and manual gearboxes,
// the engine speed and its torque curve, the driven-wheel speed, the engine
// sound, and a player's throttle and brake.
#include <gtest/gtest.h>

#include "drive_fixture.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

// Car 0 standing at T = 10.3 of a straight path (so that its progress and
// driver have something to work on), in a race that has started.
struct EngineTest : T2DriveTest {
    GuestAddr c = car(0);
    void SetUp() override {
        T2DriveTest::SetUp();
        line(60);
        race(1, T2MODE_SINGLE);
        make_car(0, true);
        place(0);
        started(true);
        t2_wr_f32(T2_RACE_CLOCK_ADDR, 10.0f);
    }
    void place(int i) {
        at(i, 10550, 0);
        t2_set(car(i), T2CAR_PROGRESS, 10.3f);
        t2_set(car(i), T2CAR_TRACK_HEADING, kHalfPi);
        t2_set(state(i), T2STATE_HEADING, kHalfPi);
        t2_set(state(i), T2STATE_DIRECTION, kHalfPi);
        t2_set(car(i), T2CAR_DRAW_STATE_WORD, state(i));
    }
    void gear(int32_t g, float timer = 0.0f) {
        t2_set(c, T2CAR_GEAR, g);
        t2_set(c, T2CAR_SHIFT_TIMER, timer);
    }
    int32_t gear_now() { return i32(c + T2CAR_GEAR.off); }
    void rpm(float v) { t2_set(c, T2CAR_ENGINE_SPEED, v); }
    float rpm_now() { return f(c + T2CAR_ENGINE_SPEED.off); }
    void contact(float v) { t2_set(state(0), T2STATE_CONTACT, v); }
    void manual() { t2_set(c, T2CAR_AUTO_GEARBOX, 0); }
    void computer() { t2_set(c, T2CAR_CONTROLS_WORD, 0); }
};

// --- Clocks ---

TEST_F(EngineTest, ClocksRunOnTheFixedStep) {
    t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.02f);
    t2_wr_f32(T2_STEP_RAW_ADDR, 0.05f);
    t2_set(c, T2CAR_RACE_TIME, 10.0f);
    t2_set(c, T2CAR_LAP_TIME, 4.0f);
    t2_set(c, T2CAR_HIGHEST_FIFTH, 7);  // slot 2
    t2_set(c, T2CAR_SPLITS, 2, 1.0f);
    t2_set(c, T2CAR_COUNTDOWN, 0.03f);
    t2_set(c, T2CAR_IMPACT_TIMER, 1.0f);
    gear(1, 0.5f);
    engine(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_RACE_TIME.off), 10.05f);
    EXPECT_FLOAT_EQ(f(c + T2CAR_LAP_TIME.off), 4.05f);
    EXPECT_FLOAT_EQ(f(c + T2CAR_SPLITS.off + 8), 1.05f);
    EXPECT_EQ(t2_get_bits(c, T2CAR_SPLITS, 1), T2_EMPTY_TIME_BITS);
    EXPECT_FLOAT_EQ(f(c + T2CAR_COUNTDOWN.off), 0.0f);
    EXPECT_FLOAT_EQ(f(c + T2CAR_IMPACT_TIMER.off), 0.95f);
    EXPECT_FLOAT_EQ(f(c + T2CAR_SHIFT_TIMER.off), 0.45f);  // automatic: counts down
    // Finished: the clocks stop; before the start they do not run either.
    t2_set(c, T2CAR_FLAGS, T2CAR_FLAG_SET_UP | T2CAR_FLAG_DONE | T2CAR_FLAG_FINISHED);
    engine(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_RACE_TIME.off), 10.05f);
    t2_set(c, T2CAR_FLAGS, T2CAR_FLAG_SET_UP);
    started(false);
    engine(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_LAP_TIME.off), 4.05f);
    EXPECT_EQ(gear_now(), 0);  // before the start: neutral
}

TEST_F(EngineTest, ANegativeFifthHasNoSplitSlot) {
    // Only a damaged record has a negative highest fifth: its remainder -1
    // would be the word before the split slots, the car's best lap.
    t2_set(c, T2CAR_HIGHEST_FIFTH, -1);
    t2_set(c, T2CAR_BEST_LAP, 30.0f);
    t2_set(c, T2CAR_LAP_TIME, 4.0f);
    engine(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_LAP_TIME.off), 4.02f);
    EXPECT_FLOAT_EQ(f(c + T2CAR_BEST_LAP.off), 30.0f);
    for (int k = 0; k < 5; k++) EXPECT_EQ(t2_get_bits(c, T2CAR_SPLITS, k), T2_EMPTY_TIME_BITS) << k;
}

// --- The automatic gearbox ---

TEST_F(EngineTest, AutomaticShiftsOnlyWithAllWheelsDown) {
    struct Case {
        float contact, grip, rpm;
        int32_t from, to;
    } cases[] = {
        {1.0f, 1.0f, 6500, 2, 3},      {0.75f, 1.0f, 6500, 2, 2},  // up: rpm > 0.8 max - 0.1 thr
        {1.0f, 1.0f, 3000, 2, 1},      {0.75f, 1.0f, 3000, 2, 2},  // down: rpm < 0.55 max + 0.1 thr
        {1.0f, 0.89f, 6500, 2, 2},     {1.0f, 0.8900001f, 6500, 2, 3},
        {1.0f, -0.95f, 6500, 2, 3},    {1.0f, 1.0f, 3000, 1, 1},   // never below first
        {1.0f, 1.0f, 6500, 4, 4},                                   // top gear
    };
    computer();
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.contact << " " << k.grip << " " << k.rpm << " " << k.from);
        place(0);
        gear(k.from);
        rpm(k.rpm);
        contact(k.contact);
        t2_set(c, T2CAR_GRIP, k.grip);
        engine(0);
        EXPECT_EQ(gear_now(), k.to);
    }
}

TEST_F(EngineTest, AutomaticDropsIntoFirstAtTheStart) {
    computer();
    gear(0);
    rpm(6500);
    engine(0);
    EXPECT_EQ(gear_now(), 1);
    EXPECT_FLOAT_EQ(f(c + T2CAR_SHIFT_TIMER.off), 0.5f);  // so no further shift in this step
}

TEST_F(EngineTest, AutopilotOnAManualCarSticksInFirst) {
    // A manual car without controls follows the automatic rules, but its
    // gear-change timer does not count down.
    manual();
    computer();
    gear(0);
    for (int step = 0; step < 50; step++) {
        place(0);
        rpm(6500);
        engine(0);
        ASSERT_EQ(gear_now(), 1) << step;
    }
    EXPECT_FLOAT_EQ(f(c + T2CAR_SHIFT_TIMER.off), 0.5f);
    // With the timer at 0 it shifts once, then keeps that gear.
    gear(2, 0.0f);
    for (int step = 0; step < 5; step++) {
        place(0);
        rpm(6500);
        engine(0);
        EXPECT_EQ(gear_now(), 3) << step;
    }
}

// --- The manual gearbox ---

TEST_F(EngineTest, HeldGearButtonShiftsOnce) {
    manual();
    gear(1);
    control(0, 4, 1023);
    for (int step = 0; step < 4; step++) {
        engine(0);
        EXPECT_EQ(gear_now(), 2) << step;
    }
    EXPECT_FLOAT_EQ(f(c + T2CAR_SHIFT_TIMER.off), 0.5f);
    control(0, 4, 0);
    engine(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_SHIFT_TIMER.off), 0.0f);
    control(0, 4, 1023);
    engine(0);
    EXPECT_EQ(gear_now(), 3);
    // Gear down from first goes to neutral.
    control(0, 4, 0);
    engine(0);
    gear(1);
    control(0, 5, 1023);
    engine(0);
    EXPECT_EQ(gear_now(), 0);
    // At the top gear gear up changes nothing.
    control(0, 5, 0);
    gear(4);
    control(0, 4, 1023);
    engine(0);
    EXPECT_EQ(gear_now(), 4);
}

TEST_F(EngineTest, GearButtonsCountOnlyInTheirBindingsDirection) {
    manual();
    struct Case {
        int32_t value, direction;
        bool shifts;
    } cases[] = {{1023, 1, true}, {-1023, 1, false}, {-1023, -1, true}, {1023, -1, false}, {1023, 0, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.value << " " << k.direction);
        gear(1);
        binding(0, 4, 1, k.direction);
        control(0, 4, k.value);
        engine(0);
        EXPECT_EQ(gear_now(), k.shifts ? 2 : 1);
    }
}

// --- Engine speed ---

TEST_F(EngineTest, NeutralWithoutThrottleFallsByAFifthOfMaxASecond) {
    started(false);  // neutral
    contact(1.0f);
    rpm(5000);
    for (int k = 1; k <= 178; k++) {
        engine(0);
        ASSERT_FLOAT_EQ(rpm_now(), 5000.0f - 28.0f * k) << k;  // 0.2 x 7000 x 0.02
    }
    engine(0);
    EXPECT_FLOAT_EQ(rpm_now(), 0.0f);
    engine(0);
    EXPECT_FLOAT_EQ(rpm_now(), 0.0f);
    // In neutral the driven-wheel speed is the car's speed.
    t2_set(state(0), T2STATE_SPEED, 33.5f);
    engine(0);
    EXPECT_FLOAT_EQ(f(state(0) + T2STATE_DRIVEN_SPEED.off), 33.5f);
}

TEST_F(EngineTest, EngineSpeedLimits) {
    // Over 1.1 max it is cut first; then held at 0.98 max on the ground and
    // at max in the air.
    started(false);
    struct Case {
        float contact, start, want;
    } cases[] = {{1.0f, 8000, 6860}, {0.0f, 8000, 7000}, {0.0f, 7100, 7000}, {0.0f, 6900, 6872}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.contact << " " << k.start);
        contact(k.contact);
        rpm(k.start);
        engine(0);
        EXPECT_FLOAT_EQ(rpm_now(), k.want);
    }
}

TEST_F(EngineTest, DamageAboveOneWeakensTheDrive) {
    // Neutral at half the highest engine speed, full throttle: x = 1.5 x
    // 0.5 - 1 + 0.22 x 2.5 = 0.3, torque = 0.8 x 2.5^2 x (1 - 0.09) = 4.55,
    // drive = 4.55 x 7000 x (1 - 0.3 (damage - 1)), load 1400.
    started(false);
    struct Case {
        float damage;
        double loss;
    } cases[] = {{0.0f, 0.0}, {1.0f, 0.0}, {1.5f, 0.15}, {2.0f, 0.3}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.damage);
        t2_set(c, T2CAR_DAMAGE, k.damage);
        t2_set(c, T2CAR_THROTTLE, 1.0f);
        control(0, 0, 1023);
        rpm(3500);
        engine(0);
        const double drive = 4.55 * 7000 * (1 - k.loss);
        EXPECT_NEAR(rpm_now(), 3500 + (double)0.02f * (drive - 1400), 0.01);
    }
}

TEST_F(EngineTest, InGearTheEngineFollowsTheWheels) {
    // Second gear (ratio 1.6), on the ground with grip 1, at 100 km/h
    // straight ahead: the coupling s = min(4 x 0.02 x 1, 1) = 0.08 pulls
    // the engine toward 100 x 7000 / 200 x 1.6 = 5600; no throttle.
    computer();
    gear(2, 0.5f);
    rpm(4000);
    t2_set(state(0), T2STATE_SPEED, 100.0f);
    t2_set(c, T2CAR_THROTTLE, 0.0f);
    engine(0);
    const double s = 4 * (double)0.02f;
    const double coupled = (double)(float)(s * (100.0 * 7000 / 200 * (double)1.6f) + (1 - s) * 4000);
    // No throttle: the torque does not count, only the load.
    const double load = 0.2 * 7000 + 0.5 * (double)1.6f * 1.0 * 1.0 * 7000 * 0.5;
    const double want = (double)(float)(coupled - (double)0.02f * load);
    EXPECT_FLOAT_EQ(rpm_now(), (float)want);
    // The driven-wheel speed: engine speed / ratio x top / max.
    EXPECT_FLOAT_EQ(f(state(0) + T2STATE_DRIVEN_SPEED.off), (float)(want / (double)1.6f * 200 / 7000));
}

TEST_F(EngineTest, DrivenWheelSpeedOfACarBeingPassed) {
    // A computer car being passed drives its wheels 2.5 slower, on top of
    // its pace factor; slowly and without throttle they stop.
    computer();
    auto driven = [&](uint8_t flags, float pace, float throttle) {
        place(0);
        gear(2, 0.5f);
        rpm(4000);
        t2_set(state(0), T2STATE_SPEED, 100.0f);
        t2_set(c, T2CAR_FLAGS, flags);
        t2_set(c, T2CAR_PACE, pace);
        t2_set(c, T2CAR_THROTTLE, throttle);
        engine(0);
        return (double)f(state(0) + T2STATE_DRIVEN_SPEED.off);
    };
    const double plain = driven(T2CAR_FLAG_SET_UP, 0.0f, 1.0f);
    EXPECT_NEAR(driven(T2CAR_FLAG_SET_UP | T2CAR_FLAG_PASSED, 0.0f, 1.0f), plain - 2.5, 1e-3);
    EXPECT_NEAR(driven(T2CAR_FLAG_SET_UP | T2CAR_FLAG_PASSED, 3.0f, 1.0f), plain - 5.5, 1e-3);
    // In the air the driven-wheel speed keeps its value.
    place(0);
    gear(2, 0.5f);
    contact(0.0f);
    t2_set(state(0), T2STATE_DRIVEN_SPEED, 42.0f);
    t2_set(c, T2CAR_THROTTLE, 1.0f);
    engine(0);
    EXPECT_FLOAT_EQ(f(state(0) + T2STATE_DRIVEN_SPEED.off), 42.0f);
    // Below 10 with the throttle under 0.1 it is 0.
    contact(1.0f);
    place(0);
    gear(2, 0.5f);
    rpm(300);
    t2_set(state(0), T2STATE_SPEED, 0.0f);
    t2_set(c, T2CAR_THROTTLE, 0.05f);
    engine(0);
    EXPECT_FLOAT_EQ(f(state(0) + T2STATE_DRIVEN_SPEED.off), 0.0f);
}

TEST_F(EngineTest, ZeroTopSpeedAndMaxDivideNothing) {
    // The set-up refuses such cars; the engine still gives numbers.
    for (uint32_t field : {T2CAR_TOP_SPEED.off, T2CAR_MAX_ENGINE.off}) {
        SCOPED_TRACE(field);
        make_car(0, false);
        place(0);
        t2_wr_f32(c + field, 0.0f);
        gear(2, 0.5f);
        rpm(3000);
        t2_set(state(0), T2STATE_SPEED, 50.0f);
        t2_set(c, T2CAR_THROTTLE, 1.0f);
        engine(0);
        EXPECT_TRUE(std::isfinite(rpm_now()));
        EXPECT_TRUE(std::isfinite(f(state(0) + T2STATE_DRIVEN_SPEED.off)));
        EXPECT_TRUE(std::isfinite(f(T2_SOUND3D_ADDR + T2SND3D_PITCH.off)));
        EXPECT_TRUE(std::isfinite(f(c + T2CAR_FRONT_WHEEL_ANGLE.off)));
    }
}

// --- The player's pedals ---

TEST_F(EngineTest, PedalsFromTheControls) {
    struct Case {
        int32_t accelerate, accel_direction, brake;
        float throttle, front, rear;
    } cases[] = {
        {1023, 1, 0, 1.0f, 0, 0},
        {512, 1, 1023, 512.0f / 1023, 0.5f, 0.5f},
        {-1023, 1, 0, 0.0f, 0, 0},
        {-1023, -1, 0, 1.0f, 0, 0},
        {1023, 0, 0, 0.0f, 0, 0},  // a binding without a direction never counts
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.accelerate << " " << k.accel_direction << " " << k.brake);
        binding(0, 0, 1, k.accel_direction);
        control(0, 0, k.accelerate);
        control(0, 1, k.brake);
        t2_set(c, T2CAR_THROTTLE, 0.0f);
        engine(0);
        EXPECT_FLOAT_EQ(f(c + T2CAR_THROTTLE.off), k.throttle);
        EXPECT_FLOAT_EQ(f(c + T2CAR_FRONT_BRAKE.off), k.front);
        EXPECT_FLOAT_EQ(f(c + T2CAR_REAR_BRAKE.off), k.rear);
    }
    t2_set(c, T2CAR_FRONT_BRAKE_SHARE, 0.75f);
    control(0, 1, 1023);
    engine(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_FRONT_BRAKE.off), 0.75f);
    EXPECT_FLOAT_EQ(f(c + T2CAR_REAR_BRAKE.off), 0.25f);
    // A negative throttle is only set to 0 in that step.
    control(0, 0, 1023);
    t2_set(c, T2CAR_THROTTLE, -0.5f);
    engine(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_THROTTLE.off), 0.0f);
}

// --- The engine sound ---

TEST_F(EngineTest, SoundRequestFromTheListenersCamera) {
    race(2, T2MODE_SPLIT);
    make_car(1, true);
    place(1);
    at(1, 3000, -4000);
    for (GuestAddr cam : {kCamera, kCamera2}) t2_set(cam, T2CAM_YAW, 1.0f);
    t2_set(kCamera, T2CAM_EYE_X, 100);
    t2_set(kCamera, T2CAM_EYE_Z, 200);
    t2_set(kCamera2, T2CAM_EYE_X, -300);
    t2_set(kCamera2, T2CAM_EYE_Z, -400);
    struct Case {
        int car;
        int32_t lx, lz, sx, sz;
    } cases[] = {{0, 100, 200, 10550, 0}, {1, -300, -400, 3000, -4000}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.car);
        t2_set(car(k.car), T2CAR_ENGINE_SPEED, 3500.0f);
        engine(k.car);
        const GuestAddr r = T2_SOUND3D_ADDR;
        EXPECT_EQ(i32(r + T2SND3D_SLOT.off), k.car);
        EXPECT_EQ(i32(r + T2SND3D_LISTENER_X.off), k.lx);
        EXPECT_EQ(i32(r + T2SND3D_LISTENER_Z.off), k.lz);
        EXPECT_FLOAT_EQ(f(r + T2SND3D_LISTENER_HEADING.off), (float)(1.0 - (double)3.1415927f));
        EXPECT_EQ(i32(r + T2SND3D_SOURCE_X.off), k.sx);
        EXPECT_EQ(i32(r + T2SND3D_SOURCE_Z.off), k.sz);
        EXPECT_EQ(i32(r + T2SND3D_RANGE.off), 50000);
        EXPECT_FLOAT_EQ(f(r + T2SND3D_PITCH.off), 2.0f * f(car(k.car) + T2CAR_ENGINE_SPEED.off) / kMax);
    }
}

TEST_F(EngineTest, EngineNoteFollowsTheSurface) {
    // Surfaces 7, 13, 34 and 43 give the second note (sample + 25); the
    // sample changes only when the note does.
    sw("GV_SNDLOG", "1");
    t2_set(t2_car_entry(0), T2ENTRY_TEAM, 2);
    t2_set(t2_car_entry(0), T2ENTRY_CAR, 3);
    for (int s : {3, 28, 6, 31}) sample_loaded(s);
    struct Case {
        int32_t surface, car_number, previous;
        std::string log;
    } cases[] = {
        {13, 3, 0, "sound: slot 0 starts sample 0x1c rate 0 volume 1\n"},  // 3 + 25
        {13, 3, 1, ""},
        {5, 3, 1, "sound: slot 0 starts sample 0x3 rate 0 volume 1\n"},
        {5, 3, 0, ""},
        {43, 4, 0, "sound: slot 0 starts sample 0x1f rate 0 volume 1\n"},  // team 2 + 4 + 25
        {44, 4, 1, "sound: slot 0 starts sample 0x6 rate 0 volume 1\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.surface);
        t2_set(wheel(0, 2), T2WHEEL_SURFACE, k.surface);
        t2_set(t2_car_entry(0), T2ENTRY_CAR, k.car_number);
        t2_set(t2_car_prev_state(c), T2STATE_ENGINE_NOTE, k.previous);
        Printed p = printed([&] { engine(0); });
        EXPECT_EQ(p.out, k.log);
        const bool note = k.surface == 13 || k.surface == 43;
        EXPECT_EQ(i32(state(0) + T2STATE_ENGINE_NOTE.off), note ? 1 : 0);
    }
}

}  // namespace
