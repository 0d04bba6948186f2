// Stand-in until the sequel race's set-up is built: no cars are set up.
#include "sequel/race/host.h"

#include <cstdlib>

#include "platform/env.h"

T2HostRun g_t2_host;

void t2r_host_setup(int track, const char *data_folder) {
    (void)track;
    (void)data_folder;
}

void t2r_lerp_cars(float t) { (void)t; }
void t2r_sync_effects(float t) { (void)t; }

void t2r_host_reset_run() { g_t2_host = T2HostRun{}; }

float t2r_tick_rate() {
    const char *hz = env_get("GV_T2HZ");
    if (!hz) return 17.7f;
    const double r = std::atof(hz);
    return (float)(!(r >= 5.0) ? 5.0 : r > 50.0 ? 50.0 : r);  // NaN too
}
