// The first game's menu: its files, pages, keys, fades, scripted keys and
// pictures, and the way out to a race, the intro or the end.
#include "frontend/menu.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/device.h"
#include "audio/song_table.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "frontend/champ.h"
#include "frontend/cheats.h"
#include "frontend/menu3d.h"
#include "platform/app.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "race/car.h"
#include "race/records.h"
#include "render/draw2d.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/text.h"
#include "world/font.h"
#include "world/material.h"
#include "world/mesh.h"
#include "world/picture.h"
#include "world/scene.h"
#include "world/text.h"
#include "world/file_bytes.h"

namespace {

constexpr int kCars = 16;
constexpr int kTracks = 12;
constexpr int kNameSize = 24;
// Exactly 16 cars of 6 lines each; the 12 tracks, at 4 lines each, need only 48.
constexpr int kFileLinesMost = 96;
constexpr int kCursorPages = 16;  // pages -2..13 keep a cursor; others share the last
constexpr float kIdleSeconds = 30.0f;
constexpr int64_t kScriptKeyMs = 1200;  // GV_MENU_KEYS: the least time between two letters
// Left and Right turn the wheel, or move along a row, only once the camera
// has come this near the end of its last move.
constexpr float kWheelTurnBlend = 0.1f;
constexpr float kRowMoveBlend = 0.8f;

// The screen is what is set up and drawn, while the page is what the keys have asked for.
// needed_screen maps the second to the first, and screen_change fades whenever the two differ.
enum MenuScreen { SCREEN_NONE, SCREEN_LETTERS, SCREEN_CAR_ROW, SCREEN_TRACK_ROW, SCREEN_WHEEL, SCREEN_CHAMP, SCREEN_RECORDS };

// The four backgrounds: letter screen, initials, track row, car row.
// Every text and printf format the menu hands the text drawers, and the
// lines it writes into its texts after MENU.TXT's (drawn as its letters,
// and with the fonts where a page shows them); the faces' test walks the
// table (menu_drawn_texts).
enum MenuText {
    MT_LOW_RESOLUTION,  // texts 60, 61, 65, 66, 67
    MT_HIGH_RESOLUTION,
    MT_ULTRA_DETAIL,
    MT_FIRST_GAME,
    MT_SEQUEL,
    MT_NUMBER,    // the car's rating
    MT_INITIALS,  // the initials at a fixed pitch
    MT_CURSOR,    // under the initial being chosen
    MT_COUNT
};
// The order must follow MenuText, since the texts are picked by its values. A character after \x01
// must not be a hex digit, or the compiler would read it as part of the escape.
constexpr const char *k_texts[] = {
    "LOW RESOLUTION", "HIGH RESOLUTION", "ULTRA DETAIL", "TARVOK", "TARVOK 2", "%d", "\x01%.3s", "\x01-",
};
// This catches a missing or an extra text, but not two that have changed places.
static_assert(sizeof k_texts / sizeof *k_texts == MT_COUNT, "a text for every name");

enum MenuPicture { PIC_LETTERS = 0, PIC_INITIALS = 1, PIC_TRACKS = 2, PIC_CARS = 3, PICTURES = 4 };
const char *const k_picture_names[PICTURES] = {"build/dec/GRAF/MENU1L.PCX", "build/dec/GRAF/MENU2L.PCX",
                                               "build/dec/GRAF/MENU3L.PCX", "build/dec/GRAF/MENU4L.PCX"};

struct CarMenuEntry {
    char name[kNameSize];
    int32_t value[4];  // transmission text choice, number, two sprite offsets
};

// All that the menu keeps between frames. Each field has its starting value here, because
// menu_reset_run starts over by assigning a fresh MenuRun; a new field needs one too.
struct MenuRun {
    MenuTexts texts{};
    CarMenuEntry cars[kCars]{};
    int32_t car_count = 0;
    CarSpec specs[kCars]{};
    char track_names[kTracks][kNameSize]{};

    uint8_t *picture[PICTURES]{};
    uint32_t palette[PICTURES][256]{};
    int32_t picture_loaded[PICTURES]{};
    Mesh letter_mesh{};
    int32_t letter_loaded = 0;
    Mesh car_models[7]{};
    int32_t car_model_loaded[7]{};
    Mesh map_models[6]{};
    int32_t map_loaded[6]{};
    MenuRowModels rows{};

    int32_t page = 0;
    int32_t screen = SCREEN_NONE;
    // Set by screen_change when a screen starts to go, cleared by set_up_screen when the next one
    // stands.
    int32_t fading_out = 0;
    // The result to leave with once the fade-out has ended, or -1 for none. leave_now below holds
    // a result too, but menu_run acts on it without a fade.
    int32_t exit_pending = -1;
    int32_t leave_now = -1;
    float fade = 0;
    float fade_in_speed = 0.6f;
    int32_t choice = 0;
    int32_t track_index = 0, car_index = 0;
    int32_t mode = MENU_MODE_ARCADE;
    int32_t ghost = 0;
    // Where wheel_key goes once the initials are confirmed; to_initials fills both.
    int32_t after_initials_page = -1, after_initials_choice = 0;
    int32_t cheat_bits = 0;
    int32_t difficulty_3_allowed = 0;
    int32_t cursor[kCursorPages]{};
    int32_t initial_slot = 0;
    int32_t wheel_letter = 0;
    int32_t records_track = 0, records_row = 0;
    MenuCheatInput cheat{};
    int32_t frame_count = 0;
    float idle_time = 0;
    int32_t disabled_notice = 0;
    int32_t music_on = 0;
    char shot_file[256] = {};
    MenuOptions options{};

    int32_t unlock_switch = 0;
    int32_t highest_track = 2, highest_car = 0, highest_difficulty = 2;
    int32_t replay_chosen = 0;
    MenuReplayChoice replay{};

    // Scripted keys.
    char keys[256] = {};
    int32_t key_script = 0;
    int32_t key_pos = 0;
    int64_t last_key_ms = 0;
    int32_t script_pictures = 0;
    int32_t row_pictures = 0;

    uint32_t *frame_copy = nullptr;  // the frame before the fade
    int64_t last_frame_ms = -1;
    int64_t (*clock)() = nullptr;  // a test's millisecond clock; null: the steady clock
};

MenuRun g_menu;

int64_t now_ms() {
    if (g_menu.clock) return g_menu.clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int font_height(int set) {
    // A font set that is not loaded counts as 0 high, so callers can lay out their lines without
    // checking first.
    return set >= 0 && set < g_font.sets_loaded ? g_font.sets[set].height_unscaled : 0;
}

// Page -2 uses slot 0, page 0 slot 2 and page 13 slot 15.
int cursor_slot(int page) { return clamp_to(page + 2, 0, kCursorPages - 1); }

// Returns a reference, so a caller that assigns to it moves the page's stored cursor.
int &cursor_of(int page) { return g_menu.cursor[cursor_slot(page)]; }

// --- Files ---

void read_texts() {
    MenuRun &m = g_menu;
    int n = txt_load_lines("build/dec/LOCAL/MENU.TXT", m.texts, MENU_FILE_LINES);
    if (n < MENU_FILE_LINES)
        std::fprintf(stderr, "note: build/dec/LOCAL/MENU.TXT has %d of its %d lines\n", n, MENU_FILE_LINES);
    std::snprintf(m.texts[60], TXT_SLOT_SIZE, "%s", k_texts[MT_LOW_RESOLUTION]);
    std::snprintf(m.texts[61], TXT_SLOT_SIZE, "%s", k_texts[MT_HIGH_RESOLUTION]);
    std::memcpy(m.texts[62], m.texts[5], TXT_SLOT_SIZE);
    std::memcpy(m.texts[63], m.texts[6], TXT_SLOT_SIZE);
    std::memcpy(m.texts[64], m.texts[7], TXT_SLOT_SIZE);
    std::snprintf(m.texts[65], TXT_SLOT_SIZE, "%s", k_texts[MT_ULTRA_DETAIL]);
    std::snprintf(m.texts[66], TXT_SLOT_SIZE, "%s", k_texts[MT_FIRST_GAME]);
    std::snprintf(m.texts[67], TXT_SLOT_SIZE, "%s", k_texts[MT_SEQUEL]);
}

void read_cars_and_tracks() {
    MenuRun &m = g_menu;
    // Static keeps this large buffer off the stack. It also keeps its contents between uses, so it
    // is cleared before each file is read.
    static char lines[kFileLinesMost][TXT_SLOT_SIZE];
    std::memset(lines, 0, sizeof lines);
    int n = txt_load_lines("build/dec/LOCAL/CARDAT.TXT", lines, kFileLinesMost);
    m.car_count = 0;
    for (int k = 0; k < kCars && 6 * k + 4 < n; k++) {
        CarMenuEntry &c = m.cars[k];
        std::snprintf(c.name, sizeof c.name, "%.23s", lines[6 * k]);
        for (int v = 0; v < 4; v++) c.value[v] = std::atoi(lines[6 * k + 1 + v]);
        m.car_count = k + 1;
    }
    if (m.car_count == 0) std::fprintf(stderr, "note: build/dec/LOCAL/CARDAT.TXT names no car\n");
    std::memset(lines, 0, sizeof lines);
    n = txt_load_lines("build/dec/LOCAL/TRACKDAT.TXT", lines, kFileLinesMost);
    // Rounds up, so a last name counts even without the three lines that follow it: 45 lines give
    // (45 + 3) / 4 = 12 names.
    const int names = (n + 3) / 4 < kTracks ? (n + 3) / 4 : kTracks;
    for (int k = 0; k < names; k++) std::snprintf(m.track_names[k], kNameSize, "%.23s", lines[4 * k]);
    if (names < kTracks)
        std::fprintf(stderr, "note: build/dec/LOCAL/TRACKDAT.TXT names %d of the %d tracks\n", names, kTracks);
    int rows = car_read_cars_dtr(m.specs, kCars, "build/dec/GEN/CARS.DTR");
    if (rows < 0) rows = 0;
    // A car needs both its menu entry and its row in CARS.DTR. Cutting the count to the shorter
    // table lets one index below car_count serve both.
    if (m.car_count > rows) m.car_count = rows;
}

// The menu model of a car: the number from the fifth character of its
// table name, modulo 7 (a shorter or negative name gives model 0).
int car_model_of(const CarSpec &spec) {
    size_t len = strnlen(spec.name, sizeof spec.name);
    // For example, 12 gives model 5, and text that does not start with a number gives 0.
    int v = len > 4 ? std::atoi(spec.name + 4) % 7 : 0;
    return v < 0 ? 0 : v;
}

// Loads everything but the meshes and decides whether the menu can run. It cannot do without the
// track and initials pictures, one font set and one car. Other missing files only bring a note,
// since the drawing code has a way to go on without them.
bool load_files() {
    MenuRun &m = g_menu;
    read_cars_and_tracks();
    read_texts();
    font_set_file_names("build/dec/GRAF/MENUL.FNT", "build/dec/GRAF/MENUL.SPR");
    font_load_assets();
    mat_clear_table();
    if (!mat_load_library("build/dec/MENU/MENU.MLB", 0)) std::fprintf(stderr, "note: no build/dec/MENU/MENU.MLB\n");
    const size_t size = (size_t)320 * 200 * g_geom.scale * g_geom.scale;
    for (int i = 0; i < PICTURES; i++) {
        // A buffer that is already there is used again, so loading twice does not allocate twice.
        if (!m.picture[i]) m.picture[i] = (uint8_t *)mem_alloc(size);
        // The null test comes first, so a failed allocation counts as a picture that is not loaded
        // and nothing is read into it.
        m.picture_loaded[i] = m.picture[i] && pic_load_pcx_indexed(k_picture_names[i], m.picture[i], m.palette[i]);
    }
    if (!m.picture_loaded[PIC_TRACKS] || !m.picture_loaded[PIC_INITIALS] || g_font.sets_loaded == 0 ||
        m.car_count == 0) {
        std::fprintf(stderr, "menu: its files are missing under build/dec (GRAF, MENU, LOCAL)\n");
        return false;
    }
    for (int i : {PIC_LETTERS, PIC_CARS})
        if (!m.picture_loaded[i]) std::fprintf(stderr, "note: no picture at %s\n", pic_hires_name(k_picture_names[i]));
    return true;
}

void load_models() {
    MenuRun &m = g_menu;
    // mesh_load_3dx returns 0 for success, hence the comparison here and below.
    m.letter_loaded = mesh_load_3dx(&m.letter_mesh, "build/dec/MENU/ALETTER.3DX") == 0;
    if (!m.letter_loaded && world_first_saying("build/dec/MENU/ALETTER.3DX"))
        std::fprintf(stderr, "note: no build/dec/MENU/ALETTER.3DX, the menu has no letters\n");
    char name[64];
    for (int i = 0; i < 7; i++) {
        std::snprintf(name, sizeof name, "build/dec/MENU/AAUTO%02d.3DX", i);
        m.car_model_loaded[i] = mesh_load_3dx(&m.car_models[i], name) == 0;
    }
    for (int i = 0; i < 6; i++) {
        std::snprintf(name, sizeof name, "build/dec/MENU/AMAP%d.3DX", i + 1);
        m.map_loaded[i] = mesh_load_3dx(&m.map_models[i], name) == 0;
        // The row tables point into g_menu's own mesh arrays, so they hold only while those meshes
        // stay in place. Null marks a model that did not load.
        m.rows.map_mesh[i] = m.map_loaded[i] ? &m.map_models[i] : nullptr;
    }
    m.rows.car_count = m.car_count;
    for (int k = 0; k < m.car_count; k++) {
        int model = car_model_of(m.specs[k]);
        // Up to 16 cars share 7 models, so several entries may point at the same mesh.
        m.rows.car_mesh[k] = m.car_model_loaded[model] ? &m.car_models[model] : nullptr;
        m.rows.car_word[k] = m.specs[k].variant | 0x6000;
    }
}

// --- Pages ---

int page_items(int page, MenuItem *items) {
    // Fills the caller's array with the page's lit lines and returns how many there are. Callers
    // give room for 12, and the longest page uses 7. Items with a value point straight into
    // g_menu.options, so a key that changes one changes the option itself.
    MenuRun &m = g_menu;
    MenuOptions &o = m.options;
    int n = 0;
    // The last argument is the highest value allowed, not the number of values: 3 means 0 to 3. An
    // item without a value pointer leads somewhere instead.
    auto add = [&](int line, int enabled, int32_t *value = nullptr, int max = 0) {
        items[n++] = MenuItem{line, enabled, value, max};
    };
    switch (page) {
    case 0:
        add(0, 1), add(1, 1), add(2, 1), add(3, 0), add(4, 1);
        break;
    case 1:
        // The limit of the difficulty item comes from unlock_limits, which menu_run calls in each
        // frame before it builds the items.
        add(62, 1, &o.detail, 3), add(60, 1, &o.resolution, 1), add(8, 1, &o.difficulty, m.highest_difficulty);
        add(13, 1, &o.laps, 3), add(17, 1, &o.speech, 1), add(19, 1, &o.music, 1), add(21, 1);
        break;
    case 2:
        add(28, 1), add(29, 1), add(30, 1);
        break;
    case 7:
        for (int i = 0; i < 6; i++) add(31 + i, 1);
        break;
    case 9:
        add(66, 1), add(67, 1);
        break;
    case 6:
    case 8:
    case -1:
    case -2:
        break;
    // Pages 3 and 5 show the same two lines, so choose_item has to go by the page to know what
    // they mean.
    default:  // 3, 4, 5 and 10 and above: the two items of page 3
        add(24, 1), add(25, 1);
        break;
    }
    return n;
}

int needed_screen() {
    const MenuRun &m = g_menu;
    // Both rows live on page -1 and differ only in choice, so changing choice alone is enough to
    // start a fade from one row to the other.
    if (m.page == -1) return m.choice == 1 ? SCREEN_CAR_ROW : SCREEN_TRACK_ROW;
    if (m.page == -2) return SCREEN_WHEEL;
    if (m.page == 6) return SCREEN_CHAMP;
    if (m.page == 8) return SCREEN_RECORDS;
    return SCREEN_LETTERS;
}

// Works out the highest track, car and difficulty again from the records, the unlock switch and
// the cheats. menu_run calls it every frame, so a cheat typed in one frame counts from the next.
void unlock_limits() {
    MenuRun &m = g_menu;
    // A damaged records file may hold a negative level: it counts as 0.
    const int level = g_records.unlock_level < 0 ? 0 : g_records.unlock_level > 9 ? 9 : g_records.unlock_level;
    const bool all = m.unlock_switch || g_records.all_unlocked;
    // Level 0 opens indices 0 to 2, so three tracks, and level 9 reaches index 11, the last. The
    // records' all_unlocked flag plays no part here, only in the cars and the difficulty.
    m.highest_track = m.unlock_switch ? 11 : level + 2;
    // The difference is the thirteenth car. With 16 cars the highest index is 12 when all is
    // unlocked and 11 otherwise; with 12 cars or fewer both ways give the last car.
    if (all)
        m.highest_car = m.car_count <= 12 ? m.car_count - 1 : 12;
    else
        m.highest_car = (m.car_count < 12 ? m.car_count : 12) - 1;
    if (m.highest_car < 0) m.highest_car = 0;
    m.highest_difficulty = all || m.difficulty_3_allowed ? 3 : 2;
    // Keeps the option inside its item's range when the limit has dropped, for instance after
    // options from elsewhere were read back.
    if (m.options.difficulty > m.highest_difficulty) m.options.difficulty = m.highest_difficulty;
}

// Sends the player to the initials first and remembers the real goal. Confirming them in wheel_key
// goes on to that goal; Escape there returns to page 0 instead.
void to_initials(int after_page, int after_choice) {
    g_menu.after_initials_page = after_page;
    g_menu.after_initials_choice = after_choice;
    g_menu.page = -2;
}

// --- Sound ---

void sound(int effect) {
    // A run that only takes a picture never opens the sound device, so it must not play anything.
    if (g_menu.shot_file[0]) return;
    snd_play(effect);
}

// --- Leaving ---

int leave(int result, int *track, int *car) {
    // The common way out of menu_run. The track is handed back counted from 1 and the car from 0.
    // The choices go to menu_hand_over before the sound is shut down.
    MenuRun &m = g_menu;
    *track = m.track_index + 1;
    *car = m.car_index;
    MenuLeaving l;
    l.options = m.options;
    l.mode = m.mode;
    l.ghost = m.ghost;
    l.cheat_bits = m.cheat_bits;
    // A scripted run or a picture run must not overwrite the player's saved settings.
    l.save_settings = !m.key_script && !m.shot_file[0];
    // This points into g_menu rather than at a copy, so it is good only as long as the stored
    // choice is left alone.
    l.replay = m.replay_chosen ? &m.replay : nullptr;
    menu_hand_over(l, result);
    snd_shutdown();
    return result;
}

void store_options_in_settings() {
    const MenuOptions &o = g_menu.options;
    cfg_set_resolution(o.resolution);
    cfg_set_choices({o.detail, o.difficulty, o.laps, o.speech, o.music});
}

[[noreturn]] void restart_for_resolution() {
    // The options go into the settings and are saved first, since g_menu does not outlast the
    // restart. The page and the cursor travel in environment variables, which read_switches takes
    // up and removes.
    store_options_in_settings();
    cfg_save();
    env_unset("GV_RES");
    env_unset("GV_MENU_KEYS");
    // Page 1 is the page that holds the resolution item.
    env_set("GV_MENU_GOTO", "1");
    // Back on the item that changed it, so that the next Right or Left
    // changes the resolution again rather than the page's first item.
    char item[16];
    std::snprintf(item, sizeof item, "%d", cursor_of(g_menu.page));
    env_set("GV_MENU_CURSOR", item);
    env_set("GV_INTRO_DONE", "1");
    snd_shutdown();
    app_restart(1, nullptr, nullptr);
}

[[noreturn]] void choose_game(int game) {
    cfg_set_game(game);
    cfg_save();
    // Without this mark menu_run would open page 9 after the restart and ask for the game again.
    env_set("GV_GAME_CHOSEN", "1");
    env_unset("GV_INTRO_DONE");
    app_switch_game(game);
    if (g_settings.starting_high) cfg_drop_start_guard();
    snd_shutdown();
    app_restart(1, nullptr, nullptr);
}

// --- Pictures ---

void save_picture(const char *name, bool from_copy) {
    // The copy is the last drawn frame before its fade, so a picture from it has full brightness
    // even in the middle of one. If the copy was never allocated, the current frame is saved.
    const bool saved = from_copy && g_menu.frame_copy ? vid_save_ppm_of(g_menu.frame_copy, name) : vid_save_ppm(name);
    if (saved) std::printf("saved %s\n", name);
    std::fflush(stdout);
}

void save_row_picture() {
    char name[32];
    std::snprintf(name, sizeof name, "menu_%03d.ppm", g_menu.row_pictures++);
    save_picture(name, false);
}

// --- Keys ---

void cheat_key(int key) {
    MenuRun &m = g_menu;
    // menu_cheat_key gets pointers and so changes the menu's own cheat bits, difficulty and
    // permission for difficulty 3. The sound tells the player that a cheat was taken.
    MenuCheatTargets t{&m.cheat_bits, &m.options.difficulty, &m.difficulty_3_allowed};
    if (menu_cheat_key(&m.cheat, key, &t)) sound(8);
}

bool is_letter(int key) { return key >= 'a' && key <= 'z'; }
bool is_choose(int key) { return key == KEY_RETURN || key == KEY_KP_ENTER || key == KEY_SPACE; }

void choose_item(const MenuItem *items, int count) {
    MenuRun &m = g_menu;
    const int c = cursor_of(m.page);
    // Covers pages without items, where the count is 0.
    if (c < 0 || c >= count) return;
    const MenuItem &it = items[c];
    if (!it.enabled) {
        if (m.page == 0 && it.line == 3) m.disabled_notice = 1;
        return;
    }
    // Steps up and wraps from the highest value to 0: with a highest value of 3, 2 becomes 3 and 3
    // becomes 0.
    if (it.value) {
        *it.value = (*it.value + 1) % (it.max + 1);
        sound(2);
        return;
    }
    // Only items that lead somewhere get here. The ones that lead to a race set the mode first and
    // then go by way of the initials, to the track row with (-1, 0) or to the car row with (-1,
    // 1).
    switch (m.page) {
    case 0:
        if (it.line == 0) sound(3), m.mode = MENU_MODE_ARCADE, to_initials(-1, 0);
        if (it.line == 1) sound(0), m.page = 5;
        if (it.line == 2) sound(0), m.page = 2;
        if (it.line == 4) sound(0), m.page = 1;
        break;
    case 1:
        if (it.line == 21) sound(0), m.page = 7;
        break;
    case 2:
        if (it.line == 28) sound(0), m.page = 3;
        if (it.line == 29) sound(3), m.mode = MENU_MODE_CONES, to_initials(-1, 0);
        if (it.line == 30) sound(3), m.mode = MENU_MODE_SLALOM, to_initials(-1, 0);
        break;
    case 3:
        sound(3);
        m.mode = MENU_MODE_ATTACK;
        m.ghost = it.line == 25;
        to_initials(-1, 0);
        break;
    case 5:
        sound(3);
        m.mode = MENU_MODE_CHAMP;
        // A new championship goes on to the car row, where rows_key hands the chosen car over.
        // Continuing one skips that and goes to page 6.
        if (it.line == 24) {
            menu_champ_new();
            to_initials(-1, 1);
        } else {
            menu_champ_continue();
            to_initials(6, 0);
        }
        break;
    case 7:
        sound(0);
        m.records_track = it.line - 31;
        m.records_row = 0;
        m.page = 8;
        break;
    // choose_game does not return, so this case needs no break.
    case 9: {
        sound(3);
        choose_game(it.line == 67 ? 2 : 1);
    }
    default:
        sound(3);
        break;
    }
}

void letter_screen_key(int key, const MenuItem *items, int count) {
    MenuRun &m = g_menu;
    // A reference to the stored cursor: Up and Down below move it in place, and each page finds
    // its own position again later.
    int &c = cursor_of(m.page);
    const MenuItem *it = c >= 0 && c < count ? &items[c] : nullptr;
    if (key == KEY_UP || key == KEY_DOWN) {
        c = clamp_to(c + (key == KEY_UP ? -1 : 1), 0, count > 0 ? count - 1 : 0);
        sound(1);
        m.disabled_notice = 0;
    } else if (key == KEY_LEFT) {
        // Adding the highest value modulo one more than it is a step down without going below 0.
        // With a highest value of 3, 2 gives 5 % 4 = 1 and 0 gives 3. Left does nothing on an item
        // without a value.
        if (it && it->enabled && it->value) {
            *it->value = (*it->value + it->max) % (it->max + 1);
            sound(2);
        }
    } else if (key == KEY_RIGHT || is_choose(key)) {
        // Right does the same as Enter: it raises a value, or opens what the item leads to.
        choose_item(items, count);
    } else if (key == KEY_ESCAPE) {
        sound(0);
        const int p = m.page;
        // Escape goes up one level: 7 to 1, 3 to 2, and the other inner pages to 0. Page 0 goes to
        // the choice of game when both games are there; otherwise, as on page 9, it ends the menu
        // with result 0.
        if (p == 7)
            m.page = 1;
        else if (p == 9)
            m.leave_now = 0;
        else if (p > 9)
            m.page = 0;
        else if (p == 3)
            m.page = 2;
        else if (p == 0) {
            if (app_both_games())
                m.page = 9;
            else
                m.leave_now = 0;
        } else
            m.page = 0;
    } else if (is_letter(key)) {
        cheat_key(key);
    }
}

void wheel_key(int key) {
    MenuRun &m = g_menu;
    if (key == KEY_UP || key == KEY_DOWN) {
        // Only the slot moves. The wheel keeps its letter, so the first turn in the new slot goes
        // on from that letter and not from the initial already there.
        m.initial_slot = clamp_to(m.initial_slot + (key == KEY_UP ? -1 : 1), 0, 2);
        sound(5);
    } else if (key == KEY_LEFT || key == KEY_RIGHT) {
        // A turn pressed while the camera is still on its way is dropped, not kept for later.
        if (g_menu3d.cam.blend >= kWheelTurnBlend) return;
        // Adding 25 is one step back modulo 26, so Left from A (0) gives Z (25).
        m.wheel_letter = (m.wheel_letter + (key == KEY_LEFT ? 25 : 1)) % 26;
        rec_set_initial(m.initial_slot, (char)('A' + m.wheel_letter));
        menu_camera_wheel_move(m.wheel_letter);
    } else if (is_choose(key)) {
        // Turning the wheel changes the initials in memory only; confirming them here writes the
        // records.
        rec_save();
        sound(0);
        m.choice = m.after_initials_choice;
        m.page = m.after_initials_page;
    } else if (key == KEY_ESCAPE) {
        sound(0);
        m.page = 0;
    } else if (is_letter(key)) {
        cheat_key(key);
    }
}

void acknowledge_new_track() {
    // The track row flashes a message while the level reached is above the level shown. The file
    // is written only when the two differ.
    if (g_records.unlock_level != g_records.level_shown) {
        rec_show_unlock_level();
        rec_save();
    }
}

void rows_key(int key) {
    MenuRun &m = g_menu;
    const bool cars = m.choice == 1;
    // A reference lets the same code move along either row, and the assignment below changes the
    // car or the track itself.
    int &index = cars ? m.car_index : m.track_index;
    const int highest = cars ? m.highest_car : m.highest_track;
    if (key == KEY_LEFT || key == KEY_RIGHT) {
        if (g_menu3d.cam.blend >= kRowMoveBlend) return;
        const int next = clamp_to(index + (key == KEY_LEFT ? -1 : 1), 0, highest);
        // At either end of the row there is neither a sound nor a camera move.
        if (next == index) return;
        index = next;
        sound(6);
        // Cars stand 4000 apart and tracks 40000, so car 3 is at -12000 and track 3 at -120000.
        menu_camera_row_move(cars ? -4000.0f * (float)index : -40000.0f * (float)index);
    } else if (is_choose(key) || key == KEY_ESCAPE) {
        // Leaving the track row either way, forward or back, counts as having seen the new track.
        if (!cars) acknowledge_new_track();
        if (is_choose(key)) {
            sound(0);
            // From the tracks the way leads to the cars by changing choice while the page stays
            // -1. From the cars a championship goes to page 6, and any other mode leaves for the
            // race with result 1.
            if (!cars) {
                m.choice = 1;
            } else if (m.mode == MENU_MODE_CHAMP) {
                menu_champ_choose_car(m.car_index);
                m.page = 6;
            } else {
                m.leave_now = 1;
            }
        } else if (m.mode == MENU_MODE_CHAMP) {
            // A new championship came here with choice 1, so it is set back before the page
            // changes.
            m.choice = 0;
            m.page = 0;
        } else if (cars) {
            m.choice = 0;
        } else {
            to_initials(-1, 0);
        }
    } else if (key == KEY_F12) {
        save_row_picture();
    } else if (is_letter(key)) {
        cheat_key(key);
    }
}

void champ_key(int key) {
    MenuRun &m = g_menu;
    if (is_choose(key)) {
        MenuChampAction a = menu_champ_act();
        // Result 1 starts the race that the championship names, 2 goes back to page 0, and any
        // other result stays on this screen. The indices are clamped before they are used as
        // places in the menu's tables.
        if (a.result == 1) {
            m.track_index = clamp_to(a.track_index, 0, kTracks - 1);
            m.car_index = clamp_to(a.car_index, 0, m.car_count - 1);
            m.leave_now = 1;
        } else if (a.result == 2) {
            m.page = 0;
        }
    } else if (key == KEY_ESCAPE) {
        m.page = 0;
    }
}

void records_key(int key) {
    MenuRun &m = g_menu;
    if (key == KEY_UP || key == KEY_DOWN) {
        // Five rows, 0 to 4. Unlike on the other screens, Space does not confirm a row here.
        m.records_row = clamp_to(m.records_row + (key == KEY_UP ? -1 : 1), 0, 4);
        sound(4);
    } else if (key == KEY_RETURN || key == KEY_KP_ENTER) {
        MenuReplayChoice r{};
        if (menu_records_replay(m.records_track, m.records_row, m.car_count, &r)) {
            // Copied into g_menu because leave passes on a pointer to it, and the local r is gone
            // by then.
            m.replay = r;
            m.replay_chosen = 1;
            m.track_index = clamp_to(r.track_index, 0, kTracks - 1);
            m.car_index = clamp_to(r.car_index, 0, m.car_count - 1);
            m.mode = MENU_MODE_ARCADE;
            sound(3);
            m.leave_now = 1;
        }
    } else if (key == KEY_ESCAPE) {
        sound(0);
        m.page = 7;
    } else if (is_letter(key)) {
        cheat_key(key);
    }
}

void handle_key(int key) {
    MenuRun &m = g_menu;
    if (key == KEY_F11) {
        vid_toggle_fullscreen();
        return;
    }
    // Built anew for each key, since an earlier key in the same frame may have changed the page.
    MenuItem items[12];
    const int count = page_items(m.page, items);
    // The screen being shown picks the handler, not the page. During a fade-out the page may
    // already belong to the next screen.
    switch (m.screen) {
    case SCREEN_LETTERS:
        // Any key that reaches the letter screen starts the idle count again.
        m.idle_time = 0;
        if (key == KEY_F12)
            save_picture("menu_page.ppm", false);
        else
            letter_screen_key(key, items, count);
        break;
    case SCREEN_WHEEL:
        if (key == KEY_F12)
            save_picture("menu_page.ppm", false);
        else
            wheel_key(key);
        break;
    case SCREEN_CAR_ROW:
    case SCREEN_TRACK_ROW:
        rows_key(key);
        break;
    case SCREEN_CHAMP:
        if (key == KEY_F12)
            save_picture("menu_page.ppm", false);
        else
            champ_key(key);
        break;
    case SCREEN_RECORDS:
        if (key == KEY_F12)
            save_picture("menu_page.ppm", false);
        else
            records_key(key);
        break;
    default:
        break;
    }
}

// Where the keys act: the page, the row of the rows page, and whether the
// menu is leaving.
struct PagePlace {
    int page, choice, leaving;
    // The default comparison covers all three fields, so a change in any one counts as another
    // place. menu_run compares the places before and after each key.
    bool operator==(const PagePlace &) const = default;
};
PagePlace page_place() {
    const MenuRun &m = g_menu;
    return {m.page, m.choice, m.leave_now != -1 || m.exit_pending != -1};
}

// Whether the screen can take the scripted letter c now: one is set up, it
// is the screen the page needs and is not fading out, its letters are laid
// out, and for Left and Right its camera has come far enough to take them.
// A key played otherwise would go to the screen being left or be dropped.
bool screen_takes(char c) {
    const MenuRun &m = g_menu;
    if (m.screen == SCREEN_NONE || m.fading_out || m.screen != needed_screen()) return false;
    if (m.screen == SCREEN_LETTERS && g_menu3d.relayout_pending) return false;
    if (c == 'L' || c == 'R') {
        if (m.screen == SCREEN_WHEEL) return g_menu3d.cam.blend < kWheelTurnBlend;
        if (m.screen == SCREEN_CAR_ROW || m.screen == SCREEN_TRACK_ROW) return g_menu3d.cam.blend < kRowMoveBlend;
    }
    return true;
}

// One letter of GV_MENU_KEYS once more than 1.2 seconds have passed since
// the last one, in the first frame after that whose screen can take it.
void script_step() {
    MenuRun &m = g_menu;
    if (!m.key_script || m.exit_pending != -1) return;
    if (!m.keys[m.key_pos]) {  // an empty script: leave at once
        m.exit_pending = 0;
        return;
    }
    const int64_t now = now_ms();
    // The gap must be longer than 1200 ms: at exactly 1200 the letter still waits.
    if (now - m.last_key_ms <= kScriptKeyMs) return;
    const char c = m.keys[m.key_pos];
    if (!screen_takes(c)) return;
    // The time is taken only when a letter is really played, so waiting for a screen does not use
    // the letter up.
    m.last_key_ms = now;
    if (c) {
        m.key_pos++;
        switch (c) {
        case 'D': handle_key(KEY_DOWN); break;
        case 'E': handle_key(KEY_RETURN); break;
        case 'L': handle_key(KEY_LEFT); break;
        case 'R': handle_key(KEY_RIGHT); break;
        case 'U': handle_key(KEY_UP); break;
        case 'X': handle_key(KEY_ESCAPE); break;
        case 'S': {
            char name[32];
            std::snprintf(name, sizeof name, "menu_script_%d.ppm", m.script_pictures++);
            save_picture(name, true);
            break;
        }
        // Any other character goes in as its own key code, which lets a script type cheats in
        // small letters. The cast keeps characters above 127 from turning negative.
        default: handle_key((unsigned char)c); break;
        }
    }
    // After the last letter the menu fades out and ends with result 0. If that letter chose a
    // race, menu_run sees leave_now first and leaves with its result.
    if (!m.keys[m.key_pos]) m.exit_pending = 0;
}

// --- Drawing ---

void clear_frame() {
    const FrameExtent e = r_frame_extent();
    for (size_t i = 0, n = (size_t)e.width * e.height; i < n; i++) g_fb.colour[i] = 0xFF000000u;
    r_blit_screen_picture(nullptr, 1);
}

void background(int which) {
    MenuRun &m = g_menu;
    // A missing picture gives a black frame, so the last frame does not show through behind the
    // new one.
    if (m.picture_loaded[which]) {
        trk_set_palette(m.palette[which]);
        r_blit_screen_picture(m.picture[which], 1);
    } else {
        clear_frame();
    }
    // Done for both cases above, with the centre at half the height: 100 for a picture 200 high.
    geom_set_view(g_geom.height, (float)g_geom.height / 2.0f);
}

int sprite_width(int n) { return n < g_font.sprites_loaded ? g_font.sprites[n].width : 0; }

void draw_arrows(int index, int highest) {
    const int s = g_geom.scale;
    // An arrow shows only where Left or Right could still move, and only if its sprite was loaded.
    if (index > 0 && g_font.sprites_loaded > 0) font_draw_sprite(8 * s, 100 * s, 0);
    if (index < highest && g_font.sprites_loaded > 1) font_draw_sprite(238 * s, 100 * s, 1);
}

void draw_car_texts() {
    MenuRun &m = g_menu;
    const CarMenuEntry &car = m.cars[clamp_to(m.car_index, 0, kCars - 1)];
    font_center_text(2, m.texts[44], 3, 0);
    font_center_text(3 * font_height(0), car.name, 0, 0);
    font_center_text(200 - 5 * font_height(0), m.texts[car.value[0] == 0 ? 37 : 38], 0, 0);
    char as[TXT_SLOT_SIZE] = {};
    size_t longest = 0;
    // The three labels share one column, as wide as the longest of them would be if written all in
    // A. A longest label of 12 letters is measured as twelve A's, and the values start to the
    // right of that.
    for (int l = 39; l <= 41; l++) longest = std::max(longest, std::strlen(m.texts[l]));
    std::memset(as, 'A', longest);
    const int w = font_draw_text(0, 0, as, 1, 2, 0);
    const int h = font_height(1);
    const int x = (256 - w) / 2, y = 210 - 5 * h;
    const int s = g_geom.scale;
    char number[16];
    std::snprintf(number, sizeof number, k_texts[MT_NUMBER], car.value[1]);
    font_draw_text(x, y, m.texts[39], 1, 2, 1);
    font_draw_text(x + w, y, number, 1, 2, 1);
    font_draw_text(x, y + h, m.texts[40], 1, 2, 1);
    // The offsets come from CARDAT.TXT and may be anything, so both sums are checked against the
    // loaded sprites before drawing.
    const int sprite3 = car.value[2] + 4, sprite4 = car.value[3] + 9;
    // Sprites take real pixels and need the scale, while the text calls take unscaled positions.
    if (sprite3 >= 0 && sprite3 < g_font.sprites_loaded) font_draw_sprite(s * (x + w), s * (y + h + 1), sprite3);
    font_draw_text(x, y + 2 * h, m.texts[41], 1, 2, 1);
    if (sprite4 >= 0 && sprite4 < g_font.sprites_loaded) font_draw_sprite(s * (x + w), s * (y + 2 * h + 1), sprite4);
    draw_arrows(m.car_index, m.highest_car);
}

void draw_track_texts() {
    MenuRun &m = g_menu;
    font_center_text(2, m.texts[45], 3, 0);
    font_center_text(200 - 2 * font_height(2), m.track_names[clamp_to(m.track_index, 0, kTracks - 1)], 2, 0);
    // Bit 5 of the frame count changes every 32 frames, so the message is on for 32 frames and off
    // for 32 until acknowledge_new_track has dealt with it.
    if (g_records.unlock_level > g_records.level_shown && !(m.frame_count & 32))
        font_center_text(32, m.texts[53], 1, 0);
    draw_arrows(m.track_index, m.highest_track);
}

void draw_wheel_texts() {
    MenuRun &m = g_menu;
    font_center_text(2, m.texts[46], 3, 0);
    char text[16];
    // The format takes at most three characters, so the text fits the buffer easily.
    std::snprintf(text, sizeof text, k_texts[MT_INITIALS], g_records.initials);
    font_draw_text(131, 76, text, 2, 2, 1);
    // Each initial is 21 units wide, so the cursor stands at 131, 152 or 173.
    font_draw_text(131 + 21 * m.initial_slot, 88, k_texts[MT_CURSOR], 2, 2, 1);
}

// The screen's steps and its picture.
void draw_screen(float dt, int steps, const MenuItem *items, int count) {
    MenuRun &m = g_menu;
    const int selected = cursor_of(m.page);
    const int s = g_geom.scale;
    const int w14 = sprite_width(14), w15 = sprite_width(15);
    // The titles use sprites 14 and 15, so at least 16 must be loaded. set_up_screen makes the
    // same test before it enters them.
    const bool titles = g_font.sprites_loaded >= 16;
    switch (m.screen) {
    case SCREEN_LETTERS: {
        // While the letters leave, the items may already be those of the next page. Only the
        // camera moves then, so the old letters are not laid out again from the wrong list.
        if (m.fading_out) {
            menu_camera_leave_frame(dt);
        } else {
            menu_letters_prepare(m.page, items, count, selected, m.shot_file[0] != 0, m.texts);
            // The menu's loop asks for one step per frame; a picture run asks for many at once so
            // that the movement has settled before it is drawn.
            for (int i = 0; i < steps; i++) {
                menu_letters_step(dt, m.page, items, count, selected, m.texts);
                if (titles) menu_title_slide(dt, w14, w15, s);
            }
        }
        // The background comes first because it covers the whole frame and sets the view. The
        // camera and the letters follow, and flat texts go on top.
        background(PIC_LETTERS);
        const CameraPose pose = menu_camera_pose();
        r_set_camera(&pose);
        menu_draw_letters(&pose, m.letter_loaded ? &m.letter_mesh : nullptr);
        if (titles) menu_title_draw(g_font.sprites_loaded, s);
        // On for 36 of every 64 frames, until Up or Down clears the notice.
        if (m.disabled_notice && (m.frame_count % 64) <= 35) font_center_text(190, m.texts[55], 0, 0);
        break;
    }
    case SCREEN_CAR_ROW:
    case SCREEN_TRACK_ROW: {
        // The steps run before the pose is read, so the frame shows where the camera is now and
        // not where it was a frame ago.
        for (int i = 0; i < steps; i++) menu_rows_step(dt);
        const bool cars = m.screen == SCREEN_CAR_ROW;
        background(cars ? PIC_CARS : PIC_TRACKS);
        const CameraPose pose = menu_camera_pose();
        r_set_camera(&pose);
        if (cars) {
            menu_draw_car_row(&pose, m.rows, m.car_index);
            draw_car_texts();
        } else {
            menu_draw_track_row(&pose, m.rows, m.track_index);
            draw_track_texts();
        }
        break;
    }
    case SCREEN_WHEEL: {
        for (int i = 0; i < steps; i++) menu_wheel_step(dt, m.wheel_letter);
        background(PIC_INITIALS);
        const CameraPose pose = menu_camera_pose();
        r_set_camera(&pose);
        menu_draw_letters(&pose, m.letter_loaded ? &m.letter_mesh : nullptr);
        draw_wheel_texts();
        break;
    }
    case SCREEN_CHAMP:
        clear_frame();
        menu_champ_draw(m.frame_count, m.shot_file[0] != 0);
        break;
    case SCREEN_RECORDS:
        clear_frame();
        menu_records_draw(m.records_track, m.records_row, m.car_count, m.texts);
        break;
    default:
        clear_frame();
        break;
    }
}

void set_up_screen(int screen) {
    MenuRun &m = g_menu;
    m.screen = screen;
    m.fading_out = 0;
    // The speed is in parts of full brightness per second: the letters take about 1.7 seconds to
    // appear, the other screens about 0.7.
    m.fade_in_speed = screen == SCREEN_LETTERS ? 0.6f : 1.5f;
    switch (screen) {
    case SCREEN_LETTERS:
        menu_letters_enter();
        if (g_font.sprites_loaded >= 16) menu_title_enter(sprite_width(14), sprite_width(15), g_geom.scale);
        break;
    case SCREEN_CAR_ROW:
        menu_camera_car_row(m.car_index);
        break;
    case SCREEN_TRACK_ROW:
        menu_camera_track_row(m.track_index);
        break;
    case SCREEN_WHEEL:
        menu_wheel_enter(m.wheel_letter);
        break;
    default:
        break;
    }
}

// The screen change and the fades; 1 when the pending exit is due.
bool screen_change(float dt) {
    // Called once per frame before drawing. A screen that no longer fits the page fades to black,
    // the needed one is set up in the dark, and later calls raise the brightness again.
    MenuRun &m = g_menu;
    const int needed = needed_screen();
    if (m.screen != SCREEN_LETTERS) m.idle_time = 0;
    if (m.screen == SCREEN_NONE) {
        // With no screen set up yet there is nothing to fade, so the exit is due at once.
        if (m.exit_pending != -1) return true;
        set_up_screen(needed);
        m.fade = 0;
        return false;
    }
    // Once begun, a fade-out runs to its end even if the page has gone back meanwhile; the same
    // screen is then set up afresh.
    if (needed != m.screen || m.exit_pending != -1 || m.fading_out) {
        if (!m.fading_out) {
            // Marked only once per fade, so the camera's leaving move starts once and is not begun
            // again each frame.
            m.fading_out = 1;
            if (m.screen == SCREEN_LETTERS) menu_camera_leave_letters();
        }
        // From full brightness the letters are gone in half a second, the other screens in about
        // 0.7.
        m.fade -= dt * (m.screen == SCREEN_LETTERS ? 2.0f : 1.5f);
        if (m.fade <= 0.0f) {
            m.fade = 0.0f;
            // A pending exit comes before the next screen, which is then never set up.
            if (m.exit_pending != -1) return true;
            set_up_screen(needed);
        }
        return false;
    }
    m.fade = m.fade + dt * m.fade_in_speed > 1.0f ? 1.0f : m.fade + dt * m.fade_in_speed;
    return false;
}

void apply_fade() {
    const float f = g_menu.fade;
    if (f >= 1.0f) return;
    const FrameExtent e = r_frame_extent();
    // Brightness in 256ths, so each pixel needs only whole numbers. A fade of 0.5 gives k = 128,
    // and a channel of 200 becomes 200 * 128 >> 8 = 100.
    const int k = f <= 0.0f ? 0 : (int)(f * 256.0f);
    for (size_t i = 0, n = (size_t)e.width * e.height; i < n; i++) {
        const uint32_t c = g_fb.colour[i];
        const uint32_t r = ((c >> 16 & 0xFF) * (uint32_t)k) >> 8, g = ((c >> 8 & 0xFF) * (uint32_t)k) >> 8,
                       b = ((c & 0xFF) * (uint32_t)k) >> 8;
        g_fb.colour[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

// Later switches win over earlier ones: GV_MENU_PAGE over GV_MENU_GOTO, and a valid GV_MENU_SHOT
// over both unless GV_MENU_PAGE is set. The cursor is read last because its range depends on the
// final page.
void read_switches() {
    MenuRun &m = g_menu;
    if (env_get("GV_MENU_GOTO")) {
        // Pages run from -2 (initials) to 10; anything else is page 0.
        int p = env_int("GV_MENU_GOTO", 0);
        m.page = p < -2 || p > 10 ? 0 : p;
        // Removed once read, so that it steers one menu only and not the next one as well.
        env_unset("GV_MENU_GOTO");
    }
    m.options = menu_read_back_options();
    // Taken from the picture size in use, not from the options read back. menu_run restarts
    // whenever the two differ, so a stale option would set off a restart in the first frame.
    m.options.resolution = g_geom.width == 640 ? 1 : 0;
    if (env_get("GV_MENU_PAGE")) m.page = clamp_to(env_int("GV_MENU_PAGE", 0), -2, 9);
    if (env_get("GV_REC_TRACK")) {
        // The remainder keeps the sign in C++, so -1 stays -1 and needs the 6 added to become
        // track 5.
        int t = env_int("GV_REC_TRACK", 0) % 6;
        m.records_track = t < 0 ? t + 6 : t;
    }
    if (env_get("GV_CHAMP_STAGE")) menu_champ_test_start(env_int("GV_CHAMP_STAGE", 0));
    if (const char *shot = env_get("GV_MENU_SHOT")) {
        int choice = 0, index = 0;
        char file[256] = {};
        // All three parts must be there. For example, "1,3,out.ppm" shows the car row at index 3
        // and saves it to out.ppm; if a part is missing, the switch does nothing.
        if (std::sscanf(shot, "%d,%d,%255s", &choice, &index, file) == 3) {
            m.page = env_get("GV_MENU_PAGE") ? clamp_to(env_int("GV_MENU_PAGE", 0), -2, 9) : -1;
            m.choice = choice == 1 ? 1 : 0;
            // The index names a car or a track: it is kept inside their tables.
            m.car_index = clamp_to(index, 0, m.car_count - 1);
            m.track_index = clamp_to(index, 0, kTracks - 1);
            std::snprintf(m.shot_file, sizeof m.shot_file, "%s", file);
        }
    }
    if (const char *keys = env_get("GV_MENU_KEYS")) {
        m.key_script = 1;
        std::snprintf(m.keys, sizeof m.keys, "%s", keys);
    }
    if (env_get("GV_MENU_CURSOR")) {
        // The starting page's lit item, read once (the resolution's restart sets it).
        MenuItem items[12];
        const int count = page_items(m.page, items);
        cursor_of(m.page) = count > 0 ? clamp_to(env_int("GV_MENU_CURSOR", 0), 0, count - 1) : 0;
        env_unset("GV_MENU_CURSOR");
    }
}

}  // namespace

const char *menu_text_line(int n) {
    // Still answers after menu_run has returned, as the texts stay in g_menu until menu_reset_run.
    // The loading screen takes its line from here.
    return n >= 0 && n < MENU_TEXT_SLOTS ? g_menu.texts[n] : nullptr;
}

int menu_run(int *track, int *car) {
    MenuRun &m = g_menu;
    *track = 1;
    *car = 0;
    // Result 0 ends the menu; the track and the car already hold usable defaults by then.
    if (!load_files()) return 0;

    // The vertical focal length is divided to match the picture's rows, and a divisor below 1
    // counts as 1. Scale 2 with a divisor of 2 gives 256 across and 128 down.
    r_set_focal(128.0f * (float)g_geom.scale,
                128.0f * (float)g_geom.scale / (float)(g_geom.vertical_divisor < 1 ? 1 : g_geom.vertical_divisor));
    if (!r_alloc_frame_buffers()) {
        if (g_geom.scale == 2) cfg_fallback_low("no memory for the bigger picture");
        std::fprintf(stderr, "menu: no memory for its picture\n");
        return 0;
    }
    // The menu runs without this copy too: both places that use it check for null.
    m.frame_copy = (uint32_t *)mem_alloc((size_t)FRAME_MAX_PIXELS * sizeof(uint32_t));
    scene_use(nullptr);
    load_models();

    // The first page is settled in steps, the later ones winning: page 0, then the choice of game,
    // then a championship under way, and last the switches in read_switches.
    m.page = 0;
    if (app_both_games() && !env_get("GV_GAME_CHOSEN")) {
        m.page = 9;
        cursor_of(9) = g_settings.game == 2 ? 1 : 0;
    }
    menu_champ_read_texts();
    menu_read_back_replay();
    if (menu_read_back_champ()) {
        m.page = 6;
        m.mode = MENU_MODE_CHAMP;
    }
    rec_load();
    m.unlock_switch = env_get("GV_UNLOCK") != nullptr;
    // The wheel starts at the first saved initial, or at A when that is not a capital letter.
    if (g_records.initials[0] >= 'A' && g_records.initials[0] <= 'Z') m.wheel_letter = g_records.initials[0] - 'A';
    read_switches();

    const bool shot = m.shot_file[0] != 0;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    // A picture run needs neither a window nor sound, so it opens neither.
    if (!shot) {
        if (!vid_open_window(&renderer)) {
            if (g_geom.scale == 2) cfg_fallback_low("the window for it could not be made");
            return 0;
        }
        // The window outlives the race run before, whose title tells its speed and lap.
        vid_set_title("Gravlin");
        texture = vid_frame_texture(g_geom.width, g_geom.height);
        if (!texture && g_geom.scale == 2) cfg_fallback_low("the window for it could not be made");
        snd_init("build/dec/SOUND", "build/dec/GEN/MENU.DTR");
        // 24576 stands for full volume. The second value multiplies two settings: half of each
        // gives a quarter.
        snd_set_volumes((float)g_settings.volume_fx / 24576.0f,
                        ((float)g_settings.volume_cd / 24576.0f) * ((float)g_settings.volume_mu / 24576.0f));
    }
    m.cheat_bits = env_switch_int("GV_CHEAT", 0);
    // Counting starts here, so the first scripted letter waits its full time as well.
    m.last_key_ms = now_ms();

    if (shot) {
        // One picture at full brightness after the fixed steps, then leave.
        unlock_limits();
        set_up_screen(needed_screen());
        m.fade = 1.0f;
        MenuItem items[12];
        const int count = page_items(m.page, items);
        // 100 steps of 0.04 seconds move the screen on by four seconds unless GV_MENU_STEPS says
        // otherwise.
        draw_screen(0.04f, env_int("GV_MENU_STEPS", 100), items, count);
        vid_save_ppm(m.shot_file);
        return leave(0, track, car);
    }

    bool first_present = true;
    for (;;) {
        // music_on starts at 0, so this also starts the music in the first pass when the option is
        // on. After that only a change of the option gets here.
        if (m.options.music != m.music_on) {
            mus_play("build/dec/MUSIC", m.options.music ? dtr_cd_tracks(1) : 0);
            m.music_on = m.options.music;
        }
        m.frame_count++;
        unlock_limits();
        script_step();
        // Catches what a scripted key decided; the same test at the end of the loop does so for
        // real keys.
        if (m.leave_now != -1) return leave(m.leave_now, track, car);
        if (m.options.resolution != (g_geom.width == 640 ? 1 : 0)) restart_for_resolution();

        int64_t now = now_ms();
        // Frames closer than 5 ms (a display without vsync) wait for it.
        if (m.last_frame_ms >= 0 && now - m.last_frame_ms < 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5 - (now - m.last_frame_ms)));
            now = now_ms();
        }
        // The first frame has no frame before it and counts as 0.02 seconds. The limits below then
        // keep a stall from making the camera jump: after two seconds the menu moves on by only
        // 0.1.
        float dt = m.last_frame_ms < 0 ? 0.02f : (float)(now - m.last_frame_ms) / 1000.0f;
        m.last_frame_ms = now;
        dt = dt < 0.005f ? 0.005f : dt > 0.1f ? 0.1f : dt;

        if (screen_change(dt)) return leave(m.exit_pending, track, car);
        MenuItem items[12];
        const int count = page_items(m.page, items);
        draw_screen(dt, 1, items, count);
        if (m.screen == SCREEN_LETTERS && !m.fading_out) {
            m.idle_time += dt;
            // An idle letter screen leaves with result 2, after its fade. A scripted run never
            // does, since the waits between its letters would count as idle time.
            if (m.idle_time > kIdleSeconds && !env_get("GV_NOINTRO") && !m.key_script) {
                m.idle_time = 0;
                m.exit_pending = 2;
            }
        }
        const FrameExtent e = r_frame_extent();
        // Must come before apply_fade, which darkens the frame in place.
        if (m.frame_copy) std::memcpy(m.frame_copy, g_fb.colour, (size_t)e.width * e.height * sizeof(uint32_t));
        apply_fade();
        vid_present(renderer, texture);
        if (first_present) {
            first_present = false;
            // The guard goes only after a frame has been presented, so it stays in place if the
            // start at the higher resolution gets no further than here.
            if (g_settings.starting_high) cfg_drop_start_guard();
        }

        InpKeyEvent ev;
        while (inp_poll_key_event(&ev)) {
            if (ev.type == INP_EVENT_QUIT) m.leave_now = 0;
            if (ev.type != INP_EVENT_KEY_DOWN) continue;
            const PagePlace before = page_place();
            handle_key(ev.key);
            // A key that changed the page acts on it alone: the presses
            // behind it were made on the page it left.
            if (!(page_place() == before)) inp_page_changed();
        }
        if (m.leave_now != -1) return leave(m.leave_now, track, car);
    }
}

// Null brings the steady clock back. menu_reset_run clears this too, so a test sets its clock
// after the reset.
void menu_use_clock(int64_t (*now_ms)()) { g_menu.clock = now_ms; }

const char *const *menu_drawn_texts(int *count) {
    *count = MT_COUNT;
    return k_texts;
}

// Needed before another menu_run, which does not clear leave_now or exit_pending itself and would
// leave again at once. It also clears the texts, so anything that still wants menu_text_line has
// to come first.
void menu_reset_run() { g_menu = MenuRun{}; }
