// The loading screen that the menu shows before it hands a race over.
#pragma once

// Shows the track's loading picture (track 1..6; a reversed track passes its
// forward number).  0 when the window was closed during the hold, else 1,
// also when nothing could be shown.
int menu_loading_screen(int track);
