// The records pages: one track's best races and laps over its picture, and
// the replay of a race record chosen there.
#pragma once

#include <cstdint>

constexpr int MENU_REPLAY_NAME_MAX = 64;

void menu_records_draw(int records_track, int records_row);

// What a chosen replay hands to the race.
struct MenuReplayChoice {
    int32_t track_index;  // 0..11
    int32_t car_index;
    int32_t difficulty;
    int32_t laps;
    int32_t cheat_bits;
    char name[MENU_REPLAY_NAME_MAX];
};
// 1 when row `records_row` of the track has a replay that can be played.
int menu_records_replay(int records_track, int records_row, MenuReplayChoice *out);
