// The plain menu (see plain_menu.h): its texts, its page state and the
// race's switches, the three pages drawn with the HUD font, and the loop.
#include "sequel/menu/plain_menu.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/env.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "render/frame.h"
#include "render/text.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/t2m.h"
#include "sequel/race/host_setup.h"
#include "sequel/race/results.h"
#include "world/font.h"
#include "world/material.h"
#include "world/text.h"

// How many choices each value has, indexed by the value (T2PV_...), not by the line it is drawn
// on. The set-up's 5 are Standard and the four custom ones. t2m_plain_change wraps with these
// counts, and t2m_plain_start_values folds the switches into them.
const int32_t k_t2m_plain_counts[T2M_PLAIN_LINES] = {7, 5, 3, 3, 4, 4, 4, 5};
// The word GV_T2GAME carries for each game, in the order of the game names: TIME ATTACK goes out
// as 4, CHAMPIONSHIP as 2. t2m_plain_start_values looks the word up here to get the choice back.
const int32_t k_t2m_plain_game_words[4] = {1, 4, 8, 2};
// The laps each choice stands for: choice 1 sends GV_LAPS as 3. The built-in lap names must stay
// in this order.
const int32_t k_t2m_plain_laps[4] = {1, 3, 5, 10};
// Which value each line of the main page shows, from the top. Moving the set-up's entry, the
// fourth, means changing kSetupLine with it.
const int32_t k_t2m_plain_display[T2M_PLAIN_LINES] = {5, 6, 1, 7, 0, 2, 3, 4};
// The set-up word each of the first six customisation rows edits. Rows and words are in different
// orders: row 1 edits word 5. The last two rows, save and exit, have no word.
const int32_t k_t2m_custom_words[6] = {0, 5, 2, 1, 3, 4};

namespace {

constexpr uint32_t kBackground = 0xFF101418u;  // red 16, green 20, blue 24
constexpr int kLineText = 128;
// Must be the index of T2PV_SETUP in k_t2m_plain_display; the ENTER hint and the way into the
// customisation page both compare the cursor with it.
constexpr int kSetupLine = 3;  // the set-up's line on the page

// Every text and printf format the plain menu's pages hand the text
// drawers, and the texts they draw where STRINGS.TXT lacks its own (the
// set-ups' and tyres' drawn in capitals); the faces' test walks the table
// (t2m_plain_drawn_texts).  Runs of names stand in their values' order.
enum PlainText {
    PT_TITLE,
    PT_KEYS,
    PT_REPORT,
    PT_COUNT_LINE,  // a label and its count:
    PT_COMPLETED,
    PT_TO_GO,
    PT_LEAGUE,
    PT_CUSTOM_HEAD,
    PT_ROW_PLACE,   // the report's rows: place, driver, points
    PT_PLAYER,
    PT_CPU,
    PT_NUMBER,
    PT_TEXT,        // a name alone
    PT_TEAM,
    PT_CAR,
    PT_SETUP_ENTER,
    PT_LEAGUE_TRACKS,
    PT_TRACK,
    PT_NONE,        // a line that offers no choice
    PT_GHOST,
    PT_ON,
    PT_OFF,
    PT_OPPONENTS,
    PT_CUSTOM_ROW,  // a set-up row's name and value (a tyre, or the marks)
    PT_MARKS,       // the value's mark a digit among them
    PT_GAMES,       // 4
    // Each run's first name starts where the run before it ends, so the number added here is the
    // length of the previous run. A longer run needs its offset changed together with the table.
    PT_CONDITIONS = PT_GAMES + 4,
    PT_LEVELS = PT_CONDITIONS + 3,
    PT_UNKNOWN_TRACK = PT_LEVELS + 3,
    PT_LAPS,        // 4
    PT_TEAMS = PT_LAPS + 4,
    PT_SETUPS = PT_TEAMS + 4,
    PT_CUSTOMIZE = PT_SETUPS + 5,
    PT_CUSTOM,      // 9: the title and the rows
    PT_TYRES = PT_CUSTOM + 9,
    PT_PROMPT = PT_TYRES + 3,
    PT_WON,         // 2
    PT_LOST = PT_WON + 2,
    PT_COUNT = PT_LOST + 2
};
// In the order of PlainText. The entries with % signs are used directly as printf formats, so a
// changed format has to agree with the arguments at each place it is printed.
constexpr const char *k_texts[] = {
    "TARVOK 2", "ENTER   START        ESC   QUIT", "LEAGUE REPORT", "%s %d", "RACES COMPLETED:", "RACES TO GO:",
    "LEAGUE %d", "CAR %d   CUSTOM %d", "%d.", "JRV", "CPU", "%d", "%s", "TEAM   %s", "CAR   %d", "%s   ENTER %s",
    "LEAGUE %d   %d TRACKS", "TRACK   %s", "-", "GHOST CAR   %s", "ON", "OFF", "OPPONENTS   %s", "%s   %s", "-----",
    // the games, the conditions, the levels
    "ARCADE", "TIME ATTACK", "TIME ATTACK   FREE RUN", "CHAMPIONSHIP", "DAY", "NIGHT", "FOG", "ROOKIE", "NORMAL", "PRO",
    // where STRINGS.TXT lacks them
    "?", "1 LAP", "3 LAPS", "5 LAPS", "10 LAPS", "CONDOR", "ANGELS", "WASP", "ZEUS", "Standard", "Custom 1",
    "Custom 2", "Custom 3", "Custom 4", "CUSTOMIZE", "CAR CUSTOMIZATION", "HANDLING", "BRAKES", "TIRE TYPE",
    "TIRE PRESSURE", "FRONT SUSPENSIONS", "REAR SUSPENSIONS", "SAVE", "EXIT", "A - Dry", "B - Wet", "C - Snow",
    "ACCELERATE TO CONTINUE", "CONGRATULATIONS !!!", "YOU'VE WON", "BETTER LUCK", "NEXT TIME !",
};
// Catches a missing or extra text, but not two texts that have changed places.
static_assert(sizeof k_texts / sizeof *k_texts == PT_COUNT, "a text for every name");
const char *const *const kGameNames = k_texts + PT_GAMES;
const char *const *const kConditionNames = k_texts + PT_CONDITIONS;
const char *const *const kLevelNames = k_texts + PT_LEVELS;

// What outlives a single page: the loaded texts, the page's choices, the frame count and the
// window's handles. The drawing and key helpers reach it through g_plain.
struct PlainMenuRun {
    char upper[4][T2M_PLAIN_TEXT] = {};
    int32_t upper_next = 0;
    char lines[T2M_PLAIN_LIST][T2M_PLAIN_TEXT] = {};
    T2PlainTexts texts{};
    T2PlainPage page{};
    int32_t frames = 0;        // presented, for the scripted keys
    // Track numbers start at 1, so 0 makes the first palette_of call load a palette.
    int32_t palette_track = 0; // the track whose palette is loaded
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
};
PlainMenuRun g_plain;

// `to` must have room for T2M_PLAIN_TEXT bytes; a longer text is cut and still terminated.
void copy_text(char *to, const char *from) { std::snprintf(to, T2M_PLAIN_TEXT, "%s", from); }

// The first (or last) line equal to `word` with at least `after` lines after it; -1 for none.
int find_line(const char (*lines)[T2M_PLAIN_TEXT], int n, const char *word, bool last, int after) {
    int found = -1;
    for (int i = 0; i + after < n; i++) {
        if (std::strcmp(lines[i], word) != 0) continue;
        found = i;
        if (!last) break;
    }
    return found;
}

// The `count` texts of a group found at `at`; the built-in ones when it was
// not found or is too near the list's end to hold them all.
void take_group(const char (*lines)[T2M_PLAIN_TEXT], int n, int at, int skip, char (*out)[T2M_PLAIN_TEXT],
                int count, const char *const *built_in) {
    // All or nothing: a group is never made up partly of listed and partly of built-in texts.
    const bool listed = at >= 0 && at + count <= n;
    for (int k = 0; k < count; k++) {
        // The skip drops a leading mark, so \":ROOKIE\" becomes \"ROOKIE\". An empty line is
        // copied without it, as skipping would step over its terminator.
        if (listed) copy_text(out[k], lines[at + k] + (lines[at + k][0] ? skip : 0));
        else copy_text(out[k], built_in[k]);
    }
}

// The remainder of a negative number is negative in C++, so count is added and the remainder taken
// again: mod(-1, 4) is (-1 + 4) % 4 = 3. The 64-bit argument lets callers add to 32-bit values
// without overflow.
int mod(int64_t v, int count) { return (int)(((v % count) + count) % count); }

int index_of(int32_t v, const int32_t *table, int count, int fallback) {
    for (int i = 0; i < count; i++)
        if (table[i] == v) return i;
    return fallback;
}

int32_t game(const T2PlainPage *p) { return p->value[T2PV_GAME]; }
// The page keeps a position in the menu's track order, while switches, file names and the name
// table use the track's number. This is the step from one to the other.
int track_number(const T2PlainPage *p) { return t2m_track_of_position(p->value[T2PV_TRACK]); }

void set_number(const char *name, long long v) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", v);
    env_set(name, text);
}

// GV_UNLOCK set to 0 counts as not set.
bool unlocked() { return env_get("GV_UNLOCK") && env_int("GV_UNLOCK", 0) != 0; }

// What the league state opens, for the page.
void openings(T2PlainPage *p, const T2League *l) {
    // Without league state all seven tracks and all four leagues are open. `highest` is the index
    // of the last open league, so 3 means four of them. GV_UNLOCK raises the leagues here but
    // leaves the tracks as they are.
    p->tracks_open = l ? l->tracks_level + 3 : 7;
    p->highest = l ? l->highest_league : 3;
    if (unlocked()) p->highest = 3;
}

// The answer depends on the team chosen on the page, so it has to be asked again whenever the team
// may have changed.
bool fifth_car(const T2PlainPage *p, const T2League *l) {
    return unlocked() || (l && l->fifth[p->value[T2PV_TEAM] & 3] != 0);
}

// --- Drawing ---

void fill_frame() {
    const FrameExtent e = r_frame_extent();
    for (size_t i = 0, n = (size_t)e.width * (size_t)e.height; i < n; i++) g_fb.colour[i] = kBackground;
    geom_set_top_offset(g_geom.tall_rows ? 8 : 0);
}

// The pages pass bank 1 for the chosen line and the prompt, and bank 3 for the other lines.
void centred(int y, const char *text, int bank) { font_center_text_spaced(y, text, 3, bank, 2); }

// GV_T2MENU_SHOT: the picture to the file it names; 1 when one was asked for.
bool shot_taken() {
    // The pages call this once the frame is fully drawn and before it is presented, and leave the
    // menu when it returns 1. A failed save also returns 1, so a run made for a picture ends
    // either way.
    const char *name = env_get("GV_T2MENU_SHOT");
    if (!name) return false;
    if (vid_save_ppm_file(name)) std::printf("saved %s\n", name);
    else std::fprintf(stderr, "menu: the picture was not saved\n");
    std::fflush(stdout);
    return true;
}

// --- Keys ---

constexpr int kKeysMost = 32;
// One frame's presses in the order they came. Presses beyond kKeysMost are dropped.
struct FrameKeys {
    bool quit = false;
    int count = 0;
    int key[kKeysMost] = {};
};

// The codes are the PC keyboard's scan codes, with the arrows in their keypad form. An unlisted
// code gives 0, which present_and_keys leaves out.
int key_of_dos_code(int code) {
    switch (code) {
    case 0x01: return KEY_ESCAPE;
    case 0x1C: return KEY_RETURN;
    case 0x39: return KEY_SPACE;
    case 0x48: return KEY_UP;
    case 0x50: return KEY_DOWN;
    case 0x4B: return KEY_LEFT;
    case 0x4D: return KEY_RIGHT;
    default: return 0;
    }
}

// The 8 ms between two frames; without a display nothing is waited for.
void frame_wait() {
    if (vid_frames_paced()) clk_sleep_ms(8);
}

// Presents the frame and takes its key presses: the window's, or while
// GV_T2MKEYS is set the script's for this frame (the window's keys are
// then not read, a closed window still is).
void present_and_keys(FrameKeys *k) {
    PlainMenuRun &r = g_plain;
    vid_present(r.renderer, r.texture);
    // Counted before the script is asked, so the keys of the first frame presented are looked up
    // as frame 1.
    r.frames++;
    const bool script = env_get("GV_T2MKEYS") != nullptr;
    InpKeyEvent e;
    // The queue is emptied even while a script runs, since that is how a closed window is noticed.
    while (inp_poll_key_event(&e)) {
        if (e.type == INP_EVENT_QUIT) k->quit = true;
        else if (e.type == INP_EVENT_KEY_DOWN && !script && k->count < kKeysMost) k->key[k->count++] = e.key;
    }
    if (script) {
        int codes[kKeysMost];
        const int n = t2m_script_codes(r.frames, codes, kKeysMost);
        for (int i = 0; i < n && k->count < kKeysMost; i++)
            if (const int key = key_of_dos_code(codes[i])) k->key[k->count++] = key;
    }
}

// GV_T2MLOG: the race handed over and the report's points.
void log_race(const T2League *l) {
    if (!env_get("GV_T2MLOG")) return;
    // Shows a switch that is not set as \"-\".
    auto sw = [](const char *name) { return env_get(name) ? env_get(name) : "-"; };
    // Has to be called after the race's switches are set, because it prints them. The league is
    // printed as its index from 0, the race counted from 1: with two races run it says race 3.
    if (l && l->active)
        std::printf("menu: the plain menu's race: track %s, condition %s, game %s, league %d race %d\n", sw("GV_TRACK"),
                    sw("GV_COND"), sw("GV_T2GAME"), l->league, l->races_run + 1);
    else
        std::printf("menu: the plain menu's race: track %s, condition %s, game %s\n", sw("GV_TRACK"), sw("GV_COND"),
                    sw("GV_T2GAME"));
    std::fflush(stdout);
}

void log_report(const T2League *l, int races) {
    if (!env_get("GV_T2MLOG")) return;
    std::printf("menu: the league report: %d of %d races, points %d %d %d %d\n", l->races_run, races, l->points[0],
                l->points[1], l->points[2], l->points[3]);
    std::fflush(stdout);
}

bool enter_key(int key) { return key == KEY_RETURN || key == KEY_KP_ENTER || key == KEY_SPACE; }

void palette_of(int track) {
    // main_page asks on every frame; the file is read only when the track has changed.
    if (track == g_plain.palette_track) return;
    g_plain.palette_track = track;
    char path[64];
    std::snprintf(path, sizeof path, "build/dec/MAP%dH01/MAP%d.COL", track, track);
    // The H01 folder is preferred, and the L01 one is taken when the first file is not there.
    if (!path_exists(path)) std::snprintf(path, sizeof path, "build/dec/MAP%dL01/MAP%d.COL", track, track);
    trk_load_palette(path);
}

// --- The pages ---

// The page outcome: a track to race, 0 to quit the menu, -1 back to the
// main page, -2 start the race chosen.
constexpr int kBack = -1, kStart = -2;

// Edits a working copy of one custom set-up until it is saved or left. Returns kBack in both of
// those cases and 0 when the whole menu is to end.
int custom_page(T2PlainPage *p) {
    PlainMenuRun &r = g_plain;
    T2PlainCustom c;
    t2m_custom_open(&c, p);
    char text[kLineText];
    for (;;) {
        fill_frame();
        font_center_line(10, r.texts.custom_title);
        std::snprintf(text, sizeof text, k_texts[PT_CUSTOM_HEAD], c.car + 1, c.custom);
        centred(32, text, 3);
        for (int row = 0; row < 8; row++) {
            t2m_custom_row_text(&c, &r.texts, row, text, sizeof text);
            // The six set-up rows stand 16 apart, from 46 down to 126; save and exit are set off
            // below them at 148 and 164.
            const int y = row < 6 ? 46 + 16 * row : row == 6 ? 148 : 164;
            centred(y, text, row == c.row ? 1 : 3);
        }
        if (shot_taken()) return 0;
        FrameKeys k;
        present_and_keys(&k);
        if (k.quit) return 0;
        for (int i = 0; i < k.count; i++) {
            const int done = t2m_custom_key(&c, p, k.key[i]);
            // Only a save (2) writes the file. t2m_custom_key has by then copied the working
            // set-up into p->setups; on a plain exit (1) the edits go with `c`.
            if (done == 2) t2m_setups_save(&p->setups);
            if (done) return kBack;
        }
        frame_wait();
    }
}

// `row` is the place, from 1; `slot` is the driver in that place, slot 0 being the player.
void report_row(int row, int slot, const T2League *l) {
    const int y = 44 + 22 * (row - 1);
    char text[32];
    font_set_spacing(2);
    std::snprintf(text, sizeof text, k_texts[PT_ROW_PLACE], row);
    font_draw_text(70, y, text, 0, 1, 1);
    // The slots take the teams in turn from the player's own, wrapping after four, and the teams'
    // sprites start at 4: team 2 with slot 3 gives (5 & 3) + 4 = 5.
    const int sprite = ((l->team + slot) & 3) + 4;
    // The sprite's position is scaled here, unlike the texts', and the sprite is left out when the
    // font has not loaded that many.
    if (sprite < g_font.sprites_loaded) font_draw_sprite(104 * g_geom.scale, (y + 2) * g_geom.scale, sprite);
    font_draw_text(126, y, k_texts[slot == 0 ? PT_PLAYER : PT_CPU], 0, 1, 1);
    std::snprintf(text, sizeof text, k_texts[PT_NUMBER], l->points[slot]);
    // This call is made for the width it returns. The next one uses it to end the number at x 250,
    // so points of different lengths line up on the right.
    const int w = font_draw_text(0, y, text, 0, 1, 0);
    font_draw_text(250 - w, y, text, 0, 1, 1);
    // The spacing is the font's own state and would otherwise carry over to the texts drawn next.
    font_set_spacing(FONT_SPACING_DEFAULT);
}

int league_report(T2PlainPage *p, T2League *l) {
    PlainMenuRun &r = g_plain;
    const T2PlainTexts &t = r.texts;
    // Done once, ahead of the loop, as each call adds the race's points. The order and the log
    // below need the new totals.
    t2m_league_add_points(l);
    int32_t order[4];
    t2m_league_order(l, order);
    const int32_t races = t2m_league_row(l->league).races;
    log_report(l, races);
    trk_load_palette("build/dec/MAP1H01/MAP1.COL");
    // Page 0 is the table of standings; page 1, shown only after the league's last race, tells
    // whether it was won.
    int page = 0, won = 0;
    char text[kLineText];
    for (;;) {
        fill_frame();
        if (page == 0) {
            font_center_line(14, k_texts[PT_REPORT]);
            for (int row = 1; row <= 4; row++) report_row(row, order[row - 1], l);
            if (l->races_run < races) {
                std::snprintf(text, sizeof text, k_texts[PT_COUNT_LINE], k_texts[PT_COMPLETED], l->races_run);
                centred(140, text, 3);
                std::snprintf(text, sizeof text, k_texts[PT_COUNT_LINE], k_texts[PT_TO_GO], races - l->races_run);
                centred(152, text, 3);
            }
        } else {
            std::snprintf(text, sizeof text, k_texts[PT_LEAGUE], l->league + 1);
            if (won) {
                font_center_line(60, t.won[0]);
                font_center_line(90, t.won[1]);
                font_center_line(120, text);
            } else {
                font_center_line(70, t.lost[0]);
                font_center_line(100, t.lost[1]);
            }
        }
        centred(178, t.prompt, 1);
        if (shot_taken()) return 0;
        FrameKeys k;
        present_and_keys(&k);
        if (k.quit) return 0;
        for (int i = 0; i < k.count; i++) {
            // Up counts as well as the enter keys, since the prompt asks the player to accelerate.
            // Other keys, Escape among them, do nothing here.
            if (!enter_key(k.key[i]) && k.key[i] != KEY_UP) continue;
            if (page == 1) {
                // Offers the next league on the main page if it is open: after league 0 with
                // highest_league 1 the page stands at league 1. Otherwise it stays at the one just
                // raced.
                p->league = l->league < l->highest_league ? l->league + 1 : l->league;
                return kBack;
            }
            // With races left, the next one is set up and its track returned, so the main page is
            // not shown between the races of a league.
            if (l->races_run < races) {
                const int track = t2m_set_race_env(l);
                log_race(l);
                return track;
            }
            // Reached once, on leaving the standings. The break below drops the frame's other
            // presses, so a second one cannot skip the result before it is drawn.
            won = t2m_league_finish(l, order);
            page = 1;
            break;
        }
        frame_wait();
    }
}

void main_page_draw(const T2PlainPage *p) {
    fill_frame();
    font_center_line(10, k_texts[PT_TITLE]);
    char text[kLineText];
    for (int line = 0; line < T2M_PLAIN_LINES; line++) {
        t2m_plain_line_text(p, &g_plain.texts, line, text, sizeof text);
        centred(40 + 18 * line, text, line == p->cursor ? 1 : 3);
    }
    centred(192, k_texts[PT_KEYS], 3);
}

// Returns kStart once a race is chosen and 0 to quit; the caller turns the choices into switches.
int main_page(T2PlainPage *p, const T2League *l) {
    for (;;) {
        // The fifth car is the chosen team's.
        p->fifth_car = fifth_car(p, l) ? 1 : 0;
        // Runs before the palette and the drawing, so that a car or track just closed is replaced
        // before it is used.
        t2m_plain_limits(p);
        palette_of(track_number(p));
        main_page_draw(p);
        if (shot_taken()) return 0;
        FrameKeys k;
        present_and_keys(&k);
        if (k.quit) return 0;
        for (int i = 0; i < k.count; i++) {
            const int key = k.key[i];
            if (key == KEY_ESCAPE) return 0;
            if (key == KEY_UP) t2m_plain_cursor(p, -1);
            else if (key == KEY_DOWN) t2m_plain_cursor(p, +1);
            else if (key == KEY_LEFT) t2m_plain_change(p, -1);
            else if (key == KEY_RIGHT) t2m_plain_change(p, +1);
            else if (enter_key(key)) {
                // Enter starts the race from any line, except the set-up line with an editable
                // custom set-up chosen.
                if (!t2m_plain_opens_custom(p)) return kStart;
                // Anything but kBack means the window was closed or a picture taken, which ends
                // the menu too.
                if (custom_page(p) != kBack) return 0;
                // Presses left from before the customisation page are dropped, not applied to the
                // main page.
                break;
            }
        }
        frame_wait();
    }
}

}  // namespace

// --- Texts ---

void t2m_plain_find_texts(const char (*lines)[T2M_PLAIN_TEXT], int n, T2PlainTexts *out) {
    const char *const unknown = k_texts[PT_UNKNOWN_TRACK];
    const char *const kTracks[7] = {unknown, unknown, unknown, unknown, unknown, unknown, unknown};
    // The built-in lap names name the laps they stand for.
    const char *const *const kLaps = k_texts + PT_LAPS, *const *const kTeams = k_texts + PT_TEAMS;
    const char *const *const kSetups = k_texts + PT_SETUPS, *const *const kCustom = k_texts + PT_CUSTOM;
    const char *const *const kTyres = k_texts + PT_TYRES;
    const char *const *const kWon = k_texts + PT_WON, *const *const kLost = k_texts + PT_LOST;
    // Each group is found by its first text. The first match is taken for the tracks and the
    // levels, the last one for the other groups.
    take_group(lines, n, find_line(lines, n, "ENGLAND", false, 0), 0, out->tracks, 7, kTracks);
    take_group(lines, n, find_line(lines, n, "1 LAP", true, 0), 0, out->laps, 4, kLaps);
    take_group(lines, n, find_line(lines, n, ":ROOKIE", false, 0), 1, out->levels, 3, kLevelNames);
    take_group(lines, n, find_line(lines, n, "CONDOR", true, 3), 0, out->teams, 4, kTeams);
    take_group(lines, n, find_line(lines, n, "Standard", true, 4), 0, out->setups, 5, kSetups);
    const int customize = find_line(lines, n, "CUSTOMIZE", true, 0);
    copy_text(out->customize, customize >= 0 ? lines[customize] : k_texts[PT_CUSTOMIZE]);
    char custom[9][T2M_PLAIN_TEXT];
    // The title and the eight rows are one run of nine lines, read together and then split.
    take_group(lines, n, find_line(lines, n, "CAR CUSTOMIZATION", true, 9), 0, custom, 9, kCustom);
    copy_text(out->custom_title, custom[0]);
    for (int i = 0; i < 8; i++) copy_text(out->custom_rows[i], custom[1 + i]);
    take_group(lines, n, find_line(lines, n, "A - Dry", true, 2), 0, out->tyres, 3, kTyres);

    const int prompt = find_line(lines, n, "ACCELERATE TO CONTINUE", true, 0);
    copy_text(out->prompt, prompt >= 0 ? lines[prompt] : k_texts[PT_PROMPT]);
    int congratulations = -1;
    // Six lines matter from here: the two of a win at 0 and 1, the two of a loss at 4 and 5, hence
    // the bound. Only the first 15 letters are compared, so whatever follows the word may differ,
    // and the last match counts.
    for (int i = 0; i + 5 < n; i++)
        if (std::strncmp(lines[i], "CONGRATULATIONS", 15) == 0) congratulations = i;
    for (int k = 0; k < 2; k++) {
        copy_text(out->won[k], congratulations >= 0 ? lines[congratulations + k] : kWon[k]);
        copy_text(out->lost[k], congratulations >= 0 ? lines[congratulations + 4 + k] : kLost[k]);
    }
}

// The copy lives in one of four buffers used in turn, so it holds only until the fourth call after
// it. A null text gives an empty string, and a long one is cut.
const char *t2m_upper_copy(const char *text) {
    PlainMenuRun &r = g_plain;
    char *out = r.upper[r.upper_next];
    r.upper_next = (r.upper_next + 1) & 3;
    int i = 0;
    // toupper needs a value in the range of unsigned char, hence the cast for letters outside
    // ASCII.
    for (; text && text[i] && i < T2M_PLAIN_TEXT - 1; i++) out[i] = (char)std::toupper((unsigned char)text[i]);
    out[i] = 0;
    return out;
}

// --- The main page's values ---

void t2m_plain_start_values(T2PlainPage *p, const T2League *l) {
    // 64-bit, so that 2 minus any GV_DIFF cannot overflow before the values are wrapped.
    int64_t v[T2M_PLAIN_LINES];
    v[T2PV_TRACK] = 0;
    if (env_get("GV_TRACK")) {
        const int want = env_int("GV_TRACK", 0);
        // The switch holds a track's number and the page needs its position in the order. A number
        // not found leaves position 0.
        for (int pos = 0; pos < T2M_PLAIN_TRACKS; pos++)
            if (k_t2m_track_order[pos] + 1 == want) v[T2PV_TRACK] = pos;
    }
    v[T2PV_CAR] = env_int("GV_CAR", 1);
    v[T2PV_CONDITION] = env_int("GV_COND", 0);
    // GV_DIFF counts the other way round from the page's levels: 2 is ROOKIE, choice 0, and 0 is
    // PRO, choice 2. t2m_plain_start turns it back.
    v[T2PV_LEVEL] = env_get("GV_DIFF") ? 2 - (int64_t)env_int("GV_DIFF", 0) : 0;
    // Without the switch, or with a lap count not on offer, choice 1 is taken, which is 3 laps.
    v[T2PV_LAPS] = env_get("GV_LAPS") ? index_of(env_int("GV_LAPS", 0), k_t2m_plain_laps, 4, 1) : 1;
    v[T2PV_GAME] = env_get("GV_T2GAME") ? index_of(env_int("GV_T2GAME", 0), k_t2m_plain_game_words, 4, 0) : 0;
    v[T2PV_TEAM] = env_int("GV_TEAM", 0);
    v[T2PV_SETUP] = env_int("GV_T2SETUPNO", 0);
    p->ghost = env_get("GV_T2GHOST") ? env_int("GV_T2GHOST", 0) != 0 : 1;
    p->league = l ? l->league : 0;
    // Out-of-range switches are wrapped, not refused: GV_CAR 7 becomes 7 - 5 = 2, and -1 becomes
    // 4. The values index tables later on, so none may leave this loop out of range.
    for (int i = 0; i < T2M_PLAIN_LINES; i++) p->value[i] = mod(v[i], k_t2m_plain_counts[i]);
    p->cursor = 0;
    openings(p, l);
    // Reads the team from p->value, so it has to follow the loop above.
    p->fifth_car = fifth_car(p, l) ? 1 : 0;
}

void t2m_plain_limits(T2PlainPage *p) {
    // Car value 4 is the fifth car; changing to a team that has not opened it falls back to the
    // first.
    if (!p->fifth_car && p->value[T2PV_CAR] == 4) p->value[T2PV_CAR] = 0;
    if (p->value[T2PV_TRACK] >= p->tracks_open) p->value[T2PV_TRACK] = 0;
}

int t2m_plain_customisable(const T2PlainPage *p) {
    // The arcade game and the fifth car take no custom set-up; the line then shows the standard
    // one whatever value is stored.
    return game(p) != T2PG_ARCADE && p->value[T2PV_CAR] != 4 ? 1 : 0;
}

void t2m_plain_cursor(T2PlainPage *p, int d) { p->cursor = (p->cursor + (d < 0 ? 7 : 1)) & 7; }

void t2m_plain_change(T2PlainPage *p, int d) {
    const int m = k_t2m_plain_display[p->cursor & 7];
    const int32_t g = game(p);
    if (m == T2PV_TRACK) {
        // In a championship this line chooses the league, from 0 to `highest`; the track's own
        // value is left alone for the other games.
        if (g == T2PG_CHAMPIONSHIP) p->league = mod((int64_t)p->league + d + p->highest + 1, p->highest + 1);
        else p->value[m] = mod((int64_t)p->value[m] + d + p->tracks_open, p->tracks_open);
        return;
    }
    if (m == T2PV_CAR) {
        // With the fifth car closed the wrap is at four, so stepping right from car 3 gives car 0.
        const int k = p->fifth_car ? 5 : 4;
        p->value[m] = mod((int64_t)p->value[m] + d + k, k);
        return;
    }
    if (m == T2PV_LEVEL && g == T2PG_TIME_ATTACK) {
        // In a time attack the level's line is the ghost's switch, and either direction flips it.
        p->ghost = !p->ghost;
        return;
    }
    // This and the next three lines cover choices the game does not offer. The stored value is
    // kept, so it is back when the player returns to a game that does.
    if (m == T2PV_CONDITION && g != T2PG_ARCADE) return;
    if (m == T2PV_LEVEL && (g == T2PG_FREE_RUN || g == T2PG_CHAMPIONSHIP)) return;
    if (m == T2PV_LAPS && (g == T2PG_TIME_ATTACK || g == T2PG_FREE_RUN)) return;
    if (m == T2PV_SETUP && !t2m_plain_customisable(p)) return;
    p->value[m] = mod((int64_t)p->value[m] + d + k_t2m_plain_counts[m], k_t2m_plain_counts[m]);
}

void t2m_plain_line_text(const T2PlainPage *p, const T2PlainTexts *t, int line, char *out, int size) {
    const int m = k_t2m_plain_display[line & 7];
    const int32_t g = game(p);
    const int32_t *v = p->value;
    switch (m) {
    case T2PV_GAME: std::snprintf(out, (size_t)size, k_texts[PT_TEXT], kGameNames[g]); break;
    case T2PV_TEAM: std::snprintf(out, (size_t)size, k_texts[PT_TEAM], t->teams[v[T2PV_TEAM]]); break;
    case T2PV_CAR: std::snprintf(out, (size_t)size, k_texts[PT_CAR], v[T2PV_CAR] + 1); break;
    case T2PV_SETUP: {
        // The stored set-up may be a custom one, but Standard is shown, as that is what will be
        // raced.
        if (!t2m_plain_customisable(p)) {
            std::snprintf(out, (size_t)size, k_texts[PT_TEXT], t2m_upper_copy(t->setups[0]));
        } else {
            const char *name = t2m_upper_copy(t->setups[v[T2PV_SETUP]]);
            // The ENTER hint appears under the same conditions as t2m_plain_opens_custom, so the
            // two must be changed together.
            if (v[T2PV_SETUP] > 0 && p->cursor == kSetupLine)
                std::snprintf(out, (size_t)size, k_texts[PT_SETUP_ENTER], name, t->customize);
            else
                std::snprintf(out, (size_t)size, k_texts[PT_TEXT], name);
        }
        break;
    }
    // The names are listed by track number, not by menu position, which is why the number less 1
    // is the index.
    case T2PV_TRACK:
        if (g == T2PG_CHAMPIONSHIP)
            std::snprintf(out, (size_t)size, k_texts[PT_LEAGUE_TRACKS], p->league + 1,
                          t2m_league_row(p->league).races);
        else
            std::snprintf(out, (size_t)size, k_texts[PT_TRACK], t->tracks[track_number(p) - 1]);
        break;
    case T2PV_CONDITION:
        // Only the arcade game shows the chosen condition; the two time trials show the first,
        // DAY, matching the 0 that t2m_plain_start sends.
        std::snprintf(out, (size_t)size, k_texts[PT_TEXT],
                      g == T2PG_ARCADE         ? kConditionNames[v[T2PV_CONDITION]]
                      : g == T2PG_CHAMPIONSHIP ? k_texts[PT_NONE] : kConditionNames[0]);
        break;
    case T2PV_LEVEL:
        // The championship's opponents come from the league's row, whose level runs the same way
        // as GV_DIFF: level 2 gives 2 - 2 = 0, ROOKIE.
        if (g == T2PG_TIME_ATTACK)
            std::snprintf(out, (size_t)size, k_texts[PT_GHOST], k_texts[p->ghost ? PT_ON : PT_OFF]);
        else if (g == T2PG_FREE_RUN) std::snprintf(out, (size_t)size, k_texts[PT_TEXT], k_texts[PT_NONE]);
        else if (g == T2PG_CHAMPIONSHIP)
            std::snprintf(out, (size_t)size, k_texts[PT_OPPONENTS],
                          kLevelNames[mod(2 - t2m_league_row(p->league).level, 3)]);
        else std::snprintf(out, (size_t)size, k_texts[PT_OPPONENTS], t->levels[v[T2PV_LEVEL]]);
        break;
    default:  // the laps
        if (g == T2PG_TIME_ATTACK) std::snprintf(out, (size_t)size, k_texts[PT_TEXT], t->laps[1]);
        else if (g == T2PG_FREE_RUN) std::snprintf(out, (size_t)size, k_texts[PT_TEXT], k_texts[PT_NONE]);
        else std::snprintf(out, (size_t)size, k_texts[PT_TEXT], t->laps[v[T2PV_LAPS]]);
        break;
    }
}

int t2m_plain_opens_custom(const T2PlainPage *p) {
    return p->cursor == kSetupLine && t2m_plain_customisable(p) && p->value[T2PV_SETUP] > 0 ? 1 : 0;
}

int t2m_plain_start(T2PlainPage *p, T2League *l) {
    const int32_t *v = p->value;
    const int32_t g = game(p);
    // Sent even if the set-up does not apply to this race, so that the menu finds the choice again
    // next time.
    set_number("GV_T2SETUPNO", v[T2PV_SETUP]);
    if (v[T2PV_SETUP] > 0 && t2m_plain_customisable(p)) {
        // Set-up 0 is Standard and has no row of its own, so custom 1 is at index 0.
        const int32_t *w = p->setups.row[v[T2PV_TEAM]][v[T2PV_CAR]][v[T2PV_SETUP] - 1].word;
        char text[96];
        std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", w[0], w[1], w[2], w[3], w[4], w[5]);
        env_set("GV_T2SETUP", text);
    } else {
        // Takes away what an earlier race may have left, so that a custom set-up does not carry
        // over to this one.
        env_unset("GV_T2SETUP");
    }
    const int track = track_number(p);
    set_number("GV_TRACK", track);
    set_number("GV_CAR", v[T2PV_CAR]);
    set_number("GV_TEAM", v[T2PV_TEAM]);
    set_number("GV_COND", g == T2PG_ARCADE ? v[T2PV_CONDITION] : 0);
    set_number("GV_T2GAME", k_t2m_plain_game_words[g]);
    set_number("GV_T2GHOST", p->ghost);
    set_number("GV_DIFF", 2 - v[T2PV_LEVEL]);
    set_number("GV_LAPS", k_t2m_plain_laps[v[T2PV_LAPS]]);
    env_unset("GV_T2SEED");
    // Comes after the plain switches are written; the league then sets up its own race and its
    // track is returned in place of the page's. Without league state the chosen track is raced.
    if (g == T2PG_CHAMPIONSHIP && l) {
        t2m_league_start(l, p->league, v[T2PV_TEAM], v[T2PV_CAR], t2m_league_new_seed());
        return t2m_set_race_env(l);
    }
    return track;
}

// --- The customisation page ---

void t2m_custom_open(T2PlainCustom *c, const T2PlainPage *p) {
    *c = T2PlainCustom{};
    c->team = p->value[T2PV_TEAM] & 3;
    c->car = p->value[T2PV_CAR] & 3;
    // Custom set-ups count from 1, so a page still at Standard opens the first one.
    c->custom = p->value[T2PV_SETUP] < 1 ? 1 : p->value[T2PV_SETUP];
    // A copy, so the stored set-up stays as it was until the save row is used.
    c->work = p->setups.row[c->team][c->car][c->custom - 1];
}

// Returns 0 to stay on the page, 1 to leave without saving and 2 once the set-up has been stored.
int t2m_custom_key(T2PlainCustom *c, T2PlainPage *p, int key) {
    if (key == KEY_ESCAPE) return 1;
    // The cursor stops at the first and last rows, unlike the main page's, which goes round.
    if (key == KEY_UP && c->row > 0) c->row--;
    else if (key == KEY_DOWN && c->row < 7) c->row++;
    else if ((key == KEY_LEFT || key == KEY_RIGHT) && c->row < 6) {
        const int w = k_t2m_custom_words[c->row];
        const int32_t v = c->work.word[w] + (key == KEY_LEFT ? -1 : 1);
        // A step past either end is ignored, not wrapped, so the word stays between 0 and its
        // highest value.
        if (v >= 0 && v <= t2m_setup_word_max(w)) c->work.word[w] = v;
    } else if (enter_key(key) && c->row >= 6) {
        // Row 7 is exit and row 6 save; Enter on the rows above does nothing.
        if (c->row == 7) return 1;
        p->setups.row[c->team][c->car][c->custom - 1] = c->work;
        return 2;
    }
    return 0;
}

void t2m_custom_row_text(const T2PlainCustom *c, const T2PlainTexts *t, int row, char *out, int size) {
    const char *name = t->custom_rows[row & 7];
    if (row >= 6) {
        std::snprintf(out, (size_t)size, k_texts[PT_TEXT], name);
        return;
    }
    const int32_t v = c->work.word[k_t2m_custom_words[row]];
    // The tyre is shown by name, and a stored value outside 0 to 2 is drawn as the first tyre.
    if (k_t2m_custom_words[row] == T2M_SETUP_TYRE) {
        std::snprintf(out, (size_t)size, k_texts[PT_CUSTOM_ROW], name,
                      t2m_upper_copy(t->tyres[v >= 0 && v <= 2 ? v : 0]));
        return;
    }
    char marks[6];
    std::snprintf(marks, sizeof marks, "%s", k_texts[PT_MARKS]);
    // The value's digit replaces the mark at its place: 2 turns \"-----\" into \"--3--\". A value
    // outside 0 to 4 leaves the five marks bare.
    if (v >= 0 && v <= 4) marks[v] = (char)('1' + v);
    std::snprintf(out, (size_t)size, k_texts[PT_CUSTOM_ROW], name, marks);
}

// --- The menu ---

int t2m_plain_menu() {
    PlainMenuRun &r = g_plain;
    std::memset(r.lines, 0, sizeof r.lines);
    const int n = txt_load_lines("build/dec/LOCAL/STRINGS.TXT", r.lines, T2M_PLAIN_LIST);
    t2m_plain_find_texts(r.lines, n, &r.texts);
    T2League *league = t2m_league_get();
    T2PlainPage &p = r.page;
    p = T2PlainPage{};
    t2m_plain_start_values(&p, league);
    t2m_setups_load(&p.setups);
    t2r_freerun_reset();

    if (!vid_open_window(&r.renderer) || !r.renderer) return 0;
    vid_set_title("Gravlin");
    r.texture = vid_frame_texture(g_geom.width, g_geom.height);
    vid_alloc_colour_buffer();
    // Nothing can be drawn without the texture and the colour buffer, so this counts as quitting.
    if (!r.texture || !g_fb.colour) return 0;
    t2r_hud_font_load();

    if (league) {
        // Comes before the check below, which then sees the league as the test left it.
        if (env_get("GV_T2REPORTTEST")) t2m_league_report_test(league, env_int("GV_T2REPORTTEST", 0));
        if (league->active && league->results_ready) {
            const int next = league_report(&p, league);
            // A track number starts the league's next race straight away, and 0 quits; only a
            // finished report goes on to the main page.
            if (next != kBack) return next;
            // The report may have opened a league, tracks or a car.
            openings(&p, league);
        }
        // Reaching the main page ends any league still running, so a race chosen there is not
        // taken for one of its races. A championship begins again through t2m_plain_start.
        league->active = 0;
    }
    if (main_page(&p, league) != kStart) return 0;
    const int track = t2m_plain_start(&p, league);
    log_race(league);
    return track;
}

// Hands out the menu's own table, formats included, so the caller must not free it.
const char *const *t2m_plain_drawn_texts(int *count) {
    *count = PT_COUNT;
    return k_texts;
}

// Back to the state of a first run: scripted frames count from 1 again and the next palette is
// loaded afresh. The window's handles are forgotten, not destroyed.
void t2m_plain_menu_reset_run() { g_plain = PlainMenuRun{}; }
