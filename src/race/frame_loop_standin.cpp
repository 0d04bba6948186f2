// Stand-in until the race frame loop is built: it names what it would have
// run and hands back to the front end as a race that was left at once.
#include <cstdio>

#include "race/driver.h"
#include "race/frame_loop.h"
#include "race/race_end.h"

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
    return race_end_leave();
}
