// Stand-in until replays and ghosts are built: no ghost.
#include "race/replay.h"

void rep_ghost_load(int track) { (void)track; }
