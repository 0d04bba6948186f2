// The hand-over to the race and the attract race.
#include "sequel/menu/handover.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/cdstream.h"
#include "audio/device.h"
#include "platform/app.h"
#include "platform/env.h"
#include "sequel/menu/choices.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/fades.h"
#include "sequel/menu/loading.h"
#include "sequel/menu/menu_main.h"
#include "sequel/menu/resources.h"
#include "sequel/menu/snapshot.h"
#include "sequel/race/t2r.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"

namespace {

// Turns the menu choices held in guest memory into a race record with one entry per car, publishes
// that record as environment variables and restarts the program on the chosen track. A chosen
// race, a chosen replay and the attract race each prepare the record in their own way and then
// meet in t2m_start_pending, which decides whether t2m_race_handover runs. The record in guest
// memory is the link between these steps, so it must be complete before t2m_start_pending is
// called. The random seed alone is kept outside it, in g_handover: a league race sets it and the
// hand-over publishes it.
struct T2mHandoverRun {
    uint32_t seed = 1;  // the sequel's random seed, published as GV_T2SEED
};
T2mHandoverRun g_handover;

int32_t choice_word(T2Field<int32_t> f) { return t2_get(T2_CHOICE_RECORD_ADDR, f); }

// A choice word used as an index: outside lo..hi it is taken as `fallback`
// with a note, so no neighbouring table is read in its place.
int32_t checked_choice(T2Field<int32_t> f, int32_t lo, int32_t hi, int32_t fallback, const char *what) {
    int32_t v = choice_word(f);
    if (v >= lo && v <= hi) return v;
    std::fprintf(stderr, "tarvok 2: the choices' %s %d is out of range; %d is taken\n", what, v, fallback);
    return fallback;
}

// Looks up the track number (from 0) at a place in the running order. There is no range check
// here, so the position must already lie in 0..T2_MENU_TRACKS - 1, as checked_choice ensures for
// both callers.
int32_t track_at(int32_t position) { return t2_rd_i32(T2_TRACK_ORDER_ADDR + 4 * (GuestAddr)position); }
int32_t laps_at(int32_t index) { return t2_rd_i32(T2_MENU_LAPS_TABLE_ADDR + 4 * (GuestAddr)index); }
// The checked index serves both as the row of the laps table and as the key of the race records; a
// bad choice becomes index 1, not 0.
int32_t laps_index() { return checked_choice(T2CHOICE_LAPS, 0, T2_LAPS_CHOICES - 1, 1, "laps"); }
int32_t position_track(T2Field<int32_t> f) {
    return track_at(checked_choice(f, 0, T2_MENU_TRACKS - 1, 0, "track position"));
}

// Three bytes are copied whatever they hold and the fourth stays zero, so the entry's initials are
// always terminated.
void put_initials(int i, GuestAddr from) {
    char name[4] = {};
    for (int k = 0; k < 3; k++) name[k] = (char)t2_rd_u8(from + (GuestAddr)k);
    t2_guest_write(t2_addr(t2_car_entry(i), T2ENTRY_INITIALS), name, 4);
}
void put_cpu(int i) { t2_guest_write(t2_addr(t2_car_entry(i), T2ENTRY_INITIALS), "CPU", 4); }

void bindings_into(int slot, GuestAddr bindings) {
    t2_guest_copy(t2_addr(t2_controls_addr(slot), T2CTRL_BINDINGS), bindings, T2_CONTROL_BINDINGS_SIZE);
}

// The times to beat from the records of game m on the record's track.
void times_to_beat(int m, int32_t track, int32_t laps) {
    // With no record table for this combination the function returns before either field is
    // written, so the race record keeps the times it had.
    if (!t2_records_index_ok(m, track, laps)) return;
    t2_set_bits(T2_RACE_RECORD_ADDR, T2RACE_BEST_RACE,
                t2_get_bits(t2_records_race_table(m, track, laps), T2REC_TIME, 0));
    t2_set_bits(T2_RACE_RECORD_ADDR, T2RACE_BEST_LAP, t2_get_bits(t2_records_best_lap_table(m, track), T2REC_TIME, 0));
}

// The player's team and its chosen car, checked as indices of the team records.
int32_t player_team() { return checked_choice(T2CHOICE_TEAM, 0, 3, 0, "team"); }
// The team must already be 0..3, as player_team returns it; nothing is checked here.
GuestAddr team_record(int32_t t) { return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)t; }
int32_t team_car(int32_t t) {
    // The car is stored in the team's own record and not in a choice word, so checked_choice
    // cannot read it and the range 0..4 is tested here.
    int32_t c = t2_get(team_record(t), T2TEAM_CAR);
    if (c >= 0 && c <= 4) return c;
    std::fprintf(stderr, "tarvok 2: the team's car %d is out of range; car 0 is taken\n", c);
    return 0;
}

// Entry 0's set-up: the defaults for slot -1, else the saved slot of the
// team's car.  The fifth car has no saved set-ups: it always takes the defaults.
void player_setup(int32_t t, int32_t c) {
    // Defaults go in first, for every car, so each early return below leaves a complete set-up;
    // only entry 0 is overwritten afterwards.
    t2_entries_setup_defaults();
    int32_t slot = t2_rd_i32(T2_SETUP_SLOT_ADDR);
    if (slot < 0 || c == 4) return;
    if (slot > 3) {
        std::fprintf(stderr, "tarvok 2: the set-up slot %d is out of range; the default set-up is taken\n", slot);
        return;
    }
    // Each car has 96 bytes, four slots of 24. Car 2 with slot 3 starts 2 * 96 + 3 * 24 = 264
    // bytes into the set-ups. The returns above keep the slot in 0..3 and the car in 0..3.
    GuestAddr words = t2_addr(team_record(t), T2TEAM_SETUPS) + 96 * (uint32_t)c + 24 * (uint32_t)slot;
    t2_guest_copy(t2_addr(t2_car_entry(0), T2ENTRY_SETUP), words, 4 * T2_SETUP_WORDS);
}

// Multiplier and increment of a linear congruential step. The state is a uint32_t, so the product
// wraps modulo 2^32 as the generator needs.
constexpr uint32_t kLcgMul = 1103515245u, kLcgAdd = 12345u;

// Fills in the league's part of the record, after t2m_build_race has set the teams, the player's
// car and the shared fields. It can also lower the count of specials in the choice record, so
// calling it twice for one race may use up two of them.
void league_race(int32_t t, int32_t c) {
    const int32_t league = checked_choice(T2CHOICE_LEAGUE, 0, T2_LEAGUES - 1, 0, "league");
    const GuestAddr row = T2_LEAGUE_TABLE_ADDR + T2_LEAGUE_ROW_SIZE * (uint32_t)league;
    // In league 3 all the rivals drive car 4. Otherwise they take the next cars in turn: a player
    // in car 2 meets 3, 0 and 1, and a player in car 4 meets 1, 2 and 3.
    for (int k = 1; k <= 3; k++) t2_set(t2_car_entry(k), T2ENTRY_CAR, league == 3 ? 4 : (c + k) & 3);
    // A zero first character makes the name empty, which is what t2m_start_pending tests before it
    // tries to read a replay.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_REPLAY_NAME, 0, 0);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_VIEW, choice_word(T2CHOICE_VIEW));
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CONDITION, 0);
    const int32_t races = checked_choice(T2CHOICE_RACES_RUN, 0, T2_MENU_TRACKS - 1, 0, "races done");
    const int32_t track = track_at(races);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, track);
    // The seed depends on the number of races done and the league's seed word, so the same race of
    // the same league starts from the same value. The + 1 keeps the first race from multiplying by
    // zero.
    uint32_t s = (uint32_t)(races + 1) * t2_rd_u32(T2_LEAGUE_SEED_ADDR);
    const int32_t specials = choice_word(T2CHOICE_SPECIALS);
    if (specials != 0) {
        s = s * kLcgMul + kLcgAdd;
        // Counts what is left for the specials to fall in. If the row's first word is 10, its word
        // at 20 is 2 and 6 races are done, 2 are left; with 2 specials remaining the condition is
        // then forced. With more left than specials, bit 21 of the seed decides, and a clear bit
        // gives the condition.
        const int32_t still = t2_rd_i32(row) - races - t2_rd_i32(row + 20);
        if (!(s & 0x200000u) || still <= specials) {
            t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_SPECIALS, specials - 1);
            // Kind 0 fixes condition 1 and kind 1 fixes condition 2. Any other kind takes a
            // further generator step and draws 1 or 2 from bit 16.
            const int32_t kind = t2_rd_i32(T2_CONDITION_KINDS_ADDR + 4 * (GuestAddr)track);
            int32_t condition;
            if (kind == 0) condition = 1;
            else if (kind == 1) condition = 2;
            else {
                s = s * kLcgMul + kLcgAdd;
                condition = (int32_t)((s >> 16) & 1) + 1;
            }
            t2_set(T2_RACE_RECORD_ADDR, T2RACE_CONDITION, condition);
        }
    }
    // Stored only after the last draw, so the race gets the state left by zero, one or two
    // generator steps.
    g_handover.seed = s;
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_LEAGUE);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, checked_choice(T2CHOICE_LEAGUE_CARS, 1, T2_CARS, T2_CARS, "league cars"));
    // A gearbox choice of 0 means automatic, so the comparison turns it into 1. League, time
    // attack and free run read this word; arcade and split read T2CHOICE_GEARBOX.
    t2_set(t2_car_entry(0), T2ENTRY_AUTO, choice_word(T2CHOICE_GEARBOX_TRACK) == 0);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_LEVEL, t2_rd_i32(row + 16));
    player_setup(t, c);
    put_initials(0, t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME));
    for (int k = 1; k <= 3; k++) put_cpu(k);
    times_to_beat(0, track, laps_index());
    bindings_into(0, T2_BINDINGS_P1_ADDR);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, laps_at(laps_index()));
}

// The volumes, detail and music of the choices into the record.
void sound_and_detail() {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_DETAIL, choice_word(T2CHOICE_DETAIL));
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_FX_VOLUME, choice_word(T2CHOICE_FX_VOLUME));
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CD_VOLUME, choice_word(T2CHOICE_CD_VOLUME));
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_THIRD_VOLUME, choice_word(T2CHOICE_THIRD_VOLUME));
}

// When text is given it must have room for 32 characters, the size passed to snprintf below.
void set_number(const char *name, long long v, char *text = nullptr) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", v);
    env_set(name, buf);
    if (text) std::snprintf(text, 32, "%s", buf);
}

}  // namespace

// The picture's name goes into guest memory before the picture list is loaded, and the list is
// released only once the screen has been blanked.
void t2m_blank_loading_picture() {
    char name[16];
    std::snprintf(name, sizeof name, "bkg_6%c.bkk", t2m_is_high_res() ? 'H' : 'L');
    t2_guest_put_string(T2_PICTURE_NAME_ADDR, name, T2_PICTURE_NAME_SIZE);
    t2m_load_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR);
    t2m_blank_screen();
    t2m_release_by_codes(T2_RESLIST_PICTURE_PAGES_ADDR, 0);
}

// Puts the seed back to 1. Only a league race changes it, so other races publish 1 unless a league
// race was built earlier in the run.
void t2m_handover_reset_run() { g_handover = T2mHandoverRun{}; }

uint32_t t2m_random_seed() { return g_handover.seed; }

// Resets every car's set-up, including entry 0, so a call after player_setup would discard the
// saved set-up it copied.
void t2_entries_setup_defaults() {
    for (int i = 0; i < T2_CARS; i++)
        for (int k = 0; k < T2_SETUP_WORDS; k++)
            t2_set(t2_car_entry(i), T2ENTRY_SETUP, k, T2_SETUP_CHOICE_DEFAULTS[k]);
}

// Writes the fields common to all games first, then those of the game type. A type that is neither
// the league nor 1..4 returns with only the common fields changed, leaving the mode, track and
// laps as they were.
void t2m_build_race() {
    sound_and_detail();
    // The choice says that music is off and the record that it is on, so the value is inverted.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MUSIC, choice_word(T2CHOICE_MUSIC_OFF) == 0);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_DAMAGE, choice_word(T2CHOICE_DAMAGE));
    const int32_t t = player_team();
    // Gives the four cars different teams, starting with the player's: team 2 yields 2, 3, 0, 1.
    for (int k = 0; k < T2_CARS; k++) t2_set(t2_car_entry(k), T2ENTRY_TEAM, (t + k) & 3);
    const int32_t c = team_car(t);
    t2_set(t2_car_entry(0), T2ENTRY_CAR, c);
    const int32_t type = t2_rd_i32(T2_GAME_TYPE_ADDR);
    if (type == T2GAME_LEAGUE) {
        league_race(t, c);
        return;
    }
    if (type < 1 || type > 4) return;
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_REPLAY_NAME, 0, 0);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_VIEW, choice_word(T2CHOICE_VIEW));
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CONDITION, 0);
    for (int k = 1; k <= 3; k++) t2_set(t2_car_entry(k), T2ENTRY_CAR, (c + k) & 3);
    // The choice is a place in the running order, not a track number; position_track translates
    // it.
    const int32_t track = position_track(T2CHOICE_POSITION);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, track);
    switch (type) {
    case T2GAME_ARCADE:
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 4);
        t2_set(t2_car_entry(0), T2ENTRY_AUTO, choice_word(T2CHOICE_GEARBOX) == 0);
        times_to_beat(1, track, laps_index());
        // The choice and the record count levels in opposite directions: choice 0 becomes level 2
        // and choice 2 becomes level 0. A bad choice is taken as 1 and stays 1.
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LEVEL, 2 - checked_choice(T2CHOICE_LEVEL, 0, 2, 1, "level"));
        t2_entries_setup_defaults();
        put_initials(0, t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME));
        for (int k = 1; k <= 3; k++) put_cpu(k);
        bindings_into(0, T2_BINDINGS_P1_ADDR);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, laps_at(laps_index()));
        break;
    case T2GAME_TIME_ATTACK:
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_TIME_ATTACK);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 2);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, 3);
        t2_set(t2_car_entry(0), T2ENTRY_AUTO, choice_word(T2CHOICE_GEARBOX_TRACK) == 0);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_GHOST, choice_word(T2CHOICE_GHOST_OFF) == 0);
        times_to_beat(2, track, laps_index());
        player_setup(t, c);
        put_initials(0, t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME));
        bindings_into(0, T2_BINDINGS_P1_ADDR);
        bindings_into(1, T2_BINDINGS_P1_ADDR);
        break;
    case T2GAME_FREE_RUN:
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 1);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, 1);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_FREE_RUN);
        t2_set(t2_car_entry(0), T2ENTRY_AUTO, choice_word(T2CHOICE_GEARBOX_TRACK) == 0);
        player_setup(t, c);
        bindings_into(0, T2_BINDINGS_P1_ADDR);
        break;
    case T2GAME_SPLIT:
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SPLIT);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 2);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, laps_at(laps_index()));
        t2_set(t2_car_entry(0), T2ENTRY_AUTO, choice_word(T2CHOICE_GEARBOX) == 0);
        t2_set(t2_car_entry(1), T2ENTRY_AUTO, choice_word(T2CHOICE_GEARBOX2) == 0);
        // Split screen has its own team and car choices, which replace the general ones written
        // above; the first player's car comes from T2CHOICE_CAR1 and not from the team's record.
        t2_set(t2_car_entry(0), T2ENTRY_TEAM, t);
        t2_set(t2_car_entry(0), T2ENTRY_CAR, checked_choice(T2CHOICE_CAR1, 0, 4, 0, "first car"));
        t2_set(t2_car_entry(1), T2ENTRY_TEAM, checked_choice(T2CHOICE_TEAM2, 0, 3, 0, "second team"));
        t2_set(t2_car_entry(1), T2ENTRY_CAR, checked_choice(T2CHOICE_CAR2, 0, 4, 0, "second car"));
        put_initials(0, t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME));
        put_initials(1, t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME2));
        bindings_into(0, T2_BINDINGS_P1_ADDR);
        bindings_into(1, T2_BINDINGS_P2_ADDR);
        t2_entries_setup_defaults();
        break;
    default: break;
    }
}

// The record is built before the loading page appears and before t2m_start_pending, which reads
// the mode and replay name from it.
void t2m_start_chosen_race() {
    t2m_load_by_codes(T2_RESLIST_LOADING_ADDR);
    t2m_build_race();
    t2m_blank_loading_picture();
    t2m_page_loading();
    t2m_release_by_codes(T2_RESLIST_LOADING_ADDR, 0);
    t2m_start_pending();
}

// t2m_build_race is not called here, since for a playable game type it empties the replay name.
// Only the mode, game type and track are written; the rest of the record stays as it is.
void t2m_start_chosen_replay() {
    t2m_blank_loading_picture();
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE);
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_REPLAY);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, position_track(T2CHOICE_REC_POSITION));
    t2m_page_loading();
    t2m_release_by_codes(T2_RESLIST_LOADING_ADDR, 0);
    t2m_start_pending();
}

// Hands over when the game type is 0 or more or the mode has the attract bit; otherwise a
// non-empty replay name must be read successfully first. If the menu is not live, nothing is
// pending or the hand-over returns, the menu's objects are released and the result is 0.
int t2m_start_pending() {
    if (t2_menu_is_live()) {
        const uint32_t mode = t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE);
        if (t2_rd_i32(T2_GAME_TYPE_ADDR) >= 0 || (mode & T2MODE_ATTRACT)) t2m_race_handover();
        // The zeroed buffer ends the name even if the record holds no zero byte, as long as
        // T2_REPLAY_NAME_SIZE stays below 16.
        char name[16] = {};
        for (uint32_t k = 0; k < T2_REPLAY_NAME_SIZE; k++) {
            name[k] = (char)t2_get(T2_RACE_RECORD_ADDR, T2RACE_REPLAY_NAME, k);
            if (!name[k]) break;
        }
        if (name[0] && t2r_replay_read(name)) t2m_race_handover();
    }
    t2m_release_all_objects();
    return 0;
}

// Reads the race back from the record and passes it on through environment variables. Choices and
// snapshot are written and the sound is closed before t2m_start_race, because the restart comes
// last.
void t2m_race_handover() {
    char track_text[32], entries[96];
    int32_t track = t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK);
    // The replacement is also written back, so the record agrees with the track that is published
    // and started.
    if (track < 0 || track >= T2_MENU_TRACKS) {
        std::fprintf(stderr, "tarvok 2: the race's track %d is out of range; track 1 is taken\n", track);
        track = 0;
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, 0);
    }
    const int32_t condition = t2_get(T2_RACE_RECORD_ADDR, T2RACE_CONDITION);
    const int32_t level = t2_get(T2_RACE_RECORD_ADDR, T2RACE_LEVEL);
    const int32_t laps = t2_get(T2_RACE_RECORD_ADDR, T2RACE_LAPS);
    const uint32_t mode = t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE);
    const int32_t team = t2_get(t2_car_entry(0), T2ENTRY_TEAM);
    const int32_t car = t2_get(t2_car_entry(0), T2ENTRY_CAR);
    const int32_t automatic = t2_get(t2_car_entry(0), T2ENTRY_AUTO);
    char initials[4] = {};
    for (int k = 0; k < 3; k++) initials[k] = (char)t2_get(t2_car_entry(0), T2ENTRY_INITIALS, k);
    // Tracks count from 0 in the record and from 1 outside: track 4 is published as 5 and started
    // from MAP5.
    set_number("GV_TRACK", track + 1, track_text);
    set_number("GV_COND", condition);
    set_number("GV_DIFF", level);
    // The test switch changes only the published lap count; the record and the log line keep the
    // record's own.
    const char *test_laps = env_get("GV_T2MTESTLAPS");
    set_number("GV_LAPS", test_laps ? env_switch_int("GV_T2MTESTLAPS", laps) : laps);
    char seed[32];
    std::snprintf(seed, sizeof seed, "%u", g_handover.seed);
    env_set("GV_T2SEED", seed);
    set_number("GV_T2GAME", mode & 0xFF);
    set_number("GV_TEAM", team);
    set_number("GV_CAR", car);
    set_number("GV_T2AUTO", automatic);
    env_set("GV_T2NAME", initials);
    const bool log = env_get("GV_T2MLOG") != nullptr;
    if (log)
        std::printf("menu: the race: track %s, condition %d, level %d, laps %d, mode 0x%x, team %d car %d, automatic "
                    "%d, %s\n",
                    track_text, condition, level, laps, mode, team, car, automatic, initials);
    const int32_t cars = t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS);
    // The text is the number of cars followed by a team and a car for each. Two cars, team 2 in
    // car 1 and team 0 in car 3, give "2 2 1 0 3".
    int n = std::snprintf(entries, sizeof entries, "%d", cars);
    // snprintf returns the length it wanted, not what fitted, so n can pass the end of the buffer;
    // testing it before each round keeps entries + n inside.
    for (int i = 0; i < cars && i < T2_CARS && n > 0 && n < (int)sizeof entries; i++)
        n += std::snprintf(entries + n, sizeof entries - (size_t)n, " %d %d", t2_get(t2_car_entry(i), T2ENTRY_TEAM),
                           t2_get(t2_car_entry(i), T2ENTRY_CAR));
    env_set("GV_T2ENTRIES", entries);
    if (log)
        std::printf("menu: the race's cars: %s; damage %d, 0x130d64 %d, detail %d, 0x130c64 %d\n", entries,
                    t2_get(T2_RACE_RECORD_ADDR, T2RACE_DAMAGE), t2_get(T2_RACE_RECORD_ADDR, T2RACE_MUSIC),
                    t2_get(T2_RACE_RECORD_ADDR, T2RACE_DETAIL), automatic);
    // Log lines still in the buffer could be lost if the restart replaces the process.
    std::fflush(stdout);
    t2m_save_choices();
    // Without a snapshot the race still starts; the next menu starts afresh.
    t2m_snapshot_write(t2m_menu_picture_record());
    snd_shutdown();
    t2m_start_race(track + 1);
}

// Takes the track number counted from 1, and uses track 1 for any number outside the range.
void t2m_start_race(int n) {
    if (n < 1 || n > T2_MENU_TRACKS) n = 1;
    char path[64], number[16];
    std::snprintf(path, sizeof path, "build/dec/MAP%d", n);
    std::snprintf(number, sizeof number, "%d", n);
    env_set("GV_FROM_MENU", "1");
    app_restart(3, path, number);
}

// Moves the attract position on through 0 to 5 and back to 0, so the next attract race takes the
// next place in the running order. The texts' block is freed only when its address lies in the
// pool.
void t2m_attract_advance() {
    const int32_t counter = choice_word(T2CHOICE_ATTRACT);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_ATTRACT, counter >= 5 ? 0 : counter + 1);
    const GuestAddr texts = t2_rd_u32(T2_ATTRACT_TABLE_ADDR);
    if (t2m_in_pool(texts)) t2_pool_free(texts);
}

// Fills the record by hand for a four-car attract race instead of using t2m_build_race. The steps
// after t2m_start_pending, which lead back to the title page, run only if that call returns.
void t2m_attract_setup() {
    t2m_release_by_codes(T2_RESLIST_LOADING_ADDR, 0);
    cd_play(0, 0);
    char list[16] = "attract";
    GuestAddr name = T2_PICTURE_NAME_ADDR + 64;  // a spare part of the name buffer
    t2_guest_put_string(name, list, sizeof list);
    t2_load_string_list(name, T2_ATTRACT_TABLE_ADDR, T2_ATTRACT_TABLE_WORDS);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_ATTRACT);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_REPLAY_NAME, 0, 0);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CONDITION, 0);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 4);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, position_track(T2CHOICE_ATTRACT));
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_LEVEL, 0);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MUSIC, 1);
    sound_and_detail();
    for (int i = 0; i < T2_CARS; i++) {
        t2_set(t2_car_entry(i), T2ENTRY_TEAM, i);
        t2_set(t2_car_entry(i), T2ENTRY_CAR, i);
    }
    t2_entries_setup_defaults();
    t2_wr_i32(T2_PAGE_LEAVING_ADDR, 0);
    t2_wr_i32(T2_PAGE_FADE_ADDR, 0);
    t2m_start_pending();
    t2_wr_i32(T2_PAGE_NEXT_ADDR, T2PAGE_TITLE);
    t2m_attract_advance();
    // The volume word is cut to its upper bits and scaled to 0..1: 32640 >> 7 is 255, giving 1.0,
    // and 16320 >> 7 is 127, giving about 0.5.
    cd_set_volume((float)(t2_get(T2_RACE_RECORD_ADDR, T2RACE_CD_VOLUME) >> 7) / 255.0f);
    if (choice_word(T2CHOICE_MUSIC_OFF) == 0) {
        // t2_music_menu starts its track only when that is not already the current one, so the
        // request for track 0 has to come before it.
        cd_play(0, 0);
        t2_music_menu();
    }
}
