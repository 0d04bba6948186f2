// The first game as a player meets it, through the real binary: the menu,
// the loading screen and the race again and again with the memory held
// staying flat, and a replay chosen on a records page played back to the
// menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "loading_lines.h"
#include "menu_run_fixture.h"
#include "mk_replay.h"
#include "race/records.h"
#include "test_util.h"

namespace {

struct WholeGameTest : MenuRunTest {};

TEST_F(WholeGameTest, TwentyCyclesOfMenuLoadingAndRaceHoldFlatMemory) {
    RunOptions opt;
    opt.cwd = tmp / "cwd";
    opt.env = {{"GV_CYCLETEST", "20"}, {"GV_MENU_KEYS", "EEEE"}, {"GV_LOADHOLD", "0"}};
    // Under AddressSanitizer the freed blocks wait in its quarantine, which
    // would look like growth: hand them back at once.
    const char *asan = std::getenv("ASAN_OPTIONS");
    opt.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "quarantine_size_mb=0";
    RunResult r = run_gravlin({"-data", dir}, tmp / "home", opt);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<long> held = held_per_cycle(r.out);
    ASSERT_EQ(held.size(), 21u) << r.out;
    // Twenty races were loaded and run, one between each two front-end runs.
    EXPECT_EQ(race_runs(r.out), 20) << r.out;
    expect_flat_memory(held, r.out);
}

TEST_F(WholeGameTest, ACheatTypedOnTheMenuTurnsTheRacePictureUpsideDown) {
    // The drive demo steps 0.02 s a frame, so both races are the same race;
    // its picture at frame 30 is taken after the fade-in.
    auto race_picture = [&](const std::string &keys, const std::string &cwd) {
        mk_make_dirs(tmp / cwd);
        RunOptions opt;
        opt.cwd = tmp / cwd;
        opt.env = {{"GV_MENU_KEYS", keys}, {"GV_LOADHOLD", "0"}, {"GV_DRIVE_DEMO", "30"}};
        RunResult r = run_gravlin({"-data", dir}, tmp / "home", opt);
        EXPECT_EQ(r.status, 0) << r.err;
        return std::make_pair(r.out, read_ppm(tmp / (cwd + "/demo.ppm")));
    };
    const auto [plain_out, plain] = race_picture("EEEE", "plain");
    const auto [turned_out, turned] = race_picture("yomphEEEE", "turned");
    EXPECT_EQ(plain_out.find("cheat:"), std::string::npos);
    EXPECT_NE(turned_out.find("cheat: YOMPH\n"), std::string::npos) << turned_out;
    ASSERT_EQ(plain.width, 320);
    ASSERT_EQ(turned.width, 320);
    // The view is turned; the HUD over it is not, so most pixels, not all,
    // are the other picture's upside down.
    int same = 0, mirrored = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            same += turned.rgb(x, y) == plain.rgb(x, y);
            mirrored += turned.rgb(x, y) == plain.rgb(x, 199 - y);
        }
    EXPECT_GT(mirrored, 320 * 200 * 6 / 10);
    EXPECT_GT(mirrored, 2 * same);
}

TEST_F(WholeGameTest, AReplayChosenOnARecordsPagePlaysAndReturnsToTheMenu) {
    mk_make_dirs(tmp / "home/gravlin.replays");
    RecordsBlock b;
    rec_defaults(&b);
    b.tracks[1].replay[0] = 1;
    char text[8192];
    const size_t n = rec_format_text(&b, text, sizeof text);
    ASSERT_GT(n, 0u);
    write_text(tmp / "home/gravlin.records", std::string(text, n));
    const Bytes replay = mk_replay_bytes(2, 120);
    write_text(tmp / "home/gravlin.replays/replay21.rpl", std::string(replay.begin(), replay.end()));
    // The first menu run opens track 2's records page and chooses the row with
    // the replay; after the replay the menu comes back on its first page,
    // where the same script chooses the arcade race and then saves a picture
    // before it is used up and the program ends.
    RunResult r = run_menu({}, {{"GV_MENU_GOTO", "8"},
                                {"GV_REC_TRACK", "1"},
                                {"GV_MENU_KEYS", "ES"},
                                {"GV_REPLAYCHECK", "1"},
                                {"GV_LOADHOLD", "0"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("replay: 120 steps, strayed at most "), std::string::npos) << r.out;
    EXPECT_EQ(race_runs(r.out), 1) << "one race run: the replay's\n" << r.out;
    EXPECT_TRUE(file_exists(tmp / "cwd/menu_script_0.ppm")) << "the menu ran again after the replay";
}

}  // namespace
