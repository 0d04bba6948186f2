// .TXT: the intro's pages (LOCAL/ATTR.TXT) read as the race reads them, then
// every line centred in the intro's way; the same bytes as LOCAL/GAME.TXT,
// read with the HUD's fonts.
#include "fuzz_support.h"
#include "render/text.h"
#include "world/font.h"
#include "world/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("LOCAL/ATTR.TXT", data, size);
    fuzz_put("LOCAL/GAME.TXT", data, size);
    static char lines[200][TXT_SLOT_SIZE];
    int n = txt_load_lines("build/dec/LOCAL/ATTR.TXT", lines, 200);
    if (!fuzz_frame()) return 0;
    font_load_assets();
    for (int i = 0; i < n && i < 200; i++) font_center_text(20 * (i % 10), lines[i], 0, 2);
    for (const char *text : g_font.texts) font_draw_text(0, 0, text, 1, 0, 1);
    return 0;
}
