// The sequel's ground and nearest-point questions over the current scene.
#include "sequel/runtime/world_query.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/arith.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "sequel/runtime/blocks.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_math.h"
#include "world/ground.h"
#include "world/scene.h"

namespace {

// Road points and walls by cell, in the scene's order within a cell, so a
// question visits only its nine cells' records.
struct CellIndex {
    const void *built_for = nullptr;
    uint32_t generation = 0;
    int32_t *road_start = nullptr;  // 65,537 each
    int32_t *road = nullptr;
    int32_t *wall_start = nullptr;
    int32_t *wall = nullptr;
};

// The switches the questions read, kept while no switch is written.
struct QuerySwitches {
    unsigned stamp = 0;  // env_stamp() when read; 0 = never
    bool flat = false;
    int flat_surface = 0;  // a value that is no number: surface 0 (noted at start-up)
    bool ask_log = false;
    bool no_near = false;
};

// A ground face of a mesh in the mesh's own integers (each coordinate
// truncated as the question truncates it): its corners and its x and z
// extent.  Placed by adding the piece's integer position, which moves the
// extent along with the corners.
struct GroundFace {
    int32_t n;  // 3 or 4; 0 = not a face the question uses
    int32_t x0, x1, z0, z1;
    int32_t v[4][3];
};

// What a ground question works out of a scene piece before it looks at any
// face, made once per scene generation: the pieces of a scene and their
// meshes stay as they were loaded until the scene says it changed (the
// ground grid, which finds them by cell, relies on that too); only an
// animated mesh's corners move, and those are read each time.
struct PieceGround {
    int64_t px, py, pz;
    double ca, sa;   // cosine and sine of the heading
    int32_t kind;    // the piece's surface kind
    int32_t faces;   // its mesh's first GroundFace; -1 = the corners move (an animated mesh)
    int32_t ground_count = 0;  // how many GroundFaces from `faces` (its mesh's ground list when made)
    // The extent of all its ground faces in the mesh's integers (x0 > x1
    // when it has none): a point outside it is on none of them.
    int32_t x0 = 1, x1 = 0, z0 = 1, z1 = 0;
};

// The ground grid's list, entry by entry, with what the bounding-circle test
// needs: the candidates of a cell are read one after another.
struct GroundEntry {
    int64_t cx, cz;  // the circle's centre: the piece's integer place plus the mesh's offset
    int64_t r2;      // its radius squared
    int32_t piece;
    int32_t use;     // 0 = no mesh; 1 = as made; 2 = an animated mesh, its circle read each time
};

struct GroundCache {
    const Scene *built_for = nullptr;
    const int32_t *grid_list = nullptr;  // the ground grid the entries follow
    uint32_t generation = 0;
    PieceGround *piece = nullptr;
    GroundEntry *entry = nullptr;
    GroundFace *face = nullptr;
    // Each cell is cut into kParts x kParts squares.  For each square, the
    // entries of its cell's nine cells in the order a question visits them,
    // less those whose circle misses every point of the square: square q of
    // cell k (q = row * kParts + column) has near[near_start[p] ..
    // near_start[p + 1]) with p = cell_part[k] + q; a cell with no entry
    // about it has cell_part -1.
    int32_t *cell_part = nullptr;
    int32_t *near_start = nullptr;
    GroundEntry *near = nullptr;
};

// What a surface question (any kind but 0) found at a point, for a height
// question at the same point: the track-edge test asks each corner for its
// surface, and the wheels then ask the same corners for their heights.
// A height question stops at the first face that holds the point and
// carries a height, a surface question at the first that holds it: when
// that face carries a height (it is `level`) both have one answer, and
// when no face holds the point neither has.  Kept only from questions that
// met no animated mesh (whose corners are read at each question).
struct AskedPoint {
    const Scene *scene = nullptr;  // what the answer was worked out from
    const int32_t *grid_list = nullptr;
    uint32_t generation = 0;
    int x = 0, z = 0;
    int found = 0;
    bool level = false;
    int height = 0, normal[3] = {0, 0, 0}, surface = 0, piece = -1;
};
constexpr int kAskedPoints = 4;  // a car's corners

// The height and normal of the face a surface question found, and whether
// the question met an animated mesh.
struct LevelAnswer {
    bool level = false;
    bool animated = false;
    int height = 0, normal[3] = {0, 0, 0};
};

struct WorldQueryState {
    CellIndex index;
    GroundCache ground;
    AskedPoint asked[kAskedPoints];
    int asked_next = 0;
    QuerySwitches switches;
    FILE *hook_log = nullptr;
    bool hook_log_tried = false;
    uint32_t hook_log_bytes = 0;
    GuestAddr road_block = 0;  // 16 bytes: the road answers
    GuestAddr wall_block = 0;  // 32 bytes: the wall answers
};

WorldQueryState g_wq;

// The search order of the point's cell and its neighbours.
const int kGroundCells[9][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
constexpr double kPi = 3.14159265358979323846;

int64_t cell_of(int v) { return ((int64_t)v + 0x100000) >> 13; }

// Low 32 bits, as the routines keep their integer results.
int32_t low32(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }

struct IPoint {
    int64_t x, y, z;
};

// e(P, Q) of the face test: >= 0 when the point lies on the inner side.
int64_t edge(const IPoint &p, const IPoint &q, int64_t lx, int64_t lz) {
    return (q.z - p.z) * (lx - p.x) + (p.x - q.x) * (lz - p.z);
}

// Counting sort of one record kind by its cell word, kept in scene order.
template <typename Rec>
bool index_cells(const Rec *recs, int n, int32_t *&start, int32_t *&list) {
    start = (int32_t *)mem_calloc(GROUND_GRID_CELLS + 1, sizeof(int32_t));
    list = (int32_t *)mem_calloc((size_t)n + 1, sizeof(int32_t));
    if (!start || !list) return false;
    auto cell = [](const Rec &r) { return r.cell >= 0 && r.cell < GROUND_GRID_CELLS ? r.cell : -1; };
    for (int i = 0; i < n; i++)
        if (int k = cell(recs[i]); k >= 0) start[k + 1]++;
    for (int k = 0; k < GROUND_GRID_CELLS; k++) start[k + 1] += start[k];
    for (int i = 0; i < n; i++)
        if (int k = cell(recs[i]); k >= 0) list[start[k]++] = i;
    for (int k = GROUND_GRID_CELLS; k > 0; k--) start[k] = start[k - 1];
    start[0] = 0;
    return true;
}

const CellIndex *cell_index(const Scene *sc) {
    CellIndex &ix = g_wq.index;
    if (ix.built_for == sc && ix.generation == scene_generation() && ix.road_start) return &ix;
    mem_free(ix.road_start);
    mem_free(ix.road);
    mem_free(ix.wall_start);
    mem_free(ix.wall);
    ix = CellIndex{};
    int roads = sc->road_count < 0 ? 0 : sc->road_count > SCENE_MAX_ROAD_POINTS ? SCENE_MAX_ROAD_POINTS : sc->road_count;
    int walls = sc->wall_count < 0 ? 0 : sc->wall_count > SCENE_MAX_WALLS ? SCENE_MAX_WALLS : sc->wall_count;
    if (!index_cells(sc->road, roads, ix.road_start, ix.road) ||
        !index_cells(sc->walls, walls, ix.wall_start, ix.wall)) {
        mem_free(ix.road_start);
        mem_free(ix.road);
        mem_free(ix.wall_start);
        mem_free(ix.wall);
        ix = CellIndex{};
        return nullptr;
    }
    ix.built_for = sc;
    ix.generation = scene_generation();
    return &ix;
}

const QuerySwitches &query_switches() {
    QuerySwitches &q = g_wq.switches;
    const unsigned stamp = env_stamp();
    if (q.stamp != stamp) {
        q.flat = env_get("GV_T2FLAT") != nullptr;
        q.flat_surface = env_switch_int("GV_T2FLAT", 0);
        q.ask_log = env_get("GV_T2ASKLOG") != nullptr;
        q.no_near = env_get("GV_T2NONEAR") != nullptr;
        q.stamp = stamp;
    }
    return q;
}

// (x, z) turned into the piece's own frame about its place, with the turn's
// cosine and sine.
void local_point(const Drawable &d, int x, int z, int64_t *lx, int64_t *lz, double *ca, double *sa) {
    int64_t px = f2i(d.x), pz = f2i(d.y);
    double a = (double)d.heading_word * kPi / 1024.0;
    *ca = std::cos(a);
    *sa = std::sin(a);
    double dx = (double)(x - px), dz = (double)(z - pz);
    *lx = (int64_t)f2i(dx * *ca + dz * *sa) + px;
    *lz = (int64_t)f2i(dz * *ca - dx * *sa) + pz;
}

// The corners of listed ground face gi of a piece, placed: the corner count
// (3 or 4), or 0 when the list holds no usable face there.
int face_corners(const Drawable &d, int gi, IPoint v[4]) {
    const Mesh *m = d.mesh;
    if (!m || gi < 0 || gi >= m->ground_count) return 0;
    int f = m->ground[gi];
    if (f < 0 || f >= m->face_count) return 0;
    int n = m->sides[f];
    if (n != 3 && n != 4) return 0;
    const int32_t *fv = m->face_vertices + 4 * f;
    int64_t px = f2i(d.x), pz = f2i(d.y), py = f2i(d.height);
    for (int c = 0; c < n; c++) {
        if (fv[c] < 0 || fv[c] >= m->vertex_count) return 0;
        const float *p = m->vertices + 3 * fv[c];
        v[c] = IPoint{f2i(p[0]) + px, f2i(p[1]) + py, f2i(p[2]) + pz};
    }
    return n;
}

void free_ground_cache() {
    GroundCache &gc = g_wq.ground;
    mem_free(gc.piece);
    mem_free(gc.entry);
    mem_free(gc.face);
    mem_free(gc.cell_part);
    mem_free(gc.near_start);
    mem_free(gc.near);
    gc = GroundCache{};
}

// A mesh's ground faces in its own integers, as face_corners makes them
// less the piece's position.
void mesh_ground_faces(const Mesh *m, GroundFace *out) {
    for (int gi = 0; gi < m->ground_count; gi++) {
        GroundFace &g = out[gi];
        g = GroundFace{};
        const int f = m->ground[gi];
        if (f < 0 || f >= m->face_count) continue;
        const int n = m->sides[f];
        if (n != 3 && n != 4) continue;
        const int32_t *fv = m->face_vertices + 4 * f;
        bool ok = true;
        for (int c = 0; c < n && ok; c++) {
            if (fv[c] < 0 || fv[c] >= m->vertex_count) {
                ok = false;
                break;
            }
            const float *p = m->vertices + 3 * fv[c];
            for (int k = 0; k < 3; k++) g.v[c][k] = f2i(p[k]);
        }
        if (!ok) continue;
        g.x0 = g.x1 = g.v[0][0];
        g.z0 = g.z1 = g.v[0][2];
        for (int c = 1; c < n; c++) {
            g.x0 = g.v[c][0] < g.x0 ? g.v[c][0] : g.x0;
            g.x1 = g.v[c][0] > g.x1 ? g.v[c][0] : g.x1;
            g.z0 = g.v[c][2] < g.z0 ? g.v[c][2] : g.z0;
            g.z1 = g.v[c][2] > g.z1 ? g.v[c][2] : g.z1;
        }
        g.n = n;
    }
}

// A cell's side in units (cell_of), and the squares its question lists
// are kept by: an eighth of the side.
constexpr int64_t kCellSide = 8192;  // cell_of's shift of 13
constexpr int kPartBits = 3, kParts = 1 << kPartBits;
constexpr int64_t kPartSide = kCellSide >> kPartBits;
constexpr int64_t kMostNearEntries = int64_t{1} << 20;  // 32 MB of runs

// Whether entry `ge` of the grid can answer a point of the square whose
// lowest corner is (x0, z0): an animated mesh's circle is read at the
// question, so it always can; a fixed circle can when it reaches the
// square.  Decided only where the squares of distances cannot pass 63 bits
// (a circle centre within 2^30); further out the entry stays and the
// question's own test decides.
bool entry_may_hold(const GroundEntry &ge, int64_t x0, int64_t z0) {
    if (ge.use == 0) return false;
    if (ge.use != 1) return true;
    constexpr int64_t kFar = int64_t{1} << 30;
    if (ge.cx < -kFar || ge.cx > kFar || ge.cz < -kFar || ge.cz > kFar) return true;
    const int64_t x1 = x0 + kPartSide - 1, z1 = z0 + kPartSide - 1;
    const int64_t ex = ge.cx < x0 ? x0 - ge.cx : ge.cx > x1 ? ge.cx - x1 : 0;
    const int64_t ez = ge.cz < z0 ? z0 - ge.cz : ge.cz > z1 ? ge.cz - z1 : 0;
    return ex * ex + ez * ez <= ge.r2;
}

// Every square's run of the entries its questions visit (see GroundCache),
// false when there is no memory for it.
bool build_near_lists(GroundCache &gc, const GroundGrid *g) {
    int32_t *cell_part = (int32_t *)mem_alloc((size_t)GROUND_GRID_CELLS * sizeof(int32_t));
    if (!cell_part) return false;
    // Only cells next to a cell with entries have any.
    int32_t parts = 0;
    for (int k = 0; k < GROUND_GRID_CELLS; k++) {
        const int64_t gx0 = k % MMP_CELLS, gz0 = k / MMP_CELLS;
        bool near_any = false;
        for (int64_t dz = -1; dz <= 1 && !near_any; dz++)
            for (int64_t dx = -1; dx <= 1 && !near_any; dx++) {
                const int64_t gx = gx0 + dx, gz = gz0 + dz;
                if (gx < 0 || gx >= MMP_CELLS || gz < 0 || gz >= MMP_CELLS) continue;
                const int n = (int)(gz * MMP_CELLS + gx);
                near_any = g->cell_start[n] < g->cell_start[n + 1];
            }
        cell_part[k] = near_any ? parts : -1;
        if (near_any) parts += kParts * kParts;
    }
    int32_t *start = (int32_t *)mem_calloc((size_t)parts + 1, sizeof(int32_t));
    if (!start) {
        mem_free(cell_part);
        return false;
    }
    // Visits the candidates of square q of cell k in question order.
    auto each = [&](int k, int q, auto &&put) {
        const int64_t gx0 = k % MMP_CELLS, gz0 = k / MMP_CELLS;
        const int64_t x0 = gx0 * kCellSide - 0x100000 + (q % kParts) * kPartSide;
        const int64_t z0 = gz0 * kCellSide - 0x100000 + (q / kParts) * kPartSide;
        for (const auto &off : kGroundCells) {
            const int64_t gx = gx0 + off[0], gz = gz0 + off[1];
            if (gx < 0 || gx >= MMP_CELLS || gz < 0 || gz >= MMP_CELLS) continue;
            const int n = (int)(gz * MMP_CELLS + gx);
            for (int e = g->cell_start[n]; e < g->cell_start[n + 1]; e++)
                if (entry_may_hold(gc.entry[e], x0, z0)) put(gc.entry[e]);
        }
    };
    int64_t total = 0;
    for (int k = 0; k < GROUND_GRID_CELLS; k++) {
        if (cell_part[k] < 0) continue;
        for (int q = 0; q < kParts * kParts; q++) {
            int count = 0;
            each(k, q, [&](const GroundEntry &) { count++; });
            start[cell_part[k] + q + 1] = count;
            total += count;
        }
    }
    // Many large circles over few cells (a damaged scene) would repeat each
    // entry in every square: past a bound the questions work without the
    // lists, as when memory is short.
    GroundEntry *near = total <= kMostNearEntries
                            ? (GroundEntry *)mem_alloc((size_t)(total > 0 ? total : 1) * sizeof(GroundEntry))
                            : nullptr;
    if (!near) {
        mem_free(start);
        mem_free(cell_part);
        return false;
    }
    for (int32_t p = 0; p < parts; p++) start[p + 1] += start[p];
    for (int k = 0; k < GROUND_GRID_CELLS; k++) {
        if (cell_part[k] < 0) continue;
        for (int q = 0; q < kParts * kParts; q++) {
            int32_t at = start[cell_part[k] + q];
            each(k, q, [&](const GroundEntry &ge) { near[at++] = ge; });
        }
    }
    gc.cell_part = cell_part;
    gc.near_start = start;
    gc.near = near;
    return true;
}

// The scene's pieces as the ground question sees them, made on the first
// question of a scene generation (null when there is no memory for it: the
// questions then work everything out each time).  Pieces that share a mesh
// share its faces.
const GroundCache *ground_cache(const Scene *sc, const GroundGrid *g) {
    GroundCache &gc = g_wq.ground;
    if (gc.built_for == sc && gc.grid_list == g->list && gc.generation == scene_generation() && gc.piece) return &gc;
    free_ground_cache();
    const int pieces = sc->piece_count < 0 ? 0 : sc->piece_count;
    const int entries = g->cell_start[GROUND_GRID_CELLS];
    if (pieces == 0 || entries < 0) return nullptr;
    PieceGround *piece = (PieceGround *)mem_calloc((size_t)pieces, sizeof(PieceGround));
    GroundEntry *entry = (GroundEntry *)mem_calloc((size_t)entries + 1, sizeof(GroundEntry));
    // The meshes by a small open-addressed table: the first piece of each
    // mesh reserves its faces.
    size_t slots = 16;
    while (slots < 2 * (size_t)pieces) slots *= 2;
    struct MeshSlot {
        const Mesh *mesh;
        int32_t faces;
    };
    MeshSlot *table = (MeshSlot *)mem_calloc(slots, sizeof(MeshSlot));
    auto fail = [&]() -> const GroundCache * {
        mem_free(table);
        mem_free(entry);
        mem_free(piece);
        return nullptr;
    };
    if (!piece || !entry || !table) return fail();
    int64_t total = 0;
    for (int i = 0; i < pieces; i++) {
        const Drawable &d = sc->pieces[i];
        PieceGround &p = piece[i];
        p.faces = -1;
        p.px = f2i(d.x);
        p.pz = f2i(d.y);
        p.py = f2i(d.height);
        const double a = (double)d.heading_word * kPi / 1024.0;
        p.ca = std::cos(a);
        p.sa = std::sin(a);
        p.kind = d.kind;
        const Mesh *m = d.mesh;
        if (!m || m->moving_count > 0 || m->ground_count <= 0) continue;
        size_t k = ((uintptr_t)m >> 4) * 0x9E3779B97F4A7C15ull & (slots - 1);
        while (table[k].mesh && table[k].mesh != m) k = (k + 1) & (slots - 1);
        if (!table[k].mesh) {
            table[k].mesh = m;
            table[k].faces = (int32_t)total;
            total += m->ground_count;
        }
        p.faces = table[k].faces;
        p.ground_count = m->ground_count;
    }
    GroundFace *face = nullptr;
    if (total > 0) {
        if (total >= INT32_MAX) return fail();
        face = (GroundFace *)mem_alloc((size_t)total * sizeof(GroundFace));
        if (!face) return fail();
    }
    for (size_t k = 0; k < slots; k++)
        if (table[k].mesh) mesh_ground_faces(table[k].mesh, face + table[k].faces);
    mem_free(table);
    for (int i = 0; i < pieces; i++) {
        PieceGround &p = piece[i];
        if (p.faces < 0) continue;
        bool any = false;
        for (int gi = 0; gi < p.ground_count; gi++) {
            const GroundFace &f = face[p.faces + gi];
            if (f.n == 0) continue;
            p.x0 = any && p.x0 < f.x0 ? p.x0 : f.x0;
            p.x1 = any && p.x1 > f.x1 ? p.x1 : f.x1;
            p.z0 = any && p.z0 < f.z0 ? p.z0 : f.z0;
            p.z1 = any && p.z1 > f.z1 ? p.z1 : f.z1;
            any = true;
        }
    }
    for (int e = 0; e < entries; e++) {
        const int pi = g->list[e];
        GroundEntry &ge = entry[e];
        ge.piece = pi;
        const Mesh *m = pi >= 0 && pi < pieces ? sc->pieces[pi].mesh : nullptr;
        if (!m) continue;
        ge.use = m->moving_count > 0 ? 2 : 1;
        ge.cx = piece[pi].px + f2i(m->centre_x);
        ge.cz = piece[pi].pz + f2i(m->centre_z);
        const int64_t r = f2i(m->radius);
        ge.r2 = r * r;
    }
    gc.built_for = sc;
    gc.grid_list = g->list;
    gc.generation = scene_generation();
    gc.piece = piece;
    gc.entry = entry;
    gc.face = face;
    if (!build_near_lists(gc, g)) {
        free_ground_cache();
        return nullptr;
    }
    return &gc;
}

// A piece's answer from its cached faces at the local point (lx, lz): the
// same integers as piece_ground below, with every corner and extent offset
// by the piece's position.
int cached_piece_ground(const PieceGround &p, const GroundFace *faces, int pi, int kind, int64_t lx, int64_t lz,
                        int *height, int normal[3], int *surface, LevelAnswer *level) {
    // The point relative to the piece's position: the faces' own integers.
    const int64_t qx = lx - p.px, qz = lz - p.pz;
    for (int gi = 0; gi < p.ground_count; gi++) {
        const GroundFace &g = faces[gi];
        if (g.n == 0) continue;
        if (qx < g.x0 || qx > g.x1 || qz < g.z0 || qz > g.z1) continue;
        IPoint v[4];
        for (int c = 0; c < g.n; c++) v[c] = IPoint{g.v[c][0], g.v[c][1], g.v[c][2]};
        const IPoint &A = v[0];
        const IPoint *U = nullptr, *W = nullptr;
        if (edge(A, v[1], qx, qz) >= 0 && edge(v[1], v[2], qx, qz) >= 0 && edge(v[2], A, qx, qz) >= 0) {
            U = &v[1];
            W = &v[2];
        } else if (g.n == 4 && edge(A, v[2], qx, qz) >= 0 && edge(v[2], v[3], qx, qz) >= 0 &&
                   edge(v[3], A, qx, qz) >= 0) {
            U = &v[2];
            W = &v[3];
        } else {
            continue;
        }
        if (kind == 0 || level) {
            int64_t ax = A.x - U->x, ay = A.y - U->y, az = A.z - U->z;
            int64_t bx = A.x - W->x, by = A.y - W->y, bz = A.z - W->z;
            int64_t nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            if (ny == 0 && kind == 0) continue;
            if (ny != 0) {
                int64_t q = -(nx * (qx - U->x) + nz * (qz - U->z)) / ny;
                // A surface question keeps the height aside, for the height question.
                int *h = kind == 0 ? height : &level->height, *n = kind == 0 ? normal : level->normal;
                *h = low32(U->y + p.py + q);
                n[0] = f2i((double)nx * p.ca - (double)nz * p.sa);
                n[1] = low32(ny);
                n[2] = f2i((double)nz * p.ca + (double)nx * p.sa);
            }
            if (kind != 0) level->level = ny != 0;
        }
        *surface = p.kind;
        trk_ground_keep_piece(pi);
        return 1;
    }
    return 0;
}

// One piece's answer at the local point (lx, lz): 1 when a ground face
// holds it.
int piece_ground(const Drawable &d, int pi, int kind, int64_t lx, int64_t lz, double ca, double sa, int *height,
                 int normal[3], int *surface) {
    const Mesh *m = d.mesh;
    for (int gi = 0; gi < m->ground_count; gi++) {
        IPoint v[4];
        const int n = face_corners(d, gi, v);
        if (n == 0) continue;
        int64_t x0 = v[0].x, x1 = v[0].x, z0 = v[0].z, z1 = v[0].z;
        for (int c = 1; c < n; c++) {
            x0 = v[c].x < x0 ? v[c].x : x0;
            x1 = v[c].x > x1 ? v[c].x : x1;
            z0 = v[c].z < z0 ? v[c].z : z0;
            z1 = v[c].z > z1 ? v[c].z : z1;
        }
        if (lx < x0 || lx > x1 || lz < z0 || lz > z1) continue;
        const IPoint &A = v[0];
        const IPoint *U = nullptr, *W = nullptr;
        if (edge(A, v[1], lx, lz) >= 0 && edge(v[1], v[2], lx, lz) >= 0 && edge(v[2], A, lx, lz) >= 0) {
            U = &v[1];
            W = &v[2];
        } else if (n == 4 && edge(A, v[2], lx, lz) >= 0 && edge(v[2], v[3], lx, lz) >= 0 &&
                   edge(v[3], A, lx, lz) >= 0) {
            U = &v[2];
            W = &v[3];
        } else {
            continue;
        }
        if (kind == 0) {
            // In 64 bits: the products of the offsets pass 32 bits on large pieces.
            int64_t ax = A.x - U->x, ay = A.y - U->y, az = A.z - U->z;
            int64_t bx = A.x - W->x, by = A.y - W->y, bz = A.z - W->z;
            int64_t nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
            if (ny == 0) continue;  // an upright face carries no height
            int64_t q = -(nx * (lx - U->x) + nz * (lz - U->z)) / ny;
            *height = low32(U->y + q);
            normal[0] = f2i((double)nx * ca - (double)nz * sa);
            normal[1] = low32(ny);
            normal[2] = f2i((double)nz * ca + (double)nx * sa);
        }
        *surface = d.kind;
        trk_ground_keep_piece(pi);
        return 1;
    }
    return 0;
}

// A candidate's answer once its circle holds the point (an animated
// mesh's circle is tested here): 1 when one of its faces holds the point
// or one of the four nudged points beyond it.
int piece_holds(const Scene *sc, const GroundCache *gc, const GroundEntry &ge, int kind, int x, int z, int *height,
                int normal[3], int *surface, LevelAnswer *level) {
    const int pi = ge.piece;
    const PieceGround &p = gc->piece[pi];
    if (level && (ge.use != 1 || p.faces < 0)) level->animated = true;
    if (ge.use != 1) {
        const Mesh *m = sc->pieces[pi].mesh;
        const int64_t ex = x - p.px - f2i(m->centre_x), ez = z - p.pz - f2i(m->centre_z), r = f2i(m->radius);
        if (ex * ex + ez * ez > r * r) return 0;
    }
    // The point in the piece's frame, as local_point turns it.
    const double dx = (double)(x - p.px), dz = (double)(z - p.pz);
    int64_t lx = (int64_t)f2i(dx * p.ca + dz * p.sa) + p.px;
    int64_t lz = (int64_t)f2i(dz * p.ca - dx * p.sa) + p.pz;
    if (p.faces >= 0) {
        // The five tries lie on the diagonal from (qx, qz) to 16 beyond it.
        const int64_t qx = lx - p.px, qz = lz - p.pz;
        if (qx + 16 < p.x0 || qx > p.x1 || qz + 16 < p.z0 || qz > p.z1) return 0;
    }
    for (int t = 0; t < 5; t++, lx += 4, lz += 4) {
        const int found = p.faces >= 0 ? cached_piece_ground(p, gc->face + p.faces, pi, kind, lx, lz, height, normal,
                                                             surface, level)
                                       : piece_ground(sc->pieces[pi], pi, kind, lx, lz, p.ca, p.sa, height,
                                                      normal, surface);
        if (found) return 1;
    }
    return 0;
}

}  // namespace

namespace {

// The answer worked out from the scene's pieces alone, nothing kept: the
// questions' reference, and their way when there is no memory for more.
int plain_ground_at(const Scene *sc, const GroundGrid *g, int kind, int x, int z, int *height, int normal[3],
                    int *surface) {
    const int64_t cx = cell_of(x), cz = cell_of(z);
    for (const auto &off : kGroundCells) {
        int64_t gx = cx + off[0], gz = cz + off[1];
        if (gx < 0 || gx >= MMP_CELLS || gz < 0 || gz >= MMP_CELLS) continue;
        int k = (int)(gz * MMP_CELLS + gx);
        for (int e = g->cell_start[k]; e < g->cell_start[k + 1]; e++) {
            int pi = g->list[e];
            const Drawable &d = sc->pieces[pi];
            const Mesh *m = d.mesh;
            if (!m) continue;
            int64_t px = f2i(d.x), pz = f2i(d.y);
            int64_t ex = x - px - f2i(m->centre_x), ez = z - pz - f2i(m->centre_z), r = f2i(m->radius);
            if (ex * ex + ez * ez > r * r) continue;
            double ca, sa;
            int64_t lx, lz;
            local_point(d, x, z, &lx, &lz, &ca, &sa);
            for (int t = 0; t < 5; t++, lx += 4, lz += 4)
                if (piece_ground(d, pi, kind, lx, lz, ca, sa, height, normal, surface)) return 1;
        }
    }
    return 0;
}

}  // namespace

int t2_scene_ground_at(int kind, int x, int z, int *height, int normal[3], int *surface) {
    int h_dummy = 0, n_dummy[3] = {0, 0, 0}, s_dummy = 0;
    if (!height) height = &h_dummy;
    if (!normal) normal = n_dummy;
    if (!surface) surface = &s_dummy;
    if (const QuerySwitches &q = query_switches(); q.flat) {
        *height = 0;
        normal[0] = 0;
        normal[1] = 16384;
        normal[2] = 0;
        *surface = q.flat_surface;
        return 1;
    }
    Scene *sc = scene_current;
    if (!sc) return 0;
    const GroundGrid *g = trk_build_ground_grid();
    if (!g) return 0;
    int64_t cx = cell_of(x), cz = cell_of(z);
    if (const GroundCache *gc = ground_cache(sc, g)) {
        // Whether a candidate's fixed circle leaves the point out (an
        // animated mesh's circle is read in piece_holds).
        auto outside = [x, z](const GroundEntry &ge) {
            const int64_t ex = x - ge.cx, ez = z - ge.cz;
            return ge.use == 0 || (ge.use == 1 && ex * ex + ez * ez > ge.r2);
        };
        if (cx >= 0 && cx < MMP_CELLS && cz >= 0 && cz < MMP_CELLS) {
            const int first = gc->cell_part[cz * MMP_CELLS + cx];
            if (first < 0) return 0;
            // The point's square within its cell.
            const int qx = (int)((((int64_t)x + 0x100000) >> (13 - kPartBits)) & (kParts - 1));
            const int qz = (int)((((int64_t)z + 0x100000) >> (13 - kPartBits)) & (kParts - 1));
            const int p = first + qz * kParts + qx;
            if (kind == 0) {
                for (const AskedPoint &a : g_wq.asked) {
                    if (a.x != x || a.z != z || a.scene != sc || a.grid_list != gc->grid_list ||
                        a.generation != gc->generation)
                        continue;
                    if (!a.found) return 0;
                    if (!a.level) break;
                    *height = a.height;
                    for (int c = 0; c < 3; c++) normal[c] = a.normal[c];
                    *surface = a.surface;
                    trk_ground_keep_piece(a.piece);
                    return 1;
                }
                for (int j = gc->near_start[p]; j < gc->near_start[p + 1]; j++) {
                    const GroundEntry &ge = gc->near[j];
                    if (!outside(ge) && piece_holds(sc, gc, ge, kind, x, z, height, normal, surface, nullptr)) return 1;
                }
                return 0;
            }
            LevelAnswer level;
            int found = 0;
            for (int j = gc->near_start[p]; j < gc->near_start[p + 1] && !found; j++) {
                const GroundEntry &ge = gc->near[j];
                found = !outside(ge) && piece_holds(sc, gc, ge, kind, x, z, height, normal, surface, &level);
            }
            if (!level.animated) {
                AskedPoint &a = g_wq.asked[g_wq.asked_next];
                g_wq.asked_next = (g_wq.asked_next + 1) % kAskedPoints;
                a = AskedPoint{sc, gc->grid_list, gc->generation, x, z, found, found && level.level, level.height,
                               {level.normal[0], level.normal[1], level.normal[2]}, *surface, g_ground.last_piece};
            }
            return found;
        }
        // A point off the grid: its neighbours on the grid, entry by entry.
        for (const auto &off : kGroundCells) {
            int64_t gx = cx + off[0], gz = cz + off[1];
            if (gx < 0 || gx >= MMP_CELLS || gz < 0 || gz >= MMP_CELLS) continue;
            int k = (int)(gz * MMP_CELLS + gx);
            for (int e = g->cell_start[k]; e < g->cell_start[k + 1]; e++) {
                const GroundEntry &ge = gc->entry[e];
                if (!outside(ge) && piece_holds(sc, gc, ge, kind, x, z, height, normal, surface, nullptr)) return 1;
            }
        }
        return 0;
    }
    return plain_ground_at(sc, g, kind, x, z, height, normal, surface);
}

int t2_scene_ground_at_plain(int kind, int x, int z, int *height, int normal[3], int *surface) {
    const GroundGrid *g = scene_current ? trk_build_ground_grid() : nullptr;
    if (!g) return 0;
    return plain_ground_at(scene_current, g, kind, x, z, height, normal, surface);
}

int t2_scene_cell(int v) { return (int)cell_of(v); }

int t2_scene_face_at(const Drawable &d, int gi, int x, int z) {
    IPoint v[4];
    const int n = face_corners(d, gi, v);
    if (n == 0) return -1;
    double ca, sa;
    int64_t lx, lz;
    local_point(d, x, z, &lx, &lz, &ca, &sa);
    // Each triangle of the face by the signs of its three edges.
    auto sides = [&](const IPoint &a, const IPoint &b, const IPoint &c, int sign) {
        return sign * edge(a, b, lx, lz) >= 0 && sign * edge(b, c, lx, lz) >= 0 && sign * edge(c, a, lx, lz) >= 0;
    };
    auto holds = [&](int sign) { return sides(v[0], v[1], v[2], sign) || (n == 4 && sides(v[0], v[2], v[3], sign)); };
    if (holds(1)) return 1;
    return holds(-1) ? 2 : 0;
}

int t2_scene_nearest(int kind, int x, int z, float *out) {
    Scene *sc = scene_current;
    if (!sc || !out) return 0;
    const CellIndex *ix = cell_index(sc);
    if (!ix) return 0;
    const int32_t *start = kind == 1 ? ix->wall_start : ix->road_start;
    const int32_t *list = kind == 1 ? ix->wall : ix->road;
    int64_t cx = cell_of(x), cz = cell_of(z);
    int64_t best = 0x7FFFFFF8;
    int found = -1;
    for (int dz = -1; dz <= 1; dz++) {
        for (int dx = -1; dx <= 1; dx++) {
            int64_t gx = cx + dx, gz = cz + dz;
            if (gx < 0 || gx >= MMP_CELLS || gz < 0 || gz >= MMP_CELLS) continue;
            int k = (int)(gz * MMP_CELLS + gx);
            for (int e = start[k]; e < start[k + 1]; e++) {
                int i = list[e];
                float ex = kind == 1 ? sc->walls[i].ref_x : sc->road[i].x;
                float ez = kind == 1 ? sc->walls[i].ref_y : sc->road[i].y;
                // In 64 bits: the squares pass 32 bits beyond 46,341 units.
                int64_t ddx = (int64_t)f2i(ex) - x, ddz = (int64_t)f2i(ez) - z;
                int64_t d = ddx * ddx + ddz * ddz;
                if (d < best) {
                    best = d;
                    found = i;
                }
            }
        }
    }
    if (found < 0) return 0;
    if (kind == 1) {
        const WallSegment &w = sc->walls[found];
        const float words[T2_NEAR_WALL_WORDS] = {w.direction, w.ref_x, w.ref_y, w.start_x, w.start_y, w.end_x, w.end_y};
        std::memcpy(out, words, sizeof words);
    } else {
        const RoadPoint &r = sc->road[found];
        out[0] = r.direction;
        out[1] = r.x;
        out[2] = r.y;
    }
    return 1;
}

FILE *t2_hook_log() {
    if (!g_wq.hook_log_tried) {
        g_wq.hook_log_tried = true;
        const char *name = env_get("GV_T2HOOKLOG");
        if (name && *name) g_wq.hook_log = path_fopen(name, "wb");
    }
    return g_wq.hook_log;
}

namespace {

void log_record(const int32_t *words, int n) {
    FILE *f = t2_hook_log();
    if (!f) return;
    uint8_t bytes[4 * T2_HOOK_NEAREST_WORDS];
    for (int i = 0; i < n; i++)
        for (int b = 0; b < 4; b++) bytes[4 * i + b] = (uint8_t)((uint32_t)words[i] >> (8 * b));
    const long before = std::ftell(f);
    errno = 0;
    // Written in place record by record, so that a crash leaves the records
    // before it: one that cannot be written is said, and the log ends with
    // the record before it.
    if (std::fwrite(bytes, 1, 4 * (size_t)n, f) != 4 * (size_t)n || std::fflush(f) != 0) {
        path_tell_failed_write(env_get("GV_T2HOOKLOG"), errno);
        file_close_at(f, before);
        g_wq.hook_log = nullptr;
        return;
    }
    g_wq.hook_log_bytes += 4 * (uint32_t)n;
}

}  // namespace

namespace {

// The ground answer's words, height first and surface last: one low page.
constexpr uint32_t kGroundAnswerBytes = T2_GROUND_SURFACE_ADDR + 4 - T2_GROUND_HEIGHT_ADDR;
static_assert(T2_GROUND_HEIGHT_ADDR < T2_GROUND_NORMAL_ADDR && T2_GROUND_NORMAL_ADDR + 12 <= T2_GROUND_SURFACE_ADDR);

}  // namespace

int t2_hook_ground_query(int kind, int) {
    // The answer words through one look at their page where the cache
    // serves it (as it does for every word of it then); else word by word.
    uint8_t *answer = t2_guest_span(T2_GROUND_HEIGHT_ADDR, kGroundAnswerBytes);
    auto put = [answer](GuestAddr a, int32_t v) {
        if (answer)
            std::memcpy(answer + (a - T2_GROUND_HEIGHT_ADDR), &v, 4);
        else
            t2_wr_i32(a, v);
    };
    put(T2_GROUND_HEIGHT_ADDR, 0);
    int x = t2_rd_i32(T2_QUERY_X_ADDR), z = t2_rd_i32(T2_QUERY_Z_ADDR);
    int height = 0, normal[3] = {0, 0, 0}, surface = 0;
    int found = t2_scene_ground_at(kind, x, z, &height, normal, &surface);
    if (found) {
        put(T2_GROUND_SURFACE_ADDR, surface);
        if (kind != 1) {
            put(T2_GROUND_HEIGHT_ADDR, height);
            for (int c = 0; c < 3; c++) put(T2_GROUND_NORMAL_ADDR + 4 * (GuestAddr)c, normal[c]);
        }
    }
    const int32_t rec[T2_HOOK_GROUND_WORDS] = {
        1, x, z, t2_add32(t2_mul32(2, kind), found), height, normal[0], normal[1], normal[2], surface};
    log_record(rec, T2_HOOK_GROUND_WORDS);
    if (query_switches().ask_log)
        std::printf("   ground(%d) at %d %d: %s, height %d, kind %d\n", kind, x, z, found ? "yes" : "NO", height, surface);
    return found;
}

int t2_hook_nearest(int kind) {
    if (!g_wq.road_block) {
        g_wq.road_block = t2_block_alloc(16);
        g_wq.wall_block = t2_block_alloc(32);
    }
    int x = t2_rd_i32(T2_QUERY_X_ADDR), z = t2_rd_i32(T2_QUERY_Z_ADDR);
    float words[T2_NEAR_WALL_WORDS] = {};
    int found = query_switches().no_near ? 0 : t2_scene_nearest(kind, x, z, words);
    GuestAddr block = kind == 1 ? g_wq.wall_block : g_wq.road_block;
    int n = kind == 1 ? T2_NEAR_WALL_WORDS : T2_NEAR_ROAD_WORDS;
    if (found) {
        t2_wr_f32(block, words[0]);
        for (int i = 1; i < n; i++) t2_wr_i32(block + 4 * (GuestAddr)i, f2i(words[i]));
        t2_wr_u32(kind == 1 ? T2_NEAR_WALL_WORD : T2_NEAR_ROAD_WORD, block);
    }
    if (kind == 0) {
        if (GuestAddr road = t2_rd_u32(T2_NEAR_ROAD_WORD)) {
            double heading = t2_rd_f32(road);
            if (t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK_FLAGS) & T2_TRACK_REVERSED) {
                heading += T2_PI;
                if (heading > T2_2PI) heading -= T2_2PI;
            }
            t2_wr_f32(T2_NEAR_ROAD_HEADING_ADDR, heading);
            t2_wr_i32(T2_NEAR_ROAD_X_ADDR, t2_rd_i32(road + 4));
            t2_wr_i32(T2_NEAR_ROAD_Z_ADDR, t2_rd_i32(road + 8));
        }
    }
    if (query_switches().ask_log)
        std::printf("   nearest(%d) at %d %d: %s %d %d\n", kind, x, z, found ? "yes" : "NO",
                    found ? t2_rd_i32(block + 4) : 0, found ? t2_rd_i32(block + 8) : 0);
    int32_t rec[T2_HOOK_NEAREST_WORDS] = {2, kind, x, z, found, (int32_t)block};
    if (found)
        for (int i = 0; i < n; i++) rec[6 + i] = t2_rd_i32(block + 4 * (GuestAddr)i);
    log_record(rec, T2_HOOK_NEAREST_WORDS);
    return found;
}

void t2_world_forget_blocks() {
    g_wq.road_block = 0;
    g_wq.wall_block = 0;
}

uint32_t t2_hook_log_size() { return g_wq.hook_log ? g_wq.hook_log_bytes : 0; }

void t2_world_reset_run() {
    if (g_wq.hook_log) std::fclose(g_wq.hook_log);
    g_wq = WorldQueryState{};
}
