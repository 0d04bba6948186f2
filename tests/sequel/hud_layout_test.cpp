// The sequel race's HUD, end screens and CD player with the generated
// folder's HUD texts, fonts and sprites, at 320 x 200 and 640 x 400: each
// text and sprite is drawn alone with the font routines at the place the
// HUD puts it, and the pixels it covers are compared with the others' of
// the same picture: none covers another, none runs off the picture, and the
// rows of a box lie inside it.  The times and labels are read back glyph
// by glyph, every face's glyphs stand a column apart at every letter
// spacing the HUD draws it with, and the frame counter leaves the lap's
// digits clear.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "mk_t2_race.h"
#include "platform/env.h"
#include "platform/fps_overlay.h"
#include "presentation_fixture.h"
#include "render/fps.h"
#include "render/frame.h"
#include "render/text.h"
#include "sequel/race/hud.h"

namespace {

struct Ink {
    std::string what;
    std::vector<int> pixels;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

// A glyph's body (shade 15) as rows of '0' and '1' over its lit columns.
using Body = std::vector<std::string>;

uint32_t g_fps_now = 0;
uint32_t fps_clock() { return g_fps_now; }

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

    // The columns of frame rows [y, y + h) that hold a glyph body of the
    // bank, in runs of neighbouring columns: one run a glyph where the
    // glyphs stand apart.
    struct Run {
        int x0, x1;
    };
    std::vector<Run> body_runs(int y, int h, int bank, int x_from = 0, int x_to = -1) {
        if (x_to < 0) x_to = W();
        std::vector<Run> out;
        for (int x = x_from; x < x_to; x++) {
            bool lit = false;
            for (int r = y; r < y + h && !lit; r++) lit = g_fb.palette_index[r * W() + x] == (bank << 4 | 15);
            if (!lit) continue;
            if (!out.empty() && out.back().x1 == x - 1) out.back().x1 = x;
            else out.push_back({x, x});
        }
        return out;
    }
    Body body_of(const Run &run, int y, int h, int bank) {
        Body b;
        for (int r = y; r < y + h; r++) {
            std::string row;
            for (int x = run.x0; x <= run.x1; x++) row += g_fb.palette_index[r * W() + x] == (bank << 4 | 15) ? '1' : '0';
            b.push_back(row);
        }
        return b;
    }
    // Each character's body as the set draws it alone.
    std::vector<std::pair<char, Body>> glyph_bodies(int set, const std::string &alphabet) {
        std::vector<std::pair<char, Body>> out;
        const int h = g_font.sets[set].height;
        for (char c : alphabet) {
            clear_frame();
            const char one[2] = {c, 0};
            font_draw_text(8, 8, one, set, 1, 1);
            const std::vector<Run> runs = body_runs(8 * s(), h, 1);
            EXPECT_EQ(runs.size(), 1u) << "'" << c << "' of set " << set << " is one run of columns";
            if (runs.size() == 1) out.emplace_back(c, body_of(runs[0], 8 * s(), h, 1));
        }
        return out;
    }
    // What a text drawn at layout row y in the set and bank reads, glyph by
    // glyph ('?' for a run of columns that is no glyph of the alphabet:
    // glyphs run together); blanks are not read.
    std::string read_text(int y, int set, int bank, const std::vector<std::pair<char, Body>> &glyphs, int x_from = 0,
                          int x_to = -1) {
        const int h = g_font.sets[set].height;
        std::string out;
        for (const Run &run : body_runs(y * s(), h, bank, x_from, x_to)) {
            const Body b = body_of(run, y * s(), h, bank);
            char got = '?';
            for (const auto &[c, body] : glyphs)
                if (body == b) {
                    got = c;
                    break;
                }
            out += got;
        }
        return out;
    }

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
    // The fewest columns without ink between a text and a sprite right of
    // it, over the rows both ink (the text's pixels left of the sprite's).
    int columns_between(const Ink &text, const Ink &sprite) const {
        const int h = g_geom.height;
        std::vector<int> right((size_t)h, -1), left((size_t)h, W());
        for (int i : sprite.pixels) left[(size_t)(i / W())] = std::min(left[(size_t)(i / W())], i % W());
        for (int i : text.pixels)
            if (i % W() < left[(size_t)(i / W())]) right[(size_t)(i / W())] = std::max(right[(size_t)(i / W())], i % W());
        int gap = W();
        for (int y = 0; y < h; y++)
            if (right[(size_t)y] >= 0 && left[(size_t)y] < W()) gap = std::min(gap, left[(size_t)y] - right[(size_t)y] - 1);
        return gap;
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
               text(lap_time, 8, 80, 3, -1), text(hud(22), 270, 56, 3, -1), text("\x01" + empty, 270, 64, 3, -1),
               text(hud(23), 270, 72, 3, -1), text("\x01" + lap_time, 270, 80, 3, -1),
               text(hud(26), 312 - label_w, 2, 3, -1),
               text("4", 286, 11, 1, 2), sprite(37, 108, 2)});
    }
    // The speed and the gear on the dashboard's panel, side by side.
    const Ink speed = text("888", 267, 177, 2, 1), gear = text("4", 299, 177, 2, 2);
    apart({speed, gear});
    for (const Ink &k : {speed, gear}) inside(k, 238, 132, 82, 68);
    // A free run's two columns of splits, the race's kept texts in fixed
    // pitch (the byte 1 before them) with the font's own spacing: cells of
    // the widest glyph and 2.  The glyphs that stand a column apart at a
    // spacing of -1 make cells of 7: from x 266 the differences' first seven
    // glyphs stand clear of the edge, the eighth ends in the last column and
    // the ninth lies past it; from x 270 the time to beat's last glyph does.
    std::vector<Ink> free_run = {text(hud(20), 8, 16, 3), text(lap_time, 8, 24, 3), text(hud(22), 270, 16, 3),
                                 text("\x01--:--:-", 270, 24, 3)};
    for (int i = 0; i < 5; i++) {
        const std::string letter(1, (char)('A' + i));
        for (const Ink &k : {text(letter, 8, 56 + 8 * i, 3), text(letter, 261, 56 + 8 * i, 3),
                             text("\x01" + lap_time, 18, 56 + 8 * i, 3), text("\x01+00:00:", 266, 56 + 8 * i, 3)})
            free_run.push_back(k);
    }
    apart(free_run);
    // The camera's caption along the bottom, every view's name.
    for (int t : {29, 30, 31, 32, 33})
        apart({text("ANGELS - " + hud(t), 10, 180, 0, 2)});
}

TEST_P(HudLayout, TheRecordsPage) {
    // The rows shown (rows 79..132), of the widest initials, every team's
    // car: the car after the initials (at least 4 columns clear of them) and
    // before the time, every row inside the page's box.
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
                EXPECT_GE(columns_between(row, inks.back()), 4 * s()) << line << ": the car's gap";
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
                EXPECT_GE(columns_between(row, inks.back()), 4 * s()) << line << ": the car's gap";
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

TEST_P(HudLayout, TheCdPlayerCoversTheEntriesAndCarriesEveryButton) {
    // The player at (28, 40), whole: no dot of what lies under it shows.
    const Ink player = sprite(10, 28, 40);
    const std::vector<int> under(g_fb.palette_index, g_fb.palette_index + W() * g_geom.height);
    EXPECT_EQ(player.pixels.size(), (size_t)(player.x1 - player.x0 + 1) * (player.y1 - player.y0 + 1))
        << "the player has holes";
    auto covered = [&](const std::string &what, int x0, int y0, int x1, int y1) {  // frame pixels, both ends in
        EXPECT_TRUE(x0 >= player.x0 && y0 >= player.y0 && x1 <= player.x1 && y1 <= player.y1)
            << what << " (" << x0 << ", " << y0 << ") .. (" << x1 << ", " << y1 << ") shows round the player ("
            << player.x0 << ", " << player.y0 << ") .. (" << player.x1 << ", " << player.y1 << ")";
    };
    // The entry list under it, as a league race opens it with the CD player
    // (three entries), with race again (four) and with neither (two): its
    // box and its texts.
    for (const std::vector<int> &entries : {std::vector<int>{0, 3}, {0, 2, 3}, {0, 1, 2, 3}}) {
        const int n = (int)entries.size();
        covered("the box of " + std::to_string(n) + " entries", s() * 80, s() * (94 - 11 * n), s() * 240 - 1,
                s() * (94 - 11 * n + 22 * n + 12) - 1);
        for (int i = 0; i < n; i++) {
            const std::string t = hud(34 + entries[(size_t)i]);
            const Ink k = ink(t, [&] { font_center_line(102 - 11 * n + 22 * i, t.c_str()); });
            covered("\"" + t + "\"", k.x0, k.y0, k.x1, k.y1);
        }
    }
    // Each control's button, chosen and pressed, at its place on row 97:
    // on the player, over a button of the player's own (a symbol on a key:
    // more than two colours) that ends where it does (the dots round it all
    // of one colour), shown otherwise than the player shows it, and pressed
    // otherwise than chosen.
    struct Control {
        int x, chosen, pressed;
    };
    const Control controls[7] = {{59, 11, 15},  {83, 12, 16},  {113, 13, 17}, {137, 14, 18},
                                 {167, 20, 22}, {167, 21, 23}, {217, 24, 25}};
    std::vector<Ink> chosen;
    for (const Control &c : controls) {
        std::vector<int> looks[2];
        for (int k = 0; k < 2; k++) {
            const Ink b = sprite(k ? c.pressed : c.chosen, c.x, 97);
            covered(b.what, b.x0, b.y0, b.x1, b.y1);
            std::set<int> own, round;
            int changed = 0;
            for (int i : b.pixels) {
                own.insert(under[(size_t)i]);
                changed += g_fb.palette_index[i] != under[(size_t)i];
                looks[k].push_back(g_fb.palette_index[i]);
            }
            for (int x = b.x0 - 1; x <= b.x1 + 1; x++)
                for (int y = b.y0 - 1; y <= b.y1 + 1; y++)
                    if (x < b.x0 || x > b.x1 || y < b.y0 || y > b.y1) round.insert(under[(size_t)(y * W() + x)]);
            EXPECT_GT(own.size(), 2u) << b.what << ": no button of the player's under it";
            EXPECT_EQ(round.size(), 1u) << b.what << ": the player's button runs past it";
            EXPECT_GT(changed, 0) << b.what << " is the button at rest";
            if (!k) chosen.push_back(b);
        }
        EXPECT_NE(looks[0], looks[1]) << "sprites " << c.chosen << " and " << c.pressed << ": pressed as chosen";
    }
    apart(chosen);
}

TEST_P(HudLayout, TheTimesAndTheirLabelsReadBackGlyphByGlyph) {
    // The 3 x 5 labels and times, drawn as the HUD draws them: a spacing
    // of -1, labels in bank 3 over values in bank 1.
    const std::vector<std::pair<char, Body>> glyphs = glyph_bodies(3, "0123456789:-+ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    auto no_blanks = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
        return t;
    };
    clear_frame();
    const struct {
        int x, y;
        std::string label, value;
        bool kept;  // the race's kept text: the byte 1 (fixed pitch) before it
    } pairs[] = {{8, 56, hud(20), "00:29:94", false}, {8, 72, hud(21), "01:05:50", false},
                 {270, 56, hud(22), "--:--:--", true}, {270, 72, hud(23), "59:48:07", true}};
    for (const auto &p : pairs) {
        g_text.font_spacing = -1;
        font_draw_text(p.x, p.y, p.label.c_str(), 3, 3, 1);
        font_draw_text(p.x, p.y + 8, ((p.kept ? "\x01" : "") + p.value).c_str(), 3, 1, 1);
        g_text.font_spacing = FONT_SPACING_DEFAULT;
    }
    for (const auto &p : pairs) {
        const int from = s() * (p.x - 2), to = s() * (p.x < 160 ? 160 : 320);
        EXPECT_EQ(read_text(p.y, 3, 3, glyphs, from, to), no_blanks(p.label)) << p.x << ", " << p.y;
        EXPECT_EQ(read_text(p.y + 8, 3, 1, glyphs, from, to), p.value) << p.x << ", " << p.y + 8;
    }
    // The position's label, right-aligned to 312.
    clear_frame();
    const int w = width(hud(26), 3, -1);
    g_text.font_spacing = -1;
    font_draw_text(312 - w, 2, hud(26).c_str(), 3, 3, 1);
    g_text.font_spacing = FONT_SPACING_DEFAULT;
    EXPECT_EQ(read_text(2, 3, 3, glyphs), no_blanks(hud(26)));
    // A lap's split over the view, centred with a spacing of -1 in set 8
    // (bank 3) or 7 (bank 1).
    for (int set : {7, 8}) {
        const std::vector<std::pair<char, Body>> rows = glyph_bodies(set, "0123456789:-+");
        clear_frame();
        font_center_text_spaced(35, "\x01+00:01:23", set, set == 8 ? 3 : 1, -1);
        EXPECT_EQ(read_text(35, set, set == 8 ? 3 : 1, rows), "+00:01:23") << set;
    }
}

TEST_P(HudLayout, EveryFaceLeavesAColumnBetweenItsGlyphsAtEverySpacingItIsDrawnWith) {
    // Every pair of the characters the HUD writes, drawn as two glyphs:
    // their bodies are two runs of columns, a column without body between.
    std::set<char> chars(std::begin("0123456789:-+."), std::end("0123456789:-+.") - 1);
    for (const std::string &line : mk_t2_game_text_lines())
        if (line[0] != '*')
            for (char c : line)
                if (c != ' ') chars.insert(c);
    const struct {
        int set, spacing;
        bool fixed;  // after the byte 1: fixed pitch
    } faces[] = {
        {0, 2, false},   // the caption, the centred lines
        {1, FONT_SPACING_DEFAULT, false}, {1, 2, false},  // the lap, the place
        {2, 1, false},   {2, 2, false},   // the speed, the gear
        {3, -1, false},  {3, -1, true},   // labels and times, the kept times
        {3, FONT_SPACING_DEFAULT, false}, {3, FONT_SPACING_DEFAULT, true},  // a free run's
        {4, FONT_SPACING_DEFAULT, false},  // the laps
        {5, 2, false},   // the CD player's tracks and volume
        {7, -1, true},   {7, 2, false},   {7, FONT_SPACING_DEFAULT, false}, {7, FONT_SPACING_DEFAULT, true},
        {8, -1, true},   {8, 2, false},   {8, FONT_SPACING_DEFAULT, true},  // the split, the end screens
    };
    for (const auto &f : faces) {
        SCOPED_TRACE("set " + std::to_string(f.set) + ", spacing " + std::to_string(f.spacing) +
                     (f.fixed ? ", fixed pitch" : ""));
        const int h = g_font.sets[f.set].height;
        int apart_pairs = 0, pairs = 0;
        std::string first_bad;
        for (char a : chars)
            for (char b : chars) {
                for (int x = 0; x < 60 * s(); x++)
                    for (int y = 8 * s(); y < 8 * s() + h; y++) g_fb.palette_index[y * W() + x] = -1;
                const std::string t = std::string(f.fixed ? "\x01" : "") + a + b;
                g_text.font_spacing = f.spacing;
                font_draw_text(8, 8, t.c_str(), f.set, 1, 1);
                g_text.font_spacing = FONT_SPACING_DEFAULT;
                pairs++;
                if (body_runs(8 * s(), h, 1, 0, 60 * s()).size() == 2) apart_pairs++;
                else if (first_bad.empty()) first_bad = std::string(1, a) + b;
            }
        EXPECT_EQ(apart_pairs, pairs) << "\"" << first_bad << "\" runs together";
    }
}

TEST_P(HudLayout, TheLapsColonIsTwoDots) {
    // "3:" as the lap is drawn: down every column of the colon's body, a
    // row without ink (body or shadow) parts its upper dot from its lower.
    clear_frame();
    font_draw_text(8, 11, "3:", 1, 1, 1);
    const int y = 11 * s(), h = g_font.sets[1].height;
    const std::vector<Run> runs = body_runs(y, h, 1);
    ASSERT_EQ(runs.size(), 2u);
    for (int x = runs[1].x0; x <= runs[1].x1; x++) {
        int first = -1, last = -1;
        for (int r = y; r < y + h; r++)
            if (g_fb.palette_index[r * W() + x] == (1 << 4 | 15)) {
                if (first < 0) first = r;
                last = r;
            }
        bool parted = false;
        for (int r = first; r <= last; r++) parted = parted || g_fb.palette_index[r * W() + x] < 0;
        EXPECT_TRUE(parted) << "column " << x << ": rows " << first << " to " << last << " are inked";
    }
}

TEST_P(HudLayout, TheFrameCounterLeavesTheLapsDigitsClear) {
    // The lap and the laps as the HUD draws them, then a counter of three
    // digits over the top left (888 frames in a second).
    for (int laps : {3, 10}) {
        clear_frame();
        for (int i = 0; i < W() * g_geom.height; i++) g_fb.colour[i] = 0xFF405060u;
        const std::string lap = std::to_string(laps) + ":";
        const int w = font_draw_text(8, 11, lap.c_str(), 1, 1, 1);
        font_draw_text(w + 5, 20, std::to_string(laps).c_str(), 4, 1, 1);
        const std::vector<uint32_t> before(g_fb.colour, g_fb.colour + W() * g_geom.height);
        env_set("GV_FPS", "1");
        r_fps_reset_run();
        r_fps_set_clock(fps_clock);
        g_fps_now = 0;
        for (int k = 0; k < 887; k++) r_draw_fps();
        g_fps_now = 1000;
        r_draw_fps();
        r_fps_set_clock(nullptr);
        env_unset("GV_FPS");
        int covered = 0, counter = 0;
        for (int i = 0; i < W() * g_geom.height; i++) {
            if (g_fb.colour[i] == before[(size_t)i]) continue;
            counter++;
            covered += g_fb.palette_index[i] >= 0;
        }
        EXPECT_GT(counter, 0) << "the counter is drawn";
        EXPECT_EQ(covered, 0) << "pixels of \"" << lap << "\" under the counter";
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, HudLayout, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "At640x400" : "At320x200"; });

}  // namespace
