// Material libraries (.MLB) and palettes (.COL).
#include "world/material.h"

#include <cstdio>
#include <cstring>

#include "platform/bytes.h"
#include "platform/mem.h"
#include "platform/pak.h"
#include "platform/paths.h"
#include "world/file_bytes.h"

Material mat_table[MAT_SLOTS];
int32_t mat_count = 0;
Palette trk_palette;

// Plain zero is the start state of the table and the palette.
void mat_reset_run() {
    mat_clear_table();
    std::memset(&trk_palette, 0, sizeof trk_palette);
}

void mat_clear_table() {
    mem_clear_large(mat_table, sizeof mat_table);
    mat_count = 0;
}

void trk_set_palette(const uint32_t colour[256]) { std::memcpy(trk_palette.colour, colour, sizeof trk_palette.colour); }

const char *mat_routine_name(int routine) {
    switch (routine) {
    case MAT_SOLID: return "solid";
    case MAT_CUTOUT: return "cut-out";
    case MAT_SEE_THROUGH: return "see-through";
    default: return "other";
    }
}

int mat_load_library(const char *path, int first) {
    uint8_t *bytes = nullptr;
    int64_t length = 0;
    WorldReadResult r = world_read_file(path, &bytes, &length);
    if (r == WORLD_READ_NO_FILE || r == WORLD_READ_SAID) {
        if (r == WORLD_READ_NO_FILE) std::fprintf(stderr, "note: no materials at %s\n", path);
        return 0;
    }
    if (r != WORLD_READ_OK) {
        std::fprintf(stderr, "note: cannot read %s\n", path);
        return 0;
    }
    // The materials point into the library's bytes, which stay for the run.
    if (first >= MAT_SLOTS || first < 0) return 1;
    ByteSpan s{bytes, (uint64_t)length};
    int64_t area_end = length;
    int stored = 0, textured = 0;
    // Materials whose texture lies (in part) past the end of the file, as in
    // a library cut short: said in one line.
    int cut = 0;
    for (int k = 0; 16 * (int64_t)k + 16 <= area_end && first + k < MAT_SLOTS; k++) {
        int64_t rec = 16 * (int64_t)k;
        Material &m = mat_table[first + k];
        int32_t routine = rd_i32(s, rec);
        m.routine = routine == 208 ? MAT_SEE_THROUGH : routine;
        m.width = rd_i32(s, rec + 8);
        m.height = rd_i32(s, rec + 12);
        stored = k + 1;
        int64_t c = rd_i32(s, rec + 4);
        if (c <= 0) continue;
        if (c + 12 > length) {
            cut++;
            continue;
        }
        if (c < area_end) area_end = c;
        int64_t e = rd_i32(s, c + 8);
        if (e < 1 || e > length - 1) {
            cut++;
            continue;
        }
        int32_t frames = rd_i32(s, c);
        if (frames < 1 || frames > MAT_MAX_FRAMES) frames = 1;
        m.frame_count = frames;
        m.texels = bytes + e;
        m.data_size = (int32_t)(length - e);
        // A frame of width x height texels that runs past the end.
        const int64_t texels = m.width > 0 && m.height > 0 ? (int64_t)m.width * m.height : 0;
        bool short_frame = false;
        for (int j = 0; j < frames; j++) {
            int64_t word = c + 8 + 4 * (int64_t)j;
            int64_t f = s.has((uint64_t)word, 4) ? rd_i32(s, word) : 0;
            if (!s.has((uint64_t)word, 4) || f > length - 1) short_frame = true;
            if (f < 1 || f > length - 1) f = e;
            m.frame[j] = bytes + f;
            m.frame_size[j] = (int32_t)(length - f);
            if (m.frame_size[j] < texels) short_frame = true;
        }
        if (short_frame) cut++;
        textured++;
    }
    // A last record cut in the middle (the records end at the file's end).
    const int64_t left = area_end - 16 * (int64_t)stored;
    if (area_end == length && left > 0 && left < 16 && first + stored < MAT_SLOTS) cut++;
    if (stored > 0) mat_count = first + stored;
    if (first == 0) std::fprintf(stderr, "materials: %d records, %d with a texture\n", mat_count, textured);
    if (length == 0) std::fprintf(stderr, "materials: %s is empty (0 bytes); no material is read\n", path);
    if (cut > 0)
        std::fprintf(stderr, "materials: %s is cut short: %d of its materials run past its end (%lld bytes)\n", path,
                     cut, (long long)length);
    return 1;
}

void trk_load_palette(const char *path) {
    for (uint32_t &c : trk_palette.colour) c = 0xFF000000u;
    FILE *f = path_fopen(path, "rb");
    if (!f) {
        if (!pak_member_said(path)) std::fprintf(stderr, "note: no palette at %s\n", path);
        return;
    }
    uint8_t rgb[768];
    size_t n = std::fread(rgb, 1, sizeof rgb, f);
    std::fclose(f);
    if (n != sizeof rgb) {
        std::fprintf(stderr, "materials: %s is cut short (%zu of its 768 bytes); the colours stay black\n", path, n);
        return;
    }
    // Six-bit values; stray high bits would spill into the next channel.
    for (int i = 0; i < 256; i++)
        trk_palette.colour[i] = 0xFF000000u | (uint32_t)(rgb[3 * i] & 63) << 18 | (uint32_t)(rgb[3 * i + 1] & 63) << 10 |
                                (uint32_t)(rgb[3 * i + 2] & 63) << 2;
}
