// The ground queries on a scene of 4096 pieces, and loading a track of 2048
// objects from a packed folder (every member unpacked into memory).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mk_world.h"
#include "platform/app.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/pak.h"
#include "world/ground.h"
#include "world/scene.h"

namespace {

using V3 = std::array<int16_t, 3>;

// A road tile of 2 x 2 quads whose corners vary with `seed`, so that every
// object of a big container is its own.
Bytes tile(int seed) {
    MkBlock b;
    b.name = "BENCH";
    // The farthest corner, at (2000, 2000), is about 2828 from the centre, so 2900 encloses the
    // tile.
    b.radius = 2900;
    for (int qx = 0; qx < 2; qx++)
        for (int qz = 0; qz < 2; qz++) {
            int16_t x0 = (int16_t)(qx ? 0 : -2000), x1 = (int16_t)(qx ? 2000 : 0);
            int16_t z0 = (int16_t)(qz ? 0 : -2000), z1 = (int16_t)(qz ? 2000 : 0);
            int16_t y = (int16_t)(seed % 7);
            MkFace f;
            // The indices are taken before the pushes below: the first quad refers to vertices 0
            // to 3, the second to 4 to 7, and quads share no vertex.
            for (int k = 0; k < 4; k++) f.refs[k] = (int16_t)(b.vertices.size() + (size_t)k);
            b.vertices.push_back(V3{x0, y, z0});
            b.vertices.push_back(V3{x1, y, z0});
            b.vertices.push_back(V3{x1, y, z1});
            b.vertices.push_back(V3{x0, y, z1});
            f.normal[1] = -16384;
            b.ground.push_back((int)b.faces.size());
            b.faces.push_back(f);
        }
    Mk3dx o;
    o.blocks = {b};
    return mk_3dx_bytes(o);
}

// 64 x 64 tiles of 4000 around the origin, headings turning by quarters.
MkMap grid_map(int objects) {
    MkMap map;
    for (int j = 0; j < 64; j++)
        for (int i = 0; i < 64; i++) {
            MkPiece p;
            // With 64 objects each row runs through meshes 0 to 63 again; with 2048 each mesh
            // serves two pieces, 32 rows apart.
            p.mesh = (i + 64 * j) % objects;
            // Centres run from -126000 to 126000 and a tile reaches 2000 each way, so the grid
            // spans -128000 to 128000 without gaps.
            p.x = -126000 + 4000 * i;
            p.y = -126000 + 4000 * j;
            p.heading = 512 * ((i + j) % 4);
            map.pieces.push_back(p);
        }
    return map;
}

struct Folder {
    std::string dir;
    Scene *scene = nullptr;
};

// A packed game folder whose track 1 is the grid, loaded once per process.
Folder &folder(int objects) {
    static Folder f[2];
    // Only 2048 has a slot of its own; other counts share slot 0 and get back whatever filled it
    // first.
    Folder &slot = f[objects == 2048 ? 1 : 0];
    // A filled slot returns without touching the app record, so the data folder stays that of the
    // slot filled last.
    if (!slot.dir.empty()) return slot;
    char templ[] = "/tmp/gvbench.XXXXXX";
    slot.dir = mkdtemp(templ);
    MkGame g = mk_build_game(1, false);
    std::vector<Bytes> objs;
    for (int i = 0; i < objects; i++) objs.push_back(tile(i));
    g.put("MAP1L", "MAP1.UNR", mk_unr_bytes(objs));
    g.put("MAP1L", "MAP1.MMP", mk_mmp_bytes(mk_bin_cells(grid_map(objects))));
    std::string error;
    if (!mk_write_game(g, slot.dir, true, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    AppRecord *rec = app_make_record_for_test();
    std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", slot.dir.c_str());
    rec->game = 1;
    pak_cache_clear();  // the containers of the other folder have the same names
    app_set_data_folders();
    slot.scene = (Scene *)std::calloc(1, sizeof(Scene));
    // Nothing here reopens stderr, so it stays silent after the first load.
    std::FILE *quiet = std::freopen("/dev/null", "w", stderr);
    (void)quiet;
    scene_load(slot.scene, "build/dec/MAP1L", 1);
    return slot;
}

void BM_trk_ground_at(benchmark::State &state) {
    Folder &f = folder(64);
    scene_current = f.scene;
    uint32_t s = 1;
    float h = 0;
    int64_t found = 0;
    for (auto _ : state) {
        s = s * 1103515245u + 12345u;
        // The first step gives s = 1103527590, whose bits 8 to 23 are 50814, so x is about 71175.
        // The largest value lands near 128586, just past the grid's edge at 128000, so a few
        // points lie off the tiles.
        float x = -127000.0f + (float)(s >> 8 & 0xFFFF) * 3.9f;
        float y = -127000.0f + (float)(s >> 16 & 0xFFFF) * 3.9f;
        found += trk_ground_at(x, y, 1, &h);
        benchmark::DoNotOptimize(h);
    }
    state.counters["found"] = benchmark::Counter((double)found / (double)state.iterations());
}
BENCHMARK(BM_trk_ground_at);

void BM_trk_ground_pose(benchmark::State &state) {
    Folder &f = folder(64);
    scene_current = f.scene;
    uint32_t s = 7;
    float h = 0, pitch = 0, roll = 0;
    for (auto _ : state) {
        s = s * 1103515245u + 12345u;
        // The largest value is about 115926, so the points stay well inside the grid.
        float x = -120000.0f + (float)(s >> 8 & 0xFFFF) * 3.6f;
        float y = -120000.0f + (float)(s >> 16 & 0xFFFF) * 3.6f;
        benchmark::DoNotOptimize(trk_ground_pose(800, 1000, x, y, 0, (float)(s & 1023) * 0.006f, &h, &pitch, &roll));
    }
}
BENCHMARK(BM_trk_ground_pose);

void BM_scene_load_2048_objects(benchmark::State &state) {
    Folder &f = folder(2048);
    // Allocated apart from the run's blocks, so the struct outlives each reset and piece_count can
    // still be read after the loop.
    Scene *sc = (Scene *)std::calloc(1, sizeof(Scene));
    int objects = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene_load(sc, "build/dec/MAP1L", 1));
        // Read before the reset drops the pieces. Piece 4095 uses mesh 4095 % 2048 = 2047, which
        // gives 2048 if the loader keeps the map's order.
        objects = sc->pieces[sc->piece_count - 1].mesh ? sc->pieces[sc->piece_count - 1].mesh_number + 1 : 0;
        state.PauseTiming();
        mem_reset_globals();  // the run's blocks go, as between runs
        state.ResumeTiming();
    }
    state.counters["pieces"] = sc->piece_count;
    state.counters["objects"] = objects;
    std::free(sc);
    (void)f;
}
BENCHMARK(BM_scene_load_2048_objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
