// The sequel race's side in the host, where its parts meet: what the race
// set-up loaded and took from the pool (cars, shadows, effect objects, the
// HUD's texts), what each tick copied out of the memory image for drawing
// (the snapshots), the presentation's words that the game driver sets and
// reads (end screen, pause panel, attract texts), and the presentation's
// operations: HUD, end screens, pause panel, attract texts, effects.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/camera_view.h"
#include "render/object.h"
#include "sequel/race/t2r.h"
#include "world/mesh.h"
#include "world/text.h"

struct Drawable;
struct CameraPose;

constexpr int T2_HOST_CARS = 4;
constexpr int T2_HOST_SMOKE = 48;
constexpr int T2_HOST_OBSTACLES = 64;
constexpr int T2_HOST_ANIMATIONS = 24;       // drawables
constexpr int T2_HOST_SPARKS = 60;
constexpr int T2_ATTRACT_LINES = 160;
constexpr int T2_HUD_TEXTS = 64;
constexpr int T2_TEAM_NAME_SIZE = 16;
constexpr int T2_DATA_FOLDER_SIZE = 512;
constexpr float T2_PARKED_HEIGHT = -1000000.0f;  // an effect object out of sight

// A car drawable's part-motion record (the renderer's wheels and body).
using T2CarDraw = PartMotion;

// --- What the race set-up made (sequel/race/host_setup.cpp) ---
struct T2HostRun {
    int32_t car_count = 0;  // non-zero: a sequel race is set up in this run (t2r_race_set_up)

    int32_t track = 0;
    int32_t laps = 3;
    int32_t game_kind = 0;     // T2GameKind bits; 0 = not given
    int32_t ghost_wanted = 0;  // GV_T2GHOST
    int32_t difficulty = 1;
    int32_t entries = 0;       // cars handed to the sequel's set-up
    int32_t teams[T2_HOST_CARS] = {0, 1, 2, 3};
    int32_t cars[T2_HOST_CARS] = {1, 2, 3, 0};

    Mesh car_mesh[T2_HOST_CARS] = {};
    Drawable *car[T2_HOST_CARS] = {};     // null: the pool was full (the car is not drawn)
    T2CarDraw car_draw[T2_HOST_CARS] = {};
    Drawable *shadow[T2_HOST_CARS] = {};  // null: no shadow
    Mesh shadow_mesh = {};                 // ASHADOW
    int32_t shadow_loaded = 0;

    Mesh smoke_mesh[2] = {};  // ASMOKE, A2SMOKE
    Mesh spark_mesh[2] = {};  // AZTRI, AZ1TRI
    int32_t smoke_loaded = 0, spark_loaded = 0;
    Drawable *smoke[T2_HOST_SMOKE] = {};
    Drawable *obstacle[T2_HOST_OBSTACLES] = {};
    Drawable *animation[T2_HOST_ANIMATIONS] = {};
    Drawable *spark[T2_HOST_SPARKS] = {};
    int32_t smoke_count = 0, obstacle_count = 0, animation_count = 0, spark_count = 0;

    int32_t env_material = -1;   // first slot of ENV.MLB, -1 = missing
    int32_t misc_material = -1;  // first slot of MISC.MLB, -1 = missing
    char data_folder[T2_DATA_FOLDER_SIZE] = {};  // where obstacle models are looked for

    char team_names[T2_HOST_CARS][T2_TEAM_NAME_SIZE] = {"CONDOR", "ANGELS", "WASP", "ZEUS"};
    char attract[T2_ATTRACT_LINES][TXT_SLOT_SIZE] = {};
    int32_t attract_count = 0;
    char hud_text[T2_HUD_TEXTS][TXT_SLOT_SIZE] = {};  // LOCAL/GAME.TXT, '*' lines left out
    int32_t hud_text_count = 0;
    int32_t mirror = 0;  // the second (rear) view
};
extern T2HostRun g_t2_host;

// --- What the ticks copied out of the image (sequel/race/ticks.cpp) ---
// A slot is active only in the set of the tick that filled it.
struct T2SparkSlot {
    int32_t active;
    T2SparkRow row;
};
struct T2ObstacleSlot {
    int32_t active;
    T2ObstacleRow row;
};
struct T2AnimationSlot {
    int32_t active;
    T2AnimationRow row;
};
struct T2EffectSet {
    T2SparkSlot spark[T2_HOST_SPARKS];
    T2ObstacleSlot obstacle[T2_HOST_OBSTACLES];
    T2AnimationSlot animation[T2_HOST_ANIMATION_SLOTS];
};
// The previous and the current tick: frames are drawn between them.
struct T2Snapshots {
    T2CarSnapshot previous[T2_HOST_CARS] = {}, current[T2_HOST_CARS] = {};
    T2CameraView view_previous = {}, view_current = {};
    T2CameraView rear_previous = {}, rear_current = {};
    int32_t rear_previous_captured = 0, rear_current_captured = 0;
    T2EffectSet effects_previous = {}, effects_current = {};
};
extern T2Snapshots g_t2_snap;

// --- The presentation's words the driver sets and reads ---
constexpr int T2_PAUSE_ENTRIES = 4;
enum T2PauseEntry { T2_PAUSE_RESUME = 0, T2_PAUSE_AGAIN = 1, T2_PAUSE_CD = 2, T2_PAUSE_QUIT = 3 };
struct T2PausePanel {
    int32_t open = 0;  // the race's pause: no tick runs
    int32_t entry_count = 0;
    int32_t selected = 0;
    int32_t entries[T2_PAUSE_ENTRIES] = {};  // T2PauseEntry, in order
    int32_t cd_panel = 0;    // the CD player is shown
    int32_t control = 0;     // its selected control 0..6
    int32_t volume_row = 0;  // 0 the CD volume, 1 the effects volume
    int32_t first_track = 0, last_track = 0;
    int32_t remembered_track = 0;
    float blink = 0;          // hundredths of a second
    float pressed_until = 0;  // of the blink clock
};
struct T2Presentation {
    float end_clock = 0;    // seconds since the end screen began; 0 while the race runs
    int32_t end_row = 0;    // the end screen's selected row
    T2PausePanel pause;
    int32_t attract_leave = 0;  // 0 running, 1 a key asked to leave, 2 done
};
extern T2Presentation g_t2_show;

// --- Operations (the set-up, the ticks, the overlays and the driver's
// words are in t2r.h) ---
// An obstacle or animation model by name (cached), or null.
Mesh *t2r_obstacle_model(const char *name);
// "mm:ss:hh", or "--:--:--" for the empty time.
void t2r_format_time(char *out, size_t size, float seconds);

void t2r_host_reset_run();
