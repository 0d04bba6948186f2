// The league's pages before its races: the league choice (four cards, two
// visible, the locked ones shown but not entered) and the next race page
// (the coming race's track as a turning map with its texts, on to the car
// choice, or out of the league through a question once a race is run).
// Main thread only, inside the menu's page loop.
#pragma once

#include <cstdint>

// Page 274867.  Next page: 234741 (league start) after Enter on an open
// league, 232845 (main room) after Escape.  Entering it resets the league's
// progress: races run 0, the standings' points 0, four cars.
void t2m_page_league_choice();
// Page 257460.  Next page: 248760 (car choice) after Enter, 274867 (league
// choice) when the league is left.
void t2m_page_league_next_race();

// The chosen league (choice +36) as an index of the league table: a word
// outside 0..3 is taken as league 0, with a note.
int32_t t2m_league_index();
// The special-condition races a league starts with: 0, 1, 2, 2.
int32_t t2m_league_specials(int32_t league);
