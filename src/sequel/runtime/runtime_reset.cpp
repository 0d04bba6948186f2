// The one reset of the sequel runtime: every module of src/sequel/runtime
// with per-run state adds its reset here.  The run loop reaches it through
// the program's reset list; tests call t2_runtime_reset in their set-up.
#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest.h"

static void (*const k_t2_resets[])() = {
    t2_guest_reset_run,
    t2_exits_reset_run,
    t2_files_reset_run,
};

void t2_runtime_reset() {
    for (auto reset : k_t2_resets) reset();
}
