// Replays of the first game's races and the time-attack ghosts.
#pragma once

// Sets up the ghost of a time-attack race on a track.
void rep_ghost_load(int track);
