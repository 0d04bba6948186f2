// The sequel menu's services that the runtime and the race routines use:
// the menu clock, drawing and objects.  The menu implements
// them (sequel/menu/); they are declared here so that the folders below the
// menu call them without including it.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"

float t2m_frame_step();
int t2m_clock_ticks();
void t2m_fill_screen(uint8_t colour);
void t2m_picture_release(GuestAddr picture);
void t2m_select_materials(GuestAddr path, int cache_flags);
void t2m_obj_show(GuestAddr object);
int t2m_obj_hide(GuestAddr object);
// 1 when the frame is 640 x 400.
int t2m_is_high_res();

// The plain menu's league (156 bytes, kept in slot 7), which the race's end
// screen and the driver read and fill; its words at these byte offsets.
struct T2League;
T2League *t2m_league_get();
constexpr uint32_t T2LEAGUE_ACTIVE = 0;         // i32, non-zero: a league is on
constexpr uint32_t T2LEAGUE_RESULTS_READY = 24; // i32, 1 once the driver left rows
constexpr uint32_t T2LEAGUE_RESULTS_COUNT = 28; // i32
constexpr uint32_t T2LEAGUE_RESULTS = 52;       // 4 x 20-byte T2ResultRow, by place
constexpr uint32_t T2LEAGUE_SIZE = 156;
