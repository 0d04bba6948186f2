// gravlin.replays/replay%d%d.rpl: the header check the records page and
// GV_REPLAYFILE make, then the steps read into the replay buffer as a
// playback does and the replay written back and checked again.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "platform/bytes.h"
#include "race/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    mkdir((fuzz_home() + "/gravlin.replays").c_str(), 0755);
    fuzz_put_home("gravlin.replays/replay11.rpl", data, size);
    ReplayHeader h{};
    if (!rep_check_header("gravlin.replays/replay11.rpl", &h)) return 0;
    ReplayStep *steps = rep_buffer();
    if (!steps) return 0;
    ByteReader r(data, size);
    r.seek(REP_HEADER_SIZE);
    int n = 0;
    for (; n < h.step_count && r.span.has(r.pos, REP_STEP_SIZE); n++) {
        ReplayStep &s = steps[n];
        s.controls.throttle = r.f32();
        s.controls.brake = r.f32();
        s.controls.steer = r.f32();
        s.controls.gear_step = r.i32();
        s.x = r.f32();
        s.y = r.f32();
        s.flags = r.i32();
    }
    h.step_count = n > 0 ? n : 1;
    if (!rep_write_file("gravlin.replays/replay12.rpl", &h, steps, n > 0 ? n : 1)) return 0;
    ReplayHeader again{};
    // What was written checks back as the same header.
    if (!rep_check_header("gravlin.replays/replay12.rpl", &again) || std::memcmp(&again, &h, sizeof h) != 0)
        __builtin_trap();
    return 0;
}
