// The sequel menu's font and sprite sheet as the menu reads them: the guest
// copies of codes 1 and 2, then the host's own copy drawing texts in every
// font and the sprites, centred by the guest's headers too.
#include "fuzz_support.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/guest_map.h"

namespace {

constexpr GuestAddr kList = 0x300000;

void load(void *) { t2m_load_by_codes(kList); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    if (!fuzz_frame()) return 0;
    fuzz_put("GRAF1/MENUL.FNT", data, size);
    fuzz_put("GRAF1/MENUL.SPR", data, size);
    t2_guest_reset();
    t2_pool_setup();
    t2_menu_set_live(1);
    const int32_t list[] = {1, 2, -1, -1, 1, 2, -1};
    for (int k = 0; k < 7; k++) t2_wr_i32(kList + 4 * (GuestAddr)k, list[k]);
    t2_menu_run(load, nullptr, nullptr);
    for (int font = 0; font < 5; font++) {
        t2m_draw_text(-3, 190, "\x01Az09 \x02\x03\x04~", font, 1, 2);
        t2m_draw_text(300, -2, "WIDE TEXT", font, 15, T2M_SPACING_DEFAULT);
    }
    for (int n = 0; n < 40; n++) {
        t2m_draw_sprite(n * 9 - 20, n * 5 - 10, n);
        t2m_draw_sprite_centred(n);
    }
    t2m_release_by_codes(kList, 0);
    t2_menu_set_live(0);
    return 0;
}
