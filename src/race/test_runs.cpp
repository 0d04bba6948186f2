// The driver's test runs.
#include "race/test_runs.h"

#include <cstdio>
#include <cstdlib>

#include "platform/env.h"

// Reads the process's resident memory from a statm file and reports it once per test cycle, with
// the cycle's number carried from step to step in GV_CYCLE_AT.
long drv_resident_pages(const char *statm_path) {
    FILE *f = std::fopen(statm_path, "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    int got = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return got == 2 && resident > 0 ? resident : 0;
}

int drv_cycle_test_step() {
    int cycles = env_int("GV_CYCLETEST", 0);
    int cycle = env_int("GV_CYCLE_AT", 0);
    // 256 pages of 4 kB make 1 MB, so 5120 pages print as 20.
    std::printf("cycle %d: %ld MB held\n", cycle, drv_resident_pages("/proc/self/statm") / 256);
    if (cycles <= cycle) return 1;
    char text[16];
    std::snprintf(text, sizeof text, "%d", cycle + 1);
    env_set("GV_CYCLE_AT", text);
    return 0;
}
