#include "race/run_state.h"

#include <cstdlib>

#include "platform/env.h"

DriverRun g_drv;
RaceLoopRun g_race_loop;
RaceLoadRun g_race_load;

void drv_reset_run() { g_drv = DriverRun{}; }
void race_loop_reset_run() { g_race_loop = RaceLoopRun{}; }
void race_load_reset_run() { g_race_load = RaceLoadRun{}; }

char race_difficulty_letter(int intro) {
    // A value that is no number counts as unset (its note is the start-up's).
    int d = 0;
    if (intro || !env_parse_int(env_get("GV_DIFF"), &d)) return 'B';
    return d < 0 ? 'A' : d >= 5 ? 'E' : (char)('A' + d);
}
