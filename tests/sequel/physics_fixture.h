// A plain sequel car written by hand for the tests of its physics: car 0,
// level and still at (1000, 50, 2000) heading 0 (its corners 500 units to
// each side and 1000 ahead and behind), in neutral, on surface
// kind 1 (grip 1 for every tyre), with a step of 1/16 s so that most
// expected values come out exact.
#pragma once

#include <initializer_list>

#include "race_fixture.h"
#include "sequel/race/tyres.h"

// The plain car: car 0's record at `car`, as above.
inline void t2_plain_car(GuestAddr car) {
    const GuestAddr cur = car + T2CAR_STATE.off, prev = car + T2CAR_PREV_STATE.off;
    GuestAddr row = t2_surface_row(1);
    t2_set(row, T2SURF_KIND, 1);
    for (int t = 0; t < 3; t++) t2_set(row, T2SURF_GRIP, t, 1.0f);
    t2_set(car, T2CAR_INDEX, 0);
    t2_set(car, T2CAR_TOP_SPEED, 100.0f);
    t2_set(car, T2CAR_MAX_ENGINE, 6000.0f);
    t2_set(car, T2CAR_AUTO_GEARBOX, 1);
    t2_set(car, T2CAR_TOP_GEAR, 4);
    t2_set(car, T2CAR_STEER_LOCK, 0.5f);
    t2_set(car, T2CAR_TYRE_GRIP, 1.0f);
    for (int k = 0; k < 4; k++) {
        t2_set(car, T2CAR_WHEEL_GRIP, k, 1.0f);
        t2_set(car, T2CAR_DRIVE_SHARE, k, 0.25f);
    }
    t2_set(car, T2CAR_SUSPENSION, 4.0f);  // no loss on a bump class of 0
    t2_set(car, T2CAR_TRACK_WIDTH, 1000);
    t2_set(car, T2CAR_WHEELBASE, 2000);
    t2_set(car, T2CAR_DRAW_STATE_WORD, cur);
    for (GuestAddr st : {cur, prev}) {
        t2_set(st, T2STATE_X, 1000);
        t2_set(st, T2STATE_HEIGHT, 50);
        t2_set(st, T2STATE_Z, 2000);
        t2_set(st, T2STATE_CONTACT, 1.0f);
        for (int k = 0; k < 4; k++) {
            // Half the track width to each side (the right side at -x),
            // half the wheelbase ahead (-z) and behind.
            GuestAddr c = t2_state_corner(st, k);
            t2_wr_f32(c, k < 2 ? 1500.0f : 500.0f);
            t2_wr_f32(c + 4, 50.0f);
            t2_wr_f32(c + 8, k % 2 == 0 ? 1000.0f : 3000.0f);
            GuestAddr w = t2_state_wheel(st, k);
            t2_set(w, T2WHEEL_SURFACE, 1);
            t2_set(w, T2WHEEL_NORMAL, 1, 1.0f);
        }
    }
}

struct T2PhysicsTest : T2RaceTest {
    static constexpr GuestAddr kCar = T2_CARS_ADDR;
    static constexpr GuestAddr kCur = kCar + T2CAR_STATE.off;
    static constexpr GuestAddr kPrev = kCar + T2CAR_PREV_STATE.off;
    static constexpr double kStep = 0.0625;

    void SetUp() override {
        T2RaceTest::SetUp();
        t2r_tyres_reset_run();
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, kStep);
        t2_wr_f32(T2_STEP_RAW_ADDR, kStep);
        rate(10, 0.5f);
        t2_plain_car(kCar);
    }
    GuestAddr wheel(int k, GuestAddr state = kCur) { return t2_state_wheel(state, k); }
    GuestAddr corner(int k, GuestAddr state = kCur) { return t2_state_corner(state, k); }
    GuestAddr velocity(int k) { return t2_state_corner_velocity(kCur, k); }
    // Surface kind `kind` with the same grip for the three tyres.
    GuestAddr surface(int kind, float grip) {
        GuestAddr row = t2_surface_row(kind);
        t2_set(row, T2SURF_KIND, kind);
        for (int t = 0; t < 3; t++) t2_set(row, T2SURF_GRIP, t, grip);
        return row;
    }
    void all_wheels_on(int kind) {
        for (int k = 0; k < 4; k++) t2_set(wheel(k), T2WHEEL_SURFACE, kind);
    }
    void gear(int g, float throttle) {
        t2_set(kCar, T2CAR_GEAR, g);
        t2_set(kCar, T2CAR_THROTTLE, throttle);
    }
};
