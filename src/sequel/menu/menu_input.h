// The menu pages' keys as six key bits (up, down, left, right, enter,
// escape) from the keyboard and the driving controls, and the link of the
// multi-player page served on one machine: the local player's sync record.
// Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// 1 when a new key went down this frame, else 0; the key bits of the last
// key seen stay in player 0's word (0 when none is down).
int t2m_read_keys(int pad_enter, int ignored);
// From player p's driving controls: 1 a new action, -1 the same one still
// held, 0 none.  Keyboard bindings count only with `all` bit 0 (or, for
// accelerate, with pad_enter bit 0).
int t2m_pad_key_bits(int player, int all, int pad_enter);

// The local player's T2SyncRecord (always record 0 here).
void t2m_sync_publish(int32_t tag, int32_t value);
// Ends the multi-player page's lobby.
void t2m_link_arcade_done();
// Six set-up words: 2, 2, 0, 2, 2, 2.
void t2m_reset_sync_record(GuestAddr words);
// The pool bytes a link page reserves (0 when the pool is full); given back
// by t2m_link_release, which the end of every page runs.
GuestAddr t2m_link_reserve(uint32_t n);
void t2m_link_release();
int t2m_link_reserved();

void t2m_input_reset_run();
