// The start-up: from the process's start to its first presented race frame,
// with build/gravlin running a one-frame drive demo on the same folder.  The
// demo prints a line after drawing each frame; the second line follows the
// first frame's presentation, so its arrival bounds that moment from above
// (the second frame's step and drawing are in the time too).  The whole run,
// with the picture and the exit (the audio device's close waits for its
// last buffers), is reported beside it.
//
// The whole race frame on the demo track with its opponents: one 0.02 s
// step of the frame loop in its 18 stages, driven by the drive demo's
// autopilot (the car, the opponents, props, moving scenery, walls, rules,
// collisions, the camera and the needles), the 3D view and the HUD,
// at 320 x 200 and 640 x 400, with the main thread alone and with the
// filler worker.  Each run drives 60 frames to warm up, then 600, and
// reports the median and the 95th percentile of the frame time in ms.
#include <benchmark/benchmark.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../bench_fill_path.h"
#include "../bench_threads.h"
#include "bench_race.h"
#include "game/frame_loop.h"
#include "game/loop_step.h"
#include "game/race_load.h"
#include "game/t2_race.h"
#include "game/test_runs.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/settings.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/hud.h"
#include "race/opponents.h"
#include "race/rules.h"
#include "render/scene_render.h"
#include "render/worker.h"
#include "sequel/race/host.h"
#include "world/mesh.h"

namespace {

constexpr int kWarmUp = 60, kFrames = 600;

// One frame's simulation as the frame loop runs it in a drive demo: the
// autopilot's input, then one 0.02 s step in its 18 stages.
void race_step(const LapPath *path) {
    RaceLoopRun &L = g_race_loop;
    drv_autopilot(path, &L.controls);
    L.step_flags = 0;
    loop_step(path);
}

// The view and the HUD as the frame loop draws them.
void race_draw() {
    RaceLoopRun &loop = g_race_loop;
    loop.anim_phase += 0.3f * LOOP_STEP;
    if (loop.anim_phase >= 1.0f) loop.anim_phase -= 1.0f;
    mesh_animate_all((int32_t)(loop.anim_phase * 65535.0f));
    CameraPose pose;
    cam_pose_for_mode(&pose);
    const int rows = g_geom.scale / (g_geom.vertical_divisor < 1 ? 1 : g_geom.vertical_divisor);
    g_geom.view_height = rows * k_cam_rows[g_cam.mode % CAM_MODES].view_lines + g_geom.tall_rows;
    g_geom.horizon = (float)g_geom.view_height * 0.65f;
    r_render_view(&pose, g_race_load.has_backdrop ? &g_race_load.backdrop : nullptr);
    hud_draw(1);
}

// The filler's counters over the timed frames, per frame: the worker's
// share of the entry-lanes filled, the main thread's filling and where it
// waited.
void report_filler(benchmark::State &state, bool worker, int frames) {
    const FillerStats m = r_filler_stats(0), w = r_filler_stats(1);
    const uint64_t lanes = m.entry_lanes + w.entry_lanes;
    state.counters["worker_share"] = lanes ? (double)w.entry_lanes / (double)lanes : 0.0;
    // One thread: the whole fill of the queue; with the worker: the main
    // thread's filling beside it after the last triangle.
    const double f = (double)frames * 1e6;
    state.counters["closing_ms"] = (double)m.closing_ns / f;
    if (!worker) return;
    state.counters["sky_wait_ms"] = (double)m.sky_wait_ns / f;
    state.counters["done_wait_ms"] = (double)m.done_wait_ns / f;
    state.counters["worker_idle_ms"] = (double)w.idle_ns / f;
    state.counters["worker_wake_ms"] = (double)w.sky_wake_ns / f;
    const uint64_t walked = m.objects_walked + w.objects_walked;
    state.counters["worker_walks"] = walked ? (double)w.objects_walked / (double)walked : 0.0;
}

// Every run starts the same race afresh: the warm-up frames run the
// countdown's last 1.2 s, the engine free, so that the car launches.
// The drive demo's switch gives the autopilot; no replay is kept.
bool start_race(benchmark::State &state, int width) {
    if (!bench_race_load(width)) {
        state.SkipWithError("the demo race did not load");
        return false;
    }
    env_set("GV_DRIVE_DEMO", "1");
    env_set("GV_NOREPLAY", "1");
    drv_tests_begin();
    race_start(g_race_load.path);
    g_race_loop = RaceLoopRun{};
    g_race_loop.race_clock = LOOP_COUNTDOWN - kWarmUp * LOOP_STEP;
    g_race_loop.lap_sample = g_car_place.lap_sample;
    g_cam.mode = 2;
    return true;
}

void BM_RaceFrame(benchmark::State &state) {
    const int width = (int)state.range(0);
    const bool worker = state.range(1) > 1;
    if (!start_race(state, width)) return;
    const LapPath *path = g_race_load.path;
    bench_use_threads(worker);
    if (worker && !r_filler_get()) {
        state.SkipWithError("no filler worker");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        for (int f = -kWarmUp; f < kFrames; f++) {
            if (f == 0) r_filler_stats_clear();
            auto t0 = std::chrono::steady_clock::now();
            race_step(path);
            race_draw();
            auto t1 = std::chrono::steady_clock::now();
            if (f >= 0) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.counters["opponents"] = g_opp.count;
    state.counters["km/h"] = car_speed_kmh(&g_cars.car);
    state.counters["laps"] = g_race_state.laps_done;
    report_filler(state, worker, kFrames);
    bench_use_threads(false);
    env_unset("GV_DRIVE_DEMO");
    env_unset("GV_NOREPLAY");
}

void frame_args(benchmark::internal::Benchmark *b) {
    // threads: 1 = the main thread alone, 2 = with the filler worker.
    b->ArgNames({"width", "threads"});
    for (int width : {320, 640})
        for (int threads : {1, 2}) b->Args({width, threads});
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_RaceFrame)->Apply(frame_args);

// The sequel's whole frame on its generated track 1, four cars, the player's
// driven by the race's robot: the frame's ticks at 17.7 a second with their
// snapshots, the cars, shadows, effects and camera between the last two
// ticks, the 3D view and the HUD, as the frame loop runs them at 60 frames
// a second.  The shares of the ticks (with the interpolation), the drawing
// and the HUD are reported beside the whole frame; the first game's whole
// frame above is its peer.  Like it, every run starts the race afresh from
// its grid (the sequel's race state lives in the memory image and the
// host's snapshots, so the race is loaded again): a run that went on from
// the last one's lap would time another stretch of the track each time.
void BM_T2RaceFrame(benchmark::State &state) {
    const int width = (int)state.range(0);
    const bool worker = state.range(1) > 1;
    if (!bench_race_load(width, 2, true)) {
        state.SkipWithError("the sequel's race did not load");
        return;
    }
    env_set("GV_T2ROBOT", "1000000");
    bench_use_threads(worker);
    if (worker && !r_filler_get()) {
        state.SkipWithError("no filler worker");
        return;
    }
    constexpr float kDt = 1.0f / 60.0f;
    std::vector<double> ms;
    double tick_ms = 0, draw_ms = 0, hud_ms = 0;
    CameraPose pose{};
    for (auto _ : state) {
        ms.clear();
        for (int f = -kWarmUp; f < kFrames; f++) {
            if (f == 0) r_filler_stats_clear();
            auto t0 = std::chrono::steady_clock::now();
            t2_race_frame(kDt, &pose);
            auto t1 = std::chrono::steady_clock::now();
            r_render_view(&pose, g_race_load.has_backdrop ? &g_race_load.backdrop : nullptr);
            auto t2 = std::chrono::steady_clock::now();
            t2_race_overlays(kDt);
            auto t3 = std::chrono::steady_clock::now();
            if (f < 0) continue;
            ms.push_back(std::chrono::duration<double, std::milli>(t3 - t0).count());
            tick_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
            draw_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
            hud_ms += std::chrono::duration<double, std::milli>(t3 - t2).count();
        }
    }
    const double total = tick_ms + draw_ms + hud_ms;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.counters["ticks_share"] = tick_ms / total;
    state.counters["draw_share"] = draw_ms / total;
    state.counters["hud_share"] = hud_ms / total;
    state.counters["cars"] = g_t2_host.car_count;
    report_filler(state, worker, kFrames);
    bench_use_threads(false);
    env_unset("GV_T2ROBOT");
}
BENCHMARK(BM_T2RaceFrame)->Apply(frame_args);

// The worker's speed-up on both games' whole frames measured in one run
// (bench_worker_speed_up): the frames of one race alternate between the
// main thread alone and the worker, so that both see the same stretch of
// the race.
template <int kGame>
void BM_WorkerSpeedUpOnRace(benchmark::State &state) {
    const int width = (int)state.range(0);
    if (kGame == 1 ? !start_race(state, width) : !bench_race_load(width, 2, true)) {
        if (kGame == 2) state.SkipWithError("the sequel's race did not load");
        return;
    }
    if (kGame == 2) env_set("GV_T2ROBOT", "1000000");
    bench_use_threads(true);
    if (!r_filler_get()) {
        state.SkipWithError("no filler worker");
        return;
    }
    CameraPose pose{};
    auto frame = [&] {
        if (kGame == 1) {
            race_step(g_race_load.path);
            race_draw();
        } else {
            constexpr float kDt = 1.0f / 60.0f;
            t2_race_frame(kDt, &pose);
            r_render_view(&pose, g_race_load.has_backdrop ? &g_race_load.backdrop : nullptr);
            t2_race_overlays(kDt);
        }
    };
    // A pair of frames a value of f: the race goes on through both.
    bench_worker_speed_up(state, kWarmUp / 2, kFrames / 2, [&](int) { frame(); });
    env_unset("GV_DRIVE_DEMO");
    env_unset("GV_NOREPLAY");
    env_unset("GV_T2ROBOT");
}
void speed_up_args(benchmark::internal::Benchmark *b) {
    b->ArgName("width")->Arg(320)->Arg(640)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_WorkerSpeedUpOnRace<1>)->Name("BM_RaceFrameWorkerSpeedUp")->Apply(speed_up_args);
BENCHMARK(BM_WorkerSpeedUpOnRace<2>)->Name("BM_T2RaceFrameWorkerSpeedUp")->Apply(speed_up_args);

// Both games' frames one thread at 640 x 400 on each vector path of the
// renderer (the filler and the sky).
void path_args(benchmark::internal::Benchmark *b) {
    b->ArgNames({"width", "threads", "path"});
    for (int path : {R_FILL_SSE2, R_FILL_AVX2, R_FILL_AVX512}) b->Args({640, 1, path});
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}
void BM_RaceFrameOnPath(benchmark::State &state) { bench_on_fill_path<BM_RaceFrame, 2>(state); }
void BM_T2RaceFrameOnPath(benchmark::State &state) { bench_on_fill_path<BM_T2RaceFrame, 2>(state); }
BENCHMARK(BM_RaceFrameOnPath)->Apply(path_args);
BENCHMARK(BM_T2RaceFrameOnPath)->Apply(path_args);

// One run of build/gravlin beside this program on the demo folder's race.
struct StartTimes {
    double first_frame = -1;  // ms to the line that follows the first presented frame
    double whole = -1;        // ms to the process's end
};

// The run's times, or -1 for both when it did not end with 0 or never
// printed the second line.
StartTimes time_one_start(const std::string &gravlin, const std::string &game, const std::string &home,
                          const char *game_number = "1") {
    StartTimes t;
    int out[2];
    if (pipe(out) != 0) return t;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return t;
    }
    if (pid == 0) {
        if (chdir(home.c_str()) != 0) _exit(126);
        setenv("GRAVLIN_HOME", home.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("GV_DRIVE_DEMO", "1", 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(out[1], 1);
        dup2(null, 2);
        close(out[0]);
        close(out[1]);
        execl(gravlin.c_str(), gravlin.c_str(), "-data", game.c_str(), "-game", game_number, "build/dec/MAP1", "1",
              (char *)nullptr);
        _exit(127);
    }
    close(out[1]);
    // Lines that start with "drive " (the output is unbuffered, so each
    // arrives as the program prints it).
    int drive_lines = 0;
    bool line_start = true;
    size_t matched = 0;  // bytes of "drive " matched at the current line's start
    static const char kDrive[] = "drive ";
    char buf[4096];
    for (;;) {
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; i++) {
            char c = buf[i];
            if (c == '\n') {
                line_start = true;
                matched = 0;
                continue;
            }
            if (!line_start) continue;
            if (c == kDrive[matched]) {
                if (++matched == sizeof kDrive - 1) {
                    line_start = false;
                    if (++drive_lines == 2 && t.first_frame < 0)
                        t.first_frame =
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                }
            } else {
                line_start = false;
            }
        }
    }
    close(out[0]);
    int status = 0;
    bool ended = waitpid(pid, &status, 0) == pid;
    auto t1 = std::chrono::steady_clock::now();
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || t.first_frame < 0) return StartTimes{};
    t.whole = std::chrono::duration<double, std::milli>(t1 - t0).count();
    return t;
}

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The start-up of a race of game 1 or (range 0 = 2) the sequel: the drive
// demo's frame lines are printed after each frame of either game's race.
void BM_StartUpToFirstRaceFrame(benchmark::State &state) {
    constexpr int kRuns = 9;
    constexpr double kLimitMs = 150.0;
    const int game_number = (int)state.range(0);
    const char *number = game_number == 2 ? "2" : "1";
    std::error_code ec;
    const std::string gravlin = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "gravlin";
    const std::string game = bench_race_game_folder(game_number);
    if (ec || game.empty() || !std::filesystem::exists(gravlin)) {
        state.SkipWithError("no build/gravlin beside the bench, or no game folder");
        return;
    }
    const std::string home = std::filesystem::path(game).parent_path() / "startup-home";
    std::filesystem::create_directories(home, ec);
    std::vector<double> first, whole;
    for (auto _ : state) {
        time_one_start(gravlin, game, home, number);  // the first run warms the file cache
        first.clear();
        whole.clear();
        for (int i = 0; i < kRuns; i++) {
            StartTimes t = time_one_start(gravlin, game, home, number);
            if (t.first_frame < 0) {
                state.SkipWithError("build/gravlin did not end with 0 after two drive lines");
                return;
            }
            first.push_back(t.first_frame);
            whole.push_back(t.whole);
        }
    }
    const double median = median_of(first);
    state.counters["median_ms"] = median;
    state.counters["min_ms"] = *std::min_element(first.begin(), first.end());
    state.counters["max_ms"] = *std::max_element(first.begin(), first.end());
    state.counters["of_limit"] = median / kLimitMs;
    state.counters["run_median_ms"] = median_of(whole);
}
BENCHMARK(BM_StartUpToFirstRaceFrame)
    ->ArgName("game")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
