// The sequel's menus as the game driver, the runtime and the race routines
// use them: the two front ends, the plain menu's league, the menu's entry,
// and the menu's services (keys, clock, drawing, objects).
#pragma once

#include <cstdint>

#include "sequel/race/t2r.h"
#include "sequel/runtime/guest_map.h"

struct T2League;  // the plain menu's league, 156 bytes, kept in slot 7

// The sequel's own 3D menu; returns when it ended other than by a race.
void t2m_run_menu3d();
// The plain menu: the sequel track 1..7 chosen (the race is in the
// switches), or 0 when the user quit.
int t2m_plain_menu();
T2League *t2m_league_get();
int t2m_menu_main();

// The 128-byte key-state table by DOS scan code (non-zero = down).
uint8_t *t2m_key_table();
float t2m_frame_step();
int t2m_clock_ticks();
void t2m_fill_screen(uint8_t colour);
void t2m_picture_release(GuestAddr picture);
void t2m_select_materials(GuestAddr path, int cache_flags);
void t2m_obj_show(GuestAddr object);
int t2m_obj_hide(GuestAddr object);
// 1 when the frame is 640 x 400.
int t2m_is_high_res();
