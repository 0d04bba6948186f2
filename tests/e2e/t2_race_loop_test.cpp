// The sequel race through the real binary's frame loop on the generated
// folder: the ticks each frame runs come from the frame clock (here the
// drive demo's fixed 0.02 s a frame, so that the runs are repeatable and
// faster than real time), the robot drives the player's car to the finish,
// the end screen enters the records file, and the replay made at the end
// screen plays in the next run of the track, repeating the race.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mk_t2records.h"
#include "sequel/runtime/guest_map.h"
#include "t2_race_folder_fixture.h"
#include "t2_record_rows.h"
#include "test_util.h"

namespace {

// A GV_T2LOG tick line: "f N touch T view V shot S cam X H Z | cars".
struct TickLine {
    int tick = -1, view = -1;
    std::string cars;  // from the first " | " on: each car's x, z and speed
};
bool parse_tick(const std::string &line, TickLine *out) {
    int tick, touch, view;
    if (std::sscanf(line.c_str(), "f %d touch %d view %d", &tick, &touch, &view) != 3) return false;
    const size_t bar = line.find(" | ");
    if (bar == std::string::npos) return false;
    *out = TickLine{tick, view, line.substr(bar)};
    return true;
}

// The tick lines of each run of the process, a run ending at "t2: replay".
std::vector<std::vector<TickLine>> ticks_by_run(const std::string &out) {
    std::vector<std::vector<TickLine>> runs(1);
    for (const std::string &line : lines_of(out)) {
        TickLine t;
        if (line == "t2: replay") runs.emplace_back();
        else if (parse_tick(line, &t)) runs.back().push_back(t);
    }
    return runs;
}

struct T2RaceLoopTest : T2RaceFolderTest {
    // A race on the command line, as a person starts one, with the window
    // under SDL's dummy driver; GV_DRIVE_DEMO gives every frame 0.02 s and
    // ends each run at that frame.
    RunResult race(std::map<std::string, std::string> env) {
        env["GV_T2LOG"] = "1";
        return race_run(std::move(env));
    }
};

TEST_F(T2RaceLoopTest, EachFrameRunsTheTicksItsClockOwes) {
    // 101 frames of 0.02 s (frame 100 is the last, not presented): 2.02 s.
    struct Case {
        const char *rate;
        int ticks;
    };
    const Case cases[] = {{nullptr, 35}, {"50", 101}, {"5", 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate ? c.rate : "17.7");
        std::map<std::string, std::string> env = {{"GV_DRIVE_DEMO", "100"}, {"GV_T2CARS", "1"}};
        if (c.rate) env["GV_T2HZ"] = c.rate;
        RunResult r = race(env);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<TickLine> ticks = ticks_by_run(r.out)[0];
        // The accumulator sums floats: a tick may come a frame late.
        EXPECT_NEAR((double)ticks.size(), c.ticks, 1.0);
        for (size_t i = 0; i < ticks.size(); i++) ASSERT_EQ(ticks[i].tick, (int)i);
        EXPECT_EQ(read_ppm(cwd + "/demo.ppm").width, 320) << "the last frame's picture";
    }
}

TEST_F(T2RaceLoopTest, TheRobotFinishesTheRecordsAreKeptAndTheEndScreensReplayPlays) {
    // One car, one lap: the robot's lap ends at about tick 700 (the tick of
    // the lap line printed below).  The end screen's records page comes 4 s
    // after the finish (about 71 ticks); at tick 830 the replay test takes
    // the end screen's replay, as its first row does, and restarts the
    // track: the next run plays it back.  Each run ends at its frame 2600
    // at the latest: the race's run restarts before (830 ticks are about
    // 2345 frames), the playback's 829 frames end before it.
    RunResult r = race({{"GV_LAPS", "1"},
                        {"GV_T2CARS", "1"},
                        {"GV_T2ROBOT", "100000"},
                        {"GV_DRIVE_DEMO", "2600"},
                        {"GV_T2REPLAYTEST", "830"},
                        {"GV_T2REPLAYFILE", "1"},
                        {"GV_T2REPLAYLOG", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("tarvok 2: the race did not start"), std::string::npos) << r.err;

    // The race's run: the lap, then the end screen's records page writes the
    // records and keeps the replay with the player's row.
    const size_t replay_at = r.out.find("t2: replay\n");
    ASSERT_NE(replay_at, std::string::npos) << r.out;
    const std::string first = r.out.substr(0, replay_at), second = r.out.substr(replay_at);
    int lap_tick = 0;
    const size_t lap = first.find("t2: the player's car has done a lap at frame ");
    ASSERT_NE(lap, std::string::npos) << first;
    ASSERT_EQ(std::sscanf(first.c_str() + lap, "t2: the player's car has done a lap at frame %d", &lap_tick), 1);
    EXPECT_GT(lap_tick, 200);
    EXPECT_LT(lap_tick + 71, 830) << "the records page came before the replay test";
    EXPECT_NE(first.find("replay: kept as "), std::string::npos) << first;
    EXPECT_NE(first.find("replay: T2REPLAYS/TEMP.RPL read, 829 frames"), std::string::npos) << first;

    const Bytes records = read_bytes(home + "/gravlin.t2records");
    ASSERT_EQ(records.size(), 8u + MK_T2_RECORDS_BLOCK);
    EXPECT_EQ(std::string(records.begin(), records.begin() + 8), std::string("GV2REC1\0", 8));
    // The player's race time, by car 1 of team 0, first in its table, with
    // the replay kept for it.  (No best lap: the lap was booked while the
    // robot's path follower had the car, and a lap of a car without its
    // controls sets none.)
    const std::vector<TimedRow> rows = timed_rows(records);
    ASSERT_EQ(rows.size(), 1u);
    const TimedRow &row = rows[0];
    EXPECT_LT((uint32_t)row.table * T2_RECORDS_TABLE_SIZE, T2_RECORDS_BEST_LAPS) << "a race's table, not a lap's";
    EXPECT_EQ(row.row, 0);
    EXPECT_EQ(row.initials, "JRV");
    EXPECT_EQ(row.team, 0);
    EXPECT_EQ(row.car, 1);
    EXPECT_GT(row.time, 10.0f);
    EXPECT_LT(row.time, (float)lap_tick / 17.7f) << "the race clock starts after the countdown";
    EXPECT_NE(row.replay, 0) << "the row keeps its replay";
    EXPECT_TRUE(file_exists(home + "/gravlin.t2replays/TEMP.RPL"));

    // The next run plays the replay: the replay's trackside cameras from
    // its first tick, the cars where they were in the race tick by tick, and
    // no second replay test (not during a playback).
    const std::vector<std::vector<TickLine>> runs = ticks_by_run(r.out);
    ASSERT_EQ(runs.size(), 2u);
    const std::vector<TickLine> &raced = runs[0], &played = runs[1];
    ASSERT_EQ(raced.size(), 829u) << "the 830th tick does not run";
    ASSERT_GE(played.size(), 829u);
    EXPECT_NE(raced[0].view, 1) << "the race starts behind the car";
    for (size_t i = 0; i < raced.size(); i++) {
        ASSERT_EQ(played[i].tick, (int)i);
        ASSERT_EQ(played[i].view, 1) << "tick " << i;
        ASSERT_EQ(played[i].cars, raced[i].cars) << "tick " << i;
    }
    EXPECT_EQ(second.find("t2: replay\n", 1), std::string::npos);
    EXPECT_NE(second.find("t2: the player's car has done a lap at frame "), std::string::npos);
    // The playback's run ends at its last frame, and with it the program
    // (a race from the command line), leaving that frame's picture.
    EXPECT_NEAR((double)played.size(), 2601 * 0.02 * 17.7, 1.0);
    EXPECT_EQ(read_ppm(cwd + "/demo.ppm").width, 320);
}

// A replay test whose recording the next run would not play back (too few
// frames, or a mode that keeps no replay) would restart the track at the
// same tick run after run: it ends instead, and the race goes on.
TEST_F(T2RaceLoopTest, AReplayTestTooShortToPlayBackEnds) {
    struct Case {
        const char *ticks, *mode;
        int frames;
    } cases[] = {{"1", nullptr, 0}, {"2", nullptr, 1}, {"10", "4", 0}};  // mode 4: a time attack
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.ticks) + (c.mode ? " in mode " + std::string(c.mode) : ""));
        std::map<std::string, std::string> env = {
            {"GV_DRIVE_DEMO", "100"}, {"GV_T2CARS", "1"}, {"GV_T2REPLAYTEST", c.ticks}};
        if (c.mode) env["GV_T2MODE"] = c.mode;
        RunResult r = race(env);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string note = "tarvok 2: GV_T2REPLAYTEST=" + std::string(c.ticks) + ": the race keeps " +
                                 std::to_string(c.frames) +
                                 " replay frames for the next run, fewer than the 2 a playback needs; the test ends\n";
        EXPECT_NE(r.err.find(note), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(note), r.err.rfind(note)) << "once";
        EXPECT_EQ(r.out.find("t2: replay\n"), std::string::npos) << r.out;
        // One run, its race going on past the test's tick to the demo's end.
        const std::vector<std::vector<TickLine>> runs = ticks_by_run(r.out);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_NEAR((double)runs[0].size(), 35, 1.0);
    }
}

}  // namespace

namespace {

// The lines of `text` that begin with `prefix`.
int lines_beginning(const std::string &text, const std::string &prefix) {
    int n = 0;
    for (const std::string &line : lines_of(text)) n += line.rfind(prefix, 0) == 0;
    return n;
}

}  // namespace

// A sequel race says its own keys at its start, not the first game's: one
// M, the mirror; P a pause; ESC its panel; the driving keys by their names.
TEST_F(T2RaceLoopTest, ItsStartSaysTheSequelsOwnKeys) {
    RunResult r = race_run({{"GV_DRIVE_DEMO", "5"}, {"GV_T2CARS", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nTARVOK 2 CONTROLS\n  Up / Down   accelerate / brake      Left / Right  steer\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("\nCONTROLS\n"), std::string::npos) << "the first game's keys\n" << r.out;
    EXPECT_EQ(r.out.find("radar zoom"), std::string::npos) << r.out;
    EXPECT_EQ(lines_beginning(r.out, "  M "), 1) << r.out;
    EXPECT_NE(r.out.find("  M (or R)        the mirror              P   pause\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  ESC             the pause panel"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ESC skips to its end\n"), std::string::npos) << r.out;
}
