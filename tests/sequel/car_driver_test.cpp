// The driver: a player's steering by binding kind, the computer's
// look-ahead, corner slow-down, start blips, steering past and holding back,
// the steering lock and brake, the brake in the air and after the finish,
// and the front wheels' angle.
#include <gtest/gtest.h>

#include "drive_fixture.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

// One car at T = 10.3 of a straight path along +x (x = 10550), heading
// along it, in a single race that has started, 10 s in.
struct DriverTest : T2DriveTest {
    GuestAddr c = car(0);
    void SetUp() override {
        T2DriveTest::SetUp();
        line(60);
        race(1, T2MODE_SINGLE);
        make_car(0, false);
        put_car(0, 10550, 0);
        started(true);
        t2_wr_f32(T2_RACE_CLOCK_ADDR, 10.0f);
    }
    void put_car(int i, double x, double z, float progress = 10.0f) {
        at(i, x, z);
        GuestAddr ci = car(i);
        t2_set(ci, T2CAR_PROGRESS, progress);
        t2_set(ci, T2CAR_TRACK_HEADING, kHalfPi);
        t2_set(state(i), T2STATE_HEADING, kHalfPi);
        t2_set(state(i), T2STATE_DIRECTION, kHalfPi);
    }
    void speed(int i, float v) { t2_set(state(i), T2STATE_SPEED, v); }
    float demand() { return f(wheel(0, 2) + T2WHEEL_STEER.off); }
    static double r40() { return rate(40); }
};

// --- The player's steering ---

struct PlayerSteerTest : DriverTest {
    void SetUp() override {
        DriverTest::SetUp();
        make_car(0, true);
        put_car(0, 10550, 0);
    }
    float steer(int32_t kind, int32_t left, int32_t right, float divisor = 0.8f) {
        binding(0, 2, kind, 1);
        control(0, 2, left);
        control(0, 3, right);
        t2_wr_f32(T2_STEER_DIVISOR_ADDR, divisor);
        driver(0);
        EXPECT_EQ(t2_get_bits(wheel(0, 0), T2WHEEL_STEER), t2_get_bits(wheel(0, 2), T2WHEEL_STEER));
        return demand();
    }
};

TEST_F(PlayerSteerTest, KeysSteerFullLockAndBothKeysStraighten) {
    EXPECT_FLOAT_EQ(steer(1, 1023, 0), kLock);    // left: s < 0
    EXPECT_FLOAT_EQ(steer(1, 0, 1023), -kLock);   // right: s > 0
    EXPECT_FLOAT_EQ(steer(1, 1023, 1023), 0.0f);  // both held: s = 0
    EXPECT_FLOAT_EQ(steer(1, 0, 0), 0.0f);
}

TEST_F(PlayerSteerTest, SnappedAxisBeyondHalfWay) {
    EXPECT_FLOAT_EQ(steer(2, -512, 0), kLock);    // s = 0.5
    EXPECT_FLOAT_EQ(steer(2, -511, 0), 0.0f);
    EXPECT_FLOAT_EQ(steer(2, 512, 0), -kLock);
    EXPECT_FLOAT_EQ(steer(2, -1023, 1023), kLock);  // the right value is a key's alone
}

TEST_F(PlayerSteerTest, AnalogueCurveMeetsAtPointSixAndOne) {
    // s = -left / 1024 / divisor.  At 0.6 both pieces give 0.3 x lock; at 1
    // both give 0.98 x lock.
    EXPECT_NEAR(steer(0, -768, 0, 1.25f), 0.3 * kLock, 1e-6);           // s = 0.6
    EXPECT_NEAR(steer(0, 768, 0, 1.25f), -0.3 * kLock, 1e-6);           // s = -0.6
    EXPECT_NEAR(steer(0, -1023, 0, 0.9990234375f), 0.98 * kLock, 1e-6); // s = 1 (1023 / 1024 twice)
    EXPECT_NEAR(steer(0, -512, 0, 1.0f), 0.25 * kLock, 1e-6);           // s = 0.5: 0.5 s
    EXPECT_NEAR(steer(0, -819, 0, 1.0f), ((819.0 / 1024 - 0.6) * 1.7 + 0.3) * kLock, 1e-6);
    EXPECT_NEAR(steer(0, -1023, 0, 0.5f), 0.98 * kLock, 1e-6);          // s = 2: held at 0.98
    EXPECT_NEAR(steer(0, -512, 1023, 1.0f), 0.25 * kLock, 1e-6);        // right is not read
}

TEST_F(PlayerSteerTest, OtherKindsLeaveTheDemand) {
    t2_set(wheel(0, 2), T2WHEEL_STEER, 0.125f);
    EXPECT_FLOAT_EQ(steer(5, 1023, 0), 0.125f);
}

TEST_F(PlayerSteerTest, FrontWheelsFollowSmoothly) {
    // Standing, no throttle, no slip: e = demand / 2 x 1.6; a car with
    // controls moves its front-wheel angle toward e at rate entry
    // trunc(21 - 5 x 2) = 11.
    steer(1, 1023, 0);
    const double e = kLock / 2.0 * 1.6;
    EXPECT_FLOAT_EQ(f(c + T2CAR_FRONT_WHEEL_ANGLE.off), (float)(e + rate(11) * (0.0 - e)));
}

// --- The computer driver ---

TEST_F(DriverTest, LookAheadByModeAndSpeed) {
    // The follower moves on from the car's place (x = 10550) by the
    // look-ahead distance along the straight path.
    struct Case {
        uint32_t mode;
        float clock, speed;
        double ahead;
    } cases[] = {
        {T2MODE_SINGLE, 10, 10, 1700},   {T2MODE_SINGLE, 10, 100, 17000}, {T2MODE_SINGLE, 10, 129, 21930},
        {T2MODE_SINGLE, 10, 130, 22100}, {T2MODE_SINGLE, 10, 200, 22100}, {T2MODE_SINGLE, 5, 10, 22100},
        {T2MODE_LEAGUE, 10, 100, 16150}, {T2MODE_LEAGUE, 10, 10, 1615},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.mode << " " << k.clock << " " << k.speed);
        race(1, k.mode);
        put_car(0, 10550, 0);
        t2_wr_f32(T2_RACE_CLOCK_ADDR, k.clock);
        speed(0, k.speed);
        driver(0);
        EXPECT_NEAR(i32(c + T2CAR_FOLLOWER.off + T2FOLLOW_X.off), 10550 + k.ahead, 2);
        EXPECT_EQ(i32(c + T2CAR_FOLLOWER.off + T2FOLLOW_Z.off), 0);
    }
}

TEST_F(DriverTest, CornerSlowDownForbidsThrottleInASingleRace) {
    // Point 10 marks a slow-down of 100 %: in a single race no speed is
    // allowed; elsewhere the limit is 30 % of the top speed.
    t2_set(node(10), T2NODE_VALUE, 100);
    speed(0, 50);  // a quarter of the top speed
    driver(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_THROTTLE.off), 0.0f);
    EXPECT_FLOAT_EQ(f(c + T2CAR_REAR_BRAKE.off), (float)(1.0 + r40() * (0.0 - 1.0)));  // toward 1
    race(1, T2MODE_LEAGUE);
    put_car(0, 10550, 0);
    t2_set(c, T2CAR_REAR_BRAKE, 0.0f);
    driver(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_THROTTLE.off), 1.0f);
    EXPECT_FLOAT_EQ(f(c + T2CAR_REAR_BRAKE.off), 0.0f);
}

TEST_F(DriverTest, AllWheelsInTheAirBrakeNothing) {
    t2_set(node(10), T2NODE_VALUE, 100);  // it would brake in full
    speed(0, 50);
    t2_set(state(0), T2STATE_CONTACT, 0.0f);
    t2_set(c, T2CAR_FRONT_BRAKE, 0.4f);
    t2_set(c, T2CAR_REAR_BRAKE, 0.5f);
    driver(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_FRONT_BRAKE.off), 0.0f);
    EXPECT_FLOAT_EQ(f(c + T2CAR_REAR_BRAKE.off), (float)(r40() * 0.5));  // toward 0
}

TEST_F(DriverTest, SteeringLockAtSpeedBrakes) {
    // Heading -z with the path along +x: the demand is far over the lock.
    // With r = 1.5 x pace x speed / top above 1 the throttle goes and the
    // brake target is 1; below 1 the throttle is cut by r.
    struct Case {
        float pace;
        float throttle, target;
    } cases[] = {{1.0f, 0.0f, 1.0f}, {0.5f, 0.4375f, 0.5625f}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.pace);
        put_car(0, 10550, 0);
        t2_set(state(0), T2STATE_HEADING, 0.0f);
        t2_set(state(0), T2STATE_DIRECTION, 0.0f);
        speed(0, 150);
        t2_set(c, T2CAR_PACE, k.pace);
        t2_set(c, T2CAR_REAR_BRAKE, 0.0f);
        driver(0);
        EXPECT_FLOAT_EQ(demand(), kLock);
        EXPECT_FLOAT_EQ(f(c + T2CAR_THROTTLE.off), k.throttle);
        EXPECT_FLOAT_EQ(f(c + T2CAR_REAR_BRAKE.off), (float)(k.target + r40() * (0.0 - k.target)));
    }
}

TEST_F(DriverTest, BlipsBeforeTheStart) {
    // throttle 1 when trunc(k + (k + 3) x clock) is a multiple of 4, k = 0.4
    // x car index; no steering; the brake eases off.
    started(false);
    race(2, T2MODE_SINGLE);
    make_car(1, false);
    put_car(1, 10550, 2000);
    struct Case {
        int car;
        float clock, throttle;
    } cases[] = {{0, 0.0f, 1}, {0, 0.4f, 0}, {0, 1.4f, 1}, {1, 0.0f, 1}, {1, 1.0f, 0}, {1, 1.1f, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.car << " " << k.clock);
        t2_wr_f32(T2_RACE_CLOCK_ADDR, k.clock);
        t2_set(wheel(k.car, 2), T2WHEEL_STEER, 0.25f);
        t2_set(car(k.car), T2CAR_REAR_BRAKE, 0.5f);
        driver(k.car);
        EXPECT_FLOAT_EQ(f(car(k.car) + T2CAR_THROTTLE.off), k.throttle);
        EXPECT_FLOAT_EQ(f(wheel(k.car, 2) + T2WHEEL_STEER.off), 0.25f);
        EXPECT_FLOAT_EQ(f(car(k.car) + T2CAR_REAR_BRAKE.off), (float)(r40() * 0.5));
    }
}

TEST_F(DriverTest, DoneAndCountedDownBrakesToAStop) {
    // A player's car that is done is driven by the computer; once its
    // countdown has run out it brakes in full.
    make_car(0, true);
    put_car(0, 10550, 0);
    speed(0, 50);
    t2_set(c, T2CAR_FLAGS, T2CAR_FLAG_SET_UP | T2CAR_FLAG_DONE | T2CAR_FLAG_FINISHED);
    t2_set(c, T2CAR_COUNTDOWN, 0.3f);
    driver(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_THROTTLE.off), 1.0f);
    t2_set(c, T2CAR_COUNTDOWN, 0.0f);
    put_car(0, 10550, 0);
    driver(0);
    EXPECT_FLOAT_EQ(f(c + T2CAR_THROTTLE.off), 0.0f);
    EXPECT_FLOAT_EQ(f(c + T2CAR_REAR_BRAKE.off), 1.0f);
}

TEST_F(DriverTest, HoldsBackBehindALevelCarEarlyInTheRace) {
    // In the first 6 s the plain steering runs; a car 1000 ahead (within
    // (3 - grip) wheelbases, the surfaces give no grip here) and level
    // makes a car faster than 0.4 x top hold back.
    race(2, T2MODE_SINGLE);
    make_car(1, false);
    t2_wr_f32(T2_RACE_CLOCK_ADDR, 5.0f);
    t2_set(car(1), T2CAR_DISTANCE, 11300.0f);  // the car's own: 10300
    t2_set(car(1), T2CAR_LATERAL, 500.0f);
    for (float v : {100.0f, 70.0f}) {
        SCOPED_TRACE(v);
        put_car(0, 10550, 0);
        speed(0, v);
        t2_set(c, T2CAR_REAR_BRAKE, 0.0f);
        driver(0);
        EXPECT_FLOAT_EQ(f(c + T2CAR_THROTTLE.off), v > 80 ? 0.0f : 1.0f);
    }
}

TEST_F(DriverTest, SteersPastASlowerCarAndMarksIt) {
    // Car 1, slower, 1000 to +z of the way to the look-ahead point, at
    // several places along it: car 0 aims at the passing point across the
    // way from it on the side nearer its aim (toward -z, away from it), not
    // closer than two wheelbases ahead of the predicted point, and keeps its
    // throttle.  E = (10550 + L, 0), L = 1.5 x 0.02 x 100 x 111; A = (27550,
    // 0); r = 2400 x 1.2.  Beside it or just ahead (s below 2 wheelbases /
    // |A - E|) the point stands 4800 on from E; farther ahead, beside the
    // car itself.
    const double L = 1.5 * (double)0.02f * 100 * 111.0;
    const double ex = (double)(float)(10550 + L), r = 2400 * 1.2;
    const struct {
        double x;       // car 1's place along the way
        double ahead;   // the passing point's distance on from E
    } cases[] = {
        {8550, 4800},        // behind the predicted point, alongside the car
        {10550, 4800},       // level with the car
        {14000, 4800},       // ahead, within two wheelbases of E
        {20000, 20000 - ex}, // farther ahead: beside the other car
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.x);
        race(2, T2MODE_SINGLE);
        make_car(0, false);
        put_car(0, 10550, 0);
        make_car(1, false);
        put_car(1, k.x, 1000);
        speed(1, 50);
        speed(0, 100);
        driver(0);
        EXPECT_EQ(t2_get(car(1), T2CAR_FLAGS) & T2CAR_FLAG_PASSED, T2CAR_FLAG_PASSED);
        const double h2 = std::atan(k.ahead / (r - 1000));  // the point at (ahead, 1000 - r) from E
        EXPECT_NEAR(demand(), h2 - (double)kHalfPi, 5e-4);
        EXPECT_LT(demand(), 0.0f) << "steers away from the car beside it";
        EXPECT_GT(f(c + T2CAR_THROTTLE.off), 0.9f);
    }
    // The mark lasts until the marked car's own computer driver runs.
    driver(1);
    EXPECT_EQ(t2_get(car(1), T2CAR_FLAGS) & T2CAR_FLAG_PASSED, 0);
    // A car with controls is steered past but never marked.
    t2_set(car(1), T2CAR_CONTROLS_WORD, t2_controls_addr(1));
    put_car(0, 10550, 0);
    driver(0);
    EXPECT_EQ(t2_get(car(1), T2CAR_FLAGS) & T2CAR_FLAG_PASSED, 0);
}

TEST_F(DriverTest, AloneItSteersPlainlyWithTheAxleFactor) {
    // The car 200 to +z of the path: the aim turns toward -z, the plain
    // demand times 3 (neither axle drives more than 0.8).
    put_car(0, 10550, 200);
    speed(0, 100);
    driver(0);
    const double L = 1.5 * (double)0.02f * 100 * 111.0;
    const double ex = (double)(float)(10550 + L), ez = (double)(float)(200 - L * std::cos((double)kHalfPi));
    // The target (27550, 0) lies ahead and a little to -z: a heading just
    // below pi/2.
    const double want = 3 * (std::atan(std::fabs((27550 - ex) / ez)) - (double)kHalfPi);
    EXPECT_NEAR(demand(), want, 1e-4);
    EXPECT_LT(demand(), 0.0f);
}

TEST_F(DriverTest, FrontWheelsOfAComputerCar) {
    // e = demand / (4 x speed / top + 2) x (1.6 - 0.6 x throttle) x cos^4
    // slip, times 1 + 1.5 |sin slip| when e and the slip share a sign; set
    // at once for a computer-driven car.
    put_car(0, 10550, 200);
    speed(0, 100);
    t2_set(c, T2CAR_SLIP, -0.2f);
    driver(0);
    const double d = demand(), thr = f(c + T2CAR_THROTTLE.off), slip = (double)-0.2f;
    double e = d / (4 * 0.5 + 2) * (1.6 - 0.6 * thr) * std::pow(std::cos(slip), 4);
    ASSERT_LT(e, 0.0);
    e *= 1 + 1.5 * std::fabs(std::sin(slip));
    EXPECT_FLOAT_EQ(f(c + T2CAR_FRONT_WHEEL_ANGLE.off), (float)e);
}

// --- Safe forms ---

TEST_F(DriverTest, SurfaceKindsAndTyresOutsideTheTableGiveNoGrip) {
    // Grip 2.0 on surface 3 for every tyre; the hold-back reaches (3 - g)
    // wheelbases.  Two wheels on surface 3 and two on a kind (or with a tyre
    // type) outside the table: g = (2 + 2) / 4 = 1, so a level car 4000
    // ahead (below 2 wheelbases of 2400) holds the car back.  The unchecked
    // rows would read the planted grip of 40 and reach no car at all.
    for (int t = 0; t < 3; t++) t2_set(t2_surface_row(3), T2SURF_GRIP, t, 2.0f);
    struct Case {
        int32_t kind, tyre;
        GuestAddr planted;
    } cases[] = {
        {64, 0, t2_surface_row(64) + T2SURF_GRIP.off},
        {-1, 0, t2_surface_row(-1) + T2SURF_GRIP.off},
        {3, 3, t2_surface_row(3) + T2SURF_GRIP.off + 12},
    };
    race(2, T2MODE_SINGLE);
    make_car(1, false);
    t2_wr_f32(T2_RACE_CLOCK_ADDR, 5.0f);
    t2_set(car(1), T2CAR_DISTANCE, 14300.0f);  // the car's own: 10300
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.kind << " " << k.tyre);
        t2r_car_driver_reset_run();
        const uint32_t kept = t2_rd_u32(k.planted);
        t2_wr_f32(k.planted, 40.0f);
        t2_set(c, T2CAR_TYRE_TYPE, k.tyre);
        for (int w = 0; w < 4; w++) t2_set(wheel(0, w), T2WHEEL_SURFACE, w < 2 ? 3 : k.kind);
        put_car(0, 10550, 0);
        speed(0, 100);
        Printed p = printed([&] {
            driver(0);
            driver(0);
        });
        t2_wr_u32(k.planted, kept);
        EXPECT_EQ(p.err, "tarvok 2: the surface table has no grip for surface kind " + std::to_string(k.kind) +
                             " and tyre type " + std::to_string(k.tyre) + "; the driver takes none\n");
        EXPECT_FLOAT_EQ(f(c + T2CAR_THROTTLE.off), 0.0f);
    }
}

TEST_F(DriverTest, NoTopSpeedAndATargetOnThePredictedPoint) {
    // A car without its parameters (top speed 0) on the straight: the bend
    // is 0, and 0 x speed / 0 would make the throttle NaN.
    t2_set(c, T2CAR_TOP_SPEED, 0.0f);
    speed(0, 50);
    driver(0);
    for (uint32_t field : {T2CAR_THROTTLE.off, T2CAR_REAR_BRAKE.off, T2CAR_FRONT_WHEEL_ANGLE.off})
        EXPECT_TRUE(std::isfinite(f(c + field))) << field;
    EXPECT_TRUE(std::isfinite(demand()));
    EXPECT_FLOAT_EQ(f(c + T2CAR_THROTTLE.off), 1.0f);

    // A standing car whose look-ahead point is its own place (no path moves
    // the follower) with a reversing car beside it: the way to the target
    // has no length to move the passing place along.
    make_car(0, false);
    race(2, T2MODE_SINGLE);
    make_car(1, false);
    t2_wr_u32(T2_OPP_SPLINES_WORD, 0);
    put_car(0, 10550, 0);
    put_car(1, 10550, 1500);
    speed(0, 0);
    speed(1, -5);
    t2_set(c + T2CAR_FOLLOWER.off, T2FOLLOW_X, 10550);
    t2_set(c + T2CAR_FOLLOWER.off, T2FOLLOW_Z, 0);
    t2_set(c + T2CAR_FOLLOWER.off, T2FOLLOW_HEADING, kHalfPi);
    Printed p = printed([&] { driver(0); });
    EXPECT_EQ(p.err, "tarvok 2: car 0 has no path to measure its progress on\n");
    EXPECT_EQ(t2_get(car(1), T2CAR_FLAGS) & T2CAR_FLAG_PASSED, T2CAR_FLAG_PASSED);
    EXPECT_TRUE(std::isfinite(demand()));
    EXPECT_TRUE(std::isfinite(f(c + T2CAR_THROTTLE.off)));
}

}  // namespace
