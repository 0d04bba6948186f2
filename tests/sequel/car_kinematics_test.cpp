// The sequel's car record after a move, its set-up and its damage, on a car
// record written by hand.  Expected values are worked out by hand or in
// double and rounded to float here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "sequel/race/car_kinematics.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/runtime_reset.h"

namespace {

constexpr GuestAddr kCar = T2_CARS_ADDR;
constexpr GuestAddr kCur = kCar + T2CAR_STATE.off;
constexpr GuestAddr kPrev = kCar + T2CAR_PREV_STATE.off;
constexpr float kPiF = 3.1415927f, kHalfPiF = 1.5707964f, kTwoPiF = 6.2831855f;

GuestAddr wheel(int k) { return kCur + T2STATE_WHEELS.off + T2_WHEEL_SIZE * k; }
float f32(GuestAddr a) { return (float)t2_rd_f32(a); }

struct CarTest : testing::Test {
    void SetUp() override {
        t2_runtime_reset_all();
        t2_guest_reset();
        t2_guest_patch_init();
        t2r_car_kinematics_reset_run();
        step(0.05f);
    }
    void step(float s) { t2_wr_f32(T2_STEP_SMOOTH_ADDR, s); }
    void pos(GuestAddr st, int x, int h, int z) {
        t2_set(st, T2STATE_X, x);
        t2_set(st, T2STATE_HEIGHT, h);
        t2_set(st, T2STATE_Z, z);
    }
    void corner(GuestAddr st, int k, float x, float y, float z) {
        t2_wr_f32(st + T2STATE_CORNERS.off + 12 * k, x);
        t2_wr_f32(st + T2STATE_CORNERS.off + 12 * k + 4, y);
        t2_wr_f32(st + T2STATE_CORNERS.off + 12 * k + 8, z);
    }
    std::vector<uint8_t> car_bytes() {
        std::vector<uint8_t> b(T2_CAR_SIZE);
        t2_guest_read(kCar, b.data(), T2_CAR_SIZE);
        return b;
    }
};

// --- Kinematics ---

TEST_F(CarTest, DirectionOfTravelFromMinusZTowardPlusX) {
    struct Case {
        int dx, dz;
        float want;
    } cases[] = {
        {100, 0, kHalfPiF},                                   // +x
        {-100, 0, (float)((double)kTwoPiF - (double)kHalfPiF)},  // -x: 3 pi / 2
        {0, -100, 0.0f},                                      // -z
        {0, 100, kPiF},                                       // +z
        {100, -100, (float)std::atan(1.0)},
        {-300, 400, (float)((double)kTwoPiF - ((double)kPiF - std::atan(0.75)))},
    };
    for (const Case &c : cases) {
        pos(kPrev, 1000, 0, 2000);
        pos(kCur, 1000 + c.dx, 0, 2000 + c.dz);
        t2_set(kCur, T2STATE_HEADING, 0.25);
        t2r_car_kinematics(kCar);
        EXPECT_EQ(f32(kCur + T2STATE_DIRECTION.off), c.want) << c.dx << " " << c.dz;
        // Speed: distance per step in units of 400000 an hour.
        double dist = std::sqrt((double)c.dx * c.dx + (double)c.dz * c.dz);
        EXPECT_EQ(f32(kCur + T2STATE_SPEED.off), (float)(dist / (double)0.05f * 3600 / 400000));
    }
}

TEST_F(CarTest, ACarThatDidNotMove) {
    pos(kPrev, 500, 60, -700);
    pos(kCur, 500, 60, -700);
    t2_set(kPrev, T2STATE_HEADING, 1.25);
    t2_set(kCur, T2STATE_HEADING, 1.25);
    t2_set(kCur, T2STATE_CLIMB, 0.5);
    t2r_car_kinematics(kCar);
    EXPECT_EQ(f32(kCur + T2STATE_DIRECTION.off), 1.25f);
    EXPECT_EQ(f32(kCur + T2STATE_SPEED.off), 0.0f);
    EXPECT_EQ(f32(kCur + T2STATE_CLIMB.off), 0.0f);
    EXPECT_EQ(f32(kCar + T2CAR_SLIP.off), 0.0f);
    EXPECT_EQ(f32(kCar + T2CAR_YAW_RATE.off), 0.0f);
}

TEST_F(CarTest, ClimbYawRateAndSlipAngle) {
    // Down a slope (dy < 0): the climb is below the level, 2 pi - atan(1).
    pos(kPrev, 0, 500, 0);
    pos(kCur, 300, 0, 400);
    // The heading crossed 0 going up: 6.2 -> 0.1 is a turn of +0.183.
    t2_set(kPrev, T2STATE_HEADING, 6.2f);
    t2_set(kCur, T2STATE_HEADING, 0.1f);
    t2r_car_kinematics(kCar);
    EXPECT_EQ(f32(kCur + T2STATE_CLIMB.off), (float)((double)kTwoPiF - std::atan(1.0)));
    EXPECT_EQ(f32(kCar + T2CAR_YAW_RATE.off),
              (float)(((double)0.1f - (double)6.2f + (double)kTwoPiF) / (double)0.05f));
    // Travel toward (+x, +z) is pi - atan(3/4); minus the heading 0.1.
    float dir = (float)((double)kPiF - std::atan(0.75));
    EXPECT_EQ(f32(kCur + T2STATE_DIRECTION.off), dir);
    EXPECT_EQ(f32(kCar + T2CAR_SLIP.off), (float)((double)dir - (double)0.1f));

    // Up (dy > 0) the climb is atan(dy / h) itself; a slip past -pi wraps.
    pos(kPrev, 0, 0, 0);
    pos(kCur, 0, 100, -100);  // direction 0
    t2_set(kCur, T2STATE_HEADING, 4.0f);
    t2r_car_kinematics(kCar);
    EXPECT_EQ(f32(kCur + T2STATE_CLIMB.off), (float)std::atan(1.0));
    EXPECT_EQ(f32(kCar + T2CAR_SLIP.off), (float)(0.0 - (double)4.0f + (double)kTwoPiF));
}

TEST_F(CarTest, AnEndlessHeadingDoesNotHangTheWrap) {
    pos(kPrev, 0, 0, 0);
    pos(kCur, 10, 0, 0);
    t2_set(kCur, T2STATE_HEADING, INFINITY);
    t2_set(kPrev, T2STATE_HEADING, NAN);
    t2r_car_kinematics(kCar);  // returns: the wraps are bounded
    EXPECT_EQ(f32(kCur + T2STATE_DIRECTION.off), kHalfPiF);
    EXPECT_FALSE(std::isfinite(f32(kCar + T2CAR_SLIP.off)));
}

TEST_F(CarTest, AStepOfZeroMovesNothingAndStillClearsTheRequest) {
    for (float zero : {0.0f, -0.0f}) {
        step(zero);
        pos(kPrev, 0, 0, 0);
        pos(kCur, 400, 10, 300);
        corner(kPrev, 0, 0, 0, 0);
        corner(kCur, 0, 9000, 0, 0);  // would be far too fast
        for (int k = 0; k < 4; k++) t2_wr_f32(kCur + T2STATE_CORNER_VELOCITIES.off + 12 * k + 4, 77.0);
        t2_set(kCar, T2CAR_WALL_CAP, 0.3);
        t2_set(kPrev, T2STATE_HEADING, 1.0);
        t2_set(kCur, T2STATE_HEADING, 2.0);
        t2r_car_kinematics(kCar);
        EXPECT_EQ(t2_get(kCur, T2STATE_X), 400);
        EXPECT_EQ(t2_get(kCur, T2STATE_Z), 300);
        EXPECT_EQ(f32(kCur + T2STATE_CORNERS.off), 9000.0f);
        for (int k = 0; k < 4; k++)
            for (int a = 0; a < 3; a++) EXPECT_EQ(f32(kCur + T2STATE_CORNER_VELOCITIES.off + 12 * k + 4 * a), 0.0f);
        EXPECT_EQ(f32(kCur + T2STATE_SPEED.off), 0.0f);
        EXPECT_EQ(f32(kCar + T2CAR_YAW_RATE.off), 0.0f);
        EXPECT_EQ(f32(kCar + T2CAR_WALL_CAP.off), 0.0f);
    }
}

TEST_F(CarTest, CornerVelocitiesAndTheLimit) {
    step(0.1f);
    // Corner 0 moves 500 along x (5000 a second), corner 1 moves 400 along z
    // (4000 a second); the others 100 (1000 a second).  The limit is
    // max(previous speed, 3330); a limited corner is put back at
    // previous + 0.1 x 3330 = +333.
    struct Case {
        bool request, fast0, fast1;
        int want_x, want_z;
    } cases[] = {
        {false, true, true, 1000, 2000},  // no request: nothing limited
        {true, false, false, 1000, 2000}, // nothing too fast
        {true, false, true, 1000, 1933},  // corner 1 alone: pulled back 67 in z
        {true, true, true, 833, 2000},    // both: only corner 0's larger 167 in x
    };
    for (const Case &c : cases) {
        pos(kPrev, 1000, 0, 2000);
        pos(kCur, 1000, 0, 2000);
        for (int k = 0; k < 4; k++) {
            corner(kPrev, k, 1000, 0, 1000);
            t2_wr_f32(kPrev + T2STATE_CORNER_VELOCITIES.off + 12 * k, 0.0);
            corner(kCur, k, 1100, 0, 1000);
        }
        if (c.fast0) corner(kCur, 0, 1500, 0, 1000);
        if (c.fast1) corner(kCur, 1, 1000, 0, 1400);
        t2_set(kCar, T2CAR_WALL_CAP, c.request ? 0.3 : 0.0);
        t2r_car_kinematics(kCar);
        EXPECT_EQ(t2_get(kCur, T2STATE_X), c.want_x);
        EXPECT_EQ(t2_get(kCur, T2STATE_Z), c.want_z);
        EXPECT_EQ(f32(kCur + T2STATE_CORNER_VELOCITIES.off + 12 * 2), (float)(100.0 / (double)0.1f));
        if (c.request && c.fast0) {
            EXPECT_EQ(f32(kCur + T2STATE_CORNER_VELOCITIES.off), 3330.0f);
            EXPECT_EQ(f32(kCur + T2STATE_CORNERS.off), 1333.0f);
        } else if (c.fast0) {
            EXPECT_EQ(f32(kCur + T2STATE_CORNER_VELOCITIES.off), (float)(500.0 / (double)0.1f));
            EXPECT_EQ(f32(kCur + T2STATE_CORNERS.off), 1500.0f);
        }
        EXPECT_EQ(f32(kCar + T2CAR_WALL_CAP.off), 0.0f);
    }

    // A corner that was already fast may keep its speed: the limit is its
    // previous speed when that is above 3330.
    pos(kCur, 1000, 0, 2000);
    for (int k = 0; k < 4; k++) corner(kCur, k, 1100, 0, 1000);
    corner(kCur, 0, 1500, 0, 1000);
    t2_set(kPrev, T2STATE_CORNER_VELOCITIES, 6000.0);
    t2_set(kCar, T2CAR_WALL_CAP, 1.0);
    t2r_car_kinematics(kCar);
    EXPECT_EQ(t2_get(kCur, T2STATE_X), 1000);
    EXPECT_EQ(f32(kCur + T2STATE_CORNERS.off), 1500.0f);
}

TEST_F(CarTest, MovesFarApartKeepTheirDistance) {
    // 2^31 apart in x and z: the differences wrap in 32 bits as the
    // routines' integers do, and the squares are taken in double.
    pos(kPrev, -2000000000, 0, -2000000000);
    pos(kCur, 2000000000, 0, 0);
    t2r_car_kinematics(kCar);
    double dx = (double)(int32_t)(uint32_t)(4000000000u), dz = 2000000000.0;
    EXPECT_EQ(f32(kCur + T2STATE_SPEED.off), (float)(std::sqrt(dx * dx + dz * dz) / (double)0.05f * 3600 / 400000));
}

// --- Set-up ---

struct SetupTest : CarTest {
    static constexpr GuestAddr kSetup = 0x140000;
    static constexpr GuestAddr kControls = 0x127708;
    void SetUp() override {
        CarTest::SetUp();
        // Preferred set-up word 1 for tyres 0, 1, 2.
        t2_set(T2_TRACK_DATA_ADDR, T2TRACK_PREFERRED_SETUP, 0, 1);
        t2_set(T2_TRACK_DATA_ADDR, T2TRACK_PREFERRED_SETUP, 1, 2);
        t2_set(T2_TRACK_DATA_ADDR, T2TRACK_PREFERRED_SETUP, 2, 3);
        param(92, 100.0f);
        param(108, 2.0f);
        param(112, 0.0f);
        param(116, 1.0f);
        param(120, 0.5f);
        param(124, 0.25f);
        param(144, 0.5f);
        param(148, 0.5f);
        t2_wr_i32(kCar + 160, 7);
        t2_wr_i32(kCar + 168, 300);
        t2_set(kCar, T2CAR_CONTROLS_WORD, kControls);
        for (int k = 0; k < 9; k++) t2_wr_f32(kCar + T2CAR_DAMAGE.off + 4 * k, 0.75);
    }
    void param(int off, float v) { t2_wr_f32(kCar + off, v); }
    float p(int off) { return f32(kCar + off); }
    void words(std::initializer_list<int> w) {
        int i = 0;
        for (int v : w) t2_wr_i32(kSetup + 4 * i++, v);
    }
    int word(int i) { return t2_rd_i32(kSetup + 4 * i); }
};

TEST_F(SetupTest, ThePlayersDefaultSetUp) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, 2);  // wet: tyre 2, penalty 6, preferred word 3
    words({2, 2, -1, 2, 2, 2});
    t2r_apply_setup(kCar, kSetup);
    EXPECT_EQ(t2_get(kCar, T2CAR_TYRE_TYPE), 2);
    EXPECT_EQ(p(92), (float)((double)(float)(100.0 * 1.12) + (2 - 2) - 6));
    EXPECT_EQ(p(108), (float)((double)(float)(2.0 * 0.7) * 1.3));  // no kind word in the third binding
    EXPECT_EQ(p(112), 1.0f);
    EXPECT_EQ(p(116), (float)(1.0 * (1.1 - 0.05 * 1)));
    EXPECT_EQ(p(120), 0.5f);
    EXPECT_EQ(p(128), 0.5f);
    EXPECT_EQ(p(124), 0.25f);
    EXPECT_EQ(p(132), 0.25f);
    EXPECT_EQ(p(156), 0.5f);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(t2_get(wheel(k), T2WHEEL_SPRING_RATE), 7);  // W = 10 - 5 x 2 = 0
        EXPECT_EQ(f32(wheel(k) + T2WHEEL_REST_LENGTH.off), 300.0f);
        EXPECT_EQ(f32(wheel(k) + T2WHEEL_TRAVEL.off), 300.0f);
    }
    for (int k = 0; k < 9; k++) EXPECT_EQ(f32(kCar + T2CAR_DAMAGE.off + 4 * k), 0.0f) << k;
    EXPECT_EQ(f32(kCar + T2CAR_SUSPENSION.off), 2.0f);
    // The player's words stay as they were.
    EXPECT_EQ(word(0), 2);
    EXPECT_EQ(word(2), -1);
}

TEST_F(SetupTest, FrontAndRearPairsAndTheSteering) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, 3);  // dry
    t2_wr_i32(kControls + 64, 1);  // a kind word in the third binding: no 1.3
    words({3, 0, 1, 1, 4, 3});
    t2r_apply_setup(kCar, kSetup);
    EXPECT_EQ(t2_get(kCar, T2CAR_TYRE_TYPE), 1);
    EXPECT_EQ(p(92), (float)((double)(float)(100.0 * 1.12) + (0 - 2) - 3));
    EXPECT_EQ(p(108), (float)(2.0 * (0.7 + 0.15 * 1)));
    EXPECT_EQ(p(116), (float)(1.0 * (1.1 - 0.05 * 2)));  // preferred 2 against 0
    EXPECT_EQ(p(120), (float)((double)0.5f + 0.01 * 1));
    EXPECT_EQ(p(128), p(120));
    EXPECT_EQ(p(124), (float)((double)0.25f + 0.01 * -2));
    EXPECT_EQ(p(132), p(124));
    EXPECT_EQ(p(156), 0.75f);
    // Front W = 10 - 5 = 5, rear W = 10 - 20 = -10.
    for (int k : {0, 2}) {
        EXPECT_EQ(t2_get(wheel(k), T2WHEEL_SPRING_RATE), 12);
        EXPECT_EQ(f32(wheel(k) + T2WHEEL_REST_LENGTH.off), 305.0f);
    }
    for (int k : {1, 3}) {
        EXPECT_EQ(t2_get(wheel(k), T2WHEEL_SPRING_RATE), -3);
        EXPECT_EQ(f32(wheel(k) + T2WHEEL_TRAVEL.off), 290.0f);
    }
    EXPECT_EQ(f32(kCar + T2CAR_SUSPENSION.off), 2.5f);
}

TEST_F(SetupTest, AComputerCarChoosesItsSetUp) {
    t2_set(kCar, T2CAR_CONTROLS_WORD, 0);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, 4);  // tyre 2, c = 2
    param(148, 0.9f);        // above 0.8, and 0.6 from +144: the uneven step 0.005
    param(144, 0.3f);
    words({2, 2, -1, 2, 2, 2});
    t2r_apply_setup(kCar, kSetup);
    EXPECT_EQ(word(0), 4);
    EXPECT_EQ(word(1), 3);      // the track's preferred word for tyre 2
    EXPECT_EQ(word(3), 4 - 2);
    EXPECT_EQ(word(4), 3 - 2);
    EXPECT_EQ(word(2), -1);
    EXPECT_EQ(p(108), (float)((double)(float)(2.0 * (0.7 + 0.15 * 2)) * 1.3));
    EXPECT_EQ(p(120), 0.5f);                                  // 2 - S3 = 0
    EXPECT_EQ(p(124), (float)((double)0.25f + 0.005 * 1));  // 2 - S4 = 1
    EXPECT_EQ(p(116), 1.0f * (float)1.1);
    EXPECT_EQ(f32(kCar + T2CAR_SUSPENSION.off), 1.5f);

    // With bit 0 of the mode word set only word 0 changes, to 1 when
    // parameter +148 is above 0.8.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, 1);
    for (float p148 : {0.9f, 0.75f}) {
        param(148, p148);
        words({2, 2, -1, 0, 1, 2});
        t2r_apply_setup(kCar, kSetup);
        EXPECT_EQ(word(0), p148 > 0.8f ? 1 : 2);
        EXPECT_EQ(word(1), 2);
        EXPECT_EQ(word(3), 0);
        EXPECT_EQ(word(4), 1);
    }
}

TEST_F(SetupTest, ATrackOutsideTheTyreTableGetsTheDryTyre) {
    for (int track : {7, -1, 1000}) {
        SetUp();
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, track);
        words({2, 2, -1, 2, 2, 2});
        t2r_apply_setup(kCar, kSetup);
        EXPECT_EQ(t2_get(kCar, T2CAR_TYRE_TYPE), 0) << track;
        // Tyre 0: no penalty, preferred word 1.
        EXPECT_EQ(p(92), (float)((double)(float)(100.0 * 1.12) + 0)) << track;
        EXPECT_EQ(p(116), (float)(1.1 - 0.05 * 1)) << track;
    }
}

// --- Damage ---

struct DamageTest : CarTest {
    void SetUp() override {
        CarTest::SetUp();
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_DAMAGE, 1);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LEVEL, 1);
        t2_wr_f32(T2_DAMAGES_ADDR, 1.0);
        t2_wr_f32(T2_DAMAGES_ADDR + 4, 2.0);
        t2_wr_f32(T2_DAMAGES_ADDR + 8, 3.0);
    }
    float side(int s) { return f32(kCar + T2CAR_SIDE_DAMAGE.off + 4 * s); }
    float corner_damage(int k) { return f32(kCar + T2CAR_WHEEL_DAMAGE.off + 4 * k); }
    float body() { return f32(kCar + T2CAR_DAMAGE.off); }
    int broken() { return t2_get(kCar, T2CAR_BROKEN_PARTS); }
};

TEST_F(DamageTest, SideDamageSaturatesAndBreaksOnlyOnAStrongHit) {
    struct Case {
        int side;
        float start, spread, strength, want;
        int bit;
    } cases[] = {
        {0, 0.0f, 0.0f, 10000.0f, 0.5f, 0},
        {0, 0.0f, 0.5f, 10000.0f, 0.25f, 0},
        {0, 0.9f, 0.0f, 4000.0f, 1.0f, 32},   // reaches the cap, strong
        {1, 0.9f, 0.0f, 2001.0f, 1.0f, 8},
        {2, 0.9f, 0.0f, 2000.0f, 1.0f, 0},    // not stronger than 2000
        {2, 0.95f, 0.0f, 1500.0f, 1.0f, 0},
        {3, 0.5f, 0.0f, 3000.0f, (float)((double)0.5f + 0.15), 0},  // strong, below the cap
        {3, 0.99f, 0.0f, 3000.0f, 1.0f, 16},
    };
    for (const Case &c : cases) {
        t2_set(kCar, T2CAR_BROKEN_PARTS, 0);
        t2_set(kCar, T2CAR_SIDE_DAMAGE, c.side, c.start);
        t2r_damage_hit(kCar, c.side, 0, c.spread, c.strength);
        EXPECT_EQ(side(c.side), c.want) << c.side << " " << c.strength;
        EXPECT_EQ(broken(), c.bit) << c.side << " " << c.strength;
    }
}

TEST_F(DamageTest, CornerBodyAndWheel) {
    // D = 10000 x DAMAGES[1] = 20000.  Corner 0 += 20000 x 0.5 / 50000;
    // the body gains 0.1 for the front-left corner and 0.1 for side 1.
    t2r_damage_hit(kCar, 1, 0, 0.5f, 10000.0f);
    EXPECT_EQ(side(1), 0.25f);
    EXPECT_EQ(corner_damage(0), 0.2f);
    EXPECT_EQ(body(), (float)((double)0.1f + 0.1));
    double w = (double)0.2f;
    EXPECT_EQ(t2_get(wheel(0), T2WHEEL_SPRING_RATE), (int)(99 * w + 55 * (1 - w)));  // 63
    EXPECT_EQ(t2_get(wheel(0), T2WHEEL_SPRING_RATE), 63);

    // A rear corner on side 3: no body damage at all.
    t2r_damage_hit(kCar, 3, 1, 0.5f, 10000.0f);
    EXPECT_EQ(corner_damage(1), 0.2f);
    EXPECT_EQ(body(), (float)((double)0.1f + 0.1));

    // Corner and body saturate at 2.0; the wheel follows the saturated value.
    t2_set(kCar, T2CAR_WHEEL_DAMAGE, 2, 1.9);
    t2_set(kCar, T2CAR_DAMAGE, 1.95);
    t2r_damage_hit(kCar, 1, 2, 1.0f, 10000.0f);
    EXPECT_EQ(corner_damage(2), 2.0f);
    EXPECT_EQ(body(), 2.0f);
    EXPECT_EQ(t2_get(wheel(2), T2WHEEL_SPRING_RATE), 99 * 2 + 55 * -1);
}

TEST_F(DamageTest, DamageOffBooksOnlyTheSide) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_DAMAGE, 0);
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 0);
    std::vector<uint8_t> before = car_bytes();
    t2r_damage_hit(kCar, 2, 2, 0.2f, 5000.0f);
    EXPECT_EQ(side(2), (float)(5000.0 * (1 - (double)0.2f) / 20000));
    t2_set(kCar, T2CAR_SIDE_DAMAGE, 2, 0.0);
    EXPECT_EQ(car_bytes(), before);
    EXPECT_EQ(t2r_knock_take(), 5000.0f);
}

TEST_F(DamageTest, NothingInTheAttractRaceNorForASideOutsideTheCar) {
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 0);
    std::vector<uint8_t> before = car_bytes();
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, 0x80);
    t2r_damage_hit(kCar, 1, 0, 0.5f, 9000.0f);
    EXPECT_EQ(car_bytes(), before);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, 0);
    // Sides 4 and up would land on the set-up mean and beyond.
    for (int s : {4, 5, -1, 1000000})
        t2r_damage_hit(kCar, s, 0, 0.5f, 9000.0f);
    EXPECT_EQ(car_bytes(), before);
    EXPECT_EQ(t2r_knock_take(), 0.0f);

    // A corner outside 0..3 books the side and the side's body damage only.
    t2r_damage_hit(kCar, 1, 4, 0.5f, 10000.0f);
    EXPECT_EQ(side(1), 0.25f);
    EXPECT_EQ(body(), 0.1f);
    EXPECT_EQ(f32(kCar + T2CAR_SIDE_DAMAGE.off), 0.0f);  // where corner 4 would lie
    for (int k = 0; k < 4; k++) EXPECT_EQ(corner_damage(k), 0.0f);
}

TEST_F(DamageTest, TheLargestImpactOnThePlayersCar) {
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 1);
    const GuestAddr player = kCar + T2_CAR_SIZE;
    t2r_damage_hit(player, 0, 0, 0.0f, 300.0f);
    t2r_damage_hit(player, 0, 0, 0.0f, 900.0f);
    t2r_damage_hit(player, 0, 0, 0.0f, 500.0f);
    t2r_damage_hit(kCar, 0, 0, 0.0f, 5000.0f);  // not the player's
    EXPECT_EQ(t2r_knock_take(), 900.0f);
    EXPECT_EQ(t2r_knock_take(), 0.0f);
}

// --- Puffs ---

struct PuffTest : CarTest {
    static constexpr GuestAddr kCam = 0x140000;
    // Puff j of the car on object row `row`, its record block at `block`.
    GuestAddr puff(int j, int row, GuestAddr block, int phase, int in_use = 1) {
        const GuestAddr r = t2_car_puff(kCar, j);
        t2_set(r, T2PUFF_ROW, row);
        t2_set(r, T2PUFF_IN_USE, 1);
        t2_set(r, T2PUFF_X, 100 + j);
        t2_set(r, T2PUFF_HEIGHT, 50);
        t2_set(r, T2PUFF_Z, -30);
        t2_set(t2_obj_row(row), T2OBJ_RECORD_WORD, block);
        t2_set(t2_obj_row(row), T2OBJ_IN_USE, in_use);
        t2_set(block, T2OBJREC_LOOK_FLAGS, phase);
        return r;
    }
    void SetUp() override {
        CarTest::SetUp();
        t2_set(kCar, T2CAR_DRAW_STATE_WORD, kCur);
        pos(kCur, 1000, 200, -3000);
        t2_set(kCur, T2STATE_HEADING, 0.7f);
        t2_set(kCur, T2STATE_PITCH, 0.2f);
        t2_wr_u32(T2_MAIN_CAMERA_WORD, kCam);
        t2_set(kCam, T2CAM_TARGET_WORD, kCar);
        t2_set(kCam, T2CAM_MODE, T2CAM_MODE_CAR);
    }
    int block_word(GuestAddr b, int a) { return t2_rd_i32(b + T2OBJREC_X.off + 4 * a); }
};

TEST_F(PuffTest, APuffAgesAndExpiresAfterTwoThirdsOfASecond) {
    const GuestAddr b1 = 0x150000, b2 = 0x150100, b3 = 0x150200;
    const GuestAddr old = puff(3, 5, b1, 62000);
    const GuestAddr young = puff(9, 6, b2, 1000);
    const GuestAddr idle = puff(12, 7, b3, 64000, 0);  // its object is not in use: no ageing
    t2r_car_puffs_update(kCar);
    const int32_t grown = (int32_t)(62000 + (double)0.05f * 1.5 * 65535);  // 66915
    EXPECT_EQ(t2_get(b1, T2OBJREC_LOOK_FLAGS), grown - 65536);
    EXPECT_EQ(t2_get(old, T2PUFF_IN_USE), 0);
    EXPECT_EQ(t2_get(b2, T2OBJREC_LOOK_FLAGS), (int32_t)(1000 + (double)0.05f * 1.5 * 65535));
    EXPECT_EQ(t2_get(young, T2PUFF_IN_USE), 1);
    EXPECT_EQ(t2_get(b3, T2OBJREC_LOOK_FLAGS), 64000);
    EXPECT_EQ(t2_get(idle, T2PUFF_IN_USE), 1);
    // Not riding: each block stands at the puff's own place.
    for (auto [b, j] : {std::pair{b1, 3}, std::pair{b2, 9}, std::pair{b3, 12}}) {
        EXPECT_EQ(block_word(b, 0), 100 + j);
        EXPECT_EQ(block_word(b, 1), 50);
        EXPECT_EQ(block_word(b, 2), -30);
    }
    // A freed puff is left alone from then on.
    t2_set(b1, T2OBJREC_LOOK_FLAGS, 7);
    t2r_car_puffs_update(kCar);
    EXPECT_EQ(t2_get(b1, T2OBJREC_LOOK_FLAGS), 7);
}

TEST_F(PuffTest, PuffsRideWithTheCarTheChaseViewIsOn) {
    const GuestAddr b = 0x150000;
    const GuestAddr r = puff(2, 5, b, 0);
    t2_set(kCam, T2CAM_MODE, T2CAM_MODE_CHASE);
    t2r_car_puffs_update(kCar);
    // The offset (102, 50, -30) turned by minus the heading, then by the pitch.
    const double a = -(double)0.7f, p = (double)0.2f;
    const int32_t x = (int32_t)(std::cos(a) * 102 + std::sin(a) * -30);
    const int32_t z0 = (int32_t)(std::cos(a) * -30 - std::sin(a) * 102);
    const int32_t y = (int32_t)(std::cos(p) * 50 - std::sin(p) * z0);
    const int32_t z = (int32_t)(std::cos(p) * z0 + std::sin(p) * 50);
    EXPECT_EQ(t2_get(r, T2PUFF_RELATIVE, 0), x);
    EXPECT_EQ(t2_get(r, T2PUFF_RELATIVE, 1), y);
    EXPECT_EQ(t2_get(r, T2PUFF_RELATIVE, 2), z);
    EXPECT_EQ(block_word(b, 0), 1000 + x);
    EXPECT_EQ(block_word(b, 1), 200 + y);
    EXPECT_EQ(block_word(b, 2), -3000 + z);
    // The place itself is not touched.
    EXPECT_EQ(t2_get(r, T2PUFF_X), 102);

    // The chase view on another car: the puff stays where it is.
    t2_set(kCar + T2_CAR_SIZE, T2CAR_INDEX, 1);
    t2_set(kCam, T2CAM_TARGET_WORD, kCar + T2_CAR_SIZE);
    t2r_car_puffs_update(kCar);
    EXPECT_EQ(block_word(b, 0), 102);
}

}  // namespace
