// The benches' choice of threads for a run: the main thread alone, or with
// the filler worker (kept across the runs' new application records).
#pragma once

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
