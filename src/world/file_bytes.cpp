/*
 * Reads a whole file through the path layer into one zero-terminated block, and tells a missing
 * file, an unreadable one and a damaged container member apart. Beside that it keeps a table of
 * path hashes, so that a complaint about the same file need not be repeated; world_files_reset_run
 * empties this table.
 */
#include "world/file_bytes.h"

#include <cstdio>

#include "platform/mem.h"
#include "platform/pak.h"
#include "platform/paths.h"

namespace {

constexpr int64_t kFileLimit = 256ll << 20;

// The files already named in this run, by a hash of the path.
constexpr int kSaidMax = 256;
struct FilesRun {
    uint64_t said[kSaidMax] = {};
    int said_count = 0;
};
FilesRun g_files;

uint64_t path_hash(const char *path) {
    uint64_t h = 14695981039346656037ull;
    for (const char *p = path; *p; p++) h = (h ^ (uint8_t)*p) * 1099511628211ull;
    return h;
}

// From the file's current position to its end.
WorldReadResult read_open_file(FILE *f, uint8_t **bytes, int64_t *length) {
    *bytes = nullptr;
    *length = 0;
    long start = std::ftell(f);
    if (start < 0 || std::fseek(f, 0, SEEK_END) != 0) return WORLD_READ_FAILED;
    long end = std::ftell(f);
    // The size is held to the limit before anything is allocated. It counts from where the stream
    // stood: start 100 and end 350 give 250 bytes.
    if (end < start || end - start > kFileLimit || std::fseek(f, start, SEEK_SET) != 0) return WORLD_READ_FAILED;
    size_t n = (size_t)(end - start);
    // The spare byte also means an empty file still gets a real block.
    uint8_t *b = (uint8_t *)mem_alloc(n + 1);
    if (!b) return WORLD_READ_FAILED;
    if (n && std::fread(b, 1, n, f) != n) {
        mem_free(b);
        return WORLD_READ_FAILED;
    }
    b[n] = 0;
    *bytes = b;
    *length = (int64_t)n;
    return WORLD_READ_OK;
}

}  // namespace

WorldReadResult world_read_file(const char *name, uint8_t **bytes, int64_t *length) {
    *bytes = nullptr;
    *length = 0;
    FILE *f = path_fopen(name, "rb");
    if (!f) return pak_member_said(name) ? WORLD_READ_SAID : WORLD_READ_NO_FILE;
    WorldReadResult r = read_open_file(f, bytes, length);
    std::fclose(f);
    return r;
}

void world_files_reset_run() { g_files = FilesRun{}; }

int world_first_saying(const char *path) {
    if (pak_member_said(path)) return 0;  // its container's line named it
    const uint64_t h = path_hash(path ? path : "");
    for (int i = 0; i < g_files.said_count; i++)
        if (g_files.said[i] == h) return 0;
    // Once the table is full a new path is not stored, so it answers 1 at every call: its line is
    // repeated rather than lost.
    if (g_files.said_count < kSaidMax) g_files.said[g_files.said_count++] = h;
    return 1;
}
