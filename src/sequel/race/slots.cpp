// The sequel race's records in the surviving slots.
#include "sequel/race/slots.h"

#include <cstring>

#include "platform/app.h"
#include "platform/mem.h"

// Looks up the kept records through their application slots. The two writable ones are made zeroed
// on request and registered at once, so later calls return the same memory; the menu's snapshot is
// only read.
T2FreeRunLaps *t2r_free_run_laps(bool make) {
    auto *laps = (T2FreeRunLaps *)app_slot_get(SLOT_T2_FREE_LAPS);
    if (laps || !make) return laps;
    laps = (T2FreeRunLaps *)mem_calloc_keep(1, sizeof(T2FreeRunLaps));
    if (!laps) return nullptr;
    // Zeroed memory would pass for laps kept on track 0.
    laps->track = -1;
    app_slot_set(SLOT_T2_FREE_LAPS, laps);
    return laps;
}

T2ReplayBuffer *t2r_replay_buffer(bool make) {
    auto *buffer = (T2ReplayBuffer *)app_slot_get(SLOT_T2_REPLAY);
    if (buffer || !make) return buffer;
    buffer = (T2ReplayBuffer *)mem_calloc_keep(1, sizeof(T2ReplayBuffer));
    if (buffer) app_slot_set(SLOT_T2_REPLAY, buffer);
    return buffer;
}

const uint8_t *t2r_snapshot_guest_bytes(GuestAddr a, uint32_t n) {
    const auto *snapshot = (const uint8_t *)app_slot_get(SLOT_T2_MENU_SNAPSHOT);
    if (!snapshot || !t2_range_in_image(a, n)) return nullptr;
    // The snapshot is plain bytes, so the word is copied out instead of read through a cast
    // pointer.
    int32_t valid;
    std::memcpy(&valid, snapshot + T2_SNAPSHOT_VALID, 4);
    if (valid != 1) return nullptr;
    return snapshot + T2_SNAPSHOT_IMAGE + (a - T2_IMAGE_BASE);
}
