// The records pages: one track's best races and laps over its picture, and
// the replay of a race record chosen there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/menu3d.h"
#include "race/records.h"

constexpr int MENU_REPLAY_NAME_MAX = 64;

// The records screen's picture, cached by the number it was loaded for.
struct RecordsPageState {
    uint8_t *picture = nullptr;
    uint32_t palette[256] = {};
    int32_t picture_number = -1;  // records_track + 100 when loaded
    int32_t picture_loaded = 0;
    // Which race rows have a replay the race would play, for the track,
    // car count and replay numbers they were checked with (files are read
    // whole, so not every frame).
    int32_t offered_track = -1;
    int32_t offered_cars = 0;
    int32_t offered_number[REC_ENTRIES] = {};
    int32_t offered[REC_ENTRIES] = {};
};
extern RecordsPageState g_records_page;

// `car_count`: the rows of the menu's car table, which a replay's car must
// be one of.
void menu_records_draw(int records_track, int records_row, int car_count, const MenuTexts &texts);

// The rows' texts, after the control byte 1: race row k with its 'R' mark
// when the record has a replay and `offered` (the race would play it), lap
// row k with two blanks.
void menu_records_race_row(const RecordsTable *t, int k, int offered, char *out, size_t size);
void menu_records_lap_row(const RecordsTable *t, int k, char *out, size_t size);

// What a chosen replay hands to the race.
struct MenuReplayChoice {
    int32_t track_index;  // 0..11
    int32_t car_index;
    int32_t difficulty;
    int32_t laps;
    int32_t cheat_bits;
    char name[MENU_REPLAY_NAME_MAX];
};
// 1 when row `records_row` of the track has a replay that a race with a car
// table of `car_count` rows would play (the race's own acceptance).
int menu_records_replay(int records_track, int records_row, int car_count, MenuReplayChoice *out);

// Every text and printf format the records page hands the text drawers of
// its own (the faces must draw them).
const char *const *menu_records_drawn_texts(int *count);

void menu_records_reset_run();
