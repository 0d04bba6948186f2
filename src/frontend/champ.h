// The championship: four leagues of six races, its stage page and the file
// "gravlin.champ".  The menu reaches it through these operations.
#pragma once

#include <cstdint>

// A decoded stage.
struct ChampStage {
    int32_t kind;  // 0 race, 1 league end, 2 won or over, 3 standings
    int32_t league;
    int32_t slot;
    int32_t text;
    int32_t next;
    int32_t picture;
    int32_t font;
    int32_t pass_mark;
};

void menu_champ_stage(ChampStage *out, int stage);
// The stage the championship stands on, and the car chosen at its start.
int menu_champ_current_stage();
int menu_champ_car();

// Reads LOCAL/CHAMP.TXT and indexes its texts (every menu start).
void menu_champ_read_texts();
// The run after a championship race: takes GV_CHAMP_RESULT back.
void menu_champ_take_result();
// GV_CHAMP_STAGE: a test championship standing on `stage`.
void menu_champ_test_start(int stage);
// Main page, championship, "new" and "continue"; a car chosen for it.
void menu_champ_new();
void menu_champ_continue();
void menu_champ_choose_car(int car);

// The stage page: its picture and texts, and Return on it.
void menu_champ_draw(int frame_count, int scripted_picture);
struct MenuChampAction {
    int32_t result;       // 0 stay on the page, 1 race, 2 back to page 0
    int32_t track_index;  // on a race: 0..5
    int32_t car_index;
};
MenuChampAction menu_champ_act();

void menu_champ_reset_run();
