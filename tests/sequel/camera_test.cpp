// The sequel's race camera on a camera and cars written by hand.  Expected
// values are worked out by hand or in double and rounded to float here.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/settings.h"
#include "sequel/race/camera.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/runtime_reset.h"
#include "sequel/runtime/sound.h"

namespace {

constexpr GuestAddr kCam = 0x140000;
constexpr GuestAddr kCar0 = T2_CARS_ADDR;
constexpr float kPiF = 3.1415927f;

float f32(GuestAddr a) { return (float)t2_rd_f32(a); }
GuestAddr state(int car) { return t2_car_addr(car) + T2CAR_STATE.off; }

struct CameraTest : testing::Test {
    ScreenGeometry saved = g_geom;
    void SetUp() override {
        t2_runtime_reset_all();
        t2_guest_reset();
        t2_guest_patch_init();
        t2_rate_tables_init();
        t2_wr_u32(T2_RATE_ROW_WORD, T2_RATE_ROW_50);  // retention entry l is 0.5 + 0.005 l
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.05);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 4);
        for (int i = 0; i < T2_CARS; i++) {
            t2_set(t2_car_addr(i), T2CAR_INDEX, i);
            t2_set(t2_car_addr(i), T2CAR_DRAW_STATE_WORD, state(i));
        }
        t2_wr_u32(T2_MAIN_CAMERA_WORD, kCam);
        t2_set(kCam, T2CAM_TARGET_WORD, kCar0);
        t2_set(kCam, T2CAM_LAST_TARGET, kCar0);
        t2_set(kCam, T2CAM_POINT, -1);
        t2_set(kCam, T2CAM_LAST_CUT_POINT, -1);
        t2_set(kCam, T2CAM_STARTED, 1);
        low_res();
    }
    void TearDown() override { g_geom = saved; }
    void low_res() {
        g_geom.width = 320;
        g_geom.height = 200;
    }
    void high_res() {
        g_geom.width = 640;
        g_geom.height = 400;
    }
    void mode(int m, int last) {
        t2_set(kCam, T2CAM_MODE, m);
        t2_set(kCam, T2CAM_LAST_MODE, last);
    }
    void car_at(int car, int x, int h, int z, float heading = 0.0f) {
        GuestAddr s = state(car);
        t2_set(s, T2STATE_X, x);
        t2_set(s, T2STATE_HEIGHT, h);
        t2_set(s, T2STATE_Z, z);
        t2_set(s, T2STATE_HEADING, heading);
    }
    // Trackside point i: position, angles, kind and zoom.
    void point(int i, int x, int z, int kind = 0, float zoom = 0.0f, float yaw = 0.0f) {
        GuestAddr p = t2_camera_point(kCam, i);
        t2_set(p, T2CAMPT_X, x);
        t2_set(p, T2CAMPT_HEIGHT, 700 + i);
        t2_set(p, T2CAMPT_Z, z);
        t2_set(p, T2CAMPT_PITCH, 0.01f * i);
        t2_set(p, T2CAMPT_YAW, yaw);
        t2_set(p, T2CAMPT_ROLL, 0.125f);
        t2_set(p, T2CAMPT_KIND, kind);
        t2_set(p, T2CAMPT_ZOOM, zoom);
    }
    void points(int n) { t2_set(kCam, T2CAM_POINT_COUNT, n); }
    int current_point() { return t2_get(kCam, T2CAM_POINT); }
    void sound_distances(float d) {
        for (int i = 0; i < T2_SND_SLOTS; i++) t2_snd_slot(i)->last_distance = d;
    }
    // True when every slot's last distance was set to -1 (a cut).
    bool cut() {
        for (int i = 0; i < T2_SND_SLOTS; i++)
            if (t2_snd_slot(i)->last_distance != -1.0f) return false;
        return true;
    }
    int eye(int a) { return t2_rd_i32(kCam + T2CAM_EYE_X.off + 4 * a); }
};

// --- Trackside points ---

TEST_F(CameraTest, TracksidePointsMoveByOneAndWrapAtBothEnds) {
    // Ten fixed points along x, 1000 apart; the car 500 off the line so no
    // distance is 0.
    for (int i = 0; i < 10; i++) point(i, 1000 * i, 0);
    points(10);
    mode(T2CAM_MODE_TRACKSIDE, T2CAM_MODE_TRACKSIDE);
    struct Step {
        int car_x, want;
    } steps[] = {
        {9000, 9},  // from none, any point
        {0, 0},     // 9 -> 0: the wrap forward
        {5000, 0},  // 0 -> 5 is a jump: refused
        {1000, 1},
        {2000, 2},
        {1000, 1},  // back by one
        {0, 0},
        {9000, 9},  // 0 -> 9: the wrap backward
        {7000, 9},  // 9 -> 7: refused
        {8000, 8},
    };
    for (const Step &s : steps) {
        car_at(0, s.car_x, 0, 500);
        t2r_camera_update(kCam);
        ASSERT_EQ(current_point(), s.want) << "car at " << s.car_x;
    }
    // A fixed point: the eye and angles are the point's, the lens the
    // usual one, the car's view marker 0.
    EXPECT_EQ(eye(0), 8000);
    EXPECT_EQ(eye(1), 708);
    EXPECT_EQ(eye(2), 0);
    EXPECT_EQ(f32(kCam + T2CAM_PITCH.off), 0.01f * 8);
    EXPECT_EQ(f32(kCam + T2CAM_ROLL.off), 0.125f);
    EXPECT_EQ(t2_get(kCam, T2CAM_LENS), 200);
    EXPECT_EQ(t2_get(kCar0, T2CAR_VIEW_MARKER), 0);
}

TEST_F(CameraTest, TheFirstPointAtTheSameTruncatedDistanceStays) {
    // In 64ths from the car at (0, 0): A at (10, 4) is 10.77 away, B at
    // (10, 3) 10.44.  A is taken first (kept best 10), and B is not nearer
    // than 10: A stays, though B is nearer.
    point(0, 640, 256);
    point(1, 640, 192);
    points(2);
    mode(T2CAM_MODE_TRACKSIDE, T2CAM_MODE_TRACKSIDE);
    car_at(0, 0, 0, 0);
    t2r_camera_update(kCam);
    EXPECT_EQ(current_point(), 0);
    // In the other order B is taken.
    point(0, 640, 192);
    point(1, 640, 256);
    t2_set(kCam, T2CAM_POINT, -1);
    t2r_camera_update(kCam);
    EXPECT_EQ(current_point(), 0);
    // A point a whole unit nearer wins.
    point(1, 576, 0);
    t2_set(kCam, T2CAM_POINT, -1);
    t2r_camera_update(kCam);
    EXPECT_EQ(current_point(), 1);
}

TEST_F(CameraTest, DistancesFarApartAreMeasuredWithoutOverflow) {
    // 64ths of 2^31 apart: the squares pass 2^31 many times.
    point(0, 2000000000, 2000000000);
    point(1, -2000000000, -1000000000);
    point(2, 2000000000, -2000000000);
    points(3);
    mode(T2CAM_MODE_TRACKSIDE, T2CAM_MODE_TRACKSIDE);
    car_at(0, -2000000000, 0, -2000000000);
    t2r_camera_update(kCam);
    EXPECT_EQ(current_point(), 1);
}

TEST_F(CameraTest, APointCountBeyondTheTableReadsOnlyTheTable) {
    for (int i = 0; i < T2_CAMERA_POINTS; i++) point(i, 100000 + 1000 * i, 0);
    points(2000000000);  // returns at once; only the table's 80 points count
    mode(T2CAM_MODE_TRACKSIDE, T2CAM_MODE_TRACKSIDE);
    car_at(0, 100000 + 1000 * 79 + 10000, 0, 500);
    t2r_camera_update(kCam);
    EXPECT_EQ(current_point(), 79);
    points(0);
    car_at(0, 100000, 0, 500);
    t2r_camera_update(kCam);
    EXPECT_EQ(current_point(), 79);  // no points: nothing changes

    // A point in use beyond the table (a damaged record) places nothing.
    points(3);
    t2_set(kCam, T2CAM_POINT, 5000);
    t2_set(kCam, T2CAM_LENS, 123);
    t2_set(kCam, T2CAM_EYE_X, 42);
    t2r_camera_update(kCam);
    EXPECT_EQ(current_point(), 5000);
    EXPECT_EQ(eye(0), 42);
    EXPECT_EQ(t2_get(kCam, T2CAM_LENS), 123);
}

TEST_F(CameraTest, TheAdvanceRequestMovesToTheNextCarAtAChangeOfPoint) {
    for (int i = 0; i < 4; i++) point(i, 10000 * i, 0);
    points(4);
    mode(T2CAM_MODE_TRACKSIDE, T2CAM_MODE_TRACKSIDE);
    struct Case {
        int count, target, want;
    } cases[] = {
        {4, 1, 2},
        {3, 2, 0},
        {0, 2, 0},    // no car count: back to car 0, never a division by 0
        {-3, 1, 0},
        {4, -6, 3},   // a damaged index still lands on a car: (-6 + 1) mod 4
    };
    for (const Case &c : cases) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, c.count);
        t2_set(t2_car_addr(1), T2CAR_INDEX, c.target);
        t2_set(kCam, T2CAM_TARGET_WORD, t2_car_addr(1));
        t2_set(kCam, T2CAM_POINT, -1);
        t2_set(kCam, T2CAM_ADVANCE, 1);
        car_at(1, 0, 0, 500);
        car_at(c.want, 30000, 0, 500);  // the next car stands at point 3
        t2r_camera_update(kCam);
        EXPECT_EQ(t2_get(kCam, T2CAM_TARGET_WORD), t2_car_addr(c.want)) << c.count << " " << c.target;
        EXPECT_EQ(t2_rd_i32(T2_WATCHED_CAR_ADDR), c.want);
        EXPECT_EQ(t2_get(kCam, T2CAM_ADVANCE), 0);
        // The choice ran again for the new target, from no point.
        EXPECT_EQ(current_point(), 3);
        t2_set(t2_car_addr(1), T2CAR_INDEX, 1);
    }
}

TEST_F(CameraTest, TracksideKinds) {
    points(1);
    mode(T2CAM_MODE_TRACKSIDE, T2CAM_MODE_TRACKSIDE);
    car_at(0, 1000, 100, 2000);
    t2_set(state(0), T2STATE_SPEED, 10.0);

    // Rail: the eye 0.8 - 0.75 x zoom of the way from the car to the point.
    point(0, 6000, 4000, 2, 0.0f);
    t2r_camera_update(kCam);
    EXPECT_EQ(eye(0), 1000 + 4000);
    EXPECT_EQ(eye(1), (int)(100 + 0.8 * (700 - 100)));
    EXPECT_EQ(eye(2), 2000 + 1600);
    EXPECT_EQ(f32(kCam + T2CAM_ROLL.off), 0.125f);
    EXPECT_EQ(t2_get(kCam, T2CAM_LENS), 200);

    // Panning without a cut: the eye moves along its yaw by
    // zoom x speed x 111 x step.
    point(0, 6000, 4000, 1, 1.0f);
    t2_set(kCam, T2CAM_LAST_CUT_POINT, 0);
    t2_set(kCam, T2CAM_EYE_X, 500);
    t2_set(kCam, T2CAM_EYE_HEIGHT, 300);
    t2_set(kCam, T2CAM_EYE_Z, 600);
    t2_set(kCam, T2CAM_PITCH, 0.0);
    t2_set(kCam, T2CAM_YAW, 0.0);
    t2r_camera_update(kCam);
    const double f = 1.0 * 10.0 * 111 * (double)0.05f;
    EXPECT_EQ(eye(0), 500);
    EXPECT_EQ(eye(1), 300);
    EXPECT_EQ(eye(2), (int)(600 - f));
    // ... and on a cut it starts at the point.
    t2_set(kCam, T2CAM_LAST_CUT_POINT, -1);
    t2r_camera_update(kCam);
    EXPECT_EQ(eye(0), 6000);
    EXPECT_EQ(eye(2), 4000);

    // Following: (1320 + 500 zoom, 550 + 200 zoom, 0) turned by the point's
    // yaw + pi, from the car.
    point(0, 6000, 4000, 4, 0.5f, 0.25f);
    t2r_camera_update(kCam);
    const double a = (double)(float)((double)0.25f + (double)kPiF);
    EXPECT_EQ(eye(0), 1000 + (int)(std::cos(a) * 1570));
    EXPECT_EQ(eye(1), 100 + 650);
    EXPECT_EQ(eye(2), 2000 + (int)(-std::sin(a) * 1570));
    EXPECT_EQ(f32(kCam + T2CAM_ROLL.off), 0.0f);

    // A kind above 4 places nothing and sets no lens.
    point(0, 6000, 4000, 5);
    t2_set(kCam, T2CAM_LENS, 123);
    t2_set(kCar0, T2CAR_VIEW_MARKER, 2);
    t2r_camera_update(kCam);
    EXPECT_EQ(eye(0), 1000 + (int)(std::cos(a) * 1570));
    EXPECT_EQ(t2_get(kCam, T2CAM_LENS), 123);
    EXPECT_EQ(t2_get(kCar0, T2CAR_VIEW_MARKER), 0);
}

// --- Modes on the car ---

TEST_F(CameraTest, TheCockpitDropsToTheCarViewForAnotherCarWithTheRaceFlag) {
    struct Case {
        int flag, target, want;
    } cases[] = {
        {1, 1, T2CAM_MODE_CAR},
        {1, 0, T2CAM_MODE_COCKPIT},  // the player's car may stay in the cockpit
        {0, 1, T2CAM_MODE_COCKPIT},
    };
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 0);
    for (const Case &c : cases) {
        t2_wr_u8(T2_RACE_FLAG_BYTE_ADDR, (uint8_t)c.flag);
        t2_set(kCam, T2CAM_TARGET_WORD, t2_car_addr(c.target));
        mode(T2CAM_MODE_COCKPIT, T2CAM_MODE_COCKPIT);
        t2r_camera_update(kCam);
        EXPECT_EQ(t2_get(kCam, T2CAM_MODE), c.want) << c.flag << " " << c.target;
    }
}

TEST_F(CameraTest, TheCockpitLensComesFromTheCarsInstrumentRow) {
    t2_wr_i32(t2_at(T2_COCKPIT_ROWS_ADDR, 4, 0), 1);
    t2_wr_i32(t2_at(T2_COCKPIT_ROWS_ADDR, 4, 2), 3);
    t2_wr_i32(t2_cruscotti_row(1), 250);
    t2_wr_i32(t2_cruscotti_row(3), 301);
    t2_set(kCam, T2CAM_TARGET_WORD, t2_car_addr(2));
    car_at(2, 100, 1000, 200);
    t2_set(state(2), T2STATE_SUSPENSION, 40);
    t2_set(t2_car_addr(2), T2CAR_EYE_HEIGHT, 60);
    mode(T2CAM_MODE_COCKPIT, T2CAM_MODE_COCKPIT);
    t2r_camera_update(kCam);
    EXPECT_EQ(t2_get(kCam, T2CAM_LENS), 150);  // 301 halved at 320 x 200
    EXPECT_EQ(eye(1), 1000 + 40 + 60 + 300);
    high_res();
    t2r_camera_update(kCam);
    EXPECT_EQ(t2_get(kCam, T2CAM_LENS), 301);
    // In time attack every car takes the first row word.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_TIME_ATTACK);
    t2r_camera_update(kCam);
    EXPECT_EQ(t2_get(kCam, T2CAM_LENS), 250);
    EXPECT_EQ(t2_get(t2_car_addr(2), T2CAR_VIEW_MARKER), 2);
}

TEST_F(CameraTest, TheRearViewLooksBackWithLens70Or35) {
    car_at(0, 1000, 50, -2000, 1.0f);
    t2_set(state(0), T2STATE_PITCH, 0.1f);
    t2_set(state(0), T2STATE_ROLL, 0.2f);
    t2_set(kCar0, T2CAR_BODY_PITCH, 0.05f);
    t2_set(kCar0, T2CAR_BODY_ROLL, 0.5f);
    t2_set(kCar0, T2CAR_EYE_SIDE, 7);
    mode(T2CAM_MODE_MIRROR, T2CAM_MODE_MIRROR);
    t2r_camera_update(kCam);
    EXPECT_EQ(t2_get(kCam, T2CAM_LENS), 35);
    EXPECT_EQ(f32(kCam + T2CAM_PITCH.off), (float)(-(double)0.1f - (double)0.05f));
    EXPECT_EQ(f32(kCam + T2CAM_YAW.off), (float)(1.0 + (double)kPiF));
    EXPECT_EQ(f32(kCam + T2CAM_ROLL.off), (float)(-(double)0.2f - 0.25));
    EXPECT_EQ(eye(0), 1007);
    EXPECT_EQ(eye(1), 450);
    EXPECT_EQ(eye(2), -2000);
    high_res();
    t2r_camera_update(kCam);
    EXPECT_EQ(t2_get(kCam, T2CAM_LENS), 70);

    // Looking ahead from the same place: the usual lens.
    mode(T2CAM_MODE_CAR, T2CAM_MODE_CAR);
    t2r_camera_update(kCam);
    EXPECT_EQ(t2_get(kCam, T2CAM_LENS), 400);
    EXPECT_EQ(f32(kCam + T2CAM_PITCH.off), (float)((double)0.1f + (double)0.05f));
    EXPECT_EQ(f32(kCam + T2CAM_YAW.off), 1.0f);
    EXPECT_EQ(f32(kCam + T2CAM_ROLL.off), (float)((double)0.2f + 0.25));
}

TEST_F(CameraTest, TheChaseViewsFirstStepAndItsSmoothing) {
    car_at(0, 1000, 50, 2000, 0.5f);
    t2_set(state(0), T2STATE_DIRECTION, -0.5f);  // brought into [0, 2 pi) once
    t2_set(kCar0, T2CAR_TOP_SPEED, 200.0);
    mode(T2CAM_MODE_CHASE, T2CAM_MODE_CAR);
    t2r_camera_update(kCam);
    EXPECT_EQ(f32(state(0) + T2STATE_DIRECTION.off), (float)(-(double)0.5f + (double)6.2831855f));
    EXPECT_EQ(f32(kCam + T2CAM_CHASE_DISTANCE.off), 1300.0f);
    EXPECT_EQ(f32(kCam + T2CAM_ROLL.off), 0.0f);
    const double pitch = (double)-0.274f;
    EXPECT_EQ(f32(kCam + T2CAM_PITCH.off), (float)pitch);
    EXPECT_EQ(f32(kCam + T2CAM_YAW.off), 0.5f);  // at speed 0 the yaw is the heading
    EXPECT_EQ(eye(1), (int)(50 + 200 - std::sin(pitch) * 1300));
    EXPECT_EQ(eye(0), (int)(1000 - std::sin((double)0.5f) * 1300 * std::cos(pitch)));
    EXPECT_EQ(eye(2), (int)(2000 + std::cos((double)0.5f) * 1300 * std::cos(pitch)));
    EXPECT_EQ(t2_get(kCam, T2CAM_LENS), 200);
    EXPECT_EQ(t2_get(kCar0, T2CAR_VIEW_MARKER), 2);

    // The next step smooths: the chase distance keeps 0.9 (rate entry 80
    // of the 50-a-second row) of its distance from 1300.
    t2_set(kCam, T2CAM_CHASE_DISTANCE, 2000.0);
    t2r_camera_update(kCam);
    EXPECT_EQ(f32(kCam + T2CAM_CHASE_DISTANCE.off), (float)(1300.0 + (double)0.9f * (2000.0 - 1300.0)));
}

TEST_F(CameraTest, TheDriversViewFirstStep) {
    car_at(0, 1000, 50, 2000, 2.0f);
    t2_set(state(0), T2STATE_PITCH, 0.2f);
    t2_set(state(0), T2STATE_ROLL, -0.1f);
    t2_set(state(0), T2STATE_SUSPENSION, 30);
    t2_set(kCar0, T2CAR_EYE_HEIGHT, 70);
    mode(T2CAM_MODE_DRIVER, T2CAM_MODE_CAR);
    t2_set(kCam, T2CAM_NO_OFFSET, 1);  // no offsets: the eye on the car itself
    t2r_camera_update(kCam);
    EXPECT_EQ(f32(kCam + T2CAM_PITCH.off), (float)(0.5 * (double)0.2f - 0.3));
    EXPECT_EQ(f32(kCam + T2CAM_ROLL.off), (float)(0.5 * (double)-0.1f));
    EXPECT_EQ(eye(0), 1000);
    EXPECT_EQ(eye(1), 150);
    EXPECT_EQ(eye(2), 2000);
}

// --- Far distances, cuts and the tail ---

TEST_F(CameraTest, SetModeSetsTheFarDistancesByCondition) {
    struct Case {
        int condition, mode, far, fog;
    } cases[] = {
        {1, 1, -27000, 0}, {1, 3, -35000, -6000}, {2, 1, -25000, 0},
        {2, 6, -25000, 0}, {0, 1, -45000, -4000}, {1, 5, -45000, -4000},
    };
    for (const Case &c : cases) {
        t2_guest_patch_init();
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CONDITION, c.condition);
        t2r_cam_set_mode(kCam, c.mode);
        EXPECT_EQ(t2_get(kCam, T2CAM_MODE), c.mode);
        EXPECT_EQ(t2_rd_i32(T2_FAR_DISTANCE_ADDR), c.far) << c.condition << " " << c.mode;
        EXPECT_EQ(t2_rd_i32(T2_FOG_DISTANCE_ADDR), c.fog) << c.condition << " " << c.mode;
    }
}

TEST_F(CameraTest, CutsResetTheSoundSlotsDistances) {
    for (int i = 0; i < 3; i++) point(i, 1000 * i, 0);
    points(3);
    struct Case {
        const char *what;
        int mode, last_mode, point, cut_point, target, last_target;
        bool reset;
    } cases[] = {
        {"nothing changes", 2, 2, -1, -1, 0, 0, false},
        {"a mode change", 3, 2, -1, -1, 0, 0, true},
        {"a point change in mode 1", 1, 1, 1, 0, 0, 0, true},
        {"a point change in mode 2", 2, 2, 1, 0, 0, 0, false},
        {"a target change", 2, 2, -1, -1, 1, 0, true},
    };
    for (const Case &c : cases) {
        mode(c.mode, c.last_mode);
        t2_set(kCam, T2CAM_POINT, c.point);
        t2_set(kCam, T2CAM_LAST_CUT_POINT, c.cut_point);
        t2_set(kCam, T2CAM_TARGET_WORD, t2_car_addr(c.target));
        t2_set(kCam, T2CAM_LAST_TARGET, t2_car_addr(c.last_target));
        car_at(c.target, 1000, 0, 500);  // at point 1: mode 1 keeps its point
        sound_distances(250.0f);
        t2r_camera_update(kCam);
        EXPECT_EQ(cut(), c.reset) << c.what;
        EXPECT_EQ(t2_get(kCam, T2CAM_LAST_MODE), c.mode);
        EXPECT_EQ(t2_get(kCam, T2CAM_LAST_TARGET), t2_car_addr(c.target));
    }
    // The first step of a camera is a cut too, and keeps its view.
    mode(T2CAM_MODE_CAR, T2CAM_MODE_CAR);
    t2_set(kCam, T2CAM_TARGET_WORD, kCar0);
    t2_set(kCam, T2CAM_LAST_TARGET, kCar0);
    t2_set(kCam, T2CAM_STARTED, 0);
    sound_distances(250.0f);
    t2r_camera_update(kCam);
    EXPECT_TRUE(cut());
    EXPECT_EQ(t2_get(kCam, T2CAM_STARTED), 1);
    for (int a = 0; a < 3; a++) EXPECT_EQ(t2_get(kCam, T2CAM_START_EYE, a), eye(a));
}

TEST_F(CameraTest, TheTailKeepsAnglesIn2048UnitsAndACopyOfTheEye) {
    mode(0, 0);  // mode 0 places nothing: only the tail runs
    t2_set(kCam, T2CAM_PITCH, 1.0);
    t2_set(kCam, T2CAM_YAW, -0.274);
    t2_set(kCam, T2CAM_ROLL, NAN);
    t2_set(kCam, T2CAM_EYE_X, 11);
    t2_set(kCam, T2CAM_EYE_HEIGHT, 22);
    t2_set(kCam, T2CAM_EYE_Z, 33);
    t2r_camera_update(kCam);
    EXPECT_EQ(t2_get(kCam, T2CAM_ANGLES_2048, 0), (int)(1.0 * 1024 / (double)kPiF) & 0x7FF);  // 325
    EXPECT_EQ(t2_get(kCam, T2CAM_ANGLES_2048, 1), -89 & 0x7FF);
    EXPECT_EQ(t2_get(kCam, T2CAM_ANGLES_2048, 2), 0);  // NaN truncates to INT32_MIN
    EXPECT_EQ(t2_get(kCam, T2CAM_EYE_COPY, 0), 11);
    EXPECT_EQ(t2_get(kCam, T2CAM_EYE_COPY, 1), 22);
    EXPECT_EQ(t2_get(kCam, T2CAM_EYE_COPY, 2), 33);
}

}  // namespace
