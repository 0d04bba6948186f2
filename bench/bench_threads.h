// The benches' choice of threads for a run: the main thread alone, or with
// the filler worker (kept across the runs' new application records).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/app.h"
#include "platform/env.h"
#include "render/worker.h"

inline void *g_bench_worker_slot = nullptr;

inline void bench_use_threads(bool worker) {
    r_queue_reset_run();
    if (worker) {
        env_unset("GV_ONETHREAD");
        app_slot_set(SLOT_FILLER, g_bench_worker_slot);
        g_bench_worker_slot = r_filler_get();
    } else {
        env_set("GV_ONETHREAD", "1");
        app_slot_set(SLOT_FILLER, nullptr);
    }
}

// The worker's speed-up measured in one run: for each f, frame(f) is drawn
// once by the main thread alone and once with the worker, the order turned
// round at each f so that neither side always finds the other's caches
// warm, and both see the same drift of this shared machine's speed (rows
// of one and two threads run seconds or minutes apart).  The worker sleeps
// through each one-thread frame, so each of its frames starts by waking it,
// as a game frame does after the simulation and the present.  The first
// warm_up values of f (from -warm_up) are not counted.  Counters: both
// medians, their ratio, and the median of the per-f ratios.
template <typename Frame>
void bench_worker_speed_up(benchmark::State &state, int warm_up, int frames, Frame frame) {
    std::vector<double> one, two, ratio;
    for (auto _ : state) {
        one.clear();
        two.clear();
        ratio.clear();
        for (int f = -warm_up; f < frames; f++) {
            double ms[2] = {0.0, 0.0};
            for (int k = 0; k < 2; k++) {
                const bool worker = (k == 0) == ((f & 1) == 0);
                bench_use_threads(worker);
                auto t0 = std::chrono::steady_clock::now();
                frame(f);
                auto t1 = std::chrono::steady_clock::now();
                ms[worker ? 1 : 0] = std::chrono::duration<double, std::milli>(t1 - t0).count();
            }
            if (f < 0) continue;
            one.push_back(ms[0]);
            two.push_back(ms[1]);
            ratio.push_back(ms[0] / ms[1]);
        }
    }
    bench_use_threads(false);
    auto median = [](std::vector<double> &v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double m1 = median(one), m2 = median(two);
    state.counters["one_thread_ms"] = m1;
    state.counters["worker_ms"] = m2;
    state.counters["speed_up"] = m2 > 0 ? m1 / m2 : 0.0;
    state.counters["frame_speed_up"] = median(ratio);
}
