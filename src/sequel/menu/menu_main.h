// The sequel menu's spine: the fresh memory image with the menu's static
// tables, the page loop with its entry reasons and re-entry steps, and the
// host state of a menu run (t2m_run_menu3d and t2m_menu_main are in t2m.h).
// Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// T2MenuEntryReason.
constexpr int T2M_ENTRY_FIRST = 0, T2M_ENTRY_RACE = 1, T2M_ENTRY_ATTRACT = 2, T2M_ENTRY_REPLAY = 3;

// The resolution request of the settings page: 0 none, 1 low, 2 high.
int t2m_take_resolution_request();
void t2m_set_resolution_request(int r);
// The line the settings page starts on (1 after a resolution restart).
int t2m_settings_start_line();
void t2m_set_settings_start_line(int line);
int t2m_entry_reason();
void t2m_set_entry_reason(int reason);
// The host's copy of the current background picture record (0 = none).
GuestAddr t2m_menu_picture_record();
// The code of the page the page loop ran last in this run (0 before any).
int32_t t2m_last_page();

// The static tables the pages read, into the image.
void t2m_write_static_tables();
// A fresh image for the menu: the runtime's strings and constants, the
// static tables, the game's tables, the screen work area and the pool.
void t2m_fresh_setup();
// The page loop (inside t2m_menu_main's entry).
void t2m_menu_loop();
// Runs pages by their codes until the next code is 0.
void t2m_run_pages();
// The first page after a race by the game type, the volumes and the view
// back into the choices.
void t2m_after_race();

using T2PageRoutine = void (*)();
// The routine of a page code; null for a code that is not a page.
T2PageRoutine t2m_page_routine(int32_t code);

void t2m_main_reset_run();
