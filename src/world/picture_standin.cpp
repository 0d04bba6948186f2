/*
 * Supplies the name rule and an overlay reader that opens no file: each request prints a note,
 * leaves the buffer fully transparent and returns 0.
 */
#include "world/picture_standin.h"

#include <cstdio>
#include <cstring>

#include "platform/settings.h"

const char *pic_hires_name(const char *name) {
    static char buffers[4][600];
    static int next = 0;
    char *b = buffers[next++ & 3];
    std::snprintf(b, 600, "%s", name);
    char *dot = std::strrchr(b, '.');
    if (g_geom.scale == 2 && dot && dot > b && dot[-1] == 'L') dot[-1] = 'H';
    return b;
}

int pic_load_pkc(const char *path, int16_t *buffer) {
    // Bytes of 0xFF make every int16 entry -1.
    std::memset(buffer, 0xFF, (size_t)64000 * g_geom.scale * g_geom.scale * sizeof(int16_t));
    std::fprintf(stderr, "note: no picture at %s\n", pic_hires_name(path));
    return 0;
}
