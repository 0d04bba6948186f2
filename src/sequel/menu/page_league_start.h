// The league start page, which the page loop runs itself: the league's
// track plates fly in one after another over the league's picture; Enter
// (or the last plate on its way out) goes on to the league's next race,
// Escape back to the league choice.  Main thread only.
#pragma once

// Page 234741.
void t2m_page_league_start();
