// The race HUD in the real binary's pictures: a drive demo's demo.ppm
// shows the dashboard with its speed digits, gear and rev needle and the lap
// text; a CD-panel test shows the panel open over the darkened race.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "mk_hud.h"
#include "mk_track1.h"
#include "mk_world.h"
#include "test_util.h"

namespace {

// The 0xRRGGBB of an entry of the generated track's palette.
uint32_t track_rgb(int index) {
    MkPalette8 pal = mk_palette8(mk_t1_palette());
    return (uint32_t)pal[3 * (size_t)index] << 16 | (uint32_t)pal[3 * (size_t)index + 1] << 8 | pal[3 * (size_t)index + 2];
}

// A font's colour: bank << 4 | shade; the generated glyphs have bodies of
// shade 15 and shadows of shade 6.
int body(int bank) { return bank << 4 | 15; }
int shadow(int bank) { return bank << 4 | 6; }

struct Rect {
    int x0, y0, x1, y1;
};

// The colours of a rectangle of the picture.
std::set<uint32_t> colours(const Ppm &p, Rect r) {
    std::set<uint32_t> out;
    for (int y = r.y0; y < r.y1; y++)
        for (int x = r.x0; x < r.x1; x++) out.insert(p.rgb(x, y));
    return out;
}

// Every colour of the rectangle is one of the palette entries, and the
// first of them is there.
void only_of(const Ppm &p, Rect r, std::initializer_list<int> entries) {
    std::set<uint32_t> allowed;
    for (int e : entries) allowed.insert(track_rgb(e));
    std::set<uint32_t> seen = colours(p, r);
    EXPECT_TRUE(seen.count(track_rgb(*entries.begin()))) << "entry " << *entries.begin() << " is drawn";
    for (uint32_t c : seen) EXPECT_TRUE(allowed.count(c)) << std::hex << c;
}

struct RaceHudTest : ::testing::Test {
    TempDir tmp;
    std::string data, cwd;
    void SetUp() override {
        data = make_game_folder(tmp, 1, true, false);
        cwd = tmp / "cwd";
        mk_make_dirs(cwd);
    }
    RunResult race(std::map<std::string, std::string> env) {
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = std::move(env);
        return run_gravlin({"-data", data, "build/dec/MAP1", "1"}, tmp / "home", opt);
    }
};

}  // namespace

TEST_F(RaceHudTest, DriveDemoPictureShowsTheDashboard) {
    RunResult r = race({{"GV_DRIVE_DEMO", "100"}});
    ASSERT_EQ(r.status, 0) << r.err;
    Ppm p = read_ppm(cwd + "/demo.ppm");
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 200);
    const int panel = 132, edge = 1;  // the dashboard picture's inside and frame
    // The speed, three digits in fixed pitch, in bank 7 over the dashboard.
    only_of(p, {272, 187, 300, 195}, {body(7), shadow(7), panel, edge});
    // The gear in bank 1.
    only_of(p, {305, 187, 319, 195}, {body(1), shadow(1), panel, edge});
    // The rev needle from (271, 168) in colour 117, over the dashboard.
    only_of(p, {251, 161, 300, 186}, {117, panel, edge});
    EXPECT_EQ(p.rgb(271, 168), track_rgb(117));
    // The lap text "1:" in bank 5 at (8, 11).
    EXPECT_TRUE(colours(p, {8, 11, 40, 27}).count(track_rgb(body(5))));
    // The times in bank 2 from (8, 56).
    EXPECT_TRUE(colours(p, {8, 56, 70, 64}).count(track_rgb(body(2))));
}

TEST_F(RaceHudTest, CdTestPictureShowsThePanelOverTheDarkenedRace) {
    // The panel opens past 7 s of the race clock (frame 351) on button 3.
    RunResult r = race({{"GV_DRIVE_DEMO", "400"}, {"GV_CDTEST", "3"}});
    ASSERT_EQ(r.status, 0) << r.err;
    Ppm p = read_ppm(cwd + "/demo.ppm");
    ASSERT_EQ(p.width, 320);
    const int inside = 131, display = 8, edge = 1;  // the CD panel picture's
    EXPECT_EQ(p.rgb(52, 70), track_rgb(inside));
    EXPECT_EQ(p.rgb(50, 60), track_rgb(edge));
    // The race panel's frame along the top, darkened to 3/4 twice.
    uint32_t white = track_rgb(edge), twice = 0;
    for (int shift = 0; shift <= 16; shift += 8) twice |= ((3 * ((3 * ((white >> shift) & 255)) >> 2)) >> 2) << shift;
    EXPECT_EQ(p.rgb(100, 0), twice);
    // The songs in bank 9 on row 78 over the panel's display; the selected
    // button 3 (its face at x 137, row 97) framed by its sprite, its face
    // showing inside.
    only_of(p, {64, 78, 150, 86}, {body(9), shadow(9), display});
    const MkCdButton &b = k_mk_cd_buttons[3];
    EXPECT_EQ(p.rgb(b.x - 1, b.y + 5), track_rgb(MK_CD_MARK_COLOUR));
    EXPECT_EQ(p.rgb(b.x + b.w, b.y + 5), track_rgb(MK_CD_MARK_COLOUR));
    EXPECT_NE(p.rgb(b.x + 2, b.y + 5), track_rgb(MK_CD_MARK_COLOUR));
    // No volume bar on button 3.
    only_of(p, {84, 69, 180, 75}, {display});
}
