// Props: loading the kinds and placing them along the prop spline, the
// player's car knocking them flying, and their flight.
#include "race/props.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/mixer.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/effects.h"
#include "race/run_state.h"
#include "render/scene_render.h"
#include "world/ground.h"
#include "world/material.h"
#include "world/scene.h"
#include "world/spline.h"
#include "world/text.h"
#include "world/walls.h"

// Props are loaded once per track, then moved by a fixed 0.02 s step. Loading turns each usable
// spline node into a prop with a start pose and an object from the render pool, and a reset copies
// the start poses into the live ones. Each step tests resting props against the car, launches
// those it touches and moves those in flight. The simulation writes only to g_props; the drawn
// objects change when prop_sync copies the poses over, so it must follow any change of pose.
PropRun g_props;

namespace {

constexpr float kStep = 0.02f;
// Applied to vspeed once per step, so the vertical speed is on another scale than the horizontal
// one: a vspeed of 100 lifts a prop about 60 units in a step, a horizontal speed of 100 moves it
// 2.
constexpr float kHeightStep = 0.59999996f;  // the float just below 0.6
constexpr float kHalfPi = 1.57079632679f;
constexpr float kNear = 1500.0f;
constexpr float kPropRadius = 200.0f;
constexpr int kEffectHit = 5;

// Fallback height for a prop with no ground below it and no earlier prop to borrow from. A missing
// or empty path gives 0, and an index outside the path falls back to its first point.
float lap_path_height(const LapPath *path, float x, float y) {
    if (!path || path->count <= 0) return 0.0f;
    int i = cam_path_nearest(path, x, y);
    if (i < 0 || i >= path->count) i = 0;
    return path->point[i][2];
}

// Linear search over the road points, capped at the array's size whatever road_count says. On
// equal distances the first point wins; without a road the direction is 0.
float nearest_road_direction(float x, float y) {
    const Scene *sc = scene_current;
    if (!sc || sc->road_count <= 0) return 0.0f;
    int best = 0;
    float best_d = INFINITY;
    int n = sc->road_count < SCENE_MAX_ROAD_POINTS ? sc->road_count : SCENE_MAX_ROAD_POINTS;
    for (int i = 0; i < n; i++) {
        float dx = sc->road[i].x - x, dy = sc->road[i].y - y;
        float d = dx * dx + dy * dy;
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return sc->road[best].direction;
}

// A car speed of 10000 gives 14000 along the ground and 200 upward. The knocked count is left to
// the caller, so a GV_PROPKICK launch doesn't count as a hit by the car.
void launch(Prop &p, float dir_x, float dir_y, float speed) {
    p.flying = 1;
    p.dir_x = dir_x;
    p.dir_y = dir_y;
    p.speed = 1.4f * speed;
    p.vspeed = 0.02f * speed;
}

void dump_props() {
    for (int i = 0; i < g_props.count; i++) {
        const Prop &p = g_props.prop[i];
        float h = 0.0f;
        int piece = -1, layer = -1, material = -1, w = 0, hgt = 0;
        // The probe starts 600 above the stored height. The piece and material are then read from
        // g_ground, which holds the result of this query, so no other ground query may come in
        // between.
        if (trk_ground_height(p.start_x, p.start_y, p.start_height + 600.0f, 1, &h) && scene_current) {
            int k = g_ground.height_piece;
            if (k >= 0 && k < scene_current->piece_count) {
                piece = scene_current->pieces[k].mesh_number;
                layer = scene_current->pieces[k].layer;
            }
            material = g_ground.height_material;
            if (material >= 0 && material < MAT_SLOTS) {
                w = mat_table[material].width;
                hgt = mat_table[material].height;
            } else {
                material = -1;
            }
        }
        int kind = -1;
        for (int m = 0; m < PROP_KINDS_MAX; m++)
            if (p.object && p.object->mesh == &g_props.mesh[m]) kind = m;
        std::printf("  prop %2d  kind %d  at %.0f, %.0f, %.0f  stands on piece V%d (run %d), material %d %dx%d\n", i, kind,
                    (double)p.start_x, (double)p.start_y, (double)p.start_height, piece, layer, material, w, hgt);
    }
}

}  // namespace

int prop_column(int cheat_bits) {
    int v = env_get("GV_PROPS") ? env_int("GV_PROPS", 0) : (cheat_bits & 3);
    // The double remainder keeps negative values in range: -1 gives 2, and cheat bits of 3 wrap to
    // column 0.
    return ((v % 3) + 3) % 3;
}

const char *prop_spline_name(int race_mode) {
    const char *name = env_get("GV_PROPFILE");
    if (name) return name;
    return race_mode == RACE_MODE_CONES ? "CNG" : race_mode == RACE_MODE_SLALOM ? "SLA" : "OST";
}

void prop_load(const LapPath *path, const char *track_folder, const char *view_folder, int track) {
    PropRun &P = g_props;
    // Cleared before the GV_NOPROPS test, so props of an earlier track don't stay in the list when
    // props are switched off.
    P.count = 0;
    if (env_get("GV_NOPROPS")) return;
    char name[700];
    std::snprintf(name, sizeof name, "%s/MAP%dDAT.DTR", track_folder, track);
    DtrRows rows;
    P.kinds = dtr_read_rows(name, "OSTACLES", &rows);
    int column = prop_column(g_drv.cheat_bits);
    for (int k = 0; k < P.kinds && k < PROP_KINDS_MAX; k++) {
        const char *tok = rows.token[k][column];
        P.kind_loaded[k] = 0;
        // A kind is loaded only when its token is an 's' followed by a model name. Other kinds
        // keep kind_loaded at 0, and the nodes that ask for them are skipped below.
        if (tok[0] != 's' || !tok[1]) continue;
        if (!path_name_is_safe(tok + 1)) {
            std::fprintf(stderr, "note: prop model %s refused\n", tok + 1);
            continue;
        }
        P.kind_loaded[k] = mesh_load_named(&P.mesh[k], view_folder, tok + 1);
    }

    const char *spline = prop_spline_name(g_drv.race_mode);
    if (!path_name_is_safe(spline)) {
        std::fprintf(stderr, "note: prop spline %s refused\n", spline);
        return;
    }
    std::snprintf(name, sizeof name, "%s/MAP%d%s.SPL", track_folder, track, spline);
    SplineBlock block;
    if (spl_load_blocks(name, &block, 1) < 1) return;

    bool have_last = false;
    float last_ground = 0.0f;
    // A start node outside the block falls back to node 0. The loop counts its visits, so it ends
    // after block.count steps even when the spline closes into a ring.
    int node = block.start >= 0 && block.start < block.count ? block.start : 0;
    for (int visited = 0; visited < block.count && P.count < PROP_MAX && g_pool.count < R_POOL_SIZE; visited++) {
        const SplineNode &n = block.node[node];
        // Advance before the checks below: their continue would otherwise visit the same node
        // again.
        node = spl_next_node(&block, node);
        // The node's height field carries the kind number here, not a height; the real height
        // comes from the ground query.
        int kind = n.height;
        if (kind < 0 || kind >= P.kinds || kind >= PROP_KINDS_MAX || !P.kind_loaded[kind]) continue;
        Prop &p = P.prop[P.count];
        p = Prop{};
        p.start_x = (float)n.x;
        p.start_y = (float)n.y;
        p.start_heading = nearest_road_direction(p.start_x, p.start_y);
        float h = 0.0f;
        if (scene_current && trk_ground_at(p.start_x, p.start_y, 1, &h)) {
            p.start_height = h;
            last_ground = h;
            have_last = true;
            // The slope call gets a heading but no place, so keep it directly after the ground
            // query for this prop. Props without ground keep the zero pitch and roll from Prop{}.
            trk_slope_push(p.start_heading, &p.start_pitch, &p.start_roll);
        } else if (scene_current && have_last) {
            p.start_height = last_ground;
        } else {
            p.start_height = lap_path_height(path, p.start_x, p.start_y);
        }
        Drawable *d = r_pool_take();
        if (!d) break;
        d->mesh = &P.mesh[kind];
        d->animation = -1;
        d->radius = 3000.0f;
        p.object = d;
        // Counted only once it has its render object, so a failed r_pool_take leaves the
        // half-filled slot outside the list.
        P.count++;
    }
    prop_reset();
    prop_sync();
    std::printf("props: %d of %d kinds\n", P.count, P.kinds);
    if (env_get("GV_PROPDUMP")) dump_props();
}

// Also brings back props hidden at PROP_HIDDEN_HEIGHT and clears their knocked marks, so they can
// count again. The drawn objects stay as they were until prop_sync runs.
void prop_reset() {
    for (int i = 0; i < g_props.count; i++) {
        Prop &p = g_props.prop[i];
        p.x = p.start_x;
        p.y = p.start_y;
        p.height = p.start_height;
        p.heading = p.start_heading;
        p.pitch = p.start_pitch;
        p.roll = p.start_roll;
        p.ground = p.start_height;
        p.speed = p.vspeed = 0.0f;
        p.flying = p.knocked = 0;
    }
    g_props.knocked = 0;
}

void prop_sync() {
    for (int i = 0; i < g_props.count; i++) {
        const Prop &p = g_props.prop[i];
        Drawable *d = p.object;
        if (!d) continue;
        d->x = p.x;
        d->y = p.y;
        d->height = p.height;
        d->heading = p.heading;
        d->pitch = p.pitch;
        d->roll = p.roll;
    }
}

void prop_fly(Prop *pp) {
    Prop &p = *pp;
    float mx = p.dir_x * p.speed * kStep, my = p.dir_y * p.speed * kStep;
    p.x += mx;
    p.y += my;
    p.pitch -= 0.008f * mx;
    p.roll -= 0.0015f * my;
    // Loses 40 per step and stops at exactly 0, which the rest test below compares against. From
    // 14000 that takes 350 steps, or 7 seconds, without an edge hit.
    p.speed = p.speed - 40.0f > 0.0f ? p.speed - 40.0f : 0.0f;
    float ground = 0.0f;
    bool found = scene_current && trk_ground_at(p.x, p.y, 1, &ground);
    if (!found) {
        // Off the track's surface: back from the edge, slowed.
        p.x -= mx;
        p.y -= my;
        p.dir_x = -p.dir_x;
        p.dir_y = -p.dir_y;
        p.speed *= 0.3f;
        // With no surface found, the prop's own height serves as the floor, so a falling prop
        // bounces where it is instead of dropping out of the world.
        ground = p.height;
    }
    p.vspeed -= 10.0f;
    float next = p.height + kHeightStep * p.vspeed;
    if (ground >= next) {
        p.height = ground;
        // Keeps 80% of the speed at each bounce: landing at -100 rebounds at 80, while -60 gives
        // 48, which is under the limit of 50 and becomes 0.
        p.vspeed *= -0.8f;
        if (std::fabs(p.vspeed) < 50.0f) {
            p.vspeed = 0.0f;
            // A prop that no longer bounces but still has horizontal speed stays in flight and
            // slides, following the ground, until the loss per step brings it to rest.
            if (p.speed == 0.0f) {
                p.flying = 0;
                if (found) {
                    float along = 0.0f, across = 0.0f;
                    trk_slope_push(p.heading, &along, &across);
                    p.pitch = kHalfPi + along;  // on its side
                } else {
                    p.height = PROP_HIDDEN_HEIGHT;  // it has left the track
                }
            }
        }
    } else {
        p.height = next;
    }
    p.ground = ground;
}

// Hits come before flight, so a prop launched in this step also makes its first move in it. One
// prop_sync at the end publishes all the poses.
void prop_tick() {
    PropRun &P = g_props;
    const PlayerCar &car = g_cars.car;
    const Drawable *body = g_car_place.body;
    float front = body && body->mesh ? body->mesh->front_axle : 468.0f;
    float rear = body && body->mesh ? body->mesh->rear_axle : 468.0f;
    float cx[2] = {0, 0}, cy[2] = {0, 0}, r = 0.0f;
    car_collision_circles(front, rear, car.x, car.y, car.heading, cx, cy, &r);

    int kick = -1;
    float kick_speed = 0.0f;
    const char *kick_switch = env_get("GV_PROPKICK");
    if (kick_switch && std::sscanf(kick_switch, "%d,%f", &kick, &kick_speed) < 2) kick = -1;

    for (int i = 0; i < P.count; i++) {
        Prop &p = P.prop[i];
        // A cheap box test before the circle distances. Props in flight are skipped, but one that
        // has come to rest can be hit again.
        if (!p.flying && body && std::fabs(car.x - p.x) < kNear && std::fabs(car.y - p.y) < kNear &&
            std::fabs(car.height - p.height) < kNear) {
            for (int c = 0; c < 2; c++) {
                float dx = p.x - cx[c], dy = p.y - cy[c];
                if (!(std::sqrt(dx * dx + dy * dy) < kPropRadius + r)) continue;
                launch(p, std::sin(car.heading), -std::cos(car.heading), car.speed);
                // The count rises once per prop however often it is hit, which lets the announcer
                // compare it with the number of props.
                if (!p.knocked) {
                    p.knocked = 1;
                    P.knocked++;
                }
                snd_play(kEffectHit);
                race_rumble_raise(0.25f, 0.5f, 0.06f);
                // One circle is enough: without the break, a prop touching both would be launched
                // and sound twice in one step.
                break;
            }
        }
        // The switch needs both numbers, as in "3,8000", and waits until the race clock has passed
        // 0.2 s. kick_done limits it to one launch, along the prop's own heading.
        if (i == kick && g_race_loop.race_clock > 0.2f) {
            if (!P.kick_done) {
                P.kick_done = 1;
                P.kick_prop = i;
                launch(p, std::sin(p.heading), -std::cos(p.heading), kick_speed);
            }
            if (P.kick_prop == i && p.flying)
                std::printf("  prop %d  %.2fs  at %.0f, %.0f  height %.0f  speed %.0f\n", i,
                            (double)g_race_loop.race_clock, (double)p.x, (double)p.y, (double)p.height,
                            (double)p.speed);
        }
        if (p.flying) prop_fly(&p);
    }
    prop_sync();
}

void props_reset_run() { g_props = PropRun{}; }
