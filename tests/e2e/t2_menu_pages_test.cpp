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
#include "test_util.h"

namespace {

struct T2MenuPagesTest : ::testing::Test {
    static std::string &folder() {
        static TempDir dir;
        static std::string data = make_game_folder(dir, 2, false, false, "g2");
        return data;
    }
    TempDir tmp;
    std::string cwd = tmp / "cwd", home = tmp / "home";
    void SetUp() override {
        mk_make_dirs(cwd);
        mk_make_dirs(home);
    }
};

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
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = {{"GV_T2MENU3D", "1"}, {"GV_NOSOUND", "1"}, {"GV_T2MGOTO", c.code}, {"GV_T2MSHOT", "40," + shot}};
        const RunResult r = run_gravlin({"-data", folder(), "-game", "2"}, home, opt);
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
