// Stand-in for the championship until it is built: a championship that
// stands on league 0's first race, shows nothing and never starts a race.
#include "frontend/champ.h"

void menu_champ_stage(ChampStage *out, int stage) {
    (void)stage;
    *out = ChampStage{0, 0, 0, 10, 1, 0, 3, 42};
}
int menu_champ_current_stage() { return 0; }
int menu_champ_car() { return 0; }
void menu_champ_read_texts() {}
void menu_champ_take_result() {}
void menu_champ_test_start(int stage) { (void)stage; }
void menu_champ_new() {}
void menu_champ_continue() {}
void menu_champ_choose_car(int car) { (void)car; }
void menu_champ_draw(int frame_count, int scripted_picture) {
    (void)frame_count;
    (void)scripted_picture;
}
MenuChampAction menu_champ_act() { return MenuChampAction{0, 0, 0}; }
void menu_champ_reset_run() {}
