// The whole race loading of each game on track 1 of its generated folder,
// as a race run loads it (race_load: the paths, the backdrop, palette and
// materials, the scene, and the cars: the first game's models and race
// set-up, the sequel's host set-up with its set-up in the memory image),
// the two side by side; both without the sound device (GV_NOSOUND: the
// sounds are read, the device is not opened), which is the audio driver's
// time and not the loading's.  Beside them, the part of the sequel's that
// runs in the memory image alone: one t2r_guest_setup of a four-car race
// (the image reset, the tables and track files read, every car set up and
// settled on the track's scene, which is loaded once beforehand here).
// A program of its own: each loading starts a run afresh (the per-run state
// reset), which would pull the ground from under the other sequel benches'
// loaded races.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/driver.h"
#include "game/race_load.h"
#include "mkgame.h"
#include "platform/app.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/pak.h"
#include "platform/settings.h"
#include "platform/env.h"
#include "sequel/race/host.h"
#include "sequel/race/t2r.h"
#include "setup_bench.h"
#include "sequel/runtime/guest.h"
#include "world/ground.h"
#include "world/scene.h"

namespace {

std::string g_dir;

void remove_folder() {
    std::error_code ec;
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

}  // namespace

bool bench_make_folders() {
    if (!g_dir.empty()) return true;
    char templ[] = "/tmp/gvsetupbench.XXXXXX";
    if (!mkdtemp(templ)) return false;
    g_dir = templ;
    std::atexit(remove_folder);
    std::string error;
    for (int game : {1, 2}) {
        if (!mk_write_game(mk_build_game(game, true), g_dir + "/g" + std::to_string(game), true, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    }
    return mk_make_dirs(g_dir + "/home");
}

void bench_begin_run(int game) {
    AppRecord *rec = app_make_record_for_test();
    std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s/g%d", g_dir.c_str(), game);
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s/home", g_dir.c_str());
    rec->game = game;
    pak_cache_clear();
    mem_reset_globals();
    app_set_data_folders();
    g_geom = ScreenGeometry{};
}

BenchQuiet::BenchQuiet() : out(dup(1)), err(dup(2)) {
    std::fflush(stdout);
    std::fflush(stderr);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
}

BenchQuiet::~BenchQuiet() {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
}

bool bench_load_sequel_scene() {
    Scene *scene = (Scene *)mem_calloc(1, sizeof(Scene));
    int pieces = 0;
    if (scene) {
        BenchQuiet q;
        pieces = scene_load(scene, "build/dec/MAP1L01", 1);
    }
    if (pieces <= 0) return false;
    scene_current = scene;
    trk_build_ground_grid();
    return true;
}

bool bench_race_load(int game) {
    bench_begin_run(game);
    g_drv.track_folder = "build/dec/MAP1";
    g_drv.track = 1;
    BenchQuiet q;
    return race_load() == RACE_LOAD_GO_ON && (game == 1 || g_t2_host.car_count > 0);
}

bool bench_first_game_race_load() { return bench_race_load(1); }

namespace {

// range 0: the game.
void BM_race_load(benchmark::State &state) {
    if (!bench_make_folders()) {
        state.SkipWithError("the generated folders could not be written");
        return;
    }
    const int game = (int)state.range(0);
    env_set("GV_NOSOUND", "1");
    for (auto _ : state) {
        if (!bench_race_load(game)) {
            state.SkipWithError("the race did not load");
            break;
        }
    }
    env_unset("GV_NOSOUND");
    scene_current = nullptr;
}
BENCHMARK(BM_race_load)->ArgName("game")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_t2r_guest_setup(benchmark::State &state) {
    if (!bench_make_folders()) {
        state.SkipWithError("the generated folders could not be written");
        return;
    }
    bench_begin_run(2);
    if (!bench_load_sequel_scene()) {
        state.SkipWithError("the sequel's track scene did not load");
        return;
    }
    static const int teams[4] = {0, 1, 2, 3}, cars[4] = {1, 2, 3, 0};
    for (auto _ : state) {
        int ok;
        {
            BenchQuiet q;
            ok = t2r_guest_setup(1, 0, 4, teams, cars);
        }
        if (!ok) {
            state.SkipWithError("the sequel's race was not set up");
            return;
        }
    }
    scene_current = nullptr;
}
BENCHMARK(BM_t2r_guest_setup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
