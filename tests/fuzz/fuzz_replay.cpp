// gravlin.replays/replay%d%d.rpl: the header check the records page and
// GV_REPLAYFILE make, then the steps read into the replay buffer as a
// playback does and the replay written back and checked again.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "race/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    mkdir((fuzz_home() + "/gravlin.replays").c_str(), 0755);
    fuzz_put_home("gravlin.replays/replay11.rpl", data, size);
    ReplayHeader h{};
    ReplayStep *steps = rep_buffer();
    if (!steps) return 0;
    // As GV_REPLAYFILE reads it: the header, then the header's count of steps.
    int n = 0;
    if (rep_read_file("gravlin.replays/replay11.rpl", &h, steps, &n) == REP_FILE_BAD_HEADER) return 0;
    if (n > h.step_count || n > REP_STEPS_MAX) __builtin_trap();
    h.step_count = n > 0 ? n : 1;
    if (!rep_write_file("gravlin.replays/replay12.rpl", &h, steps, n > 0 ? n : 1)) return 0;
    ReplayHeader again{};
    // What was written checks back as the same header.
    if (!rep_check_header("gravlin.replays/replay12.rpl", &again) || std::memcmp(&again, &h, sizeof h) != 0)
        __builtin_trap();
    return 0;
}
