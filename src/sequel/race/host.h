// The sequel race's side in the host: its set-up from the switches, and the
// placing of its cars and effects between two ticks for drawing.
#pragma once

#include <cstdint>

struct T2HostRun {
    int32_t car_count = 0;  // non-zero: a sequel race is set up in this run
    float lerp_t = 1.0f;    // the frame's fraction between the last two ticks
};
extern T2HostRun g_t2_host;

void t2r_host_setup(int track, const char *data_folder);
// The race's ticks a second: GV_T2HZ limited to 5..50, else 17.7.
float t2r_tick_rate();
void t2r_lerp_cars(float t);
void t2r_sync_effects(float t);

void t2r_host_reset_run();
