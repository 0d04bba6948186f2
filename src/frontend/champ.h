// The championship: four leagues of six races, its stage page and the file
// "gravlin.champ".  The menu reaches it through these operations.
#pragma once

#include <cstddef>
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

// Every text and printf format the standings page hands the text drawers
// of its own (the faces must draw them).
const char *const *menu_champ_drawn_texts(int *count);
void menu_champ_reset_run();

// --- The state and its file ---

constexpr int CHAMP_SLOTS = 6;

struct ChampionshipState {
    int32_t stage = 0;         // 0..50 a step of a league, 51 won, 52 over
    int32_t resume_stage = 0;  // where "continue" goes back to
    int32_t car = 0;
    int32_t state = 0;  // 0 normal, 1 last race timed out, 2 pass mark out of reach
    int32_t position[CHAMP_SLOTS] = {-1, -1, -1, -1, -1, -1};
    int32_t points[CHAMP_SLOTS] = {};
    float time[CHAMP_SLOTS] = {};
};

extern ChampionshipState g_champ;

// 9, 7, 5 for places 1, 2, 3, else 0.
int menu_champ_place_points(int place);
// The points of the raced slots (the current slot left out while state is 1).
int menu_champ_points();
// A slot's race time as the standings show it: control byte 1, then
// "mm.ss.hh" (whole seconds and truncated hundredths).
void menu_champ_time_text(float seconds, char *out, int size);
// Reads the text of "gravlin.champ" over *out: 1 when it was whole (`used`
// gets the bytes read), else 0 with *out reset.
int menu_champ_parse(const char *text, size_t size, ChampionshipState *out, size_t *used = nullptr);
// Writes / reads "gravlin.champ": 1 on success, 0 on failure (a missing or
// damaged file on load leaves the reset state; a damaged or unreadable one
// is kept as "gravlin.champ.damaged" (saves.h) with a one-line note; text
// after the seven lines is ignored with a note).
int menu_champ_save();
int menu_champ_load();
