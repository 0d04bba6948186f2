// .SPR: the HUD sprite sheet as the race loads it (font_load_assets), then
// every sprite drawn at a few places, clipped at the frame's edges, centred,
// and at half height.
#include "fuzz_support.h"
#include "platform/settings.h"
#include "render/text.h"
#include "world/font.h"

namespace {

void draw_all() {
    for (int n = 0; n < g_font.sprites_loaded; n++) {
        font_draw_sprite(-5, 195, n);  // cut at two edges
        font_center_sprite(80, n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("GAME/GAMEL.SPR", data, size);
    if (!fuzz_frame()) return 0;
    font_load_assets();
    draw_all();
    g_geom.vertical_divisor = 2;
    draw_all();
    return 0;
}
