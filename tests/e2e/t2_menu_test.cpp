// Tarvok 2 as a player meets it, through the real binary on the generated
// sequel folder: the first start's attract race and the title after it, the
// settings page with its resolution change across two runs, the main room
// and its stations, and the menu and race again and again with the memory
// held staying flat.  The menu is driven by its key script (GV_T2MKEYS, DOS
// codes by presented frame, counted afresh in every menu run) and ended by
// a shot (GV_T2MSHOT, which closes the window).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "loading_lines.h"
#include "sequel/runtime/guest_map.h"
#include "t2_menu_run.h"
#include "test_util.h"

namespace {

constexpr int kEsc = T2_DOS_ESC, kEnter = T2_DOS_ENTER, kLeft = T2_DOS_LEFT;

struct T2MenuRunTest : ::testing::Test {
    TempDir tmp;
    std::string data;
    void SetUp() override {
        data = make_game_folder(tmp, 2, false, true, "g2");
        mk_make_dirs(tmp / "home");
    }
    // One program run in a working folder of its own (the shots land there).
    RunResult run(const std::string &cwd, std::map<std::string, std::string> env, int timeout_s = 120) {
        RunOptions opt;
        opt.cwd = tmp / cwd;
        mk_make_dirs(opt.cwd);
        env.emplace("GV_T2MENU3D", "1");
        env.emplace("GV_NOSOUND", "1");
        env.emplace("GV_T2MLOG", "1");
        opt.env = std::move(env);
        opt.timeout_s = timeout_s;
        return run_gravlin({"-data", data, "-game", "2"}, tmp / "home", opt);
    }
    Ppm shot(const std::string &cwd, const std::string &name) { return read_ppm(tmp / (cwd + "/" + name)); }
};

// Cycle A: a fresh start plays the attract race at once; the race ends by
// itself and hands back to the menu, which opens on the title page; the
// shot closes the window and the choices are saved with the attract counter
// one on.
TEST_F(T2MenuRunTest, TheFirstStartPlaysTheAttractRaceAndComesBackToTheTitle) {
    RunResult r = run("a", {{"GV_T2MSHOT", "40,title.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_NE(r.out.find("menu: the race: track 1, condition 0, level 0, laps 0, mode 0x80, team 0 car 0, automatic 0, \n"
                         "menu: the race's cars: 4 0 0 1 1 2 2 3 3; damage 0, 0x130d64 1, detail 2, 0x130c64 0\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("race: the menu's record: 4 cars"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("menu: the attract race over, the next on track 3\n"), std::string::npos) << r.out;
    EXPECT_EQ(count_of(r.out, "menu: the race: "), 1) << "one attract race\n" << r.out;
    // The title's picture: the logos and the team's name over the background.
    const PictureStats s = picture_stats(shot("a", "title.ppm"));
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.5);
    const Bytes choices = read_bytes(tmp / "home/gravlin.t2choice");
    ASSERT_EQ(choices.size(), 4u * T2_CHOICE_WORDS);
    EXPECT_EQ(choice_word(choices, T2CHOICE_ATTRACT), 1);
}

// The menu, the blank loading picture, the attract race (left at its 91st
// frame by the cycle test) and back, twenty times: the title page idles
// its 30 s away (in scripted steps of 0.25 s) and plays the next attract
// race.  The memory held stays flat once the snapshot is kept.
TEST_F(T2MenuRunTest, TwentyCyclesOfMenuAndRaceHoldFlatMemory) {
    std::map<std::string, std::string> env = {
        {"GV_CYCLETEST", "20"}, {"GV_T2MKEYS", "99999:1"}, {"GV_T2MSTEP", "0.25"}};
    // Under AddressSanitizer the freed blocks wait in its quarantine, which
    // would look like growth: hand them back at once.
    const char *asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "quarantine_size_mb=0";
    RunResult r = run("cycles", env, 300);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<long> held = held_per_cycle(r.out);
    ASSERT_EQ(held.size(), 21u) << r.out;
    expect_flat_memory(held, r.out);
    // Twenty attract races; the menu came back after each but the last (the
    // twenty-first front-end run ends the test before its menu).
    EXPECT_EQ(count_of(r.out, "race: the menu's record: 4 cars"), 20) << r.out;
    EXPECT_EQ(count_of(r.out, "menu: the attract race over, the next on track "), 19) << r.out;
    const Bytes choices = read_bytes(tmp / "home/gravlin.t2choice");
    EXPECT_EQ(choice_word(choices, T2CHOICE_ATTRACT), 19 % 6) << "the counter went round the order";
}

// Cycle B's pages: a run restarted for a resolution change opens on the
// settings page (GV_T2MGOTO=options); Enter on its resolution line saves
// the choices and the settings and restarts the run at 640 x 400, which
// opens on the settings page again.
TEST_F(T2MenuRunTest, TheResolutionLineRestartsTheMenuOnTheSettingsPageAtTheOtherSize) {
    RunResult r = run("low", {{"GV_T2MGOTO", "options"}, {"GV_T2MSHOT", "5,settings.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.out, "menu: the race: "), 0) << "no attract race after a resolution change\n" << r.out;
    PictureStats s = picture_stats(shot("low", "settings.ppm"));
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 4);
    EXPECT_GT(s.lit, 0.3);

    // Enter at frame 2 in the first run; the second run's script is
    // GV_T2MKEYSAFTER's (none here), and its eighth frame the shot.
    r = run("high", {{"GV_T2MGOTO", "options"}, {"GV_T2MKEYS", t2_key_script({{2, kEnter}})}, {"GV_T2MSHOT", "8,settings.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    s = picture_stats(shot("high", "settings.ppm"));
    ASSERT_EQ(s.width, 640) << r.out;
    EXPECT_GT(s.colours, 4);
    EXPECT_GT(s.lit, 0.3);
    EXPECT_NE(read_text(tmp / "home/gravlin.cfg").find("resolution=high\n"), std::string::npos);
}

// Cycle B on to the main room: Escape on the settings page goes to the main
// room at its settings station; its picture shows the room; Left steps to
// the arcade station, whose Enter opens the arcade fly-through (its takes
// read, the cars before its picture).
TEST_F(T2MenuRunTest, FromTheSettingsIntoTheMainRoomAndOutByAStation) {
    RunResult r = run("room", {{"GV_T2MGOTO", "options"},
                               {"GV_T2MKEYS", t2_key_script({{3, kEsc}})},
                               {"GV_T2MSHOT", "60,room.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const PictureStats s = picture_stats(shot("room", "room.ppm"));
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.5);

    r = run("station", {{"GV_T2MGOTO", "options"},
                        {"GV_T2MKEYS", t2_key_script({{3, kEsc}, {20, kLeft}, {22, kLeft}, {24, kLeft}, {26, kLeft},
                                             {28, kLeft}, {30, kEnter}})},
                        {"GV_T2MSHOT", "120,fly.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int f = 0; f < 4; f++)
        EXPECT_NE(r.out.find("menu: open build/dec/GEN/SCENE" + std::to_string(f) + ".PTH"), std::string::npos) << r.out;
    const PictureStats fly = picture_stats(shot("station", "fly.ppm"));
    ASSERT_EQ(fly.width, 320);
    EXPECT_GT(fly.lit, 0.9);
    const Bytes choices = read_bytes(tmp / "home/gravlin.t2choice");
    ASSERT_EQ(choices.size(), 4u * T2_CHOICE_WORDS);
}

// A race that cannot be set up after the hand-over (here the first attract
// race's track has no opponents' path) says so and goes back to the menu,
// which resumes from its snapshot: the title page comes next.
TEST_F(T2MenuRunTest, ARaceThatCannotBeSetUpGoesBackToTheMenu) {
    MkGame g = mk_build_game(2, true);
    remove_member(g, "MAP1", "MAP1OPP.SPL");
    std::string error;
    data = tmp / "broken";
    ASSERT_TRUE(mk_write_game(g, data, false, &error)) << error;
    RunResult r = run("broken", {{"GV_T2MSHOT", "20,title.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tarvok 2: the race on track 1 could not be set up; back to the menu\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("menu: the attract race over, the next on track 3\n"), std::string::npos) << r.out;
    EXPECT_EQ(picture_stats(shot("broken", "title.ppm")).width, 320);
}

}  // namespace
