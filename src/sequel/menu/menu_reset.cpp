// The sequel menu's reset table: every module of src/sequel/menu with
// per-run state lists its reset here (scripts/check-resets keeps this).
#include "sequel/menu/menu_reset.h"

#include "sequel/menu/choices.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/handover.h"
#include "sequel/menu/menu_main.h"
#include "sequel/menu/menu_input.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_standings.h"
#include "sequel/menu/plain_league.h"
#include "sequel/menu/plain_menu.h"
#include "sequel/menu/resources.h"
#include "sequel/menu/room.h"

static void (*const k_resets[])() = {
    t2m_draw_reset_run,      t2m_room_reset_run,      t2m_objects_reset_run,
    t2m_input_reset_run,     t2m_resources_reset_run, t2m_choices_reset_run,
    t2m_main_reset_run,      t2m_handover_reset_run,
    t2m_plain_menu_reset_run, t2m_plain_league_reset_run,
    t2m_standings_reset_run,
};

void t2m_menu_reset_all() {
    for (auto reset : k_resets) reset();
}
