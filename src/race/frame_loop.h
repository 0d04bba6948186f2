// The race frame loop: once per displayed frame, the events, the input, the
// fixed 0.02 s steps, the camera, the view and its overlays, and the
// presentation; then the end of the race and the hand-over back.
#pragma once

#include <cstdint>

#include "race/car.h"
#include "render/render.h"

struct LapPath;

constexpr float LOOP_STEP = 0.02f;    // one simulation step
constexpr float LOOP_DT_MAX = 0.1f;   // a slow frame counts as this much
constexpr float LOOP_COUNTDOWN = 6.0f;

// The loop's state and the driver's flags of a race's end, one record per
// run: the loop, the end of the race and the HUD all read it.
struct RaceLoopRun {
    int32_t running = 1;
    int32_t quit = 0;              // the window was closed
    int32_t frame = 0;             // frames of this run, from 0
    float accumulator = 0;         // seconds not yet stepped
    int32_t pending_gear = 0;      // a gear step read in a frame that ran no step
    CarControls controls = {};     // the step input
    int32_t step_flags = 0;        // 2 analog steer, 4 analog brake
    int32_t put_back = 0;          // Backspace: put the car back in the next step
    CameraPose pose;
    int32_t lap_sample = 0;        // lap-path point nearest to the player car
    float race_clock = 0.0f;       // seconds; the countdown ends at 6

    // The end of a race.
    int32_t timeout_stop = 0;      // the car came to rest after the time-out
    float post_finish = 0;         // seconds since the finish or the time-out stop
    int32_t panel_shown = 0;       // the race-over panel
    int32_t panel_selection = 0;   // 0 race again, 1 leave
    int32_t panel_frames = 0;      // the panel's blink counter
    int32_t playback = 0;          // a replay plays back
    int32_t playback_position = 0;
    int32_t playback_count = 0;
    float largest_stray = 0;       // of the playback from the recorded race
    int32_t replay_watched = 0;    // the automatic replay is shown once
    int32_t replay_from_file = 0;  // GV_REPLAYFILE
    int32_t replay_camera = -1;    // -1 the trackside TV camera, 0..3 the race cameras

    float speed_needle = 0, rev_needle = 0;  // HUD needle angles, smoothed per step
    float anim_phase = 0;
    float fade = 0;                // picture level 0..1; every race fades in
    int32_t shots = 0;             // "shot_%03d.ppm" numbers taken

    int32_t steps = 0;             // steps run in this run
    int32_t crash_at_done = 0;     // GV_CRASHAT fires once a run
    int32_t frame_log = 0;         // GV_FRAMELOG, read once a run
    int32_t log_frames = 0, log_quick = 0;
    double log_upload = 0, log_upload_max = 0, log_total = 0;  // seconds
    int32_t mouse_relative = 0;    // the relative mouse mode as last set
};
extern RaceLoopRun g_race_loop;

// Runs the race until something ends it; the run's exit status.
int race_frame_loop(const LapPath *path);

void race_loop_reset_run();
