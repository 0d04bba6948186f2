// Stand-in until the sequel race's set-up is built: no cars are set up.
#include "sequel/race/host.h"

T2HostRun g_t2_host;

void t2r_host_setup(int track, const char *data_folder) {
    (void)track;
    (void)data_folder;
}

void t2r_restart_track() {}
void t2r_lerp_cars(float t) { (void)t; }

void t2r_host_reset_run() { g_t2_host = T2HostRun{}; }
