// The one list of per-run state: each folder of src/ with per-run state has
// a reset table (<folder>/<folder>_reset.cpp) listing its modules' resets,
// and this lists the tables.  scripts/check-resets keeps every module's
// reset in its folder's table and every table here.
#include "audio/audio_reset.h"
#include "frontend/frontend_reset.h"
#include "game/game_reset.h"
#include "platform/mem.h"
#include "platform/platform_reset.h"
#include "race/race_reset.h"
#include "render/render_reset.h"
#include "sequel/menu/menu_reset.h"
#include "sequel/race/race_reset.h"
#include "sequel/runtime/runtime_reset.h"
#include "world/world_reset.h"

// Bottom up as in src/LAYERS, but for the audio device, which closes right
// after the platform's state, before anything else is put back.  Each reset
// touches only its own module's state, so the folders' order is free else.
static void (*const k_folder_resets[])() = {
    platform_reset_all, audio_reset_all,    world_reset_all,      render_reset_all,  race_reset_all,
    frontend_reset_all, t2_runtime_reset_all, t2r_race_reset_all, t2m_menu_reset_all, game_reset_all,
};

void run_reset_all() {
    for (auto reset : k_folder_resets) reset();
}
