/*
 * Walks the records file table by table and copies out the rows that hold a time, in file order.
 */
#include "t2_record_rows.h"

#include <cstring>

#include "mk_t2records.h"
#include "sequel/runtime/guest_map.h"

namespace {

// memcpy because the bytes at this offset need not be aligned for a float.
float f32_at(const Bytes &b, size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}
int32_t i32_at(const Bytes &b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

}  // namespace

std::vector<TimedRow> timed_rows(const Bytes &file) {
    std::vector<TimedRow> out;
    if (file.size() < 8 + MK_T2_RECORDS_BLOCK) return out;
    for (int t = 0; t < MK_T2_RECORD_TABLES; t++) {
        // With tables of 300 bytes, table 2 starts at 8 + 600 = 608.
        const size_t table = 8 + (size_t)t * T2_RECORDS_TABLE_SIZE;
        for (int r = 0; r < MK_T2_RECORD_ROWS; r++) {
            const float time = f32_at(file, table + T2REC_TIME.off + 4 * r);
            // A threshold instead of an exact comparison with the empty time, which a float holds
            // only roughly.
            if (time >= 3599.0f) continue;
            out.push_back({t, r, time, std::string((const char *)file.data() + table + T2REC_INITIALS.off + 4 * r, 3),
                           i32_at(file, table + T2REC_REPLAY.off + 4 * r), i32_at(file, table + T2REC_TEAM.off + 4 * r),
                           i32_at(file, table + T2REC_CAR.off + 4 * r)});
        }
    }
    return out;
}
