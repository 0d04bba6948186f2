// The two players' configured key bindings (the sets the multi-player page
// installs for the split-screen game): player 1 drives with the keys of the
// game's control file (and gravlin.cfg's overrides), player 2 with a set of
// their own that shares no key with player 1 nor with the race's own keys.
// Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// Keys the race and the menus take for themselves (PC set-1 codes): a second
// player's binding never uses one.  Escape, Enter, Space, the arrows and the
// keypad's keys that double them, the race's camera and mirror keys (C, M,
// R), and A and Z (the first player's extra gear keys).
bool t2_binding_key_reserved(int32_t code);
// Player 2's six keys (accelerate, brake, left, right, gear up, gear down)
// for player 1's: the first of the preferred sets that shares no key with
// player 1's, else key by key the first free letter or digit.
void t2_second_player_keys(const int32_t first[T2_CONTROL_COUNT], int32_t out[T2_CONTROL_COUNT]);
// Six keyboard T2Bindings at `set` (168 bytes) for six set-1 codes.
void t2_bindings_write_keys(GuestAddr set, const int32_t codes[T2_CONTROL_COUNT]);
// Player 1's keys from the driving bindings; a key without a set-1 code
// takes the game's default one.
void t2_first_player_keys(int32_t out[T2_CONTROL_COUNT]);
// Both configured sets (guest 0x127588 and 0x127648) from the keys above.
void t2_configured_bindings_default();
