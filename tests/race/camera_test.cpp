/*
 * Checks how the race camera turns the car's state into a pose, how it glides from one mode's pose
 * to the next, and how a lap path is built from a spline or from road points. The camera and the
 * car live in globals, so the fixture resets them before each test. Tests of the chase view call
 * cam_chase_update before cam_pose_for_mode, which reads what the update left. Tests of the path
 * encode nodes as spline bytes, build points about 400 units apart from them, and then measure
 * those points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "mk_track1.h"
#include "mk_world.h"
#include "mkgame.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "render/scene_render.h"
#include "test_util.h"

namespace {

constexpr float kPi = 3.14159265358979f;

using Node = MkSplineNode;

// A count_word other than -1 goes into the data in place of the real count, so a test can claim
// more nodes than follow.
Bytes spline_bytes(const std::vector<Node> &nodes, int count_word = -1) {
    MkSpline sp;
    sp.nodes = nodes;
    sp.count_word = count_word;
    return mk_spl_bytes({sp});
}

// A square of side 6000 whose edges are straight (handles at thirds).
std::vector<Node> square() {
    // Node 0 is the corner (-3000, -3000), where a path built from this must start.
    return mk_closed_spline({{-3000, -3000, 0}, {3000, -3000, 0}, {3000, 3000, 0}, {-3000, 3000, 0}}).nodes;
}

// Measures in the ground plane. It reads two floats, so it takes path points, which have a height
// as well, and road points, which have none.
float dist(const float *a, const float *b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

}  // namespace

struct CameraTest : ::testing::Test {
    std::unique_ptr<LapPath> path = std::make_unique<LapPath>();
    // Some tests leave the address of a local Drawable in g_car_place.body. The resets keep a
    // later test from following it after that object is gone.
    void SetUp() override {
        cam_reset_run();
        car_reset_run();
        car_ground_reset_run();
        r_scene_render_reset_run();
        *path = LapPath{};
    }
    int build(const Bytes &b) { return cam_build_path_bytes(path.get(), b.data(), b.size(), "MAP1OPP.SPL"); }
};

TEST_F(CameraTest, CameraRows) {
    for (int m = 0; m < CAM_MODES; m++) EXPECT_EQ(k_cam_rows[m].view_lines, m == 1 ? 132 : 200) << m;
    EXPECT_EQ(g_cam.mode, 2);
    EXPECT_STREQ(k_cam_rows[4].name, "crash");
}

// With five modes, one below the first is 4 and one above the last is 0, so stepping either way
// goes round.
TEST_F(CameraTest, SetModeWrapsAndPrints) {
    testing::internal::CaptureStdout();
    cam_set_mode(-1);
    EXPECT_EQ(g_cam.mode, 4);
    cam_set_mode(5);
    EXPECT_EQ(g_cam.mode, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "camera: crash\ncamera: bumper cam\n");
}

// The camera sits 1300 units back along a view tilted by -0.1885. For this car that gives a height
// of 50 + 300 + 244, about 594, and a y of 200 + 1277. The first update takes the pose as it is,
// with no smoothing.
TEST_F(CameraTest, ChasePoseSitsBehindTheCar) {
    PlayerCar &c = g_cars.car;
    c.x = 100;
    c.y = 200;
    c.height = 50;
    c.heading = 0;  // facing -y
    cam_chase_update();
    ASSERT_EQ(g_cam.chase.set_up, 1);
    EXPECT_FLOAT_EQ(g_cam.chase.pitch, -0.1885f);
    EXPECT_FLOAT_EQ(g_cam.chase.height, 50 + 300 - sinf(-0.1885f) * 1300);
    CameraPose p;
    cam_pose_for_mode(&p);
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, 200 + 1300 * cosf(-0.1885f), 1e-2) << "behind a car that faces -y is +y";
    EXPECT_NEAR(p.yaw, -kPi / 2, 1e-6) << "looking along -y";
    EXPECT_EQ(r_excluded_object(), nullptr);
}

// From 0.1 to 6.2 the direct difference is -6.1, nearly a full turn. Adding 2 pi gives 0.183, and
// the decay factor leaves a part of that. Without the wrap the camera would swing all the way
// round the car.
TEST_F(CameraTest, ChaseSmoothingFollowsTheHeadingTheShortWay) {
    PlayerCar &c = g_cars.car;
    c.heading = 0.1f;
    cam_chase_update();
    c.heading = 6.2f;  // just below a full turn: 0.18 to the other side
    cam_chase_update();
    float k = race_decay_factor(81);
    float diff = 0.1f - 6.2f + 2 * kPi;
    EXPECT_NEAR(g_cam.chase.yaw, 6.2f + diff * k, 1e-5);
}

// Once the ground state is set up, the camera takes its pitch and roll from there. The car's own
// pitch of 0.4 must not show: the result is 0.05 - 0.1885.
TEST_F(CameraTest, PlainNoseAndLeanOnceTheWheelsAreSetUp) {
    g_car_place.ground.set_up = 1;
    g_car_place.ground.plain_nose = 0.05f;
    g_car_place.ground.plain_lean = -0.02f;
    g_cars.car.pitch = 0.4f;
    cam_chase_update();
    EXPECT_FLOAT_EQ(g_cam.chase.pitch, 0.05f - 0.1885f);
    EXPECT_FLOAT_EQ(g_cam.chase.roll, -0.02f);
}

// The body's spin is added to the heading, so yaw is 1.25 less a quarter turn. Taking the pose
// also names the body as the object to leave out of the picture.
TEST_F(CameraTest, InCarCamerasSkipTheOwnCar) {
    Drawable car{};
    Drawable *body = &car;
    g_car_place.body = body;
    PlayerCar &c = g_cars.car;
    c.x = 10;
    c.y = 20;
    c.height = 5;
    c.heading = 1.0f;
    c.body_spin = 0.25f;
    testing::internal::CaptureStdout();
    cam_set_mode(1);
    testing::internal::GetCapturedStdout();
    CameraPose p;
    cam_pose_for_mode(&p);
    EXPECT_FLOAT_EQ(p.height, 305.0f);
    EXPECT_FLOAT_EQ(p.yaw, 1.25f - kPi / 2);
    EXPECT_EQ(r_excluded_object(), body);
}

// A mode change stores old pose minus new pose, and the swoop is over once what remains is small:
// offsets under 4 in size and angles whose cosine is above 0.99995. The values below sit just on
// either side of those limits.
TEST_F(CameraTest, SwoopFromTheOldPoseAndItsEnd) {
    cam_chase_update();
    CameraPose a;
    cam_pose_for_mode(&a);
    testing::internal::CaptureStdout();
    cam_set_mode(3);
    testing::internal::GetCapturedStdout();
    CameraPose b;
    cam_pose_for_mode(&b);
    EXPECT_EQ(g_cam.swoop.active, 1);
    EXPECT_NEAR(g_cam.swoop.y, a.y - b.y, 1e-3);
    EXPECT_NEAR(g_cam.swoop.pitch, a.pitch - b.pitch, 1e-6);
    g_cam.swoop.x = g_cam.swoop.y = 3.9f;
    g_cam.swoop.height = -3.9f;
    g_cam.swoop.yaw = g_cam.swoop.pitch = 0.0f;
    g_cam.swoop.roll = 0.011f;
    cam_swoop_done();
    EXPECT_EQ(g_cam.swoop.active, 1) << "cos 0.011 is below 0.99995";
    g_cam.swoop.roll = 0.009f;
    g_cam.swoop.x = 4.0f;
    cam_swoop_done();
    EXPECT_EQ(g_cam.swoop.active, 1) << "an offset of 4 is not below 4";
    // A negative offset inside the limit, which shows that its size counts and not its sign.
    g_cam.swoop.x = -3.9f;
    cam_swoop_done();
    EXPECT_EQ(g_cam.swoop.active, 0);
    // Switching to the same pose is done at once.
    testing::internal::CaptureStdout();
    cam_set_mode(3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_cam.swoop.active, 0);
}

TEST_F(CameraTest, ReplayTvCameraKeepsItsDistance) {
    // A null pose is allowed here because without points the call returns before it writes one.
    EXPECT_EQ(cam_replay_tv(nullptr), 0) << "no points";
    g_cam.tv[0][0] = 3000;
    g_cam.tv_count = 1;
    CameraPose p;
    EXPECT_EQ(cam_replay_tv(&p), 0) << "no car object";
    Drawable car{};
    g_car_place.body = &car;
    g_cam.tv[1][0] = 0;  // at the car: distance 0 is not taken
    // Of the two points, the one at the car has no direction to look in and is passed over. The
    // other is 3000 away and is pulled in to 1500.
    g_cam.tv_count = 2;
    ASSERT_EQ(cam_replay_tv(&p), 1);
    EXPECT_NEAR(p.x, 1500, 1e-3);
    EXPECT_NEAR(p.y, 0, 1e-3);
    EXPECT_NEAR(p.yaw, kPi, 1e-6) << "looking back along -x at the car";
    EXPECT_EQ(p.roll, 0);
    // 400 away and 400 below, about 566 in all and so under 1500: the point is used unmoved,
    // looking up at 45 degrees.
    g_cam.tv[0][0] = 400;
    g_cam.tv[0][2] = -400;
    ASSERT_EQ(cam_replay_tv(&p), 1);
    EXPECT_EQ(p.x, 400) << "near points stay where they are";
    EXPECT_NEAR(p.pitch, kPi / 4, 1e-6);
}

TEST_F(CameraTest, PathPointMixesAndLooksThreeAhead) {
    path->count = 5;
    for (int i = 0; i < 5; i++) {
        path->point[i][0] = (float)(i * 100);
        path->point[i][1] = 0;
        path->point[i][2] = (float)(i * 10);
    }
    // From point 0 the view must aim at (300, 300). Looking one or two points ahead instead would
    // give a yaw of 0.
    path->point[3][1] = 300;  // point 3 is off the line
    CameraPose p;
    p.pitch = -0.1f;
    // A quarter of the way from point 1 to point 2: 100 + 25 for x, and 10 + 2.5 plus the given
    // 600 for the height.
    cam_path_point(path.get(), 1.25f, 600, &p);
    EXPECT_FLOAT_EQ(p.x, 125);
    EXPECT_FLOAT_EQ(p.height, 612.5f);
    EXPECT_FLOAT_EQ(p.pitch, -0.1f) << "left as the caller set it";
    cam_path_point(path.get(), 0, 0, &p);
    EXPECT_NEAR(p.yaw, atan2f(300, 300), 1e-6);
    cam_path_point(path.get(), -1.0f, 0, &p);
    EXPECT_FLOAT_EQ(p.x, 400) << "t -1 is point 4";
    cam_path_point(path.get(), 4.5f, 0, &p);
    EXPECT_FLOAT_EQ(p.x, 200) << "between point 4 and point 0";
}

TEST_F(CameraTest, BuildsOneLapOfASquare) {
    ASSERT_EQ(build(spline_bytes(square())), 0);
    // 24000 units around: 60 points, each about 400 from the next.
    EXPECT_GE(path->count, 59);
    EXPECT_LE(path->count, 61);
    EXPECT_FLOAT_EQ(path->point[0][0], -3000);
    EXPECT_FLOAT_EQ(path->point[0][1], -3000);
    for (int i = 1; i < path->count; i++) {
        float d = dist(path->point[i - 1], path->point[i]);
        // Two points 200 before and 200 after a right-angled corner are about 283 apart, which is
        // the shortest step this path can have.
        EXPECT_GT(d, 280) << i;  // corners are cut
        EXPECT_LT(d, 415) << i;
        EXPECT_EQ(path->point[i][2], 0);
    }
}

TEST_F(CameraTest, RefusedSplines) {
    // One byte less than its nodes need.
    Bytes short_square = spline_bytes(square());
    short_square.pop_back();
    struct Case {
        Bytes bytes;
        const char *why;
    } cases[] = {
        {spline_bytes({square()[0]}), "one node"},
        {spline_bytes(square(), 4097), "too many nodes"},
        {short_square, "short"},
        {Bytes{1, 0, 0}, "no header"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(build(c.bytes), -1) << c.why;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad spline MAP1OPP.SPL\n") << c.why;
    }
    // A tiny loop gives fewer than 8 points.
    std::vector<Node> tiny(2);
    tiny[0].next = 1;
    // Two nodes 100 apart make a loop shorter than a single step of 400.
    tiny[1].x = tiny[1].in_x = tiny[1].out_x = 100;
    testing::internal::CaptureStderr();
    EXPECT_EQ(build(spline_bytes(tiny)), -1);
    testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    EXPECT_EQ(cam_build_path(path.get(), "/nonexistent/MAP1OPP.SPL"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot open /nonexistent/MAP1OPP.SPL\n");
}

TEST_F(CameraTest, WalksEndAtBadLinksAndLoopsThatMissNodeZero) {
    std::vector<Node> sq = square();
    // The edges 0-1 and 1-2 are 12000 units, so 30 points.
    sq[2].next = 9;  // out of range: the walk stops after two edges
    ASSERT_EQ(build(spline_bytes(sq)), 0);
    EXPECT_NEAR(path->count, 30, 1);
    sq = square();
    // Node 0 is not reached again, so waiting for it would go on forever. The limit allows as many
    // segments as there are nodes.
    sq[3].next = 1;  // 0 -> 1 -> 2 -> 3 -> 1 -> ...: bounded by the node count
    ASSERT_EQ(build(spline_bytes(sq)), 0);
    EXPECT_NEAR(path->count, (18000 + 8485) / 400, 1) << "four segments, the last one the diagonal";
}

TEST_F(CameraTest, RidePathFromRoadPoints) {
    // The road path starts from an existing lap path and keeps it when the points will not do, so
    // one has to be built first.
    ASSERT_EQ(build(spline_bytes(square())), 0);
    // Road points on a circle of radius 4000 through the square's corners' side.
    constexpr int n = 80;
    float road[n][2];
    for (int i = 0; i < n; i++) {
        float a = -3 * kPi / 4 + 2 * kPi * (float)i / n;  // from near (-3000, -3000), counter-clockwise in x, y
        road[i][0] = 4000 * cosf(a);
        road[i][1] = 4000 * sinf(a);
    }
    testing::internal::CaptureStderr();
    cam_ride_path_from_points(path.get(), &road[0][0], n);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // About 2 pi 4000 / 400 = 63 points, all near the circle.
    EXPECT_NEAR(path->count, 63, 2);
    // Road points are about 314 apart, and a straight line between two of them passes some 3 units
    // inside the circle, well within the 40 allowed.
    for (int i = 0; i < path->count; i++) EXPECT_NEAR(std::hypot(path->point[i][0], path->point[i][1]), 4000, 40) << i;
    EXPECT_LT(dist(path->point[0], road[0]), 50);
}

TEST_F(CameraTest, RidePathKeepsTheLapPathWhenTheRoadIsNoLap) {
    ASSERT_EQ(build(spline_bytes(square())), 0);
    int before = path->count;
    constexpr int n = 20;
    float road[n][2];
    for (int i = 0; i < n; i++) {  // two clusters 50000 apart
        // Ten points from 0 to 900 and ten from 50000 on. The gap is too wide to bridge, so 10 of
        // 20 are joined and the old path must stay.
        road[i][0] = (i < 10 ? 0.0f : 50000.0f) + (float)(i % 10) * 100;
        road[i][1] = -3000;
    }
    testing::internal::CaptureStderr();
    cam_ride_path_from_points(path.get(), &road[0][0], n);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ride: the road's centre points do not make one lap (10 of 20): along the cars' line\n");
    EXPECT_EQ(path->count, before);
    cam_ride_path_from_points(path.get(), &road[0][0], 15);  // fewer than 16: nothing
    EXPECT_EQ(path->count, before);
}

TEST_F(CameraTest, IntroPostAimsAndClosesIn) {
    int32_t post[3] = {0, 0, 1000};
    CameraPose p;
    // The post is 3000 from the target, and the camera is moved along that line until 1500 remain.
    // With the last argument 0, below, it stays at the post and the call returns 0.
    EXPECT_EQ(cam_intro_post(&p, 3000, 0, 1000, post, 3000, 1), 1);
    EXPECT_NEAR(p.x, 1500, 1e-3);
    EXPECT_NEAR(p.yaw, 0, 1e-6);
    EXPECT_EQ(cam_intro_post(&p, 3000, 0, 1000, post, 3000, 0), 0);
    EXPECT_EQ(p.x, 0);
}

TEST_F(CameraTest, LapPathOfTheDemoTrackFollowsItsRoad) {
    MkGame g = mk_build_game(1, false);
    const Bytes *spl = g.get("MAP1", "MAP1OPP.SPL");
    ASSERT_NE(spl, nullptr);
    ASSERT_EQ(build(*spl), 0);
    // The centre line is the rectangle (+-14000, +-8000), 88000 around.
    EXPECT_NEAR(path->count, 88000 / 400, 12);
    for (int i = 0; i < path->count; i++) {
        float x = path->point[i][0], y = path->point[i][1];
        // Distance to the nearer of the lines that carry the rectangle's sides. Those lines run on
        // past the corners, so the two checks below also keep the point within the outer edge of
        // the road.
        float off = std::min(std::fabs(std::fabs(x) - MK_T1_CENTRE_X), std::fabs(std::fabs(y) - MK_T1_CENTRE_Y));
        EXPECT_LT(off, MK_T1_HALF_WIDTH) << i << " at " << x << ", " << y;
        EXPECT_LE(std::fabs(x), MK_T1_CENTRE_X + MK_T1_HALF_WIDTH);
        EXPECT_LE(std::fabs(y), MK_T1_CENTRE_Y + MK_T1_HALF_WIDTH);
    }
}
