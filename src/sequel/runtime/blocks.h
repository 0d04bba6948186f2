// Guest blocks: a bump allocator for the race (never frees) and the menu's
// first-fit pool with freeing, both over guest 0x140000..0x88FFFF.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// The pool block header (T2_POOL_HEADER, T2POOL_*) is laid out in guest_map.h.

// n zeroed bytes, 16-aligned; from the pool while the menu is live and the
// pool exists, else from the block top.  0 when the memory is exhausted.
GuestAddr t2_block_alloc(uint32_t n);
// First fit in the menu's pool; the user area's address or 0.
GuestAddr t2_pool_alloc(uint32_t n);
// Marks the pool block whose user area starts at `user` free.
void t2_pool_free(GuestAddr user);
// Lays the pool over what the block top has not handed out: start = the top
// rounded up to 16, end = 0x890000, one free block over all of it.
void t2_pool_setup();

inline int t2_menu_is_live() { return g_t2mem.menu_live; }
inline void t2_menu_set_live(int live) { g_t2mem.menu_live = live ? 1 : 0; }
