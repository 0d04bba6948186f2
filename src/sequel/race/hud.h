// The sequel race's HUD (dashboard or cockpit, speed, gear, place, laps,
// times, messages, countdown, the leader's arrow, the camera caption) and
// its end screens (the summary, then the league results or the records
// table with the choice row).  Drawn from the HUD record the race fills
// each frame; t2r_hud_draw and t2r_format_time are declared in host.h.
#pragma once

#include <cstdint>

#include "platform/settings.h"
#include "sequel/race/t2r.h"
#include "sequel/runtime/menu_services.h"

constexpr float T2_END_SUMMARY_SECONDS = 4.0f;  // the summary before the results or records
constexpr int T2_COCKPIT_ENTRIES = 64000 * 4;   // a cockpit picture of the 640 x 400 frame

struct T2HudRun {
    float speed_value = 0, engine_value = 0;  // the needles, smoothed
    float blink_clock = 0;                    // seconds
    int32_t scroll_first = 0;                 // the records page's first row shown
    float scroll_fraction = 0;
    // The cockpit picture: each car number's picture is tried once a race,
    // so a missing one is not looked for again every frame.
    int16_t *cockpit = nullptr;
    int32_t cockpit_car = -1;  // the car number of the last load, -1 none tried
    int32_t cockpit_loaded = 0;
};
extern T2HudRun g_t2hud;

// The frame's scale, and its rows per layout row (both at least 1).
inline int t2r_hud_scale() { return g_geom.scale < 1 ? 1 : g_geom.scale; }
inline int t2r_hud_row_scale() {
    const int d = g_geom.vertical_divisor < 1 ? 1 : g_geom.vertical_divisor;
    const int r = t2r_hud_scale() / d;
    return r < 1 ? 1 : r;
}
inline bool t2r_hud_is_640x400() { return g_geom.scale == 2 && g_geom.vertical_divisor == 1; }

// HUD text n: line n of GAME.TXT that is no comment; "" when there is none.
const char *t2r_hud_text(int n);

// Where the HUD reads the race: the race's own readers unless a test puts
// its own (null: the race's own again).
struct T2HudSources {
    void (*fill)(T2HudRecord *out);
    int (*results)(T2ResultRow rows[4]);
    int (*records_update)();
    T2RecordsTable *(*records_table)();
    int (*replay_offered)();
    int (*is_playback)();
    int (*caption)(int *team, int *camera_mode);
    int (*player_car)();
    T2League *(*league)();
};
void t2r_hud_use_sources(const T2HudSources *sources);

// Every text and printf format the HUD and the end screens hand the text
// drawers of their own (the faces must draw them).
const char *const *t2r_hud_drawn_texts(int *count);

void t2r_hud_reset_run();
