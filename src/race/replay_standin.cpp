// Stand-in until replays and ghosts are built: no ghost, no replay buffer.
#include "race/replay.h"

#include <cstdio>
#include <cstring>

#include "platform/bytes.h"
#include "platform/paths.h"

// Keeps the ghost record at its defaults and records nothing, while the header check does read a
// replay file's first 36 bytes and judge them.
GhostRun g_ghost;

void rep_ghost_load(int track) { (void)track; }

int rep_save_replay(int track, int number) {
    (void)track;
    (void)number;
    return 0;
}

void rep_reset_run() { g_ghost = GhostRun{}; }

int rep_check_header(const char *path, ReplayHeader *header) {
    *header = ReplayHeader{};
    FILE *f = path_fopen(path, "rb");
    if (!f) return 0;
    // Eight magic bytes and seven 32-bit fields: 8 + 7 x 4 = 36. A shorter file is refused with
    // the header still at its defaults.
    uint8_t raw[36];
    const size_t got = std::fread(raw, 1, sizeof raw, f);
    std::fclose(f);
    if (got != sizeof raw) return 0;
    ByteReader r(raw, sizeof raw);
    r.bytes(header->magic, 8);
    header->track = r.i32();
    header->reversed = r.i32();
    header->car = r.i32();
    header->laps = r.i32();
    header->difficulty = r.i32();
    header->cheat_bits = r.i32();
    header->steps = r.i32();
    return std::memcmp(header->magic, "GVRPL01", 8) == 0 && header->steps >= 1 && header->steps <= 60000 &&
           header->track >= 1 && header->track <= 6;
}
