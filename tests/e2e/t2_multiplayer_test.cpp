// Two players on one machine through the real binary on the generated
// sequel folder: from the settings page to the main room's multi-player
// station, its page, the split-screen names page and, once both players
// have entered their names on their own default keys (player 1 the arrows,
// player 2 E), the cars page; each page's picture, with a scene in each
// half of the split-screen pages; and a two-player race from there and back.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "t2_menu_run.h"
#include "test_util.h"

namespace {

// Distinct colours of rows [y0, y1) and the share of them that is not black.
struct Rows {
    int colours = 0;
    double lit = 0;
};
Rows rows(const Ppm &p, int y0, int y1) {
    std::set<uint32_t> colours;
    size_t lit = 0;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < p.width; x++) {
            colours.insert(p.rgb(x, y));
            lit += p.rgb(x, y) != 0;
        }
    Rows r;
    r.colours = (int)colours.size();
    r.lit = (double)lit / ((double)p.width * (y1 - y0));
    return r;
}

// From the settings page to the split-screen cars page (see shot_at).
constexpr const char *kToTheCarsPage = "3:1,20:4b,22:1c,100:1c,170:48,172:48,174:12,176:12";

struct T2MultiplayerRunTest : T2MenuFolderTest {
    Ppm shot_at(int frame, const std::string &name) {
        // Escape on the settings page, Left to the multi-player station,
        // Enter; Enter on the split screen; both players' Enter twice
        // (player 1's accelerate is the Up arrow, player 2's E).
        const RunResult r = t2_menu_run(data, tmp / name, tmp / "home",
                                        {{"GV_T2MGOTO", "options"},
                                         {"GV_T2MKEYS", kToTheCarsPage},
                                         {"GV_T2MSHOT", std::to_string(frame) + ",page.ppm"}});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("is not built yet"), std::string::npos) << r.err;
        return read_ppm(tmp / (name + "/page.ppm"));
    }
};

TEST_F(T2MultiplayerRunTest, TheMultiPlayerPageAndBothSplitScreenPagesShowBothHalves) {
    const Ppm link = shot_at(80, "link");
    ASSERT_EQ(link.width, 320);
    const Rows l = rows(link, 0, 200);
    EXPECT_GT(l.colours, 4);
    EXPECT_GT(l.lit, 0.3);
    for (const auto &[frame, name] : {std::pair<int, std::string>{160, "names"}, {250, "cars"}}) {
        SCOPED_TRACE(name);
        const Ppm p = shot_at(frame, name);
        ASSERT_EQ(p.width, 320);
        const Rows top = rows(p, 0, 98), bottom = rows(p, 102, 200);
        EXPECT_GT(top.colours, 8);
        EXPECT_GT(bottom.colours, 8);
        EXPECT_GT(top.lit, 0.5);
        EXPECT_GT(bottom.lit, 0.5);
    }
}

// A two-player race and back: on from the cars page, both players choose
// their cars (each their accelerate key twice), the track (Enter twice on
// the 2D track choice), the race handed over with two cars, left at its 91st
// frame by the memory cycle test, and the menu back on the names page, the
// page a split-screen race returns to.  The next menu run replays the script
// and starts a second race, which ends the process (the second cycle).
TEST_F(T2MultiplayerRunTest, ATwoPlayerRaceComesBackToTheNamesPage) {
    const std::string keys = std::string(kToTheCarsPage) + ",260:48,262:12,300:48,302:12,340:1c,380:1c";
    const RunResult r = t2_menu_run(data, tmp / "race", tmp / "home",
                                    {{"GV_CYCLETEST", "2"}, {"GV_T2MGOTO", "options"}, {"GV_T2MKEYS", keys}});
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t race = r.out.find("menu: the race: "), back = r.out.find("cycle 1: ");
    ASSERT_NE(race, std::string::npos) << r.out;
    ASSERT_NE(back, std::string::npos) << r.out;
    ASSERT_LT(race, back);
    const std::string ran = r.out.substr(race, back - race);
    EXPECT_NE(ran.find("mode 0x40,"), std::string::npos) << ran;
    EXPECT_NE(ran.find("menu: the race's cars: 2 "), std::string::npos) << ran;
    EXPECT_NE(ran.find("race: the menu's record: 2 cars"), std::string::npos) << ran;
    EXPECT_NE(ran.find("race: the result kept: "), std::string::npos) << ran;
    // The next run's first page picture (the fonts and sprites come first).
    const std::string mark = "menu: open build/dec/GRAF1/BKG_";
    const size_t page = r.out.find(mark, back);
    ASSERT_NE(page, std::string::npos) << r.out.substr(back);
    EXPECT_EQ(r.out.substr(page + mark.size(), 6), "4L.BKK") << "the names page\n" << r.out.substr(back);
}

}  // namespace
