// Stand-in for the records until their file is built: the block holds the
// defaults, nothing is read or written.
#include <cstring>

#include "race/records.h"

RecordsBlock g_records;

static void defaults() {
    RecordsBlock &b = g_records;
    b = RecordsBlock{};
    std::memcpy(b.initials, "PYD", 4);
    for (RecordsTable &t : b.tracks) {
        for (int i = 0; i < REC_ENTRIES; i++) {
            t.lap_time[i] = 180.0f;
            t.race_time[i] = 900.0f;
            std::memcpy(t.lap_name[i], "PYD", 4);
            std::memcpy(t.race_name[i], "PYD", 4);
        }
    }
}

void rec_load() { defaults(); }
void rec_save() {}
void rec_reset_run() { defaults(); }
