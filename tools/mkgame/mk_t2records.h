// The sequel's records file "gravlin.t2records": the 8-byte tag "GV2REC1"
// and a NUL, then 105 tables of 15 rows stored column by column (time,
// initials, replay id, team, car; 300 bytes a table).
#pragma once

#include <cstdint>

#include "mkgame.h"

struct MkT2RecordRow {
    float time = 3599.999f;
    char initials[4] = {'J', 'R', 'V', 0};
    int32_t replay = 0;
    int32_t team = 0;
    int32_t car = 0;
};

constexpr int MK_T2_RECORD_TABLES = 105;
constexpr int MK_T2_RECORD_ROWS = 15;
constexpr size_t MK_T2_RECORDS_BLOCK = 31500;

// The block as a new race leaves it: every row empty, team = row AND 3.
Bytes mk_t2records_block();
// Row `row` of table `table` of a block.
void mk_t2records_set(Bytes &block, int table, int row, const MkT2RecordRow &r);
// The whole file of a block.
Bytes mk_t2records_file(const Bytes &block);
