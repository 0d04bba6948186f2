// Stand-ins until the sequel race is built: every operation returns at once
// with a neutral answer (nothing set up, nothing to read, nothing kept).
#include <cstring>

#include "sequel/race/t2r.h"

int t2r_ghost_load(int, int *, int *) { return 0; }

int t2r_replay_watch_info(int *, int *) { return 0; }
int t2r_list_animations(T2AnimationRow *, int) { return 0; }

int t2r_is_playback() { return 0; }
int t2r_replay_offered() { return 0; }
void t2r_replay_set_loaded(int) {}
void t2r_replay_write() {}
int t2r_replay_reload_last() { return 0; }
void t2r_mark_race_over() {}
void t2r_watch_next_car() {}
int t2r_player_finished() { return 0; }
int t2r_results_table(T2ResultRow *) { return 0; }
int t2r_records_update() { return -1; }
T2RecordsTable *t2r_records_table() { return nullptr; }
void t2r_keep_result() {}
void t2r_ghost_save() {}
