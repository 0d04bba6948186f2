// The sequel's host key table: the state of each key by DOS set-1 scan
// code, kept from the window's events (and the scripted keys) by the menu's
// frame, and copied into the memory image at every input poll
// (t2_hook_input_poll).  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

constexpr int T2_DOS_KEYS = T2_KEY_TABLE_SIZE;

// The table: non-zero = down.
const uint8_t *t2_key_table();
// One key's state (tests put keys down with it).
void t2_key_set(int code, int down);

// The DOS set-1 code of an SDL scan code; 0 for none.
int t2_dos_code(int scancode);

// What a poll saw besides the keys.
struct T2KeyPoll {
    int32_t quit;   // the window was closed
    int32_t shots;  // F12 presses (each asks for a picture)
};
// One poll: the keys due to go up at this poll go up, then the window's
// events since the last: a press puts its key down, a release up.  A key
// pressed and let go in one poll, and a controller's press (whose release
// never comes), stay down for this frame and go up at the next poll.
T2KeyPoll t2_keys_poll();
// A scripted frame in place of the events: every key up but `codes`.
void t2_keys_script(const int *codes, int count);

void t2_keys_reset_run();
