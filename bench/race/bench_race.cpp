/*
 * Writes two generated games into a temporary folder, loads a race from one of them at a chosen
 * screen width, and drives the player's car along the loaded lap path. The folder is made on first
 * need and shared by later loads, while the width and game of the last load decide whether the
 * next one can be skipped. A caller loads first, then starts the car step, then repeats it,
 * because the steering reads the path that the load leaves in g_race_load.
 */
#include "bench_race.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/driver.h"
#include "game/race_load.h"
#include "mkgame.h"
#include "platform/app.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/pak.h"
#include "platform/settings.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/effects.h"
#include "race/rules.h"
#include "sequel/race/host.h"

namespace {

std::string g_dir;
int g_loaded_width = 0;  // 0 none, -1 failed
int g_loaded_game = 0;   // the game of the load

// Runs at exit, where an exception would end the program, so the error code takes any filesystem
// failure.
void remove_folder() {
    std::error_code ec;
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

// A non-empty g_dir means both games were written; each failure clears it, so a later call tries
// again with a new folder.
bool make_folder() {
    if (!g_dir.empty()) return true;
    char templ[] = "/tmp/gvracebench.XXXXXX";
    if (!mkdtemp(templ)) return false;
    // The generated folder is the bench's own: gone when the bench ends.
    g_dir = templ;
    std::atexit(remove_folder);
    std::string error;
    if (!mk_write_game(mk_build_game(1, true), std::string(templ) + "/game", true, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        remove_folder();
        g_dir.clear();
        return false;
    }
    if (!mk_write_game(mk_build_game(2, true), std::string(templ) + "/game2", true, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        remove_folder();
        g_dir.clear();
        return false;
    }
    mk_make_dirs(std::string(templ) + "/home");
    return true;
}

// Below 640 the sizes are the defaults of ScreenGeometry; from 640 up they are 640 x 400, with the
// horizon at 400 * 0.65 = 260.
void set_geometry(int width) {
    ScreenGeometry &g = g_geom;
    g = ScreenGeometry{};
    if (width >= 640) {
        g.scale = 2;
        g.width = 640;
        g.height = 400;
    }
    g.view_height = g.height;
    g.horizon = (float)g.height * 0.65f;
    g.clip_x1 = g.width;
    g.clip_y1 = g.height;
}

}  // namespace

std::string bench_race_game_folder(int game) {
    return make_folder() ? g_dir + (game == 2 ? "/game2" : "/game") : std::string();
}

// Without fresh, a repeated width and game returns at once and leaves the race as earlier steps
// left it.
bool bench_race_load(int width, int game, bool fresh, bool keep_containers) {
    if (!fresh && g_loaded_width == width && g_loaded_game == game) return true;
    if (!make_folder()) return false;
    AppRecord *rec = app_make_record_for_test();
    std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", bench_race_game_folder(game).c_str());
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s/home", g_dir.c_str());
    rec->game = game;
    // Another game's containers have the same names: they never stay.
    if (!keep_containers || g_loaded_game != game) pak_cache_clear();
    mem_reset_globals();
    app_set_data_folders();
    set_geometry(width);
    g_drv.track_folder = "build/dec/MAP1";
    g_drv.track = 1;
    // The loading's lines go nowhere; the benchmark's own table follows.
    std::fflush(stdout);
    std::fflush(stderr);
    int saved_out = dup(1), saved_err = dup(2), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const bool loaded = race_load() == RACE_LOAD_GO_ON && g_race_load.path && g_race_load.path->count > 1;
    const bool ok = loaded && (game == 2 ? g_t2_host.car_count > 0 : g_car_place.body != nullptr);
    // Flushed while the descriptors still point at /dev/null, or buffered loading text would
    // appear once they are restored.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(null);
    close(saved_out);
    close(saved_err);
    // No real width equals -1, so a failed load is tried again at the next call.
    g_loaded_width = ok ? width : -1;
    g_loaded_game = game;
    return ok;
}

CarControls bench_drive(const LapPath *path, float throttle) {
    const PlayerCar &c = g_cars.car;
    int i = cam_path_nearest(path, c.x, c.y);
    // The target lies six points ahead and wraps at the lap's end: on 100 points, from 97 it is
    // point 3.
    const float *t = path->point[(i + 6) % path->count];
    float want = atan2f(t[0] - c.x, -(t[1] - c.y));
    float err = cam_wrap_pi(want - c.heading);
    CarControls in;
    in.throttle = throttle;
    // An error of 0.1 radians steers 0.4; from 0.25 radians on, the steering is full.
    in.steer = err * 4.0f > 1.0f ? 1.0f : err * 4.0f < -1.0f ? -1.0f : err * 4.0f;
    return in;
}

void bench_car_step_start() {
    g_race_state.started = 1;
    g_cars.car.gear = 1;  // the race start's, which this step does not run
}

void bench_car_step() {
    CarControls in = bench_drive(g_race_load.path, 0.8f);
    car_step(&g_cars.car, &in);
    car_wall_contacts();
    car_ground_sample();
    car_to_drawable();
    race_smoke_puffs(0);
    race_rumble_levels();
    car_body_wobble(g_car_place.mesh);
    // The frame loop's tumble is not part of this step: end it at once.
    g_car_place.tumble.active = 0;
    // Mode 4 is not carried into the next step.
    if (g_cam.mode == 4) g_cam.mode = 2;
}
