// The song table: which FM song the intro, the menu and each track play.
#pragma once

// The song table of GEN/MENU.DTR's CD_TRACKS section (read at the first call
// of a run): entry i & 7; 0 the intro race, 1 the menu, 2..7 tracks 1..6.
int dtr_cd_tracks(int i);
void snd_song_table_reset_run();
