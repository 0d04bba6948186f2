// The sequel race's HUD, end screens and CD player with the generated
// folder's HUD texts, fonts and sprites, at 320 x 200 and 640 x 400: each
// text and sprite is drawn alone with the font routines at the place the
// HUD puts it, and the pixels it covers are compared with the others' of
// the same picture: none covers another, none runs off the picture, and the
// rows of a box lie inside it.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "presentation_fixture.h"
#include "render/frame.h"
#include "render/text.h"
#include "sequel/race/hud.h"

namespace {

struct Ink {
    std::string what;
    std::vector<int> pixels;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

struct HudLayout : PresentationTest, testing::WithParamInterface<bool> {
    bool hi = false;
    void SetUp() override {
        PresentationTest::SetUp();
        hi = GetParam();
        g_geom.width = hi ? 640 : 320;
        g_geom.height = hi ? 400 : 200;
        g_geom.scale = hi ? 2 : 1;
        g_geom.vertical_divisor = 1;
        g_geom.view_height = g_geom.height;
        g_geom.top_offset = 0;
        g_geom.clip_x0 = g_geom.clip_y0 = 0;
        g_geom.clip_x1 = g_geom.width;
        g_geom.clip_y1 = g_geom.height;
        use_generated_hud(true);
        ASSERT_EQ(g_font.sets[0].height, 8 * g_geom.scale) << "the fonts of the resolution";
    }
    int W() const { return g_geom.width; }
    int s() const { return g_geom.scale; }

    Ink ink(const std::string &what, const std::function<void()> &draw) {
        const int n = W() * g_geom.height;
        for (int i = 0; i < n; i++) g_fb.palette_index[i] = -1;
        draw();
        Ink k;
        k.what = what;
        k.x0 = W();
        k.y0 = g_geom.height;
        for (int i = 0; i < n; i++)
            if (g_fb.palette_index[i] >= 0) {
                k.pixels.push_back(i);
                k.x0 = std::min(k.x0, i % W());
                k.x1 = std::max(k.x1, i % W());
                k.y0 = std::min(k.y0, i / W());
                k.y1 = std::max(k.y1, i / W());
            }
        EXPECT_FALSE(k.pixels.empty()) << what << ": nothing drawn";
        return k;
    }
    // The HUD's drawing: text at layout units with a letter spacing (-99 the
    // font's own), sprites at layout units times the scale.
    Ink text(const std::string &t, int x, int y, int set, int spacing = FONT_SPACING_DEFAULT) {
        return ink("\"" + t + "\"", [&] {
            g_text.font_spacing = spacing;
            font_draw_text(x, y, t.c_str(), set, 1, 1);
            g_text.font_spacing = FONT_SPACING_DEFAULT;
        });
    }
    int width(const std::string &t, int set, int spacing) {
        g_text.font_spacing = spacing;
        const int w = font_draw_text(0, 0, t.c_str(), set, 0, 0);
        g_text.font_spacing = FONT_SPACING_DEFAULT;
        return w;
    }
    Ink sprite(int n, int x, int y) {
        return ink("sprite " + std::to_string(n), [&] { font_draw_sprite(s() * x, s() * y, n); });
    }
    std::string hud(int n) { return t2r_hud_text(n); }

    void apart(const std::vector<Ink> &inks) {
        for (const Ink &k : inks) {
            EXPECT_GT(k.x0, 0) << k.what << " reaches the left edge";
            EXPECT_LT(k.x1, W() - 1) << k.what << " reaches the right edge";
        }
        for (size_t i = 0; i < inks.size(); i++)
            for (size_t j = i + 1; j < inks.size(); j++) {
                std::vector<int> common;
                std::set_intersection(inks[i].pixels.begin(), inks[i].pixels.end(), inks[j].pixels.begin(),
                                      inks[j].pixels.end(), std::back_inserter(common));
                EXPECT_TRUE(common.empty()) << inks[i].what << " and " << inks[j].what << " cover " << common.size()
                                            << " pixels in common, the first at " << common[0] % W() << ", "
                                            << common[0] / W();
            }
    }
    void inside(const Ink &k, int x, int y, int w, int h) {
        EXPECT_GE(k.x0, s() * x) << k.what;
        EXPECT_GE(k.y0, s() * y) << k.what;
        EXPECT_LT(k.x1, s() * (x + w)) << k.what;
        EXPECT_LT(k.y1, s() * (y + h)) << k.what;
    }
};

TEST_P(HudLayout, TheRaceHudsTextsAndDashboard) {
    const std::string lap_time = "59:59:99", empty = "--:--:--";
    for (int laps : {3, 10}) {
        const std::string lap = std::to_string(laps) + ":";
        const int w = width(lap, 1, FONT_SPACING_DEFAULT);
        const int label_w = width(hud(26), 3, -1);
        apart({text(hud(27), 8, 2, 3), text(lap, 8, 11, 1), text(std::to_string(laps), w + 5, 20, 4),
               text(hud(20), 8, 56, 3, -1), text(lap_time, 8, 64, 3, -1), text(hud(21), 8, 72, 3, -1),
               text(lap_time, 8, 80, 3, -1), text(hud(22), 270, 56, 3, -1), text(empty, 270, 64, 3, -1),
               text(hud(23), 270, 72, 3, -1), text(lap_time, 270, 80, 3, -1), text(hud(26), 312 - label_w, 2, 3, -1),
               text("4", 286, 11, 1, 2), sprite(37, 108, 2)});
    }
    // The speed and the gear on the dashboard's panel, side by side.
    const Ink speed = text("888", 267, 177, 2, 1), gear = text("4", 299, 177, 2, 2);
    apart({speed, gear});
    for (const Ink &k : {speed, gear}) inside(k, 238, 132, 82, 68);
    // A free run's two columns of splits.
    std::vector<Ink> free_run = {text(hud(20), 8, 16, 3), text(lap_time, 8, 24, 3), text(hud(22), 270, 16, 3),
                                 text(empty, 270, 24, 3)};
    for (int i = 0; i < 5; i++) {
        const std::string letter(1, (char)('A' + i));
        for (const Ink &k : {text(letter, 8, 56 + 8 * i, 3), text(letter, 261, 56 + 8 * i, 3),
                             text(lap_time, 18, 56 + 8 * i, 3), text("+00:00:00", 266, 56 + 8 * i, 3)})
            free_run.push_back(k);
    }
    apart(free_run);
    // The camera's caption along the bottom, every view's name.
    for (int t : {29, 30, 31, 32, 33})
        apart({text("ANGELS - " + hud(t), 10, 180, 0, 2)});
}

TEST_P(HudLayout, TheRecordsPage) {
    // The rows shown (rows 79..132), of the widest initials, every team's
    // car: the car after the initials and before the time, every row inside
    // the page's box.
    for (int team = 0; team < 4; team++)
        for (int car = 0; car < 5; car++) {
            std::vector<Ink> inks;
            for (int k = 8; k <= 12; k++) {
                const int y = 80 + 12 * (k - 8);
                char line[64];
                std::snprintf(line, sizeof line, "\x01%s%d. %s      %s", k + 1 < 10 ? " " : "", k + 1, "WWW",
                              k % 2 ? "59:59:99" : "--:--:--");
                const Ink row = text(line, 50, y, k == 10 ? 8 : 7);
                inside(row, 30, 78, 260, 64);
                inks.push_back(row);
                inks.push_back(sprite(46 + 5 * team + car, 134, y - 1));
            }
            apart(inks);
        }
    // The choice row under them, with and without the replay.
    const int slot3 = 106, slot2 = 160;
    auto choice = [&](int n, int slot, int i, int set) {
        const std::string t = hud(n);
        return text(t, slot * i + ((slot - width(t, set, 2)) >> 1), 184, set, 2);
    };
    apart({choice(11, slot3, 0, 8), choice(12, slot3, 1, 7), choice(13, slot3, 2, 7)});
    apart({choice(12, slot2, 0, 7), choice(13, slot2, 1, 8)});
}

TEST_P(HudLayout, TheLeaguesResults) {
    const int points[4] = {10, 6, 3, 0};
    for (int n = 1; n <= 4; n++)
        for (int team = 0; team < 4; team++) {
            std::vector<Ink> inks = {text(hud(16), 38, 86 - 5 * n, 7)};
            for (int j = 0; j < n; j++) {
                const int y = 99 - 5 * n + 12 * j;
                char line[64];
                std::snprintf(line, sizeof line, "\x01%c. %s        %s %s%d", '1' + j, "WWW", "59:59:99",
                              points[j] == 10 ? "" : " ", points[j]);
                const Ink row = text(line, 38, y + 1, 7);
                inside(row, 6, 84 - 5 * n, 312, 14 + 13 * n);
                inks.push_back(row);
                inks.push_back(sprite(46 + 5 * team + (4 - j), 113, y));
            }
            apart(inks);
        }
}

TEST_P(HudLayout, TheCdPlayersTracks) {
    // Tracks 2..21: ten a row 13 apart.
    std::vector<Ink> inks = {text("CD", 64, 69, 5, 2)};
    for (int i = 0; i < 20; i++) {
        const std::string num = "\x03" + std::to_string(2 + i);
        inks.push_back(text(num, 64 + 13 * (i < 10 ? i : i - 10), i < 10 ? 78 : 85, 5, 2));
    }
    apart(inks);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, HudLayout, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "At640x400" : "At320x200"; });

}  // namespace
