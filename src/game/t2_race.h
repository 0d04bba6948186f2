// The sequel's race in the game driver: the clock that feeds its ticks, the
// input handed to them, each frame between the last two ticks, the keys of
// its pause panel, end screen and attract race, and what it keeps at the end
// of the run.  The frame loop (game/frame_loop.cpp) calls in here while a
// sequel race is set up (t2r_race_set_up); the race is reached through its
// front header, sequel/race/t2r.h, alone.
#pragma once

#include <cstdint>

struct CameraPose;
struct DriveInput;

constexpr float T2_RACE_ACCUMULATOR_MAX = 0.25f;  // seconds of ticks a frame may owe
constexpr int T2_CD_TRACK_FIRST = 2;
constexpr int T2_CD_TRACK_LAST = 99;

struct T2RaceRun {
    float accumulator = 0;       // seconds not yet ticked
    float interpolation = 1.0f;  // the frame's fraction between the last two ticks; 1 after the set-up
    int32_t replay_test_ticks = 0;  // GV_T2REPLAYTEST's ticks so far
    int32_t frames = 0;          // sequel frames of this run, from 1 after the first
    int32_t camera = 0;          // the camera index 0..3
    int32_t cd_tracks_found = 0; // the CD tracks were looked for (once a race)
    int32_t cd_last_track = 0;   // the highest found, 0 when track 2 is missing
    int32_t end_keys_used = 0;   // GV_T2ENDKEYS' letters pressed so far
};
extern T2RaceRun g_t2_race;

// The camera modes of the camera index (c, F1..F4).
extern const int k_t2_camera_modes[5];

// The accumulator after a frame of dt (0 while paused), capped; and the
// ticks it then owes at `rate`, each taken off it.
int t2_race_ticks_owed(float *accumulator, float dt, float rate);
// GV_T2REPLAYTEST's input of tick n (from 0).
void t2_race_replay_test_input(int n, DriveInput *in);

// The race's set-up in the loading (t2r_host_setup), whose result the
// driver does not test; then the cars and effects placed once, as the
// last tick left them.
void t2_race_set_up(int track, const char *view_folder);
// One displayed frame of the race in RIDE: input, ticks, the frame's
// interpolation and the camera's pose.
void t2_race_frame(float dt, CameraPose *pose);
// The overlays after the view: HUD or attract texts, pause panel.  While
// the end screen takes keys, GV_T2ENDKEYS' next letter is pressed (L Left,
// R Right, E Enter; one a frame), so that a scripted run can leave the end
// screen as a player would.
void t2_race_overlays(float dt);
// Whether the controller may rumble in this frame; the sequel's levels are
// handed to the race's rumble output.
int t2_race_rumble(void);
// A key of the sequel race: 1 when it was taken.
int t2_race_key(int key);
// The end of the run, while a sequel race is set up: the ghost, the kept
// result, the league's results.
void t2_race_leave();

void t2_race_reset_run();
