// Replays of the first game's races and the time-attack ghosts.
#pragma once

#include <cstdint>

struct Drawable;
struct PartMotion;

constexpr int GHOST_SAMPLES_MAX = 30000;

// The first 36 bytes of a replay file.
struct ReplayHeader {
    char magic[8];  // "GVRPL01" and a zero byte
    int32_t track;  // 1..6
    int32_t reversed;
    int32_t car;
    int32_t laps;
    int32_t difficulty;
    int32_t cheat_bits;
    int32_t steps;  // 1..60000
};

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

// 1 when the file holds a valid header (magic, steps 1..60000, track 1..6);
// the header is read whatever the result.
int rep_check_header(const char *path, ReplayHeader *header);

void rep_reset_run();
