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

constexpr float RACE_TIME_LEFT = 15.0f;
constexpr int RACE_LAPS = 3;

// The rules' settings and counters beside the state.
struct RaceRules {
    int32_t laps = RACE_LAPS;
    float time_left = RACE_TIME_LEFT;
    int32_t gates_passed = 0;
    int32_t replay_playing = 0;  // set by the driver while a replay plays back
};
extern RaceRules g_race_rules;

// lap x 100 + marker + the fraction of the way to the next marker, in
// steps of 20 units; 0 without markers.
float race_progress(int marker, int lap, float x, float y);
// Starts or restarts the race on the lap path.
void race_start(const LapPath *path);
// One 0.02 s step of the rules, after the wall contacts.
void race_rules_tick();
// The driver's clock: 0.02 more per step, the race started from 6 s on
// (summed in f32, so the 301st step is the first at 6).
void race_clock_step();
// Writes the recording ghost buffer to its file; 1 when the whole file was written.
int race_write_ghost_file(int track, int reversed);

// lap x 100 + marker + the fraction of the way to the next marker; 0 without markers.
float race_progress(int marker, int lap, float x, float y);

// The driver's say in the rules: a replay plays back (or no longer), the lap
// record to beat (both words), and a new track's progress from nothing.
void race_set_replay_playing(int32_t playing);
void race_set_lap_to_beat(float lap);
void race_clear_progress();

void race_rules_reset_run();
