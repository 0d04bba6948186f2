// The menu room's camera paths (GEN/P_<t>.MCM) as the menu reads them: the
// counts stay within the 15 points of each list, and nothing past the three
// records is written.
#include <cstdlib>

#include "fuzz_support.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/guest_map.h"

namespace {

constexpr uint32_t kMark = 0x5EA1ED00u;

void load(void *) {
    t2_guest_put_string(0x300000, "p_1.mcm", 16);
    t2m_load_room_paths(0x300000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("GEN/P_1.MCM", data, size);
    t2_guest_reset();
    t2_pool_setup();
    t2_menu_set_live(1);
    const GuestAddr after = T2_ROOM_PATHS_ADDR + T2_ROOM_PATHS * T2_ROOM_PATH_SIZE;
    t2_wr_u32(after, kMark);
    t2_menu_run(load, nullptr, nullptr);
    if (t2_rd_u32(after) != kMark) std::abort();
    for (int r = 0; r < T2_ROOM_PATHS; r++) {
        const int32_t n = t2_rd_i32(T2_ROOM_PATHS_ADDR + T2_ROOM_PATH_SIZE * (GuestAddr)r);
        if (n < 0 || n > T2_ROOM_PATH_POINTS) std::abort();
    }
    t2_menu_set_live(0);
    return 0;
}
