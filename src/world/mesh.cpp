// The .3DX decoder, posing of moving parts and the two loaders.
#include "world/mesh.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/bytes.h"
#include "platform/mem.h"
#include "world/file_bytes.h"

// Turns .3DX bytes into the arrays of a Mesh and moves the parts that have keyframes. Both loaders
// go through load_3dx, which reads the file, has mesh_decode_3dx decode it and reports damage.
// Decoding gathers all blocks in one shared scratch area and then copies them into allocations the
// mesh owns, so only one decode may run at a time. A mesh with moving parts is listed by address
// in g_moving_meshes, where mesh_animate_all finds it, so it must not move or go away while
// listed. A Mesh must be zeroed or already decoded when passed in, because decoding first frees
// its arrays.
MovingMeshList g_moving_meshes;

// Only the list is emptied: the meshes keep their arrays, but are no longer animated until they
// are decoded again.
void mesh_reset_run() { g_moving_meshes = MovingMeshList{}; }

namespace {

constexpr int kBlockHeader = 72;
constexpr int kFaceSize = 36;
constexpr int kKeyframeSize = 48;
constexpr int kKeyWords = 12;
// A key of 16384 scales by 16385 / 16384, a hair over one.
constexpr float kPoseScale = 16385.0f / 268435456.0f;  // 16385 / 2^28, as the game has it

// Scratch arrays sized to the limits: decoding fills them, then copies each
// into an allocation of exactly the needed size.  No state survives a call.
struct MeshWork {
    float vertices[MESH_MAX_VERTICES * 3];
    int16_t uv[MESH_MAX_VERTICES * 2];
    float vertex_normals[MESH_MAX_VERTICES * 3];
    uint8_t sides[MESH_MAX_FACES];
    int32_t face_vertices[MESH_MAX_FACES * 4];
    float face_normals[MESH_MAX_FACES * 3];
    int32_t face_materials[MESH_MAX_FACES];
    int16_t face_flags[MESH_MAX_FACES];
    uint8_t face_parts[MESH_MAX_FACES];
    int16_t ground[MESH_MAX_FACES];
    // Cannot overflow: a block is accepted only when its face count fits the limit, and
    // collect_faces stops at that count.
    uint16_t offsets[MESH_MAX_FACES];  // the current block's distinct face offsets, ascending
    // One bit for each possible 16-bit offset: 130 is bit 2 of word 2.
    uint64_t seen[65536 / 64];         // which face offsets the block's lists named
};
MeshWork g_work;

// The pointers are left as they were, so each caller follows with clear_mesh; otherwise a later
// decode would free them twice.
void free_arrays(Mesh *m) {
    mem_free(m->vertices);
    mem_free(m->sides);
    mem_free(m->face_vertices);
    mem_free(m->face_normals);
    mem_free(m->face_materials);
    mem_free(m->face_flags);
    mem_free(m->uv);
    mem_free(m->ground);
    mem_free(m->vertex_normals);
    mem_free(m->face_parts);
    for (int i = 0; i < m->moving_count && i < MESH_MAX_MOVING; i++) {
        mem_free(m->moving[i].keys);
        mem_free(m->moving[i].base_vertices);
        mem_free(m->moving[i].base_normals);
    }
}

void clear_mesh(Mesh *m) {
    std::memset(m, 0, sizeof *m);
    // Axle distances for a mesh without wheels; the decoder replaces them when it finds any.
    m->front_axle = 468.0f;
    m->rear_axle = 468.0f;
}

// An empty array still gets one byte, so that null means a failed allocation and a mesh without a
// ground list is not refused.
template <typename T>
T *copy_out(const T *src, int64_t count) {
    size_t bytes = (size_t)(count > 0 ? count : 0) * sizeof(T);
    T *p = (T *)mem_alloc(bytes ? bytes : 1);
    if (p && bytes) std::memcpy(p, src, bytes);
    return p;
}

// Subtracts instead of adding, so a huge offset or length cannot overflow. With a length of 100,
// 20 bytes at 90 fail because only 10 remain; an empty range at the very end passes.
bool inside(int64_t len, int64_t off, int64_t n) { return off >= 0 && n >= 0 && off <= len && n <= len - off; }

// The name's layer flag: lower-cased (bit 0x20 on every byte) up to the first
// NUL, it begins with "akk" and holds "tap" or "sper".
int layer_flag_of(const uint8_t *name) {
    // The seventeenth byte keeps a NUL behind a name that fills all sixteen, as strstr needs one.
    char low[17] = {};
    int n = 0;
    while (n < 16 && name[n]) {
        low[n] = (char)(name[n] | 0x20);
        n++;
    }
    if (n < 3 || std::strncmp(low, "akk", 3) != 0) return 0;
    return (std::strstr(low, "tap") || std::strstr(low, "sper")) ? 1 : 0;
}

// Binary search, so the offsets must be ascending, as collect_faces leaves them. The result is the
// face's index within its block.
int find_offset(const uint16_t *offsets, int n, uint32_t value) {
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (offsets[mid] == value) return mid;
        if (offsets[mid] < value) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

// A fault of the object: counted, and the first kept in words.
void fault(MeshDamage *d, int block, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
// Only the latest block number is compared, so the count holds because the decoder finishes one
// block before it starts the next.
void fault(MeshDamage *d, int block, const char *fmt, ...) {
    if (!d) return;
    if (d->last_block != block) d->damaged++;  // a block counts once, whatever is wrong with it
    d->last_block = block;
    if (d->first[0]) return;
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(d->first, sizeof d->first, fmt, args);
    va_end(args);
}

// Step 4: the block's distinct face offsets in ascending order; -1 when the
// lists name more than F faces.  *cut: a list ran past the end of the file.
int collect_faces(ByteSpan s, int64_t block, int32_t face_limit, bool *cut) {
    MeshWork &w = g_work;
    std::memset(w.seen, 0, sizeof w.seen);
    int distinct = 0;
    // Eight list offsets, relative to the block, fill the end of the header from byte 40 to 71;
    // zero or less means no list.
    for (int list = 0; list < 8; list++) {
        int32_t rel = rd_i32(s, block + 40 + 4 * list);
        if (rel <= 0) continue;
        for (int64_t at = block + rel;; at += 2) {
            if (!inside((int64_t)s.size, at, 2)) {
                *cut = true;
                break;
            }
            uint16_t face = rd_u16(s, at);
            if (face == 0xFFFF) break;
            // The whole face record is checked here, so the decoder can later read its fields
            // without testing again. A bad entry ends this list but not the others.
            if (!inside((int64_t)s.size, block + face, kFaceSize)) {
                *cut = true;
                break;
            }
            uint64_t bit = 1ull << (face & 63);
            if (w.seen[face >> 6] & bit) continue;
            // Only a new face counts towards the limit; the same face named by several lists is
            // taken once.
            if (distinct + 1 > face_limit) return -1;
            w.seen[face >> 6] |= bit;
            distinct++;
        }
    }
    int n = 0;
    // Walking the bits from the lowest word up sorts the offsets without a sort: 130 and 72 come
    // out as 72 (word 1, bit 8), then 130 (word 2, bit 2).
    for (int word = 0; word < 1024 && n < distinct; word++) {
        uint64_t bits = w.seen[word];
        while (bits) {
            int b = __builtin_ctzll(bits);
            w.offsets[n++] = (uint16_t)(word * 64 + b);
            bits &= bits - 1;
        }
    }
    return n;
}

}  // namespace

// Returns 0 with the mesh filled, or -1 with it cleared. A bad block is left out and the rest
// still load, so 0 can come with damage counted. What the mesh held before is freed first, even
// when the new bytes are refused.
int mesh_decode_3dx(Mesh *m, const uint8_t *bytes, int64_t length, MeshDamage *damage) {
    free_arrays(m);
    clear_mesh(m);
    if (damage) *damage = MeshDamage{};
    MeshWork &w = g_work;
    if (!bytes || length < 20) {
        if (damage) std::snprintf(damage->first, sizeof damage->first, "it holds %lld bytes, too few for an object", (long long)length);
        return -1;
    }
    ByteSpan s{bytes, (uint64_t)length};
    int32_t frames = rd_i32(s, 16);
    // A frame count out of range makes the whole object rigid instead of refusing it.
    if (frames < MESH_MIN_FRAMES || frames > MESH_MAX_FRAMES) frames = 0;
    int32_t blocks = rd_i32(s, 20);
    // The block offsets start at byte 24, four bytes each, so 3 blocks need at least 36 bytes.
    if (length < 28 || blocks < 1 || 24 + 4 * (int64_t)blocks > length) {
        if (damage)
            std::snprintf(damage->first, sizeof damage->first, "its table of %d blocks does not fit its %lld bytes",
                          (int)blocks, (long long)length);
        return -1;
    }
    if (damage) damage->blocks = blocks;

    int nv = 0, nf = 0;
    bool first_accepted = true;
    float min_z = 0, max_z = 0, max_x = 0;
    bool any_wheel = false;

    for (int b = 0; b < blocks; b++) {
        int64_t block = rd_i32(s, 24 + 4 * (int64_t)b);
        // Enough for the fields read next, up to the vertex offset; the full 72-byte header is
        // checked further down, before the lists are read.
        if (!inside(length, block, 32)) {
            fault(damage, b, "block %d lies outside the file (at %lld)", b, (long long)block);
            continue;
        }
        int32_t V = rd_i32(s, block + 16);
        int32_t F = rd_i32(s, block + 20);
        // A block without a triangle's worth of vertices or without faces is passed over and not
        // counted as damage.
        if (V < 3 || F < 1) continue;
        int64_t vofs = rd_i32(s, block + 28);
        if (!inside(length, vofs, 6 * (int64_t)V)) {
            fault(damage, b, "the %d vertices of block %d lie past the end", (int)V, b);
            continue;
        }
        // Tested with the block's stated face count, the most collect_faces can return, so neither
        // scratch array can be overrun below.
        if ((int64_t)nv + V > MESH_MAX_VERTICES || (int64_t)nf + F > MESH_MAX_FACES) {
            fault(damage, b, "block %d needs %d/%d verts/faces, array full", b, (int)V, (int)F);
            continue;
        }
        if (!inside(length, block, kBlockHeader)) {
            fault(damage, b, "the header of block %d runs past the end", b);
            continue;
        }
        bool cut = false;
        int nfb = collect_faces(s, block, F, &cut);
        if (nfb < 0) {
            fault(damage, b, "the face lists of block %d name more than its %d faces", b, (int)F);
            continue;
        }
        if (cut) fault(damage, b, "a face list of block %d runs past the end", b);
        if (nfb == 0) continue;

        // Flags and name come from the first block that passed all tests, which need not be block
        // 0.
        if (first_accepted) {
            first_accepted = false;
            m->first_flags = rd_i32(s, block + 24);
            m->name_code = inside(length, block + 104 + 3, 1) ? bytes[block + 107] : 0;
            if (inside(length, block + 104, 16)) m->layer_flag = layer_flag_of(bytes + block + 104);
        }

        // Part record and wheel extents.
        int64_t part = rd_i32(s, block + 12);
        // This offset counts from the start of the file, while the face lists count from the
        // block.
        bool has_part = part >= 1 && inside(length, part, 28);
        if (part >= 1 && !has_part) fault(damage, b, "the part record of block %d lies past the end", b);
        float px = 0, py = 0, pz = 0;
        if (has_part) {
            px = (float)rd_i32(s, part + 16);
            py = (float)rd_i32(s, part + 20);
            pz = (float)rd_i32(s, part + 24);
            // A part set off sideways from the middle is taken for a wheel; the extremes of all
            // such parts give the axles and the track.
            if (px != 0.0f) {
                if (!any_wheel) {
                    min_z = max_z = pz;
                    max_x = std::fabs(px);
                    any_wheel = true;
                } else {
                    if (pz < min_z) min_z = pz;
                    if (pz > max_z) max_z = pz;
                    if (std::fabs(px) > max_x) max_x = std::fabs(px);
                }
            }
        }

        // Once the table is full, further blocks share the last entry, which then describes the
        // latest of them.
        int entry = m->part_count < MESH_MAX_PARTS ? m->part_count++ : MESH_MAX_PARTS - 1;
        MeshPart &mp = m->parts[entry];
        mp.first_vertex = nv;
        mp.vertex_count = V;
        mp.first_face = nf;
        mp.face_count = nfb;
        mp.flags = rd_i32(s, block + 24);
        mp.pivot_x = px;
        mp.pivot_y = py;
        mp.pivot_z = pz;

        // Vertices, texture coordinates and per-vertex normals.
        for (int i = 0; i < V; i++) {
            // Stored around the part's pivot and moved here into the object's space, where a part
            // without keyframes stays.
            w.vertices[3 * (nv + i) + 0] = (float)rd_i16(s, vofs + 6 * i) + px;
            w.vertices[3 * (nv + i) + 1] = (float)rd_i16(s, vofs + 6 * i + 2) + py;
            w.vertices[3 * (nv + i) + 2] = (float)rd_i16(s, vofs + 6 * i + 4) + pz;
        }
        int64_t uvofs = rd_i32(s, block + 36);
        bool has_uv = uvofs >= 1 && inside(length, uvofs, 6 * (int64_t)V);
        if (uvofs >= 1 && !has_uv) fault(damage, b, "the texture coordinates of block %d lie past the end", b);
        for (int i = 0; i < V; i++) {
            // Each entry is 6 bytes, of which the first two 16-bit values are used.
            w.uv[2 * (nv + i) + 0] = has_uv ? rd_i16(s, uvofs + 6 * i) : 0;
            w.uv[2 * (nv + i) + 1] = has_uv ? rd_i16(s, uvofs + 6 * i + 2) : 0;
        }
        int64_t nofs = rd_i32(s, block + 32);
        // The normals start with their own count, which must equal the vertex count; otherwise
        // they are zeroed and has_vertex_normals stays 0.
        bool has_vn = nofs >= 1 && inside(length, nofs, 4 + 12 * (int64_t)V) && rd_i32(s, nofs) == V;
        if (nofs >= 1 && !inside(length, nofs, 4 + 12 * (int64_t)V))
            fault(damage, b, "the vertex normals of block %d lie past the end", b);
        for (int i = 0; i < V * 3; i++) w.vertex_normals[3 * nv + i] = has_vn ? rd_f32(s, nofs + 4 + 4 * (int64_t)i) : 0.0f;
        mp.has_vertex_normals = has_vn ? 1 : 0;

        // A moving part: its keyframes and base vertices.
        const bool keys_inside = inside(length, part + 28, (int64_t)kKeyframeSize * frames);
        if (frames != 0 && has_part && !keys_inside) fault(damage, b, "the keyframes of block %d lie past the end", b);
        if (frames != 0 && has_part && keys_inside && m->moving_count < MESH_MAX_MOVING) {
            MovingPart &mv = m->moving[m->moving_count];
            mv.keys = (int16_t *)mem_alloc(sizeof(int16_t) * kKeyWords * (size_t)frames);
            mv.base_vertices = (float *)mem_alloc(sizeof(float) * 3 * (size_t)V);
            mv.base_normals = (float *)mem_alloc(sizeof(float) * 3 * (size_t)nfb);
            if (mv.keys && mv.base_vertices && mv.base_normals) {
                // Twelve 16-bit words, 24 of each keyframe's 48 bytes, are kept: nine for the
                // matrix and three for the position.
                for (int f = 0; f < frames; f++)
                    for (int k = 0; k < kKeyWords; k++)
                        mv.keys[kKeyWords * f + k] = rd_i16(s, part + 28 + (int64_t)kKeyframeSize * f + 2 * k);
                // Kept without the pivot, unlike the vertices above, because each keyframe brings
                // its own position.
                for (int i = 0; i < V * 3; i++) mv.base_vertices[i] = (float)rd_i16(s, vofs + 2 * (int64_t)i);
                mv.first_vertex = nv;
                mv.vertex_count = V;
                mv.first_face = nf;
                mv.face_count = nfb;
                m->moving_count++;
            } else {
                // Without memory for its keys the part stays rigid; its slot is emptied and not
                // counted, and decoding goes on.
                mem_free(mv.keys);
                mem_free(mv.base_vertices);
                mem_free(mv.base_normals);
                mv = MovingPart{};
            }
        }

        // Block 0: bounding circle and the ground list.
        if (b == 0) {
            m->radius = (float)rd_i32(s, block);
            m->centre_x = (float)rd_i16(s, block + 4);
            m->centre_z = (float)rd_i16(s, block + 8);
            int32_t rel = rd_i32(s, block + 40);
            if (rel > 0) {
                int g = 0;
                bool marked = false;  // its end mark read: what follows it is no part of the list
                for (int64_t at = block + rel; g < nfb && inside(length, at, 2); at += 2) {
                    marked = marked || rd_u16(s, at) == 0xFFFF;
                    // The first face list, read again in file order. An entry that names no
                    // collected face, such as the end mark, becomes -1, which trk_ground_at skips.
                    int idx = find_offset(w.offsets, nfb, rd_u16(s, at));
                    w.ground[g++] = (int16_t)(idx < 0 ? -1 : nf + idx);
                }
                m->ground_count = g;
                if (g < nfb && !marked) fault(damage, b, "the ground list of block %d runs past the end", b);
            }
        }

        // The faces, in ascending offset order.
        for (int i = 0; i < nfb; i++) {
            int64_t face = block + w.offsets[i];
            int f = nf + i;
            w.face_flags[f] = rd_i16(s, face + 2);
            w.face_materials[f] = rd_i16(s, face + 4);
            int sides = rd_i16(s, face + 6);
            // Three or four corners is what the arrays of four per face, here and in the ground
            // queries, have room for.
            sides = sides < 3 ? 3 : sides > 4 ? 4 : sides;
            w.sides[f] = (uint8_t)sides;
            for (int k = 0; k < 4; k++) {
                int ref = rd_i16(s, face + 8 + 2 * k);
                // A reference past the block's vertices would index outside
                // them; it names no vertex.
                int vi = ref < 0 || ref / 6 >= V ? -1 : nv + ref / 6;
                // References are byte offsets into 6-byte vertices: 18 names the block's vertex 3,
                // stored as nv + 3. A triangle's fourth place is -1.
                w.face_vertices[4 * f + k] = k < sides ? vi : -1;
            }
            w.face_normals[3 * f + 0] = (float)rd_i16(s, face + 20) / 16384.0f;
            w.face_normals[3 * f + 1] = (float)rd_i16(s, face + 24) / 16384.0f;
            w.face_normals[3 * f + 2] = (float)rd_i16(s, face + 28) / 16384.0f;
            w.face_parts[f] = (uint8_t)entry;
        }
        nv += V;
        nf += nfb;
    }

    // The front lies towards negative z: wheels at z -450 and 480 give a front axle of 450, a rear
    // axle of 480 and a wheelbase of 930.
    if (any_wheel) {
        m->wheelbase = max_z - min_z;
        m->front_axle = -min_z;
        m->rear_axle = max_z;
        m->half_track = max_x;
    }
    // Waits until here because the face normals are read after the moving parts are set up.
    for (int i = 0; i < m->moving_count; i++) {
        MovingPart &mv = m->moving[i];
        std::memcpy(mv.base_normals, w.face_normals + 3 * mv.first_face, sizeof(float) * 3 * (size_t)mv.face_count);
    }

    if (nf < 1) {
        free_arrays(m);
        clear_mesh(m);
        return -1;
    }
    m->vertex_count = nv;
    m->face_count = nf;
    m->vertices = copy_out(w.vertices, 3 * (int64_t)nv);
    m->uv = copy_out(w.uv, 2 * (int64_t)nv);
    m->vertex_normals = copy_out(w.vertex_normals, 3 * (int64_t)nv);
    m->sides = copy_out(w.sides, nf);
    m->face_vertices = copy_out(w.face_vertices, 4 * (int64_t)nf);
    m->face_normals = copy_out(w.face_normals, 3 * (int64_t)nf);
    m->face_materials = copy_out(w.face_materials, nf);
    m->face_flags = copy_out(w.face_flags, nf);
    m->face_parts = copy_out(w.face_parts, nf);
    m->ground = copy_out(w.ground, m->ground_count);
    if (!m->vertices || !m->uv || !m->vertex_normals || !m->sides || !m->face_vertices || !m->face_normals ||
        !m->face_materials || !m->face_flags || !m->face_parts || !m->ground) {
        free_arrays(m);
        clear_mesh(m);
        return -1;
    }

    if (m->moving_count > 0) {
        // Has to be set before the pose below, which refuses any frame not under frame_count.
        m->frame_count = frames;
        bool listed = false;
        // A Mesh decoded again at the same address must not be listed twice. When the list is
        // full, the mesh keeps the pose of frame 0.
        for (int i = 0; i < g_moving_meshes.count; i++) listed = listed || g_moving_meshes.mesh[i] == m;
        if (!listed && g_moving_meshes.count < MESH_MAX_LISTED) g_moving_meshes.mesh[g_moving_meshes.count++] = m;
        mesh_pose_frame(m, 0);
    } else {
        // A mesh listed earlier and now without moving parts stays in the list, but with no frames
        // mesh_pose_frame leaves it alone.
        m->frame_count = 0;
    }
    return 0;
}

// Rebuilds the moving vertices and face normals from the base copies, so errors do not add up from
// frame to frame. Vertex normals keep their decoded values. A frame out of range changes nothing.
void mesh_pose_frame(Mesh *m, int frame) {
    if (!m || frame < 0 || frame >= m->frame_count) return;
    const float s = kPoseScale;
    for (int p = 0; p < m->moving_count; p++) {
        const MovingPart &mv = m->moving[p];
        const int16_t *k = mv.keys + kKeyWords * frame;
        for (int i = 0; i < mv.vertex_count; i++) {
            const float *b = mv.base_vertices + 3 * i;
            float *o = m->vertices + 3 * (mv.first_vertex + i);
            // Words 0 to 8 hold the matrix column by column, 9 to 11 the position. With 16384 on
            // the diagonal, zeros beside it and 100 in word 9, the point (10, 0, 0) lands at x =
            // 110.0006.
            o[0] = s * (k[0] * b[0] + k[3] * b[1] + k[6] * b[2]) + k[9];
            o[1] = s * (k[1] * b[0] + k[4] * b[1] + k[7] * b[2]) + k[10];
            o[2] = s * (k[2] * b[0] + k[5] * b[1] + k[8] * b[2]) + k[11];
        }
        for (int i = 0; i < mv.face_count; i++) {
            const float *b = mv.base_normals + 3 * i;
            float *o = m->face_normals + 3 * (mv.first_face + i);
            // Directions take the matrix without the position, and their sign is reversed.
            o[0] = -(s * (k[0] * b[0] + k[3] * b[1] + k[6] * b[2]));
            o[1] = -(s * (k[1] * b[0] + k[4] * b[1] + k[7] * b[2]));
            o[2] = -(s * (k[2] * b[0] + k[5] * b[1] + k[8] * b[2]));
        }
    }
}

void mesh_animate_all(int32_t phase) {
    for (int i = 0; i < g_moving_meshes.count; i++) {
        Mesh *m = g_moving_meshes.mesh[i];
        // The low 16 bits of the phase are the fraction of one cycle. With 10 frames, 0x8000 gives
        // frame 5 and 0xFFFF frame 9, so the result stays below frame_count and higher phases wrap
        // round.
        int frame = (int)(((int64_t)(phase & 0xFFFF) * m->frame_count) >> 16);
        mesh_pose_frame(m, frame);
    }
}

// An upper estimate over all frames: each part's farthest vertex from its pivot plus its farthest
// position, so 30 and 100 give 130. It relies on the matrices being plain rotations. A null mesh
// or one without moving parts gives 0.
float mesh_moving_radius(const Mesh *m) {
    float best = 0.0f;
    for (int p = 0; m && p < m->moving_count; p++) {
        const MovingPart &mv = m->moving[p];
        float vlen = 0.0f, tlen = 0.0f;
        for (int i = 0; i < mv.vertex_count; i++) {
            const float *b = mv.base_vertices + 3 * i;
            vlen = std::fmax(vlen, std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]));
        }
        for (int f = 0; f < m->frame_count; f++) {
            const int16_t *k = mv.keys + kKeyWords * f;
            float tx = k[9], ty = k[10], tz = k[11];
            tlen = std::fmax(tlen, std::sqrt(tx * tx + ty * ty + tz * tz));
        }
        best = std::fmax(best, vlen + tlen);
    }
    return best;
}

namespace {

// Reads and decodes a file, and says in one line (once a run) what was
// wrong with one that is there but cannot be read whole; `read` tells a
// missing one.
int load_3dx(Mesh *m, const char *path, WorldReadResult *read) {
    uint8_t *bytes = nullptr;
    int64_t length = 0;
    *read = world_read_file(path, &bytes, &length);
    // On a failed read the mesh is not touched and keeps what it held.
    if (*read != WORLD_READ_OK) return -1;
    MeshDamage d;
    int r = mesh_decode_3dx(m, bytes, length, &d);
    // The decoder has copied all it keeps, so the file's bytes can go, unlike a material
    // library's, which the materials go on pointing into.
    mem_free(bytes);
    // The order matters: world_first_saying is asked only when there is something to report.
    if ((r != 0 || d.damaged > 0) && !world_first_saying(path)) return r;
    if (r == 0 && d.damaged > 0)
        std::fprintf(stderr, "mesh: %s is damaged: %s; %d of its %d blocks are left out or cut short\n", path, d.first,
                     (int)d.damaged, (int)d.blocks);
    else if (r != 0)
        std::fprintf(stderr, "mesh: %s is damaged: %s; none of it can be drawn\n", path,
                     d.first[0] ? d.first : "it holds no face");
    return r;
}

}  // namespace

// Returns 0 on success and -1 on failure. Nothing is printed here for a missing file, and the read
// result is dropped.
int mesh_load_3dx(Mesh *m, const char *path) {
    WorldReadResult read;
    return load_3dx(m, path, &read);
}

// Returns 1 on success and 0 on failure, the reverse of mesh_load_3dx. The name is upper-cased and
// cut at MESH_NAME_MAX characters, so "wall" in folder "X" loads X/WALL.3DX.
int mesh_load_named(Mesh *m, const char *folder, const char *name) {
    char upper[MESH_NAME_MAX + 1];
    int n = 0;
    for (; name && name[n] && n < MESH_NAME_MAX; n++) upper[n] = (char)std::toupper((unsigned char)name[n]);
    upper[n] = 0;
    char path[700];
    std::snprintf(path, sizeof path, "%s/%s.3DX", folder ? folder : "", upper);
    WorldReadResult read;
    if (load_3dx(m, path, &read) == 0) return 1;
    // A file that was read but could not be decoded has already had its line from load_3dx.
    if ((read == WORLD_READ_NO_FILE || read == WORLD_READ_FAILED) && world_first_saying(path))
        std::fprintf(stderr, read == WORLD_READ_NO_FILE ? "note: no mesh at %s\n" : "note: cannot read %s\n", path);
    return 0;
}
