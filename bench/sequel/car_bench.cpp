// The sequel's per-car routines of a race step, one car per call: the car's
// kinematics, its wheels on the ground (four ground questions on the demo
// track) and a camera's step in the chase view and on 80 trackside points.
// Their yardstick, in the same run, is the first game's whole car step on
// the same track (car, walls, wheels on the ground, render object, effects).
#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>

#include "bench_race.h"
#include "game/race_load.h"
#include "sequel/race/camera.h"
#include "sequel/race/car_kinematics.h"
#include "sequel/race/geometry.h"
#include "sequel/race/wheels_ground.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/runtime_reset.h"
#include "sequel_bench.h"
#include "world/scene.h"

namespace {

constexpr GuestAddr kCar = T2_CARS_ADDR;
constexpr GuestAddr kCamera = 0x140000;

// The demo race loaded (its scene wound for the sequel once), and car 0 of
// a fresh image on the track's first road point, moving along the road at
// about 100 km/h, with the main camera on it.
bool sequel_car_ready(int camera_mode) {
    static Scene *wound = nullptr;
    if (!bench_race_load(320)) return false;
    Scene *sc = g_race_load.scene;
    if (!sc || sc->road_count < 2) return false;
    if (wound != sc) {
        bench_wind_for_sequel(sc);
        wound = sc;
    }
    scene_current = sc;
    t2_runtime_reset_all();
    t2_guest_reset();
    t2_guest_patch_init();
    t2_rate_tables_init();
    t2_wr_u32(T2_RATE_ROW_WORD, t2_rate_row(17));
    const float step = 1.1f / 17.7f;
    t2_wr_f32(T2_STEP_SMOOTH_ADDR, step);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 1);

    const RoadPoint &r = sc->road[0];
    const GuestAddr cur = kCar + T2CAR_STATE.off, prev = kCar + T2CAR_PREV_STATE.off;
    t2_set(kCar, T2CAR_DRAW_STATE_WORD, cur);
    t2_set(kCar, T2CAR_TRACK_WIDTH, 1600);
    t2_set(kCar, T2CAR_WHEELBASE, 2800);
    t2_set(kCar, T2CAR_TOP_SPEED, 220.0);
    // About 100 km/h: 100 x 400000 / 3600 units a second.
    const double along = 100.0 * 400000 / 3600 * step;
    for (GuestAddr s : {prev, cur}) {
        const double back = s == prev ? along : 0.0;
        t2_set(s, T2STATE_X, f2i(r.x - back * std::sin(r.direction)));
        t2_set(s, T2STATE_Z, f2i(r.y + back * std::cos(r.direction)));
        t2_set(s, T2STATE_HEADING, r.direction);
        t2_set(s, T2STATE_SPEED, 100.0);
    }
    t2r_car_corners(kCar);
    t2_guest_copy(prev + T2STATE_CORNERS.off, cur + T2STATE_CORNERS.off, 48);
    t2r_wheels_ground(kCar);

    t2_wr_u32(T2_MAIN_CAMERA_WORD, kCamera);
    t2_set(kCamera, T2CAM_TARGET_WORD, kCar);
    t2_set(kCamera, T2CAM_POINT, -1);
    // Eighty points along the road, kind 2 (on a rail).
    for (int i = 0; i < T2_CAMERA_POINTS; i++) {
        const RoadPoint &q = sc->road[(int64_t)i * sc->road_count / T2_CAMERA_POINTS];
        const GuestAddr p = t2_camera_point(kCamera, i);
        t2_set(p, T2CAMPT_X, f2i(q.x + 1500));
        t2_set(p, T2CAMPT_HEIGHT, 800);
        t2_set(p, T2CAMPT_Z, f2i(q.y));
        t2_set(p, T2CAMPT_KIND, 2);
        t2_set(p, T2CAMPT_ZOOM, 0.5);
    }
    t2_set(kCamera, T2CAM_POINT_COUNT, T2_CAMERA_POINTS);
    t2r_cam_set_mode(kCamera, camera_mode);
    t2r_camera_update(kCamera);  // the first step: from then on the smoothing runs
    return true;
}

void BM_t2r_car_kinematics(benchmark::State &state) {
    if (!sequel_car_ready(T2CAM_MODE_CHASE)) {
        state.SkipWithError("the demo race did not load");
        return;
    }
    for (auto _ : state) t2r_car_kinematics(kCar);
    state.counters["km/h"] = t2_get(kCar + T2CAR_STATE.off, T2STATE_SPEED);
}
BENCHMARK(BM_t2r_car_kinematics);

void BM_t2r_wheels_ground(benchmark::State &state) {
    if (!sequel_car_ready(T2CAM_MODE_CHASE)) {
        state.SkipWithError("the demo race did not load");
        return;
    }
    for (auto _ : state) t2r_wheels_ground(kCar);
    int found = 0;
    for (int k = 0; k < T2_WHEELS; k++) found += t2_get(t2_car_wheel(kCar, k), T2WHEEL_GROUND_FOUND) != 0;
    state.counters["wheels found"] = found;
}
BENCHMARK(BM_t2r_wheels_ground);

// Argument: the camera mode (3 the chase view, 1 the trackside points).
void BM_t2r_camera_update(benchmark::State &state) {
    if (!sequel_car_ready((int)state.range(0))) {
        state.SkipWithError("the demo race did not load");
        return;
    }
    for (auto _ : state) t2r_camera_update(kCamera);
    state.counters["point"] = t2_get(kCamera, T2CAM_POINT);
}
BENCHMARK(BM_t2r_camera_update)->Arg(T2CAM_MODE_CHASE)->Arg(T2CAM_MODE_TRACKSIDE);

// The yardstick: the first game's car step.
void BM_first_game_car_step(benchmark::State &state) {
    if (!bench_race_load(320)) {
        state.SkipWithError("the demo race did not load");
        return;
    }
    scene_current = g_race_load.scene;
    bench_car_step_start();
    for (auto _ : state) bench_car_step();
}
BENCHMARK(BM_first_game_car_step);

}  // namespace
