// The race simulation's costs: one step of the player's car on the demo
// track (the car, its walls, its wheels on the ground, its render object and
// effects), and the loading's wall-point placement on a big track, with the
// plain nearest-point search as its peer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "mkgame.h"
#include "platform/app.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/pak.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/driver.h"
#include "race/effects.h"
#include "race/race_load.h"
#include "race/rules.h"
#include "world/scene.h"
#include "world/walls.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The demo folder loaded once per process as a race run loads it.
bool load_demo_race() {
    static int loaded = -1;
    if (loaded >= 0) return loaded == 1;
    char templ[] = "/tmp/gvracebench.XXXXXX";
    std::string dir = mkdtemp(templ);
    std::string error;
    MkGame g = mk_build_game(1, false);
    if (!mk_write_game(g, dir, true, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        loaded = 0;
        return false;
    }
    AppRecord *rec = app_make_record_for_test();
    std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", dir.c_str());
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", dir.c_str());
    rec->game = 1;
    pak_cache_clear();
    app_set_data_folders();
    run_reset_all();
    g_drv.track_folder = "build/dec/MAP1";
    g_drv.track = 1;
    // The loading's lines go nowhere; the benchmark's own table follows.
    std::fflush(stdout);
    std::fflush(stderr);
    int saved_out = dup(1), saved_err = dup(2), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    loaded = race_load() == RACE_LOAD_GO_ON && g_car_place.body ? 1 : 0;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(null);
    close(saved_out);
    close(saved_err);
    return loaded == 1;
}

// A simple driver along the lap path: steer toward the point six samples on.
CarControls drive(const LapPath *path) {
    const PlayerCar &c = g_cars.car;
    int i = cam_path_nearest(path, c.x, c.y);
    const float *t = path->point[(i + 6) % path->count];
    float want = atan2f(t[0] - c.x, -(t[1] - c.y));
    float err = cam_wrap_pi(want - c.heading);
    CarControls in;
    in.throttle = 0.8f;
    in.steer = err * 4.0f > 1.0f ? 1.0f : err * 4.0f < -1.0f ? -1.0f : err * 4.0f;
    return in;
}

void BM_player_car_step(benchmark::State &state) {
    if (!load_demo_race()) {
        state.SkipWithError("the demo race did not load");
        return;
    }
    const LapPath *path = g_race_load.path;
    g_race_state.started = 1;
    g_cars.car.gear = 1;  // the race start's, which this step does not run
    int64_t contacts = 0;
    for (auto _ : state) {
        CarControls in = drive(path);
        car_step(&g_cars.car, &in);
        car_wall_contacts();
        car_ground_sample();
        car_to_drawable();
        race_smoke_puffs(0);
        race_rumble_levels();
        car_body_wobble(g_car_place.mesh);
        // The frame loop's tumble is not part of this step: end it at once.
        g_car_place.tumble.active = 0;
        if (g_cam.mode == 4) g_cam.mode = 2;
    }
    contacts = g_car_place.contacts;
    state.counters["contacts"] = (double)contacts;
    state.counters["km/h"] = car_speed_kmh(&g_cars.car);
}
BENCHMARK(BM_player_car_step)->Unit(benchmark::kMicrosecond);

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
