// The intro's attract race through the real binary: its test pictures, the
// fly-by's log, and what a folder without the intro's files still gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "menu_run_fixture.h"
#include "mk_track1.h"
#include "test_util.h"

namespace {

struct LogLine {
    double clock;
    int car, post, code, close_in;
    bool flying;
};

std::vector<LogLine> intro_log(const std::string &out) {
    std::vector<LogLine> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        LogLine l{};
        int used = 0;
        if (std::sscanf(line.c_str(), "intro %lfs  car %d  post %d (code %d)  close-in %d%n", &l.clock, &l.car, &l.post,
                        &l.code, &l.close_in, &used) != 5)
            continue;
        const std::string rest = line.substr((size_t)used);
        EXPECT_TRUE(rest.empty() || rest == "  flying across") << line;
        l.flying = !rest.empty();
        lines.push_back(l);
    }
    return lines;
}

struct IntroE2E : MenuRunTest {
    // A command-line intro race on track 1 of `game` (the generated folder
    // when empty), in a working folder of its own.
    RunResult intro(std::map<std::string, std::string> env, const std::string &cwd, const std::string &game = "",
                    const std::string &res = "low") {
        mk_make_dirs(tmp / cwd);
        RunOptions opt;
        opt.cwd = tmp / cwd;
        env["GV_INTRO"] = "1";
        env["GV_INTRO_TEST"] = "1";
        opt.env = std::move(env);
        return run_gravlin({"-data", game.empty() ? dir : game, "-res", res, "build/dec/MAP1", "1"}, tmp / "home", opt);
    }
    // The eight pictures of a run show land, never the sky, in their lowest
    // quarter, whichever post the camera stands at.
    void expect_land_below(const std::string &cwd, int scale) {
        const MkPalette8 pal = mk_palette8(mk_t1_palette());
        std::set<uint32_t> sky;
        for (int i = MK_T1_SKY_FIRST; i < MK_T1_SKY_FIRST + MK_T1_SKY_COUNT; i++)
            sky.insert((uint32_t)pal[3 * (size_t)i] << 16 | (uint32_t)pal[3 * (size_t)i + 1] << 8 | pal[3 * (size_t)i + 2]);
        for (int n = 0; n < 8; n++) {
            const Ppm p = read_ppm(tmp / numbered((cwd + "/intro_").c_str(), n) + ".ppm");
            ASSERT_EQ(p.width, 320 * scale) << n;
            ASSERT_EQ(p.height, 200 * scale) << n;
            int seen = 0;
            for (int y = p.height * 3 / 4; y < p.height; y++)
                for (int x = 0; x < p.width; x++) seen += sky.count(p.rgb(x, y)) != 0;
            EXPECT_EQ(seen, 0) << "sky in the lowest quarter of picture " << n;
        }
    }
    std::string folder_without(const std::string &container, const std::string &member, const std::string &name) {
        MkGame g = mk_build_game(1, false);
        remove_member(g, container, member);
        std::string error;
        EXPECT_TRUE(mk_write_game(g, tmp / name, true, &error)) << error;
        return tmp / name;
    }
};

TEST_F(IntroE2E, TheIntroTestSavesEightPicturesAndLogsTheFlyBy) {
    RunResult r = intro({{"GV_INTRO_LOG", "1"}}, "run");
    ASSERT_EQ(r.status, 0) << r.err;
    for (int n = 0; n < 8; n++) {
        Ppm p = read_ppm(tmp / numbered("run/intro_", n) + ".ppm");
        EXPECT_EQ(p.width, 320) << n;
        EXPECT_EQ(p.height, 200) << n;
    }
    EXPECT_FALSE(file_exists(tmp / "run/intro_8.ppm")) << "the run ends after the eighth";
    EXPECT_NE(read_bytes(tmp / "run/intro_0.ppm"), read_bytes(tmp / "run/intro_1.ppm"));

    const std::vector<LogLine> log = intro_log(r.out);
    const auto posts = mk_t1_posts(true);
    ASSERT_FALSE(log.empty()) << r.out;
    EXPECT_NEAR(log.front().clock, 0.02, 1e-6) << "the camera is at a post from the first step";
    bool switched = false;
    for (size_t i = 0; i < log.size(); i++) {
        const LogLine &l = log[i];
        // The code is the last digit of the post's height.
        ASSERT_GE(l.post, 0);
        ASSERT_LT(l.post, (int)posts.size());
        EXPECT_EQ(l.code, posts[(size_t)l.post][2] % 10) << l.clock;
        if (l.code & 1) {
            EXPECT_EQ(l.close_in, 1) << "an odd code always closes in, at " << l.clock;
        }
        if (l.code == 0) {
            EXPECT_EQ(l.close_in, 0) << "code 0 never does, at " << l.clock;
        }
        if (l.car != 0) {
            switched = true;
            EXPECT_GT(l.clock, 10.0) << "the first switch is due at 10 s";
        }
        if (i > 0) {
            const LogLine &p = log[i - 1];
            EXPECT_GT(l.clock, p.clock);
            EXPECT_FALSE(l.car == p.car && l.post == p.post && l.close_in == p.close_in && l.flying == p.flying)
                << "a line only for a change, at " << l.clock;
        }
    }
    EXPECT_TRUE(switched) << r.out;
}

TEST_F(IntroE2E, TheLandReachesTheHorizonBeforeEveryPostAtBothResolutions) {
    // The drive demo's fixed step makes the runs quick and alike.
    const std::map<std::string, std::string> env = {{"GV_DRIVE_DEMO", "5000"}};
    RunResult low = intro(env, "low");
    ASSERT_EQ(low.status, 0) << low.err;
    expect_land_below("low", 1);
    RunResult high = intro(env, "high", make_game_folder(tmp, 1, true, true, "gh"), "high");
    ASSERT_EQ(high.status, 0) << high.err;
    expect_land_below("high", 2);
}

TEST_F(IntroE2E, TheTextsAndTitleAreDrawnOverTheRaceAtTheTop) {
    // With a fixed step (the drive demo's) both runs see the same race, so
    // the pictures differ only where the intro draws its text and title.
    const std::map<std::string, std::string> env = {{"GV_DRIVE_DEMO", "5000"}};
    RunResult with = intro(env, "with");
    ASSERT_EQ(with.status, 0) << with.err;
    const std::string bare = folder_without("LOCAL", "ATTR.TXT", "bare");
    RunResult without = intro(env, "without", bare);
    ASSERT_EQ(without.status, 0) << without.err;
    EXPECT_NE(without.err.find("note: no text in build/dec/LOCAL/ATTR.TXT: the intro shows none\n"), std::string::npos)
        << without.err;
    for (int n = 0; n < 8; n++) {
        const Ppm a = read_ppm(tmp / numbered("with/intro_", n) + ".ppm");
        const Ppm b = read_ppm(tmp / numbered("without/intro_", n) + ".ppm");
        ASSERT_EQ(a.width, 320) << n;
        ASSERT_EQ(b.width, 320) << n;
        int first = -1, last = -1;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                if (a.rgb(x, y) != b.rgb(x, y)) {
                    if (first < 0) first = y;
                    last = y;
                }
        // A page's few lines stand 20 rows apart from row 0, the title
        // sprite at row 4, or 28 on the second page: all in the top half.
        EXPECT_GE(first, 0) << "picture " << n << " shows text";
        EXPECT_LT(last, 100) << "picture " << n;
    }
}

TEST_F(IntroE2E, WithoutPostsTheRaceCameraStays) {
    const std::string bare = folder_without("MAP1", "MAP1CAM.SPL", "noposts");
    RunResult r = intro({{"GV_INTRO_LOG", "1"}}, "run", bare);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("note: no trackside posts in build/dec/MAP1/MAP1CAM.SPL: the intro keeps the race camera\n"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(intro_log(r.out).empty()) << r.out;
    EXPECT_TRUE(file_exists(tmp / "run/intro_7.ppm"));
}

}  // namespace
