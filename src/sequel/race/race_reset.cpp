// The sequel race's reset table: every module of src/sequel/race with
// per-run state lists its reset here (scripts/check-resets keeps this).
#include "sequel/race/race_reset.h"

#include "sequel/race/attitude.h"
#include "sequel/race/bridge.h"
#include "sequel/race/car_driver.h"
#include "sequel/race/car_kinematics.h"
#include "sequel/race/effects.h"
#include "sequel/race/effects_draw.h"
#include "sequel/race/geometry.h"
#include "sequel/race/host.h"
#include "sequel/race/hud.h"
#include "sequel/race/path.h"
#include "sequel/race/pause.h"
#include "sequel/race/progress.h"
#include "sequel/race/race_frame.h"
#include "sequel/race/replays.h"
#include "sequel/race/setup.h"
#include "sequel/race/ticks.h"
#include "sequel/race/tyres.h"

// Each entry takes no arguments and returns nothing, so a reset cannot report failure to the loop
// below. Position decides when it runs: t2r_host_reset_run goes first, and t2r_effects_reset_run
// comes before t2r_effects_draw_reset_run.
static void (*const k_resets[])() = {
    t2r_host_reset_run,       t2r_setup_reset_run,      t2r_ticks_reset_run,     t2r_bridge_reset_run,
    t2r_race_frame_reset_run, t2r_replays_reset_run,    t2r_car_kinematics_reset_run,
    t2g_geometry_reset_run,   t2g_path_reset_run,       t2r_effects_reset_run,   t2r_tyres_reset_run,
    t2r_attitude_reset_run,   t2r_progress_reset_run,   t2r_car_driver_reset_run, t2r_hud_reset_run,
    t2r_pause_reset_run,      t2r_effects_draw_reset_run,
};

void t2r_race_reset_all() {
    // The range-for takes its length from the array, so a new entry needs no count changed here.
    // Pointers are called without a null check, so every entry must name a real function.
    for (auto reset : k_resets) reset();
}
