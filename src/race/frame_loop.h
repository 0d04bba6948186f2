// The race frame loop: once per displayed frame, the events, the input, the
// fixed 0.02 s steps, the camera, the view and its overlays, and the
// presentation; then the end of the race and the hand-over back.
#pragma once

#include <cstdint>

struct LapPath;

struct RaceLoopRun {
    float race_clock = 0.0f;  // seconds; the countdown ends at 6
};
extern RaceLoopRun g_race_loop;

// Runs the race until something ends it; the run's exit status.
int race_frame_loop(const LapPath *path);

void race_loop_reset_run();
