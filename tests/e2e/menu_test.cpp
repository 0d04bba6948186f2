// The first game's menu through the real binary: scripted pictures of every
// page and row, key scripts into a race and through the options, and a race
// that hands back to the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "loading_lines.h"
#include "mk_menu.h"
#include "menu_run_fixture.h"
#include "test_util.h"

namespace {

struct MenuTest : MenuRunTest {
    RunResult run(std::vector<std::string> args, std::map<std::string, std::string> env, const std::string &game = "") {
        return run_menu(std::move(args), std::move(env), game);
    }
    Ppm shot(const std::string &what, const std::string &name, std::map<std::string, std::string> env = {}) {
        env["GV_MENU_SHOT"] = what + "," + name;
        RunResult r = run({}, env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(screen_lines(r.err), "") << name;
        return read_ppm(tmp / ("cwd/" + name));
    }
};

// Pixels of a colour inside a rectangle.
int count(const Ppm &p, uint32_t rgb, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < p.height; y++)
        for (int x = x0; x < x1 && x < p.width; x++) n += p.rgb(x, y) == rgb;
    return n;
}

}  // namespace

TEST_F(MenuTest, EveryPageIsPpmdRepeatably) {
    const uint32_t letter = menu_palette_rgb(MK_MENU_LETTER_COLOUR);
    std::vector<Bytes> pages;
    for (int page = 0; page <= 9; page++) {
        std::string name = "page" + std::to_string(page) + ".ppm";
        Ppm p = shot("0,0", name, {{"GV_MENU_PAGE", std::to_string(page)}});
        ASSERT_EQ(p.width, 320) << page;
        ASSERT_EQ(p.height, 200) << page;
        pages.push_back(p.pixels);
        if (page == 6 || page == 8) continue;  // the championship and records screens
        // The letter screen's backdrop: the frame and the gradient of MENU1L.
        EXPECT_EQ(p.rgb(0, 100), menu_palette_rgb(9)) << page;
        EXPECT_EQ(p.rgb(4, 100), menu_palette_rgb(MK_MENU_BACKGROUND_BASE[0] + 16)) << page;
        // The items' letters stand centred about the middle column.
        EXPECT_GT(count(p, letter, 100, 40, 220, 190), 200) << page;
        EXPECT_EQ(count(p, letter, 2, 40, 10, 190), 0) << page;
    }
    for (int a = 0; a < 10; a++)
        for (int b = a + 1; b < 10; b++)
            // Pages 3 to 5 show the same items; 6 and 8 are drawn by the
            // championship and records pages.
            if (!(a >= 3 && a <= 5 && b >= 3 && b <= 5) && !(a == 6 && b == 8)) {
                EXPECT_NE(pages[(size_t)a], pages[(size_t)b]) << a << " " << b;
            }
    EXPECT_EQ(pages[3], pages[4]) << "pages 3, 4 and 5 show the same two items";
    // The same switches give the same bytes.
    Ppm again = shot("0,0", "again.ppm", {{"GV_MENU_PAGE", "1"}});
    EXPECT_EQ(again.pixels, pages[1]);
}

TEST_F(MenuTest, TheRowsShowTheirModels) {
    Ppm track = shot("0,1", "track.ppm");
    Ppm car = shot("1,2", "car.ppm");
    EXPECT_EQ(track.rgb(4, 100), menu_palette_rgb(MK_MENU_BACKGROUND_BASE[2] + 16));
    EXPECT_EQ(car.rgb(4, 100), menu_palette_rgb(MK_MENU_BACKGROUND_BASE[3] + 16));
    // Track 2's outline (AMAP2, walls in colour 158) in the middle.
    EXPECT_GT(count(track, menu_palette_rgb(158), 60, 40, 260, 160), 100);
    // Car 2 (AAUTO02, body colour 166) in the middle, its neighbours beside it.
    EXPECT_GT(count(car, menu_palette_rgb(166), 100, 40, 220, 140), 100);
    // Both arrows (index 2 of 0..highest) in the yellow of bank 1.
    EXPECT_GT(count(car, menu_palette_rgb(31), 8, 100, 20, 116), 50);
    EXPECT_GT(count(car, menu_palette_rgb(31), 238, 100, 250, 116), 50);
    // An index past the tables is kept inside them.
    Ppm far = shot("1,99", "far.ppm");
    EXPECT_EQ(far.pixels, shot("1,6", "six.ppm").pixels);
    EXPECT_EQ(shot("0,-4", "neg.ppm").pixels, shot("0,0", "zero.ppm").pixels);
    EXPECT_EQ(track.pixels, shot("0,1", "track2.ppm").pixels);
}

TEST_F(MenuTest, TheCarRowsLinesStandApartAndItsGaugesShowTheRatings) {
    // The transmission line (font 0, bank 0) over the three labels (font 1,
    // bank 2), each a glyph body of shade 15 over its shadow of shade 6:
    // from the transmission down, four runs of inked rows with a row of no
    // ink between each two.  The grip and power gauges beside the second
    // and third labels: four upright bars (taller than wide), the car's
    // rating + 1 of them lit.
    const Bytes cardat_bytes = mk_cardat_bytes();
    const std::vector<std::string> cardat = lines_of(std::string(cardat_bytes.begin(), cardat_bytes.end()));
    for (int car = 0; car < 7; car++) {
        SCOPED_TRACE("car " + std::to_string(car));
        const Ppm p = shot("1," + std::to_string(car), numbered("car", car) + ".ppm");
        auto ink = [&](int x, int y) {
            const uint32_t c = p.rgb(x, y);
            for (int i : {15, 6, 32 + 15, 32 + 6})
                if (c == menu_palette_rgb(i)) return true;
            return false;
        };
        std::vector<int> inked;
        for (int y = 140; y < 198; y++) {
            bool any = false;
            for (int x = 20; x < 300 && !any; x++) any = ink(x, y);
            inked.push_back(any);
        }
        const std::vector<Span> lines = runs_of((int)inked.size(), [&](int i) { return inked[(size_t)i] != 0; });
        EXPECT_EQ(lines.size(), 4u) << "the transmission and the three labels, each apart";
        for (int row = 0; row < 2 && lines.size() == 4; row++) {
            const Span line = lines[(size_t)(2 + row)];
            std::vector<std::pair<int, int>> bars;  // columns of the lit and the dim bars, from the left
            for (int x = 150; x < 300; x++) {
                int lit = 0, dim = 0, top = 200, bottom = -1;
                for (int y = 140 + line.from; y <= 140 + line.to; y++) {
                    const uint32_t c = p.rgb(x, y);
                    const bool l = c == menu_palette_rgb(MK_MENU_RATING_LIT), d = c == menu_palette_rgb(MK_MENU_RATING_DIM);
                    lit += l, dim += d;
                    if (l || d) top = std::min(top, y), bottom = std::max(bottom, y);
                }
                if (lit + dim == 0) continue;
                bars.push_back({lit > 0 ? 1 : 0, x});
                EXPECT_GE(bottom - top + 1, 5) << "column " << x << " of a bar";
            }
            // Runs of neighbouring columns: the bars.
            std::vector<std::pair<int, int>> runs;  // (lit, width)
            for (size_t i = 0; i < bars.size(); i++)
                if (i > 0 && bars[i].second == bars[i - 1].second + 1 && bars[i].first == bars[i - 1].first) runs.back().second++;
                else runs.push_back({bars[i].first, 1});
            const int rating = std::atoi(cardat[(size_t)(6 * car + 3 + row)].c_str());
            ASSERT_EQ(runs.size(), 4u) << (row ? "power" : "grip");
            for (size_t k = 0; k < runs.size(); k++) {
                EXPECT_EQ(runs[k].first, (int)k <= rating ? 1 : 0) << "bar " << k << " of rating " << rating;
                EXPECT_LE(runs[k].second, 4) << "bar " << k << " is upright";
            }
        }
    }
}

TEST_F(MenuTest, TheHeadingsStandClearOfThePicturesFrame) {
    // Each page's heading at row 2, just under its picture's frame (rows 0
    // and 1): the two rows under the frame hold the picture alone, across
    // the whole width, and the heading is drawn below them.
    const struct {
        const char *what, *shot, *page, *stage;
    } cases[] = {
        {"track-row", "0,0", nullptr, nullptr},
        {"car-row", "1,0", nullptr, nullptr},
        {"initials", "0,0", "-2", nullptr},
        {"records-page", "0,0", "8", nullptr},
        {"standings", "0,0", "6", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> env;
        if (c.page) env["GV_MENU_PAGE"] = c.page;
        if (c.stage) env["GV_CHAMP_STAGE"] = c.stage;
        const Ppm p = shot(c.shot, std::string(c.what) + ".ppm", env);
        ASSERT_EQ(p.width, 320);
        // The picture inside the frame: one colour a row (its gradient).
        auto drawn_over = [&](int y) {
            int n = 0;
            for (int x = 2; x < 318; x++) n += p.rgb(x, y) != p.rgb(2, y);
            return n;
        };
        EXPECT_EQ(p.rgb(0, 1), menu_palette_rgb(9)) << "the frame";
        for (int y = 2; y < 4; y++) EXPECT_EQ(drawn_over(y), 0) << "row " << y;
        int heading = 0;
        for (int y = 4; y < 20; y++) heading += drawn_over(y);
        EXPECT_GT(heading, 100) << "the heading is drawn under them";
    }
}

TEST_F(MenuTest, TheTrackRowsPlatesShowTheLap) {
    // Each track's map in the middle of the row: the lap's road (drawn in a
    // colour of its own) runs across and down most of its plate, round an
    // infield of the plate's colour, not a plain plate in its rim.
    const uint32_t road = menu_palette_rgb(MK_MENU_MAP_ROAD_COLOUR);
    for (int t = 0; t < 6; t++) {
        SCOPED_TRACE("track " + std::to_string(t + 1));
        const Ppm p = shot("0," + std::to_string(t), numbered("track", t) + ".ppm");
        const uint32_t plate = menu_palette_rgb(224 + 2 * t);
        int rx0 = p.width, ry0 = p.height, rx1 = -1, ry1 = -1, px0 = p.width, py0 = p.height, px1 = -1, py1 = -1;
        for (int y = 40; y < 170; y++)
            for (int x = 60; x < 260; x++) {
                const uint32_t c = p.rgb(x, y);
                if (c != road && c != plate) continue;
                px0 = std::min(px0, x), px1 = std::max(px1, x), py0 = std::min(py0, y), py1 = std::max(py1, y);
                if (c == road) rx0 = std::min(rx0, x), rx1 = std::max(rx1, x), ry0 = std::min(ry0, y), ry1 = std::max(ry1, y);
            }
        ASSERT_GT(count(p, road, 60, 40, 260, 170), 300) << "the lap drawn";
        EXPECT_GT(rx1 - rx0, (px1 - px0) * 2 / 3) << "the lap across the plate";
        EXPECT_GT(ry1 - ry0, (py1 - py0) * 2 / 3) << "the lap down the plate";
        EXPECT_GT(count(p, plate, (rx0 + rx1) / 2 - 4, (ry0 + ry1) / 2 - 4, (rx0 + rx1) / 2 + 4, (ry0 + ry1) / 2 + 4), 40)
            << "the infield inside the lap";
    }
}

TEST_F(MenuTest, AKeyScriptStartsAnArcadeRace) {
    // Arcade race, the initials, track 1, car 1: the loading screen and the race.
    RunResult r = run({}, {{"GV_MENU_KEYS", "EEEE"}, {"GV_DRIVE_DEMO", "1"}, {"GV_LOADHOLD", "0"}, {"GV_GRIDDUMP", "1"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), "");
    // The race the menu started is the one of track 1 in its direction.
    RunResult direct = run({"build/dec/MAP1", "1"}, {{"GV_DRIVE_DEMO", "1"}, {"GV_GRIDDUMP", "1"}});
    EXPECT_NE(race_setup_lines(r.out), "");
    EXPECT_EQ(race_setup_lines(r.out), race_setup_lines(direct.out)) << r.out;
    EXPECT_FALSE(file_exists(tmp / "home/gravlin.cfg")) << "a key script saves no settings";
}

TEST_F(MenuTest, AScriptToAReversedTrackWithTheModesSwitches) {
    // Modes, time attack, with the ghost, initials, six tracks right, a car.
    RunResult r = run({}, {{"GV_MENU_KEYS", "DDEEDEERRRRRREE"},
                           {"GV_DRIVE_DEMO", "1"},
                           {"GV_UNLOCK", "1"},
                           {"GV_LOADHOLD", "0"},
                           {"GV_GRIDDUMP", "1"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), "");
    RunResult direct = run({"build/dec/MAP1I", "1"}, {{"GV_DRIVE_DEMO", "1"}, {"GV_GRIDDUMP", "1"}, {"GV_MODE", "attack"}});
    RunResult forward = run({"build/dec/MAP1", "1"}, {{"GV_DRIVE_DEMO", "1"}, {"GV_GRIDDUMP", "1"}, {"GV_MODE", "attack"}});
    EXPECT_EQ(race_setup_lines(r.out), race_setup_lines(direct.out)) << "a time attack on track 1 reversed\n" << r.out;
    EXPECT_NE(race_setup_lines(r.out), race_setup_lines(forward.out));
}

TEST_F(MenuTest, AScriptThroughTheOptionsSavesThemWithTheResolution) {
    std::string hires = make_game_folder(tmp, 1, true, true, "gh");
    // From the options page: detail up (to ultra), down, resolution up: the
    // run restarts at high resolution; the cycle test ends it there.
    RunResult r = run({}, {{"GV_MENU_GOTO", "1"}, {"GV_MENU_KEYS", "RDR"}, {"GV_CYCLETEST", "1"}}, hires);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string cfg = read_text(tmp / "home/gravlin.cfg");
    EXPECT_EQ(cfg.substr(0, 28), "detail=ultra\nresolution=high") << cfg;
}

TEST_F(MenuTest, ARaceFromTheMenuReturnsToItWithTheOptionsKept) {
    const std::map<std::string, std::string> options = {
        {"GV_FROM_RACE_OPTS", "1"}, {"GV_DIFF", "4"}, {"GV_LAPS", "10"}, {"GV_NOMUSIC", "1"}, {"GV_MENU_PAGE", "1"}};
    std::map<std::string, std::string> env = options;
    env["GV_FROM_MENU"] = "1";
    env["GV_MENU_SHOT"] = "0,0,back.ppm";
    env["GV_CYCLETEST"] = "1";  // the race leaves at its 91st frame
    RunResult r = run({"build/dec/MAP2", "2"}, env);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_EQ(race_runs(r.out), 1);
    Ppm back = read_ppm(tmp / "cwd/back.ppm");
    ASSERT_EQ(back.width, 320);
    EXPECT_EQ(back.pixels, shot("0,0", "direct.ppm", options).pixels) << "the options page with the same options";
    EXPECT_NE(back.pixels, shot("0,0", "plain.ppm", {{"GV_MENU_PAGE", "1"}}).pixels);
}

TEST_F(MenuTest, MissingFilesEndTheMenuWithItsMessage) {
    MkGame g = mk_build_game(1, false);
    auto &graf = g.containers.at("GRAF").members;
    for (size_t i = 0; i < graf.size(); i++)
        if (graf[i].name == "MENU3L.PCX") graf.erase(graf.begin() + (long)i);
    auto &local = g.containers.at("LOCAL").members;
    for (size_t i = 0; i < local.size(); i++)
        if (local[i].name == "MENU.TXT") local.erase(local.begin() + (long)i);
    std::string err;
    ASSERT_TRUE(mk_write_game(g, tmp / "broken", true, &err)) << err;
    RunResult r = run({}, {{"GV_MENU_KEYS", "S"}}, tmp / "broken");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("note: build/dec/LOCAL/MENU.TXT has 0 of its 60 lines\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("menu: its files are missing under build/dec (GRAF, MENU, LOCAL)\n"), std::string::npos) << r.err;
}
