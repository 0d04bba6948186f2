// The saved choices file.
#include "sequel/menu/choices.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/paths.h"
#include "platform/saves.h"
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

// Word i of the record as the file stores it, and back: S(i) = (W(i) + B +
// i A) XOR i, modulo 2^32.
uint32_t encoded(uint32_t word, uint32_t i) { return (word + T2M_CHOICE_START + i * T2M_CHOICE_ADDEND) ^ i; }
// The words of the record from the file's bytes (at least a whole record).
std::vector<uint32_t> decoded(const std::vector<uint8_t> &bytes) {
    std::vector<uint32_t> words(T2_CHOICE_WORDS);
    const ByteSpan span{bytes.data(), bytes.size()};
    for (uint32_t i = 0; i < T2_CHOICE_WORDS; i++)
        words[i] = (rd_u32(span, 4 * i) ^ i) - (T2M_CHOICE_START + i * T2M_CHOICE_ADDEND);
    return words;
}

GuestAddr team_record(int t) {
    return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)t;
}
GuestAddr setup_words(int t, int car, int slot) {
    return t2_addr(team_record(t), T2TEAM_SETUPS) + 96 * (uint32_t)car + 24 * (uint32_t)slot;
}

// The saved set-ups' defaults: 2, 2, 0, 2, 2, 2.
constexpr int32_t kSetupDefaults[T2_SETUP_WORDS] = {2, 2, 0, 2, 2, 2};

// A word of the record: its range and the value taken outside it (its
// default, or 0 for a word without one).
struct Checked {
    T2Field<int32_t> word;
    int32_t lo, hi, fallback;
};
constexpr int32_t kVolumeMost = 0x7FFF;
// A league has at most six races of at most 10 points each.
constexpr int32_t kPointsMost = 60;
// A table's replay ids: 0 none, else the smallest id its other 14 rows do not hold.
constexpr int32_t kReplayIdMost = 15;
constexpr Checked kChecked[] = {
    {T2CHOICE_TEAM, 0, 3, 0},          {T2CHOICE_TEAM2, 0, 3, 0},         {T2CHOICE_GEARBOX, 0, 1, 0},
    {T2CHOICE_GEARBOX2, 0, 1, 0},      {T2CHOICE_CAR1, 0, 4, 0},          {T2CHOICE_CAR2, 0, 4, 0},
    {T2CHOICE_POSITION, 0, 6, 0},      {T2CHOICE_LEAGUE, 0, 3, 0},        {T2CHOICE_TRACKS_OPEN, 0, 4, 0},
    {T2CHOICE_LEAGUE_OPEN, 0, 3, 0},   {T2CHOICE_RACES_RUN, 0, 6, 0},     {T2CHOICE_LEAGUE_CARS, 0, 4, 0},
    {T2CHOICE_SPECIALS, 0, 2, 0},      {T2CHOICE_GEARBOX_TRACK, 0, 1, 0}, {T2CHOICE_DETAIL, 0, 2, 2},
    {T2CHOICE_LAPS, 0, 3, 1},          {T2CHOICE_LEVEL, 0, 2, 1},         {T2CHOICE_LINK_OPTION, 0, 1, 0},
    {T2CHOICE_GHOST_OFF, 0, 1, 0},     {T2CHOICE_DAMAGE, 0, 1, 0},        {T2CHOICE_MUSIC_OFF, 0, 1, 0},
    {T2CHOICE_REC_KIND, 0, 1, 0},      {T2CHOICE_REC_GAME, 0, 2, 0},      {T2CHOICE_REC_LAPS, 0, 3, 1},
    {T2CHOICE_REC_POSITION, 0, 6, 0},  {T2CHOICE_ATTRACT, 0, 5, 0},
    {T2CHOICE_CD_VOLUME, 0, kVolumeMost, 0x7FFF},
    {T2CHOICE_THIRD_VOLUME, 0, kVolumeMost, 0x7FFF},
    {T2CHOICE_FX_VOLUME, 0, kVolumeMost, 0x5FFF},
    {T2CHOICE_VIEW, 0, 6, 2},  // the race camera's modes
};

int check_word(GuestAddr a, int32_t lo, int32_t hi, int32_t fallback) {
    const int32_t v = t2_rd_i32(a);
    if (v >= lo && v <= hi) return 0;
    t2_wr_i32(a, fallback);
    return 1;
}

// Initials as the letter drum makes them: three letters A..Z and a NUL (or,
// where `empty_ok`, four zero bytes: a standings row not yet filled).
int check_initials(GuestAddr a, bool empty_ok, const char *fallback) {
    uint8_t b[4];
    for (int i = 0; i < 4; i++) b[i] = t2_rd_u8(a + (GuestAddr)i);
    bool letters = b[3] == 0;
    for (int i = 0; i < 3; i++) letters = letters && b[i] >= 'A' && b[i] <= 'Z';
    if (letters || (empty_ok && !b[0] && !b[1] && !b[2] && !b[3])) return 0;
    t2_guest_fill(a, 4, 0);
    t2_guest_put_string(a, fallback, 4);
    return 1;
}

// A word of a records row in a block's bytes: in its range, or `fallback`.
int check_cell(uint8_t *p, int32_t lo, int32_t hi, int32_t fallback) {
    const int32_t v = rd_i32(ByteSpan{p, 4}, 0);
    if (v >= lo && v <= hi) return 0;
    put_u32(p, (uint32_t)fallback);
    return 1;
}

// A records row's initials: a text that ends within its four bytes, of
// characters a text shows (the race writes the driver's, "CPU" or a
// GV_T2NAME of three).
int check_row_initials(uint8_t *p) {
    for (int i = 0; i < 4; i++) {
        const uint8_t c = p[i];
        if (c == 0) return 0;
        if (c < 0x20 || c > 0x7E) break;
    }
    std::memcpy(p, "JRV", 4);
    return 1;
}

// A records row's time: a race's time, or the empty time (never above it).
// Positive floats order as their bits do; a negative one or a NaN is above.
int check_time(uint8_t *p) {
    if (rd_u32(ByteSpan{p, 4}, 0) <= T2_EMPTY_TIME_BITS) return 0;
    put_u32(p, T2_EMPTY_TIME_BITS);
    return 1;
}

// The records rows of a block (the image's, or one read from a file): time,
// initials, replay id, and the team and car the pages use as indices.  The
// number of values replaced.
int check_records(T2RecordsBlock *block) {
    int n = 0;
    for (uint32_t t = 0; t < T2_RECORDS_BLOCK_SIZE; t += T2_RECORDS_TABLE_SIZE) {
        uint8_t *table = block->bytes + t;
        for (int row = 0; row < T2_RECORD_ROWS; row++) {
            auto cell = [&](uint32_t column) { return table + column + 4 * (uint32_t)row; };
            n += check_time(cell(T2REC_TIME.off));
            n += check_row_initials(cell(T2REC_INITIALS.off));
            n += check_cell(cell(T2REC_REPLAY.off), 0, kReplayIdMost, 0);
            n += check_cell(cell(T2REC_TEAM.off), 0, 3, row & 3);
            n += check_cell(cell(T2REC_CAR.off), 0, 4, 0);
        }
    }
    return n;
}

void records_defaults() {
    for (uint32_t table = 0; table < T2_RECORDS_BLOCK_SIZE / T2_RECORDS_TABLE_SIZE; table++) {
        const GuestAddr t = T2_RECORDS_ADDR + T2_RECORDS_TABLE_SIZE * table;
        for (int row = 0; row < T2_RECORD_ROWS; row++) {
            t2_set_bits(t, T2REC_TIME, row, T2_EMPTY_TIME_BITS);
            t2_guest_put_string(t2_addr(t, T2REC_INITIALS, 4 * (uint32_t)row), "JRV", 4);
            t2_set(t, T2REC_REPLAY, row, 0);
            t2_set(t, T2REC_TEAM, row, row & 3);
            t2_set(t, T2REC_CAR, row, 0);
        }
    }
}

// Without a whole choices file the records come from where the race keeps
// them (this process's block, else "gravlin.t2records"), so that the
// default tables never travel to a race and over the user's records.
void kept_records() {
    const T2RecordsBlock *block = (const T2RecordsBlock *)app_slot_get(SLOT_T2_RECORDS);
    // Anything in the records file's place is looked at: a damaged one is
    // kept aside and a folder told, as the race would find them.
    if (!block && save_look(T2_RECORDS_FILE) != SAVE_MISSING) block = t2_records_load();
    if (!block) return;
    t2_guest_write(T2_RECORDS_ADDR, block->bytes, T2_RECORDS_BLOCK_SIZE);
    const int replaced = check_records(t2_records_image());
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

// The choices file as it stands now, decoded; false when there is no whole
// one.  One damaged since this menu read it (a save never leaves it so) is
// kept aside before the save takes its place, as the loader keeps one.
bool saved_words(std::vector<uint32_t> *words) {
    // A file another copy of the program put in place of a damaged one
    // since it was read is read in its turn.
    for (int tries = 1;; tries++) {
        SaveRead r;
        save_read(T2_CHOICE_FILE, kFileSize + 1, &r);
        if (r.found == SAVE_UNREADABLE) {
            const char *kept = save_keep_damaged(T2_CHOICE_FILE, r.id, tries);
            if (!kept) continue;
            std::fprintf(stderr, "menu: %s cannot be read (%s); %s\n", path_map(T2_CHOICE_FILE),
                         save_unreadable_reason(r), kept);
            return false;
        }
        if (r.found == SAVE_READ && r.bytes.size() < kFileSize) {
            const char *kept = save_keep_damaged(T2_CHOICE_FILE, r.id, tries);
            if (!kept) continue;
            std::fprintf(stderr, "menu: %s is cut short (%zu of %u bytes); %s\n", path_map(T2_CHOICE_FILE),
                         r.bytes.size(), kFileSize, kept);
            return false;
        }
        if (r.found != SAVE_READ) return false;
        *words = decoded(r.bytes);
        return true;
    }
}

// What another copy of the program in this home may have added to the file
// since this menu read it: the records rows and the openings a league won
// (the tracks open, the highest league open, a team's fifth car), which only
// ever grow.  The rest is this menu's own choice, the league in play
// included: the last one saved stands.
void merge_saved_choices() {
    std::vector<uint32_t> w;
    if (!saved_words(&w)) return;
    auto word = [&](GuestAddr a) { return (int32_t)w[(a - T2_CHOICE_RECORD_ADDR) / 4]; };
    auto more = [&](GuestAddr a, int32_t most) {
        const int32_t v = word(a);
        if (v >= 0 && v <= most && v > t2_rd_i32(a)) t2_wr_i32(a, v);
    };
    more(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TRACKS_OPEN), 4);
    more(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE_OPEN), 3);
    for (int t = 0; t < T2_TEAMS; t++) more(t2_addr(team_record(t), T2TEAM_LEAGUE_WON), 1);
    std::vector<uint8_t> block(sizeof(T2RecordsBlock));
    auto *theirs = reinterpret_cast<T2RecordsBlock *>(block.data());
    for (uint32_t i = 0; i < T2_RECORDS_BLOCK_SIZE / 4; i++)
        put_u32(theirs->bytes + 4 * i, (uint32_t)word(T2_RECORDS_ADDR + 4 * i));
    // Values out of range are the loader's to say (it keeps such a file
    // aside when it reads it); their defaults are merged.
    check_records(theirs);
    // The file is a copy, whose replay ids may be older than the image's:
    // "gravlin.t2records" names the replays, and the image took its ids
    // when the menu loaded and when a race ended.
    t2_records_merge(t2_records_image(), theirs, T2_IDS_MINE);
}

// The records the race keeps ("gravlin.t2records") beside the choices':
// a record entered by a race this menu did not start (from the command
// line, or by another copy of the program) shows on the records page and
// travels on with the choices.
void merge_race_records() {
    std::vector<uint8_t> file(sizeof(T2RecordsBlock));
    auto *theirs = reinterpret_cast<T2RecordsBlock *>(file.data());
    if (!t2_records_read(theirs, "the menu's own records stand")) return;
    if (const int replaced = check_records(theirs))
        std::fprintf(stderr, "menu: the kept records: %d value(s) out of range, their defaults taken\n", replaced);
    t2_records_merge(t2_records_image(), theirs, T2_IDS_THEIRS);
}

}  // namespace

void t2m_save_choices() {
    // Read again, merged and written in one step that no other copy in
    // this home interleaves with its own.
    SaveMergeLock lock;
    merge_saved_choices();
    const int slot = open_choices(T2_STR_CHOICE_DAT_ADDR, T2_STR_CHOICE_WB_ADDR);
    if (!slot) {
        g_choices.save_failed = 1;
        return;
    }
    std::vector<uint8_t> bytes(kFileSize);
    for (uint32_t i = 0; i < T2_CHOICE_WORDS; i++)
        put_u32(bytes.data() + 4 * i, encoded(t2_rd_u32(T2_CHOICE_RECORD_ADDR + 4 * i), i));
    const bool written = t2_choice_write(slot, bytes.data(), bytes.size()) == bytes.size();
    const bool kept = t2_choice_close(slot) == 1;
    g_choices.save_failed = !(written && kept);
}

namespace {

// One read of the choices file into the record (t2m_load_choices); false
// when a damaged one read is no longer in its place, to be read again.
bool load_choices(int tries) {
    const int slot = open_choices(T2_STR_CHOICE_DAT_ADDR, T2_STR_CHOICE_RB_ADDR);
    if (!slot) {
        // Anything there but a folder is kept aside before the defaults are
        // saved in its place (even a file the menu could not open for
        // want of a slot or of room for its name).
        int error = 0;
        SaveId id;
        const SaveFound found = save_look(T2_CHOICE_FILE, nullptr, &error, &id);
        if (found == SAVE_UNREADABLE || found == SAVE_READ) {
            const char *why = found == SAVE_READ ? "the menu could not open it" : save_error_text(error);
            const char *kept = save_keep_damaged(T2_CHOICE_FILE, id, tries);
            if (!kept) return false;
            std::fprintf(stderr, "menu: %s cannot be read (%s); the defaults are taken; %s\n",
                         path_map(T2_CHOICE_FILE), why, kept);
        }
        t2m_choice_defaults();
        kept_records();
        return true;
    }
    // One byte more than the record tells a file that is longer.
    std::vector<uint8_t> bytes(kFileSize + 1);
    const size_t got = t2_choice_read(slot, bytes.data(), bytes.size());
    SaveId id;
    t2_choice_file_id(slot, &id);
    t2_choice_close(slot);
    if (got < kFileSize) {
        const char *kept = save_keep_damaged(T2_CHOICE_FILE, id, tries);
        if (!kept) return false;
        std::fprintf(stderr, "menu: %s is cut short (%zu of %u bytes); the defaults are taken; %s\n",
                     path_map(T2_CHOICE_FILE), got, kFileSize, kept);
        t2m_choice_defaults();
        kept_records();
        return true;
    }
    if (got > kFileSize) {
        uint64_t size = 0;
        save_look(T2_CHOICE_FILE, &size);
        std::fprintf(stderr, "menu: %s is longer than the choices (%llu of %u bytes); the bytes past them are ignored\n",
                     path_map(T2_CHOICE_FILE), (unsigned long long)(size > got ? size : got), kFileSize);
    }
    const std::vector<uint32_t> words = decoded(bytes);
    for (uint32_t i = 0; i < T2_CHOICE_WORDS; i++) t2_wr_u32(T2_CHOICE_RECORD_ADDR + 4 * i, words[i]);
    // Words outside their ranges make a damaged file: their defaults are
    // taken, the rest stays, and the file itself is kept as it was.
    const int replaced = t2m_check_choices();
    if (replaced) {
        const char *kept = save_keep_damaged(T2_CHOICE_FILE, id, tries);
        if (!kept) return false;
        std::fprintf(stderr, "menu: %s: %d value(s) out of range, their defaults taken; %s\n",
                     path_map(T2_CHOICE_FILE), replaced, kept);
    }
    merge_race_records();
    return true;
}

}  // namespace

void t2m_load_choices() {
    // A save that failed left the file older than the record: the record stays.
    if (g_choices.save_failed) return;
    // A file another copy of the program put in place of a damaged one since
    // it was read is read in its turn.
    for (int tries = 1;; tries++)
        if (load_choices(tries)) return;
}

void t2m_choice_defaults() {
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEVEL, 1);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_DETAIL, 2);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_CD_VOLUME, 0x7FFF);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_THIRD_VOLUME, 0x7FFF);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_FX_VOLUME, 0x5FFF);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_VIEW, 2);
    records_defaults();
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_REC_LAPS, 1);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LAPS, 1);
    t2_guest_put_string(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME), "JRV", 4);
    t2_guest_put_string(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME2), "JRV", 4);
    for (int t = 0; t < T2_TEAMS; t++) {
        t2_set(team_record(t), T2TEAM_CAR, 1);
        for (int car = 0; car < T2_SETUP_CARS; car++)
            for (int slot = 0; slot < T2_SETUP_SLOTS; slot++)
                for (int k = 0; k < T2_SETUP_WORDS; k++)
                    t2_wr_i32(setup_words(t, car, slot) + 4 * (uint32_t)k, kSetupDefaults[k]);
    }
}

int t2m_check_choices() {
    int n = 0;
    for (const Checked &c : kChecked) n += check_word(t2_addr(T2_CHOICE_RECORD_ADDR, c.word), c.lo, c.hi, c.fallback);
    for (T2Array<uint8_t> name : {T2CHOICE_NAME, T2CHOICE_NAME2})
        n += check_initials(t2_addr(T2_CHOICE_RECORD_ADDR, name), false, "JRV");
    for (int k = 0; k < T2_CARS; k++) {
        const GuestAddr row = t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_STANDINGS) + T2_STANDING_SIZE * (uint32_t)k;
        n += check_word(t2_addr(row, T2STAND_TEAM), 0, 3, 0);
        n += check_initials(t2_addr(row, T2STAND_INITIALS), true, "");
        n += check_word(t2_addr(row, T2STAND_POINTS), 0, kPointsMost, 0);
    }
    for (int t = 0; t < T2_TEAMS; t++) {
        n += check_word(t2_addr(team_record(t), T2TEAM_CAR), 0, 4, 1);
        n += check_word(t2_addr(team_record(t), T2TEAM_LEAGUE_WON), 0, 1, 0);
        for (int car = 0; car < T2_SETUP_CARS; car++)
            for (int slot = 0; slot < T2_SETUP_SLOTS; slot++)
                for (int k = 0; k < T2_SETUP_WORDS; k++) {
                    const bool tyre = k == T2SETUP_TYRE;
                    n += check_word(setup_words(t, car, slot) + 4 * (uint32_t)k, tyre ? -1 : 0, tyre ? 2 : 4,
                                    kSetupDefaults[k]);
                }
    }
    return n + check_records(t2_records_image());
}

int t2m_choices_save_failed() { return g_choices.save_failed; }

void t2m_choices_reset_run() { g_choices = T2mChoicesRun{}; }
