// Meshes: the game's .3DX object format, decoded into a Mesh, with its
// keyframed moving parts.
//
// .3DX (little-endian; absolute offsets from the file start, block-relative
// ones from the block start):
//   header   +16 i32 frame count (2..4096, else no animation), +20 i32 block
//            count N, +24 i32[N] absolute block offsets
//   block    +0 i32 radius, +4 i16 centre x, +8 i16 centre z (block 0 only),
//            +12 i32 part record, +16 i32 V, +20 i32 F, +24 i32 part flags,
//            +28 i32 vertices (V x 3 i16), +32 i32 per-vertex normals
//            (i32 count = V, then V x 3 f32), +36 i32 uv (V x {i16 u, i16 v,
//            2 unread}), +40 i32[8] block-relative face lists (u16 face
//            offsets ended by 0xFFFF; list 0 is the ground list), +104 name[16]
//   part     +16/+20/+24 i32 pivot, +28 keyframes of 48 bytes (12 i16 used)
//   face     +2 i16 flags, +4 i16 material word, +6 i16 sides, +8 i16[4]
//            vertex byte offsets (value / 6), +20/+24/+28 i16 normal (1/16384)
//
// Mesh axes: x across, y up, z along; a car faces -z.  A face's stored
// normal points away from the side it is seen from (the renderer culls a
// face whose normal points toward the camera).
#pragma once

#include <cstdint>

constexpr int MESH_MAX_VERTICES = 3072;
constexpr int MESH_MAX_FACES = 2048;
constexpr int MESH_MAX_PARTS = 16;
constexpr int MESH_MAX_MOVING = 16;
constexpr int MESH_MIN_FRAMES = 2;
constexpr int MESH_MAX_FRAMES = 4096;
constexpr int MESH_MAX_LISTED = 64;
constexpr int MESH_NAME_MAX = 23;  // mesh_load_named

struct MeshPart {
    int32_t first_vertex;
    int32_t vertex_count;
    int32_t first_face;
    int32_t face_count;
    int32_t flags;               // the block's part flags word (bits 0x200, 0x800 read by the renderer)
    int32_t has_vertex_normals;  // 1 when the block had valid per-vertex normals
    float pivot_x, pivot_y, pivot_z;
};
static_assert(sizeof(MeshPart) == 36);

struct MovingPart {
    int32_t first_vertex;
    int32_t vertex_count;
    int32_t first_face;
    int32_t face_count;
    int16_t *keys;         // frame count x 12: k0..k8 matrix x 16384, k9..k11 translation
    float *base_vertices;  // vertex count x 3, without the part position
    float *base_normals;   // face count x 3
};

// A decoded object.  Every array is a per-run allocation of exactly the
// needed size; a Mesh must start zeroed (decoding releases earlier arrays).
// A face corner is -1 where there is no vertex: a three-sided face's fourth
// corner, a negative reference, or (mended) a reference past its block's
// vertices.  Users skip faces with a corner below 0 within their sides.
struct Mesh {
    float *vertices;         // 3 per vertex: file values plus the part position
    uint8_t *sides;          // per face: 3 or 4
    int32_t *face_vertices;  // 4 per face: mesh vertex indices, -1 = none
    float *face_normals;     // 3 per face (file value / 16384)
    int32_t *face_materials; // per face: material word (slot = word / 16)
    int16_t *face_flags;     // per face: low byte = flat colour of untextured faces
    int16_t *uv;             // 2 per vertex (u, v); 0, 0 where the block has none
    float wheelbase;         // default 0
    float front_axle;        // default 468
    float rear_axle;         // default 468
    float half_track;        // default 0
    int32_t first_flags;     // part flags word of the first accepted block
    uint8_t name_code;       // fourth byte of the first accepted block's name ('e' = grass)
    int32_t layer_flag;      // name "akk..." containing "tap" or "sper"
    float radius;            // bounding radius (block 0)
    float centre_x, centre_z;  // bounding-circle centre offset (block 0), not turned
    int32_t ground_count;
    int16_t *ground;         // face indices, -1 = no accepted face
    int32_t vertex_count;
    int32_t face_count;
    int32_t part_count;
    float *vertex_normals;   // 3 per vertex, zeros where the block has none
    MeshPart parts[MESH_MAX_PARTS];
    uint8_t *face_parts;     // per face: its MeshPart entry
    int32_t frame_count;     // 0 = no moving part
    int32_t moving_count;
    MovingPart moving[MESH_MAX_MOVING];
};

// The run's meshes with moving parts, posed together by mesh_animate_all.
struct MovingMeshList {
    Mesh *mesh[MESH_MAX_LISTED];
    int32_t count;
};
extern MovingMeshList g_moving_meshes;

// What a decode found wrong with an object: the blocks it left out or cut
// because their bytes lie past the end or do not fit together, and the
// first fault in words.  Blocks without vertices or faces are no fault.
struct MeshDamage {
    int32_t blocks = 0;    // in the object's block table
    int32_t damaged = 0;   // left out or cut short
    char first[96] = {};   // the first fault, or why nothing could be read
    int32_t last_block = -1;  // the block counted last (each counts once)
};

// 0 on success, -1 on failure.  No message for a missing file; a file that
// cannot be read whole gets one "mesh: " line that names it and says why.
int mesh_load_3dx(Mesh *m, const char *path);
// Loads "%s/%s.3DX" with the name upper-cased (at most 23 characters); 1 or
// 0.  A missing file gets a "note: " line.
int mesh_load_named(Mesh *m, const char *folder, const char *name);
// Decodes an object held in memory; 0 or -1.  Says nothing: what was wrong
// goes to `damage` when given.
int mesh_decode_3dx(Mesh *m, const uint8_t *bytes, int64_t length, MeshDamage *damage = nullptr);
// Poses every moving part at keyframe `frame` (0 <= frame < frame count).
void mesh_pose_frame(Mesh *m, int frame);
// Poses every listed mesh at the 16-bit fraction `phase` of its cycle.
void mesh_animate_all(int32_t phase);
// Largest (longest base vertex + longest keyframe translation) over the moving parts.
float mesh_moving_radius(const Mesh *m);

void mesh_reset_run();
