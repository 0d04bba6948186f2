// Stand-in until the opponents are built: a race without them.
#include "race/opponents.h"

void opp_load(const LapPath *path, const char *folder, int track) {
    (void)path;
    (void)folder;
    (void)track;
}

void opp_race_start(const LapPath *path) { (void)path; }

const SplineBlock *opp_player_grid_spline() { return nullptr; }

void opp_shift_player_grid(int shift) { (void)shift; }
