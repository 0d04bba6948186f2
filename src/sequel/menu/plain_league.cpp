// The plain menu's league and car set-ups (see plain_league.h).
#include "sequel/menu/plain_league.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/env.h"
#include "platform/keys.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/saves.h"

const T2LeagueRow k_t2m_league_rows[T2M_PLAIN_LEAGUES] = {
    {4, 1, 0, 1, 2, 1, 3},
    {5, 2, 0, 2, 1, 1, 2},
    {6, 3, 0, 3, 0, 1, 1},
    {6, 0, 1, 0, 1, 0, 1},
};
const int32_t k_t2m_track_order[T2M_PLAIN_TRACKS] = {0, 2, 3, 4, 5, 1, 6};
const int32_t k_t2m_condition_kinds[T2M_PLAIN_TRACKS] = {-1, 0, 0, 0, 1, 0, 0};
const int32_t k_t2m_place_points[4] = {10, 6, 3, 0};
const T2SetupChoice k_t2m_setup_default = {{2, 2, 0, 2, 2, 2}};

namespace {

constexpr const char *kChampFile = "gravlin.t2champ";
constexpr const char *kSetupFile = "gravlin.t2setup";
constexpr size_t kFileLimit = 1u << 16;  // both files are a few lines
constexpr uint32_t kLcgMul = 1103515245u, kLcgAdd = 12345u;
constexpr uint32_t kReportTestSeed = 1;

struct PlainLeagueRun {
    uint32_t race_seed = 0;    // published as GV_T2SEED
    uint32_t random_seed = 0;  // the sequel's seed, the same value
};
PlainLeagueRun g_league;

// A number as the C library's "%d" reads it (blanks first, a sign, digits),
// kept in the int32 range so that a huge number cannot overflow.
bool read_number(const char *&p, int32_t *out) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') p++;
    const char *q = p;
    if (*q == '+' || *q == '-') q++;
    if (!std::isdigit((unsigned char)*q)) return false;
    char *end = nullptr;
    const long long v = std::strtoll(p, &end, 10);
    p = end;
    *out = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v;
    return true;
}

// A literal word after blanks.
bool read_word(const char *&p, const char *word) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') p++;
    const size_t n = std::strlen(word);
    if (std::strncmp(p, word, n) != 0) return false;
    p += n;
    return true;
}

// A home file's text, its first kFileLimit bytes at most (a larger file is
// read that far: both files need a few lines), its whole size and the file
// read: HOME_TEXT_READ; HOME_TEXT_NONE when it is not there or cannot be
// read (such a file is kept aside, and told: `what_stands` ends the line);
// HOME_TEXT_AGAIN when one that cannot be read is no longer in its place
// by then (read again).  `tries` counts the reads of one load.
enum HomeText { HOME_TEXT_READ, HOME_TEXT_NONE, HOME_TEXT_AGAIN };
HomeText read_home_text(const char *name, std::string *out, uint64_t *size, SaveId *id, const char *what_stands,
                        int tries) {
    SaveRead r;
    save_read(name, kFileLimit, &r);
    *size = r.size;
    *id = r.id;
    if (r.found == SAVE_UNREADABLE) {
        const char *kept = save_keep_damaged(name, r.id, tries);
        if (!kept) return HOME_TEXT_AGAIN;
        std::fprintf(stderr, "menu: %s cannot be read (%s); %s; %s\n", path_map(name), save_unreadable_reason(r),
                     what_stands, kept);
    }
    if (r.found != SAVE_READ) return HOME_TEXT_NONE;
    out->assign(r.bytes.begin(), r.bytes.end());
    return HOME_TEXT_READ;
}

// Only blanks from `used` on (and nothing past what was read).
bool rest_is_blank(const std::string &text, size_t used, uint64_t size) {
    if (size > text.size()) return false;
    for (size_t i = used; i < text.size(); i++)
        if (!std::isspace((unsigned char)text[i])) return false;
    return true;
}

bool write_home_text(const char *name, const char *text, int n, size_t size) {
    // A failed write is said by the writer.
    return n >= 0 && (size_t)n < size && path_write_atomic(name, text, (size_t)n);
}

int word_default(int word) { return k_t2m_setup_default.word[word]; }

}  // namespace

const T2LeagueRow &t2m_league_row(int32_t league) {
    return k_t2m_league_rows[league >= 0 && league < T2M_PLAIN_LEAGUES ? league : 0];
}

int t2m_track_of_position(int32_t r) {
    const int32_t m = ((r % T2M_PLAIN_TRACKS) + T2M_PLAIN_TRACKS) % T2M_PLAIN_TRACKS;
    return k_t2m_track_order[m] + 1;
}

// --- gravlin.t2champ ---

int t2m_champ_parse(const char *text, size_t size, T2League *out, size_t *used) {
    const std::string copy(text ? text : "", text ? size : 0);
    const char *p = copy.c_str();
    int32_t v[6] = {};
    const bool whole = read_word(p, "league") && read_number(p, &v[0]) && read_word(p, "tracks") &&
                       read_number(p, &v[1]) && read_word(p, "fifth") && read_number(p, &v[2]) &&
                       read_number(p, &v[3]) && read_number(p, &v[4]) && read_number(p, &v[5]);
    if (!whole)
        for (int32_t &x : v) x = 0;
    if (used) *used = (size_t)(p - copy.c_str());
    out->highest_league = (uint32_t)v[0] > 3u ? 0 : v[0];
    out->tracks_level = (uint32_t)v[1] > 4u ? 0 : v[1];
    for (int i = 0; i < 4; i++) out->fifth[i] = v[2 + i];
    return whole ? 1 : 0;
}

int t2m_champ_format(const T2League *l, char *text, size_t size) {
    return std::snprintf(text, size, "league %d tracks %d fifth %d %d %d %d\n", l->highest_league, l->tracks_level,
                         l->fifth[0], l->fifth[1], l->fifth[2], l->fifth[3]);
}

int t2m_champ_save(const T2League *l) {
    char text[160];
    const int n = t2m_champ_format(l, text, sizeof text);
    return write_home_text(kChampFile, text, n, sizeof text) ? 1 : 0;
}

namespace {

// The openings of "gravlin.t2champ" into `out`'s file words; false (the
// words as they were) when there is no file or it does not read (said, and
// kept aside: the line says `what_stands` then).
bool read_openings(T2League *out, const char *what_stands) {
    std::string text;
    uint64_t size = 0;
    size_t used = 0;
    T2League read{};
    // A file another copy of the program put in place of a damaged one
    // since it was read is read in its turn.
    for (int tries = 1;; tries++) {
        SaveId id;
        const HomeText found = read_home_text(kChampFile, &text, &size, &id, what_stands, tries);
        if (found == HOME_TEXT_AGAIN) continue;
        if (found == HOME_TEXT_NONE) return false;
        if (t2m_champ_parse(text.data(), text.size(), &read, &used)) break;
        const char *kept = save_keep_damaged(kChampFile, id, tries);
        if (!kept) continue;
        std::fprintf(stderr, "menu: %s is damaged; %s; %s\n", path_map(kChampFile), what_stands, kept);
        return false;
    }
    if (!rest_is_blank(text, used, size))
        std::fprintf(stderr, "menu: %s holds more than its line (%llu bytes); the rest is ignored\n",
                     path_map(kChampFile), (unsigned long long)size);
    out->highest_league = read.highest_league;
    out->tracks_level = read.tracks_level;
    std::memcpy(out->fifth, read.fifth, sizeof out->fifth);
    return true;
}

}  // namespace

T2League *t2m_league_get() {
    if (void *kept = app_slot_get(SLOT_T2_LEAGUE)) return (T2League *)kept;
    T2League *l = (T2League *)mem_calloc_keep(1, sizeof(T2League));
    if (!l) return nullptr;
    read_openings(l, "no league or track beyond the first is open");
    app_slot_set(SLOT_T2_LEAGUE, l);
    return l;
}

void t2m_champ_merge_file(T2League *l) {
    T2League theirs{};
    if (!read_openings(&theirs, "the openings in memory stand")) return;
    if (theirs.highest_league > l->highest_league) l->highest_league = theirs.highest_league;
    if (theirs.tracks_level > l->tracks_level) l->tracks_level = theirs.tracks_level;
    for (int i = 0; i < 4; i++)
        if (l->fifth[i] == 0) l->fifth[i] = theirs.fifth[i];
}

int t2m_league_active() {
    const T2League *l = t2m_league_get();
    return l && l->active != 0;
}

void t2m_league_take_results(const T2ResultRow rows[4], int32_t count) {
    T2League *l = t2m_league_get();
    if (!l) return;
    std::memcpy(l->results, rows, sizeof l->results);
    l->result_count = count;
    l->results_ready = 1;
}

// --- The league's races ---

int t2m_league_pick_condition(int32_t league, int32_t race, int32_t *left, uint32_t seed) {
    PlainLeagueRun &g = g_league;
    uint32_t x = seed * ((uint32_t)race + 1u);
    auto done = [&](int condition) {
        g.race_seed = x;
        g.random_seed = x;
        return condition;
    };
    if (*left == 0) return done(0);
    x = x * kLcgMul + kLcgAdd;
    const int32_t c = t2m_track_of_position(race) - 1;
    const T2LeagueRow &row = t2m_league_row(league);
    // In 64 bits: a race count from a made-up report can be anything.
    if ((x & 0x200000u) && (int64_t)*left < (int64_t)row.races - race - row.slack) return done(0);
    *left = *left - 1;
    const int32_t kind = k_t2m_condition_kinds[c];
    if (kind == 0) return done(1);
    if (kind == 1) return done(2);
    x = x * kLcgMul + kLcgAdd;
    return done((int)((x >> 16) & 1u) + 1);
}

uint32_t t2m_league_race_seed() { return g_league.race_seed; }
uint32_t t2m_league_random_seed() { return g_league.random_seed; }

int t2m_set_race_env(T2League *l) {
    const int32_t r = l->races_run;
    const int track = t2m_track_of_position(r);
    const int condition = t2m_league_pick_condition(l->league, r, &l->specials_left, l->seed);
    auto put = [](const char *name, long long v, const char *format) {
        char text[24];
        std::snprintf(text, sizeof text, format, v);
        env_set(name, text);
    };
    put("GV_TRACK", track, "%lld");
    put("GV_COND", condition, "%lld");
    put("GV_DIFF", t2m_league_row(l->league).level, "%lld");
    put("GV_CAR", l->car, "%lld");
    put("GV_TEAM", l->team, "%lld");
    put("GV_T2SEED", g_league.race_seed, "%lld");
    put("GV_T2LEAGUE", l->league, "%lld");
    env_set("GV_T2GAME", "2");
    return track;
}

void t2m_league_start(T2League *l, int32_t league, int32_t team, int32_t car, uint32_t seed) {
    l->active = 1;
    l->league = league;
    l->races_run = 0;
    l->results_ready = 0;
    for (int32_t &p : l->points) p = 0;
    l->specials_left = league < 2 ? league : 2;
    l->team = team;
    l->car = car;
    l->seed = seed;
}

uint32_t t2m_league_new_seed() { return env_get("GV_T2REPORTTEST") ? kReportTestSeed : (clk_ms() | 1u); }

void t2m_league_report_test(T2League *l, int32_t n) {
    l->active = 1;
    l->league = 0;
    l->results_ready = 1;
    l->result_count = 4;
    l->races_run = n == 9 ? 3 : n - 1;
    for (int32_t &p : l->points) p = 0;
    // Its next races' conditions repeat: a fixed seed, league 0's specials.
    l->seed = kReportTestSeed;
    l->specials_left = 0;
    for (int p = 0; p < 4; p++) {
        l->results[p] = T2ResultRow{};
        l->results[p].car = n == 9 ? p : (p + 1) & 3;
        l->results[p].finished = 1;
    }
}

void t2m_league_add_points(T2League *l) {
    const int rows = l->result_count < 0 ? 0 : l->result_count > 4 ? 4 : l->result_count;
    for (int p = 0; p < rows; p++) {
        const int32_t slot = l->results[p].car;
        // Both sides: a slot from a damaged row must not index outside.
        if (slot >= 0 && slot < 4) l->points[slot] += k_t2m_place_points[p];
    }
    l->races_run++;
    l->results_ready = 0;
}

void t2m_league_order(const T2League *l, int32_t order[4]) {
    for (int i = 0; i < 4; i++) order[i] = i;
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 4; j++)
            if (l->points[order[i]] < l->points[order[j]]) {
                const int32_t t = order[i];
                order[i] = order[j];
                order[j] = t;
            }
}

int t2m_league_finish(T2League *l, const int32_t order[4]) {
    if (order[0] != 0) return 0;
    // Another copy in this home may have opened more since this one read
    // the file: what a win opens is added to that, in one step with the save.
    SaveMergeLock lock;
    t2m_champ_merge_file(l);
    const T2LeagueRow &row = t2m_league_row(l->league);
    if (row.fifth_after_win) l->fifth[l->team & 3] = 1;
    if (row.opened_by_win > l->highest_league) l->highest_league = row.opened_by_win;
    if (row.tracks_after_win != 0) {
        if (row.tracks_after_win > l->tracks_level) l->tracks_level = row.tracks_after_win;
    } else if (l->fifth[0] && l->fifth[1] && l->fifth[2] && l->fifth[3]) {
        l->tracks_level = 4;
    }
    t2m_champ_save(l);
    return 1;
}

// --- gravlin.t2setup ---

int t2m_setup_word_max(int word) { return word == T2M_SETUP_TYRE ? 2 : 4; }

void t2m_setups_default(T2SetupTable *t) {
    for (auto &team : t->row)
        for (auto &car : team)
            for (T2SetupChoice &s : car) s = k_t2m_setup_default;
}

int t2m_setups_parse(const char *text, size_t size, T2SetupTable *t, int *bounded, size_t *used, int *line) {
    t2m_setups_default(t);
    *bounded = 0;
    const std::string copy(text ? text : "", text ? size : 0);
    T2SetupChoice *rows = &t->row[0][0][0];
    // Six numbers a row, wherever the file's line ends fall, as "%d" reads
    // them one after the other.
    const char *p = copy.c_str(), *row_end = p;
    int n = 0;
    while (n < T2M_SETUP_ROWS) {
        int32_t w[T2M_SETUP_WORDS];
        int k = 0;
        while (k < T2M_SETUP_WORDS && read_number(p, &w[k])) k++;
        if (k < T2M_SETUP_WORDS) break;
        for (int i = 0; i < T2M_SETUP_WORDS; i++) {
            if (w[i] < 0 || w[i] > t2m_setup_word_max(i)) {
                w[i] = word_default(i);
                (*bounded)++;
            }
            rows[n].word[i] = w[i];
        }
        row_end = p;
        n++;
    }
    if (used) *used = (size_t)(row_end - copy.c_str());
    if (line) {
        // The line the row that did not read begins on (its first number
        // or what stands in its place).
        const char *from = row_end;
        while (*from && std::isspace((unsigned char)*from)) from++;
        *line = 1;
        for (const char *c = copy.c_str(); c < from; c++) *line += *c == '\n';
    }
    return n;
}

int t2m_setups_format(const T2SetupTable *t, char *text, size_t size) {
    const T2SetupChoice *rows = &t->row[0][0][0];
    int n = 0;
    for (int r = 0; r < T2M_SETUP_ROWS; r++) {
        const int32_t *w = rows[r].word;
        const int k = std::snprintf(text + n, size - (size_t)n, "%d %d %d %d %d %d\n", w[0], w[1], w[2], w[3], w[4], w[5]);
        if (k < 0 || (size_t)k >= size - (size_t)n) return -1;
        n += k;
    }
    return n;
}

void t2m_setups_load(T2SetupTable *t) {
    std::string text;
    uint64_t size = 0;
    int bounded = 0, line = 0, rows = 0;
    size_t used = 0;
    const char *kept = nullptr;
    // A file another copy of the program put in place of a damaged one
    // since it was read is read in its turn.
    for (int tries = 1;; tries++) {
        t2m_setups_default(t);
        SaveId id;
        const HomeText found = read_home_text(kSetupFile, &text, &size, &id, "the set-ups keep their defaults", tries);
        if (found == HOME_TEXT_AGAIN) continue;
        if (found == HOME_TEXT_NONE) return;
        rows = t2m_setups_parse(text.data(), text.size(), t, &bounded, &used, &line);
        if (rows == T2M_SETUP_ROWS || (kept = save_keep_damaged(kSetupFile, id, tries))) break;
    }
    if (kept) {
        // The rows read stay: written again in its place, the damaged file aside.
        std::fprintf(stderr,
                     "menu: %s: set-up %d (line %d) is not six numbers; it and the set-ups after it keep their "
                     "defaults; %s\n",
                     path_map(kSetupFile), rows + 1, line, kept);
        if (rows > 0) t2m_setups_save(t);
    } else if (!rest_is_blank(text, used, size)) {
        std::fprintf(stderr, "menu: %s holds more than its %d set-ups (%llu bytes); the rest is ignored\n",
                     path_map(kSetupFile), T2M_SETUP_ROWS, (unsigned long long)size);
    }
    if (bounded > 0)
        std::fprintf(stderr, "menu: %s: %d value(s) out of range, their defaults taken\n", path_map(kSetupFile),
                     bounded);
}

int t2m_setups_save(const T2SetupTable *t) {
    char text[T2M_SETUP_ROWS * 80];
    const int n = t2m_setups_format(t, text, sizeof text);
    return write_home_text(kSetupFile, text, n, sizeof text) ? 1 : 0;
}

void t2m_plain_league_reset_run() { g_league = PlainLeagueRun{}; }
