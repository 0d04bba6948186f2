// Replay files ("gravlin.replays/replay%d%d.rpl") and time-attack ghost
// files ("REPLAYS/MAP%d.ATK") as the race writes them.
#pragma once

#include "mkgame.h"

// A replay of `steps` steps on `track`: a straight drive with a gear step
// and a put-back every 50 steps.
Bytes mk_replay_bytes(int track, int steps, int car_row = 0, int laps = 3);

// A ghost of `count` samples along a line, buffer `index`, taking `time` s.
Bytes mk_ghost_bytes(int count, int index = 0, int car_row = 0, float time = 0.0f);
