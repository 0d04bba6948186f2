// A race run's standard error holds the loading's own lines (the world's
// summaries and the notes of missing optional files) before the lines of
// the screens; tests of the dispatch look at the screens' lines alone.
#pragma once

#include <string>

std::string screen_lines(const std::string &err);

// The lines a race's loading prints about its cars with GV_GRIDDUMP set
// (the opponents, the grid, the player): they tell a track, its direction
// and the mode apart.
std::string race_setup_lines(const std::string &out);
// The race runs an output holds: each prints its camera path.
int race_runs(const std::string &out);
