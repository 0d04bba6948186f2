// The sequel's picture tests (GV_T2RUN with "--shot"): an ordinary sequel
// race set-up runs a number of ticks, by a key plan, plain keys or a script,
// and then one picture is drawn from the race camera, a chase or orbit
// camera on a car, or a camera on an animated object, with the HUD or the
// sprite sheet over it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/t2_phys.h"
#include "game/t2_race.h"
#include "game/t2_tests.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "render/render.h"
#include "render/scene_render.h"
#include "render/text.h"
#include "sequel/race/t2r.h"
#include "world/font.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// The one format the sprite sheet's picture hands the text drawers, each
// sprite's number; the faces' test walks the table (drv_t2_drawn_texts).
enum ShotText { ST_SPRITE_NUMBER, ST_COUNT };
constexpr const char *k_texts[] = {"%d"};
static_assert(sizeof k_texts / sizeof *k_texts == ST_COUNT, "a text for every name");

// A number modulo n made non-negative, so that it always names an entry.
int index_in(int v, int n) { return n > 0 ? ((v % n) + n) % n : 0; }

void set_keys(const char *keys) {
    const T2Keys k = t2_keys_of(keys);
    t2r_set_controls(k.accelerate, k.brake, k.left, k.right, 0, 0);
}

// GV_T2SCRIPT: one race step per line, each followed by the snapshots; a
// line that is no step ends the script there.
void run_script(const char *name) {
    FILE *f = path_fopen(name, "r");
    if (!f) {
        std::fprintf(stderr, "tarvok 2: no script %s\n", name);
        return;
    }
    if (double clock = 0; env_switch_number("GV_T2CLOCK", &clock)) t2r_set_clock((float)clock);
    int line = 0, got = 0;
    T2ScriptStep step;
    while ((got = t2_script_next(f, &line, &step)) > 0) {
        t2r_set_controls(step.accelerate, step.brake, step.left, step.right, 0, 0);
        t2r_set_fixed_step(step.fixed);
        t2r_race_frame(step.dt);
        t2r_snapshot_tick();
    }
    if (got < 0)
        std::fprintf(stderr,
                     "tarvok 2: line %d of the script %s is not \"step-time fixed-step accelerate brake left right\" "
                     "(steps above 0 up to 1 s); the script stops there\n",
                     line, name);
    std::fclose(f);
}

// GV_T2RUN's ticks with the keys of the plan or of GV_T2KEYS.
void run_ticks(int n) {
    const char *plan_text = env_get("GV_T2PLAN");
    const T2KeyPlan plan = t2_key_plan_parse(plan_text);
    const char *keys = env_get("GV_T2KEYS");
    if (!keys) keys = "A";
    const double step = 1.1 / (double)t2r_tick_rate();
    for (int i = 0; i < n; i++) {
        set_keys(plan_text ? t2_key_plan_keys(plan, (double)i * step) : keys);
        t2r_tick();
    }
}

// The camera behind the car, and GV_T2ORBIT's round it.
void chase_camera(const T2CarSnapshot &s, CameraPose *pose) {
    const double h = s.heading, a = std::atan2(-std::cos(h), std::sin(h));
    pose->x = (float)(s.x - 1300.0 * std::cos(a));
    pose->y = (float)(s.z - 1300.0 * std::sin(a));
    pose->height = (float)(s.height + 550.0);
    pose->yaw = (float)a;
    pose->pitch = -0.274f;
    pose->roll = 0.0f;  // level, whatever the race camera's roll
    r_set_excluded_object(nullptr);
    const char *orbit = env_get("GV_T2ORBIT");
    if (!orbit) return;
    float angle = 90.0f, distance = 1500.0f, above = 200.0f;
    std::sscanf(orbit, "%f,%f,%f", &angle, &distance, &above);
    const double b = angle * kDegree + a;
    pose->x = (float)(s.x - distance * std::cos(b));
    pose->y = (float)(s.z - distance * std::sin(b));
    pose->height = (float)(s.height + above);
    pose->yaw = (float)b;
    pose->pitch = (float)-std::atan2(above - 100.0, distance);
}

// GV_T2ANIMLOOK: the camera on an animated object of the current tick.
void animation_camera(const char *text, CameraPose *pose) {
    int n = 0;
    float angle = 0.0f, distance = 3000.0f, above = 300.0f;
    std::sscanf(text, "%d,%f,%f,%f", &n, &angle, &distance, &above);
    T2AnimationRow a{};
    if (!t2r_animation_now(n, &a)) {
        std::printf("animation %d is not to be seen now; those that are:", n);
        for (int i = 0; i < T2_HOST_ANIMATION_SLOTS; i++) {
            T2AnimationRow seen{};
            if (t2r_animation_now(i, &seen)) std::printf(" %d %.12s", i, seen.name ? seen.name : "");
        }
        std::printf("\n");
        return;
    }
    const double yaw = angle * kDegree;
    pose->x = (float)(a.x - distance * std::cos(yaw));
    pose->y = (float)(a.z - distance * std::sin(yaw));
    pose->height = a.height + above;
    pose->yaw = (float)yaw;
    pose->pitch = (float)-std::atan(above / distance);
    pose->roll = 0.0f;
    r_set_excluded_object(nullptr);
    std::printf("animation %d \"%.12s\" at %.0f %.0f height %.0f, heading %.2f, climb %.3f\n", n, a.name ? a.name : "",
                (double)a.x, (double)a.z, (double)a.height, (double)a.heading, (double)a.pitch);
}

// GV_T2SPRITES: the loaded sprites from `first` on, in rows, each numbered.
void sprite_sheet(int first) {
    const FontAssets &f = g_font;
    const int s = g_geom.scale > 0 ? g_geom.scale : 1;
    const int right = 316 * s, bottom = 196 * s, apart = 22 * s, row_gap = 2 * s;
    int x = 0, y = 0, row_height = 0;
    for (int n = first; n < f.sprites_loaded; n++) {
        const SpriteHeader &h = f.sprites[n];
        const int w = h.width > apart ? h.width : apart;
        if (x > 0 && x + w > right) {
            x = 0;
            y += row_height + row_gap;
            row_height = 0;
        }
        if (y + h.height > bottom) break;
        font_draw_sprite(x - h.x_offset, y - h.y_offset, n);
        if (f.sets_loaded > 3) {
            char number[16];
            std::snprintf(number, sizeof number, k_texts[ST_SPRITE_NUMBER], n);
            const int32_t coords = g_text.font_pixel_coords;
            font_set_pixel_coords(1);
            font_draw_text(x, y, number, 3, 1, 1);
            font_set_pixel_coords(coords);
        }
        if (h.height > row_height) row_height = h.height;
        x += w;
    }
}

}  // namespace

void drv_t2_picture_test(CameraPose *pose) {
    const char *run = env_get("GV_T2RUN");
    if (!run) return;
    if (const char *at = env_get("GV_T2AT")) {
        int x = 0, z = 0;
        float heading = 0.0f;
        if (std::sscanf(at, "%d,%d,%f", &x, &z, &heading) == 3) t2r_place_car(0, x, z, heading);
    }
    if (env_get("GV_VIEW")) t2r_camera_reset(k_t2_camera_modes[env_view_switch(5)]);
    if (const char *script = env_get("GV_T2SCRIPT"))
        run_script(script);
    else
        run_ticks(env_int("GV_T2RUN", 0));  // no number, or below 0: no tick (noted at start-up)

    t2r_lerp_cars(1.0f);
    t2r_sync_effects(1.0f);
    if (env_get("GV_T2GHOSTLOG")) t2r_ghost_save();

    const char *look = env_get("GV_T2LOOK");
    const int car = look ? index_in(env_switch_int("GV_T2LOOK", 0), t2r_set_up_cars()) : 0;
    T2CarSnapshot s{};
    t2r_car_snapshot(car, &s);
    t2r_lerp_camera(pose, 1.0f);
    if (env_get("GV_T2ORBIT") || look) chase_camera(s, pose);
    if (const char *anim = env_get("GV_T2ANIMLOOK")) animation_camera(anim, pose);

    std::printf("t2: car at %d %d height %d, speed %.1f, gear %d, road kinds under the wheels %d %d %d %d, look %04x\n",
                (int)s.x, (int)s.z, (int)s.height, (double)s.speed, (int)s.gear, (int)s.wheel_surface[0],
                (int)s.wheel_surface[1], (int)s.wheel_surface[2], (int)s.wheel_surface[3], (unsigned)s.look_flags);
    std::fflush(stdout);
}

void drv_t2_picture_overlay() {
    if (!env_get("GV_T2RUN") || env_get("GV_NOHUD") || env_get("GV_T2ORBIT")) return;
    if (env_get("GV_T2SPRITES")) {
        sprite_sheet(env_switch_int("GV_T2SPRITES", 0));
        return;
    }
    t2r_hud_draw_stub(10.0f);
}

const char *const *drv_t2_drawn_texts(int *count) {
    *count = ST_COUNT;
    return k_texts;
}
