// The sequel's race step: one t2r_race_frame of a four-car race on track 1
// of the generated sequel folder, every car driven by the computer (the
// player's by the autopilot), as the race's host ticks it (controls, fixed
// step, step).  Its peer, in the same run: the first game's whole race
// step, one 0.02 s step of the frame loop's 18 stages on the generated
// first-game folder, driven by the drive demo's autopilot.  Here beside the
// set-up bench because each race is set up in a run of its own.
#include <benchmark/benchmark.h>

#include "game/loop_step.h"
#include "game/race_load.h"
#include "game/test_runs.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "race/car_ground.h"
#include "race/rules.h"
#include "race/run_state.h"
#include "sequel/race/setup.h"
#include "sequel/race/t2r.h"
#include "sequel/runtime/guest_map.h"
#include "setup_bench.h"
#include "world/ground.h"
#include "world/scene.h"
#include "world/walls.h"

namespace {

constexpr float kRate = 17.7f;
constexpr int kLaps = 100;  // a race that lasts through the timed steps

bool sequel_race_ready() {
    static const int teams[4] = {0, 1, 2, 3}, cars[4] = {1, 2, 3, 0};
    t2r_setup_inputs().laps = kLaps;
    int ok;
    {
        BenchQuiet q;
        ok = t2r_guest_setup(1, 0, 4, teams, cars);
    }
    if (!ok) return false;
    t2r_set_started();
    t2r_set_autopilot(1);
    return true;
}

void BM_t2r_race_frame_4_cars(benchmark::State &state) {
    if (!bench_make_folders()) {
        state.SkipWithError("the generated folders could not be written");
        return;
    }
    bench_begin_run(2);
    if (!bench_load_sequel_scene() || !sequel_race_ready()) {
        state.SkipWithError("the sequel's race was not set up");
        return;
    }
    int64_t steps = 0, touches = 0;
    for (auto _ : state) {
        t2r_set_controls(0, 0, 0, 0, 0, 0);
        t2r_set_fixed_step(1.0f / kRate);
        t2r_race_frame(1.1f / kRate);
        touches += t2_rd_i32(T2_TOUCH_COUNT_ADDR);
        steps++;
    }
    state.counters["km/h car 0"] = t2_get(t2_car_state(t2_car_addr(0)), T2STATE_SPEED);
    state.counters["laps car 0"] = t2_get(t2_car_addr(0), T2CAR_LAP_COUNT);
    state.counters["contacts/step"] = steps ? (double)touches / (double)steps : 0.0;
    scene_current = nullptr;
}
BENCHMARK(BM_t2r_race_frame_4_cars)->Unit(benchmark::kMicrosecond);
// The same over a fixed 3,000 frames from the start (3 minutes of race), so
// that two builds run the same steps: for counting instructions
// (valgrind --tool=callgrind) rather than for the time.
BENCHMARK(BM_t2r_race_frame_4_cars)->Name("BM_t2r_race_frame_4_cars/fixed")->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_first_game_race_step(benchmark::State &state) {
    if (!bench_make_folders()) {
        state.SkipWithError("the generated folders could not be written");
        return;
    }
    const bool loaded = bench_first_game_race_load();
    const LapPath *path = g_race_load.path;
    if (!loaded || !path || path->count < 2) {
        state.SkipWithError("the first game's race did not load");
        return;
    }
    env_set("GV_DRIVE_DEMO", "1");
    env_set("GV_NOREPLAY", "1");
    drv_tests_begin();
    race_start(path);
    g_race_loop = RaceLoopRun{};
    g_race_loop.race_clock = LOOP_COUNTDOWN;  // past the countdown: the car drives off
    g_race_loop.lap_sample = g_car_place.lap_sample;
    {
        BenchQuiet q;  // the lap lines
        for (auto _ : state) {
            drv_autopilot(path, &g_race_loop.controls);
            g_race_loop.step_flags = 0;
            loop_step(path);
        }
    }
    env_unset("GV_DRIVE_DEMO");
    env_unset("GV_NOREPLAY");
}
BENCHMARK(BM_first_game_race_step)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_first_game_race_step)->Name("BM_first_game_race_step/fixed")->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
