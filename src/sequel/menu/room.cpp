// The menu's material cache, rooms and 3D drawing.
#include "sequel/menu/room.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/env.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "render/frame.h"
#include "render/scene_render.h"
#include "sequel/menu/t2m.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest_math.h"
#include "world/material.h"
#include "world/mesh.h"
#include "world/picture.h"
#include "world/scene.h"
#include "world/file_bytes.h"

namespace {

// Converts the menu's integer angles to radians: 512 units are a quarter turn, π/2.
constexpr double kUnit = T2_2PI / 2048.0;  // radians of one 2048th of a turn

// A library that failed keeps its entry with slot -1, so asking for it again finds the entry and
// does not go back to the file.
struct MlbEntry {
    char key[T2M_KEY_SIZE];
    int32_t slot;  // first material slot, -1 = did not load
};

// The key includes the material library because a mesh's face materials are shifted for that
// library at load; the same model with another library needs its own mesh.
struct ModelEntry {
    char key[80];  // "container/name@materials"
    int32_t failed;
};

struct T2mRoomRun {
    MlbEntry mlb[T2M_MLB_CACHE] = {};
    int mlb_count = 0;
    // The key outlives a room load, while env_slot does not: t2m_room_load clears the material
    // table and uses this key to load the library again at a new slot.
    char env_key[T2M_KEY_SIZE] = {};
    int32_t env_slot = -1;
    Scene *scene = nullptr;  // allocated with the first room of the run
    int room_loaded = 0;
    RgbPicture backdrop = {};
    int backdrop_loaded = 0;
    ModelEntry models[T2M_ROOM_OBJECTS] = {};
    // Parallel to models: the mesh of models[i] is meshes[i].
    Mesh *meshes = nullptr;  // T2M_ROOM_OBJECTS, allocated with the first model
    int model_count = 0;
    // The drawables and the matrices they point to live here, so the pointers in a draw's list
    // stay good while the renderer works.
    Drawable pool[T2M_ROOM_OBJECTS] = {};
    float rotations[T2M_ROOM_OBJECTS][9] = {};
    // The band of frame rows the renders go to (rows 0 = the whole frame),
    // and the copy of the rows a band below the top covers while it renders.
    int band_first = 0, band_rows = 0;
    uint32_t *band_colour = nullptr;  // FRAME_MAX_PIXELS each, with the first band below the top
    int16_t *band_index = nullptr;
};

// The one shared state of these functions. The slots in mlb are places in the global material
// table, so whatever clears that table must also restart the library and model caches, as
// t2m_room_load does.
T2mRoomRun g_room;

void make_key(char *out, size_t size, const char *container, const char *library) {
    std::snprintf(out, size, "%s/%s", container ? container : "", library ? library : "");
}

void upper(char *s) {
    for (; *s; s++) *s = (char)std::toupper((unsigned char)*s);
}

// Ignores case, unlike the model cache, which compares its keys exactly.
MlbEntry *find_mlb(const char *key) {
    for (int i = 0; i < g_room.mlb_count; i++)
        if (strcasecmp(g_room.mlb[i].key, key) == 0) return &g_room.mlb[i];
    return nullptr;
}

// Changes our copy and the renderer's together, so t2m_env_slot reports what the renderer was last
// given; -1 stands for no library.
void set_env(int32_t slot) {
    g_room.env_slot = slot;
    r_set_env_material(slot);
}

// Splits "container/library" at its first '/'.
void split_key(const char *key, char container[T2M_KEY_SIZE], char library[T2M_KEY_SIZE]) {
    const char *slash = std::strchr(key, '/');
    size_t n = slash ? (size_t)(slash - key) : std::strlen(key);
    // Without this cut a long key would run past the container buffer; 31 characters and the
    // terminator fit. A key with no slash gives an empty library.
    if (n >= T2M_KEY_SIZE) n = T2M_KEY_SIZE - 1;
    std::memcpy(container, key, n);
    container[n] = 0;
    std::snprintf(library, T2M_KEY_SIZE, "%s", slash ? slash + 1 : "");
}

// The mesh of an item from the cache, loading it on its first use; null
// when it failed now or before, or the cache is full.
Mesh *model_of(const T2mDrawItem &it) {
    char key[80];
    std::snprintf(key, sizeof key, "%.15s/%.15s@%.31s", it.container, it.name, it.materials);
    for (int i = 0; i < g_room.model_count; i++)
        if (std::strcmp(g_room.models[i].key, key) == 0) return g_room.models[i].failed ? nullptr : &g_room.meshes[i];
    // Failed models count towards the limit too, since each takes an entry.
    if (g_room.model_count >= T2M_ROOM_OBJECTS) return nullptr;
    if (!g_room.meshes) {
        g_room.meshes = (Mesh *)mem_calloc(T2M_ROOM_OBJECTS, sizeof(Mesh));
        if (!g_room.meshes) return nullptr;
    }
    // The entry is taken before the load, so a failure is remembered and later draws return null
    // without trying the file again.
    const int i = g_room.model_count++;
    ModelEntry &e = g_room.models[i];
    std::snprintf(e.key, sizeof e.key, "%s", key);
    char container[16], name[16];
    std::snprintf(container, sizeof container, "%.15s", it.container);
    std::snprintf(name, sizeof name, "%.15s", it.name);
    // Only the file name is put in upper case; the key above keeps the name as it was given.
    upper(name);
    char path[96];
    std::snprintf(path, sizeof path, "build/dec/%s/%s.3DX", container, name);
    // The names come from the guest's registrations: they name a member, never a path.
    Mesh *m = &g_room.meshes[i];
    e.failed = !t2_name_is_safe(container) || !t2_name_is_safe(name) || mesh_load_3dx(m, path) != 0;
    if (e.failed) {
        if (world_first_saying(path)) std::fprintf(stderr, "menu: no %s\n", path);
        return nullptr;
    }
    const MlbEntry *lib = find_mlb(it.materials);
    // A mesh comes with material numbers that start at slot 0. Adding slot * 16 moves them to the
    // library's slots and leaves the low four bits alone: with slot 3, a face value of 5 becomes
    // 53. Slot 0 needs no shift, and -1 has no materials to point at. This runs once per cached
    // mesh, at its load, so the shift never adds up.
    if (lib && lib->slot > 0)
        for (int f = 0; f < m->face_count; f++) m->face_materials[f] += lib->slot * 16;
    return m;
}

// A band below the top renders at the top of the frame: the rows it covers
// there are kept first.  False when there is no room for the copy.
bool band_keep() {
    // The depth buffer is not copied, but band_move reads it to find the covered pixels, so it has
    // to exist as well.
    if (!g_fb.colour || !g_fb.palette_index || !g_fb.depth) return false;
    if (!g_room.band_colour) g_room.band_colour = (uint32_t *)mem_alloc(FRAME_MAX_PIXELS * sizeof(uint32_t));
    if (!g_room.band_index) g_room.band_index = (int16_t *)mem_alloc(FRAME_MAX_PIXELS * sizeof(int16_t));
    if (!g_room.band_colour || !g_room.band_index) return false;
    const FrameExtent e = r_frame_extent();
    // The row count is limited to the frame's height, and band_move restores the same number of
    // rows.
    const size_t n = (size_t)e.width * (size_t)(g_room.band_rows < e.height ? g_room.band_rows : e.height);
    std::memcpy(g_room.band_colour, g_fb.colour, n * sizeof(uint32_t));
    std::memcpy(g_room.band_index, g_fb.palette_index, n * sizeof(int16_t));
    return true;
}

// The band's pixels that an object covers go down to the band's rows; the
// top rows are as they were.
void band_move() {
    const FrameExtent e = r_frame_extent();
    const size_t w = (size_t)e.width;
    for (int r = 0; r < g_room.band_rows && r < e.height; r++) {
        const int to = r + g_room.band_first;
        // Rows that would land below the frame are dropped.
        if (to >= e.height) break;
        const size_t i = w * (size_t)r, j = w * (size_t)to;
        for (size_t x = 0; x < w; x++) {
            // The render cleared depth to 0, so a pixel still at 0 was not touched by an object
            // and the picture already in the band's row stays.
            if (g_fb.depth[i + x] == 0.0f) continue;
            g_fb.colour[j + x] = g_fb.colour[i + x];
            g_fb.palette_index[j + x] = g_fb.palette_index[i + x];
        }
    }
    // The restore comes after the copying loop, because until then the top rows hold the rendered
    // objects.
    const size_t n = w * (size_t)(g_room.band_rows < e.height ? g_room.band_rows : e.height);
    std::memcpy(g_fb.colour, g_room.band_colour, n * sizeof(uint32_t));
    std::memcpy(g_fb.palette_index, g_room.band_index, n * sizeof(int16_t));
}

}  // namespace

// --- Material libraries ---

void t2m_mlb_use(const char *container, const char *library, int flags) {
    // Works in the order key, cache, file. The outcome is cached whether or not the load succeeds,
    // and a cached library is never loaded twice between cache restarts.
    char key[T2M_KEY_SIZE];
    make_key(key, sizeof key, container, library);
    // Noted before the lookup, so the next room load tries this library again even if it fails now
    // or the cache is full.
    if (flags & T2M_MLB_ENVIRONMENT) std::snprintf(g_room.env_key, sizeof g_room.env_key, "%s", key);
    if (const MlbEntry *e = find_mlb(key)) {
        if (flags & T2M_MLB_ENVIRONMENT) set_env(e->slot);
        return;
    }
    if (g_room.mlb_count >= T2M_MLB_CACHE) return;
    char lib[T2M_KEY_SIZE];
    std::snprintf(lib, sizeof lib, "%s", library ? library : "");
    upper(lib);
    char path[96];
    std::snprintf(path, sizeof path, "build/dec/%s/%s.MLB", container ? container : "", lib);
    // A library past the table's end would be stored nowhere: it has no slot.
    const int first = mat_count;
    int32_t slot = -1;
    // The tests run left to right, so no file is opened when the table is full or the name is
    // refused.
    if (first < MAT_SLOTS && t2_name_is_safe(lib) && mat_load_library(path, first)) slot = first;
    MlbEntry &e = g_room.mlb[g_room.mlb_count++];
    std::snprintf(e.key, sizeof e.key, "%s", key);
    e.slot = slot;
    if (flags & T2M_MLB_ENVIRONMENT) set_env(slot);
}

// Drops the library's role as environment map and nothing more: its cache entry and its materials
// stay, so using it again costs no load.
void t2m_mlb_forget(const char *container, const char *library) {
    char key[T2M_KEY_SIZE];
    make_key(key, sizeof key, container, library);
    if (g_room.env_key[0] && strcasecmp(key, g_room.env_key) == 0) t2m_mlb_clear_current();
}

// Emptying the key also keeps the next room load from bringing the library back.
void t2m_mlb_clear_current() {
    g_room.env_key[0] = 0;
    set_env(-1);
}

// Tells apart a library that was never asked for (-2) from one that was tried and failed (-1).
int t2m_mlb_slot(const char *container, const char *library) {
    char key[T2M_KEY_SIZE];
    make_key(key, sizeof key, container, library);
    const MlbEntry *e = find_mlb(key);
    return e ? e->slot : -2;
}

int t2m_mlb_count() { return g_room.mlb_count; }
int t2m_env_slot() { return g_room.env_slot; }

// --- The room ---

void t2m_room_load(const char *container, const char *name) {
    // The number follows a three-letter prefix: "MAP12" gives 12, while "MAP", a null name or a
    // tail that is no positive number gives 1.
    int n = name && std::strlen(name) > 3 ? std::atoi(name + 3) : 1;
    if (n < 1) n = 1;
    char folder[32];
    std::snprintf(folder, sizeof folder, "build/dec/%.15s", container ? container : "");
    // From here the old slot numbers mean nothing, so the environment slot, the model cache and
    // the library cache are all reset before anything is loaded on top.
    mat_clear_table();
    set_env(-1);
    char path[96];
    std::snprintf(path, sizeof path, "%s/MAP%d.MLB", folder, n);
    mat_load_library(path, 0);
    // Cached meshes carry face materials shifted for the old table, so they have to be loaded
    // again.
    g_room.model_count = 0;
    // The room's own library is entered by hand as entry 0 at slot 0, so objects that name it find
    // it in the cache.
    g_room.mlb_count = 1;
    std::snprintf(g_room.mlb[0].key, sizeof g_room.mlb[0].key, "%.15s/MAP%d", container ? container : "", n);
    g_room.mlb[0].slot = 0;
    if (g_room.env_key[0]) {
        char c[T2M_KEY_SIZE], l[T2M_KEY_SIZE];
        split_key(g_room.env_key, c, l);
        // Runs after the room's library is in place, so the environment library lands behind it
        // instead of at slot 0.
        t2m_mlb_use(c, l, T2M_MLB_ENVIRONMENT);
    }
    if (env_get("GV_T2MLOG")) {
        int counts[256] = {};
        // The mask keeps the index inside the 256 counters.
        for (int i = 0; i < mat_count; i++) counts[mat_table[i].routine & 255]++;
        std::printf("menu: room's materials %d:", mat_count);
        for (int r = 0; r < 256; r++)
            if (counts[r]) std::printf(" routine %d x%d", r, counts[r]);
        std::printf("\n");
    }
    if (!g_room.scene) g_room.scene = (Scene *)mem_calloc(1, sizeof(Scene));
    const int pieces = g_room.scene ? scene_load(g_room.scene, folder, n) : 0;
    // A scene with no pieces counts as not loaded, and so does a failed allocation.
    g_room.room_loaded = pieces > 0;
    // The old pixels are freed before the picture is reset, as the reset loses the pointer.
    if (g_room.backdrop.pixels) mem_free(g_room.backdrop.pixels);
    g_room.backdrop = RgbPicture{};
    std::snprintf(path, sizeof path, "%s/MAP%d.BCK", folder, n);
    g_room.backdrop_loaded = pic_load_pcx_rgb(&g_room.backdrop, path) == 0;
    if (env_get("GV_T2MLOG"))
        std::printf("menu: room %s/%s: %d objects, backdrop %s\n", container ? container : "", name ? name : "",
                    g_room.room_loaded ? pieces : 0, g_room.backdrop_loaded ? "yes" : "no");
}

// Clears the flag and keeps the scene's memory for the next load. The backdrop has its own flag,
// which stays set.
void t2m_room_drop() { g_room.room_loaded = 0; }
int t2m_room_loaded() { return g_room.room_loaded; }
int t2m_backdrop_loaded() { return g_room.backdrop_loaded; }
int t2m_room_pieces() { return g_room.room_loaded && g_room.scene ? g_room.scene->piece_count : 0; }

// --- Drawing ---

CameraPose t2m_view_pose(const T2mView *v) {
    CameraPose p;
    p.x = (float)v->x;
    p.y = (float)v->z;
    p.height = (float)v->y;
    const double a1 = (double)v->yaw * kUnit;
    // Equals the guest's yaw less a quarter turn, already wrapped by atan2: a yaw of 512 gives 0
    // and a yaw of 0 gives -π/2.
    double yaw = std::atan2(-std::cos(a1), std::sin(a1));
    double pitch = t2_wrap_pi((double)v->pitch * kUnit);
    double roll_angle = t2_wrap_pi((double)v->roll * kUnit);
    double roll = -roll_angle;
    if (const char *cam = env_get("GV_T2MCAM")) {
        float dx = 0, dy = 0, dz = 0;
        // The override counts when all three numbers can be read; they are radians added to yaw,
        // pitch and roll.
        if (std::sscanf(cam, "%f,%f,%f", &dx, &dy, &dz) == 3) {
            yaw += dx;
            pitch += dy;
            roll = dz - roll_angle;
        }
    }
    p.yaw = (float)yaw;
    p.pitch = (float)pitch;
    p.roll = (float)roll;
    return p;
}

// Angles of 0 make the table the identity, and the row order then gives (1,0,0), (0,0,1), (0,1,0):
// the mesh's z goes to world y and its y to height.
void t2m_object_rotation(int32_t a, int32_t b, int32_t c, int transposed, float out[9]) {
    const double sa = std::sin(a * kUnit), ca = std::cos(a * kUnit);
    const double sb = std::sin(b * kUnit), cb = std::cos(b * kUnit);
    const double sc = std::sin(c * kUnit), cc = std::cos(c * kUnit);
    const double m[3][3] = {
        {cb * cc - sa * sb * sc, ca * sc, sb * cc + sa * cb * sc},
        {-(cb * sc + sa * sb * cc), ca * cc, sa * cb * cc - sb * sc},
        {-ca * sb, -sa, ca * cb},
    };
    // The table maps the mesh (x, y up, z) to the guest's (x, height, z);
    // the renderer's rows are world x, world y (the guest's z) and height
    // over the same mesh axes: rows 0, 2 and 1 of it (of its transpose).
    const int order[3] = {0, 2, 1};
    for (int r = 0; r < 3; r++)
        for (int k = 0; k < 3; k++) out[3 * r + k] = (float)(transposed ? m[k][order[r]] : m[order[r]][k]);
}

// Builds the drawables, sets the view, clears the buffers, renders, and puts the view and the
// current scene back as the caller had them. Without the room the colours are not cleared, so the
// objects appear over the picture already in the frame.
void t2m_room_render(const T2mDrawItem *items, int count, const T2mView *view, int with_room) {
    const T2mView origin = {};
    const CameraPose pose = t2m_view_pose(view ? view : &origin);
    const int transposed = env_get("GV_T2MTRANS") != nullptr;
    Drawable *list[T2M_ROOM_OBJECTS];
    int n = 0;
    for (int i = 0; i < count && n < T2M_ROOM_OBJECTS; i++) {
        Mesh *m = model_of(items[i]);
        // Items without a mesh are left out and n does not advance, so pool, rotations and list
        // stay packed.
        if (!m) continue;
        Drawable &d = g_room.pool[n];
        d = Drawable{};
        float *rot = g_room.rotations[n];
        t2m_object_rotation(items[i].a, items[i].b, items[i].c, transposed, rot);
        d.mesh = m;
        d.rotation = rot;
        d.x = (float)items[i].x;
        d.y = (float)items[i].z;
        d.height = (float)items[i].y;
        d.radius = m->radius + 100.0f;
        d.animation = items[i].frame;
        list[n++] = &d;
    }
    const int32_t view_height = g_geom.view_height;
    const float horizon = g_geom.horizon;
    const bool high = t2m_is_high_res();
    geom_set_view(high ? 400 : 200, high ? 200.0f : 100.0f);
    const bool band = g_room.band_rows > 0;
    // Replaces the view set just above: a band of 120 rows gets a view 120 high with its horizon
    // at row 60.
    if (band) geom_set_view(g_room.band_rows, (float)(g_room.band_rows / 2));
    // The copy must be taken before the sky and the objects are drawn into the top rows.
    const bool moved = band && g_room.band_first > 0 && band_keep();
    if (r_frame_complete()) {
        const FrameExtent e = r_frame_extent();
        const size_t pixels = (size_t)e.width * (size_t)e.height;
        std::memset(g_fb.depth, 0, pixels * sizeof(float));
        // Bytes of 0xFF make each 16-bit id -1.
        std::memset(g_fb.object_id, 0xFF, pixels * sizeof(int16_t));
        if (with_room) {
            if (g_room.backdrop_loaded) {
                if (env_get("GV_SKYMARK"))
                    for (size_t i = 0; i < pixels; i++) g_fb.colour[i] = 0xFFFF00FFu;
                else
                    r_draw_sky(pose.yaw, pose.pitch, pose.roll, &g_room.backdrop, g_rset.r_focal_y);
            }
            std::memset(g_fb.palette_index, 0xFF, pixels * sizeof(int16_t));
        }
    }
    Scene *const scene = scene_current;
    const Scene *room = with_room && g_room.room_loaded ? g_room.scene : nullptr;
    // The room, or null for objects alone, becomes the current scene for this render; the caller's
    // scene returns right after it.
    scene_use((Scene *)room);
    r_set_camera(&pose);
    r_render_objects(room, list, n, &pose);
    scene_use(scene);
    if (moved) band_move();
    geom_set_view(view_height, horizon);
}

// The setting holds for later renders until it is changed; a negative first row or count is taken
// as 0.
void t2m_room_set_band(int first_row, int rows) {
    g_room.band_first = first_row > 0 ? first_row : 0;
    g_room.band_rows = rows > 0 ? rows : 0;
}

int t2m_room_cached_models() { return g_room.model_count; }

// Empties the two caches by their counts alone; the material table, the environment library and
// the loaded room are left as they are.
void t2m_room_begin() {
    g_room.model_count = 0;
    g_room.mlb_count = 0;
}

// The pointers become null too, so the next room, model or lower band allocates its memory anew.
void t2m_room_reset_run() { g_room = T2mRoomRun{}; }
