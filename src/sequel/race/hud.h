// The sequel race's HUD (dashboard or cockpit, speed, gear, place, laps,
// times, messages, countdown, the leader's arrow, the camera caption) and
// its end screens (the summary, then the league results or the records
// table with the choice row).  Drawn from the HUD record the race fills
// each frame; the routines the driver calls are in host.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sequel/race/t2r.h"
#include "sequel/runtime/menu_services.h"

constexpr int T2_HUD_TEXTS = 64;        // lines of LOCAL/GAME.TXT
constexpr int T2_HUD_TEXT_SLOT = 40;
constexpr int T2_TEAM_NAME_SLOT = 16;  // 15 characters
constexpr int T2_STRING_LINES = 260;   // lines of LOCAL/STRINGS.TXT searched for the team names
constexpr float T2_END_SUMMARY_SECONDS = 4.0f;

struct T2HudRun {
    float speed_value = 0, engine_value = 0;  // the needles, smoothed
    float end_clock = 0;      // seconds of the end screen
    int32_t selected_row = 0; // the end screen's choice
    float blink_clock = 0;
    int32_t scroll_first = 0;  // the records page's first row shown
    float scroll_fraction = 0;
    // The cockpit picture, tried once for each car number.
    int16_t *cockpit = nullptr;
    int32_t cockpit_car = -1;  // the car number of the last load, -1 none tried
    int32_t cockpit_loaded = 0;
    char texts[T2_HUD_TEXTS][T2_HUD_TEXT_SLOT] = {};
    int32_t text_count = 0;
    char team_names[4][T2_TEAM_NAME_SLOT] = {{"CONDOR"}, {"ANGELS"}, {"WASP"}, {"ZEUS"}};
};
extern T2HudRun g_t2hud;

// HUD text n (line n of GAME.TXT that is no comment); "" when there is none.
const char *t2r_hud_text(int n);
// "mm:ss:hh" of whole minutes, seconds and cut hundredths, or "--:--:--"
// for the empty time 3599.999.
void t2r_format_time(char *out, size_t size, float seconds);

// Where the HUD reads the race: the race's own readers unless a test puts
// its own (null: the race's own again).
struct T2HudSources {
    void (*fill)(T2HudRecord *out);
    int (*results)(T2ResultRow rows[4]);
    int (*records_update)();
    T2RecordsTable *(*records_table)();
    int (*replay_offered)();
    int (*is_playback)();
    int (*watch_info)(int *team, int *view);
    int (*player_car)();
    T2League *(*league)();
};
void t2r_hud_use_sources(const T2HudSources *sources);

void t2r_hud_reset_run();
