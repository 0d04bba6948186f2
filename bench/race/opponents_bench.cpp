// One step of the opponents, the car-to-car collisions and the moving
// scenery on the demo track (three opponents, two moving objects), with the
// player's car standing on the start line in their way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mkgame.h"
#include "platform/app.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/collisions.h"
#include "race/driver.h"
#include "race/frame_loop.h"
#include "race/moving.h"
#include "race/opponents.h"
#include "race/race_load.h"
#include "race/rules.h"
#include "render/scene_render.h"

namespace {

// The generated folder, loaded as a race run would (once per process).
bool load_demo_track() {
    static int loaded = -1;
    if (loaded >= 0) return loaded == 1;
    char templ[] = "/tmp/gvbench.XXXXXX";
    std::string dir = mkdtemp(templ);
    std::string error;
    if (!mk_write_game(mk_build_game(1, false), dir + "/g", true, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return (loaded = 0);
    }
    AppRecord *rec = app_make_record_for_test();
    std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s/g", dir.c_str());
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", dir.c_str());
    rec->game = 1;
    run_reset_all();
    app_set_data_folders();
    g_drv.track_folder = "build/dec/MAP1";
    g_drv.track = 1;
    // The loading's lines go nowhere; the benchmark's own report follows.
    std::fflush(stdout);
    int kept = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    race_load();
    std::fflush(stdout);
    dup2(kept, 1);
    close(null);
    close(kept);
    loaded = g_opp.count > 0 && g_moving.count > 0 ? 1 : 0;
    return loaded == 1;
}

void BM_opponents_collisions_moving_step(benchmark::State &state) {
    if (!load_demo_track()) {
        state.SkipWithError("the demo track did not load its opponents and scenery");
        return;
    }
    static Drawable player{};
    player.mesh = g_race_load.car_loaded[0] ? &g_race_load.car_mesh[0] : nullptr;
    g_car_place.body = &player;
    g_cars.car.x = 0.0f;
    g_cars.car.y = -8000.0f;
    g_cars.car.heading = 1.5707964f;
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

}  // namespace
