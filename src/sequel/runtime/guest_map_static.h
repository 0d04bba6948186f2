// Part of the map of the sequel's memory (guest_map.h has the conventions):
// The fixed low-memory variables and the static data: compiled-in constants
// and the strings the routines pass by address.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_field.h"

// ===========================================================================
// Low memory (served by the page cache)
// ===========================================================================

constexpr GuestAddr T2_GROUND_HEIGHT_ADDR = 0x4CB98;   // i32: the ground answer's height
constexpr GuestAddr T2_GROUND_NORMAL_ADDR = 0x4CBA0;   // 3 x i32: its normal (x, up, z)
constexpr GuestAddr T2_GROUND_SURFACE_ADDR = 0x4CBEC;  // i32: its surface kind
constexpr GuestAddr T2_MENU_CLOCK_ADDR = 0x4CE0A;      // i32 (unaligned): menu clock in 1/100 s; 0 in a race
constexpr GuestAddr T2_SCROLL_FACTOR_ADDR = 0xB04A8;   // f32: texture scroll factor of the watched car's surface
constexpr GuestAddr T2_KEY_TABLE_ADDR = 0x100002;      // 128 bytes by DOS scan code, non-zero = down
constexpr int T2_KEY_TABLE_SIZE = 128;

// ===========================================================================
// Static data: the compiled-in constants and the strings the routines name
// ===========================================================================

constexpr GuestAddr T2_STEER_DIVISOR_ADDR = 0x112E20;  // f32: analogue steering divisor (1.0; 0.8 in a race)
constexpr GuestAddr T2_GEAR_RATIOS_ADDR = 0x112E24;    // 5 x f32 by gear 0..4
constexpr int T2_GEAR_RATIOS = 5;
constexpr GuestAddr T2_TYRE_PENALTY_ADDR = 0x112E38;   // 3 x i32 by tyre type (0, 3, 6)
constexpr GuestAddr T2_CAR_CONSTANTS_ADDR = 0x112E44;  // 3 x f32: 2.0, 1.5, 1.0
constexpr GuestAddr T2_BUMP_MASKS_ADDR = 0x112E50;     // 5 x i32 by bump class 0..4 (0, 15, 31, 63, 127)
constexpr int T2_BUMP_CLASSES = 5;
// 4 x (i32, i32): the corner pairs (3, 2), (2, 0), (0, 1), (1, 3) of the
// outline's edges 0 right, 1 front, 2 left, 3 rear.  The constants table
// lists the same words as entries 5..12 of the bump-mask table; only the
// edge walk reads them, as pairs.
constexpr GuestAddr T2_CORNER_EDGES_ADDR = 0x112E64;
constexpr int T2_CORNER_EDGES = 4;
constexpr GuestAddr T2_WHEEL_NAMES_ADDR = 0x112F00;    // eight 4-byte wheel block names (T2_WHEEL_NAMES_SIZE)
constexpr GuestAddr T2_FAR_DISTANCE_ADDR = 0x113738;   // i32, negated (-45000 at start)
constexpr GuestAddr T2_FOG_DISTANCE_ADDR = 0x11373C;   // i32, negated (-4000 at start)
constexpr GuestAddr T2_CAMERA_FIXED_ADDR = 0x113744;   // i32 1: a fixed variable of the camera routine

// Strings of the string table that the routines pass by address.
constexpr GuestAddr T2_STR_LOCAL_DAT_ADDR = 0x110EAC;  // "%s\data\local.dat"
constexpr GuestAddr T2_STR_TXT_NAME_ADDR = 0x110EBE;   // "%s.txt"
constexpr GuestAddr T2_STR_ASHADOW_ADDR = 0x110D5E;    // "ashadow"
constexpr GuestAddr T2_STR_FAUTO_ADDR = 0x110D83;      // "fauto"
constexpr GuestAddr T2_STR_MV_MAUTO_ADDR = 0x110D89;   // "MV_mauto"
constexpr GuestAddr T2_STR_RAUTO_ADDR = 0x110D92;      // "rauto"
constexpr GuestAddr T2_STR_FAI_ADDR = 0x110D98;        // "fai"
constexpr GuestAddr T2_STR_CHOICE_DAT_ADDR = 0x110F79; // "%s\config\choice.dat"
constexpr GuestAddr T2_STR_JRV_ADDR = 0x110F91;        // "JRV"
constexpr GuestAddr T2_STR_CPU_ADDR = 0x110FD2;        // "CPU"
constexpr GuestAddr T2_STR_REPLAY_NAME_ADDR = 0x111576;  // "REP%c%c%c%c"
// The menu's resources, the choices and the room paths (one copy of each
// text; the routines name other copies of the same texts).
constexpr GuestAddr T2_STR_GRAF_DAT_ADDR = 0x11161F;    // "%s\gfx\graf%c.dat"
constexpr GuestAddr T2_STR_MENU_FNT_ADDR = 0x111631;    // "menu%c.fnt"
constexpr GuestAddr T2_STR_SOUND_DIR_ADDR = 0x11163C;   // "%s\data\sound"
constexpr GuestAddr T2_STR_MENU_ADDR = 0x11164A;        // "menu"
constexpr GuestAddr T2_STR_MENU_SPR_ADDR = 0x111661;    // "menu%c.spr"
constexpr GuestAddr T2_STR_STRINGS_ADDR = 0x11166C;     // "strings"
constexpr GuestAddr T2_STR_GRAF_PICTURE_ADDR = 0x111674;  // "gfx\graf%c.dat"
constexpr GuestAddr T2_STR_MENU_DAT_ADDR = 0x111683;    // "%s\gfx\menu%c%c.dat"
constexpr GuestAddr T2_STR_MAP_NAME_ADDR = 0x111697;    // "map%c"
constexpr GuestAddr T2_STR_CARS_DAT_ADDR = 0x1116A5;    // "%s\gfx\cars%c0%c.dat"
constexpr GuestAddr T2_STR_AUTO_ADDR = 0x1116BA;        // "auto%c"
constexpr GuestAddr T2_STR_ENVM_DAT_ADDR = 0x1116C1;    // "%s\gfx\envm%c%c.dat"
constexpr GuestAddr T2_STR_ENV_ADDR = 0x1116D5;         // "env"
constexpr GuestAddr T2_STR_LOGO_DAT_ADDR = 0x111729;    // "%s\gfx\logo%c.dat"
constexpr GuestAddr T2_STR_LOGO_ADDR = 0x11173B;        // "logo"
constexpr GuestAddr T2_STR_LOGO_NAME_ADDR = 0x111740;   // "a%clog-00"
constexpr GuestAddr T2_STR_ALETTER_ADDR = 0x111754;     // "ALETTER"
constexpr GuestAddr T2_STR_MAPS_DAT_ADDR = 0x111761;    // "%s\gfx\maps%c.dat"
constexpr GuestAddr T2_STR_MAPS_ADDR = 0x111773;        // "maps"
constexpr GuestAddr T2_STR_AMAP_ADDR = 0x111778;        // "amap%c-vs"
constexpr GuestAddr T2_STR_PLATES_DAT_ADDR = 0x111787;  // "%s\gfx\plates%c.dat"
constexpr GuestAddr T2_STR_PLATES_ADDR = 0x11179B;      // "plates"
constexpr GuestAddr T2_STR_PLATE_NAME_ADDR = 0x1117A2;  // "a%cplate"
constexpr GuestAddr T2_STR_CHOICE_RB_ADDR = 0x110F8E;   // "rb"
constexpr GuestAddr T2_STR_CHOICE_WB_ADDR = 0x110FB6;   // "wb"
constexpr GuestAddr T2_STR_GEN_DAT_ADDR = 0x110F66;     // "%s\data\gen.dat"


// The object names the race set-up writes (16 bytes each).
constexpr GuestAddr T2_NAME_ASMOKE_ADDR = 0x13F100;
constexpr GuestAddr T2_NAME_A2SMOKE_ADDR = 0x13F110;
constexpr GuestAddr T2_NAME_AZTRI_ADDR = 0x13F120;
constexpr GuestAddr T2_NAME_AZ1TRI_ADDR = 0x13F130;
constexpr uint32_t T2_OBJECT_NAME_ROOM = 16;
