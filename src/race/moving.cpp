// Moving scenery and the quadratic spline walk it shares with the opponents.
#include "race/moving.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/env.h"
#include "platform/paths.h"
#include "race/car.h"
#include "race/run_state.h"
#include "render/scene_render.h"
#include "world/scene.h"
#include "world/text.h"

// Places scenery models on the track's splines and moves them along. trk_moving_load fills
// g_moving from the track's files and poses the objects once; trk_moving_tick then walks those
// near the player's car and writes the new place into their drawables. A place on a spline is a
// node, a half and a t within that half: spl_advance moves it on, and spl_eval_at turns it into a
// point and a direction. Objects and drawables point into the spline and mesh arrays of g_moving,
// so those must stay filled while they are in use.
MovingRun g_moving;

void moving_reset_run() { g_moving = MovingRun{}; }

namespace {

SplinePoint in_handle(const SplineNode &n) { return {(float)n.in_x, (float)n.in_y}; }
SplinePoint out_handle(const SplineNode &n) { return {(float)n.out_x, (float)n.out_y}; }

int node_in_range(const SplineBlock *b, int node) { return node >= 0 && node < b->count ? node : 0; }

}  // namespace

// A null or empty spline gives three points at the origin, so the callers get a zero position and
// direction instead of reading a missing node.
void spl_pick_points(const SplineBlock *spline, int node, int half, SplinePoint *p0, SplinePoint *p1, SplinePoint *p2) {
    if (!spline || spline->count < 1) {
        *p0 = *p1 = *p2 = {0, 0};
        return;
    }
    int k = node_in_range(spline, node);
    const SplineNode &a = spline->node[k];
    const SplineNode &b = spline->node[spl_next_node(spline, k)];
    if (half == 0) {
        *p0 = in_handle(a);
        *p1 = out_handle(a);
        *p2 = in_handle(b);
    } else {
        *p0 = out_handle(a);
        *p1 = in_handle(b);
        *p2 = out_handle(b);
    }
}

// The weights sum to 1. At t = 0 they are 1/2, 1/2, 0 and at t = 1 they are 0, 1/2, 1/2, so a half
// ends midway between p1 and p2, just where the next one starts. The direction is the derivative
// by t and is not normalized; spl_advance needs its length.
void spl_eval_quadratic(SplinePoint p0, SplinePoint p1, SplinePoint p2, float t, SplinePoint *position,
                        SplinePoint *direction) {
    float s = 1.0f - t;
    float w0 = s * s / 2.0f, w2 = t * t / 2.0f, w1 = 1.0f - w0 - w2;
    if (position) *position = {p0.x * w0 + p1.x * w1 + p2.x * w2, p0.y * w0 + p1.y * w1 + p2.y * w2};
    if (direction) *direction = {(p1.x - p0.x) * s + (p2.x - p1.x) * t, (p1.y - p0.y) * s + (p2.y - p1.y) * t};
}

void spl_eval_at(const SplineBlock *spline, int node, int half, float t, SplinePoint *position, SplinePoint *direction) {
    SplinePoint p0, p1, p2;
    spl_pick_points(spline, node, half, &p0, &p1, &p2);
    spl_eval_quadratic(p0, p1, p2, t, position, direction);
}

void spl_advance(const SplineBlock *spline, int32_t *node, int32_t *half, float *t, float distance) {
    float d = distance;
    // Bounded, so that a non-finite distance or a loop of links ends too.
    for (int i = 0; i < SPL_WALK_HALVES && d > 0.0f; i++) {
        SplinePoint dir;
        spl_eval_at(spline, *node, *half, *t, nullptr, &dir);
        float g = std::sqrt(dir.x * dir.x + dir.y * dir.y);
        // Written so that a NaN length becomes 1 too; it also keeps the division below from
        // dividing by zero.
        if (!(g >= 1.0f)) g = 1.0f;
        // The length at the present t stands for the rest of the half, so the step is approximate.
        // With t = 0.5, g = 1000 and d = 600, t would reach 1.1: 500 is used up here and 100 is
        // left for the next half.
        if (*t + d / g < 1.0f) {
            *t += d / g;
            return;
        }
        d -= (1.0f - *t) * g;
        *t = 0.0f;
        if (*half == 0) {
            *half = 1;
        } else {
            *half = 0;
            *node = spl_next_node(spline, *node);
        }
    }
}

void trk_moving_pose(MovingObject *m) {
    if (!m->spline || !m->object) return;
    SplinePoint pos, dir;
    spl_eval_at(m->spline, m->node, m->half, m->t, &pos, &dir);
    Drawable *d = m->object;
    d->x = pos.x;
    d->y = pos.y;
    int k = node_in_range(m->spline, m->node);
    float h0 = (float)m->spline->node[k].height;
    float h1 = (float)m->spline->node[spl_next_node(m->spline, k)].height;
    // The height runs straight from node to node, with each half covering half the way: heights
    // 100 and 300 at half 1, t = 0.5 give 100 + 1.5 * 200 / 2 = 250.
    d->height = h0 + ((float)m->half + m->t) * (h1 - h0) / 2.0f;
    // Heading 0 looks along -y and a quarter turn along +x. A zero direction has no angle, so the
    // old heading stays.
    if (dir.x != 0.0f || dir.y != 0.0f) d->heading = std::atan2(dir.x, -dir.y);
}

void trk_moving_load(const char *track_folder, const char *view_folder, int track) {
    MovingRun &M = g_moving;
    M.count = 0;
    if (env_get("GV_NOANIMS") || g_race_load.detail == 0) return;
    char path[700];
    std::snprintf(path, sizeof path, "%s/MAP%dANM.SPL", track_folder, track);
    M.spline_count = spl_load_blocks(path, M.spline, MOVING_SPLINES_MAX);
    std::snprintf(path, sizeof path, "%s/MAP%dDAT.DTR", track_folder, track);
    DtrRows rows;
    int row_count = dtr_read_rows(path, "ANIMATIONS", &rows);
    for (int r = 0; r < row_count && M.count < MOVING_MAX && g_pool.count < R_POOL_SIZE; r++) {
        char (*tok)[DTR_TOKEN_SIZE] = rows.token[r];
        if (tok[0][0] != 's' || tok[0][1] == 0) continue;
        // Empty tokens are refused because the numbers are read from the second character on.
        if (tok[1][0] == 0 || tok[2][0] == 0) continue;
        long spline = std::strtol(tok[2] + 1, nullptr, 10);
        if (spline < 0 || spline >= M.spline_count || M.spline[spline].count < 2) continue;
        // The model's name comes from the track's file: it names a file of the
        // view folder and nothing else.
        const char *model = tok[0] + 1;
        // The slot is taken for good when M.count rises below; a row whose model fails to load
        // leaves it to the next row.
        Mesh *mesh = &M.mesh[M.count];
        if (!path_name_is_safe(model) || !mesh_load_named(mesh, view_folder, model)) continue;
        Drawable *d = r_pool_take();
        if (!d) break;
        d->mesh = mesh;
        d->animation = -1;
        d->radius = 12000.0f;
        MovingObject &m = M.object[M.count++];
        m = MovingObject{};
        m.spline = &M.spline[spline];
        m.node = m.spline->start;
        m.speed = std::strtof(tok[1] + 1, nullptr);
        m.sound = tok[3][0] == 'd' ? (int32_t)std::strtol(tok[3] + 1, nullptr, 10) : -1;
        m.object = d;
        // Posed at once, since the tick leaves far objects untouched and they would otherwise
        // stand at an unset place.
        trk_moving_pose(&m);
    }
    std::printf("moving scenery: %d of %d rows, %d splines\n", M.count, row_count, M.spline_count);
}

void trk_moving_tick() {
    const PlayerCar &car = g_cars.car;
    bool dump = env_get("GV_PROPDUMP") != nullptr;
    float clock = g_race_loop.race_clock;
    for (int i = 0; i < g_moving.count; i++) {
        MovingObject &m = g_moving.object[i];
        if (!m.object) continue;
        // Far objects are not advanced at all (the comparison is written so
        // that a non-finite place counts as far).
        if (!(std::fabs(car.x - m.object->x) < MOVING_NEAR && std::fabs(car.y - m.object->y) < MOVING_NEAR)) continue;
        // One step is 0.02 s, so a speed of 500 moves the object 10 units.
        spl_advance(m.spline, &m.node, &m.half, &m.t, m.speed * 0.02f);
        trk_moving_pose(&m);
        if (dump && std::fmod(clock, 2.0f) < 0.02f)
            std::printf("  moving %d  %.1fs  at %.0f, %.0f, %.0f  heading %.2f\n", i, clock, m.object->x, m.object->y,
                        m.object->height, m.object->heading);
    }
}
