// GEN/CARS.DTR: the car table (CARS_DATA) as the race reads it, every car's
// parameters set up and driven for a few steps, and every car's cockpit
// layout (the COCK sections).
#include "fuzz_support.h"
#include "race/car.h"
#include "world/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("GEN/CARS.DTR", data, size);
    static CarSpec table[CAR_TABLE_MAX];
    int n = car_read_cars_dtr(table, CAR_TABLE_MAX, "build/dec/GEN/CARS.DTR");
    for (int i = 0; i < n && i < CAR_TABLE_MAX; i++) {
        static PlayerCar car;
        car = PlayerCar{};
        car_setup_params(&car, &table[i], 260.0f);
        CarControls in;
        in.throttle = 1.0f;
        in.steer = 0.3f;
        in.gear_step = 1;
        for (int step = 0; step < 50; step++) car_step(&car, &in);
        car_speed_kmh(&car);
        dtr_cockpit_layout(i);
    }
    return 0;
}
