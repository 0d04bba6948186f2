// Puffs, sparks, obstacles and animations placed for drawing.
#include "sequel/race/effects_draw.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/env.h"
#include "platform/paths.h"
#include "render/render.h"
#include "sequel/race/host.h"
#include "sequel/runtime/guest_math.h"
#include "world/scene.h"
#include "world/file_bytes.h"

// Fills the Drawables reserved for puffs, sparks, obstacles and animated scenery once per frame
// and parks those left over. t2r_sync_effects runs the passes in turn: sparks, obstacles and
// animations are blended between the previous and current snapshots by t, while puffs come from
// the list behind g_puffs and are not blended. Obstacles and animations share the model cache
// g_t2fx, which t2r_obstacle_model fills on first use of a name. Drawables point at meshes inside
// that cache, so an entry must keep its place for the whole run.
T2EffectsDrawRun g_t2fx;

namespace {

// Never null: t2r_effects_use_puffs puts the race's own list back when it is given null.
int (*g_puffs)(T2PuffRow *out, int max) = t2r_list_puffs;

// A name of the race's tables, cut at `most` characters.
void copy_name(char *out, const char *name, int most) {
    // out needs room for most + 1 characters, as the end mark is written after the cut. A null
    // name gives an empty string.
    int n = 0;
    for (; name && n < most && name[n]; n++) out[n] = name[n];
    out[n] = 0;
}

// Only the height changes; mesh and position stay as they were until the Drawable is used again.
void park(Drawable *d) { d->height = T2_PARKED_HEIGHT; }
// The Drawables from `from` on that have no object this frame.
void park_rest(Drawable *const *list, int from, int count) {
    for (int i = from; i < count; i++)
        if (list[i]) park(list[i]);
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

Drawable *car_drawable(int car) { return car >= 0 && car < T2_HOST_CARS ? g_t2_host.car[car] : nullptr; }

int clamp_count(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

// The cached model of a name (loaded now when it is new), null when it failed.
T2ModelEntry *model_entry(const char *name) {
    // The first call loads the model or finds it failed; the search then fetches the whole entry,
    // because callers need its lift as well as its mesh. The key is cut the same way in both
    // places, or the names would not match.
    if (!t2r_obstacle_model(name)) return nullptr;
    char key[T2_MODEL_NAME + 1];
    copy_name(key, name, T2_MODEL_NAME);
    for (int i = 0; i < g_t2fx.model_count; i++)
        if (std::strcmp(g_t2fx.models[i].name, key) == 0) return &g_t2fx.models[i];
    return nullptr;
}

void log_puffs(const T2PuffRow *rows, int n) {
    int by_car[4] = {};
    const T2PuffRow *first = nullptr;
    for (int i = 0; i < n; i++) {
        // A puff of a car beyond the four columns still counts in the total n, so the columns may
        // add up to less.
        if (rows[i].car >= 0 && rows[i].car < 4) by_car[rows[i].car]++;
        if (!first && rows[i].car == 0) first = &rows[i];
    }
    std::printf("puffs on: %d (by car: %d %d %d %d)", n, by_car[0], by_car[1], by_car[2], by_car[3]);
    if (first) {
        const Drawable *car = car_drawable(0);
        std::printf("; the player's first: kind %d at %d %d height %d, part %d; the car at %.0f %.0f", first->kind,
                    first->x, first->z, first->height, first->look, car ? (double)car->x : 0.0,
                    car ? (double)car->y : 0.0);
    }
    std::printf("\n");
    for (int i = 0; i < n; i++)
        if (rows[i].cockpit)
            std::printf("   carried puff of car %d, kind %d: from the car %d %d %d, part %d\n", rows[i].car,
                        rows[i].kind, rows[i].x, rows[i].height, rows[i].z, rows[i].look);
}

void place_puffs(bool log) {
    T2HostRun &h = g_t2_host;
    const int count = clamp_count(h.smoke_count, T2_HOST_SMOKE);
    if (count == 0) return;
    T2PuffRow rows[T2_HOST_SMOKE];
    // The list's own answer is limited again, since a test may supply it and rows holds no more
    // than count entries.
    const int n = clamp_count(g_puffs(rows, count), count);
    r_set_puff_row(env_get("GV_T2PUFFQUAD") != nullptr);
    for (int i = 0; i < count; i++) {
        Drawable *d = h.smoke[i];
        if (!d) continue;
        if (i >= n) {
            park(d);
            continue;
        }
        const T2PuffRow &p = rows[i];
        d->mesh = &h.smoke_mesh[p.kind == 2 ? 1 : 0];
        d->x = (float)p.x;
        d->y = (float)p.z;
        d->height = (float)p.height;
        // A cockpit puff's row holds offsets from its car, so the car's position is added: offset
        // 10 with the car at 5000 draws at 5010. The car Drawables must already be placed for this
        // frame, or the puff lags behind its car.
        if (p.cockpit)
            if (const Drawable *car = car_drawable(p.car)) {
                d->x += car->x;
                d->y += car->y;
                d->height += car->height;
            }
        d->animation = p.look;
    }
    if (log) log_puffs(rows, n);
}

void place_sparks(float t, bool log) {
    T2HostRun &h = g_t2_host;
    const T2EffectSet &prev = g_t2_snap.effects_previous, &cur = g_t2_snap.effects_current;
    const int count = clamp_count(h.spark_count, T2_HOST_SPARKS);
    int used = 0;
    // Active slots are packed into the front Drawables: slots 2 and 7 use Drawables 0 and 1. A
    // spark may therefore change Drawable between frames, which is why every field is written
    // anew.
    for (int s = 0; s < T2_HOST_SPARKS && used < count; s++) {
        if (!cur.spark[s].active) continue;
        const T2SparkRow &b = cur.spark[s].row;
        // A spark new in this tick is drawn where it is now.
        const T2SparkRow &a = prev.spark[s].active ? prev.spark[s].row : b;
        // The Drawable is counted even when it is null, which keeps used in step with the index
        // park_rest starts from.
        Drawable *d = h.spark[used++];
        if (!d) continue;
        d->mesh = &h.spark_mesh[b.second_set ? 1 : 0];
        d->x = lerp(a.x, b.x, t);
        // The guest's ground plane is x and z with a separate height; the Drawable's y takes z.
        d->y = lerp(a.z, b.z, t);
        d->height = lerp(a.height, b.height, t);
        d->heading = lerp(a.heading, b.heading, t);
        d->pitch = lerp(a.pitch, b.pitch, t);
        d->roll = lerp(a.roll, b.roll, t);
    }
    park_rest(h.spark, used, count);
    if (log && used) std::printf("sparks flying: %d\n", used);
}

void place_obstacles(float t, bool log) {
    T2HostRun &h = g_t2_host;
    const T2EffectSet &prev = g_t2_snap.effects_previous, &cur = g_t2_snap.effects_current;
    const int count = clamp_count(h.obstacle_count, T2_HOST_OBSTACLES);
    int used = 0;
    for (int s = 0; s < T2_HOST_OBSTACLES && used < count; s++) {
        if (!cur.obstacle[s].active) continue;
        const T2ObstacleRow &b = cur.obstacle[s].row;
        T2ModelEntry *model = model_entry(b.name);
        // Skipped before a Drawable is taken, so an obstacle without a model does not use one up.
        if (!model) continue;
        const T2ObstacleRow &a = prev.obstacle[s].active ? prev.obstacle[s].row : b;
        Drawable *d = h.obstacle[used++];
        if (!d) continue;
        d->mesh = &model->mesh;
        d->x = lerp(a.x, b.x, t);
        d->y = lerp(a.z, b.z, t);
        // The lift puts the model's lowest vertex at the row's height: a model reaching 40 below
        // its origin is raised by 40.
        d->height = lerp(a.height, b.height, t) + model->lift;
        d->heading = lerp(a.heading, b.heading, t);
        // Pitch and roll in the rows are half a turn away from the Drawable's: a row value of pi
        // draws as 0.
        d->pitch = (float)(lerp(a.pitch, b.pitch, t) - T2_PI);
        d->roll = (float)(lerp(a.roll, b.roll, t) - T2_PI);
    }
    park_rest(h.obstacle, used, count);
    if (log && used) std::printf("obstacles: %d\n", used);
}

void place_animations(float t, bool log) {
    T2HostRun &h = g_t2_host;
    const T2EffectSet &prev = g_t2_snap.effects_previous, &cur = g_t2_snap.effects_current;
    const int count = clamp_count(h.animation_count, T2_HOST_ANIMATIONS);
    float turn[3] = {0, 0, 0};
    // The three numbers are added to pitch, heading and roll in that order. A partly readable
    // value may already have set the first ones, so all are cleared unless three were read.
    if (const char *s = env_get("GV_T2ANIMTURN"))
        if (std::sscanf(s, "%f,%f,%f", &turn[0], &turn[1], &turn[2]) != 3) turn[0] = turn[1] = turn[2] = 0;
    int used = 0;
    for (int s = 0; s < T2_HOST_ANIMATION_SLOTS && used < count; s++) {
        if (!cur.animation[s].active) continue;
        const T2AnimationRow &b = cur.animation[s].row;
        char name[T2_ANIMATION_NAME + 1];
        copy_name(name, b.name, T2_ANIMATION_NAME);
        // The scenery's rows name their model with a leading small s.
        T2ModelEntry *model = model_entry(name[0] == 's' ? name + 1 : name);
        if (!model) continue;
        const T2AnimationRow &a = prev.animation[s].active ? prev.animation[s].row : b;
        Drawable *d = h.animation[used++];
        if (!d) continue;
        d->mesh = &model->mesh;
        d->mode = b.flag != 0;
        d->x = lerp(a.x, b.x, t);
        d->y = lerp(a.z, b.z, t);
        // Unlike an obstacle, scenery gets no lift: the row's height is where the model's origin
        // goes.
        d->height = lerp(a.height, b.height, t);
        // Angles come from the current tick without blending, and the row's pitch is negated; only
        // the position glides between ticks.
        d->heading = b.heading + turn[1];
        d->pitch = -b.pitch + turn[0];
        d->roll = turn[2];
    }
    park_rest(h.animation, used, count);
    if (log && count > 0) {
        // This is printed even when nothing was placed; the first Drawable then shows its parked
        // height.
        const Drawable *first = h.animation[0];
        std::printf("animations seen: %d; the first at %.0f %.0f height %.0f\n", used, first ? (double)first->x : 0.0,
                    first ? (double)first->y : 0.0, first ? (double)first->height : 0.0);
    }
}

// GV_T2PUFFTEST: a puff over car 0, and with GV_T2PUFFCAR five round a car.
void puff_test() {
    T2HostRun &h = g_t2_host;
    const char *test = env_get("GV_T2PUFFTEST");
    const int count = clamp_count(h.smoke_count, T2_HOST_SMOKE);
    const Drawable *car0 = car_drawable(0);
    if (!test || count == 0 || !car0 || !h.smoke[count - 1]) return;
    Mesh *mesh = &h.smoke_mesh[env_switch_int("GV_T2PUFFTEST", 0) == 2 ? 1 : 0];
    // Test puffs take Drawables from the end of the list, because the real ones fill it from the
    // front.
    Drawable *last = h.smoke[count - 1];
    last->mesh = mesh;
    last->x = car0->x;
    last->y = car0->y;
    last->height = car0->height + 400.0f;
    last->animation = 30000;
    const char *which = env_get("GV_T2PUFFCAR");
    if (!which || count <= 4) return;
    double c = 0;
    if (!env_switch_number("GV_T2PUFFCAR", &c)) return;
    const Drawable *car = car_drawable((int)c);
    if (!car) return;
    // The five stand in a grid 300 apart: i = 0 to 2 at x -300, 0 and 300, then i = 3 and 4 at x
    // -300 and 0 one row further in y. The first reuses the last Drawable, so the puff over car 0
    // moves here.
    for (int i = 0; i < 5; i++) {
        Drawable *d = h.smoke[count - 1 - i];
        if (!d) continue;
        d->mesh = mesh;
        d->x = car->x + (float)(((i % 3) - 1) * 300);
        d->y = car->y + (float)((i / 3) * 300);
        d->height = car->height;
        d->animation = 20000;
    }
}

}  // namespace

Mesh *t2r_obstacle_model(const char *name) {
    char key[T2_MODEL_NAME + 1];
    copy_name(key, name, T2_MODEL_NAME);
    if (!key[0]) return nullptr;
    for (int i = 0; i < g_t2fx.model_count; i++) {
        T2ModelEntry &e = g_t2fx.models[i];
        if (std::strcmp(e.name, key) == 0) return e.loaded ? &e.mesh : nullptr;
    }
    // With the cache full or no material set, no entry is made, so the name is looked at again on
    // the next call.
    if (g_t2fx.model_count >= T2_MODEL_CACHE || g_t2_host.misc_material < 0) return nullptr;
    // The entry is counted before anything can fail. A refused or missing model thus stays in the
    // cache with loaded 0, and later calls return null without touching the disk.
    T2ModelEntry &e = g_t2fx.models[g_t2fx.model_count++];
    std::memcpy(e.name, key, sizeof key);
    // The name comes from the track's files: it must not lead out of the folder.
    if (!path_name_is_safe(key)) {
        std::fprintf(stderr, "tarvok 2: the model name \"%s\" is refused\n", key);
        return nullptr;
    }
    char upper[T2_MODEL_NAME + 1], path[T2_DATA_FOLDER_SIZE + 32];
    // Only the file name is put in capitals; the cache key keeps its case, so two spellings of one
    // name take two entries.
    for (int i = 0; i <= T2_MODEL_NAME; i++) upper[i] = (char)std::toupper((unsigned char)key[i]);
    std::snprintf(path, sizeof path, "%s/%s.3DX", g_t2_host.data_folder, upper);
    if (mesh_load_3dx(&e.mesh, path) != 0 || e.mesh.face_count <= 0) {
        if (world_first_saying(path)) std::fprintf(stderr, "note: no obstacle at %s\n", path);
        return nullptr;
    }
    // Moves the model's material numbers to the block of 16 belonging to the misc material: with
    // misc_material 3, face material 2 becomes 50. This must happen once per mesh, which holds
    // because an entry is loaded once.
    if (e.mesh.face_materials)
        for (int i = 0; i < e.mesh.face_count; i++) e.mesh.face_materials[i] += g_t2_host.misc_material * 16;
    // Starting from 0 means a model that lies wholly above its origin gets no lift and is not
    // pulled down.
    float lowest = 0;
    for (int i = 0; i < e.mesh.vertex_count; i++)
        if (e.mesh.vertices[3 * i + 1] < lowest) lowest = e.mesh.vertices[3 * i + 1];
    e.lift = -lowest;
    e.loaded = 1;
    return &e.mesh;
}

void t2r_effects_use_puffs(int (*puffs)(T2PuffRow *out, int max)) { g_puffs = puffs ? puffs : t2r_list_puffs; }

void t2r_sync_effects(float t) {
    const bool log = env_get("GV_T2PUFFLOG") != nullptr;
    place_puffs(log);
    place_sparks(t, log);
    place_obstacles(t, log);
    place_animations(t, log);
    // Has to stay last, since it overwrites Drawables that place_puffs has just filled or parked.
    puff_test();
}

// Names are loaded afresh after this. g_puffs is not part of the run and keeps its setting.
void t2r_effects_draw_reset_run() { g_t2fx = T2EffectsDrawRun{}; }
