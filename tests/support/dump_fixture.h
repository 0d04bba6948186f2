// A small track for the dump tests, laid over track 1's lap path (the
// rectangle (+-14000, +-8000)): flat road tiles around the loop, with
//  - a hole: an island tile beside the bottom row (x -1000..1000, y
//    -5000..-3000) leaves a gap of 1000 between it and the road;
//  - a stacked pair: a deck 1600 above the bottom-row tile at x 8000;
//  - three walls: one on the road's outer edge, one across the middle of the
//    road and one far off the track (the last two without a track edge).
#pragma once

#include "mkgame.h"

constexpr int FIX_DECK_X = 8000, FIX_DECK_Y = -8000, FIX_DECK_HEIGHT = 1600;
constexpr int FIX_ISLAND_X = 0, FIX_ISLAND_Y = -4000;
constexpr int FIX_PIECES = 22 + 2;

// Replaces MAP1.UNR and MAP1.MMP of every view folder of track 1.
void fix_dump_track(MkGame &g);
