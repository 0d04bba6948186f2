// What the two car pages share: the player's team and chosen car read as
// indices, the chosen car's figures worked out in car record 0 (its
// parameters with the standard set-up applied), and the panel that shows
// them (the car's picture, its drive sprite and its top speed).
// Main thread only, inside the menu's page loop.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// The player's team 0..3, its fifth-car word as 0 or 1 and its chosen car
// 0..3 + fifth.  A word outside its range is noted in one line, replaced by
// its default (team 0, car 0) and written back, since the pages go on to use
// them as indices.
struct T2mTeamCar {
    int32_t team = 0, fifth = 0, car = 0;
};
T2mTeamCar t2m_player_team_car();
// The word at `a` when it lies in lo..hi; otherwise one "tarvok 2: the
// <what> ... is out of range" line and the fallback, written back.
int32_t t2m_checked_word(GuestAddr a, int32_t lo, int32_t hi, int32_t fallback, const char *what);
// The team record's car word.
void t2m_set_team_car(int32_t team, int32_t car);

// Car record 0 as a work record: the CAR_PARAMS row of (team, car), the
// player's controls, the set-up words 2, 2, 0, 2, 2, 2 (written at `words`)
// applied.
void t2m_car_figures(const T2mTeamCar &tc, GuestAddr words);

// The top speed the panel shows for a work record's top speed: x 1.188
// (km/h) or x 1.188 / 1.6 (miles an hour), in double, truncated.
int32_t t2m_top_speed_shown(double top_speed, int miles);
// The drive sprite of the work record: 108 rear drive, 107 front, 109 both.
int t2m_drive_sprite();
// The panel in 320 x 200 units: the car's picture at (18, y), sprite 106 at
// (166, y + 15), sprite 110 at (231, y + 16), the drive sprite at
// (251, y + 8) and the top speed "\x01%03d" at (213, y + 14).
void t2m_draw_car_panel(const T2mTeamCar &tc, int y);

// The formats the car panel hands the text drawers (the faces must draw
// them).
const char *const *t2m_car_panel_drawn_texts(int *count);
