// The menu pages' fixed places with the generated folder's texts, fonts and
// sprites, at 320 x 200 and 640 x 400: each text and sprite a page puts on
// the screen is drawn alone with the menu's own drawing services at the
// page's coordinates, and the pixels it covers are compared with the
// others' of the same picture: none covers another, none runs off the
// screen, and those that belong inside a panel lie inside it.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "menu_fixture.h"
#include "render/frame.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/page_frame.h"
#include "sequel/menu/resources.h"
#include "world/font.h"

namespace {

struct Ink {
    std::string what;
    std::vector<int> pixels;  // frame offsets, in order
    std::vector<int> colours;  // their palette entries
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // the box, both ends in
    bool empty() const { return pixels.empty(); }
};

struct MenuLayout : MenuTest, testing::WithParamInterface<bool> {
    bool hi = false;
    int next_text = 0;
    void SetUp() override {
        MenuTest::SetUp();
        hi = GetParam();
        if (hi) high_res();
        t2m_draw_reset_run();
        GuestAddr list = 0x300000;
        for (int32_t c : {1, 2, 3, 8, -1, -1, -1}) t2_wr_i32(list += 4, c);
        ASSERT_EQ(in_menu([] { t2m_load_by_codes(0x300004); }), 0);
        t2m_menu_font_load();
    }
    int W() const { return g_geom.width; }
    int H() const { return g_geom.height; }
    int px(int v) const { return hi ? 2 * v : v; }
    int spacing() const { return hi ? 4 : 2; }
    // A text of the test's own in guest memory.
    GuestAddr text(const std::string &s) { return str(0x310000 + 256 * (GuestAddr)(next_text++ % 200), s); }
    std::string line(int n) { return guest_text(t2m_string_line(n)); }

    Ink ink(const std::string &what, const std::function<void()> &draw) {
        const int n = W() * H();
        for (int i = 0; i < n; i++) g_fb.palette_index[i] = -1;
        draw();
        Ink k;
        k.what = what;
        k.x0 = W();
        k.y0 = H();
        for (int i = 0; i < n; i++)
            if (g_fb.palette_index[i] >= 0) {
                k.pixels.push_back(i);
                k.colours.push_back(g_fb.palette_index[i]);
                const int x = i % W(), y = i / W();
                k.x0 = std::min(k.x0, x);
                k.x1 = std::max(k.x1, x);
                k.y0 = std::min(k.y0, y);
                k.y1 = std::max(k.y1, y);
            }
        EXPECT_FALSE(k.empty()) << what << ": nothing drawn";
        return k;
    }
    // The drawing services the pages use (coordinates in 320 x 200 units).
    Ink sprite(int n, int x, int y) {
        return ink("sprite " + std::to_string(n), [&] { t2m_draw_sprite(px(x), px(y), n); });
    }
    Ink centred(int n, int y, int font = 1) {
        return ink("line " + std::to_string(n), [&] { t2m_text_centred_font(t2m_string_line(n), y, font, 1); });
    }
    Ink centred_text(const std::string &s, int y, int font = 1) {
        const GuestAddr a = text(s);
        return ink("\"" + s + "\"", [&] { t2m_text_centred_font(a, y, font, 1); });
    }
    Ink boxed(int n, int y, int bw, int bx, int font = 2) {
        return ink("line " + std::to_string(n), [&] { t2m_text_in_box(t2m_string_line(n), y, bw, bx, font, 1); });
    }
    Ink at(const std::string &s, int x, int y, int font = 2) {
        return ink("\"" + s + "\"", [&] { t2m_draw_text(px(x), px(y), s.c_str(), font, 1, spacing()); });
    }
    Ink at_line(int n, int x, int y, int font = 2) { return at(line(n), x, y, font); }

    // No pixel in common, and neither on the screen's edge (where a text
    // that runs off it is cut).
    void apart(const std::vector<Ink> &inks) {
        for (const Ink &k : inks) on_screen(k);
        for (size_t i = 0; i < inks.size(); i++)
            for (size_t j = i + 1; j < inks.size(); j++) {
                const Ink &a = inks[i], &b = inks[j];
                if (a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0) continue;
                std::vector<int> common;
                std::set_intersection(a.pixels.begin(), a.pixels.end(), b.pixels.begin(), b.pixels.end(),
                                      std::back_inserter(common));
                EXPECT_TRUE(common.empty()) << a.what << " and " << b.what << " cover " << common.size()
                                            << " pixels in common, the first at " << common[0] % W() << ", "
                                            << common[0] / W();
            }
    }
    void on_screen(const Ink &k) {
        if (k.empty()) return;
        EXPECT_GT(k.x0, 0) << k.what << " reaches the left edge";
        EXPECT_LT(k.x1, W() - 1) << k.what << " reaches the right edge";
        EXPECT_LT(k.y1, H() - 1) << k.what << " reaches the bottom";
    }
    // The fewest columns without ink between a text and a sprite right of
    // it, over the rows both ink (the text's pixels left of the sprite's).
    int columns_between(const Ink &text, const Ink &sprite) const {
        std::vector<int> right(H(), -1), left(H(), W());
        for (int i : sprite.pixels) left[i / W()] = std::min(left[i / W()], i % W());
        int gap = W();
        for (int i : text.pixels) {
            const int x = i % W(), y = i / W();
            if (x < left[y]) right[y] = std::max(right[y], x);
        }
        for (int y = 0; y < H(); y++)
            if (right[y] >= 0 && left[y] < W()) gap = std::min(gap, left[y] - right[y] - 1);
        return gap;
    }
    // Inside a rectangle of 320 x 200 units.
    void inside(const Ink &k, int x, int y, int w, int h) {
        EXPECT_GE(k.x0, px(x)) << k.what;
        EXPECT_GE(k.y0, px(y)) << k.what;
        EXPECT_LT(k.x1, px(x + w)) << k.what;
        EXPECT_LT(k.y1, px(y + h)) << k.what;
    }
    void inside(const Ink &k, const Ink &box) {
        EXPECT_GE(k.x0, box.x0) << k.what << " in " << box.what;
        EXPECT_GE(k.y0, box.y0) << k.what << " in " << box.what;
        EXPECT_LE(k.x1, box.x1) << k.what << " in " << box.what;
        EXPECT_LE(k.y1, box.y1) << k.what << " in " << box.what;
    }
};

TEST_P(MenuLayout, TitlePageAndNameEntry) {
    for (int team = 0; team < 4; team++) apart({centred(0, 4, 0), centred(1 + team, 175)});
    // The initials in fixed pitch, the cursor under the one being edited.
    const Ink heading = centred(91, 4, 0), initials = centred_text("\x01WWW", 176);
    apart({heading, initials});
    for (int c = 0; c < 3; c++) {
        std::string one = "\x01   ";
        one[1 + c] = 'W';
        const Ink letter = centred_text(one, 176);
        const int x = hi ? 272 + 38 * c : 136 + 19 * c;
        const Ink cursor = ink("the cursor", [&] { t2m_draw_text(x, px(186), "-", 1, 1, spacing()); });
        apart({initials, cursor});
        EXPECT_LT(cursor.x0, letter.x1) << c;
        EXPECT_GT(cursor.x1, letter.x0) << c << ": under its letter";
    }
}

TEST_P(MenuLayout, MainRoom) {
    for (int m = 0; m < 5; m++) {
        std::vector<Ink> inks = {centred(5, 4, 0), centred(7 + m, 175)};
        if (m > 0) inks.push_back(sprite(1, 10, 172));
        if (m < 4) inks.push_back(sprite(2, 298, 172));
        apart(inks);
    }
}

TEST_P(MenuLayout, CarChoiceAndArcadeCarPanels) {
    const std::string speed = "\x01" "999";
    // The top speed's label is drawn over the car (the arcade page's front
    // car reaches down into the panel): a plate, every pixel of its box
    // drawn, under the digits and the unit, which are light on it.
    auto plate = [&](const Ink &k) {
        const size_t box = (size_t)(k.x1 - k.x0 + 1) * (size_t)(k.y1 - k.y0 + 1);
        EXPECT_EQ(k.pixels.size(), box) << k.what << " lets the car show through";
    };
    auto light = [](int index) {  // in 6-bit units
        const uint32_t c = t2_menu_palette_rgb(index);
        return (0.3 * (c >> 16 & 255) + 0.59 * (c >> 8 & 255) + 0.11 * (c & 255)) / 4;
    };
    // A plate's colours by how many pixels have them, the most first: its
    // inside, its edge, then its text's.
    auto colours = [](const Ink &k) {
        std::vector<std::pair<int, int>> n;
        for (int c : k.colours) {
            auto at = std::find_if(n.begin(), n.end(), [c](auto &e) { return e.second == c; });
            if (at == n.end()) n.push_back({1, c});
            else at->first++;
        }
        std::sort(n.rbegin(), n.rend());
        return n;
    };
    auto contrast = [&](const Ink &text, const Ink &under) {
        double body = 0;
        for (int c : text.colours) body = std::max(body, light(c));
        const int inside = colours(under)[0].second;
        EXPECT_GT(body - light(inside), 20) << text.what << " on " << under.what << "'s colour " << inside;
    };
    // The label's own text: its pixels of neither of the plate's colours.
    auto label_text = [&](const Ink &k) {
        const auto n = colours(k);
        Ink t = k;
        t.what += "'s text";
        t.pixels.clear();
        for (size_t i = 0; i < k.pixels.size(); i++)
            if (n.size() < 2 || (k.colours[i] != n[0].second && k.colours[i] != n[1].second))
                t.pixels.push_back(k.pixels[i]);
        return t;
    };
    for (int car = 0; car < 5; car++)
        for (int drive = 107; drive <= 109; drive++) {
            const int picture = car == 4 ? 33 : 26 + car;
            // The car choice's panel at the foot of its room; the arcade
            // page's ten higher, under its heading and team logo.
            for (const int y : {165, 155}) {
                const Ink label = sprite(106, 166, y + 15), unit = sprite(110, 231, y + 16);
                const Ink digits =
                    ink("the top speed", [&] { t2m_draw_text(px(213), px(y + 14), speed.c_str(), 5, 5, px(1)); });
                plate(label);
                for (const Ink *k : {&digits, &unit}) {
                    inside(*k, label);
                    contrast(*k, label);
                }
                apart({label_text(label), digits, unit});
                std::vector<Ink> inks = {sprite(picture, 18, y), label, sprite(drive, 251, y + 8)};
                if (y == 165) inks.push_back(centred(12, 4, 0));
                else inks.insert(inks.end(), {sprite(34, 28, 15), sprite(35 + car % 4, 226, 1)});
                apart(inks);
            }
        }
    apart({sprite(39, 28, 15), sprite(38, 226, 1), sprite(41, 18, 155), sprite(42, 159, 155)});
    apart({sprite(39, 28, 15), sprite(35, 226, 1), sprite(40, 18, 155), sprite(43, 159, 155)});
}

TEST_P(MenuLayout, CarChoiceSetUpListAndOptions) {
    const int step = g_font.sets[3].height / (hi ? 2 : 1);
    for (int m = 0; m < 5; m++) {
        std::vector<Ink> inks = {centred(12, 4, 0), sprite(26, 18, 165)};
        for (int k = 0; k < 5; k++) inks.push_back(centred(33 + k, 88 + step * k, k == m ? 3 : 2));
        // The saved set-up's words in the panel's cells.
        std::vector<Ink> values;
        if (m > 0) {
            const Ink panel = sprite(49, 255, 53);
            values = {sprite(77, 273, 76), sprite(77, 301, 76), sprite(80, 273, 108),
                      sprite(77, 301, 108), sprite(77, 273, 140), sprite(77, 301, 140)};
            for (const Ink &v : values) inside(v, panel);
            inks.push_back(panel);
        }
        // The options under them: the league's, the track-choice game's.
        std::vector<std::vector<Ink>> options = {
            {boxed(38, 155, 160, 0), boxed(39, 155, 160, 160)},
            {boxed(89, 155, 106, 0), boxed(90, 155, 106, 106), boxed(39, 155, 106, 212)},
            {boxed(89, 155, 160, 0), boxed(90, 155, 160, 160)}};
        for (auto &o : options) {
            std::vector<Ink> all = inks;
            all.insert(all.end(), o.begin(), o.end());
            apart(all);
        }
        for (int k = 0; k < 5; k++) inside(inks[2 + (size_t)k], 100, 84, 120, 68);
    }
}

TEST_P(MenuLayout, TrackChoicePages) {
    for (int t = 0; t < 7; t++) {
        // 3D: the track's name over the panel, its texts inside it.
        const Ink title = ink("the title", [&] { t2m_draw_sprite_centred(19 + t); });
        std::vector<Ink> texts = {at_line(54, 173, 96), at_line(56 + 3 * t, 185, 108), at_line(57 + 3 * t, 185, 120),
                                  at_line(55, 173, 144), at_line(58 + 3 * t, 185, 156)};
        for (const Ink &k : texts) inside(k, 168, 94, 146, 86);
        texts.insert(texts.end(), {centred(14, 4, 0), title, sprite(1, 10, 172), sprite(2, 298, 172)});
        apart(texts);
        EXPECT_LT(title.y1, px(94)) << "the title over the panel";
    }
    // 2D: each plate's map (a box 72 x 30 units, 12 and 14 in) shows the
    // lap: drawn in a colour of its own from side to side and top to foot
    // of the map, not a plain box.
    for (int n = 5; n <= 18; n++) {
        const Ink plate = sprite(n, 100, 64);
        const int x0 = px(100 + 13), y0 = px(64 + 15), x1 = px(100 + 83), y1 = px(64 + 43);
        std::vector<int> count(256);
        std::vector<std::pair<int, int>> map;  // (offset, colour) inside the box's edge
        for (size_t i = 0; i < plate.pixels.size(); i++) {
            const int x = plate.pixels[i] % W(), y = plate.pixels[i] / W();
            if (x < x0 || x >= x1 || y < y0 || y >= y1) continue;
            map.push_back({plate.pixels[i], plate.colours[i]});
            count[(size_t)plate.colours[i]]++;
        }
        ASSERT_EQ(map.size(), (size_t)(x1 - x0) * (size_t)(y1 - y0)) << plate.what << ": the map's box whole";
        const int ground = (int)(std::max_element(count.begin(), count.end()) - count.begin());
        int lx0 = W(), ly0 = H(), lx1 = -1, ly1 = -1;
        for (const auto &[i, c] : map)
            if (c != ground) {
                lx0 = std::min(lx0, i % W());
                lx1 = std::max(lx1, i % W());
                ly0 = std::min(ly0, i / W());
                ly1 = std::max(ly1, i / W());
            }
        EXPECT_GT(lx1 - lx0, (x1 - x0) * 2 / 3) << plate.what << ": the lap across the map";
        EXPECT_GT(ly1 - ly0, (y1 - y0) * 2 / 3) << plate.what << ": the lap down the map";
    }
    // 2D, every tracks-open level and position: the plates side by side
    // under the heading, the cursor round the chosen plate, the arrows.
    const int order[7] = {0, 2, 3, 4, 5, 1, 6};
    for (int level = 0; level <= 4; level++)
        for (int p = 0; p <= level + 2; p++) {
            const int m = level + 2, v = p == 0 ? 8 : p < m ? 113 - 105 * p : 218 - 105 * m;
            const int n = p == 0 ? 0 : p < m ? p - 1 : m - 2, cursor = p == 0 ? 2 : p == m ? 212 : 107;
            std::vector<Ink> inks = {sprite(105, 28, 15)};
            Ink chosen;
            for (int i = 0; i <= m; i++) {
                const int x = v + 105 * i;
                if (x + 96 <= 0 || x >= 320) continue;  // off the strip's shown part
                Ink plate = sprite(i == p ? 5 + order[i] : 12 + order[i], x, 64);
                if (i == p) chosen = plate;
                inks.push_back(plate);
            }
            if (n > 0) inks.push_back(sprite(1, 10, 170));
            if (n < level) inks.push_back(sprite(2, 298, 170));
            for (Ink &k : inks) k.what += " (" + std::to_string(level) + ", " + std::to_string(p) + ")";
            std::vector<Ink> shown;
            for (const Ink &k : inks)
                if (k.x0 > 0 && k.x1 < W() - 1) shown.push_back(k);
            apart(shown);
            const Ink frame = sprite(0, cursor, 60);
            inside(chosen, frame);
        }
}

TEST_P(MenuLayout, OptionsPage) {
    const double h = g_font.sets[3].height * 1.2 / (hi ? 2 : 1);
    std::vector<Ink> inks = {centred(11, 4, 0)};
    int y = 48;
    const int labels[10] = {112, -1, 113, 114, 115, 116, 117, 118, 119, 120};
    const int widest_value[10] = {121, -1, 125, 129, 131, 133, 135, 138, 139, -1};
    for (int k = 0; k < 10; y = (int)(y + h), k++) {
        inks.push_back(labels[k] < 0 ? at("RESOLUTION", 10, y) : at_line(labels[k], 10, y, k == 9 ? 3 : 2));
        if (k == 1) inks.push_back(at(hi ? ":640X400" : ":320X200", 200, y));
        else if (widest_value[k] >= 0) inks.push_back(at_line(widest_value[k], 200, y, 3));
    }
    apart(inks);
}

TEST_P(MenuLayout, LeagueChoice) {
    for (int f = 0; f < 3; f++)
        for (int s = 0; s < 2; s++) {
            std::vector<Ink> texts;
            std::vector<Ink> cards = {sprite(44 + f, 19, 39), sprite(45 + f, 176, 39)};
            for (int k = 0; k < 2; k++) {
                const int j = f + k;
                // The lock's lines over the card, the league's name and
                // line under it, clear of its foot: none wider than it.
                const Ink &card = cards[(size_t)k];
                const Ink lock[2] = {boxed(23, 100, 160, 160 * k), boxed(24, 112, 160, 160 * k)};
                const Ink name[2] = {boxed(25 + 2 * j, 160, 160, 160 * k), boxed(26 + 2 * j, 172, 160, 160 * k)};
                for (const Ink &t : lock) inside(t, card);
                for (const Ink &t : name) {
                    EXPECT_GE(t.x0, card.x0) << t.what << " in " << card.what;
                    EXPECT_LE(t.x1, card.x1) << t.what << " in " << card.what;
                    EXPECT_GE(t.y0 - card.y1, px(3)) << t.what << " under " << card.what << ", rows clear of its foot";
                }
                texts.insert(texts.end(), {lock[0], lock[1], name[0], name[1]});
            }
            texts.push_back(centred(22, 2, 0));
            // The frame round the chosen card and both its league's lines,
            // clear of the card.
            const Ink frame = sprite(48, 12 + 157 * s, 32);
            inside(cards[(size_t)s], frame);
            for (int l = 0; l < 2; l++) inside(texts[(size_t)(4 * s + 2 + l)], frame);
            EXPECT_GE(cards[(size_t)s].x0 - frame.x0, px(3)) << "a column between the frame and the card";
            EXPECT_GE(frame.x1 - cards[(size_t)s].x1, px(3)) << "a column between the frame and the card";
            if (f > 0) texts.push_back(sprite(3, 10, 172));
            if (f < 2) texts.push_back(sprite(4, 298, 172));
            apart(texts);
            // The arrows beside the cards and the frame.
            for (size_t a = 9; a < texts.size(); a++) apart({texts[a], cards[0], cards[1], frame});
        }
}

TEST_P(MenuLayout, NextRaceAndItsQuestion) {
    for (int c = 0; c < 7; c++)
        for (int league = 0; league < 4; league++) {
            const Ink plate = ink("the plate", [&] { t2m_draw_sprite_centred(19 + c); });
            std::vector<Ink> texts = {at_line(54, 173, 96), at_line(56 + 3 * c, 185, 108),
                                      at_line(57 + 3 * c, 185, 120), at_line(55, 173, 144),
                                      at_line(58 + 3 * c, 185, 156)};
            for (const Ink &k : texts) inside(k, 168, 94, 146, 86);
            texts.insert(texts.end(), {centred(25 + 2 * league, 4, 0), plate, centred(15, 184, 2)});
            apart(texts);
        }
    // The question over the shaded screen, the chosen answer lit.
    for (int lit = 0; lit < 2; lit++)
        apart({boxed(50, 80, 160, 0), boxed(51, 95, 160, 0), boxed(52, 115, 80, 0, lit ? 3 : 2),
               boxed(53, 115, 80, 80, lit ? 2 : 3), at_line(54, 173, 96), at_line(56, 185, 108)});
}

TEST_P(MenuLayout, Standings) {
    // Four rows of the most and the fewest points, every team's logo: the
    // logo between a row's place and its initials.
    for (int team = 0; team < 4; team++)
        for (const auto &[format, points] : {std::pair<const char *, int>{"%c.  %s %d", 60}, {"%c.  %s  %d", 6}}) {
            std::vector<Ink> inks = {centred(85, 4, 0)};
            for (int i = 0; i < 4; i++) {
                char row[64];
                std::snprintf(row, sizeof row, format, '1' + i, "WWW", points);
                const int y = 56 + 24 * i;
                inks.push_back(centred_text(row, y));
                inks.push_back(sprite(81 + team, 104, y));
            }
            inks.push_back(centred_text(line(159) + " 3", 56 + 24 * 4, 2));
            inks.push_back(centred_text(line(160) + " 3", 56 + 24 * 4 + 12, 2));
            inks.push_back(centred(15, 184, 2));
            apart(inks);
        }
    for (int league = 0; league < 4; league++)
        apart({centred(104, 66), centred(105, 90), centred(25 + 2 * league, 114)});
    apart({centred(108, 66), centred(109, 90), centred(15, 184, 2)});
}

TEST_P(MenuLayout, RecordsPage) {
    // The five lines, each value the widest of its kind, and the table's
    // rows with every team's car: the car after the initials, before the
    // time, further from the initials (4 columns) than two of the widest
    // initials stand apart (2).
    for (int v = 0; v < 7; v++) {
        std::vector<Ink> inks = {centred(141, 4, 0), boxed(142 + v % 2, 44, 160, 0), boxed(144 + v % 3, 44, 160, 160),
                                 boxed(147 + v % 4, 65, 160, 0), boxed(151 + v, 65, 160, 160), centred(158, 85, 2)};
        apart(inks);
    }
    for (int team = 0; team < 4; team++)
        for (int car = 0; car < 5; car++) {
            std::vector<Ink> rows;
            for (int i = 0; i < 6; i++) {
                const int rank = i < 3 ? 1 + i : 10 + i, y = 120 + 12 * i;
                char text[64];
                std::snprintf(text, sizeof text, rank < 10 ? "\x01 %d. %s      %s" : "\x01%d. %s      %s", rank, "WWW",
                              i % 2 ? "--:--:--" : "59:59:99");
                rows.push_back(at(text, 50, y, i == 2 ? 3 : 2));
                rows.push_back(sprite(85 + 5 * team + car, 134, y - 1));
                EXPECT_GE(columns_between(rows[rows.size() - 2], rows.back()), px(4)) << text << ": the car's gap";
                // The page draws its rows in its table's clips (text a row
                // below the first row's top, sprites a row over it): every
                // dot of every row stays.
                t2m_set_clip_rect(1, 0, px(121), px(320), px(301));
                t2m_set_clip_rect(0, 0, px(119), px(320), px(299));
                const Ink text_in = at(text, 50, y, i == 2 ? 3 : 2), car_in = sprite(85 + 5 * team + car, 134, y - 1);
                t2m_set_clip_rect(1, 0, 0, px(320), px(200));
                t2m_set_clip_rect(0, 0, 0, px(320), px(200));
                EXPECT_EQ(text_in.pixels, rows[rows.size() - 2].pixels) << text << ": cut by the table's clip";
                EXPECT_EQ(car_in.pixels, rows.back().pixels) << text << ": the car cut by the table's clip";
            }
            apart(rows);
        }
}

TEST_P(MenuLayout, LoadingPage) {
    for (int t = 0; t < 7; t++) {
        // The track's name at the top, as the page centres it by its header.
        const SpriteHeader &sh = g_font.sprites[19 + t];
        const int g = sh.width + sh.x_offset, o = sh.x_offset / 2, d = (hi ? 640 : 320) - g;
        const int x = hi ? 2 * (d / 4 - o / 2) : (d >> 1) - o;
        apart({ink("the name", [&] { t2m_draw_sprite(x, px(4), 19 + t); }), centred(20, 72, 2),
               centred_text("59:59:99 WWW", 84), centred(21, 112, 2), centred_text("59:59:99 WWW", 124),
               centred(19, 170)});
    }
}

TEST_P(MenuLayout, MultiPlayerAndLeagueStart) {
    apart({centred(92, 4, 0), centred(93, 70), centred(94, 90), centred(95, 110), centred(101, 180, 3)});
    apart({centred(98, 4, 0), centred(99, 168, 2)});
    for (int league = 0; league < 4; league++) {
        const Ink a = centred(49, 2), b = centred(25 + 2 * league, 20);
        apart({a, b});
        inside(a, 0, 0, 320, 42);
        inside(b, 0, 0, 320, 42);
    }
}

TEST_P(MenuLayout, SplitScreenHalves) {
    for (int p = 0; p < 2; p++) {
        const int o = 102 * p, v = 73 + o;
        std::vector<std::vector<Ink>> pages = {
            {centred(0, 0 + o), centred(1, 86 + o, 2)},
            {centred(91, 0 + o), centred_text("\x01WWW", 85 + o, 2)},
            {centred_text(line(97) + " 2", 50 + o)},
            {centred(16, v - 73), boxed(17, v, 160, 0, 1), boxed(18, v, 160, 160, 1)},
            {centred(12, v - 73), centred(84, v + 9, 2)},
        };
        for (const auto &half : pages) {
            apart(half);
            for (const Ink &k : half) inside(k, 0, o, 320, 102);
        }
        // The name entry's cursor under the initial being edited.
        for (int c = 0; c < 3; c++) {
            std::string one = "\x01   ";
            one[1 + c] = 'W';
            const Ink letter = centred_text(one, 85 + o, 2);
            const Ink cursor = at("-", 145 + 12 * c, 91 + o);
            apart({centred_text("\x01WWW", 85 + o, 2), cursor});
            EXPECT_LT(cursor.x0, letter.x1) << c;
            EXPECT_GT(cursor.x1, letter.x0) << c << ": under its letter";
        }
    }
}

TEST_P(MenuLayout, SetUpView) {
    const Ink panel = sprite(49, 250, 30), buttons = sprite(50, 250, 128);
    apart({panel, buttons});
    const int cells[8][3] = {{250, 30, 51}, {277, 30, 51}, {250, 62, 51}, {277, 62, 51},
                             {250, 94, 51}, {277, 94, 51}, {250, 126, 52}, {250, 153, 52}};
    for (int r = 0; r < 8; r++) {
        const Ink cursor = sprite(cells[r][2], cells[r][0], cells[r][1]);
        inside(cursor, r < 6 ? panel : buttons);
    }
    // The value panel slid in (u = 1): the row's picture, the bar and its
    // arrows, or the tyres; the row's help line under them.
    for (int row = 0; row < 6; row++) {
        std::vector<Ink> inks = {centred(41 + row, 180), panel};
        if (row == 2) {
            inks.insert(inks.end(), {sprite(63, 62, 90), sprite(67, 8, 150), sprite(68, 60, 150), sprite(69, 112, 150),
                                     at_line(86 + 2, 170, 158)});
            for (int v = 0; v < 3; v++) inside(sprite(70, 8 + 52 * v, 150), sprite(67 + v, 8 + 52 * v, 150));
        } else {
            const Ink bar = sprite(53, 17, 150);
            for (int v = 0; v < 5; v++) inside(sprite(54 + v, 17 + 16 * v, 150), bar);
            inks.insert(inks.end(), {sprite(61 + row, 42, 90), bar, sprite(60, 5, 160), sprite(59, 104, 156)});
        }
        apart(inks);
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, MenuLayout, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "At640x400" : "At320x200"; });

}  // namespace
