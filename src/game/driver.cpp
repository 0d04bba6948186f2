// The game driver: the start of every run and the dispatch of the front end.
#include "game/driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/loading.h"
#include "frontend/menu.h"
#include "game/race_run.h"
#include "game/test_runs.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "race/records.h"
#include "sequel/menu/t2m.h"
#include "sequel/runtime/dumps.h"

namespace {

void set_number(const char *name, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    env_set(name, text);
}

// Drops the high-resolution start guard before a restart into a race: the
// race's own first picture decides.
void clear_start_guard() {
    if (g_settings.starting_high) cfg_drop_start_guard();
}

// A restart into a race run on a first-game track folder.
void restart_into_race(const char *folder, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    app_request_restart(3, folder, text);
}

int sequel_race_now(int track, bool from_menu) {
    // Step 7: a sequel run that came back from a race ends the program,
    // unless the plain menu has just chosen the next one.
    if (!from_menu && env_get("GV_FROM_RACE")) return 0;
    if (track < 1 || track > 7) track = 1;
    char folder[32];
    std::snprintf(folder, sizeof folder, "build/dec/MAP%d", track);
    restart_into_race(folder, track);
    return 0;
}

// The attract race: the next track of the records, its switches, a restart.
int start_intro(int car) {
    rec_load();
    rec_next_intro();
    rec_save();
    env_set("GV_INTRO", "1");
    env_set("GV_INTRO_DONE", "1");
    int track = g_records.next_intro + 1;
    char folder[32];
    std::snprintf(folder, sizeof folder, "build/dec/MAP%d%s", track, "");
    set_number("GV_CAR", car);
    env_set("GV_FROM_MENU", "1");
    clear_start_guard();
    restart_into_race(folder, track);
    return 0;
}

}  // namespace

void drv_begin_run(int argc, char **argv) {
    g_drv.argc = argc;
    g_drv.argv = argv;
    g_drv.developer = app_developer_mode();
    cfg_keep_run_args(argc, argv);
    cfg_load_and_pick_resolution();
}

DrvSequelFrontEnd drv_sequel_front_end(const char *current_driver, const char *env_video_driver) {
    const char *menu3d = env_get("GV_T2MENU3D");
    // A value that is no number counts as 0 (noted at start-up).
    const int menu3d_number = env_switch_int("GV_T2MENU3D", 0);
    bool menu3d_on = menu3d && menu3d_number != 0;
    bool menu3d_off = menu3d && menu3d_number == 0;
    if (env_get("GV_NOMENU")) return menu3d_on ? DRV_T2_MENU3D : DRV_T2_RACE;
    bool test = env_get("GV_T2PHYS") || env_get("GV_T2ROBOT") || env_get("GV_T2SCRIPT") || env_get("GV_SNDWAV") ||
                env_get("GV_FRAMELOG") || env_get("GV_SNDLOG");
    bool current_dummy = current_driver && std::strcmp(current_driver, "dummy") == 0;
    // A test run or a run without a display races at once unless it names
    // a menu: GV_T2MENU3D non-zero the 3D menu, GV_T2PLAINMENU the plain one
    // (so that a test goes from the plain menu to a race and back).
    const bool plain = env_get("GV_T2PLAINMENU") != nullptr;
    if (test || current_dummy) return menu3d_on ? DRV_T2_MENU3D : plain ? DRV_T2_PLAIN_MENU : DRV_T2_RACE;
    // Pictures of the menus without a display.
    if (env_video_driver && std::strcmp(env_video_driver, "dummy") == 0) {
        bool shot = env_get("GV_T2MENU_SHOT");
        if (menu3d_on) return DRV_T2_MENU3D;
        if (menu3d_off) return shot || plain ? DRV_T2_PLAIN_MENU : DRV_T2_RACE;
        if (plain) return DRV_T2_PLAIN_MENU;
        return shot ? DRV_T2_MENU3D : DRV_T2_RACE;
    }
    if (menu3d) return menu3d_on ? DRV_T2_MENU3D : DRV_T2_PLAIN_MENU;
    return env_get("GV_T2PLAINMENU") ? DRV_T2_PLAIN_MENU : DRV_T2_MENU3D;
}

int drv_front_end_sequel() {
    int track = env_get("GV_TRACK") ? env_int("GV_TRACK", 1) : 1;
    switch (drv_sequel_front_end(vid_current_driver(), std::getenv("SDL_VIDEODRIVER"))) {
    case DRV_T2_MENU3D:
        // The memory cycle test counts the sequel's menu runs as it counts
        // the first game's front-end runs.
        if (env_get("GV_CYCLETEST") && drv_cycle_test_step()) return 0;
        // A menu that a failing service ended ends the program with a failure.
        t2m_run_menu3d();
        return t2m_menu_failed() ? 1 : 0;
    case DRV_T2_PLAIN_MENU:
        // The memory cycle test of the plain menu, as the first game's.
        if (env_get("GV_CYCLETEST") && drv_cycle_test_step()) return 0;
        track = t2m_plain_menu();
        if (track == 0) return 0;
        env_set("GV_FROM_MENU", "1");
        return sequel_race_now(track, true);
    case DRV_T2_RACE:
        break;
    }
    return sequel_race_now(track, false);
}

int drv_after_menu(int result, int track, int car) {
    if (result == 0) return 0;
    if (result == 2) return start_intro(car);
    env_unset("GV_INTRO");
    env_set("GV_INTRO_DONE", "1");
    if (track < 1 || track > 12) track = 1;
    bool reversed = track > 6;
    int forward = reversed ? track - 6 : track;
    char folder[32];
    std::snprintf(folder, sizeof folder, "build/dec/MAP%d%s", forward, reversed ? "I" : "");
    set_number("GV_CAR", car);
    env_set("GV_FROM_MENU", "1");
    if (!menu_loading_screen(forward)) return 0;
    clear_start_guard();
    restart_into_race(folder, forward);
    return 0;
}

int drv_front_end_game1() {
    int track = 1, car = 0;
    if (env_get("GV_CYCLETEST") && drv_cycle_test_step()) return 0;
    bool menu = env_get("GV_INTRO_DONE") || env_get("GV_NOINTRO") || env_get("GV_MENU_SHOT") ||
                env_get("GV_MENU_KEYS") || env_get("GV_CHAMP") || env_get("GV_FROM_RACE") ||
                (app_both_games() && !env_get("GV_GAME_CHOSEN"));
    if (!menu) return start_intro(car);
    int result = menu_run(&track, &car);
    return drv_after_menu(result, track, car);
}

void drv_start_race_run() {
    DriverRun &d = g_drv;
    d.track_folder = d.argv[1];
    d.track = d.argc == 2 ? 1 : std::atoi(d.argv[2]);
    if (const char *mode = env_get("GV_MODE")) {
        d.race_mode = std::strcmp(mode, "cones") == 0    ? RACE_MODE_CONES
                      : std::strcmp(mode, "slalom") == 0 ? RACE_MODE_SLALOM
                      : std::strcmp(mode, "attack") == 0 ? RACE_MODE_ATTACK
                                                         : RACE_MODE_RACE;
    }
    rec_load();
    d.intro = env_get("GV_INTRO") != nullptr;
    if (d.intro) {
        d.race_mode = RACE_MODE_RACE;
        d.hud_sprite_name = "build/dec/GRAF/LOGOL.SPR";
        d.hud_font_name = "build/dec/GRAF/ATTRL.FNT";
    } else {
        d.cheat_bits = env_switch_int("GV_CHEAT", 0);
    }
    bool no_saving = (env_get("GV_DRIVE_DEMO") && !env_get("GV_RECORDTEST")) || env_get("GV_REPLAYFILE");
    d.replay_saving = !no_saving && !d.intro;
    d.lap_to_beat = 0.0f;
    if (d.race_mode == RACE_MODE_RACE && d.track >= 1 && d.track <= 6)
        d.lap_to_beat = g_records.tracks[d.track - 1].lap_time[0];
    if (d.argc > 4) {
        d.shot_file = std::strcmp(d.argv[3], "--shot") == 0 ? d.argv[4] : nullptr;
        d.shot_t = d.argc >= 6 ? (float)std::atof(d.argv[5]) : 0.0f;
        d.shot_height = d.argc >= 7 ? (float)std::atof(d.argv[6]) : 600.0f;
        if (d.argc >= 8) d.shot_run_filter = std::atoi(d.argv[7]);
    }
}

int drv_main(int argc, char **argv) {
    drv_begin_run(argc, argv);
    if (argc <= 1) {
        if (app_game() == 2) {
            if (!t2_is_built_in()) {
                std::fprintf(stderr, "Tarvok 2 is not in this build\n");
                return 0;
            }
            return drv_front_end_sequel();
        }
        return drv_front_end_game1();
    }
    drv_start_race_run();
    return drv_race_run();
}
