// The sequel's two car pages through the real binary on the generated
// sequel folder: a first start sent to the page (GV_T2MGOTO with its code),
// its pictures at both sizes (GV_T2MSHOT) looked at by pixel statistics, and
// the race each page starts handed over to the next run.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "sequel/runtime/guest_map.h"
#include "t2_menu_run.h"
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

struct T2CarPagesTest : T2MenuFolderTest {
    RunResult run(const std::string &cwd, int32_t page, std::map<std::string, std::string> env) {
        env.emplace("GV_T2MGOTO", std::to_string(page));
        return T2MenuFolderTest::run(cwd, std::move(env));
    }
    Ppm shot(const std::string &cwd) { return T2MenuFolderTest::shot(cwd, "page.ppm"); }
};

// Each page at both sizes: the car choice shows the team's room and car
// from the orbiting camera, its title line at the top and the panel's
// sprites and top speed along the bottom; the arcade car page its picture
// under the carousel, the team's sprite at the top right and the panel.
TEST_F(T2CarPagesTest, ThePagesAtBothSizes) {
    struct Rect {
        int x0, y0, x1, y1, colours;  // 320 x 200 units; more colours than this
    };
    struct Case {
        int32_t page;
        const char *res;
        double lit;
        Rect top, panel;
    };
    const Case cases[] = {
        {T2PAGE_CAR_CHOICE, "low", 0.5, {100, 4, 220, 14, 2}, {18, 165, 300, 195, 6}},
        {T2PAGE_CAR_CHOICE, "high", 0.5, {100, 4, 220, 14, 2}, {18, 165, 300, 195, 6}},
        {T2PAGE_ARCADE_CAR, "low", 0.9, {226, 1, 260, 14, 1}, {18, 155, 300, 190, 6}},
        {T2PAGE_ARCADE_CAR, "high", 0.9, {226, 1, 260, 14, 1}, {18, 155, 300, 190, 6}},
    };
    for (const Case &c : cases) {
        const std::string cwd = std::to_string(c.page) + c.res;
        SCOPED_TRACE(cwd);
        RunResult r = run(cwd, c.page, {{"GV_RES", c.res}, {"GV_T2MSHOT", "30,page.ppm"}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("menu: the race: "), std::string::npos) << "no attract race first\n" << r.out;
        const Ppm p = shot(cwd);
        const int s = c.res[0] == 'h' ? 2 : 1;
        ASSERT_EQ(p.width, 320 * s);
        const Area whole = area(p, 0, 0, p.width, p.height);
        EXPECT_GT(whole.colours, 8);
        EXPECT_GT(whole.lit, c.lit);
        for (const Rect &q : {c.top, c.panel})
            EXPECT_GT(area(p, q.x0 * s, q.y0 * s, q.x1 * s, q.y1 * s).colours, q.colours) << q.x0 << "," << q.y0;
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
