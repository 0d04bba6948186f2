// The one list of per-run state: every module with state that must start
// each run afresh adds its reset function here.
#include "audio/device.h"
#include "platform/env.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "race/driver.h"
#include "race/records.h"
#include "render/fps.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/rotate.h"
#include "world/world.h"

static void (*const k_run_resets[])() = {
    env_reset_run,
    paths_reset_run,
    cfg_reset_run,
    r_frame_reset_run,
    snd_reset_run,
    world_reset_run,
    r_rotate_reset_run,
    r_render_reset_run,
    inp_reset_run,
    r_fps_reset_run,
    rec_reset_run,
    drv_reset_run,
};

void run_reset_all() {
    for (auto reset : k_run_resets) reset();
}
