// The sequel's input, frame timing and rate tables: the key table by DOS
// scan code and the pad state in guest memory, the six driving controls from
// their bindings, the frame steps, clocks and phase, the tables of per-frame
// retention factors, and an accumulator that keeps what truncation loses at
// high frame rates.  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

// The fraction table of t2_hook_accumulate_scaled.
constexpr int T2_FRACTION_ENTRIES = 64;

void t2_hook_input_poll();
void t2_controls_read(GuestAddr controls);
void t2_menu_frame_tick();
// The menu's own rate row (a pool block taken at the first fast frame; 0 =
// none yet), which the menu's snapshot keeps.
GuestAddr t2_menu_rate_row();
void t2_set_menu_rate_row(GuestAddr row);
void t2_frame_timing();
// The rate row for a step time: row 50 from 50 steps a second up, else the
// row of trunc(1 / step) (the first row for a step of a second or more).
GuestAddr t2_rate_row_for(double step);
void t2_rate_tables_init();
int32_t t2_hook_accumulate_scaled(GuestAddr p, float x);

// Entry l of the retention row for an exponent (50 / f, or 50 x step).
float t2_rate_entry(int l, double exponent);
// The pad bits of the last poll (bit i = pad action i down).
int t2_pad_bits();

void t2_controls_reset_run();
