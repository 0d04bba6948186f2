#include "world/file_bytes.h"

#include <cstdio>

#include "platform/mem.h"
#include "platform/pak.h"
#include "platform/paths.h"

namespace {

constexpr int64_t kFileLimit = 256ll << 20;

// From the file's current position to its end.
WorldReadResult read_open_file(FILE *f, uint8_t **bytes, int64_t *length) {
    *bytes = nullptr;
    *length = 0;
    long start = std::ftell(f);
    if (start < 0 || std::fseek(f, 0, SEEK_END) != 0) return WORLD_READ_FAILED;
    long end = std::ftell(f);
    if (end < start || end - start > kFileLimit || std::fseek(f, start, SEEK_SET) != 0) return WORLD_READ_FAILED;
    size_t n = (size_t)(end - start);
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
