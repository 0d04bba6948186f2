// The sequel's replay and ghost files.
#include <cstring>
#include <stdexcept>

#include "mk_t2replays.h"

namespace {

// Offsets within the race record. Four entries of 44 bytes starting at 16 end at 192, just short
// of the mode word at 200.
constexpr size_t kRaceRecord = 292, kEntries = 16, kEntry = 44, kMode = 200, kLaps = 256;
// Six bindings of seven 4-byte words: 6 * 7 * 4 = 168.
constexpr size_t kBindings = 168;

void put_at(Bytes &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + (size_t)i] = (uint8_t)(v >> (8 * i));
}

// Team, car and initials take 12 bytes; the rest of the 44-byte entry is zero.
void put_entry(Bytes &b, const MkT2Entry &e) {
    mk_put_i32(b, e.team);
    mk_put_i32(b, e.car);
    b.insert(b.end(), e.initials, e.initials + 4);
    b.resize(b.size() + kEntry - 12, 0);
}

void put_frames(Bytes &b, const std::vector<MkT2Frame> &frames) {
    for (const MkT2Frame &f : frames) {
        mk_put_f32(b, f.step);
        mk_put_f32(b, f.fixed);
        for (int32_t c : f.controls) mk_put_i32(b, c);
    }
}

// Six bindings: key bindings with the scan codes of the arrow keys,
// right shift and control (player `p` adds 0x40 so the two sets differ).
void put_bindings(Bytes &b, int p) {
    static const uint32_t codes[6] = {0x48, 0x50, 0x4B, 0x4D, 0x36, 0x1D};
    for (uint32_t code : codes) {
        // The last word holds the code: the first binding is 0x48 for player 0 and 0x88 for player
        // 1.
        for (uint32_t w : {1u, 0u, 1u, 0u, 0u, 0u, code + 0x40u * (uint32_t)p}) mk_put_u32(b, w);
    }
}

}  // namespace

Bytes mk_t2_race_record(const std::vector<MkT2Entry> &entries, int32_t track, uint32_t mode, int32_t laps) {
    // A fifth entry would cover bytes 192 to 235 and collide with the mode word.
    if (entries.size() > 4) throw std::runtime_error("mkgame: a race has at most 4 entries");
    Bytes r(kRaceRecord, 0);
    put_at(r, 0, (uint32_t)entries.size());
    put_at(r, 4, (uint32_t)track);
    for (size_t i = 0; i < entries.size(); i++) {
        const size_t e = kEntries + kEntry * i;
        put_at(r, e, (uint32_t)entries[i].team);
        put_at(r, e + 4, (uint32_t)entries[i].car);
        std::memcpy(&r[e + 8], entries[i].initials, 4);
    }
    put_at(r, kMode, mode);
    put_at(r, kLaps, (uint32_t)laps);
    return r;
}

// A negative count gives an empty list. Frames 3, 10, 17 and so on get 1023 in control 2, so the
// input is not uniform; the other fields keep their defaults.
std::vector<MkT2Frame> mk_t2_frames(int frames) {
    std::vector<MkT2Frame> out((size_t)(frames < 0 ? 0 : frames));
    for (size_t k = 0; k < out.size(); k++)
        if (k % 7 == 3) out[k].controls[2] = 1023;
    return out;
}

// The frame count word is written as given and not compared with the frames that follow, so a
// caller can make a file whose count disagrees with its contents.
Bytes mk_t2replay_bytes(int32_t frames_word, int32_t car, const Bytes &race_record,
                        const std::vector<MkT2Frame> &frames) {
    if (race_record.size() != kRaceRecord) throw std::runtime_error("mkgame: a race record is 292 bytes");
    Bytes b;
    mk_put_i32(b, frames_word);
    mk_put_i32(b, car);
    put_bindings(b, 0);
    put_bindings(b, 1);
    // Guards the fixed layout: the race record has to start at byte 344, which puts the first
    // frame at 344 + 292 = 636.
    if (b.size() != 8 + 2 * kBindings) throw std::runtime_error("mkgame: the bindings are 168 bytes");
    b.insert(b.end(), race_record.begin(), race_record.end());
    put_frames(b, frames);
    return b;
}

Bytes mk_t2ghost_bytes(const MkT2Ghost &g) {
    Bytes b = mk_bytes("GV2G");
    mk_put_u32(b, g.version);
    mk_put_u32(b, g.track);
    // A negative frames_word asks for the real frame count; any other value is written as it is,
    // even if it disagrees.
    mk_put_u32(b, (uint32_t)(g.frames_word < 0 ? (int64_t)g.frames.size() : g.frames_word));
    mk_put_u32(b, g.slot);
    put_entry(b, g.entry);
    // Unlike a replay, a ghost carries just one set of bindings.
    put_bindings(b, 0);
    put_frames(b, g.frames);
    return b;
}
