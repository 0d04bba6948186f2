// The sequel's menus as the game driver uses them: the two front ends, the
// plain menu's league and the menu's entry.  The menu's services (keys,
// clock, drawing, objects), which the runtime and the race routines use too,
// are declared with the runtime (sequel/runtime/menu_services.h); the menu
// implements them.
#pragma once

#include <cstdint>

#include "sequel/race/t2r.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/menu_services.h"

struct T2League;  // the plain menu's league, 156 bytes, kept in slot 7

// The sequel's own 3D menu; returns when it ended other than by a race.
void t2m_run_menu3d();
// The plain menu: the sequel track 1..7 chosen (the race is in the
// switches), or 0 when the user quit.
int t2m_plain_menu();
T2League *t2m_league_get();
// 1 while a league is being played (the record made at the first ask).
int t2m_league_active();
// A league race's results for the league's report: the rows by place, their
// count, and the word that says they are there.
void t2m_league_take_results(const T2ResultRow rows[4], int32_t count);
int t2m_menu_main();
// 1 when the menu ended on a failing service (a file that could not be
// read, a full object table): the run ends with a failure status.
int t2m_menu_failed();
