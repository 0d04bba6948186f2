// The sequel's time-attack ghost "REPLAYS/t2attack1.rpl": read before the
// race set-up as the host's set-up reads it, then a time attack on track 1
// set up against it.
#include "fuzz_support.h"
#include "platform/paths.h"
#include "sequel/race/replays.h"
#include "sequel/race/setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    path_map("REPLAYS/t2attack1.rpl");  // makes the ghosts folder
    fuzz_put_home("gravlin.ghosts/t2attack1.rpl", data, size);
    T2SetupInputs &in = t2r_setup_inputs();
    in.mode = T2MODE_TIME_ATTACK;
    in.ghost_wanted = 1;
    int teams[4] = {2, 0, 0, 0}, cars[4] = {1, 0, 0, 0};
    t2r_ghost_load(1, teams, cars);
    t2r_guest_setup(1, 0, 2, teams, cars);
    return 0;
}
