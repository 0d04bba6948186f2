// A league scene's name list (SCENE011/SPLINES.TXT) as the scene page reads
// it: at most 49 rows of names cut to their 20 bytes, the end mark after
// them, nothing written past the 50-row table.
#include <cstdlib>

#include "fuzz_support.h"
#include "sequel/menu/page_league_scene.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest_map.h"

namespace {

// A word the loader has no reason to write; if it differs after the run, something wrote behind
// the table.
constexpr uint32_t kMark = 0x5EA1ED00u;
// The table's size in bytes, and so also the offset of the first byte behind it, where the mark
// goes.
constexpr uint32_t kTable = T2_SCENE_NAME_ROWS * T2_SCENE_NAME_SIZE;

GuestAddr g_names = 0;
int g_rows = 0;

// Runs under t2_menu_run. The frame holds the file block and then two 64-byte texts, the 128 extra
// bytes. If the file does not open, g_rows keeps the 0 set before the run.
void load(void *) {
    T2ScratchFrame frame(T2_FILE_BLOCK_SIZE + 128);
    const GuestAddr file = frame.addr, path = frame.addr + T2_FILE_BLOCK_SIZE;
    t2_guest_put_string(path, "\\anims\\scene011.dat", 64);
    t2_guest_put_string(path + 64, "splines.txt", 64);
    if (t2_file_open(file, path, path + 64) != 0) return;
    g_rows = t2m_scene_read_names(file, g_names);
    t2_file_close(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("SCENE011/SPLINES.TXT", data, size);
    t2_guest_reset();
    t2_pool_setup();
    t2_menu_set_live(1);
    g_names = t2_pool_alloc(kTable + 16);
    // The globals outlive one input, so a count left by the last one must not be checked against
    // this one's table.
    g_rows = 0;
    t2_wr_u32(g_names + kTable, kMark);
    t2_menu_run(load, nullptr, nullptr);
    if (t2_rd_u32(g_names + kTable) != kMark) std::abort();
    // One row fewer than the table has, because the end mark needs a row of its own. With no names
    // read it must stand in row 0.
    if (g_rows < 0 || g_rows > T2_SCENE_NAME_ROWS - 1) std::abort();
    if (t2_get(g_names + T2_SCENE_NAME_SIZE * (GuestAddr)g_rows, T2SNAME_NUMBER) != -1) std::abort();
    for (int r = 0; r < g_rows; r++) {
        const GuestAddr row = g_names + T2_SCENE_NAME_SIZE * (GuestAddr)r;
        if (t2_rd_u8(row + T2SNAME_FIRST.off + T2_SCENE_NAME_TEXT - 1) != 0) std::abort();
        if (t2_rd_u8(row + T2SNAME_SECOND.off + T2_SCENE_NAME_TEXT - 1) != 0) std::abort();
    }
    t2_menu_set_live(0);
    return 0;
}
