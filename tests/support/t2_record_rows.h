// The rows of the sequel's records file ("gravlin.t2records": an 8-byte
// header, then the 105 tables of 300 bytes) that hold a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mkgame.h"

// A row of a table that holds a time (not the empty 3599.999).
struct TimedRow {
    int table, row;
    float time;
    std::string initials;
    int32_t replay, team, car;
};
std::vector<TimedRow> timed_rows(const Bytes &file);
