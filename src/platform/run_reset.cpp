// The one list of per-run state: every module with state that must start
// each run afresh adds its reset function here.
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/paths.h"

static void (*const k_run_resets[])() = {
    env_reset_run,
    paths_reset_run,
};

void run_reset_all() {
    for (auto reset : k_run_resets) reset();
}
