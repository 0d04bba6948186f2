// The sequel race's pause panel (resume, race again, the CD player, quit;
// the CD player's buttons, tracks and volume bars) and the attract
// presentation over an attract race (the title sprites sliding in, then the
// pages of LOCAL/ATTRACT.TXT, then a fade to black).  The routines the
// driver calls are in host.h.
#pragma once

#include <cstdint>

#include "world/text.h"

constexpr int T2_PAUSE_ENTRIES = 4;      // 0 resume, 1 race again, 2 CD player, 3 quit
constexpr int T2_CD_CONTROLS = 7;        // play or pause, stop, previous, next, down, up, CD or FX
constexpr int T2_CD_LAST_PROBED = 99;    // CD tracks looked for: 2..99
constexpr int T2_ATTRACT_LINES = 160;

struct T2PausePanel {
    int32_t open = 0;
    int32_t entries[T2_PAUSE_ENTRIES] = {};
    int32_t entry_count = 0;
    int32_t selected = 0;
    int32_t cd_panel = 0;     // 1 while the CD player is shown
    int32_t control = 0;      // the CD player's selected control 0..6
    int32_t volume_row = 0;   // 0 the CD volume, 1 the effects volume
    int32_t first_track = 0, last_track = 0;
    int32_t remembered_track = 0;
    float blink_clock = 0;    // hundredths of a second
    float pressed_until = 0;  // the blink clock's value until which the button shows pressed
};

struct T2AttractState {
    int32_t phase = 0;  // 0..5
    int32_t cursor = 0; // the line of the page shown
    float timer = 0, hold = 0;
    float sprite_x = 0;
    float fade = 0;
    int32_t leave = 0;  // 0 running, 1 a key asked to leave, 2 done
    int32_t cd_started = 0;
};

struct T2PauseRun {
    T2PausePanel panel;
    // The CD tracks are looked for at the first Esc of a race only.
    int32_t tracks_probed = 0;
    int32_t tracks_last = 0;
    T2AttractState attract;
    char attract_lines[T2_ATTRACT_LINES][TXT_SLOT_SIZE] = {};
    int32_t attract_count = 0;
};
extern T2PauseRun g_t2pause;

// The bars of a volume: one per 1024 (0..31).
int t2r_volume_bars(int volume);
// Tests: whether Return or keypad Enter is held (null: the keyboard's).
void t2r_pause_use_enter_held(int (*held)());

void t2r_pause_reset_run();
