// The sequel track's look for the host's drawing; see track_view.h.
#include "sequel/runtime/track_view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/arith.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "render/filler.h"

namespace {

// Derives a track's drawing settings from its number, the race condition and files on disk. The
// condition is settled first, since it selects the view folder, the backdrop, the fog colour and
// the distance table. The look is parsed from the track's text file, while the distance table is
// read as raw bytes from the view folder. No state is kept between calls, so each one consults the
// environment or the disk again.
constexpr int kPathText = 700;
constexpr int kNumbers = 11;

// The eleven numbers of the TRACK_DATA section.
int track_numbers(const char *name, int out[kNumbers]) {
    FILE *f = path_fopen(name, "r");
    if (!f) return 0;
    char line[512];
    bool in = false;
    int n = 0;
    while (n < kNumbers && std::fgets(line, sizeof line, f)) {
        const char *p = line + std::strspn(line, " \t");
        if (!in) {
            in = std::strncmp(p, "TRACK_DATA", 10) == 0;
            continue;
        }
        if (*p == '*') continue;
        // A 'd' with no number after it is passed over, so "d-60000 red d3" yields -60000 and 3.
        for (const char *q = std::strchr(line, 'd'); q && n < kNumbers; q = std::strchr(q + 1, 'd')) {
            char *end = nullptr;
            long v = std::strtol(q + 1, &end, 10);
            if (end != q + 1) out[n++] = (int)v;
        }
    }
    std::fclose(f);
    // On failure, out may already hold the first few numbers.
    return n == kNumbers;
}

}  // namespace

int t2_track_condition(int track) {
    int c = env_int("GV_COND", 0);
    if (c < 0 || c > 2) c = 0;
    if (c == 1 && (track == 5 || track == 7)) c = 0;
    return c;
}

void t2_track_view_folder(int track, int condition, char *out, int size) {
    auto exists_with = [&](char letter) {
        char mmp[kPathText];
        // The low bit gives day (0) and fog (2) the same folder, and night its own.
        std::snprintf(mmp, sizeof mmp, "build/dec/MAP%d%c%d1/MAP%d.MMP", track, letter, condition & 1, track);
        return path_exists(mmp) != 0;
    };
    char letter = 'L';
    if (const char *set = env_get("GV_T2SET")) {
        // Only the first character counts, and a set that isn't there falls back to L without
        // trying H.
        if (set[0] && set[0] != 'L' && exists_with(set[0])) letter = set[0];
    } else if (exists_with('H')) {
        letter = 'H';
    }
    std::snprintf(out, (size_t)size, "build/dec/MAP%d%c%d1", track, letter, condition & 1);
}

int t2_track_has_backdrop(int track, int condition) { return !(condition == 2 || track == 7); }

int t2_track_look(const char *track_folder, int track, int detail, int condition, T2TrackLook *out) {
    char name[kPathText];
    std::snprintf(name, sizeof name, "%s/MAP%dDAT.DTR", track_folder, track);
    int v[kNumbers];
    if (!track_numbers(name, v)) return 0;
    T2TrackLook &l = *out;
    l.limited = detail != 3;
    // With a first number of -60000, detail 2 gives 60000 and detail 1 gives 48000, whose piece
    // range is 57600.
    l.draw_depth = (float)f2i(detail == 2 ? -(float)v[0] : -0.8f * (float)v[0]);
    l.piece_range = std::fmax(52000.0f, 1.2f * l.draw_depth);
    l.fog_index = condition == 0 ? (v[4] & 255) : condition == 1 ? 0 : 19;
    for (int i = 0; i < 3; i++) {
        l.blend_colour1[i] = v[5 + i];
        l.blend_colour2[i] = v[8 + i];
    }
    return 1;
}

int t2_track_distance_table(const char *view_folder, int track, int condition, T2DistanceTable *out) {
    if (track == 7 || !(condition == 2 || (condition == 1 && track != 4))) return 0;
    char name[kPathText];
    std::snprintf(name, sizeof name, "%s/DEPTH%d.DPT", view_folder, condition);
    out->bytes.assign(R_DISTANCE_TABLE_BYTES, 0);
    size_t n = 0;
    if (FILE *f = path_fopen(name, "rb")) {
        n = std::fread(out->bytes.data(), 1, out->bytes.size(), f);
        std::fclose(f);
    }
    out->near_distance = condition == 2 ? 25000.0f : 35000.0f;
    out->far_distance = condition == 2 ? 0.0f : 6000.0f;
    // A short file is refused, though out has already been overwritten by then.
    if (n == (size_t)R_DISTANCE_TABLE_BYTES && !env_get("GV_NOFADE")) return 1;
    std::fprintf(stderr, "note: no distance table at %s\n", name);
    return 0;
}
