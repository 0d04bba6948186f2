// Stand-ins until the sequel race is built: every operation returns at once
// with a neutral answer (nothing set up, nothing to read, nothing kept).
#include <cstdio>
#include <cstring>

#include "sequel/race/t2r.h"

// Answers the race's operations without a race behind them. Calls that change something do
// nothing, counts and yes-or-no questions give 0, and most readers zero the caller's record, so a
// caller that ignores the result still reads defined values. No state is kept, so the calls may
// come in any order.
int t2r_ghost_load(int, int *, int *) { return 0; }
void t2r_race_frame(float) {}
void t2r_set_controls(int, int, int, int, int, int) {}
void t2r_set_fixed_step(float) {}
void t2r_set_clock(float) {}
void t2r_set_started() {}
void t2r_place_car(int, int, int, float) {}
void t2r_move_car(int, int, float, float) {}
void t2r_set_autopilot(int) {}
void t2r_attract_tick() {}
void t2r_set_second_view(int) {}

int t2r_player_car() { return 0; }
int t2r_car_snapshot(int, T2CarSnapshot *out) {
    if (out) std::memset(out, 0, sizeof *out);
    return 0;
}
int t2r_read_view(T2CameraView *out) {
    if (out) std::memset(out, 0, sizeof *out);
    return 0;
}
// Leaves the caller's record untouched, so only the 0 tells that there is no view;
// t2r_snapshot_tick stores that answer as its captured flag.
int t2r_read_second_view(T2CameraView *) { return 0; }
void t2r_read_feedback(T2Feedback *out) {
    if (out) std::memset(out, 0, sizeof *out);
}
void t2r_fill_hud_record(T2HudRecord *out) {
    if (out) std::memset(out, 0, sizeof *out);
}
int t2r_replay_watch_info(int *, int *) { return 0; }
int t2r_laps_done(int) { return 0; }
int t2r_touch_count() { return 0; }
float t2r_scroll_factor() { return 0.0f; }
int t2r_list_puffs(T2PuffRow *, int) { return 0; }
int t2r_list_sparks(T2SparkRow *, int) { return 0; }
int t2r_list_obstacles(T2ObstacleRow *, int) { return 0; }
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
// The answer here is -1 and not 0, unlike the other integer answers.
int t2r_records_update() { return -1; }
T2RecordsTable *t2r_records_table() { return nullptr; }
void t2r_keep_result() {}
void t2r_ghost_save() {}

int t2r_replay_read(const char *name) {
    // A null name prints as empty text, since %s must not be given a null pointer.
    std::fprintf(stderr, "tarvok 2: no replay %s\n", name ? name : "");
    return 0;
}
