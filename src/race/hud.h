// The first game's race HUD over the 3D view, and the in-race CD panel.
#pragma once

#include <cstdint>

struct CdPanel {
    int32_t open = 0;
    int32_t button = 0;   // 0..6
    int32_t channel = 0;  // 0 "CD", 1 "FX", 2 "MU"
    int32_t song = 1;     // the selected song, 1..7
    float flash = 0;      // the press flash, seconds (0 none)
    float fade = 0;       // the music's fade level while the panel is open
};

struct HudRun {
    CdPanel cd;
    int32_t current_song = 1;
    uint32_t cd_first_draw_ms = 0;  // for the blinking song
    int32_t radar_zoom = 24;        // the radar's range: 24, 48, 72 or 0 (off)
    int32_t finish_place = 0;       // the place kept at the finish, 0 none
};
extern HudRun g_hud;

// The HUD; `full` when the race is neither finished nor timed out and no
// camera swoop runs.
void hud_draw(int full);
// Opens the CD panel with `song` (1..7, else 1) selected.
void hud_cd_panel_open(int song);
void hud_cd_panel_draw(float dt);
// One key (SDL key code) while the panel is open.
void hud_cd_panel_key(int key);

void hud_reset_run();
