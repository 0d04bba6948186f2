// Records tables, replay names, time texts and replay frames.
#include "sequel/race/records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_math.h"

namespace {

constexpr size_t kFileSize = sizeof T2_RECORDS_TAG + T2_RECORDS_BLOCK_SIZE;

void set_defaults(T2RecordsBlock *b) {
    for (uint32_t t = 0; t < T2_RECORDS_BLOCK_SIZE; t += T2_RECORDS_TABLE_SIZE) {
        uint8_t *table = b->bytes + t;
        for (uint32_t r = 0; r < (uint32_t)T2_RECORD_ROWS; r++) {
            put_u32(table + T2REC_TIME.off + 4 * r, T2_EMPTY_TIME_BITS);
            std::memcpy(table + T2REC_INITIALS.off + 4 * r, "JRV", 4);
            put_u32(table + T2REC_TEAM.off + 4 * r, r & 3);
        }
    }
}

// The controls block of car `index` (an index the race record gives).
GuestAddr car_controls(GuestAddr index_addr) { return t2_get(t2_car_addr(t2_rd_i32(index_addr)), T2CAR_CONTROLS_WORD); }

}  // namespace

namespace {

// One read of the records file (t2_records_read): 1 a whole block, 0 none,
// -1 when a damaged one read is no longer in its place (to be read again).
int read_records(T2RecordsBlock *out, const char *what_stands, int tries, int *kept_aside) {
    SaveRead r;
    save_read(T2_RECORDS_FILE, kFileSize, &r);
    const char *name = T2_RECORDS_FILE;
    // A file not made yet is no news: the defaults are what a first start has.
    const char *kept = nullptr;
    if (r.found == SAVE_UNREADABLE) {
        if (!(kept = save_keep_damaged(name, r.id, tries))) return -1;
        std::fprintf(stderr, "tarvok 2: %s cannot be read (%s); %s; %s\n", path_map(name),
                     save_unreadable_reason(r), what_stands, kept);
    } else if (r.found == SAVE_READ) {
        const size_t got = r.bytes.size();
        if (got < sizeof T2_RECORDS_TAG || std::memcmp(r.bytes.data(), T2_RECORDS_TAG, sizeof T2_RECORDS_TAG) != 0) {
            if (!(kept = save_keep_damaged(name, r.id, tries))) return -1;
            std::fprintf(stderr, "tarvok 2: %s is no records file; %s; %s\n", path_map(name), what_stands, kept);
        } else if (got < kFileSize) {
            if (!(kept = save_keep_damaged(name, r.id, tries))) return -1;
            std::fprintf(stderr, "tarvok 2: %s is cut short (%zu of %zu bytes); %s; %s\n", path_map(name), got,
                         kFileSize, what_stands, kept);
        } else {
            std::memcpy(out->bytes, r.bytes.data() + sizeof T2_RECORDS_TAG, T2_RECORDS_BLOCK_SIZE);
            if (r.over_limit())
                std::fprintf(stderr,
                             "tarvok 2: %s is longer than the records (%llu of %zu bytes); the bytes past them are "
                             "ignored\n",
                             path_map(name), (unsigned long long)r.size, kFileSize);
            return 1;
        }
    }
    if (kept && kept_aside) *kept_aside = 1;
    return 0;
}

}  // namespace

int t2_records_read(T2RecordsBlock *out, const char *what_stands, int *kept_aside) {
    if (kept_aside) *kept_aside = 0;
    // A file another copy of the program put in place of a damaged one since
    // it was read is read in its turn.
    for (int tries = 1;; tries++) {
        const int read = read_records(out, what_stands, tries, kept_aside);
        if (read >= 0) return read;
    }
}

T2RecordsBlock *t2_records_load() {
    auto *block = (T2RecordsBlock *)mem_calloc_keep(1, sizeof(T2RecordsBlock));
    if (!block) return nullptr;
    set_defaults(block);
    t2_records_read(block, "the records start empty");
    app_slot_set(SLOT_T2_RECORDS, block);
    return block;
}

namespace {

// One row of a table: its five words (time, initials, replay id, team, car).
constexpr int kReplayWord = 2;
struct Row {
    uint32_t w[5];
    // One race: the same row whatever replay it names.
    bool same_race(const Row &o) const {
        for (int c = 0; c < 5; c++)
            if (c != kReplayWord && w[c] != o.w[c]) return false;
        return true;
    }
};
constexpr uint32_t kColumnOffsets[5] = {T2REC_TIME.off, T2REC_INITIALS.off, T2REC_REPLAY.off, T2REC_TEAM.off,
                                        T2REC_CAR.off};

Row row_at(const uint8_t *table, int r) {
    Row row;
    const ByteSpan span{table, T2_RECORDS_TABLE_SIZE};
    for (int c = 0; c < 5; c++) row.w[c] = rd_u32(span, kColumnOffsets[c] + 4 * (uint32_t)r);
    return row;
}

void put_row(uint8_t *table, int r, const Row &row) {
    for (int c = 0; c < 5; c++) put_u32(table + kColumnOffsets[c] + 4 * (uint32_t)r, row.w[c]);
}

// Times order as their bits do: a time is positive, up to the empty
// 3599.999; a negative one or a NaN of a damaged file sorts after them.
bool faster(const Row &a, const Row &b) { return a.w[0] < b.w[0]; }

// 1 when a row of `rows` names replay `id` (not 0).
bool names_replay(const Row (&rows)[T2_RECORD_ROWS], uint32_t id) {
    for (const Row &r : rows)
        if (id != 0 && r.w[kReplayWord] == id) return true;
    return false;
}

void merge_table(uint8_t *mine, const uint8_t *theirs, T2RecordIds ids) {
    Row own[T2_RECORD_ROWS], other[T2_RECORD_ROWS];
    for (int r = 0; r < T2_RECORD_ROWS; r++) {
        own[r] = row_at(mine, r);
        other[r] = row_at(theirs, r);
    }
    // Rows as a multiset: each row of this copy's matches one row of theirs
    // of the same race at most (equal rows are the defaults' empty ones, or
    // two equal races); the rows of theirs left unmatched are what this copy
    // lacks.
    bool matched[T2_RECORD_ROWS] = {};
    Row rows[2 * T2_RECORD_ROWS];
    int n = 0;
    for (const Row &mine_row : own) {
        Row row = mine_row;
        int match = -1;
        for (int k = 0; k < T2_RECORD_ROWS && match < 0; k++)
            if (!matched[k] && other[k].same_race(row)) match = k;
        if (match >= 0) matched[match] = true;
        // The file names the replays: its id for a row both hold, and none
        // that it gives another row.
        if (ids == T2_IDS_THEIRS && match >= 0) row.w[kReplayWord] = other[match].w[kReplayWord];
        if (ids == T2_IDS_THEIRS && match < 0 && names_replay(other, row.w[kReplayWord])) row.w[kReplayWord] = 0;
        rows[n++] = row;
    }
    for (int k = 0; k < T2_RECORD_ROWS; k++) {
        if (matched[k]) continue;
        Row row = other[k];
        if (ids == T2_IDS_MINE && names_replay(own, row.w[kReplayWord])) row.w[kReplayWord] = 0;
        rows[n++] = row;
    }
    // Theirs hold nothing this copy lacks: the rows stay in their order.
    if (n > T2_RECORD_ROWS) std::stable_sort(rows, rows + n, faster);
    for (int r = 0; r < T2_RECORD_ROWS; r++) put_row(mine, r, rows[r]);
}

}  // namespace

void t2_records_merge(T2RecordsBlock *mine, const T2RecordsBlock *theirs, T2RecordIds ids) {
    for (uint32_t t = 0; t < T2_RECORDS_BLOCK_SIZE; t += T2_RECORDS_TABLE_SIZE)
        merge_table(mine->bytes + t, theirs->bytes + t, ids);
}

T2RecordsBlock *t2_records_image() {
    static_assert(T2_RECORDS_ADDR >= T2_IMAGE_BASE && T2_RECORDS_ADDR + T2_RECORDS_BLOCK_SIZE <= T2_IMAGE_END);
    return reinterpret_cast<T2RecordsBlock *>(t2_guest_span(T2_RECORDS_ADDR, T2_RECORDS_BLOCK_SIZE));
}

int t2_records_save(const T2RecordsBlock *block) {
    static_assert(kFileSize == 31508);
    auto *bytes = (uint8_t *)mem_alloc(kFileSize);
    int ok = 0;
    if (bytes) {
        std::memcpy(bytes, T2_RECORDS_TAG, sizeof T2_RECORDS_TAG);
        std::memcpy(bytes + sizeof T2_RECORDS_TAG, block->bytes, T2_RECORDS_BLOCK_SIZE);
        ok = path_write_atomic(T2_RECORDS_FILE, bytes, kFileSize);
        mem_free(bytes);
    }
    return ok;  // a failed write is said by the writer
}

void t2r_records_insert(GuestAddr table, float time, int entry) {
    int r = 0;
    while (r < T2_RECORD_ROWS && !(t2_get(table, T2REC_TIME, r) >= (double)time)) r++;
    if (r == T2_RECORD_ROWS) return;
    static constexpr uint32_t kColumns[] = {T2REC_TIME.off, T2REC_INITIALS.off, T2REC_REPLAY.off, T2REC_TEAM.off,
                                            T2REC_CAR.off};
    for (int k = T2_RECORD_ROWS - 2; k >= r; k--)
        for (uint32_t c : kColumns) t2_wr_u32(t2_records_cell(table, c, k + 1), t2_rd_u32(t2_records_cell(table, c, k)));
    const GuestAddr e = t2_car_entry(entry);
    t2_set(table, T2REC_TIME, r, time);
    t2_set(table, T2REC_REPLAY, r, 0);
    t2_set(table, T2REC_TEAM, r, t2_get(e, T2ENTRY_TEAM));
    t2_set(table, T2REC_CAR, r, t2_get(e, T2ENTRY_CAR));
    t2_wr_u32(t2_addr(table, T2REC_INITIALS, 4 * (uint32_t)r), t2_rd_u32(t2_addr(e, T2ENTRY_INITIALS)));
}

int t2_replay_name(char out[64], const char *name) {
    char upper[32];
    size_t n = 0;
    for (; name && name[n] && n < sizeof upper - 1; n++) {
        char c = name[n];
        upper[n] = c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
    }
    upper[n] = 0;
    std::snprintf(out, 64, "T2REPLAYS/%s.RPL", upper);
    if (path_name_is_safe(out + 10)) return 1;
    std::fprintf(stderr, "tarvok 2: the replay name \"%s\" is refused\n", upper);
    out[0] = 0;
    return 0;
}

void t2r_replay_kept_name(char out[16], int32_t laps_index, int32_t kind, int32_t track, int32_t id) {
    std::snprintf(out, 16, "REP%c%c%c%c", (char)('0' + laps_index), (char)('0' + kind), (char)('0' + track),
                  (char)('A' + id));
}

void t2g_format_time(GuestAddr text, float seconds) {
    char buf[T2_TIME_TEXT_CAP];
    t2_time_text(buf, sizeof buf, seconds);
    t2_guest_put_string(text, buf, sizeof buf);
}

void t2r_replay_record_frame() {
    const bool attack = (t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_TIME_ATTACK) != 0;
    const GuestAddr buffer = t2_rd_u32(attack ? T2_RECORD_BUFFER_WORD : T2_PLAYBACK_BUFFER_WORD);
    const int32_t index = t2_rd_i32(T2_RECORD_INDEX_ADDR);
    int32_t limit = t2_rd_i32(T2_REPLAY_CAPACITY_ADDR);
    if (attack) limit = t2_div32(limit, 2);
    // An index outside the buffer (a damaged image) writes nothing and
    // ends the recording like a full buffer.
    if (index >= 0 && index < limit) {
        const GuestAddr frame = t2_at(buffer, T2_REPLAY_FRAME_SIZE, index);
        t2_set_bits(frame, T2FRAME_STEP, t2_rd_u32(T2_STEP_SMOOTH_ADDR));
        t2_set_bits(frame, T2FRAME_FIXED_STEP, t2_rd_u32(T2_STEP_RAW_ADDR));
        const GuestAddr controls = car_controls(T2_PLAYER_CAR_ADDR);
        for (int k = 0; k < T2_CONTROL_COUNT; k++)
            t2_set(frame, T2FRAME_CONTROLS, k, t2_get(controls, T2CTRL_VALUES, k));
    }
    if (index < 0 || (int64_t)index + 1 >= limit) {
        t2_wr_i32(T2_SAVE_PENDING_ADDR, 0);
        return;
    }
    t2_wr_i32(T2_RECORD_INDEX_ADDR, index + 1);
    t2_wr_i32(T2_RECORDED_FRAMES_ADDR, index + 1);
}

void t2r_replay_play_frame() {
    const int32_t index = t2_rd_i32(T2_PLAY_INDEX_ADDR);
    const GuestAddr controls = car_controls(T2_GHOST_CAR_ADDR);
    // Played out once the next frame would reach the capacity or the frames
    // recorded (the last recorded frame is not played); a count of 0 or an
    // index outside the frames stops at once.
    if (index >= 0 && (int64_t)index + 1 < t2_rd_i32(T2_REPLAY_CAPACITY_ADDR) &&
        (int64_t)index + 1 < t2_rd_i32(T2_PLAY_FRAMES_ADDR)) {
        const GuestAddr frame = t2_at(t2_rd_u32(T2_PLAYBACK_BUFFER_WORD), T2_REPLAY_FRAME_SIZE, index);
        t2_wr_u32(T2_STEP_SMOOTH_ADDR, t2_get_bits(frame, T2FRAME_STEP));
        t2_wr_u32(T2_STEP_RAW_ADDR, t2_get_bits(frame, T2FRAME_FIXED_STEP));
        for (int k = 0; k < T2_CONTROL_COUNT; k++)
            t2_set(controls, T2CTRL_VALUES, k, t2_get(frame, T2FRAME_CONTROLS, k));
        t2_wr_i32(T2_PLAY_INDEX_ADDR, index + 1);
        return;
    }
    const GuestAddr car = t2_car_addr(t2_rd_i32(T2_GHOST_CAR_ADDR));
    t2_set(car, T2CAR_FLAGS, (uint8_t)(t2_get(car, T2CAR_FLAGS) | T2CAR_FLAG_DONE));
    t2_set(car, T2CAR_COUNTDOWN, 0.0);
    for (int k = 0; k < T2_CONTROL_COUNT; k++) t2_set(controls, T2CTRL_VALUES, k, 0);
    if (t2_rd_i32(T2_PLAYBACK_END_FLAG_ADDR) != 0)
        t2_wr_u32(T2_RACE_STATE_ADDR, t2_rd_u32(T2_RACE_STATE_ADDR) | 3u);
}
