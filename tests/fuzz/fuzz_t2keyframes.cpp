// The fly-through's take files (GEN/SCENE0.PTH) as the page reads them:
// the nodes into the take's slots, then every slot evaluated along its
// curves; nothing is written past the slot tables and the blocks go back.
#include <cstdlib>

#include "fuzz_support.h"
#include "sequel/menu/keyframes.h"
#include "sequel/menu/page_flythrough.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest_map.h"

namespace {

constexpr uint32_t kMark = 0x5EA1ED00u;

void load(void *) {
    T2ScratchFrame frame(592);
    const GuestAddr file = frame.addr + 0x70, record = frame.addr + 8, path = frame.addr + 0x120;
    t2_guest_put_string(path, "\\data\\gen.dat", 64);
    t2_guest_put_string(path + 64, "scene0.pth", 64);
    t2_clear_block_lists();
    if (t2_file_open(file, path, path + 64) != 0) return;
    t2_file_read(file, record, 4);
    t2m_take_load_nodes(file, record, 0);
    t2_file_close(file);
    for (double t : {0.0, 0.37, 0.5, 1.0}) {
        t2g_anim_node_eval(t2_rd_u32(T2_EYE_NODES_ADDR), t);
        t2g_anim_node_eval(t2_rd_u32(T2_LOOK_NODES_ADDR), t);
        for (int k = 0; k < T2M_TAKE_CARS; k++) t2g_anim_node_eval(t2_rd_u32(T2_OBJ_NODES_ADDR + 4 * (GuestAddr)k), t);
    }
    t2m_release_block_lists();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("GEN/SCENE0.PTH", data, size);
    t2_guest_reset();
    t2_pool_setup();
    t2_menu_set_live(1);
    t2_wr_u32(T2_SCENE_OBJECT_WORDS_ADDR, kMark);
    t2_menu_run(load, nullptr, nullptr);
    if (t2_rd_u32(T2_SCENE_OBJECT_WORDS_ADDR) != kMark) std::abort();
    // Only take 0's slots are filled.
    for (int s = T2M_TAKE_CARS; s < T2_SCENE_OBJECTS; s++)
        if (t2_rd_u32(T2_OBJ_NODES_ADDR + 4 * (GuestAddr)s) != 0) std::abort();
    t2_menu_set_live(0);
    return 0;
}
