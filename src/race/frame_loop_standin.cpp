// Stand-in until the race frame loop is built: it names what it would have
// run and hands back to the front end as a race that was left at once.
#include <cstdio>

#include "platform/app.h"
#include "platform/env.h"
#include "platform/settings.h"
#include "race/driver.h"
#include "race/frame_loop.h"

RaceLoopRun g_race_loop;

void race_loop_reset_run() { g_race_loop = RaceLoopRun{}; }

int race_frame_loop(const LapPath *path) {
    (void)path;
    const DriverRun &d = g_drv;
    if (d.intro)
        std::fprintf(stderr, "intro: the attract race is not built yet (%s, track %d)\n", d.track_folder, d.track);
    else
        std::fprintf(stderr, "race: the race frame loop is not built yet (%s, track %d, mode %d, cheats %d, replays %s)\n",
                     d.track_folder, d.track, d.race_mode, d.cheat_bits, d.replay_saving ? "kept" : "not kept");
    // The leaving sequence's hand-over: a race from the command line ends the
    // program; one from the menu (or the intro) goes back to the front end.
    if (!env_get("GV_FROM_MENU") || env_get("GV_DRIVE_DEMO") || env_get("GV_DEMO")) return 0;
    env_unset("GV_FROM_MENU");
    env_unset("GV_INTRO");
    if (app_game() == 1) env_unset("GV_CAR");
    if (env_get("GV_CHAMP")) env_unset("GV_CHAMP_RESULT");
    if (g_settings.starting_high) cfg_drop_start_guard();
    app_request_restart(1, nullptr, nullptr);
    return 0;
}
