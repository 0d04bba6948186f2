// The sequel menu's texts (LOCAL/STRINGS.TXT) as a page loads them (code
// 3): the table stays within its room, and every line is a text.
#include <cstdlib>

#include "fuzz_support.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/guest_map.h"

namespace {

constexpr GuestAddr kList = 0x300000;
constexpr uint32_t kMark = 0x5EA1ED00u;

void load(void *) { t2m_load_by_codes(kList); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("LOCAL/STRINGS.TXT", data, size);
    t2_guest_reset();
    t2_pool_setup();
    t2_menu_set_live(1);
    const int32_t list[] = {3, -1, -1, 3, -1};
    for (int k = 0; k < 5; k++) t2_wr_i32(kList + 4 * (GuestAddr)k, list[k]);
    t2_wr_u32(T2_ATTRACT_TABLE_ADDR, kMark);
    t2_menu_run(load, nullptr, nullptr);
    if (t2_rd_u32(T2_ATTRACT_TABLE_ADDR) != kMark) std::abort();  // the next table is untouched
    for (uint32_t k = 0; k < T2_STRINGS_TABLE_WORDS && t2_rd_i32(T2_STRINGS_TABLE_ADDR + 4 * k) != -1; k++)
        (void)t2_guest_strnlen(t2_rd_u32(T2_STRINGS_TABLE_ADDR + 4 * k), 4096);
    t2m_release_by_codes(kList, 0);
    t2_menu_set_live(0);
    return 0;
}
