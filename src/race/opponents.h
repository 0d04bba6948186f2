// The first game's computer opponents on their splines.
#pragma once

struct LapPath;
struct SplineBlock;

// Reads the opponents' splines and speed rows of a track and places them.
void opp_load(const LapPath *path, const char *folder, int track);
// The race start's share: every opponent back at its spline's start node,
// settled on the ground, in position i + 1; the player's position behind them.
void opp_race_start(const LapPath *path);
// The spline the player starts on, null when there is none.
const SplineBlock *opp_player_grid_spline();
// Moves the player's grid to the base grid spline + `shift` (within the
// splines): a time attack starts each ghost buffer on its own line.
void opp_shift_player_grid(int shift);
