// The game driver's start and dispatch, in the test's own process: the
// choices that no end-to-end run of this build can reach (the sequel's front
// ends) and the state a race run starts with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../platform/record_fixture.h"
#include "game/driver.h"
#include "game/test_runs.h"
#include "platform/env.h"
#include "platform/settings.h"

namespace {

// The environment belongs to the whole process, and the driver itself sets some of these, such as
// GV_FROM_MENU. They are therefore cleared around each test and again between the cases of a
// table.
const char *const k_switches[] = {
    "GV_NOMENU",  "GV_T2MENU3D", "GV_T2PLAINMENU", "GV_T2MENU_SHOT", "GV_T2PHYS",     "GV_T2ROBOT",
    "GV_T2SCRIPT", "GV_SNDWAV",  "GV_FRAMELOG",    "GV_SNDLOG",      "GV_TRACK",      "GV_FROM_RACE",
    "GV_FROM_MENU", "GV_MODE",   "GV_INTRO",       "GV_INTRO_DONE",  "GV_CHEAT",      "GV_DRIVE_DEMO",
    "GV_RECORDTEST", "GV_REPLAYFILE", "GV_CAR",    "GV_RES",         "GV_CYCLETEST",  "GV_DEMO",
};

// Runs the driver's steps inside the test process, with a game folder made for the test. What a
// step decides is read back from g_drv, from the switches it sets and from the restart it asks
// for.
struct DriverTest : RecordTest {
    char prog[8] = "gravlin";
    // Both are members because argv points into the strings of args, and the driver keeps the argv
    // pointer after begin() has returned.
    std::vector<std::string> args;
    std::vector<char *> argv;

    // The base class goes first, as its tmp and rec are used below.
    void SetUp() override {
        RecordTest::SetUp();
        clear_switches();
        use_game(make_game_folder(tmp, 1, true, false, "g"));
        rec->start_argv[0] = prog;
    }
    // Clears the switches once more, so that nothing a test or the driver has set reaches the next
    // test.
    void TearDown() override {
        clear_switches();
        RecordTest::TearDown();
    }
    static void clear_switches() {
        for (const char *s : k_switches) env_unset(s);
    }
    // Starts a run with these arguments after the program's name.
    void begin(std::vector<std::string> a) {
        // The strings must be in their final place before their addresses are taken; changing args
        // afterwards could leave argv pointing at freed memory.
        args = std::move(a);
        argv.assign(1, prog);
        for (auto &s : args) argv.push_back(s.data());
        // The list ends with a null pointer, as for main(), and the count passed on leaves it out:
        // two arguments make four entries and a count of 3.
        argv.push_back(nullptr);
        // Drops a restart asked for by an earlier case, which restart() would otherwise report as
        // this one's.
        app_restart_clear();
        drv_reset_run();  // a fresh run
        drv_begin_run((int)argv.size() - 1, argv.data());
    }
    // Gives the arguments of the requested restart without the program's name. An empty list means
    // that none was requested.
    std::vector<std::string> restart() const {
        std::vector<std::string> v;
        if (!app_restart_requested()) return v;
        char **a = app_run_argv();
        for (int i = 1; i < app_run_argc(); i++) v.push_back(a[i]);
        return v;
    }
    // Tells a switch that is not set from one set to an empty text, which counts as set for
    // GV_NOMENU.
    static std::string sw(const char *name) {
        const char *v = env_get(name);
        return v ? v : "(unset)";
    }
};

}  // namespace

// The choice depends on the switches, on the video driver in use (empty while video is not
// started) and on the one named in the environment. In this table a GV_T2MENU3D other than 0 gives
// the 3D menu even in a test run or with GV_NOMENU. GV_NOMENU comes next and beats GV_T2PLAINMENU,
// even when its value is empty.
TEST_F(DriverTest, WhichOfTheSequelsFrontEnds) {
    struct Case {
        std::vector<std::pair<const char *, const char *>> set;
        const char *current, *env_driver;
        DrvSequelFrontEnd expect;
    };
    // Single letters keep each row of the table on one line.
    const DrvSequelFrontEnd M = DRV_T2_MENU3D, P = DRV_T2_PLAIN_MENU, R = DRV_T2_RACE;
    // GV_T2MENU3D=0 alone means the plain menu in an ordinary start, but a race under the dummy
    // driver, where only GV_T2PLAINMENU or a picture switch brings a menu. GV_T2MENU_SHOT does so
    // only while video is not started: with the dummy driver already in use, the same switch gives
    // a race.
    const Case cases[] = {
        // Ordinary starts.
        {{}, "", nullptr, M},
        {{{"GV_T2PLAINMENU", "1"}}, "", nullptr, P},
        {{{"GV_T2MENU3D", "0"}}, "", nullptr, P},
        {{{"GV_T2MENU3D", "x"}}, "", nullptr, P},
        {{{"GV_T2MENU3D", "2x"}}, "", nullptr, P},  // no number: 0
        {{{"GV_T2MENU3D", "1"}, {"GV_T2PLAINMENU", "1"}}, "", nullptr, M},
        {{{"GV_T2MENU3D", "0"}, {"GV_T2PLAINMENU", "1"}}, "x11", "x11", P},
        // No menu.
        {{{"GV_NOMENU", "1"}}, "", nullptr, R},
        {{{"GV_NOMENU", "1"}, {"GV_T2MENU3D", "0"}}, "", nullptr, R},
        {{{"GV_NOMENU", "1"}, {"GV_T2MENU3D", "2"}}, "", nullptr, M},
        {{{"GV_NOMENU", ""}, {"GV_T2PLAINMENU", "1"}}, "", nullptr, R},
        // Test runs, by switch or by the dummy driver in use.
        {{{"GV_T2PHYS", "1"}}, "", nullptr, R},
        // A test that names the plain menu gets it, as GV_T2MENU3D the 3D menu.
        {{{"GV_T2ROBOT", "1"}, {"GV_T2PLAINMENU", "1"}}, "", nullptr, P},
        {{{"GV_T2PLAINMENU", "1"}}, "dummy", "dummy", P},
        {{{"GV_T2MENU3D", "1"}, {"GV_T2PLAINMENU", "1"}}, "dummy", nullptr, M},
        {{{"GV_T2MENU3D", "0"}, {"GV_T2PLAINMENU", "1"}, {"GV_T2PHYS", "1"}}, "", nullptr, P},
        {{{"GV_T2SCRIPT", "a"}, {"GV_T2MENU3D", "1"}}, "", nullptr, M},
        {{{"GV_SNDWAV", "x.wav"}}, "", nullptr, R},
        {{{"GV_FRAMELOG", "1"}}, "", nullptr, R},
        {{{"GV_SNDLOG", "1"}}, "", nullptr, R},
        {{}, "dummy", "dummy", R},
        {{{"GV_T2MENU3D", "1"}}, "dummy", nullptr, M},
        {{{"GV_T2MENU_SHOT", "m.ppm"}}, "dummy", "dummy", R},
        // Pictures without a display: SDL_VIDEODRIVER=dummy, video not started.
        {{}, "", "dummy", R},
        {{{"GV_T2MENU3D", "1"}}, "", "dummy", M},
        {{{"GV_T2MENU3D", "0"}}, "", "dummy", R},
        {{{"GV_T2MENU3D", "0"}, {"GV_T2MENU_SHOT", "m.ppm"}}, "", "dummy", P},
        {{{"GV_T2MENU_SHOT", "m.ppm"}}, "", "dummy", M},
        {{{"GV_T2MENU_SHOT", "m.ppm"}, {"GV_T2PLAINMENU", "1"}}, "", "dummy", P},
        {{{"GV_T2PLAINMENU", "1"}}, "", "dummy", P},
        {{{"GV_T2MENU3D", "0"}, {"GV_T2PLAINMENU", "1"}}, "", "dummy", P},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Without this a switch from one row would still be set in the next.
        clear_switches();
        for (auto &[name, value] : c.set) env_set(name, value);
        // The rows have no names, so a failure is reported by its index, counted from 0.
        EXPECT_EQ(drv_sequel_front_end(c.current, c.env_driver), c.expect) << "case " << n;
        n++;
    }
}

TEST_F(DriverTest, TheSequelsRaceStraightAway) {
    use_game(make_game_folder(tmp, 2, true, false, "g2"), 2);
    struct Case {
        const char *track;
        const char *from_race;
        std::vector<std::string> restart;
    };
    // The track's number chooses both the folder and the second argument. Numbers outside the
    // range, here 9 and 0, fall back to track 1 and are not refused.
    const Case cases[] = {
        {nullptr, nullptr, {"build/dec/MAP1", "1"}},
        {"7", nullptr, {"build/dec/MAP7", "7"}},
        {"9", nullptr, {"build/dec/MAP1", "1"}},
        {"0", nullptr, {"build/dec/MAP1", "1"}},
        {"3", "1", {}},  // back from a race: the program ends
    };
    for (const Case &c : cases) {
        clear_switches();
        env_set("GV_NOMENU", "1");
        if (c.track) env_set("GV_TRACK", c.track);
        if (c.from_race) env_set("GV_FROM_RACE", c.from_race);
        begin({});
        // The result is 0 whether a race follows or the program ends, so only the restart request
        // tells the two apart.
        EXPECT_EQ(drv_front_end_sequel(), 0);
        EXPECT_EQ(restart(), c.restart) << (c.track ? c.track : "-");
    }
}

TEST_F(DriverTest, TheSequelsMenusThePlainMenusPictureAndThe3DMenusAttractRace) {
    use_game(make_game_folder(tmp, 2, true, false, "g2"), 2);
    // The plain menu first: the 3D menu opens the window, and a run on a
    // window of the dummy driver is a test run that races at once.  Its
    // picture taken, the plain menu ends the sequel.
    env_set("GV_T2MENU3D", "0");
    // The path lies in the test's own folder, and the same text is looked for in the printed line
    // below.
    const std::string picture = tmp / "m.ppm";
    env_set("GV_T2MENU_SHOT", picture.c_str());  // the plain menu in every mode
    begin({});
    testing::internal::CaptureStdout();
    EXPECT_EQ(drv_front_end_sequel(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("saved " + picture + "\n"), std::string::npos) << out;
    EXPECT_TRUE(file_exists(picture));
    EXPECT_FALSE(app_restart_requested()) << "the user quit";
    EXPECT_EQ(sw("GV_FROM_MENU"), "(unset)");
    env_unset("GV_T2MENU_SHOT");
    // The plain menu's kept records: its league and the free-run laps.
    for (int slot : {SLOT_T2_LEAGUE, SLOT_T2_FREE_LAPS}) {
        // These slots keep their memory after the menu has ended. It is freed here, and each slot
        // is set to null so that the 3D menu below doesn't find a pointer to freed memory.
        mem_free(app_slot_get(slot));
        app_slot_set(slot, nullptr);
    }

    env_set("GV_T2MENU3D", "1");
    begin({});
    // The first 3D menu of the process plays the attract race at once.
    EXPECT_THROW(drv_front_end_sequel(), AppRestartJump);
    // This restart leaves drv_front_end_sequel() by an exception instead of a return, so there is
    // no result to compare and only the request and the switches remain to be checked.
    EXPECT_TRUE(app_restart_requested());
    EXPECT_EQ(sw("GV_T2GAME"), "128");
    mem_free(app_slot_get(SLOT_T2_MENU_SNAPSHOT));
    app_slot_set(SLOT_T2_MENU_SNAPSHOT, nullptr);
    // Several of these, such as GV_COND and GV_T2GAME, are not in k_switches, so TearDown would
    // leave them set for later tests.
    for (const char *name : {"GV_FROM_MENU", "GV_TRACK", "GV_COND", "GV_DIFF", "GV_LAPS", "GV_T2SEED", "GV_T2GAME",
                             "GV_TEAM", "GV_CAR", "GV_T2AUTO", "GV_T2NAME", "GV_T2ENTRIES"})
        env_unset(name);
    app_restart_clear();
}

TEST_F(DriverTest, AMenuChoiceBecomesARace) {
    struct Case {
        int track, car;
        std::vector<std::string> restart;
        const char *loading;  // no frame and no fonts here: the screen shows nothing, silently
    };
    const Case cases[] = {
        {9, 2, {"build/dec/MAP3I", "3"}, ""},
        {4, 0, {"build/dec/MAP4", "4"}, ""},
        {12, 4, {"build/dec/MAP6I", "6"}, ""},
        {7, 1, {"build/dec/MAP1I", "1"}, ""},
    };
    for (const Case &c : cases) {
        clear_switches();
        // Set as if the intro had just run, so that the checks below can see it removed.
        env_set("GV_INTRO", "1");
        begin({});
        // Starts at 1 to show that the menu's choice sets it back to 0 and that it does not get
        // into the settings file.
        g_settings.starting_high = 1;
        testing::internal::CaptureStderr();
        // The first argument is how the menu ended: 1 for a chosen race, 0 for quitting and 2 for
        // being left idle.
        EXPECT_EQ(drv_after_menu(1, c.track, c.car), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.loading);
        EXPECT_EQ(restart(), c.restart) << c.track;
        EXPECT_EQ(sw("GV_CAR"), std::to_string(c.car));
        EXPECT_EQ(sw("GV_FROM_MENU"), "1");
        EXPECT_EQ(sw("GV_INTRO_DONE"), "1");
        EXPECT_EQ(sw("GV_INTRO"), "(unset)");
        EXPECT_EQ(g_settings.starting_high, 0) << "the race's own picture decides";
        EXPECT_EQ(read_text(tmp / "home/gravlin.cfg").find("starting_high"), std::string::npos);
    }
}

TEST_F(DriverTest, QuitOrIdleInTheMenu) {
    begin({});
    // The track and car given here must have no effect: quitting asks for no restart and sets no
    // GV_FROM_MENU.
    EXPECT_EQ(drv_after_menu(0, 3, 1), 0);
    EXPECT_FALSE(app_restart_requested());
    EXPECT_EQ(sw("GV_FROM_MENU"), "(unset)");

    // Idle: the intro, with the car the menu last held.
    EXPECT_EQ(drv_after_menu(2, 3, 4), 0);
    // The menu's track 3 is not used, as the intro asks for MAP2; only the car is carried over.
    EXPECT_EQ(restart(), (std::vector<std::string>{"build/dec/MAP2", "2"}));
    EXPECT_EQ(sw("GV_INTRO"), "1");
    EXPECT_EQ(sw("GV_INTRO_DONE"), "1");
    EXPECT_EQ(sw("GV_CAR"), "4");
    EXPECT_EQ(sw("GV_FROM_MENU"), "1");
}

// Each row gives the arguments and switches of one run and then the whole state expected from
// them, so a change to one rule shows up in the rows that should not be touched by it.
TEST_F(DriverTest, TheStartOfARaceRun) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<const char *, const char *>> set;
        int track, mode, intro, cheats, saving;
        float lap_to_beat;
        const char *shot;
        float t, height;
        int filter;
    };
    // The track comes from the second argument and not from the folder's name: MAP5 without a
    // number is track 1. Replay saving is turned off by GV_DRIVE_DEMO, even at 0, unless
    // GV_RECORDTEST is set as well; GV_REPLAYFILE turns it off in spite of that. The picture's
    // numbers are read by position, so a word other than --shot loses the file but still gives t =
    // 2.
    const Case cases[] = {
        {{"build/dec/MAP3", "3"}, {}, 3, 1, 0, 0, 1, 180.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP5"}, {}, 1, 1, 0, 0, 1, 180.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP2", "2"}, {{"GV_MODE", "attack"}}, 2, 4, 0, 0, 1, 0.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP2", "2"}, {{"GV_MODE", "cones"}}, 2, 32, 0, 0, 1, 0.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP2", "2"}, {{"GV_MODE", "slalom"}}, 2, 64, 0, 0, 1, 0.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP2", "2"}, {{"GV_MODE", "race"}}, 2, 1, 0, 0, 1, 180.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP7", "7"}, {}, 7, 1, 0, 0, 1, 0.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP1", "1"}, {{"GV_CHEAT", "48"}}, 1, 1, 0, 48, 1, 180.0f, nullptr, 0.0f, 600.0f, -1},
        // The intro: mode 1 and no cheats whatever the switches say, no replay.
        {{"build/dec/MAP4", "4"},
         {{"GV_INTRO", "1"}, {"GV_MODE", "attack"}, {"GV_CHEAT", "48"}},
         4, 1, 1, 0, 0, 180.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP1", "1"}, {{"GV_DRIVE_DEMO", "100"}}, 1, 1, 0, 0, 0, 180.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP1", "1"}, {{"GV_DRIVE_DEMO", "0"}}, 1, 1, 0, 0, 0, 180.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP1", "1"},
         {{"GV_DRIVE_DEMO", "100"}, {"GV_RECORDTEST", "1"}},
         1, 1, 0, 0, 1, 180.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP1", "1"},
         {{"GV_REPLAYFILE", "r"}, {"GV_RECORDTEST", "1"}},
         1, 1, 0, 0, 0, 180.0f, nullptr, 0.0f, 600.0f, -1},
        // Pictures.
        {{"build/dec/MAP1", "1", "--shot"}, {}, 1, 1, 0, 0, 1, 180.0f, nullptr, 0.0f, 600.0f, -1},
        {{"build/dec/MAP1", "1", "--shot", "a.ppm"}, {}, 1, 1, 0, 0, 1, 180.0f, "a.ppm", 0.0f, 600.0f, -1},
        {{"build/dec/MAP1", "1", "--shot", "a.ppm", "12.5"}, {}, 1, 1, 0, 0, 1, 180.0f, "a.ppm", 12.5f, 600.0f, -1},
        {{"build/dec/MAP1", "1", "--shot", "a.ppm", "2", "1500", "3"},
         {},
         1, 1, 0, 0, 1, 180.0f, "a.ppm", 2.0f, 1500.0f, 3},
        {{"build/dec/MAP1", "1", "--other", "a.ppm", "2"}, {}, 1, 1, 0, 0, 1, 180.0f, nullptr, 2.0f, 600.0f, -1},
    };
    for (const Case &c : cases) {
        clear_switches();
        // The switches go in before begin(), as a new process would find them in its environment.
        for (auto &[name, value] : c.set) env_set(name, value);
        begin(c.args);
        drv_start_race_run();
        // The number of arguments is checked first, because one row has no track number to show.
        std::string what = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "") + " +" +
                           std::to_string(c.set.size()) + " switches, " + std::to_string(c.args.size()) + " args";
        EXPECT_STREQ(g_drv.track_folder, c.args[0].c_str()) << what;
        EXPECT_EQ(g_drv.track, c.track) << what;
        EXPECT_EQ(g_drv.race_mode, c.mode) << what;
        EXPECT_EQ(g_drv.intro, c.intro) << what;
        EXPECT_EQ(g_drv.cheat_bits, c.cheats) << what;
        EXPECT_EQ(g_drv.replay_saving, c.saving) << what;
        EXPECT_EQ(g_drv.lap_to_beat, c.lap_to_beat) << what;
        // EXPECT_STREQ accepts two null pointers as equal, so the rows without a picture need no
        // check of their own.
        EXPECT_STREQ(g_drv.shot_file, c.shot) << what;
        EXPECT_EQ(g_drv.shot_t, c.t) << what;
        EXPECT_EQ(g_drv.shot_height, c.height) << what;
        EXPECT_EQ(g_drv.shot_run_filter, c.filter) << what;
        if (c.intro) {
            EXPECT_STREQ(g_drv.hud_sprite_name, "build/dec/GRAF/LOGOL.SPR");
            EXPECT_STREQ(g_drv.hud_font_name, "build/dec/GRAF/ATTRL.FNT");
        } else {
            EXPECT_EQ(g_drv.hud_sprite_name, nullptr) << what;
        }
    }
}

// The file asks for the high resolution and GV_RES for the low one; the width of 320 shows that
// the switch wins, while the laps still come from the file.
TEST_F(DriverTest, EveryRunKeepsItsArgumentsAndReadsTheSettings) {
    write_text(tmp / "home/gravlin.cfg", "laps=2\nresolution=high\n");
    env_set("GV_RES", "low");
    rec->developer = 1;
    begin({"build/dec/MAP1", "1"});
    EXPECT_EQ(g_drv.argc, 3);
    // The pointers are compared and not the texts: the driver keeps the caller's array, which
    // therefore has to live as long as the run.
    EXPECT_EQ(g_drv.argv, argv.data());
    EXPECT_EQ(g_drv.developer, 1);
    EXPECT_EQ(g_settings.laps, 2);
    EXPECT_EQ(g_geom.width, 320);
}

// A demo of a count below 0 would never reach its last frame (a race
// without end where nobody can leave it): none is run, as with 0.
TEST(DriverTests, ADemoOfACountBelowZeroIsNone) {
    // A text that is no number counts as 0, and the largest int passes through unchanged.
    struct Case {
        const char *value;
        int frames;
    } cases[] = {{"-1", 0}, {"-2147483648", 0}, {"0", 0}, {"abc", 0}, {"40", 40}, {"2147483647", 2147483647}};
    for (const Case &c : cases) {
        for (const char *name : {"GV_DEMO", "GV_DRIVE_DEMO"}) {
            env_set(name, c.value);
            // Starts each reading from empty state, so a count left by the previous value cannot
            // pass for this one.
            g_drv_tests = DrvTestsRun{};
            drv_tests_begin();
            EXPECT_EQ(std::strcmp(name, "GV_DEMO") == 0 ? g_drv_tests.walk_demo : g_drv_tests.drive_demo, c.frames)
                << name << "=" << c.value;
            // The autopilot belongs to the driving demo alone, and only when it has frames to run.
            EXPECT_EQ(g_drv_tests.autopilot, std::strcmp(name, "GV_DRIVE_DEMO") == 0 && c.frames != 0) << c.value;
            // Unset at once, so that the next pass sees a single switch; this test has no fixture
            // to clear them.
            env_unset(name);
        }
    }
    g_drv_tests = DrvTestsRun{};
}
