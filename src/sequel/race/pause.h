// The sequel race's pause panel (resume, race again, the CD player, quit;
// the CD player's buttons, tracks and volume bars) and the attract
// presentation over an attract race (the title sprites sliding in, then the
// pages of LOCAL/ATTRACT.TXT, then a fade to black).  The panel's record
// and the attract race's leave state are the presentation's words of
// host.h, which the game driver opens and sets through t2r.h, where
// t2r_pause_panel, t2r_pause_key and t2r_attract_text are declared too.
#pragma once

#include <cstdint>

constexpr int T2_CD_CONTROLS = 7;  // play or pause, none, previous, next, down, up, CD or FX
constexpr int T2_VOLUME_MAX = 0x7FFF;

// The attract presentation (its leave state is g_t2_show.attract_leave).
struct T2AttractRun {
    int32_t phase = 0;   // 0..5
    int32_t cursor = 0;  // the line where the page shown begins
    float timer = 0, hold = 0;
    float sprite_x = 0;
    float fade = 0;
    int32_t cd_started = 0;  // the race's CD track was started (once a run)
};
extern T2AttractRun g_t2attract;

// The bars of a volume 0..0x7FFF: one per 1024 (0..31).
int t2r_volume_bars(int volume);
// Tests: whether Return or keypad Enter is held (null: the keyboard's).
void t2r_pause_use_enter_held(int (*held)());

// Every text and printf format the pause panel and the CD player hand the
// text drawers of their own (the faces must draw them).
const char *const *t2r_pause_drawn_texts(int *count);

void t2r_pause_reset_run();
