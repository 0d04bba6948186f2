// The first game's race rules: the start and restart of a race, laps and
// markers, the time left, progress, the modes, and the results.
#pragma once

#include <cstdint>

struct LapPath;

constexpr int RACE_MARKERS_MAX = 64;

struct RaceState {
    int32_t started = 0;        // the race clock has reached 6 s
    int32_t finished = 0;
    int32_t timed_out = 0;
    int32_t timing = 0;
    float total_time = 0;
    int32_t result_laps = 0;
    int32_t result_pending = 0;
    float result_time = 0;
    float result_best_lap = 0;
    float lap_to_beat_shown = 0, lap_to_beat = 0;
    int32_t mode_success = 0;
    int32_t ghost_saved = 0;
    float best_lap = 0;
    float last_lap = 0;
    float lap_time = 0;
    float progress = 0;
    int32_t laps_done = 0;
    int32_t markers_passed = 0;
    int32_t passed[RACE_MARKERS_MAX] = {};
    int32_t current_marker = 0;
    int32_t cones_seen = 0;
};

extern RaceState g_race_state;

// Starts or restarts the race on the lap path.
void race_start(const LapPath *path);

// lap x 100 + marker + the fraction of the way to the next marker; 0 without markers.
float race_progress(int marker, int lap, float x, float y);

void race_rules_reset_run();
