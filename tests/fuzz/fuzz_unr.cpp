// MAP1L/MAP1.UNR, the track container (.UNR): its objects decoded as meshes: the first
// track loaded as the race loads it, its ground queried and one small frame
// of it drawn.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MAP1L/MAP1.UNR", data, size);
    fuzz_use_track(fuzz_load_track());
    return 0;
}
