// The sequel race's shared routines under test: a fresh runtime and image,
// the race modules' own state reset, and a rate row of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "sequel/race/effects.h"
#include "sequel/race/geometry.h"
#include "sequel/race/path.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/runtime_reset.h"

struct T2RaceTest : testing::Test {
    static constexpr GuestAddr kRateRow = 0x300000;  // block room no test allocates
    void SetUp() override {
        t2_runtime_reset_all();
        t2_guest_reset();
        t2g_geometry_reset_run();
        t2g_path_reset_run();
        t2r_effects_reset_run();
        t2_wr_u32(T2_RATE_ROW_WORD, kRateRow);
    }
    // Entry r of the rate row in use.
    void rate(int r, float f) { t2_wr_f32(kRateRow + 4u * (uint32_t)r, f); }
    float f32(GuestAddr a) { return (float)t2_rd_f32(a); }
    void put3f(GuestAddr a, float x, float y, float z) {
        t2_wr_f32(a, x);
        t2_wr_f32(a + 4, y);
        t2_wr_f32(a + 8, z);
    }
    void put3i(GuestAddr a, int32_t x, int32_t y, int32_t z) {
        t2_wr_i32(a, x);
        t2_wr_i32(a + 4, y);
        t2_wr_i32(a + 8, z);
    }
};
