// The two track choice pages: the 3D page of the track-choice game (a
// turning map of the track, Left and Right slide the next one in) and the 2D
// page of the arcade and split-screen games (a strip of track plates under
// a blinking cursor).  Both choose a position of the menu's track order;
// only the positions up to the tracks-open level + 2 can be chosen.  Main
// thread only, inside the menu's page loop.
#pragma once

#include <cstdint>

// Page 259882: Enter goes on to the car choice, Escape back to the main room.
void t2m_page_track_choice_3d();
// Page 268447: Enter goes on to the arcade car page (in the split-screen
// game it starts the race), Escape back to the main room.
void t2m_page_track_choice_2d();

// The highest position that can be chosen (the tracks-open level + 2); a
// level outside 0..4 counts as 0, with a note.
int32_t t2m_last_open_position();

// Where the 2D page's strip and cursor go for position p of 0..m: the strip
// offset, the first plate whose arrows count, and the cursor's x.
struct T2mStripTarget {
    int32_t offset, first, cursor;
};
T2mStripTarget t2m_track_strip_target(int32_t p, int32_t m);
