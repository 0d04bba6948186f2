// A frame bench run with the renderer held to one of its vector paths (the
// filler's and the sky's; argument kArg: 1 SSE2, 2 AVX2, 3 AVX-512), so
// that two paths are timed side by side in one run; a path this processor
// lacks is skipped, not timed as another.
#pragma once

#include <benchmark/benchmark.h>

#include "render/filler.h"

template <void (*Frame)(benchmark::State &), int kArg>
void bench_on_fill_path(benchmark::State &state) {
    const int asked = (int)state.range(kArg);
    if (r_fill_set_path(asked) != asked) {
        r_fill_set_path(1 << 20);
        state.SkipWithError("this processor lacks the path");
        return;
    }
    Frame(state);
    r_fill_set_path(1 << 20);
}
