// The race simulation's costs: one step of the player's car on the demo
// track (the car, its walls, its wheels on the ground, its render object and
// effects), one step of the opponents, collisions and moving scenery, the
// race's whole load, and the loading's wall-point placement on a big track,
// with the plain nearest-point search as its peer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_race.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "game/race_load.h"
#include "platform/app.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/pak.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/collisions.h"
#include "race/effects.h"
#include "race/moving.h"
#include "race/opponents.h"
#include "race/rules.h"
#include "world/scene.h"
#include "world/walls.h"

namespace {

constexpr float kPi = 3.14159265358979f;

void BM_player_car_step(benchmark::State &state) {
    if (!bench_race_load(320)) {
        state.SkipWithError("the demo race did not load");
        return;
    }
    bench_car_step_start();
    int64_t contacts = 0;
    for (auto _ : state) bench_car_step();
    contacts = g_car_place.contacts;
    state.counters["contacts"] = (double)contacts;
    state.counters["km/h"] = car_speed_kmh(&g_cars.car);
}
BENCHMARK(BM_player_car_step)->Unit(benchmark::kMicrosecond);

// One step of the opponents (three on the demo track), the car-to-car
// collisions and the moving scenery (two objects), with the player's car
// standing on the start line in the opponents' way.
void BM_opponents_collisions_moving_step(benchmark::State &state) {
    if (!bench_race_load(320) || g_opp.count == 0 || g_moving.count == 0) {
        state.SkipWithError("the demo race did not load its opponents and scenery");
        return;
    }
    g_cars.car.x = 0.0f;
    g_cars.car.y = -8000.0f;
    g_cars.car.heading = kPi / 2;
    g_cars.car.speed = 0.0f;
    g_race_loop.race_clock = 6.0f;
    g_race_state.timing = 1;
    for (auto _ : state) {
        opp_tick();
        race_car_collisions();
        trk_moving_tick();
        g_race_loop.race_clock += 0.02f;
    }
    state.counters["opponents"] = g_opp.count;
    state.counters["moving"] = g_moving.count;
}
BENCHMARK(BM_opponents_collisions_moving_step)->Unit(benchmark::kMicrosecond);

// The race's load on the generated packed folder as a race run loads it
// (every file a member of a container, unpacked and handed to its reader):
// game 1 or the sequel, the containers read from the disk again (cold: a
// game's first race) or kept from the load before (warm: every other race).
void BM_RaceLoad(benchmark::State &state) {
    const int game = (int)state.range(0);
    const bool warm = state.range(1) != 0;
    if (!bench_race_load(320, game, true)) {
        state.SkipWithError("the demo race did not load");
        return;
    }
    for (auto _ : state) {
        if (!bench_race_load(320, game, true, warm)) {
            state.SkipWithError("the demo race did not load");
            return;
        }
    }
}
BENCHMARK(BM_RaceLoad)
    ->ArgNames({"game", "warm"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// A wiggly loop of 8192 points and 2000 walls along it.
struct BigTrack {
    std::unique_ptr<LapPath> path = std::make_unique<LapPath>();
    Scene *scene = (Scene *)std::calloc(1, sizeof(Scene));
    BigTrack() {
        LapPath &p = *path;
        p.count = LAP_PATH_MAX;
        for (int i = 0; i < p.count; i++) {
            float a = 2.0f * kPi * (float)i / (float)p.count, r = 300000.0f * (1.0f + 0.3f * sinf(5.0f * a));
            p.point[i][0] = r * cosf(a);
            p.point[i][1] = 0.6f * r * sinf(a);
            p.point[i][2] = (float)(i % 97);
        }
        // The walls line the road: both sides, 2000 to 5000 from the centre line.
        uint32_t s = 99;
        scene->wall_count = 2000;
        for (int i = 0; i < scene->wall_count; i++) {
            WallSegment &w = scene->walls[i];
            int k = (int)((int64_t)i * p.count / scene->wall_count);
            const float *a = p.point[k], *b = p.point[(k + 1) % p.count];
            float dx = b[0] - a[0], dy = b[1] - a[1], len = sqrtf(dx * dx + dy * dy);
            s = s * 1103515245u + 12345u;
            float off = (2000.0f + (float)(s >> 8) / 16777216.0f * 3000.0f) * ((i & 1) ? 1.0f : -1.0f);
            w.ref_x = a[0] - dy / len * off;
            w.ref_y = a[1] + dx / len * off;
            w.start_x = w.ref_x - 500;
            w.end_x = w.ref_x + 500;
            w.start_y = w.end_y = w.ref_y;
        }
    }
    ~BigTrack() { std::free(scene); }
};

void BM_wall_points_2000_walls_8192_path(benchmark::State &state) {
    BigTrack t;
    std::vector<float> out((size_t)RACE_WALL_POINTS_MAX * 3);
    for (auto _ : state) benchmark::DoNotOptimize(race_wall_points(t.scene, t.path.get(), out.data(), RACE_WALL_POINTS_MAX));
}
BENCHMARK(BM_wall_points_2000_walls_8192_path)->Unit(benchmark::kMillisecond);

// The peer: the same heights through the plain search, wall by wall.
void BM_wall_heights_plain_search(benchmark::State &state) {
    BigTrack t;
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < t.scene->wall_count; i++)
            sum += t.path->point[cam_path_nearest(t.path.get(), t.scene->walls[i].ref_x, t.scene->walls[i].ref_y)][2];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_wall_heights_plain_search)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
