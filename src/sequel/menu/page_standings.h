// The standings page after every league race: the race's places become
// league points in the choices' standings rows, the table is shown sorted
// by points, and after the league's last race Enter tells whether the
// league is won (the next league, more tracks or the team's flag open) or
// lost.  Main thread only, inside the menu's page loop.
#pragma once

#include <cstdint>

// Page 276756.  Next page: 257460 (next race) while races are left, then
// 244676 (league scene) after a win or 274867 (league choice) after a loss.
// At its end each car entry's grid slot is 3 - its rank.
void t2m_page_standings();

// The race's points into the standings rows, once per league race: the
// results block rebuilt from the cars when the player did not finish, then
// the points by place.  A second call for the same race of the same league
// in one run adds nothing (0; 1 when the points were added).
int t2m_standings_add_points();

void t2m_standings_reset_run();

// Every printf format the standings page hands the text drawers (the faces
// must draw them).
const char *const *t2m_standings_drawn_texts(int *count);
