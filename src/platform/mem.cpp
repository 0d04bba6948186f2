// Tracked allocation and the reset between runs.
#include "platform/mem.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/app.h"

// Blocks made before the record exists, or freed blocks, are never linked.
static TrackedBlock *header_of(void *p) { return (TrackedBlock *)((uint8_t *)p - sizeof(TrackedBlock)); }

// Links a fresh block as the newest of the record's list.
static void *track_block(TrackedBlock *b, size_t size) {
    b->size = size;
    b->tag = MEM_TAG_TRACKED;
    b->newer = nullptr;
    b->older = nullptr;
    AppRecord *a = app_record();
    if (a) {
        b->older = a->tracked_newest;
        if (b->older) b->older->newer = b;
        a->tracked_newest = b;
    }
    return b + 1;
}

void *mem_alloc(size_t size) {
    if (size > SIZE_MAX - sizeof(TrackedBlock)) return nullptr;
    TrackedBlock *b = (TrackedBlock *)std::malloc(sizeof(TrackedBlock) + size);
    if (!b) return nullptr;
    return track_block(b, size);
}

// The system's calloc: a large block comes as fresh pages that the kernel
// has already cleared, so they are neither written twice nor touched before
// their first use.
void *mem_calloc(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    size_t n = count * size;
    if (n > SIZE_MAX - sizeof(TrackedBlock)) return nullptr;
    TrackedBlock *b = (TrackedBlock *)std::calloc(1, sizeof(TrackedBlock) + n);
    if (!b) return nullptr;
    return track_block(b, n);
}

// Kept memory carries a header too, with its own tag, so that mem_free can
// tell the two kinds apart without reading in front of foreign memory.
void *mem_calloc_keep(size_t count, size_t size) {
    if (size && count > SIZE_MAX / size) return nullptr;
    size_t n = count * size;
    if (n > SIZE_MAX - sizeof(TrackedBlock)) return nullptr;
    TrackedBlock *b = (TrackedBlock *)std::calloc(1, sizeof(TrackedBlock) + n);
    if (!b) return nullptr;
    b->size = n;
    b->tag = MEM_TAG_KEPT;
    return b + 1;
}

void mem_free(void *p) {
    if (!p) return;
    TrackedBlock *b = header_of(p);
    if (b->tag == MEM_TAG_TRACKED) {
        AppRecord *a = app_record();
        if (b->newer) b->newer->older = b->older;
        else if (a && a->tracked_newest == b) a->tracked_newest = b->older;
        if (b->older) b->older->newer = b->newer;
        b->tag = 0;
        std::free(b);
    } else if (b->tag == MEM_TAG_KEPT) {
        b->tag = 0;
        std::free(b);
    } else {
        std::free(p);
    }
}

void mem_clear_large(void *p, size_t n) {
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t a = (uintptr_t)p, end = a + n;
    const uintptr_t first = page ? (a + page - 1) / page * page : end;
    const uintptr_t last = page ? end / page * page : end;
    // A few pages are cleared faster than the system call.
    if (last <= first || last - first < 16 * page) {
        std::memset(p, 0, n);
        return;
    }
    std::memset(p, 0, first - a);
    if (madvise((void *)first, last - first, MADV_DONTNEED) != 0) std::memset((void *)first, 0, last - first);
    std::memset((void *)last, 0, end - last);
}

int mem_tracked_count() {
    AppRecord *a = app_record();
    int n = 0;
    for (TrackedBlock *b = a ? a->tracked_newest : nullptr; b; b = b->older) n++;
    return n;
}

// Start-up state lives outside the per-run state of the modules, so the
// snapshot only marks the point after which runs begin.
void mem_snapshot_globals() {
    AppRecord *a = app_record();
    if (a) a->snapshot_taken = 1;
    run_reset_all();
}

void mem_reset_globals() {
    AppRecord *a = app_record();
    if (a) {
        TrackedBlock *b = a->tracked_newest;
        while (b) {
            TrackedBlock *older = b->older;
            b->tag = 0;
            std::free(b);
            b = older;
        }
        a->tracked_newest = nullptr;
    }
    run_reset_all();
}
