// The records page, the cheat words and a replay chosen from a row, through
// the real binary on a generated game folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loading_lines.h"
#include "mk_replay.h"
#include "race/records.h"
#include "menu_run_fixture.h"
#include "test_util.h"

namespace {

struct RecordsPageE2E : MenuRunTest {
    void SetUp() override {
        MenuRunTest::SetUp();
        mk_make_dirs(tmp / "home/gravlin.replays");
    }
    RunResult run(std::map<std::string, std::string> env) { return run_menu({}, std::move(env)); }
    // The first frame of a one-frame drive demo on a track folder with cheat
    // bits, without the HUD (a replay's race shows another HUD).
    // With `replay`, that saved replay is watched (when it is of the race).
    Bytes race_picture(const std::string &folder, const std::string &cheats, const std::string &replay = "") {
        std::string number = folder.substr(13, 1);
        std::map<std::string, std::string> env = {{"GV_DRIVE_DEMO", "1"}, {"GV_CHEAT", cheats}, {"GV_NOHUD", "1"}};
        if (!replay.empty()) env["GV_REPLAYFILE"] = replay;
        RunResult r = run_menu({folder, number}, env);
        EXPECT_EQ(r.status, 0) << r.err;
        return read_bytes(tmp / "cwd/demo.ppm");
    }
    void write_replay(const std::string &name, const Bytes &b) {
        write_text(tmp / ("home/gravlin.replays/" + name), std::string(b.begin(), b.end()));
    }
    void write_records(const RecordsBlock &b) {
        char text[8192];
        const size_t n = rec_format_text(&b, text, sizeof text);
        ASSERT_GT(n, 0u);
        write_text(tmp / "home/gravlin.records", std::string(text, n));
    }
    Bytes page(int track, const std::string &name) {
        RunResult r = run({{"GV_MENU_PAGE", "8"}, {"GV_REC_TRACK", std::to_string(track)}, {"GV_MENU_SHOT", "0,0," + name}});
        EXPECT_EQ(r.status, 0) << r.err;
        // A track outside 0..5 is wrapped, and said so.
        const std::string note = track >= 0 && track <= 5 ? ""
                                 : "gravlin: note: GV_REC_TRACK=\"" + std::to_string(track) +
                                       "\" is outside 0..5; it is taken modulo 6\n";
        EXPECT_EQ(screen_lines(r.err), note) << name;
        return read_bytes(tmp / ("cwd/" + name));
    }
};

// The rows of the picture (320 x 200, RGB) that differ between two pictures.
std::vector<int> rows_that_differ(const Bytes &a, const Bytes &b) {
    std::vector<int> rows;
    const size_t header = a.size() - (size_t)320 * 200 * 3;
    for (int y = 0; y < 200; y++)
        if (std::memcmp(a.data() + header + (size_t)y * 960, b.data() + header + (size_t)y * 960, 960) != 0)
            rows.push_back(y);
    return rows;
}

TEST_F(RecordsPageE2E, APageShowsItsTracksPictureAndTheReplayMark) {
    RecordsBlock b;
    rec_defaults(&b);
    write_records(b);
    const Bytes plain = page(2, "plain.ppm");
    ASSERT_EQ(plain.size() > 320u * 200u * 3u, true);
    const size_t header = plain.size() - (size_t)320 * 200 * 3;
    // Left of the darkened panel the track's picture shows, not black.
    const uint8_t *left = plain.data() + header + (size_t)100 * 960 + 10 * 3;
    EXPECT_NE(left[0] | left[1] | left[2], 0);
    EXPECT_NE(page(0, "other.ppm"), plain) << "each track has its own picture and title";
    // A negative GV_REC_TRACK wraps into the six tracks: -4 is track 2.
    EXPECT_EQ(page(-4, "wrapped.ppm"), plain);

    b.tracks[2].replay[1] = 1;
    write_records(b);
    EXPECT_EQ(page(2, "no_file.ppm"), plain) << "no mark for a replay whose file is gone";
    write_replay("replay31.rpl", mk_replay_bytes(3, 200));
    const Bytes marked = page(2, "marked.ppm");
    const std::vector<int> rows = rows_that_differ(plain, marked);
    ASSERT_FALSE(rows.empty()) << "the 'R' mark shows";
    EXPECT_GE(rows.front(), 70);
    EXPECT_LT(rows.back(), 80) << "only the second race row changes";
    // Replays the race would refuse are not marked.
    write_replay("replay31.rpl", mk_replay_bytes(3, 200, 99));
    EXPECT_EQ(page(2, "car99.ppm"), plain) << "a replay of car 99";
    const MkDamagedReplay damaged = mk_damaged_replays()[4];
    write_replay("replay31.rpl", mk_replay_with_header(damaged.bytes, MK_REPLAY_TRACK, 3));
    EXPECT_EQ(page(2, "damaged.ppm"), plain) << damaged.name;
}

TEST_F(RecordsPageE2E, AReplayOfACarNotInTheTableCannotBeStarted) {
    RecordsBlock b;
    rec_defaults(&b);
    b.tracks[1].replay[0] = 1;
    write_records(b);
    write_replay("replay21.rpl", mk_replay_bytes(2, 50, 99));
    RunResult r = run({{"GV_MENU_GOTO", "8"}, {"GV_REC_TRACK", "1"}, {"GV_MENU_KEYS", "E"}, {"GV_DRIVE_DEMO", "1"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(file_exists(tmp / "cwd/demo.ppm")) << "no race ran";
    EXPECT_EQ(r.err.find("replay: "), std::string::npos) << r.err;
}

TEST_F(RecordsPageE2E, ACheatWordTypedOnTheMenuReachesTheRace) {
    RunResult r = run({{"GV_MENU_KEYS", "yoxyomphEEEE"}, {"GV_DRIVE_DEMO", "1"}, {"GV_NOHUD", "1"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("cheat: YOMPH\n"), std::string::npos) << r.out;
    // Cheat 32 turns the race's picture upside down.
    const Bytes menu_race = read_bytes(tmp / "cwd/demo.ppm");
    EXPECT_EQ(menu_race, race_picture("build/dec/MAP1", "32"));
    EXPECT_NE(menu_race, race_picture("build/dec/MAP1", "0"));
}

TEST_F(RecordsPageE2E, TypingOnTheChampionshipPageIsNoCheat) {
    RunResult r = run({{"GV_MENU_GOTO", "6"}, {"GV_MENU_KEYS", "yomph"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("cheat:"), std::string::npos) << r.out;
}

TEST_F(RecordsPageE2E, AReplayChosenOnAPageStartsItsRace) {
    RecordsBlock b;
    rec_defaults(&b);
    b.tracks[1].replay[0] = 1;
    write_records(b);
    // Track 2 reversed, car 0, 5 laps, cheat 16.
    Bytes replay = mk_replay_with_header(mk_replay_bytes(2, 50, 0, 5), MK_REPLAY_REVERSED, 1);
    write_replay("replay21.rpl", mk_replay_with_header(replay, MK_REPLAY_CHEATS, 16));
    RunResult r = run({{"GV_MENU_GOTO", "8"}, {"GV_REC_TRACK", "1"}, {"GV_MENU_KEYS", "E"}, {"GV_DRIVE_DEMO", "1"},
                       {"GV_NOHUD", "1"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("replay: "), std::string::npos) << "the race plays what the page offered\n" << r.err;
    // Track 2 reversed with the replay's cheat 16, the mirrored picture, and
    // the replay watched.
    const Bytes menu_race = read_bytes(tmp / "cwd/demo.ppm");
    const std::string name = "gravlin.replays/replay21.rpl";
    EXPECT_EQ(menu_race, race_picture("build/dec/MAP2I", "16", name));
    EXPECT_NE(menu_race, race_picture("build/dec/MAP2I", "0", name));
    EXPECT_NE(menu_race, race_picture("build/dec/MAP2I", "16"));
    EXPECT_NE(menu_race, race_picture("build/dec/MAP2", "16"));
}

}  // namespace
