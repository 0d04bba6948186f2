// The game driver: the function every run of the program enters.  What a run
// is follows from its argument vector alone: nothing after the program's name
// is a front-end run (a menu or the intro), a track folder and a track number
// a race run.  Menu and race hand over through run-time switches and the
// restart vector.
#pragma once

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

int drv_main(int argc, char **argv);
void drv_reset_run();

// --- The steps of drv_main, apart for the tests ---

// What every run does first: keep the arguments, the developer flag, the
// settings and the frame's geometry.
void drv_begin_run(int argc, char **argv);
// The first game's front end (menu, intro) and what follows the menu.
int drv_front_end_game1();
int drv_after_menu(int result, int track, int car);
// The sequel's front end, once the sequel is known to be built in.
int drv_front_end_sequel();
// Which of the sequel's front ends a run starts, from the switches, the media
// layer's current video driver and the SDL_VIDEODRIVER variable.
enum DrvSequelFrontEnd { DRV_T2_MENU3D, DRV_T2_PLAIN_MENU, DRV_T2_RACE };
DrvSequelFrontEnd drv_sequel_front_end(const char *current_driver, const char *env_video_driver);
// The start of a race run: the track, the mode, the records and the switches
// of the hand-over, the picture request.  The race itself follows.
void drv_start_race_run();
