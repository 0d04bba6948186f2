// A track's .DTR table (MAP1/MAP1A.DTR): TRACK_DATA as the race reads it,
// and the rows of the sections the game's tables hold.
#include "fuzz_support.h"
#include "world/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MAP1/MAP1A.DTR", data, size);
    dtr_track_data("build/dec/MAP1/MAP1A.DTR");
    static DtrRows rows;
    for (const char *section : {"TRACK_DATA", "PROPS", "CARS_DATA", "SOUND_FX"})
        dtr_read_rows("build/dec/MAP1/MAP1A.DTR", section, &rows);
    return 0;
}
