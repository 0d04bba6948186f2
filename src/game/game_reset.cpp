// The game driver's reset table: every module of src/game with per-run state
// lists its reset here (scripts/check-resets keeps this).
#include "game/game_reset.h"

#include "game/race_end.h"
#include "game/t2_race.h"
#include "game/test_runs.h"

static void (*const k_resets[])() = {
    race_end_reset_run, drv_tests_reset_run, t2_race_reset_run,
};

void game_reset_all() {
    for (auto reset : k_resets) reset();
}
