// The records and replays page: one records table of the saved choices,
// chosen by kind (race times, best laps), game, laps and track, its 15 rows
// scrolled with Up and Down, and the replay kept with a row started from
// the replay line.  Main thread only, inside the menu's page loop.
#pragma once

#include <cstdint>

// Page 271695.  Next page: 270528 (settings) after Escape; 0 with the start
// word -1 when a replay is to be watched (the page loop starts it and
// comes back here).
void t2m_page_records();

// The table rows shown about the selected row (0..14): six rows from two
// above it, or rows 10..14 once it is 12 or more.
void t2m_records_window(int selected, int *first, int *last);

// Every printf format the records page hands the text drawers (the faces
// must draw them).
const char *const *t2m_records_drawn_texts(int *count);
