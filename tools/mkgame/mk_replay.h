// Replay files ("gravlin.replays/replay%d%d.rpl") and time-attack ghost
// files ("REPLAYS/MAP%d.ATK") as the race writes them.
#pragma once

#include "mkgame.h"

// A replay of `steps` steps on `track`: a straight drive with a gear step
// and a put-back every 50 steps.
Bytes mk_replay_bytes(int track, int steps, int car_row = 0, int laps = 3);

// The fields of a replay step by their offset in it, and of the header.
enum MkReplayStepField {
    MK_STEP_THROTTLE = 0,
    MK_STEP_BRAKE = 4,
    MK_STEP_STEER = 8,
    MK_STEP_GEAR = 12,
    MK_STEP_X = 16,
    MK_STEP_Y = 20,
    MK_STEP_FLAGS = 24,
};
enum MkReplayHeaderField {
    MK_REPLAY_TRACK = 8,
    MK_REPLAY_REVERSED = 12,
    MK_REPLAY_CAR = 16,
    MK_REPLAY_LAPS = 20,
    MK_REPLAY_DIFFICULTY = 24,
    MK_REPLAY_CHEATS = 28,
    MK_REPLAY_STEPS = 32,
};
// The replay with field `field` of step `step` (from 0) set to `value`, as a
// damaged file would hold it.
Bytes mk_replay_with_step(Bytes replay, int step, MkReplayStepField field, float value);
Bytes mk_replay_with_step(Bytes replay, int step, MkReplayStepField field, int32_t value);
// The replay with a header field set.
Bytes mk_replay_with_header(Bytes replay, MkReplayHeaderField field, int32_t value);

// A replay of 50 steps on track 1 with one step damaged, as a file from
// elsewhere may hold it, and what the reader says of that step.
struct MkDamagedReplay {
    std::string name;   // also the fuzz seed's name
    int step;           // the damaged step, counted from 1
    std::string fault;  // "throttle nan, not within 0..1"
    Bytes bytes;
};
std::vector<MkDamagedReplay> mk_damaged_replays();

// A ghost of `count` samples along a line, buffer `index`, taking `time` s.
Bytes mk_ghost_bytes(int count, int index = 0, int car_row = 0, float time = 0.0f);
