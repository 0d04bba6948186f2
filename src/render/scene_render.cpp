/*
 * Renders the 3D part of a frame from a camera pose: the sky first, then the scene's pieces and
 * the pooled objects, in two passes. In game 2 with the mirror on, that path runs twice: from the
 * rear pose, whose pixels are copied aside as a strip, then from the main pose, after which strip
 * and frame picture go on top. Both renders share one colour buffer and the global geometry, so
 * the order of copying and restoring matters. Objects are drawn directly without a worker, or
 * through a shared walk list with one.
 */
#include "render/scene_render.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/app.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "render/draw2d.h"
#include "render/frame.h"
#include "render/object.h"
#include "render/tables.h"
#include "render/worker.h"
#include "world/ground.h"
#include "world/mesh.h"
#include "world/picture.h"

DrawablePool g_pool;

namespace {

constexpr float kPi = 3.14159265358979f;

struct SceneRenderRun {
    Drawable *excluded = nullptr;
    RearViewLink rear = {};
    int32_t strip_rows = 0, strip_width = 0, strip_flag = 0;
    int16_t *mirror_picture = nullptr;
    int32_t mirror_state = -1;  // -1 not tried, 0 missing, 1 loaded
};

SceneRenderRun g_sr;
// Lives outside the run state, so a reset leaves its pixels; strip_flag decides whether they are
// read.
uint32_t g_strip[R_STRIP_ROWS][R_STRIP_WIDTH];

// Brings an angle into -pi..pi by whole turns: 3.5 becomes about -2.78. The step limit ends the
// loops for infinite input, and NaN passes through unchanged.
float wrap_pi(float a) {
    for (int i = 0; i < ARITH_WRAP_LIMIT && a > kPi; i++) a -= 2 * kPi;
    for (int i = 0; i < ARITH_WRAP_LIMIT && a < -kPi; i++) a += 2 * kPi;
    return a;
}

// The eye height over the ground below the camera, leaving the ground
// query's kept answers (read by the race) as they were.
float eye_height_over_ground(const CameraPose *pose) {
    if (!scene_current) return 400.0f;
    const int32_t piece = g_ground.last_piece;
    float normal[3];
    std::memcpy(normal, g_ground.normal, sizeof normal);
    float g = 0.0f, eye = 400.0f;
    if (trk_ground_at(pose->x, pose->y, 1, &g)) {
        eye = pose->height - g;
        // A camera 30 above the ground, or below it, counts as 60; with no ground found, eye stays
        // 400.
        if (eye < 60.0f) eye = 60.0f;
    }
    trk_ground_keep(piece, normal);
    return eye;
}

// The scene's pieces of a pass (each with the ground-piece mark of its layer).
template <typename Draw>
void each_piece(const Scene *sc, Draw draw) {
    const int filter = g_rset.run_filter;
    // The index is the object's id, so pieces the filter skips leave gaps and the others keep
    // their ids.
    for (int i = 0; sc && i < sc->piece_count && i < SCENE_MAX_PIECES; i++) {
        Drawable *d = (Drawable *)&sc->pieces[i];
        r_object_set_ground_mark(d->layer == 0);
        if (d->mesh && (filter == 3 || d->layer == filter)) draw(d, i);
    }
    // The mark is global state; clearing it keeps the last piece's value from reaching the objects
    // drawn next.
    r_object_set_ground_mark(0);
}

// Other objects of a pass, their ids from first_id (object(j) gives the
// j-th, or null to skip it).
template <typename Objects, typename Draw>
void each_object(int first_id, int object_count, Objects object, Draw draw) {
    for (int j = 0; j < object_count; j++) {
        Drawable *d = object(j);
        if (!d || !d->mesh) continue;
        draw(d, first_id + j);
    }
}

// The object draws of a pass in their order: the pieces, then the pool.
template <typename Draw>
void each_draw(const Scene *sc, Draw draw) {
    each_piece(sc, draw);
    // Reads sc without a null test, unlike each_piece, so callers must have a scene. A null
    // excluded object matches no entry.
    each_object(sc->piece_count, g_pool.count,
                [](int j) { return &g_pool.entries[j] == g_sr.excluded ? nullptr : &g_pool.entries[j]; }, draw);
}

static_assert(R_WALK_MOST >= 2 * (SCENE_MAX_PIECES + R_POOL_SIZE), "the walk list holds both passes");

// Both passes.  With the worker every object's set-up comes first and the
// walk is shared; the queue gets the same triangles in the same order.
// each(draw) calls draw(drawable, id, pass) for every draw in its order.
template <typename Each>
void draw_objects(const CameraPose *pose, FillerWorker *w, Each each) {
    if (!w) {
        each([&](Drawable *d, int id, int pass) { r_draw_object(d, id, pass, pose); });
        return;
    }
    ObjectWalk *list = r_walk_list();
    int n = 0;
    r_walk_open(w);
    each([&](Drawable *d, int id, int pass) {
        // A slot is kept only when the set-up returns true; otherwise the next draw reuses it. The
        // count is announced after its slot is filled, and draws beyond the list's end are
        // dropped.
        if (n < R_WALK_MOST && r_object_prepare(d, id, pass, pose, &list[n])) r_walk_ready(++n);
    });
    r_walk_run(w, n);
}

void mark_walls() {
    if (!g_rset.show_walls || !g_rset.wall_points || !g_fb.colour) return;
    const FrameExtent e = r_frame_extent();
    for (int i = 0; i < g_rset.wall_point_count; i++) {
        float c[3];
        r_world_to_camera(&g_rset.wall_points[i * 3], c);
        // Written as a negated test so NaN depths are skipped too; it also keeps the divisions
        // below away from zero.
        if (!(c[2] >= R_NEAR_Z)) continue;
        // With x 100, depth 200, focal length 128 and width 320 this is 64 + 160 = column 224.
        const int col = f2i(c[0] * g_rset.r_focal_x / c[2] + (float)e.width * 0.5f);
        const int row = f2i(e.horizon - c[1] * g_rset.r_focal_y / c[2]);
        // Stopping one short of the right and bottom edges leaves room for the 2 by 2 mark.
        if (col > 0 && col < e.width - 1 && row > 0 && row < e.height - 1) {
            uint32_t *p = g_fb.colour + (size_t)row * e.width + col;
            p[0] = p[1] = p[e.width] = p[e.width + 1] = 0xFFFFFF00u;
        }
    }
}

void read_tie_mark() { g_rset.tie_mark = env_get("GV_TIEMARK") != nullptr; }

// The scroll depends on the view, so this runs before each of the mirror and main renders, with
// that render's own pose.
void sequel_view_steps(const CameraPose *pose) {
    if (app_game() != 2) return;
    r_build_dim_remap();
    if (g_sr.rear.scroll_offsets) g_sr.rear.scroll_offsets(pose);
}

}  // namespace

Drawable *r_pool_take() {
    if (g_pool.count >= R_POOL_SIZE) return nullptr;
    Drawable *d = &g_pool.entries[g_pool.count++];
    std::memset(d, 0, sizeof *d);
    return d;
}

// Entries keep their contents until r_pool_take clears them for reuse, so pointers taken earlier
// must be dropped here.
void r_pool_clear() { g_pool.count = 0; }

void r_set_excluded_object(Drawable *d) { g_sr.excluded = d; }
Drawable *r_excluded_object() { return g_sr.excluded; }
void r_set_rear_view(const RearViewLink *link) { g_sr.rear = *link; }
const RearViewLink *r_rear_view_link() { return &g_sr.rear; }
// Only the state goes back: the next frame with a strip loads the picture again into the buffer
// already held.
void r_mirror_picture_forget() { g_sr.mirror_state = -1; }

void r_render_scene(const CameraPose *pose, const RgbPicture *sky) {
    if (!pose) return;
    g_rset.eye_height = eye_height_over_ground(pose);
    g_rset.wheel_bias = env_get("GV_NOWHEELBIAS") == nullptr;
    g_rset.tie_break = env_get("GV_NOTIE") == nullptr;
    g_rset.puff_row = env_get("GV_T2PUFFQUAD") != nullptr;
    if (double clock = 0; env_switch_number("GV_ANIMCLOCK", &clock)) {
        g_rset.anim_clock = f2i(clock * 65535.0);
        mesh_animate_all(g_rset.anim_clock);
    }
    const int lanes = env_int("GV_LANES", 4);
    // Any other count falls back to 4, so 5 lanes become 4.
    g_rset.lanes = lanes == 2 || lanes == 3 || lanes == 8 ? lanes : 4;

    FillerWorker *w = r_filler_get();
    if (w && !w->active.load()) {
        // Lanes of whole bands of rows, an eighth of the frame each.
        g_rset.class_rows = (r_frame_extent().height + 7) / 8;
        r_filler_start_sky_job(w, pose->yaw, pose->pitch, pose->roll, sky);
    } else
        r_begin_frame(pose->yaw, pose->pitch, pose->roll, sky, g_rset.r_focal_y);
    r_set_camera(pose);

    const Scene *sc = scene_current;
    if (!sc) {
        // The sky may still be filling on the worker, so even a frame without a scene waits for
        // it.
        r_filler_flush();
        return;
    }
    r_queue_set_enabled(1);
    draw_objects(pose, w, [&](auto draw) {
        for (int pass = 0; pass < 2; pass++) each_draw(sc, [&](Drawable *d, int id) { draw(d, id, pass); });
    });
    // Must come before the wall marks, or triangles still queued could cover them.
    r_filler_flush();
    r_queue_set_enabled(0);
    mark_walls();
}

// The excluded object is not consulted here; a caller leaves something out by passing null in its
// place, which keeps the other ids unchanged.
void r_render_objects(const Scene *sc, Drawable *const *objects, int count, const CameraPose *pose) {
    if (!pose) return;
    static_assert(SCENE_MAX_PIECES + R_POOL_SIZE <= R_ID_COUNT, "the objects' ids follow the pieces'");
    FillerWorker *w = r_filler_get();
    r_queue_set_enabled(1);
    // The pieces in both passes, then the objects in both passes.
    draw_objects(pose, w, [&](auto draw) {
        for (int pass = 0; pass < 2; pass++) each_piece(sc, [&](Drawable *d, int id) { draw(d, id, pass); });
        const int first = sc ? sc->piece_count : 0;
        for (int pass = 0; pass < 2; pass++)
            each_object(first, count, [&](int j) { return objects[j]; }, [&](Drawable *d, int id) { draw(d, id, pass); });
    });
    r_filler_flush();
    r_queue_set_enabled(0);
}

CameraPose r_rear_view_pose(const RearViewLink *link) {
    const T2CameraView &N = link->current;
    // Without an earlier view both ends are the current one, and the interpolation factor has no
    // effect.
    const T2CameraView &O = link->previous_captured ? link->previous : link->current;
    const float t = link->interpolation;
    CameraPose p;
    p.x = (float)O.x + (float)(N.x - O.x) * t;
    p.y = (float)O.z + (float)(N.z - O.z) * t;
    p.height = (float)O.height + (float)(N.height - O.height) * t;
    // Wrapping the difference turns the short way: from 3.0 to -3.0 it is about 0.28, not -6.
    const float h = O.heading + wrap_pi(N.heading - O.heading) * t;
    // Equals h minus a quarter turn, brought into -pi..pi: heading 0 gives yaw -pi/2.
    p.yaw = std::atan2(-std::cos(h), std::sin(h));
    p.pitch = wrap_pi(O.pitch + wrap_pi(N.pitch - O.pitch) * t);
    p.roll = -wrap_pi(O.roll + wrap_pi(N.roll - O.roll) * t);
    return p;
}

void r_render_view(const CameraPose *pose, const RgbPicture *sky) {
    if (!pose) return;
    // Cleared on every call, so a strip from an earlier frame is not pasted once the mirror is
    // off.
    g_sr.strip_flag = 0;
    RearViewLink &rear = g_sr.rear;
    if (app_game() == 2 && rear.mirror_on && rear.current_captured) {
        const CameraPose rp = r_rear_view_pose(&rear);
        // The view height, horizon, excluded object and shadow height are changed for the rear
        // render only; each must be put back before the main one.
        const int32_t view_height = g_geom.view_height;
        const float horizon = g_geom.horizon;
        Drawable *excluded = g_sr.excluded;
        const bool full = g_geom.scale == 2 && g_geom.vertical_divisor == 1;
        int vh = rear.current.lens;
        if (!full) vh *= (g_geom.scale < 1 ? 1 : g_geom.scale) / (g_geom.vertical_divisor < 1 ? 1 : g_geom.vertical_divisor);
        const FrameExtent e = r_frame_extent();
        vh = vh < 0 ? 0 : vh > e.height ? e.height : vh;
        // By default the horizon sits 0.65 of the way down: a view of 100 rows has it at 65.
        geom_set_view(vh, (float)vh * (float)env_switch_real("GV_EYE", 0.65));
        const int player = rear.player_car;
        g_sr.excluded = player >= 0 && player < 4 ? rear.cars[player] : nullptr;
        Drawable *shadow = rear.first_shadow;
        const float shadow_height = shadow ? shadow->height : 0.0f;
        // Sinks the first car's shadow far below the world for the rear render.
        if (shadow) shadow->height = -1000000.0f;

        read_tie_mark();
        sequel_view_steps(&rp);
        r_render_scene(&rp, sky);

        const FrameExtent fe = r_frame_extent();
        g_sr.strip_rows = g_geom.view_height < R_STRIP_ROWS ? g_geom.view_height : R_STRIP_ROWS;
        g_sr.strip_width = fe.width / 2 < R_STRIP_WIDTH ? fe.width / 2 : R_STRIP_WIDTH;
        // Takes every other pixel from right to left, which mirrors and halves the image: at width
        // 640, k 0 reads column 638 and k 319 column 0. It must happen before the main render
        // overwrites the buffer.
        if (g_fb.colour)
            for (int r = 0; r < g_sr.strip_rows; r++)
                for (int k = 0; k < g_sr.strip_width; k++)
                    g_strip[r][k] = g_fb.colour[(size_t)r * fe.width + (fe.width - 2 - 2 * k)];
        g_sr.strip_flag = 1;

        if (shadow) shadow->height = shadow_height;
        g_sr.excluded = excluded;
        geom_set_view(view_height, horizon);
    }

    read_tie_mark();
    sequel_view_steps(pose);
    r_render_scene(pose, sky);

    // The strip, then the mirror's frame over it; with no strip there is no
    // mirror to frame.
    if (!g_sr.strip_flag || !g_fb.colour) return;
    const FrameExtent e = r_frame_extent();
    const int s = g_geom.scale < 1 ? 1 : g_geom.scale, div = g_geom.vertical_divisor < 1 ? 1 : g_geom.vertical_divisor;
    // At scale 2 and divisor 1 the strip starts at row 28, column 160, which centres 320 pixels in
    // a width of 640.
    const int top = (s / div) * 14, left = s * 80;
    for (int r = 0; r < g_sr.strip_rows && top + r < e.height; r++)
        for (int k = 0; k < g_sr.strip_width && left + k < e.width; k++)
            g_fb.colour[(size_t)(top + r) * e.width + left + k] = g_strip[r][k];

    // Tried once: a failed load leaves 0, and later frames show the strip without its frame until
    // the state is forgotten.
    if (g_sr.mirror_state < 0) {
        const bool big = g_geom.width == 640 && g_geom.height == 400;
        const size_t n = (size_t)64000 * (size_t)(s * s);
        if (!g_sr.mirror_picture) g_sr.mirror_picture = (int16_t *)mem_alloc(n * sizeof(int16_t));
        g_sr.mirror_state = g_sr.mirror_picture &&
                            pic_load_pkc(big ? "build/dec/GAME1/MIRROR_H.PKC" : "build/dec/GAME1/MIRROR_L.PKC",
                                         g_sr.mirror_picture);
        r_overlays_changed();
    }
    if (g_sr.mirror_state > 0) {
        // The frame sits 8 rows down in the tall test mode; the screen's own
        // top offset comes back for whatever is drawn after it.
        const int32_t top_offset = g_geom.top_offset;
        geom_set_top_offset(g_geom.tall_rows ? 8 : 0);
        r_blit_overlay(g_sr.mirror_picture);
        geom_set_top_offset(top_offset);
    }
}

void r_scene_render_reset_run() {
    std::memset(&g_pool, 0, sizeof g_pool);
    g_sr = SceneRenderRun{};
}
