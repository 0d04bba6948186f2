// The other five tracks of the first game's demo folder: copies of track 1
// under their own names, so that every track number (the intro's too) loads.
#pragma once

#include "mkgame.h"

// Fills MAPn, MAPnI, MAPnL and MAPnH (n = 2..6) that are still empty with
// track 1's members, "MAP1" in a member's name becoming "MAPn".
void mk_copy_track1(MkGame &g);
