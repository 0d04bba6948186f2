// The sequel's car model as the race's car set-up loads it (team 1's first
// car, CARS101/AUTO1.3DX), then its blocks looked up by the set-up's names.
#include "fuzz_support.h"
#include "sequel/menu/t2m.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("CARS101/AUTO1.3DX", data, size);
    t2_guest_reset();
    t2_guest_patch_init();
    // Car 0 of the race record is team 0's car 0; its slot word is a word
    // of its car record.
    const GuestAddr slot = T2_CARS_ADDR + T2CAR_BODY_ROW.off, io = 0x13F000, name = 0x13F010;
    t2_set(T2_CARS_ADDR, T2CAR_INDEX, 0);
    t2_car_model_load(slot);
    static const char *const names[] = {"fauto", "MV_mauto", "rauto", "fai"};
    for (const char *n : names) {
        t2_guest_put_string(name, n, 16);
        t2_wr_i32(io, t2_rd_i32(slot));
        t2_model_find_block(name, io);
    }
    for (GuestAddr w = 0; w < 8; w++) {
        t2_wr_i32(io, t2_rd_i32(slot));
        t2_model_find_block(T2_WHEEL_NAMES_ADDR + 4 * w, io);
    }
    return 0;
}
