// The sequel race's set-up on the generated folder with the bytes in place
// of every table file it reads (the game's CARS.DTR, MISC.DTR and CRUSC.DTR,
// and the track's MAP1DAT.DTR): a seed holds all their sections at once.
// Four cars race on track 1, as an arcade race of the menu has them.
#include "fuzz_support.h"
#include "sequel/race/t2r.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    for (const char *member : {"GAME/CARS.DTR", "GAME/MISC.DTR", "GAME/CRUSC.DTR", "MAP1/MAP1DAT.DTR"})
        fuzz_put(member, data, size);
    static const int teams[4] = {0, 1, 2, 3}, cars[4] = {1, 2, 3, 0};
    t2r_guest_setup(1, 0, 4, teams, cars);
    return 0;
}
