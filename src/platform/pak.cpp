// Container reading, the container cache and the LZW unpacker.
#include "platform/pak.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "platform/app.h"
#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/gamedir.h"
#include "platform/paths.h"

static int g_disk_reads = 0;  // process-wide, for the cache's tests

int pak_disk_reads() { return g_disk_reads; }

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

// The next code of `width` bits from `*bit` on, least significant bit first;
// -1 once fewer than `width` bits are left.
static inline int lzw_next_code(const uint8_t *packed, int32_t packed_size, uint64_t *bit, int width) {
    if (*bit + (uint64_t)width > (uint64_t)packed_size * 8) return -1;
    const uint64_t byte = *bit >> 3;
    uint32_t v = packed[byte];
    if (byte + 1 < (uint64_t)packed_size) v |= (uint32_t)packed[byte + 1] << 8;
    if (byte + 2 < (uint64_t)packed_size) v |= (uint32_t)packed[byte + 2] << 16;
    const int code = (int)((v >> (*bit & 7)) & ((1u << width) - 1));
    *bit += (uint64_t)width;
    return code;
}

// Codes widen as the table passes 512, 1024 and 2048 entries.
static inline int lzw_width_after(int next_free, int width) {
    if (next_free == 512) return 10;
    if (next_free == 1024) return 11;
    if (next_free == 2048) return 12;
    return width;
}

int32_t lzw_unpack(const uint8_t *packed, int32_t packed_size, uint8_t *out, int32_t out_size) {
    if (out_size <= 0 || packed_size <= 0) return 0;
    uint16_t prefix[4096];
    uint8_t suffix[4096];
    uint8_t stack[4096];
    int width = 9;
    int next_free = 258;
    int prev = -1;
    int32_t written = 0;
    uint64_t bit = 0;
    for (;;) {
        const int code = lzw_next_code(packed, packed_size, &bit, width);
        if (code < 0 || code == 257) break;
        if (code == 256) {
            width = 9;
            next_free = 258;
            prev = -1;
            continue;
        }
        // The string of the code, collected backwards on the stack.
        int depth = 0;
        uint8_t first;
        if (code < 256) {
            stack[depth++] = (uint8_t)code;
            first = (uint8_t)code;
        } else if (code < next_free || (code == next_free && prev >= 0)) {
            int c = code;
            uint8_t extra = 0;
            bool kwk = code == next_free;
            if (kwk) c = prev;
            while (c >= 256) {
                if (depth >= 4096) return -1;
                stack[depth++] = suffix[c];
                c = prefix[c];
            }
            if (depth >= 4096) return -1;
            stack[depth++] = (uint8_t)c;
            first = (uint8_t)c;
            if (kwk) {
                // The previous string followed by its own first byte.
                if (depth >= 4096) return -1;
                extra = first;
                std::memmove(stack + 1, stack, (size_t)depth);
                stack[0] = extra;
                depth++;
            }
        } else {
            return -1;
        }
        while (depth > 0 && written < out_size) out[written++] = stack[--depth];
        if (prev >= 0 && next_free <= 4095) {
            prefix[next_free] = (uint16_t)prev;
            suffix[next_free] = first;
            next_free++;
            width = lzw_width_after(next_free, width);
        }
        prev = code;
        if (written >= out_size) break;
    }
    return written;
}

int32_t lzw_unpacked_size(const uint8_t *packed, int32_t packed_size, int32_t out_size) {
    if (out_size <= 0 || packed_size <= 0) return 0;
    // Only the length of each table entry's string: lzw_unpack's stack holds
    // at most 4096 bytes, so a longer string is its failure too.
    uint16_t length[4096];
    int width = 9;
    int next_free = 258;
    int prev = -1;
    int32_t written = 0;
    uint64_t bit = 0;
    auto length_of = [&](int code) { return code < 256 ? 1 : (int)length[code]; };
    for (;;) {
        const int code = lzw_next_code(packed, packed_size, &bit, width);
        if (code < 0 || code == 257) break;
        if (code == 256) {
            width = 9;
            next_free = 258;
            prev = -1;
            continue;
        }
        int n;
        if (code < 256) n = 1;
        else if (code < next_free) n = length_of(code);
        else if (code == next_free && prev >= 0) n = length_of(prev) + 1;  // the previous string and its first byte
        else return -1;
        if (n > 4096) return -1;
        written += n < out_size - written ? n : out_size - written;
        if (prev >= 0 && next_free <= 4095) {
            length[next_free] = (uint16_t)(length_of(prev) + 1);
            next_free++;
            width = lzw_width_after(next_free, width);
        }
        prev = code;
        if (written >= out_size) break;
    }
    return written;
}

void pak_cache_clear() {
    AppRecord *a = app_record();
    if (!a) return;
    for (PakSlot &s : a->pak_cache) {
        std::free(s.buffer);
        s = PakSlot{};
    }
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
    FILE *f = std::fopen(path, "wb");
    if (!f) return;
    std::fwrite(data, 1, n, f);
    std::fclose(f);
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
    bool found = false;
    for (int i = 0; i < s->entries; i++) {
        PakEntry c = pak_entry(s->buffer, s->dir_offset, i);
        if (!c.name[0]) continue;
        if (ascii_equal_nocase(c.name, member)) {
            e = c;
            found = true;
            break;
        }
    }
    if (!found || !entry_in_bounds(e, s->dir_offset)) return nullptr;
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
        std::fprintf(stderr, "gravlin: %s is damaged in the game's files (%ld of %ld bytes)\n", name, got,
                     (long)e.unpacked);
        std::free(out);
        return nullptr;
    }
    dump_member(container, e.name, out, e.unpacked);
    FILE *f = std::tmpfile();
    if (!f) {
        std::free(out);
        return nullptr;
    }
    bool ok = std::fwrite(out, 1, e.unpacked, f) == e.unpacked && std::fflush(f) == 0;
    std::free(out);
    if (!ok) {
        std::fclose(f);
        return nullptr;
    }
    std::rewind(f);
    return f;
}
