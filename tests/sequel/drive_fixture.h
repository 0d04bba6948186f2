// The race progress, the drivers and the engine on a fresh image: a first
// computer path (a straight line or a circle) in the spline table, cars
// filled as the car set-up leaves them, the race record, the player's
// key bindings and a main camera.
#pragma once

#include <cmath>
#include <cstring>
#include <string>

#include "car_fixture.h"
#include "sequel/race/car_driver.h"
#include "sequel/race/engine.h"
#include "sequel/race/progress.h"

struct T2DriveTest : T2CarTest {
    static constexpr GuestAddr kTable = 0x400000, kNodes = 0x401000, kCamera = 0x420000, kCamera2 = 0x421000;
    static constexpr float kTop = 200.0f, kMax = 7000.0f, kLock = 0.6f;
    int n = 0;  // the path's points

    void SetUp() override {
        T2CarTest::SetUp();
        t2r_progress_reset_run();
        t2r_car_driver_reset_run();
        t2_wr_u32(T2_OPP_SPLINES_WORD, kTable);
        t2_wr_u32(T2_MAIN_CAMERA_WORD, kCamera);
        t2_wr_u32(T2_PLAYER2_CAMERA_WORD, kCamera2);
        t2_set(kCamera, T2CAM_MODE, T2CAM_MODE_CHASE);
        t2_set_bits(T2_RACE_RECORD_ADDR, T2RACE_BEST_RACE, T2_EMPTY_TIME_BITS);
        t2_set_bits(T2_RACE_RECORD_ADDR, T2RACE_BEST_LAP, T2_EMPTY_TIME_BITS);
        for (int k = 0; k < 5; k++) t2_wr_f32_bits(t2_race_addr(T2RACE_SPLITS.off) + 4 * k, T2_EMPTY_TIME_BITS);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, 3);
        t2_wr_i32(T2_PLAYER_CAR_ADDR, 0);
        // Step 21 of the race set-up: the player's keys, direction +1.
        for (int k = 0; k < 6; k++) binding(0, k, 1, 1);
    }

    // Binding k of controls slot `slot`: its kind and direction.
    static void binding(int slot, int k, int32_t kind, int32_t direction) {
        GuestAddr b = t2_binding_addr(t2_controls_addr(slot), k);
        t2_set(b, T2BIND_ENABLED, 1);
        t2_set(b, T2BIND_KIND, kind);
        t2_set(b, T2BIND_DIRECTION, direction);
    }
    static void control(int slot, int k, int32_t v) { t2_set(t2_controls_addr(slot), T2CTRL_VALUES, k, v); }

    GuestAddr node(int i) { return t2_at(kNodes, T2_SPLINE_NODE_SIZE, i); }
    void path_head(int count) {
        n = count;
        t2_set(kTable, T2SPLINE_NODES_WORD, kNodes);
        t2_set(kTable, T2SPLINE_COUNT, count);
        for (int i = 0; i < count; i++) {
            t2_set(node(i), T2NODE_NEXT, (i + 1) % count);
            t2_set(node(i), T2NODE_LENGTH, 1000 * (i + 1));
        }
    }
    // A straight path along +x: node i's handles at 1000 i and 1000 i + 500,
    // so that the curve at parameter T (below T = count - 1) is the point
    // x = 1000 T + 250, z = 0.  Each node's length word is 1000 (i + 1).
    void line(int count) {
        path_head(count);
        for (int i = 0; i < count; i++) {
            t2_set(node(i), T2NODE_HANDLE1_X, 1000 * i);
            t2_set(node(i), T2NODE_HANDLE2_X, 1000 * i + 500);
        }
    }
    // A closed path round the origin: 2 x count handles on a circle of
    // radius `r`, the j-th at the heading 2 pi j / (2 count).
    double radius = 0;
    void circle(int count, double r) {
        path_head(count);
        radius = r;
        for (int i = 0; i < count; i++)
            for (int h = 0; h < 2; h++) {
                auto c = handle(2 * i + h);
                t2_wr_i32(node(i) + (h ? T2NODE_HANDLE2_X.off : T2NODE_HANDLE1_X.off), (int32_t)c[0]);
                t2_wr_i32(node(i) + (h ? T2NODE_HANDLE2_Z.off : T2NODE_HANDLE1_Z.off), (int32_t)c[1]);
            }
    }
    std::array<double, 2> handle(int j) {
        const double a = 2 * 3.14159265358979323846 * j / (2 * n);
        return {std::lround(radius * std::sin(a)) * 1.0, std::lround(-radius * std::cos(a)) * 1.0};
    }
    // The circle's curve at parameter T (any T; one lap is n).
    std::array<double, 2> on_circle(double T) {
        double w = std::fmod(T, n);
        if (w < 0) w += n;
        const int i = (int)std::floor(w);
        const double f = w - i;
        const int h = f >= 0.5 ? 1 : 0;
        const double t = 2 * f - h;
        const double a = (1 - t) * (1 - t) / 2, c = t * t / 2, b = 1 - a - c;
        auto p0 = handle(2 * i + h), p1 = handle(2 * i + h + 1), p2 = handle(2 * i + h + 2);
        return {a * p0[0] + b * p1[0] + c * p2[0], a * p0[1] + b * p1[1] + c * p2[1]};
    }

    // Car i as the car set-up leaves it: parameters, times, the follower on
    // the first path, the player's controls for car 0.
    void make_car(int i, bool controlled) {
        GuestAddr c = car(i);
        t2_guest_fill(c, T2_CAR_SIZE, 0);
        t2_set(c, T2CAR_INDEX, i);
        t2_set(c, T2CAR_FLAGS, T2CAR_FLAG_SET_UP);
        t2_set(c, T2CAR_CONTROLS_WORD, controlled ? t2_controls_addr(i == 0 ? 0 : 1) : 0);
        t2_set(c, T2CAR_TOP_SPEED, kTop);
        t2_set(c, T2CAR_MAX_ENGINE, kMax);
        t2_set(c, T2CAR_AUTO_GEARBOX, 1);
        t2_set(c, T2CAR_TOP_GEAR, 4);
        t2_set(c, T2CAR_STEER_LOCK, kLock);
        t2_set(c, T2CAR_POWER, 1.0);
        for (int k = 0; k < 4; k++) t2_set(c, T2CAR_DRIVE_SHARE, k, 0.5);
        t2_set(c, T2CAR_FRONT_BRAKE_SHARE, 0.5);
        t2_set(c, T2CAR_SUSPENSION, 2.0);
        t2_set(c, T2CAR_TRACK_WIDTH, 1200);
        t2_set(c, T2CAR_WHEELBASE, 2400);
        t2_set(c, T2CAR_PLACE, 1);
        t2_set(c, T2CAR_DRAW_STATE_WORD, state(i));
        t2_set(state(i), T2STATE_CONTACT, 1.0);
        t2_set(t2_car_prev_state(c), T2STATE_CONTACT, 1.0);
        t2_set(c, T2CAR_GRIP, 1.0);
        t2_set_bits(c, T2CAR_BEST_LAP, T2_EMPTY_TIME_BITS);
        for (int k = 0; k < 5; k++) {
            t2_set_bits(c, T2CAR_SPLITS, k, T2_EMPTY_TIME_BITS);
            t2_set_bits(c, T2CAR_BEST_SPLITS, k, t2_rd_u32(t2_race_addr(T2RACE_SPLITS.off) + 4 * k));
        }
    }
    void race(int cars, uint32_t mode) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, cars);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, mode);
    }
    static void at(int i, double x, double z, int32_t height = 0) {
        t2_set(state(i), T2STATE_X, (int32_t)std::lround(x));
        t2_set(state(i), T2STATE_HEIGHT, height);
        t2_set(state(i), T2STATE_Z, (int32_t)std::lround(z));
    }
    void on_path(int i, double T) {
        auto p = on_circle(T);
        at(i, p[0], p[1]);
    }
    static void started(bool on) { t2_wr_u32(T2_RACE_STATE_ADDR, on ? T2_RACE_STATE_STARTED : 0u); }

    static float f(GuestAddr a) { return (float)t2_rd_f32(a); }
    static int32_t i32(GuestAddr a) { return t2_rd_i32(a); }
    static std::string text(GuestAddr a) {
        char buf[32];
        t2_guest_string(a, buf, sizeof buf);
        return buf;
    }
    void progress(int i) {
        T2FpuScope fpu;
        t2r_race_progress(car(i));
    }
    void driver(int i) {
        T2FpuScope fpu;
        t2r_car_driver(car(i));
    }
    void engine(int i) {
        T2FpuScope fpu;
        t2r_car_engine(car(i));
    }
};
