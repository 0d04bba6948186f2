// The all-cars step's contact search and separation on cars placed by hand
// (only the corners, sizes and the few words these parts read).  Expected
// values are worked out by hand: the cars are boxes along z, so every
// crossing lies on a line of constant z.
#include <cmath>
#include <string>

#include "car_fixture.h"
#include "platform/env.h"
#include "sequel/race/race_step.h"

namespace {

struct RaceStepTest : T2CarTest {
    // Car i's corners in a state: a box of half width hw and half length hl
    // about (cx, cz), facing -z (heading 0) or +z (heading pi).
    static void box(GuestAddr state, double cx, double cz, double hw, double hl, bool reverse) {
        const double s = reverse ? -1.0 : 1.0;
        // Corners 0 front left, 1 rear left, 2 front right, 3 rear right;
        // for heading 0 the front is -z and the left +x.
        const double side[4] = {1, 1, -1, -1}, along[4] = {-1, 1, -1, 1};
        for (int k = 0; k < 4; k++) put3(t2_state_corner(state, k), cx + s * side[k] * hw, 0, cz + s * along[k] * hl);
        t2_set(state, T2STATE_HEADING, reverse ? T2_PI : 0.0);
    }
    static void car_size(int i, int width, int wheelbase) {
        t2_set(car(i), T2CAR_TRACK_WIDTH, width);
        t2_set(car(i), T2CAR_WHEELBASE, wheelbase);
    }
    // Car i moving from (px, pz) to (cx, cz), or standing at (cx, cz).
    static void moving(int i, double px, double pz, double cx, double cz, double hw = 500, bool reverse = false) {
        car_size(i, (int)(2 * hw), 2000);
        box(t2_car_prev_state(car(i)), px, pz, hw, 1000, reverse);
        box(state(i), cx, cz, hw, 1000, reverse);
    }
    static void standing(int i, double cx, double cz, double hw = 500, bool reverse = false) {
        moving(i, cx, cz, cx, cz, hw, reverse);
    }
};

TEST_F(RaceStepTest, CrashSamplesByImpactSpeed) {
    const struct {
        double speed;
        int sample;
    } cases[] = {{0, 15}, {5000, 15}, {5000.9, 15}, {5001, 16}, {10000, 16}, {10000.5, 16}, {10001, 17}, {1e9, 17}};
    for (const auto &c : cases) EXPECT_EQ(t2r_crash_sample(c.speed), c.sample) << c.speed;
}

// Car 0 drives 400 units forward (-z) into the rear of car 1, which stands
// at the origin.  Inflated by 1.4 about their centres, car 1's rear edge
// lies at z = 1400 and car 0's front-right corner runs from z 1600 to 1200
// at x = -600: it crosses at half the step, 0.93 of the way along the edge.
// Seen from the other side, car 1's rear-left corner meets car 0's moving
// front edge at the same time; the earlier candidate in the search order
// (car 0, car 1, corner 2, edge 3 rear) is kept.
TEST_F(RaceStepTest, TheFirstOfTwoContactsAtOneTimeIsKept) {
    moving(0, 100, 3000, 100, 2600);
    standing(1, 0, 0);
    const T2Contact c = t2r_sweep_contacts(2);
    ASSERT_EQ(c.found, 1);
    EXPECT_EQ(c.t, 0.5);
    EXPECT_EQ(c.car, 0);
    EXPECT_EQ(c.other, 1);
    EXPECT_EQ(c.corner, 2);
    EXPECT_EQ(c.edge, 3);
}

TEST_F(RaceStepTest, ContactsAtTheStepsEndsCount) {
    standing(1, 0, 0);
    moving(0, 100, 3000, 100, 2800);  // the corner reaches the edge as the step ends
    T2Contact c = t2r_sweep_contacts(2);
    ASSERT_EQ(c.found, 1);
    EXPECT_EQ(c.t, 1.0);
    moving(0, 100, 2800, 100, 2600);  // it starts on the edge
    c = t2r_sweep_contacts(2);
    ASSERT_EQ(c.found, 1);
    EXPECT_EQ(c.t, 0.0);
    moving(0, 100, 3200, 100, 3000);  // it stops short of it
    EXPECT_EQ(t2r_sweep_contacts(2).found, 0);
}

TEST_F(RaceStepTest, ACornerBesideTheOutlineMeetsNothing) {
    standing(1, 0, 0);
    moving(0, 1500, 3000, 1500, 0);  // passes beside car 1, well clear of it
    EXPECT_EQ(t2r_sweep_contacts(2).found, 0);
    EXPECT_EQ(t2r_sweep_contacts(1).found, 0);  // one car: no pair at all
}

// A car that ends the step farther from the other than twice their
// wheelbases (here 8000) is not tested against it, even when its corners
// went through the other's outline on the way.
TEST_F(RaceStepTest, CarsFarApartAreNotTested) {
    standing(1, 0, 0);
    moving(0, 100, 2600, 100, -9000);
    EXPECT_EQ(t2r_sweep_contacts(2).found, 0);
    moving(0, 100, 2600, 100, -5000);  // within the reach: the crossing counts
    EXPECT_EQ(t2r_sweep_contacts(2).found, 1);
}

// Two slow cars nose to nose: car 0 at the origin facing -z, car 1 (narrower,
// half width 400) 2400 units ahead facing +z.  Car 1's inflated front corners
// (z -1000, x -+560) lie inside car 0's inflated outline (z -1400..1400,
// x -700..700); the line between the centres (0, -2400) leaves car 0's
// outline through its front edge z = -1400 after 1/6 of it.  Each car moves
// 1/6 x 2400 = 400 away from the other.  Their front corners then stand
// 1200 apart along z and 100 across: 2 x 1204 < 3 x car 0's width, so both
// turn a fifth of pi to the left.
TEST_F(RaceStepTest, TwoStuckCarsArePushedApartAndTurnAway) {
    standing(0, 0, 0);
    standing(1, 0, -2400, 400, true);
    t2r_separate_pair(0, 1);
    for (GuestAddr st : {state(0), t2_car_prev_state(car(0))}) {
        EXPECT_EQ(get3(t2_state_corner(st, 0))[2], -600.0f);
        EXPECT_EQ(get3(t2_state_corner(st, 1))[2], 1400.0f);
        EXPECT_EQ(get3(t2_state_corner(st, 2))[0], -500.0f);
    }
    for (GuestAddr st : {state(1), t2_car_prev_state(car(1))}) {
        EXPECT_EQ(get3(t2_state_corner(st, 0))[2], -1800.0f);
        EXPECT_EQ(get3(t2_state_corner(st, 1))[2], -3800.0f);
        EXPECT_EQ(get3(t2_state_corner(st, 0))[0], -400.0f);
    }
    EXPECT_EQ((float)t2_get(car(0), T2CAR_TURN_TARGET), (float)(0.0 - (double)0.62831855f));
    EXPECT_EQ((float)t2_get(car(1), T2CAR_TURN_TARGET), (float)(T2_PI - (double)0.62831855f));
    EXPECT_EQ(t2_get(car(0), T2CAR_TURN_DIRECTION), -1);
    EXPECT_EQ(t2_get(car(1), T2CAR_TURN_DIRECTION), -1);
}

TEST_F(RaceStepTest, MovingOrTurningCarsArePushedButNotTurned) {
    for (int variant = 0; variant < 2; variant++) {
        standing(0, 0, 0);
        standing(1, 0, -2400, 400, true);
        t2_set(car(0), T2CAR_TURN_DIRECTION, 0);
        t2_set(car(1), T2CAR_TURN_DIRECTION, variant == 0 ? 1 : 0);
        t2_set(state(1), T2STATE_SPEED, variant == 1 ? 5.0 : 0.0);
        t2_set(car(0), T2CAR_TURN_TARGET, 0.25);
        t2r_separate_pair(0, 1);
        EXPECT_EQ(get3(corner(0, 0))[2], -600.0f) << variant;  // pushed all the same
        EXPECT_EQ(t2_get(car(0), T2CAR_TURN_DIRECTION), 0) << variant;
        EXPECT_EQ(t2_get(car(0), T2CAR_TURN_TARGET), 0.25) << variant;
    }
}

// The separation's gate measures over x and height: a car level with the
// other in both but far along z passes it, and the inside test finds
// nothing to push.  Cars that do not overlap are left as they are.
TEST_F(RaceStepTest, ThePairsThatAreNotPushed) {
    for (double z : {-100000.0, -3000.0}) {
        standing(0, 0, 0);
        standing(1, 0, z, 400, true);
        t2r_separate_pair(0, 1);
        EXPECT_EQ(get3(corner(0, 0))[2], -1000.0f) << z;
        EXPECT_EQ(get3(corner(1, 0))[2], (float)(z + 1000)) << z;
        EXPECT_EQ(t2_get(car(0), T2CAR_TURN_DIRECTION), 0) << z;
    }
}


// The response to car 0's front-right corner meeting car 1's rear edge at
// half the step (the contact of TheFirstOfTwoContactsAtOneTimeIsKept):
// both cars marked, car 0 put back to z 2800, the crash sound, damage, and
// the velocity exchange.  Car 0 drives at 5000 units a second along -z into
// car 1, which stands.  After the rewind the hitting corner K lies at
// (-400, 1800); car 1's rear edge runs from its corner 1 (500, 1000) to its
// corner 3 (-500, 1000): u = |A - K| / (|A - K| + |B - K|) with |A - K| =
// sqrt(900^2 + 800^2) and |B - K| = sqrt(100^2 + 800^2), so the contact lies
// nearer corner 3, and the impact speed is 5000.
TEST_F(RaceStepTest, TheResponseToAContact) {
    moving(0, 100, 3000, 100, 2600);
    standing(1, 0, 0);
    t2_set(t2_car_prev_state(car(0)), T2STATE_Z, 3000);
    t2_set(state(0), T2STATE_Z, 2600);
    t2_set(t2_car_prev_state(car(0)), T2STATE_X, 100);
    t2_set(state(0), T2STATE_X, 100);
    for (int k = 0; k < 4; k++) put3(t2_state_corner_velocity(state(0), k), 0, 0, -5000);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_DAMAGE, 1);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_LEVEL, 0);
    t2_wr_f32(T2_DAMAGES_ADDR, 1.0);
    t2_wr_i32(T2_WATCHED_CAR_ADDR, 1);
    sample_loaded(15);
    env_set("GV_SNDLOG", "1");
    const T2Contact hit = t2r_sweep_contacts(2);
    ASSERT_EQ(hit.found, 1);
    testing::internal::CaptureStdout();
    t2r_contact_respond(hit, 2);
    const std::string said = testing::internal::GetCapturedStdout();
    env_unset("GV_SNDLOG");

    for (int c = 0; c < 2; c++) {
        EXPECT_NE(t2_get(car(c), T2CAR_FLAGS) & T2CAR_FLAG_COLLIDED, 0) << c;
        EXPECT_EQ(t2_get(car(c), T2CAR_IMPACT_TIMER), 1.0) << c;
    }
    // Rewound to the middle of the step: the place and the corners.
    EXPECT_EQ(t2_get(state(0), T2STATE_Z), 2800);
    EXPECT_EQ(t2_get(state(0), T2STATE_X), 100);
    EXPECT_EQ(get3(corner(0, 2))[2], 1800.0f);
    EXPECT_EQ(get3(corner(0, 1))[2], 3800.0f);
    EXPECT_EQ(get3(corner(1, 1))[2], 1000.0f);  // car 1 stood: nothing to rewind

    EXPECT_NE(said.find("sound: slot 4 starts sample 0xf "), std::string::npos) << said;

    // Damage: car 0 at its hitting corner 2 in full; car 1 on its rear side
    // (edge 3) by 1 - f and at its nearer end, corner 3, by f, with
    // f = 2 |u - 0.5|.
    const double ak = std::sqrt(900.0 * 900 + 800 * 800), bk = std::sqrt(100.0 * 100 + 800 * 800);
    const double spread = (float)(2 * std::fabs(ak / (ak + bk) - 0.5));
    EXPECT_EQ(t2_get(car(0), T2CAR_WHEEL_DAMAGE, 2), (double)(float)(5000.0 / 50000));
    EXPECT_EQ(t2_get(car(0), T2CAR_WHEEL_DAMAGE, 0), 0.0);
    EXPECT_NEAR(t2_get(car(1), T2CAR_SIDE_DAMAGE, 3), 5000 * (1 - spread) / 20000, 1e-6);
    EXPECT_NEAR(t2_get(car(1), T2CAR_WHEEL_DAMAGE, 3), 5000 * spread / 50000, 1e-6);
    EXPECT_EQ(t2_get(car(1), T2CAR_WHEEL_DAMAGE, 1), 0.0);

    // The exchange on car 0 (g = -1): the centre (100, 2800), n toward K =
    // (-500, -1000) / |...|, V = (0, 0, -5000): Fn = -(V . n) n = (2000, 0,
    // 4000) and Ft = -V - Fn = (-2000, 0, 1000).  Corner 2 lies along n
    // (weight 0.3, no turn): J = Fn + 0.3 Ft = (1400, 4300).  Corner 1 lies
    // opposite (weight 0): J = Fn.
    const auto v2 = get3(t2_state_corner_velocity(state(0), 2)), v1 = get3(t2_state_corner_velocity(state(0), 1));
    EXPECT_NEAR(v2[0], 1400.0, 0.05);
    EXPECT_NEAR(v2[2], -5000.0 + 4300.0, 0.05);
    EXPECT_NEAR(v1[0], 2000.0, 0.05);
    EXPECT_NEAR(v1[2], -5000.0 + 4000.0, 0.05);
    EXPECT_EQ(v2[1], 0.0f);
    // Car 1 (g = +1) is pushed along -z at every corner: Fn.z = (V . n) n.z
    // with n toward K from its centre; the tangential share adds at most
    // 0.3 |Ft|.
    const double nl = std::sqrt(400.0 * 400 + 1800 * 1800), nz = 1800 / nl, vn = -5000 * nz;
    const double fn_z = vn * nz, ft = std::sqrt(5000.0 * 5000 - vn * vn);
    for (int k = 0; k < 4; k++) {
        const auto v = get3(t2_state_corner_velocity(state(1), k));
        EXPECT_GE(v[2], fn_z - 0.3 * ft - 0.1) << k;
        EXPECT_LE(v[2], fn_z + 0.3 * ft + 0.1) << k;
    }
}

// No crash sound when neither car of the contact is watched, or in the
// attract race (which takes no damage either).
TEST_F(RaceStepTest, ContactsWithoutACrashSound) {
    sample_loaded(15);
    for (int variant = 0; variant < 2; variant++) {
        moving(0, 100, 3000, 100, 2600);
        standing(1, 0, 0);
        t2_wr_i32(T2_WATCHED_CAR_ADDR, variant == 0 ? 2 : 0);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, variant == 0 ? T2MODE_SINGLE : T2MODE_SINGLE | T2MODE_ATTRACT);
        const T2Contact hit = t2r_sweep_contacts(2);
        ASSERT_EQ(hit.found, 1);
        env_set("GV_SNDLOG", "1");
        testing::internal::CaptureStdout();
        t2r_contact_respond(hit, 2);
        const std::string said = testing::internal::GetCapturedStdout();
        env_unset("GV_SNDLOG");
        EXPECT_EQ(said.find("sound: slot 4"), std::string::npos) << variant << said;
    }
}

}  // namespace
