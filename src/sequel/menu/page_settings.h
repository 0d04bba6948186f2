// The settings page: ten lines (gearbox, resolution, detail, laps, level,
// link option, ghost, damage, music, records), Up and Down move the cursor,
// Enter steps the line's value, Escape goes back to the main room.  Enter
// on the resolution line saves the choices and leaves the menu run with a
// resolution request; the page loop restarts the run at the other
// resolution.  Main thread only, inside the menu's page loop.
#pragma once

constexpr int T2M_SETTINGS_LINES = 10;
constexpr int T2M_SETTINGS_RESOLUTION_LINE = 1;

// Page 270528.
void t2m_page_settings();

// The resolution request the page leaves: 0 none, 1 go to 320 x 200,
// 2 go to 640 x 400; taken (and cleared) by the menu's entry.
int t2m_take_resolution_request();
// The line the page opens on next (1 after a resolution change, else 0);
// the page clears it when it opens.
void t2m_set_settings_start_line(int line);

void t2m_settings_reset_run();
