// gravlin.replays/replay%d%d.rpl: the header check the records page and
// GV_REPLAYFILE make, then the steps read into the replay buffer as a
// playback does and the replay written back and checked again; a file the
// race would play drives the car through its steps.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "race/car.h"
#include "race/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    mkdir((fuzz_home() + "/gravlin.replays").c_str(), 0755);
    fuzz_put_home("gravlin.replays/replay11.rpl", data, size);
    ReplayHeader h{};
    ReplayStep *steps = rep_buffer();
    if (!steps) return 0;
    // As GV_REPLAYFILE and the records page accept it, with the generated
    // folder's car table: every step then within its ranges.
    static CarSpec table[CAR_TABLE_MAX];
    const int cars = car_read_cars_dtr(table, CAR_TABLE_MAX, "build/dec/GEN/CARS.DTR");
    char why[160];
    if (rep_accept_file("gravlin.replays/replay11.rpl", cars, &h, steps, why, sizeof why)) {
        if (h.car_row < 0 || h.car_row >= cars || h.step_count < 1 || h.step_count > REP_STEPS_MAX) __builtin_trap();
        char fault[80];
        for (int k = 0; k < h.step_count; k++)
            if (rep_step_fault(&steps[k], fault, sizeof fault)) __builtin_trap();
        static PlayerCar car;
        car = PlayerCar{};
        car_setup_params(&car, &table[h.car_row], 260.0f);
        for (int k = 0; k < h.step_count && k < 300; k++) {
            car.control_flags = (uint8_t)(steps[k].flags & ((int)CAR_STEER_ANALOG | (int)CAR_BRAKE_ANALOG));
            car_step(&car, &steps[k].controls);
        }
        car_speed_kmh(&car);
    } else if (why[0] == 0) {
        __builtin_trap();  // a refusal always says why
    }
    // As GV_REPLAYFILE reads it: the header, then the header's count of steps.
    int n = 0;
    if (rep_read_file("gravlin.replays/replay11.rpl", &h, steps, &n) == REP_FILE_BAD_HEADER) return 0;
    if (n > h.step_count || n > REP_STEPS_MAX) __builtin_trap();
    h.step_count = n > 0 ? n : 1;
    if (!rep_write_file("gravlin.replays/replay12.rpl", &h, steps, n > 0 ? n : 1)) return 0;
    ReplayHeader again{};
    // What was written reads back with the same header.
    const int back = rep_read_file("gravlin.replays/replay12.rpl", &again, steps, &n);
    if (back == REP_FILE_MISSING || back == REP_FILE_BAD_HEADER || std::memcmp(&again, &h, sizeof h) != 0)
        __builtin_trap();
    return 0;
}
