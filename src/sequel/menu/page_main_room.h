// The main 3D room: the player's team room seen from five stations (arcade,
// league, track-choice game, multi-player, settings), Left and Right fly
// the camera between them, Enter opens the station's page, Escape goes back
// to the title page; five-letter code words open locked content.  Main
// thread only, inside the menu's page loop.
#pragma once

// Page 232845.
void t2m_page_main_room();
// One frame's code words: the letter typed this frame (if any) joins the
// buffer, a whole code word takes effect, a buffer that begins none is
// emptied.
void t2m_code_words_step();
