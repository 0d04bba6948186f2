// Stand-in until the opponents are built: a race without them.
#include "race/opponents.h"

void opp_load(const LapPath *path, const char *folder, int track) {
    (void)path;
    (void)folder;
    (void)track;
}

void opp_assign_cars() {}
