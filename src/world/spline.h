// Splines (.SPL), checkpoint markers (.MRK) and slalom gates (SLA.MRK).
//
// .SPL: blocks of {i32 node count (1..96), i32 start node, count x 56-byte
// SplineNode}.  .MRK: i32 count, then count records of eight i32 w0..w7.
#pragma once

#include <cstdint>

constexpr int SPL_MAX_NODES = 96;
constexpr int MRK_MAX = 64;

struct SplineNode {
    int32_t word0;
    int32_t x, y, height;
    int32_t next;          // index within the block; out of range means node 0
    int32_t in_x, in_y;    // in-handle
    int32_t word28;
    int32_t out_x, out_y;  // out-handle
    int32_t rest[4];
};
static_assert(sizeof(SplineNode) == 56);

struct SplineBlock {
    int32_t count;
    int32_t start;  // 0 when the file's value is out of range
    SplineNode node[SPL_MAX_NODES];
};

struct Marker {
    float radius;  // w0, an integer in the file
    float slip;    // w3, float bits
    float speed;   // w2, float bits
    float x;       // w5
    float y;       // w7
    int32_t shade; // w1
    int32_t flags; // w4; bit value 2 = a checkpoint that gives extra time
};
static_assert(sizeof(Marker) == 28);

struct SlalomGate {
    float radius;  // w0 (doubled with GV_GATEWIDE)
    float x;       // w5
    float y;       // w7
    float bonus;   // w4, seconds
    int32_t passed;
};
static_assert(sizeof(SlalomGate) == 20);

constexpr int MRK_EXTRA_TIME = 2;

struct TrackMarks {
    Marker marker[MRK_MAX] = {};
    int32_t marker_count = 0;
    SlalomGate gate[MRK_MAX] = {};
    int32_t gate_count = 0;
};
extern TrackMarks g_marks;

// Reads up to `most` blocks; the number read (0 for a missing file, silently).
int spl_load_blocks(const char *path, SplineBlock *blocks, int most);
// The node after `node`: its next value, or 0 when that is out of range.
int spl_next_node(const SplineBlock *b, int node);
void trk_load_markers(const char *path);
void trk_load_gates(const char *folder, int track);
// The race's marks on the gates: gate i driven through; none driven through yet.
void trk_gate_passed(int i);
void trk_gates_clear_passed();

void spline_reset_run();
