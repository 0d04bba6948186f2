// Race progress: the search for the car's place on its path, the follower,
// progress, distance and lateral offset; fifths, the leader's table and the
// gap messages; laps, best laps, records and splits; the finish and its
// camera shot; and the safe forms (long races, long times, no path).
#include <gtest/gtest.h>

#include "drive_fixture.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

struct ProgressTest : T2DriveTest {
    GuestAddr c0 = car(0), c1 = car(1);
    void SetUp() override { T2DriveTest::SetUp(); }
    // Drives car i along the circle from parameter `from` to `to` in steps
    // of at most 0.25 (less than a half segment), running its progress at
    // each place.
    void drive(int i, double from, double to) {
        const double step = to > from ? 0.25 : -0.25;
        for (double T = from;; T += step) {
            if ((step > 0 && T > to) || (step < 0 && T < to)) T = to;
            on_path(i, T);
            progress(i);
            if (T == to) break;
        }
    }
};

// --- The search and the follower on a straight path ---

struct LineTest : ProgressTest {
    void SetUp() override {
        ProgressTest::SetUp();
        line(20);
        race(1, T2MODE_SINGLE);
        make_car(0, true);
        t2_set(c0, T2CAR_TRACK_HEADING, kHalfPi);
    }
};

TEST_F(LineTest, FollowerProgressDistanceAndOffset) {
    // The path at T is x = 1000 T + 250; the car at T = 10.3, 300 to +z.
    // From progress 10: the window's points at 9.5, 10, 10.5, 11; the middle
    // half segment is the nearest (300 against 424 and 361), q1 = 0.6.
    // From progress 9.8 the window starts half a point back and steps on once.
    for (float from : {10.0f, 9.8f}) {
        SCOPED_TRACE(from);
        t2_set(c0, T2CAR_PROGRESS, from);
        at(0, 10550, 300);
        progress(0);
        const GuestAddr fw = c0 + T2CAR_FOLLOWER.off;
        EXPECT_EQ(i32(fw + T2FOLLOW_NODE.off), 10);
        EXPECT_FLOAT_EQ(f(fw + T2FOLLOW_T.off), 0.6f);
        EXPECT_EQ(i32(fw + T2FOLLOW_HALF.off), 0);
        EXPECT_EQ(i32(fw + T2FOLLOW_X.off), 10550);
        EXPECT_EQ(i32(fw + T2FOLLOW_Z.off), 0);
        EXPECT_FLOAT_EQ(f(c0 + T2CAR_PROGRESS.off), 10.3f);
        // Heading +x: +z lies to the right, a positive offset.
        EXPECT_FLOAT_EQ(f(c0 + T2CAR_LATERAL.off), 300.0f);
        // 0.7 x the length word of point 9 (10000) + 0.3 x point 10's (11000).
        EXPECT_FLOAT_EQ(f(c0 + T2CAR_DISTANCE.off), 10300.0f);
        EXPECT_EQ(i32(c0 + T2CAR_LAP_COUNT.off), 0);
    }
    at(0, 10550, -300);
    progress(0);
    EXPECT_FLOAT_EQ(f(c0 + T2CAR_LATERAL.off), -300.0f);
}

TEST_F(LineTest, FinalParameterNearTheNextHalfPoint) {
    // On the line through the window's middle half segment (10250..10750)
    // q1 is (x - 10250) / 500; beyond 0.99 the parameter stops at +0.495.
    struct Case {
        int32_t x;
        float progress;  // 10 + q1 / 2, or 10.495
        float half_t;
    } cases[] = {
        {10500, 10.25f, 0.5f},     // q1 0.5
        {10740, 10.49f, 0.98f},    // q1 0.98
        {10745, 10.495f, 0.99f},   // q1 exactly 0.99: 0.5 x 0.99
        {10748, 10.495f, 0.99f},   // q1 0.996: 0.495, not 0.498
        {10750, 10.495f, 0.99f},   // q1 1
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.x);
        t2_set(c0, T2CAR_PROGRESS, 10.0f);
        at(0, k.x, 0);
        progress(0);
        EXPECT_FLOAT_EQ(f(c0 + T2CAR_PROGRESS.off), k.progress);
        EXPECT_EQ(i32(c0 + T2CAR_FOLLOWER.off + T2FOLLOW_NODE.off), 10);
        EXPECT_FLOAT_EQ(f(c0 + T2CAR_FOLLOWER.off + T2FOLLOW_T.off), k.half_t);
    }
}

TEST_F(LineTest, DamagedProgressStillEndsInTheLap) {
    // A progress far outside any lap (only a damaged record has one) starts
    // the search within the lap: it ends, and the car is placed on the path.
    for (float bad : {1.0e9f, -3.0e9f, std::nanf("")}) {
        SCOPED_TRACE(bad);
        t2_set(c0, T2CAR_PROGRESS, bad);
        at(0, 10550, 0);
        progress(0);
        const float p = f(c0 + T2CAR_PROGRESS.off);
        EXPECT_TRUE(std::isfinite(p));
        EXPECT_GE(p, -20.0f);
        EXPECT_LT(p, 40.0f);
        const int32_t node = i32(c0 + T2CAR_FOLLOWER.off + T2FOLLOW_NODE.off);
        EXPECT_GE(node, 0);
        EXPECT_LT(node, 20);
    }
}

TEST_F(LineTest, NoPathChangesNothing) {
    // The set-up refuses a race without a path; the routine still keeps
    // away from a table without points (no division by the count).
    for (int variant = 0; variant < 3; variant++) {
        SCOPED_TRACE(variant);
        t2r_progress_reset_run();
        if (variant == 0) t2_set(kTable, T2SPLINE_COUNT, 0);
        if (variant == 1) t2_wr_u32(T2_OPP_SPLINES_WORD, 0);
        if (variant == 2) t2_set(c0 + T2CAR_FOLLOWER.off, T2FOLLOW_SPLINE, 16);
        t2_set(c0, T2CAR_PROGRESS, 3.5f);
        at(0, 10550, 0);
        Printed p = printed([&] {
            progress(0);
            progress(0);
        });
        EXPECT_EQ(p.err, "tarvok 2: car 0 has no path to measure its progress on\n");
        EXPECT_FLOAT_EQ(f(c0 + T2CAR_PROGRESS.off), 3.5f);
        EXPECT_EQ(i32(c0 + T2CAR_FIFTH.off), 0);
        EXPECT_EQ(t2_scratch_top(), T2_SCRATCH_BASE);
        line(20);
        t2_wr_u32(T2_OPP_SPLINES_WORD, kTable);
        t2_set(c0 + T2CAR_FOLLOWER.off, T2FOLLOW_SPLINE, 0);
    }
}

// --- Laps and fifths on a circle ---

struct LapTest : ProgressTest {
    void SetUp() override {
        ProgressTest::SetUp();
        circle(8, 20000);
        race(2, T2MODE_SINGLE);
        make_car(0, true);
        make_car(1, false);
        t2_set(c0, T2CAR_PLACE, 2);
        t2_set(c1, T2CAR_PLACE, 1);
    }
};

TEST_F(LapTest, StartBehindTheLineCountsLapMinusOne) {
    // Behind point 0 the search wraps backward: lap -1, no lap completed
    // when the car crosses forward to lap 0.
    on_path(0, -0.3);
    progress(0);
    EXPECT_EQ(i32(c0 + T2CAR_LAP_COUNT.off), -1);
    EXPECT_EQ(i32(c0 + T2CAR_HIGHEST_LAP.off), 0);
    EXPECT_NEAR(f(c0 + T2CAR_PROGRESS.off), -0.3f, 0.02f);
    EXPECT_EQ(i32(c0 + T2CAR_FIFTH.off), 0);
    t2_set(c0, T2CAR_LAP_TIME, 12.0f);
    drive(0, -0.3, 0.3);
    EXPECT_EQ(i32(c0 + T2CAR_LAP_COUNT.off), 0);
    EXPECT_EQ(i32(c0 + T2CAR_HIGHEST_LAP.off), 0);
    EXPECT_FLOAT_EQ(f(c0 + T2CAR_LAP_TIME.off), 12.0f);
    EXPECT_FLOAT_EQ(f(T2_LAP_TIMER_ADDR), 0.0f);
    EXPECT_NEAR(f(c0 + T2CAR_PROGRESS.off), 0.3f, 0.02f);
}

TEST_F(LapTest, BackwardOverTheLineCountsNothingTwice) {
    drive(0, 0.0, 8.3);
    EXPECT_EQ(i32(c0 + T2CAR_LAP_COUNT.off), 1);
    EXPECT_EQ(i32(c0 + T2CAR_HIGHEST_LAP.off), 1);
    EXPECT_EQ(i32(c0 + T2CAR_FIFTH.off), 5);          // trunc(5 x 8.3 / 8)
    EXPECT_EQ(i32(c0 + T2CAR_HIGHEST_FIFTH.off), 5);
    EXPECT_FLOAT_EQ(f(T2_LAP_TIMER_ADDR), 4.0f);
    // Back over the line: the lap and the fifth go down, the highest stay.
    drive(0, 8.3, 7.6);
    EXPECT_EQ(i32(c0 + T2CAR_LAP_COUNT.off), 0);
    EXPECT_EQ(i32(c0 + T2CAR_HIGHEST_LAP.off), 1);
    EXPECT_EQ(i32(c0 + T2CAR_FIFTH.off), 4);          // trunc(5 x 7.6 / 8)
    EXPECT_EQ(i32(c0 + T2CAR_HIGHEST_FIFTH.off), 5);
    // Forward again: no lap, no fifth booked a second time.
    t2_wr_f32(T2_LAP_TIMER_ADDR, 0.0f);
    t2_set(c0, T2CAR_LAP_TIME, 7.5f);
    t2_wr_f32(T2_MESSAGE_TIMER_ADDR, 0.0f);
    drive(0, 7.6, 8.3);
    EXPECT_EQ(i32(c0 + T2CAR_LAP_COUNT.off), 1);
    EXPECT_EQ(i32(c0 + T2CAR_HIGHEST_LAP.off), 1);
    EXPECT_FLOAT_EQ(f(T2_LAP_TIMER_ADDR), 0.0f);
    EXPECT_FLOAT_EQ(f(c0 + T2CAR_LAP_TIME.off), 7.5f);
    EXPECT_FLOAT_EQ(f(T2_MESSAGE_TIMER_ADDR), 0.0f);
}

TEST_F(LapTest, LeaderTableAndGapMessage) {
    // Fifth 1 begins at progress 1.6.  The leader (car 1, place 1) writes
    // its whole seconds and shows nothing; the player in place 2 sees the
    // gap to them.
    t2_set(c1, T2CAR_RACE_TIME, 12.7f);
    drive(1, 0.0, 1.7);
    EXPECT_EQ(i32(t2_at(T2_LEADER_TABLE_ADDR, 4, 1)), 12);
    EXPECT_FLOAT_EQ(f(T2_MESSAGE_TIMER_ADDR), 0.0f);
    t2_set(c0, T2CAR_RACE_TIME, 15.25f);
    t2_set(c0, T2CAR_LAP_TIME, 15.25f);
    drive(0, 0.0, 1.7);
    EXPECT_EQ(text(T2_MESSAGE_TEXT_ADDR + 1), "+00:03:25");
    EXPECT_FLOAT_EQ(f(T2_MESSAGE_TIMER_ADDR), 4.0f);
    EXPECT_EQ(i32(c0 + T2CAR_FIFTH.off), 1);
    EXPECT_EQ(i32(c0 + T2CAR_HIGHEST_FIFTH.off), 1);
    // Fifth 0 was completed: its split slot and text take the player's
    // lap time; so does the leader's slot, although it is another car's.
    EXPECT_FLOAT_EQ(f(c0 + T2CAR_SPLITS.off), 15.25f);
    EXPECT_FLOAT_EQ(f(c1 + T2CAR_SPLITS.off), 0.0f);  // the player's lap time when car 1 got there
    EXPECT_EQ(text(T2_SPLIT_TEXTS_ADDR + 1), "00:15:25");
}

TEST_F(LapTest, GapMessagesOfOtherCarsOnlyWithTwoPlayers) {
    make_car(2, false);
    t2_set(car(2), T2CAR_PLACE, 2);
    t2_set(car(2), T2CAR_RACE_TIME, 20.5f);
    race(3, T2MODE_SINGLE);
    drive(2, 0.0, 1.7);
    EXPECT_FLOAT_EQ(f(T2_MESSAGE_TIMER_ADDR), 0.0f);
    race(3, T2MODE_SPLIT);
    make_car(2, false);
    t2_set(car(2), T2CAR_PLACE, 2);
    t2_set(car(2), T2CAR_RACE_TIME, 20.5f);
    drive(2, 0.0, 1.7);
    EXPECT_FLOAT_EQ(f(T2_MESSAGE_TIMER_ADDR), 4.0f);
    EXPECT_EQ(text(T2_MESSAGE_TEXT_ADDR + 1), "+00:20:50");
}

TEST_F(LapTest, ThreeLapFinishOfThePlayer) {
    race(4, T2MODE_SINGLE);
    t2_set(c0, T2CAR_LAP_COUNT, 2);
    t2_set(c0, T2CAR_HIGHEST_LAP, 2);
    t2_set(c0, T2CAR_FIFTH, 14);
    t2_set(c0, T2CAR_HIGHEST_FIFTH, 14);
    t2_set(c0, T2CAR_PROGRESS, 23.5f);
    t2_set(c0, T2CAR_RACE_TIME, 95.5f);
    t2_set(c0, T2CAR_LAP_TIME, 31.2f);
    drive(0, 23.5, 24.3);
    EXPECT_EQ(i32(c0 + T2CAR_LAP_COUNT.off), 3);
    EXPECT_EQ(t2_get(c0, T2CAR_FLAGS), T2CAR_FLAG_SET_UP | T2CAR_FLAG_DONE | T2CAR_FLAG_FINISHED);
    EXPECT_FLOAT_EQ(f(c0 + T2CAR_COUNTDOWN.off), 0.4f);  // (4 cars - place 2) x 0.2
    EXPECT_FLOAT_EQ(f(c0 + T2CAR_LAP_TIME.off), 0.0f);
    EXPECT_FLOAT_EQ(f(c0 + T2CAR_BEST_LAP.off), 31.2f);
    EXPECT_FLOAT_EQ(f(t2_race_addr(T2RACE_BEST_LAP.off)), 31.2f);
    EXPECT_EQ(text(T2_BEST_LAP_TEXT_ADDR + 1), "00:31:20");
    EXPECT_FLOAT_EQ(f(T2_BEST_LAP_TIMER_ADDR), 4.0f);
    EXPECT_FLOAT_EQ(f(t2_race_addr(T2RACE_BEST_RACE.off)), 95.5f);
    EXPECT_EQ(text(T2_BEST_RACE_TEXT_ADDR + 1), "01:35:50");
    EXPECT_FLOAT_EQ(f(T2_LAP_TIMER_ADDR), 4.0f);
    // The finish shot on the main camera; the view it had is kept.
    EXPECT_EQ(i32(t2_race_addr(T2RACE_VIEW.off)), T2CAM_MODE_CHASE);
    EXPECT_EQ(t2_get(kCamera, T2CAM_TARGET_WORD), c0);
    EXPECT_EQ(i32(kCamera + T2CAM_POINT.off), -1);
    EXPECT_EQ(i32(kCamera + T2CAM_MODE.off), T2CAM_MODE_TRACKSIDE);
    EXPECT_EQ(t2_get(kCamera, T2CAM_FLAGS), 11u);
}

TEST_F(LapTest, FreeRunNeverFinishes) {
    race(1, T2MODE_FREE_RUN);
    drive(0, 0.0, 24.3);
    EXPECT_EQ(i32(c0 + T2CAR_LAP_COUNT.off), 3);
    EXPECT_EQ(i32(c0 + T2CAR_HIGHEST_LAP.off), 3);
    EXPECT_EQ(t2_get(c0, T2CAR_FLAGS), T2CAR_FLAG_SET_UP);
    EXPECT_EQ(i32(kCamera + T2CAM_MODE.off), T2CAM_MODE_CHASE);
    drive(0, 24.3, 40.3);
    EXPECT_EQ(i32(c0 + T2CAR_LAP_COUNT.off), 5);
    EXPECT_EQ(t2_get(c0, T2CAR_FLAGS), T2CAR_FLAG_SET_UP);
}

TEST_F(LapTest, WinnerOfFourCarsCountsDownFromPointSix) {
    race(4, T2MODE_SINGLE);
    for (int i = 2; i < 4; i++) make_car(i, false);
    struct Case {
        int car, place;
        float countdown;
    } cases[] = {{1, 1, 0.6f}, {2, 3, 0.2f}, {3, 4, 0.0f}};
    for (const Case &k : cases) {
        GuestAddr c = car(k.car);
        t2_set(c, T2CAR_PLACE, k.place);
        t2_set(c, T2CAR_LAP_COUNT, 2);
        t2_set(c, T2CAR_HIGHEST_LAP, 2);
        t2_set(c, T2CAR_PROGRESS, 23.5f);
        drive(k.car, 23.5, 24.3);
        EXPECT_FLOAT_EQ(f(c + T2CAR_COUNTDOWN.off), k.countdown) << k.car;
        EXPECT_EQ(t2_get(c, T2CAR_FLAGS) & 3, 3) << k.car;
    }
    // Computer cars take no finish shot.
    EXPECT_EQ(i32(kCamera + T2CAM_MODE.off), T2CAM_MODE_CHASE);
}

TEST_F(LapTest, ComputerCarsKeepSplitsButNoRecords) {
    const float record_splits[5] = {9.0f, 18.0f, 27.0f, 36.0f, 45.0f};
    for (int k = 0; k < 5; k++) {
        t2_wr_f32(t2_race_addr(T2RACE_SPLITS.off) + 4 * k, record_splits[k]);
        t2_set(c1, T2CAR_BEST_SPLITS, k, record_splits[k]);
    }
    const float splits[5] = {8.0f, 16.0f, 24.0f, 32.0f, 40.0f};
    // Car 1 is just before the line with its fifth slots filled: the
    // crossing's own fifth puts the player's lap time into slot 4 first.
    t2_set(c0, T2CAR_LAP_TIME, 40.0f);
    t2_set(c1, T2CAR_FIFTH, 4);
    t2_set(c1, T2CAR_HIGHEST_FIFTH, 4);
    t2_set(c1, T2CAR_PROGRESS, 7.5f);
    t2_set(c1, T2CAR_LAP_TIME, 40.5f);
    t2_set(c1, T2CAR_RACE_TIME, 40.5f);
    for (int k = 0; k < 5; k++) t2_set(c1, T2CAR_SPLITS, k, splits[k]);
    drive(1, 7.5, 8.3);
    EXPECT_EQ(i32(c1 + T2CAR_HIGHEST_LAP.off), 1);
    for (int k = 0; k < 5; k++) {
        EXPECT_FLOAT_EQ(f(c1 + T2CAR_BEST_SPLITS.off + 4 * k), splits[k]) << k;
        EXPECT_FLOAT_EQ(f(t2_race_addr(T2RACE_SPLITS.off) + 4 * k), splits[k]) << k;
    }
    EXPECT_EQ(t2_get_bits(c1, T2CAR_BEST_LAP), T2_EMPTY_TIME_BITS);
    EXPECT_EQ(t2_get_bits(T2_RACE_RECORD_ADDR, T2RACE_BEST_LAP), T2_EMPTY_TIME_BITS);
    EXPECT_FLOAT_EQ(f(T2_LAP_TIMER_ADDR), 4.0f);
    EXPECT_FLOAT_EQ(f(c1 + T2CAR_LAP_TIME.off), 0.0f);
}

TEST_F(LapTest, ReplayPlaybackKeepsRecordsButNotSplits) {
    race(2, T2MODE_SINGLE | T2MODE_PLAYBACK);
    t2_guest_put_string(T2_BEST_LAP_TEXT_ADDR + 1, "--:--:--", 9);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, 1);
    for (int k = 0; k < 5; k++) t2_set(c0, T2CAR_SPLITS, k, 5.0f * (k + 1));
    t2_set(c0, T2CAR_FIFTH, 4);
    t2_set(c0, T2CAR_HIGHEST_FIFTH, 4);
    t2_set(c0, T2CAR_PROGRESS, 7.5f);
    t2_set(c0, T2CAR_LAP_TIME, 25.0f);
    t2_set(c0, T2CAR_RACE_TIME, 25.0f);
    drive(0, 7.5, 8.3);
    EXPECT_EQ(t2_get(c0, T2CAR_FLAGS) & 3, 3);
    EXPECT_FLOAT_EQ(f(c0 + T2CAR_BEST_LAP.off), 25.0f);  // the car's own best
    EXPECT_EQ(t2_get_bits(T2_RACE_RECORD_ADDR, T2RACE_BEST_LAP), T2_EMPTY_TIME_BITS);
    EXPECT_EQ(t2_get_bits(T2_RACE_RECORD_ADDR, T2RACE_BEST_RACE), T2_EMPTY_TIME_BITS);
    EXPECT_EQ(text(T2_BEST_LAP_TEXT_ADDR + 1), "--:--:--");
    EXPECT_FLOAT_EQ(f(T2_BEST_LAP_TIMER_ADDR), 0.0f);
    EXPECT_FLOAT_EQ(f(t2_race_addr(T2RACE_SPLITS.off) + 4 * 4), 25.0f);  // slot 4 took the lap time at the line
    // A playback does not change the view to restore.
    EXPECT_EQ(i32(t2_race_addr(T2RACE_VIEW.off)), 0);
    EXPECT_EQ(i32(kCamera + T2CAM_MODE.off), T2CAM_MODE_TRACKSIDE);
}

TEST_F(LapTest, AttractRacesBookNothing) {
    race(2, T2MODE_ATTRACT);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, 1);
    t2_set(c1, T2CAR_LAP_TIME, 30.0f);
    drive(1, 0.0, 8.3);
    EXPECT_EQ(i32(c1 + T2CAR_LAP_COUNT.off), 1);
    EXPECT_EQ(i32(c1 + T2CAR_FIFTH.off), 0);  // fifths are not counted
    EXPECT_FLOAT_EQ(f(c1 + T2CAR_LAP_TIME.off), 0.0f);
    EXPECT_EQ(t2_get(c1, T2CAR_FLAGS), T2CAR_FLAG_SET_UP);
    EXPECT_FLOAT_EQ(f(T2_LAP_TIMER_ADDR), 0.0f);
}

TEST_F(LapTest, TwoPlayerFinishShotsOnTheirOwnCameras) {
    race(4, T2MODE_SPLIT);
    for (int i = 2; i < 4; i++) make_car(i, false);
    const GuestAddr mirror = 0x422000;
    t2_wr_u32(T2_SECOND_CAMERA_WORD, mirror);
    t2_set(mirror, T2CAM_MODE, T2CAM_MODE_MIRROR);
    t2_set(kCamera2, T2CAM_MODE, T2CAM_MODE_CHASE);
    for (int i = 0; i < 4; i++) {
        GuestAddr c = car(i);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, 1);
        t2_set(c, T2CAR_PLACE, i + 1);
        t2_set(c, T2CAR_PROGRESS, 7.5f);
        drive(i, 7.5, 8.3);
        EXPECT_EQ(t2_get(c, T2CAR_FLAGS) & 3, 3) << i;
    }
    EXPECT_EQ(i32(kCamera + T2CAM_MODE.off), T2CAM_MODE_TRACKSIDE);
    EXPECT_EQ(t2_get(kCamera, T2CAM_FLAGS), 43u);
    EXPECT_EQ(i32(kCamera2 + T2CAM_MODE.off), T2CAM_MODE_TRACKSIDE);
    EXPECT_EQ(t2_get(kCamera2, T2CAM_FLAGS), 43u);
    // Cars 2 and 3 have no camera of their own: the mirror keeps its mode,
    // and car 0's record (the word after the mirror's) is not taken for one.
    EXPECT_EQ(i32(mirror + T2CAM_MODE.off), T2CAM_MODE_MIRROR);
    EXPECT_EQ(t2_get(mirror, T2CAM_FLAGS), 0u);
    EXPECT_EQ(i32(t2_race_addr(T2RACE_VIEW.off)), 0);
}

TEST_F(LapTest, TheSearchForAnOddPlaceIsBounded) {
    // Distances are taken with the point value as the second coordinate,
    // and the walk keeps the parameters of its first window.  On a small
    // loop whose points hold the values 0 and 5000 in turn, a car 2500 high
    // near the loop's middle, starting from progress 1, finds every other
    // half segment nearer than its first middle one: the walk would go
    // round for ever.  It stops after 4 n + 4 steps (one note), and the car
    // is placed on its path.
    circle(8, 500);
    for (int i = 0; i < 8; i++) t2_set(node(i), T2NODE_VALUE, i % 2 ? 5000 : 0);
    t2_set(c0, T2CAR_PROGRESS, 1.0f);
    at(0, -25, -90, 2500);
    Printed p = printed([&] {
        progress(0);
        t2_set(c0, T2CAR_PROGRESS, 1.0f);
        progress(0);
    });
    EXPECT_EQ(p.err, "tarvok 2: car 0's place on its path was not found in 36 steps\n");
    const float progress_now = f(c0 + T2CAR_PROGRESS.off);
    EXPECT_TRUE(std::isfinite(progress_now));
    EXPECT_GT(progress_now, -3 * 8.0f);
    EXPECT_LT(progress_now, 3 * 8.0f);
    const int32_t node_now = i32(c0 + T2CAR_FOLLOWER.off + T2FOLLOW_NODE.off);
    EXPECT_GE(node_now, 0);
    EXPECT_LT(node_now, 8);
    EXPECT_EQ(t2_scratch_top(), T2_SCRATCH_BASE);
}

// --- Long races and long times ---

TEST_F(LapTest, TenLapFinishKeepsTheTouchCount) {
    // The finish of a 10-lap race is fifth 50, one past the image's table.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, 10);
    t2_wr_i32(T2_TOUCH_COUNT_ADDR, 7);
    t2_wr_i32(t2_at(T2_LEADER_TABLE_ADDR, 4, 49), 590);
    for (GuestAddr c : {c1, c0}) {
        t2_set(c, T2CAR_LAP_COUNT, 9);
        t2_set(c, T2CAR_HIGHEST_LAP, 9);
        t2_set(c, T2CAR_FIFTH, 49);
        t2_set(c, T2CAR_HIGHEST_FIFTH, 49);
        t2_set(c, T2CAR_PROGRESS, 79.7f);
    }
    t2_set(c1, T2CAR_RACE_TIME, 600.9f);
    drive(1, 79.7, 80.3);
    EXPECT_EQ(i32(c1 + T2CAR_HIGHEST_FIFTH.off), 50);
    EXPECT_EQ(t2r_leader_time(50), 600);
    EXPECT_EQ(i32(T2_TOUCH_COUNT_ADDR), 7);
    EXPECT_EQ(i32(t2_at(T2_LEADER_TABLE_ADDR, 4, 49)), 590);
    t2_set(c0, T2CAR_RACE_TIME, 602.5f);
    drive(0, 79.7, 80.3);
    EXPECT_EQ(text(T2_MESSAGE_TEXT_ADDR + 1), "+00:02:50");
    EXPECT_EQ(t2_get(c0, T2CAR_FLAGS) & 3, 3);
    EXPECT_EQ(i32(T2_TOUCH_COUNT_ADDR), 7);
}

TEST_F(LapTest, RacesBeyondTheKeptLeaderTimes) {
    // GV_LAPS allows any number of laps: fifths beyond those kept are not
    // recorded (one note), and show no gap.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, 1000);
    t2_wr_i32(T2_TOUCH_COUNT_ADDR, 3);
    for (GuestAddr c : {c1, c0}) {
        t2_set(c, T2CAR_LAP_COUNT, 249);
        t2_set(c, T2CAR_HIGHEST_LAP, 249);
        t2_set(c, T2CAR_FIFTH, 1249);
        t2_set(c, T2CAR_HIGHEST_FIFTH, 1249);
        t2_set(c, T2CAR_PROGRESS, 249 * 8 + 7.7f);
        t2_set(c, T2CAR_RACE_TIME, 9000.0f);
    }
    Printed p = printed([&] {
        drive(1, 249 * 8 + 7.7, 250 * 8 + 0.3);
        drive(0, 249 * 8 + 7.7, 250 * 8 + 0.3);
    });
    EXPECT_EQ(p.err, "tarvok 2: the leader's times are kept for 200 laps; later gaps are not shown\n");
    EXPECT_EQ(i32(c1 + T2CAR_HIGHEST_FIFTH.off), 1250);
    EXPECT_EQ(t2r_leader_time(1250), 0);
    EXPECT_EQ(i32(T2_TOUCH_COUNT_ADDR), 3);
    EXPECT_FLOAT_EQ(f(T2_MESSAGE_TIMER_ADDR), 0.0f);
    // Only the lap timer; the splits' own room is untouched beyond slot 4.
    EXPECT_EQ(i32(c0 + T2CAR_HIGHEST_LAP.off), 250);
}

TEST_F(LapTest, TimesOfAHundredMinutesKeepTheirFields) {
    // Only times below 3599.999 become records; a gap and a split can be
    // longer.  The byte after each text's room (the next field's colour
    // byte) stays.
    t2_wr_u8(T2_MESSAGE_TEXT_ADDR + 11, 0x5A);
    t2_wr_u8(T2_SPLIT_TEXTS_ADDR + T2_TIME_FIELD, 0x5A);
    t2_set(c1, T2CAR_RACE_TIME, 100.0f);
    drive(1, 0.0, 1.7);
    t2_set(c0, T2CAR_RACE_TIME, 6100.5f);
    t2_set(c0, T2CAR_LAP_TIME, 6100.5f);
    drive(0, 0.0, 1.7);
    EXPECT_EQ(text(T2_MESSAGE_TEXT_ADDR + 1), "+99:59:99");  // a gap of 6000.5 s
    EXPECT_EQ(text(T2_SPLIT_TEXTS_ADDR + 1), "99:59:99");
    EXPECT_EQ(t2_rd_u8(T2_MESSAGE_TEXT_ADDR + 11), 0x5A);
    EXPECT_EQ(t2_rd_u8(T2_SPLIT_TEXTS_ADDR + T2_TIME_FIELD), 0x5A);
    // Just under a hundred minutes the text is the time's own.
    make_car(0, true);
    t2_set(c0, T2CAR_PLACE, 2);
    t2_set(c0, T2CAR_RACE_TIME, 5990.25f);
    drive(0, 0.0, 1.7);
    EXPECT_EQ(text(T2_MESSAGE_TEXT_ADDR + 1), "+98:10:25");
}

// --- Free-run split differences ---

TEST_F(LapTest, FreeRunSplitDifferences) {
    race(1, T2MODE_FREE_RUN);
    t2_set(c0, T2CAR_PLACE, 1);
    const float record[5] = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f};
    for (int k = 0; k < 5; k++) t2_wr_f32(t2_race_addr(T2RACE_SPLITS.off) + 4 * k, record[k]);
    // The race step keeps the watched car's slot of its highest fifth at its
    // lap time; at the fifth the slot is compared with the record split.
    t2_set(c0, T2CAR_SPLITS, 0, 9.5f);
    t2_set(c0, T2CAR_LAP_TIME, 9.75f);
    drive(0, 0.0, 1.7);
    EXPECT_EQ(text(T2_SPLIT_DIFFS_ADDR + 1), "-00:00:50");
    EXPECT_EQ(text(T2_MESSAGE_TEXT_ADDR + 1), "-00:00:50");
    EXPECT_FLOAT_EQ(f(T2_MESSAGE_TIMER_ADDR), 4.0f);
    EXPECT_EQ(text(T2_SPLIT_DIFFS_ADDR + T2_TIME_FIELD + 1), " 00:20:00");
    EXPECT_FLOAT_EQ(f(c0 + T2CAR_SPLITS.off), 9.75f);
    EXPECT_EQ(text(T2_SPLIT_TEXTS_ADDR + 1), "00:09:75");
    // Slower than the record: "+".
    t2_set(c0, T2CAR_SPLITS, 1, 21.0f);
    drive(0, 1.7, 3.3);
    EXPECT_EQ(text(T2_SPLIT_DIFFS_ADDR + T2_TIME_FIELD + 1), "+00:01:00");
    // The fifth completed last (slot 4) primes no entry after it; a record
    // split that is empty gives no difference.
    t2_wr_f32_bits(t2_race_addr(T2RACE_SPLITS.off) + 4 * 2, T2_EMPTY_TIME_BITS);
    t2_wr_f32(T2_MESSAGE_TIMER_ADDR, 0.0f);
    drive(0, 3.3, 4.9);
    EXPECT_FLOAT_EQ(f(T2_MESSAGE_TIMER_ADDR), 0.0f);
}

}  // namespace
