// The saved choices file.
#include "sequel/menu/choices.h"

#include <cstdio>
#include <vector>

#include "platform/app.h"
#include "platform/paths.h"
#include "sequel/race/records.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/text.h"

namespace {

struct T2mChoicesRun {
    int save_failed = 0;  // the record in memory is newer than the file
};

T2mChoicesRun g_choices;

constexpr uint32_t kFileSize = 4 * T2_CHOICE_WORDS;
constexpr uint32_t kPathRoom = 128;

GuestAddr field(uint32_t offset) { return T2_CHOICE_RECORD_ADDR + offset; }
GuestAddr team_record(int t) { return field(T2CHOICE_TEAMS + T2_TEAM_RECORD_SIZE * (uint32_t)t); }
GuestAddr setup_words(int t, int car, int slot) {
    return team_record(t) + T2TEAM_SETUPS + 96 * (uint32_t)car + 24 * (uint32_t)slot;
}

// The saved set-ups' defaults: 2, 2, 0, 2, 2, 2.
constexpr int32_t kSetupDefaults[T2_SETUP_WORDS] = {2, 2, 0, 2, 2, 2};

// A word the pages use as an index: its range and the value taken outside it.
struct Checked {
    uint32_t offset;
    int32_t lo, hi, fallback;
};
constexpr Checked kChecked[] = {
    {T2CHOICE_TEAM, 0, 3, 0},          {T2CHOICE_TEAM2, 0, 3, 0},         {T2CHOICE_CAR1, 0, 4, 0},
    {T2CHOICE_CAR2, 0, 4, 0},          {T2CHOICE_POSITION, 0, 6, 0},      {T2CHOICE_LEAGUE, 0, 3, 0},
    {T2CHOICE_TRACKS_OPEN, 0, 4, 0},   {T2CHOICE_LEAGUE_OPEN, 0, 3, 0},   {T2CHOICE_RACES_RUN, 0, 6, 0},
    {T2CHOICE_LEAGUE_CARS, 0, 4, 0},   {T2CHOICE_LAPS, 0, 3, 1},          {T2CHOICE_LEVEL, 0, 2, 1},
    {T2CHOICE_REC_KIND, 0, 1, 0},      {T2CHOICE_REC_GAME, 0, 2, 0},      {T2CHOICE_REC_LAPS, 0, 3, 1},
    {T2CHOICE_REC_POSITION, 0, 6, 0},  {T2CHOICE_ATTRACT, 0, 5, 0},
};

int check_word(GuestAddr a, int32_t lo, int32_t hi, int32_t fallback) {
    const int32_t v = t2_rd_i32(a);
    if (v >= lo && v <= hi) return 0;
    t2_wr_i32(a, fallback);
    return 1;
}

// The records rows' team and car, which the pages use as indices.
int check_records() {
    int n = 0;
    for (uint32_t table = 0; table < T2_RECORDS_BLOCK_SIZE / T2_RECORDS_TABLE_SIZE; table++) {
        const GuestAddr t = T2_RECORDS_ADDR + T2_RECORDS_TABLE_SIZE * table;
        for (int row = 0; row < T2_RECORD_ROWS; row++) {
            n += check_word(t2_records_cell(t, T2REC_TEAM, row), 0, 3, row & 3);
            n += check_word(t2_records_cell(t, T2REC_CAR, row), 0, 4, 0);
        }
    }
    return n;
}

void records_defaults() {
    for (uint32_t table = 0; table < T2_RECORDS_BLOCK_SIZE / T2_RECORDS_TABLE_SIZE; table++) {
        const GuestAddr t = T2_RECORDS_ADDR + T2_RECORDS_TABLE_SIZE * table;
        for (int row = 0; row < T2_RECORD_ROWS; row++) {
            t2_wr_f32_bits(t2_records_cell(t, T2REC_TIME, row), T2_EMPTY_TIME_BITS);
            t2_guest_put_string(t2_records_cell(t, T2REC_INITIALS, row), "JRV", 4);
            t2_wr_i32(t2_records_cell(t, T2REC_REPLAY, row), 0);
            t2_wr_i32(t2_records_cell(t, T2REC_TEAM, row), row & 3);
            t2_wr_i32(t2_records_cell(t, T2REC_CAR, row), 0);
        }
    }
}

// Without a whole choices file the records come from where the race keeps
// them (this process's block, else "gravlin.t2records"), so that the
// default tables never travel to a race and over the user's records.
void kept_records() {
    const T2RecordsBlock *block = (const T2RecordsBlock *)app_slot_get(SLOT_T2_RECORDS);
    if (!block && path_exists(T2_RECORDS_FILE)) block = t2_records_load();
    if (!block) return;
    t2_guest_write(T2_RECORDS_ADDR, block->bytes, T2_RECORDS_BLOCK_SIZE);
    const int replaced = check_records();
    if (replaced) std::fprintf(stderr, "menu: the kept records: %d value(s) out of range, their defaults taken\n", replaced);
}

// "%s\config\choice.dat" with the game folder text, opened in `mode`; the
// choice slot or 0.
int open_choices(GuestAddr format, GuestAddr mode) {
    T2ScratchFrame frame(kPathRoom);
    if (!frame.ok()) return 0;
    t2_guest_sprintf(frame.addr, format, T2_FOLDER_TEXT_ADDR);
    return t2_file_open_choice(frame.addr, mode);
}

}  // namespace

void t2m_save_choices() {
    const int slot = open_choices(T2_STR_CHOICE_DAT_ADDR, T2_STR_CHOICE_WB_ADDR);
    if (!slot) {
        g_choices.save_failed = 1;
        return;
    }
    std::vector<uint8_t> bytes(kFileSize);
    uint32_t addend = T2M_CHOICE_START;
    for (uint32_t i = 0; i < T2_CHOICE_WORDS; i++) {
        const uint32_t s = (t2_rd_u32(field(4 * i)) + addend) ^ i;
        for (int b = 0; b < 4; b++) bytes[4 * i + (uint32_t)b] = (uint8_t)(s >> (8 * b));
        addend += T2M_CHOICE_ADDEND;
    }
    const bool written = t2_choice_write(slot, bytes.data(), bytes.size()) == bytes.size();
    const bool kept = t2_choice_close(slot) == 1;
    g_choices.save_failed = !(written && kept);
}

void t2m_load_choices() {
    // A save that failed left the file older than the record: the record stays.
    if (g_choices.save_failed) return;
    const int slot = open_choices(T2_STR_CHOICE_DAT_ADDR, T2_STR_CHOICE_RB_ADDR);
    if (!slot) {
        t2m_choice_defaults();
        kept_records();
        return;
    }
    std::vector<uint8_t> bytes(kFileSize);
    const size_t got = t2_choice_read(slot, bytes.data(), bytes.size());
    t2_choice_close(slot);
    if (got < kFileSize) {
        std::fprintf(stderr, "menu: gravlin.t2choice is cut short (%zu of %u bytes); the defaults are taken\n", got,
                     kFileSize);
        t2m_choice_defaults();
        kept_records();
        return;
    }
    uint32_t addend = T2M_CHOICE_START;
    for (uint32_t i = 0; i < T2_CHOICE_WORDS; i++) {
        uint32_t s = 0;
        for (int b = 0; b < 4; b++) s |= (uint32_t)bytes[4 * i + (uint32_t)b] << (8 * b);
        t2_wr_u32(field(4 * i), (s ^ i) - addend);
        addend += T2M_CHOICE_ADDEND;
    }
    const int replaced = t2m_check_choices();
    if (replaced)
        std::fprintf(stderr, "menu: gravlin.t2choice: %d value(s) out of range, their defaults taken\n", replaced);
}

void t2m_choice_defaults() {
    t2_wr_i32(field(T2CHOICE_LEVEL), 1);
    t2_wr_i32(field(T2CHOICE_DETAIL), 2);
    t2_wr_i32(field(T2CHOICE_CD_VOLUME), 0x7FFF);
    t2_wr_i32(field(T2CHOICE_THIRD_VOLUME), 0x7FFF);
    t2_wr_i32(field(T2CHOICE_FX_VOLUME), 0x5FFF);
    t2_wr_i32(field(T2CHOICE_VIEW), 2);
    records_defaults();
    t2_wr_i32(field(T2CHOICE_REC_LAPS), 1);
    t2_wr_i32(field(T2CHOICE_LAPS), 1);
    t2_guest_put_string(field(T2CHOICE_NAME), "JRV", 4);
    t2_guest_put_string(field(T2CHOICE_NAME2), "JRV", 4);
    for (int t = 0; t < T2_TEAMS; t++) {
        t2_wr_i32(team_record(t) + T2TEAM_CAR, 1);
        for (int car = 0; car < T2_SETUP_CARS; car++)
            for (int slot = 0; slot < T2_SETUP_SLOTS; slot++)
                for (int k = 0; k < T2_SETUP_WORDS; k++)
                    t2_wr_i32(setup_words(t, car, slot) + 4 * (uint32_t)k, kSetupDefaults[k]);
    }
}

int t2m_check_choices() {
    int n = 0;
    for (const Checked &c : kChecked) n += check_word(field(c.offset), c.lo, c.hi, c.fallback);
    // The initials are read as texts: each ends within its four bytes.
    for (uint32_t name : {T2CHOICE_NAME, T2CHOICE_NAME2})
        if (t2_rd_u8(field(name) + 3) != 0) {
            t2_wr_u8(field(name) + 3, 0);
            n++;
        }
    for (int k = 0; k < T2_CARS; k++)
        n += check_word(field(T2CHOICE_STANDINGS + T2_STANDING_SIZE * (uint32_t)k), 0, 3, 0);
    for (int t = 0; t < T2_TEAMS; t++) {
        n += check_word(team_record(t) + T2TEAM_CAR, 0, 4, 1);
        for (int car = 0; car < T2_SETUP_CARS; car++)
            for (int slot = 0; slot < T2_SETUP_SLOTS; slot++)
                for (int k = 0; k < T2_SETUP_WORDS; k++) {
                    const bool tyre = k == T2SETUP_TYRE;
                    n += check_word(setup_words(t, car, slot) + 4 * (uint32_t)k, tyre ? -1 : 0, tyre ? 2 : 4,
                                    kSetupDefaults[k]);
                }
    }
    return n + check_records();
}

int t2m_choices_save_failed() { return g_choices.save_failed; }

void t2m_choices_reset_run() { g_choices = T2mChoicesRun{}; }
