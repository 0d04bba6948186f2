// The split-screen game's two pages: teams and names, then cars and
// gearboxes, each player in their own half of the screen (player 1 the top,
// player 2 the bottom) with their own keys.  Main thread only, inside the
// menu's page loop.
#pragma once

#include <cstdint>

// Page 235661.  Next page: 239728 (cars) once both players are ready, or
// 245510 (multi-player) on Escape.
void t2m_page_split_names();
// Page 239728.  Next page: 268447 (track choice in 2D) once both players are
// ready, or 235661 (names) on Escape.
void t2m_page_split_cars();

// Player p's world offset (100,000 p on every axis) and the first frame row
// of their half (102 p, doubled at 640 x 400).
constexpr int32_t T2M_SPLIT_OFFSET = 100000;
constexpr int T2M_SPLIT_HALF_Y = 102, T2M_SPLIT_HALF_ROWS = 98;

// Every text and printf format the split-screen pages hand the text
// drawers of their own (the faces must draw them).
const char *const *t2m_split_drawn_texts(int *count);
