// The first game's records: per track the five best laps and races, the
// player's initials, the front end's unlock state and the next intro's track,
// kept in "gravlin.records".
#pragma once

#include <cstdint>

constexpr int REC_TRACKS = 6;
constexpr int REC_ENTRIES = 5;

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

extern RecordsBlock g_records;

// Resets the block to the defaults and reads the file over it.
void rec_load();
// Writes the block to the file; nothing happens when it cannot be opened.
void rec_save();
void rec_reset_run();
