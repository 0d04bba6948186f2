// The sequel's formatted print and the DTR section reader.
#include "sequel/runtime/text.h"

#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"
#include "sequel/runtime/guest_map.h"
#include "world/file_bytes.h"

namespace {

// Width and precision above this give the same first 255 characters as
// any larger value, so they are limited before the host's printf sees them.
constexpr long kFieldLimit = 1024;

struct Spec {
    char flags[8];  // of "-+ #0", each at most once
    long width = -1;
    long precision = -1;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Parses the collected characters as flags, width, precision and 'l's.
bool parse_spec(const char *s, int n, Spec *out) {
    int i = 0, nf = 0;
    while (i < n && std::strchr("-+ #0", s[i])) {
        if (!std::memchr(out->flags, s[i], (size_t)nf)) out->flags[nf++] = s[i];
        i++;
    }
    out->flags[nf] = 0;
    if (i < n && is_digit(s[i])) {
        long w = 0;
        for (; i < n && is_digit(s[i]); i++)
            if (w <= kFieldLimit) w = w * 10 + (s[i] - '0');
        out->width = w > kFieldLimit ? kFieldLimit : w;
    }
    if (i < n && s[i] == '.') {
        i++;
        long p = 0;
        for (; i < n && is_digit(s[i]); i++)
            if (p <= kFieldLimit) p = p * 10 + (s[i] - '0');
        out->precision = p > kFieldLimit ? kFieldLimit : p;
    }
    while (i < n && s[i] == 'l') i++;
    return i == n;
}

// Formats one conversion into `out` (at most 255 characters); the host
// format is built here from the parsed pieces only.
// Flags and precision that the C library leaves undefined for a conversion
// ('#' outside o x X f g, '0' on c and s, a precision on c) are dropped.
int format_one(const Spec &sp, char conv, uint64_t slot, char *out) {
    char fmt[40];
    int k = 0;
    fmt[k++] = '%';
    for (const char *f = sp.flags; *f; f++) {
        if (*f == '#' && !std::strchr("oxXfg", conv)) continue;
        if (*f == '0' && (conv == 'c' || conv == 's')) continue;
        fmt[k++] = *f;
    }
    if (sp.width >= 0) k += std::snprintf(fmt + k, sizeof fmt - (size_t)k, "%ld", sp.width);
    if (sp.precision >= 0 && conv != 'c') k += std::snprintf(fmt + k, sizeof fmt - (size_t)k, ".%ld", sp.precision);
    fmt[k++] = conv;
    fmt[k] = 0;
    char wide[4096];
    int n = 0;
    uint32_t low = (uint32_t)slot;
    switch (conv) {
    case 's': {
        char text[1024];
        t2_guest_string(low, text, sizeof text);
        n = std::snprintf(wide, sizeof wide, fmt, text);
        break;
    }
    case 'f':
    case 'g': {
        double d;
        std::memcpy(&d, &slot, 8);
        n = std::snprintf(wide, sizeof wide, fmt, d);
        break;
    }
    case 'd':
    case 'i':
    case 'c':
        n = std::snprintf(wide, sizeof wide, fmt, (int)(int32_t)low);
        break;
    default:  // u x X o
        n = std::snprintf(wide, sizeof wide, fmt, (unsigned)low);
        break;
    }
    if (n < 0) n = 0;
    if (n > T2_SPRINTF_CONVERSION_MAX) n = T2_SPRINTF_CONVERSION_MAX;
    std::memcpy(out, wide, (size_t)n);
    return n;
}

}  // namespace

int t2_guest_vsprintf(GuestAddr dst, GuestAddr fmt, const T2Arg *args, int count) {
    char text[1024];
    t2_guest_string(fmt, text, sizeof text);
    char out[T2_SPRINTF_MAX + 256 + 1];
    int len = 0, next = 0;
    auto append = [&](const char *s, int n) {
        if (n > T2_SPRINTF_MAX - len) n = T2_SPRINTF_MAX - len;
        if (n > 0) std::memcpy(out + len, s, (size_t)n);
        if (n > 0) len += n;
    };
    const char *p = text;
    while (*p && len < T2_SPRINTF_MAX) {
        if (*p != '%') {
            append(p++, 1);
            continue;
        }
        const char *start = p++;
        int nflags = 0;
        while (nflags < 13 && p[nflags] && std::strchr("0123456789.-+ #l", p[nflags])) nflags++;
        char conv = p[nflags];
        if (conv == 0) {  // the format ends inside a conversion: keep the text
            append(start, (int)(p + nflags - start));
            break;
        }
        const char *flags = p;
        p += nflags + 1;
        if (conv == '%') {
            append("%", 1);
            continue;
        }
        uint64_t slot = next < count ? args[next].bits : 0;
        next++;
        Spec sp;
        if (std::strchr("diuxXocsfg", conv) && parse_spec(flags, nflags, &sp)) {
            char one[T2_SPRINTF_CONVERSION_MAX + 1];
            append(one, format_one(sp, conv, slot, one));
        } else {
            append(start, (int)(p - start));  // not a conversion we format: as text
        }
    }
    out[len] = 0;
    t2_guest_write(dst, out, (uint32_t)len + 1);
    return len;
}

// --- DTR sections ---

namespace {

void trim(char *s) {
    char *b = s;
    while (*b == ' ' || *b == '\t') b++;
    size_t n = std::strlen(b);
    while (n && (b[n - 1] == ' ' || b[n - 1] == '\t' || b[n - 1] == '\r' || b[n - 1] == '\n')) n--;
    std::memmove(s, b, n);
    s[n] = 0;
}

bool is_sep(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

namespace {

// The rows of one section; *empty when the file holds no byte at all (said
// once a run, as the first game's tables say it).
int load_section(const char *path, const char *section, GuestAddr base, uint32_t stride, uint32_t row_size,
                 uint32_t max_rows, bool *empty) {
    *empty = false;
    FILE *f = path_fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "tarvok 2: no %s\n", path);
        return 0;
    }
    const uint64_t room = (uint64_t)max_rows * stride;
    bool limited = max_rows != UINT32_MAX;
    char line[1024];
    bool inside = false;
    uint32_t rows = 0, offset = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (!inside) {
            trim(line);
            inside = std::strcmp(line, section) == 0;
            continue;
        }
        char *p = line;
        for (;;) {
            while (*p && is_sep(*p)) p++;
            if (!*p || *p == '*') break;
            char *tok = p;
            while (*p && !is_sep(*p)) p++;
            char saved = *p;
            *p = 0;
            if (std::strcmp(tok, "END_LIST") == 0) {
                std::fclose(f);
                return (int)rows;
            }
            uint64_t at = (uint64_t)rows * stride + offset;
            GuestAddr field = base + (uint32_t)at;
            const char *value = tok + 1;
            uint32_t size = 0;
            switch (tok[0]) {
            case 'd': size = 4; break;
            case 'f': size = 4; break;
            case 'x': size = 4; break;
            case 's': size = 12; break;
            default: break;
            }
            if (size && (!limited || at + size <= room)) {
                switch (tok[0]) {
                case 'd': t2_wr_i32(field, (int32_t)(uint32_t)std::strtoll(value, nullptr, 10)); break;
                case 'f': t2_wr_f32(field, std::strtod(value, nullptr)); break;
                case 'x': t2_wr_u32(field, (uint32_t)std::strtoull(value, nullptr, 16)); break;
                case 's': {
                    char name[12] = {};
                    std::strncpy(name, value, 11);
                    t2_guest_write(field, name, 12);
                    break;
                }
                }
            }
            offset += size;
            if (offset == row_size) {
                rows++;
                offset = 0;
                if (rows >= max_rows) {
                    std::fclose(f);
                    return (int)rows;
                }
            }
            *p = saved;
        }
    }
    *empty = std::ftell(f) == 0;
    std::fclose(f);
    if (*empty && world_first_saying(path))
        std::fprintf(stderr, "tarvok 2: %s is empty (0 bytes); none of its sections is read\n", path);
    // The section ran to the file's end with no END_LIST: the file was cut.
    if (inside && world_first_saying(path))
        std::fprintf(stderr, "tarvok 2: %s is cut short in its section %s (no END_LIST); %u rows are read\n", path,
                     section, (unsigned)rows);
    return (int)rows;
}

}  // namespace

int t2_dtr_load_section(const char *path, const char *section, GuestAddr base, uint32_t stride, uint32_t row_size,
                        uint32_t max_rows) {
    bool empty = false;
    return load_section(path, section, base, stride, row_size, max_rows, &empty);
}

const T2DtrSection T2_DTR_SECTIONS[T2_DTR_TABLE_COUNT] = {
    {"CAR_PARAMS", "build/dec/GAME/CARS.DTR", T2_CAR_PARAMS_ADDR, T2_CAR_PARAMS_ROW_SIZE, T2_CAR_PARAMS_ROW_SIZE,
     T2_CAR_PARAMS_ROWS},
    {"CRUSCOTTI", "build/dec/GAME/CRUSC.DTR", T2_CRUSCOTTI_ADDR, T2_CRUSCOTTI_ROW_SIZE, T2_CRUSCOTTI_ROW_SIZE,
     T2_CRUSCOTTI_ROWS},
    {"SKILLS", "build/dec/GAME/MISC.DTR", T2_SKILLS_ADDR, T2_SKILLS_ROW_SIZE, T2_SKILLS_ROW_SIZE, T2_SKILLS_ROWS},
    {"CD_TRACKS", "build/dec/GAME/MISC.DTR", T2_CD_TRACKS_ADDR, 4, 4, T2_CD_TRACKS},
    {"DAMAGES", "build/dec/GAME/MISC.DTR", T2_DAMAGES_ADDR, T2_DAMAGES_ROW_SIZE, T2_DAMAGES_ROW_SIZE,
     T2_DAMAGES_ROWS},
    {"TRACK_DATA", "build/dec/MAP%d/MAP%dDAT.DTR", T2_TRACK_DATA_ADDR, T2_TRACK_DATA_SIZE, T2_TRACK_DATA_SIZE, 1},
    {"OSTACLES", "build/dec/MAP%d/MAP%dDAT.DTR", T2_OSTACLES_ADDR, T2_OSTACLES_ROW_SIZE, T2_OSTACLES_ROW_SIZE,
     T2_OSTACLES_ROWS},
    {"ANIMATIONS", "build/dec/MAP%d/MAP%dDAT.DTR", T2_ANIMATIONS_ADDR, T2_ANIMATION_SIZE, T2_ANIMATION_FILE_BYTES,
     T2_ANIMATIONS},
};

int t2_dtr_load_table(T2DtrTable which, int track) {
    if (which < 0 || which >= T2_DTR_TABLE_COUNT) return 0;
    const T2DtrSection &t = T2_DTR_SECTIONS[which];
    char path[64];
    std::snprintf(path, sizeof path, t.file, track, track);
    bool empty = false;
    const int rows = load_section(path, t.section, t.base, t.stride, t.row_size, t.max_rows, &empty);
    // The game's own tables always hold rows: a file without them is
    // damaged (a missing or an empty one was said).  A track's obstacles
    // and animations may be none; its track data its reader says.
    if (rows == 0 && !empty && which < T2_DTR_TRACK_DATA && path_exists(path))
        std::fprintf(stderr, "tarvok 2: %s has no %s row; that table stays empty\n", path, t.section);
    return rows;
}
