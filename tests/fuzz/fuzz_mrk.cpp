// .MRK: the checkpoint markers (MAP1/MAP1.MRK) and, from the same bytes, the
// slalom gates (MAP1/MAP1SLA.MRK), loaded as the race loads them.
#include "fuzz_support.h"
#include "world/spline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MAP1/MAP1.MRK", data, size);
    fuzz_put("MAP1/MAP1SLA.MRK", data, size);
    trk_load_markers("build/dec/MAP1/MAP1.MRK");
    trk_load_gates("build/dec/MAP1", 1);
    return 0;
}
