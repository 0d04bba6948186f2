// A car against the track's edges: off-track corners, the push across the
// nearest wall, the plausibility test, sparks, the wall-follow turn, the
// impact's side and strength, and its sound.
#include "car_fixture.h"
#include "sequel/race/edges.h"

namespace {

// The track is x >= 0 (z -3000..3000); a wall along z whose direction is
// pi makes the push exact: the wall's frame is the world's own (angle 0),
// so an off-track corner at x goes to x = wall x + 2.
constexpr float kWallPi = 3.14159274f;

struct EdgesTest : T2CarTest {
    GuestAddr c = car(0), s = state(0);
    void SetUp() override {
        T2CarTest::SetUp();
        ground(0, -3000, 6000, 3000);
        t2_set(c, T2CAR_TOP_SPEED, 150.0);
        t2_set(c, T2CAR_STEER_LOCK, 0.5);
    }
    // The car's four corners at x = left (corners 0, 1) and right (2, 3),
    // z = -300 at the front, +300 at the rear; its position between them.
    void place(float left, float right, double heading, double speed = 21.0) {
        put3(corner(0, 0), left, 0, -300);
        put3(corner(0, 1), left, 0, 300);
        put3(corner(0, 2), right, 0, -300);
        put3(corner(0, 3), right, 0, 300);
        t2_set(s, T2STATE_X, f2i((left + right) / 2));
        t2_set(s, T2STATE_Z, 0);
        t2_set(s, T2STATE_HEADING, heading);
        t2_set(s, T2STATE_SPEED, speed);
    }
    GuestAddr edge(int k) { return t2_car_edge_corner(c, k); }
    int32_t at_wall() { return t2_get(c + T2CAR_EDGE_CAR.off, T2EDGE_AT_WALL); }
    float side_damage(int side) { return (float)t2_get(c, T2CAR_SIDE_DAMAGE, side); }
    // Rows of the second spark set that a burst started.
    int sparks() {
        int n = 0;
        while (n < T2_SPARKS_PER_SET && t2_get(t2_spark(T2_SPARKS_PER_SET + n), T2SPARK_LIFE) == 2.0) n++;
        return n;
    }
};

TEST_F(EdgesTest, AllCornersOnTheTrackOnlyClearTheWallWord) {
    wall(kWallPi, 0, 0);
    place(500, 900, 0.0);
    t2_set(c + T2CAR_EDGE_CAR.off, T2EDGE_AT_WALL, 1);
    t2_set(edge(1), T2EDGE_PUSH_X, 77);
    t2r_car_track_edges(c);
    EXPECT_EQ(at_wall(), 0);
    EXPECT_EQ(t2_get(s, T2STATE_X), 700);
    for (int k = 0; k < 4; k++) EXPECT_EQ(t2_get(edge(k), T2EDGE_OFF_TRACK), 0) << k;
    EXPECT_EQ(t2_get(edge(1), T2EDGE_PUSH_X), 77) << "the pushes are left as they were";
    EXPECT_EQ(t2_get(c, T2CAR_IMPACT_TIMER), 0.0);
    EXPECT_EQ(sparks(), 0);
}

TEST_F(EdgesTest, OffTrackCornersArePushedTwoInsideAndTiesGoToTheLaterCorner) {
    wall(kWallPi, 0, 0);
    place(-100, 300, 0.0);  // parallel to the wall: no impact
    t2_set(s, T2STATE_DIRECTION, 3 * T2_PI_2);  // moving into the wall
    const float vs[4] = {1, 2, 3, 6};
    for (int k = 0; k < 4; k++) t2_set(wheel(0, k), T2WHEEL_VERTICAL_SPEED, vs[k]);
    t2r_car_track_edges(c);

    for (int k = 0; k < 4; k++) {
        bool off = k < 2;
        EXPECT_EQ(t2_get(edge(k), T2EDGE_OFF_TRACK), off ? 1 : 0) << k;
        EXPECT_EQ(t2_get(edge(k), T2EDGE_PUSH_X), off ? 102 : 0) << k;  // -100 to +2
        EXPECT_EQ(t2_get(edge(k), T2EDGE_PUSH_Z), 0) << k;
        EXPECT_EQ(t2_get(edge(k), T2EDGE_WALL_DIRECTION), 0.0) << k;
    }
    EXPECT_EQ(t2_get(c + T2CAR_EDGE_CAR.off, T2EDGE_PUSH_X), 102);
    EXPECT_EQ(t2_get(s, T2STATE_X), 100 + 102);
    EXPECT_EQ(t2_get(s, T2STATE_Z), 0);
    // Both left corners push alike; the sparks fly from the later one.
    ASSERT_EQ(sparks(), 10);  // trunc(21 / 2)
    auto p = get3(t2_spark(T2_SPARKS_PER_SET));
    EXPECT_EQ(p[0], -100.0f);
    EXPECT_EQ(p[1], 100.0f);
    EXPECT_EQ(p[2], 300.0f);
    // Parallel lines: a turn along the wall, no impact.
    EXPECT_EQ(t2_get(c, T2CAR_TURN_TARGET), 0.0);
    EXPECT_EQ(t2_get(c, T2CAR_TURN_DIRECTION), 1);
    for (int side = 0; side < 4; side++) EXPECT_EQ(side_damage(side), 0.0f) << side;
    // The push opposes the motion: the car stays at the wall, its wheels
    // share one vertical speed.
    EXPECT_EQ(at_wall(), 1);
    for (int k = 0; k < 4; k++) EXPECT_EQ(t2_get(wheel(0, k), T2WHEEL_VERTICAL_SPEED), 3.0) << k;
    EXPECT_FLOAT_EQ((float)t2_get(c, T2CAR_IMPACT_TIMER), 1.0f);
    EXPECT_FLOAT_EQ((float)t2_get(c, T2CAR_WALL_CAP), 0.3f);
}

TEST_F(EdgesTest, APushTowardTheWallFromAnOnTrackCornerIsNotMade) {
    // The wall's point lies on the track's side of the corner that is still
    // on it: pushing the car along +x would carry it toward that point.
    wall(kWallPi, 600, 0);
    place(-100, 300, 0.0);
    t2r_car_track_edges(c);
    EXPECT_EQ(t2_get(edge(0), T2EDGE_PUSH_X), 702);
    EXPECT_EQ(at_wall(), 0);
    EXPECT_EQ(t2_get(s, T2STATE_X), 100);
    EXPECT_EQ(t2_get(c, T2CAR_IMPACT_TIMER), 0.0);
    EXPECT_EQ(sparks(), 0);
}

TEST_F(EdgesTest, AllFourOffTrackTakeTheLargestPushUntested) {
    wall(kWallPi, 600, 0);
    place(-500, -100, 0.0);
    t2r_car_track_edges(c);
    EXPECT_EQ(t2_get(edge(1), T2EDGE_PUSH_X), 1102);
    EXPECT_EQ(t2_get(edge(3), T2EDGE_PUSH_X), 702);
    EXPECT_EQ(t2_get(s, T2STATE_X), -300 + 1102);
    EXPECT_EQ(get3(t2_spark(T2_SPARKS_PER_SET))[2], 300.0f) << "corner 1, the later of the two largest";
}

TEST_F(EdgesTest, NoWallKeepsTheCornersEarlierPush) {
    place(-100, 300, 0.0);
    t2_set(edge(0), T2EDGE_PUSH_X, 40);
    t2_set(edge(0), T2EDGE_PUSH_Z, -30);
    t2_set(edge(2), T2EDGE_PUSH_X, 55);
    t2r_car_track_edges(c);
    EXPECT_EQ(t2_get(edge(0), T2EDGE_PUSH_X), 40);
    EXPECT_EQ(t2_get(edge(1), T2EDGE_PUSH_X), 0);
    EXPECT_EQ(t2_get(edge(2), T2EDGE_PUSH_X), 0) << "an on-track corner's push is cleared";
    EXPECT_EQ(t2_get(s, T2STATE_X), 100 + 40);
    EXPECT_EQ(t2_get(s, T2STATE_Z), -30);
}

// A blow from straight behind (the car faces +x, away from the wall) at
// corner 1's velocity: side 3 with its offset near 0, and the impact sound
// by the strength across the wall.
TEST_F(EdgesTest, ImpactSideStrengthAndSound) {
    for (int n : {12, 13, 14}) sample_loaded(n);
    sw("GV_SNDLOG", "1");
    struct Case {
        float vx;
        uint32_t mode;
        int watched;
        const char *sound;
    } cases[] = {
        {-500.0f, T2MODE_SINGLE, 0, ""},
        {-500.001f, T2MODE_SINGLE, 0, "sound: slot 4 starts sample 0xc rate 0 volume 0\n"},
        {-4000.5f, T2MODE_SINGLE, 0, "sound: slot 4 starts sample 0xd rate 0 volume 0\n"},
        {-10001.0f, T2MODE_SINGLE, 0, "sound: slot 4 starts sample 0xe rate 0 volume 0\n"},
        {-10001.0f, T2MODE_SINGLE, 1, ""},   // not the watched car
        {-10001.0f, T2MODE_ATTRACT, 0, ""},  // the attract race: no sound, no damage
    };
    const double heading = (double)(float)(T2_PI_2 - 0.01);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.vx);
        wall(kWallPi, 0, 0);
        place(-100, 300, heading);
        for (int side = 0; side < 4; side++) t2_set(c, T2CAR_SIDE_DAMAGE, side, 0.0);
        t2_set(c, T2CAR_TURN_DIRECTION, 0);
        put3(t2_state_corner_velocity(s, 1), k.vx, 0, 0);
        t2_set(s, T2STATE_DIRECTION, T2_PI_2);  // moving away from the wall
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, k.mode);
        t2_wr_i32(T2_WATCHED_CAR_ADDR, k.watched);
        Printed p = printed([&] { t2r_car_track_edges(c); });
        EXPECT_EQ(p.out, k.sound);
        // The wall lies behind the car's line: no turn along it.
        EXPECT_EQ(t2_get(c, T2CAR_TURN_DIRECTION), 0);
        // The push points along the motion: not held at the wall.
        EXPECT_EQ(at_wall(), 0);
        // a = wrap(pi/2 + pi - heading) = -pi + 0.01: side 3, offset 0.01 / (pi/4).
        float offset = (float)((T2_PI - std::fabs(T2_PI_2 + T2_PI - heading - T2_2PI)) / (T2_PI / 4));
        EXPECT_NEAR(offset, 0.01 / (3.14159265 / 4), 1e-6);
        float strength = std::fabs(k.vx);
        float want = k.mode == T2MODE_ATTRACT ? 0.0f : (float)(0.0 + strength * (1.0 - offset) / 20000);
        EXPECT_FLOAT_EQ(side_damage(3), want);
        for (int side = 0; side < 3; side++) EXPECT_EQ(side_damage(side), 0.0f) << side;
        sc->wall_count = 0;
    }
}

TEST_F(EdgesTest, ASlidingCarGlancesOff) {
    sample_loaded(14);
    sw("GV_SNDLOG", "1");
    wall(kWallPi, 0, 0);
    place(-100, 300, (double)(float)(T2_PI_2 - 0.01), 100.0);
    t2_set(c, T2CAR_SLIP, 1.0);  // 1.0 x 100 / 150 >= 0.62831855
    put3(t2_state_corner_velocity(s, 1), -20000, 0, 0);
    Printed p = printed([&] { t2r_car_track_edges(c); });
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(sparks(), 30);
    EXPECT_EQ(t2_get(c, T2CAR_TURN_DIRECTION), 0);
    for (int side = 0; side < 4; side++) EXPECT_EQ(side_damage(side), 0.0f) << side;
    EXPECT_FLOAT_EQ((float)t2_get(c, T2CAR_IMPACT_TIMER), 1.0f);
}

TEST_F(EdgesTest, AComputerCarHeadingIntoTheWallTurnsAlongIt) {
    wall(kWallPi, 0, 0);
    // Facing -x, a little toward +z: the wall line lies ahead.  The wall's
    // direction turns round to face the car's way (-pi); the wall runs
    // across the track's direction (0), so the car follows it the other way.
    const double heading = (double)(float)(3 * T2_PI_2 - 0.3);
    place(-100, 300, heading, 10.0);
    t2r_car_track_edges(c);
    EXPECT_EQ((float)t2_get(c + T2CAR_EDGE_CAR.off, T2EDGE_WALL_DIRECTION), -3.14159274f);
    EXPECT_EQ(t2_get(c, T2CAR_TURN_DIRECTION), 1);
    EXPECT_FLOAT_EQ((float)t2_get(c, T2CAR_TURN_TARGET), (float)(3.14159274 * 0.06));
}

}  // namespace
