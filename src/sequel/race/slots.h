// What the sequel's race keeps across the restart between runs in the
// application's surviving slots: the free-run laps (slot 5), the replay
// buffer (slot 8), and the menu's snapshot (slot 9) that a race started from
// the menu reads its race record and records out of.  These records are
// host memory made once with mem_calloc_keep and never freed; their bytes
// hold guest words (little-endian) as the image has them.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// --- T2FreeRunLaps: 28 bytes, slot 5 ---
// The free-run race's lap times, kept while the next free-run race is on
// the same track.
struct T2FreeRunLaps {
    int32_t track;        // the track number of the race that kept them; -1 = none
    float laps[T2_SPLITS];  // the race record's five lap times (+212..+228)
    float best_lap;       // the race record's best lap (+208)
};
static_assert(sizeof(T2FreeRunLaps) == 28, "the free-run laps are 28 bytes");

// --- T2ReplayBuffer: 448,012 bytes, slot 8 ---
// A race's recorded frames carried to the next run to be played back.
struct T2ReplayBuffer {
    int32_t loaded;  // 1: play these frames in the next race
    int32_t frames;  // frames held, at most T2_REPLAY_FRAMES
    int32_t car;     // the recorded car's index
    uint8_t frame_bytes[T2_REPLAY_BLOCK_SIZE];  // T2ReplayFrames as the image holds them
};
static_assert(sizeof(T2ReplayBuffer) == 448012, "the replay buffer is 448,012 bytes");
// The fewest frames the race set-up plays back: T2_REPLAY_MIN_FRAMES (t2r.h).

// The kept record of the slot, made (zeroed; the free-run laps with track
// -1) and put in its slot when `make` is true and the slot is empty.  Null
// when there is none, or memory is short.
T2FreeRunLaps *t2r_free_run_laps(bool make);
T2ReplayBuffer *t2r_replay_buffer(bool make);

// --- The menu's snapshot, slot 9 ---
// Its size and where the whole guest image lies inside it.
constexpr uint32_t T2_MENU_SNAPSHOT_SIZE = 8532696;
constexpr uint32_t T2_SNAPSHOT_VALID = 0;       // i32 1 once the menu's hand-over wrote it
constexpr uint32_t T2_SNAPSHOT_IMAGE = 144088;  // the 8 MB image, guest 0x110000 first
static_assert(T2_SNAPSHOT_IMAGE + T2_IMAGE_SIZE == T2_MENU_SNAPSHOT_SIZE);

// The snapshot's copy of the n guest bytes from `a` (inside the image), or
// null when slot 9 holds no snapshot the menu wrote.  The one place the
// race reads the snapshot.
const uint8_t *t2r_snapshot_guest_bytes(GuestAddr a, uint32_t n);
