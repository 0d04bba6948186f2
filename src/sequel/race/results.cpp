// What a finished race of the sequel leaves behind: the places, the records
// tables and their file, a record race's replay kept under its own name,
// and the result the next menu run reads back.
#include "sequel/race/results.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "sequel/race/race_words.h"
#include "sequel/race/records.h"
#include "sequel/race/replays.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_math.h"

namespace {

constexpr int kNoMode = -1;
constexpr int kTimeAttackLaps = 1;  // time attack keeps its race times in the 3-lap tables
constexpr int kNoRow = -1;

bool playback() { return (t2r_mode_word() & T2MODE_PLAYBACK) != 0; }

// 0 league, 1 single race, 2 time attack, or kNoMode.
int mode_index(uint32_t m) {
    if (m & T2MODE_TIME_ATTACK) return 2;
    if (m & T2MODE_LEAGUE) return 0;
    if (m & T2MODE_SINGLE) return 1;
    return kNoMode;
}

uint8_t car_flags(int car) { return t2_get(t2_car_addr(car), T2CAR_FLAGS); }

GuestAddr row_of_car(int car) { return t2_at(T2_RECORD_ROWS_ADDR, 4, car); }

int player_row() {
    const int p = t2r_named_car(T2_PLAYER_CAR_ADDR);
    return p < 0 ? kNoRow : (int)t2_rd_i32(row_of_car(p));
}

// The table of (kind, track, laps index) with its indices checked: 0 when
// the race record names a track or laps index the block has no table for.
struct Tables {
    GuestAddr race = 0, best_lap = 0;
    int track = 0, laps_index = 0;
};

bool race_tables(int kind, Tables *out) {
    out->track = t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK);
    out->laps_index = kind == 2 ? kTimeAttackLaps : t2_rd_i32(T2_LAPS_INDEX_ADDR);
    if (!t2_records_index_ok(kind, out->track, out->laps_index)) return false;
    out->race = t2_records_race_table(kind, out->track, out->laps_index);
    out->best_lap = t2_records_best_lap_table(kind, out->track);
    return true;
}

// The row t2r_records_insert gives `time`: the first whose time is not
// smaller; T2_RECORD_ROWS when the time enters nowhere.
int insert_row(GuestAddr table, float time) {
    int r = 0;
    while (r < T2_RECORD_ROWS && !(t2_get(table, T2REC_TIME, r) >= (double)time)) r++;
    return r;
}

// The replay this update keeps: the ids held when it began (the race
// table's rows before this race's times entered, and the records file's as
// just read, which slot 6 holds then; this copy's last tables when there
// was none to read), and the replay kept, to be taken back should the file
// not be written.
struct KeptReplay {
    int32_t held[2 * T2_RECORD_ROWS] = {};
    int32_t id = 0;  // none kept
    char temp[64] = {}, kept[64] = {};
    SaveId file;
};

void hold_ids(KeptReplay *k, GuestAddr table, const T2RecordsBlock *file) {
    const ByteSpan theirs{file->bytes, T2_RECORDS_BLOCK_SIZE};
    for (int r = 0; r < T2_RECORD_ROWS; r++) {
        k->held[r] = t2_get(table, T2REC_REPLAY, r);
        k->held[T2_RECORD_ROWS + r] =
            rd_i32(theirs, (uint64_t)(table - T2_RECORDS_ADDR) + T2REC_REPLAY.off + 4 * (uint64_t)r);
    }
}

// The smallest positive replay id no row of the table holds, nor one held
// when the update began: a replay kept never replaces one the file still
// names (the row a record pushes out keeps its replay should the file not
// be written), and an id pushed out is free again for the next record.
int32_t free_replay_id(GuestAddr table, const KeptReplay &k) {
    int32_t g = 1;
    // Each pass either ends or moves past one id a row holds: at most one
    // pass per id looked at and one more.
    for (int pass = 0; pass <= 3 * T2_RECORD_ROWS; pass++) {
        bool taken = false;
        for (int r = 0; r < T2_RECORD_ROWS && !taken; r++) taken = t2_get(table, T2REC_REPLAY, r) == g;
        for (int32_t h : k.held) taken = taken || h == g;
        if (!taken) break;
        g++;
    }
    return g;
}

// Keeps the last race's replay as the replay of row `row`: TEMP.RPL renamed
// to REP<laps><mode><track><id>.  Only a replay this race wrote is kept; a
// rename that fails leaves the row without a replay, and so does a records
// file sure not to be written (a read-only one), where no row would name it.
void keep_replay(GuestAddr table, int row, int kind, const Tables &t, KeptReplay *k) {
    char name[16];
    if (!t2r_replay_written_this_run() || !t2_replay_name(k->temp, "temp") || !path_exists(k->temp) ||
        path_write_refused(T2_RECORDS_FILE))
        return;
    const int32_t id = free_replay_id(table, *k);
    t2r_replay_kept_name(name, t.laps_index, kind, t.track, id);
    if (!t2_replay_name(k->kept, name)) return;
    k->file = path_file_id(k->temp);
    // The rename replaces an old file of that name in one step.
    if (!path_rename(k->temp, k->kept)) {
        std::fprintf(stderr, "replay: %s cannot become %s; the record keeps no replay\n", k->temp, k->kept);
        return;
    }
    k->id = id;
    t2r_replay_forget_written();
    t2_set(table, T2REC_REPLAY, row, id);
    t2_guest_put_string(t2_addr(T2_RACE_RECORD_ADDR, T2RACE_REPLAY_NAME), name, T2_REPLAY_NAME_SIZE);
    if (env_get("GV_T2REPLAYLOG")) std::printf("replay: kept as %s (row %d)\n", name, row + 1);
}

// The records file was not written (said): the row in memory names no
// replay, and the replay goes back to being the last race's, TEMP.RPL, as
// a race that keeps no record leaves it.  Only the file this update put
// there is moved; slot 6 takes the image's tables again.
void take_back_replay(const KeptReplay &k, GuestAddr table, T2RecordsBlock *block) {
    if (k.id == 0) return;
    for (int r = 0; r < T2_RECORD_ROWS; r++)
        if (t2_get(table, T2REC_REPLAY, r) == k.id) t2_set(table, T2REC_REPLAY, r, 0);
    std::memcpy(block->bytes, t2_records_image()->bytes, T2_RECORDS_BLOCK_SIZE);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_REPLAY_NAME, 0, 0);
    if (!path_move_same(k.kept, k.file, k.temp)) path_move_same(k.kept, k.file, nullptr);
}

// Enters car i's race time and best lap; its row in the race table, or -1.
int enter_car(int i, int kind, const Tables &t, KeptReplay *k) {
    const GuestAddr car = t2_car_addr(i);
    const float race_time = (float)t2_get(car, T2CAR_RACE_TIME);
    const int j = insert_row(t.race, race_time);
    t2r_records_insert(t.race, race_time, i);
    int row = kNoRow;
    if (j < T2_RECORD_ROWS) {
        row = j;
        if (t2r_mode_word() != T2MODE_TIME_ATTACK) keep_replay(t.race, j, kind, t, k);
    }
    t2r_records_insert(t.best_lap, (float)t2_get(car, T2CAR_BEST_LAP), i);
    return row;
}

T2RecordsBlock *records_block() {
    auto *block = (T2RecordsBlock *)app_slot_get(SLOT_T2_RECORDS);
    return block ? block : t2_records_load();
}

// The records file read again just before the race enters its times:
// another copy of the program in this home may have entered its own since
// this race took the tables.  Their rows go into the image's tables, so
// that the times enter among them, the replay ids taken are free in the
// file too, and the file written keeps them.  `base` becomes what the file
// holds (or stays this copy's block when the file holds none: a damaged
// one is kept aside, and the image's tables take its place).  1 when one
// was kept aside.
int merge_file_records(T2RecordsBlock *base) {
    std::vector<uint8_t> file(sizeof(T2RecordsBlock));
    auto *theirs = reinterpret_cast<T2RecordsBlock *>(file.data());
    int kept_aside = 0;
    if (!t2_records_read(theirs, "the records in memory stand", &kept_aside)) return kept_aside;
    t2_records_merge(t2_records_image(), theirs, T2_IDS_THEIRS);
    std::memcpy(base->bytes, theirs->bytes, T2_RECORDS_BLOCK_SIZE);
    return 0;
}

// The image's block into slot 6 and the file.  The file is written only
// when it would change, or when the race's reading of it kept it aside
// (`kept_aside`: the records in memory take its place, as its line says):
// a records file that did not load at the set-up (cut short, damaged) is
// not replaced by the defaults that stood in for it.  0 when the write
// failed (said).
int save_records(T2RecordsBlock *block, int kept_aside) {
    const T2RecordsBlock *image = t2_records_image();
    if (!kept_aside && std::memcmp(block->bytes, image->bytes, T2_RECORDS_BLOCK_SIZE) == 0) return 1;
    std::memcpy(block->bytes, image->bytes, T2_RECORDS_BLOCK_SIZE);
    return t2_records_save(block);
}

void put_places() {
    const int n = t2r_car_count();
    t2_set(T2_RESULTS_ADDR, T2RESULTS_COUNT, t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS));
    for (int i = 0; i < n; i++) {
        const int32_t p = t2_get(t2_car_addr(i), T2CAR_PLACE);
        if (p < 1 || p > T2_CARS) continue;
        const GuestAddr entry = t2_car_entry(i);
        t2_set(T2_RESULTS_ADDR, T2RESULTS_TEAM, p - 1, t2_get(entry, T2ENTRY_TEAM));
        t2_set(T2_RESULTS_ADDR, T2RESULTS_CAR, p - 1, t2_get(entry, T2ENTRY_CAR));
        t2_set(T2_RESULTS_ADDR, T2RESULTS_INDEX, p - 1, i);
        t2_set_bits(T2_RESULTS_ADDR, T2RESULTS_TIME, p - 1, t2_get_bits(t2_car_addr(i), T2CAR_RACE_TIME));
    }
}

void log_kept(bool in_replay) {
    if (!env_get("GV_T2MLOG")) return;
    std::printf("race: the result kept%s: places (car):", in_replay ? " (in a replay)" : "");
    for (int i = 0, n = t2r_car_count(); i < n; i++)
        std::printf(" %d=car %d%s", (int)t2_get(t2_car_addr(i), T2CAR_PLACE), i,
                    (car_flags(i) & T2CAR_FLAG_FINISHED) ? "" : " (not finished)");
    std::printf("\n");
}

}  // namespace

int t2r_results_table(T2ResultRow rows[4]) {
    std::memset(rows, 0, 4 * sizeof(T2ResultRow));
    const int n = t2r_car_count();
    const int32_t laps = t2_get(T2_RACE_RECORD_ADDR, T2RACE_LAPS);
    for (int i = 0; i < n; i++) {
        const GuestAddr car = t2_car_addr(i), entry = t2_car_entry(i);
        const int32_t p = t2_get(car, T2CAR_PLACE);
        if (p < 1 || p > T2_CARS) continue;
        T2ResultRow &r = rows[p - 1];
        r.car = i;
        r.team = t2_get(entry, T2ENTRY_TEAM);
        r.car_number = t2_get(entry, T2ENTRY_CAR);
        r.finished = t2_get(car, T2CAR_LAP_COUNT) >= laps ? 1 : 0;
        r.race_time = (float)t2_get(car, T2CAR_RACE_TIME);
    }
    // In a full field a player who did not finish is shown last.
    const int p = t2r_named_car(T2_PLAYER_CAR_ADDR);
    if (t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS) == T2_CARS && p >= 0 && !(car_flags(p) & T2CAR_FLAG_FINISHED)) {
        for (int k = 0; k < T2_CARS - 1; k++) {
            if (rows[k].car != p) continue;
            rows[k] = rows[T2_CARS - 1];
            const GuestAddr entry = t2_car_entry(p);
            rows[T2_CARS - 1] = T2ResultRow{p, t2_get(entry, T2ENTRY_TEAM), t2_get(entry, T2ENTRY_CAR), 0,
                                            T2_EMPTY_TIME};
            break;
        }
    }
    return n;
}

int t2r_records_update() {
    const uint32_t m = t2r_mode_word();
    const int kind = mode_index(m);
    T2RecordsBlock *block = records_block();
    if (t2_rd_i32(T2_RECORDS_DONE_ADDR) != 0) {
        if (!playback()) return player_row();
        t2_wr_i32(T2_RECORDS_DONE_ADDR, 1);
        return kNoRow;
    }
    // The last race's replay "temp", the tables read again, the times and
    // the replays kept under their ids, and the file: one step that no other
    // copy in this home interleaves with its own.
    SaveMergeLock lock;
    t2r_replay_write();
    if (playback()) {
        for (int i = 0; i < T2_CARS; i++) t2_wr_i32(row_of_car(i), kNoRow);
        t2_wr_i32(T2_RECORDS_DONE_ADDR, 1);
        return kNoRow;
    }
    if (kind == kNoMode || !block) return player_row();
    t2_wr_i32(T2_RECORDS_DONE_ADDR, 1);
    const int p = t2r_named_car(T2_PLAYER_CAR_ADDR);
    if (env_get("GV_T2ENDTEST") && p >= 0)
        t2_set(t2_car_addr(p), T2CAR_FLAGS, (uint8_t)(car_flags(p) | T2CAR_FLAG_DONE | T2CAR_FLAG_FINISHED));
    for (int i = 0; i < T2_CARS; i++) t2_wr_i32(row_of_car(i), kNoRow);
    Tables t;
    // A track or laps index the block has no tables for keeps no records
    // (the set-up said so).
    if (!race_tables(kind, &t)) return player_row();
    bool enters[T2_CARS] = {};
    bool any = false;
    for (int i = 0, n = t2r_car_count(); i < n; i++) {
        if (kind == 2 && i != p) continue;
        enters[i] = t2_get(t2_car_addr(i), T2CAR_CONTROLS_WORD) != 0 && (car_flags(i) & T2CAR_FLAG_FINISHED);
        any = any || enters[i];
    }
    KeptReplay kept;
    int kept_aside = 0;
    if (any) {
        kept_aside = merge_file_records(block);
        hold_ids(&kept, t.race, block);
    }
    for (int i = 0, n = t2r_car_count(); i < n; i++)
        if (enters[i]) t2_wr_i32(row_of_car(i), enter_car(i, kind, t, &kept));
    if (!save_records(block, kept_aside)) take_back_replay(kept, t.race, block);
    return player_row();
}

T2RecordsTable *t2r_records_table() {
    const int kind = mode_index(t2r_mode_word());
    Tables t;
    if (kind == kNoMode || !race_tables(kind, &t)) return nullptr;
    return reinterpret_cast<T2RecordsTable *>(t2_guest_ptr(t.race));
}

T2RaceResult *t2r_race_result(bool make) {
    auto *result = (T2RaceResult *)app_slot_get(SLOT_T2_RACE_RESULT);
    if (result || !make) return result;
    result = (T2RaceResult *)mem_calloc_keep(1, sizeof(T2RaceResult));
    if (result) app_slot_set(SLOT_T2_RACE_RESULT, result);
    return result;
}

void t2r_keep_result() {
    T2RaceResult *result = t2r_race_result(true);
    if (!result) return;
    const bool in_replay = playback();
    if (!in_replay)
        put_places();
    else if (result->valid == 1)
        return;  // the result of the race that was replayed stays
    log_kept(in_replay);
    t2_guest_read(T2_RACE_RECORD_ADDR, result->race, T2_RACE_RECORD_SIZE);
    t2_guest_read(T2_CARS_ADDR, result->cars, sizeof result->cars);
    t2_guest_read(T2_RESULTS_ADDR, result->results, T2_RESULTS_SIZE);
    t2_guest_read(T2_RECORDS_ADDR, result->records, T2_RECORDS_BLOCK_SIZE);
    result->valid = 1;
}

void t2r_freerun_reset() {
    if (T2FreeRunLaps *laps = t2r_free_run_laps(true)) laps->track = -1;
}

int t2r_player_finished() {
    const int p = t2r_ghost_state().player_slot;
    if (p < 0 || p >= T2_CARS) return 0;
    return car_flags(p) & T2CAR_FLAG_DONE;
}
