// What a finished race of the sequel leaves behind: its results by place,
// the records tables with the file "gravlin.t2records", the replay of a new
// record kept under a name of its own, and the result that the next menu run
// reads back (slot 10).  The operations the game driver and the HUD call are
// declared in t2r.h; this header holds the records and what the menu and the
// tests need beside them.  Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sequel/race/slots.h"  // T2FreeRunLaps (slot 5)
#include "sequel/race/t2r.h"
#include "sequel/runtime/guest_map.h"

// One records table as t2r_records_table hands it out: a view of the 300
// bytes in the memory image (T2REC_* columns of little-endian words).
struct T2RecordsTable {
    uint8_t bytes[T2_RECORDS_TABLE_SIZE];
};
static_assert(sizeof(T2RecordsTable) == 300, "a records table is 300 bytes");

// The result kept for the next menu run: the race record, the four cars,
// the results block and the records block as the race left them.
struct T2RaceResult {
    int32_t valid;  // 1 once kept
    uint8_t race[T2_RACE_RECORD_SIZE];
    uint8_t cars[T2_CARS * T2_CAR_SIZE];
    uint8_t results[T2_RESULTS_SIZE];
    uint8_t records[T2_RECORDS_BLOCK_SIZE];
};
static_assert(offsetof(T2RaceResult, race) == 4 && offsetof(T2RaceResult, cars) == 296 &&
                  offsetof(T2RaceResult, results) == 13352 && offsetof(T2RaceResult, records) == 13420 &&
                  sizeof(T2RaceResult) == 44920,
              "the race result is 44,920 bytes");

// The kept result of slot 10, made (zeroed) when `make` is true and the slot
// is empty.  Null when there is none, or memory is short.
T2RaceResult *t2r_race_result(bool make);

// Forgets the kept free-run laps (the plain menu's reset).
void t2r_freerun_reset();

