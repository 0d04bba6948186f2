// A whole sequel race in-process: the generator's sequel folder written to a
// temporary folder, its track's scene loaded for the ground questions, the
// race set up in the memory image as the physics test sets it up, and ticks
// run as the race's host runs them (controls, fixed step, race step).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mk_sequel.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "sequel/race/race_frame.h"
#include "sequel/race/setup.h"
#include "sequel/race/t2r.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/runtime_reset.h"
#include "sequel_fixture.h"
#include "world/ground.h"
#include "world/scene.h"

inline const MkGame &t2_generated_game() {
    static const MkGame g = mk_build_game(2, false);
    return g;
}

struct T2RaceRunTest : SequelFolderTest {
    static constexpr float kRate = 17.7f;
    std::vector<std::string> switches;
    Scene *scene = nullptr;
    int teams[4] = {0, 1, 2, 3}, numbers[4] = {1, 2, 3, 0};

    void SetUp() override {
        run_reset_all();
        SequelFolderTest::SetUp();
        std::string err;
        ASSERT_TRUE(mk_write_game(t2_generated_game(), tmp / "g2", false, &err)) << err;
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", (tmp / "g2").c_str());
        app_set_data_folders();
        sw("GV_NOSOUND", "1");
        t2r_race_frame_reset_run();
    }
    void TearDown() override {
        for (const std::string &s : switches) env_unset(s.c_str());
        t2r_race_frame_reset_run();
        scene_current = nullptr;
        for (int slot : {SLOT_T2_FREE_LAPS, SLOT_T2_RECORDS, SLOT_T2_REPLAY}) {
            mem_free(app_slot_get(slot));
            app_slot_set(slot, nullptr);
        }
        SequelFolderTest::TearDown();
    }
    // A new run in the same process: every module's run state, the runtime
    // and the image fresh, the scene loaded again.
    void fresh_run() {
        run_reset_all();
        t2_runtime_reset_all();
        t2_guest_reset();
        scene = nullptr;
        scene_current = nullptr;
    }
    void sw(const char *name, const std::string &value) {
        env_set(name, value.c_str());
        switches.push_back(name);
    }
    // The track's scene and a race of `cars` cars on it; false when the
    // set-up refused.
    bool race(int cars) {
        if (!scene) {
            scene = (Scene *)mem_calloc(1, sizeof(Scene));
            if (scene_load(scene, "build/dec/MAP1L01", 1) <= 0) return false;
            scene_current = scene;
            trk_build_ground_grid();
        }
        return t2r_guest_setup(1, 0, cars, teams, numbers) == 1;
    }
    // One host tick: the controls, the fixed step and the step.
    static void tick(int accelerate = 0, int brake = 0, int left = 0, int right = 0) {
        t2r_set_controls(accelerate, brake, left, right, 0, 0);
        t2r_set_fixed_step(1.0f / kRate);
        t2r_race_frame(1.1f / kRate);
    }
    static double f32(GuestAddr a) { return t2_rd_f32(a); }
    static GuestAddr car(int i) { return t2_car_addr(i); }
    static GuestAddr state(int i) { return t2_car_state(car(i)); }
};

// FNV-1a over guest bytes, 64 bits.
inline uint64_t t2_fnv1a(uint64_t h, GuestAddr from, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) {
        h ^= t2_rd_u8(from + i);
        h *= 0x100000001B3ull;
    }
    return h;
}
constexpr uint64_t T2_FNV_START = 0xCBF29CE484222325ull;
