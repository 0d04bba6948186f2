// The sequel's records tables and its replay frames: the records block kept
// across runs with its file "gravlin.t2records", a time put into a table,
// the names of replay files and the text of a time, and one T2ReplayFrame
// recorded or played per race step.  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// The 105 tables as they stand in memory and in the file (little-endian
// words at the T2REC_* offsets of each 300-byte table).
struct T2RecordsBlock {
    uint8_t bytes[T2_RECORDS_BLOCK_SIZE];
};
static_assert(sizeof(T2RecordsBlock) == 31500, "the records block is 31,500 bytes");

constexpr char T2_RECORDS_FILE[] = "gravlin.t2records";
constexpr char T2_RECORDS_TAG[8] = {'G', 'V', '2', 'R', 'E', 'C', '1', 0};

// A new block with the default rows, overwritten from the records file when
// the file holds the tag and a whole block; kept in application slot 6.
// Null when memory is short.  A missing file leaves the defaults silently
// (a save not made yet); a foreign, short or unreadable one leaves them
// with a one-line note that names its path ("the records start empty"),
// and is kept as "gravlin.t2records.damaged" (saves.h).  The bytes of a
// longer file past the block are ignored, with a note.
T2RecordsBlock *t2_records_load();
// The records file read as t2_records_load reads it: 1 and its block in
// `out` when it holds a whole one, else 0 and `out` as it was.  A damaged
// one is kept aside with the loader's note, which says `what_stands` where
// the loader says the records start empty; `*kept_aside` then 1 (else 0),
// and a saver writes what stands in its place, as the note says.
int t2_records_read(T2RecordsBlock *out, const char *what_stands, int *kept_aside = nullptr);
// Whose replay ids stand where a row of each block names one: the records
// file's (it names the replays kept, whoever kept them last), or this
// block's (the other block is a copy, such as a choices file's records).
enum T2RecordIds { T2_IDS_THEIRS, T2_IDS_MINE };
// Takes the rows of `theirs` (a block another copy of the program in this
// home may have written since this one read it) into `mine`, table by
// table: every row either holds stays, a row both hold once (rows never
// leave a table but by being pushed past its 15th), the fastest 15 in order
// of time, this copy's first among equal times.  Two rows are one race when
// time, initials, team and car match, whatever replay each names.  With
// T2_IDS_THEIRS a row both hold takes their id, and a row of this copy's
// alone drops (0) an id a row of theirs holds; with T2_IDS_MINE a row both
// hold keeps this copy's id, and a row of theirs alone drops an id one of
// this copy's holds.
void t2_records_merge(T2RecordsBlock *mine, const T2RecordsBlock *theirs, T2RecordIds ids);
// The image's records block (guest 0x1290BC) as host bytes.
T2RecordsBlock *t2_records_image();
// Writes the block with its tag to the records file (a temporary file
// renamed over the old one).  1 when written; 0 with a one-line note.
int t2_records_save(const T2RecordsBlock *block);

// Puts `time` into the guest table in front of the first row that is not
// faster, with the initials, team and car of race entry `entry`.
void t2r_records_insert(GuestAddr table, float time, int entry);

// The logical name "T2REPLAYS/<NAME>.RPL" of a replay (the name upper-cased,
// at most 31 characters) into out[64].  A name that would leave the replay
// folder gives an empty name, a note and 0; else 1.
int t2_replay_name(char out[64], const char *name);

// The name a record race keeps its replay under, which the menu's records
// page starts it by: "REP" + the laps index, the records kind (0 league,
// 1 single race, 2 time attack) and the race record's track (0..6) as
// digits, then 'A' + the replay id.
void t2r_replay_kept_name(char out[16], int32_t laps_index, int32_t kind, int32_t track, int32_t id);

// "mm:ss:hh" of a time, or "--:--:--" for the empty time, into guest text.
void t2g_format_time(GuestAddr text, float seconds);

// One frame of the player's car's controls and the two step lengths into the
// recording; one frame played back into the replayed car.
void t2r_replay_record_frame();
void t2r_replay_play_frame();
