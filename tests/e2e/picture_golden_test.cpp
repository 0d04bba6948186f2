// The renderer's pictures through the real binary, held to fixed hashes:
// both games at 320 x 200 and 640 x 400, drawn on one thread and with the
// render worker.  A change meant to speed the renderer up must leave every
// byte of them as it is; the hashes are remade only on purpose, with the
// reason in the commit.  The two ways of drawing must also agree with each
// other, which needs no hash.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "sequel/runtime/guest_map.h"
#include "t2_menu_run.h"
#include "test_util.h"

namespace {

uint64_t fnv1a(const Bytes &b) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t c : b) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

std::string hex(uint64_t h) {
    char s[20];
    std::snprintf(s, sizeof s, "%016" PRIx64, h);
    return s;
}

struct Golden {
    const char *res;  // "low" or "high"
    uint64_t hash;
};

struct PictureGoldenTest : ::testing::Test {
    TempDir tmp;
    // Runs one picture on one thread and with the worker, checks that the
    // two agree and that they match the golden; `run` makes the picture in
    // the folder it is given and returns its path.
    template <typename Run>
    void check(const Golden &g, Run run) {
        SCOPED_TRACE(g.res);
        Bytes pictures[2];
        for (int worker = 0; worker < 2; worker++) {
            std::map<std::string, std::string> env = {{"GV_RES", g.res}};
            if (!worker) env["GV_ONETHREAD"] = "1";
            const std::string cwd = tmp / (std::string(g.res) + (worker ? "-worker" : "-one"));
            mk_make_dirs(cwd);
            const std::string file = run(cwd, env);
            pictures[worker] = read_bytes(file);
            ASSERT_GT(pictures[worker].size(), 1000u) << file;
        }
        EXPECT_TRUE(pictures[0] == pictures[1]) << "one thread and the worker differ";
        EXPECT_EQ(hex(fnv1a(pictures[0])), hex(g.hash));
    }
};

// The first game's track from the lap path ("--shot" at lap sample 60).
TEST_F(PictureGoldenTest, TheFirstGamesTrack) {
    const std::string data = make_game_folder(tmp, 1, true, true, "g1");
    for (const Golden &g : {Golden{"low", 0x8caede1369a06ea8ull}, Golden{"high", 0x3ea423f3df4234e1ull}}) {
        check(g, [&](const std::string &cwd, std::map<std::string, std::string> env) {
            RunOptions opt;
            opt.cwd = cwd;
            opt.env = std::move(env);
            RunResult r = run_gravlin({"-data", data, "build/dec/MAP1", "1", "--shot", "p.ppm", "60"}, tmp / "home", opt);
            EXPECT_EQ(r.status, 0) << r.err;
            return cwd + "/p.ppm";
        });
    }
}

// The first game's race after 100 fixed steps of the drive demo: the cars,
// their shadows and the HUD over the track.
TEST_F(PictureGoldenTest, TheFirstGamesRace) {
    const std::string data = make_game_folder(tmp, 1, true, true, "g1");
    for (const Golden &g : {Golden{"low", 0x68619157f2aaa0f0ull}, Golden{"high", 0x59e8a222b9fbb485ull}}) {
        check(g, [&](const std::string &cwd, std::map<std::string, std::string> env) {
            RunOptions opt;
            opt.cwd = cwd;
            opt.env = std::move(env);
            opt.env["GV_DRIVE_DEMO"] = "100";
            RunResult r = run_gravlin({"-data", data, "build/dec/MAP1", "1"}, tmp / "home", opt);
            EXPECT_EQ(r.status, 0) << r.err;
            return cwd + "/demo.ppm";
        });
    }
}

// The sequel's race after 100 ticks: its cars, effects and HUD.
TEST_F(PictureGoldenTest, TheSequelsRace) {
    const std::string data = make_game_folder(tmp, 2, false, true, "g2");
    for (const Golden &g : {Golden{"low", 0xc449f53f9c82ed94ull}, Golden{"high", 0xc4288baab236c871ull}}) {
        check(g, [&](const std::string &cwd, std::map<std::string, std::string> env) {
            RunOptions opt;
            opt.cwd = cwd;
            opt.env = std::move(env);
            opt.env["GV_T2RUN"] = "100";
            opt.env["GV_NOSOUND"] = "1";
            RunResult r = run_gravlin({"-data", data, "-game", "2", "build/dec/MAP1", "1", "--shot", "a.ppm"},
                                      tmp / "home", opt);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.out.find("t2: car at "), std::string::npos) << "the race is drawn\n" << r.out;
            return cwd + "/a.ppm";
        });
    }
}

// The sequel's car choice page at its 30th frame: a menu room of
// flat-coloured faces, the car and the page's sprites and texts.
TEST_F(PictureGoldenTest, TheSequelsCarChoicePage) {
    const std::string data = make_game_folder(tmp, 2, false, true, "g2");
    mk_make_dirs(tmp / "home");
    for (const Golden &g : {Golden{"low", 0xf8fb0c481197a647ull}, Golden{"high", 0x7e36c063b55d9715ull}}) {
        check(g, [&](const std::string &cwd, std::map<std::string, std::string> env) {
            env["GV_T2MGOTO"] = std::to_string(T2PAGE_CAR_CHOICE);
            env["GV_T2MSHOT"] = "30,page.ppm";
            RunResult r = t2_menu_run(data, cwd, tmp / "home", std::move(env));
            EXPECT_EQ(r.status, 0) << r.err;
            return cwd + "/page.ppm";
        });
    }
}

}  // namespace
