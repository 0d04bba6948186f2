// The tyre step and the puffs on a car written by hand.  The expected
// values are worked out by hand, in double where a factor is not exact:
// with a step of 1/16 s, grip 1 and no brake the share of the sideways
// velocity kept is m = 0.9375, and with a drive share of 0.25 and the
// engine at rest the engine's answer is q = 0.7 x 0.078125.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "../world/world_fixture.h"
#include "physics_fixture.h"
#include "sequel/runtime/guest_math.h"

namespace {

constexpr double kQ = 0.7 * 0.078125;
constexpr double kM = 0.9375;

struct TyreTest : T2PhysicsTest {
    // Wheel 2 rolling with velocity v (its previous corner at (500, 50, 1000)).
    float roll(float vx, float vz, float angle = 0.0f, int w = 2) {
        put3f(velocity(w), vx, 0.0f, vz);
        return t2r_tyre_force(kCar, w, angle);
    }
    float x(int w = 2) { return f32(corner(w)); }
    float z(int w = 2) { return f32(corner(w) + 8); }
    int32_t jitter(int w = 2) { return t2_get(wheel(w), T2WHEEL_SKID_JITTER); }
    // Where corner w starts the step.
    double x0(int w) { return t2_rd_f32(corner(w, kPrev)); }
    double z0(int w) { return t2_rd_f32(corner(w, kPrev) + 8); }
};

TEST_F(TyreTest, AStillCarInNeutralStaysWhereItWas) {
    put3f(corner(2), 5.0f, 6.0f, 7.0f);  // what the step writes over
    t2_set(wheel(2), T2WHEEL_SKID_JITTER, 9);
    EXPECT_EQ(roll(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(x(), 500.0f);
    EXPECT_EQ(f32(corner(2) + 4), 50.0f);
    EXPECT_EQ(z(), 1000.0f);
    EXPECT_EQ(jitter(), 0);
}

// Straight ahead (heading 0 points along -z) at the forward speed f.
TEST_F(TyreTest, AlongTheWheel) {
    struct Case {
        const char *what;
        int gear;
        float throttle, rear_brake;
        float f;
        double slip;     // |wanted - f| before the slide limit
        double moved_z;  // how far the corner goes along z
        int jitter;
    };
    const double braked = 1000 + kQ * (0.0 - 1000);    // wanted 0, then the engine's answer
    const double slid = 2000 + kQ * (1250.0 - 2000);   // past the limit: f - 1500 x 0.5
    const double no_slide = 2000 + kQ * (0.0 - 2000);  // the doubled limit holds
    const double slow = 250 + kQ * (0.0625 * 250 - 250);
    const Case cases[] = {
        {"rear brake 1: wanted 0", 0, 0.0f, 1.0f, 1000.0f, 1000.0, -kStep * braked * (1 - 2 * kStep), 0},
        {"no drive in gear: slides", 1, 1.0f, 0.0f, 2000.0f, 2000 - 0.0625 * 2000, -kStep * slid, (1203 + 50) & 15},
        {"rear brake 1 doubles the limit", 1, 1.0f, 1.0f, 2000.0f, 2000.0, -kStep * no_slide, 0},
        {"below 300 without throttle: stops", 1, 0.0f, 0.0f, 250.0f, 250 - 0.0625 * 250, 0.0, 0},
        {"below 300 with throttle: rolls", 1, 0.5f, 0.0f, 250.0f, 250 - 0.0625 * 250, -kStep * slow, 0},
        {"below 1000 in neutral: slowed", 0, 1.0f, 0.0f, 800.0f, 0.0, -kStep * 800 * (1 - 2 * kStep), 0},
    };
    for (const Case &c : cases) {
        gear(c.gear, c.throttle);
        t2_set(kCar, T2CAR_REAR_BRAKE, c.rear_brake);
        put3f(corner(2), 1203.0f, 50.0f, 2000.0f);  // the skid jitter reads the corner before it moves
        EXPECT_EQ(roll(0.0f, -c.f), (float)c.slip) << c.what;
        EXPECT_EQ(x(), 500.0f) << c.what;
        EXPECT_EQ(z(), (float)(1000 + c.moved_z)) << c.what;
        EXPECT_EQ(jitter(), c.jitter) << c.what;
    }
}

TEST_F(TyreTest, RollingBackwardDiesAway) {
    // Heading 0 and moving toward +z: backward.  In gear with no drive the
    // backward speed 500 is first halved (rate entry 10 is 0.5 here).
    gear(1, 1.0f);
    const double f = -250, want = kM * 0 + (1 - kM) * f;
    EXPECT_EQ(roll(0.0f, 500.0f), (float)std::fabs(want - f));
    EXPECT_EQ(z(), (float)(1000 + kStep * -(f + kQ * (want - f))));
}

TEST_F(TyreTest, SidewaysGrip) {
    struct Case {
        const char *what;
        int w;
        float grip, front_brake, shift, damage;
        double kept;  // m, the share of the sideways velocity that survives
    };
    const Case cases[] = {
        {"plain", 2, 1.0f, 0.0f, 0.0f, 0.0f, kM},
        {"grip 16 keeps nothing", 2, 16.0f, 0.0f, 0.0f, 0.0f, 0.0},
        {"braking loads a front tyre", 2, 1.0f, 0.5f, 0.0f, 0.0f, 1 - 1.15 * kStep},
        {"and unloads a rear one", 3, 1.0f, 0.5f, 0.0f, 0.0f, 1 - 0.85 * kStep},
        {"the cornering shift loads the rear", 1, 1.0f, 0.0f, 0.25f, 0.0f, 1 - 1.25 * kStep},
        {"a damaged wheel holds less", 0, 1.0f, 0.0f, 0.0f, 1.5f, 1 - 0.9 * kStep},
        {"damage up to 1 costs nothing", 0, 1.0f, 0.0f, 0.0f, 1.0f, kM},
    };
    for (const Case &c : cases) {
        SetUp();
        surface(1, c.grip);
        t2_set(kCar, T2CAR_FRONT_BRAKE, c.front_brake);
        t2_set(kCar, T2CAR_CORNER_SHIFT, c.shift);
        t2_set(kCar, T2CAR_WHEEL_DAMAGE, c.w, c.damage);
        // In neutral the wheel wants the speed it has: no slip (but for the
        // rounding of m), and the forward 1000 is left alone.
        EXPECT_NEAR(roll(400.0f, -1000.0f, 0.0f, c.w), 0.0f, 1e-9) << c.what;
        EXPECT_EQ(x(c.w), (float)(x0(c.w) + kStep * 400 * c.kept)) << c.what;
        EXPECT_EQ(z(c.w), (float)(z0(c.w) - kStep * 1000)) << c.what;
    }
}

TEST_F(TyreTest, InGearTheEngineSetsTheTargetAndTheThrottleSharesTheBrakesLoad) {
    // Gear 1 at a driven speed of 10 km/h: the tyre wants 1110 forward.  The
    // front brake 0.5 loads the front tyre by 0.3 x throttle x brake.  The
    // boost adds 0.3 of the sideways speed taken (automatic gearbox).
    const double k = 0.3 * 0.5 * 0.5, m = 1 - (1 + k) * kStep;
    const double want = m * 1110 + (1 - m) * 1000;
    const double boost = 0.3 * (400 - 400 * m);
    struct Case {
        const char *what;
        float share;
        double moved;  // forward speed after the engine's answer
    };
    const Case cases[] = {
        {"the engine answers slowly", 0.25f, 1000 + kQ * (want - 1000)},
        {"an answer of 1 or more is at once", 8.0f, want},  // q = 0.7 x 2.5
    };
    for (const Case &c : cases) {
        SetUp();
        gear(1, 0.5f);
        t2_set(kCar, T2CAR_FRONT_BRAKE, 0.5f);
        t2_set(kCur, T2STATE_DRIVEN_SPEED, 10.0f);
        t2_set(kCar, T2CAR_DRIVE_SHARE, 2, c.share);
        EXPECT_EQ(roll(400.0f, -1000.0f), (float)std::fabs(want - 1000)) << c.what;
        EXPECT_FLOAT_EQ(x(), (float)(500 + kStep * 400 * m)) << c.what;
        EXPECT_FLOAT_EQ(z(), (float)(1000 - kStep * (c.moved + boost))) << c.what;
    }
}

TEST_F(TyreTest, SlideBoostTurnsSidewaysSpeedForward) {
    // In gear, the 25 units of sideways speed the tyre takes turn into 0.3 x
    // 25 of forward speed with the automatic gearbox, and (0 x 0.3 + 0.15) x
    // 25 with a manual one while the engine rests.
    const double want = 1000 + kQ * ((1 - kM) * 1000 - 1000);
    for (int automatic : {1, 0}) {
        SetUp();
        gear(1, 1.0f);
        t2_set(kCar, T2CAR_AUTO_GEARBOX, automatic);
        const double boost = automatic ? 0.3 * 25 : 0.15 * 25;
        EXPECT_EQ(roll(400.0f, -1000.0f), (float)(1000 - (1 - kM) * 1000)) << automatic;
        EXPECT_EQ(x(), (float)(500 + kStep * 375)) << automatic;
        EXPECT_EQ(z(), (float)(1000 - kStep * (want + boost))) << automatic;
    }
}

// A step of a quarter second on a surface of grip 4 (where one piece would
// keep no sideways share, and with it no drive) moves the corner as four
// steps of a sixteenth do one after another, each from the velocity the one
// before left: the engine's drive takes the wheel past its 1000 forward.
TEST_F(TyreTest, ALongStepIsTakenAsShortOnes) {
    auto set_up = [&](double step) {
        SetUp();
        surface(1, 4.0f);
        gear(1, 1.0f);
        t2_set(kCur, T2STATE_DRIVEN_SPEED, 20.0f);
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, (float)step);
    };
    set_up(0.25);
    const float long_slip = roll(0.0f, -1000.0f);
    const double long_moved = z() - z0(2);

    set_up(kStep);
    double vz = -1000.0, moved = 0.0, slips = 0.0;
    for (int i = 0; i < 4; i++) {
        slips += roll(0.0f, (float)vz);
        const double step_moved = z() - z0(2);
        moved += step_moved;
        vz = step_moved / kStep;
        put3f(corner(2, kPrev), x(), f32(corner(2) + 4), z());
    }
    EXPECT_LT(vz, -1050.0) << "the drive gained speed";
    EXPECT_NEAR(long_moved, moved, 0.05);
    EXPECT_NEAR(long_slip, slips / 4, 0.01);
    EXPECT_EQ(x(), 500.0f);
}

TEST_F(TyreTest, InTheAirACornerKeepsItsVelocityAndTheSlopePush) {
    // Contact 0; the ground normal (0, 4, 3) pushes along z only (the wheel
    // rolls along z).  The slip is still worked out.
    t2_set(kCur, T2STATE_CONTACT, 0.0f);
    gear(1, 1.0f);
    put3f(wheel(2) + T2WHEEL_NORMAL.off, 0.0f, 4.0f, 3.0f);
    const double push = 3.0 / 5.0 * 0.8 * 9.81 * 400 * kStep;
    const double f = 1000 - push;
    EXPECT_EQ(roll(400.0f, -1000.0f), (float)(f - (1 - kM) * f));
    EXPECT_EQ(x(), (float)(500 + kStep * 400));
    EXPECT_EQ(z(), (float)(1000 + kStep * (-1000 + push)));
}

TEST_F(TyreTest, ASurfaceOrTyreOutsideItsTableIsRefusedOnce) {
    // Kind 64 lies past the table (the draw list's words): an empty surface,
    // so no grip at all: the sideways speed stays, and any slip slides.
    gear(1, 1.0f);
    t2_set(wheel(2), T2WHEEL_SURFACE, 64);
    Printed p = printed([&] { roll(400.0f, -1000.0f); });
    EXPECT_EQ(p.err, "tarvok 2: surface kind 64 is not in the surface table; it counts as an empty surface\n");
    EXPECT_EQ(x(), (float)(500 + kStep * 400));
    EXPECT_EQ(jitter(), (500 + 50) & 15);
    t2_set(wheel(2), T2WHEEL_SURFACE, -1);
    p = printed([&] { roll(400.0f, -1000.0f); });
    EXPECT_EQ(p.err, "") << "once a run";

    // Tyre type 3 would read the bump class word as grip: the dry tyre's grip counts.
    SetUp();
    GuestAddr row = t2_surface_row(1);
    t2_set(row, T2SURF_GRIP, 1, 7.0f);
    t2_set(row, T2SURF_GRIP, 2, 7.0f);
    t2_set(row, T2SURF_BUMP_CLASS, 3);
    t2_set(kCar, T2CAR_TYRE_TYPE, 3);
    p = printed([&] { roll(400.0f, -1000.0f); });
    EXPECT_EQ(p.err, "tarvok 2: tyre type 3 is not one of the surfaces' grips; the dry tyre is used\n");
    EXPECT_EQ(x(), (float)(500 + kStep * 400 * kM));
    EXPECT_EQ(t2r_tyre_type(kCar), 0);
}

TEST_F(TyreTest, ACarWithoutAHighestEngineSpeedStillMoves) {
    t2_set(kCar, T2CAR_MAX_ENGINE, 0.0f);
    t2_set(kCar, T2CAR_ENGINE_SPEED, 3000.0f);
    t2_set(kCar, T2CAR_AUTO_GEARBOX, 0);
    gear(1, 1.0f);
    roll(400.0f, -1000.0f);
    // The engine speed counts for nothing: the answer and the boost of an
    // engine at rest.
    EXPECT_EQ(z(), (float)(1000 - kStep * (1000 + kQ * ((1 - kM) * 1000 - 1000) + 0.15 * 25)));
}

// --- Puffs ---

struct PuffStartTest : T2PhysicsTest {
    static constexpr GuestAddr kRecord = 0x310000;
    void SetUp() override {
        T2PhysicsTest::SetUp();
        GuestAddr row = surface(1, 1.0f);
        t2_set(row, T2SURF_PUFF_FLAGS, 1);
        t2_set(row, T2SURF_PUFF_SPREAD, 4);
        t2_set(kCar, T2CAR_PUFF_TIMER, 0.05f);
        put3i(kCur, 1003, 50, 2005);  // x AND 7 = 3, z AND 7 = 5
        for (int k = 0; k < 4; k++) {
            put3i(wheel(k) + T2WHEEL_CORNER_X.off, 100 * k, 10 + k, 1000 * k);
            put3i(wheel(k) + T2WHEEL_BLOCK_OFFSET.off, -7 * k, 0, 70 * k);
        }
        for (int j = 0; j < 16; j++) t2_set(puff(j), T2PUFF_ROW, 20 + j);
        // Puff 0's object is in use, with an age phase that a new puff clears.
        t2_set(t2_obj_row(20), T2OBJ_RECORD_WORD, kRecord);
        t2_set(t2_obj_row(20), T2OBJ_IN_USE, 1);
        t2_set(kRecord, T2OBJREC_LOOK_FLAGS, 12345);
    }
    GuestAddr puff(int j) { return t2_car_puff(kCar, j); }
    int32_t in_use(int j) { return t2_get(puff(j), T2PUFF_IN_USE); }
    void place_is(int j, int x, int height, int z) {
        EXPECT_EQ(t2_get(puff(j), T2PUFF_X), x) << j;
        EXPECT_EQ(t2_get(puff(j), T2PUFF_HEIGHT), height) << j;
        EXPECT_EQ(t2_get(puff(j), T2PUFF_Z), z) << j;
    }
};

TEST_F(PuffStartTest, EveryTwentiethOfASecond) {
    t2_set(kCar, T2CAR_PUFF_TIMER, 0.03f);
    t2_wr_f32(T2_STEP_RAW_ADDR, 0.01f);
    t2r_car_puffs(kCar, 1);
    EXPECT_EQ(f32(kCar + T2CAR_PUFF_TIMER.off), (float)((double)0.03f + (double)0.01f));
    for (int j = 0; j < 16; j++) EXPECT_EQ(in_use(j), 0);

    t2_set(kCar, T2CAR_PUFF_TIMER, 0.05f);
    t2r_car_puffs(kCar, 1);
    EXPECT_EQ(f32(kCar + T2CAR_PUFF_TIMER.off), 0.0f);
    // One puff per front wheel, behind it at the rear wheel of its side,
    // spread by -4 (the menu clock is 0 in a race).
    EXPECT_EQ(in_use(0), 1);
    EXPECT_EQ(in_use(1), 1);
    EXPECT_EQ(in_use(2), 0);
    place_is(0, 100 - 3 * 4, 11, 1000 - 5 * 4);  // wheel 0's puff at wheel 1
    place_is(1, 300 - 3 * 4, 13, 3000 - 5 * 4);  // wheel 2's at wheel 3
    EXPECT_EQ(t2_get(kRecord, T2OBJREC_LOOK_FLAGS), 0);
}

TEST_F(PuffStartTest, SpreadListsAndWhichSurfacesThrow) {
    // A clock with the spread's bit set spreads by +4.
    t2_wr_i32(T2_MENU_CLOCK_ADDR, 8);
    t2r_car_puffs(kCar, 1);
    place_is(0, 100 + 3 * 4, 11, 1000 + 5 * 4);

    struct Case {
        const char *what;
        int flags;
        int forced;
        float speed;
        int first, second;  // puffs taken from each list
    };
    const Case cases[] = {
        {"second list", 2, 1, 0.0f, 0, 2},
        {"flags 3: none", 3, 1, 0.0f, 0, 0},
        {"flags 0, forced: none", 0, 1, 0.0f, 0, 0},
        {"bit 2 at 20 km/h: not yet", 5, 0, 20.0f, 0, 0},
        {"bit 2 above 20 km/h", 5, 0, 20.5f, 2, 0},
        {"not skidding, no bit 2", 1, 0, 90.0f, 0, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        t2_set(t2_surface_row(1), T2SURF_PUFF_FLAGS, c.flags);
        t2_set(kCur, T2STATE_SPEED, c.speed);
        t2r_car_puffs(kCar, c.forced);
        int first = 0, second = 0;
        for (int j = 0; j < 8; j++) first += in_use(j), second += in_use(8 + j);
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(second, c.second) << c.what;
    }
}

TEST_F(PuffStartTest, AFullListThrowsNothingAndTheTimerStillRestarts) {
    for (int j = 0; j < 8; j++) t2_set(puff(j), T2PUFF_IN_USE, 1);
    place_is(0, 0, 0, 0);
    t2r_car_puffs(kCar, 1);
    EXPECT_EQ(f32(kCar + T2CAR_PUFF_TIMER.off), 0.0f);
    for (int j = 0; j < 8; j++) place_is(j, 0, 0, 0);
    EXPECT_EQ(in_use(8), 0);
    EXPECT_EQ(t2_get(kRecord, T2OBJREC_LOOK_FLAGS), 12345);
}

TEST_F(PuffStartTest, OnlyAnObjectInUseHasItsAgeCleared) {
    // Puff 0's row is in the table but not in use; puff 8 (the second list)
    // names a row past the table, whose "record word" lies in other data.
    struct Case {
        const char *what;
        int flags;
        int32_t row;
    };
    const Case cases[] = {
        {"a row not in use", 1, 20},
        {"a row past the table", 2, T2_OBJECT_ROWS},
        {"a negative row", 2, -1},
    };
    for (const Case &c : cases) {
        SetUp();
        t2_set(t2_surface_row(1), T2SURF_PUFF_FLAGS, c.flags);
        t2_set(t2_obj_row(20), T2OBJ_IN_USE, 0);
        t2_set(puff(8), T2PUFF_ROW, c.row);
        // Whatever a stray row would read as its record and its in-use word.
        t2_set(t2_obj_row(c.row), T2OBJ_RECORD_WORD, kRecord);
        t2_set(t2_obj_row(c.row), T2OBJ_IN_USE, c.row == 20 ? 0 : 1);
        t2r_car_puffs(kCar, 1);
        EXPECT_EQ(in_use(c.flags == 1 ? 0 : 8), 1) << c.what;
        EXPECT_EQ(t2_get(kRecord, T2OBJREC_LOOK_FLAGS), 12345) << c.what;
    }
}

TEST_F(PuffStartTest, TheChasedCarsPuffsGoOnItsOwnOffsets) {
    const GuestAddr camera = 0x320000;
    t2_wr_u32(T2_MAIN_CAMERA_WORD, camera);
    t2_set(camera, T2CAM_MODE, T2CAM_MODE_CHASE);
    t2_set(camera, T2CAM_TARGET_WORD, kCar);
    t2_set(puff(0), T2PUFF_HEIGHT, 77);
    t2r_car_puffs(kCar, 1);
    place_is(0, -7 - 3 * 4, 77, 70 - 5 * 4);
    // Another car chased: the corners as usual.
    SetUp();
    t2_wr_u32(T2_MAIN_CAMERA_WORD, camera);
    t2_set(camera, T2CAM_MODE, T2CAM_MODE_CHASE);
    t2_set(camera, T2CAM_TARGET_WORD, t2_car_addr(1));
    t2r_car_puffs(kCar, 1);
    place_is(0, 100 - 3 * 4, 11, 1000 - 5 * 4);
}

// The sideways turn test against the two headings it stands for, on every
// kind of value a damaged or extreme step can give: zeros of both signs,
// subnormals that the share rounds, huge values that it overflows, NaN and
// infinities, shares of 0, below 0, above 1 and not a number.
TEST(SidewaysTurn, AnswersAsTheTwoHeadingsDo) {
    auto by_headings = [](const double a[3], const double b[3]) {
        return std::fabs(t2_wrap_pi(t2_heading(b[0], b[2]) - t2_heading(a[0], a[2]))) < 1.0;
    };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double values[] = {0.0,  -0.0,   1.0,    -1.0,        3.5,    -1e-3, 250.0, -7000.0, tiny, -tiny,
                             3 * tiny, 1e-310, -2e-320, 1.7e308, -1.7e308, inf,   -inf,  nan,     1e-300};
    const double shares[] = {0.0, -0.0, 0.9375, 0.5, 0.5000001, 0.75, 1.0, 1.25, 2.0, -0.5, 1e-300, inf, nan};
    for (double m : shares)
        for (double ax : values)
            for (double az : values) {
                const double a[3] = {ax, 0.0, az}, b[3] = {ax * m, 0.0, az * m};
                ASSERT_EQ(t2r_sideways_turn_is_small(a, b, m), by_headings(a, b))
                    << "across (" << ax << ", " << az << "), share " << m;
            }
    // And on velocities as a race gives them, bits drawn at random.
    std::mt19937_64 rng(44);
    for (int i = 0; i < 200000; i++) {
        auto draw = [&]() {
            uint64_t bits = rng();
            if (i % 3 == 0) bits &= 0x800FFFFFFFFFFFFFull;  // subnormals
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        };
        const double m = i % 2 ? std::ldexp((double)(rng() >> 11), -53) : draw();
        const double ax = draw(), az = draw();
        const double a[3] = {ax, 0.0, az}, b[3] = {ax * m, 0.0, az * m};
        ASSERT_EQ(t2r_sideways_turn_is_small(a, b, m), by_headings(a, b))
            << "across (" << ax << ", " << az << "), share " << m;
    }
}

// The rolling-backward test against the heading formula it stands for: a
// wheel at any angle to the car, angles near a quarter turn either way,
// headings a few turns out, velocities along the wheel of either sign,
// zero, tiny, huge and not a number.
TEST(RollsBackward, AnswersAsTheHeadingOfTheVelocityDoes) {
    auto by_heading = [](const double along[3], double heading) {
        const double rel = t2_wrap_pi(t2_heading(along[0], along[2]) - heading);
        return rel < -T2_PI_2 || rel > T2_PI_2;
    };
    std::mt19937_64 rng(48);
    auto uni = [&](double lo, double hi) { return lo + (hi - lo) * std::ldexp((double)(rng() >> 11), -53); };
    const double quarter = 1.5707963267948966;
    for (int i = 0; i < 300000; i++) {
        const float heading = (float)uni(-8.5, 8.5);
        double off;
        switch (i % 4) {
        case 0: off = uni(-7.0, 7.0); break;
        case 1: off = (i & 4 ? quarter : -quarter) + uni(-2e-4, 2e-4); break;    // near a quarter turn
        case 2: off = (i & 4 ? 3 * quarter : -3 * quarter) + uni(-2e-4, 2e-4); break;
        default: off = uni(-0.3, 0.3);
        }
        const float angle = (float)((double)heading + off);
        double s, c;
        t2_sincos((double)angle, &s, &c);
        double t;
        switch (i % 7) {
        case 0: t = 0.0; break;
        case 1: t = uni(-1e-6, 1e-6); break;
        case 2: t = (i & 8 ? 1 : -1) * 1e305; break;
        case 3: t = std::numeric_limits<double>::quiet_NaN(); break;
        default: t = uni(-3000.0, 3000.0);
        }
        const double along[3] = {t * s, 0.0, t * -c};
        ASSERT_EQ(t2r_rolls_backward(along, t, (double)angle, (double)heading), by_heading(along, (double)heading))
            << "angle " << angle << " heading " << heading << " t " << t;
    }
}

}  // namespace
