// .PKC: a HUD panel (GAME/IMPLET_L.PKC) as the HUD loads it, then blitted
// over the frame as the race draws its panels.
#include <vector>

#include "fuzz_support.h"
#include "render/draw2d.h"
#include "world/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("GAME/IMPLET_L.PKC", data, size);
    std::vector<int16_t> panel(64000);
    if (pic_load_pkc("build/dec/GAME/IMPLET_L.PKC", panel.data()) && fuzz_frame()) r_blit_overlay(panel.data());
    return 0;
}
