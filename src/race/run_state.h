// The records of a race run that the game driver fills and the race's parts
// read, one of each per run: the run's set-up (mode, track, cheats, the
// picture request), the frame loop's state, and what the race loading
// loaded.  The driver that fills them stands above the race (game/).
#pragma once

#include <cstdint>

#include "race/car.h"
#include "render/render.h"
#include "world/mesh.h"
#include "world/picture.h"

struct LapPath;
struct Scene;

// --- The run's set-up (game/driver.h) ---

enum RaceMode {
    RACE_MODE_RACE = 1,  // with opponents: arcade, championship, the intro
    RACE_MODE_ATTACK = 4,
    RACE_MODE_CONES = 32,
    RACE_MODE_SLALOM = 64,
};

// Cheat bits the driver itself reads.
constexpr int CHEAT_MIRROR_X = 16;  // picture mirrored left-right
constexpr int CHEAT_MIRROR_Y = 32;  // picture upside down

struct DriverRun {
    int argc = 0;
    char **argv = nullptr;
    int developer = 0;
    int race_mode = RACE_MODE_RACE;
    int intro = 0;
    int cheat_bits = 0;
    int replay_saving = 0;
    // The lap record to beat (both words of the race rules' state): the
    // track's best lap in a race with opponents, else 0.
    float lap_to_beat = 0.0f;
    int track = 0;
    const char *track_folder = nullptr;
    // The HUD's sprite sheet and font for the race loading; null = the
    // HUD's own files.
    const char *hud_sprite_name = nullptr;
    const char *hud_font_name = nullptr;
    // The picture request of "--shot".
    const char *shot_file = nullptr;
    float shot_t = 0.0f;
    float shot_height = 600.0f;
    int shot_run_filter = -1;  // -1 = not given
};

extern DriverRun g_drv;

void drv_reset_run();

// --- The frame loop's state (game/frame_loop.h) ---

constexpr float LOOP_STEP = 0.02f;    // one simulation step
constexpr float LOOP_DT_MAX = 0.1f;   // a slow frame counts as this much
constexpr float LOOP_COUNTDOWN = 6.0f;

// The loop's state and the driver's flags of a race's end, one record per
// run: the loop, the end of the race and the HUD all read it.
struct RaceLoopRun {
    int32_t running = 1;
    int32_t quit = 0;              // the window was closed
    int32_t frame = 0;             // frames of this run, from 0
    float accumulator = 0;         // seconds not yet stepped
    int32_t pending_gear = 0;      // a gear step read in a frame that ran no step
    CarControls controls = {};     // the step input
    int32_t step_flags = 0;        // 2 analog steer, 4 analog brake
    int32_t put_back = 0;          // Backspace: put the car back in the next step
    CameraPose pose;
    int32_t lap_sample = 0;        // lap-path point nearest to the player car
    float race_clock = 0.0f;       // seconds; the countdown ends at 6

    // The end of a race.
    int32_t timeout_stop = 0;      // the car came to rest after the time-out
    float post_finish = 0;         // seconds since the finish or the time-out stop
    int32_t panel_shown = 0;       // the race-over panel
    int32_t panel_selection = 0;   // 0 race again, 1 leave
    int32_t panel_frames = 0;      // the panel's blink counter
    int32_t playback = 0;          // a replay plays back
    int32_t playback_position = 0;
    int32_t playback_count = 0;
    float largest_stray = 0;       // of the playback from the recorded race
    int32_t replay_watched = 0;    // the automatic replay is shown once
    int32_t replay_from_file = 0;  // GV_REPLAYFILE
    int32_t replay_camera = -1;    // -1 the trackside TV camera, 0..3 the race cameras

    float speed_needle = 0, rev_needle = 0;  // HUD needle angles, smoothed per step
    float anim_phase = 0;
    float fade = 0;                // picture level 0..1; every race fades in
    int32_t shots = 0;             // "shot_%03d.ppm" numbers taken

    int32_t steps = 0;             // steps run in this run
    int32_t crash_at_done = 0;     // GV_CRASHAT fires once a run
    int32_t frame_log = 0;         // GV_FRAMELOG, read once a run
    int32_t log_frames = 0, log_quick = 0;
    double log_upload = 0, log_upload_max = 0, log_total = 0;  // seconds
    int32_t mouse_relative = 0;    // the relative mouse mode as last set
};
extern RaceLoopRun g_race_loop;

void race_loop_reset_run();

// --- What the race loading loaded (game/race_load.h) ---

constexpr int RACE_CAR_MODELS = 7;
constexpr int RACE_VIEW_FOLDER_MAX = 512;

struct RaceLoadRun {
    char view_folder[RACE_VIEW_FOLDER_MAX] = {};
    int32_t detail = 0;
    int32_t condition = 0;  // the sequel's: 0 day, 1 night, 2 fog
    LapPath *path = nullptr;
    RgbPicture backdrop = {};
    int32_t has_backdrop = 0;
    Scene *scene = nullptr;  // the loaded scene (scene_current points to it when in use)
    int32_t reversed = 0;    // the track is driven the other way round
    float *wall_points = nullptr;
    int32_t wall_point_count = 0;
    Mesh car_mesh[RACE_CAR_MODELS] = {};
    int32_t car_loaded[RACE_CAR_MODELS] = {};
    Mesh shadow_mesh = {};
    int32_t shadow_loaded = 0;
    Mesh smoke_mesh = {};
    int32_t smoke_loaded = 0;
    int32_t race_set_up = 0;  // the first game's race set-up ran
};
extern RaceLoadRun g_race_load;

void race_load_reset_run();

// The difficulty letter of the opponents' table (from GV_DIFF): 'A'..'E'.
char race_difficulty_letter(int intro);
