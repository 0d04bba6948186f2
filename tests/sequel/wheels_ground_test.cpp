// The ground under a car's wheels on a hand-built scene: what is found is
// copied, what is not is made up from the wheels that found ground.
#include <array>

#include "hooks_fixture.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/race/wheels_ground.h"
#include "sequel/runtime/world_query.h"

namespace {

constexpr GuestAddr kCar = T2_CARS_ADDR;
constexpr GuestAddr kState = kCar + T2CAR_STATE.off;

GuestAddr wheel(int k) { return kState + T2STATE_WHEELS.off + T2_WHEEL_SIZE * k; }

struct Wheel {
    int found, height, surface;
    float normal[3];
};

Wheel read_wheel(int k) {
    Wheel w{};
    w.found = t2_get(wheel(k), T2WHEEL_GROUND_FOUND);
    w.height = t2_get(wheel(k), T2WHEEL_GROUND_HEIGHT);
    w.surface = t2_get(wheel(k), T2WHEEL_SURFACE);
    for (int c = 0; c < 3; c++) w.normal[c] = (float)t2_get(wheel(k), T2WHEEL_NORMAL, c);
    return w;
}

struct WheelsGroundTest : T2HostTest {
    // A square of ground from (x0, z0) to (x1, z1), at `height` and rising by
    // `rise` across x, wound as the sequel's face test reads it.
    void ground(int x0, int z0, int x1, int z1, int height, int rise = 0, int kind = 0) {
        TestMesh &m = mesh();
        float w = (float)(x1 - x0), d = (float)(z1 - z0), r = (float)rise;
        m.ground_face({{0, 0, 0}, {0, 0, d}, {w, r, d}, {w, r, 0}}, {0, -1, 0});
        piece(m.build(w + d), x0, z0, height, 0, kind);
    }
    // Corner k of the current state; the wheel starts with values that a
    // wheel not found must keep.
    void corner(int k, float x, float z) {
        t2_wr_f32(kState + T2STATE_CORNERS.off + 12 * k, x);
        t2_wr_f32(kState + T2STATE_CORNERS.off + 12 * k + 4, 0.0);
        t2_wr_f32(kState + T2STATE_CORNERS.off + 12 * k + 8, z);
        t2_set(wheel(k), T2WHEEL_GROUND_FOUND, 7);
        t2_set(wheel(k), T2WHEEL_GROUND_HEIGHT, 4242 + k);
        t2_set(wheel(k), T2WHEEL_SURFACE, 90 + k);
        for (int c = 0; c < 3; c++) t2_set(wheel(k), T2WHEEL_NORMAL, c, 0.5 + c);
    }
    // The usual four corners of a 600 x 600 car at (x, z).
    void car_at(float x, float z) {
        corner(0, x - 300, z - 300);
        corner(1, x - 300, z + 300);
        corner(2, x + 300, z - 300);
        corner(3, x + 300, z + 300);
    }
    void expect_kept(int k, int found) {
        Wheel w = read_wheel(k);
        EXPECT_EQ(w.found, found) << "wheel " << k;
        EXPECT_EQ(w.surface, 90 + k) << "wheel " << k;
        for (int c = 0; c < 3; c++) EXPECT_EQ(w.normal[c], 0.5f + c) << "wheel " << k;
    }
};

TEST_F(WheelsGroundTest, FourWheelsOverGroundCopyTheAnswers) {
    // Rises 500 over 1000 along x from height 100: the normal of the face's
    // plane is (-500000, 1000000, 0) (the hook's raw cross product).
    ground(0, 0, 1000, 1000, 100, 500, 7);
    car_at(500, 500);
    t2r_wheels_ground(kCar);
    const int heights[4] = {200, 200, 500, 500};  // 100 + x / 2 at x = 200 and 800
    for (int k = 0; k < 4; k++) {
        Wheel w = read_wheel(k);
        EXPECT_EQ(w.found, 1);
        EXPECT_EQ(w.height, heights[k]) << "wheel " << k;
        EXPECT_EQ(w.surface, 7);
        EXPECT_EQ(w.normal[0], -500000.0f);
        EXPECT_EQ(w.normal[1], 1000000.0f);
        EXPECT_EQ(w.normal[2], 0.0f);
    }
}

TEST_F(WheelsGroundTest, OneOrTwoFoundGiveTheOthersTheirMeanHeight) {
    struct Case {
        int grounds;  // 1: ground under corner 0 only; 2: under corners 0 and 1
        int h0, h1, made_up;
    } cases[] = {
        {1, 120, 0, 120},
        {2, 100, 201, 150},    // trunc(150.5)
        {2, -100, -201, -150}, // toward zero
    };
    for (const Case &c : cases) {
        sc->piece_count = 0;
        ground(0, 0, 200, 200, c.h0, 0, 3);
        if (c.grounds == 2) ground(0, 500, 200, 700, c.h1, 0, 4);
        corner(0, 100, 100);
        corner(1, 100, 600);
        corner(2, 5000, 100);
        corner(3, 5000, 600);
        t2r_wheels_ground(kCar);
        EXPECT_EQ(read_wheel(0).height, c.h0);
        EXPECT_EQ(read_wheel(0).surface, 3);
        for (int k = c.grounds; k < 4; k++) {
            EXPECT_EQ(read_wheel(k).height, c.made_up) << "wheel " << k;
            // Made up: marked found, but normal and surface are the last ones.
            expect_kept(k, 1);
        }
    }
}

TEST_F(WheelsGroundTest, ThreeFoundPutTheFourthOnTheirPlane) {
    // The ground rises 1 in 2 along x and ends at x = 1000; corner 3 lies
    // beyond it, at x = 1200, where the plane stands at 100 + 600.
    ground(0, 0, 1000, 1000, 100, 500);
    corner(0, 200, 200);
    corner(1, 200, 800);
    corner(2, 800, 200);
    corner(3, 1200, 900);
    t2r_wheels_ground(kCar);
    EXPECT_EQ(read_wheel(0).height, 200);
    EXPECT_EQ(read_wheel(1).height, 200);
    EXPECT_EQ(read_wheel(2).height, 500);
    EXPECT_EQ(read_wheel(3).height, 700);
    expect_kept(3, 1);

    // Level ground: the missing wheel takes wheel a's height; the missing
    // wheel may be any of the four.
    for (int missing = 0; missing < 4; missing++) {
        sc->piece_count = 0;
        ground(0, 0, 1000, 1000, 321);
        car_at(500, 500);
        corner(missing, 3000, 3000);
        t2r_wheels_ground(kCar);
        EXPECT_EQ(read_wheel(missing).height, 321) << "missing " << missing;
        EXPECT_EQ(read_wheel(missing).found, 1);
    }
}

TEST_F(WheelsGroundTest, AnUprightPlaneKeepsTheOldHeight) {
    // Three found corners on one line in x-z (a car of width 0), the middle
    // one higher: the plane through them stands upright (n_y = 0) and gives
    // no height for the fourth, which keeps its last height rather than
    // taking -2147483648.  All three at one height give no plane at all.
    ground(0, 0, 1000, 400, 100);
    ground(0, 400, 1000, 600, 300);
    ground(0, 600, 1000, 1000, 100);
    corner(0, 200, 200);
    corner(1, 200, 500);
    corner(2, 200, 800);
    corner(3, 1500, 500);
    t2r_wheels_ground(kCar);
    EXPECT_EQ(read_wheel(1).height, 300);
    EXPECT_EQ(read_wheel(3).height, 4245);
    expect_kept(3, 0);

    sc->piece_count = 0;
    ground(0, 0, 1000, 1000, 100);
    corner(3, 1500, 500);
    t2r_wheels_ground(kCar);
    EXPECT_EQ(read_wheel(1).height, 100);
    EXPECT_EQ(read_wheel(3).height, 4245);
    expect_kept(3, 0);
}

TEST_F(WheelsGroundTest, NoneFoundKeepsEverythingAndMarksNotFound) {
    ground(0, 0, 1000, 1000, 100);
    car_at(20000, 20000);
    t2r_wheels_ground(kCar);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(read_wheel(k).height, 4242 + k);
        expect_kept(k, 0);
    }
}

TEST_F(WheelsGroundTest, TheQuestionIsTheTruncatedCorner) {
    // A corner at x = -0.9 asks x = 0 (truncation toward zero), on the edge
    // of the ground from x = 0; at -17.5 it asks -17, beyond even the
    // nudged tries (16 units at most).
    ground(0, 0, 1000, 1000, 50);
    car_at(20000, 20000);
    corner(0, -0.9f, 500);
    t2r_wheels_ground(kCar);
    EXPECT_EQ(t2_rd_i32(T2_QUERY_X_ADDR), 20300);  // the last question was corner 3's
    EXPECT_EQ(read_wheel(0).found, 1);
    EXPECT_EQ(read_wheel(0).height, 50);
    corner(0, -17.5f, 500);
    t2r_wheels_ground(kCar);
    EXPECT_EQ(read_wheel(0).found, 0);
}

}  // namespace
