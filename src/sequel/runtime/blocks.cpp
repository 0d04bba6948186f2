// Guest blocks and the menu's pool.  Sizes are handled in 64 bits: they come
// from files, and n + 31 must not wrap near 2^32.
#include "sequel/runtime/blocks.h"

#include <cstdio>

GuestAddr t2_block_alloc(uint32_t n) {
    if (g_t2mem.menu_live && g_t2mem.pool_start) return t2_pool_alloc(n);
    uint64_t size = ((uint64_t)n + 15) & ~(uint64_t)15;
    GuestAddr top = g_t2mem.block_top;
    if ((uint64_t)top + size > T2_BLOCK_LIMIT) {
        std::fprintf(stderr, "tarvok 2: out of the block's memory (%llu more)\n", (unsigned long long)size);
        return 0;
    }
    g_t2mem.block_top = top + (uint32_t)size;
    t2_guest_fill(top, n, 0);
    return top;
}

namespace {

// A block header that can be trusted: its size at least 16 and its end
// inside the pool.
bool block_sane(GuestAddr d, int64_t size) {
    return size >= 16 && (uint64_t)d + (uint64_t)size <= g_t2mem.pool_end;
}

}  // namespace

GuestAddr t2_pool_alloc(uint32_t n) {
    uint64_t need = ((uint64_t)n + 31) & ~(uint64_t)15;
    GuestAddr d = g_t2mem.pool_start;
    for (;;) {
        if (d >= g_t2mem.pool_end) {
            std::fprintf(stderr, "menu: out of the block's memory (%llu wanted)\n", (unsigned long long)need);
            return 0;
        }
        int64_t size = t2_get(d, T2POOL_SIZE);
        // A size below 16, or one that runs past the pool's end, would have
        // the walk loop or write outside the pool.
        if (!block_sane(d, size)) {
            std::fprintf(stderr, "menu: the block's memory is broken at 0x%x\n", d);
            return 0;
        }
        if (t2_get(d, T2POOL_FREE) != 1) {
            d += (uint32_t)size;
            continue;
        }
        // Merge every free block that follows directly.
        for (;;) {
            GuestAddr next = d + (uint32_t)size;
            if (next >= g_t2mem.pool_end || t2_get(next, T2POOL_FREE) != 1) break;
            int64_t more = t2_get(next, T2POOL_SIZE);
            if (!block_sane(next, more)) break;  // the walk reports it when it gets there
            size += more;
            t2_set(d, T2POOL_SIZE, (int32_t)size);
        }
        if ((uint64_t)size < need) {
            d += (uint32_t)size;
            continue;
        }
        if ((uint64_t)size >= need + 32) {
            GuestAddr rest = d + (uint32_t)need;
            t2_set(rest, T2POOL_SIZE, (int32_t)(size - (int64_t)need));
            t2_set(rest, T2POOL_FREE, 1);
            t2_set(d, T2POOL_SIZE, (int32_t)need);
            size = (int64_t)need;
        }
        t2_set(d, T2POOL_FREE, 0);
        t2_guest_fill(d + T2_POOL_HEADER, (uint32_t)size - T2_POOL_HEADER, 0);
        return d + T2_POOL_HEADER;
    }
}

void t2_pool_free(GuestAddr user) {
    GuestAddr flag = user - T2_POOL_HEADER + T2POOL_FREE.off;
    if (t2_rd_i32(flag) == 0) t2_wr_i32(flag, 1);
}

void t2_pool_setup() {
    GuestAddr start = (g_t2mem.block_top + 15) & ~15u;
    if (start < T2_BLOCK_BASE || start >= T2_BLOCK_LIMIT) {
        g_t2mem.pool_start = g_t2mem.pool_end = 0;
        return;
    }
    g_t2mem.pool_start = start;
    g_t2mem.pool_end = T2_BLOCK_LIMIT;
    t2_set(start, T2POOL_SIZE, (int32_t)(T2_BLOCK_LIMIT - start));
    t2_set(start, T2POOL_FREE, 1);
}
