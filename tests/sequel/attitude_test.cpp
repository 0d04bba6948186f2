// The wheels' vertical step and the body's attitude of a car.
#include "car_fixture.h"
#include "sequel/race/attitude.h"
#include "sequel/race/geometry.h"

namespace {

// Checks a car's step in two parts: t2r_wheels_vertical, which moves the four wheels up and down,
// and t2r_car_attitude, which turns their target lengths into the body's pitch and roll and also
// settles heading and corner velocities. A test puts the wheels into a known rest position,
// changes a few fields, runs one step and compares with values worked by hand. The present state s
// and the state a step ago p feed the step together, so a difference between them counts as
// motion. A loop over cases has to restore what the previous call changed before it runs the next
// one.
struct AttitudeTest : T2CarTest {
    GuestAddr c = car(0), s = state(0), p = t2_car_prev_state(car(0));
    void SetUp() override {
        T2CarTest::SetUp();
        t2_set(c, T2CAR_TOP_SPEED, 100.0);
        t2_set(c, T2CAR_TRACK_WIDTH, 460);
        t2_set(c, T2CAR_WHEELBASE, 680);
        // Surface kind 1: bump class 1 (mask 15); kind 2: a class the mask
        // table does not have.
        t2_set(t2_surface_row(1), T2SURF_BUMP_CLASS, 1);
        t2_set(t2_surface_row(2), T2SURF_BUMP_CLASS, 7);
        for (int k = 0; k < 4; k++) rest_wheel(k);
    }
    // A wheel at rest on ground of height 0: rest length 100, travel 50,
    // spring rate entry 0, corner height 100, found now and a step ago.
    void rest_wheel(int k, int surface = 0, int corner_x = 12) {
        GuestAddr w = wheel(0, k);
        t2_set(w, T2WHEEL_REST_LENGTH, 100);
        t2_set(w, T2WHEEL_TRAVEL, 50);
        t2_set(w, T2WHEEL_SUSPENSION, 100);
        t2_set(w, T2WHEEL_TARGET_LENGTH, 100);
        t2_set(w, T2WHEEL_SPRING_RATE, 0);
        t2_set(w, T2WHEEL_CORNER_HEIGHT, 100);
        t2_set(w, T2WHEEL_GROUND_HEIGHT, 0);
        t2_set(w, T2WHEEL_GROUND_FOUND, 1);
        t2_set(w, T2WHEEL_SURFACE, surface);
        t2_set(w, T2WHEEL_CORNER_X, corner_x);
        t2_set(w, T2WHEEL_CORNER_Z, 0);
        t2_set(w, T2WHEEL_VERTICAL_SPEED, 0);
        // The corner's height is held twice, as a whole number in the wheel and as a float here,
        // and the two must agree at the start.
        t2_wr_f32(corner(0, k) + 4, 100);
        // Ground found a step ago as well; with 0 here the step gives the wheel a vertical speed
        // of 0, as the "back on the ground" case shows.
        t2_set(t2_state_wheel(p, k), T2WHEEL_GROUND_FOUND, 1);
    }
    double vs(int k) { return t2_get(wheel(0, k), T2WHEEL_VERTICAL_SPEED); }
    int32_t height(int k) { return t2_get(wheel(0, k), T2WHEEL_CORNER_HEIGHT); }
    int32_t drop(int k) { return t2_get(wheel(0, k), T2WHEEL_DROP); }
};

// One wheel's step at full speed over a bumpy corner (x + z = 12 or 14):
// the bump's share that the suspension setting does not swallow lifts the
// ground the wheel feels.  Worked by hand: the fall of one step takes the
// corner from 100 to 97; the spring (entry 0: 0.5) takes the suspension
// halfway back to its rest length.
TEST_F(AttitudeTest, BumpsBySurfaceAndSuspensionSetting) {
    // Fourth row, traced: the corner falls to 97, the lift of 5 leaves 97 - 5 = 92 of suspension,
    // the spring brings that halfway to 100, which is 96, and the corner ends at 96 + 5 = 101. The
    // drop takes half of its share of the bump, without the fraction: 12 gives 6, and 7 gives 3.
    struct Case {
        int surface, corner_x;
        float setting, top;
        int32_t height, drop;
        float suspension;
        int32_t car_height;
    } cases[] = {
        {0, 12, 0, 100, 98, 2, 98.5f, 0},   // class 0: smooth
        {1, 12, 0, 100, 98, 8, 98.5f, 0},   // the whole bump of 12 in the wheel's drop: 6 + (100 - 98)
        {1, 14, 0, 100, 98, -5, 98.5f, 0},  // bit 1 of x + z turns the bump down: -7 + 2
        {1, 12, 4, 100, 101, 2, 96.0f, 5},  // 60 % of 12 (7) in the drop, 5 lift the ground: 3 + (100 - 101)
        {1, 12, 4, 0, 98, 2, 98.5f, 0},     // no top speed: no share of the bump, not a NaN
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.surface << " " << k.corner_x << " " << k.setting);
        for (int w = 0; w < 4; w++) rest_wheel(w, k.surface, k.corner_x);
        // Equal to the top speed of 100 in the first four rows, so the bump counts in full there.
        t2_set(s, T2STATE_SPEED, 100.0);
        t2_set(c, T2CAR_SUSPENSION, k.setting);
        t2_set(c, T2CAR_TOP_SPEED, k.top);
        t2r_wheels_vertical(c);
        for (int w = 0; w < 4; w++) {
            EXPECT_EQ(height(w), k.height) << w;
            EXPECT_EQ(drop(w), k.drop) << w;
            EXPECT_EQ((float)t2_get(wheel(0, w), T2WHEEL_SUSPENSION), k.suspension) << w;
            EXPECT_EQ(t2_get(wheel(0, w), T2WHEEL_ON_GROUND), 1) << w;
            EXPECT_EQ(t2_get(wheel(0, w), T2WHEEL_GROUND_HEIGHT), 0) << "the lift lasts one wheel's step";
            EXPECT_EQ((float)t2_rd_f32(corner(0, w) + 4), (float)k.height) << w;
            // The speed follows from the change in height, not from the fall: 98 gives about -100
            // and 101 about +50. The step time is a float, so the divisor is 0.02f widened to
            // double.
            EXPECT_FLOAT_EQ((float)vs(w), (float)((k.height - 100) / (double)0.02f)) << w;
        }
        EXPECT_EQ(t2_get(s, T2STATE_SUSPENSION), f2i(k.suspension));
        EXPECT_EQ(t2_get(s, T2STATE_HEIGHT), k.car_height);
        EXPECT_EQ(t2_get(s, T2STATE_CONTACT), 1.0);
        EXPECT_EQ(t2_get(s, T2STATE_GROUND), 0);
    }
}

TEST_F(AttitudeTest, ASurfaceOutsideItsTablesIsSmoothAndNotedOnce) {
    // The order matters: kind 99 comes first and uses up the one note, so -1 and 2 must stay
    // silent although they are different kinds.
    for (int surface : {99, -1, 2}) {
        for (int w = 0; w < 4; w++) rest_wheel(w, surface, 12);
        t2_set(s, T2STATE_SPEED, 100.0);
        Printed out = printed([&] { t2r_wheels_vertical(c); });
        if (surface == 99)
            EXPECT_EQ(out.err, "tarvok 2: surface kind 99 is not in the surface table; the ground there is smooth\n");
        else
            EXPECT_EQ(out.err, "") << surface;
        // The same 98 and 2 as the class 0 row of the bump test, at full speed, where a bump would
        // show.
        EXPECT_EQ(height(0), 98) << surface;
        EXPECT_EQ(drop(0), 2) << surface;
    }
    // Allows the note again, so that kind 2, silent in the loop, can now show its own message.
    t2r_attitude_reset_run();
    rest_wheel(0, 2, 12);
    Printed out = printed([&] { t2r_wheels_vertical(c); });
    EXPECT_EQ(out.err,
              "tarvok 2: surface kind 2 has bump class 7, which the bump table does not have; the ground there is "
              "smooth\n");
}

// Wheel 0 alone gets a varied ground flag from a step ago; wheels 1 to 3 are the comparison. From
// 300 one step falls to 297, about -150 in speed. At a wall the speed is instead the start speed
// plus the fall, -10 - 0.02 x 5886 = -127.72, and not the change in height.
TEST_F(AttitudeTest, VerticalSpeedAfterTheStep) {
    struct Case {
        const char *what;
        double dt;
        float start_speed;
        uint8_t flags;
        int at_wall;
        int32_t corner_height;  // 300: in the air
        int prev_found0;
        double want0, want1;
    } cases[] = {
        {"no step time", 0.0, -300, 0, 0, 100, 1, 0.0, 0.0},
        {"in the air", 0.02, 0, 0, 0, 300, 1, (297 - 300) / (double)0.02f, (297 - 300) / (double)0.02f},
        {"back on the ground", 0.02, 0, 0, 0, 300, 0, 0.0, (297 - 300) / (double)0.02f},
        {"collided, rising", 0.02, 500, T2CAR_FLAG_COLLIDED, 0, 300, 1, 0.0, 0.0},
        {"at a wall, falling", 0.02, -10, 0, 1, 300, 1, (double)(float)(-10 - (double)0.02f * 5886),
         (double)(float)(-10 - (double)0.02f * 5886)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        step(k.dt);
        for (int w = 0; w < 4; w++) {
            rest_wheel(w);
            // These two, and the ground flag of wheel 0 below, must come after rest_wheel, which
            // sets them to 100, 0 and 1.
            t2_set(wheel(0, w), T2WHEEL_CORNER_HEIGHT, k.corner_height);
            t2_set(wheel(0, w), T2WHEEL_VERTICAL_SPEED, k.start_speed);
        }
        t2_set(t2_state_wheel(p, 0), T2WHEEL_GROUND_FOUND, k.prev_found0);
        t2_set(c, T2CAR_FLAGS, k.flags);
        t2_set(c + T2CAR_EDGE_CAR.off, T2EDGE_AT_WALL, k.at_wall);
        t2r_wheels_vertical(c);
        EXPECT_FLOAT_EQ((float)vs(0), (float)k.want0);
        for (int w = 1; w < 4; w++) EXPECT_FLOAT_EQ((float)vs(w), (float)k.want1) << w;
        // Ground is found at 0, but a corner near 300 is far beyond the longest suspension, 100 +
        // 50 = 150, so the wheel does not touch it.
        if (k.corner_height == 300) {
            EXPECT_EQ(t2_get(wheel(0, 1), T2WHEEL_ON_GROUND), 0);
        }
    }
}

// The step compares the contact of a step ago with the present one. The wheels at rest give full
// contact now, so a landing needs exactly 0 before; 0.25 means that the car had not fully left the
// ground. Car 0 is stepped, so watching car 1 silences it, as does the attract mode.
TEST_F(AttitudeTest, LandingSoundOnlyForTheWatchedCarLeavingTheAir) {
    sample_loaded(18);
    sw("GV_SNDLOG", "1");
    // Sample 18 appears in the log as hexadecimal 0x12.
    const std::string line = "sound: slot 4 starts sample 0x12 rate 0 volume 0\n";
    struct Case {
        float prev_contact;
        int watched;
        uint32_t mode;
        bool sound;
    } cases[] = {
        {0.0f, 0, T2MODE_SINGLE, true},   {-0.0f, 0, T2MODE_SINGLE, true}, {0.25f, 0, T2MODE_SINGLE, false},
        {0.0f, 1, T2MODE_SINGLE, false},  {0.0f, 0, T2MODE_ATTRACT, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.prev_contact << " " << k.watched << " " << k.mode);
        for (int w = 0; w < 4; w++) rest_wheel(w);
        t2_set(p, T2STATE_CONTACT, k.prev_contact);
        t2_wr_i32(T2_WATCHED_CAR_ADDR, k.watched);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, k.mode);
        Printed out = printed([&] { t2r_wheels_vertical(c); });
        EXPECT_EQ(out.out, k.sound ? line : "");
    }
}

// The attitude step on a car standing still on flat ground: the wheels
// settle as in the bump test (each corner 98, suspension 98.5), the car's
// height stays 0, so the kinematics see no motion.
struct BodyTest : AttitudeTest {
    void SetUp() override {
        AttitudeTest::SetUp();
        t2r_car_corners(c);
        // Written after t2r_car_corners and before the copy, so that both states hold corners at
        // 100 and the step sees no movement between them.
        for (int k = 0; k < 4; k++) t2_wr_f32(corner(0, k) + 4, 100);
        t2_guest_copy(p, s, T2_CAR_STATE_SIZE);
    }
    float pitch() { return (float)t2_get(c, T2CAR_BODY_PITCH); }
    float roll() { return (float)t2_get(c, T2CAR_BODY_ROLL); }
    // Order of the wheels: 0 and 2 are the front ones, 1 and 3 the rear ones; 0 and 1 share one
    // side, 2 and 3 the other. Pitch uses front minus rear, roll one side minus the other.
    void targets(float a0, float a1, float a2, float a3) {
        const float t[4] = {a0, a1, a2, a3};
        for (int k = 0; k < 4; k++) t2_set(wheel(0, k), T2WHEEL_TARGET_LENGTH, t[k]);
    }
};

TEST_F(BodyTest, CollidedOrAtAWallLevelsTheBodyAtOnce) {
    // Pass 0 sets only the collided flag and pass 1 only the wall, so each must level the body by
    // itself. The result is exactly 0, with no easing from 0.3 and -0.2.
    for (int which = 0; which < 2; which++) {
        t2_set(c, T2CAR_BODY_PITCH, 0.3);
        t2_set(c, T2CAR_BODY_ROLL, -0.2);
        t2_set(c, T2CAR_FLAGS, which == 0 ? T2CAR_FLAG_COLLIDED : 0);
        t2_set(c + T2CAR_EDGE_CAR.off, T2EDGE_AT_WALL, which);
        t2r_car_attitude(c);
        EXPECT_EQ(pitch(), 0.0f) << which;
        EXPECT_EQ(roll(), 0.0f) << which;
    }
}

TEST_F(BodyTest, ALoadFactorOfExactlyOneKeepsTheStaleTarget) {
    // The speed is 0 in both states, so the load factor is exactly 1 and the step leaves these
    // targets as they are.
    targets(120, 90, 170, 80);  // wheel 2's lies beyond its travel: 150 is used, 170 stays
    t2_set(c, T2CAR_IMPACT_TIMER, 0.5);  // rate trunc(0.5 x 68 + 30) = 64
    t2r_car_attitude(c);
    EXPECT_EQ(t2_get(s, T2STATE_SPEED), 0.0);
    EXPECT_EQ((float)t2_get(wheel(0, 2), T2WHEEL_TARGET_LENGTH), 170.0f);
    EXPECT_EQ((float)t2_get(wheel(0, 0), T2WHEEL_TARGET_LENGTH), 120.0f);
    // Front minus rear is 30 + 70 = 100, half of it over the wheelbase is 50 / 680, and the pitch
    // target is about 0.147. For roll, -30 + 10 = -20 gives -10 / 460 and about -0.043.
    float pitch_target = (float)(2 * std::atan(((120.0 - 90.0) + (150.0 - 80.0)) * 0.5 / 680));
    float roll_target = (float)(2 * std::atan(((120.0 - 150.0) + (90.0 - 80.0)) * 0.5 / 460));
    // rate(64) is the share of the distance to the target that remains after the step; the 0.0 is
    // the pitch before it.
    EXPECT_FLOAT_EQ(pitch(), (float)(pitch_target + rate(64) * (0.0 - pitch_target)));
    EXPECT_FLOAT_EQ(roll(), (float)(roll_target + rate(64) * (0.0 - roll_target)));
}

TEST_F(BodyTest, BrakingLoadsTheFront) {
    t2_set(p, T2STATE_SPEED, 50.0);  // 50 a step ago, standing now
    t2_set(c, T2CAR_BODY_ROLL, 0.2);
    t2r_car_attitude(c);
    // O = 50 x (0.12 / 50) / 0.02 = 6: factors -5 at the front, 7 at the rear.
    const double o = 50.0 * (0.12 / 50.0) / (double)0.02f;
    // Targets rest -/+ |1 - factor| / 0.6 x travel.
    EXPECT_FLOAT_EQ((float)t2_get(wheel(0, 0), T2WHEEL_TARGET_LENGTH), (float)(100 - o / 0.6 * 50));
    EXPECT_FLOAT_EQ((float)t2_get(wheel(0, 1), T2WHEEL_TARGET_LENGTH), (float)(100 + o / 0.6 * 50));
    // Clamped to rest -/+ travel: 50 at the front, 150 at the rear.
    float pitch_target = (float)(2 * std::atan(((50.0 - 150.0) + (50.0 - 150.0)) * 0.5 / 680));
    // With no impact timer the rate is the bare 30. The body starts level, so it covers 1 -
    // rate(30) of the way, while the roll, whose target is 0, keeps rate(30) of its 0.2.
    EXPECT_FLOAT_EQ(pitch(), (float)(pitch_target * (1 - rate(30))));
    EXPECT_FLOAT_EQ(roll(), (float)(0.2f * rate(30)));
}

TEST_F(BodyTest, NoStepTimeNoTravelNoWheelbaseStayFinite) {
    step(0.0);
    t2_set(c, T2CAR_WHEELBASE, 0);
    t2_set(c, T2CAR_TRACK_WIDTH, 0);
    // Without travel the targets clamp to the rest length 100, so the differences are 0 and, over
    // a wheelbase or track width of 0, the quotient would be 0 / 0. The expected angle target is
    // 0, and the pitch of 0.4 just eases towards it.
    for (int k = 0; k < 4; k++) t2_set(wheel(0, k), T2WHEEL_TRAVEL, 0.0);
    t2_set(p, T2STATE_SPEED, 50.0);
    targets(130, 70, 90, 110);
    t2_set(c, T2CAR_BODY_PITCH, 0.4);
    t2r_car_attitude(c);
    EXPECT_FLOAT_EQ(pitch(), (float)(0.4f * rate(30)));
    EXPECT_EQ(roll(), 0.0f);
    for (int k = 0; k < 4; k++) {
        EXPECT_TRUE(std::isfinite(t2_get(wheel(0, k), T2WHEEL_TARGET_LENGTH))) << k;
        EXPECT_EQ(vs(k), 0.0) << k;
    }
}

// The heading eases towards a point 0.1 beyond the target, 1.1 for a target of 1.0, since easing
// towards the target itself would only approach it. Once the heading is past the target, or the
// front wheels steer the other way, the direction becomes 0 and the heading stays at 0.5.
TEST_F(BodyTest, AWallFollowTurnSteersTheHeadingUntilItIsThere) {
    struct Case {
        float target, heading, steer;
        int32_t direction_after;
        float heading_after;
    } cases[] = {
        {1.0f, 0.5f, 0.0f, 1, (float)((0.5 - (double)1.1f) * rate(87) + (double)1.1f)},
        {0.2f, 0.5f, 0.0f, 0, 0.5f},   // past the target
        {1.0f, 0.5f, -0.1f, 0, 0.5f},  // the driver steers against it
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.target);
        t2_set(s, T2STATE_HEADING, k.heading);
        // The corners must follow the new heading and then be copied to the state a step ago, or
        // the change of heading between cases would count as motion.
        t2r_car_corners(c);
        t2_guest_copy(p, s, T2_CAR_STATE_SIZE);
        // Set again for each case, because a turn that ends clears it.
        t2_set(c, T2CAR_TURN_DIRECTION, 1);
        t2_set(c, T2CAR_TURN_TARGET, k.target);
        t2_set(wheel(0, 2), T2WHEEL_STEER, k.steer);
        t2r_car_attitude(c);
        EXPECT_EQ(t2_get(c, T2CAR_TURN_DIRECTION), k.direction_after);
        EXPECT_FLOAT_EQ((float)t2_get(s, T2STATE_HEADING), k.heading_after);
        if (k.direction_after != 0) {
            // A car swinging round moves as one piece.
            auto v0 = get3(t2_state_corner_velocity(s, 0));
            for (int w = 1; w < 4; w++) EXPECT_EQ(get3(t2_state_corner_velocity(s, w)), v0) << w;
        }
    }
}

// The factor moves by the step time of 0.02, up at heading 0.5 and down at heading 3.0, and stops
// at 1 and -1: 0.99 + 0.02 would be 1.01 and becomes 1.
TEST_F(BodyTest, ForwardFactorCountsTheTimeAlongTheTrack) {
    struct Case {
        float heading, before, after;
    } cases[] = {{0.5f, 0.5f, 0.52f}, {0.5f, 0.99f, 1.0f}, {3.0f, -0.99f, -1.0f}, {3.0f, 0.5f, 0.48f}};
    for (const Case &k : cases) {
        t2_set(s, T2STATE_HEADING, k.heading);
        t2r_car_corners(c);
        t2_guest_copy(p, s, T2_CAR_STATE_SIZE);
        t2_set(c, T2CAR_FORWARD, k.before);
        t2r_car_attitude(c);
        EXPECT_FLOAT_EQ((float)t2_get(c, T2CAR_FORWARD), k.after) << k.heading << " " << k.before;
    }
}

TEST_F(BodyTest, AlongAWallAFastCarKeepsOnlyItsMotionAlongIt) {
    // Moved (100, -200) in the step: about 100.6 km/h against a top speed
    // of 100.
    t2_set(s, T2STATE_X, 100);
    // Only the present state moves; the copy made in SetUp keeps the old position, and the
    // difference is the motion of this step.
    t2_set(s, T2STATE_Z, -200);
    t2_set(c + T2CAR_EDGE_CAR.off, T2EDGE_AT_WALL, 1);
    t2_set(c + T2CAR_EDGE_CAR.off, T2EDGE_WALL_DIRECTION, 0.3);
    t2r_car_attitude(c);
    const double speed = t2_get(s, T2STATE_SPEED);
    // Stops the test if the speed is wrong, because the factor f below is computed from it.
    ASSERT_NEAR(speed, std::sqrt(100.0 * 100 + 200.0 * 200) / 0.02 * 3600 / 400000, 0.01);
    // The angle is 0.3 plus two quarter turns, with the first sum rounded to float as in the
    // expected arithmetic.
    const double a = (double)(float)((double)0.3f + T2_PI_2) + T2_PI_2;
    const double sa = std::sin(a), ca = std::cos(a);
    const double f = 0.8 * (speed / 100 - 0.5) + 0.6;
    // The motion's part along the direction (sa, -ca), about -11031. Scaled by f, about 1.005, and
    // turned back into x and z, it gives roughly 3276 and -10591; the part across the wall is
    // gone.
    const double q = (100 / (double)0.02f) * sa - (-200 / (double)0.02f) * ca;
    for (int k = 0; k < 4; k++) {
        auto v = get3(t2_state_corner_velocity(s, k));
        EXPECT_NEAR(v[0], f * q * sa, 0.05) << k;
        EXPECT_EQ(v[1], 0.0f) << k;
        EXPECT_NEAR(v[2], -f * q * ca, 0.05) << k;
    }
    EXPECT_EQ(pitch(), 0.0f);
}

}  // namespace
