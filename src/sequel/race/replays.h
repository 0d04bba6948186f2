// Replays and time-attack ghosts of the sequel's race: the replay file of a
// race ("T2REPLAYS/%s.RPL") and the replay buffer that carries it to the
// next run (slot 8), the ghost file ("REPLAYS/t2attack%d.rpl") and the
// ghost state the race set-up takes, the playback's watched car, and the
// running animations listed for drawing.  The operations the game driver,
// the HUD and the menu call are declared in t2r.h.  Both files are
// little-endian and read and written field by field.  Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sequel/race/slots.h"  // T2ReplayBuffer (slot 8)
#include "sequel/race/t2r.h"
#include "sequel/runtime/guest_map.h"

// --- The replay file: a 636-byte header, then the frames ---
constexpr uint32_t T2RPL_FRAMES = 0;      // i32 frames recorded
constexpr uint32_t T2RPL_CAR = 4;         // i32 the recorded (player's) car
constexpr uint32_t T2RPL_BINDINGS0 = 8;   // the six T2Bindings of T2Controls 0
constexpr uint32_t T2RPL_BINDINGS1 = 176; // those of T2Controls 1
constexpr uint32_t T2RPL_RACE = 344;      // the T2RaceRecord
constexpr uint32_t T2_REPLAY_HEADER_SIZE = 636;
static_assert(T2RPL_BINDINGS1 == T2RPL_BINDINGS0 + T2_CONTROL_BINDINGS_SIZE &&
              T2RPL_RACE == T2RPL_BINDINGS1 + T2_CONTROL_BINDINGS_SIZE &&
              T2RPL_RACE + T2_RACE_RECORD_SIZE == T2_REPLAY_HEADER_SIZE);

// --- The ghost file: a 20-byte header, the entry, the bindings, the frames ---
constexpr char T2_GHOST_TAG[4] = {'G', 'V', '2', 'G'};
constexpr uint32_t T2_GHOST_VERSION = 2;
constexpr uint32_t T2GHO_TAG = 0;
constexpr uint32_t T2GHO_VERSION = 4;
constexpr uint32_t T2GHO_TRACK = 8;       // the track number as in the track's MAP name
constexpr uint32_t T2GHO_FRAMES = 12;     // 2..6999
constexpr uint32_t T2GHO_SLOT = 16;       // the car index the ghost takes, 0 or 1
constexpr uint32_t T2GHO_ENTRY = 20;      // the recorded car's T2CarEntry
constexpr uint32_t T2GHO_BINDINGS = 64;   // its six T2Bindings
constexpr uint32_t T2GHO_FRAME_DATA = 232;
constexpr uint32_t T2_GHOST_HEADER_SIZE = 20;
constexpr int32_t T2_GHOST_MIN_FRAMES = 2;
constexpr int32_t T2_GHOST_MAX_FRAMES = 6999;
static_assert(T2GHO_ENTRY == T2_GHOST_HEADER_SIZE && T2GHO_BINDINGS == T2GHO_ENTRY + T2_CAR_ENTRY_SIZE &&
              T2GHO_FRAME_DATA == T2GHO_BINDINGS + T2_CONTROL_BINDINGS_SIZE);

// The time-attack ghost of this run as t2r_ghost_load read it.
struct T2GhostState {
    int32_t player_slot;  // the player's car: 0, or the slot the ghost left free
    int32_t loaded;
    int32_t frames;
    int32_t track;        // the track asked for
    int32_t slot;         // the car index the ghost takes
    uint8_t entry[T2_CAR_ENTRY_SIZE];
    uint8_t bindings[T2_CONTROL_BINDINGS_SIZE];
    uint8_t frame_bytes[T2_GHOST_MAX_FRAMES * T2_REPLAY_FRAME_SIZE];  // T2ReplayFrames as the image holds them
};
static_assert(offsetof(T2GhostState, entry) == 20 && sizeof(T2GhostState) == 20 + 44 + 168 + 6999 * 32);
const T2GhostState &t2r_ghost_state();

// Reads the replay file of `name` ("T2REPLAYS/<NAME>.RPL") into the replay
// buffer and its race record and bindings into the image; 1 when the whole
// replay was read (the buffer's loaded word), else 0 with a one-line note.
int t2r_replay_read(const char *name);

// The checks a replay file's header passes before anything of it reaches
// the image: null when it is accepted, else why not (for "replay: NAME why").
// `header` holds the `size` bytes read (at most T2_REPLAY_HEADER_SIZE).
const char *t2r_replay_header_refusal(const uint8_t *header, size_t size);

// Whether this run's t2r_replay_write wrote the last race's file "temp",
// which a new record may then keep; the keeping forgets it (the file is
// gone under its new name).
bool t2r_replay_written_this_run();
void t2r_replay_forget_written();

void t2r_replays_reset_run();
