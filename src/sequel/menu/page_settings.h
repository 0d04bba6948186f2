// The settings page: ten lines (gearbox, resolution, detail, laps, level,
// link option, ghost, damage, music, records), Up and Down move the cursor,
// Enter steps the line's value, Escape goes back to the main room.  Enter
// on the resolution line saves the choices and leaves the menu run with a
// resolution request; the page loop restarts the run at the other
// resolution.  Main thread only, inside the menu's page loop.
#pragma once

#include "sequel/menu/menu_main.h"

constexpr int T2M_SETTINGS_LINES = 10;
constexpr int T2M_SETTINGS_RESOLUTION_LINE = 1;

// Page 270528.
void t2m_page_settings();

// The page leaves its resolution request (1 go to 320 x 200, 2 go to
// 640 x 400) with t2m_set_resolution_request, opens on
// t2m_settings_start_line and clears it.

// Every text the settings page hands the text drawers of its own (the
// faces must draw them).
const char *const *t2m_settings_drawn_texts(int *count);
