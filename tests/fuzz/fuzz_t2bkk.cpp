// A page picture of the sequel's menu as a page loads and draws it: read as
// the page's background (code 4), then drawn at both resolutions' limits.
#include "fuzz_support.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/guest_map.h"

namespace {

constexpr GuestAddr kList = 0x300000;

void load_and_draw(void *) {
    t2m_load_by_codes(kList);
    const GuestAddr pic = t2_rd_u32(T2_MENU_PICTURE_WORD);
    t2m_draw_picture(pic + T2PIC_HEADER.off, t2_get(pic, T2PIC_PIXELS_WORD));
    t2m_release_by_codes(kList, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    if (!fuzz_frame()) return 0;
    fuzz_put("GRAF1/FUZZ.BKK", data, size);
    t2_guest_reset();
    t2_pool_setup();
    t2_menu_set_live(1);
    const int32_t list[] = {4, -1, -1, 4, -1};
    for (int k = 0; k < 5; k++) t2_wr_i32(kList + 4 * (GuestAddr)k, list[k]);
    t2_wr_u32(T2_MENU_PICTURE_WORD, t2_pool_alloc(32));
    t2_guest_put_string(T2_PICTURE_NAME_ADDR, "fuzz.bkk", T2_PICTURE_NAME_SIZE);
    t2_menu_run(load_and_draw, nullptr, nullptr);
    t2_menu_set_live(0);
    return 0;
}
