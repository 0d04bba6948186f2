// The sequel menu's animated scenes through the real binary on the
// generated sequel folder: the arcade fly-through and the first league's
// scene, opened at once by GV_T2MGOTO and pictured by GV_T2MSHOT, checked
// by pixel statistics; Escape leaves the fly-through for the main room.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "t2_menu_run.h"
#include "test_util.h"

namespace {

struct T2ScenesTest : T2MenuFolderTest {
    // The page at frame n of a run that opens on it (a key script far away
    // keeps the step at 1/30 s).
    Ppm picture(const char *page, int n, std::string *out = nullptr) {
        const std::string cwd = std::string(page) + std::to_string(n);
        RunResult r = run(cwd, {{"GV_T2MGOTO", page}, {"GV_T2MKEYS", "9000:1"}, {"GV_T2MSHOT", std::to_string(n) + ",p.ppm"}});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(count_of(r.out, "menu: the race: "), 0) << "no attract race\n" << r.out;
        if (out) *out = r.out;
        return shot(cwd, "p.ppm");
    }
    static double lit(const Ppm &p) { return picture_stats(p).lit; }
    static int colours(const Ppm &p) { return picture_stats(p).colours; }
    static int differing(const Ppm &a, const Ppm &b) { return differing_pixels(a, b); }
};

TEST_F(T2ScenesTest, TheFlythroughsCarsPassBeforeItsPicture) {
    std::string out;
    const Ppm early = picture("243316", 20, &out), later = picture("243316", 60);
    ASSERT_EQ(early.width, 320);
    EXPECT_NE(out.find("menu: open build/dec/GEN/SCENE3.PTH"), std::string::npos) << out;
    EXPECT_GT(lit(early), 0.9);  // the page's picture behind the cars
    EXPECT_GT(colours(early), 20);
    EXPECT_GT(differing(early, later), 200) << "the cars moved";
}

TEST_F(T2ScenesTest, TheFirstLeaguesSceneInTheTeamsRoom) {
    std::string out;
    const Ppm early = picture("244676", 20, &out), later = picture("244676", 70);
    ASSERT_EQ(early.width, 320);
    EXPECT_NE(out.find("menu: open build/dec/SCENE011/SPLINES.PTH"), std::string::npos) << out;
    EXPECT_NE(out.find(" post of SCENE011"), std::string::npos) << out;
    EXPECT_GT(lit(early), 0.3);
    EXPECT_GT(colours(early), 10);
    EXPECT_GT(differing(early, later), 1000) << "the camera and the car moved";
}

TEST_F(T2ScenesTest, EscapeLeavesTheFlythroughForTheMainRoom) {
    RunResult r = run("esc", {{"GV_T2MGOTO", "243316"}, {"GV_T2MKEYS", "5:1"}, {"GV_T2MSHOT", "40,room.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("menu: room MENU11/MAP1"), std::string::npos) << r.out;
    const Ppm room = read_ppm(tmp / "esc/room.ppm");
    ASSERT_EQ(room.width, 320);
    EXPECT_GT(lit(room), 0.5);
}

}  // namespace
