// The sequel's two car pages through the real binary on the generated
// sequel folder: a first start sent to the page (GV_T2MGOTO with its code),
// its pictures at both sizes (GV_T2MSHOT) looked at by pixel statistics, and
// the race each page starts handed over to the next run.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "sequel/runtime/guest_map.h"
#include "test_util.h"

namespace {

// The colours and the lit share of a rectangle of a picture.
struct Area {
    int colours = 0;
    double lit = 0;
};
Area area(const Ppm &p, int x0, int y0, int x1, int y1) {
    std::set<uint32_t> seen;
    size_t lit = 0, all = 0;
    for (int y = y0; y < y1 && y < p.height; y++)
        for (int x = x0; x < x1 && x < p.width; x++, all++) {
            seen.insert(p.rgb(x, y));
            lit += p.rgb(x, y) != 0;
        }
    return Area{(int)seen.size(), all ? (double)lit / (double)all : 0};
}

struct T2CarPagesTest : ::testing::Test {
    TempDir tmp;
    std::string data;
    void SetUp() override {
        data = make_game_folder(tmp, 2, false, true, "g2");
        mk_make_dirs(tmp / "home");
    }
    RunResult run(const std::string &cwd, int32_t page, std::map<std::string, std::string> env) {
        RunOptions opt;
        opt.cwd = tmp / cwd;
        mk_make_dirs(opt.cwd);
        env.emplace("GV_T2MENU3D", "1");
        env.emplace("GV_NOSOUND", "1");
        env.emplace("GV_T2MLOG", "1");
        env.emplace("GV_T2MGOTO", std::to_string(page));
        opt.env = std::move(env);
        return run_gravlin({"-data", data, "-game", "2"}, tmp / "home", opt);
    }
    Ppm shot(const std::string &cwd) { return read_ppm(tmp / (cwd + "/page.ppm")); }
};

TEST_F(T2CarPagesTest, TheCarChoiceAtBothSizes) {
    struct Case {
        const char *res;
        int scale;
    };
    for (const Case c : {Case{"low", 1}, Case{"high", 2}}) {
        SCOPED_TRACE(c.res);
        const std::string cwd = std::string("car_") + c.res;
        RunResult r = run(cwd, T2PAGE_CAR_CHOICE, {{"GV_RES", c.res}, {"GV_T2MSHOT", "30,page.ppm"}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("menu: the race: "), std::string::npos) << "no attract race first\n" << r.out;
        const Ppm p = shot(cwd);
        ASSERT_EQ(p.width, 320 * c.scale);
        const int s = c.scale;
        // The team's room and car from the orbiting camera ...
        const Area whole = area(p, 0, 0, p.width, p.height);
        EXPECT_GT(whole.colours, 8);
        EXPECT_GT(whole.lit, 0.5);
        // ... the page's title line at the top, the panel's sprites and the
        // top speed along the bottom.
        EXPECT_GT(area(p, 100 * s, 4 * s, 220 * s, 14 * s).colours, 2);
        EXPECT_GT(area(p, 18 * s, 165 * s, 300 * s, 195 * s).colours, 6);
    }
}

TEST_F(T2CarPagesTest, TheArcadeCarAtBothSizes) {
    struct Case {
        const char *res;
        int scale;
    };
    for (const Case c : {Case{"low", 1}, Case{"high", 2}}) {
        SCOPED_TRACE(c.res);
        const std::string cwd = std::string("arcade_") + c.res;
        RunResult r = run(cwd, T2PAGE_ARCADE_CAR, {{"GV_RES", c.res}, {"GV_T2MSHOT", "30,page.ppm"}});
        ASSERT_EQ(r.status, 0) << r.err;
        const Ppm p = shot(cwd);
        ASSERT_EQ(p.width, 320 * c.scale);
        const Area whole = area(p, 0, 0, p.width, p.height);
        EXPECT_GT(whole.colours, 8);
        EXPECT_GT(whole.lit, 0.9) << "the page picture under the carousel";
        // The team's sprite at the top right, the car's panel at the bottom.
        const int s = c.scale;
        EXPECT_GT(area(p, 226 * s, 1 * s, 260 * s, 14 * s).colours, 1);
        EXPECT_GT(area(p, 18 * s, 155 * s, 300 * s, 190 * s).colours, 6);
    }
}

// Enter on the car and Enter on the default set-up start the league's race;
// on the arcade page Enter and Enter on the gearbox start the arcade race.
// The race run takes the menu's record and (as the memory cycle test does)
// leaves at its 91st frame.
TEST_F(T2CarPagesTest, EachPageStartsItsRace) {
    struct Case {
        int32_t page;
        const char *cwd, *mode;
    };
    for (const Case c : {Case{T2PAGE_CAR_CHOICE, "league", "mode 0x2,"}, Case{T2PAGE_ARCADE_CAR, "arcade", "mode 0x1,"}}) {
        SCOPED_TRACE(c.cwd);
        RunResult r = run(c.cwd, c.page,
                          {{"GV_T2MKEYS", "3:1c,5:1c"}, {"GV_CYCLETEST", "1"}, {"GV_T2MSHOT", "400,never.ppm"}});
        ASSERT_EQ(r.status, 0) << r.err;
        const size_t at = r.out.find("menu: the race: ");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        EXPECT_NE(line.find(c.mode), std::string::npos) << line;
        EXPECT_NE(line.find("team 0 car 1,"), std::string::npos) << line;
        EXPECT_NE(r.out.find("race: the menu's record: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("cycle 1: "), std::string::npos) << "the race ran and ended\n" << r.out;
        EXPECT_FALSE(file_exists(tmp / (std::string(c.cwd) + "/never.ppm")));
    }
}

}  // namespace
