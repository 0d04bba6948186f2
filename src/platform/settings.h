// The user's settings ("gravlin.cfg") and the frame's geometry for the run.
#pragma once

#include <cstdint>

constexpr int CFG_KEY_NAME_MAX = 40;
constexpr int CFG_ACTIONS = 6;

struct Settings {
    int32_t resolution_high = 0;
    int32_t difficulty = 1;
    int32_t laps = 0;
    int32_t speech = 1;
    int32_t music = 1;
    int32_t starting_high = 0;  // the high-resolution start guard
    int32_t volume_cd = 24576;
    int32_t volume_fx = 24576;
    int32_t volume_mu = 24576;
    int32_t detail = 2;  // 0..3 = low, mid, hi, ultra
    int32_t game = 1;    // the game chosen last
    char key_names[CFG_ACTIONS][CFG_KEY_NAME_MAX] = {};
};

struct ScreenGeometry {
    int32_t view_height = 200;
    float horizon = 130.0f;
    int32_t clip_x0 = 0, clip_x1 = 320;
    int32_t clip_y0 = 0, clip_y1 = 200;
    int32_t vertical_divisor = 1;
    int32_t scale = 1;
    int32_t height = 200;
    int32_t width = 320;
    int32_t tall_rows = 0;
    int32_t top_offset = 0;
};

// Per-run state, back to these defaults at every run start.
extern Settings g_settings;
extern ScreenGeometry g_geom;

// The names of the six driving actions in gravlin.cfg ("key_accelerate"...).
extern const char *const k_cfg_key_lines[CFG_ACTIONS];

// Reads gravlin.cfg, hands the key names to the bindings and sets the
// frame's geometry for this run.  May restart the run at low resolution.
void cfg_load_and_pick_resolution();
// The settings file alone: defaults, then every line of its first 64 KB.
// A file that cannot be read, is larger, holds zero bytes or no settings
// line at all (a foreign file) is kept as "gravlin.cfg.damaged" (saves.h),
// with a line that says so, and what was read from it is saved in its place.
void cfg_load();
// Applies one line of the file (at most 127 characters, no line end
// needed); 1 when it was a settings line.
int cfg_parse_line(const char *line);
// The text cfg_save writes; returns its length (the text is cut to fit).
int cfg_format(char *out, int size);
// Writes gravlin.cfg; returns quietly when it cannot be written.
void cfg_save();
// Leaves high resolution for good; restarts the run (or ends the program
// outside a run) and never returns.
[[noreturn]] void cfg_fallback_low(const char *reason);
void cfg_drop_start_guard();
void cfg_start_guard_at_exit();
// The run's arguments, kept by the game driver so that the fall-back can
// start the same run again.
void cfg_keep_run_args(int argc, char **argv);

void cfg_reset_run();

// The settings and the frame's geometry are this folder's: another folder
// changes them through these.  cfg_save writes the settings.
//
// The choices of the menus' option pages.
struct CfgChoices {
    int32_t detail, difficulty, laps, speech, music;
};
void cfg_set_choices(const CfgChoices &c);
// The resolution chosen for the next start (1 high); the start guard of the
// start before goes with it.
void cfg_set_resolution(int32_t high);
// The game chosen last (1 or 2).
void cfg_set_game(int32_t game);
enum CfgVolume { CFG_VOLUME_CD, CFG_VOLUME_FX, CFG_VOLUME_MU };
void cfg_set_volume(CfgVolume which, int32_t volume);

// The rows of the 3D view and the row of its horizon.
void geom_set_view(int32_t view_height, float horizon);
// The clip rectangle of drawing, in frame pixels (x1 and y1 just outside).
void geom_set_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The rows 2D drawing is moved down by.
void geom_set_top_offset(int32_t rows);
