// The pieces of the sequel race's host set-up (t2r_host_setup, host.h) that
// stand on their own: the race's entries from the switches, the team names
// of the string list, the HUD's text lines and the master sound levels.
#pragma once

#include <cstdint>

#include "sequel/race/host.h"

// The switches that choose the entries, as texts (null = not set).
struct T2EntrySwitches {
    const char *car = nullptr;      // GV_CAR
    const char *cars = nullptr;     // GV_T2CARS
    const char *team = nullptr;     // GV_TEAM
    const char *league = nullptr;   // GV_T2LEAGUE
    const char *entries = nullptr;  // GV_T2ENTRIES
    int32_t game_kind = 0;          // GV_T2GAME
    int32_t from_menu = 0;          // GV_FROM_MENU is set
};
// The entries {team 0..3, car 0..4}: their number 1..4.
int t2r_choose_entries(const T2EntrySwitches &sw, int teams[T2_HOST_CARS], int cars[T2_HOST_CARS]);
// The switches of this run.
T2EntrySwitches t2r_entry_switches();

// The four team names from a string list: the first "CONDOR" among all but
// its last three lines and the three lines after it (15 characters each).
// 1 when they were found; otherwise `names` stays.
int t2r_team_names(const char (*lines)[TXT_SLOT_SIZE], int count, char (*names)[T2_TEAM_NAME_SIZE]);

// Loads the HUD's fonts and sprites (GAME1's GAMEL, GAMEH at screen scale
// 2): the race's and the plain menu's.
void t2r_hud_font_load();

// Reads the HUD's texts (LOCAL/GAME.TXT): lines up to 127 characters, cut
// at the line end, '*' lines left out, 39 characters kept; the number read.
int t2r_read_hud_texts(const char *name, char (*slots)[TXT_SLOT_SIZE], int most);

// The mixer's master levels from the settings' three volumes (24576 is
// full), each within the mixer's 0..1.
void t2r_master_levels(int32_t fx, int32_t cd, int32_t music, float *effects, float *music_level);
