// The sequel's race in the game driver: the ticks a frame runs, the replay
// test's input pattern, the keys of the pause panel, the end screen and the
// attract race, and when the controller may rumble.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/loop_step.h"
#include "game/t2_race.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "race/run_state.h"
#include "sequel/race/host.h"
#include "sequel/race/slots.h"
#include "sequel/race/ticks.h"
#include "sequel/runtime/guest_map.h"
#include "sequel_fixture.h"

namespace {

TEST(T2RaceTicksTest, AFrameRunsTheTicksItOwes) {
    struct Case {
        const char *what;
        float accumulator, dt, rate;
        int ticks;
        float left;
    };
    // One tick at 17.7 a second lasts about 0.0565 s, so a frame of 0.1 s runs one tick and leaves
    // about 0.0435 s.
    const float t = 1.0f / 17.7f;
    const Case cases[] = {
        {"half a tick", 0.0f, 0.5f * t, 17.7f, 0, 0.5f * t},
        {"a tick and a bit", 0.0f, 0.1f, 17.7f, 1, 0.1f - t},
        {"two ticks", 0.05f, 0.1f, 17.7f, 2, 0.15f - 2 * t},
        {"paused", 0.05f, 0.0f, 17.7f, 0, 0.05f},
        {"the cap at 5 a second", 0.2f, 0.1f, 5.0f, 1, 0.05f},
        {"the cap on a long frame", 0.0f, 3.0f, 5.0f, 1, 0.05f},
        {"fifty a second", 0.0f, 0.1f, 50.0f, 5, 0.0f},
    };
    for (const Case &c : cases) {
        float acc = c.accumulator;
        EXPECT_EQ(t2_race_ticks_owed(&acc, c.dt, c.rate), c.ticks) << c.what;
        // The remainder comes out of float subtractions, so it is compared within a tolerance,
        // while the tick count must be exact.
        EXPECT_NEAR(acc, c.left, 1e-6) << c.what;
    }
    // A frame of 0.5 s counts as 0.1 s: at 17.7 a second one or two ticks,
    // never more, whatever the frame found owed.
    const float dt = loop_frame_dt(0.5f, 0, 0, 0);
    EXPECT_FLOAT_EQ(dt, 0.1f);
    // A frame of 0.1 s is 1.77 ticks. With 0 to 0.99 of a tick already owed the sum lies between
    // 1.77 and 2.76, so the second tick first appears at i = 23.
    for (int i = 0; i < 100; i++) {
        float acc = t * (float)i / 100.0f;
        const int n = t2_race_ticks_owed(&acc, dt, 17.7f);
        EXPECT_TRUE(n == 1 || n == 2) << i;
        EXPECT_LT(acc, t);
    }
}

// The samples sit on both sides of each change. Steering changes every 23 ticks (none, right,
// none, left) and repeats after 92; the brake is on for ticks 244 to 304, the last 61 of a round
// of 305, and is on again at 549.
TEST(T2RaceTicksTest, TheReplayTestsInputPattern) {
    struct Case {
        int tick;
        float brake, steer;
    };
    const Case cases[] = {
        {0, 0, 0},     {22, 0, 0},   {23, 0, 1},    {45, 0, 1},  {46, 0, 0}, {69, 0, -1},
        {91, 0, -1},   {92, 0, 0},   {243, 0, 0},   {244, 1, 0}, {304, 1, 1}, {305, 0, 1},
        {488, 0, 1},   {549, 1, -1},
    };
    for (const Case &c : cases) {
        DriveInput in{};
        // Set beforehand so that the zero expected below shows the pattern clears a held gear key
        // instead of leaving it as it was.
        in.gear_up_held = 1;
        t2_race_replay_test_input(c.tick, &in);
        EXPECT_FLOAT_EQ(in.throttle, 1.0f) << c.tick;
        EXPECT_FLOAT_EQ(in.brake, c.brake) << c.tick;
        EXPECT_FLOAT_EQ(in.steer, c.steer) << c.tick;
        EXPECT_EQ(in.gear_up_held, 0) << "no gear keys";
    }
}

// Each test starts from a fresh running race of two cars on track 3. Keys, frames and overlays act
// on global state, so whatever a test changes there has to be reset or released between tests.
struct T2RaceDriverTest : SequelFolderTest {
    std::vector<std::string> switches;
    void SetUp() override {
        SequelFolderTest::SetUp();
        // The resets come before the race's own values, which they would otherwise wipe.
        run_reset_all();
        t2_guest_reset();
        g_t2_host.car_count = 2;
        g_t2_host.track = 3;
        g_race_loop.running = 1;
    }
    void TearDown() override {
        // The environment belongs to the process, so a switch left set would steer the tests that
        // run afterwards.
        for (const std::string &s : switches) env_unset(s.c_str());
        // What the end screen's keys made live for the process goes with the test.
        for (int slot : {SLOT_T2_REPLAY, SLOT_T2_LEAGUE}) {
            mem_free(app_slot_get(slot));
            // The slot is cleared right after its memory is freed; otherwise the next test would
            // find a pointer to freed memory in it.
            app_slot_set(slot, nullptr);
        }
        SequelFolderTest::TearDown();
    }
    // Switches must be set through here, since TearDown unsets only the names recorded in the
    // list.
    void sw(const char *name, const char *value) {
        env_set(name, value);
        switches.push_back(name);
    }
    // Copies just the first entry_count entries, as the array may hold more places than the panel
    // uses.
    static std::vector<int> entries() {
        const T2PausePanel &p = g_t2_show.pause;
        return std::vector<int>(p.entries, p.entries + p.entry_count);
    }
    void cd_track(int n) { put(numbered("track_0", n) + ".ogg", ""); }
    // The restart a key asked for ("" when none).
    static std::string restart_of(int key) {
        // A restart leaves t2_race_key by an exception and not by a return value, so the arguments
        // can only be read in the handler. For track 3 they join to "build/dec/MAP3 3".
        try {
            t2_race_key(key);
        } catch (const AppRestartJump &) {
            char **a = app_run_argv();
            return std::string(a[1]) + " " + a[2];
        }
        return "";
    }
};

TEST_F(T2RaceDriverTest, EscOpensThePausePanelWithItsEntries) {
    // A result of 1 means the race took the key; 0 leaves it to the caller.
    EXPECT_EQ(t2_race_key(KEY_ESCAPE), 1);
    EXPECT_EQ(g_t2_show.pause.open, 1);
    EXPECT_EQ(entries(), (std::vector<int>{T2_PAUSE_RESUME, T2_PAUSE_AGAIN, T2_PAUSE_QUIT})) << "no CD tracks";
    EXPECT_EQ(g_t2_show.pause.first_track, 2);
    // A last track below the first is an empty range, and the panel then has no CD entry.
    EXPECT_EQ(g_t2_show.pause.last_track, 0);

    // A new race finds its tracks; a league has no racing again.
    run_reset_all();
    // The car count is set again because the reset before it starts the race state afresh.
    g_t2_host.car_count = 2;
    g_t2_host.game_kind = T2_GAME_LEAGUE;
    cd_track(2);
    cd_track(3);
    cd_track(5);  // after a gap: not looked for
    t2_race_key(KEY_ESCAPE);
    EXPECT_EQ(entries(), (std::vector<int>{T2_PAUSE_RESUME, T2_PAUSE_CD, T2_PAUSE_QUIT}));
    // The search goes up from track 2 and ends at the first missing number: 2 and 3 are found, 4
    // is not, so 5 is never reached.
    EXPECT_EQ(g_t2_show.pause.last_track, 3);

    // The tracks are looked for once a race, not at every Esc.
    cd_track(4);
    // The panel is closed by hand without a reset, so this is still the same race. Track 4 now
    // fills the gap, and a second search would give 5 instead of 3.
    g_t2_show.pause.open = 0;
    t2_race_key(KEY_ESCAPE);
    EXPECT_EQ(g_t2_show.pause.last_track, 3);
}

TEST_F(T2RaceDriverTest, EscDoesNothingOnceThePlayerHasFinishedOrTheEndScreenRuns) {
    // Car 0 is the player's. Esc still counts as taken here, even though no panel opens.
    t2_set(t2_car_addr(0), T2CAR_FLAGS, T2CAR_FLAG_DONE);
    EXPECT_EQ(t2_race_key(KEY_ESCAPE), 1);
    EXPECT_EQ(g_t2_show.pause.open, 0) << "finished";
    // The flag is cleared so that the running end clock alone must keep the panel shut.
    t2_set(t2_car_addr(0), T2CAR_FLAGS, 0);
    g_t2_show.end_clock = 0.5f;
    t2_race_key(KEY_ESCAPE);
    EXPECT_EQ(g_t2_show.pause.open, 0) << "the end screen";
}

TEST_F(T2RaceDriverTest, ThePanelTakesTheKeysButF5F11AndF12) {
    t2_race_key(KEY_ESCAPE);
    ASSERT_EQ(g_t2_show.pause.open, 1);
    // F5, F11 and F12 return 0 even with the panel open, so the caller can still act on them.
    for (int key : {KEY_F1 + 4, KEY_F11, KEY_F12}) EXPECT_EQ(t2_race_key(key), 0) << key;
    EXPECT_EQ(t2_race_key('c'), 1);
    EXPECT_EQ(g_t2_race.camera, 0) << "c went to the panel";
    // Esc on resume closes the panel and the race goes on.
    EXPECT_EQ(t2_race_key(KEY_ESCAPE), 1);
    EXPECT_EQ(g_t2_show.pause.open, 0);
    EXPECT_EQ(g_race_loop.running, 1);
}

TEST_F(T2RaceDriverTest, WhileThePanelIsOpenNoTickRuns) {
    sw("GV_T2ROBOT", "5");  // counts the ticks
    t2_race_key(KEY_ESCAPE);
    // With 0.03 s owed, a frame of 0.1 s would run two ticks if the panel did not hold the race.
    g_t2_race.accumulator = 0.03f;
    g_t2_race.interpolation = 0.25f;
    CameraPose pose{};
    t2_race_frame(0.1f, &pose);
    EXPECT_EQ(g_t2_ticks.robot_ticks, 0);
    EXPECT_FLOAT_EQ(g_t2_race.accumulator, 0.03f);
    // The interpolation is worked out anew from the unchanged accumulator, 0.03 x 17.7 = 0.531.
    // The 0.25 set above must not survive.
    EXPECT_FLOAT_EQ(g_t2_race.interpolation, 0.03f * 17.7f) << "the same interpolation";
}

TEST_F(T2RaceDriverTest, TheEndScreensRows) {
    // Before 4 s the end screen takes no keys.
    g_t2_show.end_clock = 3.9f;
    EXPECT_EQ(t2_race_key(KEY_RIGHT), 0);
    g_t2_show.end_clock = 4.0f;
    // No replay offered: rows race again (0) and leave (1).
    t2_race_key(KEY_LEFT);
    EXPECT_EQ(g_t2_show.end_row, 0);
    // More presses than rows: the row stops at the last one and does not wrap round to the first.
    for (int i = 0; i < 3; i++) t2_race_key(KEY_RIGHT);
    EXPECT_EQ(g_t2_show.end_row, 1);
    t2_race_key(KEY_LEFT);
    EXPECT_EQ(restart_of(KEY_RETURN), "build/dec/MAP3 3") << "race again";
    g_t2_show.end_row = 1;
    // Space chooses a row just as Return does. Leaving only clears the running flag, so no restart
    // is thrown and the string is empty.
    EXPECT_EQ(restart_of(KEY_SPACE), "");
    EXPECT_EQ(g_race_loop.running, 0) << "leave";

    // A league: one row, and it leaves.
    g_race_loop.running = 1;
    g_t2_host.game_kind = T2_GAME_LEAGUE;
    g_t2_show.end_row = 0;
    t2_race_key(KEY_RIGHT);
    EXPECT_EQ(g_t2_show.end_row, 0);
    EXPECT_EQ(restart_of(KEY_KP_ENTER), "");
    EXPECT_EQ(g_race_loop.running, 0);
}

// A scripted run's end-screen keys: nothing before the end screen takes
// keys, then one letter a frame, an unknown letter reported and skipped.
TEST_F(T2RaceDriverTest, TheEndKeysScriptPressesOneLetterAFrame) {
    sw("GV_T2ENDKEYS", "RxE");
    sw("GV_NOHUD", "1");
    g_t2_show.end_clock = 3.9f;
    t2_race_overlays(0.0f);
    // A frame before 4 s must not use up a letter, or the script would lose its first key.
    EXPECT_EQ(g_t2_race.end_keys_used, 0) << "the end screen takes no keys yet";
    g_t2_show.end_clock = 4.0f;
    t2_race_overlays(0.0f);
    EXPECT_EQ(g_t2_show.end_row, 1) << "R";
    EXPECT_EQ(g_race_loop.running, 1);
    testing::internal::CaptureStderr();
    // The unknown letter costs no frame of its own: this one call reports x, moves on and presses
    // E.
    t2_race_overlays(0.0f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarvok 2: GV_T2ENDKEYS takes L, R and E; 'x' is skipped\n");
    EXPECT_EQ(g_race_loop.running, 0) << "the Enter after it, on the leave row";
    g_race_loop.running = 1;
    t2_race_overlays(0.0f);
    // The skipped x counts as used too, so three letters are gone after two presses.
    EXPECT_EQ(g_t2_race.end_keys_used, 3) << "the script is used up";
    EXPECT_EQ(g_race_loop.running, 1);
}

TEST_F(T2RaceDriverTest, WithAReplayTheFirstRowWatchesIt) {
    // This word in guest memory is what makes the end screen offer a replay, which puts a row
    // ahead of the other two.
    t2_wr_i32(T2_RECORDING_ADDR, 1);  // this race was recorded
    ASSERT_EQ(t2r_replay_offered(), 1);
    g_t2_show.end_clock = 4.0f;
    for (int i = 0; i < 4; i++) t2_race_key(KEY_RIGHT);
    EXPECT_EQ(g_t2_show.end_row, 2) << "replay, race again, leave";
    struct Case {
        int row;
        const char *restart;
        int loaded;
    };
    const Case cases[] = {{0, "build/dec/MAP3 3", 1}, {1, "build/dec/MAP3 3", 0}, {2, "", 0}};
    for (const Case &c : cases) {
        g_race_loop.running = 1;
        g_t2_show.end_row = c.row;
        // The flag starts as the opposite of what the row should leave, so a key that failed to
        // write it would be caught. Row 0 starts at 0 and must end at 1.
        t2r_replay_set_loaded(1 - c.loaded);
        EXPECT_EQ(restart_of(KEY_RETURN), c.restart) << c.row;
        ASSERT_NE(t2r_replay_buffer(false), nullptr);
        EXPECT_EQ(t2r_replay_buffer(false)->loaded, c.loaded) << "the next run plays it: row " << c.row;
        // Only the leave row stops the loop; the two restart rows jump out with the flag still
        // set.
        EXPECT_EQ(g_race_loop.running, c.row == 2 ? 0 : 1);
    }
}

TEST_F(T2RaceDriverTest, AnAttractRaceTakesOnlyItsLeavingKeys) {
    g_t2_host.game_kind = T2_GAME_ATTRACT | T2_GAME_SINGLE;
    EXPECT_EQ(t2_race_key('c'), 1);
    EXPECT_EQ(g_t2_race.camera, 0) << "ignored";
    EXPECT_EQ(g_t2_show.attract_leave, 0);
    EXPECT_EQ(t2_race_key(KEY_F11), 0) << "full screen as usual";
    EXPECT_EQ(t2_race_key(KEY_SPACE), 1);
    EXPECT_EQ(g_t2_show.attract_leave, 1);
    // A value of 2 stands for a leave already further along; another key must not put it back to
    // 1.
    g_t2_show.attract_leave = 2;
    t2_race_key(KEY_RETURN);
    EXPECT_EQ(g_t2_show.attract_leave, 2) << "once";
    EXPECT_EQ(t2_race_rumble(), 0);
}

TEST_F(T2RaceDriverTest, CamerasAndTheMirror) {
    const int modes[] = {6, 4, 3, 2, 6};
    // Each press steps the camera on. The fifth brings back the mode of the first, so the round
    // has four modes: 6, 4, 3, 2.
    for (int mode : modes) {
        t2_race_key('c');
        EXPECT_EQ(k_t2_camera_modes[g_t2_race.camera], mode);
    }
    // F4 picks camera index 3 directly, wherever the stepping had got to.
    t2_race_key(KEY_F1 + 3);
    EXPECT_EQ(g_t2_race.camera, 3);
    t2_race_key('r');
    EXPECT_EQ(g_t2_host.mirror, 1);
    // The mirror is held twice, in the host state and as a word in guest memory, and the key must
    // change both.
    EXPECT_EQ(t2_rd_i32(T2_SECOND_VIEW_ON_ADDR), 1);
    t2_race_key('m');
    EXPECT_EQ(g_t2_host.mirror, 0);
    EXPECT_EQ(t2_race_key(KEY_F9), 0) << "only during a playback";
    EXPECT_EQ(t2_race_key(KEY_F11), 0) << "full screen outside a playback";
}

TEST_F(T2RaceDriverTest, RumbleOnlyWhileTheRaceIsBeingDriven) {
    g_t2_ticks.rumble.heavy = 0.5f;
    EXPECT_EQ(t2_race_rumble(), 1);
    g_t2_show.pause.open = 1;
    EXPECT_EQ(t2_race_rumble(), 0);
    // The panel is closed again so that the finished flag alone must stop the rumble.
    g_t2_show.pause.open = 0;
    g_t2_ticks.rumble.finished = 1;
    EXPECT_EQ(t2_race_rumble(), 0);
}

TEST_F(T2RaceDriverTest, TheRaceAgainTestRestartsAtItsFrame) {
    sw("GV_T2AGAINTEST", "3");
    CameraPose pose{};
    testing::internal::CaptureStdout();
    // Frames are counted, not time: with a dt of 0 the third call still restarts. A jump from
    // either of the first two would escape the try block and fail the test.
    t2_race_frame(0.0f, &pose);
    t2_race_frame(0.0f, &pose);
    bool restarted = false;
    try {
        t2_race_frame(0.0f, &pose);
    } catch (const AppRestartJump &) {
        restarted = true;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "t2: race again\n");
    EXPECT_TRUE(restarted);
    // The switch is removed before the jump; the environment outlives the restart, so the next run
    // would otherwise restart at its third frame as well.
    EXPECT_EQ(env_get("GV_T2AGAINTEST"), nullptr) << "once";
}

}  // namespace
