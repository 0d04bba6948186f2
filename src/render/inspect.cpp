// The crosshair inspector and the picture report.
#include "render/inspect.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/arith.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/scene_render.h"
#include "world/material.h"
#include "world/scene.h"

namespace {

// Cap on the distinct material slots listed for one object in the picture report.
constexpr int kReportMaterials = 6;

// The object of an id: a piece of the scene, or an entry of the pool.
const Drawable *object_of(int id, bool *pooled) {
    // The scene is read without a null check, so callers test scene_current first. Ids number the
    // pieces first and the pool after them: with 300 pieces, id 299 is the last piece and id 305
    // is pool entry 5.
    const Scene *s = scene_current;
    int pieces = s->piece_count > SCENE_MAX_PIECES ? SCENE_MAX_PIECES : s->piece_count;
    *pooled = id >= pieces;
    if (id < 0) return nullptr;
    if (id < pieces) return &s->pieces[id];
    int j = id - pieces;
    return j < g_pool.count && j < R_POOL_SIZE ? &g_pool.entries[j] : nullptr;
}

}  // namespace

// Looks up one pixel of the object-id buffer, so the buffer, the scene and the pool must still be
// those of the drawn frame.
void r_inspect_crosshair() {
    FrameExtent fx = r_frame_extent();
    int x = fx.width / 2, y = (int)g_geom.horizon;
    if (const char *v = env_get("GV_INSPECT")) {
        int px, py;
        // Both numbers must parse; otherwise the crosshair position stands.
        if (std::sscanf(v, "%d,%d", &px, &py) == 2) {
            x = px;
            y = py;
        }
    }
    x = clamp_to(x, 0, fx.width - 1);
    y = clamp_to(y, 0, fx.height - 1);
    // The extent's height can be 0, which leaves no row to read, so the sizes are tested before
    // the buffer is indexed. Rows are fx.width apart: at width 640, pixel (320, 200) is entry
    // 128320.
    int id = g_fb.object_id && fx.width > 0 && fx.height > 0 ? g_fb.object_id[y * fx.width + x] : -1;
    bool pooled = false;
    const Drawable *d = id >= 0 && scene_current ? object_of(id, &pooled) : nullptr;
    if (!d) {
        std::printf("nothing under the crosshair (sky)\n");
        std::fflush(stdout);
        return;
    }
    const Mesh *m = d->mesh;
    // Without a mesh the count is 0, which also keeps the face loop below from touching m.
    int faces = m ? m->face_count : 0;
    if (pooled) std::printf("\n(this is car model AUTO%02d)", d->mesh_number);
    std::printf("\n--- under the crosshair ---\nmesh V%d   record run %d   pos (%.0f, %.0f)   height %.0f   heading %d/2048 "
                "(%.0f deg)   %d faces\n",
                d->mesh_number, d->layer, d->x, d->y, d->height, d->heading_word, d->heading_word * 360.0 / 2048, faces);
    bool seen[MAT_SLOTS] = {};
    for (int f = 0; f < faces; f++) {
        int word = m->face_materials[f];
        // Division truncates toward zero, so words -15 to 15 all give slot 0, while -16 would give
        // -1. The upper limit 16383 gives slot 1023.
        if (word < -15 || word > 16383) continue;
        int slot = word / 16;
        if (seen[slot]) continue;
        seen[slot] = true;
        const Material &mt = mat_table[slot];
        std::printf("  material %d: routine %d (%s), rectangle %dx%d texels\n", slot, mt.routine,
                    mat_routine_name(mt.routine), mt.width, mt.height);
    }
    std::fflush(stdout);
}

void r_report_name(const char *picture, char *out, int size) {
    // Names of five characters or more lose their last four: "a.bmp" becomes "a.txt", but "abc"
    // becomes "abc.txt". A result longer than the buffer is cut to fit.
    int n = (int)std::strlen(picture);
    std::snprintf(out, (size_t)size, "%.*s.txt", n >= 5 ? n - 4 : n, picture);
}

// One pass over the id buffer gathers each object's pixel count and box, then the objects are
// written in id order, pieces before pool entries.
void r_picture_report(const char *picture, const CameraPose *pose) {
    char name[1024];
    r_report_name(picture, name, sizeof name);
    // Written whole or not at all, as the picture is (a failure is said).
    PathWrite out;
    FILE *f = path_begin_write(name, &out);
    if (!f) return;
    const Scene *s = scene_current;
    FrameExtent fx = r_frame_extent();
    if (!s || !g_fb.object_id) {
        // The write has already begun, so this early exit has to end it too.
        path_end_write(&out);
        return;
    }
    int pieces = s->piece_count > SCENE_MAX_PIECES ? SCENE_MAX_PIECES : s->piece_count;
    // These are the same caps as in object_of, so it returns an object for every id below total
    // and the result needs no null test.
    int total = pieces + (g_pool.count < R_POOL_SIZE ? g_pool.count : R_POOL_SIZE);
    struct Seen {
        // The box starts inside out, so the first pixel sets all four sides. Both ends are
        // inclusive: a lone pixel at (10, 20) gives 10 20 10 20.
        int pixels = 0, x0 = 0x40000000, y0 = 0x40000000, x1 = -1, y1 = -1;
    };
    std::vector<Seen> seen((size_t)total);
    for (int y = 0; y < fx.height; y++)
        for (int x = 0; x < fx.width; x++) {
            int id = g_fb.object_id[y * fx.width + x];
            if (id < 0 || id >= total) continue;
            Seen &e = seen[(size_t)id];
            e.pixels++;
            if (x < e.x0) e.x0 = x;
            if (y < e.y0) e.y0 = y;
            if (x > e.x1) e.x1 = x;
            if (y > e.y1) e.y1 = y;
        }
    std::fprintf(f, "picture %s, %dx%d; camera at %.0f %.0f height %.0f, heading %.3f, pitch %.3f\n", picture, fx.width,
                 fx.height, pose->x, pose->y, pose->height, pose->yaw, pose->pitch);
    std::fprintf(f, "pixels  screen box (x0 y0 x1 y1)  what\n");
    for (int id = 0; id < total; id++) {
        const Seen &e = seen[(size_t)id];
        // Objects that own no pixel, being hidden or out of view, are left out.
        if (!e.pixels) continue;
        bool pooled = false;
        const Drawable *d = object_of(id, &pooled);
        std::fprintf(f, "%6d  %3d %3d %3d %3d  ", e.pixels, e.x0, e.y0, e.x1, e.y1);
        if (!pooled) std::fprintf(f, "track piece V%d run %d", d->mesh_number, d->layer);
        else std::fprintf(f, "%s %d", "other (one of the program's own objects)", -1);
        std::fprintf(f, " at %.0f %.0f height %.0f, heading %.3f, pitch %.3f, roll %.3f", d->x, d->y, d->height, d->heading,
                     d->pitch, d->roll);
        if (const Mesh *m = d->mesh) {
            std::fprintf(f, "; %d faces, materials", m->face_count);
            int listed[kReportMaterials], n = 0;
            for (int face = 0; face < m->face_count && n < kReportMaterials; face++) {
                // Words are not filtered here as they are in the inspector, so a slot may lie
                // outside the table; it is still listed, with routine -1.
                int slot = m->face_materials[face] / 16;
                bool dup = false;
                for (int k = 0; k < n; k++) dup = dup || listed[k] == slot;
                if (dup) continue;
                listed[n++] = slot;
                int routine = slot >= 0 && slot < MAT_SLOTS ? mat_table[slot].routine : -1;
                std::fprintf(f, " %d(routine %d)", slot, routine);
            }
        }
        std::fprintf(f, "\n");
    }
    path_end_write(&out);
}
