// Frames of the 3D view, headless and in-process: the generated game's track
// 1, and generated fields of textured floor tiles with boxes of about
// 10,000 and 30,000 queued triangles; 320 x 200 and 640 x 400, fog off and
// on, one thread and the filler worker.  Each run draws 30 frames to warm
// up and then 300 along a path, and reports the median and 95th percentile
// of the frame time, the triangles queued and the pixels filled per frame,
// and the worker's shares of the filling and of the object walk.  The
// worker's picture is checked against the one-thread picture at the start
// of every run.  BM_WorkerSpeedUp draws the fields both ways pose by pose
// and gives the worker's speed-up from one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mk_track1.h"
#include "mk_world.h"
#include "mkgame.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "render/frame.h"
#include "render/object.h"
#include "render/render.h"
#include "render/scene_render.h"
#include "render/tables.h"
#include "render/worker.h"
#include "world/material.h"
#include "world/mesh.h"
#include "world/picture.h"
#include "world/scene.h"
#include "../bench_threads.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWarmUp = 30, kFrames = 300;

// The values are the "scene" argument of the benchmark rows; the benchmarks cast it straight back
// to this type, so they must stay in step with set_up.
enum SceneKind { DEMO_TRACK = 0, FIELD_10K = 1, FIELD_30K = 2 };

// What one run draws: a scene and the camera along its path.
struct World {
    Scene *scene = nullptr;
    RgbPicture sky{};
    std::vector<Mesh *> meshes;
    // Owns the generated texture pixels. mat_table keeps bare pointers into these buffers, so the
    // World has to outlive every frame drawn with its materials.
    std::vector<std::vector<uint8_t>> texels;
    CameraPose (*path)(double t) = nullptr;
};

CameraPose lap_path(double t) {
    // Around the track's centre line (the rectangle of mk_track1.h).
    const double X = MK_T1_CENTRE_X, Y = MK_T1_CENTRE_Y, length = 4 * (X + Y);
    double s = std::fmod(t, 1.0) * length;
    double x, y, dx, dy;
    if (s < 2 * X) { x = -X + s; y = -Y; dx = 1; dy = 0; }
    else if ((s -= 2 * X) < 2 * Y) { x = X; y = -Y + s; dx = 0; dy = 1; }
    else if ((s -= 2 * Y) < 2 * X) { x = X - s; y = Y; dx = -1; dy = 0; }
    else { s -= 2 * X; x = -X; y = Y - s; dx = 0; dy = -1; }
    return CameraPose{(float)x, (float)y, 300, (float)std::atan2(dy, dx), -0.05f, 0};
}

// A closed circle of radius 3000 round (-9000, 0), with the yaw swinging 0.4 radians to either
// side of +x. At t = 0.25 the camera is at about (-9000, 3000) with yaw 0.4, and t = 1 meets t = 0
// again.
CameraPose field_path(double t) {
    double a = t * 2 * kPi;
    return CameraPose{(float)(-9000 + 3000 * std::cos(a)), (float)(3000 * std::sin(a)), 1600, (float)(0.4 * std::sin(a)),
                      -0.2f, 0};
}

void write_bytes(const std::string &path, const Bytes &b) {
    std::ofstream(path, std::ios::binary).write((const char *)b.data(), (std::streamsize)b.size());
}

// The loaders take file paths, so the game is built in memory, its map files are written to a
// temporary directory and read back from there, and the directory is removed once everything is
// loaded.
bool load_demo_track(World &w) {
    MkGame g = mk_build_game(1, false);
    std::string dir = (std::filesystem::temp_directory_path() / "gravlin_bench_render").string();
    std::filesystem::create_directories(dir);
    for (const char *name : {"MAP1.UNR", "MAP1.MMP", "MAP1.MLB", "MAP1.COL", "MAP1.SMG", "MAP1.BCK"}) {
        const Bytes *b = g.get("MAP1L", name);
        if (!b) return false;
        write_bytes(dir + "/" + name, *b);
    }
    // The loaders' lines are not the benchmark's output.
    std::fflush(stderr);
    // The redirection is made on descriptor 2 itself, so it covers everything written to stderr by
    // any route. The flush before it keeps earlier text out of /dev/null.
    const int saved = dup(2), quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, 2);
    w.scene = (Scene *)mem_calloc(1, sizeof(Scene));
    // The loaders report success differently: scene_load by a positive result, the picture loader
    // further down by zero. The && chain skips the later loads once one has failed.
    bool ok = w.scene && scene_load(w.scene, dir.c_str(), 1) > 0 && mat_load_library((dir + "/MAP1.MLB").c_str(), 0);
    trk_load_palette((dir + "/MAP1.COL").c_str());
    ok = ok && pic_load_pcx_rgb(&w.sky, (dir + "/MAP1.BCK").c_str()) == 0;
    // Flushed while descriptor 2 still points at /dev/null; otherwise buffered loader lines would
    // come out after the real stderr is back.
    std::fflush(stderr);
    if (saved >= 0) dup2(saved, 2);
    if (saved >= 0) close(saved);
    if (quiet >= 0) close(quiet);
    std::vector<uint8_t> smg;
    std::ifstream in(dir + "/MAP1.SMG", std::ios::binary);
    smg.assign(std::istreambuf_iterator<char>(in), {});
    // The table is taken only at its exact size of 64 rows of 256 bytes, 16384 in all. With any
    // other size g_blend is left as it was, and the scene still loads.
    if (smg.size() == 64u * 256u) {
        std::memcpy(g_blend.rows, smg.data(), smg.size());
        g_blend.valid = 1;
    }
    g_rset.fog_index = MK_T1_FOG_INDEX;
    std::filesystem::remove_all(dir);
    w.path = lap_path;
    return ok;
}

// Turns a generated block into a mesh by writing it out as 3DX bytes and running the game's own
// decoder on them, so the shapes drawn here went through the same decoding as file data. Returns
// null when the allocation or the decoding fails, and build_field checks for that.
Mesh *decode(World &w, const MkBlock &b) {
    Mk3dx o;
    o.blocks.push_back(b);
    Bytes bytes = mk_3dx_bytes(o);
    Mesh *m = (Mesh *)mem_calloc(1, sizeof(Mesh));
    if (!m || mesh_decode_3dx(m, bytes.data(), (int64_t)bytes.size()) != 0) return nullptr;
    w.meshes.push_back(m);
    return m;
}

// A floor tile of n x n textured quads over 4000 x 4000, seen from above.
MkBlock floor_tile(int n, int material) {
    MkBlock b;
    // Must cover the tile's farthest corner, which is 2000 * sqrt(2), about 2828, from the centre.
    b.radius = 2900;
    b.name = "tile";
    const int step = 4000 / n;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            MkFace f;
            f.material = (int16_t)(material * 16);
            int16_t x0 = (int16_t)(-2000 + i * step), z0 = (int16_t)(-2000 + j * step);
            int16_t x1 = (int16_t)(x0 + step), z1 = (int16_t)(z0 + step);
            const std::array<int16_t, 3> c[4] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
            for (int k = 0; k < 4; k++) {
                // Quads share no vertices: each adds four of its own, because uv runs parallel to
                // vertices and neighbours need different texture corners at the same point. A 9 x
                // 9 tile therefore has 324 vertices. The index is taken before the push, so it
                // names the vertex about to be added.
                f.refs[k] = (int16_t)b.vertices.size();
                b.vertices.push_back(c[k]);
                // Corners 0 to 3 get (0, 0), (255, 0), (255, 255) and (0, 255), so each quad shows
                // the whole texture once.
                b.uv.push_back({(int16_t)(k == 1 || k == 2 ? 255 : 0), (int16_t)(k >= 2 ? 255 : 0)});
            }
            f.normal[1] = -16384;
            b.faces.push_back(f);
        }
    return b;
}

// A box of four walls and a roof.
MkBlock box(int size, int height, int material) {
    MkBlock b;
    b.radius = size * 2;
    b.name = "box";
    const int16_t s = (int16_t)size, h = (int16_t)height;
    // Corners 0 to 3 go round the base at height 0, and 4 to 7 repeat them in the same order at
    // height h, so corner k + 4 stands above corner k.
    const std::array<int16_t, 3> p[8] = {{(int16_t)-s, 0, (int16_t)-s}, {s, 0, (int16_t)-s}, {s, 0, s}, {(int16_t)-s, 0, s},
                                         {(int16_t)-s, h, (int16_t)-s}, {s, h, (int16_t)-s}, {s, h, s}, {(int16_t)-s, h, s}};
    const int quads[5][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};
    // The outward direction of each quad, in the order of the quads table: the walls at -z, +x, +z
    // and -x, then the roof. The two tables have to be changed together.
    const float seen[5][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}};
    for (int q = 0; q < 5; q++) {
        MkFace f;
        f.material = (int16_t)(material * 16);
        for (int k = 0; k < 4; k++) {
            f.refs[k] = (int16_t)b.vertices.size();
            b.vertices.push_back(p[quads[q][k]]);
            b.uv.push_back({(int16_t)(k == 1 || k == 2 ? 255 : 0), (int16_t)(k >= 2 ? 255 : 0)});
        }
        // The normal is worked out from the quad's first three corners together with its outward
        // direction. The corners are read back through refs, so this has to follow the loop that
        // adds them.
        auto n = mk_face_normal(b.vertices[(size_t)f.refs[0]], b.vertices[(size_t)f.refs[1]], b.vertices[(size_t)f.refs[2]],
                                {seen[q][0], seen[q][1], seen[q][2]});
        for (int k = 0; k < 3; k++) f.normal[k] = n[(size_t)k];
        b.faces.push_back(f);
    }
    return b;
}

// Fills a material slot with a generated 256 x 256 texture of palette indices; the seed shifts the
// pattern so that materials differ.
void add_texture_material(World &w, int slot, int routine, int seed) {
    std::vector<uint8_t> px(65536);
    for (int v = 0; v < 256; v++)
        for (int u = 0; u < 256; u++) {
            // A checkerboard of 16-texel squares with a fine ripple on top, giving indices 16 to
            // 31. For u = 20, v = 0 and seed 0 it is 16 + 8 + (140 & 7) = 28.
            int c = 16 + ((u / 16 + v / 16 + seed) & 1) * 8 + ((u * 7 + v * 13 + seed) & 7);
            // Every other 32-texel square of a cut-out becomes index 0, a value the pattern above
            // cannot produce.
            if (routine == MAT_CUTOUT && ((u / 32 + v / 32) & 1)) c = 0;
            px[(size_t)v * 256 + u] = (uint8_t)c;
        }
    // Moved into the World before the pointer is taken below. Later additions may regrow the outer
    // vector, but that moves the inner vectors and leaves their pixel buffers where they are.
    w.texels.push_back(std::move(px));
    Material &m = mat_table[slot];
    m = Material{};
    m.routine = routine;
    m.width = m.height = 256;
    m.frame_count = 1;
    m.texels = m.frame[0] = w.texels.back().data();
    m.data_size = m.frame_size[0] = 65536;
    if (mat_count <= slot) mat_count = slot + 1;
}

// Tiles of n x n quads on a grid, boxes among them, see-through panels.
bool build_field(World &w, int tile_quads, int grid, int boxes) {
    // Each channel wraps at 256. Entry 100 gets 500 & 255 = 244, 300 & 255 = 44 and 100, which is
    // 0xFFF42C64. The low byte is the index itself, so no two entries share a colour.
    for (int j = 0; j < 256; j++)
        trk_palette.colour[j] = 0xFF000000u | (uint32_t)((j * 5) & 255) << 16 | (uint32_t)((j * 3) & 255) << 8 | (uint32_t)j;
    add_texture_material(w, 0, MAT_SOLID, 0);
    add_texture_material(w, 1, MAT_SOLID, 3);
    add_texture_material(w, 2, MAT_CUTOUT, 1);
    add_texture_material(w, 3, MAT_SEE_THROUGH, 2);
    Mesh *tile = decode(w, floor_tile(tile_quads, 0));
    Mesh *b = decode(w, box(500, 900, 1)), *cut = decode(w, box(400, 1400, 2)), *glass = decode(w, box(700, 600, 3));
    if (!tile || !b || !cut || !glass) return false;
    w.scene = (Scene *)mem_calloc(1, sizeof(Scene));
    if (!w.scene) return false;
    // Appends one piece to the scene. Once the scene holds SCENE_MAX_PIECES further pieces are
    // dropped without a message, so that limit caps the field whatever counts are asked for.
    auto place = [&](Mesh *m, float x, float y, float heading, int layer) {
        if (w.scene->piece_count >= SCENE_MAX_PIECES) return;
        Drawable &d = w.scene->pieces[w.scene->piece_count++];
        d = Drawable{};
        d.mesh = m;
        d.x = x;
        d.y = y;
        d.heading = heading;
        d.layer = layer;
        d.radius = m->radius > 0 ? m->radius : 3000;
    };
    // Centres the grid on the origin: a grid of 22 puts tile centres from -44000 to 40000, one of
    // 21 from -40000 to 40000. Tiles go on layer 0 and the boxes on layer 1.
    for (int i = 0; i < grid; i++)
        for (int k = 0; k < grid; k++) place(tile, (float)(i - grid / 2) * 4000, (float)(k - grid / 2) * 4000, 0, 0);
    // A fixed start value and 32-bit wrap-around give the same field on every run, which keeps
    // results comparable. Changing the number or order of rnd calls changes the whole scene.
    uint32_t s = 12345;
    auto rnd = [&] { return s = s * 1664525u + 1013904223u; };
    for (int i = 0; i < boxes; i++) {
        // The test for 7 comes first, so multiples of 21 are glass. In each 21 boxes 3 are glass,
        // 6 cut-out and 12 solid.
        Mesh *m = i % 7 == 0 ? glass : i % 3 == 0 ? cut : b;
        // For a grid of 22 the remainder is 0 to 87999, and taking off 44000 gives -44000 to
        // 43999. The cast to int comes before the subtraction so that the result can be negative.
        float x = (float)((int)(rnd() % (uint32_t)(grid * 4000)) - grid * 2000);
        float y = (float)((int)(rnd() % (uint32_t)(grid * 4000)) - grid * 2000);
        // Headings run from 0 to 6.27 radians, just short of a full turn.
        place(m, x, y, (float)(rnd() % 628) / 100.0f, 1);
    }
    scene_changed();
    w.path = field_path;
    return true;
}

struct Run {
    World world;
    bool ready = false;
};

// Brings the global state to a known start for one row, because the rows share one process. The
// reset comes before any setting is written, and the geometry is filled in before the lens and the
// frame buffers are set up. A false result means the row must be skipped.
bool set_up(Run &r, SceneKind kind, int width, bool fog) {
    app_free_record_for_test();
    AppRecord *rec = app_make_record_for_test();
    rec->game = 1;
    mem_reset_globals();
    g_geom.width = width;
    // Gives 200 rows for a width of 320 and 400 for 640; the horizon below then falls at 130 and
    // 260.
    g_geom.height = width * 5 / 8;
    g_geom.view_height = g_geom.height;
    g_geom.scale = width >= 640 ? 2 : 1;
    g_geom.horizon = (float)g_geom.height * 0.65f;
    r_set_lens_for_run();
    if (!r_alloc_frame_buffers()) return false;
    // Entries left by an earlier row point at texels of a World that has since been destroyed, so
    // the table is emptied before the new scene fills its slots.
    std::memset(mat_table, 0, sizeof mat_table);
    mat_count = 0;
    // The field numbers are quads per tile side, tiles per grid side and boxes. The first field
    // places 484 tiles of 81 quads, far more than the 10,000 triangles in its name, which counts
    // what a frame queues.
    bool ok = kind == DEMO_TRACK  ? load_demo_track(r.world)
              : kind == FIELD_10K ? build_field(r.world, 9, 22, 1000)
                                  : build_field(r.world, 19, 21, 3000);
    scene_current = r.world.scene;
    // Set after the scene is loaded, so the row's choice has the last word; a distance of 0 is the
    // fog-off case.
    g_rset.r_fog_distance = fog ? 20000.0f : 0.0f;
    r.ready = ok;
    return ok;
}

// A 32-bit FNV-1a hash, not a CRC, run on through four buffers in turn. Depth, object numbers and
// palette indices count as well as colour, 12 bytes a pixel, so a worker frame that merely looks
// right still fails the comparison.
uint32_t frame_crc() {
    FrameExtent e = r_frame_extent();
    size_t n = (size_t)e.width * e.height;
    uint32_t h = 2166136261u;
    auto mix = [&](const void *p, size_t bytes) {
        const uint8_t *b = (const uint8_t *)p;
        for (size_t i = 0; i < bytes; i++) h = (h ^ b[i]) * 16777619u;
    };
    mix(g_fb.colour, n * 4);
    mix(g_fb.depth, n * 4);
    mix(g_fb.object_id, n * 2);
    mix(g_fb.palette_index, n * 2);
    return h;
}

void BM_Frame(benchmark::State &state) {
    const SceneKind kind = (SceneKind)state.range(0);
    const int width = (int)state.range(1);
    const bool fog = state.range(2) != 0, worker = state.range(3) > 1;
    Run run;
    if (!set_up(run, kind, width, fog)) {
        state.SkipWithError("scene set-up failed");
        return;
    }
    // The worker's picture must be the one-thread picture.
    const CameraPose check = run.world.path(0.13);
    bench_use_threads(false);
    r_render_scene(&check, &run.world.sky);
    const uint32_t one = frame_crc();
    // The comparison is made with threads on even for one-thread rows; only rows that time the
    // worker insist that it exists.
    bench_use_threads(true);
    if (worker && !r_filler_get()) {
        state.SkipWithError("no filler worker");
        return;
    }
    r_render_scene(&check, &run.world.sky);
    if (frame_crc() != one) {
        state.SkipWithError("the worker's picture differs from the one-thread picture");
        return;
    }
    // Returns to the row's own mode before anything is timed.
    bench_use_threads(worker);

    std::vector<double> ms;
    uint64_t walked_w = 0, walked_all = 0;
    uint64_t queued = 0, pixels = 0, worker_lanes = 0, all_lanes = 0, sky_ns = 0, closing_ns = 0, done_ns = 0, idle_ns = 0, left = 0;
    // One iteration is the whole path. The totals restart inside the loop, so the counters
    // describe a single pass and dividing by kFrames stays right even if the iteration count is
    // raised.
    for (auto _ : state) {
        ms.clear();
        walked_w = walked_all = 0;
        queued = pixels = worker_lanes = all_lanes = sky_ns = closing_ns = done_ns = idle_ns = left = 0;
        for (int f = -kWarmUp; f < kFrames; f++) {
            // Warm-up frames have negative numbers and all draw the pose at t = 0, so the first
            // timed frame follows frames of the same view.
            const CameraPose p = run.world.path((double)(f < 0 ? 0 : f) / kFrames);
            // Cleared before every frame and outside the timed span, so the statistics read below
            // belong to this frame alone.
            r_filler_stats_clear();
            auto t0 = std::chrono::steady_clock::now();
            r_render_scene(&p, &run.world.sky);
            auto t1 = std::chrono::steady_clock::now();
            if (f < 0) continue;
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            // Index 0 is the main thread and index 1 the worker.
            FillerStats m = r_filler_stats(0), w = r_filler_stats(1);
            queued += m.queued;
            pixels += m.pixels + w.pixels;
            worker_lanes += w.entry_lanes;
            all_lanes += m.entry_lanes + w.entry_lanes;
            sky_ns += m.sky_wait_ns;
            closing_ns += m.closing_ns;
            done_ns += m.done_wait_ns;
            idle_ns += w.idle_ns;
            left += m.left_at_close;
            walked_w += w.objects_walked;
            walked_all += m.objects_walked + w.objects_walked;
        }
    }
    std::sort(ms.begin(), ms.end());
    // With 300 sorted times the median is entry 150, the upper of the middle two, and the 95th
    // percentile is entry 285, with 14 entries after it.
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.counters["tris"] = (double)queued / kFrames;
    state.counters["pixels"] = (double)pixels / kFrames;
    state.counters["closing_ms"] = (double)closing_ns / kFrames / 1e6;
    if (worker) {
        state.counters["sky_wait_ms"] = (double)sky_ns / kFrames / 1e6;
        state.counters["done_wait_ms"] = (double)done_ns / kFrames / 1e6;
        state.counters["worker_idle_ms"] = (double)idle_ns / kFrames / 1e6;
        state.counters["left_at_close"] = (double)left / kFrames;
        state.counters["worker_walks"] = walked_all ? (double)walked_w / (double)walked_all : 0.0;
    }
    // The worker's part of all lanes filled; the test avoids dividing by zero when nothing was
    // counted.
    state.counters["worker_share"] = all_lanes ? (double)worker_lanes / (double)all_lanes : 0.0;
    scene_current = nullptr;
}

void frame_args(benchmark::internal::Benchmark *b) {
    // The thread count is the row's own (GV_ONETHREAD from outside is
    // overridden): 1 = the main thread alone, 2 = with the filler worker.
    b->ArgNames({"scene", "width", "fog", "threads"});
    for (int scene : {DEMO_TRACK, FIELD_10K, FIELD_30K})
        for (int width : {320, 640})
            for (int fog : {0, 1})
                for (int threads : {1, 2}) b->Args({scene, width, fog, threads});
    // A single iteration already holds 330 frames, so the library must not choose its own count.
    // Real time is reported because CPU time of the main thread would leave out the worker's part.
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Frame)->Apply(frame_args);

// The worker's speed-up measured in one run (bench_worker_speed_up): every
// pose of the path drawn by the main thread alone and with the worker.
void BM_WorkerSpeedUp(benchmark::State &state) {
    const SceneKind kind = (SceneKind)state.range(0);
    const int width = (int)state.range(1);
    Run run;
    if (!set_up(run, kind, width, false)) {
        state.SkipWithError("scene set-up failed");
        return;
    }
    bench_use_threads(true);
    if (!r_filler_get()) {
        state.SkipWithError("no filler worker");
        return;
    }
    bench_worker_speed_up(state, kWarmUp, kFrames, [&](int f) {
        // Negative frame numbers draw the first pose, as in BM_Frame.
        const CameraPose p = run.world.path((double)(f < 0 ? 0 : f) / kFrames);
        r_render_scene(&p, &run.world.sky);
    });
    scene_current = nullptr;
}

BENCHMARK(BM_WorkerSpeedUp)
    ->ArgNames({"scene", "width"})
    ->Args({FIELD_10K, 640})
    ->Args({FIELD_30K, 640})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace


namespace {

// The filler alone on one frame's queue of the 30,000-triangle field: all
// rows, and half of them (set-up cost = 2 x half - all).
void BM_FillQueue(benchmark::State &state) {
    Run run;
    if (!set_up(run, FIELD_30K, 640, false)) {
        state.SkipWithError("scene set-up failed");
        return;
    }
    // The triangles are gathered and filled on the main thread alone, so the worker takes no part
    // in the time.
    bench_use_threads(false);
    const CameraPose p = run.world.path(0.2);
    std::vector<QueuedTri> tris;
    r_begin_frame(p.yaw, p.pitch, p.roll, &run.world.sky, g_rset.r_focal_y);
    r_set_camera(&p);
    r_queue_set_enabled(1);
    for (int i = 0; i < scene_current->piece_count; i++) {
        r_draw_object(&scene_current->pieces[i], i, 0, &p);
        // Entries are copied out by value after each object because the queue is reset straight
        // afterwards.
        for (int k = 0; k < r_queue_count(); k++) tris.push_back(r_queue_entries()[k]);
        r_queue_reset_run();
        r_queue_set_enabled(1);
        bench_use_threads(false);
        r_queue_set_enabled(1);
    }
    // Queueing is off again before timing starts; the loop hands the saved triangles straight to
    // r_fill_tri.
    r_queue_set_enabled(0);
    const uint32_t mask = (uint32_t)state.range(0);
    for (auto _ : state) {
        // The frame start is inside the timed loop, so every mask pays for it and it ends up in
        // the set-up figure. If all rows take 10 ms and half take 6 ms, set-up is 2 * 6 - 10 = 2
        // ms.
        r_begin_frame(p.yaw, p.pitch, p.roll, &run.world.sky, g_rset.r_focal_y);
        for (const QueuedTri &t : tris) r_fill_tri(&t, mask);
    }
    state.counters["tris"] = (double)tris.size();
    scene_current = nullptr;
}
// The masks have eight, four, two and no bits set, so the last row times the frame start and the
// calls per triangle with no row selected.
BENCHMARK(BM_FillQueue)->Arg(0xFF)->Arg(0x55)->Arg(0x11)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The sky alone, and the frame's start (sky and clears), over the demo
// track's backdrop on each path of the renderer (0 scalar, 1 SSE2, 2 AVX2,
// 3 AVX-512): level (the first game's cameras) and rolled (the sequel's).
void BM_Sky(benchmark::State &state) {
    const int width = (int)state.range(0), path = (int)state.range(1);
    // Roll is given in hundredths because benchmark arguments are integers: 5 means 0.05.
    const float roll = (float)state.range(2) / 100.0f;
    const bool clears = state.range(3) != 0;
    Run run;
    if (!set_up(run, DEMO_TRACK, width, false)) {
        state.SkipWithError("scene set-up failed");
        return;
    }
    // The call returns the path really in use, so a different answer means the request could not
    // be met and the row is skipped.
    if (r_fill_set_path(path) != path) {
        r_fill_set_path(1 << 20);
        state.SkipWithError("this processor lacks the path");
        return;
    }
    float yaw = 0.3f;
    for (auto _ : state) {
        // The view turns a little each time, so the iterations do not all draw the same sky.
        yaw += 0.01f;
        if (clears) r_begin_frame(yaw, -0.05f, roll, &run.world.sky, g_rset.r_focal_y);
        else r_draw_sky(yaw, -0.05f, roll, &run.world.sky, g_rset.r_focal_y);
        benchmark::DoNotOptimize(g_fb.colour[0]);
    }
    // The path is global and would carry over into later benchmarks, so it is released here as
    // well as on the skip above, with a number beyond all the named paths.
    r_fill_set_path(1 << 20);
    scene_current = nullptr;
}
BENCHMARK(BM_Sky)
    ->ArgNames({"width", "path", "roll_pc", "clears"})
    ->ArgsProduct({{320, 640}, {R_FILL_SCALAR, R_FILL_SSE2, R_FILL_AVX2, R_FILL_AVX512}, {0, 5}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

#ifdef GRAVLIN_HAVE_OSMESA
#include "peer_bench.h"
#endif

int main(int argc, char **argv) {
#ifdef GRAVLIN_HAVE_OSMESA
    // Comes before the benchmark library sees the arguments, because a server process must serve
    // and exit without running any benchmark. Status 0 is a normal end of serving, so only a
    // negative result goes on to the benchmarks.
    const int served = peer_server_main(argc, argv);
    if (served >= 0) return served;
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
