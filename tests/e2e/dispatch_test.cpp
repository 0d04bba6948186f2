// The game driver's dispatch, run by run, through the real binary: the race
// runs show themselves by their loading lines, the menu by its picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loading_lines.h"
#include "test_util.h"

namespace {

// A key script of one picture: the menu shows itself, saves
// menu_script_0.ppm and ends the program.
const std::pair<const std::string, std::string> k_menu_picture = {"GV_MENU_KEYS", "S"};

// The cycle test also leaves every race at its 91st frame.
const std::pair<const std::string, std::string> k_cycle = {"GV_CYCLETEST", "1"};

struct DispatchTest : ::testing::Test {
    TempDir tmp;
    std::string dir;
    void SetUp() override {
        dir = make_game_folder(tmp, 1, true, false, "g");
        mk_make_dirs(tmp / "cwd");
    }
    // The menu ran (and saved its picture) since the last look.
    bool menu_shown() {
        bool shown = file_exists(tmp / "cwd/menu_script_0.ppm");
        std::remove((tmp / "cwd/menu_script_0.ppm").c_str());
        return shown;
    }
    RunResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        RunOptions opt;
        opt.cwd = tmp / "cwd";
        opt.env = std::move(env);
        args.insert(args.begin(), {"-data", dir});
        return run_gravlin(args, tmp / "home", opt);
    }
};

// Everything after the start-up's two lines.
std::string after_check(const std::string &out) {
    size_t first = out.find('\n');
    size_t second = first == std::string::npos ? first : out.find('\n', first + 1);
    return second == std::string::npos ? "" : out.substr(second + 1);
}

}  // namespace

TEST_F(DispatchTest, TheFirstStartShowsTheIntroThenTheMenu) {
    // The cycle test ends the program at the second front-end run.
    RunResult r = run({}, {k_cycle});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(race_runs(r.out), 1) << "the intro's race between the two front-end runs\n" << r.out;
    EXPECT_NE(r.out.find("\ncycle 1: "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("note: no HUD font"), std::string::npos) << "the intro's font and sprites are there";
    // The intro's race hands back to the menu, which keeps its window: with
    // SDL's software renderer in a headless run, one window, one line.
    r = run({"build/dec/MAP2", "2"}, {{"GV_INTRO", "1"}, {"GV_FROM_MENU", "1"}, k_menu_picture, k_cycle});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(race_runs(r.out), 1);
    EXPECT_TRUE(menu_shown());
    std::string out = after_check(r.out);
    size_t at = out.find("display: ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.compare(at, 51, "display: software (no accelerated renderer), vsync "), 0) << out;
    EXPECT_EQ(out.find("display: ", at + 1), std::string::npos) << out;
}

TEST_F(DispatchTest, EachSwitchThatShowsTheMenu) {
    for (const char *sw : {"GV_INTRO_DONE", "GV_NOINTRO", "GV_MENU_SHOT", "GV_CHAMP", "GV_FROM_RACE"}) {
        RunResult r = run({}, {{sw, "1"}, k_menu_picture});
        EXPECT_EQ(r.status, 0) << sw;
        EXPECT_EQ(screen_lines(r.err), "") << sw;
        EXPECT_TRUE(menu_shown()) << sw;
    }
    RunResult r = run({}, {k_menu_picture});
    EXPECT_TRUE(menu_shown()) << "the key script alone";
    r = run({}, {{"GV_INTRO", "1"}, {"GV_FROM_MENU", "1"}, {"GV_GAME_CHOSEN", "1"}, k_cycle});
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(race_runs(r.out), 1) << "none of these choose the menu";
}

TEST_F(DispatchTest, BothGamesFoundShowTheChooserUnlessOneWasChosen) {
    make_game_folder(tmp, 1, true, false, "cwd/tarvok");
    make_game_folder(tmp, 2, true, false, "cwd/tarvok2");
    RunOptions opt;
    opt.cwd = tmp / "cwd";
    opt.unset = {"GRAVLIN_DATA", "GRAVLIN_GAME"};
    opt.env = {k_menu_picture};
    RunResult r = run_gravlin({}, tmp / "home", opt);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(screen_lines(r.err), "") << "the chooser, not the intro";
    EXPECT_TRUE(menu_shown());
    opt.env = {k_cycle, {"GV_GAME_CHOSEN", "1"}};
    r = run_gravlin({}, tmp / "home", opt);
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(race_runs(r.out), 1) << "the intro";
}

TEST_F(DispatchTest, TheCycleTestCountsFrontEndRuns) {
    RunResult r = run({}, {{"GV_CYCLETEST", "0"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), "");
    std::string out = after_check(r.out);
    long mb = -1;
    ASSERT_EQ(std::sscanf(out.c_str(), "cycle 0: %ld MB held\n", &mb), 1) << out;
    EXPECT_GT(mb, 0);
    EXPECT_EQ(out, "cycle 0: " + std::to_string(mb) + " MB held\n");

    // Cycle 0, the intro's race, back to the front end for cycle 1: the end.
    r = run({}, {k_cycle});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(race_runs(r.out), 1);
    out = after_check(r.out);
    EXPECT_EQ(out.rfind("cycle 0: ", 0), 0u) << out;
    EXPECT_NE(out.find("\ncycle 1: "), std::string::npos) << "after the race's own lines\n" << out;

    // A later cycle starts where the switch says.
    r = run({}, {{"GV_CYCLETEST", "3"}, {"GV_CYCLE_AT", "3"}, {"GV_INTRO_DONE", "1"}});
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(after_check(r.out).rfind("cycle 3: ", 0), 0u);
}

TEST_F(DispatchTest, RaceRunsFromTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string err;
        std::string line;  // a line of the race's loading or its test run
        int status = 0;
    };
    const Case cases[] = {
        {{"build/dec/MAP3I", "3"}, {k_cycle}, "", " heading -1.57\n"},
        // Only a folder: refused at the start, never a race on track 1 looked
        // for in MAP4.
        {{"build/dec/MAP4"}, {},
         "gravlin: the track folder \"build/dec/MAP4\" needs its track number after it: build/dec/MAP4 4\n", "", 1},
        {{"build/dec/MAP2", "2"}, {{"GV_MODE", "attack"}, {"GV_CHEAT", "48"}, k_cycle}, "", "opponents: 0 (of"},
        {{"build/dec/MAP2", "2"}, {{"GV_MODE", "cones"}, k_cycle}, "", "opponents: 0 (of"},
        {{"build/dec/MAP2", "2"}, {{"GV_MODE", "slalom"}, k_cycle}, "", "opponents: 0 (of"},
        {{"build/dec/MAP1", "1"}, {{"GV_DRIVE_DEMO", "50"}}, "", "\ndrive   1.0s  t="},
        {{"build/dec/MAP1", "1"}, {{"GV_DRIVE_DEMO", "50"}, {"GV_RECORDTEST", "1"}}, "", "\ndrive   1.0s  t="},
        {{"build/dec/MAP1", "1"},
         {{"GV_REPLAYFILE", "x.rpl"}, k_cycle},
         "replay: x.rpl cannot be opened, the race runs without it\n",
         "opponents: 3 (of"},
        // The intro races with opponents whatever the mode asks.
        {{"build/dec/MAP5", "5"}, {{"GV_INTRO", "1"}, {"GV_CHEAT", "16"}, {"GV_MODE", "attack"}, k_cycle}, "",
         "opponents: 3 (of"},
        {{"build/dec/MAP1", "1", "--shot", "a.ppm", "7.25", "900"}, {}, "", "opponents: 3 (of"},
    };
    for (const Case &c : cases) {
        std::map<std::string, std::string> env = c.env;
        env["GV_GRIDDUMP"] = "1";
        RunResult r = run(c.args, env);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(screen_lines(r.err), c.err) << c.args[0];
        EXPECT_NE(r.out.find(c.line), std::string::npos) << c.args[0] << "\n" << r.out;
    }
    EXPECT_EQ(read_bytes(tmp / "cwd/a.ppm").size(), 15u + 320 * 200 * 3) << "the picture run saved its picture";
}

TEST_F(DispatchTest, ARaceFromTheMenuHandsBack) {
    RunResult r = run({"build/dec/MAP6I", "6"},
                      {{"GV_FROM_MENU", "1"}, {"GV_INTRO_DONE", "1"}, {"GV_CAR", "2"}, k_menu_picture, k_cycle});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(race_runs(r.out), 1);
    EXPECT_TRUE(menu_shown()) << "back in the menu";
    // A drive demo ends the program where it is.
    r = run({"build/dec/MAP6I", "6"}, {{"GV_FROM_MENU", "1"}, {"GV_INTRO_DONE", "1"}, {"GV_DRIVE_DEMO", "5"}, k_menu_picture});
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(race_runs(r.out), 1);
    EXPECT_FALSE(menu_shown());
}

TEST_F(DispatchTest, TarvokTwoStartsItsMenusAndItsRaces) {
    std::string g2 = make_game_folder(tmp, 2, true, false, "g2");
    struct Case {
        std::map<std::string, std::string> env;
        const char *err;
        const char *out;  // a part of the output after the check; "" = nothing at all
        bool picture;     // the 3D menu's first picture, m.ppm
    };
    // The 3D menu's first frame (the blank picture before the attract race)
    // is saved and closes the window: the menu ends.
    const std::pair<const std::string, std::string> shot = {"GV_T2MSHOT", "1,m.ppm"};
    const Case cases[] = {
        {{{"GV_T2MENU3D", "1"}, shot}, "", "display: ", true},
        {{{"GV_NOMENU", "1"}, {"GV_T2MENU3D", "1"}, shot}, "", "display: ", true},
        // The plain menu plays: its picture taken, the program ends.
        {{{"GV_T2PLAINMENU", "1"}, {"GV_T2MENU_SHOT", "m.ppm"}}, "", "saved m.ppm\n", true},
        // A start that goes straight to a race: back from one, the program ends ...
        {{{"GV_T2PHYS", "1"}, {"GV_FROM_RACE", "1"}}, "", "", false},
        {{{"GV_FROM_RACE", "1"}}, "", "", false},
        // ... and otherwise the race run follows (here the physics test's one tick on track 1).
        // (A track it does not have is noted and track 1 taken.)
        {{{"GV_NOMENU", "1"}, {"GV_TRACK", "9"}, {"GV_T2PHYS", "0"}},
         "gravlin: note: GV_TRACK=\"9\" is outside 1..7; track 1 is taken\n", "t2    0  at", false},
    };
    for (const Case &c : cases) {
        std::remove((tmp / "cwd/m.ppm").c_str());
        RunOptions opt;
        opt.cwd = tmp / "cwd";
        opt.env = c.env;
        RunResult r = run_gravlin({"-data", g2}, tmp / "home", opt);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(screen_lines(r.err), c.err);
        if (*c.out)
            EXPECT_NE(after_check(r.out).find(c.out), std::string::npos) << r.out;
        else
            EXPECT_EQ(after_check(r.out), "");
        EXPECT_EQ(file_exists(tmp / "cwd/m.ppm"), c.picture) << r.out;
    }
}
