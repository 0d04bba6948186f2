// The race frame loop: once per displayed frame, the events, the input, the
// fixed 0.02 s steps, the camera, the view and its overlays, and the
// presentation; then the end of the race and the hand-over back.
#pragma once

#include "race/run_state.h"

struct LapPath;

// Runs the race until something ends it; the run's exit status.
int race_frame_loop(const LapPath *path);


// The window's title for this frame: the developer view's in RIDE, WALK and
// FLY, the driven car's in DRIVE, the program's own in a sequel race.
void race_window_title(const LapPath *path, char *title, int size);
