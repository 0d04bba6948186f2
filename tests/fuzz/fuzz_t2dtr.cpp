// The sequel's DTR tables: the bytes as GAME/MISC.DTR and MAP1/MAP1DAT.DTR,
// every table of the eight read as the race set-up reads them, then a row
// of each read back.
#include "fuzz_support.h"
#include "sequel/runtime/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("GAME/MISC.DTR", data, size);
    fuzz_put("GAME/CARS.DTR", data, size);
    fuzz_put("MAP1/MAP1DAT.DTR", data, size);
    t2_guest_reset();
    uint32_t sum = 0;
    for (int t = 0; t < T2_DTR_TABLE_COUNT; t++) {
        int rows = t2_dtr_load_table((T2DtrTable)t, 1);
        const T2DtrSection &s = T2_DTR_SECTIONS[t];
        for (int r = 0; r < rows; r++) sum += t2_rd_u32(s.base + s.stride * (uint32_t)r);
    }
    volatile uint32_t keep = sum;
    (void)keep;
    return 0;
}
