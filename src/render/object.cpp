// Object drawing.  Three ways of placing vertices: the rigid path (one
// combined matrix per object), the part path (one camera-space frame per
// mesh part, for cars and pitched or rolled objects) and the direct path
// (every corner on its own, for objects that face the camera).  Faces inside
// the near plane and the far distance go straight to the queue from the
// cached projections; the others go through the camera-space clipper.
#include "render/object.h"

#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define GV_WALK_SSE2 1
#endif

#include "platform/mem.h"
#include "platform/settings.h"
#include "render/frame.h"
#include "world/rotate.h"
#include "render/worker.h"
#include "world/material.h"
#include "world/mesh.h"
#include "world/scene.h"

namespace {

constexpr int kVertexCache = MESH_MAX_VERTICES;
constexpr int kPartCache = 32;

enum : uint32_t {
    OUT_NEAR = 1, OUT_FAR = 2, OUT_RIGHT = 4, OUT_LEFT = 8, OUT_TOP = 16, OUT_BOTTOM = 32,
    OUT_SIDES = OUT_RIGHT | OUT_LEFT | OUT_TOP | OUT_BOTTOM,
};

struct CachedVertex {
    uint32_t stamp;
    uint32_t outcode;
    float x, y, z;      // camera space
    ScreenVertex proj;  // when z is at least the near plane
};

using Affine = ObjectAffine;
using Lens = ObjectLens;

// A map to camera space and the lens with each value in all four lanes,
// made once per object draw (rigid path) or per part frame, for placing a
// face's corners four at once.
#ifdef GV_WALK_SSE2
struct PlaceMap {
    __m128 m[9], t[3];
    __m128 depth, kx, ktop, kbottom, fx, fy, half_width, horizon;
    bool far;
};
#else
struct PlaceMap {};
#endif

// One mesh part within one object draw.
struct PartFrame {
    uint32_t stamp;
    Affine world;       // mesh -> world
    Affine camera;      // mesh -> camera space
    PlaceMap map;       // camera, four-wide
    float eye[3];       // the camera position in the part's mesh axes
    int wheel;
};

struct ObjectRun {
    uint8_t material_flags[R_ID_COUNT] = {};
    const Scene *flags_scene = nullptr;  // the flags are for this scene and material count
    uint32_t flags_generation = 0;
    int32_t flags_mat_count = -1;
    const Scene *heading_scene = nullptr;  // heading sines and cosines of its pieces
    uint32_t heading_generation = 0;
    int32_t heading_count = 0;
    float *heading_sin = nullptr;
    float *heading_cos = nullptr;
    int32_t ground_mark = 0;
};

// The vertex and part caches of one thread's object draws, each entry
// stamped with the draw that made it.
struct WalkCache {
    CachedVertex vertices[kVertexCache];
    PartFrame parts[kPartCache];
    uint32_t draw_counter;
};

ObjectRun g_obj;
// [0] the main thread's, [1] the worker's.
WalkCache g_walk_cache[2];

const Affine kIdentity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};

void apply(const Affine &a, const float v[3], float out[3]) {
    out[0] = a.m[0] * v[0] + a.m[1] * v[1] + a.m[2] * v[2] + a.t[0];
    out[1] = a.m[3] * v[0] + a.m[4] * v[1] + a.m[5] * v[2] + a.t[1];
    out[2] = a.m[6] * v[0] + a.m[7] * v[1] + a.m[8] * v[2] + a.t[2];
}

void turn(const float m[9], const float v[3], float out[3]) {
    out[0] = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
    out[1] = m[3] * v[0] + m[4] * v[1] + m[5] * v[2];
    out[2] = m[6] * v[0] + m[7] * v[1] + m[8] * v[2];
}

// a then b: b(a(v)).
Affine then(const Affine &a, const Affine &b) {
    Affine r;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++)
            r.m[i * 3 + j] = b.m[i * 3] * a.m[j] + b.m[i * 3 + 1] * a.m[3 + j] + b.m[i * 3 + 2] * a.m[6 + j];
        r.t[i] = b.m[i * 3] * a.t[0] + b.m[i * 3 + 1] * a.t[1] + b.m[i * 3 + 2] * a.t[2] + b.t[i];
    }
    return r;
}

// World -> camera space of the loaded camera (the rows of r_world_to_camera).
Affine camera_affine() {
    const RenderCamera &c = g_rcam;
    const float sy = c.sin_yaw, cy = c.cos_yaw, sp = c.sin_pitch, cp = c.cos_pitch, sr = c.sin_roll, cr = c.cos_roll;
    Affine a;
    // b = (sy, -cy, 0), h = (-cy sp, -sy sp, cp), depth = (cy cp, sy cp, sp)
    const float b[3] = {sy, -cy, 0}, h[3] = {-cy * sp, -sy * sp, cp}, d[3] = {cy * cp, sy * cp, sp};
    for (int k = 0; k < 3; k++) {
        a.m[k] = b[k] * cr + h[k] * sr;
        a.m[3 + k] = h[k] * cr - b[k] * sr;
        a.m[6 + k] = d[k];
    }
    const float eye[3] = {c.pose.x, c.pose.y, c.pose.height};
    for (int i = 0; i < 3; i++) a.t[i] = -(a.m[i * 3] * eye[0] + a.m[i * 3 + 1] * eye[1] + a.m[i * 3 + 2] * eye[2]);
    return a;
}

// Mesh -> world by the heading: x' = x cos h - z sin h, y' = x sin h + z cos h, height' = y.
Affine heading_affine(float s, float c, const float pos[3]) {
    return Affine{{c, 0, -s, s, 0, c, 0, 1, 0}, {pos[0], pos[1], pos[2]}};
}

// The linear part of r_rotate_two_angles(pitch, roll) as a matrix.
void two_angle_matrix(float pitch, float roll, float m[9]) {
    float cols[3][3];
    const float e[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; k++) r_rotate_two_angles(cols[k], pitch, roll, e[k][0], e[k][1], e[k][2]);
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++) m[i * 3 + k] = cols[k][i];
}

bool is_piece(const Drawable *d) {
    const Scene *sc = scene_current;
    return sc && d >= sc->pieces && d < sc->pieces + (sc->piece_count < 0 ? 0 : sc->piece_count);
}

// The face's material, its flat colour and its pass; null when the face is
// not drawn at all.
const Material *face_material(const Mesh *m, int f, int *flat, int *pass) {
    if (m->sides[f] <= 2) return nullptr;
    const int32_t word = m->face_materials[f];
    if (word < -15) return nullptr;
    const int slot = word / 16;
    if (slot >= mat_count || slot >= MAT_SLOTS) return nullptr;
    const Material *mat = &mat_table[slot];
    *flat = -1;
    if (!mat->texels) {
        if (mat->routine != MAT_FLAT) return nullptr;
        *flat = m->face_flags[f] & 0xFF;
    }
    *pass = mat->routine == MAT_SEE_THROUGH ? 1 : 0;
    return mat;
}

int face_sides(const Mesh *m, int f) { return m->sides[f] > 4 ? 4 : m->sides[f]; }

// Corners that are all real vertices of the mesh.
bool face_corners(const Mesh *m, int f, int n, int idx[4]) {
    for (int k = 0; k < n; k++) {
        idx[k] = m->face_vertices[f * 4 + k];
        if (idx[k] < 0 || idx[k] >= m->vertex_count || idx[k] >= kVertexCache) return false;
    }
    return true;
}

// The face's material when it is drawn in `pass`, with its flat colour,
// its corner count and its corners; null when it is not drawn then.
const Material *face_in_pass(const Mesh *m, int f, int pass, int *flat, int *n, int idx[4]) {
    int face_pass;
    const Material *mat = face_material(m, f, flat, &face_pass);
    if (!mat || face_pass != pass) return nullptr;
    *n = face_sides(m, f);
    return face_corners(m, f, *n, idx) ? mat : nullptr;
}

uint8_t compute_material_flags(const Mesh *m) {
    uint8_t flags = R_MATFLAG_KNOWN;
    for (int f = 0; f < m->face_count; f++) {
        int flat, pass;
        const Material *mat = face_material(m, f, &flat, &pass);
        if (!mat) continue;
        flags |= pass ? R_MATFLAG_SEE : R_MATFLAG_PASS0;
    }
    return flags;
}

// Keeps the flags and the heading table for the current scene; a new scene
// (or a rebuilt one in the same memory, or a new material count) starts
// them again.
void follow_scene() {
    const Scene *sc = scene_current;
    if (sc != g_obj.flags_scene || scene_generation() != g_obj.flags_generation || mat_count != g_obj.flags_mat_count) {
        std::memset(g_obj.material_flags, 0, sizeof g_obj.material_flags);
        g_obj.flags_scene = sc;
        g_obj.flags_generation = scene_generation();
        g_obj.flags_mat_count = mat_count;
    }
    if (sc && (sc != g_obj.heading_scene || scene_generation() != g_obj.heading_generation ||
               sc->piece_count != g_obj.heading_count)) {
        int n = sc->piece_count < 0 ? 0 : sc->piece_count > SCENE_MAX_PIECES ? SCENE_MAX_PIECES : sc->piece_count;
        g_obj.heading_sin = (float *)mem_alloc(sizeof(float) * ((size_t)n + 1));
        g_obj.heading_cos = (float *)mem_alloc(sizeof(float) * ((size_t)n + 1));
        if (g_obj.heading_sin && g_obj.heading_cos)
            for (int i = 0; i < n; i++) {
                g_obj.heading_sin[i] = std::sin(sc->pieces[i].heading);
                g_obj.heading_cos[i] = std::cos(sc->pieces[i].heading);
            }
        else
            g_obj.heading_sin = g_obj.heading_cos = nullptr;
        g_obj.heading_scene = sc;
        g_obj.heading_generation = scene_generation();
        g_obj.heading_count = n;
    }
}

Lens make_lens() {
    const FrameExtent e = r_frame_extent();
    Lens l;
    l.fx = g_rset.r_focal_x;
    l.fy = g_rset.r_focal_y;
    l.half_width = (float)e.width / 2.0f;
    l.horizon = e.horizon;
    l.kx = (float)e.width / (2.0f * l.fx);
    l.ktop = e.horizon / l.fy;
    l.kbottom = ((float)e.view_height - e.horizon) / l.fy;
    l.depth = g_rset.r_draw_depth;
    return l;
}

// Coordinates by value: read back from an array just written, they would
// wait on the store buffer.
void place_vertex(CachedVertex &v, float x, float y, float z, const Lens &l) {
    v.x = x;
    v.y = y;
    v.z = z;
    // Without branches: the bits are unpredictable along a mesh.
    uint32_t o = (uint32_t)(z < R_NEAR_Z) * OUT_NEAR | (uint32_t)(l.depth > 0 && z >= l.depth) * OUT_FAR |
                 (uint32_t)(x > z * l.kx) * OUT_RIGHT | (uint32_t)(x < -z * l.kx) * OUT_LEFT |
                 (uint32_t)(y > z * l.ktop) * OUT_TOP | (uint32_t)(y < -z * l.kbottom) * OUT_BOTTOM;
    v.outcode = o;
    if (z >= R_NEAR_Z) {
        v.proj.w = 1.0f / z;
        v.proj.x = x * l.fx * v.proj.w + l.half_width;
        v.proj.y = l.horizon - y * l.fy * v.proj.w;
    }
}

// A mesh vertex into the cache through a map to camera space.
void place_at(CachedVertex &v, const Affine &a, const float *p, const Lens &l) {
    const float px = p[0], py = p[1], pz = p[2];
    place_vertex(v, a.m[0] * px + a.m[1] * py + a.m[2] * pz + a.t[0], a.m[3] * px + a.m[4] * py + a.m[5] * pz + a.t[1],
                 a.m[6] * px + a.m[7] * py + a.m[8] * pz + a.t[2], l);
}

// Set by the tests: every corner placed by place_at alone, the reference.
std::atomic<int> g_walk_scalar{0};

#ifdef GV_WALK_SSE2
void make_place_map(PlaceMap &p, const Affine &a, const Lens &l) {
    for (int i = 0; i < 9; i++) p.m[i] = _mm_set1_ps(a.m[i]);
    for (int i = 0; i < 3; i++) p.t[i] = _mm_set1_ps(a.t[i]);
    p.far = l.depth > 0;
    p.depth = _mm_set1_ps(l.depth);
    p.kx = _mm_set1_ps(l.kx);
    p.ktop = _mm_set1_ps(l.ktop);
    p.kbottom = _mm_set1_ps(l.kbottom);
    p.fx = _mm_set1_ps(l.fx);
    p.fy = _mm_set1_ps(l.fy);
    p.half_width = _mm_set1_ps(l.half_width);
    p.horizon = _mm_set1_ps(l.horizon);
}

// The n corners (up to four) of a face placed at once, lane k being corner
// k: each lane is place_at's arithmetic in its order, so the bits are the
// same, and only entries still stale are written, in corner order, as one
// by one (a corner repeated in the face finds its first placing).
void place_corners(CachedVertex *cache, uint32_t stamp, const PlaceMap &a, const float *vertices, const int idx[4],
                   int n) {
    const float *p[4];
    for (int k = 0; k < 4; k++) p[k] = vertices + 3 * idx[k < n ? k : 0];
    const __m128 px = _mm_setr_ps(p[0][0], p[1][0], p[2][0], p[3][0]);
    const __m128 py = _mm_setr_ps(p[0][1], p[1][1], p[2][1], p[3][1]);
    const __m128 pz = _mm_setr_ps(p[0][2], p[1][2], p[2][2], p[3][2]);
    auto row = [&](int i) {
        const __m128 sum = _mm_add_ps(_mm_mul_ps(a.m[3 * i], px), _mm_mul_ps(a.m[3 * i + 1], py));
        return _mm_add_ps(_mm_add_ps(sum, _mm_mul_ps(a.m[3 * i + 2], pz)), a.t[i]);
    };
    const __m128 x = row(0), y = row(1), z = row(2);
    const __m128 neg_z = _mm_xor_ps(z, _mm_set1_ps(-0.0f));
    auto bit = [](__m128 m, uint32_t b) { return _mm_and_si128(_mm_castps_si128(m), _mm_set1_epi32((int)b)); };
    __m128i oc = bit(_mm_cmplt_ps(z, _mm_set1_ps(R_NEAR_Z)), OUT_NEAR);
    if (a.far) oc = _mm_or_si128(oc, bit(_mm_cmpge_ps(z, a.depth), OUT_FAR));
    oc = _mm_or_si128(oc, bit(_mm_cmpgt_ps(x, _mm_mul_ps(z, a.kx)), OUT_RIGHT));
    oc = _mm_or_si128(oc, bit(_mm_cmplt_ps(x, _mm_mul_ps(neg_z, a.kx)), OUT_LEFT));
    oc = _mm_or_si128(oc, bit(_mm_cmpgt_ps(y, _mm_mul_ps(z, a.ktop)), OUT_TOP));
    oc = _mm_or_si128(oc, bit(_mm_cmplt_ps(y, _mm_mul_ps(neg_z, a.kbottom)), OUT_BOTTOM));
    // Lanes inside the near plane divide too; their results are not kept.
    const __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), z);
    const __m128 sx = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(x, a.fx), w), a.half_width);
    const __m128 sy = _mm_sub_ps(a.horizon, _mm_mul_ps(_mm_mul_ps(y, a.fy), w));
    alignas(16) float X[4], Y[4], Z[4], SX[4], SY[4], W[4];
    alignas(16) uint32_t OC[4];
    _mm_store_ps(X, x);
    _mm_store_ps(Y, y);
    _mm_store_ps(Z, z);
    _mm_store_ps(SX, sx);
    _mm_store_ps(SY, sy);
    _mm_store_ps(W, w);
    _mm_store_si128((__m128i *)OC, oc);
    for (int k = 0; k < n; k++) {
        CachedVertex &v = cache[idx[k]];
        if (v.stamp == stamp) continue;
        v.x = X[k];
        v.y = Y[k];
        v.z = Z[k];
        v.outcode = OC[k];
        if (Z[k] >= R_NEAR_Z) v.proj = ScreenVertex{SX[k], SY[k], W[k]};
        v.stamp = stamp;
    }
}

// plain_uv of the n corners at once: the same products, and the division
// by 256 as a multiplication by its exact reciprocal.
void corner_uvs(const Mesh *m, const int idx[4], int n, const Material *mat, CamVertex poly[4]) {
    int32_t pair[4];
    for (int k = 0; k < 4; k++) std::memcpy(&pair[k], &m->uv[idx[k < n ? k : 0] * 2], sizeof pair[k]);
    // Put together in registers: one 16-byte read of the four pairs from
    // memory would wait for their narrower stores to reach the cache.
    const __m128i uv = _mm_setr_epi32(pair[0], pair[1], pair[2], pair[3]);
    const __m128 u = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(uv, 16), 16));
    const __m128 v = _mm_cvtepi32_ps(_mm_srai_epi32(uv, 16));
    const __m128 step = _mm_set1_ps(1.0f / 256.0f);
    alignas(16) float U[4], V[4];
    _mm_store_ps(U, _mm_mul_ps(_mm_mul_ps(u, _mm_set1_ps((float)mat->width)), step));
    _mm_store_ps(V, _mm_mul_ps(_mm_mul_ps(v, _mm_set1_ps((float)mat->height)), step));
    for (int k = 0; k < n; k++) {
        poly[k].u = U[k];
        poly[k].v = V[k];
    }
}
#else
void make_place_map(PlaceMap &, const Affine &, const Lens &) {}
#endif

void screen_poly(const CamVertex *poly, const ScreenVertex *proj, int n, uint32_t outcode_or, const Material *m, int id,
                 const FrameExtent &e);

// The frame's extent during one object walk: the same for all its polygons.
thread_local FrameExtent t_extent;

// The outcode rule of both cached paths: drop, or the screen path.
void emit_cached(const CachedVertex *cache, const int idx[4], int n, const CamVertex *poly, const Material *mat, int id) {
    uint32_t all = 0xFFFFFFFFu, any = 0;
    ScreenVertex proj[4];
    for (int k = 0; k < n; k++) {
        const CachedVertex &v = cache[idx[k]];
        all &= v.outcode;
        any |= v.outcode;
        proj[k] = v.proj;
    }
    if (all & (OUT_NEAR | OUT_FAR)) return;
    if (!(any & OUT_NEAR) && (all & OUT_SIDES)) return;
    screen_poly(poly, proj, n, any, mat, id, t_extent);
}

// Reflection coordinates of a corner at world q with world normal n.
void reflect_uv(const float q[3], const float n[3], const Material *mat, const PartMotion *pm, float *u, float *v) {
    const RenderCamera &c = g_rcam;
    float e[3] = {q[0] - c.pose.x, q[1] - c.pose.y, q[2] - c.pose.height};
    float len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    if (len < 1.0f) len = 1.0f;
    for (float &x : e) x /= len;
    const float ne = n[0] * e[0] + n[1] * e[1] + n[2] * e[2];
    const float r[3] = {2 * ne * n[0] - e[0], 2 * ne * n[1] - e[1], 2 * ne * n[2] - e[2]};
    const float right[3] = {c.sin_yaw, -c.cos_yaw, 0};
    const float up[3] = {-c.sin_pitch * c.cos_yaw, -c.sin_pitch * c.sin_yaw, c.cos_pitch};
    const float k = g_rset.r_env_material >= 0 ? 16.0f : 1.0f;
    const float us = pm ? pm->env_u_shift : 0.0f, vs = pm ? pm->env_v_shift : 0.0f;
    const float ru = r[0] * right[0] + r[1] * right[1] + r[2] * right[2];
    const float rv = r[0] * up[0] + r[1] * up[1] + r[2] * up[2];
    *u = (ru * 127.0f + 127.0f - us) * (float)mat->width / 256.0f * k;
    *v = (rv * 127.0f + 127.0f - vs) * (float)mat->height / 256.0f * k;
}

void plain_uv(const Mesh *m, int vi, const Material *mat, float *u, float *v) {
    *u = (float)m->uv[vi * 2] * (float)mat->width / 256.0f;
    *v = (float)m->uv[vi * 2 + 1] * (float)mat->height / 256.0f;
}

// --- Part motion ---

struct Motion {
    Affine move;        // the part's vertices moved in mesh axes
    float wheel_turn[9];  // the wheel's turn alone (face normals of the direct path)
    int wheel;
};

void rot_x(float a, float m[9]) {  // (y, z): y' = y cos - z sin, z' = z cos + y sin
    float c = std::cos(a), s = std::sin(a);
    const float r[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    std::memcpy(m, r, sizeof r);
}

void mul3(const float a[9], const float b[9], float out[9]) {  // a then b: b * a
    float r[9];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r[i * 3 + j] = b[i * 3] * a[j] + b[i * 3 + 1] * a[3 + j] + b[i * 3 + 2] * a[6 + j];
    std::memcpy(out, r, sizeof r);
}

// The motion of mesh part p by the part-motion record.
Motion part_motion(const Mesh *mesh, int p, const PartMotion *pm) {
    Motion mo;
    mo.move = kIdentity;
    std::memcpy(mo.wheel_turn, kIdentity.m, sizeof mo.wheel_turn);
    mo.wheel = 0;
    const MeshPart *part = p < mesh->part_count && p < MESH_MAX_PARTS ? &mesh->parts[p] : nullptr;
    bool body = false, wheel = false;
    float spin = 0, steer = 0, travel = 0;
    if (pm && pm->wheel_mode != 0.0f && p < 16) {
        const uint8_t f = pm->part_flags[p];
        if ((f & 0x30) == 0) {
            body = f == 1;
        } else {
            wheel = true;
            if (f & 0x10) spin = pm->wheel_spin[f & 3];
            if (!(f & 0x01)) steer = pm->steer;
            travel = pm->wheel_travel[f & 3];
        }
    } else if (part && part->pivot_x != 0.0f) {
        wheel = true;
        if (pm) {
            if (part->flags & 0x800) spin = pm->spin;
            if (part->pivot_z < 0.0f) steer = pm->steer;
        }
    } else {
        body = pm != nullptr;
    }
    mo.wheel = wheel;
    if (!pm) return mo;
    if (body && (pm->body_a != 0.0f || pm->body_b != 0.0f || pm->body_drop != 0.0f)) {
        // y1 = y cos a - z sin a, z1 = z cos a + y sin a; x2 = x cos b - y1 sin b,
        // y2 = y1 cos b + x sin b - drop.
        const float ca = std::cos(pm->body_a), sa = std::sin(pm->body_a);
        const float cb = std::cos(pm->body_b), sb = std::sin(pm->body_b);
        const float a[9] = {1, 0, 0, 0, ca, -sa, 0, sa, ca};
        const float b[9] = {cb, -sb, 0, sb, cb, 0, 0, 0, 1};
        mul3(a, b, mo.move.m);
        mo.move.t[0] = 0;
        mo.move.t[1] = -pm->body_drop;
        mo.move.t[2] = 0;
    } else if (wheel && part) {
        // About the pivot: spin in (y, z), then steer in (x, z), then the travel.
        const float px = part->pivot_x, py = part->pivot_y, pz = part->pivot_z;
        float s[9];
        rot_x(spin, s);
        const float cg = std::cos(steer), sg = std::sin(steer);
        const float g[9] = {cg, 0, sg, 0, 1, 0, -sg, 0, cg};
        mul3(s, g, mo.move.m);
        std::memcpy(mo.wheel_turn, mo.move.m, sizeof mo.wheel_turn);
        const float pv[3] = {px, py, pz};
        float tp[3];
        turn(mo.move.m, pv, tp);
        mo.move.t[0] = px - tp[0];
        mo.move.t[1] = py - tp[1] - travel;
        mo.move.t[2] = pz - tp[2];
    }
    return mo;
}

// A wheel part whose side has no flagged wheel close to it.
bool wheel_unpaired(const Mesh *mesh, int p) {
    if (p >= mesh->part_count || p >= MESH_MAX_PARTS) return true;
    const MeshPart &me = mesh->parts[p];
    for (int j = 0; j < mesh->part_count && j < MESH_MAX_PARTS; j++) {
        const MeshPart &o = mesh->parts[j];
        if (o.pivot_x == 0.0f || !(o.flags & 0x200)) continue;
        if ((o.pivot_x > 0) != (me.pivot_x > 0)) continue;
        if (std::fabs(o.pivot_z - me.pivot_z) < 8.0f) return false;
    }
    return true;
}

// One object draw: the set-up's results and the walking thread's caches.
struct ObjectCtx : ObjectWalk {
    WalkCache *cache;
    uint32_t stamp;
};

// A face's depth factor: wheels not paired with a flagged wheel are biased
// nearer, and so are a car's untextured body faces.
float face_depth_factor(const ObjectCtx &o, int p, bool wheel, const Material *mat) {
    if (!g_rset.wheel_bias) return o.depth_factor;
    if (wheel && wheel_unpaired(o.mesh, p))
        return p < o.mesh->part_count && p < MESH_MAX_PARTS && (o.mesh->parts[p].flags & 0x800) ? 1.045f : 1.03f;
    if (o.pm && !wheel && mat->routine == MAT_FLAT) return 0.96f;
    return o.depth_factor;
}

// The frame of mesh part p for this draw.
PartFrame &part_frame(ObjectCtx &o, int p) {
    PartFrame &pf = o.cache->parts[p];
    if (pf.stamp == o.stamp) return pf;
    Motion mo = part_motion(o.mesh, p, o.pm);
    pf.world = then(mo.move, o.object);
    pf.camera = then(pf.world, o.to_camera);
    make_place_map(pf.map, pf.camera, o.lens);
    // The camera in the part's axes: the world map's linear part is a turn.
    const float rel[3] = {g_rcam.pose.x - pf.world.t[0], g_rcam.pose.y - pf.world.t[1], g_rcam.pose.height - pf.world.t[2]};
    for (int i = 0; i < 3; i++) pf.eye[i] = pf.world.m[i] * rel[0] + pf.world.m[3 + i] * rel[1] + pf.world.m[6 + i] * rel[2];
    pf.wheel = mo.wheel;
    pf.stamp = o.stamp;
    return pf;
}

float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The corners of a face through the vertex cache (the rigid and the part
// path), with their texel coordinates.  With a map they are placed four at
// once; without, one by one (the reference).
void cached_corners(const ObjectCtx &o, const Affine &to_camera, const PlaceMap *map, const Affine &to_world,
                    const int idx[4], int n, const Material *mat, bool reflect, CamVertex poly[4]) {
    const Mesh *m = o.mesh;
#ifdef GV_WALK_SSE2
    if (map && n > 0) {
        place_corners(o.cache->vertices, o.stamp, *map, m->vertices, idx, n);
        if (!reflect) {
            for (int k = 0; k < n; k++) {
                const CachedVertex &v = o.cache->vertices[idx[k]];
                poly[k].x = v.x;
                poly[k].y = v.y;
                poly[k].z = v.z;
            }
            corner_uvs(m, idx, n, mat, poly);
            return;
        }
        // Reflective corners: the loop below finds every corner placed.
    }
#else
    (void)map;
#endif
    for (int k = 0; k < n; k++) {
        CachedVertex &v = o.cache->vertices[idx[k]];
        if (v.stamp != o.stamp) {
            place_at(v, to_camera, &m->vertices[idx[k] * 3], o.lens);
            v.stamp = o.stamp;
        }
        poly[k] = CamVertex{v.x, v.y, v.z, 0, 0};
        if (reflect) {
            float q[3], wn[3];
            apply(to_world, &m->vertices[idx[k] * 3], q);
            turn(to_world.m, &m->vertex_normals[idx[k] * 3], wn);
            reflect_uv(q, wn, mat, o.pm, &poly[k].u, &poly[k].v);
        } else {
            plain_uv(m, idx[k], mat, &poly[k].u, &poly[k].v);
        }
    }
}

// The map to place corners with, or null for the one-by-one reference.
const PlaceMap *walk_map(const PlaceMap &p) { return g_walk_scalar.load(std::memory_order_relaxed) ? nullptr : &p; }

void draw_rigid(ObjectCtx &o) {
    const Mesh *m = o.mesh;
    // The camera in the object's axes, for the back-face test.
    const float rel[3] = {g_rcam.pose.x - o.object.t[0], g_rcam.pose.y - o.object.t[1], g_rcam.pose.height - o.object.t[2]};
    float eye[3];
    for (int i = 0; i < 3; i++) eye[i] = o.object.m[i] * rel[0] + o.object.m[3 + i] * rel[1] + o.object.m[6 + i] * rel[2];
    g_rdraw.depth_factor = o.depth_factor;
    PlaceMap map_store;
    make_place_map(map_store, o.mesh_to_camera, o.lens);
    const PlaceMap *map = walk_map(map_store);
    for (int f = 0; f < m->face_count; f++) {
        int flat, n, idx[4];
        const Material *mat = face_in_pass(m, f, o.pass, &flat, &n, idx);
        if (!mat) continue;
        const float *nrm = &m->face_normals[f * 3];
        if (g_rset.cull && (nrm[0] != 0 || nrm[1] != 0 || nrm[2] != 0)) {
            const float *v0 = &m->vertices[idx[0] * 3];
            const float rv[3] = {v0[0] - eye[0], v0[1] - eye[1], v0[2] - eye[2]};
            if (dot3(rv, nrm) < 0) continue;
        }
        CamVertex poly[4];
        const int p = m->face_parts[f];
        const bool reflect = mat->routine == MAT_REFLECTIVE && p < m->part_count && m->parts[p].has_vertex_normals;
        cached_corners(o, o.mesh_to_camera, map, o.object, idx, n, mat, reflect, poly);
        g_rdraw.flat = flat;
        emit_cached(o.cache->vertices, idx, n, poly, mat, o.id);
        g_rdraw.flat = -1;
    }
}

void draw_per_face(ObjectCtx &o) {
    const Mesh *m = o.mesh;
    const Drawable *d = o.d;
    const RenderCamera &cam = g_rcam;
    // The camera's right and up axes in the world (roll included).
    const float right[3] = {o.to_camera.m[0], o.to_camera.m[1], o.to_camera.m[2]};
    const float up[3] = {o.to_camera.m[3], o.to_camera.m[4], o.to_camera.m[5]};
    const float pos[3] = {d->x, d->y, d->height};
    for (int f = 0; f < m->face_count; f++) {
        int flat, n, idx[4];
        const Material *mat = face_in_pass(m, f, o.pass, &flat, &n, idx);
        if (!mat) continue;
        const int p = m->face_parts[f];
        const bool reflect = mat->routine == MAT_REFLECTIVE && p < m->part_count && m->parts[p].has_vertex_normals;
        const float *nrm = &m->face_normals[f * 3];
        const bool cull = g_rset.cull && (nrm[0] != 0 || nrm[1] != 0 || nrm[2] != 0);
        CamVertex poly[4];
        if (p < kPartCache && !d->mode) {
            // Part path.
            const PartFrame &pf = part_frame(o, p);
            if (cull) {
                const float *v0 = &m->vertices[idx[0] * 3];
                const float rv[3] = {v0[0] - pf.eye[0], v0[1] - pf.eye[1], v0[2] - pf.eye[2]};
                if (dot3(rv, nrm) < 0) continue;
            }
            cached_corners(o, pf.camera, walk_map(pf.map), pf.world, idx, n, mat, reflect, poly);
            g_rdraw.flat = flat;
            g_rdraw.depth_factor = face_depth_factor(o, p, pf.wheel, mat);
            emit_cached(o.cache->vertices, idx, n, poly, mat, o.id);
            g_rdraw.flat = -1;
            continue;
        }
        // Direct path: every corner placed on its own.
        Motion mo = part_motion(m, p, o.pm);
        float world[4][3];
        for (int k = 0; k < n; k++) {
            float moved[3];
            apply(mo.move, &m->vertices[idx[k] * 3], moved);
            if (d->mode) {
                for (int i = 0; i < 3; i++) world[k][i] = pos[i] + moved[0] * right[i] + moved[1] * up[i];
            } else {
                apply(o.object, moved, world[k]);
            }
        }
        if (cull && !d->mode) {
            float wn[3], t[3];
            turn(mo.wheel_turn, nrm, t);
            turn(o.object.m, t, wn);
            const float rv[3] = {world[0][0] - cam.pose.x, world[0][1] - cam.pose.y, world[0][2] - cam.pose.height};
            if (dot3(rv, wn) < 0) continue;
        }
        for (int k = 0; k < n; k++) {
            float c[3];
            r_world_to_camera(world[k], c);
            poly[k] = CamVertex{c[0], c[1], c[2], 0, 0};
            if (reflect) {
                float t[3], wn[3];
                turn(mo.move.m, &m->vertex_normals[idx[k] * 3], t);
                if (d->mode) {
                    for (int i = 0; i < 3; i++) wn[i] = t[0] * right[i] + t[1] * up[i];
                } else {
                    turn(o.object.m, t, wn);
                }
                reflect_uv(world[k], wn, mat, o.pm, &poly[k].u, &poly[k].v);
            } else {
                plain_uv(m, idx[k], mat, &poly[k].u, &poly[k].v);
            }
        }
        g_rdraw.flat = flat;
        g_rdraw.depth_factor = face_depth_factor(o, p, mo.wheel, mat);
        r_clip_poly(poly, n, mat, o.id);
        g_rdraw.flat = -1;
    }
}

}  // namespace

void r_object_set_ground_mark(int on) { g_obj.ground_mark = on != 0; }

int r_object_material_flags(int id) { return id >= 0 && id < R_ID_COUNT ? g_obj.material_flags[id] : 0; }

void r_draw_object(Drawable *d, int id, int pass, const CameraPose *camera) {
    ObjectWalk w;
    if (r_object_prepare(d, id, pass, camera, &w)) r_object_walk(&w, 0);
}

bool r_object_prepare(Drawable *d, int id, int pass, const CameraPose *camera, ObjectWalk *out) {
    if (!d || !d->mesh || !camera) return false;
    const Mesh *mesh = d->mesh;
    if (mesh->face_count <= 0 || mesh->vertex_count <= 0 || !mesh->vertices || !mesh->sides) return false;
    follow_scene();
    const PartMotion *pm = d->motion;

    // The object's drawing state.
    g_rdraw.phase = d->animation < 0 ? g_rset.anim_clock & 0x3FFF : (d->animation >> 2) & 0x3FFF;
    g_rdraw.grounded = d->grounded;
    const float depth_factor = d->depth_factor > 0.0f ? d->depth_factor : 1.0f;
    g_rdraw.depth_factor = depth_factor;
    g_rdraw.env_phase = pm ? pm->env_phase : 0;
    g_rdraw.flat = -1;

    // Range.
    const float dx = d->x - camera->x, dy = d->y - camera->y, dz = d->height - camera->height;
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float reach = g_rset.r_piece_range + d->radius;
    if (d2 > reach * reach) return false;

    // The per-object tables; a piece's material flags.
    const bool piece = is_piece(d);
    const bool listed = id >= 0 && id < R_ID_COUNT;
    uint8_t flags = 0;
    if (piece && listed) {
        flags = g_obj.material_flags[id];
        if (!flags) flags = g_obj.material_flags[id] = compute_material_flags(mesh);
        if (pass == 1 && !(flags & R_MATFLAG_SEE)) return false;
    }
    if (listed) {
        // Written only when they change: the worker may be reading them.
        const uint8_t layer = mesh->layer_flag ? 1 : 0, ground = piece && g_obj.ground_mark ? 1 : 0;
        if (g_rids.r_id_distance[id] != d2) g_rids.r_id_distance[id] = d2;
        if (layer && !g_rids.r_id_layer_any) g_rids.r_id_layer_any = 1;
        if (g_rids.r_id_layer[id] != layer) g_rids.r_id_layer[id] = layer;
        if (g_rids.r_id_ground[id] != ground) g_rids.r_id_ground[id] = ground;
    }

    // Behind, far, outside the view cone, wrong pass.
    const float centre_w[3] = {d->x, d->y, d->height};
    float c[3];
    r_world_to_camera(centre_w, c);
    if (c[2] < -d->radius) return false;
    if (g_rset.r_draw_depth > 0 && c[2] - d->radius > g_rset.r_draw_depth) return false;
    g_rdraw.centre_height = c[1];
    if (d->grounded) {
        float k = camera->height - d->height;
        if (g_rset.eye_height < k) k = g_rset.eye_height;
        g_rdraw.clearance = k > 60.0f ? k : 60.0f;
    }
    if (std::sqrt(c[0] * c[0] + c[1] * c[1]) - d->radius > (d->radius + c[2]) * 1.7f) return false;
    if (pass == 0 && piece && listed && !(flags & R_MATFLAG_PASS0)) return false;

    ObjectWalk &o = *out;
    o.d = d;
    o.mesh = mesh;
    o.pm = pm;
    o.id = id;
    o.pass = pass;
    o.depth_factor = depth_factor;
    o.lens = make_lens();
    o.to_camera = camera_affine();

    // Heading: from the scene's table for pieces.
    float sh, ch;
    const Scene *sc = scene_current;
    if (piece && g_obj.heading_sin && (int)(d - sc->pieces) < g_obj.heading_count) {
        sh = g_obj.heading_sin[d - sc->pieces];
        ch = g_obj.heading_cos[d - sc->pieces];
    } else {
        sh = std::sin(d->heading);
        ch = std::cos(d->heading);
    }
    const float pos[3] = {d->x, d->y, d->height};
    if (d->rotation) {
        o.object.t[0] = pos[0];
        o.object.t[1] = pos[1];
        o.object.t[2] = pos[2];
        std::memcpy(o.object.m, d->rotation, sizeof o.object.m);
    } else {
        o.object = heading_affine(sh, ch, pos);
        if (d->pitch != 0.0f || d->roll != 0.0f) {
            float tw[9];
            two_angle_matrix(d->pitch, d->roll, tw);
            Affine pr{{tw[0], tw[1], tw[2], tw[3], tw[4], tw[5], tw[6], tw[7], tw[8]}, {0, 0, 0}};
            o.object = then(pr, o.object);
        }
    }

    bool vertex_normals = false;
    for (int p = 0; p < mesh->part_count && p < MESH_MAX_PARTS; p++) vertex_normals |= mesh->parts[p].has_vertex_normals != 0;
    o.rigid = !pm && !d->mode && ((d->pitch == 0.0f && d->roll == 0.0f) || d->rotation) &&
              mesh->vertex_count <= kVertexCache && (d->rotation || !vertex_normals);
    if (o.rigid) o.mesh_to_camera = then(o.object, o.to_camera);
    o.state = g_rdraw;
    return true;
}

void r_object_walk(const ObjectWalk *w, int thread) {
    ObjectCtx o;
    static_cast<ObjectWalk &>(o) = *w;
    o.cache = &g_walk_cache[thread & 1];
    o.stamp = ++o.cache->draw_counter;
    if (o.stamp == 0) {  // the counter went round: no entry may look current
        std::memset(o.cache, 0, sizeof *o.cache);
        o.stamp = ++o.cache->draw_counter;
    }
    g_rdraw = w->state;
    t_extent = r_frame_extent();
    if (o.rigid) draw_rigid(o);
    else draw_per_face(o);
    g_rdraw.flat = -1;
}

void r_screen_poly(const CamVertex *poly, const ScreenVertex *proj, int n, uint32_t outcode_or, const Material *m,
                   int id) {
    screen_poly(poly, proj, n, outcode_or, m, id, r_frame_extent());
}

namespace {

void screen_poly(const CamVertex *poly, const ScreenVertex *proj, int n, uint32_t outcode_or, const Material *m, int id,
                 const FrameExtent &e) {
    if (n < 3) return;
    if (outcode_or & (OUT_NEAR | OUT_FAR)) {
        r_clip_poly(poly, n, m, id);
        return;
    }
    float minx = proj[0].x, maxx = proj[0].x, miny = proj[0].y, maxy = proj[0].y;
    for (int k = 1; k < n; k++) {
        minx = proj[k].x < minx ? proj[k].x : minx;
        maxx = proj[k].x > maxx ? proj[k].x : maxx;
        miny = proj[k].y < miny ? proj[k].y : miny;
        maxy = proj[k].y > maxy ? proj[k].y : maxy;
    }
    if (maxx < 0 || minx > (float)e.width || maxy < 0 || miny > (float)e.height) return;
    if (maxx - minx < 1.0f && std::floor(maxx - 0.5f) < std::ceil(minx - 0.5f)) return;
    if (maxy - miny < 1.0f && std::floor(maxy - 0.5f) < std::ceil(miny - 0.5f)) return;
    r_pick_dist_row(poly[0].z, poly[1].z, poly[2].z);
    for (int k = 1; k + 1 < n; k++) {
        const float xs[3] = {proj[0].x, proj[k].x, proj[k + 1].x};
        const float ys[3] = {proj[0].y, proj[k].y, proj[k + 1].y};
        const float ws[3] = {proj[0].w, proj[k].w, proj[k + 1].w};
        r_queue_screen_tri(xs, ys, ws, &poly[0], &poly[k], &poly[k + 1], m, id);
    }
}

}  // namespace

// One plane of the clipper: keeps the corners on the inside of z = plane
// (z >= plane when `keep_far` is false, z < plane when it is true).
static int clip_plane(const CamVertex *in, int n, CamVertex *out, float plane, bool keep_near_side) {
    int count = 0;
    for (int i = 0; i < n; i++) {
        const CamVertex &a = in[i], &b = in[(i + 1) % n];
        const bool a_in = keep_near_side ? a.z < plane : a.z >= plane;
        const bool b_in = keep_near_side ? b.z < plane : b.z >= plane;
        if (a_in) out[count++] = a;
        if (a_in != b_in) {
            const float t = (plane - a.z) / (b.z - a.z);
            out[count++] = CamVertex{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, plane, a.u + (b.u - a.u) * t,
                                     a.v + (b.v - a.v) * t};
        }
    }
    return count;
}

void r_clip_poly(const CamVertex *poly, int n, const Material *m, int id) {
    if (n < 3 || n > 4) return;
    r_pick_dist_row(poly[0].z, poly[1].z, poly[2].z);
    CamVertex a[8], b[8];
    int count = clip_plane(poly, n, a, R_NEAR_Z, false);
    const CamVertex *out = a;
    const float far = g_rset.r_draw_depth;
    if (far > 0 && count >= 3) {
        count = clip_plane(a, count, b, far, true);
        out = b;
    }
    if (count < 3) return;
    for (int k = 1; k + 1 < count; k++) r_setup_tri(&out[0], &out[k], &out[k + 1], m, id);
}

// The heading tables are tracked memory, gone with the run.
void r_object_reset_run() {
    g_obj = ObjectRun{};
    // The worker's half too: it is idle between runs.
    std::memset(g_walk_cache, 0, sizeof g_walk_cache);
}

int r_walk_set_scalar(int on) { return g_walk_scalar.exchange(on != 0); }
