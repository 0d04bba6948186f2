// The sequel race's ticks and the frames between them: one tick of the
// race step with the snapshots it leaves for drawing and the controller's
// rumble from the race's feedback; per displayed frame the cars, their
// shadows and the camera between the last two snapshots, and the cars'
// texture scroll for each view.  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/race/host.h"

struct CameraPose;

constexpr float T2_TICK_RATE = 17.7f;
constexpr float T2_TICK_RATE_MIN = 5.0f;
constexpr float T2_TICK_RATE_MAX = 50.0f;
constexpr float T2_HIDDEN_HEIGHT = -10000000.0f;  // a car that is not to be seen

// A car's texture scroll, summed over the frames.
struct T2CarScroll {
    float sum_u = 0, sum_v = 0;
    float last_x = 0, last_y = 0, last_height = 0;
    int32_t valid = 0;
};

struct T2TickRun {
    float rate = 0;  // cached for the run
    T2Rumble rumble;
    T2CarScroll scroll[T2_HOST_CARS];
    int32_t log_ticks = 0;    // of the GV_T2LOG lines
    int32_t robot_ticks = 0;  // of GV_T2ROBOT
    int32_t lap_said = 0;
};
extern T2TickRun g_t2_ticks;

// The rate of a GV_T2HZ text (null = not set): 17.7 unset; otherwise its
// value limited to 5..50 (no number, NaN or below 5 give 5).
float t2r_rate_from_text(const char *text);
// t2r_tick, t2r_snapshot_tick, t2r_lerp_cars and t2r_lerp_camera: t2r.h.
// The cars' texture scroll for a view (the renderer calls it per view).
void t2r_car_scroll_offsets(const CameraPose *view);
// One tick of the rumble levels from the feedback; s is the tick's length.
void t2r_rumble_step(T2Rumble *r, const T2Feedback &fb, float s);

void t2r_ticks_reset_run();
