// The sequel's race in the game driver: ticks at the sequel's rate, each
// displayed frame between the last two of them, its keys and its end.
#include "game/t2_race.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio/cdstream.h"
#include "platform/env.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "race/devview.h"
#include "race/effects.h"
#include "race/run_state.h"
#include "render/render.h"
#include "sequel/menu/t2m.h"
#include "sequel/race/t2r.h"
#include "sequel/runtime/menu_services.h"
#include "world/font.h"

T2RaceRun g_t2_race;
const int k_t2_camera_modes[5] = {2, 6, 4, 3, 1};

namespace {

bool in_league() { return (t2r_game_kind() & ~T2_GAME_ATTRACT) == T2_GAME_LEAGUE; }
bool attract_race() { return (t2r_game_kind() & T2_GAME_ATTRACT) != 0; }
bool enter_key(int key) { return key == KEY_RETURN || key == KEY_KP_ENTER; }
// F5, F11 and F12 keep their meaning over the sequel's panels.
bool ordinary_key(int key) { return key == KEY_F1 + 4 || key == KEY_F11 || key == KEY_F12; }

// The race's results into the plain menu's league, while a league is active.
void league_results() {
    if (!in_league() || t2r_is_playback()) return;
    if (!t2m_league_active()) return;
    T2ResultRow rows[4] = {};
    const int n = t2r_results_table(rows);
    t2m_league_take_results(rows, n);
}

// The race's HUD and end screens are drawn (not from above, not turned off,
// their fonts and sprites there).
bool hud_shown() {
    return !g_view.from_above && !env_get("GV_NOHUD") && g_font.sets_loaded > 0 && g_font.sprites_loaded > 0;
}

bool keeps_result() { return env_get("GV_T2MENU3D") && env_get("GV_FROM_MENU"); }

// The CD tracks offered: looked for once a race, since each look tries files.
void find_cd_tracks() {
    T2RaceRun &r = g_t2_race;
    if (r.cd_tracks_found) return;
    r.cd_tracks_found = 1;
    char path[512];
    for (int t = T2_CD_TRACK_FIRST; t <= T2_CD_TRACK_LAST && cd_find_track(t, path, sizeof path); t++)
        r.cd_last_track = t;
}

void open_pause_panel() {
    find_cd_tracks();
    t2r_pause_open(!in_league(), T2_CD_TRACK_FIRST, g_t2_race.cd_last_track);
}

// The end screen's choice row.
int end_screen_key(int key) {
    const int row = t2r_end_row();
    const int offered = t2r_replay_offered() ? 1 : 0;
    if (key == KEY_LEFT) {
        if (row > 0) t2r_set_end_row(row - 1);
        return 1;
    }
    if (key == KEY_RIGHT) {
        if (row < offered + (in_league() ? 0 : 1)) t2r_set_end_row(row + 1);
        return 1;
    }
    if (!enter_key(key) && key != KEY_SPACE) return 0;
    const int choice = offered ? row : row + 1;  // 0 watch the replay, 1 race again (league: leave), 2 leave
    const bool playback = t2r_is_playback() != 0;
    // The page under the choice row enters the race's records when it is
    // first drawn, a frame after the row takes keys: a choice on that frame
    // would leave the race's times and replay unkept.  Entered once.
    if (hud_shown()) t2r_records_update();
    league_results();
    if (!playback && keeps_result()) t2r_keep_result();
    t2r_replay_set_loaded(choice == 0);
    if (choice == 0 || (choice == 1 && !in_league())) t2r_restart_track();
    g_race_loop.running = 0;
    return 1;
}

// GV_T2ENDKEYS: the end screen's keys of a scripted run, one a frame.
void end_screen_script() {
    const char *script = env_get("GV_T2ENDKEYS");
    if (!script || t2r_end_clock() < 4.0f) return;
    T2RaceRun &r = g_t2_race;
    while (script[r.end_keys_used] != '\0') {
        const char letter = script[r.end_keys_used++];
        const int key = letter == 'L' ? KEY_LEFT : letter == 'R' ? KEY_RIGHT : letter == 'E' ? KEY_RETURN : 0;
        if (key != 0) {
            t2_race_key(key);
            return;
        }
        std::fprintf(stderr, "tarvok 2: GV_T2ENDKEYS takes L, R and E; '%c' is skipped\n", letter);
    }
}

// Esc in a replay skips to its end: the rest of its ticks run at once, so
// that the end screen shows the race as the recording finished it (the
// player's place and time, the other cars' results), as after watching it,
// and not the race as it stood at the key.  The played car is done at the
// latest when its frames run out; should it not be, the replay ends there.
void skip_replay() {
    for (int n = 0; n <= T2_REPLAY_FRAMES + 1 && !t2r_player_finished(); n++) {
        t2r_set_controls(0, 0, 0, 0, 0, 0);
        t2r_tick();
    }
    if (!t2r_player_finished()) t2r_mark_race_over();
}

void set_camera(int index) {
    g_t2_race.camera = index & 3;
    t2r_camera_reset(k_t2_camera_modes[g_t2_race.camera]);
}

}  // namespace

void t2_race_set_up(int track, const char *view_folder) {
    t2r_host_setup(track, view_folder);
    g_t2_race.interpolation = 1.0f;
    t2r_lerp_cars(1.0f);
    t2r_sync_effects(1.0f);
}

int t2_race_ticks_owed(float *accumulator, float dt, float rate) {
    *accumulator = std::fmin(T2_RACE_ACCUMULATOR_MAX, *accumulator + dt);
    const float step = 1.0f / rate;
    int n = 0;
    while (*accumulator >= step) {
        *accumulator -= step;
        n++;
    }
    return n;
}

void t2_race_replay_test_input(int n, DriveInput *in) {
    *in = DriveInput{};
    in->throttle = 1.0f;
    in->brake = (n / 61) % 5 == 4 ? 1.0f : 0.0f;
    const int turn = (n / 23) % 4;
    in->steer = turn == 1 ? 1.0f : turn == 3 ? -1.0f : 0.0f;
}

void t2_race_frame(float dt, CameraPose *pose) {
    T2RaceRun &r = g_t2_race;
    DriveInput in{};
    inp_read_controls(&in);
    // A two-player race: the second player on their own keys.
    {
        int held[6], keys = 0;
        for (int k = 0; k < 6; k++) {
            const int code = t2r_second_player_key(k);
            keys += code != 0;
            held[k] = code != 0 && inp_set1_down(code);
        }
        if (keys) t2r_set_second_controls(held);
    }
    const bool stopped = g_view.paused || t2r_pause_is_open();
    const float rate = t2r_tick_rate();
    const int ticks = t2_race_ticks_owed(&r.accumulator, stopped ? 0.0f : dt, rate);
    // No count above 0, no test (noted at start-up): the pattern would
    // drive for ever.
    const char *replay_test = env_switch_int("GV_T2REPLAYTEST", 0) > 0 ? env_get("GV_T2REPLAYTEST") : nullptr;
    const DriveInput keys = in;
    for (int i = 0; i < ticks; i++) {
        if (replay_test && !t2r_is_playback()) {
            const int n = r.replay_test_ticks++;
            t2_race_replay_test_input(n, &in);
            const int end = env_switch_int("GV_T2REPLAYTEST", 0);
            // A recording the next run would not play back would bring the
            // race round to this tick again, run after run.
            if (r.replay_test_ticks == end && t2r_replay_frames_to_play() < T2_REPLAY_MIN_FRAMES) {
                std::fprintf(stderr,
                             "tarvok 2: GV_T2REPLAYTEST=%d: the race keeps %d replay frames for the next run, fewer "
                             "than the %d a playback needs; the test ends\n",
                             end, t2r_replay_frames_to_play(), T2_REPLAY_MIN_FRAMES);
                env_unset("GV_T2REPLAYTEST");
                replay_test = nullptr;
                in = keys;
            } else if (r.replay_test_ticks == end) {
                t2r_replay_write();
                t2r_replay_set_loaded(1);
                if (env_get("GV_T2REPLAYFILE")) t2r_replay_reload_last();
                std::printf("t2: replay\n");
                std::fflush(stdout);
                t2r_restart_track();
            }
        }
        t2r_set_controls(in.throttle > 0.3f, in.brake > 0.3f, in.steer > 0.3f, in.steer < -0.3f, in.gear_up_held,
                         in.gear_down_held);
        t2r_tick();
    }
    r.frames++;
    if (env_get("GV_T2AGAINTEST") && r.frames == env_switch_int("GV_T2AGAINTEST", 0)) {
        env_unset("GV_T2AGAINTEST");
        std::printf("t2: race again\n");
        std::fflush(stdout);
        t2r_restart_track();
    }
    const float t = r.accumulator * rate;
    r.interpolation = t;
    t2r_lerp_cars(t);
    t2r_sync_effects(t);
    t2r_lerp_camera(pose, t);
}

void t2_race_overlays(float dt) {
    const bool paused = g_view.paused != 0, panel = t2r_pause_is_open() != 0;
    if (attract_race()) {
        t2r_attract_text(paused ? 0.0f : dt);
        if (t2r_attract_leave_state() == 2) g_race_loop.running = 0;
    } else if (hud_shown()) {
        t2r_hud_draw(paused || panel ? 0.0f : dt);
    }
    if (t2r_pause_is_open()) t2r_pause_panel(dt);
    if (!attract_race() && !t2r_pause_is_open()) end_screen_script();
}

int t2_race_rumble() {
    T2Rumble r;
    t2r_read_rumble(&r);
    const bool allowed = !r.finished && !t2r_pause_is_open() && !attract_race() && !t2r_is_playback();
    race_rumble_set(r.heavy, r.light);
    return allowed ? 1 : 0;
}

int t2_race_key(int key) {
    if (t2r_pause_is_open()) {
        if (ordinary_key(key)) return 0;
        if (t2r_pause_key(key)) g_race_loop.running = 0;
        return 1;
    }
    if (attract_race()) {
        if (ordinary_key(key)) return 0;
        if (enter_key(key) || key == KEY_ESCAPE || key == KEY_SPACE) t2r_attract_ask_leave();
        return 1;
    }
    if (t2r_end_clock() >= 4.0f && end_screen_key(key)) return 1;
    switch (key) {
    case KEY_ESCAPE:
        if (g_view.mouse_look) return 0;  // it only gives the mouse back
        if (t2r_is_playback()) {
            if (t2r_end_clock() == 0.0f && !t2r_player_finished()) skip_replay();
        } else if (!t2r_player_finished() && t2r_end_clock() == 0.0f) {
            open_pause_panel();
        }
        return 1;
    case 'r':
    case 'm':
        t2r_toggle_mirror();
        return 1;
    case 'c': set_camera(g_t2_race.camera + 1); return 1;
    case KEY_F1:
    case KEY_F1 + 1:
    case KEY_F1 + 2:
    case KEY_F1 + 3: set_camera(key - KEY_F1); return 1;
    case KEY_F9:
        if (!t2r_is_playback()) return 0;
        t2r_camera_reset(1);
        return 1;
    case KEY_F11:
        if (!t2r_is_playback()) return 0;  // full screen
        t2r_watch_next_car();
        return 1;
    default: return 0;
    }
}

void t2_race_leave() {
    t2r_ghost_save();
    if (attract_race()) return;
    if (keeps_result()) t2r_keep_result();
    league_results();
}

void t2_race_reset_run() { g_t2_race = T2RaceRun{}; }
