// REPLAYS/MAP1.ATK: the time-attack ghost read as a GV_GHOST race loads it,
// then a few steps of recording and playback past the race start.
#include "fuzz_support.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "race/car_ground.h"
#include "race/replay.h"
#include "race/rules.h"
#include "world/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    path_map("REPLAYS/MAP1.ATK");  // makes the ghosts' folder
    fuzz_put_home("gravlin.ghosts/MAP1.ATK", data, size);
    static Drawable car;
    car = Drawable{};
    car.x = 100;
    car.y = -200;
    g_car_place.body = &car;
    g_drv.race_mode = RACE_MODE_ATTACK;
    env_set("GV_GHOST", "1");
    rep_ghost_load(1);
    env_unset("GV_GHOST");
    g_race_state.started = 1;
    for (int k = 0; k < 40; k++) {
        g_race_loop.race_clock = 5.9f + 0.25f * (float)k;
        g_race_state.progress = 0.1f * (float)k;
        g_race_state.total_time = 0.25f * (float)k;
        rep_ghost_tick();
    }
    return 0;
}
