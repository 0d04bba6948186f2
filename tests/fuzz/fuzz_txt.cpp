// .TXT: the intro's pages (LOCAL/ATTR.TXT) read as the race reads them, then
// slid in and out and drawn by the intro for some pages; the same bytes as
// LOCAL/GAME.TXT, read with the HUD's fonts.
#include "frontend/intro.h"
#include "fuzz_support.h"
#include "render/text.h"
#include "world/font.h"
#include "world/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("LOCAL/ATTR.TXT", data, size);
    fuzz_put("LOCAL/GAME.TXT", data, size);
    IntroState &in = g_intro;
    in.line_count = txt_load_lines("build/dec/LOCAL/ATTR.TXT", in.lines, INTRO_LINES_MAX);
    for (int32_t &o : in.line_offset) o = 350;
    in.title_offset = -320.0f;
    if (!fuzz_frame()) return 0;
    font_load_assets();
    // Long enough for a few pages (each stays 4 s and leaves in about 1 s).
    for (int step = 0; step < 1500 && in.state != INTRO_OVER; step++) {
        intro_tick();
        if (step % 50 == 0) intro_draw();
    }
    for (const char *text : g_font.texts) font_draw_text(0, 0, text, 1, 0, 1);
    return 0;
}
