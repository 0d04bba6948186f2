// Every text either game writes with the generated faces has a glyph in
// them: the texts tables of both generated folders as the program reads
// them, the texts the program's own code hands to the text drawers (the
// table below), and the labels the generator writes into its sprites with
// the faces.  The two faces (5 x 7, and 3 x 5 for the sequel's labels,
// times, CD numbers and small sprite labels) keep one repertoire; a
// character either lacks is drawn as a hollow box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../platform/record_fixture.h"
#include "mk_hud.h"
#include "mk_menu.h"
#include "mk_t2_faces.h"
#include "platform/pak.h"
#include "sequel/race/host_setup.h"
#include "world/font.h"
#include "world/text.h"

namespace {

// The texts the code writes, as its calls of font_draw_text, the centring
// functions, t2m_draw_text / t2m_text_centred_font / t2m_text_in_box and the
// HUDs' own wrappers pass them (found by those calls and the snprintf
// formats and string literals that feed them); printf conversions stand
// for the digits and letters below.
const struct {
    const char *where;
    std::vector<const char *> texts;
} k_code_texts[] = {
    {"the first game's race HUD and CD panel (race/hud.cpp)",
     {"\x01%03d", "\x01%d", "%d", "%d:", "R", "%s %s", "%02d:%02d:%02d", "CD", "FX", "MU"}},
    {"the first game's menu (frontend/menu.cpp)",
     {"LOW RESOLUTION", "HIGH RESOLUTION", "ULTRA DETAIL", "TARVOK", "TARVOK 2", "%d", "\x01%.3s", "\x01-"}},
    {"the championship pages (frontend/champ.cpp)",
     {"\x01%d", "\x01-", "\x01--.--.--", "\x01" "10", "\x01" "00.00.00", "\x01" "0", "%s:\x01%02d", "%s:%d",
      "\x01%02d.%02d.%02d"}},
    {"the records pages (frontend/records_pages.cpp)",
     {"%d. %3.3s %02d.%02d.%02d %c", "R", "%d. %3.3s %02d.%02d.%02d  ", "\x01%s"}},
    {"the sequel's race HUD and end screens (sequel/race/hud.cpp, records.cpp)",
     {"%03d", "%d", "%d:", "%s - %s", "%s %s", "CPU", "\x01%c. %s        %s %s%d", "\x01%s%d. %s      %s",
      "--:--:--", "%02d:%02d:%02d", "+00:00:00", "-00:00:00"}},
    {"the sequel's pause panel and CD player (sequel/race/pause.cpp)", {"\x03%d", "FX", "CD"}},
    {"the sequel's picture tests (game/t2_shots.cpp)", {"%d"}},
    {"the sequel's menu pages (sequel/menu/page_*.cpp, loading.cpp, choices.cpp, handover.cpp)",
     {"RESOLUTION", ":320X200", ":640X400", ":", "%s %c", "-", "%c.  %s %d", "%c.  %s  %d", "%s %d", "%s %s", "JRV",
      "CPU", "%d"}},
    {"the sequel's plain menu (sequel/menu/plain_menu.cpp)",
     {"ARCADE", "TIME ATTACK", "TIME ATTACK   FREE RUN", "CHAMPIONSHIP", "DAY", "NIGHT", "FOG", "ROOKIE", "NORMAL",
      "PRO", "CAR %d   CUSTOM %d", "%d.", "JRV", "CPU", "LEAGUE REPORT", "RACES COMPLETED:", "RACES TO GO:",
      "LEAGUE %d", "TARVOK 2", "ENTER   START        ESC   QUIT", "?", "1 LAP", "3 LAPS", "5 LAPS", "10 LAPS",
      "CONDOR", "ANGELS", "WASP", "ZEUS", "Standard", "Custom 1", "CUSTOMIZE", "CAR CUSTOMIZATION", "HANDLING",
      "BRAKES", "TIRE TYPE", "TIRE PRESSURE", "FRONT SUSPENSIONS", "REAR SUSPENSIONS", "SAVE", "EXIT", "A - Dry",
      "B - Wet", "C - Snow", "CONGRATULATIONS !!!", "YOU'VE WON", "BETTER LUCK", "NEXT TIME !",
      "ACCELERATE TO CONTINUE", "TEAM   %s", "CAR   %d", "%s   ENTER %s", "LEAGUE %d   %d TRACKS", "TRACK   %s",
      "GHOST CAR   %s", "ON", "OFF", "OPPONENTS   %s"}},
    // What the conversions write: numbers, the initials of the letter
    // wheels and drums.
    {"numbers and initials", {"0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}},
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

struct FacesTest : RecordTest {
    struct Text {
        std::string where, text;
    };
    std::vector<Text> texts;

    void add(const std::string &where, const std::string &t) { texts.push_back({where, t}); }
    // A texts file as the program reads it, its '#' page breaks left out.
    void add_lines(const char *name, int most) {
        const auto slots = std::make_unique<char[][TXT_SLOT_SIZE]>((size_t)most);
        const int n = txt_load_lines(name, slots.get(), most);
        EXPECT_GT(n, 0) << name;
        for (int i = 0; i < n; i++)
            if (std::strcmp(slots[i], "#") != 0) add(name, slots[i]);
    }
    void folder(int game) {
        const std::string dir = make_game_folder(tmp, game, true, true, game == 1 ? "g1" : "g2");
        pak_cache_clear();  // the other game's containers
        use_game(dir, game);
    }
};

TEST_F(FacesTest, EveryTextEitherGameWritesHasAGlyphInEveryFace) {
    folder(1);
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

    folder(2);
    add_lines("build/dec/LOCAL/STRINGS.TXT", 400);
    add_lines("build/dec/LOCAL/ATTRACT.TXT", 100);
    char hud[64][TXT_SLOT_SIZE];
    const int n = t2r_read_hud_texts("build/dec/LOCAL/GAME.TXT", hud, 64);
    EXPECT_GT(n, 30);
    for (int i = 0; i < n; i++) add("build/dec/LOCAL/GAME.TXT of the sequel", hud[i]);

    for (const auto &c : k_code_texts)
        for (const char *t : c.texts) add(c.where, without_conversions(t));
    // Both generated folders are written above (at both resolutions): their
    // sprites' labels and titles are noted.
    const std::vector<std::string> labels = mk_face_texts_written();
    for (const char *want : {"< BEND", "HAIRPIN >>", "[]", "<<", "TOP SPEED", "ARCADE RACING"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), want), labels.end()) << want;
    for (const std::string &l : labels) add("a generated sprite's label", l);

    for (const Text &t : texts)
        for (char ch : t.text) {
            const int c = (unsigned char)ch;
            if (c < 32) continue;  // the drawing's control bytes (fixed pitch, margins)
            EXPECT_TRUE(mk_face_has(c)) << t.where << ": \"" << t.text << "\" has '" << ch
                                        << "', which the 5 x 7 face draws as a box";
            EXPECT_TRUE(mk_mini_face_has(c)) << t.where << ": \"" << t.text << "\" has '" << ch
                                             << "', which the 3 x 5 face draws as a box";
        }
}

}  // namespace
