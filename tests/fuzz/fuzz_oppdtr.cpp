// The OPPONENTS rows of a difficulty table (MAP%d%c.DTR) as the opponents
// read them, then used as their speed rows.
#include "fuzz_support.h"
#include "race/opponents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MAP1/MAP1B.DTR", data, size);
    OpponentProfile rows[OPP_MAX];
    int n = opp_read_profiles("build/dec/MAP1/MAP1B.DTR", rows, OPP_MAX);
    volatile float sum = 0.0f;
    for (int i = 0; i < n; i++) sum = sum + rows[i].target_speed * rows[i].steering_gain;
    return 0;
}
