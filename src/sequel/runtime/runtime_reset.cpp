// The sequel runtime's reset table: every module of src/sequel/runtime with
// per-run state lists its reset here (scripts/check-resets keeps this).
#include "sequel/runtime/runtime_reset.h"

#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/key_table.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/sound.h"
#include "sequel/runtime/world_query.h"

static void (*const k_resets[])() = {
    t2_guest_reset_run,
    t2_exits_reset_run,
    t2_files_reset_run,
    t2_objects_reset_run,
    t2_world_reset_run,
    t2_controls_reset_run,
    t2_keys_reset_run,
    t2_sound_reset_run,
};

void t2_runtime_reset_all() {
    for (auto reset : k_resets) reset();
}
