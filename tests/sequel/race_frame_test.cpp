// The race step's own parts on a hand-built image: time attack's ghost on
// its own clock (and the ends of its catch-up on damaged or spent frames),
// the ghost's draw fraction, flying obstacles and sparks, the bend arrows,
// the free run's split texts and a race that is over.  Expected values are
// worked out by hand or in double rounded to float here.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "car_fixture.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "sequel/race/bridge.h"
#include "sequel/race/race_frame.h"
#include "sequel/race/slots.h"
#include "sequel/race/t2r.h"

namespace {

constexpr GuestAddr kFrames = 0x300000;  // the ghost's replay frames
constexpr GuestAddr kDir = 0x310000;     // the bend-arrow path and its nodes
constexpr GuestAddr kDirNodes = 0x310100;

float f(double v) { return (float)v; }

struct RaceFrameTest : T2CarTest {
    void SetUp() override {
        T2CarTest::SetUp();
        t2r_race_frame_reset_run();
        t2r_bridge_reset_run();
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 2);
        t2_wr_i32(T2_PLAYER_CAR_ADDR, 0);
        t2_wr_i32(T2_WATCHED_CAR_ADDR, 0);
        for (int c = 0; c < 2; c++) t2_set(car(c), T2CAR_DRAW_STATE_WORD, state(c));
    }
    void TearDown() override {
        env_unset("GV_T2BENDLOG");
        t2r_race_frame_reset_run();
        // The free run's kept record outlives runs: given back here.
        mem_free(app_slot_get(SLOT_T2_FREE_LAPS));
        app_slot_set(SLOT_T2_FREE_LAPS, nullptr);
        T2CarTest::TearDown();
    }
    // Time attack with car 1 the ghost, playing `count` frames of step
    // time `step` and fixed step `fixed`.
    void ghost(int count, float step, float fixed) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_TIME_ATTACK);
        t2_wr_i32(T2_GHOST_CAR_ADDR, 1);
        t2_set(car(1), T2CAR_CONTROLS_WORD, t2_controls_addr(1));
        t2_wr_i32(T2_PLAYING_ADDR, 1);
        t2_wr_u32(T2_PLAYBACK_BUFFER_WORD, kFrames);
        t2_wr_i32(T2_REPLAY_CAPACITY_ADDR, 14000);
        t2_wr_i32(T2_PLAY_FRAMES_ADDR, count);
        t2_wr_i32(T2_PLAY_INDEX_ADDR, 0);
        for (int i = 0; i < count; i++) {
            const GuestAddr fr = t2_at(kFrames, T2_REPLAY_FRAME_SIZE, i);
            t2_set(fr, T2FRAME_STEP, step);
            t2_set(fr, T2FRAME_FIXED_STEP, fixed);
        }
    }
    static void frame(float dt, float fixed) {
        t2r_set_fixed_step(fixed);
        t2r_race_frame(dt);
    }
    static double clock() { return t2_rd_f32(T2_RACE_CLOCK_ADDR); }
};

}  // namespace

TEST(T2GhostFraction, FractionOfTheGhostsLastFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double clock, ghost_clock, step, want;
    } cases[] = {
        {2.0, 1.0, 0.1, 1.0},    // the race clock has passed the ghost's
        {1.0, 1.0, 0.1, 1.0},    // at the ghost's clock: the whole frame
        {0.95, 1.0, 0.1, 0.5},
        {0.9, 1.0, 0.1, 0.0},
        {0.5, 1.0, 0.1, 0.0},    // farther back than one frame: its start
        {0.95, 1.0, 0.0, 1.0},   // no step: drawn where it is
        {0.95, 1.0, -0.1, 1.0},
        {0.95, 1.0, nan, 1.0},
        {0.0, 0.0, 0.0, 1.0},    // time attack without a ghost
    };
    for (const auto &c : cases)
        EXPECT_NEAR(t2r_ghost_fraction(c.clock, c.ghost_clock, c.step), c.want, 1e-9)
            << c.clock << " " << c.ghost_clock << " " << c.step;
}

// The ghost runs its own frames until its clock reaches the race clock; the
// race clock, the step lengths and the race state are the player's again
// after the catch-up.
TEST_F(RaceFrameTest, TheGhostCatchesUpOnItsOwnClock) {
    ghost(100, 0.055f, 0.05f);
    t2_wr_f32(T2_RACE_CLOCK_ADDR, 0.3);
    frame(0.0625f, 0.0625f);
    // The race clock after the step's timing: 0.3 + 0.0625 in float.
    const float race_clock = f((double)f(0.3) + 0.0625);
    EXPECT_EQ(clock(), race_clock);
    float g = 0.0f;
    int passes = 0;
    while (g < race_clock) {
        g = f((double)g + (double)0.05f);
        passes++;
    }
    EXPECT_EQ(t2_rd_f32(T2_GHOST_CLOCK_ADDR), g);
    EXPECT_EQ(t2_rd_i32(T2_PLAY_INDEX_ADDR), passes);
    EXPECT_EQ(t2_rd_f32(T2_GHOST_STEP_ADDR), 0.055f);
    EXPECT_EQ(t2_rd_f32(T2_GHOST_FIXED_STEP_ADDR), 0.05f);
    EXPECT_EQ(t2_rd_f32(T2_STEP_SMOOTH_ADDR), 0.0625f);
    EXPECT_EQ(t2_rd_f32(T2_STEP_RAW_ADDR), 0.0625f);
    EXPECT_EQ(t2_rd_u32(T2_RATE_ROW_WORD), t2_rate_row_for(0.0625));
    // Not started before 3 s, on either clock.
    EXPECT_EQ(t2_rd_u32(T2_RACE_STATE_ADDR) & T2_RACE_STATE_STARTED, 0u);
    EXPECT_EQ(t2_rd_u32(T2_GHOST_RACE_STATE_ADDR) & T2_RACE_STATE_STARTED, 0u);
}

TEST_F(RaceFrameTest, TheGhostsRaceStartsOnItsOwnClock) {
    ghost(100, 0.05f, 0.05f);
    t2_wr_f32(T2_RACE_CLOCK_ADDR, 3.2);
    t2_wr_f32(T2_GHOST_CLOCK_ADDR, 2.9);
    frame(0.05f, 0.05f);
    EXPECT_NE(t2_rd_u32(T2_GHOST_RACE_STATE_ADDR) & T2_RACE_STATE_STARTED, 0u);
    EXPECT_NE(t2_rd_u32(T2_RACE_STATE_ADDR) & T2_RACE_STATE_STARTED, 0u);
}

// Ghost frames come from a file: frames that would not move the ghost's
// clock on, and frames that run out, end the catch-up (instead of looping
// for ever).
TEST_F(RaceFrameTest, TheCatchUpEndsOnDamagedOrSpentFrames) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A step too small to count at the ghost's clock of 5 s moves it no more
    // than one of 0.
    const struct {
        float fixed;
        double ghost_clock;
        int frames, played;
    } cases[] = {{0.0f, 0.0, 100, 1}, {-0.05f, 0.0, 100, 1}, {nan, 0.0, 100, 1}, {1e-12f, 5.0, 100, 1},
                 {0.01f, 0.0, 3, 2}};
    for (const auto &c : cases) {
        ghost(c.frames, 0.05f, c.fixed);
        t2_wr_f32(T2_RACE_CLOCK_ADDR, 10.0);
        t2_wr_f32(T2_GHOST_CLOCK_ADDR, c.ghost_clock);
        frame(0.05f, 0.05f);
        EXPECT_EQ(t2_rd_i32(T2_PLAY_INDEX_ADDR), c.played) << c.fixed << " " << c.frames;
        EXPECT_EQ(clock(), f((double)f(10.0) + 0.05)) << c.fixed;
    }
    // The spent frames mark the ghost's car done.
    EXPECT_NE(t2_get(car(1), T2CAR_FLAGS) & T2CAR_FLAG_DONE, 0);
}

// A flying obstacle over no ground and no wall: gravity, then the place by
// the new speeds, the angles turned; its own height stands in for the
// ground, so it comes down only once that lies at or above it.
TEST_F(RaceFrameTest, AnObstacleFliesAndLands) {
    t2_wr_i32(T2_OBSTACLE_COUNT_ADDR, 2);
    const struct {
        double height, vx, vy, vz;
    } rows[] = {{1000.5, 200, 100, -50}, {-10.5, 100, 0, 0}};
    for (int i = 0; i < 2; i++) {
        const GuestAddr o = t2_obstacle(i);
        t2_set(o, T2OBST_OBJECT, -1);
        t2_set(o, T2OBST_HEIGHT, rows[i].height);
        put3(o + T2OBST_VELOCITY.off, rows[i].vx, rows[i].vy, rows[i].vz);
        t2_set(o, T2OBST_FLYING, 1);
    }
    step(0.05);
    t2r_fly_obstacles();
    const double s = 0.05;
    // Row 0: in the air.
    const GuestAddr a = t2_obstacle(0);
    const double vy = f(100 - s * 7848);
    EXPECT_EQ(t2_get(a, T2OBST_VELOCITY, 1), vy);
    EXPECT_EQ(t2_get(a, T2OBST_X), f(s * 200));
    EXPECT_EQ(t2_get(a, T2OBST_Z), f(s * -50));
    EXPECT_EQ(t2_get(a, T2OBST_HEIGHT), f((double)f(1000.5) + s * vy));
    EXPECT_EQ(t2_get(a, T2OBST_PITCH), f(-s * 200 * 0.0008));
    EXPECT_EQ(t2_get(a, T2OBST_HEADING), f(-s * vy * 0.0004));
    EXPECT_EQ(t2_get(a, T2OBST_ROLL), f(-s * -50 * 0.00015));
    EXPECT_EQ(t2_get(a, T2OBST_FLYING), 1);
    EXPECT_EQ(t2_get(a, T2OBST_MOVED), 0);  // its object record taken care of
    // Row 1: below its truncated height, it lands: the speeds kept by 0.7,
    // upward again, and slower than 300 it lies still (no slope to take).
    const GuestAddr b = t2_obstacle(1);
    const double y1 = f(-10.5 + s * f(-s * 7848));
    EXPECT_EQ(t2_get(b, T2OBST_HEIGHT), (double)(int)y1);
    EXPECT_EQ(t2_get(b, T2OBST_VELOCITY, 0), f(100 * 0.7));
    EXPECT_EQ(t2_get(b, T2OBST_VELOCITY, 1), f(std::fabs((double)f(-s * 7848) * 0.7)));
    EXPECT_EQ(t2_get(b, T2OBST_FLYING), 0);
    EXPECT_EQ(t2_get(b, T2OBST_PITCH), f(-s * 100 * 0.0008));  // not laid along any ground
}

TEST_F(RaceFrameTest, AFastLandingBouncesOn) {
    t2_wr_i32(T2_OBSTACLE_COUNT_ADDR, 1);
    const GuestAddr o = t2_obstacle(0);
    t2_set(o, T2OBST_OBJECT, -1);
    t2_set(o, T2OBST_HEIGHT, -10.5);
    put3(o + T2OBST_VELOCITY.off, 500, 0, 0);
    t2_set(o, T2OBST_FLYING, 1);
    step(0.05);
    t2r_fly_obstacles();
    EXPECT_EQ(t2_get(o, T2OBST_FLYING), 1);
    EXPECT_EQ(t2_get(o, T2OBST_VELOCITY, 0), 350.0);
    EXPECT_GT(t2_get(o, T2OBST_VELOCITY, 1), 0.0);
}

// Sparks fly without any ground and go out when their life is spent.
TEST_F(RaceFrameTest, SparksBurnOut) {
    const GuestAddr a = t2_spark(0), b = t2_spark(59);
    for (GuestAddr sp : {a, b}) {
        t2_set(sp, T2OBST_OBJECT, -1);
        t2_set(sp, T2SPARK_ACTIVE, 1);
        t2_set(sp, T2SPARK_SHOWN, 1);
        put3(sp + T2OBST_VELOCITY.off, 10, 20, 30);
    }
    t2_set(a, T2SPARK_LIFE, 0.5);
    t2_set(b, T2SPARK_LIFE, 0.02);
    t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.055);
    t2_wr_f32(T2_STEP_RAW_ADDR, 0.02);
    t2r_fly_sparks();
    EXPECT_EQ(t2_get(a, T2SPARK_LIFE), f((double)f(0.5) - (double)f(0.02)));
    EXPECT_EQ(t2_get(a, T2SPARK_ACTIVE), 1);
    EXPECT_EQ(t2_get(a, T2OBST_VELOCITY, 1), f(20 - (double)f(0.055) * 7848));
    EXPECT_EQ(t2_get(a, T2OBST_X), f((double)f(0.055) * 10));
    // Life at exactly 0 is spent.
    EXPECT_EQ(t2_get(b, T2SPARK_LIFE), 0.0);
    EXPECT_EQ(t2_get(b, T2SPARK_ACTIVE), 0);
    EXPECT_EQ(t2_get(b, T2SPARK_SHOWN), 0);
}

namespace {

// A bend-arrow path of `count` nodes 10000 units apart along x, node i's
// arrow kind 10 + i.
void bend_path(int count) {
    t2_wr_u32(T2_DIR_SPLINE_WORD, kDir);
    t2_set(kDir, T2SPLINE_NODES_WORD, kDirNodes);
    t2_set(kDir, T2SPLINE_COUNT, count);
    for (int i = 0; i < count; i++) {
        const GuestAddr n = t2_spline_node(kDir, i);
        t2_set(n, T2NODE_X, 10000 * i);
        t2_set(n, T2NODE_VALUE, 10 + i);
    }
}

}  // namespace

// Within 8000 units of the next bend point its arrow shows and the next
// point follows, back to the first after the last; the timer runs down by
// the fixed step and stops at 0.
TEST_F(RaceFrameTest, BendArrowsWrapAndTheirTimerStopsAtZero) {
    bend_path(3);
    t2_wr_i32(T2_NEXT_BEND_ADDR, 2);
    t2_set(state(0), T2STATE_X, 20000 + 7999);
    t2_wr_u32(T2_RACE_STATE_ADDR, T2_RACE_STATE_OVER);  // the bends only, no race step
    env_set("GV_T2BENDLOG", "1");
    testing::internal::CaptureStdout();
    frame(0.055f, 0.25f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "bend: node 2 of 3, arrow 12, clock 0.0\n");
    EXPECT_EQ(t2_rd_i32(T2_NEXT_BEND_ADDR), 0);
    EXPECT_EQ(t2_rd_i32(T2_ARROW_KIND_ADDR), 12);
    EXPECT_EQ(t2_rd_f32(T2_ARROW_TIMER_ADDR), 0.75);
    // Far from point 0 (28000 units): nothing new, the timer down to 0.
    for (int i = 0; i < 4; i++) frame(0.055f, 0.25f);
    EXPECT_EQ(t2_rd_i32(T2_NEXT_BEND_ADDR), 0);
    EXPECT_EQ(t2_rd_f32(T2_ARROW_TIMER_ADDR), 0.0);
    // A next point that is not one of the path's starts the path again.
    t2_wr_i32(T2_NEXT_BEND_ADDR, 7);
    t2_set(state(0), T2STATE_X, 0);
    frame(0.055f, 0.25f);
    EXPECT_EQ(t2_rd_i32(T2_ARROW_KIND_ADDR), 10);
    EXPECT_EQ(t2_rd_i32(T2_NEXT_BEND_ADDR), 1);
}

// The arrow shows within 8000 units of the next bend point, either way
// along the ground, and not at 8000 or beyond.
TEST_F(RaceFrameTest, TheBendArrowsReach) {
    const struct {
        int32_t dx, dz;
        bool shows;
    } cases[] = {{7999, 0, true},    {8000, 0, false},   {8001, 0, false}, {0, -7999, true},  {0, 8000, false},
                 {-4800, 6399, true}, {4800, -6400, false}, {6000, 5300, false}, {-8999, 0, false}};
    for (const auto &c : cases) {
        bend_path(3);
        t2_set(t2_spline_node(kDir, 1), T2NODE_Z, 30000);
        t2_wr_i32(T2_NEXT_BEND_ADDR, 1);
        t2_wr_f32(T2_ARROW_TIMER_ADDR, 0.0);
        t2_set(state(0), T2STATE_X, 10000 + c.dx);
        t2_set(state(0), T2STATE_Z, 30000 + c.dz);
        t2_wr_u32(T2_RACE_STATE_ADDR, T2_RACE_STATE_OVER);
        frame(0.055f, 0.25f);
        EXPECT_EQ(t2_rd_i32(T2_NEXT_BEND_ADDR), c.shows ? 2 : 1) << c.dx << " " << c.dz;
        EXPECT_EQ(t2_rd_f32(T2_ARROW_TIMER_ADDR), c.shows ? 0.75 : 0.0) << c.dx << " " << c.dz;
    }
}

TEST_F(RaceFrameTest, NoBendArrowsWhereTheyDoNotBelong) {
    const struct {
        uint32_t mode;
        uint8_t flags;
        int camera_mode;
    } cases[] = {{T2MODE_SINGLE | T2MODE_ATTRACT, 0, 0}, {T2MODE_SINGLE | T2MODE_PLAYBACK, 0, 0},
                 {T2MODE_SINGLE | T2MODE_SPLIT, 0, 0},   {T2MODE_SINGLE, T2CAR_FLAG_DONE, 0},
                 {T2MODE_SINGLE, 0, T2CAM_MODE_TRACKSIDE}};
    const GuestAddr camera = 0x320000;
    t2_wr_u32(T2_MAIN_CAMERA_WORD, camera);
    for (const auto &c : cases) {
        bend_path(2);
        t2_wr_i32(T2_NEXT_BEND_ADDR, 0);
        t2_wr_f32(T2_ARROW_TIMER_ADDR, 0.0);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        t2_set(car(0), T2CAR_FLAGS, c.flags);
        t2_set(camera, T2CAM_MODE, c.camera_mode);
        t2_wr_u32(T2_RACE_STATE_ADDR, T2_RACE_STATE_OVER);
        frame(0.055f, 0.05f);
        EXPECT_EQ(t2_rd_i32(T2_NEXT_BEND_ADDR), 0) << c.mode << " " << (int)c.flags << " " << c.camera_mode;
        EXPECT_EQ(t2_rd_f32(T2_ARROW_TIMER_ADDR), 0.0);
    }
}

// A race that is over runs no race step: the clocks stand.
TEST_F(RaceFrameTest, ARaceThatIsOverStandsStill) {
    t2_wr_f32(T2_RACE_CLOCK_ADDR, 12.5);
    t2_wr_u32(T2_RACE_STATE_ADDR, T2_RACE_STATE_OVER | T2_RACE_STATE_STARTED);
    frame(0.055f, 0.05f);
    EXPECT_EQ(clock(), 12.5);
    EXPECT_EQ(t2_rd_f32(T2_STEP_SMOOTH_ADDR), 0.055f);
    EXPECT_EQ(t2_rd_f32(T2_STEP_RAW_ADDR), 0.05f);
    // Without a fixed step from the host the step time stands for both.
    t2r_bridge_reset_run();
    t2r_race_frame(0.06f);
    EXPECT_EQ(t2_rd_f32(T2_STEP_RAW_ADDR), 0.06f);
}

namespace {

std::string field(GuestAddr a) {
    char buf[T2_TIME_FIELD + 1];
    t2_guest_string(a, buf, sizeof buf);
    return buf;
}
GuestAddr split_text(int k) { return T2_SPLIT_TEXTS_ADDR + 1 + T2_TIME_FIELD * k; }

}  // namespace

// Free run: while the lap display timer runs the split texts stand; the
// step that takes it below 0 empties them and shows the record's first
// split; from then on the watched car's slot of its highest fifth follows
// its lap time.
TEST_F(RaceFrameTest, FreeRunSplitTexts) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_FREE_RUN);
    t2_wr_u32(T2_RACE_STATE_ADDR, T2_RACE_STATE_OVER);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_SPLITS, 0, 65.25);
    t2_set(car(0), T2CAR_HIGHEST_FIFTH, 7);  // slot 2
    t2_set(car(0), T2CAR_LAP_TIME, 12.34);
    t2_guest_put_string(split_text(2), "00:01:00", 9);
    t2_wr_f32(T2_LAP_TIMER_ADDR, 0.3);
    frame(0.055f, 0.25f);
    EXPECT_EQ(field(split_text(2)), "00:01:00");
    EXPECT_EQ(t2_rd_f32(T2_LAP_TIMER_ADDR), f((double)f(0.3) - 0.25));
    frame(0.055f, 0.25f);
    EXPECT_EQ(field(split_text(0)), "--:--:--");
    EXPECT_EQ(field(split_text(2)), "00:12:34");
    EXPECT_EQ(field(T2_SPLIT_DIFFS_ADDR + 1 + T2_TIME_FIELD), " --:--:--");
    EXPECT_EQ(field(T2_SPLIT_DIFFS_ADDR + 2), "01:05:25");
    EXPECT_EQ(t2_get(car(0), T2CAR_SPLITS, 2), f(12.34));
    // The kept record in slot 5 takes the race record's splits.
    const T2FreeRunLaps *laps = t2r_free_run_laps(false);
    ASSERT_NE(laps, nullptr);
    EXPECT_EQ(laps->laps[0], 65.25f);
}
