// The race's base effect list GEN/SFXSBASE.DTR as the race's sound set-up
// reads it, then a race's first seconds of engine, skid and speech.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("GEN/SFXSBASE.DTR", data, size);
    fuzz_race_sound(40);
    return 0;
}
