// Rotations, smoothing, view angles, crossings and the car's corners.
#include <cmath>
#include <cstring>

#include "race_fixture.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr GuestAddr kA = 0x310000, kB = 0x310010, kC = 0x310020, kD = 0x310030, kOut = 0x310040, kOut2 = 0x310050;

using GeometryTest = T2RaceTest;

TEST_F(GeometryTest, AngleSmoothingTakesTheShorterArc) {
    struct Case {
        float from, to, factor, want;
    };
    // Worked by hand: the short way (a - x) f + x, across the seam
    // x - ((x - a) -+ 2 pi) f, then one turn added or taken off.
    const Case cases[] = {
        {1.0f, 2.0f, 0.25f, 1.75f},
        {3.0f, 1.0f, 0.5f, 2.0f},
        {6.0f, 0.2f, 0.5f, 6.2415929f},  // up through 2 pi: 0.2 - 0.4832 x 0.5 + 2 pi
        {0.2f, 6.0f, 0.5f, 6.2415929f},  // down through 0: 6.0 + 0.2416
        {2.0f, 2.0f, 0.3f, 2.0f},
        {0.1f, 0.3f, 0.0f, 0.3f},
    };
    for (const Case &c : cases) {
        rate(7, c.factor);
        t2_wr_f32(kA, c.from);
        t2g_smooth_angle(kA, c.to, 7);
        EXPECT_NEAR(f32(kA), c.want, 1e-6) << c.from << " toward " << c.to;
        EXPECT_GE(f32(kA), 0.0f);
        EXPECT_LT(f32(kA), kTwoPi);
    }
}

TEST_F(GeometryTest, AnInfiniteOrNaNAngleEndsTheSmoothing) {
    rate(7, 0.5f);
    for (float a : {INFINITY, -INFINITY, NAN}) {
        t2_wr_f32(kA, a);
        t2g_smooth_angle(kA, 1.0f, 7);
        EXPECT_FALSE(std::isfinite(f32(kA)));
    }
    t2_wr_f32(kA, 1.0f);
    t2g_smooth_angle(kA, NAN, 7);  // neither below nor above a NaN target: it stays
    EXPECT_EQ(f32(kA), 1.0f);
}

TEST_F(GeometryTest, FloatAndIntegerSmoothing) {
    rate(0, 0.75f);
    t2_wr_f32(kA, 10.0f);
    t2g_smooth_float(kA, 2.0f, 0);
    EXPECT_FLOAT_EQ(f32(kA), 8.0f);  // 2 + 0.75 x 8
    t2_wr_i32(kA, -10);
    t2g_smooth_int(kA, 0.0f, 0);
    EXPECT_EQ(t2_rd_i32(kA), -7);  // -7.5 truncated toward zero
    t2_wr_i32(kA, 0);
    t2g_smooth_int(kA, 1e10f, 0);
    EXPECT_EQ(t2_rd_i32(kA), INT32_MIN);  // out of the 32-bit range
}

TEST_F(GeometryTest, ARateEntryOutsideItsRowLeavesTheValue) {
    testing::internal::CaptureStderr();
    for (int r : {-1, 100, 1 << 30}) {
        t2_wr_f32(kA, 3.0f);
        t2g_smooth_float(kA, 0.0f, r);
        t2g_smooth_angle(kA, 0.0f, r);
        EXPECT_EQ(f32(kA), 3.0f) << r;
        t2_wr_i32(kB, 3);
        t2g_smooth_int(kB, 0.0f, r);
        EXPECT_EQ(t2_rd_i32(kB), 3);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "tarvok 2: rate entry -1 lies outside its row; the value stays\n");
    rate(99, 0.0f);
    t2g_smooth_float(kA, 1.0f, 99);  // the row's last entry is in it
    EXPECT_EQ(f32(kA), 1.0f);
}

TEST_F(GeometryTest, ViewAnglesFollowTheHeadingRule) {
    struct Case {
        int32_t dx, dy, dz;
        float pitch, yaw;
    };
    // The eye relative to the target; the yaw is a - pi/2 with a = acos(dx / h),
    // 2 pi - a when dz < 0.
    const Case cases[] = {
        {100000, 0, 0, kTwoPi, -kHalfPi},  // level and far: 2 pi - acos(1), squares past 2^31
        {-5000, 0, 0, kTwoPi, kHalfPi},
        {0, 0, 5000, kTwoPi, 0.0f},
        {0, 0, -5000, kTwoPi, kPi},
        {0, 3000, 0, 3 * kHalfPi, -kHalfPi},  // straight above: 2 pi - pi/2; no ground direction
        {0, -3000, 0, kHalfPi, -kHalfPi},
        {3000, -3000, 0, kPi / 4, -kHalfPi},
        {0, 0, 0, kTwoPi, -kHalfPi},  // one point: both quotients NaN
    };
    for (const Case &c : cases) {
        put3i(kA, 100, 200, 300);
        put3i(kB, 100 + c.dx, 200 + c.dy, 300 + c.dz);
        t2g_angles_between(kOut, kA, kB);
        EXPECT_NEAR(f32(kOut), c.pitch, 2e-6) << c.dx << " " << c.dy << " " << c.dz;
        EXPECT_NEAR(f32(kOut + 4), c.yaw, 2e-6) << c.dx << " " << c.dy << " " << c.dz;
        EXPECT_EQ(t2_rd_u32(kOut + 8), 0u);
    }
}

TEST_F(GeometryTest, ViewAngleDifferencesDoNotWrapIn32Bits) {
    put3i(kA, -2000000000, 0, 0);
    put3i(kB, 2000000000, 0, 0);  // 4e9 apart: a wrapped difference would point the other way
    t2g_angles_between(kOut, kA, kB);
    EXPECT_NEAR(f32(kOut + 4), -kHalfPi, 1e-6);
    EXPECT_EQ(f32(kOut), kTwoPi);
}

TEST_F(GeometryTest, LinesCrossInTheGroundPlane) {
    put3f(kA, 0, 99, 0);
    put3f(kB, 1, 99, 0);
    put3f(kC, 5, 99, -5);
    put3f(kD, 0, 99, 2);
    ASSERT_EQ(t2g_line_intersect(kA, kB, kC, kD, kOut, kOut2), 1);
    EXPECT_EQ(f32(kOut), 5.0f);   // (0, 0) + 5 (1, 0)
    EXPECT_EQ(f32(kOut2), 2.5f);  // (5, -5) + 2.5 (0, 2)
}

TEST_F(GeometryTest, ParallelLinesLeaveTheOutputsUntouched) {
    put3f(kA, 0, 0, 0);
    put3f(kB, 2, 0, 4);
    put3f(kC, 7, 0, 1);
    put3f(kD, -1, 5, -2);  // the same direction, reversed and scaled
    t2_wr_u32(kOut, 0xDEADBEEF);
    t2_wr_u32(kOut2, 0xFEEDFACE);
    EXPECT_EQ(t2g_line_intersect(kA, kB, kC, kD, kOut, kOut2), 0);
    EXPECT_EQ(t2_rd_u32(kOut), 0xDEADBEEFu);
    EXPECT_EQ(t2_rd_u32(kOut2), 0xFEEDFACEu);
}

TEST_F(GeometryTest, SegmentParameterIsNotClamped) {
    struct Case {
        float px, pz, want;
    };
    put3f(kA, 10, 0, 20);
    put3f(kB, 30, 0, 20);
    for (Case c : {Case{20, 99, 0.5f}, Case{10, 20, 0.0f}, Case{50, -3, 2.0f}, Case{0, 0, -0.5f}}) {
        put3f(kC, c.px, 1000, c.pz);
        double out = 7;
        EXPECT_DOUBLE_EQ(t2g_segment_param(&out, kC, kA, kB), c.want);
        EXPECT_DOUBLE_EQ(out, c.want);
    }
    put3f(kB, 10, 500, 20);  // coincident in the ground plane
    EXPECT_EQ(t2g_segment_param(nullptr, kC, kA, kB), 0.0);
}

TEST_F(GeometryTest, RotationsTurnByEachPlane) {
    float v[3] = {0.0f, 0.0f, -1.0f};
    t2_rotate3(v, 0.0f, 0.0f, kHalfPi);  // heading pi/2 points along +x
    EXPECT_NEAR(v[0], 1.0f, 1e-7);
    EXPECT_NEAR(v[2], 0.0f, 1e-7);
    float w[3] = {1.0f, 0.0f, 0.0f};
    t2_rotate3(w, kHalfPi, 0.0f, 0.0f);  // x-height plane: x' = -y sin, y' = x sin
    EXPECT_NEAR(w[1], 1.0f, 1e-7);
    t2_rotate3(w, 0.0f, kHalfPi, 0.0f);  // height-z: z' = -y' sin
    EXPECT_NEAR(w[2], -1.0f, 1e-7);
    EXPECT_NEAR(w[1], 0.0f, 1e-7);

    // The record's roll +92, pitch -(+84) and yaw +88.
    put3f(kA + 84, -kHalfPi, 0.0f, 0.0f);
    float u[3] = {0.0f, 1.0f, 0.0f};
    t2g_orient_from_record(kA, u);
    EXPECT_NEAR(u[2], -1.0f, 1e-7);  // y'' = y cos b, z' = -y sin b with b = pi/2
}

TEST_F(GeometryTest, RotateYTruncatesAndMayWorkInPlace) {
    put3i(kA, 1000, 7, 0);
    t2g_rotate_y(kA, kA, kHalfPi);
    // cos(pi/2 as float) is -4.4e-8 and sin just below 1: z = -999.99999...
    EXPECT_EQ(t2_rd_i32(kA), 0);
    EXPECT_EQ(t2_rd_i32(kA + 4), 7);
    EXPECT_EQ(t2_rd_i32(kA + 8), -999);
}

TEST_F(GeometryTest, MeanOverTheFourPointsAndTheOvershoot) {
    for (uint32_t k = 0; k < 4; k++) put3f(kA + 12 * k, (float)k, 10.0f * (float)k, -4.0f);
    float mean[3];
    t2g_avg4_points(kA, mean);
    EXPECT_EQ(mean[0], 1.5f);
    EXPECT_EQ(mean[1], 15.0f);
    EXPECT_EQ(mean[2], -4.0f);
    put3f(kB, 11.0f, 1.0f, -9.0f);
    const float centre[3] = {1.0f, 1.0f, 1.0f};
    t2g_vec3_overshoot(kC, kB, centre);
    EXPECT_FLOAT_EQ(f32(kC), 15.0f);  // 1 + 10 x 1.4
    EXPECT_FLOAT_EQ(f32(kC + 4), 1.0f);
    EXPECT_FLOAT_EQ(f32(kC + 8), -13.0f);
}

TEST_F(GeometryTest, AngleTermsOfThePose) {
    put3f(kA, 0.0f, 0.0f, 0.0f);
    float out[7];
    const double none = 0.0;
    t2g_angle_terms(kA, &none, out);
    const float level[7] = {0, 1, 0, 1, 0, 0, 0};
    for (int i = 0; i < 7; i++) EXPECT_NEAR(out[i], level[i], 1e-7) << i;
    // Every angle a quarter turn: sa = sb = sc = 1, the cosines 0.
    const double quarter = std::acos(0.0);
    t2g_angle_terms(kA, &quarter, out);
    const float turned[7] = {0, 0, 1, -1, 0, 0, 0};
    for (int i = 0; i < 7; i++) EXPECT_NEAR(out[i], turned[i], 1e-7) << i;
}

struct CornersTest : T2RaceTest {
    const GuestAddr car = t2_car_addr(1);
    void place(int32_t x, int32_t y, int32_t z, float heading) {
        const GuestAddr s = t2_car_state(car);
        put3i(s + T2STATE_X.off, x, y, z);
        t2_set(s, T2STATE_HEADING, heading);
        t2_set(car, T2CAR_WHEELBASE, 400);
        t2_set(car, T2CAR_TRACK_WIDTH, 200);
    }
    // The corner point; with `exact` also its wheel's truncated x and z.
    void expect_corner(int k, float x, float y, float z, bool exact = true) {
        const GuestAddr c = t2_state_corner(t2_car_state(car), k);
        EXPECT_NEAR(f32(c), x, 1e-3) << k;
        EXPECT_NEAR(f32(c + 4), y, 1e-3) << k;
        EXPECT_NEAR(f32(c + 8), z, 1e-3) << k;
        if (!exact) return;
        EXPECT_EQ(t2_get(t2_car_wheel(car, k), T2WHEEL_CORNER_X), (int32_t)std::lround(x)) << k;
        EXPECT_EQ(t2_get(t2_car_wheel(car, k), T2WHEEL_CORNER_Z), (int32_t)std::lround(z)) << k;
    }
};

TEST_F(CornersTest, CornersOfALevelCar) {
    // Heading 0 looks along -z: forward (0, 0, -200), side (-100, 0, 0).
    place(1000, 50, 2000, 0.0f);
    t2r_car_corners(car);
    expect_corner(0, 1100, 50, 1800);
    expect_corner(1, 1100, 50, 2200);
    expect_corner(2, 900, 50, 1800);
    expect_corner(3, 900, 50, 2200);
}

TEST_F(CornersTest, CornersTurnWithTheHeading) {
    // Heading pi/2 looks along +x: forward (200, 0, 0), side (0, 0, -100);
    // the float cosine of pi/2 leaves the corners a few millionths off.
    place(-1000, 0, 0, kHalfPi);
    t2r_car_corners(car);
    expect_corner(0, -800, 0, 100, false);
    expect_corner(1, -1200, 0, 100, false);
    expect_corner(2, -800, 0, -100, false);
    expect_corner(3, -1200, 0, -100, false);
}

}  // namespace
