// Every page of the sequel's 3D menu that draws a scene shows its objects
// in front of its camera, through the real binary on the generated sequel
// folder: GV_T2MGOTO opens the page, GV_T2MSHOT takes its picture, and the
// same picture taken with the camera turned half round (GV_T2MCAM) must
// show nothing there, so that a camera looking the wrong way fails.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "mk_sequel_menu.h"
#include "t2_menu_run.h"
#include "test_util.h"

namespace {

constexpr const char *kTurned = "3.14159265,0,0";

struct PageView {
    const char *what;
    const char *page;     // GV_T2MGOTO
    int frame;            // the picture taken
    const char *keys;     // GV_T2MKEYS, "" for none
    const char *picture;  // the page picture drawn behind, "" for a room (its sky marked)
    PictureBox box;       // where the objects stand
    double share;         // at least this share of the box is drawn over the background
};

// gtest prints a case by its name.
void PrintTo(const PageView &v, std::ostream *os) { *os << v.what; }

// The title's box lies between its heading and the team's name, where the
// team's logo stands; the name entry's box is where the near letters of
// the drum lie, big and low (its far half, seen from behind, stands higher).
// Every box keeps clear of the page's own texts and sprites: the set-up
// view's panel from x 250, the arcade page's heading down to y 38.
const PageView kPages[] = {
    {"title: the team's logo", "261943", 60, "", "LOGO", {120, 70, 200, 130}, 0.2},
    {"name entry: the drum's near half", "261943", 60, "5:1c", "LOGO", {40, 128, 280, 160}, 0.08},
    {"main room", "232845", 60, "", "", {40, 20, 280, 165}, 0.05},
    {"car choice", "248760", 60, "", "", {100, 20, 220, 160}, 0.3},
    {"car set-up view", "254305", 60, "", "", {40, 20, 245, 160}, 0.1},
    {"arcade car", "264807", 60, "", "BKG_2", {60, 40, 260, 150}, 0.1},
    {"league start's plates", "234741", 60, "", "LEAG_1", {20, 44, 300, 200}, 0.05},
    {"split-screen names, player 1", "235661", 60, "", "BKG_4", {60, 10, 260, 85}, 0.1},
    {"split-screen names, player 2", "235661", 60, "", "BKG_4", {60, 112, 260, 187}, 0.1},
    {"split-screen cars, player 1", "239728", 60, "", "BKG_5", {60, 10, 260, 60}, 0.1},
    {"split-screen cars, player 2", "239728", 60, "", "BKG_5", {60, 112, 260, 162}, 0.1},
    {"league scene", "244676", 60, "", "", {20, 20, 300, 180}, 0.05},
    {"fly-through", "243316", 60, "", "ARCADE_", {4, 4, 316, 180}, 0.03},
};

struct T2MenuViews : ::testing::TestWithParam<PageView> {
    static TempDir *tmp;
    static std::string data;
    static void SetUpTestSuite() {
        tmp = new TempDir;
        data = make_game_folder(*tmp, 2, false, true, "g2");
    }
    static void TearDownTestSuite() {
        delete tmp;
        tmp = nullptr;
    }
    // The share of the box drawn over the background, the camera as the page
    // sets it or turned half round.
    double share(const PageView &v, bool turned) {
        const std::string cwd = *tmp / (std::string(v.page) + (v.keys[0] ? "e" : "") + (turned ? "t" : "n") +
                                        std::to_string(v.box.y0));
        std::map<std::string, std::string> env = {{"GV_T2MGOTO", v.page},
                                                  {"GV_T2MSHOT", std::to_string(v.frame) + ",view.ppm"}};
        if (v.keys[0]) env["GV_T2MKEYS"] = v.keys;
        if (!v.picture[0]) env["GV_SKYMARK"] = "1";
        if (turned) env["GV_T2MCAM"] = kTurned;
        mk_make_dirs(cwd + "/home");
        const RunResult r = t2_menu_run(data, cwd, cwd + "/home", env);
        EXPECT_EQ(r.status, 0) << r.err;
        const Ppm p = read_ppm(cwd + "/view.ppm");
        EXPECT_EQ(p.width, 320) << v.what;
        return v.picture[0] ? share_over_page_picture(p, v.picture, v.box) : share_over_marked_room(p, v.box);
    }
};
TempDir *T2MenuViews::tmp = nullptr;
std::string T2MenuViews::data;

TEST_P(T2MenuViews, ThePagesObjectsStandInFrontOfItsCamera) {
    const PageView &v = GetParam();
    EXPECT_GE(share(v, false), v.share) << v.what;
    EXPECT_LT(share(v, true), v.share) << v.what << ", the camera turned half round";
}

std::string page_name(const ::testing::TestParamInfo<PageView> &info) {
    std::string name;
    bool up = true;
    for (const char *c = info.param.what; *c; c++) {
        const bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (alnum) name += up && *c >= 'a' && *c <= 'z' ? (char)(*c - 'a' + 'A') : *c;
        up = !alnum;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, T2MenuViews, ::testing::ValuesIn(kPages), page_name);

// The track choice in 3D and the league's next race look down on a turning
// track map from high above.  The generated maps are larger than the view
// and lie round the camera whichever way it looks, so these two run with
// small maps (track plates standing in for them) about the place the maps
// turn on.
struct T2MenuMapViews : T2MenuViews {
    static void SetUpTestSuite() {
        T2MenuViews::SetUpTestSuite();
        for (int t = 1; t <= 7; t++)
            EXPECT_TRUE(mk_write_file(data + "/MAPS1/AMAP" + std::to_string(t) + "-VS.3DX", mk_t2_plate_mesh(t)));
    }
};

const PageView kMapPages[] = {
    {"track choice in 3D", "259882", 60, "", "LEAG_0", {20, 30, 160, 170}, 0.1},
    {"league next race", "257460", 60, "", "TKG_1", {20, 30, 160, 170}, 0.1},
};

TEST_P(T2MenuMapViews, TheMapStandsInFrontOfTheCamera) {
    const PageView &v = GetParam();
    EXPECT_GE(share(v, false), v.share) << v.what;
    EXPECT_LT(share(v, true), v.share) << v.what << ", the camera turned half round";
}

INSTANTIATE_TEST_SUITE_P(Pages, T2MenuMapViews, ::testing::ValuesIn(kMapPages), page_name);

}  // namespace
