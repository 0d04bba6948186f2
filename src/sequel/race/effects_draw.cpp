// Puffs, sparks, obstacles and animations placed for drawing.
#include "sequel/race/effects_draw.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/env.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "render/render.h"
#include "render/scene_render.h"
#include "sequel/race/host.h"
#include "world/mesh.h"
#include "world/scene.h"

T2EffectsDrawRun g_t2fx;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPoolFull = R_POOL_SIZE;
constexpr int kPoolForObjects = 196;  // obstacles and scenery leave room for the rest

const T2EffectSources kRaceSources = {t2r_list_puffs, t2r_list_sparks, t2r_list_obstacles, t2r_list_animations};
T2EffectSources g_sources = kRaceSources;

T2EffectSet &previous_set() { return g_t2fx.sets[g_t2fx.current ^ 1]; }
T2EffectSet &current_set() { return g_t2fx.sets[g_t2fx.current]; }

// A name of the race's tables, cut at `most` characters.
void copy_name(char *out, const char *name, int most) {
    int n = 0;
    for (; name && n < most && name[n]; n++) out[n] = name[n];
    out[n] = 0;
}

void add_material_offset(Mesh *m, int slot) {
    if (!m->face_materials) return;
    for (int i = 0; i < m->face_count; i++) m->face_materials[i] += slot * 16;
}

// "%s/%s.3DX" of the data folder with the MISC materials; null when it
// does not load.
Mesh *effect_mesh(const char *name) {
    Mesh *m = (Mesh *)mem_calloc(1, sizeof(Mesh));
    if (!m) return nullptr;
    char path[700];
    std::snprintf(path, sizeof path, "%s/%s.3DX", g_t2fx.data_folder, name);
    if (mesh_load_3dx(m, path) != 0) return nullptr;
    add_material_offset(m, g_t2fx.misc_slot);
    return m;
}

void park(Drawable *d) { d->height = T2_PARKED_HEIGHT; }

Drawable *take_parked(float radius, int animation) {
    Drawable *d = r_pool_take();
    if (!d) return nullptr;
    d->radius = radius;
    d->animation = animation;
    park(d);
    return d;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

Drawable *car_drawable(int car) { return car >= 0 && car < 4 ? g_t2_host.cars[car] : nullptr; }

void log_puffs(const T2PuffRow *rows, int n) {
    int by_car[4] = {};
    const T2PuffRow *first = nullptr;
    for (int i = 0; i < n; i++) {
        if (rows[i].car >= 0 && rows[i].car < 4) by_car[rows[i].car]++;
        if (!first && rows[i].car == 0) first = &rows[i];
    }
    std::printf("puffs on: %d (by car: %d %d %d %d)", n, by_car[0], by_car[1], by_car[2], by_car[3]);
    if (first) {
        const Drawable *car = car_drawable(0);
        std::printf("; the player's first: kind %d at %d %d height %d, part %d; the car at %.0f %.0f", first->kind,
                    first->x, first->z, first->height, first->look, car ? car->x : 0.0, car ? car->y : 0.0);
    }
    std::printf("\n");
    for (int i = 0; i < n; i++)
        if (rows[i].cockpit)
            std::printf("   carried puff of car %d, kind %d: from the car %d %d %d, part %d\n", rows[i].car,
                        rows[i].kind, rows[i].x, rows[i].height, rows[i].z, rows[i].look);
}

void place_puffs(bool log) {
    if (g_t2fx.smoke_count <= 0) return;
    T2PuffRow rows[T2_SMOKE_DRAWABLES];
    int n = g_sources.puffs(rows, g_t2fx.smoke_count);
    n = n < 0 ? 0 : n > g_t2fx.smoke_count ? g_t2fx.smoke_count : n;
    g_rset.puff_row = env_get("GV_T2PUFFQUAD") != nullptr;
    for (int i = 0; i < g_t2fx.smoke_count; i++) {
        Drawable *d = g_t2fx.smoke[i];
        if (i >= n) {
            park(d);
            continue;
        }
        const T2PuffRow &p = rows[i];
        d->mesh = g_t2fx.smoke_mesh[p.kind == 2 ? 1 : 0];
        d->x = (float)p.x;
        d->y = (float)p.z;
        d->height = (float)p.height;
        if (p.cockpit) {
            if (const Drawable *car = car_drawable(p.car)) {
                d->x += car->x;
                d->y += car->y;
                d->height += car->height;
            }
        }
        d->animation = p.look;
    }
    if (log) log_puffs(rows, n);
}

void place_sparks(float t, bool log) {
    const T2EffectSet &prev = previous_set(), &cur = current_set();
    int used = 0;
    for (int s = 0; s < T2_SPARK_SLOTS && used < g_t2fx.spark_count; s++) {
        if (!cur.spark[s].active) continue;
        const T2SparkRow &b = cur.spark[s].row;
        const T2SparkRow &a = prev.spark[s].active ? prev.spark[s].row : b;
        Drawable *d = g_t2fx.spark[used++];
        d->mesh = g_t2fx.spark_mesh[b.second_set ? 1 : 0];
        d->x = lerp(a.x, b.x, t);
        d->y = lerp(a.z, b.z, t);
        d->height = lerp(a.height, b.height, t);
        d->heading = lerp(a.heading, b.heading, t);
        d->pitch = lerp(a.pitch, b.pitch, t);
        d->roll = lerp(a.roll, b.roll, t);
    }
    for (int i = used; i < g_t2fx.spark_count; i++) park(g_t2fx.spark[i]);
    if (log && used) std::printf("sparks flying: %d\n", used);
}

const T2ModelEntry *model_entry(const char *name) {
    if (!t2r_obstacle_model(name)) return nullptr;
    for (int i = 0; i < g_t2fx.model_count; i++)
        if (std::strcmp(g_t2fx.models[i].name, name) == 0) return &g_t2fx.models[i];
    return nullptr;
}

void place_obstacles(float t, bool log) {
    const T2EffectSet &prev = previous_set(), &cur = current_set();
    int used = 0;
    for (int s = 0; s < T2_OBSTACLE_SLOTS && used < g_t2fx.obstacle_count; s++) {
        if (!cur.obstacle[s].active) continue;
        const T2ModelEntry *model = model_entry(cur.obstacle[s].name);
        if (!model) continue;
        const T2ObstacleSlot &b = cur.obstacle[s];
        const T2ObstacleSlot &a = prev.obstacle[s].active ? prev.obstacle[s] : b;
        Drawable *d = g_t2fx.obstacle[used++];
        d->mesh = model->mesh;
        d->x = lerp(a.x, b.x, t);
        d->y = lerp(a.z, b.z, t);
        d->height = lerp(a.height, b.height, t) + model->lift;
        d->heading = lerp(a.heading, b.heading, t);
        d->pitch = (float)(lerp(a.pitch, b.pitch, t) - kPi);
        d->roll = (float)(lerp(a.roll, b.roll, t) - kPi);
    }
    for (int i = used; i < g_t2fx.obstacle_count; i++) park(g_t2fx.obstacle[i]);
    if (log && used) std::printf("obstacles: %d\n", used);
}

void place_animations(float t, bool log) {
    const T2EffectSet &prev = previous_set(), &cur = current_set();
    float turn[3] = {0, 0, 0};
    if (const char *s = env_get("GV_T2ANIMTURN")) {
        if (std::sscanf(s, "%f,%f,%f", &turn[0], &turn[1], &turn[2]) != 3) turn[0] = turn[1] = turn[2] = 0;
    }
    int used = 0;
    for (int s = 0; s < T2_ANIMATION_SLOTS && used < g_t2fx.animation_count; s++) {
        if (!cur.animation[s].active) continue;
        const T2AnimationSlot &b = cur.animation[s];
        const char *name = b.name[0] == 's' ? b.name + 1 : b.name;
        const T2ModelEntry *model = model_entry(name);
        if (!model) continue;
        const T2AnimationSlot &a = prev.animation[s].active ? prev.animation[s] : b;
        Drawable *d = g_t2fx.animation[used++];
        d->mesh = model->mesh;
        d->mode = b.flag != 0;
        d->x = lerp(a.x, b.x, t);
        d->y = lerp(a.z, b.z, t);
        d->height = lerp(a.height, b.height, t);
        d->heading = b.heading + turn[1];
        d->pitch = -b.pitch + turn[0];
        d->roll = turn[2];
    }
    for (int i = used; i < g_t2fx.animation_count; i++) park(g_t2fx.animation[i]);
    if (log && g_t2fx.animation_count > 0) {
        const Drawable *first = used ? g_t2fx.animation[0] : nullptr;
        std::printf("animations seen: %d; the first at %.0f %.0f height %.0f\n", used, first ? first->x : 0.0,
                    first ? first->y : 0.0, first ? first->height : 0.0);
    }
}

// GV_T2PUFFTEST: a puff over car 0 (and with GV_T2PUFFCAR five round a car).
void puff_test() {
    const char *test = env_get("GV_T2PUFFTEST");
    const Drawable *car0 = car_drawable(0);
    if (!test || g_t2fx.smoke_count <= 0 || !car0) return;
    Mesh *mesh = g_t2fx.smoke_mesh[std::atoi(test) == 2 ? 1 : 0];
    Drawable *last = g_t2fx.smoke[g_t2fx.smoke_count - 1];
    last->mesh = mesh;
    last->x = car0->x;
    last->y = car0->y;
    last->height = car0->height + 400.0f;
    last->animation = 30000;
    const char *which = env_get("GV_T2PUFFCAR");
    if (!which || !std::isdigit((unsigned char)which[0]) || g_t2fx.smoke_count <= 4) return;
    const Drawable *car = car_drawable(std::atoi(which));
    if (!car) return;
    for (int i = 0; i < 5; i++) {
        Drawable *d = g_t2fx.smoke[g_t2fx.smoke_count - 1 - i];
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
    for (int i = 0; i < g_t2fx.model_count; i++)
        if (std::strcmp(g_t2fx.models[i].name, key) == 0) return g_t2fx.models[i].mesh;
    if (g_t2fx.model_count >= T2_MODEL_CACHE || g_t2fx.misc_slot < 0) return nullptr;
    T2ModelEntry &e = g_t2fx.models[g_t2fx.model_count++];
    std::memcpy(e.name, key, sizeof key);
    e.mesh = nullptr;
    e.lift = 0;
    // The name comes from the track's files: it must not lead out of the folder.
    if (!path_name_is_safe(key)) {
        std::fprintf(stderr, "tarvok 2: the model name \"%s\" is refused\n", key);
        return nullptr;
    }
    char upper[T2_MODEL_NAME + 1];
    for (int i = 0; i <= T2_MODEL_NAME; i++) upper[i] = (char)std::toupper((unsigned char)key[i]);
    char path[700];
    std::snprintf(path, sizeof path, "%s/%s.3DX", g_t2fx.data_folder, upper);
    Mesh *m = (Mesh *)mem_calloc(1, sizeof(Mesh));
    if (!m || mesh_load_3dx(m, path) != 0 || m->face_count <= 0) {
        std::fprintf(stderr, "note: no obstacle at %s\n", path);
        return nullptr;
    }
    add_material_offset(m, g_t2fx.misc_slot);
    float lowest = 0;
    for (int i = 0; i < m->vertex_count; i++)
        if (m->vertices[3 * i + 1] < lowest) lowest = m->vertices[3 * i + 1];
    e.lift = -lowest;
    e.mesh = m;
    return m;
}

void t2r_effects_use_sources(const T2EffectSources *sources) { g_sources = sources ? *sources : kRaceSources; }

void t2r_effects_setup(const char *data_folder, int misc_slot) {
    if (env_get("GV_NOSMOKE") || misc_slot < 0) return;
    g_t2fx.misc_slot = misc_slot;
    std::snprintf(g_t2fx.data_folder, sizeof g_t2fx.data_folder, "%s", data_folder ? data_folder : "");
    // The smoke, with both of its models.
    Mesh *smoke = effect_mesh("ASMOKE"), *smoke2 = smoke ? effect_mesh("A2SMOKE") : nullptr;
    if (smoke && smoke2) {
        g_t2fx.smoke_mesh[0] = smoke;
        g_t2fx.smoke_mesh[1] = smoke2;
        while (g_t2fx.smoke_count < T2_SMOKE_DRAWABLES && g_pool.count < kPoolFull) {
            Drawable *d = take_parked(500.0f, 0);
            if (!d) break;
            d->mesh = smoke;
            d->grounded = 1;
            d->mode = 1;
            g_t2fx.smoke[g_t2fx.smoke_count++] = d;
        }
    }
    // Obstacles and scenery: their models come with their names.
    for (T2EffectSet &s : g_t2fx.sets) s = T2EffectSet{};
    g_t2fx.model_count = 0;
    while (g_t2fx.obstacle_count < T2_OBSTACLE_DRAWABLES && g_pool.count < kPoolForObjects) {
        Drawable *d = take_parked(300.0f, -1);
        if (!d) break;
        g_t2fx.obstacle[g_t2fx.obstacle_count++] = d;
    }
    while (g_t2fx.animation_count < T2_ANIMATION_DRAWABLES && g_pool.count < kPoolForObjects) {
        Drawable *d = take_parked(3000.0f, -1);
        if (!d) break;
        g_t2fx.animation[g_t2fx.animation_count++] = d;
    }
    if (g_t2fx.smoke_count == 0) return;
    Mesh *spark = effect_mesh("AZTRI"), *spark2 = spark ? effect_mesh("AZ1TRI") : nullptr;
    if (!spark || !spark2) return;
    g_t2fx.spark_mesh[0] = spark;
    g_t2fx.spark_mesh[1] = spark2;
    while (g_t2fx.spark_count < T2_SPARK_DRAWABLES && g_pool.count < kPoolFull) {
        Drawable *d = take_parked(40.0f, -1);
        if (!d) break;
        g_t2fx.spark[g_t2fx.spark_count++] = d;
    }
}

void t2r_effects_snapshot() {
    g_t2fx.current ^= 1;
    T2EffectSet &cur = current_set();
    cur = T2EffectSet{};
    {
        T2SparkRow rows[T2_SPARK_SLOTS];
        int n = g_sources.sparks(rows, T2_SPARK_SLOTS);
        n = n < 0 ? 0 : n > T2_SPARK_SLOTS ? T2_SPARK_SLOTS : n;
        for (int i = 0; i < n; i++)
            if (rows[i].index < (uint32_t)T2_SPARK_SLOTS) cur.spark[rows[i].index] = T2SparkSlot{1, rows[i]};
    }
    {
        T2ObstacleRow rows[T2_OBSTACLE_SLOTS];
        int n = g_sources.obstacles(rows, T2_OBSTACLE_SLOTS);
        n = n < 0 ? 0 : n > T2_OBSTACLE_SLOTS ? T2_OBSTACLE_SLOTS : n;
        for (int i = 0; i < n; i++) {
            const T2ObstacleRow &r = rows[i];
            if (r.index >= (uint32_t)T2_OBSTACLE_SLOTS) continue;
            T2ObstacleSlot &s = cur.obstacle[r.index];
            s.active = 1;
            copy_name(s.name, r.name, T2_MODEL_NAME);
            s.x = r.x, s.height = r.height, s.z = r.z;
            s.pitch = r.pitch, s.heading = r.heading, s.roll = r.roll;
            s.flying = r.flying;
        }
    }
    {
        T2AnimationRow rows[T2_ANIMATION_SLOTS];
        int n = g_sources.animations(rows, T2_ANIMATION_SLOTS);
        n = n < 0 ? 0 : n > T2_ANIMATION_SLOTS ? T2_ANIMATION_SLOTS : n;
        for (int i = 0; i < n; i++) {
            const T2AnimationRow &r = rows[i];
            if (r.row < 0 || r.row >= T2_ANIMATION_SLOTS) continue;
            T2AnimationSlot &s = cur.animation[r.row];
            s.active = 1;
            copy_name(s.name, r.name, 12);
            s.x = r.x, s.height = r.height, s.z = r.z;
            s.heading = r.heading, s.pitch = r.pitch;
            s.flag = r.flag;
        }
    }
}

void t2r_sync_effects(float t) {
    const bool log = env_get("GV_T2PUFFLOG") != nullptr;
    place_puffs(log);
    place_sparks(t, log);
    place_obstacles(t, log);
    place_animations(t, log);
    puff_test();
}

void t2r_effects_draw_reset_run() { g_t2fx = T2EffectsDrawRun{}; }
