// The whole sequel state that survives the restart between the menu and the
// race: the menu's snapshot in slot 9 (the image, the page cache and the
// bookkeeping of the blocks, the objects and the menu's pages) and the race's
// result in slot 10, which the next menu run lays over the snapshot.
// Main thread only.
#pragma once

#include <cstdint>

#include "sequel/race/slots.h"
#include "sequel/runtime/guest_map.h"

// T2MenuSnapshot's fields (byte offsets; the image at T2_SNAPSHOT_IMAGE).
constexpr uint32_t T2SNAP_VALID = T2_SNAPSHOT_VALID;
constexpr uint32_t T2SNAP_OBJECTS = 4;
constexpr uint32_t T2SNAP_FRAME_WIDTH = 8;  // the frame width it was taken at (320 or 640)
constexpr uint32_t T2SNAP_BLOCK_TOP = 12;
constexpr uint32_t T2SNAP_SCRATCH_TOP = 16;
constexpr uint32_t T2SNAP_POOL_START = 20;
constexpr uint32_t T2SNAP_POOL_END = 24;
constexpr uint32_t T2SNAP_RATE_ROW = 28;
constexpr uint32_t T2SNAP_PICTURE = 32;
constexpr uint32_t T2SNAP_VIEW = 36;
constexpr uint32_t T2SNAP_CONTAINER = 40;   // 16 bytes
constexpr uint32_t T2SNAP_MATERIALS = 56;   // 32 bytes
constexpr uint32_t T2SNAP_NAMES = 88;       // 200 x 16
constexpr uint32_t T2SNAP_CONTAINERS = 3288;
constexpr uint32_t T2SNAP_MATERIALS_TABLE = 6488;  // 200 x 32
constexpr uint32_t T2SNAP_PAGE_CACHE = 12888;      // 32 x {tag, 4096 bytes}
static_assert(T2SNAP_PAGE_CACHE + 32 * (4 + 4096) == T2_SNAPSHOT_IMAGE);

// T2RaceResult's fields, as the race keeps them in slot 10.
constexpr uint32_t T2RESULT_VALID = 0;
constexpr uint32_t T2RESULT_RACE = 4;
constexpr uint32_t T2RESULT_CARS = 296;
constexpr uint32_t T2RESULT_RESULTS = 13352;
constexpr uint32_t T2RESULT_RECORDS = 13420;
constexpr uint32_t T2_RACE_RESULT_SIZE = 44920;
static_assert(T2RESULT_RECORDS + T2_RECORDS_BLOCK_SIZE == T2_RACE_RESULT_SIZE);

// Copies the sequel state into slot 9 (allocated once, kept for the
// process) and marks it valid last.  `picture` is the menu's picture record.
// 0 with a one-line note when the snapshot cannot be allocated.
int t2m_snapshot_write(GuestAddr picture);
// Restores the sequel state from a valid snapshot of slot 9 and clears its
// valid word; *picture gets the menu's picture record.  A snapshot taken at
// another frame size than this run's is not trusted (its screen work area
// would not hold this frame): 0, and the caller sets up afresh.  0 too when
// there is no valid snapshot.
int t2m_snapshot_restore(GuestAddr *picture);
// Lays a valid race result of slot 10 over the image (the race record, the
// cars, the results and the records) and clears its valid word; 0 when
// there is none.
int t2m_result_restore();
