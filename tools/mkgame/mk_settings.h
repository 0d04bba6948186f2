// mkgame: the game's key bindings (CONFIG/CONTROLS.CFG and DEFCTRL.CFG) and
// the high-resolution members whose presence allows 640 x 400.
#pragma once

#include <cstdint>

#include "mkgame.h"

// One record of the control file: seven little-endian i32.
struct MkControlRecord {
    int32_t words[7];
};

// A keyboard key in the PC keyboard's set-1 codes (numbers 1, 3 and 6 are 1).
MkControlRecord mk_key_record(int set1_code);
// A record of another device (a joystick button), which the program ignores.
MkControlRecord mk_joystick_record(int button);
// The 168-byte file of six records: accelerate, brake, left, right, gear up,
// gear down.
Bytes mk_controls_cfg(const MkControlRecord (&records)[6]);
Bytes mk_controls_cfg_keys(const int (&set1_codes)[6]);

// The game's own keys: up, down, left, right, left Alt, left Ctrl.
extern const int k_mk_default_keys[6];

// The high-resolution members of the game's required list.
extern const char *const k_mk_hires_members_game1[7];

// Adds CONFIG/CONTROLS.CFG and CONFIG/DEFCTRL.CFG, and, where the
// high-resolution containers are there, the members that high resolution
// needs (their bytes stand in for the real formats; a member some other
// writer already made is kept).
void mk_add_settings_files(MkGame &g);
