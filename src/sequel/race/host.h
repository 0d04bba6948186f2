// The sequel race's side in the host: its set-up from the switches, the
// placing of its cars and effects between two ticks for drawing, and what
// the game driver draws over the view (HUD, end screens, pause panel,
// attract texts).
#pragma once

#include <cstdint>

struct Drawable;

struct T2HostRun {
    int32_t car_count = 0;  // non-zero: a sequel race is set up in this run
    float lerp_t = 1.0f;    // the frame's fraction between the last two ticks
    // The entries' car Drawables from the dynamic pool (null where the pool
    // was full); the set-up fills them.
    Drawable *cars[4] = {};
};
extern T2HostRun g_t2_host;

void t2r_host_setup(int track, const char *data_folder);
// Runs this track again as a new run (app_restart).
void t2r_restart_track();
void t2r_lerp_cars(float t);

// --- What the set-up loads for drawing (each module owns its own) ---
// The team names of LOCAL/STRINGS.TXT, the HUD fonts and sprites of GAME1
// and the HUD texts of LOCAL/GAME.TXT.
void t2r_hud_setup();
// The attract presentation's texts (LOCAL/ATTRACT.TXT).
void t2r_attract_setup();
// The effect meshes and Drawables (smoke, obstacles, animations, sparks)
// from the data folder; misc_slot is the MISC library's first material
// slot.  Nothing with GV_NOSMOKE.
void t2r_effects_setup(const char *data_folder, int misc_slot);
// After each tick: the race's sparks, obstacles and animations into the
// current effect set (the current one becomes the previous).
void t2r_effects_snapshot();

// --- Every displayed frame ---
// Places the effect Drawables between the last two ticks.
void t2r_sync_effects(float t);
// The HUD and the end screens.
void t2r_hud_draw(float dt);
// The HUD when at least one font set and one sprite are loaded.
void t2r_hud_draw_stub(float dt);
// The loaded sprites from `first` on, numbered (a picture test's sheet).
void t2r_hud_draw_sprite_sheet(int first);

// --- The pause panel and the attract presentation ---
// Opens the pause panel (Esc in a race): its entries, and the CD tracks
// found (looked for once per race).
void t2r_pause_open(int league);
int t2r_pause_is_open();
void t2r_pause_panel(float dt);
// One key while the panel is open; 1 when the player chose quit.
int t2r_pause_key(int key);
// Draws and advances the attract presentation; its phase 0..5.
int t2r_attract_text(float dt);
// A key asks the attract presentation to leave (once).
void t2r_attract_leave();
// 0 running, 1 leaving, 2 done (the race ends).
int t2r_attract_state();

void t2r_host_reset_run();
