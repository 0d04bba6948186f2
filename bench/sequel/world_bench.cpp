// The sequel's ground question on the demo scene (the generator's track 1),
// against the first game's own ground query over the same points as its peer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mkgame.h"
#include "sequel_bench.h"
#include "platform/app.h"
#include "platform/gamedir.h"
#include "platform/pak.h"
#include "sequel/runtime/world_query.h"
#include "world/ground.h"
#include "world/scene.h"

namespace {

// The demo scene as written for the first game, or (`sequel_winding`) a
// second copy whose ground faces are wound the way the sequel's face test
// reads them (the first game's query takes either winding, the sequel's only
// one, so on the first game's faces every question misses).
Scene *demo_scene(bool sequel_winding = false) {
    static Scene *scenes[2] = {nullptr, nullptr};
    Scene *&scene = scenes[sequel_winding ? 1 : 0];
    if (scene) return scene;
    if (sequel_winding) {
        demo_scene(false);
        scene = (Scene *)std::calloc(1, sizeof(Scene));
        scene_load(scene, "build/dec/MAP1L", 1);
        bench_wind_for_sequel(scene);
        return scene;
    }
    char templ[] = "/tmp/gvbench.XXXXXX";
    std::string dir = mkdtemp(templ);
    std::string error;
    if (!mk_write_game(mk_build_game(1, false), dir, true, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    AppRecord *rec = app_make_record_for_test();
    std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", dir.c_str());
    rec->game = 1;
    pak_cache_clear();
    app_set_data_folders();
    scene = (Scene *)std::calloc(1, sizeof(Scene));
    scene_load(scene, "build/dec/MAP1L", 1);
    rec->game = 2;  // the sequel's grid: pieces by their cell words
    return scene;
}

// Points near the track: a road point and an offset of up to +-1000.
void point(const Scene *sc, uint32_t &s, int *x, int *z) {
    s = s * 1103515245u + 12345u;
    const RoadPoint &r = sc->road[(s >> 8) % (uint32_t)(sc->road_count > 0 ? sc->road_count : 1)];
    *x = (int)r.x + (int)(s >> 16 & 2047) - 1024;
    *z = (int)r.y + (int)(s >> 4 & 2047) - 1024;
}

void BM_t2_scene_ground_at(benchmark::State &state) {
    Scene *sc = demo_scene(state.range(0) != 0);
    scene_current = sc;
    uint32_t s = 1;
    int64_t found = 0;
    int h = 0, n[3], surface = 0;
    for (auto _ : state) {
        int x, z;
        point(sc, s, &x, &z);
        found += t2_scene_ground_at(0, x, z, &h, n, &surface);
        benchmark::DoNotOptimize(h);
    }
    state.counters["found"] = benchmark::Counter((double)found / (double)state.iterations());
}
// Argument 0: the demo's own faces (every question misses: the whole scan);
// 1: the same faces wound for the sequel (the answers found).
BENCHMARK(BM_t2_scene_ground_at)->Arg(0)->Arg(1);

void BM_trk_ground_at_peer(benchmark::State &state) {
    Scene *sc = demo_scene();
    scene_current = sc;
    uint32_t s = 1;
    int64_t found = 0;
    float h = 0;
    for (auto _ : state) {
        int x, z;
        point(sc, s, &x, &z);
        found += trk_ground_at((float)x, (float)z, 1, &h) != 0;
        benchmark::DoNotOptimize(h);
    }
    state.counters["found"] = benchmark::Counter((double)found / (double)state.iterations());
}
BENCHMARK(BM_trk_ground_at_peer);

void BM_t2_scene_nearest_road(benchmark::State &state) {
    Scene *sc = demo_scene();
    scene_current = sc;
    uint32_t s = 3;
    float out[7];
    for (auto _ : state) {
        int x, z;
        point(sc, s, &x, &z);
        benchmark::DoNotOptimize(t2_scene_nearest(0, x, z, out));
    }
}
BENCHMARK(BM_t2_scene_nearest_road);

}  // namespace
