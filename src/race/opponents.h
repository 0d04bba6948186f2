// The first game's computer opponents on their splines.
#pragma once

struct LapPath;

// Reads the opponents' splines and speed rows of a track and places them.
void opp_load(const LapPath *path, const char *folder, int track);
