// MAP%dOPP.SPL as the opponents read it (opp_read_splines), then every block
// walked and evaluated the way an opponent drives it.
#include "fuzz_support.h"
#include "race/moving.h"
#include "race/opponents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MAP1/MAP1OPP.SPL", data, size);
    static SplineBlock blocks[OPP_SPLINES_MAX];
    int n = opp_read_splines("build/dec/MAP1/MAP1OPP.SPL", blocks, OPP_SPLINES_MAX);
    for (int i = 0; i < n; i++) {
        int32_t node = blocks[i].start, half = 0;
        float t = 0.0f;
        for (int step = 0; step < 64; step++) {
            spl_advance(&blocks[i], &node, &half, &t, 1500.0f);
            SplinePoint p, d;
            spl_eval_at(&blocks[i], node, half, t, &p, &d);
        }
    }
    return 0;
}
