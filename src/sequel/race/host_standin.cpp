// Stand-ins until the sequel race's set-up and ticks are built: no cars
// are set up, nothing is copied out of the image.
#include <cstdio>

#include "platform/app.h"
#include "sequel/race/host.h"
#include "sequel/race/ticks.h"

T2HostRun g_t2_host;
T2Presentation g_t2_show;
T2Snapshots g_t2_snap;

void t2r_host_setup(int track, const char *data_folder) {
    (void)data_folder;
    g_t2_host.track = track;
}

void t2r_restart_track() {
    char folder[32], number[16];
    std::snprintf(folder, sizeof folder, "build/dec/MAP%d", g_t2_host.track);
    std::snprintf(number, sizeof number, "%d", g_t2_host.track);
    app_restart(3, folder, number);
}

void t2r_lerp_cars(float t) { (void)t; }

void t2r_host_reset_run() {
    g_t2_host = T2HostRun{};
    g_t2_show = T2Presentation{};
    g_t2_snap = T2Snapshots{};
}
