// The intro's pages of text, its fades, its post cameras and the car switch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../platform/record_fixture.h"
#include "frontend/intro.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "race/car.h"
#include "race/opponents.h"
#include "render/frame.h"


namespace {

struct IntroTest : RecordTest {
    IntroState &in = g_intro;
    void SetUp() override {
        env_unset("GV_INTRO_LOG");
        RecordTest::SetUp();
        for (int32_t &o : in.line_offset) o = 350;
        in.title_offset = -320.0f;
    }
    void TearDown() override {
        env_unset("GV_INTRO_LOG");
        RecordTest::TearDown();
    }
    void text(const std::vector<const char *> &lines) {
        in.line_count = (int)lines.size();
        for (size_t i = 0; i < lines.size(); i++) std::snprintf(in.lines[i], sizeof in.lines[i], "%s", lines[i]);
    }
    // Steps until `done` holds (at most `most`); the number of steps taken.
    template <class F>
    int steps_until(F done, int most = 5000) {
        for (int n = 1; n <= most; n++) {
            intro_tick();
            if (done()) return n;
        }
        return -1;
    }
};

TEST_F(IntroTest, APageSlidesInStaysFourSecondsAndSlidesOut) {
    text({"FIRST", "SECOND", "#", "NEXT PAGE"});
    int flip = steps_until([&] { return in.phase == 1; });
    // 4 s of 0.02 s steps in a float clock: the 201st step flips the phase.
    EXPECT_EQ(flip, 201);
    EXPECT_EQ(in.line_offset[0], 0) << "the lines came to rest in the middle";
    EXPECT_EQ(in.line_offset[1], 0);
    EXPECT_EQ(in.line_offset[2], 350) << "the '#' line is not one of the page's lines";
    EXPECT_FLOAT_EQ(in.page_time, 0.0f);
    int out = steps_until([&] { return in.phase == 0; });
    EXPECT_EQ(in.page_count, 1);
    EXPECT_EQ(in.page_start, 3) << "the next page starts after the '#' line";
    for (int32_t o : in.line_offset) EXPECT_EQ(o, 350);
    EXPECT_EQ(in.state, 0);
    // Truncating toward zero, the first line passes -359 after 51 updates
    // from 0; the step after it finds it out and ends the page.
    EXPECT_EQ(out, 52);
}

TEST_F(IntroTest, TheOutSlideCountsFromOffsetZero) {
    text({"ONLY"});
    in.phase = 1;
    in.line_offset[0] = 0;
    int updates = 0;
    while (in.line_offset[0] >= -359 && updates < 1000) {
        intro_tick();
        updates++;
    }
    EXPECT_EQ(updates, 51);
    EXPECT_EQ(in.line_offset[0], -360);
}

TEST_F(IntroTest, ATextWithoutHashLinesIsOnePageThenUsedUp) {
    std::vector<std::string> words;
    for (int i = 0; i < 25; i++) words.push_back("LINE " + std::to_string(i));
    std::vector<const char *> lines;
    for (const std::string &w : words) lines.push_back(w.c_str());
    text(lines);
    steps_until([&] { return in.phase == 1; });
    EXPECT_EQ(in.line_offset[19], 0) << "the 20th line slid in";
    steps_until([&] { return in.state == 3; });
    EXPECT_EQ(in.page_count, 1);
    EXPECT_GE(in.page_start, in.line_count);
    // Used up: the text stops and the picture fades out to the end.
    float fade = in.fade;
    int32_t page = in.page_count;
    int n = steps_until([&] { return in.state == INTRO_OVER; });
    EXPECT_EQ(in.page_count, page);
    EXPECT_EQ(in.fade, 0.0f);
    EXPECT_NEAR(n, fade / 0.02f, 1.0f);
}

TEST_F(IntroTest, TheFadeComesInInHalfASecondAndGoesOutOnTheLeaveBit) {
    text({"A"});
    int n = steps_until([&] { return in.fade >= 1.0f; });
    EXPECT_GE(n, 25);
    EXPECT_LE(n, 26);
    intro_tick();
    EXPECT_EQ(in.fade, 1.0f) << "it stays at 1";
    in.state |= INTRO_LEAVE;
    n = steps_until([&] { return in.state == INTRO_OVER; });
    EXPECT_GE(n, 49);
    EXPECT_LE(n, 51) << "a second at 0.02 a step";
    EXPECT_EQ(in.fade, 0.0f);
}

TEST_F(IntroTest, TheTitleSlidesInThenOutOnTheSecondPage) {
    text({"A", "#", "B", "#", "C", "#", "D"});
    steps_until([&] { return in.phase == 1; });
    EXPECT_GT(in.title_offset, -1.0f) << "first page: in towards 0";
    steps_until([&] { return in.page_count == 1 && in.phase == 1; });
    EXPECT_GT(in.title_offset, -1.0f) << "second page: in again";
    steps_until([&] { return in.page_count == 2; });
    EXPECT_LT(in.title_offset, -300.0f) << "the second page's out-slide took it towards -320";
    float before = in.title_offset;
    intro_tick();
    EXPECT_FLOAT_EQ(in.title_offset, before * race_decay_factor(90)) << "later pages ease it towards 0";
}

TEST_F(IntroTest, ACarSwitchIsDueEveryTenSeconds) {
    int n = steps_until([&] { return in.switch_due == 1; });
    EXPECT_GE(n, 500);
    EXPECT_LE(n, 501);
    EXPECT_EQ(in.switch_time, 0.0f);
    EXPECT_EQ(in.camera_valid, 0) << "no posts: the loop keeps its own camera";
    EXPECT_NEAR(in.clock, 0.02f * (float)n, 1e-3f);
}

TEST_F(IntroTest, AFadeBelowOneDarkensEveryPixelTruncated) {
    ASSERT_EQ(r_alloc_frame_buffers(), 1);
    const FrameExtent e = r_frame_extent();
    const size_t n = (size_t)e.width * e.height;
    for (size_t i = 0; i < n; i++) g_fb.colour[i] = 0x00FF8003u;
    in.fade = 0.5f;
    intro_draw();  // no text: only the fade
    EXPECT_EQ(g_fb.colour[0], 0xFF7F4001u);
    EXPECT_EQ(g_fb.colour[n - 1], 0xFF7F4001u);
    in.fade = 1.0f;
    intro_draw();
    EXPECT_EQ(g_fb.colour[0], 0xFF7F4001u) << "a full fade leaves the frame alone";
}

// --- The post cameras ---

struct PostCameraTest : IntroTest {
    void SetUp() override {
        IntroTest::SetUp();
        in.flyby_on = 1;
    }
    void post(int i, int x, int y, int height) {
        in.posts.node[i].x = x;
        in.posts.node[i].y = y;
        in.posts.node[i].height = height;
        if (in.posts.count <= i) in.posts.count = i + 1;
    }
    void car(int k, float x, float y, float height = 0.0f) {
        if (g_opp.count <= k) g_opp.count = k + 1;
        g_opp.opp[k].x = x;
        g_opp.opp[k].y = y;
        g_opp.opp[k].height = height;
    }
    float camera_to_car(int k) const {
        const CameraPose &p = in.pose;
        const Opponent &o = g_opp.opp[k];
        return std::sqrt((p.x - o.x) * (p.x - o.x) + (p.y - o.y) * (p.y - o.y) + (p.height - o.height) * (p.height - o.height));
    }
};

TEST_F(PostCameraTest, TheLastDigitOfThePostHeightChoosesTheCloseIn) {
    const struct {
        int height;
        bool close;
    } cases[] = {{1000, false}, {1001, true}, {1003, true}, {1005, true}, {1007, true},
                 {1009, true},  {-1001, true}, {1008, false}};
    for (const auto &c : cases) {
        run_reset_all();
        in.flyby_on = 1;
        post(0, 0, 0, c.height);
        car(0, 6000, 0, 0);
        for (int i = 0; i < 20; i++) {
            g_opp.opp[0].x += 50.0f;
            intro_tick();
        }
        ASSERT_EQ(in.camera_valid, 1);
        EXPECT_EQ(in.post_cameras[0].close_in, c.close ? 1 : 0) << c.height;
        if (c.close) EXPECT_NEAR(camera_to_car(0), 1500.0f, 1.0f) << c.height;
        else EXPECT_FLOAT_EQ(in.pose.x, 0.0f) << c.height;
        // The camera looks at the car.
        EXPECT_NEAR(in.pose.yaw, std::atan2(g_opp.opp[0].y - in.pose.y, g_opp.opp[0].x - in.pose.x), 1e-4) << c.height;
    }
}

TEST_F(PostCameraTest, CodesTwoAndFourCloseInByTheCarsDirectionAndFlyAcross) {
    const struct {
        int height;
        bool close_going_away, close_coming;
    } cases[] = {{1002, true, false}, {1004, false, true}, {1006, true, true}};
    for (const auto &c : cases) {
        run_reset_all();
        in.flyby_on = 1;
        post(0, 0, 0, c.height);
        car(0, 5000, 0, 0);
        intro_tick();
        EXPECT_EQ(in.post_cameras[0].close_in, 1) << "a new post: the distance has not changed";
        for (int i = 0; i < 30; i++) {
            g_opp.opp[0].x += 40.0f;
            intro_tick();
        }
        EXPECT_EQ(in.post_cameras[0].close_in, c.close_going_away ? 1 : 0) << c.height;
        for (int i = 0; i < 30; i++) {
            g_opp.opp[0].x -= 40.0f;
            intro_tick();
        }
        EXPECT_EQ(in.post_cameras[0].close_in, c.close_coming ? 1 : 0) << c.height;
    }
    // Code 4 changed its mind when the car turned back: the camera flies
    // across from the old framing, starting where it was.
    run_reset_all();
    in.flyby_on = 1;
    post(0, 0, 0, 1004);
    car(0, 5000, 0, 0);
    intro_tick();
    g_opp.opp[0].x += 40.0f;
    intro_tick();
    const IntroPostCamera &cam = in.post_cameras[0];
    ASSERT_EQ(cam.close_in, 0);
    EXPECT_EQ(cam.blending, 1);
    EXPECT_GT(in.pose.x, 3000.0f) << "it starts near the closed-in place";
    EXPECT_LT(in.pose.x, 3600.0f);
    EXPECT_FLOAT_EQ(cam.pose.x, 0.0f) << "and flies back to the post";
    // The car keeps going away, so the camera stays out at the post.
    int n = steps_until(
        [&] {
            g_opp.opp[0].x += 40.0f;
            return cam.blending == 0;
        },
        1000);
    EXPECT_GT(n, 10);
    EXPECT_NEAR(in.pose.x, 0.0f, 4.0f);
}

TEST_F(PostCameraTest, TheNearestPostIsTheFirstOfEqualAndNeverAtTheCar) {
    post(0, 0, 0, 1000);       // under the car: distance 0 is no post
    post(1, 3000, 0, 1000);
    post(2, -3000, 0, 1000);   // as near as post 1: the first of equal wins
    post(3, 9000, 0, 1000);
    car(0, 0, 0, 1000);
    intro_tick();
    EXPECT_EQ(in.post_cameras[0].post, 1);
    EXPECT_EQ(in.post_cameras[0].changed_post, 1);
    intro_tick();
    EXPECT_EQ(in.post_cameras[0].changed_post, 0);
    // The distance is measured in space: height counts too.
    run_reset_all();
    in.flyby_on = 1;
    post(0, 1000, 0, 5000);
    post(1, 2000, 0, 0);
    car(0, 0, 0, 0);
    intro_tick();
    EXPECT_EQ(in.post_cameras[0].post, 1);
}

TEST_F(PostCameraTest, NoPostsOrNoCarsLeaveTheCameraToTheLoop) {
    car(0, 100, 0, 0);
    in.posts.count = 0;
    intro_tick();
    EXPECT_EQ(in.camera_valid, 0);
    post(0, 0, 0, 900);
    in.flyby_on = 0;
    intro_tick();
    EXPECT_EQ(in.camera_valid, 0);
    in.flyby_on = 1;
    g_opp.count = 0;
    intro_tick();
    EXPECT_EQ(in.camera_valid, 0);
    g_opp.count = 1;
    in.posts.count = 1000;  // a damaged count reads no more than the table
    intro_tick();
    EXPECT_EQ(in.camera_valid, 1);
}

TEST_F(PostCameraTest, TheSwitchNeedsTenSecondsAndTheFollowedCarAtANewPost) {
    // Two posts far apart; car 0 near post 0, car 1 near post 1, car 2 at
    // car 0's post.
    post(0, 0, 0, 1000);
    post(1, 50000, 0, 1000);
    car(0, 100, 0);
    car(1, 50100, 0);
    car(2, 200, 0);
    intro_tick();
    EXPECT_EQ(in.followed, 0);
    EXPECT_EQ(in.candidate, 0);
    in.switch_due = 1;
    intro_tick();
    EXPECT_EQ(in.candidate, 1) << "the next car at another post";
    EXPECT_EQ(in.followed, 0) << "the followed car has not reached a new post";
    for (int i = 0; i < 100; i++) intro_tick();
    EXPECT_EQ(in.followed, 0);
    // Car 0 reaches post 1: the camera goes over to car 1.
    g_opp.opp[0].x = 49000;
    intro_tick();
    EXPECT_EQ(in.followed, 1);
    EXPECT_EQ(in.post_cameras[1].post, 1);
    // Now car 0 shares car 1's post, and car 2 stands at post 0: the walk
    // from the candidate (1) meets car 2 first.
    in.switch_due = 1;
    intro_tick();
    EXPECT_EQ(in.candidate, 2);
    // When every other car stands at the followed car's post, the walk comes
    // back to the followed car and it stays.
    g_opp.opp[2].x = 50200;
    intro_tick();
    in.candidate = 1;
    in.switch_due = 1;
    intro_tick();
    EXPECT_EQ(in.candidate, 1) << "every other car stands at the followed car's post";
    EXPECT_EQ(in.followed, 1);
}

TEST_F(PostCameraTest, TheLogPrintsOnlyChanges) {
    env_set("GV_INTRO_LOG", "1");
    post(0, 0, 0, 1002);
    car(0, 5000, 0, 0);
    testing::internal::CaptureStdout();
    intro_tick();
    intro_tick();  // the car has not moved: the same line is not printed again
    g_opp.opp[0].x += 40.0f;
    intro_tick();  // away from a code-2 post: still close in
    g_opp.opp[0].x -= 80.0f;
    intro_tick();  // towards it: out to the post, flying across
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "intro   0.02s  car 0  post  0 (code 2)  close-in 1\n"
              "intro   0.08s  car 0  post  0 (code 2)  close-in 0  flying across\n");
}

}  // namespace
