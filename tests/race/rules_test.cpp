// The race rules: the clock, the time left and its checkpoint rule, laps and
// markers, the cones and slalom modes, the finish and the time-attack ghost.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../world/world_fixture.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "platform/env.h"
#include "race/car.h"
#include "race/props.h"
#include "race/replay.h"
#include "race/rules.h"
#include "world/spline.h"
#include "world/text.h"

namespace {

// Formats seconds with two decimals, so a test can rebuild the expected message from the exact
// float the rules hold.
std::string two_decimals(float t) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", (double)t);
    return b;
}

// Base for the rules tests. Each places markers and the car directly, sets the race state by hand
// and runs the rules one step at a time, so no car physics is involved.
struct RulesTest : WorldTest {
    void TearDown() override {
        // The switches live in the process environment and would outlast the test: a GV_LAPS left
        // set would change the lap count of a later race_start.
        for (const char *s : {"GV_MODELOG", "GV_LAPS", "GV_TIMER"}) env_unset(s);
        WorldTest::TearDown();
    }
    // Markers of radius 500 at the given places; marker 0 first.
    void markers(const std::vector<std::pair<float, float>> &at, const std::vector<int> &checkpoints = {}) {
        g_marks.marker_count = (int)at.size();
        for (size_t i = 0; i < at.size(); i++) {
            Marker &m = g_marks.marker[i];
            // Clears the whole slot first, because a test may call markers() twice and old flags
            // must not survive.
            m = Marker{};
            m.radius = 500;
            m.x = at[i].first;
            m.y = at[i].second;
            // Gives each marker its own slip (0.5, 0.6, 0.7 and so on), so a grip check shows
            // which marker it came from.
            m.slip = 0.5f + 0.1f * (float)i;
        }
        // Must follow the loop above, which wipes the flags.
        for (int c : checkpoints) g_marks.marker[c].flags = MRK_EXTRA_TIME;
    }
    // Drives the car to (x, y) and runs one step of the rules.
    void step_at(float x, float y) {
        g_cars.car.x = x;
        g_cars.car.y = y;
        race_rules_tick();
    }
    // Four markers on a square; the car goes round them.
    void square() { markers({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}, {2}); }
    // Visits the markers in the given order at two steps each, so a full lap of the square costs 8
    // steps. The midpoint is about 7071 from each corner, far beyond the radius of 500, and it is
    // just as far from both markers of the two-marker layouts.
    void lap(const std::vector<int> &order) {
        for (int m : order) {
            step_at(5000, 5000);  // out of every marker
            step_at(g_marks.marker[m].x, g_marks.marker[m].y);
        }
    }
};

}  // namespace

TEST_F(RulesTest, TheClockStartsTheRaceAtStep301) {
    int steps = 0;
    // The limit of 400 ends the loop if the clock never starts the race.
    while (!g_race_state.started && steps < 400) {
        race_clock_step();
        steps++;
    }
    EXPECT_EQ(steps, 301) << "0.02 summed in f32 gives 5.999995 after 300 steps";
}

TEST_F(RulesTest, TheFirstCrossingOfTheLineStartsTimingWithAFifthPlusTheBonus) {
    square();
    // Set by hand to skip the start clock that race_clock_step runs.
    g_race_state.started = 1;
    g_drv.cheat_bits = 4;  // no time passes, to see the rule alone
    step_at(0, 0);
    EXPECT_EQ(g_race_state.timing, 1);
    // The 15 s on the clock shrink to 3, then the bonus of 50 is added. The next line pins the
    // same result as a plain number.
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 15.0f / 5.0f + 50.0f);
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 53.0f);
    EXPECT_EQ(g_race_state.laps_done, 0) << "the first crossing is no lap";
    EXPECT_FLOAT_EQ(g_cars.car.grip_scale, 0.5f) << "the marker's slip";
}

TEST_F(RulesTest, BeforeTheStartMarkersAreTrackedButNothingCounts) {
    square();
    step_at(0, 0);
    EXPECT_EQ(g_race_state.timing, 0);
    // The clock is not stopped by a cheat bit here, yet the full 15 s remain: before the start
    // there is neither a countdown nor a bonus.
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 15.0f);
    step_at(10000, 0);
    EXPECT_EQ(g_race_state.current_marker, 1);
    EXPECT_EQ(g_race_state.markers_passed, 1);
}

TEST_F(RulesTest, ACheckpointPassedTwiceCountsOnceAndDividesEvenWithTheClockStopped) {
    square();
    g_race_state.started = 1;
    g_drv.cheat_bits = 4;
    step_at(0, 0);  // timing: 53
    lap({1});
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 53.0f) << "marker 1 is no checkpoint";
    for (int i = 0; i < 50; i++) step_at(5000, 5000);
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 53.0f) << "the clock is stopped";
    lap({2});
    // 53 / 5 + 50 = 60.6. The checkpoint rule works on the time left itself, so stopping the
    // countdown does not switch it off.
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 53.0f / 5.0f + 50.0f);
    lap({1, 2});
    // A second reward would have given 60.6 / 5 + 50 = 62.12.
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 53.0f / 5.0f + 50.0f) << "once per lap";
    // Two distinct markers, 1 and 2; the repeat visits add nothing.
    EXPECT_EQ(g_race_state.markers_passed, 2);
}

TEST_F(RulesTest, TheTimeLeftRunsOutAndStaysAtZero) {
    square();
    g_race_state.started = 1;
    // At 0.02 s a step this leaves 0.03, then 0.01, and the third step would go below zero, where
    // it is held at 0.
    g_race_rules.time_left = 0.05f;
    step_at(5000, 5000);
    step_at(5000, 5000);
    EXPECT_EQ(g_race_state.timed_out, 0);
    step_at(5000, 5000);
    EXPECT_EQ(g_race_state.timed_out, 1);
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 0.0f);
}

TEST_F(RulesTest, ALapNeedsEveryOtherMarkerAndPrintsItsTime) {
    square();
    g_race_state.started = 1;
    step_at(0, 0);
    lap({1});
    // Returning to the line puts the car at marker 0 again, but the lap is refused and nothing is
    // printed.
    Printed none = printed([&] { lap({0}); });  // back from marker 1
    EXPECT_EQ(g_race_state.laps_done, 0) << "markers 2 and 3 were not passed";
    EXPECT_EQ(g_race_state.current_marker, 0);
    EXPECT_EQ(none.out, "");
    lap({1, 2, 3});
    Printed one = printed([&] { lap({0}); });
    EXPECT_EQ(g_race_state.laps_done, 1);
    // rfind from position 0 is a prefix test; the time after it depends on the steps driven.
    ASSERT_EQ(one.out.rfind("lap 1: ", 0), 0u) << one.out;
    EXPECT_GT(g_race_state.best_lap, 0.0f);
    EXPECT_FLOAT_EQ(g_race_state.best_lap, g_race_state.last_lap);
    // Completing a lap clears the per-lap records, so the next lap must collect its markers
    // afresh.
    EXPECT_EQ(g_race_state.markers_passed, 0);
    EXPECT_FLOAT_EQ(g_race_state.lap_time, 0.0f);
    for (int m = 0; m < RACE_MARKERS_MAX; m++) EXPECT_EQ(g_race_state.passed[m], 0);
}

TEST_F(RulesTest, MarkerZerosNeighbourBeforeItIsTheLast) {
    square();
    // From marker 0 the neighbour behind wraps round to the last one, here 3.
    step_at(0, 10000);
    EXPECT_EQ(g_race_state.current_marker, 3);
    step_at(0, 0);
    EXPECT_EQ(g_race_state.current_marker, 0);
    step_at(10000, 0);
    EXPECT_EQ(g_race_state.current_marker, 1);
    step_at(0, 10000);
    EXPECT_EQ(g_race_state.current_marker, 1) << "two markers away is not tested";
    // 70 modulo 4 is 2, the marker the car is then put on.
    g_race_state.current_marker = 70;  // out of range: taken modulo the count
    step_at(10000, 10000);
    EXPECT_EQ(g_race_state.current_marker, 2);
}

TEST_F(RulesTest, AFinishedThreeLapRaceLeavesItsResult) {
    square();
    g_race_state.started = 1;
    // Slow enough that any lap here beats it, so it must end up equal to the best lap.
    g_race_state.lap_to_beat = 1000.0f;
    step_at(0, 0);
    for (int l = 0; l < 3; l++) {
        // The growing wait makes the laps 108, 158 and 208 steps long, so the best and the last
        // lap differ.
        for (int i = 0; i < 100 + 50 * l; i++) step_at(5000, 5000);
        lap({1, 2, 3, 0});
    }
    const RaceState &r = g_race_state;
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(r.laps_done, 3);
    EXPECT_EQ(r.result_pending, 1);
    EXPECT_EQ(r.result_laps, 3);
    EXPECT_FLOAT_EQ(r.result_time, r.total_time);
    EXPECT_FLOAT_EQ(r.result_best_lap, r.best_lap);
    EXPECT_LT(r.best_lap, r.last_lap) << "the first lap was the quickest";
    EXPECT_FLOAT_EQ(r.lap_to_beat, r.best_lap);
    // A copy is needed: r refers to the live state, and comparing it with itself after more steps
    // would prove nothing.
    float total = r.total_time;
    for (int i = 0; i < 10; i++) step_at(5000, 5000);
    EXPECT_FLOAT_EQ(r.total_time, total) << "the clock stops at the finish";
    // The progress orders the cars: lap x 100 + marker + fraction.
    EXPECT_GE(r.progress, 300.0f);
}

TEST_F(RulesTest, ProgressIsLapMarkerAndTwentyUnitSteps) {
    markers({{0, 0}, {1000, 0}, {1000, 1000}});
    EXPECT_FLOAT_EQ(race_progress(0, 2, 500, 0), 200.5f);
    // 519 / 20 is cut to 25 steps, and the segment of 1000 has 50.
    EXPECT_FLOAT_EQ(race_progress(0, 0, 519, 0), 25.0f / 50.0f) << "whole steps of 20";
    // The diagonal back to marker 0 is about 1414 long, which is 70 whole steps. The car is 500
    // from marker 2, so 25 steps: the distance is measured straight from the marker, not projected
    // onto the segment.
    EXPECT_FLOAT_EQ(race_progress(2, 1, 1000, 500), 100.0f + 2.0f + 25.0f / 70.0f) << "the last leads to marker 0";
    markers({{0, 0}, {10, 0}});
    EXPECT_FLOAT_EQ(race_progress(0, 1, 5, 0), 100.0f) << "a segment under 20 has no fraction";
    // With no markers the result is 0, even on lap 3.
    g_marks.marker_count = 0;
    EXPECT_FLOAT_EQ(race_progress(0, 3, 5, 0), 0.0f);
}

TEST_F(RulesTest, TwoConesInOneStepGiveOneSecond) {
    markers({{0, 0}, {10000, 0}});
    g_drv.race_mode = RACE_MODE_CONES;
    g_drv.cheat_bits = 4;
    g_race_state.started = 1;
    g_props.count = 6;
    env_set("GV_MODELOG", "1");
    // The rules compare this count with cones_seen, so two falling between steps show up as one
    // change.
    g_props.knocked = 2;
    Printed p = printed([&] { step_at(5000, 5000); });
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 16.0f);
    EXPECT_EQ(p.out, "prop 2 of 6 down: +1 s, 16.0 left\n");
    step_at(5000, 5000);
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 16.0f) << "nothing new fell";
    g_props.knocked = 3;
    step_at(5000, 5000);
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 17.0f);
    // A count below the 3 already seen still earns a second, and cones_seen follows it down to 1.
    g_props.knocked = 1;  // a restart put them back and one fell
    step_at(5000, 5000);
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 18.0f);
    EXPECT_EQ(g_race_state.cones_seen, 1);
}

TEST_F(RulesTest, ConesUseTheirOwnBonusAndAllDownIsASuccess) {
    markers({{0, 0}, {10000, 0}});
    g_drv.race_mode = RACE_MODE_CONES;
    g_race_rules.laps = 1;
    g_track_data.cones_bonus = 20.0f;
    g_drv.cheat_bits = 4;
    g_race_state.started = 1;
    step_at(0, 0);
    // The track's cones bonus takes the place of the usual 50, giving 23.
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 15.0f / 5.0f + 20.0f);
    g_props.count = 2;
    g_props.knocked = 2;
    // With two markers, passing marker 1 is enough for a lap, and one lap ends this race.
    lap({1, 0});
    EXPECT_EQ(g_race_state.finished, 1);
    EXPECT_EQ(g_race_state.mode_success, 1);
    EXPECT_EQ(g_race_state.result_pending, 0) << "only a race with opponents has a result";
}

TEST_F(RulesTest, ASlalomGateIsRewardedOnceWithItsOwnBonus) {
    markers({{0, 0}, {10000, 0}});
    g_drv.race_mode = RACE_MODE_SLALOM;
    g_drv.cheat_bits = 4;
    g_race_state.started = 1;
    g_marks.gate_count = 2;
    // The values are radius, x, y, seconds gained and the passed mark.
    g_marks.gate[0] = SlalomGate{300, 3000, 0, 4, 0};
    g_marks.gate[1] = SlalomGate{300, 6000, 0, 7, 0};
    env_set("GV_MODELOG", "1");
    Printed p = printed([&] { step_at(3000, 100); });
    EXPECT_EQ(p.out, "gate 1 of 2: +4 s, 19.0 left\n");
    step_at(3000, 0);
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 19.0f) << "once";
    // 299 from the centre is just inside the radius of 300; the gate's own 7 s make 26.
    step_at(6000, 299);
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 26.0f);
    step_at(3250, 250);  // outside the circle, inside the square
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 26.0f);
    EXPECT_EQ(g_race_rules.gates_passed, 2);
    g_race_rules.laps = 1;
    step_at(0, 0);
    lap({1, 0});
    EXPECT_EQ(g_race_state.mode_success, 1);
}

TEST_F(RulesTest, TheStartResetsTheRaceAndTakesTheSwitches) {
    // Leaves traces of an earlier race for race_start to clear.
    g_race_state.finished = 1;
    g_race_state.best_lap = 30.0f;
    g_race_state.passed[3] = 1;
    g_marks.gate_count = 1;
    g_marks.gate[0].passed = 1;
    g_race_loop.race_clock = 40.0f;
    env_set("GV_LAPS", "5");
    env_set("GV_TIMER", "99.5");
    race_start(nullptr);
    EXPECT_EQ(g_race_rules.laps, 5);
    EXPECT_FLOAT_EQ(g_race_rules.time_left, 99.5f);
    EXPECT_EQ(g_race_state.finished, 0);
    EXPECT_FLOAT_EQ(g_race_state.best_lap, 0.0f);
    EXPECT_EQ(g_race_state.passed[3], 0);
    EXPECT_EQ(g_marks.gate[0].passed, 0);
    EXPECT_FLOAT_EQ(g_race_loop.race_clock, 0.0f);
    // GV_LAPS is still 5, so this shows that the mode overrides the switch.
    g_drv.race_mode = RACE_MODE_SLALOM;
    race_start(nullptr);
    EXPECT_EQ(g_race_rules.laps, 1) << "every mode but the race has one lap";
}

// A time attack finished with a ghost buffer of two samples.
struct GhostTest : RulesTest {
    // The fixture owns the storage and g_ghost only borrows the pointers, so the vectors must not
    // be resized after SetUp.
    std::vector<GhostSample> samples[2];
    void SetUp() override {
        RulesTest::SetUp();
        for (auto &s : samples) s.assign(GHOST_SAMPLES_MAX, GhostSample{});
        g_ghost.buffer[0].samples = samples[0].data();
        g_ghost.buffer[1].samples = samples[1].data();
        g_drv.race_mode = RACE_MODE_ATTACK;
        g_drv.track = 1;
        markers({{0, 0}, {10000, 0}});
        // Must come before the samples are filled in, since a start empties the buffer it records
        // into. It also sets the single lap that finish() drives.
        race_start(nullptr);
        GhostBuffer &b = g_ghost.buffer[0];
        // Mixed signs, fractions and large values make a swapped or wrongly converted field show
        // up in the file's words.
        b.samples[0] = GhostSample{100, -5, 200, 0.5f, 1.0f, -0.25f, 8192, 0x8000, 1.5f, 6.0f};
        b.samples[1] = GhostSample{-3, 7, 9, 0, 2.0f, 0, 0, 0, 2.5f, 6.02f};
        b.count = 2;
        b.car_row = 3;
    }
    // Runs only the rules, which record no samples, so the buffer keeps its two.
    void finish() {
        g_race_state.started = 1;
        step_at(0, 0);
        for (int i = 0; i < 10; i++) step_at(5000, 5000);
        lap({1, 0});
    }
};

TEST_F(GhostTest, AFinishedTimeAttackWritesTheGhostFile) {
    Printed p = printed([&] { finish(); });
    ASSERT_EQ(g_race_state.finished, 1);
    float t = g_race_state.total_time;
    EXPECT_NE(p.out.find("time attack: " + two_decimals(t) + " s saved to REPLAYS/MAP1.ATK\n"),
              std::string::npos)
        << p.out;
    EXPECT_EQ(g_race_state.ghost_saved, 1);
    EXPECT_EQ(g_ghost.have_ghost, 1);
    EXPECT_EQ(g_ghost.swap_request, 1);
    // The message names the file as the game knows it, while the bytes go to the ghost folder
    // under the home directory.
    Bytes b = read_bytes(tmp / "home/gravlin.ghosts/MAP1.ATK");
    // Nine header words and ten words per sample, written for the two used samples and not for the
    // whole buffer.
    ASSERT_EQ(b.size(), 36u + 2u * 40u);
    // Builds each word from its bytes, lowest first, so the check fixes the file's byte order
    // whatever the host's is.
    auto word = [&](size_t i) {
        return (uint32_t)b[4 * i] | (uint32_t)b[4 * i + 1] << 8 | (uint32_t)b[4 * i + 2] << 16 |
               (uint32_t)b[4 * i + 3] << 24;
    };
    auto fbits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    const uint32_t head[9] = {30000, 2, 2, 1, 0, 0, 3, fbits(t), 0};
    for (size_t i = 0; i < 9; i++) EXPECT_EQ(word(i), head[i]) << "header word " << i;
    const uint32_t first[10] = {100,       (uint32_t)-5, 200,    fbits(0.5f), fbits(1.0f),
                                fbits(-0.25f), 8192,     0x8000, fbits(1.5f), fbits(6.0f)};
    for (size_t i = 0; i < 10; i++) EXPECT_EQ(word(9 + i), first[i]) << "sample 0 word " << i;
    // Sample 1 starts at word 9 + 10 = 19 and ends at word 28, the last in the file.
    EXPECT_EQ(word(19), (uint32_t)-3);
    EXPECT_EQ(word(28), fbits(6.02f));

    // The next start records into the other buffer, from its beginning.
    race_start(nullptr);
    EXPECT_EQ(g_ghost.recording, 1);
    EXPECT_EQ(g_ghost.buffer[1].count, 0);
    // The start uses up the request, which the finish had set.
    EXPECT_EQ(g_ghost.swap_request, 0);
}

TEST_F(GhostTest, ASlowerRaceKeepsTheGhostAndWritesNothing) {
    g_ghost.have_ghost = 1;
    // Buffer 0 is recording, so buffer 1 holds the ghost to beat; its 0.05 s is less than finish()
    // can reach in its steps.
    g_ghost.buffer[1].time = 0.05f;
    Printed p = printed([&] { finish(); });
    EXPECT_EQ(g_race_state.ghost_saved, 0);
    EXPECT_EQ(p.out.find("time attack:"), std::string::npos);
    EXPECT_FALSE(file_exists(tmp / "home/gravlin.ghosts/MAP1.ATK"));
}

TEST_F(GhostTest, AnUnwritableGhostIsNotReportedAsSaved) {
    // A plain file in the folder's place makes creating the ghost file fail.
    write_text(tmp / "home/gravlin.ghosts", "a file where the folder should be");
    Printed p = printed([&] { finish(); });
    EXPECT_EQ(g_race_state.ghost_saved, 0);
    EXPECT_EQ(p.out.find("saved"), std::string::npos);
    EXPECT_EQ(p.err, "gravlin: cannot write " + (tmp / "home/gravlin.ghosts/MAP1.ATK") + " (not a directory)\n");
    EXPECT_EQ(g_ghost.have_ghost, 1) << "the recording still plays back in this run";
}
