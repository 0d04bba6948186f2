// Container reading, the container cache and the LZW unpacker.
#include "platform/pak.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/gamedir.h"
#include "platform/paths.h"

static int g_disk_reads = 0;  // process-wide, for the cache's tests

int pak_disk_reads() { return g_disk_reads; }

namespace {

// The members said to be damaged in this run: each is said once, and the
// readers that asked for one need not say again that it is missing.
constexpr int kSaidMax = 64;
struct PakRun {
    char said[kSaidMax][32] = {};
    int said_count = 0;
};
PakRun g_pak;

}  // namespace

void pak_reset_run() { g_pak = PakRun{}; }

int pak_directory_test(const uint8_t *buf, int64_t size, int32_t *dir_offset, int32_t *entries) {
    if (!buf || size < PAK_MIN_SIZE) return 0;
    int32_t d = rd_i32(ByteSpan{buf, (uint64_t)size}, (uint64_t)size - 4);
    if (d <= 0 || d % PAK_ENTRY_SIZE != 0 || (int64_t)d >= size - 3) return 0;
    *dir_offset = (int32_t)(size - d - 4);
    *entries = d / PAK_ENTRY_SIZE;
    return 1;
}

PakEntry pak_entry(const uint8_t *buf, int32_t dir_offset, int i) {
    PakEntry e{};
    const uint8_t *p = buf + dir_offset + (int64_t)i * PAK_ENTRY_SIZE;
    int n = 0;
    while (n < 16 && p[n] != PAK_NAME_XOR) {
        e.name[n] = (char)(p[n] ^ PAK_NAME_XOR);
        n++;
    }
    e.name[n] = 0;
    ByteSpan s{p, PAK_ENTRY_SIZE};
    e.offset = rd_i32(s, 16);
    e.stored = rd_i32(s, 20);
    e.unpacked = rd_u32(s, 24);
    e.lzw = rd_u32(s, 28);
    return e;
}

static int entry_in_bounds(const PakEntry &e, int32_t dir_offset) {
    return e.offset >= 0 && e.stored >= 0 && (int64_t)e.offset + e.stored <= dir_offset &&
           e.unpacked <= PAK_MAX_UNPACKED;
}

int pak_container_sound(const uint8_t *buf, int64_t size, int *files) {
    int32_t dir_offset, entries;
    *files = 0;
    if (!pak_directory_test(buf, size, &dir_offset, &entries)) return 0;
    for (int i = 0; i < entries; i++) {
        if (buf[dir_offset + (int64_t)i * PAK_ENTRY_SIZE] == PAK_NAME_XOR) continue;
        PakEntry e = pak_entry(buf, dir_offset, i);
        if (!entry_in_bounds(e, dir_offset)) return 0;
        if (e.lzw) {
            // The count lzw_unpack would give, without making the bytes:
            // the check then costs about a read of each member.
            if (lzw_unpacked_size(buf + e.offset, e.stored, (int32_t)e.unpacked) != (int32_t)e.unpacked) return 0;
        } else if ((uint32_t)e.stored != e.unpacked) {
            return 0;
        }
        ++*files;
    }
    return 1;
}

// n bytes from src to dst, which do not overlap; short runs (most strings)
// as two overlapping moves of a fixed size rather than a call.
static inline void copy_run(uint8_t *dst, const uint8_t *src, int32_t n) {
    if (n > 16) {
        std::memcpy(dst, src, (size_t)n);
    } else if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + n - 8, 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else if (n > 0) {
        dst[0] = src[0];
        dst[n / 2] = src[n / 2];
        dst[n - 1] = src[n - 1];
    }
}

// The low n bytes of a word set (n 0..8).
static inline uint64_t low_bytes(int32_t n) { return n >= 8 ? ~(uint64_t)0 : ((uint64_t)1 << (8 * n)) - 1; }

// n bytes (1..16) from src to dst where 16 bytes can be read at src and
// at dst: the 16 destination bytes are written back, those past the n
// with what they held, so nothing past the string changes.
static inline void copy_run16(uint8_t *dst, const uint8_t *src, int32_t n) {
    uint64_t s0, s1, d0, d1;
    std::memcpy(&s0, src, 8);
    std::memcpy(&s1, src + 8, 8);
    std::memcpy(&d0, dst, 8);
    std::memcpy(&d1, dst + 8, 8);
    const uint64_t m0 = low_bytes(n < 8 ? n : 8), m1 = low_bytes(n > 8 ? n - 8 : 0);
    d0 = (s0 & m0) | (d0 & ~m0);
    d1 = (s1 & m1) | (d1 & ~m1);
    std::memcpy(dst, &d0, 8);
    std::memcpy(dst + 8, &d1, 8);
}

// The one LZW decoder, for the unpacker (kWrite) and for the data check's
// count (the same answer without making the bytes).  Every string of the
// table is a run of the output already written: an entry is the previous
// code's string, where it was just written, and one byte more (the first
// byte of the string after it), so it is kept as that run's start and
// length, and a code is a copy from earlier output instead of a walk down
// its prefixes.  Strings stay shorter than 3840 bytes: prefixes always
// name older entries.
template <bool kWrite>
static int32_t lzw_decode(const uint8_t *packed, int32_t packed_size, uint8_t *out, int32_t out_size) {
    if (out_size <= 0 || packed_size <= 0) return 0;
    int32_t start[4096];   // where the entry's string stands in the output (kWrite)
    uint16_t length[4096];
    const uint64_t bits = (uint64_t)packed_size * 8;
    // Below this bit a code's three bytes all lie inside the input.
    const uint64_t whole_bits = packed_size >= 3 ? ((uint64_t)packed_size - 2) * 8 : 0;
    uint64_t bit = 0;
    int width = 9;
    uint32_t mask = (1u << 9) - 1;
    int next_free = 258;
    bool have_prev = false;
    int32_t prev_start = 0, prev_length = 0;  // the previous code's string in the output
    int32_t written = 0;
    while (bit + (uint64_t)width <= bits) {
        const uint64_t byte = bit >> 3;
        uint32_t v = packed[byte];
        if (bit < whole_bits) {
            v |= (uint32_t)packed[byte + 1] << 8 | (uint32_t)packed[byte + 2] << 16;
        } else {
            if (byte + 1 < (uint64_t)packed_size) v |= (uint32_t)packed[byte + 1] << 8;
            if (byte + 2 < (uint64_t)packed_size) v |= (uint32_t)packed[byte + 2] << 16;
        }
        const int code = (int)((v >> (bit & 7)) & mask);
        bit += (uint64_t)width;

        int32_t from, n;  // the code's string: n bytes, from `from` in the output
        if (code < 256) {
            if constexpr (kWrite) out[written] = (uint8_t)code;
            from = written;
            n = 1;
            written++;
        } else if (code >= 258 && code < next_free) {
            n = length[code];
            const int32_t room = out_size - written;
            const int32_t take = n < room ? n : room;
            if constexpr (kWrite) {
                // The run lies wholly before `written`: no overlap.  (The
                // count keeps no starts: it never reads one.)
                const int32_t at = start[code];
                uint8_t *dst = out + written;
                const uint8_t *src = out + at;
                if (take <= 16 && room >= 16 && written - at >= 16)
                    copy_run16(dst, src, take);
                else
                    copy_run(dst, src, take);
            }
            from = written;
            written += take;
        } else if (code == 256) {
            width = 9;
            mask = (1u << 9) - 1;
            next_free = 258;
            have_prev = false;
            continue;
        } else if (code == 257) {
            break;
        } else if (code == next_free && have_prev) {
            // The previous string followed by its own first byte.
            n = prev_length + 1;
            const int32_t room = out_size - written;
            const int32_t take = n < room ? n : room;
            if constexpr (kWrite) {
                std::memcpy(out + written, out + prev_start, (size_t)(take < prev_length ? take : prev_length));
                if (take == n) out[written + prev_length] = out[prev_start];
            }
            from = written;
            written += take;
        } else {
            return -1;
        }
        if (have_prev && next_free <= 4095) {
            if constexpr (kWrite) start[next_free] = prev_start;
            length[next_free] = (uint16_t)(prev_length + 1);
            next_free++;
            if (next_free == (1 << width) && width < 12) {
                width++;
                mask = (1u << width) - 1;
            }
        }
        have_prev = true;
        prev_start = from;
        prev_length = n;
        if (written >= out_size) break;
    }
    return written;
}

int32_t lzw_unpack(const uint8_t *packed, int32_t packed_size, uint8_t *out, int32_t out_size) {
    return lzw_decode<true>(packed, packed_size, out, out_size);
}

int32_t lzw_unpacked_size(const uint8_t *packed, int32_t packed_size, int32_t out_size) {
    return lzw_decode<false>(packed, packed_size, nullptr, out_size);
}

void pak_cache_clear() {
    AppRecord *a = app_record();
    if (!a) return;
    for (PakSlot &s : a->pak_cache) {
        std::free(s.buffer);
        s = PakSlot{};
    }
}

int pak_member_said(const char *name) {
    if (!name) return 0;
    if (std::strncmp(name, "build/dec/", 10) == 0) name += 10;
    for (int i = 0; i < g_pak.said_count; i++)
        if (ascii_equal_nocase(g_pak.said[i], name)) return 1;
    return 0;
}

// Says once a run that a member is damaged (`why` in the parenthesis).
static void say_damaged(const char *name, const char *why) {
    if (pak_member_said(name)) return;
    if (g_pak.said_count < kSaidMax && std::strlen(name) < sizeof g_pak.said[0])
        std::snprintf(g_pak.said[g_pak.said_count++], sizeof g_pak.said[0], "%s", name);
    std::fprintf(stderr, "gravlin: %s is damaged in the game's files (%s)\n", name, why);
}

// The first other member whose stored bytes share some with entry `self`'s,
// or -1.  Two names for the very same bytes are no damage.
static int overlapping_member(const PakSlot &s, int self, const PakEntry &e) {
    if (e.stored <= 0) return -1;
    const int64_t start = e.offset, end = (int64_t)e.offset + e.stored;
    for (int i = 0; i < s.entries; i++) {
        if (i == self || s.buffer[s.dir_offset + (int64_t)i * PAK_ENTRY_SIZE] == PAK_NAME_XOR) continue;
        ByteSpan d{s.buffer + s.dir_offset + (int64_t)i * PAK_ENTRY_SIZE, PAK_ENTRY_SIZE};
        const int64_t o = rd_i32(d, 16), n = rd_i32(d, 20);
        if (o < 0 || n <= 0 || (o == start && o + n == end)) continue;
        if (o < end && start < o + n) return i;
    }
    return -1;
}

// Reads the whole container file; the buffer is a plain allocation, since
// the cache outlives every run.
static uint8_t *read_container(const char *container, int32_t *size_out) {
    AppRecord *a = app_record();
    char file_name[32], path[1100];
    std::snprintf(file_name, sizeof file_name, "%.15s.DAT", container);
    const char *folders[3] = {a->dir_data, a->dir_gfx, a->dir_anims};
    bool found = false;
    for (const char *folder : folders) {
        if (folder[0] && path_find_nocase(folder, file_name, path, sizeof path)) {
            found = true;
            break;
        }
    }
    if (!found) return nullptr;
    FILE *f = file_open_regular(path);
    if (!f) return nullptr;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size < PAK_MIN_SIZE || st.st_size > INT32_MAX) {
        std::fclose(f);
        return nullptr;
    }
    size_t size = (size_t)st.st_size;
    uint8_t *buf = (uint8_t *)std::malloc(size);
    if (!buf) {
        std::fclose(f);
        return nullptr;
    }
    size_t got = std::fread(buf, 1, size, f);
    std::fclose(f);
    g_disk_reads++;
    int32_t dir_offset, entries;
    if (got != size || !pak_directory_test(buf, (int64_t)size, &dir_offset, &entries)) {
        std::free(buf);
        return nullptr;
    }
    *size_out = (int32_t)size;
    return buf;
}

static PakSlot *cache_slot(const char *container) {
    AppRecord *a = app_record();
    for (PakSlot &s : a->pak_cache) {
        if (s.buffer && ascii_equal_nocase(s.name, container)) {
            s.stamp = (uint32_t)++a->pak_clock;
            return &s;
        }
    }
    int pick = -1;
    for (int i = 0; i < PAK_SLOTS; i++) {
        if (!a->pak_cache[i].buffer) {
            pick = i;
            break;
        }
    }
    if (pick < 0) {
        pick = 0;
        for (int i = 1; i < PAK_SLOTS; i++)
            if (a->pak_cache[i].stamp < a->pak_cache[pick].stamp) pick = i;
    }
    int32_t size = 0;
    uint8_t *buf = read_container(container, &size);
    if (!buf) return nullptr;
    PakSlot &s = a->pak_cache[pick];
    std::free(s.buffer);
    s = PakSlot{};
    std::snprintf(s.name, sizeof s.name, "%.15s", container);
    s.buffer = buf;
    s.size = size;
    pak_directory_test(buf, size, &s.dir_offset, &s.entries);
    s.stamp = (uint32_t)++a->pak_clock;
    return &s;
}

namespace {

// A member handed out: its unpacked bytes, owned by the stream.
struct MemberStream {
    uint8_t *data;
    size_t size;
    size_t pos;
};

ssize_t member_read(void *cookie, char *buf, size_t n) {
    MemberStream *m = (MemberStream *)cookie;
    const size_t left = m->pos < m->size ? m->size - m->pos : 0;
    if (n > left) n = left;
    std::memcpy(buf, m->data + m->pos, n);
    m->pos += n;
    return (ssize_t)n;
}

// As on a file: any place from the start on, past the end included (where
// a read then gives nothing).
int member_seek(void *cookie, off64_t *offset, int whence) {
    MemberStream *m = (MemberStream *)cookie;
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? (int64_t)m->pos
                         : whence == SEEK_END ? (int64_t)m->size
                                              : -1;
    if (base < 0 || (*offset > 0 && *offset > INT64_MAX - base) || base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    m->pos = (size_t)(base + *offset);
    *offset = (off64_t)m->pos;
    return 0;
}

int member_close(void *cookie) {
    MemberStream *m = (MemberStream *)cookie;
    std::free(m->data);
    std::free(m);
    return 0;
}

// The unpacked bytes (a malloc'd block, taken over) as a read-only stream
// that frees them when it is closed: a member is read from memory like any
// file, and nothing is written to the disk for it, so a packed game needs
// no temporary folder.  The stream has no descriptor (fileno gives -1).
FILE *member_stream(uint8_t *data, size_t size) {
    MemberStream *m = (MemberStream *)std::malloc(sizeof(MemberStream));
    if (!m) {
        std::free(data);
        return nullptr;
    }
    *m = MemberStream{data, size, 0};
    const cookie_io_functions_t io = {member_read, nullptr, member_seek, member_close};
    FILE *f = fopencookie(m, "rb", io);
    if (!f) member_close(m);
    return f;
}

}  // namespace

static void dump_member(const char *container, const char *stored_name, const uint8_t *data, uint32_t n) {
    const char *dir = env_get("GV_PACKDUMP");
    if (!dir || !dir[0]) return;
    // Names come from the game's files: never let one leave the dump folder.
    if (!path_name_is_safe(container) || !path_name_is_safe(stored_name) ||
        std::strchr(container, '/') || std::strchr(stored_name, '/'))
        return;
    char folder[1100], path[1200];
    std::snprintf(folder, sizeof folder, "%s/%s", dir, container);
    mkdir(folder, 0755);
    std::snprintf(path, sizeof path, "%s/%s", folder, stored_name);
    path_write_file_atomic(path, data, n);
}

FILE *pak_open_member(const char *name) {
    AppRecord *a = app_record();
    if (!a || !name) return nullptr;
    const char *slash = std::strchr(name, '/');
    if (!slash || slash == name || slash - name > 15 || !slash[1]) return nullptr;
    char container[16];
    std::memcpy(container, name, (size_t)(slash - name));
    container[slash - name] = 0;
    const char *member = slash + 1;

    PakSlot *s = cache_slot(container);
    if (!s) return nullptr;
    PakEntry e{};
    int index = -1;
    for (int i = 0; i < s->entries; i++) {
        PakEntry c = pak_entry(s->buffer, s->dir_offset, i);
        if (!c.name[0]) continue;
        if (ascii_equal_nocase(c.name, member)) {
            e = c;
            index = i;
            break;
        }
    }
    if (index < 0 || !entry_in_bounds(e, s->dir_offset)) return nullptr;
    // A directory whose members share bytes was damaged: neither can be
    // trusted to hold its own file.
    const int other = overlapping_member(*s, index, e);
    if (other >= 0) {
        char why[96];
        std::snprintf(why, sizeof why, "its bytes overlap those of %s/%s", container,
                      pak_entry(s->buffer, s->dir_offset, other).name);
        say_damaged(name, why);
        return nullptr;
    }
    uint8_t *out = (uint8_t *)std::malloc((size_t)e.unpacked + 1);
    if (!out) return nullptr;
    const uint8_t *src = s->buffer + e.offset;
    long got;
    if (e.lzw) {
        got = lzw_unpack(src, e.stored, out, (int32_t)e.unpacked);
    } else {
        uint32_t n = (uint32_t)e.stored < e.unpacked ? (uint32_t)e.stored : e.unpacked;
        std::memcpy(out, src, n);
        got = (long)n;
    }
    if (got != (long)e.unpacked) {
        char why[64];
        std::snprintf(why, sizeof why, "%ld of %ld bytes", got, (long)e.unpacked);
        say_damaged(name, why);
        std::free(out);
        return nullptr;
    }
    dump_member(container, e.name, out, e.unpacked);
    return member_stream(out, e.unpacked);
}
