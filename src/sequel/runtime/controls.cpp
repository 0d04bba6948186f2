// Key table, bindings, frame steps, clocks and the rate tables.
#include "sequel/runtime/controls.h"

#include <cmath>

#include "platform/arith.h"
#include "platform/input.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/key_table.h"
#include "sequel/runtime/menu_services.h"

namespace {

// What truncation cut from the running value at guest address `addr`, kept for that value's next
// step. Slots fill from the front and are emptied only all together, so the first empty one ends a
// search.
struct Fraction {
    GuestAddr addr;  // 0 = empty
    float fraction;
};

struct T2ControlState {
    int pad_bits = 0;
    Fraction fractions[T2_FRACTION_ENTRIES] = {};
    GuestAddr menu_row = 0;  // the menu's own row, a pool block taken once
};

T2ControlState g_t2ctl;

// The routines compare guest floats with float constants.
constexpr double kMaxStep = (double)0.2f, kMinStep = (double)0.001f, kFixedRateStep = (double)0.02f;

// The row in use for a smoothed step: the row built for trunc(1 / step) + 1,
// the 50 row at 50 frames a second and above.
GuestAddr rate_row_for(double step) {
    double f = 1.0 / step;
    if (f >= 50.0) return T2_RATE_ROW_50;
    // A step above 1 s (or a damaged one) takes the first row rather than
    // pointing before the table.
    int32_t n = f2i(f);
    if (n < 0) n = 0;
    // n counts from 0 but the rows are built from f = 1: a step of 0.03 gives 33.3, n = 33 and the
    // row for 34.
    return T2_RATE_ROWS_ADDR + (GuestAddr)T2_RATE_ROW_SIZE * (GuestAddr)n;
}

// The sign word picks which of the axis's two readings counts and turns it: below 0 takes the
// negative-side reading, otherwise the other one is negated, and 0 gives 0.
int32_t axis_value(GuestAddr b) {
    GuestAddr axis = T2_PAD_AXES_ADDR + (GuestAddr)T2_PAD_DEVICE_SIZE * (uint32_t)t2_get(b, T2BIND_DEVICE) +
                     (GuestAddr)T2_PAD_AXIS_SIZE * (uint32_t)t2_get(b, T2BIND_AXIS);
    int32_t s = t2_get(axis, T2AXIS_SIGN);
    double v = t2_get(axis, s < 0 ? T2AXIS_NEG_VALUE : T2AXIS_VALUE);
    int32_t e = f2i(v * -(double)s);
    int32_t d = e < -T2_CONTROL_FULL ? -T2_CONTROL_FULL : e > T2_CONTROL_FULL ? T2_CONTROL_FULL : e;
    // Kind 2 jumps to full from 512 on, either way; below that it still gives the proportional
    // value, so 300 stays 300.
    if (t2_get(b, T2BIND_KIND) == 2) {
        if (e >= 512) return T2_CONTROL_FULL;
        if (d < -511) return -T2_CONTROL_FULL;
    }
    // Dead zone: 101 either way reads as 0, while 102 passes unchanged.
    return d > -102 && d < 102 ? 0 : d;
}

}  // namespace

// The exponent is the frame's length in fiftieths of a second. Entry 80 has the base 0.9; at 25
// frames a second (exponent 2) it becomes 0.81, so a second of frames retains the same share at
// either rate.
float t2_rate_entry(int l, double exponent) { return t2_round_f32(std::pow(0.5 + 0.005 * l, exponent)); }

GuestAddr t2_menu_rate_row() { return g_t2ctl.menu_row; }
// The old row is not freed here; 0 makes the next fast menu frame take a new block.
void t2_set_menu_rate_row(GuestAddr row) { g_t2ctl.menu_row = row; }

void t2_rate_tables_init() {
    for (int f = 1; f <= T2_RATE_ROWS; f++) {
        GuestAddr row = t2_rate_row(f);
        for (int l = 0; l < T2_RATE_ENTRIES; l++) t2_wr_f32(row + 4 * (GuestAddr)l, t2_rate_entry(l, 50.0 / f));
    }
}

void t2_hook_input_poll() {
    t2_guest_write(T2_KEY_TABLE_ADDR, t2_key_table(), T2_KEY_TABLE_SIZE);
    int down[6] = {0, 0, 0, 0, 0, 0};
    if (!inp_pad_buttons6(down)) {
        t2_wr_i32(T2_PAD_FLAG_ADDR, 0);
        g_t2ctl.pad_bits = 0;
        return;
    }
    // Only the change from no pad to a pad writes these bindings, so one changed later holds until
    // the pad goes and comes back.
    if (t2_rd_i32(T2_PAD_FLAG_ADDR) == 0) {
        // A pad has just appeared: player 1 drives with its buttons.
        for (int i = 0; i < T2_CONTROL_COUNT; i++) {
            GuestAddr b = t2_binding_addr(T2_CONTROLS_ADDR, i);
            // With kind 0 and source 0, t2_controls_read tests the code as a mask, so control i
            // follows pad bit i.
            const int32_t words[7] = {1, 0, 0, 0, 0, 0, 1 << i};
            for (int w = 0; w < 7; w++) t2_wr_i32(b + 4 * (GuestAddr)w, words[w]);
        }
    }
    t2_wr_i32(T2_PAD_FLAG_ADDR, 1);
    int bits = 0;
    for (int i = 0; i < 6; i++)
        if (down[i]) bits |= 1 << i;
    g_t2ctl.pad_bits = bits;
}

void t2_controls_read(GuestAddr controls) {
    for (int i = 0; i < T2_CONTROL_COUNT; i++) {
        GuestAddr b = t2_binding_addr(controls, i);
        GuestAddr value = t2_control_value(controls, i);
        if (t2_get(b, T2BIND_ENABLED) == 0) continue;  // keeps its old value
        int32_t kind = t2_get(b, T2BIND_KIND);
        if (kind != 0 && kind != 2) {
            GuestAddr key = T2_KEY_TABLE_ADDR + (uint32_t)t2_get(b, T2BIND_CODE);
            t2_wr_i32(value, t2_rd_u8(key) ? T2_CONTROL_FULL : 0);
            continue;
        }
        if (t2_get(b, T2BIND_SOURCE) != 1) {
            t2_wr_i32(value, ((uint32_t)t2_get(b, T2BIND_CODE) & (uint32_t)g_t2ctl.pad_bits) ? T2_CONTROL_FULL : 0);
            continue;
        }
        // Two bindings of one axis give one value: the earlier one's.
        int same = -1;
        for (int j = 0; j < i && same < 0; j++) {
            GuestAddr o = t2_binding_addr(controls, j);
            int32_t ok = t2_get(o, T2BIND_KIND);
            if (t2_get(o, T2BIND_ENABLED) != 0 && (ok == 0 || ok == 2) && t2_get(o, T2BIND_SOURCE) == 1 &&
                t2_get(o, T2BIND_DEVICE) == t2_get(b, T2BIND_DEVICE) &&
                t2_get(o, T2BIND_AXIS) == t2_get(b, T2BIND_AXIS))
                same = j;
        }
        // Controls are filled in rising order, so the earlier one's value is already this pass's.
        t2_wr_i32(value, same >= 0 ? t2_get(controls, T2CTRL_VALUES, same) : axis_value(b));
    }
}

void t2_menu_frame_tick() {
    t2_hook_input_poll();
    if (t2_rd_i32(T2_PAD_FLAG_ADDR) != 0) t2_controls_read(T2_CONTROLS_ADDR);
    double raw = (double)t2m_frame_step();
    t2_wr_f32(T2_STEP_RAW_ADDR, raw);
    // Nine parts old to one part new: 0.02 before and a frame of 0.04 give 0.022.
    double smooth = (9.0 * t2_rd_f32(T2_STEP_SMOOTH_ADDR) + raw) / 10.0;
    if (smooth >= kMaxStep) smooth = kMaxStep;
    else if (smooth <= kMinStep) smooth = kMinStep;
    t2_wr_f32(T2_STEP_SMOOTH_ADDR, smooth);
    // Read back as the stored float, so the row choice here and later readers of the word work
    // from the same value.
    smooth = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    t2_wr_i32(T2_MENU_CLOCK_ADDR, t2m_clock_ticks());
    GuestAddr row = rate_row_for(smooth);
    // Above 50 frames a second the menu builds an exact row each frame, in one block it keeps: a
    // step of 0.01 gives the exponent 0.5. If the pool has no room, row 50 stays in use and the
    // next fast frame tries again.
    if (smooth < kFixedRateStep) {
        if (!g_t2ctl.menu_row) g_t2ctl.menu_row = t2_pool_alloc(T2_RATE_ROW_SIZE);
        if (g_t2ctl.menu_row) {
            for (int l = 0; l < T2_RATE_ENTRIES; l++)
                t2_wr_f32(g_t2ctl.menu_row + 4 * (GuestAddr)l, t2_rate_entry(l, 50.0 * smooth));
            row = g_t2ctl.menu_row;
        }
    }
    t2_wr_u32(T2_RATE_ROW_WORD, row);
}

GuestAddr t2_rate_row_for(double step) { return rate_row_for(step); }

void t2_frame_timing() {
    double raw = t2_rd_f32(T2_STEP_RAW_ADDR), smooth = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    t2_wr_f32(T2_RACE_CLOCK_ADDR, t2_rd_f32(T2_RACE_CLOCK_ADDR) + raw);
    t2_wr_f32(T2_SECOND_CLOCK_ADDR, t2_rd_f32(T2_SECOND_CLOCK_ADDR) + smooth);
    t2_wr_u32(T2_RATE_ROW_WORD, rate_row_for(smooth));
    double phase = t2_rd_f32(T2_PHASE_ADDR) + 0.3 * smooth;
    // One subtraction is enough while a step adds less than 1.
    if (phase >= 1.0) phase -= 1.0;
    t2_wr_f32(T2_PHASE_ADDR, phase);
    t2_wr_i32(T2_PHASE_WORD_ADDR, f2i(t2_rd_f32(T2_PHASE_ADDR) * 65535.0));
}

// Returns the value at p advanced by step * x, truncated, and leaves storing it to the caller.
int32_t t2_hook_accumulate_scaled(GuestAddr p, float x) {
    double step = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    double y = (double)t2_round_f32((double)t2_rd_i32(p) + step * (double)x);
    if (step >= kFixedRateStep) return f2i(y);
    Fraction *e = nullptr;
    for (Fraction &f : g_t2ctl.fractions) {
        if (f.addr == 0 || f.addr == p) {
            e = &f;
            break;
        }
    }
    // With the table full, the address's low bits choose a slot to take over, which drops the
    // other address's fraction; the mask needs a power of two entries.
    if (!e) e = &g_t2ctl.fractions[p & (T2_FRACTION_ENTRIES - 1)];
    if (e->addr != p) *e = Fraction{p, 0.0f};
    // With 10 at p, x = 60 and a step of 0.01, y is 10.6: 10 is returned and 0.6 kept. The next
    // call gets 11.2 and returns 11, where truncation alone would stay at 10.
    double sum = (double)e->fraction + y;
    int32_t r = f2i(sum);
    e->fraction = t2_round_f32(sum - (double)r);
    return r;
}

int t2_pad_bits() { return g_t2ctl.pad_bits; }

void t2_controls_reset_run() { g_t2ctl = T2ControlState{}; }
