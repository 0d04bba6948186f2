// The race's fixed 0.02 s step in its stages, the frame's scheduler of
// those steps, and the small pieces of the step that stand on their own
// (the crash tumble, the lap sample, the needles, the camera key).
#pragma once

#include <cstdint>

#include "race/car.h"

struct LapPath;

// What a stage tells the step.
enum LoopStageResult {
    LOOP_NEXT = 0,        // go on with the next stage
    LOOP_STEP_DONE = 1,   // this step is over; another may follow
    LOOP_FRAME_DONE = 2,  // no further step runs in this frame
};

constexpr int LOOP_STAGES = 18;
using LoopStageFn = int (*)(const LapPath *path);

// The stages in their order.  A test may put recording stand-ins in place
// of them and must put the table back with loop_stages_restore.
struct LoopStages {
    LoopStageFn stage[LOOP_STAGES];
};
extern LoopStages g_loop_stages;
const LoopStages &loop_stages_default();
void loop_stages_restore();

// One step: the stages in order; LOOP_FRAME_DONE when no further step of
// the frame may run.
int loop_step(const LapPath *path);

// The frame's steps: accumulator += dt, and while it holds 0.02 one step
// runs (none while `blocked`, which empties it).  `gear` is the frame's
// gear step, or the pending one; the first step takes it and the later ones
// get 0, and when no step ran it stays pending.  The steps run.
int loop_run_steps(float dt, int blocked, const LapPath *path);

// The frame time of the test switches: the measured one clamped to 0.1 s,
// 1/60 in the walk demo, 0.02 in a drive demo, 0 under GV_BENCH.
float loop_frame_dt(float measured, int walk_demo, int drive_demo, int bench);

// The lap-path point nearest to (x, y): within 40 points either side of
// `last` (modulo the count), or of all points when that one is farther
// than 6000; the first of equal distances.
int loop_lap_sample(const LapPath *path, int last, float x, float y);

// The camera that c chooses after `mode` in a race: the next of 0..3,
// never the cockpit (1) while the picture is upside down.
int loop_next_camera(int mode, int cheat_bits);

// The needles' step towards the car's speed and revs.
void loop_needles(float *speed_needle, float *rev_needle, const PlayerCar *car, int cockpit);

// The player's driving input of one frame (mirror and autopilot applied).
void loop_drive_input(const LapPath *path);
