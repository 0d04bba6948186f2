// A track's MAP1DAT.DTR as the race's sound reads its SOUND_FX list and the
// moving scenery its ANIMATIONS rows (whose sound numbers count in that
// list), then the scenery's loops heard from beside the first object.
#include "fuzz_support.h"
#include "game/race_load.h"
#include "race/moving.h"
#include "world/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MAP1/MAP1DAT.DTR", data, size);
    g_race_load.detail = 2;
    trk_moving_load("build/dec/MAP1", "build/dec/MAP1L", 1);
    float x = 0, y = 0;
    if (g_moving.count > 0 && g_moving.object[0].object) {
        x = g_moving.object[0].object->x + 500.0f;
        y = g_moving.object[0].object->y;
    }
    fuzz_race_sound(20, x, y);
    return 0;
}
