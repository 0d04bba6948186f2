// The sequel race's set-up in the memory image, step by step as the race
// needs it: image and tables, track files, race record, records, replay
// buffers, cameras, controls, cars, puffs, sparks, obstacles, animations.
#include "sequel/race/setup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/cdstream.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "sequel/race/camera.h"
#include "sequel/race/effects.h"
#include "sequel/race/geometry.h"
#include "sequel/race/path.h"
#include "sequel/race/progress.h"
#include "sequel/race/race_files.h"
#include "sequel/race/race_words.h"
#include "sequel/race/records.h"
#include "sequel/race/results.h"
#include "sequel/race/slots.h"
#include "sequel/race/t2r.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/sound.h"
#include "sequel/runtime/text.h"
#include "sequel/runtime/world_query.h"
#include "world/file_bytes.h"

namespace {

struct T2SetupState {
    T2SetupInputs inputs;
    int animation_rows = 0;
};

T2SetupState g_setup;

// The player's keys: up, down, left and right arrows, right shift, control.
constexpr int32_t kPlayerKeys[T2_CONTROL_COUNT] = {0x48, 0x50, 0x4B, 0x4D, 0x36, 0x1D};
constexpr uint32_t kTimeText = 1;  // a time text's colour byte comes first
constexpr uint8_t kColour = 1;
// The distance walk's bound over its path's control polygon (t2r_path_walk_bound).
constexpr double kWalkSlack = 8.0;
constexpr double kWalkExtraSteps = 16.0;

// Everything a step hands to a later one.
struct Setup {
    int track;    // 1-based, as in the file names
    int cars;
    int player;   // the player's entry index
    int car_params_rows = 0;
    bool from_menu = false;
    int records_kind = -1;  // 0 league, 1 single race, 2 time attack, -1 none
    int laps_index = 1;
    char name[64];  // a file name of the track's container
};

const char *track_file(Setup &s, const char *format) {
    std::snprintf(s.name, sizeof s.name, format, s.track, s.track);
    return s.name;
}

void set_mode_word(uint32_t m) { t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, m); }
void set_laps(int laps) { t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, laps); }

// A time text field: colour byte, an optional sign byte, "--:--:--".
void reset_time_text(GuestAddr field, bool sign) {
    t2_wr_u8(field, kColour);
    if (sign) t2_wr_u8(field + 1, T2R_SIGN_NONE);
    t2_guest_put_string(field + kTimeText + (sign ? 1 : 0), k_t2_time_texts[T2TT_EMPTY], 9);
}

// --- Steps 1-4: the image, the game's tables, the track's data, surfaces ---

void reset_image() {
    t2_guest_reset();
    t2_guest_patch_init();
    t2_obj_forget_rows();
    t2_world_forget_blocks();
    t2_wr_f32(T2_STEER_DIVISOR_ADDR, 0.8);
    t2_rate_tables_init();
}

void load_game_tables(Setup &s) {
    s.car_params_rows = t2_dtr_load_table(T2_DTR_CAR_PARAMS);
    t2_dtr_load_table(T2_DTR_SKILLS);
    t2_dtr_load_table(T2_DTR_CRUSCOTTI);
    t2_dtr_load_table(T2_DTR_DAMAGES);
}

bool load_track_data(Setup &s) {
    if (t2_dtr_load_table(T2_DTR_TRACK_DATA, s.track) > 0) return true;
    const char *name = track_file(s, "build/dec/MAP%d/MAP%dDAT.DTR");
    if (path_exists(name) && world_first_saying(name))
        std::fprintf(stderr, "tarvok 2: %s has no TRACK_DATA row\n", name);
    return false;
}

// The track's surface rows go to the row of their kind; a kind outside the
// table would land on the draw list and the object rows behind it.
void copy_surfaces() {
    for (int j = 0; j < T2_TRACK_SURFACE_ROWS; j++) {
        GuestAddr row = t2_at(t2_addr(T2_TRACK_DATA_ADDR, T2TRACK_SURFACES), T2_SURFACE_SIZE, j);
        int32_t kind = t2_get(row, T2SURF_KIND);
        if (kind == -1) continue;
        if (kind < 0 || kind >= T2_SURFACE_KINDS) {
            std::fprintf(stderr, "tarvok 2: the track's surface row %d is of kind %d, outside 0..%d; it is dropped\n", j,
                         (int)kind, T2_SURFACE_KINDS - 1);
            continue;
        }
        t2_guest_copy(t2_surface_row(kind), row, T2_SURFACE_SIZE);
    }
}

// --- Steps 5-6: the computer cars' paths and the bend-arrow points ---

bool load_opp_paths(Setup &s) {
    GuestAddr table = t2_block_alloc(T2_OPP_SPLINES * T2_SPLINE_SIZE);
    t2_wr_u32(T2_OPP_SPLINES_WORD, table);
    const char *name = track_file(s, "build/dec/MAP%d/MAP%dOPP.SPL");
    int paths = table ? t2r_read_paths(name, table, T2_OPP_SPLINES, true) : 0;
    for (int i = 0; i < paths; i++) t2r_path_distances(t2_spline(table, i));
    if (paths > 0) return true;
    // The race's progress counts in the first path's points.
    std::fprintf(stderr, "tarvok 2: no computer cars' path in %s\n", name);
    return false;
}

void load_bend_points(Setup &s) {
    t2_wr_u32(T2_DIR_SPLINE_WORD, 0);
    t2_wr_i32(T2_NEXT_BEND_ADDR, 0);
    t2_wr_f32(T2_ARROW_TIMER_ADDR, 0.0);
    t2_wr_u32(T2_DIR_SPLINE_WORD, t2r_read_one_path(track_file(s, "build/dec/MAP%d/MAP%dDIR.SPL"), T2_SPLINE_MAX_NODES));
}

// --- Steps 7-11: the race record ---

void record_defaults(Setup &s, int condition) {
    t2_set_bits(T2_RACE_RECORD_ADDR, T2RACE_BEST_RACE, T2_EMPTY_TIME_BITS);
    t2_set_bits(T2_RACE_RECORD_ADDR, T2RACE_BEST_LAP, T2_EMPTY_TIME_BITS);
    reset_time_text(T2_BEST_LAP_TEXT_ADDR, false);
    reset_time_text(T2_BEST_RACE_TEXT_ADDR, false);
    t2_wr_f32(T2_MESSAGE_TIMER_ADDR, 0.0);
    t2_wr_f32(T2_BEST_LAP_TIMER_ADDR, 0.0);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, s.cars);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, s.track - 1);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CONDITION, condition);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_DETAIL, 2);
    const char *mode = env_get("GV_T2MODE");
    set_mode_word(mode ? (uint32_t)std::strtoul(mode, nullptr, 0) : T2MODE_SINGLE);
    set_laps(g_setup.inputs.laps);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_LEVEL, g_setup.inputs.difficulty);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_DAMAGE, 1);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MUSIC, 1);
}

void entry_defaults(const Setup &s, const int teams[4], const int car_numbers[4]) {
    const char *automatic = env_get("GV_T2AUTO");
    for (int i = 0; i < s.cars; i++) {
        GuestAddr e = t2_car_entry(i);
        t2_set(e, T2ENTRY_TEAM, teams[i]);
        t2_set(e, T2ENTRY_CAR, car_numbers[i]);
        int32_t automatic_box = 0;
        if (i == s.player) automatic_box = automatic ? (env_int("GV_T2AUTO", 0) != 0) : 1;
        t2_set(e, T2ENTRY_AUTO, automatic_box);
        for (int k = 0; k < T2_SETUP_WORDS; k++) t2_set(e, T2ENTRY_SETUP, k, T2_SETUP_CHOICE_DEFAULTS[k]);
    }
}

// GV_T2SETUP: six words; each 0..4 but the tyre type -1..2 (they later pick
// rate-row entries and tyre columns).  All or none.
void setup_switch(const Setup &s) {
    if (!(g_setup.inputs.mode & (T2MODE_LEAGUE | T2MODE_TIME_ATTACK | T2MODE_FREE_RUN))) return;
    const char *text = env_get("GV_T2SETUP");
    int w[T2_SETUP_WORDS];
    if (!text || std::sscanf(text, "%d,%d,%d,%d,%d,%d", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5]) != T2_SETUP_WORDS)
        return;
    for (int k = 0; k < T2_SETUP_WORDS; k++) {
        int lo = k == T2SETUP_TYRE ? -1 : 0, hi = k == T2SETUP_TYRE ? 2 : 4;
        if (w[k] < lo || w[k] > hi) {
            std::fprintf(stderr, "tarvok 2: GV_T2SETUP \"%s\" is refused: each word is 0..4, the tyre type -1..2\n", text);
            return;
        }
    }
    GuestAddr e = t2_car_entry(s.player);
    for (int k = 0; k < T2_SETUP_WORDS; k++) t2_set(e, T2ENTRY_SETUP, k, w[k]);
}

// The menu's record, but for the mode, the times and the laps.  Its car
// count, track and entries must be those the race was asked for: the host
// loaded the cars and the track's files for them.
void take_menu_record(Setup &s, const int teams[4], const int car_numbers[4]) {
    const uint8_t *menu = t2r_snapshot_guest_bytes(T2_RACE_RECORD_ADDR, T2_RACE_RECORD_SIZE);
    if (!menu || !env_get("GV_FROM_MENU")) return;
    s.from_menu = true;
    static constexpr uint32_t kCopied[][2] = {{0, T2RACE_MODE.off}, {T2RACE_TRACK_FLAGS.off, T2RACE_LAPS.off},
                                              {T2RACE_LEVEL.off, T2_RACE_RECORD_SIZE}};
    for (const auto &r : kCopied) t2_guest_write(t2_race_addr(r[0]), menu + r[0], r[1] - r[0]);
    int32_t cars = t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS), track = t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK);
    if (cars != s.cars || track != s.track - 1) {
        std::fprintf(stderr, "tarvok 2: the menu's record is for %d cars on track %d; the race has %d on track %d\n",
                     (int)cars, (int)t2_add32(track, 1), s.cars, s.track);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, s.cars);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, s.track - 1);
    }
    for (int i = 0; i < s.cars; i++) {
        GuestAddr e = t2_car_entry(i);
        int32_t team = t2_get(e, T2ENTRY_TEAM), car = t2_get(e, T2ENTRY_CAR);
        if (team < 0 || team >= T2_TEAMS || car < 0 || car >= T2_CARS_PER_TEAM) {
            std::fprintf(stderr, "tarvok 2: the menu's entry %d is team %d car %d; it races as team %d car %d\n", i,
                         (int)team, (int)car, teams[i], car_numbers[i]);
            t2_set(e, T2ENTRY_TEAM, teams[i]);
            t2_set(e, T2ENTRY_CAR, car_numbers[i]);
        }
    }
    // A two-player race: the second player drives with the keys the menu
    // installed in their controls block.
    uint32_t menu_mode = 0;
    std::memcpy(&menu_mode, menu + T2RACE_MODE.off, 4);
    if (menu_mode & T2MODE_SPLIT)
        if (const uint8_t *keys = t2r_snapshot_guest_bytes(t2_controls_addr(1), T2_CONTROL_BINDINGS_SIZE))
            t2_guest_write(t2_controls_addr(1), keys, T2_CONTROL_BINDINGS_SIZE);
    if (env_get("GV_T2MLOG")) {
        GuestAddr w = t2_addr(t2_car_entry(0), T2ENTRY_SETUP);
        std::printf("race: the menu's record: %d cars, damage %d, detail %d, set-up %d %d %d %d %d %d, view %d\n",
                    (int)t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS), (int)t2_get(T2_RACE_RECORD_ADDR, T2RACE_DAMAGE),
                    (int)t2_get(T2_RACE_RECORD_ADDR, T2RACE_DETAIL), (int)t2_rd_i32(w), (int)t2_rd_i32(w + 4),
                    (int)t2_rd_i32(w + 8), (int)t2_rd_i32(w + 12), (int)t2_rd_i32(w + 16), (int)t2_rd_i32(w + 20),
                    (int)t2_get(T2_RACE_RECORD_ADDR, T2RACE_VIEW));
    }
    t2_snd_set_master(t2_get(T2_RACE_RECORD_ADDR, T2RACE_FX_VOLUME));
}

void settle_mode(const Setup &s) {
    if (!env_get("GV_T2MODE")) set_mode_word(g_setup.inputs.mode);
    if (!s.from_menu) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_FX_VOLUME, 0x7FFF);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CD_VOLUME, 0x7FFF);
    }
}

// --- Steps 12-13: music and the random seed ---

void choose_music(const Setup &s) {
    t2_dtr_load_table(T2_DTR_CD_TRACKS);
    cd_set_volume((float)((t2_get(T2_RACE_RECORD_ADDR, T2RACE_CD_VOLUME) >> 7) / 255.0));
    int track = 0;
    if (env_get("GV_CDTRACK"))
        track = env_switch_int("GV_CDTRACK", 0);
    else if (s.track >= 1 && s.track <= T2_CD_TRACKS)
        track = t2_rd_i32(t2_at(T2_CD_TRACKS_ADDR, 4, s.track - 1));
    if (s.from_menu && t2_get(T2_RACE_RECORD_ADDR, T2RACE_MUSIC) == 0)
        t2_snd_set_cd_track(0);
    else
        t2_snd_set_cd_track(env_get("GV_NOMUSIC") ? 0 : track);
    if (t2r_mode_word() & T2MODE_ATTRACT)
        cd_play(0, 0);
    else
        t2_cd_track_update();
}

void seed_random() {
    if (t2r_mode_word() & T2MODE_ATTRACT) set_laps(0);
    const char *seed = env_get("GV_T2SEED");
    double v = 0;
    if ((t2r_mode_word() & T2MODE_LEAGUE) && seed && env_switch_number("GV_T2SEED", &v))
        g_setup.inputs.random_seed = (uint32_t)v;
    t2_random_seed(g_setup.inputs.random_seed);
}

// --- Steps 14-16: the records ---

void load_records(Setup &s) {
    T2RecordsBlock *block = (T2RecordsBlock *)app_slot_get(SLOT_T2_RECORDS);
    if (!block) block = t2_records_load();
    uint32_t m = t2r_mode_word();
    s.records_kind = (m & T2MODE_TIME_ATTACK) ? 2 : (m & T2MODE_LEAGUE) ? 0 : (m & T2MODE_SINGLE) ? 1 : -1;
    if (block)
        t2_guest_write(T2_RECORDS_ADDR, block->bytes, T2_RECORDS_BLOCK_SIZE);
    else
        s.records_kind = -1;
    if (!s.from_menu) return;
    const uint8_t *menu = t2r_snapshot_guest_bytes(T2_RECORDS_ADDR, T2_RECORDS_BLOCK_SIZE);
    if (!menu) return;
    // The menu's records are those of the hand-over.  A race of it that
    // ended since (its result kept for the menu, which has not taken it
    // back yet) entered its times: the track run again, as its replay or as
    // a race again, starts from those, or they would be lost from the
    // tables, and from the file at the next race's save.
    const T2RaceResult *kept = t2r_race_result(false);
    if (kept && kept->valid == 1) menu = kept->records;
    t2_guest_write(T2_RECORDS_ADDR, menu, T2_RECORDS_BLOCK_SIZE);
    if (block) std::memcpy(block->bytes, menu, T2_RECORDS_BLOCK_SIZE);
}

void choose_laps_index(Setup &s) {
    if (t2r_mode_word() & T2MODE_TIME_ATTACK) {
        set_laps(3);
        s.laps_index = 1;
    } else {
        int32_t laps = t2_get(T2_RACE_RECORD_ADDR, T2RACE_LAPS);
        s.laps_index = 1;
        for (int i = 0; i < T2_LAPS_CHOICES; i++)
            if (laps == T2_LAPS_TABLE[i]) s.laps_index = i;
    }
    t2_wr_i32(T2_LAPS_INDEX_ADDR, s.laps_index);
}

void times_to_beat(Setup &s) {
    if (s.records_kind < 0) return;
    // The records hold seven tracks; another track's tables would lie past them.
    int laps_index = s.records_kind == 2 ? 1 : s.laps_index;
    if (!t2_records_index_ok(s.records_kind, s.track - 1, laps_index)) {
        std::fprintf(stderr, "tarvok 2: track %d has no records tables; the race keeps no records\n", s.track);
        s.records_kind = -1;
        return;
    }
    GuestAddr race = t2_records_race_table(s.records_kind, s.track - 1, laps_index);
    GuestAddr lap = t2_records_best_lap_table(s.records_kind, s.track - 1);
    double race_time = t2_get(race, T2REC_TIME, 0), lap_time = t2_get(lap, T2REC_TIME, 0);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_BEST_RACE, race_time);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_BEST_LAP, lap_time);
    t2g_format_time(T2_BEST_LAP_TEXT_ADDR + kTimeText, (float)lap_time);
    t2g_format_time(T2_BEST_RACE_TEXT_ADDR + kTimeText, (float)race_time);
}

// --- Steps 17-18: initials and the free-run laps ---

void set_initials(const Setup &s) {
    const char *name = env_get("GV_T2NAME");
    if (name && std::strlen(name) == 3) std::memcpy(g_setup.inputs.initials, name, 4);
    for (int i = 0; i < s.cars; i++) {
        GuestAddr at = t2_addr(t2_car_entry(i), T2ENTRY_INITIALS);
        if (i == s.player)
            t2_guest_write(at, g_setup.inputs.initials, 4);
        else
            t2_guest_write(at, "CPU", 4);
    }
}

void free_run_laps(const Setup &s) {
    t2_wr_i32(T2_RECORDS_DONE_ADDR, 0);
    T2FreeRunLaps *kept = t2r_free_run_laps(true);
    bool keep = kept && kept->track == s.track && (t2r_mode_word() & T2MODE_FREE_RUN);
    for (int i = 0; i < T2_SPLITS; i++) {
        if (keep)
            t2_set(T2_RACE_RECORD_ADDR, T2RACE_SPLITS, i, kept->laps[i]);
        else
            t2_set_bits(T2_RACE_RECORD_ADDR, T2RACE_SPLITS, i, T2_EMPTY_TIME_BITS);
        reset_time_text(t2_at(T2_SPLIT_TEXTS_ADDR, T2_TIME_FIELD, i), false);
        reset_time_text(t2_at(T2_SPLIT_DIFFS_ADDR, T2_TIME_FIELD, i), true);
    }
    if (keep && kept->best_lap > 0.0f) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_BEST_LAP, kept->best_lap);
        t2g_format_time(T2_BEST_LAP_TEXT_ADDR + kTimeText, kept->best_lap);
    }
    t2g_format_time(T2_SPLIT_DIFFS_ADDR + kTimeText + 1, (float)t2_get(T2_RACE_RECORD_ADDR, T2RACE_SPLITS, 0));
    t2_wr_f32(T2_LAP_TIMER_ADDR, 0.0);
    if (kept) kept->track = s.track;
}

// --- Step 19: the replay and ghost buffers ---

void clear_replay_words(bool loaded_too, T2ReplayBuffer *buffer) {
    for (GuestAddr a : {T2_RECORDING_ADDR, T2_PLAYING_ADDR, T2_REPLAY_CAPACITY_ADDR, T2_PLAY_INDEX_ADDR,
                        T2_RECORD_INDEX_ADDR, T2_PLAY_FRAMES_ADDR, T2_RECORDED_FRAMES_ADDR})
        t2_wr_i32(a, 0);
    if (loaded_too && buffer) buffer->loaded = 0;
}

void mark_replay_set_up() {
    uint32_t state = t2_rd_u32(T2_RACE_STATE_ADDR) | T2_RACE_STATE_REPLAY;
    t2_wr_u32(T2_RACE_STATE_ADDR, state);
    t2_wr_u32(T2_GHOST_RACE_STATE_ADDR, state);
}

void time_attack_buffers(const Setup &s) {
    const T2SetupInputs &in = g_setup.inputs;
    bool ghost = in.ghost_present && in.ghost_wanted != 0 && s.cars > 1;
    GuestAddr block = t2_block_alloc(T2_REPLAY_BLOCK_SIZE);
    set_laps(3);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_GHOST, in.ghost_wanted);
    int ghost_entry = 1 - s.player;
    if (in.ghost_present && s.cars > 1) {
        t2_guest_write(t2_car_entry(ghost_entry), in.ghost_entry, T2_CAR_ENTRY_SIZE);
        t2_guest_write(t2_controls_addr(ghost_entry), in.ghost_bindings, T2_CONTROL_BINDINGS_SIZE);
    }
    t2_wr_i32(T2_WATCHED_CAR_ADDR, s.player);
    t2_wr_i32(T2_GHOST_CAR_ADDR, ghost_entry);
    t2_wr_i32(T2_PLAYER_CAR_ADDR, s.player);
    t2_wr_u32(T2_PLAYBACK_BUFFER_WORD, block);
    t2_wr_u32(T2_RECORD_BUFFER_WORD, block ? block + T2_REPLAY_HALF : 0);
    t2_wr_i32(T2_GHOST_SHOWN_ADDR, ghost);
    int32_t playing = 0;
    if (!block) {
        for (GuestAddr a : {T2_REPLAY_CAPACITY_ADDR, T2_RECORDING_ADDR, T2_PLAY_FRAMES_ADDR, T2_SAVE_PENDING_ADDR})
            t2_wr_i32(a, 0);
    } else {
        t2_wr_i32(T2_REPLAY_CAPACITY_ADDR, T2_REPLAY_FRAMES);
        t2_wr_i32(T2_RECORDING_ADDR, 1);
        if (ghost) {
            // The ghost plays from the buffer's first half.
            int32_t frames = in.ghost_frame_bytes ? in.ghost_frames : 0;
            if (frames < 0 || frames > T2_REPLAY_FRAMES / 2) {
                std::fprintf(stderr, "tarvok 2: a ghost of %d frames is not played\n", (int)frames);
                frames = 0;
            }
            t2_guest_write(block, in.ghost_frame_bytes, (uint32_t)frames * T2_REPLAY_FRAME_SIZE);
            t2_wr_i32(T2_PLAY_FRAMES_ADDR, frames);
            playing = frames != 0;
        }
        t2_wr_i32(T2_SAVE_PENDING_ADDR, 1);
    }
    for (GuestAddr a : {T2_PLAY_INDEX_ADDR, T2_RECORD_INDEX_ADDR, T2_RECORDED_FRAMES_ADDR}) t2_wr_i32(a, 0);
    t2_wr_f32(T2_GHOST_STEP_ADDR, 0.0);
    t2_wr_f32(T2_GHOST_FIXED_STEP_ADDR, 0.0);
    t2_wr_f32(T2_GHOST_CLOCK_ADDR, 0.0);
    mark_replay_set_up();
    t2_wr_i32(T2_PLAYING_ADDR, playing);
}

void race_replay_buffers(const Setup &s) {
    T2ReplayBuffer *buffer = t2r_replay_buffer(true);
    if (!buffer) {
        clear_replay_words(false, nullptr);
        return;
    }
    GuestAddr block = t2_block_alloc(T2_REPLAY_BLOCK_SIZE);
    t2_wr_u32(T2_PLAYBACK_BUFFER_WORD, block);
    t2_wr_u32(T2_RECORD_BUFFER_WORD, block ? block + T2_REPLAY_HALF : 0);
    if (!block) {
        // Without the frame buffer nothing records or plays: the race state
        // does not say that the replay machinery runs.
        clear_replay_words(true, buffer);
        return;
    }
    t2_wr_i32(T2_RECORDING_ADDR, 1);
    t2_wr_i32(T2_PLAYING_ADDR, 0);
    t2_wr_i32(T2_REPLAY_CAPACITY_ADDR, T2_REPLAY_FRAMES);
    for (GuestAddr a : {T2_PLAY_INDEX_ADDR, T2_RECORD_INDEX_ADDR, T2_PLAY_FRAMES_ADDR, T2_RECORDED_FRAMES_ADDR})
        t2_wr_i32(a, 0);
    if (buffer->loaded && buffer->frames >= T2_REPLAY_MIN_FRAMES && buffer->car == s.player) {
        // The buffer holds at most its 14,000 frames, whatever its count says.
        int32_t frames = buffer->frames < T2_REPLAY_FRAMES ? buffer->frames : T2_REPLAY_FRAMES;
        t2_guest_write(block, buffer->frame_bytes, (uint32_t)frames * T2_REPLAY_FRAME_SIZE);
        t2_wr_i32(T2_PLAY_FRAMES_ADDR, frames);
        t2_wr_i32(T2_PLAYING_ADDR, 1);
        set_mode_word(t2r_mode_word() | T2MODE_PLAYBACK);
        for (GuestAddr a : {T2_PLAYER_CAR_ADDR, T2_WATCHED_CAR_ADDR, T2_GHOST_CAR_ADDR}) t2_wr_i32(a, buffer->car);
    } else {
        t2_wr_i32(T2_SAVE_PENDING_ADDR, 1);
    }
    buffer->loaded = 0;
    mark_replay_set_up();
}

void replay_buffers(const Setup &s) {
    uint32_t m = t2r_mode_word();
    if (m & T2MODE_FREE_RUN) set_laps(1);
    if (m & T2MODE_TIME_ATTACK)
        time_attack_buffers(s);
    else if (!(m & 0xFCu))
        race_replay_buffers(s);
}

// --- Steps 20-21: cameras and the player's keys ---

bool make_cameras(const Setup &s) {
    for (int c = 0; c < T2_CAMERAS; c++) {
        GuestAddr cam = t2_block_alloc(T2_CAMERA_SIZE);
        if (!cam) {
            std::fprintf(stderr, "tarvok 2: no room for the race's cameras\n");
            return false;
        }
        t2_wr_u32(t2_at(T2_MAIN_CAMERA_WORD, 4, c), cam);
    }
    GuestAddr target = t2_car_addr(s.player);
    for (GuestAddr cam : {t2_main_camera(), t2_second_camera()}) {
        t2_set(cam, T2CAM_LAST_TARGET, 0xFFFFFFFFu);
        for (T2Field<int32_t> w : {T2CAM_POINT, T2CAM_LAST_CUT_POINT, T2CAM_LAST_MODE}) t2_set(cam, w, -1);
        t2_set(cam, T2CAM_TARGET_WORD, target);
    }
    t2_set(t2_main_camera(), T2CAM_FLAGS, 9);
    t2_set(t2_second_camera(), T2CAM_FLAGS, 1);
    t2_set(t2_second_camera(), T2CAM_MODE, T2CAM_MODE_MIRROR);
    t2_wr_i32(T2_PLAYER_CAR_ADDR, s.player);
    t2_wr_i32(T2_WATCHED_CAR_ADDR, s.player);
    return true;
}

void bind_player_keys(const Setup &s) {
    GuestAddr controls = t2_controls_addr(s.player);
    for (int k = 0; k < T2_CONTROL_COUNT; k++) {
        GuestAddr b = t2_binding_addr(controls, k);
        t2_set(b, T2BIND_ENABLED, 1);
        t2_set(b, T2BIND_SOURCE, 0);
        t2_set(b, T2BIND_KIND, 1);
        t2_set(b, T2BIND_AXIS, 0);
        t2_set(b, T2BIND_DEVICE, k < 2 ? 1 : 0);
        t2_set(b, T2BIND_DIRECTION, 1);
        t2_set(b, T2BIND_CODE, kPlayerKeys[k]);
    }
}

// --- Steps 24, 22, 23: the puffs, the cars ---

// The cars' puff objects, registered before the cars are set up: the car
// set-up keeps them through its clearing of the record.
void register_puffs(const Setup &s) {
    if (t2_get(T2_RACE_RECORD_ADDR, T2RACE_DETAIL) != 2) return;
    t2_guest_put_string(T2_NAME_ASMOKE_ADDR, "asmoke", T2_OBJECT_NAME_ROOM);
    t2_guest_put_string(T2_NAME_A2SMOKE_ADDR, "a2smoke", T2_OBJECT_NAME_ROOM);
    for (int i = 0; i < s.cars; i++) {
        GuestAddr car = t2_car_addr(i);
        for (int j = 0; j < T2_PUFFS_PER_LIST; j++)
            t2_obj_register(T2_NAME_ASMOKE_ADDR, t2_addr(t2_car_puff(car, j), T2PUFF_ROW));
        for (int j = 0; j < T2_PUFFS_PER_LIST; j++)
            t2_obj_register(T2_NAME_A2SMOKE_ADDR, t2_addr(t2_car_puff(car, T2_PUFFS_PER_LIST + j), T2PUFF_ROW));
    }
}

// Every car's parameters must be there: a car without them has a top speed
// of 0, which every later division by it turns into NaN physics.
bool car_params_present(const Setup &s) {
    for (int i = 0; i < s.cars; i++) {
        GuestAddr e = t2_car_entry(i);
        int32_t team = t2_get(e, T2ENTRY_TEAM), car = t2_get(e, T2ENTRY_CAR);
        int row = team * T2_CARS_PER_TEAM + car;
        if (row >= s.car_params_rows ||
            !(t2_rd_f32(t2_car_params_row(row) + (T2CAR_TOP_SPEED.off - T2CAR_PARAMS.off)) > 0.0)) {
            std::fprintf(stderr, "tarvok 2: no car parameters for team %d car %d in build/dec/GAME/CARS.DTR\n", (int)team,
                         (int)car);
            return false;
        }
    }
    return true;
}

bool set_up_cars(const Setup &s) {
    t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.02);
    t2_wr_f32(T2_STEP_RAW_ADDR, 0.02);
    t2_wr_u32(T2_RATE_ROW_WORD, T2_RATE_ROW_50);
    for (int i = 0; i < s.cars; i++) {
        T2ScratchFrame frame(128);
        if (!frame.ok() || t2r_car_setup(t2_car_addr(i), i, frame.addr) != 0) return false;
    }
    return true;
}

void ghost_log(const Setup &s) {
    if (!env_get("GV_T2GHOSTLOG")) return;
    for (int i = 0; i < s.cars; i++) {
        GuestAddr car = t2_car_addr(i), state = t2_car_state(car);
        std::printf("ghost: set up, mode %u: car %d at %d %d, heading %.3f, controls 0x%x, slot %d\n", t2r_mode_word(), i,
                    (int)t2_get(state, T2STATE_X), (int)t2_get(state, T2STATE_Z),
                    t2_get(state, T2STATE_HEADING), t2_get(car, T2CAR_CONTROLS_WORD),
                    (int)t2_get(t2_car_entry(i), T2ENTRY_GRID));
    }
}

// --- Steps 25-27: sparks, obstacles, animations ---

void register_sparks() {
    t2_guest_put_string(T2_NAME_AZTRI_ADDR, "aztri", T2_OBJECT_NAME_ROOM);
    t2_guest_put_string(T2_NAME_AZ1TRI_ADDR, "az1tri", T2_OBJECT_NAME_ROOM);
    for (int i = 0; i < T2_SPARKS; i++) {
        GuestAddr spark = t2_spark(i);
        GuestAddr name = i < T2_SPARKS_PER_SET ? T2_NAME_AZTRI_ADDR : T2_NAME_AZ1TRI_ADDR;
        if (t2_obj_register(name, t2_addr(spark, T2OBST_OBJECT)) != 0) {
            t2_set(spark, T2SPARK_SHOWN, 0);
            t2_set(spark, T2SPARK_ACTIVE, 0);
        }
    }
}

// One obstacle on its place: on the ground, turned along the road and
// tilted with the ground.  `frame` holds the ground normal and its turn.
void place_obstacle(GuestAddr obstacle, GuestAddr point, GuestAddr frame) {
    int32_t x = t2_get(point, T2NODE_X), z = t2_get(point, T2NODE_Z);
    t2_set(obstacle, T2OBST_X, x);
    t2_set(obstacle, T2OBST_Z, z);
    t2_wr_i32(T2_QUERY_X_ADDR, x);
    t2_wr_i32(T2_QUERY_Z_ADDR, z);
    t2_hook_ground_query(0, 0);
    t2_set(obstacle, T2OBST_HEIGHT, t2_rd_i32(T2_GROUND_HEIGHT_ADDR));
    t2_hook_nearest(0);
    double b = t2_rd_f32(T2_NEAR_ROAD_HEADING_ADDR);
    t2_set(obstacle, T2OBST_HEADING, b);
    GuestAddr normal = frame, turned = frame + T2_POINT_SIZE;
    t2_guest_copy(normal, T2_GROUND_NORMAL_ADDR, T2_POINT_SIZE);
    t2g_rotate_y(turned, normal, (float)(b - T2_PI_2));
    double nx = t2_rd_i32(turned), ny = t2_rd_i32(turned + 4), nz = t2_rd_i32(turned + 8);
    t2_set(obstacle, T2OBST_PITCH, t2_heading(ny, nz) + T2_PI_2);
    t2_set(obstacle, T2OBST_ROLL, t2_heading(ny, nx) + T2_PI_2);
    t2_set(obstacle, T2OBST_MOVED, 1);
    t2_set(obstacle, T2OBST_FLYING, 0);
    t2_set(obstacle, T2OBST_HIT_BEFORE, 0);
}

void load_obstacles(Setup &s) {
    int rows = t2_dtr_load_table(T2_DTR_OSTACLES, s.track);
    t2_wr_i32(T2_OSTACLES_COUNT_ADDR, rows);
    t2_wr_u32(T2_OST_SPLINE_WORD, 0);
    t2_wr_i32(T2_OST_LOADED_ADDR, 0);
    t2_wr_i32(T2_OBSTACLE_COUNT_ADDR, 0);
    if (rows <= 0 || env_get("GV_NOPROPS")) return;
    GuestAddr places = t2r_read_one_path(track_file(s, "build/dec/MAP%d/MAP%dOST.SPL"), T2_OST_MAX_POINTS);
    if (!places) return;
    t2_wr_u32(T2_OST_SPLINE_WORD, places);
    t2_wr_i32(T2_OST_LOADED_ADDR, 1);
    T2ScratchFrame frame(2 * T2_POINT_SIZE);
    if (!frame.ok()) return;
    int32_t count = t2_get(places, T2SPLINE_COUNT);
    for (int i = 0; i < count; i++) {
        GuestAddr point = t2_spline_node(places, i);
        int32_t row = t2_get(point, T2NODE_VALUE);
        if (row < 0 || row >= rows) {
            std::fprintf(stderr, "tarvok 2: obstacle place %d names OSTACLES row %d of %d; the race has no obstacles\n", i,
                         (int)row, rows);
            return;
        }
        if (t2_obj_register(t2_ostacles_row(row), t2_addr(t2_obstacle(i), T2OBST_OBJECT)) != 0) {
            std::fprintf(stderr, "tarvok 2: the obstacles could not all be made\n");
            return;
        }
        place_obstacle(t2_obstacle(i), point, frame.addr);
    }
    t2_wr_i32(T2_OBSTACLE_COUNT_ADDR, count);
}

bool anim_path_known(const T2AnimPath *paths, int32_t n) { return n >= 0 && n < T2_ANIM_PATHS && paths[n].loaded; }

void load_animations(Setup &s) {
    g_setup.animation_rows = 0;
    if (t2_get(T2_RACE_RECORD_ADDR, T2RACE_DETAIL) != 2 || env_get("GV_NOANIMS")) {
        t2_wr_i32(T2_ANIMATIONS_ON_ADDR, 0);
        return;
    }
    t2_wr_i32(T2_ANIMATIONS_ON_ADDR, 1);
    T2AnimPath *paths = t2_anim_paths();
    for (int p = 0; p < T2_ANIM_PATHS; p++) paths[p] = T2AnimPath{};
    t2r_read_anim_paths(track_file(s, "build/dec/MAP%d/MAP%d.PTH"), paths);
    int rows = t2_dtr_load_table(T2_DTR_ANIMATIONS, s.track);
    g_setup.animation_rows = rows;
    for (int i = 0; i < rows; i++) {
        GuestAddr row = t2_animation(i);
        if (t2_get(row, T2ANIM_FLAGS) & 1) t2_set(row, T2ANIM_START, 0.0);
        int32_t n = t2_get(row, T2ANIM_PATH);
        float pos[3] = {0.0f, 0.0f, 0.0f};
        if (t2_get(row, T2ANIM_NAME, 0) == '@' && anim_path_known(paths, n)) {
            for (int c = 0; c < 3; c++) pos[c] = paths[n].channel[c].value[0];
        } else if (anim_path_known(paths, n)) {
            float dir[3];
            t2_anim_path_eval(n, 0.0f, pos, dir);
        }
        t2_set(row, T2ANIM_X, f2i(pos[0]));
        t2_set(row, T2ANIM_HEIGHT, f2i(pos[2]));
        t2_set(row, T2ANIM_Z, f2i(pos[1]));
        t2_set(row, T2ANIM_RUNNING, 0);
        t2_set(row, T2ANIM_SOUND_ON, 0);
    }
}

// --- Steps 28-29: the trackside cameras and the first camera mode ---

void first_camera(Setup &s) {
    t2r_read_camera_points(track_file(s, "build/dec/MAP%d/CAMERAS%d.MCM"), t2_main_camera());
    int mode = T2CAM_MODE_CAR;
    int32_t view = t2_get(T2_RACE_RECORD_ADDR, T2RACE_VIEW);
    if (t2r_mode_word() & (T2MODE_ATTRACT | T2MODE_PLAYBACK))
        mode = T2CAM_MODE_TRACKSIDE;
    else if (view == T2CAM_MODE_CHASE || view == T2CAM_MODE_DRIVER || view == T2CAM_MODE_COCKPIT)
        mode = view;
    t2r_camera_reset(mode);
}

// The arguments, before any of them indexes a table of four.
bool arguments_ok(int cars, const int teams[4], const int car_numbers[4], int player) {
    if (cars < 1 || cars > T2_CARS) {
        std::fprintf(stderr, "tarvok 2: a race of %d cars cannot be set up\n", cars);
        return false;
    }
    if (player < 0 || player >= cars) {
        std::fprintf(stderr, "tarvok 2: the player's car %d is not among the race's %d\n", player, cars);
        return false;
    }
    for (int i = 0; i < cars; i++) {
        if (teams[i] < 0 || teams[i] >= T2_TEAMS || car_numbers[i] < 0 || car_numbers[i] >= T2_CARS_PER_TEAM) {
            std::fprintf(stderr, "tarvok 2: entry %d, team %d car %d, cannot race\n", i, teams[i], car_numbers[i]);
            return false;
        }
    }
    return true;
}

}  // namespace

T2SetupInputs &t2r_setup_inputs() { return g_setup.inputs; }

void t2r_set_difficulty(int difficulty) { g_setup.inputs.difficulty = difficulty; }

void t2r_set_laps(int laps) { g_setup.inputs.laps = laps; }

int t2r_animation_rows() { return g_setup.animation_rows; }

int t2r_path_walk_bound(GuestAddr path) {
    const int32_t count = t2_get(path, T2SPLINE_COUNT);
    if (count < 1 || count > T2_SPLINE_MAX_NODES) return 1;
    auto span = [](GuestAddr a, GuestAddr b) {
        const double dx = (double)t2_rd_i32(b) - t2_rd_i32(a), dz = (double)t2_rd_i32(b + 4) - t2_rd_i32(a + 4);
        return std::sqrt(dx * dx + dz * dz);
    };
    // The control polygon: each point's two control positions and the way
    // on to the next point's first.  The curve is no longer than that.
    double polygon = 0.0;
    for (int32_t k = 0; k < count; k++) {
        const GuestAddr p = t2_spline_node(path, k);
        polygon += span(t2_addr(p, T2NODE_HANDLE1_X), t2_addr(p, T2NODE_HANDLE2_X));
        const int32_t next = t2_get(p, T2NODE_NEXT);
        if (next >= 0 && next < count)
            polygon += span(t2_addr(p, T2NODE_HANDLE2_X), t2_addr(t2_spline_node(path, next), T2NODE_HANDLE1_X));
    }
    // A smooth path walks round in about its polygon's length.  One whose
    // control positions sit on its points starts each half at a standstill
    // and jumps on and back (the first jump measured from the origin), so it
    // walks round in a few times that.  Eight times the polygon, and a few
    // steps for the rounding, covers both; a walk that needs more ends with
    // the note, its later points keeping the distances of the file.
    const double steps = polygon * (kWalkSlack / 100.0) + kWalkExtraSteps;
    return steps < T2_PATH_WALK_STEPS ? (int)steps : T2_PATH_WALK_STEPS;
}

int64_t t2r_path_walk_crossings(GuestAddr path) {
    int32_t count = t2_get(path, T2SPLINE_COUNT);
    if (count < 1 || count > T2_SPLINE_MAX_NODES) count = 1;
    // Two halves a point, a lap for each lap the step bound allows, and
    // two moves that stop at the crossing limit.
    return 2 * (int64_t)count * (int64_t)kWalkSlack + 2 * (int64_t)T2_PATH_CROSSING_LIMIT;
}

int t2r_path_distances(GuestAddr path) {
    T2ScratchFrame follower(T2_FOLLOWER_SIZE);
    if (!follower.ok()) return 0;
    int32_t count = t2_get(path, T2SPLINE_COUNT);
    const int bound = t2r_path_walk_bound(path);
    const int64_t crossings_most = t2r_path_walk_crossings(path);
    int64_t crossed = 0;
    t2g_path_follow_eval(path, follower.addr);
    double distance = 0.0;
    int32_t at = t2_get(follower.addr, T2FOLLOW_NODE);
    bool left_start = false;
    uint32_t was_x = t2_get_bits(follower.addr, T2FOLLOW_EVAL_X), was_z = t2_get_bits(follower.addr, T2FOLLOW_EVAL_Z);
    for (int step = 0; step < bound; step++) {
        crossed += t2g_path_advance(path, follower.addr, 100.0f);
        distance += 100.0;
        // Halves that start where the last one did cost a crossing each
        // and move the follower nowhere: past its laps' worth, the walk
        // would only go on round them.
        if (crossed > crossings_most) break;
        int32_t now = t2_get(follower.addr, T2FOLLOW_NODE);
        uint32_t x = t2_get_bits(follower.addr, T2FOLLOW_EVAL_X), z = t2_get_bits(follower.addr, T2FOLLOW_EVAL_Z);
        // A follower that stays where it was on its point (all its control
        // points in one place) goes nowhere, however long it walks.
        if (now == at && x == was_x && z == was_z) break;
        was_x = x;
        was_z = z;
        if (now == at) continue;
        if (at < 0 || at >= count) break;
        t2_set(t2_spline_node(path, at), T2NODE_LENGTH, f2i(distance));
        if (at == 0) left_start = true;
        at = now;
        if (left_start && now == 0) return 1;
    }
    std::fprintf(stderr,
                 "tarvok 2: a computer cars' path (%d points) does not come round to its start; its distances stop "
                 "after %.0f units\n",
                 (int)count, distance);
    return 0;
}

int t2r_guest_setup(int track, int condition, int car_count, const int teams[4], const int car_numbers[4]) {
    T2FpuScope fpu;
    Setup s;
    s.track = track;
    s.cars = car_count;
    s.player = g_setup.inputs.player_entry;
    if (!arguments_ok(car_count, teams, car_numbers, s.player)) return 0;

    reset_image();                                      // 1
    load_game_tables(s);                                // 2
    if (!load_track_data(s)) return 0;                  // 3
    copy_surfaces();                                    // 4
    if (!load_opp_paths(s)) return 0;                   // 5
    load_bend_points(s);                                // 6
    record_defaults(s, condition);                      // 7
    entry_defaults(s, teams, car_numbers);              // 8
    setup_switch(s);                                    // 9
    take_menu_record(s, teams, car_numbers);            // 10
    settle_mode(s);                                     // 11
    choose_music(s);                                    // 12
    seed_random();                                      // 13
    load_records(s);                                    // 14
    choose_laps_index(s);                               // 15
    times_to_beat(s);                                   // 16
    set_initials(s);                                    // 17
    free_run_laps(s);                                   // 18
    replay_buffers(s);                                  // 19
    if (!make_cameras(s)) return 0;                     // 20
    bind_player_keys(s);                                // 21
    register_puffs(s);                                  // 24, before the cars
    if (!car_params_present(s) || !set_up_cars(s)) return 0;  // 22
    ghost_log(s);                                       // 23
    register_sparks();                                  // 25
    load_obstacles(s);                                  // 26
    load_animations(s);                                 // 27
    first_camera(s);                                    // 28, 29
    return 1;
}

void t2r_camera_reset(int mode) {
    GuestAddr cam = t2_main_camera();
    if (!cam) return;
    if (t2_get(cam, T2CAM_LAST_MODE) != -1 && (t2_get(cam, T2CAM_FLAGS) & T2CAM_FLAG_HOLD)) return;
    t2r_cam_set_mode(cam, mode);
    t2_set(cam, T2CAM_POINT, -1);
    t2_set(cam, T2CAM_NO_OFFSET, 0);
}

void t2r_setup_reset_run() { g_setup = T2SetupState{}; }
