// The sequel's car routines on a fresh image: the start-up constants and
// rate rows, a race step of 0.02 s, a hand-built scene for the ground and
// wall questions, and helpers that put cars, wheels and corners in place.
#pragma once

#include <array>
#include <cmath>
#include <string>

#include "hooks_fixture.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/sound.h"

struct T2CarTest : T2HostTest {
    void SetUp() override {
        T2HostTest::SetUp();
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", (tmp / "game").c_str());
        t2_guest_patch_init();
        t2_rate_tables_init();
        t2_wr_u32(T2_RATE_ROW_WORD, T2_RATE_ROW_50);
        step(0.02);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE);
    }
    // Step time and fixed step.
    void step(double dt) {
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, dt);
        t2_wr_f32(T2_STEP_RAW_ADDR, dt);
    }
    // Entry `l` of the 50-frames rate row: 0.5 + 0.005 l, as a float.
    static double rate(int l) { return (double)(float)(0.5 + 0.005 * l); }

    // A square of track ground x0..x1 by z0..z1 (height 0) of surface
    // kind `kind`, wound as the sequel's face test reads it.
    void ground(float x0, float z0, float x1, float z1, int kind = 0) {
        TestMesh &m = mesh();
        m.ground_face({{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}}, {0, -1, 0});
        float r = std::fabs(x1 - x0) + std::fabs(z1 - z0);
        piece(m.build(r), 0, 0, 0, 0, kind);
    }
    // A wall filed under its reference point's cell.
    void wall(float direction, float x, float z) {
        sc->walls[sc->wall_count++] =
            WallSegment{direction, x, z, x, z - 1000, x, z + 1000, scene_cell_of(z) * 256 + scene_cell_of(x)};
        scene_changed();
    }
    void road(float heading, float x, float z) {
        sc->road[sc->road_count++] = RoadPoint{heading, x, z, scene_cell_of(z) * 256 + scene_cell_of(x)};
        scene_changed();
    }

    static GuestAddr car(int i) { return t2_car_addr(i); }
    static GuestAddr state(int i) { return t2_car_state(car(i)); }
    static GuestAddr wheel(int i, int k) { return t2_car_wheel(car(i), k); }
    static GuestAddr corner(int i, int k) { return t2_state_corner(state(i), k); }
    static void put3(GuestAddr a, double x, double y, double z) {
        t2_wr_f32(a, x);
        t2_wr_f32(a + 4, y);
        t2_wr_f32(a + 8, z);
    }
    static std::array<float, 3> get3(GuestAddr a) {
        return {(float)t2_rd_f32(a), (float)t2_rd_f32(a + 4), (float)t2_rd_f32(a + 8)};
    }
    // Marks a sample loaded (an effect the mixer does not have: nothing
    // plays, the start is still logged with GV_SNDLOG).
    static void sample_loaded(int n) { t2_snd_sample(n)->effect = 0; }
};
