// Whole races of the real binary on the generated track, driven by the
// autopilot: a recorded race replays exactly, in the same run and from its
// saved file; a time attack leaves a ghost that the next one races; cones and
// slalom end by their rules; a saved replay that cannot be used (another
// race's, a damaged one) is refused and the race goes on; save folders that
// are links to folders elsewhere are neither read nor written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "mkgame.h"
#include "mk_replay.h"
#include "test_util.h"

namespace {

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

std::vector<std::string> matches(const std::string &text, const std::string &pattern) {
    std::vector<std::string> out;
    std::regex re(pattern);
    for (std::sregex_iterator i(text.begin(), text.end(), re), end; i != end; ++i) out.push_back((*i)[0].str());
    return out;
}

int32_t le32(const Bytes &b, size_t at) {
    return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24);
}

// The frames a drive demo runs: enough for the race of three laps (about
// 2730 steps on the generated track), the five seconds after it and its
// replay, and then some.
constexpr const char *kDemoFrames = "6000";
// One lap and the five seconds after it (the finish comes at about 1050 steps).
constexpr const char *kOneLapFrames = "1400";

struct ReplayRunsTest : ::testing::Test {
    TempDir tmp;
    std::string cwd, home, data;
    void SetUp() override {
        cwd = tmp / "cwd";
        home = tmp / "home";
        mk_make_dirs(cwd);
        mk_make_dirs(home);
        data = make_game_folder(tmp, 1, false, false);
    }
    RunResult race(std::map<std::string, std::string> env, const std::string &folder = "build/dec/MAP1") {
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = std::move(env);
        opt.env["GV_NOSOUND"] = "1";
        return run_gravlin({"-data", data, folder, "1"}, home, opt);
    }
};

}  // namespace

TEST_F(ReplayRunsTest, ARecordedRaceReplaysExactlyInItsRunAndFromItsFile) {
    RunResult first = race({{"GV_DRIVE_DEMO", kDemoFrames}, {"GV_RECORDTEST", "1"}, {"GV_REPLAYCHECK", "1"}});
    ASSERT_EQ(first.status, 0) << first.err;
    std::vector<std::string> laps = matches(first.out, R"(lap \d: \d+\.\d\d s\n)");
    // Three laps in the race, the same three again in its automatic replay.
    ASSERT_EQ(laps.size(), 6u) << first.out;
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(laps[k].rfind("lap " + std::to_string(k + 1) + ":", 0), 0u) << laps[k];
        EXPECT_EQ(laps[k], laps[k + 3]) << "the replay drives the race again";
    }
    std::smatch m;
    ASSERT_TRUE(std::regex_search(first.out, m, std::regex(R"(replay: (\d+) steps, strayed at most 0\.0 units from the race\n)")))
        << first.out;
    const int steps = std::stoi(m[1].str());
    EXPECT_GT(steps, 300);

    // The records and the replay file, written when the run was left.
    std::string records = read_text(home + "/gravlin.records");
    EXPECT_TRUE(has(records, " 1\n")) << "the race record holds replay number 1:\n" << records;
    Bytes rpl = read_bytes(home + "/gravlin.replays/replay11.rpl");
    ASSERT_EQ(rpl.size(), 36u + 28u * (size_t)steps);
    EXPECT_EQ(std::memcmp(rpl.data(), "GVRPL01\0", 8), 0);
    EXPECT_EQ(le32(rpl, 8), 1) << "track";
    EXPECT_EQ(le32(rpl, 12), 0) << "not reversed";
    EXPECT_EQ(le32(rpl, 16), 0) << "car row";
    EXPECT_EQ(le32(rpl, 20), 3) << "laps";
    EXPECT_EQ(le32(rpl, 24), 1) << "difficulty without GV_DIFF";
    EXPECT_EQ(le32(rpl, 28), 0) << "cheat bits";
    EXPECT_EQ(le32(rpl, 32), steps);

    RunResult second = race({{"GV_REPLAYFILE", "gravlin.replays/replay11.rpl"},
                             {"GV_REPLAYCHECK", "1"},
                             {"GV_DRIVE_DEMO", kDemoFrames}});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(has(second.out, "replay: " + std::to_string(steps) + " steps, strayed at most 0.0 units from the race\n"))
        << second.out;
    EXPECT_EQ(matches(second.out, R"(lap \d: \d+\.\d\d s\n)"),
              std::vector<std::string>(laps.begin(), laps.begin() + 3));
    EXPECT_EQ(second.err.find("replay: "), std::string::npos) << second.err;
}

TEST_F(ReplayRunsTest, AReplayOfAnotherRaceIsRefusedAndTheRaceGoesOn) {
    mk_make_dirs(home + "/gravlin.replays");
    struct Case {
        const char *what;
        Bytes bytes;
        const char *message;
    } cases[] = {
        {"another track", mk_replay_bytes(2, 400), " is of track 2 with car 0, not of this race"},
        {"a damaged header", mk_bytes("GVRPL0"), " is not a replay, "},
        {"a car not in the table", mk_replay_bytes(1, 400, 99), " names car 99, not one of the 7 cars of the car table"},
        {"a huge steer", mk_replay_with_step(mk_replay_bytes(1, 400), 200, MK_STEP_STEER, 1e30f),
         " is damaged at step 201 of its 400 (steer 1e+30, beyond the lock of -1..1)"},
        {"a NaN throttle", mk_replay_with_step(mk_replay_bytes(1, 400), 0, MK_STEP_THROTTLE, NAN),
         " is damaged at step 1 of its 400 (throttle nan, not within 0..1)"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(mk_write_file(home + "/gravlin.replays/replay21.rpl", c.bytes));
        RunResult r = race({{"GV_REPLAYFILE", "gravlin.replays/replay21.rpl"}, {"GV_DRIVE_DEMO", "60"}});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        std::vector<std::string> refused = matches(r.err, "replay: [^\n]*\n");
        ASSERT_EQ(refused.size(), 1u) << c.what << ": " << r.err;
        EXPECT_TRUE(has(refused[0], c.message)) << refused[0];
        EXPECT_TRUE(has(refused[0], ", the race runs without it\n")) << refused[0];
        EXPECT_EQ(matches(r.out, R"(drive +\d+\.\ds  t=)").size(), 3u) << c.what << ": frames 0, 50 and 60\n" << r.out;
    }
}

TEST_F(ReplayRunsTest, ATimeAttackLeavesAGhostThatTheNextOneRaces) {
    RunResult first = race({{"GV_MODE", "attack"}, {"GV_DRIVE_DEMO", kOneLapFrames}});
    ASSERT_EQ(first.status, 0) << first.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(first.out, m, std::regex(R"(time attack: (\d+\.\d\d) s saved to REPLAYS/MAP1\.ATK\n)")))
        << first.out;
    const std::string time = m[1].str();
    EXPECT_TRUE(file_exists(home + "/gravlin.ghosts/MAP1.ATK"));

    RunResult second = race({{"GV_MODE", "attack"}, {"GV_GHOST", "1"}, {"GV_DRIVE_DEMO", "20"}});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(has(second.out, "time attack: ghost of " + time + " s loaded\n")) << second.out;
}

TEST_F(ReplayRunsTest, ConesAndSlalomEndAfterOneLapWithTheRaceOverPanel) {
    // The same cones run with and without the end of the race after the
    // finish: the one picture is the other darkened to 27/64 where the
    // panel's texts are not.
    std::map<std::string, std::string> env = {
        {"GV_MODE", "cones"}, {"GV_DRIVE_DEMO", kOneLapFrames}, {"GV_MODELOG", "1"}, {"GV_REPLAYCHECK", "1"}};
    RunResult ended = race(env);
    ASSERT_EQ(ended.status, 0) << ended.err;
    Ppm panel = read_ppm(cwd + "/demo.ppm");
    env.erase("GV_REPLAYCHECK");
    RunResult rolled = race(env);
    ASSERT_EQ(rolled.status, 0) << rolled.err;
    Ppm plain = read_ppm(cwd + "/demo.ppm");
    ASSERT_EQ(panel.width, 320);
    ASSERT_EQ(plain.width, 320);
    for (const RunResult *r : {&ended, &rolled}) {
        EXPECT_EQ(matches(r->out, R"(lap \d: \d+\.\d\d s\n)").size(), 1u) << "one lap finishes cones\n" << r->out;
        EXPECT_FALSE(has(r->out, "replay: ")) << "no automatic replay outside an arcade race";
        EXPECT_TRUE(std::regex_search(r->out, std::regex(R"(drive  28\.0s  t= *\d+    0 km/h)"))) << "the car stopped\n" << r->out;
    }
    int differing = 0;
    for (int y = 0; y < 200; y++) {
        if (y >= 50 && y < 150) continue;  // the panel's texts
        for (int x = 0; x < 320; x++) {
            uint32_t a = plain.rgb(x, y), b = panel.rgb(x, y);
            uint32_t dark = ((a >> 16 & 255) * 27 / 64) << 16 | ((a >> 8 & 255) * 27 / 64) << 8 | (a & 255) * 27 / 64;
            differing += b != dark;
        }
    }
    EXPECT_EQ(differing, 0);

    RunResult slalom = race({{"GV_MODE", "slalom"}, {"GV_DRIVE_DEMO", kOneLapFrames}, {"GV_MODELOG", "1"}, {"GV_REPLAYCHECK", "1"}});
    ASSERT_EQ(slalom.status, 0) << slalom.err;
    EXPECT_TRUE(has(slalom.out, "gate 1 of 6: +3 s, ")) << slalom.out;
    EXPECT_EQ(matches(slalom.out, R"(lap \d: \d+\.\d\d s\n)").size(), 1u) << slalom.out;
    EXPECT_FALSE(has(slalom.out, "replay: "));
    EXPECT_TRUE(std::regex_search(slalom.out, std::regex(R"(drive  28\.0s  t= *\d+    0 km/h)"))) << slalom.out;
}

// The ghosts' and the replays' folders as links to folders elsewhere: the
// ghost there is not raced, neither the ghost nor the replay is saved there
// (each said), and the races go on.
namespace {

// The lines of a run's own area ("gravlin: ...").
std::string program_lines(const std::string &err) {
    std::string out;
    for (const std::string &line : lines_of(err))
        if (line.rfind("gravlin: ", 0) == 0) out += line + "\n";
    return out;
}

}  // namespace

TEST_F(ReplayRunsTest, SaveFoldersThatAreLinksAreNeitherReadNorWritten) {
    ASSERT_EQ(race({{"GV_MODE", "attack"}, {"GV_DRIVE_DEMO", kOneLapFrames}}).status, 0);
    const std::string elsewhere = tmp / "elsewhere";
    mk_make_dirs(elsewhere + "/replays");
    std::filesystem::rename(home + "/gravlin.ghosts", elsewhere + "/ghosts");
    ASSERT_EQ(symlink((elsewhere + "/ghosts").c_str(), (home + "/gravlin.ghosts").c_str()), 0);
    ASSERT_EQ(symlink((elsewhere + "/replays").c_str(), (home + "/gravlin.replays").c_str()), 0);
    const Bytes ghost = read_bytes(elsewhere + "/ghosts/MAP1.ATK");
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const char *p : {"ghosts/MAP1.ATK", "ghosts", "replays"})
        ASSERT_EQ(utimensat(AT_FDCWD, (elsewhere + "/" + p).c_str(), old, 0), 0) << p;

    RunResult attack = race({{"GV_MODE", "attack"}, {"GV_GHOST", "1"}, {"GV_DRIVE_DEMO", kOneLapFrames}});
    ASSERT_EQ(attack.status, 0) << attack.err;
    EXPECT_FALSE(has(attack.out, "ghost of ")) << attack.out;
    EXPECT_FALSE(has(attack.out, "saved to REPLAYS/MAP1.ATK")) << attack.out;
    EXPECT_EQ(program_lines(attack.err), "gravlin: " + home +
                              "/gravlin.ghosts is a symbolic link, not a folder; nothing is read from it or saved into it\n"
                              "gravlin: cannot write " + home +
                              "/gravlin.ghosts/MAP1.ATK (its folder is a symbolic link, which is not followed)\n");

    RunResult record = race({{"GV_DRIVE_DEMO", kDemoFrames}, {"GV_RECORDTEST", "1"}});
    ASSERT_EQ(record.status, 0) << record.err;
    EXPECT_EQ(program_lines(record.err), "gravlin: cannot write " + home +
                              "/gravlin.replays/replay11.rpl (its folder is a symbolic link, which is not followed)\n");
    EXPECT_FALSE(has(read_text(home + "/gravlin.records"), " 1\n")) << "the record keeps no replay";

    EXPECT_EQ(read_bytes(elsewhere + "/ghosts/MAP1.ATK"), ghost);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere + "/replays"));
    for (const char *p : {"ghosts/MAP1.ATK", "ghosts", "replays"}) {
        struct stat st;
        ASSERT_EQ(stat((elsewhere + "/" + p).c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, old[1].tv_sec) << p << ": nothing made or changed in it";
    }
    EXPECT_TRUE(std::filesystem::is_symlink(home + "/gravlin.ghosts"));
    EXPECT_TRUE(std::filesystem::is_symlink(home + "/gravlin.replays"));
}
