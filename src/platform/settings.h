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

void cfg_reset_run();
