// The sequel's replay file "T2REPLAYS/<NAME>.RPL": read into the replay
// buffer and the memory image as the menu's hand-over reads it, then the
// race set up to play it back as the next run's set-up does.
#include "fuzz_support.h"
#include "platform/paths.h"
#include "sequel/race/replays.h"
#include "sequel/runtime/guest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    path_map("T2REPLAYS/X.RPL");  // makes the replay folder
    fuzz_put_home("gravlin.t2replays/X.RPL", data, size);
    t2_guest_reset();
    if (!t2r_replay_read("x")) return 0;
    int teams[4], cars[4];
    const int n = t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS);
    for (int i = 0; i < 4; i++) {
        teams[i] = t2_get(t2_car_entry(i), T2ENTRY_TEAM);
        cars[i] = t2_get(t2_car_entry(i), T2ENTRY_CAR);
    }
    t2r_guest_setup(1, 0, n, teams, cars);
    return 0;
}
