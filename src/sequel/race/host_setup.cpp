// The sequel race's host set-up: the entries from the switches, everything
// the program draws for the race (car models and their materials, shadows,
// smoke, sparks, obstacle and animation slots, the HUD's fonts and texts),
// the race sounds, the sequel's own set-up in the memory image and the
// first snapshots.
#include "sequel/race/host_setup.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/device.h"
#include "audio/mixer.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "race/effects.h"
#include "race/run_state.h"
#include "render/render.h"
#include "render/scene_render.h"
#include "sequel/race/setup.h"
#include "sequel/race/ticks.h"
#include "sequel/runtime/sound.h"
#include "world/font.h"
#include "world/material.h"
#include "world/scene.h"
#include "world/file_bytes.h"

T2HostRun g_t2_host;
T2Presentation g_t2_show;

namespace {

constexpr int kNameSize = 700;
constexpr int kStringLines = 260;
constexpr float kFullVolume = 24576.0f;

// A switch read as a number the way the C library reads it; `fallback` when unset.
// A value that is no number counts as unset (its note is the start-up's).
int switch_number(const char *text, int fallback) {
    int v = 0;
    return env_parse_int(text, &v) ? v : fallback;
}

// Adds a library's first material slot to every material word of a mesh.
void offset_materials(Mesh *m, int first_slot) {
    if (first_slot <= 0 || !m->face_materials) return;
    for (int i = 0; i < m->face_count; i++) m->face_materials[i] += first_slot * 16;
}

// The next free material slots take a library: its first slot, or -1.
int load_library(const char *name) {
    const int first = mat_count;
    if (first >= MAT_SLOTS || !mat_load_library(name, first) || mat_count <= first) return -1;
    return first;
}

// A Drawable from the pool, parked out of sight; null when the pool holds `below` or more.
Drawable *take_parked(int below, float radius) {
    if (g_pool.count >= below) return nullptr;
    Drawable *d = r_pool_take();
    if (!d) return nullptr;
    d->radius = radius;
    d->height = T2_PARKED_HEIGHT;
    d->animation = -1;
    return d;
}

// A model of the data folder with the MISC materials; 1 when it loaded.
int load_misc_model(Mesh *m, const char *name) {
    if (!mesh_load_named(m, g_t2_host.data_folder, name)) return 0;
    offset_materials(m, g_t2_host.misc_material);
    return 1;
}

// Step 8: the cars' libraries, models and drawables; 0 when one cannot be loaded.
int load_cars(int condition) {
    T2HostRun &h = g_t2_host;
    for (int i = 0; i < h.entries && g_pool.count < R_POOL_SIZE; i++) {
        char library[kNameSize], model[kNameSize];
        const int team = h.teams[i] + 1, low = condition & 1, car = h.cars[i] + 1;
        std::snprintf(library, sizeof library, "build/dec/CARS%d%d1/AUTO%d.MLB", team, low, car);
        std::snprintf(model, sizeof model, "build/dec/CARS%d%d1/AUTO%d.3DX", team, low, car);
        const int first = load_library(library);
        Mesh &m = h.car_mesh[i];
        if (first < 0 || mesh_load_3dx(&m, model) != 0) {
            if (world_first_saying(model)) std::fprintf(stderr, "note: no car at %s\n", model);
            return 0;
        }
        offset_materials(&m, first);
        if (env_get("GV_T2WHEELS"))
            std::printf("t2 model %d: wheelbase %.0f (front %.0f, rear %.0f), half track %.0f\n", i, (double)m.wheelbase,
                        (double)m.front_axle, (double)m.rear_axle, (double)m.half_track);
        Drawable *d = r_pool_take();
        if (!d) break;
        d->mesh = &m;
        d->motion = &h.car_draw[i];
        d->radius = 1200.0f;
        d->animation = -1;
        h.car[i] = d;
    }
    return 1;
}

// Steps 10 and 11: the shadow, then smoke, obstacle, animation and spark slots.
void load_effects() {
    T2HostRun &h = g_t2_host;
    char name[kNameSize];
    std::snprintf(name, sizeof name, "%s/MISC.MLB", h.data_folder);
    h.misc_material = load_library(name);
    if (h.misc_material < 0) return;
    h.shadow_loaded = load_misc_model(&h.shadow_mesh, "ASHADOW");
    for (int i = 0; i < h.entries; i++) h.shadow[i] = car_new_shadow_of(h.shadow_loaded ? &h.shadow_mesh : nullptr);
    if (env_get("GV_NOSMOKE")) return;

    h.smoke_loaded = load_misc_model(&h.smoke_mesh[0], "ASMOKE") && load_misc_model(&h.smoke_mesh[1], "A2SMOKE");
    if (h.smoke_loaded) {
        while (h.smoke_count < T2_HOST_SMOKE) {
            Drawable *d = take_parked(R_POOL_SIZE, 500.0f);
            if (!d) break;
            d->mesh = &h.smoke_mesh[0];
            d->animation = 0;
            d->grounded = 1;
            d->mode = 1;
            h.smoke[h.smoke_count++] = d;
        }
    }
    // The obstacle and animation slots leave room for the sparks.
    constexpr int kSlotsBelow = 196;
    while (h.obstacle_count < T2_HOST_OBSTACLES) {
        Drawable *d = take_parked(kSlotsBelow, 300.0f);
        if (!d) break;
        h.obstacle[h.obstacle_count++] = d;
    }
    while (h.animation_count < T2_HOST_ANIMATIONS) {
        Drawable *d = take_parked(kSlotsBelow, 3000.0f);
        if (!d) break;
        h.animation[h.animation_count++] = d;
    }
    if (!h.smoke_loaded) return;
    h.spark_loaded = load_misc_model(&h.spark_mesh[0], "AZTRI") && load_misc_model(&h.spark_mesh[1], "AZ1TRI");
    if (!h.spark_loaded) return;
    while (h.spark_count < T2_HOST_SPARKS) {
        Drawable *d = take_parked(R_POOL_SIZE, 40.0f);
        if (!d) break;
        h.spark[h.spark_count++] = d;
    }
}

// Step 13: the race's sounds and the master levels.
void set_up_sound(int track) {
    t2_snd_race_setup(track);
    float effects = 0, music = 0;
    t2r_master_levels(g_settings.volume_fx, g_settings.volume_cd, g_settings.volume_mu, &effects, &music);
    snd_set_volumes(effects, music);
    if (app_once(ONCE_SND_ATEXIT)) std::atexit(snd_shutdown);
}

// Step 14's host values that the sequel's set-up reads.
void hand_over_inputs() {
    const T2HostRun &h = g_t2_host;
    T2SetupInputs &in = t2r_setup_inputs();
    in.laps = h.laps;
    in.difficulty = h.difficulty;
    if (h.game_kind != 0) in.mode = (uint32_t)h.game_kind;
    in.ghost_wanted = h.ghost_wanted;
}

void read_team_names() {
    static char lines[kStringLines][TXT_SLOT_SIZE];
    std::memset(lines, 0, sizeof lines);
    int n = txt_load_lines("build/dec/LOCAL/STRINGS.TXT", lines, kStringLines);
    t2r_team_names(lines, n, g_t2_host.team_names);
}

}  // namespace

T2EntrySwitches t2r_entry_switches() {
    T2EntrySwitches sw;
    sw.car = env_get("GV_CAR");
    sw.cars = env_get("GV_T2CARS");
    sw.team = env_get("GV_TEAM");
    sw.league = env_get("GV_T2LEAGUE");
    sw.entries = env_get("GV_T2ENTRIES");
    sw.game_kind = switch_number(env_get("GV_T2GAME"), 0);
    sw.from_menu = env_get("GV_FROM_MENU") != nullptr;
    return sw;
}

int t2r_choose_entries(const T2EntrySwitches &sw, int teams[T2_HOST_CARS], int cars[T2_HOST_CARS]) {
    static constexpr int kTeams[T2_HOST_CARS] = {0, 1, 2, 3}, kCars[T2_HOST_CARS] = {1, 2, 3, 0};
    for (int i = 0; i < T2_HOST_CARS; i++) {
        teams[i] = kTeams[i];
        cars[i] = kCars[i];
    }
    if (sw.car) {
        // Modulo 5 made non-negative: a negative number still names a car.
        int h = ((switch_number(sw.car, 0) % 5) + 5) % 5;
        for (int i = 0; i < T2_HOST_CARS; i++) cars[i] = i == 0 ? h : (h + i) & 3;
    }
    int n = switch_number(sw.cars, 0);
    if (n < 1 || n > T2_HOST_CARS) n = T2_HOST_CARS;
    if (sw.team) {
        const int base = switch_number(sw.team, 0);
        for (int i = 0; i < T2_HOST_CARS; i++) teams[i] = (int)(((unsigned)base + (unsigned)i) & 3u);
    }
    switch (sw.game_kind & ~T2_GAME_ATTRACT) {
    case T2_GAME_LEAGUE:
        n = 4;
        if (switch_number(sw.league, 0) == 3)
            for (int i = 1; i < T2_HOST_CARS; i++) cars[i] = 4;
        break;
    case T2_GAME_ATTACK: n = 2; break;
    case T2_GAME_FREE_RUN: n = 1; break;
    default: break;
    }
    if (sw.entries && sw.from_menu) {
        // All the pairs or none of them.
        const char *p = sw.entries;
        int count = 0, used = 0, got[T2_HOST_CARS][2];
        if (std::sscanf(p, "%d%n", &count, &used) == 1 && count >= 1 && count <= T2_HOST_CARS) {
            p += used;
            int k = 0;
            for (; k < count; k++) {
                if (std::sscanf(p, "%d %d%n", &got[k][0], &got[k][1], &used) != 2) break;
                if (got[k][0] < 0 || got[k][0] > 3 || got[k][1] < 0 || got[k][1] > 4) break;
                p += used;
            }
            if (k == count) {
                n = count;
                for (int i = 0; i < count; i++) {
                    teams[i] = got[i][0];
                    cars[i] = got[i][1];
                }
            }
        }
    }
    return n;
}

int t2r_team_names(const char (*lines)[TXT_SLOT_SIZE], int count, char (*names)[T2_TEAM_NAME_SIZE]) {
    if (count <= 3) return 0;
    for (int i = 0; i < count - 3; i++) {
        if (std::strcmp(lines[i], "CONDOR") != 0) continue;
        for (int k = 0; k < T2_HOST_CARS; k++) std::snprintf(names[k], T2_TEAM_NAME_SIZE, "%.15s", lines[i + k]);
        return 1;
    }
    return 0;
}

void t2r_hud_font_load() {
    font_set_file_names("build/dec/GAME1/GAMEL.FNT", "build/dec/GAME1/GAMEL.SPR");
    font_load_assets();
}

int t2r_read_hud_texts(const char *name, char (*slots)[TXT_SLOT_SIZE], int most) {
    FILE *f = path_fopen(name, "r");
    if (!f) return 0;
    char line[128];
    int n = 0;
    while (n < most && std::fgets(line, sizeof line, f)) {
        const size_t len = std::strlen(line);
        // A longer line is cut: the rest of it is not another text.
        if (len == sizeof line - 1 && line[len - 1] != '\n') {
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
        line[std::strcspn(line, "\r\n")] = 0;
        if (line[0] == '*') continue;
        std::snprintf(slots[n++], TXT_SLOT_SIZE, "%s", line);
    }
    std::fclose(f);
    return n;
}

void t2r_master_levels(int32_t fx, int32_t cd, int32_t music, float *effects, float *music_level) {
    // The settings allow up to 32767, a third above full: the mixer takes 0..1.
    auto unit = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };
    *effects = unit((float)fx / kFullVolume);
    *music_level = unit((float)cd / kFullVolume * ((float)music / kFullVolume));
}

void t2r_host_setup(int track, const char *data_folder) {
    T2HostRun &h = g_t2_host;
    // A value that is no number counts as unset (its note is the start-up's).
    if (int n = 0; env_parse_int(env_get("GV_LAPS"), &n)) h.laps = n > 0 ? n : 3;  // 1
    h.track = track;  // 2
    g_t2_show.end_clock = 0;
    g_t2_show.end_row = 0;
    g_t2_show.attract_leave = 0;
    h.attract_count = txt_load_lines("build/dec/LOCAL/ATTRACT.TXT", h.attract, T2_ATTRACT_LINES);

    const T2EntrySwitches sw = t2r_entry_switches();  // 3..6
    h.game_kind = sw.game_kind;
    if (env_get("GV_T2GHOST")) h.ghost_wanted = env_int("GV_T2GHOST", 0) != 0;
    h.entries = t2r_choose_entries(sw, h.teams, h.cars);
    t2r_setup_inputs().mode = h.game_kind != 0 ? (uint32_t)h.game_kind : T2MODE_SINGLE;
    t2r_ghost_load(track, h.teams, h.cars);  // 7

    const int condition = g_race_load.condition;
    if (!load_cars(condition)) return;  // 8

    char name[kNameSize];
    std::snprintf(name, sizeof name, "build/dec/ENVP%d%d1/ENV.MLB", track, condition & 1);  // 9
    h.env_material = load_library(name);
    r_set_env_material(h.env_material);

    std::snprintf(h.data_folder, sizeof h.data_folder, "%s", data_folder ? data_folder : "");  // 10, 11
    load_effects();

    if (int v = 0; env_parse_int(env_get("GV_DIFF"), &v)) h.difficulty = v < 0 ? 0 : v > 2 ? 2 : v;  // 12
    set_up_sound(track);  // 13

    hand_over_inputs();  // 14
    if (!t2r_guest_setup(track, condition, h.entries, h.teams, h.cars)) {
        std::fprintf(stderr, "tarvok 2: the race did not start\n");
        return;
    }

    h.car_count = h.entries;  // 15
    if (env_get("GV_T2MIRROR")) h.mirror = env_int("GV_T2MIRROR", 0) != 0;
    t2r_set_second_view(h.mirror);
    r_mirror_picture_forget();
    g_t2_snap.rear_previous_captured = g_t2_snap.rear_current_captured = 0;

    read_team_names();  // 16
    t2r_hud_font_load();  // 17
    h.hud_text_count = t2r_read_hud_texts("build/dec/LOCAL/GAME.TXT", h.hud_text, T2_HUD_TEXTS);  // 18

    t2r_snapshot_tick();  // 19: the previous and the current both the grid
    t2r_snapshot_tick();
}

int t2r_race_set_up() { return g_t2_host.car_count != 0; }

int t2r_set_up_cars() { return g_t2_host.car_count; }

int t2r_game_kind() { return g_t2_host.game_kind; }

void t2r_toggle_mirror() {
    g_t2_host.mirror = !g_t2_host.mirror;
    t2r_set_second_view(g_t2_host.mirror);
}

void t2r_restart_track() {
    char folder[32], number[16];
    std::snprintf(folder, sizeof folder, "build/dec/MAP%d", g_t2_host.track);
    std::snprintf(number, sizeof number, "%d", g_t2_host.track);
    app_restart(3, folder, number);
}

void t2r_host_reset_run() {
    g_t2_host = T2HostRun{};
    g_t2_show = T2Presentation{};
}
