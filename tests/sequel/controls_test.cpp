// Key table, bindings, frame steps, clocks and the rate tables.
#include <cmath>

#include "hooks_fixture.h"
#include "sequel/menu/t2m.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/key_table.h"

namespace {

// The helpers write binding, axis and step values straight into guest memory; a test then runs one
// poll, tick or read and looks at what came out.
struct ControlsTest : T2HostTest {
    void TearDown() override {
        // Tests press keys and mark the menu as live, so both are put back before the base class
        // tears down, to keep them from reaching the next test.
        t2_keys_reset_run();
        t2_menu_set_live(0);
        T2HostTest::TearDown();
    }
    GuestAddr binding(int i, GuestAddr block = T2_CONTROLS_ADDR) { return block + T2_BINDING_SIZE * i; }
    // As the tests use it, source 1 reads an axis, while source 0 reads a key when kind is 1 and a
    // pad button mask when kind is 0 or 2.
    void bind(int i, int enabled, int source, int kind, int axis, int device, int code) {
        GuestAddr b = binding(i);
        t2_set(b, T2BIND_ENABLED, enabled);
        t2_set(b, T2BIND_SOURCE, source);
        t2_set(b, T2BIND_KIND, kind);
        t2_set(b, T2BIND_AXIS, axis);
        t2_set(b, T2BIND_DEVICE, device);
        t2_set(b, T2BIND_CODE, code);
    }
    int32_t value(int i) { return t2_get(T2_CONTROLS_ADDR, T2CTRL_VALUES, i); }
    // Plants a value that a later read must either replace or leave alone.
    void set_value(int i, int32_t v) { t2_set(T2_CONTROLS_ADDR, T2CTRL_VALUES, i, v); }
    // The sign word chooses which float counts: the one at +16 when it is negative, otherwise the
    // one at +20.
    void axis(int device, int axis_number, int32_t sign, float negative, float positive) {
        GuestAddr a = T2_PAD_AXES_ADDR + T2_PAD_DEVICE_SIZE * device + T2_PAD_AXIS_SIZE * axis_number;
        t2_wr_i32(a, sign);
        t2_wr_f32(a + 16, negative);
        t2_wr_f32(a + 20, positive);
    }
    void step(float smoothed, float raw) {
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, smoothed);
        t2_wr_f32(T2_STEP_RAW_ADDR, raw);
    }
};

TEST_F(ControlsTest, RateRowsHoldTheRetentionFactors) {
    t2_rate_tables_init();
    // Row f, counted from 1, holds 100 floats in 400 bytes. Entry l is (0.5 + 0.005 l) to the
    // power 50 / f, so row 25 begins with 0.5 squared = 0.25.
    auto entry = [](int f, int l) { return (float)t2_rd_f32(T2_RATE_ROWS_ADDR + 400 * (f - 1) + 4 * l); };
    EXPECT_EQ(entry(50, 0), 0.5f);
    EXPECT_EQ(entry(25, 0), 0.25f);
    EXPECT_EQ(entry(1, 99), (float)std::pow(0.995, 50.0));
    EXPECT_EQ(entry(26, 40), (float)std::pow(0.7, 50.0 / 26));
    EXPECT_EQ(T2_RATE_ROWS_ADDR + 400 * 49, T2_RATE_ROW_50);
}

TEST_F(ControlsTest, RaceTimingSelectsTheRowAndAdvancesTheClocks) {
    struct Case {
        float step;
        GuestAddr row;
    };
    // The row index is 1 / step cut to a whole number and held within 0 to 49. A step of 0.04
    // gives index 25, 0.01 would give 100 and takes the last row, a zero step also takes the last,
    // and a negative step or NaN takes the first.
    for (Case c : {Case{0.04f, T2_RATE_ROWS_ADDR + 400 * 25}, Case{0.02f, T2_RATE_ROW_50},
                   Case{0.01f, T2_RATE_ROW_50}, Case{0.2f, T2_RATE_ROWS_ADDR + 400 * 4},
                   Case{0.0f, T2_RATE_ROW_50}, Case{-1.0f, T2_RATE_ROWS_ADDR}, Case{NAN, T2_RATE_ROWS_ADDR}}) {
        step(c.step, 0.05f);
        t2_frame_timing();
        EXPECT_EQ(t2_rd_u32(T2_RATE_ROW_WORD), c.row) << c.step;
    }
    // Clears the clocks that the cases above have advanced, so the sums below start from 0.
    t2_guest_reset();
    step(0.5f, 0.25f);
    t2_frame_timing();
    t2_frame_timing();
    // Two frames at 0.25 raw make 0.5 here, while the second clock adds the smoothed 0.5 twice and
    // reaches 1.0.
    EXPECT_EQ((float)t2_rd_f32(T2_RACE_CLOCK_ADDR), 0.5f);
    EXPECT_EQ((float)t2_rd_f32(T2_SECOND_CLOCK_ADDR), 1.0f);
    EXPECT_FLOAT_EQ((float)t2_rd_f32(T2_PHASE_ADDR), 0.3f);
    // The phase is also kept as a whole number scaled to 65535, with the fraction cut off: 0.3
    // gives 19660.
    EXPECT_EQ(t2_rd_i32(T2_PHASE_WORD_ADDR), (int)(t2_rd_f32(T2_PHASE_ADDR) * 65535.0));
    for (int i = 0; i < 3; i++) t2_frame_timing();
    EXPECT_FLOAT_EQ((float)t2_rd_f32(T2_PHASE_ADDR), 0.75f) << "0.15 x 5 stays below 1";
    t2_frame_timing();
    EXPECT_NEAR(t2_rd_f32(T2_PHASE_ADDR), 0.9, 1e-6);
    t2_frame_timing();
    EXPECT_NEAR(t2_rd_f32(T2_PHASE_ADDR), 0.05, 1e-6) << "less 1 when it reaches 1";
}

TEST_F(ControlsTest, MenuTickSmoothsClampsAndTakesItsOwnRow) {
    t2_rate_tables_init();
    // A scripted menu's frame step: 0.02 s every frame.
    ScopedEnv script("GV_T2MKEYS", "1:1"), fixed("GV_T2MSTEP", "0.02");
    // The tick makes the new smoothed step from nine parts old and one part raw: (9 * 5 + 0.02) /
    // 10 = 4.502, which the limit cuts to 0.2.
    step(5.0f, 0);
    t2_menu_frame_tick();
    EXPECT_FLOAT_EQ((float)t2_rd_f32(T2_STEP_SMOOTH_ADDR), 0.2f) << "at most 0.2";
    EXPECT_FLOAT_EQ((float)t2_rd_f32(T2_STEP_RAW_ADDR), 0.02f);
    EXPECT_EQ(t2_rd_u32(T2_RATE_ROW_WORD), T2_RATE_ROWS_ADDR + 400 * 4) << "1 / 0.2f lies just below 5";
    step(0.0f, 0);
    t2_menu_frame_tick();
    EXPECT_FLOAT_EQ((float)t2_rd_f32(T2_STEP_SMOOTH_ADDR), 0.002f);

    // Above 50 frames a second the menu fills a row of its own from the pool.
    t2_block_alloc(0x100);
    t2_pool_setup();
    // The row of its own is tested with the pool set up and the menu live; both come before the
    // tick that takes it.
    t2_menu_set_live(1);
    step(0.0f, 0);
    t2_menu_frame_tick();
    // The smoothed step is 0.002 here, or 500 frames a second, so the factors are raised to 50 *
    // 0.002 = 0.1.
    double s = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    GuestAddr own = t2_rd_u32(T2_RATE_ROW_WORD);
    ASSERT_GE(own, g_t2mem.pool_start);
    for (int l : {0, 37, 99})
        EXPECT_EQ((float)t2_rd_f32(own + 4 * l), (float)std::pow(0.5 + 0.005 * l, 50.0 * s)) << l;
    // The step moves on to (9 * 0.002 + 0.02) / 10 = 0.0038. That is still above 50 frames a
    // second, so the same block of the pool is used again.
    t2_menu_frame_tick();
    EXPECT_EQ(t2_rd_u32(T2_RATE_ROW_WORD), own) << "taken once";
    EXPECT_NE(t2_rd_f32(own), std::pow(0.5, 50.0 * s)) << "refilled for the new step";
    // (9 * 0.05 + 0.02) / 10 = 0.047, and 1 / 0.047 = 21.3 gives index 21.
    step(0.05f, 0);
    t2_menu_frame_tick();
    EXPECT_EQ(t2_rd_u32(T2_RATE_ROW_WORD), T2_RATE_ROWS_ADDR + 400 * 21) << "0.047 s: the table's row again";
}

TEST_F(ControlsTest, OwnRowAtAStepOf0_01HasExponentOneHalf) {
    t2_block_alloc(0x100);
    t2_pool_setup();
    t2_menu_set_live(1);
    // (9 s + 0.02) / 10 = 0.01 for s = 0.08 / 9.
    step((float)(0.08 / 9), 0);
    t2_menu_frame_tick();
    double s = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    // The exponent depends on the step, so the test stops here if the smoothing did not arrive at
    // 0.01.
    ASSERT_NEAR(s, 0.01, 1e-7);
    GuestAddr own = t2_rd_u32(T2_RATE_ROW_WORD);
    // Entry 50 is the factor 0.5 + 0.005 * 50 = 0.75, raised to 50 * 0.01 = one half.
    EXPECT_NEAR(t2_rd_f32(own + 4 * 50), std::sqrt(0.75), 1e-5);
}

TEST_F(ControlsTest, AccumulatorKeepsSlowIncrementsAtHighFrameRates) {
    step(0.01f, 0.01f);
    GuestAddr p = 0x130000;
    // y is rounded to float before the fraction is added, so the count may
    // lag one behind at a boundary; it never falls further behind.
    for (int i = 1; i <= 100; i++) {
        // The hook returns the new count and the caller stores it. Each frame adds 30 * 0.01 =
        // 0.3, which plain truncation would lose every time; the kept fractions let the count
        // reach about 30 after 100 frames.
        t2_wr_i32(p, t2_hook_accumulate_scaled(p, 30.0f));
        if (i % 10 == 0) {
            EXPECT_LE(t2_rd_i32(p), 3 * i / 10) << i;
            EXPECT_GE(t2_rd_i32(p), 3 * i / 10 - 1) << i;
        }
    }
    // At 50 frames a second and below the value is truncated as it is.
    step(0.02f, 0.02f);
    // Each frame adds 30 * 0.02 = 0.6, and 7.6 is cut back to 7, so the count never moves.
    t2_wr_i32(p + 4, 7);
    for (int i = 0; i < 10; i++) t2_wr_i32(p + 4, t2_hook_accumulate_scaled(p + 4, 30.0f));
    EXPECT_EQ(t2_rd_i32(p + 4), 7);
}

TEST_F(ControlsTest, AccumulatorShares64EntriesByAddress) {
    step(0.01f, 0.01f);
    // Fills all 64 entries, the last one for address 0x1300FC.
    for (GuestAddr i = 0; i < 64; i++) t2_hook_accumulate_scaled(0x130000 + 4 * i, 50.0f);  // each keeps 0.5
    // A 65th address takes entry (p & 63) and starts it at 0: 0x130100 & 63 = 0,
    // the entry of 0x130000, which then starts again.
    EXPECT_EQ(t2_hook_accumulate_scaled(0x130100, 50.0f), 0);
    // The half kept by the call before and the new half make 1.
    EXPECT_EQ(t2_hook_accumulate_scaled(0x130100, 50.0f), 1);
    EXPECT_EQ(t2_hook_accumulate_scaled(0x130004, 50.0f), 1) << "its own half and the new one";
    EXPECT_EQ(t2_hook_accumulate_scaled(0x130000, 50.0f), 0) << "its fraction was lost";
}

TEST_F(ControlsTest, BindingsGiveKeysButtonsAndAxes) {
    // The key goes down on the host side first; the poll then carries it into the guest's key
    // table.
    t2_key_set(0x48, 1);
    sw("GV_PADTEST6", "1:5");  // pad actions 0 and 2 down
    t2_hook_input_poll();
    EXPECT_EQ(t2_rd_u8(T2_KEY_TABLE_ADDR + 0x48), 1);
    EXPECT_EQ(t2_rd_u8(T2_KEY_TABLE_ADDR + 0x50), 0);
    EXPECT_EQ(t2_pad_bits(), 5);
    bind(0, 1, 0, 1, 0, 0, 0x48);  // keyboard: up
    bind(1, 1, 0, 1, 0, 0, 0x50);  // keyboard: down
    // The pad bits are 5, so mask 4 finds its button down and reads 1023, while mask 2 below finds
    // nothing and reads 0.
    bind(2, 1, 0, 0, 0, 0, 4);     // pad button mask 4
    bind(3, 1, 0, 2, 0, 0, 2);     // pad button mask 2
    bind(4, 0, 0, 1, 0, 0, 0x48);  // disabled
    // A disabled binding must leave its value untouched, so 77 stays. The 55 planted for the axis
    // below has to be replaced by 0.
    set_value(4, 77);
    bind(5, 1, 1, 0, 0, 0, 0);     // an axis, all zeros
    set_value(5, 55);
    t2_controls_read(T2_CONTROLS_ADDR);
    const int32_t want[6] = {1023, 0, 1023, 0, 77, 0};
    for (int i = 0; i < 6; i++) EXPECT_EQ(value(i), want[i]) << i;
}

TEST_F(ControlsTest, AxisDeadZoneSnapAndSharedAxes) {
    struct Case {
        int kind;
        int32_t sign;
        float value;
        int32_t want;
    };
    // e = trunc(v x -sign), v the +16 value for a negative sign, else +20.
    for (Case c : {Case{0, -1, 50, 0}, Case{0, -1, 101.9f, 0}, Case{0, -1, 102, 102}, Case{0, -1, 500, 500},
                   Case{0, -1, 2000, 1023}, Case{0, 1, 700, -700}, Case{0, 1, -5000, 1023}, Case{2, -1, 512, 1023},
                   Case{2, -1, 511, 511}, Case{2, 1, 511, -511}, Case{2, 1, 512, -1023}, Case{2, 1, 600, -1023}, Case{2, -1, 60, 0},
                   Case{0, INT32_MIN, 1e9f, -1023}}) {
        // Starts each case with clean guest memory, so no binding or axis from an earlier case
        // takes part.
        t2_guest_reset();
        bind(0, 1, 1, c.kind, 3, 2, 0);
        // The float that the sign does not choose is set to -99999, which would drive the value to
        // its limit if it were read by mistake.
        axis(2, 3, c.sign, c.sign < 0 ? c.value : -99999.0f, c.sign < 0 ? -99999.0f : c.value);
        // The dead zone ends at 102: 101.9 is cut to 101 and gives 0. Kind 0 then follows the axis
        // up to 1023, while kind 2 jumps to full deflection from 512 on and still passes 511 as it
        // is.
        t2_controls_read(T2_CONTROLS_ADDR);
        EXPECT_EQ(value(0), c.want) << c.kind << " " << c.sign << " " << c.value;
    }
    // A second enabled binding of the same device and axis copies the first's
    // value, even where its own kind would answer otherwise.
    t2_guest_reset();
    bind(1, 1, 1, 0, 3, 2, 0);
    bind(4, 1, 1, 2, 3, 2, 0);
    // On its own, kind 2 would turn 600 into 1023, so the 600 expected from binding 4 can only be
    // a copy of binding 1's value.
    axis(2, 3, -1, 600, 0);
    t2_controls_read(T2_CONTROLS_ADDR);
    EXPECT_EQ(value(1), 600);
    EXPECT_EQ(value(4), 600);
    // A disabled first one does not count.
    t2_set(binding(1), T2BIND_ENABLED, 0);
    // With binding 1 disabled, its 9 must neither change nor be copied; binding 4 now works out
    // its own 1023.
    set_value(1, 9);
    t2_controls_read(T2_CONTROLS_ADDR);
    EXPECT_EQ(value(1), 9);
    EXPECT_EQ(value(4), 1023);
}

TEST_F(ControlsTest, PadUnpluggedAndPluggedBack) {
    sw("GV_PADTEST6", "1:3");
    t2_hook_input_poll();
    EXPECT_EQ(t2_rd_i32(T2_PAD_FLAG_ADDR), 1);
    // The poll that first finds the pad gives the six actions one button each, with masks 1, 2, 4,
    // 8, 16 and 32.
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(t2_get(binding(i), T2BIND_ENABLED), 1);
        EXPECT_EQ(t2_get(binding(i), T2BIND_KIND), 0);
        EXPECT_EQ(t2_get(binding(i), T2BIND_CODE), 1 << i);
    }
    // The player binds a key; the pad stays: the binding stays.
    bind(0, 1, 0, 1, 0, 0, 0x1D);
    t2_hook_input_poll();
    EXPECT_EQ(t2_get(binding(0), T2BIND_CODE), 0x1D);
    EXPECT_EQ(t2_pad_bits(), 3);

    // Taking the pad away clears its flag and its buttons but leaves the bindings alone, so the
    // player's key still works.
    env_unset("GV_PADTEST6");
    t2_hook_input_poll();
    EXPECT_EQ(t2_rd_i32(T2_PAD_FLAG_ADDR), 0);
    EXPECT_EQ(t2_pad_bits(), 0);
    EXPECT_EQ(t2_get(binding(0), T2BIND_CODE), 0x1D);

    // The pad returns with no button down. Its presence alone brings back the default bindings,
    // and the key chosen above is replaced.
    sw("GV_PADTEST6", "1:0");
    t2_hook_input_poll();
    EXPECT_EQ(t2_rd_i32(T2_PAD_FLAG_ADDR), 1);
    EXPECT_EQ(t2_get(binding(0), T2BIND_CODE), 1) << "back to the pad defaults";
    EXPECT_EQ(t2_get(binding(0), T2BIND_KIND), 0);
    EXPECT_EQ(t2_pad_bits(), 0);
}

}  // namespace
