// The sequel's replay file "T2REPLAYS/<NAME>.RPL" (a 636-byte header: frames,
// the recorded car, two sets of six 28-byte bindings, the 292-byte race
// record; then 32-byte frames) and its time-attack ghost file
// "REPLAYS/t2attack<track>.rpl" ("GV2G", version, track, frames, the ghost's
// slot, its 44-byte entry, its bindings, the frames).  Little-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "mkgame.h"

struct MkT2Frame {
    float step = 1.1f / 17.7f;   // the step time
    float fixed = 1.0f / 17.7f;  // the clock step
    int32_t controls[6] = {1023, 0, 0, 0, 0, 0};
};

struct MkT2Entry {
    int32_t team = 0, car = 0;
    char initials[4] = {'J', 'R', 'V', 0};
};

// A race record as a race of `entries` on track `track` (0..6) leaves it:
// car count, track, the entries' team, car and initials, the mode word and
// the laps; every other byte 0.
Bytes mk_t2_race_record(const std::vector<MkT2Entry> &entries, int32_t track, uint32_t mode, int32_t laps);

// `frames` frames whose controls accelerate, steering left over every
// seventh frame.
std::vector<MkT2Frame> mk_t2_frames(int frames);

// The replay file; `frames_word` is the header's count (normally the
// number of frames given).  The bindings are 168 bytes of a pattern each.
Bytes mk_t2replay_bytes(int32_t frames_word, int32_t car, const Bytes &race_record,
                        const std::vector<MkT2Frame> &frames);

struct MkT2Ghost {
    uint32_t version = 2;
    uint32_t track = 1;  // as in the track's MAP name
    uint32_t slot = 0;
    MkT2Entry entry;
    std::vector<MkT2Frame> frames = mk_t2_frames(40);
    int64_t frames_word = -1;  // the header's count; -1: the number of frames
};
Bytes mk_t2ghost_bytes(const MkT2Ghost &g);
