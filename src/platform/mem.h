// Tracked allocation: memory that belongs to one run and is freed wholesale
// between runs, and plain memory kept for the whole process.
#pragma once

#include <cstddef>
#include <cstdint>

struct TrackedBlock {
    TrackedBlock *newer;
    TrackedBlock *older;
    uint64_t size;
    uint64_t tag;
};
static_assert(sizeof(TrackedBlock) == 32, "the header keeps 16-byte alignment");

constexpr uint64_t MEM_TAG_TRACKED = 0x4756626C6F636B21ull;  // "GVblock!"
constexpr uint64_t MEM_TAG_KEPT = 0x47566B6565702121ull;     // "GVkeep!!"

void *mem_alloc(size_t size);
void *mem_calloc(size_t count, size_t size);
void mem_free(void *p);
void *mem_calloc_keep(size_t count, size_t size);

// Zeroes a large block of the program's own memory (a zero-initialised
// static object, a heap block): its whole pages go back to the kernel, which
// hands out zeroed ones at their next touch, so a block that was never
// touched costs no work and none of its pages are made resident.  Not for
// objects with non-zero initial values, whose pages would return to those.
void mem_clear_large(void *p, size_t n);

void mem_snapshot_globals();
void mem_reset_globals();

// Number of tracked blocks alive (tests and the cycle test).
int mem_tracked_count();

// Every module's per-run state back to its start-up value: src/run_reset.cpp
// runs each folder's reset table.
void run_reset_all();
