// The car against the obstacles, on a car and obstacle rows written by
// hand.  The plain car stands at (1000, 50, 2000) with a track width of
// 1000 and a wheelbase of 2000: going straight its reach is 1000.
#include <cmath>

#include "physics_fixture.h"
#include "sequel/race/obstacles.h"

namespace {

struct ObstacleTest : T2PhysicsTest {
    void SetUp() override {
        T2PhysicsTest::SetUp();
        t2_wr_i32(T2_OBSTACLE_COUNT_ADDR, 0);
    }
    // Obstacle i at (x, height, z); the count grows to take it in.
    GuestAddr obstacle(int i, float x, float height, float z) {
        GuestAddr o = t2_obstacle(i);
        put3f(o, x, height, z);
        if (t2_rd_i32(T2_OBSTACLE_COUNT_ADDR) <= i) t2_wr_i32(T2_OBSTACLE_COUNT_ADDR, i + 1);
        return o;
    }
    bool flying(GuestAddr o) { return t2_get(o, T2OBST_FLYING) != 0; }
    int32_t hits() { return t2_get(kCar, T2CAR_OBSTACLES_HIT); }
    // The car moved from (px, pz) to (cx, cz) in this step.
    void moved(int px, int pz, int cx, int cz) {
        put3i(kPrev, px, 50, pz);
        put3i(kCur, cx, 50, cz);
    }
};

TEST_F(ObstacleTest, AStillCarKnocksWhatIsWithinItsReach) {
    GuestAddr near = obstacle(0, 1500.0f, 50.0f, 2300.0f);  // 583 away
    GuestAddr far = obstacle(1, 1000.0f, 50.0f, 3001.0f);   // 1001 away
    put3f(near + T2OBST_VELOCITY.off, 9.0f, 9.0f, 9.0f);
    t2r_car_obstacles(kCar);
    EXPECT_TRUE(flying(near));
    EXPECT_EQ(t2_get(near, T2OBST_HIT_BEFORE), 1);
    // Its velocity is scaled by the car's speed: 0.
    for (int a = 0; a < 3; a++) EXPECT_EQ(f32(near + T2OBST_VELOCITY.off + 4 * a), 0.0f) << a;
    EXPECT_FALSE(flying(far));
    EXPECT_EQ(hits(), 1);
    // Hit again: knocked again, but counted once.
    t2r_car_obstacles(kCar);
    EXPECT_EQ(hits(), 1);
    // A car that hits an obstacle another car hit first does not count it.
    t2_set(near, T2OBST_FLYING, 0);
    t2_set(kCar, T2CAR_OBSTACLES_HIT, 0);
    t2r_car_obstacles(kCar);
    EXPECT_TRUE(flying(near));
    EXPECT_EQ(hits(), 0);
}

TEST_F(ObstacleTest, OnlyWithin200UnitsOfTheCarsHeight) {
    struct Case {
        float height;
        bool hit;
    };
    for (Case c : {Case{250.0f, false}, Case{249.5f, true}, Case{-150.0f, false}, Case{-149.5f, true}}) {
        SetUp();
        GuestAddr o = obstacle(0, 1000.0f, c.height, 2000.0f);
        t2r_car_obstacles(kCar);
        EXPECT_EQ(flying(o), c.hit) << c.height;
    }
}

TEST_F(ObstacleTest, TheSweptPathAndItsEnds) {
    // 1000 units along -z in the step: the path runs from (1000, 1000) to
    // (1000, 0), half a wheelbase ahead of the car's two positions.
    struct Case {
        const char *what;
        float x, z;
        bool hit;
    };
    const Case cases[] = {
        {"beside the path's far end", 1100.0f, -50.0f, false},   // t = 1.05
        {"beside the path's near end", 1100.0f, 1050.0f, false}, // t = -0.05
        {"just inside the far end", 1100.0f, 50.0f, true},
        {"just inside the near end", 1100.0f, 950.0f, true},
        {"at the car's old place", 1500.0f, 1500.0f, false},     // t = -0.5
        {"beside the middle, within reach", 1999.0f, 500.0f, true},
        {"beside the middle, out of reach", 2001.0f, 500.0f, false},
    };
    for (const Case &c : cases) {
        SetUp();
        moved(1000, 2000, 1000, 1000);
        GuestAddr o = obstacle(0, c.x, 50.0f, c.z);
        t2r_car_obstacles(kCar);
        EXPECT_EQ(flying(o), c.hit) << c.what;
    }
}

TEST_F(ObstacleTest, ReachGrowsToTheWheelbaseSlidingSideways) {
    for (float slip : {0.0f, 1.5707964f, -1.5707964f}) {
        SetUp();
        t2_set(kCar, T2CAR_SLIP, slip);
        GuestAddr o = obstacle(0, 2500.0f, 50.0f, 2000.0f);  // 1500 away
        t2r_car_obstacles(kCar);
        EXPECT_EQ(flying(o), slip != 0.0f) << slip;
    }
}

TEST_F(ObstacleTest, AKnockedObstacleFliesAlongTheCarsMotion) {
    t2_set(kCur, T2STATE_SPEED, 20.0f);
    t2_set(kCur, T2STATE_DIRECTION, 0.3f);
    t2_set(kCur, T2STATE_CLIMB, 0.1f);
    // trunc(1003 + 2006) AND 15 = 1: turned by (1 - 7) x 0.03141593.
    GuestAddr o = obstacle(0, 1003.0f, 50.0f, 2006.0f);
    t2r_car_obstacles(kCar);
    const double g = -6 * 0.03141593 + (double)0.3f, k = 20.0 * 1.4 * 111.0;
    EXPECT_EQ(f32(o + T2OBST_VELOCITY.off), (float)(std::sin(g) * k));
    EXPECT_EQ(f32(o + T2OBST_VELOCITY.off + 4), (float)(std::sin(0.2617994 + (double)0.1f) * k));
    EXPECT_EQ(f32(o + T2OBST_VELOCITY.off + 8), (float)(-std::cos(g) * k));
}

TEST_F(ObstacleTest, InTimeAttackOnlyThePlayersCar) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_TIME_ATTACK);
    GuestAddr o = obstacle(0, 1000.0f, 50.0f, 2000.0f);
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 1);
    t2r_car_obstacles(kCar);  // the ghost
    EXPECT_FALSE(flying(o));
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 0);
    t2r_car_obstacles(kCar);
    EXPECT_TRUE(flying(o));
}

TEST_F(ObstacleTest, TheCountGoesNoFurtherThanTheTable) {
    // Row 64 lies past the table's 64 rows (in front of the sparks).
    GuestAddr last = obstacle(63, 1000.0f, 50.0f, 2000.0f);
    GuestAddr past = obstacle(64, 1000.0f, 50.0f, 2000.0f);
    ASSERT_EQ(t2_rd_i32(T2_OBSTACLE_COUNT_ADDR), 65);
    t2r_car_obstacles(kCar);
    EXPECT_TRUE(flying(last));
    EXPECT_FALSE(flying(past));
    t2_set(last, T2OBST_FLYING, 0);
    t2_wr_i32(T2_OBSTACLE_COUNT_ADDR, -5);
    t2r_car_obstacles(kCar);
    EXPECT_FALSE(flying(last));
}

}  // namespace
