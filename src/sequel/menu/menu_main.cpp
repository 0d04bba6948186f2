// The sequel menu's entry, its fresh image and its page loop.
#include "sequel/menu/menu_main.h"
#include "sequel/runtime/bindings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "audio/cdstream.h"
#include "audio/device.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "render/frame.h"
#include "render/render.h"
#include "sequel/menu/choices.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/fades.h"
#include "sequel/menu/handover.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/pages.h"
#include "sequel/menu/resources.h"
#include "sequel/menu/room.h"
#include "sequel/menu/snapshot.h"
#include "sequel/menu/t2m.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/sound.h"
#include "sequel/runtime/text.h"

namespace {

// Runs the sequel's menu from opening the window to leaving it. t2m_run_menu3d prepares the video
// and calls t2m_menu_main, which either restores the snapshot left by a hand-over or builds a
// fresh image, and then runs t2m_menu_loop under t2_menu_run. The loop enters at a step chosen by
// the entry reason and takes turns between running pages and starting the race or replay they
// chose. Pages steer it through words in guest memory, chiefly the next page's code and the start
// word, while g_main keeps what lives outside that memory. A resolution request is acted on only
// after the menu has ended, by a restart.
struct T2mMainRun {
    int entry_reason = T2M_ENTRY_FIRST;
    // 0 asks for nothing, 2 for the high resolution and another value for the low one.
    int resolution_request = 0;
    int settings_start_line = 0;
    int32_t goto_page = 0;       // the page a first start asked for (GV_T2MGOTO)
    GuestAddr picture = 0;       // the background picture record
    int32_t last_page = 0;       // the code of the page run last
};
T2mMainRun g_main;

constexpr GuestAddr choice_addr(T2Field<int32_t> f) { return t2_addr(T2_CHOICE_RECORD_ADDR, f); }
constexpr GuestAddr team_word(int t, T2Field<int32_t> f) {
    return t2_addr(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)t, f);
}
// Pins the addresses that the code words below name, so a change of the record layout stops the
// build. Teams 0 and 3 lie 0x498 bytes apart, which is three records of 392 bytes.
static_assert(choice_addr(T2CHOICE_TRACKS_OPEN) == 0x128A14 && team_word(0, T2TEAM_LEAGUE_WON) == 0x128AA0 &&
              team_word(3, T2TEAM_LEAGUE_WON) == 0x128F38 && choice_addr(T2CHOICE_LEAGUE_OPEN) == 0x128A18);
void next_page(int32_t code) { t2_wr_i32(T2_PAGE_NEXT_ADDR, code); }

void write_words(GuestAddr at, const int32_t *words, int n) {
    for (int k = 0; k < n; k++) t2_wr_i32(at + 4 * (GuestAddr)k, words[k]);
}

// Re-entry step 2: the CD's volume and the menu music.
void menu_music() {
    if (t2_rd_i32(T2_MENU_ON_ADDR) != 1) return;
    // The shift brings the record's volume to the scale of 255 that the division expects: 32767
    // becomes 255 and plays at 1.0, 16384 becomes 128 and plays at about 0.5.
    const int32_t v = t2_get(T2_RACE_RECORD_ADDR, T2RACE_CD_VOLUME) >> 7;
    if (env_get("GV_SNDLOG")) std::printf("menu: the CD's volume %d %d\n", v, v);
    cd_set_volume((float)v / 255.0f);
    // The volume above is set even when the music is off; only the playing depends on this choice.
    if (t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_MUSIC_OFF) == 0) {
        cd_play(0, 0);
        t2_music_menu();
    }
}

// The pixels go before the record, since the record holds the word that names them. The guest's
// picture word keeps the old address until new_picture writes it, so the two belong together.
void release_picture() {
    const GuestAddr rec = g_main.picture;
    if (!rec) return;
    if (t2_get(rec, T2PIC_PIXELS_WORD) != 0) t2m_picture_release(rec);
    if (t2m_in_pool(rec)) t2_pool_free(rec);
    g_main.picture = 0;
}

void new_picture() {
    g_main.picture = t2_pool_alloc(32);
    // A zeroed record has no pixels word, which is how release_picture knows there is nothing but
    // the record to give back. With the pool full the picture word becomes 0, and the loading page
    // then goes without a picture.
    if (g_main.picture) t2_guest_fill(g_main.picture, 32, 0);
    t2_wr_u32(T2_MENU_PICTURE_WORD, g_main.picture);
    t2_guest_fill(T2_RESOURCE_FLAGS_ADDR, 4 * T2_MENU_FLAG_WORDS, 0);
}

// GV_T2MGOTO: "options" for the settings page, or (for tests) the code of
// another page of the table; 0 for anything else.
int32_t goto_code(const char *go) {
    if (std::strcmp(go, "options") == 0) return T2PAGE_SETTINGS;
    char *end = nullptr;
    const long code = std::strtol(go, &end, 10);
    // The whole text must be a number, so "12x" gives 0. The attract page gives 0 too; a first
    // start goes there anyway.
    if (end == go || *end != 0 || code <= 0 || code > INT32_MAX || code == T2PAGE_ATTRACT) return 0;
    return t2m_page_routine((int32_t)code) ? (int32_t)code : 0;
}

// Re-entry step 5: a first start that opens on the settings page (or the
// page GV_T2MGOTO named).
void open_first_page(int32_t code) {
    next_page(code);
    if (code == T2PAGE_SETTINGS) g_main.settings_start_line = 1;
    char name[16];
    // The mask keeps the digit within 1..4 whatever the choice record holds: team 2 names p_3.mcm,
    // and a stray 5 names p_2.mcm.
    std::snprintf(name, sizeof name, "p_%c.mcm", (char)('1' + (t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM) & 3)));
    const GuestAddr text = T2_PICTURE_NAME_ADDR + 64;  // a spare part of the name buffer
    t2_guest_put_string(text, name, 16);
    t2m_load_room_paths(text);
    if (code == T2PAGE_SETTINGS) t2_wr_i32(T2_ROOM_STATION_ADDR, 4);
    // menu_music reads the CD's volume from the race record, so the saved volumes are copied there
    // before it runs.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CD_VOLUME, t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_CD_VOLUME));
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_THIRD_VOLUME, t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_THIRD_VOLUME));
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_FX_VOLUME, t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_FX_VOLUME));
    menu_music();
    // A page that names no picture of its own finds the blank one's name, as
    // after the blank picture a first start shows before the attract race
    // (the race's loading list loads the named picture).
    if (code != T2PAGE_SETTINGS) t2m_blank_loading_picture();
}

void loop_entry(void *) { t2m_menu_loop(); }

// menu live goes back to 0 however t2m_menu_main is left (an app_restart
// from a hand-over unwinds through it too).
struct LiveOff {
    ~LiveOff() { t2_menu_set_live(0); }
};

struct PageEntry {
    int32_t code;
    T2PageRoutine routine;
};
// The one list of pages that can be run: t2m_run_pages stops at a code that is not here, and
// goto_code refuses it. A new page needs its line here to be reachable by its code.
constexpr PageEntry kPages[] = {
    {T2PAGE_MAIN_ROOM, t2m_page_main_room},       {T2PAGE_LEAGUE_START, t2m_page_league_start},
    {T2PAGE_SPLIT_NAMES, t2m_page_split_names},   {T2PAGE_SPLIT_CARS, t2m_page_split_cars},
    {T2PAGE_FLYTHROUGH, t2m_page_arcade_flythrough}, {T2PAGE_LEAGUE_SCENE, t2m_page_league_scene},
    {T2PAGE_LINK, t2m_page_link},                 {T2PAGE_ATTRACT, t2m_attract_setup},
    {T2PAGE_CAR_CHOICE, t2m_page_car_choice},     {T2PAGE_SETUP_VIEW, t2m_page_setup_view},
    {T2PAGE_NEXT_RACE, t2m_page_league_next_race}, {T2PAGE_TRACKS_3D, t2m_page_track_choice_3d},
    {T2PAGE_TITLE, t2m_page_title},               {T2PAGE_ARCADE_CAR, t2m_page_arcade_car},
    {T2PAGE_TRACKS_2D, t2m_page_track_choice_2d}, {T2PAGE_SETTINGS, t2m_page_settings},
    {T2PAGE_RECORDS, t2m_page_records},           {T2PAGE_LEAGUE_CHOICE, t2m_page_league_choice},
    {T2PAGE_STANDINGS, t2m_page_standings},
};

}  // namespace

void t2m_main_reset_run() { g_main = T2mMainRun{}; }

// Reading the request also clears it, so a second call gives 0.
int t2m_take_resolution_request() {
    const int r = g_main.resolution_request;
    g_main.resolution_request = 0;
    return r;
}
void t2m_set_resolution_request(int r) { g_main.resolution_request = r; }
int t2m_settings_start_line() { return g_main.settings_start_line; }
void t2m_set_settings_start_line(int line) { g_main.settings_start_line = line; }
int t2m_entry_reason() { return g_main.entry_reason; }
void t2m_set_entry_reason(int reason) { g_main.entry_reason = reason; }
GuestAddr t2m_menu_picture_record() { return g_main.picture; }
int32_t t2m_last_page() { return g_main.last_page; }

T2PageRoutine t2m_page_routine(int32_t code) {
    for (const PageEntry &p : kPages)
        if (p.code == code) return p.routine;
    return nullptr;
}

// Writes the tables the menu expects in guest memory. t2m_fresh_setup calls it after the guest
// reset and before anything reads them; a restored snapshot does not pass through here.
void t2m_write_static_tables() {
    t2_guest_write(T2_MENU_WHEEL_NAMES_ADDR, T2_WHEEL_NAMES, T2_WHEEL_NAMES_SIZE);
    int32_t letters[T2_SCAN_LETTER_WORDS] = {};
    const char *rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // The keyboard scan code of each row's first letter; the rest of the row follows in order. G
    // is the fifth letter of the second row, so it lands at 30 + 4 = 34. Codes without a letter
    // stay 0.
    const int first[3] = {16, 30, 44};
    for (int r = 0; r < 3; r++)
        for (int k = 0; rows[r][k]; k++) letters[first[r] + k] = rows[r][k];
    // The last word is an end mark. M takes word 50, so the table needs at least 52 words for the
    // mark not to overwrite it.
    letters[T2_SCAN_LETTER_WORDS - 1] = -1;
    write_words(T2_SCAN_LETTERS_ADDR, letters, T2_SCAN_LETTER_WORDS);
    struct CodeWord {
        const char *word;
        GuestAddr target;
        int32_t value;
    };
    // The words they open: the tracks open, each team's fifth car, the leagues.
    const CodeWord codes[T2_CODE_WORDS] = {{"QVLPZ", choice_addr(T2CHOICE_TRACKS_OPEN), 4},
                                           {"GJUYX", team_word(0, T2TEAM_LEAGUE_WON), 1},
                                           {"HKWEQ", team_word(1, T2TEAM_LEAGUE_WON), 1},
                                           {"PLMZO", team_word(2, T2TEAM_LEAGUE_WON), 1},
                                           {"XDFUV", team_word(3, T2TEAM_LEAGUE_WON), 1},
                                           {"WIZOB", choice_addr(T2CHOICE_LEAGUE_OPEN), 3}};
    for (int i = 0; i < T2_CODE_WORDS; i++) {
        const GuestAddr at = T2_CODE_WORDS_ADDR + T2_CODE_WORD_SIZE * (GuestAddr)i;
        char text[12] = {};
        // At most 11 characters are copied into the zeroed 12, so the text keeps its closing 0.
        std::strncpy(text, codes[i].word, sizeof text - 1);
        t2_guest_write(t2_addr(at, T2CODE_TEXT), text, 12);
        t2_set(at, T2CODE_TARGET, codes[i].target);
        t2_set(at, T2CODE_VALUE, codes[i].value);
        t2_set(at, T2CODE_TOGGLE, 0);
    }
    // Seven words to a league, one league after another; the write below takes them as one flat
    // run.
    const int32_t leagues[T2_LEAGUES * 7] = {4, 1, 0, 1, 2, 1, 3, 5, 2, 0, 2, 1, 1, 2,
                                             6, 3, 0, 3, 0, 1, 1, 6, 0, 1, 0, 1, 0, 1};
    write_words(T2_LEAGUE_TABLE_ADDR, leagues, T2_LEAGUES * 7);
    const int32_t cursor[24] = {250, 30, 51, 277, 30, 51, 250, 62, 51, 277, 62, 51,
                                250, 94, 51, 277, 94, 51, 250, 126, 52, 250, 153, 52};
    write_words(T2_SETUP_CURSOR_ADDR, cursor, 24);
    const int32_t points[16] = {10, 6, 3, 0, 10, 6, 3, 0, 10, 6, 3, 0, 10, 6, 3, 0};
    write_words(T2_LEAGUE_POINTS_ADDR, points, 16);
    const int32_t counts[T2_SETTING_COUNT_WORDS] = {0, 2, 3, 4, 3, 2, 2, 2, 2, 2, 2, 2, 3, 4, 7, 1, 3, 5, 10};
    write_words(T2_SETTING_COUNTS_ADDR, counts, T2_SETTING_COUNT_WORDS);
    const int32_t kinds[T2_MENU_TRACKS] = {-1, 0, 0, 0, 1, 0, 0};
    write_words(T2_CONDITION_KINDS_ADDR, kinds, T2_MENU_TRACKS);
    // Indexed by the attract counter and giving a track counted from 0: counter 1 gives track 2,
    // which the log in t2m_menu_loop prints as 3.
    const int32_t order[T2_MENU_TRACKS] = {0, 2, 3, 4, 5, 1, 6};
    write_words(T2_TRACK_ORDER_ADDR, order, T2_MENU_TRACKS);
    t2m_write_resource_lists();
}

// The order matters: the guest reset comes first, the tables and the work area are put into the
// fresh image, the pool is set up after them, and the menu is declared live only when all of it
// stands.
void t2m_fresh_setup() {
    t2_menu_set_live(0);  // the work area comes from the block top, before the pool
    t2_guest_reset();
    t2_guest_patch_init();
    t2m_write_static_tables();
    t2_objects_reset_run();
    t2_obj_set_current("", "");
    t2_wr_u8(T2_FOLDER_TEXT_ADDR, 0);
    t2_wr_u8(T2_SCENE_FOLDER_TEXT_ADDR, 0);  // the league scene's folder prefix
    // One byte a pixel: 640 x 400 is 256000, 320 x 200 is 64000.
    const GuestAddr work = t2_block_alloc(t2m_is_high_res() ? 256000 : 64000);
    t2_wr_u32(T2_MENU_SCREEN_WORD, work);
    t2_rate_tables_init();
    t2_configured_bindings_default();
    for (T2DtrTable t : {T2_DTR_CAR_PARAMS, T2_DTR_CRUSCOTTI, T2_DTR_SKILLS, T2_DTR_CD_TRACKS, T2_DTR_DAMAGES})
        t2_dtr_load_table(t);
    t2_pool_setup();
    t2_set_menu_rate_row(0);
    // A record address kept from before the reset names nothing in the new image, and
    // release_picture would try to free it.
    g_main.picture = 0;
    t2_menu_set_live(1);
    t2_set_error_word(0);
}

// Returns the word t2_menu_run gives. A snapshot that can be restored means the menu is being
// re-entered after a hand-over; otherwise everything starts afresh and the entry reason stays as
// it was set.
int t2m_menu_main() {
    GuestAddr picture = 0;
    if (t2m_snapshot_restore(&picture)) {
        g_main.picture = picture;
        t2m_result_restore();
        t2_scratch_restore(T2_SCRATCH_BASE);
        t2_menu_set_live(1);
        t2_set_error_word(0);
        const uint32_t mode = t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE);
        // The attract bit is tested first, so an attract race is taken as one whatever its game
        // type. After it a negative type means a replay, and the rest are races that
        // t2m_after_race deals with.
        g_main.entry_reason = (mode & T2MODE_ATTRACT)                  ? T2M_ENTRY_ATTRACT
                              : t2_rd_i32(T2_GAME_TYPE_ADDR) < 0       ? T2M_ENTRY_REPLAY
                                                                       : T2M_ENTRY_RACE;
        t2m_release_all_objects();
        t2_snd_set_master(t2_get(T2_RACE_RECORD_ADDR, T2RACE_FX_VOLUME));
    } else {
        t2m_fresh_setup();
    }
    int quit = 0, word = 0;
    {
        // The inner scope ends the menu's live state before the sound is shut down and the choices
        // are saved below.
        LiveOff off;
        word = t2_menu_run(loop_entry, nullptr, &quit);
    }
    snd_shutdown();
    // With quit set the choices are saved here, in case no pass through the loop's step 3 followed
    // their last change.
    if (quit) {
        t2_scratch_restore(T2_SCRATCH_BASE);
        T2FpuScope fpu;
        t2m_save_choices();
    }
    return word;
}

// Runs pages until one leaves 0 as the next code. A page that does not change the code is run
// again, so each page must write where to go.
void t2m_run_pages() {
    for (;;) {
        const int32_t code = t2_rd_i32(T2_PAGE_NEXT_ADDR);
        if (code == 0) return;
        T2PageRoutine page = t2m_page_routine(code);
        if (!page) {
            std::fprintf(stderr, "tarvok 2: the menu called 0x%x, which is not converted\n", (unsigned)code);
            // The unknown code is cleared so that it is not met again on the next call.
            next_page(0);
            return;
        }
        // Set before the call, so that t2m_last_page already names the page while it runs.
        g_main.last_page = code;
        page();
    }
}

// Brings back what the race may have changed and picks the page to return to. The loop goes on at
// step 1, which saves the choices and then loads them again, so the volumes and the view must be
// in the choice record by then or they would be lost.
void t2m_after_race() {
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_CD_VOLUME, t2_get(T2_RACE_RECORD_ADDR, T2RACE_CD_VOLUME));
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_THIRD_VOLUME, t2_get(T2_RACE_RECORD_ADDR, T2RACE_THIRD_VOLUME));
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_FX_VOLUME, t2_get(T2_RACE_RECORD_ADDR, T2RACE_FX_VOLUME));
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_VIEW, t2_get(T2_RACE_RECORD_ADDR, T2RACE_VIEW));
    switch (t2_rd_i32(T2_GAME_TYPE_ADDR)) {
    case T2GAME_LEAGUE:
        next_page(T2PAGE_STANDINGS);
        t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_RACES_RUN, t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_RACES_RUN) + 1);
        break;
    case T2GAME_ARCADE: next_page(T2PAGE_FLYTHROUGH); break;
    case T2GAME_SPLIT: next_page(T2PAGE_SPLIT_NAMES); break;
    case T2GAME_TIME_ATTACK:
    case T2GAME_FREE_RUN:
        t2_wr_i32(T2_SETUP_RETURN_ADDR, 0);
        next_page(T2PAGE_CAR_CHOICE);
        // A free run comes back to the menu as a time attack, so both share the car page. The type
        // is rewritten after the switch has read it.
        t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_TIME_ATTACK);
        break;
    default: break;
    }
}

void t2m_menu_loop() {
    // Each step below runs when this number is not above its own, so starting at 4 skips steps 1
    // to 3, and starting at 7 goes straight to the pages.
    int step = 1;  // the re-entry step to continue at
    switch (g_main.entry_reason) {
    case T2M_ENTRY_ATTRACT: {
        g_main.entry_reason = T2M_ENTRY_FIRST;
        next_page(T2PAGE_TITLE);
        t2m_attract_advance();
        menu_music();
        if (env_get("GV_T2MLOG")) {
            int32_t counter = t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_ATTRACT);
            // The limit guards only the lookup for this log line; the counter in the choice record
            // is not changed.
            if (counter < 0 || counter >= T2_MENU_TRACKS) counter = 0;
            std::printf("menu: the attract race over, the next on track %d\n",
                        t2_rd_i32(T2_TRACK_ORDER_ADDR + 4 * (GuestAddr)counter) + 1);
        }
        // The music has been started above, and the picture and choices restored with the snapshot
        // are used as they are.
        step = 7;
        break;
    }
    case T2M_ENTRY_REPLAY:
        g_main.entry_reason = T2M_ENTRY_FIRST;
        next_page(T2PAGE_RECORDS);
        // A replay is known by its negative game type; left in place, it would make the next
        // re-entry look like a replay again.
        t2_wr_i32(T2_GAME_TYPE_ADDR, 0);
        step = 1;
        break;
    case T2M_ENTRY_FIRST:
        t2_wr_i32(T2_MENU_ON_ADDR, 1);
        // The attract page is the default; a page asked for below replaces it at step 5, after the
        // choices have been loaded.
        next_page(T2PAGE_ATTRACT);
        if (const char *go = env_get("GV_T2MGOTO"); go && goto_code(go) != 0) {
            g_main.goto_page = goto_code(go);
            // The request is dropped once taken, so that a later restart does not open on the same
            // page again.
            env_unset("GV_T2MGOTO");
        }
        t2_wr_i32(T2_ROOM_STATION_ADDR, 0);
        t2_wr_i32(T2_SETUP_SLOT_ADDR, 0);
        t2_wr_i32(T2_GAME_TYPE_ADDR, 0);
        t2_wr_i32(T2_START_WORD_ADDR, 0);
        // Starting at 4 passes over the save in step 3, which would write out choices that have
        // not been loaded yet. The music is skipped as well; open_first_page starts it itself when
        // a page was asked for.
        step = 4;
        break;
    default:
        g_main.entry_reason = T2M_ENTRY_FIRST;
        t2m_after_race();
        step = 1;
        break;
    }
    for (;;) {
        if (step <= 1) t2_wr_i32(T2_START_WORD_ADDR, 0);
        if (step <= 2) menu_music();
        if (step <= 3) {
            // The save must come before the load in step 4, which would otherwise replace the
            // changes made since the last save.
            t2m_save_choices();
            release_picture();
            // The menu's ordinary way out: with the menu switched off it returns here, the choices
            // saved and the picture given back.
            if (t2_rd_i32(T2_MENU_ON_ADDR) == 0) {
                cd_play(0, 0);
                return;
            }
        }
        if (step <= 4) {
            new_picture();
            t2m_load_choices();
        }
        if (step <= 5 && g_main.goto_page) {
            const int32_t code = g_main.goto_page;
            // Cleared before use, so later rounds of the loop do not open this page again.
            g_main.goto_page = 0;
            open_first_page(code);
        }
        if (step <= 6 && t2_rd_i32(T2_PAGE_NEXT_ADDR) == T2PAGE_ATTRACT) t2m_blank_loading_picture();
        t2m_run_pages();
        // The pages have ended; the start word says why. With nothing to start, the loop goes
        // round from the music on.
        const int32_t start = t2_rd_i32(T2_START_WORD_ADDR);
        if (start == T2START_NONE) {
            t2m_release_by_codes(T2_RESLIST_LOADING_ADDR, 0);
            step = 2;
        } else if (start == T2START_RACE) {
            // A race that is handed over does not return here. If the call does come back, the
            // menu carries on as it would after a race.
            t2m_start_chosen_race();
            t2m_after_race();
            step = 1;
        } else {
            t2m_start_chosen_replay();
            // The same place that T2M_ENTRY_REPLAY leads to, so a replay that could not be read
            // ends where a finished one does.
            next_page(T2PAGE_RECORDS);
            t2_wr_i32(T2_GAME_TYPE_ADDR, 0);
            step = 1;
        }
    }
}

void t2m_run_menu3d() {
    env_set("GV_T2MENU3D", "1");
    const int hscale = g_geom.scale < 1 ? 1 : g_geom.scale;
    // Both factors are kept at 1 or more, so the whole-number division below never divides by 0. A
    // scale of 2 with a divisor of 2 gives focal lengths of 256 across and 128 down.
    const int vscale = g_geom.vertical_divisor < 1 ? 1 : g_geom.vertical_divisor;
    r_set_focal(128.0f * (float)hscale, 128.0f * (float)(hscale / vscale));
    if (!r_alloc_frame_buffers()) return;
    SDL_Renderer *renderer = nullptr;
    if (!vid_open_window(&renderer) || !renderer) return;
    vid_set_title("Gravlin");
    vid_frame_texture(g_geom.width, g_geom.height);
    t2m_draw_begin();
    t2m_room_begin();
    if (int cull = 0; env_parse_int(env_get("GV_CULL"), &cull)) r_set_cull(cull);
    const size_t pixels = (size_t)g_geom.width * (size_t)g_geom.height;
    // Starts from an opaque black frame, bounded by the buffers' size as well as by the picture's.
    for (size_t i = 0; i < pixels && i < (size_t)FRAME_MAX_PIXELS; i++) {
        g_fb.colour[i] = 0xFF000000u;
        g_fb.palette_index[i] = 0;
    }
    t2m_menu_main();
    const int r = t2m_take_resolution_request();
    // Without a request the menu simply ends; the rest is the change of resolution, which needs a
    // new start.
    if (r == 0) return;
    cfg_set_resolution(r == 2 ? 1 : 0);
    cfg_save();
    // The file above keeps the choice for later runs, while these variables carry it into the
    // restart and have it open on the settings page again.
    env_set("GV_RES", r == 2 ? "high" : "low");
    env_set("GV_T2MGOTO", "options");
    t2m_keys_after_restart();
    app_restart(1, nullptr, nullptr);
}
