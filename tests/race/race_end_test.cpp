// The end of a race: what follows five seconds after the finish, the end of
// a playback, the keys of the race's end, the race-over panel, a saved replay
// given by GV_REPLAYFILE, what a race start clears, and the leaving
// sequence's fade and hand-over switches.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../world/world_fixture.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "game/race_end.h"
#include "game/race_load.h"
#include "mk_replay.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/keys.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/devview.h"
#include "race/hud.h"
#include "race/opponents.h"
#include "race/records.h"
#include "race/replay.h"
#include "race/rules.h"
#include "render/frame.h"
#include "world/font.h"

namespace {

// The environment switches these tests set or depend on. The fixture unsets them before and after
// each test, and some loops do so after each case. A new switch used in a test belongs here too.
const char *const kSwitches[] = {"GV_CHAMP",     "GV_NOREPLAY", "GV_REPLAYCHECK", "GV_REPLAYFILE", "GV_DRIVE_DEMO",
                                 "GV_DEMO",      "GV_FROM_MENU", "GV_INTRO",      "GV_CAR",        "GV_CHAMP_RESULT",
                                 "GV_T2MENU3D"};

// Gives each test a race on track 1 in the driving view with no switch set. The helpers below
// write straight into the race's globals, so a test can put the race at its end without driving
// it.
struct RaceEndTest : WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        for (const char *s : kSwitches) env_unset(s);
        g_drv.race_mode = RACE_MODE_RACE;
        g_drv.track = 1;
        g_view.mode = VIEW_DRIVE;
    }
    void TearDown() override {
        for (const char *s : kSwitches) env_unset(s);
        // A null clock takes the fake one away, so a later test does not fade by it.
        race_end_use_clock(nullptr);
        WorldTest::TearDown();
    }
    // Steps of the time after the finish until one ends the frame's steps.
    static int steps_to_the_end() {
        // The call that ends the steps is counted too, so a race ending on the first call gives 1.
        // The limit of 1000, about 20 seconds, turns an end that does not come into a failed
        // comparison instead of a hang.
        int n = 1;
        while (!race_end_after_finish(nullptr) && n < 1000) n++;
        return n;
    }
    // The steps that sum 0.02 to at least 5 s in f32, as the steps do.
    static int steps_of_five_seconds() {
        // 0.02 has no exact float value, so the rounded sum may need another step than 5 / 0.02 =
        // 250 suggests. Adding up in the same way gives the same count.
        float t = 0;
        int n = 0;
        while (t < 5.0f) {
            t += 0.02f;
            n++;
        }
        return n;
    }
    static void finish() { g_race_state.finished = 1; }
    // A race left with a result for the records on track 1.
    static void pending_result(int laps) {
        // Only the result is set here, not the finish. Whether it enters the records also depends
        // on replay_saving, which the test sets itself.
        g_race_state.result_pending = 1;
        g_race_state.result_laps = laps;
        g_race_state.result_time = 100.0f;
        g_race_state.result_best_lap = 31.5f;
    }
    // `n` recorded steps, step k at x = k.
    static void recorded(int n) {
        // The steps go straight into the recording's own buffer, and the count is set last to make
        // them valid. n must stay within that buffer.
        ReplayStep *s = rep_buffer();
        ASSERT_NE(s, nullptr);
        for (int k = 0; k < n; k++) {
            s[k] = ReplayStep{};
            s[k].controls.throttle = 1.0f;
            // A different x in each step tells the steps apart.
            s[k].x = (float)k;
        }
        g_replay.count = n;
    }
};

}  // namespace

TEST_F(RaceEndTest, FiveSecondsAfterTheFinishTheRaceGoesOnByItsKind) {
    // The first three values after the name say how the race stopped and whether its replay was
    // seen; the last three are the expected state after five seconds. Only the finished
    // championship race stops running; the others go on, with either a playback or the panel.
    struct Case {
        const char *what;
        int mode, finished, timeout_stop, watched;
        const char *champ, *noreplay;
        int running, playback, panel;
    } cases[] = {
        {"an arcade race shows its replay", RACE_MODE_RACE, 1, 0, 0, nullptr, nullptr, 1, 1, 0},
        {"once only", RACE_MODE_RACE, 1, 0, 1, nullptr, nullptr, 1, 0, 1},
        {"GV_NOREPLAY", RACE_MODE_RACE, 1, 0, 0, nullptr, "1", 1, 0, 1},
        {"a championship race leaves", RACE_MODE_RACE, 1, 0, 0, "1", nullptr, 0, 0, 0},
        {"a championship time-out asks", RACE_MODE_RACE, 0, 1, 0, "1", nullptr, 1, 0, 1},
        {"an arcade time-out asks", RACE_MODE_RACE, 0, 1, 0, nullptr, nullptr, 1, 0, 1},
        {"a time attack asks", RACE_MODE_ATTACK, 1, 0, 0, nullptr, nullptr, 1, 0, 1},
        {"cones ask", RACE_MODE_CONES, 1, 0, 0, nullptr, nullptr, 1, 0, 1},
    };
    for (const Case &c : cases) {
        // Resets the globals, so the mode, the recording and the flags have to be set after it.
        run_reset_all();
        g_drv.race_mode = c.mode;
        recorded(40);
        g_race_state.finished = c.finished;
        g_race_loop.timeout_stop = c.timeout_stop;
        g_race_loop.replay_watched = c.watched;
        // Not 0, so that the check of the clock below shows a real restart.
        g_race_loop.race_clock = 77.0f;
        if (c.champ) env_set("GV_CHAMP", c.champ);
        if (c.noreplay) env_set("GV_NOREPLAY", c.noreplay);
        // The wait is the same for each kind of end, a time-out without a finish included.
        EXPECT_EQ(steps_to_the_end(), steps_of_five_seconds()) << c.what;
        EXPECT_EQ(g_race_loop.running, c.running) << c.what;
        EXPECT_EQ(g_race_loop.playback, c.playback) << c.what;
        EXPECT_EQ(g_race_loop.panel_shown, c.panel) << c.what;
        if (c.panel) {
            // The panel opens on its first choice, racing again.
            EXPECT_EQ(g_race_loop.panel_selection, 0) << c.what;
        }
        if (c.playback) {
            // The length of the recording becomes the length of the playback. Putting the race
            // back to its start must therefore not empty the recording.
            EXPECT_EQ(g_race_loop.playback_count, 40) << c.what;
            EXPECT_EQ(g_race_loop.playback_position, 0) << c.what;
            EXPECT_EQ(g_race_loop.replay_camera, -1) << "the trackside TV camera";
            EXPECT_EQ(g_replay.count, 40) << "the playback keeps the recording";
            EXPECT_EQ(g_race_rules.replay_playing, 1);
            EXPECT_EQ(g_race_state.finished, 0) << "the race is put back to its start";
            EXPECT_EQ(g_race_loop.race_clock, 0.0f);
        }
        // The switches are in the environment and would otherwise reach the next case.
        env_unset("GV_CHAMP");
        env_unset("GV_NOREPLAY");
    }
}

TEST_F(RaceEndTest, NothingFollowsARaceStillRunningOrAPlayback) {
    // Without a finish or a time-out the step does not even start counting the time.
    EXPECT_EQ(race_end_after_finish(nullptr), 0);
    EXPECT_EQ(g_race_loop.post_finish, 0.0f);
    finish();
    g_race_loop.playback = 1;
    // Well past five seconds, so it is the playback alone that holds the end back.
    g_race_loop.post_finish = 10.0f;
    EXPECT_EQ(race_end_after_finish(nullptr), 0);
    EXPECT_EQ(g_race_loop.panel_shown, 0);
}

TEST_F(RaceEndTest, TheEndOfAPlaybackShowsThePanelOrEndsAFilesRun) {
    // After a race's own replay the panel asks what comes next. A replay from a file has no race
    // to repeat, so the run ends.
    for (int from_file : {0, 1}) {
        run_reset_all();
        env_set("GV_REPLAYCHECK", "1");
        g_race_loop.playback = 1;
        g_race_rules.replay_playing = 1;
        g_race_loop.playback_count = 1234;
        // 2.25 is exact in binary and lies halfway between two printed values. It is rounded to
        // the even digit, which is why the line says 2.2.
        g_race_loop.largest_stray = 2.25f;
        g_race_loop.replay_from_file = from_file;
        Printed p = printed([] { race_end_playback_done(); });
        EXPECT_EQ(p.out, "replay: 1234 steps, strayed at most 2.2 units from the race\n");
        EXPECT_EQ(g_race_loop.playback, 0);
        EXPECT_EQ(g_race_rules.replay_playing, 0);
        EXPECT_EQ(g_race_loop.replay_watched, 1);
        EXPECT_EQ(g_race_loop.panel_shown, from_file ? 0 : 1);
        EXPECT_EQ(g_race_loop.running, from_file ? 0 : 1);
    }
    env_unset("GV_REPLAYCHECK");
    g_race_loop.playback = 1;
    EXPECT_EQ(printed([] { race_end_playback_done(); }).out, "") << "the line only with GV_REPLAYCHECK";
}

TEST_F(RaceEndTest, UpAndDownMoveThePanelsSelection) {
    // A return of 0 leaves the key to others, 1 means it was used here.
    EXPECT_EQ(race_end_key(nullptr, KEY_DOWN), 0) << "no panel: the key is not the race end's";
    EXPECT_EQ(g_race_loop.panel_selection, 0);
    g_race_loop.panel_shown = 1;
    EXPECT_EQ(race_end_key(nullptr, KEY_DOWN), 1);
    EXPECT_EQ(g_race_loop.panel_selection, 1);
    EXPECT_EQ(race_end_key(nullptr, KEY_DOWN), 1);
    // The selection stops at the last choice and does not wrap round to the first.
    EXPECT_EQ(g_race_loop.panel_selection, 1);
    EXPECT_EQ(race_end_key(nullptr, KEY_UP), 1);
    EXPECT_EQ(g_race_loop.panel_selection, 0);
}

TEST_F(RaceEndTest, EnterLeavesOrRacesAgainOrEndsAPlayback) {
    g_race_loop.panel_shown = 1;
    // Choice 1 leaves, choice 0 races again.
    g_race_loop.panel_selection = 1;
    EXPECT_EQ(race_end_key(nullptr, KEY_RETURN), 1);
    EXPECT_EQ(g_race_loop.running, 0);

    run_reset_all();
    EXPECT_EQ(race_end_key(nullptr, KEY_RETURN), 0) << "no panel and no playback: not the race end's";
    g_race_loop.playback = 1;
    g_race_loop.playback_position = 10;
    g_race_loop.playback_count = 300;
    EXPECT_EQ(race_end_key(nullptr, KEY_RETURN), 1);
    // The key moves the position to the count and leaves the race running, so the playback ends as
    // it would after its last step.
    EXPECT_EQ(g_race_loop.playback_position, 300) << "a playback jumps to its end";
    EXPECT_EQ(g_race_loop.running, 1);
}

// Everything the finished race leaves is set to a value other than 0 first, so the checks at the
// end show that the new start cleared it. The records and the replay must be written before that
// start, because it empties the recording.
TEST_F(RaceEndTest, RacingAgainEntersTheRecordsFirstAndStartsAFreshRace) {
    g_drv.replay_saving = 1;
    recorded(25);
    // Three laps enter both the race time and the best lap; with five laps only the best lap
    // enters.
    pending_result(3);
    finish();
    g_race_loop.post_finish = 9.0f;
    g_race_loop.timeout_stop = 1;
    g_race_loop.replay_watched = 1;
    g_race_loop.panel_shown = 1;
    g_race_loop.panel_selection = 0;
    g_race_loop.race_clock = 120.0f;
    EXPECT_EQ(race_end_key(nullptr, KEY_RETURN), 1);
    EXPECT_EQ(g_race_state.result_pending, 0);
    // The tracks are counted from 0 here, so track 1 is entry 0.
    EXPECT_EQ(g_records.tracks[0].lap_time[0], 31.5f);
    EXPECT_EQ(g_records.tracks[0].race_time[0], 100.0f);
    EXPECT_EQ(g_records.tracks[0].replay[0], 1);
    ReplayHeader h{};
    // On the heap, with room for the longest replay that can be accepted.
    std::vector<ReplayStep> steps(REP_STEPS_MAX);
    // Reads the saved file back through the same check that a replay to watch has to pass.
    ASSERT_EQ(rep_accept_file("gravlin.replays/replay11.rpl", CAR_TABLE_MAX, &h, steps.data(), nullptr, 0), 1)
        << "the race's replay was saved before";
    // All 25 steps, so the file was written while the recording was still whole.
    EXPECT_EQ(h.step_count, 25);
    EXPECT_TRUE(file_exists(tmp / "home/gravlin.records"));

    EXPECT_EQ(g_race_loop.running, 1);
    EXPECT_EQ(g_race_loop.panel_shown, 0);
    EXPECT_EQ(g_race_loop.replay_watched, 0);
    EXPECT_EQ(g_race_loop.post_finish, 0.0f);
    EXPECT_EQ(g_race_loop.timeout_stop, 0);
    EXPECT_EQ(g_race_loop.race_clock, 0.0f);
    EXPECT_EQ(g_race_state.finished, 0);
    EXPECT_EQ(g_replay.count, 0) << "the next race records afresh";
}

TEST_F(RaceEndTest, RacingAgainWithoutReplaySavingEntersNothing) {
    g_drv.replay_saving = 0;
    pending_result(3);
    g_race_loop.panel_shown = 1;
    race_end_key(nullptr, KEY_RETURN);
    // The result stays pending, so it was neither entered nor dropped.
    EXPECT_EQ(g_race_state.result_pending, 1);
    EXPECT_FALSE(file_exists(tmp / "home/gravlin.records"));
}

// Each pass finishes twice. The first finish shows the replay, the second goes straight to the
// panel because the replay was watched. Racing again clears that mark, so the second pass starts
// like the first.
TEST_F(RaceEndTest, ASecondFinishAfterRacingAgainShowsTheReplayAgain) {
    const int five = steps_of_five_seconds();
    for (int race = 0; race < 2; race++) {
        recorded(50);
        finish();
        EXPECT_EQ(steps_to_the_end(), five);
        ASSERT_EQ(g_race_loop.playback, 1) << "race " << race;
        // Ends the playback without stepping through it, which marks the replay as watched and
        // opens the panel.
        race_end_playback_done();
        ASSERT_EQ(g_race_loop.panel_shown, 1);
        // Without racing again the replay is not shown twice.
        finish();
        // Hidden by hand, so that the panel seen below must come from the second finish.
        g_race_loop.panel_shown = 0;
        EXPECT_EQ(steps_to_the_end(), five);
        EXPECT_EQ(g_race_loop.playback, 0);
        EXPECT_EQ(g_race_loop.panel_shown, 1);
        // The selection is 0, so this races again and makes the next pass a new race.
        race_end_key(nullptr, KEY_RETURN);
        EXPECT_EQ(g_race_loop.panel_shown, 0);
    }
}

TEST_F(RaceEndTest, EscAsksFirstInARaceAndLeavesElsewhere) {
    // The order of the tests behind Esc shows in the rows: the mouse look comes before the
    // playback, so with both on the mouse is given back and the position stays 0. A second Esc
    // would then jump to the end.
    struct Case {
        const char *what;
        int mode, panel, playback, mouse_look;
        const char *drive_demo;
        int running, panel_after, mouse_after, position_after;
    } cases[] = {
        {"a race asks first", VIEW_DRIVE, 0, 0, 0, nullptr, 1, 1, 0, 0},
        {"the panel leaves", VIEW_DRIVE, 1, 0, 0, nullptr, 0, 1, 0, 0},
        {"a drive demo leaves", VIEW_DRIVE, 0, 0, 0, "1", 0, 0, 0, 0},
        {"a playback jumps to its end", VIEW_DRIVE, 0, 1, 0, nullptr, 1, 0, 0, 500},
        {"the mouse look gives the mouse back", VIEW_DRIVE, 0, 1, 1, nullptr, 1, 0, 0, 0},
        {"RIDE leaves", VIEW_RIDE, 0, 0, 0, nullptr, 0, 0, 0, 0},
        {"FLY leaves", VIEW_FLY, 0, 0, 0, nullptr, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        run_reset_all();
        g_view.mode = c.mode;
        g_view.mouse_look = c.mouse_look;
        g_race_loop.panel_shown = c.panel;
        g_race_loop.playback = c.playback;
        // Set in each case, though only the row with a playback and no mouse look moves the
        // position there.
        g_race_loop.playback_count = 500;
        if (c.drive_demo) env_set("GV_DRIVE_DEMO", c.drive_demo);
        // Each of these uses of Esc counts as handled, leaving included.
        EXPECT_EQ(race_end_key(nullptr, KEY_ESCAPE), 1) << c.what;
        EXPECT_EQ(g_race_loop.running, c.running) << c.what;
        EXPECT_EQ(g_race_loop.panel_shown, c.panel_after) << c.what;
        EXPECT_EQ(g_view.mouse_look, c.mouse_after) << c.what;
        EXPECT_EQ(g_race_loop.playback_position, c.position_after) << c.what;
        env_unset("GV_DRIVE_DEMO");
    }
}

TEST_F(RaceEndTest, ARaceStartClearsWhatTheRaceBeforeLeft) {
    recorded(30);
    // The camera in use during the tumble. It differs from the saved mode 3, so the check below
    // can tell a restored camera from one left alone.
    g_cam.mode = 4;
    CrashTumble &t = g_car_place.tumble;
    t.active = 1;
    t.bounces = 2;
    t.saved_camera = 3;
    t.height_offset = 120.0f;
    t.nose_rate = -1.0f;
    g_car_place.lap_sample = 77;
    // Differs from the car's sample of 77, to show which of the two is copied to the other.
    g_race_loop.lap_sample = 2000;
    g_race_loop.put_back = 1;
    g_race_loop.timeout_stop = 1;
    g_race_loop.post_finish = 6.0f;
    race_start(nullptr);
    EXPECT_EQ(g_replay.count, 0) << "outside a playback the recording starts afresh";
    EXPECT_EQ(t.active, 0);
    EXPECT_EQ(t.bounces, 0);
    EXPECT_EQ(t.height_offset, 0.0f);
    EXPECT_EQ(t.nose_rate, 0.0f);
    EXPECT_EQ(g_cam.mode, 3) << "the camera before the tumble";
    EXPECT_EQ(g_race_loop.lap_sample, 77) << "the driver's lap sample is where the car was put";
    EXPECT_EQ(g_race_loop.put_back, 0);
    EXPECT_EQ(g_race_loop.timeout_stop, 0);
    EXPECT_EQ(g_race_loop.post_finish, 0.0f);

    recorded(30);
    // The same start with a playback on. This is what lets a finished race go back to its start
    // and then play its own steps.
    g_race_loop.playback = 1;
    race_start(nullptr);
    EXPECT_EQ(g_replay.count, 30) << "a playback keeps the recording it plays";
}

// --- The race-over panel ---

struct PanelTest : RaceEndTest {
    // The order matters: the base fixture gives the temporary folder, the game folder made in it
    // holds the fonts, and the panel needs both fonts and frame buffers to draw.
    void SetUp() override {
        RaceEndTest::SetUp();
        use_game(make_game_folder(tmp, 1, false, false));
        font_load_assets();
        ASSERT_GT(g_font.sets_loaded, 0);
        ASSERT_EQ(r_alloc_frame_buffers(), 1);
        fill(0xFF808040u);
    }
    // Gives the whole frame one colour and marks each pixel with index -1, meaning no palette
    // colour was written there. A pixel of text is then found by its index of 0 or more.
    static void fill(uint32_t argb) {
        for (int i = 0; i < 320 * 200; i++) {
            g_fb.colour[i] = argb;
            g_fb.palette_index[i] = -1;
        }
    }
    // The colour banks written in rows y0..y1 (bit b = bank b).
    static unsigned banks_in_rows(int y0, int y1) {
        unsigned banks = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = 0; x < 320; x++) {
                int16_t p = g_fb.palette_index[y * 320 + x];
                // A bank has 16 colours, so the index divided by 16 is the bank: index 37 is in
                // bank 2 and sets bit 2, value 4.
                if (p >= 0) banks |= 1u << (p >> 4);
            }
        return banks;
    }
};

TEST_F(PanelTest, ThePanelDarkensTheFrameAndBlinksTheSelection) {
    g_race_loop.panel_shown = 1;
    g_race_loop.panel_selection = 0;
    race_end_panel_draw();
    // A corner no text reaches: 27/64 of each channel.
    EXPECT_EQ(g_fb.colour[199 * 320 + 0], 0xFF000000u | (0x80 * 27 / 64) << 16 | (0x80 * 27 / 64) << 8 | 0x40 * 27 / 64);
    EXPECT_EQ(banks_in_rows(52, 70), 1u << 2) << "the title in bank 2";
    EXPECT_EQ(banks_in_rows(92, 110), 1u << 14) << "frame 0: bit 4 clear, the selection in bank 14";
    // The choice not selected is in bank 14 as well, so at frame 0 the two look alike.
    EXPECT_EQ(banks_in_rows(122, 140), 1u << 14);
    EXPECT_EQ(banks_in_rows(0, 51), 0u);

    // Bit 4 of the frame counter switches the selected line every 16 frames: 16 to 31 show it in
    // bank 2, 15 and 32 in bank 14. The other line stays in bank 14 in each case.
    struct Case {
        int frames, selection;
        unsigned again, leave;
    } cases[] = {
        {16, 0, 1u << 2, 1u << 14},
        {31, 0, 1u << 2, 1u << 14},
        {32, 0, 1u << 14, 1u << 14},
        {16, 1, 1u << 14, 1u << 2},
        {15, 1, 1u << 14, 1u << 14},
    };
    for (const Case &c : cases) {
        // The drawing before left its indices in the frame; without a fresh fill its banks would
        // be found again.
        fill(0xFF808040u);
        g_race_loop.panel_frames = c.frames;
        g_race_loop.panel_selection = c.selection;
        race_end_panel_draw();
        EXPECT_EQ(banks_in_rows(92, 110), c.again) << c.frames << " " << c.selection;
        EXPECT_EQ(banks_in_rows(122, 140), c.leave) << c.frames << " " << c.selection;
        EXPECT_EQ(g_race_loop.panel_frames, c.frames + 1) << "one frame more each drawing";
    }
}

TEST_F(PanelTest, NoPanelDrawsNothing) {
    race_end_panel_draw();
    // The middle of the frame keeps its exact colour, so it was not darkened either.
    EXPECT_EQ(g_fb.colour[100 * 320 + 160], 0xFF808040u);
    EXPECT_EQ(banks_in_rows(0, 199), 0u);
}

// --- A saved replay to watch ---

struct ReplayFileTest : RaceEndTest {
    void SetUp() override {
        RaceEndTest::SetUp();
        set_up_race();
        // Tests write the replay file directly, so its folder has to exist first.
        mk_make_dirs(tmp / "home/gravlin.replays");
    }
    // Track 1 with car 0 of a table of three.
    static void set_up_race() {
        // A file is compared with these values: its track, direction and car must be those of this
        // race. run_reset_all clears them, so the loops call this again after it.
        g_drv.track = 1;
        g_race_load.race_set_up = 1;
        g_race_load.reversed = 0;
        g_cars.count = 3;
        g_cars.selected = 0;
    }
    // What a refused file leaves: one line of the refusal, no playback.
    static void expect_refused(const Printed &p, const char *name, const std::string &message, const std::string &what) {
        // rfind from position 0 finds the text only at the very start of the output, so the
        // message must begin with the name as it was given.
        EXPECT_EQ(p.err.rfind(std::string("replay: ") + name, 0), 0u) << what << ": " << p.err;
        EXPECT_NE(p.err.find(message), std::string::npos) << what << ": " << p.err;
        // Exactly one newline, so one damaged file gives one message and not a chain of them.
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << what;
        EXPECT_EQ(g_race_loop.playback, 0) << what;
        EXPECT_EQ(g_race_loop.replay_from_file, 0) << what;
        EXPECT_EQ(g_replay.count, 0) << what << ": nothing half-read is played";
        EXPECT_EQ(g_race_rules.replay_playing, 0) << what;
    }
    // Writes under the name that watch uses by default.
    void put_replay(const Bytes &b) { ASSERT_TRUE(mk_write_file(tmp / "home/gravlin.replays/replay11.rpl", b)); }
    // Sets the switch and starts the file as a race start would, returning what was printed. The
    // switch stays set after the call.
    static Printed watch(const char *name = "gravlin.replays/replay11.rpl") {
        env_set("GV_REPLAYFILE", name);
        return printed([] { race_end_start_replay_file(nullptr); });
    }
};

TEST_F(ReplayFileTest, AWholeReplayOfThisRacePlaysAtOnce) {
    Bytes b = mk_replay_bytes(1, 120);
    put_replay(b);
    Printed p = watch();
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(g_race_loop.playback, 1);
    EXPECT_EQ(g_race_loop.replay_from_file, 1);
    EXPECT_EQ(g_race_loop.playback_count, 120);
    EXPECT_EQ(g_race_loop.playback_position, 0);
    EXPECT_EQ(g_race_loop.replay_camera, -1);
    EXPECT_EQ(g_replay.count, 120);
    // The steps as the file holds them, field by field.
    ReplayStep expected[120];
    // The header takes 36 bytes and the steps follow at once. Parsing them here gives the expected
    // values from the same bytes.
    ASSERT_EQ(rep_parse_steps(b.data() + 36, b.size() - 36, 120, expected), 120);
    // The first two steps, the middle one and the last. A shift by one step would show at each of
    // them, since whole steps are compared byte for byte.
    for (int k : {0, 1, 60, 119}) {
        EXPECT_EQ(std::memcmp(&g_replay.steps[k], &expected[k], sizeof(ReplayStep)), 0) << k;
    }
    // Step 120 is the first one after the end.
    EXPECT_EQ(rep_buffer()[120].x, 0.0f) << "nothing past the count";
}

TEST_F(ReplayFileTest, AReplayThatCannotBeUsedLeavesAnOrdinaryRace) {
    // Takes a copy of the file and writes a 32-bit number into it, low byte first. The cases use
    // it on the header: the track at byte 8, the direction at 12, the car at 16 and the step count
    // at 32.
    auto with = [](Bytes b, size_t at, int32_t v) {
        // The unsigned form makes the shifts well defined for negative values; -1 becomes four
        // bytes of 0xFF.
        for (int k = 0; k < 4; k++) b[at + k] = (uint8_t)((uint32_t)v >> (8 * k));
        return b;
    };
    const Bytes good = mk_replay_bytes(1, 50);
    Bytes magic = good;
    magic[3] = 'X';
    Bytes cut = good;
    // One missing byte spoils the last step, so 49 of the 50 steps are whole.
    cut.resize(good.size() - 1);
    // Each row has one fault and the part of the message that names it. The step count is valid up
    // to 60000: with that number the header passes and the body is found too short, with 60001 the
    // file is no replay at all. Car 2 is in the table but is not this race's car, while car 3 is
    // one past the last.
    struct Case {
        const char *what;
        Bytes bytes;
        const char *name;
        std::string message;
    } cases[] = {
        {"a wrong magic", magic, nullptr, " is not a replay, the race runs without it\n"},
        {"no steps", with(good, 32, 0), nullptr, " is not a replay, "},
        {"60001 steps", with(good, 32, 60001), nullptr, " is not a replay, "},
        {"a foreign file", mk_bytes("P6\n320 200\n255\n and some more bytes than a header"), nullptr, " is not a replay, "},
        {"a cut header", Bytes(good.begin(), good.begin() + 20), nullptr, " is not a replay, "},
        {"a cut body", cut, nullptr, " is cut short (49 of its 50 steps), "},
        {"more steps than the body", with(good, 32, 60000), nullptr, " is cut short (50 of its 60000 steps), "},
        {"another track", with(good, 8, 2), nullptr, " is of track 2 with car 0, not of this race (track 1, car 0)"},
        {"the other way round", with(good, 12, 1), nullptr, " is of track 1 reversed with car 0, not of this race"},
        {"another car", with(good, 16, 2), nullptr, " is of track 1 with car 2, not of this race (track 1, car 0)"},
        {"car 99", with(good, 16, 99), nullptr, " names car 99, not one of the 3 cars of the car table, the race"},
        {"the car past the table", with(good, 16, 3), nullptr, " names car 3, not one of the 3 cars of the car table"},
        {"a negative car", with(good, 16, -1), nullptr, " names car -1, not one of the 3 cars of the car table"},
        {"no file", good, "gravlin.replays/replay19.rpl", " cannot be opened, the race runs without it\n"},
        {"a name out of the home folder", good, "/etc/passwd", " is not a name of a saved replay, "},
        {"a name going up", good, "gravlin.replays/../../x.rpl", " is not a name of a saved replay, "},
    };
    for (const Case &c : cases) {
        // A fresh state for each file, so that nothing an earlier case left can pass for a
        // refusal.
        run_reset_all();
        set_up_race();
        put_replay(c.bytes);
        // Rows without a name of their own read the file just written.
        const char *name = c.name ? c.name : "gravlin.replays/replay11.rpl";
        expect_refused(watch(name), name, c.message, c.what);
    }
}

TEST_F(ReplayFileTest, AFileWithADamagedStepIsRefusedBeforeItDrives) {
    const char *name = "gravlin.replays/replay11.rpl";
    for (const MkDamagedReplay &d : mk_damaged_replays()) {
        run_reset_all();
        set_up_race();
        put_replay(d.bytes);
        // The expected fault text comes with each damaged file, so the reason given is checked as
        // well as the step.
        const std::string message = " is damaged at step " + std::to_string(d.step) + " of its 50 (" + d.fault +
                                    "), the race runs without it\n";
        expect_refused(watch(), name, message, d.name);
    }
    // In a cut body: a damaged step before the cut is what is said; past
    // the cut nothing is read, so nothing there is damaged.
    const struct {
        // Counted from 0, while the message counts from 1: step 5 is reported as step 6.
        int step;
        const char *message;
    } cuts[] = {
        {5, " is damaged at step 6 of its 50 (steer 3, beyond the lock of -1..1), "},
        {48, " is cut short (46 of its 50 steps), "},
    };
    for (const auto &c : cuts) {
        // A steer value of 3 is outside the range of -1 to 1.
        Bytes b = mk_replay_with_step(mk_replay_bytes(1, 50), c.step, MK_STEP_STEER, 3.0f);
        // A step takes 28 bytes, so the body shrinks from 1400 to 1300 bytes and 46 whole steps
        // remain. Step 5 is among them, step 48 is not.
        b.resize(b.size() - 100);
        run_reset_all();
        set_up_race();
        put_replay(b);
        expect_refused(watch(), name, c.message, "cut at step " + std::to_string(c.step));
    }
}

TEST_F(ReplayFileTest, EveryValueARaceRecordsPlays) {
    const Bytes good = mk_replay_bytes(1, 50);
    // The other side of the damage check: values at the very ends of the ranges must pass. A check
    // made stricter by mistake would refuse replays of real races.
    struct Case {
        const char *what;
        Bytes bytes;
    } cases[] = {
        {"no throttle", mk_replay_with_step(good, 1, MK_STEP_THROTTLE, 0.0f)},
        {"a negative zero throttle", mk_replay_with_step(good, 1, MK_STEP_THROTTLE, -0.0f)},
        {"full brake", mk_replay_with_step(good, 1, MK_STEP_BRAKE, 1.0f)},
        {"the finish's brake", mk_replay_with_step(good, 1, MK_STEP_BRAKE, 0.4f)},
        {"full lock left", mk_replay_with_step(good, 1, MK_STEP_STEER, 1.0f)},
        {"full lock right", mk_replay_with_step(good, 1, MK_STEP_STEER, -1.0f)},
        {"the keyboard's lock", mk_replay_with_step(good, 1, MK_STEP_STEER, -1023.0f / 1024.0f)},
        {"a shift down", mk_replay_with_step(good, 1, MK_STEP_GEAR, -1)},
        {"every flag", mk_replay_with_step(good, 1, MK_STEP_FLAGS, 7)},
    };
    for (const Case &c : cases) {
        run_reset_all();
        set_up_race();
        put_replay(c.bytes);
        // Accepted means silent: any message on the error output would be a refusal.
        Printed p = watch();
        EXPECT_EQ(p.err, "") << c.what;
        EXPECT_EQ(g_race_loop.playback, 1) << c.what;
        EXPECT_EQ(g_replay.count, 50) << c.what;
    }
}

TEST_F(ReplayFileTest, NoFileNoIntroNoCar) {
    put_replay(mk_replay_bytes(1, 50));
    // The file is there and good, but without the switch nothing looks for it.
    EXPECT_EQ(printed([] { race_end_start_replay_file(nullptr); }).err, "") << "no GV_REPLAYFILE";
    // The switch is set by watch from here on, so the intro flag alone keeps the replay from
    // playing.
    g_drv.intro = 1;
    EXPECT_EQ(watch().err, "") << "the intro plays no replay";
    EXPECT_EQ(g_race_loop.playback, 0);
    g_drv.intro = 0;
    // Unlike the intro this is reported, because a replay was asked for and cannot be driven.
    g_race_load.race_set_up = 0;
    EXPECT_NE(watch().err.find(" has no car to drive in this race, "), std::string::npos);
    EXPECT_EQ(g_race_loop.playback, 0);
    // A race without a car table has none either.
    g_race_load.race_set_up = 1;
    // The race is set up again here, so the empty car table alone is the cause.
    g_cars.count = 0;
    EXPECT_NE(watch().err.find(" has no car to drive in this race, "), std::string::npos);
    EXPECT_EQ(g_race_loop.playback, 0);
}

// --- The leaving sequence ---

struct LeaveTest : RaceEndTest {
    // Restart asked for, and with how many arguments.
    int restart_argc() const { return app_restart_requested() ? rec->restart_argc : -1; }
};

TEST_F(LeaveTest, TheHandOverSwitchesAndTheRestart) {
    // Only a race that came from the menu, with no closed window and no demo, asks for a restart.
    // Only then are the switches taken away; the program ends in the other cases, and they stay as
    // they were.
    struct Case {
        const char *what;
        const char *from_menu, *demo, *drive_demo;
        int quit, game;
        int restart;
        bool switches_unset, car_unset;
    } cases[] = {
        {"a race of the menu goes back to it", "1", nullptr, nullptr, 0, 1, 1, true, true},
        {"the sequel keeps its car", "1", nullptr, nullptr, 0, 2, 1, true, false},
        {"a race of the command line ends the program", nullptr, nullptr, nullptr, 0, 1, -1, false, false},
        {"a closed window ends the program", "1", nullptr, nullptr, 1, 1, -1, false, false},
        {"a walk demo ends the program", "1", "40", nullptr, 0, 1, -1, false, false},
        {"a drive demo ends the program", "1", nullptr, "300", 0, 1, -1, false, false},
    };
    for (const Case &c : cases) {
        run_reset_all();
        // A request from the case before would otherwise be taken for this one's.
        app_restart_clear();
        rec->game = c.game;
        if (c.from_menu) env_set("GV_FROM_MENU", c.from_menu);
        if (c.demo) env_set("GV_DEMO", c.demo);
        if (c.drive_demo) env_set("GV_DRIVE_DEMO", c.drive_demo);
        // Set in each case, to see which of the two the leaving removes. With game 2 the car's
        // switch survives.
        env_set("GV_INTRO", "1");
        env_set("GV_CAR", "2");
        g_race_loop.quit = c.quit;
        EXPECT_EQ(race_end_leave(), 0) << c.what;
        // The helper gives -1 when no restart was asked for, which keeps that apart from a restart
        // with any number of arguments.
        EXPECT_EQ(restart_argc(), c.restart) << c.what;
        // A case that did not set the switch finds it missing anyway, hence the second half of the
        // condition.
        EXPECT_EQ(env_get("GV_FROM_MENU") == nullptr, c.switches_unset || !c.from_menu) << c.what;
        EXPECT_EQ(env_get("GV_INTRO") == nullptr, c.switches_unset) << c.what;
        EXPECT_EQ(env_get("GV_CAR") == nullptr, c.car_unset) << c.what;
        for (const char *s : kSwitches) env_unset(s);
    }
    app_restart_clear();
    // The game number goes back to 1 after the row that used 2.
    rec->game = 1;
}

TEST_F(LeaveTest, AChampionshipRaceHandsItsResultBack) {
    // The result is the place, the time with two decimals, and 1 for a time-out. The HUD's place
    // counts if it is not 0, otherwise the present position: 2 with position 4 gives 2, and 0 with
    // position 3 gives 3. A finish wins over a time-out, so with both set the last field is 0.
    struct Case {
        const char *what;
        int finished, timeout_stop, hud_place, position;
        float total;
        const char *result;
    } cases[] = {
        {"a finish, the HUD's place", 1, 0, 2, 4, 95.5f, "2,95.50,0"},
        {"a finish, the place of now", 1, 0, 0, 3, 101.256f, "3,101.26,0"},
        {"stopped by the time-out", 0, 1, 0, 5, 44.0f, "5,44.00,1"},
        {"a finish that also timed out counts as a finish", 1, 1, 1, 1, 60.0f, "1,60.00,0"},
        {"left before the finish", 0, 0, 0, 2, 30.0f, nullptr},
    };
    for (const Case &c : cases) {
        run_reset_all();
        app_restart_clear();
        env_set("GV_FROM_MENU", "1");
        env_set("GV_CHAMP", "1");
        // Must be replaced by the new result, or removed if the race was left early; the menu
        // would otherwise take it for this race's.
        env_set("GV_CHAMP_RESULT", "9,9.99,0");  // what an earlier race left
        g_race_state.finished = c.finished;
        g_race_loop.timeout_stop = c.timeout_stop;
        g_hud.finish_place = c.hud_place;
        g_opp.player_position = c.position;
        g_race_state.total_time = c.total;
        race_end_leave();
        const char *got = env_get("GV_CHAMP_RESULT");
        if (c.result) {
            ASSERT_NE(got, nullptr) << c.what;
            EXPECT_STREQ(got, c.result) << c.what;
        } else {
            // Gone rather than empty.
            EXPECT_EQ(got, nullptr) << c.what;
        }
        EXPECT_EQ(restart_argc(), 1) << c.what;
        EXPECT_NE(env_get("GV_CHAMP"), nullptr) << "the menu takes the championship back";
    }
    app_restart_clear();
}

TEST_F(LeaveTest, WithoutAChampionshipNoResultIsTouched) {
    env_set("GV_FROM_MENU", "1");
    env_set("GV_CHAMP_RESULT", "1,2.00,0");
    // Even a finished race writes nothing here, because GV_CHAMP is not set.
    finish();
    race_end_leave();
    EXPECT_STREQ(env_get("GV_CHAMP_RESULT"), "1,2.00,0");
    app_restart_clear();
}

TEST_F(LeaveTest, LeavingEntersTheRecordsAndDropsTheStartGuard) {
    g_drv.replay_saving = 1;
    // With five laps the race time of 100 must not enter, although it would beat the 900 standing
    // in the table.
    pending_result(5);
    // The guard has to be cleared in memory and also written to the settings file, so both are
    // checked.
    g_settings.starting_high = 1;
    env_set("GV_FROM_MENU", "1");
    race_end_leave();
    EXPECT_EQ(g_race_state.result_pending, 0);
    EXPECT_EQ(g_records.tracks[0].lap_time[0], 31.5f);
    EXPECT_EQ(g_records.tracks[0].race_time[0], 900.0f) << "five laps enter only the best lap";
    EXPECT_EQ(g_settings.starting_high, 0);
    EXPECT_TRUE(file_exists(tmp / "home/gravlin.cfg"));
    app_restart_clear();

    // A race of the command line enters its records too.
    run_reset_all();
    g_drv.replay_saving = 1;
    pending_result(3);
    race_end_leave();
    EXPECT_EQ(g_race_state.result_pending, 0);
    // No restart, yet the result was entered: the records do not depend on the way out.
    EXPECT_EQ(restart_argc(), -1);
}

namespace {
// The time the next reading will return. A test sets it before the fade and resets the count of
// readings below.
uint32_t g_fake_ms = 0;
int g_clock_calls = 0;
// The fade's clock: 250 ms a reading.
uint32_t fake_clock() {
    g_clock_calls++;
    uint32_t t = g_fake_ms;
    // Moves on after the reading, so the first one returns the start value itself. Unsigned, so it
    // wraps round without trouble.
    g_fake_ms += 250;
    return t;
}
}  // namespace

TEST_F(LeaveTest, TheFadeOutDarkensTheLastFrameUnlessNoneIsWanted) {
    struct Case {
        const char *what;
        int quit, intro;
        const char *demo, *drive_demo;
        bool fades;
    } cases[] = {
        {"a race fades out", 0, 0, nullptr, nullptr, true},
        {"a closed window", 1, 0, nullptr, nullptr, false},
        {"the intro", 0, 1, nullptr, nullptr, false},
        {"a walk demo", 0, 0, "40", nullptr, false},
        {"a drive demo", 0, 0, nullptr, "50", false},
    };
    for (const Case &c : cases) {
        run_reset_all();
        // After the reset and in each case, because the fade needs a frame to darken.
        ASSERT_EQ(r_alloc_frame_buffers(), 1);
        for (int i = 0; i < 320 * 200; i++) g_fb.colour[i] = 0xFFC86432u;
        // It wraps round during the fade: 2^32 - 250, then 0, then 250.
        g_fake_ms = 0u - 250u;
        g_clock_calls = 0;
        // Set in each case, before the leaving reads any time.
        race_end_use_clock(fake_clock);
        g_race_loop.quit = c.quit;
        g_drv.intro = c.intro;
        if (c.demo) env_set("GV_DEMO", c.demo);
        if (c.drive_demo) env_set("GV_DRIVE_DEMO", c.drive_demo);
        race_end_leave();
        // The last picture of the fade is the frame at half its level.
        uint32_t expected = c.fades ? 0xFF643219u : 0xFFC86432u;
        EXPECT_EQ(g_fb.colour[0], expected) << c.what;
        EXPECT_EQ(g_fb.colour[320 * 200 - 1], expected) << c.what;
        // One reading for the start, one at 250 ms that draws the half level, and one at 500 ms
        // that ends the fade. Without a fade the clock is not read at all.
        EXPECT_EQ(g_clock_calls, c.fades ? 3 : 0) << c.what;
        for (const char *s : kSwitches) env_unset(s);
    }
}

// Without a display (no video here) the fade's pictures are 20 ms apart
// whatever the time they take: the last of them, at 480 ms, shows the frame
// at 1 - 480 / 500 of its level.
TEST_F(LeaveTest, WithoutADisplayTheFadeCountsItsPictures) {
    // The case depends on frames that are not paced, so this is checked first.
    ASSERT_EQ(vid_frames_paced(), 0);
    ASSERT_EQ(r_alloc_frame_buffers(), 1);
    for (int i = 0; i < 320 * 200; i++) g_fb.colour[i] = 0xFFC86432u;
    race_end_use_clock(nullptr);
    race_end_leave();
    // 1 - 480 / 500 is 0.04, and 200, 100 and 50 times that are 8, 4 and 2.
    EXPECT_EQ(g_fb.colour[0], 0xFF080402u);
    EXPECT_EQ(g_fb.colour[320 * 200 - 1], 0xFF080402u);
}

// This fixture allocates no frame buffers, so the leaving has nothing to darken and must not read
// the clock.
TEST_F(LeaveTest, NoFrameNoFade) {
    g_clock_calls = 0;
    race_end_use_clock(fake_clock);
    race_end_leave();
    EXPECT_EQ(g_clock_calls, 0);
}

// --- A replay written short ---

TEST_F(RaceEndTest, AReplayWrittenShortIsRemovedAndReported) {
    recorded(200);  // 36 + 5600 bytes
    mk_make_dirs(tmp / "home/gravlin.replays");
    struct rlimit old;
    // The old limits are kept because the new ones apply to the whole process.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write fail with an error that the code can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered; an ordinary process can raise it again up to the hard limit,
    // but could not raise a lowered hard limit.
    small.rlim_cur = 1000;  // the write stops short at 1000 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Starts at 1, so the 0 expected below must come from the call.
    int written = 1;
    Printed p = printed([&] { written = rep_save_replay(1, 1); });
    // Put back before the checks, since their own output may go to a file and would be cut by the
    // limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(p.err, "gravlin: cannot write " + (tmp / "home/gravlin.replays/replay11.rpl") + " (file too large)\n");
    int files = 0;
    // Counts whatever is in the folder, so a leftover is found under any name.
    for (const auto &e : std::filesystem::directory_iterator(tmp / "home/gravlin.replays")) {
        (void)e;
        files++;
    }
    EXPECT_EQ(files, 0) << "neither the replay nor its temporary file is left";
}
