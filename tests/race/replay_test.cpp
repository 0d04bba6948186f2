// Replays: the header a file must have, the file a record race saves and its number;
// ghosts: the file read back from the rules' writer, damaged files, and the
// playback (smoothing, the position rule, hiding, starting over).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../world/world_fixture.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "game/race_load.h"
#include "platform/env.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/opponents.h"
#include "race/records.h"
#include "race/replay.h"
#include "race/rules.h"

namespace {

// Appends v lowest byte first, whatever the byte order of the machine, so the expected files are
// built independently of the code under test: 60000 (0xEA60) becomes 60 EA 00 00.
void le32(Bytes &b, uint32_t v) {
    for (int k = 0; k < 4; k++) b.push_back((uint8_t)(v >> (8 * k)));
}
// The bit pattern, not the value, goes into a file. Copying it with memcpy keeps the comparison
// exact and avoids reading a float through an integer pointer.
uint32_t fbits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
// Drops the last n bytes. An n above the size is lowered to it, since erase must not start before
// the beginning. b is a copy, so the caller's bytes stay whole.
Bytes cut(Bytes b, size_t n) {
    if (n > b.size()) n = b.size();
    b.erase(b.end() - (std::ptrdiff_t)n, b.end());
    return b;
}
// Builds 36 bytes: a magic of 8, then seven 32-bit values in the order track, reversed, car, laps,
// difficulty, cheat bits, step count. The track therefore starts at byte 8 and the count at byte
// 32.
Bytes replay_header(int32_t track, int32_t steps, const char *magic = "GVRPL01") {
    Bytes b(8, 0);
    // A seven-letter magic leaves the eighth byte at the zero it was filled with, and a longer one
    // is cut at 8 so that it cannot run into the track.
    std::memcpy(b.data(), magic, std::strlen(magic) < 8 ? std::strlen(magic) : 8);
    for (int32_t v : {track, 1, 2, 3, 2, 48, steps}) le32(b, (uint32_t)v);
    return b;
}

// Whether the race would play the replay file `name` (with a table of the
// most cars); `why` gets the refusal's words.
int accepted(const char *name, ReplayHeader *h, std::string *why = nullptr) {
    // Static, so the largest step table is allocated once and shared by all calls. Steps of an
    // earlier file can remain in it, so judge a call by its result and header.
    static std::vector<ReplayStep> steps(REP_STEPS_MAX);
    char text[160];
    const int ok = rep_accept_file(name, CAR_TABLE_MAX, h, steps.data(), text, sizeof text);
    if (why) *why = text;
    return ok;
}

struct ReplayTest : WorldTest {
    // The environment belongs to the whole process, so a variable left set here would change the
    // tests that run afterwards.
    void TearDown() override {
        for (const char *s : {"GV_DIFF", "GV_GHOST", "GV_MODELOG"}) env_unset(s);
        WorldTest::TearDown();
    }
};

TEST_F(ReplayTest, OnlyAValidHeaderIsTakenForAReplay) {
    // A valid header is followed by its count of steps (zero steps are
    // sound), so that what is refused is the header alone.
    auto whole = [](Bytes b) {
        // Reads the step count back from bytes 32 to 35. The top byte is made unsigned before the
        // shift so that it cannot overflow a signed int.
        const int32_t count = (int32_t)(b[32] | b[33] << 8 | b[34] << 16 | (uint32_t)b[35] << 24);
        // The count must not be negative here, because the cast to size_t would turn it into a
        // huge size. The cases with a bad count therefore use the bare header.
        b.resize(b.size() + (size_t)count * REP_STEP_SIZE, 0);
        return b;
    };
    // The cases stand on both sides of the limits: tracks 1 and 6 pass while 0 and 7 fail, and 1
    // and 60000 steps pass while 0 and 60001 fail. Cutting one byte from the 36-byte header gives
    // the 35-byte case.
    struct Case {
        const char *what;
        Bytes bytes;
        int ok;
    } cases[] = {
        {"one step", whole(replay_header(1, 1)), 1},
        {"the most steps", whole(replay_header(6, 60000)), 1},
        {"no steps", replay_header(1, 0), 0},
        {"60001 steps", replay_header(1, 60001), 0},
        {"negative steps", replay_header(1, -1), 0},
        {"track 7", replay_header(7, 10), 0},
        {"track 0", replay_header(0, 10), 0},
        {"another magic", replay_header(1, 10, "GVRPL02"), 0},
        {"cut to 35 bytes", cut(replay_header(1, 10), 1), 0},
        {"empty", Bytes(), 0},
        {"foreign text", mk_bytes("this is not a replay file at all, but long enough"), 0},
    };
    for (const Case &c : cases) {
        std::string path = put("r.rpl", c.bytes);
        ReplayHeader h{};
        std::string why;
        EXPECT_EQ(accepted(path.c_str(), &h, &why), c.ok) << c.what;
        if (!c.ok) {
            // Every refusal of a file that could be opened has the same words, whether its size,
            // magic, track or count is wrong.
            EXPECT_EQ(why, "is not a replay") << c.what;
        }
    }
    ReplayHeader h{};
    std::string why;
    // Both the track and the count are out of range, yet the fields are filled in. A caller must
    // go by the result, not by whether the header looks filled.
    EXPECT_EQ(accepted(put("r.rpl", replay_header(7, 60001)).c_str(), &h), 0);
    EXPECT_EQ(h.track, 7) << "the header is read whatever the result";
    EXPECT_EQ(h.step_count, 60001);
    EXPECT_EQ(h.cheat_bits, 48);
    EXPECT_EQ(accepted((tmp / "missing.rpl").c_str(), &h, &why), 0);
    EXPECT_EQ(why, "cannot be opened");
}

// A replay of three steps as a record race leaves it.
struct SavedReplayTest : ReplayTest {
    void SetUp() override {
        ReplayTest::SetUp();
        // The steps live in a buffer shared with the saving code, so it has to be obtained before
        // anything is stored through it.
        ReplayStep *s = rep_buffer();
        ASSERT_NE(s, nullptr);
        s[0] = ReplayStep{{1.0f, 0.0f, -0.5f, 1}, 10.5f, -20.25f, 0};
        s[1] = ReplayStep{{0.5f, 0.25f, 0.75f, 0}, 11.0f, -21.0f, REP_STEP_PUT_BACK | (int)CAR_STEER_ANALOG};
        s[2] = ReplayStep{{0.0f, 1.0f, 0.0f, -1}, 12.0f, -22.0f, CAR_BRAKE_ANALOG};
        g_replay.count = 3;
        // These settings are not passed to rep_save_replay; it collects them from the globals and
        // GV_DIFF, and they come out as header fields.
        g_race_load.reversed = 1;
        g_cars.selected = 4;
        g_race_rules.laps = 3;
        g_drv.cheat_bits = 16;
        env_set("GV_DIFF", "3");
    }
};

// The expected file is 120 bytes: a header of 36 and three steps of 28, each step being seven
// 32-bit values. A changed order or size of fields would make older files unreadable.
TEST_F(SavedReplayTest, TheFileHoldsTheHeaderAndTheStepsFieldByField) {
    ASSERT_EQ(rep_save_replay(2, 3), 1);
    Bytes b = read_bytes(tmp / "home/gravlin.replays/replay23.rpl");
    Bytes want = {'G', 'V', 'R', 'P', 'L', '0', '1', 0};
    for (int32_t v : {2, 1, 4, 3, 3, 16, 3}) le32(want, (uint32_t)v);
    for (int i = 0; i < 3; i++) {
        // The fields are written out one by one instead of copying the struct, so the file's
        // layout is checked apart from the layout in memory.
        const ReplayStep &s = g_replay.steps[i];
        for (uint32_t v : {fbits(s.controls.throttle), fbits(s.controls.brake), fbits(s.controls.steer),
                           (uint32_t)s.controls.gear_step, fbits(s.x), fbits(s.y), (uint32_t)s.flags})
            le32(want, v);
    }
    EXPECT_EQ(b, want);
    ReplayHeader h{};
    EXPECT_EQ(accepted("gravlin.replays/replay23.rpl", &h), 1);
    EXPECT_EQ(h.difficulty, 3);

    // h still holds difficulty 3 from the first file, so reading 1 below shows that the second
    // file really was read and carries the default.
    env_unset("GV_DIFF");
    ASSERT_EQ(rep_save_replay(2, 4), 1);
    EXPECT_EQ(accepted("gravlin.replays/replay24.rpl", &h), 1);
    EXPECT_EQ(h.difficulty, 1) << "without GV_DIFF the difficulty is 1";
}

TEST_F(SavedReplayTest, ARecordRaceTakesTheSmallestFreeNumber) {
    rec_defaults(&g_records);
    // Tables count tracks from 0, so track 2 is entry 1, while the file name uses the track number
    // itself: track 2 with number 3 is replay23.
    RecordsTable &t = g_records.tracks[1];
    // Zero means an entry without a replay. With 1, 2 and 4 in use the smallest free number is 3;
    // taking the highest plus one would give 5.
    const int32_t taken[REC_ENTRIES] = {1, 2, 0, 4, 0};
    std::memcpy(t.replay, taken, sizeof taken);
    ASSERT_EQ(rec_save(), 1);
    g_race_state.result_pending = 1;
    g_race_state.result_laps = 3;
    g_race_state.result_time = 100.0f;
    g_race_state.result_best_lap = 33.0f;
    rec_after_race(2);
    EXPECT_EQ(g_records.tracks[1].replay[0], 3);
    ReplayHeader h{};
    EXPECT_EQ(accepted("gravlin.replays/replay23.rpl", &h), 1);
    EXPECT_EQ(h.step_count, 3);
}

TEST_F(SavedReplayTest, AReplayThatCannotBeWrittenLeavesNoFileAndNoNumber) {
    // A plain file under the folder's name makes the folder impossible to create, so the save
    // fails on any system without changing permissions.
    write_text(tmp / "home/gravlin.replays", "a file where the folder should be");
    g_race_state.result_pending = 1;
    g_race_state.result_laps = 3;
    g_race_state.result_time = 100.0f;
    g_race_state.result_best_lap = 33.0f;
    Printed p = printed([] { rec_after_race(2); });
    // The number must stay 0 when the save fails, or the record would point to a replay that does
    // not exist.
    EXPECT_EQ(g_records.tracks[1].replay[0], 0);
    EXPECT_EQ(p.err, "gravlin: cannot write " + (tmp / "home/gravlin.replays/replay21.rpl") + " (not a directory)\n");

    g_replay.count = 0;
    EXPECT_EQ(rep_save_replay(2, 1), 0) << "an empty buffer is no replay";
}

// A time attack with the player's car object and the ghost set up.
struct GhostPlayTest : ReplayTest {
    Drawable car{};
    void SetUp() override {
        ReplayTest::SetUp();
        g_drv.race_mode = RACE_MODE_ATTACK;
        g_drv.track = 1;
        // Later tests rely on this place: the recorded height of 30 and the distance in the mode
        // log both come from it.
        car.x = 1000;
        car.y = 2000;
        car.height = 30;
        // The game keeps a pointer to this object, so it is a member of the fixture and lives as
        // long as the test.
        g_car_place.body = &car;
        rep_ghost_load(1);
        ASSERT_NE(g_ghost.object, nullptr);
        ASSERT_NE(g_ghost.buffer[0].samples, nullptr);
    }
    // A ghost of `n` samples in buffer 1, played back; sample k at x = 100k, clock k.
    void ghost(int n, float time) {
        GhostBuffer &b = g_ghost.buffer[1];
        // The sample's order is x, height, y, with height in the middle. The second angle is the
        // heading, 0.2k, and progress is 10k, so each sample can be told by its values.
        for (int k = 0; k < n; k++)
            b.samples[k] = GhostSample{100 * k, 7, 50, 0.1f, 0.2f * (float)k, 0.3f, k, 0x40 + k, 10.0f * (float)k,
                                       (float)k};
        b.count = n;
        b.time = time;
        // Of the two buffers one is recorded into and the other is played. Recording into 0 leaves
        // buffer 1 to the ghost.
        g_ghost.recording = 0;
        g_ghost.have_ghost = 1;
    }
    // Runs a single tick at the given clock; all other race state stays as the test left it. A
    // clock lower than the last one counts as a race started again.
    void tick_at(float clock) {
        g_race_loop.race_clock = clock;
        rep_ghost_tick();
    }
};

TEST_F(GhostPlayTest, WithoutAGhostTheObjectIsOutOfSight) {
    // Hiding works through the height alone: the object still exists and is moved out of view.
    EXPECT_EQ(g_ghost.object->height, GHOST_HIDDEN_HEIGHT);
    tick_at(7.0f);
    EXPECT_EQ(g_ghost.object->height, GHOST_HIDDEN_HEIGHT);
    ghost(1, 5.0f);
    tick_at(7.0f);
    EXPECT_EQ(g_ghost.object->height, GHOST_HIDDEN_HEIGHT) << "one sample is nothing to play";
}

TEST_F(GhostPlayTest, ATwoSampleGhostIsShownWithoutSmoothing) {
    ghost(2, 5.0f);
    tick_at(0.5f);
    const Drawable &d = *g_ghost.object;
    // At clock 0.5 the object stands on sample 0. Smoothing would have put it at x = 50.
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 50.0f);
    EXPECT_EQ(d.height, 7.0f);
    EXPECT_EQ(d.heading, 0.0f);
    EXPECT_EQ(d.motion->env_phase, 0x40);
}

TEST_F(GhostPlayTest, ALongerGhostFollowsTheCurveBetweenSamples) {
    ghost(6, 9.0f);
    // Clock 2.5 lies midway between sample 2 at x = 200 and sample 3 at x = 300, hence 250. The
    // heading is not blended: it is 0.2 * 2 = 0.4, from sample 2.
    tick_at(2.5f);
    // Evenly spaced points in a line: the curve is the straight line, halfway.
    EXPECT_EQ(g_ghost.object->x, 250.0f);
    EXPECT_EQ(g_ghost.object->y, 50.0f);
    EXPECT_FLOAT_EQ(g_ghost.object->heading, 0.4f) << "the angles are sample c's";
}

TEST_F(GhostPlayTest, ThePositionFollowsProgressThenTheGhostsTime) {
    ghost(5, 10.0f);
    // The ghost's progress at clock 1.5 is 10, so a player at 15 leads. At exactly 10 the tie goes
    // to the ghost.
    g_race_state.progress = 15.0f;
    tick_at(1.5f);  // sample 1, progress 10, is behind
    EXPECT_EQ(g_opp.player_position, 1);
    g_race_state.progress = 10.0f;
    tick_at(1.6f);
    EXPECT_EQ(g_opp.player_position, 2) << "a ghost level with the player is ahead";
    // Past the ghost's last sample: the player's time against the ghost's.
    g_race_state.total_time = 9.98f;
    tick_at(20.0f);
    EXPECT_EQ(g_opp.player_position, 1);
    g_race_state.total_time = 10.0f;
    tick_at(20.02f);
    EXPECT_EQ(g_opp.player_position, 2);
}

TEST_F(GhostPlayTest, ARaceStartedAgainPlaysTheGhostFromItsStart) {
    ghost(4, 3.0f);
    tick_at(10.0f);
    // Past its end the ghost rests on the last sample but one: of samples 0 to 3 that is sample 2,
    // at x = 200.
    EXPECT_EQ(g_ghost.object->x, 200.0f);
    // The clock going back from 10 to 0.02 is what returns playback to sample 0; without that the
    // ghost would stay at its end.
    tick_at(0.02f);
    EXPECT_EQ(g_ghost.object->x, 0.0f);
}

TEST_F(GhostPlayTest, TheRaceIsRecordedFromTheCarObject) {
    car.heading = 1.25f;
    car.animation = 9;
    // Positions are stored as integers cut towards zero: 12.9 gives 12 and -3.7 gives -3, where
    // rounding down would give -4.
    car.x = 12.9f;
    car.y = -3.7f;
    g_race_state.progress = 2.5f;
    tick_at(5.0f);
    EXPECT_EQ(g_ghost.buffer[0].count, 0) << "nothing before the start";
    g_race_state.started = 1;
    tick_at(6.02f);
    ASSERT_EQ(g_ghost.buffer[0].count, 1);
    const GhostSample &s = g_ghost.buffer[0].samples[0];
    EXPECT_EQ(s.x, 12);
    EXPECT_EQ(s.y, -3);
    EXPECT_EQ(s.height, 30);
    EXPECT_EQ(s.heading, 1.25f);
    EXPECT_EQ(s.animation, 9);
    EXPECT_EQ(s.progress, 2.5f);
    EXPECT_EQ(s.clock, 6.02f);
    // started is still 1 here, so the finish alone has to stop the recording.
    g_race_state.finished = 1;
    tick_at(6.04f);
    EXPECT_EQ(g_ghost.buffer[0].count, 1) << "nothing after the finish";
}

TEST_F(GhostPlayTest, TheModeLogReportsEveryFiveSeconds) {
    env_set("GV_MODELOG", "1");
    ghost(3, 2.0f);
    Printed p = printed([&] {
        for (int k = 0; k < 600; k++) tick_at(0.02f * (float)(k + 1));
    });
    // After 5 s the three-sample ghost rests on sample 1, at x = 100, y = 50. From the car at
    // 1000, 2000 that is 900 and 1950 away, and the root of 4612500 is about 2148.
    EXPECT_NE(p.out.find("ghost 5 s: 2148 units from the player, record 1 of 3\n"), std::string::npos) << p.out;
    EXPECT_EQ(std::count(p.out.begin(), p.out.end(), '\n'), 3) << p.out;
}

// The rules' writer and the reader agree; damaged files leave no ghost.
struct GhostFileTest : GhostPlayTest {
    Printed load() {
        // The reset stands for a new run of the game, so the ghost has to come from the file and
        // not from memory. The mode, the car and GV_GHOST are set after it, ready for the load.
        run_reset_all();
        g_drv.race_mode = RACE_MODE_ATTACK;
        g_car_place.body = &car;
        env_set("GV_GHOST", "1");
        return printed([] { rep_ghost_load(1); });
    }
};

TEST_F(GhostFileTest, AGhostWrittenByTheRulesLoadsBack) {
    GhostBuffer &b = g_ghost.buffer[1];
    g_ghost.recording = 1;
    for (int k = 0; k < 5; k++)
        b.samples[k] = GhostSample{-100 * k, 3, k, 0.5f, -1.0f, 0.25f, 8192, 0x8000 + k, 1.5f + k, 6.0f + k};
    b.count = 5;
    b.car_row = 2;
    b.time = 61.25f;
    // A copy, because the load resets and refills the buffers that b refers to.
    std::vector<GhostSample> written(b.samples, b.samples + 5);
    ASSERT_EQ(printed([] { race_write_ghost_file(1, 0); }).err, "");
    Printed p = load();
    EXPECT_EQ(p.out, "time attack: ghost of 61.25 s loaded\n");
    EXPECT_EQ(g_ghost.have_ghost, 1);
    EXPECT_EQ(g_ghost.recording, 0) << "recording goes on in the other buffer";
    const GhostBuffer &r = g_ghost.buffer[1];
    ASSERT_EQ(r.count, 5);
    EXPECT_EQ(r.car_row, 2);
    EXPECT_EQ(r.time, 61.25f);
    // Comparing raw bytes demands that each float and integer survives the file bit for bit, not
    // just nearly.
    for (int k = 0; k < 5; k++) EXPECT_EQ(std::memcmp(&r.samples[k], &written[(size_t)k], sizeof(GhostSample)), 0);
}

TEST_F(GhostFileTest, ADamagedGhostFileLeavesNoGhost) {
    // Builds a 36-byte header of nine values and then samples of ten values, 40 bytes each. The
    // count in the header and the number of samples present are separate, so that the two can
    // disagree.
    auto file = [](int32_t count, int samples, int32_t index = 0) {
        Bytes b;
        for (int32_t v : {30000, count, count, 1, index, 0, 0, (int32_t)fbits(12.0f), 0}) le32(b, (uint32_t)v);
        for (int i = 0; i < samples * 10; i++) le32(b, 1);
        return b;
    };
    struct Case {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"empty", Bytes()},
        {"a header cut short", cut(file(2, 0), 1)},
        {"no samples", file(0, 0)},
        {"too many samples", file(30001, 1)},
        {"a negative count", file(-1, 1)},
        {"samples cut short", cut(file(3, 3), 1)},
        {"foreign text", mk_bytes(std::string(200, 'x'))},
    };
    for (const Case &c : cases) {
        mk_make_dirs(tmp / "home/gravlin.ghosts");
        std::remove((tmp / "home/gravlin.ghosts/MAP1.ATK.damaged").c_str());  // the last case's kept copy
        put("home/gravlin.ghosts/MAP1.ATK", c.bytes);
        Printed p = load();
        EXPECT_EQ(g_ghost.have_ghost, 0) << c.what;
        // Neither buffer may keep a count from a file that was refused, even when part of its
        // samples could be read.
        EXPECT_EQ(g_ghost.buffer[0].count + g_ghost.buffer[1].count, 0) << c.what;
        EXPECT_EQ(p.out, "") << c.what;
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << c.what << ": " << p.err;
        // Kept aside before a faster time attack saves a new ghost in its place.
        EXPECT_NE(p.err.find(" is damaged or short, no ghost; it is kept as MAP1.ATK.damaged\n"), std::string::npos)
            << p.err;
        // The kept copy must match byte for byte, including the empty file, so nothing of the
        // player's old ghost is lost.
        EXPECT_EQ(read_bytes(tmp / "home/gravlin.ghosts/MAP1.ATK.damaged"), c.bytes) << c.what;
        tick_at(7.0f);
        EXPECT_EQ(g_ghost.object->height, GHOST_HIDDEN_HEIGHT) << c.what;
    }
    // No file yet (GV_GHOST before the first time attack) is silent.
    std::remove((tmp / "home/gravlin.ghosts/MAP1.ATK").c_str());
    Printed none = load();
    EXPECT_EQ(none.err + none.out, "");
    EXPECT_EQ(g_ghost.have_ghost, 0);
    // A file longer than its count, in buffer 1 (index taken & 1), is used.
    put("home/gravlin.ghosts/MAP1.ATK", file(2, 3, 3));
    // The count of 2 decides although three samples follow; the extra one is ignored and does not
    // make the file damaged.
    load();
    EXPECT_EQ(g_ghost.have_ghost, 1);
    EXPECT_EQ(g_ghost.buffer[1].count, 2);
}

}  // namespace
