/*
 * Follows a car from its text row to the road: the table parser fills CarSpec rows,
 * car_setup_params turns a row into a PlayerCar with its derived constants, and car_step advances
 * that car by 0.02 s for one set of controls. Setup has to come before the first step, since the
 * step works with those constants. Most step tests set a few fields by hand and check one step
 * against written-out arithmetic. The last test runs the whole chain with the demo cars.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <algorithm>

#include "mk_cars.h"
#include "race/car.h"
#include "test_util.h"

namespace {

// A row of the game's shape: name, variant, top speed, revs, grip, torque,
// automatic, gears, six ratios.
const char *const k_two_cars =
    "* the game's cars\n"
    "CARS_DATA\n"
    "  sAUTO03 d1 f21000.0 f9000 f1.25 f40000\n"
    "\td0 d5 f180 f120 f90 f65 f50 f0\n"
    "sCAR_01 x10 f18000 f8000.9 f0.8 f30000 d1 d4 f150 f100 f70 f48 f0 f0 sNEXT_7 d0\n"
    "END_LIST\n"
    "sIGNORED d0 f1 f1 f1 f1 d0 d1 f1 f0 f0 f0 f0 f0\n";

CarSpec test_spec(int automatic, float grip = 1.0f, int gears = 5) {
    CarSpec s{};
    std::snprintf(s.name, sizeof s.name, "AUTO00");
    s.top_speed = 21000.0f;
    s.max_revs = 9000.0f;
    s.grip = grip;
    s.torque = 40000.0f;
    s.automatic = automatic;
    s.gear_count = gears;
    const float ratios[] = {0, 180, 120, 90, 65, 50, 45};
    for (int i = 0; i <= 6; i++) s.gear_ratio[i] = ratios[i];
    return s;
}

// The car's fields get their starting values from car_setup_params, so a test changes only what it
// needs afterwards. 935 is the wheelbase that the steering tests divide by.
PlayerCar make_car(const CarSpec &s) {
    PlayerCar c;
    car_setup_params(&c, &s, 935.0f);
    return c;
}

}  // namespace

TEST(CarTable, TokensRunAcrossLinesAndCarsShareLines) {
    CarSpec t[4] = {};
    ASSERT_EQ(car_parse_cars_text(k_two_cars, t, 4), 2) << "the third car is cut short by END_LIST";
    EXPECT_STREQ(t[0].name, "AUTO03");
    EXPECT_EQ(t[0].variant, 1);
    EXPECT_FLOAT_EQ(t[0].top_speed, 21000.0f);
    EXPECT_FLOAT_EQ(t[0].grip, 1.25f);
    EXPECT_EQ(t[0].automatic, 0);
    EXPECT_EQ(t[0].gear_count, 5);
    // The six ratios of a row go into slots 1 to 6. Slot 0 is neutral and has no field in the
    // text.
    EXPECT_FLOAT_EQ(t[0].gear_ratio[0], 0.0f);
    EXPECT_FLOAT_EQ(t[0].gear_ratio[1], 180.0f);
    EXPECT_FLOAT_EQ(t[0].gear_ratio[5], 50.0f);
    EXPECT_STREQ(t[1].name, "CAR_01");
    EXPECT_EQ(t[1].variant, 16) << "x10 is hexadecimal";
    EXPECT_FLOAT_EQ(t[1].max_revs, 8000.9f);
    EXPECT_EQ(t[1].automatic, 1);
    EXPECT_EQ(t[1].gear_count, 4);
}

TEST(CarTable, OnlyASmallXIsHexadecimal) {
    CarSpec t[2] = {};
    ASSERT_EQ(car_parse_cars_text("CARS_DATA\nsA x1F f1 f1 f1 f1 X10 d1 f1 f0 f0 f0 f0 f0\n", t, 2), 1);
    EXPECT_EQ(t[0].variant, 31);
    EXPECT_EQ(t[0].automatic, 10) << "any other type letter reads a decimal number";
}

// A car counts only when its 14 fields are complete, and only after the section line. A star drops
// the rest of its line, so the two d9 fields are not read and the row goes on below. Names are cut
// to 11 characters, and the caller's limit ends the list even when more cars follow.
TEST(CarTable, EdgeCases) {
    struct Case {
        const char *text;
        int max, count;
        const char *name0;
    } cases[] = {
        {"CARS_DATA\nEND_LIST\nsA d0 f1 f1 f1 f1 d0 d1 f1 f0 f0 f0 f0 f0\n", 4, 0, ""},
        {"sA d0 f1 f1 f1 f1 d0 d1 f1 f0 f0 f0 f0 f0\n", 4, 0, ""},  // no section line
        {"CARS_DATA\nsABCDEFGHIJKLMN d0 f1 f1 f1 f1 d0 d1 f1 f0 f0 f0 f0 f0\n", 4, 1, "ABCDEFGHIJK"},
        {"CARS_DATA\nsA d0 f1 f1 * the rest is a comment d9 d9\nf1 f1 d0 d1 f1 f0 f0 f0 f0 f0\n", 4, 1, "A"},
        {"  \tCARS_DATA\nsA d0 f1 f1 f1 f1 d0 d1 f1 f0 f0 f0 f0 f0 sB d0 f1 f1 f1 f1 d0 d1 f1 f0 f0 f0 f0 f0\n", 1, 1, "A"},
        {"CARS_DATA\r\nsA\td0\tf1 f1 f1 f1 d0 d1 f1 f0 f0 f0 f0 f0\r\nEND_LIST\r\n", 4, 1, "A"},
        {"CARS_DATA\nsA d0 f1 f1 f1 f1 d0 d1 f1 f0 f0 f0 f0\n", 4, 0, ""},  // 13 fields only
    };
    for (const Case &c : cases) {
        CarSpec t[4] = {};
        EXPECT_EQ(car_parse_cars_text(c.text, t, c.max), c.count) << c.text;
        if (c.count) {
            EXPECT_STREQ(t[0].name, c.name0) << c.text;
        }
    }
}

TEST(CarTable, GearCountsOutsideTheTableAreKeptWithinIt) {
    CarSpec t[2] = {};
    ASSERT_EQ(car_parse_cars_text("CARS_DATA\nsA d0 f1 f1 f1 f1 d0 d9 f1 f0 f0 f0 f0 f0\n"
                                  "sB d0 f1 f1 f1 f1 d0 d-3 f1 f0 f0 f0 f0 f0\n", t, 2), 2);
    // gear_count is used as an index into gear_ratio, whose last slot is 6, so 9 is lowered to 6
    // and -3 raised to 1.
    EXPECT_EQ(t[0].gear_count, 6);
    EXPECT_EQ(t[1].gear_count, 1);
}

TEST(CarTable, FileReaderAndMissingFile) {
    TempDir tmp;
    write_text(tmp / "CARS.DTR", k_two_cars);
    CarSpec t[16] = {};
    EXPECT_EQ(car_read_cars_dtr(t, 16, (tmp / "CARS.DTR").c_str()), 2);
    EXPECT_EQ(car_read_cars_dtr(t, 16, (tmp / "NONE.DTR").c_str()), 0);
}

TEST(CarParams, DerivedConstants) {
    CarSpec s = test_spec(0, 1.5f);
    PlayerCar c = make_car(s);
    // Revs are gear ratio x speed x this scale, so a ratio of 45 at the top speed of 21000 gives
    // about 9003, just over the maximum revs.
    EXPECT_FLOAT_EQ(c.rev_scale, 9000.0f / 21000.0f * 0.02223f);
    EXPECT_FLOAT_EQ(c.engine_brake, 630.0f);
    EXPECT_FLOAT_EQ(c.brake_decel, 6300.0f);
    EXPECT_FLOAT_EQ(c.crash_threshold, 6300.0f);
    EXPECT_FLOAT_EQ(c.slide_threshold, 24000.0f);
    EXPECT_FLOAT_EQ(c.spin_threshold, 39000.0f);
    EXPECT_FLOAT_EQ(c.skid_drop, 24000.0f);
    EXPECT_FLOAT_EQ(c.lock_threshold, 17250.0f);
    EXPECT_FLOAT_EQ(c.grip_scale, 1.0f);
    EXPECT_FLOAT_EQ(c.wheelbase, 935.0f);
    c.speed = 21000.0f;
    EXPECT_FLOAT_EQ(car_speed_kmh(&c), 340.0f);
}

// A smoothed value keeps this share of its distance to the target in each step: value = target +
// (value - target) x factor. An argument of 100 therefore holds the value still, and smaller ones
// close the gap faster; 75 closes about 12 % of it per step.
TEST(CarParams, DecayFactorsMatchTheWrittenOutLiterals) {
    EXPECT_FLOAT_EQ(race_decay_factor(100), 1.0f);
    EXPECT_NEAR(race_decay_factor(0), 0.507, 0.001);
    struct { float a, f; } rows[] = {{80, 0.9018612f}, {75, 0.877294f}, {82, 0.91168433f}, {98, 0.9901951f}, {90, 0.9509559f}};
    for (auto r : rows) EXPECT_NEAR(race_decay_factor(r.a), r.f, 2e-7) << r.a;
}

TEST(CarStep, NeutralLosesTenAndTheRevsFollowTheThrottle) {
    PlayerCar c = make_car(test_spec(0));
    c.speed = 5000.0f;
    c.throttle = 1.0f;
    c.revs = 1000.0f;
    CarControls in{1.0f, 0, 0, 0};
    car_step(&c, &in);
    EXPECT_FLOAT_EQ(c.speed, 4990.0f);
    // The target is throttle x maximum revs, here 9000, so one step takes the revs from 1000 to
    // about 1982.
    EXPECT_FLOAT_EQ(c.revs, (1000.0f - 9000.0f) * 0.877294f + 9000.0f);
    EXPECT_EQ(c.gear, 0);
    // The car moves by the speed it had before the loss of ten: 5000 x 0.02 = 100, where 4990
    // would give 99.8.
    EXPECT_NEAR(c.y, -5000.0f * 0.02f, 1e-3) << "heading 0 drives along -y";
}

TEST(CarStep, CountdownKeepsTheSpeedAndFreesTheRevs) {
    PlayerCar c = make_car(test_spec(0));
    c.gear = 2;
    c.speed = 3000.0f;
    c.revs = 5000.0f;
    c.throttle = 0.5f;
    c.engine_free = 1;
    // The controls also ask for a higher gear, which must have no effect here.
    CarControls in{0.5f, 0, 0, 1};
    car_step(&c, &in);
    EXPECT_FLOAT_EQ(c.speed, 3000.0f);
    EXPECT_EQ(c.gear, 2) << "no gear change while the engine is free";
    EXPECT_FLOAT_EQ(c.revs, (5000.0f - 4500.0f) * 0.877294f + 4500.0f);
}

TEST(CarStep, SlowCarsDropIntoNeutralManualToo) {
    PlayerCar c = make_car(test_spec(0));
    c.gear = 2;
    c.speed = 5.0f;
    CarControls in{};
    car_step(&c, &in);
    EXPECT_EQ(c.gear, 0);
}

TEST(CarStep, ManualGearSteps) {
    PlayerCar c = make_car(test_spec(0, 1.0f, 2));
    c.speed = 3000.0f;
    CarControls up{0, 0, 0, 1}, down{0, 0, 0, -1};
    car_step(&c, &up);
    EXPECT_EQ(c.gear, 1);
    car_step(&c, &up);
    EXPECT_EQ(c.gear, 2);
    car_step(&c, &up);
    EXPECT_EQ(c.gear, 2) << "no gear above the count";
    car_step(&c, &down);
    EXPECT_EQ(c.gear, 1);
}

TEST(CarStep, AutomaticLaunchHoldsFirstGear) {
    PlayerCar c = make_car(test_spec(1));
    CarControls in{1.0f, 0, 0, 0};
    // The bound keeps a car that stays in neutral from hanging the test.
    int steps = 0;
    // Neutral until the revs pass 8500.
    while (c.gear == 0 && steps < 200) {
        // The choice to leave neutral is made on the revs at the start of the step, so they are
        // noted before the call.
        float revs_before = c.revs;
        car_step(&c, &in);
        steps++;
        if (c.gear == 0) {
            ASSERT_EQ(c.speed, 0.0f);
        } else {
            ASSERT_GT(revs_before, 8500.0f) << "left neutral at " << revs_before;
        }
    }
    ASSERT_EQ(c.gear, 1);
    ASSERT_EQ(c.launch_spin, 1);
    EXPECT_FLOAT_EQ(c.speed, 20.0f);
    for (int i = 0; i < 20; i++) {
        float speed = c.speed;
        car_step(&c, &in);
        ASSERT_EQ(c.gear, 1);
        ASSERT_EQ(c.launch_spin, 1);
        ASSERT_FLOAT_EQ(c.speed, speed + 20.0f);
    }
}

TEST(CarStep, LaunchRevsDropByTen) {
    PlayerCar c = make_car(test_spec(0));
    c.gear = 1;
    c.revs = 7000.0f;
    c.throttle = 0.0f;  // no torque this step: the drop shows alone
    CarControls in{1.0f, 0, 0, 0};
    car_step(&c, &in);
    // Standing in first gear with the throttle pressed is enough to start the launch spin in a
    // manual car as well.
    EXPECT_EQ(c.launch_spin, 1);
    // Then the engine brake pulls the revs toward the zero target.
    EXPECT_FLOAT_EQ(c.revs, 6990.0f - sqrtf(6990.0f / 9000.0f) * 630.0f * 0.02f);
    EXPECT_FLOAT_EQ(c.speed, 20.0f);
}

TEST(CarStep, FullBrakingFromTopSpeedTakesAbout333Seconds) {
    // Trigger braking (no ramp) during the countdown, so only the brake slows the car.
    PlayerCar c = make_car(test_spec(0, 3.0f));
    c.speed = 21000.0f;
    c.engine_free = 1;
    c.control_flags = CAR_BRAKE_ANALOG;
    CarControls in{0, 1.0f, 0, 0};
    int steps = 0;
    while (c.speed > 0.0f && steps < 1000) {
        car_step(&c, &in);
        steps++;
    }
    EXPECT_EQ(steps, 167) << "21000 / (0.3 x 21000 x 0.02) = 166.7 steps";
}

TEST(CarStep, DigitalBrakeRampsTowardsOne) {
    PlayerCar c = make_car(test_spec(0, 3.0f));
    c.engine_free = 1;
    c.speed = 100.0f;
    CarControls in{0, 1.0f, 0, 0};
    float expect = 0.0f;
    for (int i = 0; i < 5; i++) {
        car_step(&c, &in);
        // The pedal closes about 8.8 % of the remaining way per step: 0.088, then 0.169. Letting
        // go has no such ramp and clears the brake in one step.
        expect = (expect - 1.0f) * 0.91168433f + 1.0f;
        EXPECT_FLOAT_EQ(c.brake, expect);
    }
    CarControls off{};
    car_step(&c, &off);
    EXPECT_EQ(c.brake, 0.0f);
}

TEST(CarStep, SteeringLimits) {
    // The rows fit (1 - sqrt(speed / top speed)) x 0.296706 + 0.0174533, which is 18 degrees at
    // rest and 1 degree at top speed. A quarter of the top speed already halves the variable part.
    struct { float speed, limit; } rows[] = {{0, 0.3141593f}, {21000, 0.0174533f}, {5250, 0.5f * 0.296706f + 0.0174533f}};
    for (auto r : rows) {
        PlayerCar c = make_car(test_spec(0, 5.0f));
        c.engine_free = 1;
        c.speed = r.speed;
        c.control_flags = CAR_STEER_ANALOG;
        CarControls in{0, 0, 1.0f, 0};
        car_step(&c, &in);
        EXPECT_NEAR(c.steer_limit, r.limit, 1e-6) << r.speed;
        EXPECT_NEAR(c.steer_angle, r.limit, 1e-6) << "analog steering while gripping is taken at once";
    }
}

TEST(CarStep, DigitalSteeringIsSmoothedAndTurnsTheCar) {
    PlayerCar c = make_car(test_spec(0, 5.0f));
    c.engine_free = 1;
    c.speed = 1000.0f;
    CarControls in{0, 0, 1.0f, 0};
    car_step(&c, &in);
    float limit = c.steer_limit;
    // Starting from straight ahead, one step reaches about 9.8 % of the limit. The turn radius is
    // wheelbase / tan(angle), and the heading changes by the distance covered divided by that
    // radius.
    float want = limit + (0.0f - limit) * race_decay_factor(80);
    EXPECT_FLOAT_EQ(c.steer_angle, want);
    EXPECT_FLOAT_EQ(c.turn_radius, 935.0f / tanf(want));
    EXPECT_FLOAT_EQ(c.turn_step, 1000.0f * 0.02f / c.turn_radius);
    EXPECT_FLOAT_EQ(c.heading, c.turn_step);
}

TEST(CarStep, RequestedSpinTurnsTheBodyOnceAround) {
    PlayerCar c = make_car(test_spec(0));
    c.engine_free = 1;
    c.speed = 8000.0f;
    c.spin_state = CAR_SPIN_REQUESTED;
    CarControls in{};
    car_step(&c, &in);
    EXPECT_EQ(c.spin_state, CAR_SPIN_RISING) << "no turn: the body starts a full turn behind";
    // The body starts near -2 pi and rises to 0, where the spin ends. The last check wants exactly
    // 0, so no remainder may stay on the body's heading.
    EXPECT_LT(c.body_spin, -6.0f);
    int steps = 1;
    float last = c.body_spin;
    while (c.spin_state != 0 && steps < 1000) {
        car_step(&c, &in);
        steps++;
        if (c.spin_state) {
            ASSERT_GT(c.body_spin, last);
            last = c.body_spin;
        }
    }
    EXPECT_EQ(c.spin_state, 0);
    EXPECT_EQ(c.body_spin, 0.0f);
    EXPECT_GT(steps, 20);
    EXPECT_LT(steps, 200);
}

TEST(CarStep, HardCornerOnALowGripCarSlidesThenSpins) {
    PlayerCar c = make_car(test_spec(0, 0.3f));
    c.gear = 4;
    c.speed = 15000.0f;
    // Revs that match the speed in fourth gear, so the run starts with engine and wheels in step.
    c.revs = 65.0f * 15000.0f * c.rev_scale;
    CarControls in{1.0f, 0, 1.0f, 0};
    bool slid = false, spun = false;
    for (int i = 0; i < 300 && !spun; i++) {
        car_step(&c, &in);
        // A slide is counted only while no spin is under way, which proves that it came first.
        if (c.slide_drift != 0.0f && !c.spin_state) slid = true;
        if (c.spin_state == CAR_SPIN_RISING || c.spin_state == CAR_SPIN_FALLING) spun = true;
    }
    EXPECT_TRUE(slid);
    EXPECT_TRUE(spun);
    EXPECT_EQ(c.spin_state, CAR_SPIN_RISING) << "a turn of growing heading starts the body a full turn behind";
}

TEST(CarStep, GrassShakesTheSteeringByThePosition) {
    // n = (int)x + (int)y: (n & 63) x 0.0008, negative for an odd n; far off
    // positions (both at the integer limit) still give a plain answer.
    struct Case {
        float x, y, steer;
    } cases[] = {{10.4f, 3.0f, -(13 * 0.0008f)}, {40.0f, 4.0f, 44 * 0.0008f}, {3e9f, -3e9f, 0.0f}};
    // The first row has n = 13, odd, giving -0.0104; the second n = 44, giving +0.0352. In the
    // last row the coordinates are beyond the range of int, where a plain cast is undefined in
    // C++, so they have to be limited before the conversion.
    for (const Case &k : cases) {
        PlayerCar c = make_car(test_spec(0));
        c.x = k.x;
        c.y = k.y;
        c.front_on_grass = 1;
        CarControls in{};
        car_step(&c, &in);
        EXPECT_FLOAT_EQ(c.steer_angle, k.steer) << k.x << " " << k.y;
    }
}

// The same full braking ends in two ways: on a hard road the wheels lock, the car skids and the
// throttle is cut, while front wheels on grass turn the lock into a spin.
TEST(CarStep, LockedWheelsSkidAndOnGrassSpin) {
    for (int grass = 0; grass < 2; grass++) {
        PlayerCar c = make_car(test_spec(0));
        c.engine_free = 1;
        c.speed = 20000.0f;
        c.control_flags = CAR_BRAKE_ANALOG;
        c.front_on_grass = grass;
        CarControls in{0, 1.0f, 0, 0};
        car_step(&c, &in);
        if (grass) {
            EXPECT_NE(c.spin_state, 0);
        } else {
            EXPECT_EQ(c.spin_state, 0);
            EXPECT_GT(c.skid, 0.0f);
            EXPECT_EQ(c.throttle, 0.0f);
        }
    }
}

TEST(CarStep, HeadingStaysWithinOneTurn) {
    PlayerCar c = make_car(test_spec(0));
    c.heading = -0.1f;
    CarControls in{};
    car_step(&c, &in);
    EXPECT_NEAR(c.heading, 6.28318530717959f - 0.1f, 1e-5);
    // At this size a float does not change when one turn is subtracted, so a loop taking off one
    // turn at a time would not end. Returning from the step is the whole check.
    c.yaw_rate = 1e30f;  // a damaged knock cannot hang the step
    car_step(&c, &in);
    SUCCEED();
}

TEST(CarTable, TheDemoCarsReadBackAndDrive) {
    CarSpec t[CAR_TABLE_MAX] = {};
    ASSERT_EQ(car_parse_cars_text(mk_cars_dtr_text().c_str(), t, CAR_TABLE_MAX), MK_CAR_MODELS);
    for (int i = 0; i < MK_CAR_MODELS; i++) {
        char name[8];
        std::snprintf(name, sizeof name, "AUTO%02d", i);
        EXPECT_STREQ(t[i].name, name);
        EXPECT_EQ(t[i].gear_ratio[0], 0.0f);
        EXPECT_GT(t[i].gear_ratio[t[i].gear_count], 0.0f);
        // Full throttle for 20 s after the countdown: the car gets going and
        // an automatic works through its gears.
        PlayerCar c;
        car_setup_params(&c, &t[i], 935.0f);
        CarControls in{1.0f, 0, 0, 0};
        int top_gear = 0;
        // 1000 steps of 0.02 s make the 20 s.
        for (int step = 0; step < 1000; step++) {
            // A manual car is shifted up by the test at 90 % of its maximum revs; an automatic
            // gets no request and has to choose for itself.
            in.gear_step = (!t[i].automatic && c.revs > 0.9f * t[i].max_revs) ? 1 : 0;
            car_step(&c, &in);
            top_gear = std::max(top_gear, c.gear);
        }
        EXPECT_GT(c.speed, 0.5f * t[i].top_speed) << name;
        // One gear below the last is accepted, as a car may not need its top gear within the time.
        EXPECT_GE(top_gear, t[i].gear_count - 1) << name;
    }
}
