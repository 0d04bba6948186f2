// The sequel's guest files: the bytes as a LOCAL text read as a string list,
// word by word, and as a V652 picture loaded by the menu.
#include "fuzz_support.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"

namespace {

void load_picture(void *) {
    t2_guest_put_string(0x301000, "gfx\\graf1.dat", 64);
    t2_guest_put_string(0x301100, "fuzz.bkk", 64);
    t2_load_picture(0x302000, 0x301000, 0x301100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("LOCAL/FUZZ.TXT", data, size);
    fuzz_put("GRAF1/FUZZ.BKK", data, size);
    t2_guest_reset();
    t2_pool_setup();
    t2_menu_set_live(1);
    t2_guest_put_string(0x300000, "fuzz", 16);
    GuestAddr block = t2_load_string_list(0x300000, 0x310000);
    for (uint32_t k = 0; k < 4096 && t2_rd_i32(0x310000 + 4 * k) != -1; k++)
        (void)t2_guest_strnlen(t2_rd_u32(0x310000 + 4 * k), 4096);
    if (block) t2_pool_free(block);
    t2_guest_put_string(0x300100, "local", 16);
    t2_guest_put_string(0x300000, "FUZZ.TXT", 16);
    if (t2_file_open(0x300200, 0x300100, 0x300000) == 0) {
        while (t2_file_read_line(0x300200, 0x300400, 0) == 0) {
        }
        t2_file_close(0x300200);
    }
    t2_menu_run(load_picture, nullptr, nullptr);
    t2_menu_set_live(0);
    return 0;
}
