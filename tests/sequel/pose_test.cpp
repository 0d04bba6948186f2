// The car's draw pose on a car written by hand: which state is drawn, the
// interpolated copy, the steering shown, the wheels' spin and the body's
// look flags.  Expected values by hand, or in double and rounded to float.
#include <cmath>
#include <vector>

#include "physics_fixture.h"
#include "sequel/race/pose.h"

namespace {

constexpr double kPi = (double)3.1415927f;
constexpr double kTwoPi = (double)6.2831855f;

struct PoseTest : T2PhysicsTest {
    static constexpr GuestAddr kCopy = kCar + T2CAR_DRAWN_STATE.off;
    static constexpr GuestAddr kBody = 0x310000;
    void SetUp() override {
        T2PhysicsTest::SetUp();
        rate(80, 0.5f);
        t2_set(kCar, T2CAR_BODY_ROW, 3);
        t2_set(t2_obj_row(3), T2OBJ_RECORD_WORD, kBody);
    }
    std::vector<uint8_t> bytes(GuestAddr a, uint32_t n) {
        std::vector<uint8_t> b(n);
        t2_guest_read(a, b.data(), n);
        return b;
    }
    float spin(int k) { return f32(wheel(k) + T2WHEEL_SPIN.off); }
    uint32_t look() { return (uint32_t)t2_get(kBody, T2OBJREC_LOOK_FLAGS); }
    // The drive shares of the front and the rear pair (wheels 2 and 3), and
    // the current state's driven-wheel speed and speed.
    void wheels_driven(float front_share, float rear_share, float driven, float speed) {
        t2_set(kCar, T2CAR_DRIVE_SHARE, 2, front_share);
        t2_set(kCar, T2CAR_DRIVE_SHARE, 3, rear_share);
        t2_set(kCur, T2STATE_DRIVEN_SPEED, driven);
        t2_set(kCur, T2STATE_SPEED, speed);
    }
};

TEST_F(PoseTest, OneDrawsTheCurrentStateAndLeavesTheCopy) {
    t2_guest_fill(kCopy, T2_CAR_STATE_SIZE, 0xAB);
    t2_set(kCar, T2CAR_DRAW_STATE_WORD, kCopy);
    t2r_car_draw_pose(kCar, 1.0f);
    EXPECT_EQ(t2_get(kCar, T2CAR_DRAW_STATE_WORD), kCur);
    EXPECT_EQ(bytes(kCopy, T2_CAR_STATE_SIZE), std::vector<uint8_t>(T2_CAR_STATE_SIZE, 0xAB));
}

TEST_F(PoseTest, ZeroDrawsThePreviousPlaceWithTheCurrentWheels) {
    put3i(kPrev, -10, 7, 100);
    put3f(kPrev + T2STATE_PITCH.off, 0.1f, 0.2f, 0.3f);
    t2_set(kPrev, T2STATE_SUSPENSION, 40);
    t2_set(kPrev, T2STATE_GROUND, -60);
    t2_set(kPrev, T2STATE_SPEED, 99.0f);
    put3i(kCur, 1, 8, 301);
    put3f(kCur + T2STATE_PITCH.off, 0.4f, 0.5f, 0.6f);
    t2_set(kCur, T2STATE_SUSPENSION, 41);
    t2_set(kCur, T2STATE_GROUND, -61);
    t2_set(kCur, T2STATE_SPEED, 12.0f);
    t2_set(wheel(2), T2WHEEL_STEER, 0.25f);
    t2_set(wheel(1, kPrev), T2WHEEL_SUSPENSION, 3.0f);
    t2_set(wheel(1), T2WHEEL_SUSPENSION, 4.0f);

    t2r_car_draw_pose(kCar, 0.0f);
    EXPECT_EQ(t2_get(kCar, T2CAR_DRAW_STATE_WORD), kCopy);
    EXPECT_EQ(t2_get(kCopy, T2STATE_X), -10);
    EXPECT_EQ(t2_get(kCopy, T2STATE_HEIGHT), 7);
    EXPECT_EQ(t2_get(kCopy, T2STATE_Z), 100);
    EXPECT_EQ(f32(kCopy + T2STATE_PITCH.off), 0.1f);
    EXPECT_EQ(f32(kCopy + T2STATE_HEADING.off), 0.2f);
    EXPECT_EQ(f32(kCopy + T2STATE_ROLL.off), 0.3f);
    EXPECT_EQ(t2_get(kCopy, T2STATE_SUSPENSION), 40);
    EXPECT_EQ(t2_get(kCopy, T2STATE_GROUND), -60);
    // The rest is the current state's: speed, wheels.
    EXPECT_EQ(f32(kCopy + T2STATE_SPEED.off), 12.0f);
    EXPECT_EQ(f32(t2_state_wheel(kCopy, 1) + T2WHEEL_SUSPENSION.off), 4.0f);
    EXPECT_EQ(bytes(t2_state_wheel(kCopy, 0), 4 * T2_WHEEL_SIZE), bytes(wheel(0), 4 * T2_WHEEL_SIZE));

    // Between: integers truncated, angles the short way round, across the
    // seam out of [-pi, pi].
    put3f(kPrev + T2STATE_PITCH.off, -3.0f, 3.0f, 0.0f);
    put3f(kCur + T2STATE_PITCH.off, 3.0f, -3.0f, 1.0f);
    t2r_car_draw_pose(kCar, 0.75f);
    EXPECT_EQ(t2_get(kCopy, T2STATE_X), -1);  // -10 + 11 x 0.75 = -1.75
    EXPECT_EQ(t2_get(kCopy, T2STATE_HEIGHT), 7);      // 7.75
    EXPECT_EQ(t2_get(kCopy, T2STATE_Z), 250);         // 250.75
    EXPECT_EQ(t2_get(kCopy, T2STATE_GROUND), -60);    // -60.75
    EXPECT_EQ(f32(kCopy + T2STATE_PITCH.off), (float)(-3.0 + 0.75 * (6.0 - kTwoPi)));
    EXPECT_EQ(f32(kCopy + T2STATE_HEADING.off), (float)(3.0 + 0.75 * (-6.0 + kTwoPi)));
    EXPECT_GT(f32(kCopy + T2STATE_HEADING.off), kPi);
    EXPECT_EQ(f32(kCopy + T2STATE_ROLL.off), 0.75f);
}

TEST_F(PoseTest, SteeringShown) {
    // A quarter turn at full lock (0.5 here), moved halfway (rate entry 80
    // is 0.5) from 0, and left in [0, 2 pi).
    struct Case {
        float lock, steer;
        double shown;
    };
    const double right = (float)(kPi / (0.5 * 4) * (double)0.2f);
    const Case cases[] = {
        {0.5f, 0.2f, right * 0.5},
        {0.5f, -0.2f, kTwoPi - right * 0.5},
        {0.0f, 0.2f, 0.0},  // no lock (a damaged car table): straight, not NaN
    };
    for (const Case &c : cases) {
        SetUp();
        t2_set(kCar, T2CAR_STEER_LOCK, c.lock);
        t2_set(wheel(2), T2WHEEL_STEER, c.steer);
        t2r_car_draw_pose(kCar, 1.0f);
        EXPECT_NEAR(f32(kCar + T2CAR_DRAWN_STEER.off), c.shown, 1e-6) << c.lock << " " << c.steer;
    }
}

TEST_F(PoseTest, WheelsSpinFromTheDrivenOrTheRollingSpeed) {
    struct Case {
        const char *what;
        float front_share, rear_share, driven, speed, slip, top;
        double front, rear;  // spin turned, in units of -pi
    };
    const Case cases[] = {
        {"both pairs driven", 0.5f, 0.5f, 50.0f, 20.0f, 0.0f, 100.0f, 0.5, 0.5},
        {"front driven", 0.9f, 0.1f, 50.0f, 20.0f, 0.0f, 100.0f, 0.5, 0.2},
        {"a share of 0.2 is driven", 0.2f, 0.19f, 50.0f, 20.0f, 0.0f, 100.0f, 0.5, 0.2},
        {"going backward", 0.9f, 0.1f, 50.0f, 20.0f, 3.1415927f, 100.0f, 0.5, -0.2},
        {"no top speed: standing wheels", 0.5f, 0.5f, 50.0f, 20.0f, 0.0f, 0.0f, 0.0, 0.0},
    };
    for (const Case &c : cases) {
        SetUp();
        wheels_driven(c.front_share, c.rear_share, c.driven, c.speed);
        t2_set(kCar, T2CAR_SLIP, c.slip);
        t2_set(kCar, T2CAR_TOP_SPEED, c.top);
        for (int k = 0; k < 4; k++) t2_set(wheel(k), T2WHEEL_SPIN, 10.0f);
        t2r_car_draw_pose(kCar, 0.5f);  // spun in the current state, not in the copy
        for (int k : {0, 2}) EXPECT_NEAR(spin(k), 10.0 - c.front * kPi, 1e-5) << c.what << " " << k;
        for (int k : {1, 3}) EXPECT_NEAR(spin(k), 10.0 - c.rear * kPi, 1e-5) << c.what << " " << k;
        EXPECT_EQ(f32(t2_state_wheel(kCopy, 0) + T2WHEEL_SPIN.off), 10.0f) << c.what;
    }
}

TEST_F(PoseTest, BodyLookFlags) {
    // Spin rates: the driven speed for a share of 0.2 or more, else the
    // rolling speed, both over the top speed of 100.
    struct Case {
        float front_share, rear_share, driven, speed;
        uint32_t bits;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 50.0f, 0.0f, 0x400},     // both at 0.5: bit 10 by the rear
        {0.5f, 0.5f, 29.0f, 0.0f, 0},         // 0.29 is not above 0.29
        {0.1f, 0.9f, 50.0f, 10.0f, 0x400},    // rear-driven: bit 10 by the rear
        {0.1f, 0.9f, 10.0f, 50.0f, 0x8000},   // and bit 15 by the front
        {0.9f, 0.1f, 50.0f, 10.0f, 0x400},    // front-driven: bit 10 by the front
        {0.9f, 0.1f, 10.0f, 50.0f, 0x8000},   // and bit 15 by the rear
        {0.9f, 0.9f, 50.0f, 0.0f, 0x8400},
        {0.1f, 0.1f, 0.0f, 50.0f, 0x400},     // both at most 0.8: never bit 15
    };
    for (const Case &c : cases) {
        SetUp();
        wheels_driven(c.front_share, c.rear_share, c.driven, c.speed);
        t2r_car_draw_pose(kCar, 1.0f);
        EXPECT_EQ(look(), c.bits) << c.front_share << " " << c.rear_share << " " << c.driven << " " << c.speed;
    }
    // Braking, the car's own look flags and its look value.
    SetUp();
    t2_set(kCar, T2CAR_REAR_BRAKE, 0.25f);
    t2_set(kCar, T2CAR_LOOK_FLAGS, 0x00061800);
    t2_set(kCar, T2CAR_LOOK_VALUE, -7);
    t2r_car_draw_pose(kCar, 1.0f);
    EXPECT_EQ(look(), 0x00061800u | 0x200u);
    EXPECT_EQ(t2_get(kBody, T2OBJREC_LOOK_VALUE), -7);
}

}  // namespace
