// Triangle set-up and the textured filler: every surface of the 3D view is
// filled here, into the four frame buffers, on the rows of a lane mask.
#pragma once

#include <cstdint>

struct Material;

// A corner in camera space (z at least the near plane) with its texel
// coordinates.
struct CamVertex {
    float x, y, z, u, v;
};

// One screen triangle as it waits in the queue.  Whole cache lines: the
// main thread writes the next entries while the worker reads earlier ones.
struct alignas(64) QueuedTri {
    float x0, y0, x1, y1, x2, y2;  // screen column and row; pixel centres at +0.5
    float w0, w1, w2;              // 1/z of each corner
    float u0, v0, u1, v1, u2, v2;  // texel coordinates
    const Material *material;
    int32_t id;                    // object id for the id buffer
    int32_t flat;                  // palette index of an untextured face; -1 = textured
    int32_t grounded;
    int32_t phase;                 // texture animation phase, 1/16384 of a cycle
    int32_t env_phase;             // reflective frame phase, 1/65536 of a cycle
    const uint8_t *dist_row;       // 256 colour indices, or null
    float depth_factor;
    float centre_height;           // camera-space height of the object's centre
    float clearance;               // grounded objects: camera height over them, capped
};

// The drawing state that every triangle made takes with it: set per object
// and per face by object drawing, the distance row per polygon.
struct ObjectDrawState {
    int32_t flat = -1;
    int32_t grounded = 0;
    int32_t phase = 0;
    int32_t env_phase = 0;
    const uint8_t *dist_row = nullptr;
    float depth_factor = 1.0f;
    float centre_height = 0.0f;
    float clearance = 60.0f;
};
// One per thread: the worker walks objects too.
extern constinit thread_local ObjectDrawState g_rdraw;

// The sequel's distance table: 128 steps of 512 bytes, the first 256 bytes
// of a step being a colour remap row.
constexpr int R_DISTANCE_TABLE_BYTES = 65536;
struct DistanceTable {
    uint8_t bytes[R_DISTANCE_TABLE_BYTES];
    int32_t loaded;
    float near_distance;
    float far_distance;
};
extern DistanceTable g_dist_table;

// Queues a triangle already projected (columns, rows, 1/z) with the texel
// coordinates of its corners and the current drawing state.
void r_queue_screen_tri(const float xs[3], const float ys[3], const float ws[3], const CamVertex *a,
                        const CamVertex *b, const CamVertex *c, const Material *material, int id);
// Projects a camera-space triangle, rejects it when it lies off the frame,
// and queues it with the current drawing state.
void r_setup_tri(const CamVertex *a, const CamVertex *b, const CamVertex *c, const Material *material, int id);
// The current distance row from the depths of a polygon's first three corners.
void r_pick_dist_row(float z0, float z1, float z2);
// Fills a triangle on the rows whose row class (r_row_class) is set in lane_mask.
void r_fill_tri(const QueuedTri *t, uint32_t lane_mask);
// The same with the common-case loop turned off (the loops must agree).
void r_fill_tri_general(const QueuedTri *t, uint32_t lane_mask);
// The common-case loop's paths: the scalar loop is the reference, the
// vector ones draw the same bits.  The fastest one the processor has is
// chosen on first use (AVX2 and AVX-512 only where the processor reports
// them).
enum FillPath { R_FILL_SCALAR = 0, R_FILL_SSE2 = 1, R_FILL_AVX2 = 2, R_FILL_AVX512 = 3 };
int r_fill_path();
// Chooses a path (tests); one the processor lacks becomes the best it has.
// Only while nothing is being filled.  Returns the path now in use.
int r_fill_set_path(int path);
// Colour a moved toward b by t (clamped to 0..1), alpha 0xFF.
uint32_t r_mix_argb(uint32_t a, uint32_t b, float t);
// The palette entry nearest to a colour (sum of squared differences, the
// first such entry).
int r_nearest_palette_index(uint32_t argb);

void r_filler_reset_run();
