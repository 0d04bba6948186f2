// The records block and its text file "gravlin.records".
#include "race/records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/paths.h"
#include "platform/saves.h"
#include "race/replay.h"
#include "race/rules.h"

RecordsBlock g_records;

namespace {

struct RecordsRun {
    // The block as this copy last read or wrote the file: what differs
    // from it in g_records is this copy's own change.
    RecordsBlock base{};
};
RecordsRun g_rec;

constexpr const char *kFile = "gravlin.records";
constexpr size_t kLineMax = 127;     // what a line may hold
constexpr size_t kFileLimit = 1u << 16;  // far more than the 31 lines need: what is read of a file
constexpr int kFileLines = 1 + REC_TRACKS * REC_ENTRIES;
// One line "%s %d %d %d %d" and 30 of "%.4f %s %.4f %s %d": a time of
// up to 40 digits is far beyond any real value but still fits.
constexpr size_t kTextMax = 64 + REC_TRACKS * REC_ENTRIES * 128;
// What stands when a save finds the file damaged since this copy read it.
constexpr const char *kInMemory = "the records in memory stand";

void set_name(char out[4], const char *name) {
    std::memset(out, 0, 4);
    std::memcpy(out, name, std::strlen(name) < 3 ? std::strlen(name) : 3);
}

// The stored name, or the default where the stored one would not read back.
const char *name_to_write(const char name[4]) { return rec_name_loads_back(name) ? name : "PYD"; }

// Copies the next line (without its end) into `line`, at most kLineMax
// characters; false at the end of the text.
bool next_line(const char *text, size_t size, size_t *pos, char (&line)[kLineMax + 1]) {
    if (*pos >= size) return false;
    size_t n = 0;
    while (*pos < size && text[*pos] != '\n') {
        if (n < kLineMax) line[n++] = text[*pos] ? text[*pos] : ' ';
        (*pos)++;
    }
    if (*pos < size) (*pos)++;  // the '\n'
    line[n] = 0;
    return true;
}

}  // namespace

void rec_defaults(RecordsBlock *b) {
    std::memset(b, 0, sizeof *b);
    set_name(b->initials, "PYD");
    for (RecordsTable &t : b->tracks) {
        for (int i = 0; i < REC_ENTRIES; i++) {
            t.lap_time[i] = REC_DEFAULT_LAP;
            t.race_time[i] = REC_DEFAULT_RACE;
            set_name(t.lap_name[i], "PYD");
            set_name(t.race_name[i], "PYD");
        }
    }
}

int rec_name_loads_back(const char name[4]) {
    size_t n = 0;
    while (n < 4 && name[n]) n++;
    if (n == 0 || n > 3) return 0;
    for (size_t i = 0; i < n; i++)
        if (std::isspace((unsigned char)name[i])) return 0;
    return 1;
}

int rec_parse_text(const char *text, size_t size, RecordsBlock *b, size_t *used) {
    size_t pos = 0;
    if (used) *used = 0;
    char line[kLineMax + 1];
    if (!text || !next_line(text, size, &pos, line)) return 0;
    char initials[4] = {};
    int v[4] = {b->unlock_level, b->level_shown, b->all_unlocked, b->next_intro};
    if (std::sscanf(line, "%3s %d %d %d %d", initials, &v[0], &v[1], &v[2], &v[3]) < 4) return 0;
    std::memcpy(b->initials, initials, 4);
    b->unlock_level = v[0];
    b->level_shown = v[1];
    b->all_unlocked = v[2];
    b->next_intro = ((v[3] % 6) + 6) % 6;
    int lines = 1;
    if (used) *used = pos;
    for (RecordsTable &t : b->tracks) {
        for (int i = 0; i < REC_ENTRIES; i++) {
            if (!next_line(text, size, &pos, line)) return lines;
            float lap = 0, race = 0;
            char lap_name[4] = {}, race_name[4] = {};
            int replay = 0;
            if (std::sscanf(line, "%f %3s %f %3s %d", &lap, lap_name, &race, race_name, &replay) < 4) return lines;
            t.lap_time[i] = lap;
            t.race_time[i] = race;
            std::memcpy(t.lap_name[i], lap_name, 4);
            std::memcpy(t.race_name[i], race_name, 4);
            t.replay[i] = replay;
            lines++;
            if (used) *used = pos;
        }
    }
    return lines;
}

size_t rec_format_text(const RecordsBlock *b, char *out, size_t size) {
    size_t used = 0;
    auto put = [&](int n) {
        if (n > 0) used += (size_t)n;
        if (used > size) used = size;
    };
    put(std::snprintf(out, size, "%s %d %d %d %d\n", name_to_write(b->initials), b->unlock_level, b->level_shown,
                      b->all_unlocked, b->next_intro));
    for (const RecordsTable &t : b->tracks)
        for (int i = 0; i < REC_ENTRIES; i++)
            put(std::snprintf(out + used, size - used, "%.4f %s %.4f %s %d\n", (double)t.lap_time[i],
                              name_to_write(t.lap_name[i]), (double)t.race_time[i], name_to_write(t.race_name[i]),
                              t.replay[i]));
    return used;
}

namespace {

// Reads the file over the defaults in `b`: the lines taken (0 without a
// file or a first line that reads), `r` what was found.
int read_file(RecordsBlock *b, SaveRead *r, size_t *used) {
    rec_defaults(b);
    save_read(kFile, kFileLimit, r);
    if (r->found != SAVE_READ) return 0;
    return rec_parse_text((const char *)r->bytes.data(), r->bytes.size(), b, used);
}

// A file there that `read_file` did not read whole (`lines` of it): kept
// aside and said, with what then stands: `none_taken` when nothing of it
// is (it cannot be read, or its first line does not read), `rest_default`
// when the lines before the damaged one are.
enum Judged { FILE_WHOLE, FILE_KEPT, FILE_REPLACED };
Judged keep_damaged(const SaveRead &r, int lines, int tries, const char *none_taken, const char *rest_default) {
    if (r.found == SAVE_UNREADABLE) {
        const char *kept = save_keep_damaged(kFile, r.id, tries);
        if (!kept) return FILE_REPLACED;
        std::fprintf(stderr, "gravlin: %s cannot be read (%s); %s; %s\n", path_map(kFile), save_unreadable_reason(r),
                     none_taken, kept);
        return FILE_KEPT;
    }
    if (r.found != SAVE_READ || lines >= kFileLines) return FILE_WHOLE;
    const char *kept = save_keep_damaged(kFile, r.id, tries);
    if (!kept) return FILE_REPLACED;
    if (lines == 0)
        std::fprintf(stderr, "gravlin: %s is no records file (its first line does not read); %s; %s\n",
                     path_map(kFile), none_taken, kept);
    else
        std::fprintf(stderr, "gravlin: %s is damaged at line %d of its %d; %s; %s\n", path_map(kFile), lines + 1,
                     kFileLines, rest_default, kept);
    return FILE_KEPT;
}

// `read_file` with a damaged file kept aside (`keep_damaged`); one that
// another copy of the program replaced since it was read is passed over
// for what stands there now.  True when one was kept aside; `*lines` the
// lines taken.
bool read_judged(RecordsBlock *b, SaveRead *r, size_t *used, int *lines, const char *none_taken,
                 const char *rest_default) {
    for (int tries = 1;; tries++) {
        *lines = read_file(b, r, used);
        const Judged j = keep_damaged(*r, *lines, tries, none_taken, rest_default);
        if (j != FILE_REPLACED) return j == FILE_KEPT;
    }
}

void load_file() {
    SaveRead r;
    size_t used = 0;
    int lines = 0;
    if (read_judged(&g_records, &r, &used, &lines, "the default records are taken",
                    "the records from it on are the defaults")) {
        // The lines read of a cut one stay: written again in its place.
        if (lines > 0) {
            g_rec.base = g_records;
            rec_save();
        }
        return;
    }
    if (r.found != SAVE_READ) return;
    bool more = r.over_limit();
    for (size_t i = used; i < r.bytes.size() && !more; i++) more = !std::isspace(r.bytes[i]);
    if (more)
        std::fprintf(stderr, "gravlin: %s holds more than its %d lines (%llu bytes); the rest is ignored\n",
                     path_map(kFile), kFileLines, (unsigned long long)r.size);
}

// An entry of a list; two are the same when the file writes them alike
// (times at four decimals), so that one read back and one held in memory
// compare equal.
struct Entry {
    float time;
    char name[4];
    int32_t replay;
};

bool same(const Entry &a, const Entry &b) {
    char ta[64], tb[64];
    std::snprintf(ta, sizeof ta, "%.4f", (double)a.time);
    std::snprintf(tb, sizeof tb, "%.4f", (double)b.time);
    return std::strcmp(ta, tb) == 0 && std::memcmp(a.name, b.name, 4) == 0 && a.replay == b.replay;
}

// Best first; a time that is no number (a damaged file's "nan") last.
bool faster(const Entry &a, const Entry &b) {
    const float x = std::isnan(a.time) ? INFINITY : a.time, y = std::isnan(b.time) ? INFINITY : b.time;
    return x < y;
}

// One best-first list of five (the laps without numbers): every entry
// either holds stays, one both hold once (entries leave a list only by
// being pushed past its fifth), the fastest five, this copy's first among
// equal times.  A replay number of this copy's entry that an entry of
// theirs holds is dropped: their file named that replay last.
void merge_list(float mine_t[REC_ENTRIES], char mine_n[REC_ENTRIES][4], int32_t *mine_r, const float their_t[],
                const char their_n[][4], const int32_t *their_r) {
    Entry own[REC_ENTRIES], other[REC_ENTRIES];
    for (int i = 0; i < REC_ENTRIES; i++) {
        own[i] = Entry{mine_t[i], {}, mine_r ? mine_r[i] : 0};
        std::memcpy(own[i].name, mine_n[i], 4);
        other[i] = Entry{their_t[i], {}, their_r ? their_r[i] : 0};
        std::memcpy(other[i].name, their_n[i], 4);
    }
    bool matched[REC_ENTRIES] = {};
    for (const Entry &e : own)
        for (int k = 0; k < REC_ENTRIES; k++)
            if (!matched[k] && same(other[k], e)) {
                matched[k] = true;
                break;
            }
    Entry all[2 * REC_ENTRIES];
    int n = 0;
    for (const Entry &e : own) all[n++] = e;
    for (int k = 0; k < REC_ENTRIES; k++)
        if (!matched[k]) all[n++] = other[k];
    if (n == REC_ENTRIES) return;
    for (int i = 0; i < REC_ENTRIES; i++) {
        Entry &e = all[i];
        bool in_theirs = false, number_taken = false;
        for (const Entry &o : other) {
            in_theirs = in_theirs || same(o, e);
            number_taken = number_taken || (e.replay != 0 && o.replay == e.replay);
        }
        if (number_taken && !in_theirs) e.replay = 0;
    }
    std::stable_sort(all, all + n, faster);
    for (int i = 0; i < REC_ENTRIES; i++) {
        mine_t[i] = all[i].time;
        std::memcpy(mine_n[i], all[i].name, 4);
        if (mine_r) mine_r[i] = all[i].replay;
    }
}

// What another copy of the program in this home may have saved since this
// one read the file, taken into g_records: their records (the lists
// merged), and each of the other values as theirs unless this copy changed
// it since (the unlock state a championship or a cheat word set, the
// initials, the next intro).
void merge_theirs(const RecordsBlock &theirs) {
    RecordsBlock &mine = g_records;
    const RecordsBlock &base = g_rec.base;
    if (std::memcmp(mine.initials, base.initials, 4) == 0) std::memcpy(mine.initials, theirs.initials, 4);
    auto take = [](int32_t &m, int32_t b, int32_t t) {
        if (m == b) m = t;
    };
    take(mine.unlock_level, base.unlock_level, theirs.unlock_level);
    take(mine.level_shown, base.level_shown, theirs.level_shown);
    take(mine.all_unlocked, base.all_unlocked, theirs.all_unlocked);
    take(mine.next_intro, base.next_intro, theirs.next_intro);
    for (int k = 0; k < REC_TRACKS; k++) {
        RecordsTable &m = mine.tracks[k];
        const RecordsTable &t = theirs.tracks[k];
        merge_list(m.lap_time, m.lap_name, nullptr, t.lap_time, t.lap_name, nullptr);
        merge_list(m.race_time, m.race_name, m.replay, t.race_time, t.race_name, t.replay);
    }
}

// The file read again under the home's merge lock, and what another copy
// saved since this one read it kept.  One that does not read whole now
// (damaged since) is kept aside and said before this copy's block takes
// its place; one whose saves are refused is not looked at again.  `file`,
// when given, gets what the file held (what was read of it over the
// defaults; this copy's last read or write when it was not looked at).
void merge_file(RecordsBlock *file = nullptr) {
    if (save_refused(kFile)) {
        if (file) *file = g_rec.base;
        return;
    }
    SaveRead r;
    RecordsBlock theirs;
    int lines = 0;
    const bool kept = read_judged(&theirs, &r, nullptr, &lines, kInMemory, kInMemory);
    if (file) *file = theirs;
    if (!kept && lines == kFileLines) merge_theirs(theirs);
}

int write_file() {
    std::vector<char> text(kTextMax);
    size_t n = rec_format_text(&g_records, text.data(), text.size());
    // A failed write is said by the writer.
    const int written = n < text.size() && path_write_atomic(kFile, text.data(), n);
    if (written) g_rec.base = g_records;
    return written;
}

}  // namespace

void rec_load() {
    load_file();
    g_rec.base = g_records;
}

int rec_save() {
    // Read again, merged and written in one step that no other copy in this
    // home interleaves with its own.
    SaveMergeLock lock;
    merge_file();
    return write_file();
}

int rec_insert(float times[REC_ENTRIES], char names[REC_ENTRIES][4], int32_t *numbers, float time) {
    int place = 0;
    while (place < REC_ENTRIES && times[place] < time) place++;
    if (place == REC_ENTRIES) return -1;
    for (int i = REC_ENTRIES - 1; i > place; i--) {
        times[i] = times[i - 1];
        std::memcpy(names[i], names[i - 1], 4);
        if (numbers) numbers[i] = numbers[i - 1];
    }
    times[place] = time;
    std::memset(names[place], 0, 4);
    std::memcpy(names[place], name_to_write(g_records.initials), 3);
    if (numbers) numbers[place] = 0;
    return place;
}

int rec_free_replay_number(const RecordsTable *t, const RecordsTable *also) {
    for (int n = 1;; n++) {
        bool taken = false;
        for (int i = 0; i < REC_ENTRIES; i++) taken = taken || t->replay[i] == n || (also && also->replay[i] == n);
        if (!taken) return n;
    }
}

void rec_enter_result(int track, int (*save_replay)(int track, int number)) {
    RaceState &r = g_race_state;
    if (!r.result_pending) return;
    r.result_pending = 0;
    if (track < 1 || track > REC_TRACKS) return;
    // The file read again and merged, the times entered, the replay saved
    // under a number free in both, and the file written: one step that no
    // other copy in this home interleaves with its own, so that neither
    // takes the other's number.
    SaveMergeLock lock;
    RecordsBlock file;
    merge_file(&file);
    RecordsTable &t = g_records.tracks[track - 1];
    rec_insert(t.lap_time, t.lap_name, nullptr, r.result_best_lap);
    int place = -1, number = 0;
    char name[700] = {};
    SaveId made;
    if (r.result_laps == 3) {
        // A number no entry held before this time entered, nor the file:
        // the replay saved never replaces one the file still names (the
        // entry this time pushes out keeps its replay should the file not
        // be written), and a number pushed out is free for the next record.
        const int n = rec_free_replay_number(&t, &file.tracks[track - 1]);
        place = rec_insert(t.race_time, t.race_name, t.replay, r.result_time);
        // No replay for an entry whose file is sure not to be saved (a
        // read-only one): no row would name it.
        if (place >= 0 && save_replay && !path_write_refused(kFile) && save_replay(track, n)) {
            number = t.replay[place] = n;
            rep_replay_name(name, sizeof name, track, n);
            made = path_file_id(name);
        }
    }
    // The file not written (said): the replay saved for its entry goes, as
    // the entry in memory names none now.  Only the file this save made.
    if (!write_file() && number) {
        t.replay[place] = 0;
        path_move_same(name, made, nullptr);
    }
}

void rec_after_race(int track) { rec_enter_result(track, rep_save_replay); }

void rec_reset_run() {
    rec_defaults(&g_records);
    g_rec = RecordsRun{};
    rec_defaults(&g_rec.base);
}

void rec_set_unlock_level(int32_t level) { g_records.unlock_level = level; }
void rec_set_all_unlocked(int32_t on) { g_records.all_unlocked = on; }

void rec_set_initial(int slot, char letter) {
    if (slot < 0 || slot > 2) return;
    g_records.initials[slot] = letter;
    g_records.initials[3] = 0;
}

void rec_show_unlock_level() { g_records.level_shown = g_records.unlock_level; }
void rec_next_intro() { g_records.next_intro = (g_records.next_intro + 1) % 6; }
