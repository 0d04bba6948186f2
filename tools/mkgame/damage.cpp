// Damaged containers, one for each fault the data check looks for.
#include <cstdio>

#include "mkgame.h"

namespace {

// Low byte first, as set_i32 writes it; at + 3 must lie inside b.
int32_t get_i32(const Bytes &b, size_t at) {
    return (int32_t)((uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) |
                     ((uint32_t)b[at + 3] << 24));
}
void set_i32(Bytes &b, size_t at, int32_t v) {
    for (int i = 0; i < 4; i++) b[at + (size_t)i] = (uint8_t)((uint32_t)v >> (8 * i));
}

// The directory entry to damage: the first member, or the first of a kind
// (lzw 1 or 0; -1 = any).  Returns its offset in the file, or 0.
size_t find_entry(const Bytes &b, int want_lzw, size_t *dir_start) {
    // One 32-byte entry plus the size word; this also keeps the subtractions below from wrapping.
    if (b.size() < 36) return 0;
    int32_t d = get_i32(b, b.size() - 4);
    if (d <= 0 || d % 32 || (size_t)d >= b.size() - 3) return 0;
    *dir_start = b.size() - 4 - (size_t)d;
    for (size_t e = *dir_start; e + 32 <= b.size() - 4; e += 32) {
        // An empty name, as in the filler entry of a container without members.
        if (b[e] == 0x3A) continue;
        int32_t lzw = get_i32(b, e + 28);
        if (want_lzw < 0 || (want_lzw == 1) == (lzw != 0)) return e;
    }
    return 0;
}

}  // namespace

// Works on a copy and changes either its length or one 32-bit field. An empty result means that no
// entry suits the damage asked for.
Bytes mk_damage_bytes(const Bytes &in, MkDamage how) {
    Bytes b = in;
    size_t dir = 0, e = 0;
    switch (how) {
    case MK_DAMAGE_TRUNCATE_35:
        b.resize(35);
        return b;
    case MK_DAMAGE_DIR_SIZE_33:
        set_i32(b, b.size() - 4, 33);
        return b;
    case MK_DAMAGE_DIR_SIZE_ZERO:
        set_i32(b, b.size() - 4, 0);
        return b;
    case MK_DAMAGE_DIR_SIZE_HUGE:
        // Rounded up to a multiple of 32, so that only the range is wrong: a 100-byte file gets
        // 128.
        set_i32(b, b.size() - 4, (int32_t)((b.size() + 31) / 32 * 32));
        return b;
    case MK_DAMAGE_NEGATIVE_OFFSET:
        if (!(e = find_entry(b, -1, &dir))) return {};
        set_i32(b, e + 16, -1);
        return b;
    case MK_DAMAGE_NEGATIVE_STORED:
        if (!(e = find_entry(b, -1, &dir))) return {};
        set_i32(b, e + 20, -1);
        return b;
    case MK_DAMAGE_PAST_DIRECTORY:
        if (!(e = find_entry(b, -1, &dir))) return {};
        // Makes the member end one byte inside the directory: dir 100 and stored 40 give offset
        // 61, so the end is 101.
        set_i32(b, e + 16, (int32_t)dir - get_i32(b, e + 20) + 1);
        return b;
    case MK_DAMAGE_UNPACKED_HUGE:
        if (!(e = find_entry(b, -1, &dir))) return {};
        set_i32(b, e + 24, 64 * 1024 * 1024 + 1);
        return b;
    case MK_DAMAGE_LZW_SHORT:
        if (!(e = find_entry(b, 1, &dir))) return {};
        // The stream stays as it is, but the entry now claims one byte more.
        set_i32(b, e + 24, get_i32(b, e + 24) + 1);
        return b;
    case MK_DAMAGE_PLAIN_SIZE:
        // With nothing stored, the size written below would be -1 instead of one byte too few.
        if (!(e = find_entry(b, 0, &dir)) || get_i32(b, e + 20) < 1) return {};
        set_i32(b, e + 24, get_i32(b, e + 20) - 1);
        return b;
    }
    return {};
}

bool mk_damage_container(const std::string &path, MkDamage how) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    Bytes b;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + n);
    std::fclose(f);
    Bytes d = mk_damage_bytes(b, how);
    // Returns before writing, so the file stays as it was; otherwise the damaged bytes go to the
    // same path.
    if (d.empty()) return false;
    return mk_write_file(path, d);
}
