// Every text either game writes with the generated faces has a glyph in
// them, the faces read from a written folder as the program reads them: the
// texts tables of both folders as the program reads them, the tables of
// texts and formats the code itself hands the text drawers (each drawing
// module keeps its own), and the labels the generator writes into its
// sprites.  Every text is walked against every set of every face the
// folders hold (the faces keep one repertoire).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../platform/record_fixture.h"
#include "frontend/champ.h"
#include "frontend/menu.h"
#include "frontend/records_pages.h"
#include "game/t2_tests.h"
#include "mk_hud.h"
#include "mk_menu.h"
#include "mk_t2_faces.h"
#include "platform/pak.h"
#include "platform/settings.h"
#include "race/hud.h"
#include "sequel/menu/car_panel.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/loading.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_records.h"
#include "sequel/menu/page_settings.h"
#include "sequel/menu/page_split.h"
#include "sequel/menu/page_standings.h"
#include "sequel/menu/page_title.h"
#include "sequel/menu/plain_menu.h"
#include "sequel/race/host_setup.h"
#include "sequel/race/hud.h"
#include "sequel/race/pause.h"
#include "sequel/race/progress.h"
#include "sequel/runtime/guest_math.h"
#include "world/font.h"
#include "world/picture.h"
#include "world/text.h"

namespace {

// The code's own tables of the texts and printf formats it hands the text
// drawers, by the module that draws them.
const struct {
    const char *where;
    const char *const *(*texts)(int *count);
} k_code_tables[] = {
    {"the first game's race HUD and CD panel", hud_drawn_texts},
    {"the first game's menu", menu_drawn_texts},
    {"the championship's standings", menu_champ_drawn_texts},
    {"the first game's records page", menu_records_drawn_texts},
    {"the sequel's race HUD and end screens", t2r_hud_drawn_texts},
    {"the sequel's pause panel and CD player", t2r_pause_drawn_texts},
    {"the sequel's sprite sheet picture", drv_t2_drawn_texts},
    {"the sequel's car panel", t2m_car_panel_drawn_texts},
    {"the sequel's title page", t2m_title_drawn_texts},
    {"the sequel's split-screen pages", t2m_split_drawn_texts},
    {"the sequel's settings page", t2m_settings_drawn_texts},
    {"the sequel's standings page", t2m_standings_drawn_texts},
    {"the sequel's records page", t2m_records_drawn_texts},
    {"the sequel's loading page", t2m_loading_drawn_texts},
    {"the sequel menu's number texts", t2g_drawn_texts},
    {"the sequel's plain menu", t2m_plain_drawn_texts},
};

// A printf format without its conversions (their output is walked apart).
std::string without_conversions(const char *format) {
    std::string out;
    for (const char *p = format; *p; p++) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        p++;
        while (*p && std::strchr("0123456789.-+ #l", *p)) p++;
        if (*p == '%') out += '%';
        if (!*p) break;
    }
    return out;
}

// A glyph's look: its width and pixel bytes.
struct Look {
    int width = -1;
    std::vector<uint8_t> pixels;
    bool operator==(const Look &) const = default;
};

// What a loaded face set draws for character c: empty when nothing (a
// character outside the set, a glyph past the pixels), else the glyph's
// look.
bool glyph_look(const FontSet &set, int c, Look *out) {
    if (c < set.first || c >= set.first + set.count) return false;
    const FontGlyph &g = set.glyphs[c - set.first];
    if (!font_glyph_fits(&g_font, &set, &g)) return false;
    out->width = g.width;
    const uint8_t *p = g_font.glyph_pixels + g.offset;
    out->pixels.assign(p, p + (size_t)set.height * (size_t)((g.width + 1) / 2));
    return true;
}

// Why the set draws no glyph of its own for character c, "" when it does.
// A face's stand-in for the characters it lacks is what it draws for DEL,
// which no text writes.
std::string missing_glyph(const FontSet &set, int c) {
    Look look;
    if (!glyph_look(set, c, &look)) return "draws nothing for it";
    if (c == ' ') return look.width > 0 ? "" : "gives it no width";
    if (std::none_of(look.pixels.begin(), look.pixels.end(), [](uint8_t b) { return b != 0; }))
        return "draws it empty";
    Look stand_in;
    if (glyph_look(set, 127, &stand_in) && look == stand_in) return "draws it as the box of a character it lacks";
    return "";
}

struct FacesTest : RecordTest {
    struct Text {
        std::string where, text;
    };
    std::vector<Text> texts;
    // The faces walked: "GAME1/GAMEL.FNT" and the like, by game.
    std::set<std::string> faces_walked[3];

    void add(const std::string &where, const std::string &t) { texts.push_back({where, t}); }
    // A texts file as the program reads it, its '#' page breaks left out.
    void add_lines(const char *name, int most) {
        const auto slots = std::make_unique<char[][TXT_SLOT_SIZE]>((size_t)most);
        const int n = txt_load_lines(name, slots.get(), most);
        EXPECT_GT(n, 0) << name;
        for (int i = 0; i < n; i++)
            if (std::strcmp(slots[i], "#") != 0) add(name, slots[i]);
    }
    std::string folder(int game) {
        const std::string dir = make_game_folder(tmp, game, false, true, game == 1 ? "g1" : "g2");
        pak_cache_clear();  // the other game's containers
        use_game(dir, game);
        return dir;
    }
    // The faces the folder holds: "GAME/GAMEL.FNT" and the like.
    static std::set<std::string> faces_in(const std::string &dir) {
        std::set<std::string> out;
        for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() == ".FNT")
                out.insert(e.path().parent_path().filename().string() + "/" + e.path().filename().string());
        return out;
    }
    void set_screen(int scale) {
        g_geom.scale = scale;
        g_geom.width = 320 * scale;
        g_geom.height = 200 * scale;
    }
    // The face just loaded (g_font, from its current file name at the
    // current scale), every set against every text.
    void walk_loaded_face(int game) {
        std::string name = pic_hires_name(g_font.font_name);
        name = name.substr(std::strlen("build/dec/"));
        faces_walked[game].insert(name);
        ASSERT_GT(g_font.sets_loaded, 0) << name << " did not load";
        for (int s = 0; s < g_font.sets_loaded; s++) {
            const FontSet &set = g_font.sets[s];
            std::map<int, std::string> missing;  // a character, the first text that has it
            for (const Text &t : texts)
                for (char ch : t.text) {
                    const int c = (unsigned char)ch;
                    if (c < 32 || missing.count(c)) continue;  // the drawing's control bytes (fixed pitch, margins)
                    if (const std::string why = missing_glyph(set, c); !why.empty())
                        missing[c] = "'" + std::string(1, ch) + "': font set " + std::to_string(s) + " of " + name +
                                     " " + why + "; " + t.where + " has it in \"" + t.text + "\"";
                }
            for (const auto &m : missing) ADD_FAILURE() << m.second;
        }
    }
    // Each face of the first game's folder through the font reader, at its
    // own name.
    void walk_first_game_faces(const std::string &dir) {
        set_screen(1);
        font_reset_run();  // the first game's own sprite sheet
        for (const std::string &face : faces_in(dir)) {
            font_set_file_names(("build/dec/" + face).c_str(), nullptr);
            font_load_assets();
            walk_loaded_face(1);
        }
        EXPECT_EQ(faces_walked[1], faces_in(dir));
    }
    // The sequel's faces as its menu and its race (and the plain menu) load
    // them, at both resolutions.
    void walk_sequel_faces(const std::string &dir) {
        for (int scale : {1, 2}) {
            set_screen(scale);
            t2m_draw_reset_run();
            t2m_menu_font_load();
            walk_loaded_face(2);
            t2r_hud_font_load();
            walk_loaded_face(2);
        }
        set_screen(1);
        EXPECT_EQ(faces_walked[2], faces_in(dir)) << "a face of the folder that neither the menu nor the race loads";
    }
};

TEST_F(FacesTest, EveryTextEitherGameWritesHasAGlyphInEveryFace) {
    const std::string g1 = folder(1);
    for (const char *name : {"build/dec/LOCAL/MENU.TXT", "build/dec/LOCAL/CARDAT.TXT", "build/dec/LOCAL/TRACKDAT.TXT",
                             "build/dec/LOCAL/CHAMP.TXT", "build/dec/LOCAL/ATTR.TXT"})
        add_lines(name, 200);
    testing::internal::CaptureStderr();
    font_load_assets();
    testing::internal::GetCapturedStderr();
    for (const auto &line : g_font.texts) add("build/dec/LOCAL/GAME.TXT", line);
    // The menu's letter pages write their items as 3D letters: a frame of
    // the letters' texture for each character from the blank.
    for (const std::string &line : mk_menu_texts())
        for (char c : line)
            EXPECT_LT((unsigned char)c, 32 + MK_MENU_LETTER_FRAMES) << "\"" << line << "\": no letter for '" << c << "'";

    const std::string g2 = folder(2);
    add_lines("build/dec/LOCAL/STRINGS.TXT", 400);
    add_lines("build/dec/LOCAL/ATTRACT.TXT", 100);
    char hud[64][TXT_SLOT_SIZE];
    const int n = t2r_read_hud_texts("build/dec/LOCAL/GAME.TXT", hud, 64);
    EXPECT_GT(n, 30);
    for (int i = 0; i < n; i++) add("build/dec/LOCAL/GAME.TXT of the sequel", hud[i]);

    for (const auto &table : k_code_tables) {
        int count = 0;
        const char *const *t = table.texts(&count);
        EXPECT_GT(count, 0) << table.where;
        for (int i = 0; i < count; i++) add(table.where, without_conversions(t[i]));
    }
    // The time texts the sequel's race writes into its HUD's fields, with
    // the sign a split starts with.
    for (const char *t : k_t2_time_texts) add("the sequel's time texts", without_conversions(t));
    add("the sequel's time texts", T2R_TIME_TEXT_FULL);
    add("the sequel's time texts", std::string{T2R_SIGN_BEHIND, T2R_SIGN_AHEAD, T2R_SIGN_NONE});
    // What the conversions write: numbers, and the initials of the letter
    // wheels and drums.
    add("a number", "0123456789");
    add("the initials", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");

    // The sprites' labels and titles, written with the generator's own
    // faces into pictures (both folders are written above, at both
    // resolutions): those faces draw them.
    const std::vector<std::string> labels = mk_face_texts_written();
    for (const char *want : {"< BEND", "HAIRPIN >>", "CD/FX", "VOLUME", "TOP SPEED", "ARCADE RACING"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), want), labels.end()) << want;
    for (const std::string &l : labels)
        for (char ch : l) {
            EXPECT_TRUE(mk_face_has((unsigned char)ch)) << "the sprite label \"" << l << "\" has '" << ch
                                                        << "', which the 5 x 7 face draws as a box";
            EXPECT_TRUE(mk_mini_face_has((unsigned char)ch)) << "the sprite label \"" << l << "\" has '" << ch
                                                             << "', which the 3 x 5 face draws as a box";
        }
    for (const std::string &l : labels) add("a generated sprite's label", l);

    testing::internal::CaptureStderr();
    use_game(g2, 2);
    walk_sequel_faces(g2);
    pak_cache_clear();
    use_game(g1, 1);
    walk_first_game_faces(g1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "") << "the faces load without a note";
}

}  // namespace
