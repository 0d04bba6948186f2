// gravlin.cfg in the home folder: read as every run reads it, its key names
// handed to the bindings, and the text written back formatted.
#include "fuzz_support.h"
#include "platform/input.h"
#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put_home("gravlin.cfg", data, size);
    cfg_load();
    const char *names[CFG_ACTIONS];
    for (int i = 0; i < CFG_ACTIONS; i++) names[i] = g_settings.key_names[i];
    inp_load_bindings(names);
    char out[4096];
    cfg_format(out, (int)sizeof out);
    return 0;
}
