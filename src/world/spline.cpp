// .SPL splines, .MRK markers and slalom gates.
#include "world/spline.h"

#include <cstdio>
#include <cstring>

#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "world/file_bytes.h"

// Turns spline, marker and slalom gate files into fixed-size records: spline blocks go into the
// caller's array, markers and gates into the shared g_marks. Each loader reads the whole file into
// a buffer, walks it with a ByteReader, keeps the whole records before a break and frees the
// buffer. Damage is noted on stderr, gated by world_first_saying so that repeated loads don't
// repeat it. A marker or gate load restarts its own list at zero and leaves the other list alone.
TrackMarks g_marks;

void spline_reset_run() { g_marks = TrackMarks{}; }

// `blocks` must have room for `most` entries. Nodes are written straight into the next slot, so
// after a cut file the slot at the returned index can hold part of a path; only slots below the
// return value are valid.
int spl_load_blocks(const char *path, SplineBlock *blocks, int most) {
    uint8_t *bytes = nullptr;
    int64_t length = 0;
    if (world_read_file(path, &bytes, &length) != WORLD_READ_OK) return 0;
    ByteReader r(bytes, (uint64_t)length);
    int read = 0;
    // Where a block breaks off before the file's end, the file was damaged:
    // one line a run says where, and the blocks before it are kept.
    char why[160] = {};
    while (read < most) {
        // The block's start is kept to tell a clean end from a cut one. Two paths of 2 nodes take
        // 2 x (8 + 112) = 240 bytes; in a 240-byte file the third head fails with at == length,
        // and nothing is said.
        const uint64_t at = r.pos;
        int32_t count = r.i32();
        int32_t start = r.i32();
        if (!r.ok) {
            if (length == 0)
                std::snprintf(why, sizeof why, "is empty (0 bytes)");
            else if (at < (uint64_t)length)
                std::snprintf(why, sizeof why, "is cut short in the head of path %d", read);
            break;
        }
        // Must come before the node loop, since b.node has just SPL_MAX_NODES entries. The text's
        // leading colon tells the final message to put no space after the path.
        if (count < 1 || count > SPL_MAX_NODES) {
            std::snprintf(why, sizeof why, ": path %d claims %d points, outside 1..%d", read, (int)count,
                          SPL_MAX_NODES);
            break;
        }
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
        if (!whole) {
            // The 8 bytes of the head are taken off: a path at 120 that claims 3 points in a
            // 228-byte file has 100 of its 168 bytes.
            std::snprintf(why, sizeof why, "is cut short in path %d (%lld of the %d bytes of its %d points)", read,
                          (long long)(length - (int64_t)at - 8), 56 * (int)count, (int)count);
            break;
        }
        // Count and start are set once every node is in, so a block that counts as read is whole.
        b.count = count;
        b.start = start < 0 || start >= count ? 0 : start;
        read++;
    }
    mem_free(bytes);
    if (why[0] && world_first_saying(path))
        std::fprintf(stderr, "note: %s%s%s; %s\n", path, why[0] == ':' ? "" : " ", why,
                     length == 0 ? "no path is read" : "the paths from there are dropped");
    return read;
}

// Makes a path loop: with 5 nodes, a next of 5 or -1 leads back to node 0. A null block or a node
// outside the path also gives 0.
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
    // Other read failures go on to the summary line; the test of res below keeps them from being
    // reported as a bad count.
    if (res == WORLD_READ_NO_FILE) {
        std::fprintf(stderr, "note: no markers at %s\n", path);
        return;
    }
    ByteReader r(bytes, (uint64_t)length);
    int32_t count = r.i32();
    if (res == WORLD_READ_OK && (!r.ok || count < 0 || count > MRK_MAX) && world_first_saying(path)) {
        if (!r.ok) std::fprintf(stderr, "note: %s is cut short before its marker count; none is read\n", path);
        else std::fprintf(stderr, "note: %s claims %d markers, outside 0..%d; none is read\n", path, (int)count, MRK_MAX);
    }
    // A count above MRK_MAX drops the whole list here, while trk_load_gates cuts it down to
    // MRK_MAX.
    if (r.ok && count >= 1 && count <= MRK_MAX) {
        // The 4 bytes of the count are not marker data. A 100-byte file that claims 4 markers has
        // 96 of 128 bytes, so 3 whole markers are kept.
        if ((int64_t)count * 32 > length - 4 && world_first_saying(path))
            std::fprintf(stderr, "note: %s is cut short (%lld of the %d bytes of its %d markers); the markers from "
                                 "there are dropped\n",
                         path, (long long)(length - 4), 32 * (int)count, (int)count);
        // Only whole records of eight words.
        for (int i = 0; i < count && r.need(32); i++) {
            // The reads follow the file's word order, not the struct's: speed comes before slip,
            // and word 6 is skipped. Reordering these lines would mix up the fields.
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

// Checked against the array, not gate_count; a mark on an unused slot does no harm, as loading a
// gate there resets it.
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
    // A negative or unreadable count becomes 0 and 100 becomes 64, so the size check below
    // measures just the gates that will be read.
    int n = !r.ok || count < 0 ? 0 : count > MRK_MAX ? MRK_MAX : count;
    if (!r.ok && world_first_saying(path))
        std::fprintf(stderr, "note: %s is cut short before its gate count; no gate is read\n", path);
    if (r.ok && (int64_t)n * 32 > length - 4 && world_first_saying(path))
        std::fprintf(stderr, "note: %s is cut short (%lld of the %d bytes of its %d gates); the gates from there are "
                             "dropped\n",
                     path, (long long)(length - 4), 32 * n, n);
    bool wide = env_get("GV_GATEWIDE") != nullptr;
    // Each pass must use up exactly 32 bytes to stay in step: 4 radius, 12 skipped, 4 bonus, 4 x,
    // 4 skipped, 4 y.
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
