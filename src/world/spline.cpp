// .SPL splines, .MRK markers and slalom gates.
#include "world/spline.h"

#include <cstdio>
#include <cstring>

#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "world/file_bytes.h"

TrackMarks g_marks;

void spline_reset_run() { g_marks = TrackMarks{}; }

int spl_load_blocks(const char *path, SplineBlock *blocks, int most) {
    uint8_t *bytes = nullptr;
    int64_t length = 0;
    if (world_read_file(path, &bytes, &length) != WORLD_READ_OK) return 0;
    ByteReader r(bytes, (uint64_t)length);
    int read = 0;
    while (read < most) {
        int32_t count = r.i32();
        int32_t start = r.i32();
        if (!r.ok || count < 1 || count > SPL_MAX_NODES) break;
        SplineBlock &b = blocks[read];
        bool whole = true;
        for (int i = 0; i < count && whole; i++) {
            int32_t w[14];
            for (int k = 0; k < 14; k++) w[k] = r.i32();
            if (!r.ok) {
                whole = false;
                break;
            }
            SplineNode &n = b.node[i];
            n.word0 = w[0];
            n.x = w[1];
            n.y = w[2];
            n.height = w[3];
            n.next = w[4];
            n.in_x = w[5];
            n.in_y = w[6];
            n.word28 = w[7];
            n.out_x = w[8];
            n.out_y = w[9];
            std::memcpy(n.rest, w + 10, sizeof n.rest);
        }
        if (!whole) break;
        b.count = count;
        b.start = start < 0 || start >= count ? 0 : start;
        read++;
    }
    mem_free(bytes);
    return read;
}

int spl_next_node(const SplineBlock *b, int node) {
    if (!b || node < 0 || node >= b->count) return 0;
    int next = b->node[node].next;
    return next < 0 || next >= b->count ? 0 : next;
}

void trk_load_markers(const char *path) {
    g_marks.marker_count = 0;
    uint8_t *bytes = nullptr;
    int64_t length = 0;
    WorldReadResult res = world_read_file(path, &bytes, &length);
    if (res == WORLD_READ_NO_FILE) {
        std::fprintf(stderr, "note: no markers at %s\n", path);
        return;
    }
    ByteReader r(bytes, (uint64_t)length);
    int32_t count = r.i32();
    if (r.ok && count >= 1 && count <= MRK_MAX) {
        // Only whole records of eight words.
        for (int i = 0; i < count && r.need(32); i++) {
            Marker &m = g_marks.marker[g_marks.marker_count++];
            m.radius = (float)r.i32();
            m.shade = r.i32();
            m.speed = r.f32();
            m.slip = r.f32();
            m.flags = r.i32();
            m.x = (float)r.i32();
            r.skip(4);
            m.y = (float)r.i32();
        }
    }
    mem_free(bytes);
    std::printf("markers: %d", g_marks.marker_count);
    for (int i = 0; i < g_marks.marker_count; i++) std::printf("%s%.2f", i == 0 ? "  slip " : ", ", g_marks.marker[i].slip);
    std::printf("\n");
}

void trk_gate_passed(int i) {
    if (i >= 0 && i < MRK_MAX) g_marks.gate[i].passed = 1;
}

void trk_gates_clear_passed() {
    for (int i = 0; i < g_marks.gate_count && i < MRK_MAX; i++) g_marks.gate[i].passed = 0;
}

void trk_load_gates(const char *folder, int track) {
    g_marks.gate_count = 0;
    char path[700];
    std::snprintf(path, sizeof path, "%s/MAP%dSLA.MRK", folder, track);
    uint8_t *bytes = nullptr;
    int64_t length = 0;
    if (world_read_file(path, &bytes, &length) != WORLD_READ_OK) return;
    ByteReader r(bytes, (uint64_t)length);
    int32_t count = r.i32();
    int n = !r.ok || count < 0 ? 0 : count > MRK_MAX ? MRK_MAX : count;
    bool wide = env_get("GV_GATEWIDE") != nullptr;
    for (int i = 0; i < n && r.need(32); i++) {
        SlalomGate &g = g_marks.gate[g_marks.gate_count++];
        g.radius = (float)r.i32() * (wide ? 2.0f : 1.0f);
        r.skip(12);
        g.bonus = (float)r.i32();
        g.x = (float)r.i32();
        r.skip(4);
        g.y = (float)r.i32();
        g.passed = 0;
    }
    mem_free(bytes);
    std::printf("slalom: %d gates\n", g_marks.gate_count);
}
