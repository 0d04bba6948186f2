// The sequel's input, frame timing and rate tables: the key table by DOS
// scan code and the pad state in guest memory, the six driving controls from
// their bindings, the frame steps, clocks and phase, the tables of per-frame
// retention factors, and an accumulator that keeps what truncation loses at
// high frame rates.  Main thread only.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest.h"

constexpr GuestAddr T2_KEY_TABLE_ADDR = 0x100002;  // 128 bytes, non-zero = down
constexpr int T2_KEY_TABLE_SIZE = 128;
constexpr GuestAddr T2_PAD_FLAG_ADDR = 0x11F298;
constexpr GuestAddr T2_CONTROLS_ADDR = 0x127708;   // player 1; player 2 at +192
constexpr int T2_CONTROLS_SIZE = 192;
constexpr int T2_BINDING_SIZE = 28;
constexpr int T2_CONTROL_COUNT = 6;
constexpr int T2_CONTROL_VALUES = 168;             // offset of the six values
constexpr int32_t T2_CONTROL_FULL = 1023;
constexpr GuestAddr T2_PAD_AXES_ADDR = 0x127A0C;
constexpr int T2_PAD_DEVICE_SIZE = 280;
constexpr int T2_PAD_AXIS_SIZE = 28;

constexpr GuestAddr T2_RATE_ROWS_ADDR = 0x11F2A0;  // row f (1..50) at +400 (f - 1)
constexpr int T2_RATE_ROWS = 50;
constexpr int T2_RATE_ENTRIES = 100;
constexpr int T2_RATE_ROW_SIZE = 400;
constexpr GuestAddr T2_RATE_ROW_50 = 0x123F30;
constexpr GuestAddr T2_RATE_ROW_WORD = 0x1240C0;   // the row in use

constexpr GuestAddr T2_STEP_SMOOTH_ADDR = 0x133350;
constexpr GuestAddr T2_STEP_RAW_ADDR = 0x133354;
constexpr GuestAddr T2_PHASE_ADDR = 0x133358;
constexpr GuestAddr T2_RACE_CLOCK_ADDR = 0x13335C;
constexpr GuestAddr T2_SECOND_CLOCK_ADDR = 0x133360;
constexpr GuestAddr T2_PHASE_WORD_ADDR = 0x1347A0;
constexpr GuestAddr T2_MENU_CLOCK_ADDR = 0x4CE0A;

constexpr int T2_FRACTION_ENTRIES = 64;

// Binding fields.
constexpr int T2_BIND_ENABLED = 0, T2_BIND_SOURCE = 4, T2_BIND_KIND = 8, T2_BIND_AXIS = 12, T2_BIND_DEVICE = 16,
              T2_BIND_CODE = 24;

void t2_hook_input_poll();
void t2_controls_read(GuestAddr controls);
void t2_menu_frame_tick();
void t2_frame_timing();
void t2_rate_tables_init();
int32_t t2_hook_accumulate_scaled(GuestAddr p, float x);

// Entry l of the retention row for an exponent (50 / f, or 50 x step).
float t2_rate_entry(int l, double exponent);
// The pad bits of the last poll (bit i = pad action i down).
int t2_pad_bits();

void t2_controls_reset_run();
