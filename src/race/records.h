// The first game's records: per track the five best laps and races, the
// player's initials, the front end's unlock state and the next intro's track,
// kept in "gravlin.records".
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int REC_TRACKS = 6;
constexpr int REC_ENTRIES = 5;
constexpr float REC_DEFAULT_LAP = 180.0f;
constexpr float REC_DEFAULT_RACE = 900.0f;

struct RecordsTable {
    float lap_time[REC_ENTRIES];
    float race_time[REC_ENTRIES];
    char lap_name[REC_ENTRIES][4];
    char race_name[REC_ENTRIES][4];
    int32_t replay[REC_ENTRIES];  // 0 = no replay
};
static_assert(sizeof(RecordsTable) == 100, "a track's records are 100 bytes");

struct RecordsBlock {
    char initials[4];
    int32_t unlock_level;
    int32_t level_shown;
    int32_t all_unlocked;
    int32_t next_intro;  // 0..5: the track of the next intro run
    RecordsTable tracks[REC_TRACKS];
};
static_assert(sizeof(RecordsBlock) == 620, "the records block is 620 bytes");

extern RecordsBlock g_records;

// The block every record starts from: 180 s laps, 900 s races, "PYD".
void rec_defaults(RecordsBlock *b);
// Resets the block to the defaults and reads the file over it (its first
// 64 KB at most).  A file that cannot be read, whose first line does not
// read or that is cut short before its 31st line is kept as
// "gravlin.records.damaged" (saves.h) with a line that says so; the lines
// read of a cut one are saved again in its place.  Text after the 31st
// line is ignored with a note.
void rec_load();
// Writes the block to the file (a temporary file renamed over the old one);
// 1 when written, else 0 with a message.  Another copy of the program in
// this home may have saved since this one read the file: the file is read
// again first (under the home's merge lock, saves.h) and what it holds is
// kept: its entries join this copy's lists, and each other value this copy
// has not changed since its last read or write is the file's.  One damaged
// since (it does not read whole) is kept aside with the loader's line,
// which says that the records in memory stand, and they take its place.
int rec_save();

// The text of the file read over `b` (which holds the defaults or what an
// earlier read left): what the first bad line leaves unread keeps its value.
// The lines taken (0 when the first line does not read, 31 for a whole
// file); `used` gets the bytes up to the end of the last line taken.
int rec_parse_text(const char *text, size_t size, RecordsBlock *b, size_t *used = nullptr);
// The file's text for a block.  A name that would not read back (empty, with
// a blank, longer than three characters) is written as "PYD".
size_t rec_format_text(const RecordsBlock *b, char *out, size_t size);
// 1 when a name reads back as itself through the file ("%3s").
int rec_name_loads_back(const char name[4]);

// Enters `time` into a best-first table of five; the place 0..4, or -1 when
// it is slower than all five.  The new entry's name is the player's initials
// and, with `numbers`, its replay number 0.
int rec_insert(float times[REC_ENTRIES], char names[REC_ENTRIES][4], int32_t *numbers, float time);
// The smallest replay number from 1 up that none of the track's race records
// holds, nor those of `also` when given.
int rec_free_replay_number(const RecordsTable *t, const RecordsTable *also = nullptr);
// Enters the race rules' pending result on track 1..6 and saves the file,
// read once and merged as rec_save merges it before the result enters, so
// that the replay number taken is free in the file too;
// `save_replay`(track, number) writes the race's replay, 1 when written.
// The number is one that no entry held before the time entered: the entry
// it pushes out keeps its replay until the file is written.  No replay is
// saved when the file is sure not to be (read-only, refused), and the one
// saved is removed again when the file's write fails: no replay is left
// that no entry names.
void rec_enter_result(int track, int (*save_replay)(int track, int number));
// The same with the replays' own writer.
void rec_after_race(int track);

// The front end's and the driver's changes to the block (rec_save writes
// them): the tracks unlocked, all of them, a letter of the initials
// (slot 0..2), the newest track shown, the next intro's track.
void rec_set_unlock_level(int32_t level);
void rec_set_all_unlocked(int32_t on);
void rec_set_initial(int slot, char letter);
void rec_show_unlock_level();
void rec_next_intro();

void rec_reset_run();
