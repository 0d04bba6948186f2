// Replays of the first game's races and the time-attack ghosts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "race/car.h"

struct Drawable;
struct PartMotion;

constexpr int GHOST_SAMPLES_MAX = 30000;
constexpr int REP_STEPS_MAX = 60000;  // 20 minutes at 50 steps a second
constexpr int REP_HEADER_SIZE = 36;
constexpr int REP_STEP_SIZE = 28;
constexpr int GHOST_HEADER_SIZE = 36;
constexpr int GHOST_SAMPLE_SIZE = 40;
constexpr float GHOST_HIDDEN_HEIGHT = -10000000.0f;

enum ReplayStepFlags { REP_STEP_PUT_BACK = 1 };

// One step of a recorded race: its input and where the car ended.
struct ReplayStep {
    CarControls controls;
    float x, y;
    int32_t flags;  // REP_STEP_PUT_BACK, and the car's analog steering / brake flags
};
static_assert(sizeof(ReplayStep) == 28, "a replay step is 28 bytes");

struct ReplayHeader {
    char magic[8];  // "GVRPL01" and a zero byte
    int32_t track;  // 1..6
    int32_t reversed;
    int32_t car_row;
    int32_t laps;
    int32_t difficulty;
    int32_t cheat_bits;
    int32_t step_count;  // 1..REP_STEPS_MAX
};
static_assert(sizeof(ReplayHeader) == 36, "a replay header is 36 bytes");

// The race's replay buffer (the frame loop records into it and plays it).
struct ReplayRun {
    ReplayStep *steps = nullptr;  // REP_STEPS_MAX, zero-filled, made on first use
    int32_t count = 0;
};
extern ReplayRun g_replay;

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

// The replay buffer, allocated zero-filled on first use; null when out of memory.
ReplayStep *rep_buffer();
// Records the step's input, the car's place before it and its flags at the
// buffer's end; nothing when there is no buffer or it is full.
void rep_record_step(const CarControls *controls, float x, float y, int32_t flags);
// The steps in the buffer that are the race's: those of a replay read into
// it, or 0 (none kept).
void rep_set_recorded(int32_t count);
// The header from its 36 file bytes (zeros past the end): 1 when valid (all
// 36 bytes there, the magic, steps 1..60000, track 1..6); `header` gets what
// was read whatever the result.
int rep_parse_header(const uint8_t *data, size_t size, ReplayHeader *header);
// What reading a replay file gave.
enum RepFileResult {
    REP_FILE_OK = 0,
    REP_FILE_MISSING = 1,     // no file by that name
    REP_FILE_BAD_HEADER = 2,  // the first 36 bytes are no valid header (rep_parse_header)
    REP_FILE_SHORT = 3,       // fewer steps than the header's count
    REP_FILE_BAD_STEP = 4,    // a step holds a value no race records
};
// `count` steps of 28 bytes each from `data` into `steps`; the number of
// whole steps there were (at most `count`).
int rep_parse_steps(const uint8_t *data, size_t size, int count, ReplayStep *steps);
// Null when the step can drive the car: throttle and brake within 0..1,
// steer within the lock (-1..1), a gear step of -1, 0 or 1, a finite place
// and no flags but 1, 2 and 4.  Else what is wrong, as "throttle nan, not
// within 0..1", written into `text`.
const char *rep_step_fault(const ReplayStep *step, char *text, size_t size);
// Reads a replay file: its header, then all the header's steps from byte 36
// into `steps` (room for REP_STEPS_MAX), each checked by rep_step_fault.
// `header` gets what was read and `*steps_read` the whole, sound steps in a
// row from the first; with REP_FILE_BAD_STEP the damaged one follows them
// in `steps`.
int rep_read_file(const char *name, ReplayHeader *header, ReplayStep *steps, int *steps_read);
// Whether a race can play the replay file `name` with a car table of
// `car_count` rows: read whole by rep_read_file, and its car a row of the
// table.  The race and the records page both ask this, so the page offers
// only what the race plays.  1 when it can; else 0, and `why` (when not
// null) says why as the refusal words it ("is not a replay").  `header` and
// `steps` (room for REP_STEPS_MAX) get what was read.
int rep_accept_file(const char *name, int car_count, ReplayHeader *header, ReplayStep *steps, char *why,
                    size_t why_size);
// The file bytes of a replay: the header, then `count` steps.
void rep_format_replay(const ReplayHeader *header, const ReplayStep *steps, int count, uint8_t *out);
// Writes a replay file (logical name) through a temporary file; 1 when whole.
int rep_write_file(const char *name, const ReplayHeader *header, const ReplayStep *steps, int count);

// Reads a ghost file into the ghost buffers (set up first); 1 when a ghost was loaded.
int rep_ghost_read(const char *name);
// One step of ghost recording and playback.
void rep_ghost_tick();

// Sets up the ghost of a time-attack race on a track.
void rep_ghost_load(int track);
// Writes the race's replay as number `number` of track `track`; 1 when written.
int rep_save_replay(int track, int number);
// The logical name of that replay: "gravlin.replays/replay<track><number>.rpl".
void rep_replay_name(char *out, size_t size, int track, int number);

void rep_reset_run();
