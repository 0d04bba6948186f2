// The plain menu's league and car set-ups, on the host alone: the league
// record kept in slot 7 across runs with its openings in "gravlin.t2champ",
// the conditions of its races by a seeded generator, the switches of its
// next race, the points and the order of the report, and the table of
// custom set-ups kept in "gravlin.t2setup".  Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sequel/race/t2r.h"
#include "sequel/runtime/menu_services.h"

struct T2League {
    int32_t active;          // 1 while a league is being played
    int32_t league;          // 0..3
    int32_t races_run;
    int32_t specials_left;   // night or fog races still to come
    int32_t team;            // the player's, 0..3
    int32_t car;             // the player's car index
    int32_t results_ready;   // 1 once a league race left its results
    int32_t result_count;
    uint32_t seed;           // the league's seed, odd
    int32_t points[4];       // by car slot; slot 0 is the player
    T2ResultRow results[4];  // by place; a row's car index is the car slot
    int32_t highest_league;  // the file's: highest league open 0..3
    int32_t tracks_level;    // the file's: 0..4
    int32_t fifth[4];        // the file's: the fifth car open for team 0..3
};
static_assert(sizeof(T2League) == T2LEAGUE_SIZE, "the league record is 156 bytes");
static_assert(offsetof(T2League, active) == T2LEAGUE_ACTIVE && offsetof(T2League, results_ready) == T2LEAGUE_RESULTS_READY &&
              offsetof(T2League, result_count) == T2LEAGUE_RESULTS_COUNT && offsetof(T2League, results) == T2LEAGUE_RESULTS);
static_assert(offsetof(T2League, seed) == 32 && offsetof(T2League, highest_league) == 132 && offsetof(T2League, fifth) == 140);

// One row of the league table (the 3D menu keeps the same rows in the image).
struct T2LeagueRow {
    int32_t races;
    int32_t tracks_after_win;  // the tracks level a win opens (0: none)
    int32_t fifth_after_win;   // a win opens the team's fifth car
    int32_t opened_by_win;     // the highest league a win opens
    int32_t level;             // the opponents' level, the race's difficulty word (2 rookie .. 0 pro)
    int32_t slack;             // the condition slack
    int32_t unused;
};
constexpr int T2M_PLAIN_LEAGUES = 4;
constexpr int T2M_PLAIN_TRACKS = 7;
extern const T2LeagueRow k_t2m_league_rows[T2M_PLAIN_LEAGUES];
// Track order: league race r and menu position r run on track order[r mod 7] + 1.
extern const int32_t k_t2m_track_order[T2M_PLAIN_TRACKS];
// The condition kind of a track (by track number - 1): -1 night or fog, 0 night, 1 fog.
extern const int32_t k_t2m_condition_kinds[T2M_PLAIN_TRACKS];
// Points by place 1..4.
extern const int32_t k_t2m_place_points[4];

// A league's row; a league outside 0..3 gets league 0's.
const T2LeagueRow &t2m_league_row(int32_t league);
// The track number (1..7) of race or position r, any r.
int t2m_track_of_position(int32_t r);

// The league record of slot 7; the first call of a process makes it and
// reads "gravlin.t2champ" into it (its first 64 KB at most).  Null only
// without memory.  A file that does not give the six numbers, or cannot be
// read, is kept as "gravlin.t2champ.damaged" (saves.h); text after the six
// numbers is ignored with a note.
T2League *t2m_league_get();
// The openings of a "gravlin.t2champ" text into the record's file words:
// 1 when the line held all six numbers (a short line zeroes them all).
// The highest league above 3 and the tracks level above 4 (as unsigned)
// become 0.  Bytes up to `size`, no NUL needed; `used` gets the bytes read.
int t2m_champ_parse(const char *text, size_t size, T2League *out, size_t *used = nullptr);
// The line of the file for a record; its length (below `size`).
int t2m_champ_format(const T2League *l, char *text, size_t size);
// Writes the file (a temporary file renamed over the old one); 0 with a
// one-line note when it could not be written.
int t2m_champ_save(const T2League *l);
// The openings "gravlin.t2champ" holds now added to the record's: another
// copy of the program in this home may have opened more since this one read
// the file (the openings only ever grow: the higher league and tracks
// level, a fifth car open in either).  A league won merges them just before
// it saves its own.  A file that does not read is kept aside, and said: the
// record's openings stand.
void t2m_champ_merge_file(T2League *l);

// The condition of league race r (0 day, 1 night, 2 fog); `left` is the
// special-condition races still to come (taken one when used).  The race
// seed it leaves is t2m_league_race_seed().
int t2m_league_pick_condition(int32_t league, int32_t race, int32_t *left, uint32_t seed);
uint32_t t2m_league_race_seed();
uint32_t t2m_league_random_seed();
// The switches of the league's next race; its track number.
int t2m_set_race_env(T2League *l);
// A league started on the plain menu: active, the league chosen, no races
// yet, and the seed given.
void t2m_league_start(T2League *l, int32_t league, int32_t team, int32_t car, uint32_t seed);
// The seed of a league started now: the clock's, or a fixed one while
// GV_T2REPORTTEST is set so that a test's conditions repeat.
uint32_t t2m_league_new_seed();
// GV_T2REPORTTEST=n: a made-up report (n 9: league 0 won, else the player
// last after n - 1 races).
void t2m_league_report_test(T2League *l, int32_t n);
// The report's step on ready results: the points of each row by place (a
// car slot outside 0..3 gets none), one more race run, the results taken.
void t2m_league_add_points(T2League *l);
// The car slots by points, most first (an equal slot keeps its place).
void t2m_league_order(const T2League *l, int32_t order[4]);
// The league is over: 1 when the player won; a win opens what the league's
// row gives and writes "gravlin.t2champ".
int t2m_league_finish(T2League *l, const int32_t order[4]);

// --- The car set-ups ---
constexpr int T2M_SETUP_WORDS = 6;
constexpr int T2M_SETUP_TEAMS = 4, T2M_SETUP_CARS = 4, T2M_SETUP_CUSTOM = 4;
constexpr int T2M_SETUP_ROWS = T2M_SETUP_TEAMS * T2M_SETUP_CARS * T2M_SETUP_CUSTOM;
// Words: 0 handling, 1 tyre pressure, 2 tyre type (0..2), 3 front
// suspension, 4 rear suspension, 5 brakes; each 0..4 but the tyre type.
constexpr int T2M_SETUP_TYRE = 2;
struct T2SetupChoice {
    int32_t word[T2M_SETUP_WORDS];
};
struct T2SetupTable {
    T2SetupChoice row[T2M_SETUP_TEAMS][T2M_SETUP_CARS][T2M_SETUP_CUSTOM];
};
extern const T2SetupChoice k_t2m_setup_default;
// The highest value of a word (2 for the tyre type, else 4).
int t2m_setup_word_max(int word);
void t2m_setups_default(T2SetupTable *t);
// Rows of "gravlin.t2setup" in file order, six numbers each as "%d" reads
// them one after the other (line ends are blanks), until one that is not
// six numbers (it and the rest keep their defaults); every word bounded
// (below 0: the default; above its highest: the default).  The rows read;
// `bounded` gets the number of words that were out of range, `used` the
// bytes up to the end of the last row read, `line` the line (from 1) the
// row that did not read begins on.  Bytes up to `size`.
int t2m_setups_parse(const char *text, size_t size, T2SetupTable *t, int *bounded, size_t *used = nullptr,
                     int *line = nullptr);
int t2m_setups_format(const T2SetupTable *t, char *text, size_t size);
// The defaults, then the file, its first 64 KB at most.  A file with fewer
// than the 64 rows, or that cannot be read, is kept as
// "gravlin.t2setup.damaged" (saves.h) with a clear line, and the rows read
// are written again in its place; text after the 64th row is ignored with
// a note.
void t2m_setups_load(T2SetupTable *t);
// Writes the file through a temporary file; 0 with a one-line note.
int t2m_setups_save(const T2SetupTable *t);

void t2m_plain_league_reset_run();
