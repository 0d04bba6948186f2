// The sequel's records file.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "mk_t2records.h"

namespace {

// Writes the low byte first whatever the host's byte order. The four bytes must already exist in
// the vector.
void put_at(Bytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + (size_t)i] = (uint8_t)(v >> (8 * i));
}

}  // namespace

Bytes mk_t2records_block() {
    Bytes block(MK_T2_RECORDS_BLOCK, 0);
    for (int t = 0; t < MK_T2_RECORD_TABLES; t++)
        for (int r = 0; r < MK_T2_RECORD_ROWS; r++) {
            MkT2RecordRow row;
            // Teams cycle 0, 1, 2, 3, 0 and so on down the rows.
            row.team = r & 3;
            mk_t2records_set(block, t, r, row);
        }
    return block;
}

void mk_t2records_set(Bytes &block, int table, int row, const MkT2RecordRow &r) {
    if (block.size() != MK_T2_RECORDS_BLOCK || table < 0 || table >= MK_T2_RECORD_TABLES || row < 0 ||
        row >= MK_T2_RECORD_ROWS)
        throw std::runtime_error("mkgame: no such records row");
    // A table takes 300 bytes, stored field by field: five columns of 60 bytes, each with 4 bytes
    // per row. Table 1, row 2 has base 308, so its time is at 308, initials at 368, replay at 428,
    // team at 488 and car at 548.
    const size_t base = 300 * (size_t)table + 4 * (size_t)row;
    uint32_t time;
    // Copies the bit pattern of the time, with no numeric conversion.
    std::memcpy(&time, &r.time, 4);
    put_at(block, base, time);
    std::memcpy(&block[base + 60], r.initials, 4);
    put_at(block, base + 120, (uint32_t)r.replay);
    put_at(block, base + 180, (uint32_t)r.team);
    put_at(block, base + 240, (uint32_t)r.car);
}

Bytes mk_t2records_file(const Bytes &block) {
    Bytes file(8 + block.size(), 0);
    // The seven characters and their terminating zero make up the 8 bytes.
    std::memcpy(file.data(), "GV2REC1", 8);
    std::copy(block.begin(), block.end(), file.begin() + 8);
    return file;
}
