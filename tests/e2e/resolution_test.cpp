// High resolution through the real binary: the members it needs, the start
// guard in gravlin.cfg, and the fall-back that restarts the run at low
// resolution with its own arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mk_settings.h"
#include "loading_lines.h"
#include "test_util.h"

namespace {

// A key script of one picture: the menu shows itself, saves
// menu_script_0.ppm and ends the program.
const std::pair<const std::string, std::string> k_menu_picture = {"GV_MENU_KEYS", "S"};
const std::string k_files_missing = "high resolution: its files are not there -- going back to low\n";

struct ResolutionTest : ::testing::Test {
    TempDir tmp;
    std::string cfg() const { return tmp / "home/gravlin.cfg"; }
    RunResult run(const std::string &dir, std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        RunOptions opt;
        mk_make_dirs(tmp / "cwd");
        opt.cwd = tmp / "cwd";
        opt.env = std::move(env);
        args.insert(args.begin(), {"-data", dir});
        return run_gravlin(args, tmp / "home", opt);
    }
};

}  // namespace

TEST_F(ResolutionTest, TheCheckOfItsFilesUnpacksThemForThePackDump) {
    std::string dir = make_game_folder(tmp, 1, true, true, "g");
    mk_make_dirs(tmp / "dump");  // the switch names a folder that is there
    RunResult r = run(dir, {}, {{"GV_RES", "high"}, {"GV_CYCLETEST", "0"}, {"GV_PACKDUMP", tmp / "dump"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), "");
    MkGame g = mk_build_game(1, true);
    for (const char *name : k_mk_hires_members_game1) {
        std::string path = name;
        size_t slash = path.find('/');
        const Bytes *want = g.get(path.substr(0, slash), path.substr(slash + 1));
        ASSERT_NE(want, nullptr) << name;
        EXPECT_EQ(read_bytes(tmp / ("dump/" + path)), *want) << name;
    }
}

TEST_F(ResolutionTest, TheGuardIsRaisedForTheStartAndDroppedByThePicture) {
    std::string dir = make_game_folder(tmp, 1, true, true, "g");
    write_text(cfg(), "resolution=high\nlaps=3\n");
    RunResult r = run(dir, {}, {{"GV_INTRO_DONE", "1"}, k_menu_picture});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(read_bytes(tmp / "cwd/menu_script_0.ppm").size(), 15u + 640 * 400 * 3);
    std::string text = read_text(cfg());
    EXPECT_NE(text.find("resolution=high\n"), std::string::npos) << text;
    EXPECT_NE(text.find("laps=3\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("starting_high"), std::string::npos) << "the menu showed its picture";

    // A start that ends before any picture clears it at exit.
    r = run(dir, {}, {{"GV_CYCLETEST", "0"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_text(cfg()).find("starting_high"), std::string::npos);
}

TEST_F(ResolutionTest, MissingFilesFallBackAndTheRunStartsAgain) {
    std::string dir = make_game_folder(tmp, 1, true, false, "g");
    write_text(cfg(), "resolution=high\ndifficulty=2\n");
    // The cycle test ends the program at the front end after the intro.
    RunResult r = run(dir, {}, {{"GV_CYCLETEST", "1"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), k_files_missing) << "the same front-end run, again, at low resolution";
    EXPECT_EQ(race_runs(r.out), 1) << "then the intro's race\n" << r.out;
    EXPECT_EQ(read_text(cfg()).substr(0, 49), "detail=hi\nresolution=low\ndifficulty=2\nlaps=0\nspee");

    // The next start is low from the file alone.
    r = run(dir, {}, {{"GV_INTRO_DONE", "1"}, k_menu_picture});
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(read_bytes(tmp / "cwd/menu_script_0.ppm").size(), 15u + 320 * 200 * 3);
}

TEST_F(ResolutionTest, APictureRunKeepsItsPictureAcrossTheRestart) {
    std::string dir = make_game_folder(tmp, 1, true, false, "g");
    RunResult r = run(dir, {"build/dec/MAP3", "3", "--shot", "x.ppm", "4.5", "800"}, {{"GV_RES", "high"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), k_files_missing);
    EXPECT_EQ(read_bytes(tmp / "cwd/x.ppm").size(), 15u + 320 * 200 * 3) << "saved at low resolution";
}

TEST_F(ResolutionTest, AGuardLeftSetOrTheTestSwitch) {
    std::string dir = make_game_folder(tmp, 1, true, true, "g");
    write_text(cfg(), "resolution=high\nstarting_high=1\n");
    RunResult r = run(dir, {}, {{"GV_INTRO_DONE", "1"}, k_menu_picture});
    EXPECT_EQ(screen_lines(r.err), "high resolution: the last start in it did not get as far as a picture -- going back to low\n");
    EXPECT_NE(read_text(cfg()).find("resolution=low\n"), std::string::npos);

    write_text(cfg(), "resolution=high\n");
    r = run(dir, {}, {{"GV_INTRO_DONE", "1"}, {"GV_RES_TESTFAIL", "1"}, k_menu_picture});
    EXPECT_EQ(screen_lines(r.err), k_files_missing);

    // Forced by the switch, a guard left set is neither checked nor raised.
    write_text(cfg(), "resolution=low\nstarting_high=1\n");
    r = run(dir, {}, {{"GV_RES", "high"}, {"GV_CYCLETEST", "0"}});
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(read_text(cfg()), "resolution=low\nstarting_high=1\n");
}

TEST_F(ResolutionTest, TheOptionSetsTheSwitch) {
    std::string dir = make_game_folder(tmp, 1, true, false, "g");
    RunResult r = run(dir, {"-res", "high"}, {{"GV_INTRO_DONE", "1"}, k_menu_picture});
    EXPECT_EQ(screen_lines(r.err), k_files_missing);
    EXPECT_FALSE(file_exists(cfg()) && read_text(cfg()).find("resolution=high") != std::string::npos);
}
