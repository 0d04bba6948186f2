// The loading screen that the menu shows before it hands a race over.
#pragma once

// Shows the track's loading picture (track 1..6; a reversed track passes its
// forward number).  0 when the window was closed during the hold, else 1,
// also when nothing could be shown.
int menu_loading_screen(int track);

// GV_CHEAT's turns of the drawn frame: 16 mirrors the rows, 32 turns it
// upside down (mirror first).
void menu_loading_turn(int cheat_bits);
// GV_LOADHOLD in seconds (1 when unset; negative or NaN hold for 0 s).
double menu_loading_hold_seconds();
