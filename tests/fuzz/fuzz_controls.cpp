// CONFIG/CONTROLS.CFG: the game's six driving keys as the bindings read
// them, then the keys read for a step of driving.
#include <cstring>

#include "fuzz_support.h"
#include "platform/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("CONFIG/CONTROLS.CFG", data, size);
    const char *none[6] = {"", "", "", "", "", ""};
    inp_load_bindings(none);
    for (int a = 0; a < 6; a++) inp_binding_name(a);
    static uint8_t keys[512];
    std::memset(keys, 1, sizeof keys);  // every key held
    inp_use_key_state(keys, (int)sizeof keys);
    DriveInput in;
    inp_read_controls(&in);
    inp_use_key_state(nullptr, 0);
    return 0;
}
