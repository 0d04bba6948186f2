// Stand-in until replays and ghosts are built: no ghost, no replay buffer.
#include "race/replay.h"

GhostRun g_ghost;

void rep_ghost_load(int track) { (void)track; }

int rep_save_replay(int track, int number) {
    (void)track;
    (void)number;
    return 0;
}

void rep_reset_run() { g_ghost = GhostRun{}; }
