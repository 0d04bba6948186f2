// A league scene's node file (SCENE011/SPLINES.PTH) as the scene page reads
// it, with the generated name list: cameras and objects into their slots,
// objects registered, every node evaluated; the counts stay within the
// tables and nothing is written past the scene's words.
#include <cstdlib>

#include "fuzz_support.h"
#include "sequel/menu/keyframes.h"
#include "sequel/menu/page_league_scene.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest_map.h"

namespace {

constexpr uint32_t kMark = 0x5EA1ED00u;
constexpr GuestAddr kAfter = T2_SCENE_WHEEL_ADDR + 4;  // the words after the scene's own

void load(void *) {
    T2ScratchFrame frame(480);
    const GuestAddr record = frame.addr + 8, file = frame.addr + 0x70, paths = frame.addr + 0x120;
    const GuestAddr names = t2_pool_alloc(T2_SCENE_NAME_ROWS * T2_SCENE_NAME_SIZE);
    t2_wr_u32(T2_SCENE_NAMES_WORD, names);
    t2_guest_put_string(paths, "\\anims\\scene011.dat", 64);
    t2_guest_put_string(paths + 64, "splines.txt", 64);
    if (names && t2_file_open(file, paths, paths + 64) == 0) {
        t2m_scene_read_names(file, names);
        t2_file_close(file);
    }
    t2_guest_put_string(paths + 64, "splines.pth", 64);
    t2_clear_block_lists();
    if (t2_file_open(file, paths, paths + 64) != 0) return;
    t2_file_read(file, record, 4);
    t2m_scene_load_nodes(file, record, paths, 1);
    t2_file_close(file);
    for (double t : {0.0, 0.5, 0.99}) {
        for (int i = 0; i < T2_SCENE_CAMERAS; i++) {
            t2g_anim_node_eval(t2_rd_u32(T2_EYE_NODES_ADDR + 4 * (GuestAddr)i), t);
            t2g_anim_node_eval(t2_rd_u32(T2_LOOK_NODES_ADDR + 4 * (GuestAddr)i), t);
        }
        for (int c = 0; c < T2_SCENE_OBJECTS; c++) t2g_anim_node_eval(t2_rd_u32(T2_OBJ_NODES_ADDR + 4 * (GuestAddr)c), t);
    }
    t2m_release_block_lists();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("SCENE011/SPLINES.PTH", data, size);
    t2_guest_reset();
    t2_pool_setup();
    t2_menu_set_live(1);
    t2_wr_u32(kAfter, kMark);
    t2_menu_run(load, nullptr, nullptr);
    if (t2_rd_u32(kAfter) != kMark) std::abort();
    const int32_t objects = t2_rd_i32(T2_SCENE_OBJECT_COUNT_ADDR), eyes = t2_rd_i32(T2_SCENE_EYE_COUNT_ADDR);
    if (objects < 0 || objects > T2_SCENE_OBJECTS || eyes < 0) std::abort();
    t2_menu_set_live(0);
    return 0;
}
