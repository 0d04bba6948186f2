/*
 * Checks the developer's view of the track by setting up the shared g_view, calling its functions
 * and comparing the pose, feet and mode afterwards. The fixture resets the global state, lays out
 * a circular lap of 400 samples and swaps in an artificial ground with a step, a pit, a cliff and
 * an edge. Tests of movement step view_frame with a fixed time, so the expected distances follow
 * from speed times dt. Key presses and seeks first leave a request in g_view, and a separate call
 * then carries it out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/frame_loop.h"
#include "platform/settings.h"
#include "race/devview.h"
#include "render/render.h"
#include "sequel/race/host.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Flat ground at 0 with a block 100 high for x in 1000..2000, a pit 150
// deep for x in 3000..4000, a cliff 500 down from x 5000 on, and nothing
// for x below -1000.
int test_ground(float x, float y, float reference, int mode, float *out) {
    (void)y;
    (void)mode;
    // A return of 0 leaves *out unwritten, so a caller may use the height only after a 1.
    if (x < -1000) return 0;
    float g = x >= 5000 ? -500.0f : x >= 3000 && x < 4000 ? -150.0f : x >= 1000 && x < 2000 ? 100.0f : 0.0f;
    // There is one surface for each x: at x 1500 a reference of 50 finds nothing at all, since the
    // block's 100 lies above it and no lower ground is offered.
    if (g > reference) return 0;  // the highest ground not above the reference
    *out = g;
    return 1;
}

}  // namespace

// The view, the settings and the render state are globals that outlive a test, so SetUp resets
// them before each one.
struct ViewTest : ::testing::Test {
    std::unique_ptr<LapPath> path = std::make_unique<LapPath>();
    void SetUp() override {
        view_reset_run();
        cfg_reset_run();
        r_render_state_reset_run();
        *path = LapPath{};
        path->count = 400;
        // Neighbouring samples lie about 157 apart (2 pi x 10000 / 400), and sample 100 is a
        // quarter of the way round, which the title test uses.
        for (int i = 0; i < 400; i++) {  // a circle of radius 10000
            float a = 2 * kPi * (float)i / 400;
            path->point[i][0] = 10000 * cosf(a);
            path->point[i][1] = 10000 * sinf(a);
            path->point[i][2] = 50;
        }
        // This has to come after view_reset_run(), which puts the real track's ground back.
        g_view.ground = test_ground;
    }
    // Puts the walker at x on the ground and runs frames of 1/60 s.
    void walk_at(float x) {
        // The eyes start exactly one eye height above 0, so on flat ground the feet come out at 0.
        // The last line sets on_ground by hand, so that the first frame begins standing and not
        // falling.
        g_view.pose = CameraPose{};
        g_view.pose.x = x;
        g_view.pose.height = VIEW_EYE_HEIGHT;
        g_view.mode = VIEW_FLY;
        view_change_mode(path.get(), VIEW_WALK);
        g_view.on_ground = 1;
    }
    // Without a second argument no key is held, which lets a fall or a jump run on without any
    // walking.
    void frames(int n, const ViewKeys &k = {}) {
        for (int i = 0; i < n; i++) view_frame(path.get(), 1.0f / 60, k);
    }
};

// SetUp has already replaced the ground, so the reset is repeated here to see the default.
TEST_F(ViewTest, TheWalkerStandsOnTheTrackUnlessATestGivesItsGround) {
    view_reset_run();
    EXPECT_EQ(g_view.ground, &trk_ground_height);
}

// From 10, going back 25 gives -15, which becomes 385 on a lap of 400; going forward 25 gives 410
// and so 10 again. An applied request is cleared, so each step has to set it anew.
TEST_F(ViewTest, SeekWrapsAroundTheLap) {
    g_view.ride_position = 10;
    g_view.seek = VIEW_SEEK_BY;
    g_view.seek_by = -25;
    view_apply_seek(path.get());
    EXPECT_FLOAT_EQ(g_view.ride_position, 385);
    g_view.seek = VIEW_SEEK_BY;
    g_view.seek_by = 25;
    view_apply_seek(path.get());
    EXPECT_FLOAT_EQ(g_view.ride_position, 10);
    g_view.seek = VIEW_SEEK_START;
    view_apply_seek(path.get());
    EXPECT_FLOAT_EQ(g_view.ride_position, 0);
    EXPECT_EQ(g_view.seek, VIEW_SEEK_NONE);
}

// Outside RIDE the seek starts from the sample nearest the camera: standing at 10 and going back
// 25 lands on 385. The heights come from the sample's own 50 and not from test_ground, which is
// why the feet end at 50. The pitch is kept.
TEST_F(ViewTest, SeekInTheOtherModesMovesTheCameraToASample) {
    g_view.mode = VIEW_FLY;
    g_view.pose.x = path->point[10][0];
    g_view.pose.y = path->point[10][1];
    g_view.pose.pitch = 0.3f;
    g_view.seek = VIEW_SEEK_BY;
    g_view.seek_by = -25;
    view_apply_seek(path.get());
    EXPECT_FLOAT_EQ(g_view.pose.x, path->point[385][0]);
    EXPECT_FLOAT_EQ(g_view.pose.height, 50 + 600);
    EXPECT_FLOAT_EQ(g_view.pose.pitch, 0.3f);
    g_view.mode = VIEW_WALK;
    g_view.seek = VIEW_SEEK_START;
    view_apply_seek(path.get());
    EXPECT_FLOAT_EQ(g_view.pose.x, path->point[0][0]);
    EXPECT_FLOAT_EQ(g_view.pose.height, 50 + VIEW_EYE_HEIGHT);
    EXPECT_FLOAT_EQ(g_view.feet, 50);
}

// The digits are the mode values themselves, so the string pins their numbering as well as their
// order. The second argument says whether there is a car; with one, DRIVE comes between FLY and
// RIDE.
TEST_F(ViewTest, TabCyclesWithoutDriveWhenThereIsNoCar) {
    int m = VIEW_RIDE;
    std::string seen;
    for (int i = 0; i < 6; i++) {
        m = view_next_mode(m, 0);
        seen += std::to_string(m);
    }
    EXPECT_EQ(seen, "120120");
    EXPECT_EQ(view_next_mode(VIEW_FLY, 1), VIEW_DRIVE);
    EXPECT_EQ(view_next_mode(VIEW_DRIVE, 1), VIEW_RIDE);
}

TEST_F(ViewTest, RideFollowsThePath) {
    g_view.pose.yaw = 0;
    g_view.pose.x = path->point[0][0] + 10;
    g_view.pose.y = path->point[0][1] + 10;
    view_change_mode(path.get(), VIEW_RIDE);
    EXPECT_EQ(g_view.ride_position, 0) << "the nearest sample";
    EXPECT_FLOAT_EQ(g_view.pose.pitch, -0.1f);
    // Half a second covers 30 samples, so the ride runs at 60 samples a second by default. The
    // height is the sample's 50 plus 600.
    view_frame(path.get(), 0.5f, {});
    EXPECT_FLOAT_EQ(g_view.ride_position, 30);
    EXPECT_NEAR(g_view.pose.height, 650, 1e-3);
    g_view.ride_position = 399;
    view_frame(path.get(), 0.5f, {});
    EXPECT_FLOAT_EQ(g_view.ride_position, 29) << "wraps at the point count";
    g_view.paused = 1;
    view_frame(path.get(), 0.5f, {});
    EXPECT_FLOAT_EQ(g_view.ride_position, 29);
    // The yaw turns towards the path's heading by 8 dt of the difference.
    g_view.pose.yaw = 0;
    // The ride is still paused, so the position stays at 29 and the heading to turn to is known
    // exactly. Only the yaw moves, by 8 x 0.01 = 0.08 of the way.
    CameraPose on;
    cam_path_point(path.get(), 29, 600, &on);
    view_frame(path.get(), 0.01f, {});
    EXPECT_NEAR(g_view.pose.yaw, on.yaw * 0.08f, 1e-5);
}

TEST_F(ViewTest, IntoWalkFindsTheFeet) {
    g_view.pose.x = 1500;
    g_view.pose.height = 800;
    view_change_mode(path.get(), VIEW_WALK);
    EXPECT_FLOAT_EQ(g_view.feet, 100);
    // Beyond the edge test_ground reports nothing, so the feet can only be worked out from the
    // camera's height.
    g_view.pose.x = -2000;
    view_change_mode(path.get(), VIEW_WALK);
    EXPECT_FLOAT_EQ(g_view.feet, 800 - VIEW_EYE_HEIGHT) << "no ground: the eye height less 557.6";
}

TEST_F(ViewTest, WalkStepsUpAndDownAtOnce) {
    walk_at(900);
    ViewKeys fwd;
    fwd.forward = true;
    // Three frames reach x 998.4 and the fourth 1031.2. The step up works only if the walker asks
    // for ground with a reference at least 100 above his feet, because test_ground hides anything
    // higher.
    frames(4, fwd);  // 1968 / 60 = 32.8 a frame: onto the block at x 1000
    EXPECT_GT(g_view.pose.x, 1000);
    EXPECT_FLOAT_EQ(g_view.feet, 100);
    EXPECT_EQ(g_view.on_ground, 1);
    // The second frame reaches 3015.6, already inside the pit. A drop of 150 still counts as a
    // step, so no fall begins and the vertical speed stays 0.
    walk_at(2950);
    frames(3, fwd);  // into the pit, 150 down: followed at once
    EXPECT_FLOAT_EQ(g_view.feet, -150);
    EXPECT_EQ(g_view.vertical_speed, 0);
}

TEST_F(ViewTest, WalkFallsOffACliff) {
    walk_at(4990);
    ViewKeys fwd;
    fwd.forward = true;
    // One frame goes from 4990 to 5022.8. A drop of 500 is too deep to follow at once, so he
    // leaves the ground and is already falling within the same frame.
    frames(1, fwd);
    EXPECT_EQ(g_view.on_ground, 0);
    EXPECT_LT(g_view.feet, 0);
    EXPECT_GT(g_view.feet, -500);
    int n = 1;
    // The limit of 200 keeps a walker who never lands from hanging the test. The count starts at 1
    // for the frame that went over the edge.
    while (!g_view.on_ground && n < 200) {
        frames(1);
        n++;
    }
    EXPECT_FLOAT_EQ(g_view.feet, -500);
    // About sqrt(2 x 500 / 6428.8) = 0.39 s of falling.
    EXPECT_NEAR(n, 24, 3);
}

TEST_F(ViewTest, JumpRisesAndLands) {
    walk_at(0);
    frames(30);
    g_view.jump = 1;
    float top = 0;
    int n = 0;
    // The body has to run before the condition is looked at: the walker still stands on the ground
    // when the jump is requested, so a plain while loop would end at once. The expected top is
    // about 253.
    do {
        frames(1);
        top = fmaxf(top, g_view.feet);
        n++;
    } while (!g_view.on_ground && n < 200);
    EXPECT_NEAR(top, 1804.0f * 1804.0f / (2 * 6428.8f), 20);
    EXPECT_NEAR(n, 34, 2) << "2 x 1804 / 6428.8 = 0.56 s";
    EXPECT_FLOAT_EQ(g_view.feet, 0);
}

// Missing ground blocks the step, whereas low ground, as at the cliff, lets him fall. The refused
// frame leaves both his place and on_ground as they were.
TEST_F(ViewTest, WalkStopsWhereThereIsNoGround) {
    walk_at(-960);
    ViewKeys fwd;
    fwd.forward = true;
    g_view.pose.yaw = kPi;  // towards -x
    frames(1, fwd);
    EXPECT_NEAR(g_view.pose.x, -960 - 32.8, 0.01);
    frames(1, fwd);
    EXPECT_NEAR(g_view.pose.x, -960 - 32.8, 0.01) << "no ground at -1025.6: he stays";
    EXPECT_EQ(g_view.on_ground, 1);
}

TEST_F(ViewTest, EyesFollowTheFeet) {
    walk_at(0);
    g_view.pose.height = 0;
    frames(1);
    // Each frame closes 14 / 60 of the remaining gap, about 130 of 557.6 in the first one. After
    // 100 more the rest is far below the tolerance.
    EXPECT_NEAR(g_view.pose.height, VIEW_EYE_HEIGHT * 14.0f / 60, 1e-3);
    frames(100);
    EXPECT_NEAR(g_view.pose.height, VIEW_EYE_HEIGHT, 1e-2);
}

TEST_F(ViewTest, SpeedFactorsAndTurning) {
    struct Case {
        bool faster, slower;
        float factor;
    } cases[] = {{false, false, 1}, {true, false, 4}, {false, true, 0.25f}, {true, true, 0.25f}};
    // With both keys held the slower one wins. The factor scales a flight of 984 in 0.1 s.
    for (const Case &c : cases) {
        g_view.mode = VIEW_FLY;
        g_view.pose = CameraPose{};
        ViewKeys k;
        k.forward = true;
        k.faster = c.faster;
        k.slower = c.slower;
        view_frame(path.get(), 0.1f, k);
        EXPECT_NEAR(g_view.pose.x, 984 * c.factor, 1e-2) << c.factor;
    }
    g_view.pose = CameraPose{};
    ViewKeys k;
    k.turn_left = true;
    k.look_up = true;
    view_frame(path.get(), 0.5f, k);
    EXPECT_FLOAT_EQ(g_view.pose.yaw, 0.9f);
    EXPECT_FLOAT_EQ(g_view.pose.pitch, 0.54f);
    // Half a second gave a pitch of 0.54, so five more would reach 5.94 without the limit.
    view_frame(path.get(), 5.0f, k);
    EXPECT_FLOAT_EQ(g_view.pose.pitch, 1.5f) << "pitch stays within 1.5";
    // Flying along the pitch climbs; D strafes to the right of the yaw.
    g_view.pose = CameraPose{};
    g_view.pose.pitch = kPi / 6;
    ViewKeys up;
    up.forward = true;
    // Half of the 984 goes into height, as sin(30 degrees) = 0.5.
    view_frame(path.get(), 0.1f, up);
    EXPECT_NEAR(g_view.pose.height, 492, 0.1);
    g_view.pose = CameraPose{};
    ViewKeys side;
    side.right = true;
    view_frame(path.get(), 0.1f, side);
    EXPECT_NEAR(g_view.pose.y, -984, 0.1);
}

TEST_F(ViewTest, FromAbove) {
    g_view.mode = VIEW_FLY;
    g_view.from_above = 1;
    g_view.pose.x = 1500;
    g_view.pose.height = 3000;
    view_frame(path.get(), 0.01f, {});
    EXPECT_FLOAT_EQ(g_view.pose.height, 100 + 12000);
    EXPECT_FLOAT_EQ(g_view.pose.pitch, -1.5f);
    // Here the down key lowers above_height and not the camera itself; one second is enough to
    // take it from 12000 to its lower limit.
    ViewKeys down;
    down.down = true;
    view_frame(path.get(), 1.0f, down);
    EXPECT_FLOAT_EQ(g_view.above_height, 1500) << "at least 1500";
}

TEST_F(ViewTest, Title) {
    g_view.mode = VIEW_WALK;
    g_view.from_above = 1;
    g_view.pose.x = path->point[100][0];
    g_view.pose.y = path->point[100][1];
    char t[160];
    view_title(path.get(), t, sizeof t);
    EXPECT_STREQ(t, "Gravlin   WALK + from above   t=100 of 400   lap 25%      (TAB changes mode)");
}

// A sequel race in its own view is no developer's view: the window has the
// program's title; walking round it with -d gives the developer's again.
TEST_F(ViewTest, ASequelRaceHasTheProgramsTitle) {
    struct Case {
        int sequel_cars, mode;
        const char *starts;
    } cases[] = {
        {2, VIEW_RIDE, "Gravlin"},
        {2, VIEW_WALK, "Gravlin   WALK   t="},
        {0, VIEW_RIDE, "Gravlin   RIDE   t="},
    };
    for (const Case &c : cases) {
        g_t2_host.car_count = c.sequel_cars;
        g_view.mode = c.mode;
        char t[320];
        race_window_title(path.get(), t, sizeof t);
        EXPECT_EQ(std::string(t).rfind(c.starts, 0), 0u) << t;
        // The bare title is also a prefix of the developer's titles, so the prefix check alone
        // could not tell them apart.
        EXPECT_EQ(std::string(t) == "Gravlin", c.sequel_cars != 0 && c.mode == VIEW_RIDE) << t;
    }
    // Put back to 0 so that later tests find no sequel race.
    g_t2_host.car_count = 0;
}

TEST_F(ViewTest, DeveloperKeysNeedTheFlag) {
    // The loop relies on the key values running without a gap from TAB to MOUSE. A car is reported
    // as present, so that only the missing flag can be what refuses the keys.
    for (int key = VIEW_KEY_TAB; key <= VIEW_KEY_MOUSE; key++) {
        EXPECT_EQ(view_developer_key(key, 0, 1, path.get()), 0) << key;
    }
    EXPECT_EQ(g_view.mode_request, -1);
    EXPECT_EQ(g_view.seek, VIEW_SEEK_NONE);
    EXPECT_EQ(g_view.from_above, 0);
}

TEST_F(ViewTest, DeveloperKeys) {
    view_developer_key(VIEW_KEY_TAB, 1, 0, path.get());
    EXPECT_EQ(g_view.mode_request, VIEW_WALK);
    g_view.mode_request = -1;
    view_developer_key(VIEW_KEY_4, 1, 0, path.get());
    EXPECT_EQ(g_view.mode_request, -1) << "no DRIVE without a car";
    view_developer_key(VIEW_KEY_3, 1, 0, path.get());
    EXPECT_EQ(g_view.mode_request, VIEW_FLY);
    view_developer_key(VIEW_KEY_BACK, 1, 0, path.get());
    EXPECT_EQ(g_view.seek, VIEW_SEEK_BY);
    EXPECT_EQ(g_view.seek_by, -25);
    view_developer_key(VIEW_KEY_HOME, 1, 0, path.get());
    EXPECT_EQ(g_view.seek, VIEW_SEEK_START);
    // More presses than needed, so that the speed runs into its upper limit here and its lower one
    // below.
    for (int i = 0; i < 40; i++) view_developer_key(VIEW_KEY_UP, 1, 0, path.get());
    EXPECT_EQ(g_view.ride_speed, 600.0f);
    for (int i = 0; i < 60; i++) view_developer_key(VIEW_KEY_DOWN, 1, 0, path.get());
    EXPECT_EQ(g_view.ride_speed, 2.0f);
    view_developer_key(VIEW_KEY_ABOVE, 1, 0, path.get());
    EXPECT_EQ(g_view.from_above, 1);
    // No frame runs in this test, so the steep pitch that the view from above would set is put in
    // by hand.
    g_view.pose.pitch = -1.5f;
    view_developer_key(VIEW_KEY_ABOVE, 1, 0, path.get());
    EXPECT_FLOAT_EQ(g_view.pose.pitch, -0.1f) << "off returns the pitch";
    testing::internal::CaptureStdout();
    view_developer_key(VIEW_KEY_CULL, 1, 0, path.get());
    view_developer_key(VIEW_KEY_CULL, 1, 0, path.get());
    view_developer_key(VIEW_KEY_RUN, 1, 0, path.get());
    view_developer_key(VIEW_KEY_RUN, 1, 0, path.get());
    view_developer_key(VIEW_KEY_RUN, 1, 0, path.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "back-face culling: off\nback-face culling: on\nshowing record run: 0\nshowing record run: 1\nshowing record "
              "run: both\n");
    view_developer_key(VIEW_KEY_WALLS, 1, 0, path.get());
    EXPECT_EQ(g_rset.show_walls, 1);
    // A mouse button in RIDE asks for WALK; the mode is applied after the events.
    g_view.mode = VIEW_RIDE;
    view_developer_key(VIEW_KEY_MOUSE, 1, 0, path.get());
    EXPECT_EQ(g_view.mouse_look, 1);
    // A reduced view height is planted first, so that the change to WALK can be seen to restore
    // the full one.
    g_geom.view_height = 132;
    view_apply_mode_request(path.get());
    EXPECT_EQ(g_view.mode, VIEW_WALK);
    EXPECT_EQ(g_view.mode_request, -1);
    EXPECT_EQ(g_geom.view_height, g_geom.height);
    EXPECT_FLOAT_EQ(g_geom.horizon, 130.0f);
    // Each unit of motion turns by 0.003: 100 to the right lowers the yaw by 0.3, and 10 upwards
    // raises the pitch by 0.03 from the -0.1 left above.
    view_mouse_motion(100, -10);
    EXPECT_FLOAT_EQ(g_view.pose.yaw, -0.3f);
    EXPECT_FLOAT_EQ(g_view.pose.pitch, -0.1f + 0.03f);
}
