// The first game's menu: one call runs the whole front end.
#pragma once

#include <cstdint>

#include "frontend/records_pages.h"

// 0 quit, 1 a race (*track 1..12, 7..12 the tracks 1..6 reversed; *car the
// car chosen), 2 the menu stood idle for 30 seconds.  Both outputs are
// written on every result.
int menu_run(int *track, int *car);
// Line n of LOCAL/MENU.TXT as the menu loaded it (null outside the table);
// the texts stay loaded for the rest of the run.
const char *menu_text_line(int n);

// --- The hand-over to the race and the read-back at the next start ---

// The options of the menu, as the options page changes them.
struct MenuOptions {
    int32_t detail = 2;      // 0..3
    int32_t resolution = 0;  // 0 low, 1 high
    int32_t difficulty = 1;  // 0..3
    int32_t laps = 0;        // 0..3: 3, 5, 10, 25 laps
    int32_t speech = 1;
    int32_t music = 1;
};

// Race modes as the menu hands them over.
enum MenuMode { MENU_MODE_ARCADE = 1, MENU_MODE_CHAMP = 2, MENU_MODE_ATTACK = 4, MENU_MODE_CONES = 32, MENU_MODE_SLALOM = 64 };

struct MenuLeaving {
    MenuOptions options;
    int32_t mode = MENU_MODE_ARCADE;
    int32_t ghost = 0;
    int32_t cheat_bits = 0;
    int32_t save_settings = 1;                 // 0 under a key script or a scripted picture
    const MenuReplayChoice *replay = nullptr;  // a replay chosen on a records page
};

// The texts the switches carry.
const char *menu_laps_text(int laps);
const char *menu_difficulty_text(int difficulty);
// Sets the hand-over switches for result r (and saves the settings when
// asked); the sound is closed by the caller.
void menu_hand_over(const MenuLeaving &leaving, int result);
// Start steps: the run after a replay puts the user's texts back; the run
// after a championship race takes its result (1 when GV_CHAMP was set).
void menu_read_back_replay();
int menu_read_back_champ();
// The options from the settings, then GV_DIFF, GV_LAPS, GV_FROM_RACE_OPTS,
// GV_NOSPEECH and GV_NOMUSIC over them.
MenuOptions menu_read_back_options();

// Every text and printf format the menu hands the text drawers of its own,
// and the lines it adds to MENU.TXT's (the faces must draw them).
const char *const *menu_drawn_texts(int *count);

// Tests: the millisecond clock of the frame steps and the key script (null:
// the steady clock); kept until the run's reset.
void menu_use_clock(int64_t (*now_ms)());

void menu_reset_run();
