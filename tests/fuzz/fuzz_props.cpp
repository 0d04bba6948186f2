// The props: a prop spline (MAP1OST.SPL) placed with the track's kinds as
// the race loads it (prop_load), then a car driven through them for a few
// steps with one prop kicked.
#include "fuzz_support.h"
#include "game/frame_loop.h"
#include "platform/env.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/props.h"
#include "world/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MAP1/MAP1OST.SPL", data, size);
    prop_load(nullptr, "build/dec/MAP1", "build/dec/MAP1L", 1);
    static Drawable body;
    g_car_place.body = &body;
    env_set("GV_PROPKICK", "0,5000");
    g_race_loop.race_clock = 1.0f;
    PlayerCar &car = g_cars.car;
    car.speed = 20000.0f;
    for (int step = 0; step < 8 && g_props.count > 0; step++) {
        const Prop &p = g_props.prop[step % g_props.count];
        car.x = p.x;
        car.y = p.y + 300.0f;
        car.height = p.height;
        prop_tick();
    }
    env_unset("GV_PROPKICK");
    g_car_place.body = nullptr;
    return 0;
}
