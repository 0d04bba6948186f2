// The front end's reset table: every module of src/frontend with per-run
// state lists its reset here (scripts/check-resets keeps this).
#include "frontend/frontend_reset.h"

#include "frontend/champ.h"
#include "frontend/intro.h"
#include "frontend/menu.h"
#include "frontend/menu3d.h"
#include "frontend/records_pages.h"

static void (*const k_resets[])() = {
    intro_reset_run, menu_reset_run, menu3d_reset_run, menu_champ_reset_run, menu_records_reset_run,
};

void frontend_reset_all() {
    for (auto reset : k_resets) reset();
}
