// The race's reset table: every module of src/race with per-run state lists
// its reset here (scripts/check-resets keeps this).
#include "race/race_reset.h"

#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/collisions.h"
#include "race/devview.h"
#include "race/effects.h"
#include "race/hud.h"
#include "race/moving.h"
#include "race/opponents.h"
#include "race/props.h"
#include "race/race_sound.h"
#include "race/records.h"
#include "race/replay.h"
#include "race/rules.h"
#include "race/run_state.h"

static void (*const k_resets[])() = {
    rec_reset_run,       drv_reset_run,      car_reset_run,       car_ground_reset_run, cam_reset_run,
    view_reset_run,      race_rules_reset_run, props_reset_run,   rep_reset_run,        effects_reset_run,
    snd_race_reset_run,  race_loop_reset_run, hud_reset_run,      race_load_reset_run,  opp_reset_run,
    collisions_reset_run, moving_reset_run,
};

void race_reset_all() {
    for (auto reset : k_resets) reset();
}
