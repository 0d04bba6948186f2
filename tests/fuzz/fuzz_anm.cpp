// MAP%dANM.SPL as the moving scenery loads it (trk_moving_load, with the
// generated track's ANIMATIONS rows and model), then a few steps of riding.
#include "fuzz_support.h"
#include "game/race_load.h"
#include "race/moving.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MAP1/MAP1ANM.SPL", data, size);
    g_race_load.detail = 2;
    trk_moving_load("build/dec/MAP1", "build/dec/MAP1L", 1);
    for (int i = 0; i < 50; i++) trk_moving_tick();
    return 0;
}
