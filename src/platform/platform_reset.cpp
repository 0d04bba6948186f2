// The platform's reset table: every module of src/platform with per-run
// state lists its reset here (scripts/check-resets keeps this).
#include "platform/platform_reset.h"

#include "platform/env.h"
#include "platform/input.h"
#include "platform/pak.h"
#include "platform/paths.h"
#include "platform/saves.h"
#include "platform/settings.h"
#include "platform/video.h"

static void (*const k_resets[])() = {
    env_reset_run, paths_reset_run, pak_reset_run, saves_reset_run,
    cfg_reset_run, vid_reset_run,   inp_reset_run,
};

void platform_reset_all() {
    for (auto reset : k_resets) reset();
}
