// The end of a first-game race: the five seconds after the finish, the
// automatic replay, the race-over panel and its keys, a saved replay watched,
// and the leaving sequence with the hand-over back to the front end.
#include "game/race_end.h"

#include <cstdio>
#include <cstring>

#include "audio/device.h"
#include "audio/mixer.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "game/race_load.h"
#include "game/t2_race.h"
#include "platform/app.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/keys.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "race/car.h"
#include "race/devview.h"
#include "race/hud.h"
#include "race/opponents.h"
#include "race/records.h"
#include "race/replay.h"
#include "race/rules.h"
#include "render/frame.h"
#include "render/text.h"
#include "sequel/race/t2r.h"
#include "world/font.h"

namespace {

constexpr float kPanelDelay = 5.0f;  // seconds from the finish to what follows
constexpr uint32_t kFadeOutMs = 500;
constexpr int kSoundMenuMove = 6;
// The panel's texts: the race's texts kept with the fonts, in the HUD's font.
constexpr int kPanelFontSet = 0;
constexpr int kTextOver = 19, kTextAgain = 20, kTextLeave = 21;

constexpr uint32_t kUnpacedFrameMs = 20;  // a picture of the fade without a display

struct RaceEndRun {
    uint32_t (*clock_ms)() = nullptr;  // a test's millisecond clock; null: the media layer's
    uint32_t unpaced_ms = 0;
};
RaceEndRun g_race_end;

// The fade's clock.  Without a display to pace the pictures each reading is
// one picture later, as the frame loop counts its frames then.
uint32_t now_ms() {
    if (g_race_end.clock_ms) return g_race_end.clock_ms();
    if (!vid_frames_paced()) return g_race_end.unpaced_ms += kUnpacedFrameMs;
    return clk_ms();
}

void show_panel() {
    g_race_loop.panel_shown = 1;
    g_race_loop.panel_selection = 0;
}

// A playback from its first recorded step; race_start keeps the recording
// because the playback flag is already set.
void start_playback(const LapPath *path, int count) {
    RaceLoopRun &L = g_race_loop;
    L.playback = 1;
    L.playback_position = 0;
    L.playback_count = count;
    L.largest_stray = 0.0f;
    L.replay_camera = -1;
    race_set_replay_playing(1);
    race_start(path);
}

void jump_to_playback_end() { g_race_loop.playback_position = g_race_loop.playback_count; }

// The last frame and the sound fading out together over half a second.
void fade_out() {
    const FrameExtent e = r_frame_extent();
    const size_t n = (size_t)e.width * (size_t)e.height;
    if (!g_fb.colour || n == 0) return;
    uint32_t *copy = (uint32_t *)mem_alloc(n * sizeof(uint32_t));
    if (!copy) return;  // no copy, no fade
    std::memcpy(copy, g_fb.colour, n * sizeof(uint32_t));
    SDL_Renderer *renderer = (SDL_Renderer *)app_slot_get(SLOT_RENDERER);
    SDL_Texture *texture = renderer ? vid_frame_texture(g_geom.width, g_geom.height) : nullptr;
    const uint32_t start = now_ms();
    // Unsigned differences: the clock may wrap round during the fade.
    for (uint32_t elapsed = 0; elapsed < kFadeOutMs; elapsed = now_ms() - start) {
        const float f = 1.0f - (float)elapsed / (float)kFadeOutMs;
        race_scale_frame(copy, g_fb.colour, n, f);
        race_sound_level(f);
        vid_upload_frame(texture);
        vid_show_frame(renderer, texture);
        vid_pump_events();
    }
    mem_free(copy);
}

// The sequel's race keeps its result before the common leaving sequence.
void write_champ_result() {
    const RaceLoopRun &L = g_race_loop;
    const RaceState &r = g_race_state;
    if (!r.finished && !L.timeout_stop) {
        env_unset("GV_CHAMP_RESULT");
        return;
    }
    int place = g_hud.finish_place > 0 ? g_hud.finish_place : g_opp.player_position;
    char text[64];
    std::snprintf(text, sizeof text, "%d,%.2f,%d", place, (double)r.total_time, L.timeout_stop && !r.finished ? 1 : 0);
    env_set("GV_CHAMP_RESULT", text);
}

}  // namespace

void race_scale_frame(const uint32_t *from, uint32_t *to, size_t n, float level) {
    for (size_t i = 0; i < n; i++) {
        uint32_t c = from[i];
        uint32_t r = (uint32_t)f2i((float)(c >> 16 & 255) * level), g = (uint32_t)f2i((float)(c >> 8 & 255) * level),
                 b = (uint32_t)f2i((float)(c & 255) * level);
        to[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

void race_sound_level(float level) {
    const Settings &s = g_settings;
    snd_set_volumes((float)s.volume_fx / 24576.0f * level,
                    (float)s.volume_mu * ((float)s.volume_cd / 24576.0f) / 24576.0f * level);
}

int race_end_after_finish(const LapPath *path) {
    RaceLoopRun &L = g_race_loop;
    const RaceState &r = g_race_state;
    if (L.playback || (!r.finished && !L.timeout_stop)) return 0;
    L.post_finish += LOOP_STEP;
    if (L.post_finish < kPanelDelay) return 0;
    if (env_get("GV_CHAMP") && r.finished) {
        L.running = 0;  // the championship's pages take over
        return 1;
    }
    if (g_drv.race_mode == RACE_MODE_RACE && r.finished && !L.replay_watched && !env_get("GV_NOREPLAY")) {
        start_playback(path, g_replay.count);
        return 1;
    }
    show_panel();
    return 1;
}

void race_end_playback_done() {
    RaceLoopRun &L = g_race_loop;
    L.playback = 0;
    race_set_replay_playing(0);
    L.replay_watched = 1;
    show_panel();
    if (L.replay_from_file) {
        // A saved replay was all the run had to show.
        L.panel_shown = 0;
        L.running = 0;
    }
    if (env_get("GV_REPLAYCHECK")) {
        std::printf("replay: %d steps, strayed at most %.1f units from the race\n", L.playback_count,
                    (double)L.largest_stray);
        std::fflush(stdout);
    }
}

int race_end_key(const LapPath *path, int key) {
    RaceLoopRun &L = g_race_loop;
    switch (key) {
    case KEY_UP:
    case KEY_DOWN:
        if (!L.panel_shown) return 0;
        L.panel_selection = key == KEY_DOWN ? 1 : 0;
        snd_play(kSoundMenuMove);
        return 1;
    case KEY_RETURN:
        if (L.panel_shown) {
            if (L.panel_selection == 1) {
                L.running = 0;
                return 1;
            }
            if (g_drv.replay_saving) rec_after_race(g_drv.track);
            L.playback = 0;
            race_set_replay_playing(0);
            L.replay_watched = 0;
            race_start(path);
            return 1;
        }
        if (L.playback) {
            jump_to_playback_end();
            return 1;
        }
        return 0;
    case KEY_ESCAPE:
        if (g_view.mouse_look) {
            view_release_mouse();
            g_race_loop.mouse_relative = 0;
            inp_relative_mouse(0);
            return 1;
        }
        if (L.playback) {
            jump_to_playback_end();
            return 1;
        }
        // In the sequel's game Esc never leaves from here: a sequel race
        // set up takes it first (t2_race_key), and a sequel run without one
        // (its set-up failed, GV_NOCARS) has no Esc of the first game's.
        if (app_game() == 2) return 0;
        if (g_view.mode == VIEW_DRIVE) {
            // Esc asks first, unless the panel already asks or a demo drives.
            if (L.panel_shown || env_get("GV_DRIVE_DEMO"))
                L.running = 0;
            else
                show_panel();
            return 1;
        }
        L.running = 0;
        return 1;
    default: return 0;
    }
}

void race_end_panel_draw() {
    RaceLoopRun &L = g_race_loop;
    if (!L.panel_shown || !g_fb.colour) return;
    const FrameExtent e = r_frame_extent();
    uint32_t *c = g_fb.colour;
    for (size_t i = 0, n = (size_t)e.width * (size_t)e.height; i < n; i++) {
        uint32_t v = c[i];
        c[i] = 0xFF000000u | ((v >> 16 & 255) * 27 / 64) << 16 | ((v >> 8 & 255) * 27 / 64) << 8 | (v & 255) * 27 / 64;
    }
    const int blink = (L.panel_frames & 16) ? 2 : 14;
    font_center_text_bank2(52, g_font.texts[kTextOver], kPanelFontSet);
    font_center_text(92, g_font.texts[kTextAgain], kPanelFontSet, L.panel_selection == 0 ? blink : 14);
    font_center_text(122, g_font.texts[kTextLeave], kPanelFontSet, L.panel_selection == 1 ? blink : 14);
    L.panel_frames++;
}

void race_end_start_replay_file(const LapPath *path) {
    const char *name = env_get("GV_REPLAYFILE");
    if (!name || g_drv.intro) return;
    // The menu names a file of the home folder; nothing else is opened.
    if (!path_name_is_safe(name)) {
        std::fprintf(stderr, "replay: %s is not a name of a saved replay, the race runs without it\n", name);
        return;
    }
    ReplayStep *steps = rep_buffer();
    if (!steps) {
        std::fprintf(stderr, "replay: no memory for %s, the race runs without it\n", name);
        return;
    }
    ReplayHeader h{};
    const char *why = nullptr;
    char text[160];
    if (!g_race_load.race_set_up || g_cars.count <= 0) {
        why = "has no car to drive in this race";
    } else if (!rep_accept_file(name, g_cars.count, &h, steps, text, sizeof text)) {
        // The records page asks the same, so it offers no replay refused here.
        why = text;
    } else if (h.track != g_drv.track || (h.reversed != 0) != (g_race_load.reversed != 0) ||
               h.car_row != g_cars.selected) {
        // Another race's inputs would drive this one somewhere else entirely.
        std::snprintf(text, sizeof text, "is of track %d%s with car %d, not of this race (track %d%s, car %d)",
                      h.track, h.reversed ? " reversed" : "", h.car_row, g_drv.track,
                      g_race_load.reversed ? " reversed" : "", g_cars.selected);
        why = text;
    }
    if (why) {
        // Nothing half-read is kept: the race records afresh.
        rep_set_recorded(0);
        std::fprintf(stderr, "replay: %s %s, the race runs without it\n", name, why);
        return;
    }
    rep_set_recorded(h.step_count);
    g_race_loop.replay_from_file = 1;
    start_playback(path, h.step_count);
}

int race_end_leave() {
    RaceLoopRun &L = g_race_loop;
    const DriverRun &d = g_drv;
    if (t2r_race_set_up()) t2_race_leave();
    if (d.replay_saving) rec_after_race(d.track);
    const bool demo = env_get("GV_DRIVE_DEMO") || env_get("GV_DEMO");
    if (!L.quit && !d.intro && !demo) fade_out();
    view_release_mouse();
    L.mouse_relative = 0;
    inp_relative_mouse(0);
    snd_shutdown();
    if (!env_get("GV_FROM_MENU")) return 0;  // a race of the command line ends the program
    if (L.quit || demo) return 0;
    env_unset("GV_FROM_MENU");
    env_unset("GV_INTRO");
    if (app_game() == 1) env_unset("GV_CAR");
    if (env_get("GV_CHAMP")) write_champ_result();
    if (g_settings.starting_high) cfg_drop_start_guard();
    app_request_restart(1, nullptr, nullptr);
    return 0;
}

void race_end_use_clock(uint32_t (*now)()) { g_race_end.clock_ms = now; }

void race_end_reset_run() { g_race_end = RaceEndRun{}; }
