// The loading page: the track's picture, the loading text, the track's name
// and, for the single race, league and time attack, the best race and lap
// on the track with their holders.  Drawn once before a race is handed over.
#pragma once

void t2m_page_loading();
