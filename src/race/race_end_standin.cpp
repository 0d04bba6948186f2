// Stand-in until the end of a race is built: a race that is left at once.
#include "race/race_end.h"

#include "platform/app.h"
#include "platform/env.h"
#include "platform/settings.h"

int race_end_after_finish(const LapPath *path) {
    (void)path;
    return 0;
}

void race_end_playback_done() {}

int race_end_key(const LapPath *path, int key) {
    (void)path;
    (void)key;
    return 0;
}

void race_end_panel_draw() {}

void race_end_start_replay_file(const LapPath *path) { (void)path; }

int race_end_leave() {
    if (!env_get("GV_FROM_MENU") || env_get("GV_DRIVE_DEMO") || env_get("GV_DEMO")) return 0;
    env_unset("GV_FROM_MENU");
    env_unset("GV_INTRO");
    if (app_game() == 1) env_unset("GV_CAR");
    if (env_get("GV_CHAMP")) env_unset("GV_CHAMP_RESULT");
    if (g_settings.starting_high) cfg_drop_start_guard();
    app_request_restart(1, nullptr, nullptr);
    return 0;
}
