/*
 * Builds the generated game folders the fuzz targets read from and resets the state between
 * inputs, so that one process can run many inputs in turn. One shared FuzzFolders record holds the
 * paths and built games for the life of the process. A target calls fuzz_begin first, since it
 * sets the current folder that the writing and restoring calls use. The target then writes its
 * bytes over a member and runs a reader, or one of the track and sound helpers at the end.
 */
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "audio/device.h"
#include "game/frame_loop.h"
#include "game/race_load.h"
#include "mkgame.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/pak.h"
#include "platform/settings.h"
#include "race/car.h"
#include "race/race_sound.h"
#include "race/rules.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/scene_render.h"
#include "world/ground.h"
#include "world/material.h"
#include "world/picture.h"
#include "world/scene.h"
#include "world/walls.h"

namespace {

struct FuzzFolders {
    std::string root;  // removed at exit
    // The key is 2 for game 1 unpacked, 3 for game 1 packed, 4 and 5 for game 2; halving it gives
    // the game back.
    std::map<int, std::string> made;  // by game * 2 + packed
    std::map<int, MkGame> games;
    std::string current, home;
    // Matches no real key, so the first input always fills in the application record.
    int current_key = -1;
};

FuzzFolders &folders() {
    static FuzzFolders f;
    return f;
}

void remove_root() {
    if (!folders().root.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(folders().root, ec);
    }
}

// Aborts, so a broken set-up stops the run and is not taken for an input that passed.
void fail(const std::string &what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

void make_root() {
    FuzzFolders &f = folders();
    if (!f.root.empty()) return;
    // Headless, silent: no window and no sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The last argument 0 keeps a driver already set in the environment; the 1 below overrides any
    // value.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The renderer draws on the main thread: no worker per process.
    setenv("GV_ONETHREAD", "1", 1);
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/gravlin-fuzz-XXXXXX";
    // Replaces the X's in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) fail("no temporary folder");
    f.root = pattern;
    // Registered after the static in folders() was built, so at exit it runs before that record is
    // destroyed and can still read root.
    std::atexit(remove_root);
    f.home = f.root + "/home";
    if (!mk_make_dirs(f.home)) fail("cannot make " + f.home);
}

void write_file(const std::string &path, const uint8_t *data, size_t size) {
    FILE *out = std::fopen(path.c_str(), "wb");
    if (!out) fail("cannot write " + path);
    // An empty input skips the write and leaves an empty file; "wb" has already cut off any longer
    // earlier content.
    if (size && std::fwrite(data, 1, size, out) != size) fail("cannot write " + path);
    std::fclose(out);
}

}  // namespace

void fuzz_begin(int game, bool packed) {
    make_root();
    FuzzFolders &f = folders();
    // Any value but 2 means game 1.
    game = game == 2 ? 2 : 1;
    int key = game * 2 + (packed ? 1 : 0);
    if (!f.made.count(key)) {
        // Both layouts of a game are written from the same built copy, so it is built once.
        if (!f.games.count(game)) f.games.emplace(game, mk_build_game(game, false));
        std::string dir = f.root + "/g" + std::to_string(key);
        std::string error;
        if (!mk_write_game(f.games.at(game), dir, packed, &error)) fail(error);
        f.made[key] = dir;
    }
    // Every input's home starts empty: nothing the last one left there (a
    // damaged save kept aside, a capture) stays for the next to step over.
    std::error_code ec;
    std::filesystem::remove_all(f.home, ec);
    if (!mk_make_dirs(f.home)) fail("cannot make " + f.home);
    AppRecord *a = app_record();
    if (!a) a = app_make_record_for_test();
    mem_reset_globals();
    // The folders in the record change only with the game or layout; repeated inputs of one target
    // skip this.
    if (key != f.current_key) {
        f.current = f.made[key];
        f.current_key = key;
        std::snprintf(a->data_dir, sizeof a->data_dir, "%s", f.current.c_str());
        std::snprintf(a->home_dir, sizeof a->home_dir, "%s", f.home.c_str());
        a->game = game;
        app_set_data_folders();
    }
    // Every input reads its containers afresh.
    pak_cache_clear();
}

const std::string &fuzz_folder() { return folders().current; }
const std::string &fuzz_home() { return folders().home; }

void fuzz_put(const char *rel, const uint8_t *data, size_t size) {
    write_file(folders().current + "/" + rel, data, size);
}

void fuzz_put_home(const char *rel, const uint8_t *data, size_t size) {
    write_file(folders().home + "/" + rel, data, size);
}

void fuzz_restore(const char *rel) {
    FuzzFolders &f = folders();
    std::string name = rel;
    size_t slash = name.find('/');
    const MkGame &g = f.games.at(f.current_key / 2);
    // "GAME/GAMEL.FNT" is looked up as "GAME" and "GAMEL.FNT"; a name without a slash finds
    // nothing and fails.
    const Bytes *b = slash == std::string::npos ? nullptr : g.get(name.substr(0, slash), name.substr(slash + 1));
    if (!b) fail(std::string("no generated member ") + rel);
    write_file(f.current + "/" + rel, b->data(), b->size());
}

bool fuzz_frame() {
    // One set of buffers for the whole process: a fresh 3 MB per input
    // would cost more than most readers.
    static FrameBuffers kept;
    if (!kept.colour) {
        kept.colour = (uint32_t *)std::calloc(FRAME_MAX_PIXELS, sizeof(uint32_t));
        kept.depth = (float *)std::calloc(FRAME_MAX_PIXELS, sizeof(float));
        kept.object_id = (int16_t *)std::calloc(FRAME_MAX_PIXELS, sizeof(int16_t));
        kept.palette_index = (int16_t *)std::calloc(FRAME_MAX_PIXELS, sizeof(int16_t));
    }
    // Copies the pointers only, and the pixels are not cleared here between inputs.
    g_fb = kept;
    return r_frame_complete() != 0;
}

namespace {
RgbPicture g_sky;  // the backdrop of the last track loaded (a per-run block)
}  // namespace

Scene *fuzz_load_track() {
    std::snprintf(g_race_load.view_folder, sizeof g_race_load.view_folder, "build/dec/MAP1L");
    trk_load_palette("build/dec/MAP1L/MAP1.COL");
    mat_load_library("build/dec/MAP1L/MAP1.MLB", 0);
    race_load_blend_table(1);
    // Drops the pointer from the last input; pixels then stays null unless this load succeeds,
    // which fuzz_use_track relies on.
    g_sky = RgbPicture{};
    if (pic_load_pcx_rgb(&g_sky, "build/dec/MAP1L/MAP1.BCK") != 0) g_sky = RgbPicture{};
    Scene *sc = (Scene *)mem_calloc(1, sizeof(Scene));
    if (!sc || scene_load(sc, "build/dec/MAP1L", 1) <= 0) return nullptr;
    // The two steps below take no arguments, so the scene is made current before them.
    scene_current = sc;
    trk_build_ground_grid();
    trk_wall_sides();
    return sc;
}

void fuzz_use_track(Scene *sc) {
    if (!sc) return;
    // The generated track's centre line runs round (+-14000, +-8000).
    static const float k_points[][2] = {{-14000, -8000}, {14000, -8000}, {14000, 8000}, {-14000, 8000},
                                        {0, -8000},      {2000, 8000},   {1e9f, -1e9f},  {-0.0f, 0.0f}};
    for (const auto &p : k_points) {
        float h = 0, pitch = 0, roll = 0;
        for (int mode = 0; mode < 3; mode++) {
            trk_ground_at(p[0], p[1], mode, &h);
            trk_ground_height(p[0], p[1], 5000.0f, mode, &h);
        }
        // h goes in as the height left by the last query, or 0 if none wrote it, and comes back
        // overwritten.
        trk_ground_pose(120.0f, -120.0f, p[0], p[1], h, 0.7f, &h, &pitch, &roll);
        float along = 0, across = 0;
        trk_slope_push(0.7f, &along, &across);
    }
    if (!fuzz_frame()) return;
    // A small 160 by 100 view, with the clip edges at its full size, keeps each input cheap.
    g_geom.width = 160;
    g_geom.height = 100;
    g_geom.view_height = 100;
    g_geom.horizon = 65.0f;
    g_geom.clip_x1 = 160;
    g_geom.clip_y1 = 100;
    r_set_lens_for_run();
    static const CameraPose k_poses[] = {{-3000, -8000, 300, 0, -0.05f, 0}, {14000, 8000, 2000, 3.9f, -0.4f, 0.1f}};
    for (const CameraPose &pose : k_poses) r_render_scene(&pose, g_sky.pixels ? &g_sky : nullptr);
}

void fuzz_race_sound(int steps, float x, float y) {
    static std::string wav;
    if (wav.empty()) wav = fuzz_home() + "/fuzz.wav";
    env_set("GV_SNDWAV", wav.c_str());
    env_set("GV_NOMUSIC", "1");
    snd_race_setup("build/dec/MAP1", 1);
    snd_race_start();
    g_cars.car.x = x;
    g_cars.car.y = y;
    g_race_loop.race_clock = 5.0f;
    // The second argument cycles through 0 to 3, so event 5 passes 1.
    for (int e = 0; e < SND_SPEECH_EVENTS; e++) snd_queue_speech(e, e % 4, 0.0f);
    for (int i = 0; i < steps; i++) {
        g_race_loop.race_clock += 0.02f;
        // The clock starts at 5 and gains 0.02 a step, so started turns true after about 50 steps;
        // a shorter run stays before the start.
        g_race_state.started = g_race_loop.race_clock >= 6.0f;
        snd_race_tick();
    }
    snd_shutdown();
    // Environment settings outlast the input, so they are taken back here.
    env_unset("GV_SNDWAV");
    env_unset("GV_NOMUSIC");
}
