// The filler against a peer: Mesa's llvmpipe (through OSMesa) drawing the
// same screen-space triangles at 640 x 400 with a 256 x 256 nearest-sampled
// texture and the depth test on, no fog.  Three sets: 10,000 triangles of
// about 25 pixels, 2,000 of about 500 and 200 of about 5,000.
//
// llvmpipe reads its thread count (LP_NUM_THREADS) once per process, so each
// thread count has its own llvmpipe process: this program started again with
// "--llvmpipe-server", which draws a set on request and answers with its time
// and its covered pixels.  Our filler and the server take turns on every
// repetition, and each side's median is kept.  Built only where OSMesa is
// found; nothing of the game links it.
#ifdef GRAVLIN_HAVE_OSMESA

#include "peer_bench.h"

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Has to stand before the GL headers, which then declare the query functions that gl_open and
// gl_covered call by name.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "render/filler.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/tables.h"
#include "render/worker.h"
#include "world/material.h"

extern char **environ;

namespace {

constexpr int kWidth = 640, kHeight = 400;
// An odd number, so that the median is a measured value: after sorting, index 15 / 2 = 7, with
// seven on either side.
constexpr int kReps = 15;

struct SetSpec {
    int count;
    float area;
    int frames;  // frames a measurement draws, so that each lasts a few ms
};
// The index is the set number of the benchmark's arguments and of the requests on the pipe.
// GlSide's attribs, server_main's loop and range check, and peer_args all count on three sets.
const SetSpec k_sets[3] = {{10000, 25, 4}, {2000, 500, 2}, {200, 5000, 2}};

// Corners of screen triangles with their 1/z and texel coordinates; the same
// on both sides (the server makes them again from the same seed).
std::vector<QueuedTri> make_set(int which) {
    const SetSpec &s = k_sets[which];
    // Seeded by the set number alone. Each value comes from this one generator, so the order of
    // the uni calls is part of the set; both sides run the same program and so get the same
    // triangles.
    std::mt19937 rng(1234u + (uint32_t)which);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    // Radius of the circle around an equilateral triangle of this area.
    const float R = std::sqrt(s.area * 4.0f / (3.0f * std::sqrt(3.0f)));
    std::vector<QueuedTri> out;
    for (int i = 0; i < s.count; i++) {
        QueuedTri t{};
        // Every corner lies R from the centre, so a margin of R + 1 keeps the triangle whole on
        // the screen and neither side has to clip. For area 5,000, R is about 62 and cx runs from
        // about 63 to 577.
        const float cx = uni(R + 1, kWidth - R - 1), cy = uni(R + 1, kHeight - R - 1);
        const float a0 = uni(0, 6.2831853f);
        // Texel offsets reach at most 0.9 R, so the coordinates stay inside the 256 x 256 texture
        // and no wrapping is needed.
        const float u0 = uni(R + 1, 255 - R - 1), v0 = uni(R + 1, 255 - R - 1);
        float xs[3], ys[3], ws[3], us[3], vs[3];
        for (int k = 0; k < 3; k++) {
            // Corners are a third of a turn apart, each moved by up to 0.2 radians. The
            // equilateral triangle is the largest in its circle, so the set's nominal area is an
            // upper bound.
            const float a = a0 + (float)k * 2.0943951f + uni(-0.2f, 0.2f);
            const float dx = R * std::cos(a), dy = R * std::sin(a);
            xs[k] = cx + dx;
            ys[k] = cy + dy;
            // Each corner has its own depth, so the triangles are tilted in z and the texture
            // needs perspective correction.
            ws[k] = 1.0f / uni(1000.0f, 4000.0f);
            us[k] = u0 + dx * 0.9f;
            vs[k] = v0 + dy * 0.9f;
        }
        t.x0 = xs[0]; t.y0 = ys[0]; t.x1 = xs[1]; t.y1 = ys[1]; t.x2 = xs[2]; t.y2 = ys[2];
        t.w0 = ws[0]; t.w1 = ws[1]; t.w2 = ws[2];
        t.u0 = us[0]; t.v0 = vs[0]; t.u1 = us[1]; t.v1 = vs[1]; t.u2 = us[2]; t.v2 = vs[2];
        t.material = &mat_table[0];
        t.id = i / 50;  // objects of 50 triangles
        t.flat = -1;
        t.depth_factor = 1.0f;
        t.clearance = 60.0f;
        out.push_back(t);
    }
    return out;
}

// Squares of 16 texels add 0 or 8 and a fine pattern adds 0 to 7, so the values run from 16 to 31.
// Texel (16, 0) gives 16 + 8 + 0 = 24, which palette_colour turns into 0xFF784818.
uint8_t texel(int u, int v) { return (uint8_t)(16 + ((u / 16 + v / 16) & 1) * 8 + ((u * 7 + v * 13) & 7)); }
uint32_t palette_colour(int j) {
    return 0xFF000000u | (uint32_t)((j * 5) & 255) << 16 | (uint32_t)((j * 3) & 255) << 8 | (uint32_t)j;
}

// --- The llvmpipe side (in the server process) ---

struct GlSide {
    OSMesaContext ctx = nullptr;
    // OSMesa draws straight into this buffer, so it must not be resized or freed while the context
    // is in use.
    std::vector<uint8_t> pixels;
    std::vector<float> attribs[3];  // per set: x, y, z, w, s, t for each corner
    GLuint query = 0;
};

bool gl_open(GlSide &g) {
    g.ctx = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    if (!g.ctx) return false;
    g.pixels.assign((size_t)kWidth * kHeight * 4, 0);
    if (!OSMesaMakeCurrent(g.ctx, g.pixels.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) return false;
    // The pixel store applies to the current context, so this follows OSMesaMakeCurrent. Row 0 of
    // the buffer becomes the top of the picture.
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    glViewport(0, 0, kWidth, kHeight);
    // Both matrices stay the identity because the corners are already in clip coordinates.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The palette is applied here, once, so GL samples finished colours while our side gets the
    // palette indices and the palette itself.
    std::vector<uint32_t> tex(256 * 256);
    for (int v = 0; v < 256; v++)
        for (int u = 0; u < 256; u++) tex[(size_t)v * 256 + u] = palette_colour(texel(u, v));
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, tex.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texture's colour replaces the vertex colour, so no lighting or modulation is added to
    // the peer's work.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    glClearDepth(1.0);
    glGenQueries(1, &g.query);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (int k = 0; k < 3; k++) {
        // Clip coordinates: the screen position times z, so that GL's
        // perspective division gives it back and interpolates s, t
        // perspective-correctly; depth is 1/z mapped so that nearer is smaller.
        std::vector<float> &a = g.attribs[k];
        for (const QueuedTri &t : make_set(k)) {
            const float xs[3] = {t.x0, t.x1, t.x2}, ys[3] = {t.y0, t.y1, t.y2}, ws[3] = {t.w0, t.w1, t.w2};
            const float us[3] = {t.u0, t.u1, t.u2}, vs[3] = {t.v0, t.v1, t.v2};
            for (int c = 0; c < 3; c++) {
                const float z = 1.0f / ws[c];
                // A corner at x 320, y 100, z 2000 becomes (0, 1000, 500, 2000), which the
                // division by z turns into (0, 0.5, 0.25). With z from 1000 to 4000 the divided
                // depth runs from -0.5 to 0.625, inside GL's -1 to 1, so the depth planes cut
                // nothing off.
                a.insert(a.end(), {(xs[c] / (kWidth / 2.0f) - 1.0f) * z, (1.0f - ys[c] / (kHeight / 2.0f)) * z,
                                   (1.0f - ws[c] * 1500.0f) * z, z, us[c] / 256.0f, vs[c] / 256.0f});
            }
        }
    }
    return glGetError() == GL_NO_ERROR;
}

// Only submits the work; whoever times it must call glFinish. Six floats make a corner, so set 0
// draws 30,000 corners.
void gl_draw(GlSide &g, int set) {
    const std::vector<float> &a = g.attribs[set];
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glVertexPointer(4, GL_FLOAT, 6 * sizeof(float), a.data());
    glTexCoordPointer(2, GL_FLOAT, 6 * sizeof(float), a.data() + 4);
    glDrawArrays(GL_TRIANGLES, 0, (GLsizei)(a.size() / 6));
}

// The pixels the set covers: drawn once with every fragment passing.
uint64_t gl_covered(GlSide &g, int set) {
    // With every fragment passing, a pixel under several triangles counts once for each. The depth
    // test is left at GL_LEQUAL, and the timed draws rely on that.
    glDepthFunc(GL_ALWAYS);
    glBeginQuery(GL_SAMPLES_PASSED, g.query);
    gl_draw(g, set);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint n = 0;
    glGetQueryObjectuiv(g.query, GL_QUERY_RESULT, &n);
    glDepthFunc(GL_LEQUAL);
    return n;
}

// Sent as raw bytes, which works because both ends are the same program and share the layout.
struct Reply {
    double ms;
    uint64_t pixels;
};

// Sends an int saying whether GL opened, then answers each set number with one Reply. A closed
// request pipe or a number outside 0 to 2 ends the loop.
int server_main(int in, int out) {
    GlSide g;
    const int ok = gl_open(g) ? 1 : 0;
    if (write(out, &ok, sizeof ok) != (ssize_t)sizeof ok || !ok) return 1;
    uint64_t covered[3];
    for (int k = 0; k < 3; k++) covered[k] = gl_covered(g, k);
    int set;
    while (read(in, &set, sizeof set) == (ssize_t)sizeof set) {
        if (set < 0 || set > 2) break;
        // Finishes earlier work before the clock starts; the glFinish after each frame then keeps
        // the time from covering submission alone.
        glFinish();
        auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < k_sets[set].frames; f++) {
            gl_draw(g, set);
            glFinish();
        }
        auto t1 = std::chrono::steady_clock::now();
        Reply r{std::chrono::duration<double, std::milli>(t1 - t0).count() / k_sets[set].frames, covered[set]};
        if (write(out, &r, sizeof r) != (ssize_t)sizeof r) break;
    }
    OSMesaDestroyContext(g.ctx);
    return 0;
}

// One llvmpipe process with its thread count.
struct Server {
    pid_t pid = -1;
    int to = -1, from = -1;
};

// On failure the caller still has to call server_stop, since the pipes and the process may exist
// by then.
bool server_start(Server &s, int threads) {
    int down[2], up[2];
    if (pipe(down) != 0) return false;
    if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        return false;
    }
    std::string fd_in = std::to_string(down[0]), fd_out = std::to_string(up[1]);
    std::vector<std::string> env_text;
    // Any inherited LP_NUM_THREADS is left out, so that the value added below is the only one the
    // child finds.
    for (char **e = environ; *e; e++)
        if (std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0) env_text.push_back(*e);
    env_text.push_back("LP_NUM_THREADS=" + std::to_string(threads));
    // The pointers are taken only after env_text has its last entry, since growing the vector
    // could move the strings.
    std::vector<char *> envp;
    for (std::string &e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe", flag[] = "--llvmpipe-server";
    char *argv[] = {self, flag, fd_in.data(), fd_out.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child must not keep the parent's ends. Holding the write end of its own request pipe, it
    // would never see end of file, and server_stop would wait forever.
    posix_spawn_file_actions_addclose(&fa, down[1]);
    posix_spawn_file_actions_addclose(&fa, up[0]);
    int rc = posix_spawn(&s.pid, "/proc/self/exe", &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(down[0]);
    close(up[1]);
    s.to = down[1];
    s.from = up[0];
    int ok = 0;
    if (rc != 0 || read(s.from, &ok, sizeof ok) != (ssize_t)sizeof ok || !ok) return false;
    return true;
}

void server_stop(Server &s) {
    // Closing the request pipe is what makes the server leave its loop, so it comes before
    // waitpid.
    if (s.to >= 0) close(s.to);
    if (s.from >= 0) close(s.from);
    if (s.pid > 0) waitpid(s.pid, nullptr, 0);
    s = Server{};
}

// Blocks until the server has drawn and answered, so the two sides never draw at the same time.
bool server_draw(Server &s, int set, Reply &r) {
    return write(s.to, &set, sizeof set) == (ssize_t)sizeof set && read(s.from, &r, sizeof r) == (ssize_t)sizeof r;
}

// --- Our side ---

std::vector<uint8_t> g_texels;
// Kept between runs because the one-thread setup empties the worker's slot; ours_threads puts it
// back before asking for a worker.
void *g_peer_worker = nullptr;

bool ours_open() {
    app_free_record_for_test();
    AppRecord *rec = app_make_record_for_test();
    rec->game = 1;
    mem_reset_globals();
    g_geom.width = kWidth;
    g_geom.height = kHeight;
    g_geom.view_height = kHeight;
    g_geom.scale = 2;
    g_geom.horizon = kHeight * 0.65f;
    r_set_lens_for_run();
    if (!r_alloc_frame_buffers()) return false;
    for (int j = 0; j < 256; j++) trk_palette.colour[j] = palette_colour(j);
    g_texels.resize(65536);
    for (int v = 0; v < 256; v++)
        for (int u = 0; u < 256; u++) g_texels[(size_t)v * 256 + u] = texel(u, v);
    std::memset(mat_table, 0, sizeof mat_table);
    Material &m = mat_table[0];
    m.routine = MAT_SOLID;
    m.width = m.height = 256;
    m.frame_count = 1;
    // The material points into g_texels, which therefore has to outlive the drawing.
    m.texels = m.frame[0] = g_texels.data();
    m.data_size = m.frame_size[0] = 65536;
    mat_count = 1;
    g_rset.r_fog_distance = 0;
    return true;
}

// One frame of a set: the clears, then every triangle; the covered pixels.
uint64_t ours_draw(const std::vector<QueuedTri> &tris, FillerWorker *w) {
    // Cleared for each frame, so that the sum returned below covers this frame only, over both
    // threads' counters.
    r_filler_stats_clear();
    if (!w) {
        r_begin_frame(0, 0, 0, nullptr, g_rset.r_focal_y);
        for (const QueuedTri &t : tris) r_fill_tri(&t, 0xFF);
    } else {
        r_filler_start_sky_job(w, 0, 0, 0, nullptr);
        r_queue_set_enabled(1);
        for (const QueuedTri &t : tris) r_queue_tri(&t);
        r_filler_flush();
        r_queue_set_enabled(0);
    }
    return r_filler_stats(0).pixels + r_filler_stats(1).pixels;
}

FillerWorker *ours_threads(int threads) {
    r_queue_reset_run();
    if (threads == 1) {
        env_set("GV_ONETHREAD", "1");
        app_slot_set(SLOT_FILLER, nullptr);
        return nullptr;
    }
    env_unset("GV_ONETHREAD");
    app_slot_set(SLOT_FILLER, g_peer_worker);
    g_peer_worker = r_filler_get();
    return (FillerWorker *)g_peer_worker;
}

// Needs at least one value; BM_Peer returns early when either list is empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_Peer(benchmark::State &state) {
    const int set = (int)state.range(0), threads = (int)state.range(1);
    if (!ours_open()) {
        state.SkipWithError("no frame buffers");
        return;
    }
    FillerWorker *w = ours_threads(threads);
    if (threads > 1 && !w) {
        state.SkipWithError("no filler worker");
        return;
    }
    Server server;
    // llvmpipe's own threads plus the one that drives them: 0 means the
    // calling thread rasterises alone.
    if (!server_start(server, threads == 1 ? 0 : threads)) {
        server_stop(server);
        state.SkipWithError("llvmpipe could not be started");
        return;
    }
    const std::vector<QueuedTri> tris = make_set(set);
    const int frames = k_sets[set].frames;
    std::vector<double> ours, theirs;
    uint64_t our_pixels = 0, their_pixels = 0;
    for (auto _ : state) {
        ours.clear();
        theirs.clear();
        // One warm-up turn each, then the measured turns, alternating.
        for (int rep = -1; rep < kReps; rep++) {
            auto t0 = std::chrono::steady_clock::now();
            // Timed as the server times itself, as the mean over the same number of frames. The
            // server's time is taken inside its process, so the pipe's delay is not in it.
            for (int f = 0; f < frames; f++) our_pixels = ours_draw(tris, w);
            auto t1 = std::chrono::steady_clock::now();
            Reply r{};
            if (!server_draw(server, set, r)) {
                state.SkipWithError("llvmpipe stopped answering");
                break;
            }
            their_pixels = r.pixels;
            if (rep < 0) continue;
            ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count() / frames);
            theirs.push_back(r.ms);
        }
    }
    server_stop(server);
    if (ours.empty() || theirs.empty()) return;
    const double mo = median(ours), mt = median(theirs);
    state.counters["ours_ms"] = mo;
    state.counters["llvmpipe_ms"] = mt;
    // Above 1 our filler is the faster: 6 ms against 2 ms gives 3.
    state.counters["ratio"] = mt / mo;
    state.counters["ours_px"] = (double)our_pixels;
    state.counters["llvmpipe_px"] = (double)their_pixels;
    // Relative to llvmpipe's count, with at least 1 as the divisor. Counts of 50,600 and 50,000
    // give 0.012, over the 0.01 at which the label warns that the sides did not draw the same
    // amount.
    const double diff = std::fabs((double)our_pixels - (double)their_pixels) / (double)std::max<uint64_t>(their_pixels, 1);
    // Indexed by r_fill_path's value, so the order must follow the R_FILL constants.
    static const char *const path_names[] = {"scalar", "sse2", "avx2", "avx512"};
    const int path = r_fill_path();
    char label[128];
    std::snprintf(label, sizeof label, "%s%d x %.0f px, %d thread%s, %s", diff > 0.01 ? "PIXEL COUNTS DIFFER, " : "",
                  k_sets[set].count, (double)k_sets[set].area, threads, threads > 1 ? "s" : "",
                  path >= 0 && path <= R_FILL_AVX512 ? path_names[path] : "?");
    state.SetLabel(label);
    if (threads == 1) env_unset("GV_ONETHREAD");
}

void peer_args(benchmark::internal::Benchmark *b) {
    b->ArgNames({"set", "threads"});
    for (int threads : {1, 2})
        for (int set = 0; set < 3; set++) b->Args({set, threads});
    // One iteration, because BM_Peer repeats the turns itself.
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Peer)->Apply(peer_args);

}  // namespace

// Returns -1 when the program was not started as a server, otherwise the exit code. The two
// numbers are the descriptors server_start passes: requests in, replies out.
int peer_server_main(int argc, char **argv) {
    if (argc < 4 || std::strcmp(argv[1], "--llvmpipe-server") != 0) return -1;
    // A write to a parent that has gone then fails and ends the loop, where the signal would kill
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    return server_main(std::atoi(argv[2]), std::atoi(argv[3]));
}

#endif
