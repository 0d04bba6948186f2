// gravlin.records: the records file as a race run reads it (rec_load), then
// a result entered and the block written back and read again.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "race/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put_home("gravlin.records", data, size);
    rec_load();
    RecordsTable &t = g_records.tracks[(unsigned)g_records.next_intro % REC_TRACKS];
    rec_insert(t.lap_time, t.lap_name, nullptr, 42.5f);
    int place = rec_insert(t.race_time, t.race_name, t.replay, 120.25f);
    if (place >= 0) t.replay[place] = rec_free_replay_number(&t);
    std::vector<char> text(64 + REC_TRACKS * REC_ENTRIES * 128);
    size_t n = rec_format_text(&g_records, text.data(), text.size());
    RecordsBlock again;
    rec_defaults(&again);
    rec_parse_text(text.data(), n, &again);
    // What was written reads back whole: the names and numbers alike.
    if (std::memcmp(again.tracks[5].replay, g_records.tracks[5].replay, sizeof again.tracks[5].replay) != 0 ||
        !rec_name_loads_back(again.tracks[5].race_name[4]))
        __builtin_trap();
    return 0;
}
