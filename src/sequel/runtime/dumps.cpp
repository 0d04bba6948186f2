// Diagnostic dumps of the sequel's image.
#include "sequel/runtime/dumps.h"

#include <cstdio>

#include "platform/paths.h"
#include "sequel/runtime/guest_map.h"

// The hook log belongs to the world queries; a build without them has no
// log, and its size is 0.
__attribute__((weak)) uint32_t t2_hook_log_size() { return 0; }

int t2_is_built_in() { return 1; }

void t2_debug_print_state() {
    int32_t level = t2_get(T2_RACE_RECORD_ADDR, T2RACE_LEVEL);
    std::printf("clock %.2f (0x13335c)  mode 0x%x (0x130d10)  flags 0x%x (0x11f0a8)  level %d  skills",
                t2_rd_f32(T2_RACE_CLOCK_ADDR), t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE), t2_rd_u32(T2_RACE_STATE_ADDR),
                level);
    GuestAddr row = t2_skills_row(level);
    for (uint32_t i = 0; i < 7; i++) std::printf(" %.1f", t2_rd_f32(row + 4 * i));
    std::printf("\n");
}

void t2_debug_dump_car(int car, uint32_t offset, int count) {
    GuestAddr base = t2_car_addr(car);
    for (int i = 0; i < count; i++) {
        uint32_t off = offset + 4 * (uint32_t)i;
        std::printf("  car +0x%03x  %12.4f  %d\n", off, t2_rd_f32(base + off), t2_rd_i32(base + off));
    }
}

int t2_dump_guest(const char *path) {
    PathWrite out;
    FILE *f = path ? path_begin_write(path, &out) : nullptr;
    if (!f) return 0;  // said by the writer
    uint8_t tail[12];
    uint32_t words[3] = {t2_random_state(), t2_rd_u32(T2_MAIN_CAMERA_WORD), t2_hook_log_size()};
    for (int w = 0; w < 3; w++)
        for (int b = 0; b < 4; b++) tail[4 * w + b] = (uint8_t)(words[w] >> (8 * b));
    path_write(&out, g_t2mem.image, T2_IMAGE_SIZE);
    path_write(&out, tail, sizeof tail);
    return path_end_write(&out);  // a short write is found and said there
}
