// One step of the race rules and the props on the demo track (track 1 of
// the generated folder, loaded in-process as a race run loads it), with the
// player's car driven round the lap path; against the step's 20 ms budget.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_race.h"
#include "game/driver.h"
#include "game/race_load.h"
#include "platform/app.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/props.h"
#include "race/rules.h"
#include "world/walls.h"

namespace {

// `side`: the car drives that far beside the lap path (to the right).
void run_steps(benchmark::State &state, float side) {
    const LapPath &path = *g_race_load.path;
    static Drawable body{};
    if (!g_car_place.body) g_car_place.body = &body;  // a car that hits props
    race_start(&path);
    g_race_state.started = 1;
    PlayerCar &car = g_cars.car;
    car.speed = 12000.0f;
    int sample = 0;
    int64_t knocked = 0;
    for (auto _ : state) {
        // Along the lap path, a sample a step (about 16 units apart).
        int next = (sample + 1) % path.count;
        car.x = path.point[next][0];
        car.y = path.point[next][1];
        car.height = path.point[next][2];
        car.heading = std::atan2(car.x - path.point[sample][0], -(car.y - path.point[sample][1]));
        car.x += std::cos(car.heading) * side;
        car.y += std::sin(car.heading) * side;
        sample = next;
        if (sample == 0) {
            knocked += g_props.knocked;
            race_start(&path);  // a new race each lap round, the props back in place
            g_race_state.started = 1;
        }
        prop_tick();
        race_rules_tick();
        benchmark::DoNotOptimize(g_race_state.progress);
    }
    state.counters["props"] = g_props.count;
    state.counters["knocked"] = (double)(knocked + g_props.knocked);
}

void BM_rules_and_props_step(benchmark::State &state) {
    if (!bench_race_load(320)) {
        state.SkipWithError("the demo track did not load");
        return;
    }
    g_drv.race_mode = RACE_MODE_RACE;
    run_steps(state, 0.0f);
}
BENCHMARK(BM_rules_and_props_step)->Unit(benchmark::kMicrosecond);

// The cones mode: six cones on the road, knocked flying every lap.
void BM_rules_and_props_step_cones(benchmark::State &state) {
    if (!bench_race_load(320)) {
        state.SkipWithError("the demo track did not load");
        return;
    }
    static bool cones = false;
    g_drv.race_mode = RACE_MODE_CONES;
    if (!cones) {
        prop_load(g_race_load.path, "build/dec/MAP1", g_race_load.view_folder, 1);
        cones = true;
    }
    run_steps(state, 550.0f);  // through the cones on one side of the road
}
BENCHMARK(BM_rules_and_props_step_cones)->Unit(benchmark::kMicrosecond);

}  // namespace

// The race bench's other files may bring their own main; this one serves
// when they do not.
__attribute__((weak)) int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
