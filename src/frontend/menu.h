// The first game's menu: one call runs the whole front end.
#pragma once

// 0 quit, 1 a race (*track 1..12, 7..12 the tracks 1..6 reversed; *car the
// car chosen), 2 the menu stood idle for 30 seconds.  Both outputs are
// written on every result.
int menu_run(int *track, int *car);
