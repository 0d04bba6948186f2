// Stand-in until the race rules are built: the state is kept, nothing starts.
#include "race/rules.h"

RaceState g_race_state;

void race_start(const LapPath *path) { (void)path; }

void race_rules_reset_run() { g_race_state = RaceState{}; }
