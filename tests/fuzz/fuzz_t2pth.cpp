// The sequel race's animation paths: the bytes as MAP1/MAP1.PTH read into
// the run's path table, then every path evaluated along its run.
#include "fuzz_support.h"
#include "sequel/race/effects.h"
#include "sequel/race/race_files.h"
#include "sequel/runtime/guest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("MAP1/MAP1.PTH", data, size);
    T2FpuScope fpu;
    T2AnimPath *paths = t2_anim_paths();
    for (int p = 0; p < T2_ANIM_PATHS; p++) paths[p] = T2AnimPath{};
    t2r_read_anim_paths("build/dec/MAP1/MAP1.PTH", paths);
    float sum = 0;
    for (int p = 0; p < T2_ANIM_PATHS; p++) {
        if (!paths[p].loaded) continue;
        for (float t : {0.0f, 0.3f, 1.0f}) {
            float pos[3], dir[3];
            sum += t2_anim_path_eval(p, t, pos, dir) + pos[0] + dir[2];
        }
    }
    volatile float keep = sum;
    (void)keep;
    return 0;
}
