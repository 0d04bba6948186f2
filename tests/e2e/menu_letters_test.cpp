// The menu's 3D letters read back from a scripted picture of the main page,
// at both resolutions: each item's letters must be the glyphs of its text in
// the face the generator drew them from, the right way round and upright,
// the chosen item in the chosen colour.  The options page's seven lines
// stand apart, and the title stands clear of the picture's frame on the
// letter pages and the game chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mk_hud.h"
#include "mk_menu.h"
#include "menu_run_fixture.h"
#include "test_util.h"

namespace {

struct LetterPicture {
    const Ppm &p;
    uint32_t chosen = menu_palette_rgb(MK_MENU_LETTER_COLOUR);
    uint32_t other = menu_palette_rgb(MK_MENU_LETTER_BACK_COLOUR);
    bool face(int x, int y) const {
        const uint32_t c = p.rgb(x, y);
        return c == chosen || c == other;
    }
};

// What one letter of the picture shows, as the face's rows of '0' and '1',
// sampled at the middles of the dots that the expected glyph's lit dots
// span (the letter's own extent is that span).
std::string read_letter(const LetterPicture &pic, Span cols, Span rows, const char *const *want) {
    int c0 = 5, c1 = -1, r0 = 7, r1 = -1;
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 5; c++)
            if (want[r][c] == '1') c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
    const double cw = (double)(cols.to - cols.from + 1) / (c1 - c0 + 1);
    const double rh = (double)(rows.to - rows.from + 1) / (r1 - r0 + 1);
    std::string got;
    for (int r = 0; r < 7; r++) {
        for (int c = 0; c < 5; c++) {
            bool lit = false;
            if (c >= c0 && c <= c1 && r >= r0 && r <= r1)
                lit = pic.face(cols.from + (int)((c - c0 + 0.5) * cw), rows.from + (int)((r - r0 + 0.5) * rh));
            got += lit ? '1' : '0';
        }
        got += '\n';
    }
    return got;
}

std::string rows_text(const char *const *rows) {
    std::string s;
    for (int r = 0; r < 7; r++) s += std::string(rows[r]) + "\n";
    return s;
}

struct MenuLettersTest : MenuRunTest {
    void check_main_page(const std::string &game, const std::string &res, int scale) {
        RunResult r = run_menu({"-res", res}, {{"GV_MENU_PAGE", "0"}, {"GV_MENU_SHOT", "0,0,main.ppm"}}, game);
        ASSERT_EQ(r.status, 0) << r.err;
        const Ppm p = read_ppm(tmp / "cwd/main.ppm");
        ASSERT_EQ(p.width, 320 * scale);
        const LetterPicture pic{p};
        // Below the title sprites, the page's five items stand in five bands.
        const int top = 40 * scale;
        std::vector<Span> bands = runs_of(p.height - top, [&](int y) {
            for (int x = 0; x < p.width; x++)
                if (pic.face(x, top + y)) return true;
            return false;
        });
        for (Span &b : bands) b.from += top, b.to += top;
        const std::vector<std::string> texts = mk_menu_texts();
        ASSERT_EQ(bands.size(), 5u) << "the main page's items are lines 0 to 4";
        for (int item = 0; item < 5; item++) {
            SCOPED_TRACE(texts[(size_t)item]);
            const Span band = bands[(size_t)item];
            std::string letters;
            for (char c : texts[(size_t)item])
                if (c != ' ') letters += c;
            const std::vector<Span> cols = runs_of(p.width, [&](int x) {
                for (int y = band.from; y <= band.to; y++)
                    if (pic.face(x, y)) return true;
                return false;
            });
            ASSERT_EQ(cols.size(), letters.size());
            for (size_t k = 0; k < cols.size(); k++) {
                // The letter's own rows (the letters of an item bob at their
                // own depths).
                const std::vector<Span> rows = runs_of(band.to - band.from + 1, [&](int y) {
                    for (int x = cols[k].from; x <= cols[k].to; x++)
                        if (pic.face(x, band.from + y)) return true;
                    return false;
                });
                ASSERT_FALSE(rows.empty());
                const Span extent{band.from + rows.front().from, band.from + rows.back().to};
                const char *const *want = mk_face_rows(letters[k]);
                EXPECT_EQ(read_letter(pic, cols[k], extent, want), rows_text(want)) << "letter " << k << " " << letters[k];
                // Item 0 is under the cursor: its side faces the camera.
                const uint32_t colour = item == 0 ? pic.chosen : pic.other;
                int wrong = 0;
                for (int y = extent.from; y <= extent.to; y++)
                    for (int x = cols[k].from; x <= cols[k].to; x++) wrong += pic.face(x, y) && p.rgb(x, y) != colour;
                EXPECT_EQ(wrong, 0) << "letter " << k << " in the colour of its side";
            }
        }
    }
};

struct MenuPagesLookTest : MenuRunTest {
    Ppm page(int page, const std::string &game, const std::string &res) {
        const std::string name = "page" + std::to_string(page) + res + ".ppm";
        RunResult r = run_menu({"-res", res}, {{"GV_MENU_PAGE", std::to_string(page)}, {"GV_MENU_SHOT", "0,0," + name}},
                               game);
        EXPECT_EQ(r.status, 0) << r.err;
        return read_ppm(tmp / ("cwd/" + name));
    }
    void check(const std::string &game, const std::string &res, int scale) {
        SCOPED_TRACE(res);
        const Ppm options = page(1, game, res);
        ASSERT_EQ(options.width, 320 * scale);
        // Every colour of the letters, their sides too.
        std::vector<uint32_t> ink;
        for (int c : {MK_MENU_LETTER_COLOUR, MK_MENU_LETTER_BACK_COLOUR, MK_MENU_LETTER_SIDE_COLOUR,
                      MK_MENU_LETTER_BACK_SIDE_COLOUR})
            ink.push_back(menu_palette_rgb(c));
        auto inked = [&](const Ppm &p, int x, int y) {
            return std::find(ink.begin(), ink.end(), p.rgb(x, y)) != ink.end();
        };
        // Below the titles the seven items stand in seven bands of rows,
        // rows of the picture between them.
        const int top = 40 * scale;
        const std::vector<Span> bands = runs_of(options.height - top, [&](int y) {
            for (int x = 0; x < options.width; x++)
                if (inked(options, x, top + y)) return true;
            return false;
        });
        EXPECT_EQ(bands.size(), 7u) << "the options page's items are seven lines";
        // The game's name (in yellow) starts a row of the picture under the
        // frame, and ends above the line under it.
        const uint32_t name = menu_palette_rgb(31), line = menu_palette_rgb(47);
        for (int p : {1, 9}) {
            SCOPED_TRACE(p);
            const Ppm pic = p == 1 ? options : page(p, game, res);
            int first_name = pic.height, last_name = -1, first_line = pic.height;
            for (int y = 0; y < 40 * scale; y++)
                for (int x = 0; x < pic.width; x++) {
                    const uint32_t c = pic.rgb(x, y);
                    if (c == name) first_name = std::min(first_name, y), last_name = std::max(last_name, y);
                    if (c == line) first_line = std::min(first_line, y);
                }
            EXPECT_GE(first_name, 3 * scale) << "the frame is rows 0 to " << 2 * scale - 1;
            EXPECT_LT(last_name, first_line);
        }
    }
};

TEST_F(MenuPagesLookTest, TheOptionsLinesStandApartAndTheTitleClearOfTheFrameAtLowResolution) { check("", "low", 1); }

TEST_F(MenuPagesLookTest, TheOptionsLinesStandApartAndTheTitleClearOfTheFrameAtHighResolution) {
    check(make_game_folder(tmp, 1, true, true, "gh"), "high", 2);
}

TEST_F(MenuLettersTest, TheMainPageShowsItsItemsInTheGeneratorsLettersAtLowResolution) {
    check_main_page("", "low", 1);
}

TEST_F(MenuLettersTest, TheMainPageShowsItsItemsInTheGeneratorsLettersAtHighResolution) {
    check_main_page(make_game_folder(tmp, 1, true, true, "gh"), "high", 2);
}

}  // namespace
