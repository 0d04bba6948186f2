// The loading page: the track's picture, the loading text, the track's name
// and, for the single race, league and time attack, the best race and lap
// on the track with their holders.  Drawn once before a race is handed over.
#pragma once

void t2m_page_loading();

// The formats the loading page hands the text drawers (the faces must draw
// them).
const char *const *t2m_loading_drawn_texts(int *count);
