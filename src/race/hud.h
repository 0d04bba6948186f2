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

// The radar's darkening: the palette colour nearest to 3/4 of a colour,
// cached by a hash of that colour and cleared when the palette changes.
constexpr int HUD_RADAR_CACHE = 4096;
struct RadarCacheSlot {
    int32_t used;
    uint32_t rgb;    // the darkened colour, 0xRRGGBB
    int32_t index;   // its nearest palette entry
};

struct HudRun {
    CdPanel cd;
    int32_t current_song = 1;
    uint32_t cd_first_draw_ms = 0;  // for the blinking song
    int32_t radar_zoom = 24;        // the radar's range: 24, 48, 72 or 0 (off)
    int32_t finish_place = 0;       // the place kept at the finish, 0 none
    int32_t cd_drawn = 0;           // the panel was drawn since it opened
    uint32_t radar_palette_hash = 0;
    RadarCacheSlot radar_cache[HUD_RADAR_CACHE] = {};
};
extern HudRun g_hud;

// The HUD; `full` when the race is neither finished nor timed out and no
// camera swoop runs.
void hud_draw(int full);
// Keeps the player's place at the first call after the finish in
// g_hud.finish_place (hud_draw calls it; a run without the HUD may too).
void hud_keep_finish_place();
// Opens the CD panel with `song` (1..7, else 1) selected.
void hud_cd_panel_open(int song);
void hud_cd_panel_draw(float dt);
// One key (SDL key code) while the panel is open.
void hud_cd_panel_key(int key);
// The CD panel's button under the cursor (a test's press to come).
void hud_cd_panel_point_at(int button);
// M: the radar's range one step further (24, 48, 72, then off and round).
void hud_radar_zoom_step();

// The times of the HUD: "%02d:%02d:%02d" of minutes, seconds and
// hundredths (cut, not rounded); negative and NaN times read 0.
void hud_format_time(float seconds, char *out, int size);
// The panel's bar of a volume: one segment per 1024 (0..31).
int hud_volume_segments(int volume);

// Every text and printf format the HUD and the CD panel hand the text
// drawers of their own (the faces must draw them): the table and its size.
const char *const *hud_drawn_texts(int *count);

// Tests: the millisecond clock of the panel's blinking (null = the steady clock).
void hud_use_clock(uint32_t (*now_ms)());

void hud_reset_run();
