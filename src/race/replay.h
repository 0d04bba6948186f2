// Replays of the first game's races and the time-attack ghosts.
#pragma once

#include <cstdint>

struct Drawable;
struct PartMotion;

constexpr int GHOST_SAMPLES_MAX = 30000;

// One sampled pose of the player's car; also the ghost file's body unit.
struct GhostSample {
    int32_t x, height, y;  // truncated
    float pitch, heading, roll;
    int32_t animation;
    int32_t env_phase;
    float progress;
    float clock;
};
static_assert(sizeof(GhostSample) == 40, "a ghost sample is 40 bytes");

struct GhostBuffer {
    GhostSample *samples = nullptr;  // GHOST_SAMPLES_MAX, null until a time attack sets them up
    PartMotion *motion = nullptr;    // one per sample
    int32_t count = 0;
    int32_t car_row = 0;
    float time = 0;
};

struct GhostRun {
    GhostBuffer buffer[2];
    int32_t recording = 0;     // the buffer being recorded
    int32_t playback = 0;      // the playback index
    int32_t have_ghost = 0;
    int32_t swap_request = 0;  // the next race start plays the just-recorded buffer
    Drawable *object = nullptr;
};
extern GhostRun g_ghost;

// Sets up the ghost of a time-attack race on a track.
void rep_ghost_load(int track);
// Writes the race's replay as number `number` of track `track`; 1 when written.
int rep_save_replay(int track, int number);

void rep_reset_run();
