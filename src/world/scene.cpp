// The track container (.UNR), the cell map (.MMP) and the scene built from them.
#include "world/scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/arith.h"
#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "world/file_bytes.h"

Scene *scene_current = nullptr;

namespace {

// A counter that starts at 1 and rises through scene_changed, so code that keeps data derived from
// a scene can compare numbers to learn that it is stale.
struct SceneRun {
    uint32_t generation = 1;
};
SceneRun g_scene;

// A full turn is 2048 words, so 512 is a quarter turn, or pi / 2.
constexpr double kWordToRadians = 2.0 * 3.14159265358979323846 / 2048.0;

float word_to_radians(double w) { return (float)(w * kWordToRadians); }

// In the row and cell tables a zero entry or one with the top bit set means there is nothing
// there.
bool used_offset(uint32_t v) { return v != 0 && (v & 0x80000000u) == 0; }

// A field of the map read only when it lies wholly inside the file; -1 beyond.
int32_t field_i32(ByteSpan s, int64_t off) { return off >= 0 && s.has((uint64_t)off, 4) ? rd_i32(s, off) : -1; }
float field_pos(ByteSpan s, int64_t off) { return off >= 0 && s.has((uint64_t)off, 4) ? (float)rd_i32(s, off) : -1.0f; }

}  // namespace

// Forgets the current scene without freeing it and puts the generation back to 1.
void scene_reset_run() {
    scene_current = nullptr;
    g_scene = SceneRun{};
}

uint32_t scene_generation() { return g_scene.generation; }
void scene_changed() { g_scene.generation++; }

void scene_use(Scene *s) { scene_current = s; }

// Adds half a turn to each road direction in place. A second call adds another half, which
// restores the headings but not the numbers, as nothing is wrapped. The generation is not raised
// here.
void scene_reverse_road(Scene *s) {
    constexpr float kPi = 3.14159265358979f;
    for (int i = 0; i < s->road_count && i < SCENE_MAX_ROAD_POINTS; i++) s->road[i].direction += kPi;
}

// Cells are 8192 units wide and the offset 0x100000 is 128 of them, so coordinate 0 gives 128 and
// -8192 gives 127. The sum is made in 64 bits so that extreme coordinates cannot overflow; those
// outside the table give -1.
int scene_cell_of(float v) {
    int64_t c = ((int64_t)f2i(v) + 0x100000) >> 13;
    return c >= 0 && c < MMP_CELLS ? (int)c : -1;
}

// On success u takes over the file's bytes, which the objects are later read from. On failure u
// stays empty, and `said` tells the caller whether the reason has already been printed.
int unr_open(UnrFile *u, const char *path) {
    *u = UnrFile{};
    uint8_t *bytes = nullptr;
    int64_t length = 0;
    const WorldReadResult read = world_read_file(path, &bytes, &length);
    if (read != WORLD_READ_OK) {
        u->said = read == WORLD_READ_SAID;
        return -1;
    }
    if (length < 8) {
        mem_free(bytes);
        return -1;
    }
    ByteSpan s{bytes, (uint64_t)length};
    uint32_t blob = rd_u32(s, 0);
    int32_t n = rd_i32(s, 4);
    // Worked out in 64 bits before n is checked, so a wild count cannot overflow on the way to the
    // range test below.
    int64_t header = 8 + 4 * (int64_t)n;
    if (n < 1 || n > UNR_MAX_OBJECTS || length < header) {
        std::fprintf(stderr, "unr: %s: bad header (count %d, blob %ld, len %ld)\n", path, n, (long)header, (long)length);
        u->said = true;
        mem_free(bytes);
        return -1;
    }
    // The object data begins right after the offset table and must fit in the file as a whole;
    // single offsets are checked later, in unr_object.
    if (header + (int64_t)blob > length) {
        std::fprintf(stderr, "unr: %s: blob %d + size %d > file %ld\n", path, (int)header, (int)blob, (long)length);
        u->said = true;
        mem_free(bytes);
        return -1;
    }
    // The extra entry holds the data size, so the last object has an end like the others. With
    // offsets 0 and 100 and a size of 250, object 1 is the 150 bytes from 100 on.
    u->ends = (int32_t *)mem_alloc(sizeof(int32_t) * ((size_t)n + 1));
    if (!u->ends) {
        mem_free(bytes);
        return -1;
    }
    for (int i = 0; i < n; i++) u->ends[i] = rd_i32(s, 8 + 4 * (int64_t)i);
    u->ends[n] = (int32_t)blob;
    u->bytes = bytes;
    u->length = length;
    u->blob_start = header;
    u->count = n;
    return 0;
}

// Gives a pointer into the container's own bytes, not a copy, so it is good only as long as they
// are. Null means a bad index or offsets that run backwards or past the file.
const uint8_t *unr_object(const UnrFile *u, int index, int64_t *length) {
    if (!u || !u->bytes || index < 0 || index >= u->count) return nullptr;
    // A bad offset spoils only the objects that start or end at it; the others can still be read.
    int64_t start = u->ends[index], end = u->ends[index + 1];
    if (start < 0 || end < start || u->blob_start + end > u->length) return nullptr;
    if (length) *length = end - start;
    return u->bytes + u->blob_start + start;
}

namespace {

// What of a map lies past its end: the rows, cells and lists cut off, and
// the first of them in words.
struct MapDamage {
    int parts = 0;
    char first[64] = {};
};

// Counts a part cut off; true for the first, whose words the caller writes.
bool cut_off(MapDamage *d) { return d->parts++ == 0; }

// `cell` is the record's file offset and `number` is row * MMP_CELLS + column. Fields past the end
// read as -1, which fails the count tests below, so a truncated record yields no entries for the
// counts it lost.
void read_cell(Scene *sc, ByteSpan s, int64_t cell, int number, MapDamage *damage) {
    int32_t road_list = field_i32(s, cell + 8);
    int32_t wall_list = field_i32(s, cell + 12);
    int32_t n0 = field_i32(s, cell + 20);
    int32_t n1 = field_i32(s, cell + 24);
    int32_t roads = field_i32(s, cell + 28);
    int32_t walls = field_i32(s, cell + 32);

    const int row = number / MMP_CELLS, col = number % MMP_CELLS;
    if (!s.has((uint64_t)cell, 40) && cut_off(damage))
        std::snprintf(damage->first, sizeof damage->first, "the record of cell x %d, y %d", col, row);
    // A count outside 1..255 is taken as no list at all. A full scene table ends the loop without
    // a message.
    if (roads >= 1 && roads <= 255) {
        for (int i = 0; i < roads && sc->road_count < SCENE_MAX_ROAD_POINTS && road_list >= 0; i++) {
            int64_t at = (int64_t)road_list + 12 * (int64_t)i;
            if (!s.has((uint64_t)at, 12)) {
                if (cut_off(damage))
                    std::snprintf(damage->first, sizeof damage->first, "the road points of cell x %d, y %d", col, row);
                // Later entries lie even further out, so the list ends here and counts as one
                // damaged part however many points are lost.
                break;
            }
            RoadPoint &r = sc->road[sc->road_count++];
            r.direction = rd_f32(s, at);
            r.x = (float)rd_i32(s, at + 4);
            r.y = (float)rd_i32(s, at + 8);
            r.cell = number;
        }
    }
    // Same scheme as the road points, with 28-byte records: a direction, then the reference, start
    // and end points as integers.
    if (walls >= 1 && walls <= 255) {
        for (int i = 0; i < walls && sc->wall_count < SCENE_MAX_WALLS && wall_list >= 0; i++) {
            int64_t at = (int64_t)wall_list + 28 * (int64_t)i;
            if (!s.has((uint64_t)at, 28)) {
                if (cut_off(damage))
                    std::snprintf(damage->first, sizeof damage->first, "the walls of cell x %d, y %d", col, row);
                break;
            }
            WallSegment &w = sc->walls[sc->wall_count++];
            w.direction = rd_f32(s, at);
            w.ref_x = (float)rd_i32(s, at + 4);
            w.ref_y = (float)rd_i32(s, at + 8);
            w.start_x = (float)rd_i32(s, at + 12);
            w.start_y = (float)rd_i32(s, at + 16);
            w.end_x = (float)rd_i32(s, at + 20);
            w.end_y = (float)rd_i32(s, at + 24);
            w.cell = number;
        }
    }
    // Summed in 64 bits: two damaged counts overflow an int.  A cell whose
    // counts are out of range has no pieces.
    const int64_t pieces = (int64_t)n0 + n1;
    // This returns from the whole function, which is why the roads and walls are read before it.
    if (n0 < 0 || n1 < 0 || pieces < 1 || pieces > 64) return;
    if (!s.has((uint64_t)cell + 40, 64 * (uint64_t)pieces) && cut_off(damage))
        std::snprintf(damage->first, sizeof damage->first, "the pieces of cell x %d, y %d", col, row);
    // Pieces are 64 bytes each and follow the 40-byte record directly. One that lies past the end
    // still takes a slot, with its fields at -1; scene_load then gives it no mesh because of its
    // negative mesh number.
    for (int i = 0; i < pieces && sc->piece_count < SCENE_MAX_PIECES; i++) {
        int64_t at = cell + 40 + 64 * (int64_t)i;
        Drawable &d = sc->pieces[sc->piece_count++];
        d = Drawable{};
        d.mesh_number = field_i32(s, at);
        d.x = field_pos(s, at + 8);
        d.height = field_pos(s, at + 12);
        d.y = field_pos(s, at + 16);
        d.heading_word = field_i32(s, at + 24);
        d.heading = word_to_radians(d.heading_word);
        d.animation = field_i32(s, at + 32);
        d.kind = field_i32(s, at + 60);
        // The first n0 pieces are layer 0 and the rest layer 1: with n0 = 2 and n1 = 3, pieces 0
        // and 1 are layer 0 and pieces 2 to 4 are layer 1.
        d.layer = i < n0 ? 0 : 1;
        d.cell = number;
        if (d.layer == 0) sc->layer0_count++;
        else sc->layer1_count++;
    }
}

// Walks the two-level table: MMP_CELLS row offsets at the file's start, each leading to MMP_CELLS
// cell offsets. Pieces therefore enter the scene row by row, and when a table fills up it is the
// later cells that lose theirs.
MapDamage read_map(Scene *sc, const uint8_t *bytes, int64_t length) {
    ByteSpan s{bytes, (uint64_t)length};
    MapDamage damage;
    for (int r = 0; r < MMP_CELLS; r++) {
        if (!s.has(4 * (uint64_t)r, 4)) {
            if (cut_off(&damage)) std::snprintf(damage.first, sizeof damage.first, "the row table at y %d", r);
            break;
        }
        uint32_t row = rd_u32(s, 4 * (uint64_t)r);
        if (!used_offset(row)) continue;
        for (int c = 0; c < MMP_CELLS; c++) {
            uint64_t at = (uint64_t)row + 4 * (uint64_t)c;
            if (!s.has(at, 4)) {
                if (cut_off(&damage))
                    std::snprintf(damage.first, sizeof damage.first, "the cell table of row y %d at x %d", r, c);
                break;
            }
            uint32_t cell = rd_u32(s, at);
            if (!used_offset(cell)) continue;
            read_cell(sc, s, cell, r * MMP_CELLS + c, &damage);
        }
    }
    return damage;
}

// Headings within 2.5 words of a multiple of 5 degrees are drawn at it.
void snap_headings(Scene *sc) {
    // Five degrees are about 28.44 words. A heading of 30 is 1.56 away from that and snaps; 35 is
    // 6.56 away and stays. Only the radians change; heading_word keeps the file's value.
    const float q = 2048.0f / 72.0f;
    for (int i = 0; i < sc->piece_count; i++) {
        Drawable &d = sc->pieces[i];
        float w = (float)d.heading_word;
        float snapped = std::floor(w / q + 0.5f) * q;
        if (std::fabs(snapped - w) <= 2.5f) d.heading = word_to_radians(snapped);
    }
}

// Measured from the object's origin, not from its middle, so it holds whatever the piece's
// heading. The squares are compared and one root is taken at the end; no vertices give 0.
float mesh_extent(const Mesh *m) {
    float r2 = 0.0f;
    for (int i = 0; i < m->vertex_count; i++) {
        const float *v = m->vertices + 3 * i;
        r2 = std::fmax(r2, v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
    return std::sqrt(r2);
}

}  // namespace

// Returns the number of pieces, so 0 stands for an unusable container, a missing map and an empty
// map alike.
int scene_load(Scene *sc, const char *folder, int track) {
    // Most of the fixed tables stay unused: their pages are not touched.
    mem_clear_large(sc, sizeof *sc);
    // Raised here because the old contents are gone, and again at the end because the new ones are
    // complete; anything derived in between is outdated too.
    scene_changed();
    char path[700];
    std::snprintf(path, sizeof path, "%s/MAP%d.UNR", folder, track);
    UnrFile unr;
    if (unr_open(&unr, path) != 0) {
        if (!unr.said) std::fprintf(stderr, "scene: no UNR at %s\n", path);
        return 0;
    }
    // Zeroed because mesh_decode_3dx requires it. The array is indexed by object number, so failed
    // objects keep their place, and the pieces store pointers into it, so it must outlive this
    // function.
    Mesh *meshes = (Mesh *)mem_calloc((size_t)unr.count, sizeof(Mesh));
    float *extent = (float *)mem_calloc((size_t)unr.count, sizeof(float));
    if (!meshes || !extent) return 0;
    // The objects that did not parse or lost blocks, said in one line for
    // the container with the first fault.
    int decoded = 0, failed = 0, cut = 0;
    char first[160] = {};
    for (int i = 0; i < unr.count; i++) {
        int64_t len = 0;
        const uint8_t *obj = unr_object(&unr, i, &len);
        MeshDamage d;
        if (obj && mesh_decode_3dx(&meshes[i], obj, len, &d) == 0) {
            decoded++;
            extent[i] = mesh_extent(&meshes[i]);
            // Keyframes can carry a part beyond the decoded vertices, so the larger of the two
            // radii is kept.
            if (meshes[i].moving_count > 0) extent[i] = std::fmax(extent[i], mesh_moving_radius(&meshes[i]));
            if (d.damaged == 0) continue;
            cut++;
        } else {
            failed++;
            if (!obj) std::snprintf(d.first, sizeof d.first, "its bytes lie outside the container");
            else if (!d.first[0]) std::snprintf(d.first, sizeof d.first, "it holds no face");
        }
        // Only the first fault is worded; later ones just add to the counts.
        if (!first[0]) std::snprintf(first, sizeof first, "object %d: %s", i, d.first);
    }
    if (failed + cut > 0) {
        char counts[96];
        if (cut == 0) std::snprintf(counts, sizeof counts, "%d of its %d objects did not parse", failed, unr.count);
        else if (failed == 0) std::snprintf(counts, sizeof counts, "%d of its %d objects lost blocks", cut, unr.count);
        else
            std::snprintf(counts, sizeof counts, "%d of its %d objects did not parse and %d more lost blocks", failed,
                          unr.count, cut);
        std::fprintf(stderr, "scene: %s is damaged: %s (%s)\n", path, counts, first);
    }
    if (decoded == 0) return 0;

    std::snprintf(path, sizeof path, "%s/MAP%d.MMP", folder, track);
    uint8_t *map = nullptr;
    int64_t map_length = 0;
    const WorldReadResult read = world_read_file(path, &map, &map_length);
    // Without a map the load carries on with no pieces, so the summary is still printed.
    if (read == WORLD_READ_OK) {
        const MapDamage damage = read_map(sc, map, map_length);
        if (damage.parts > 0)
            std::fprintf(stderr, "scene: %s is damaged: %d of its tables and records run past its end (%lld bytes), "
                                 "the first %s; what they hold is left out\n",
                         path, damage.parts, (long long)map_length, damage.first);
        // Snapping is on unless the environment variable GV_NOSNAP is set.
        if (!env_get("GV_NOSNAP")) snap_headings(sc);
        mem_free(map);
    } else if (read != WORLD_READ_SAID) {
        std::fprintf(stderr, "scene: no MMP at %s\n", path);
    }

    int with_mesh = 0;
    for (int i = 0; i < sc->piece_count; i++) {
        Drawable &d = sc->pieces[i];
        // The mesh number comes unchecked from the map. Pieces that fail this test stay in the
        // table and in the returned count, but without a mesh or radius.
        if (d.mesh_number < 0 || d.mesh_number >= unr.count || meshes[d.mesh_number].face_count < 1) continue;
        Mesh *m = &meshes[d.mesh_number];
        d.mesh = m;
        d.radius = extent[d.mesh_number];
        with_mesh++;
        if (m->moving_count > 0)
            std::fprintf(stderr, "scene: moving object V%d (%d frames, %d parts) at %.0f, %.0f, height %.0f\n",
                         d.mesh_number, m->frame_count, m->moving_count, d.x, d.y, d.height);
    }
    std::fprintf(stderr,
                 "scene: UNR %d/%d objects parsed; %d records (layer0 %d, layer1 %d), %d with a mesh; "
                 "%d wall segments, %d road-direction points\n",
                 decoded, unr.count, sc->piece_count, sc->layer0_count, sc->layer1_count, with_mesh, sc->wall_count,
                 sc->road_count);
    scene_changed();
    return sc->piece_count;
}
