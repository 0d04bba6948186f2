// The one list of per-run state: every module with state that must start
// each run afresh adds its reset function here.
#include "audio/device.h"
#include "audio/song_table.h"
#include "frontend/champ.h"
#include "frontend/intro.h"
#include "frontend/menu.h"
#include "frontend/menu3d.h"
#include "frontend/records_pages.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "game/race_end.h"
#include "game/race_load.h"
#include "game/t2_race.h"
#include "game/test_runs.h"
#include "platform/env.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "platform/settings.h"
#include "platform/video.h"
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
#include "render/fps.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/text.h"
#include "sequel/menu/t2m.h"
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
#include "sequel/runtime/guest.h"
#include "world/font.h"
#include "world/rotate.h"
#include "world/world.h"

static void (*const k_run_resets[])() = {
    env_reset_run,
    paths_reset_run,
    saves_reset_run,
    cfg_reset_run,
    vid_reset_run,
    r_frame_reset_run,
    snd_reset_run,
    world_reset_run,
    r_rotate_reset_run,
    r_render_reset_run,
    inp_reset_run,
    r_fps_reset_run,
    rec_reset_run,
    drv_reset_run,
    car_reset_run,
    car_ground_reset_run,
    cam_reset_run,
    view_reset_run,
    race_rules_reset_run,
    props_reset_run,
    rep_reset_run,
    effects_reset_run,
    snd_race_reset_run,
    t2r_host_reset_run,
    t2r_setup_reset_run,
    t2r_ticks_reset_run,
    t2r_bridge_reset_run,
    t2r_race_frame_reset_run,
    t2r_replays_reset_run,
    t2r_car_kinematics_reset_run,
    t2_runtime_reset,
    t2g_geometry_reset_run,
    t2g_path_reset_run,
    t2r_effects_reset_run,
    t2m_menu_reset_run,
    t2r_tyres_reset_run,
    font_reset_run,
    r_text_reset_run,
    intro_reset_run,
    menu_reset_run,
    menu3d_reset_run,
    menu_champ_reset_run,
    menu_records_reset_run,
    snd_song_table_reset_run,
    race_loop_reset_run,
    race_end_reset_run,
    hud_reset_run,
    race_load_reset_run,
    opp_reset_run,
    collisions_reset_run,
    moving_reset_run,
    drv_tests_reset_run,
    t2_race_reset_run,
    t2r_attitude_reset_run,
    t2r_progress_reset_run,
    t2r_car_driver_reset_run,
    t2r_hud_reset_run,
    t2r_pause_reset_run,
    t2r_effects_draw_reset_run,
};

void run_reset_all() {
    for (auto reset : k_run_resets) reset();
}
