// .FNT: the HUD font as the race loads it (font_load_assets), in both games,
// then every set drawing every byte, measured and centred, at full and at
// half height.
#include "fuzz_support.h"
#include "platform/settings.h"
#include "render/text.h"
#include "world/font.h"

namespace {

// Every glyph of every set once, a few texts measured and centred; at half
// height a short text only (each drawn pixel costs under the sanitizers).
void draw_all(bool every_glyph) {
    char every[256];
    for (int i = 1; i < 256; i++) every[i - 1] = (char)i;
    every[255] = 0;
    for (int set = 0; set < g_font.sets_loaded; set++) {
        if (every_glyph) font_draw_text(-40, 190, every, set, 2, 1);
        font_draw_text(0, 0, every, set, 1, 0);
        font_center_text(100, "\x01" "LAP 1/3\x02 12:34", set, 1);
        font_center_text_spaced(60, "\x03" "AB\x04" "C", set, 3, 4);
    }
    font_center_line(20, "PAUSED");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (int game = 1; game <= 2; game++) {
        fuzz_begin(game);
        fuzz_put("GAME/GAMEL.FNT", data, size);
        if (!fuzz_frame()) return 0;
        font_load_assets();
        draw_all(true);
        g_geom.vertical_divisor = 2;
        draw_all(false);
    }
    return 0;
}
