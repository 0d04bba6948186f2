// The car set-up view, which the page loop runs itself: one saved set-up of
// the player's team car, edited in the team's room.  Six values in a grid
// of two columns, then SAVE and EXIT; Enter opens a value's panel (Left and
// Right change it, Enter keeps it, Escape drops it).  Back to the car choice
// on SAVE or EXIT.  Main thread only.
#pragma once

#include "sequel/runtime/guest_map.h"

// Page 254305.
void t2m_page_setup_view();
// The six words of saved set-up `slot` (0..3) of car `car` (0..3) of team
// `team` (0..3); 0 when one of them names no set-up (the fifth car has
// none).
GuestAddr t2m_saved_setup(int32_t team, int32_t car, int32_t slot);
