// A speech sample (SOUND/THREE.RAW, the countdown's first phrase and one of
// the rotation's) loaded by the race's sound set-up, then said and mixed.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("SOUND/THREE.RAW", data, size);
    fuzz_race_sound(20);
    return 0;
}
