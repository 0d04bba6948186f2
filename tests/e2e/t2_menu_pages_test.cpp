// Pictures of the sequel menu's track choice pages, the league start page
// and the car set-up view through the program: a first start opened on the
// page (GV_T2MGOTO with its code) under the dummy drivers, its picture taken
// (GV_T2MSHOT) and checked by how many colours it has and how much of it is
// lit.  Until the sequel's menu is playable in this build the program says
// so and the test is skipped.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "t2_menu_run.h"
#include "t2_race_folder_fixture.h"
#include "test_util.h"

namespace {

// The generated sequel folder made once, a working and home folder per test.
struct T2MenuPagesTest : T2RaceFolderTest {};

TEST_F(T2MenuPagesTest, EachPageOpensAndShowsItsPicture) {
    struct Case {
        const char *what, *code;
        double lit;
    };
    const Case cases[] = {
        {"track choice in 3D", "259882", 0.6},
        {"track choice in 2D", "268447", 0.6},
        {"league start", "234741", 0.6},
        {"car set-up view", "254305", 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shot = tmp / (std::string(c.code) + ".ppm");
        const RunResult r = t2_menu_run(folder(), cwd, home, {{"GV_T2MGOTO", c.code}, {"GV_T2MSHOT", "40," + shot}});
        if (r.err.find("Tarvok 2 is not in this build") != std::string::npos)
            GTEST_SKIP() << "the sequel's menu is not playable in this build";
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("tarvok 2:"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("is not built yet"), std::string::npos) << r.err;
        const Ppm p = read_ppm(shot);
        ASSERT_EQ(p.width, 320);
        const PictureStats s = picture_stats(p);
        EXPECT_GT(s.colours, 8);
        EXPECT_GT(s.lit, c.lit);
        // The choices are saved as the menu closes.
        EXPECT_TRUE(file_exists(home + "/gravlin.t2choice"));
    }
}

}  // namespace
