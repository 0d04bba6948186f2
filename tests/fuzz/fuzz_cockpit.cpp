// The cockpit layouts (the COCKnnL and COCKnnH sections of GEN/CARS.DTR),
// read for every car at both resolutions as the race reads them, and the
// numbers of a complete layout used.
#include "fuzz_support.h"
#include "platform/settings.h"
#include "world/text.h"

// Nothing of the program draws the layout yet: its numbers are summed where
// the compiler cannot drop the reading.
int64_t g_fuzz_cockpit_sum = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("GEN/CARS.DTR", data, size);
    int64_t sum = 0;
    for (int scale = 1; scale <= 2; scale++) {
        g_geom.scale = scale;
        for (int car = 0; car < 16; car++) {
            dtr_cockpit_layout(car);
            if (!g_cockpit.complete) continue;
            for (int32_t v : g_cockpit.value) sum += v;
        }
    }
    g_geom.scale = 1;
    g_fuzz_cockpit_sum = sum;
    return 0;
}
