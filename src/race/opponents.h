// The first game's computer opponents on their splines.
#pragma once

struct LapPath;

// Reads the opponents' splines and speed rows of a track and places them.
void opp_load(const LapPath *path, const char *folder, int track);
// Gives each opponent a car row (and its model) other than the player's.
void opp_assign_cars();
