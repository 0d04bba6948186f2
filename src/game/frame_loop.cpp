// The race frame loop: once per displayed frame the frame time, the events
// and keys, the input and the fixed steps (game/loop_step.cpp), the camera,
// the view with its overlays, and the presentation.
#include "game/frame_loop.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio/mixer.h"
#include "frontend/intro.h"
#include "game/driver.h"
#include "game/loop_step.h"
#include "game/race_end.h"
#include "game/race_load.h"
#include "game/t2_race.h"
#include "game/test_runs.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/devview.h"
#include "race/effects.h"
#include "race/hud.h"
#include "race/opponents.h"
#include "race/rules.h"
#include "render/fps.h"
#include "render/frame.h"
#include "render/inspect.h"
#include "render/scene_render.h"
#include "sequel/race/t2r.h"
#include "world/mesh.h"
#include "world/walls.h"

namespace {

// Runs a race from its first displayed frame until something clears g_race_loop.running, then
// returns what race_end_leave gives. In each pass race_frame_loop times the frame, handles the
// waiting events, lets frame_movement advance the race or a free view, and renders from the pose
// that leaves in g_race_loop; overlays and the fade go on top before the picture is shown. The
// helpers share their state through g_race_loop, g_drv and g_view rather than through return
// values. Several of them can end the race in mid-frame, so the loop tests running again after the
// events, the movement and the overlays.
constexpr int kTitleSize = 320;

bool has_car() { return g_car_place.body != nullptr && g_cars.count > 0; }

bool in_drive() { return g_view.mode == VIEW_DRIVE; }

// The developer key of a key code, -1 for none.
int developer_key(int key) {
    switch (key) {
    case KEY_TAB: return VIEW_KEY_TAB;
    case '1': return VIEW_KEY_1;
    case '2': return VIEW_KEY_2;
    case '3': return VIEW_KEY_3;
    case '4': return VIEW_KEY_4;
    case '[': return VIEW_KEY_BACK;
    case ']': return VIEW_KEY_FORWARD;
    case KEY_HOME: return VIEW_KEY_HOME;
    case KEY_SPACE: return VIEW_KEY_JUMP;
    case 'v': return VIEW_KEY_ABOVE;
    case 'i': return VIEW_KEY_INSPECT;
    case 'g': return VIEW_KEY_WALLS;
    case 'k': return VIEW_KEY_CULL;
    case 'l': return VIEW_KEY_RUN;
    case 'n': return VIEW_KEY_NEXT_CAR;
    default: return -1;
    }
}

void screenshot(const LapPath *path) {
    RaceLoopRun &L = g_race_loop;
    char name[32];
    // The counter advances even when saving fails, so the numbers of the saved files may have
    // gaps.
    std::snprintf(name, sizeof name, "shot_%03d.ppm", L.shots++);
    if (!vid_save_ppm(name)) return;
    r_picture_report(name, &L.pose);
    std::printf("saved %s  (t=%d)\n", name, cam_path_nearest(path, L.pose.x, L.pose.y));
    std::fflush(stdout);
}

void camera_key() {
    RaceLoopRun &L = g_race_loop;
    if (L.playback) {
        // Steps through -1, 0, 1, 2, 3 and back to -1: from 3, (3 + 2) % 5 - 1 is -1. That value
        // stands for the trackside camera, which drive_camera picks by itself, so no mode is set
        // for it.
        L.replay_camera = (L.replay_camera + 2) % 5 - 1;
        if (L.replay_camera >= 0) cam_set_mode(L.replay_camera);
    } else if (in_drive()) {
        cam_set_mode(loop_next_camera(g_cam.mode, g_drv.cheat_bits));
    }
}

void race_key(int key, const LapPath *path) {
    RaceLoopRun &L = g_race_loop;
    const int developer = g_drv.developer;
    switch (key) {
    case KEY_BACKSPACE:
        if (in_drive() && !L.playback) L.put_back = 1;
        return;
    case KEY_RETURN:
    case KEY_ESCAPE:
        race_end_key(path, key);
        return;
    case KEY_UP:
    case KEY_DOWN:
        // Both receivers get the key: the race's end handling first, then the developer view.
        race_end_key(path, key);
        view_developer_key(key == KEY_UP ? VIEW_KEY_UP : VIEW_KEY_DOWN, developer, has_car(), path);
        return;
    case 'c': camera_key(); return;
    case KEY_F1:
    case KEY_F1 + 1:
    case KEY_F1 + 2:
    case KEY_F1 + 3:
        // The four key codes are consecutive, so the difference is the camera mode: KEY_F1 + 2
        // selects mode 2.
        if (in_drive()) cam_set_mode(key - KEY_F1);
        return;
    case 'm': hud_radar_zoom_step(); return;
    case 'p':
        // The key opens the CD panel only while driving with no end panel and no playback; in the
        // other cases it toggles the pause. A current song outside 1..7 opens the panel at song 1.
        if (in_drive() && !L.panel_shown && !L.playback) {
            int song = g_hud.current_song;
            hud_cd_panel_open(song >= 1 && song <= 7 ? song : 1);
        } else {
            view_toggle_pause();
        }
        return;
    case KEY_F11: vid_toggle_fullscreen(); return;
    case KEY_F12: screenshot(path); return;
    default: break;
    }
    int dev = developer_key(key);
    if (dev >= 0) view_developer_key(dev, developer, has_car(), path);
}

// The first taker wins: the sequel's race, then an open CD panel, then the intro, and last the
// race keys. A key t2_race_key answers with 0 goes on down the chain, while the CD panel and the
// intro swallow even the keys they have no use for.
void key_down(int key, const LapPath *path) {
    if (t2r_race_set_up() && t2_race_key(key)) return;
    if (g_hud.cd.open) {
        hud_cd_panel_key(key);
        return;
    }
    if (g_drv.intro) {
        if (key == KEY_RETURN || key == KEY_KP_ENTER || key == KEY_ESCAPE || key == KEY_SPACE) {
            intro_leave();
        } else if (key == KEY_F12) {
            if (vid_save_ppm("intro.ppm")) std::printf("saved intro.ppm\n");
        }
        return;
    }
    race_key(key, path);
}

void handle_events(const LapPath *path) {
    RaceLoopRun &L = g_race_loop;
    InpLoopEvent e;
    while (inp_poll_loop_event(&e)) {
        if (e.type == INP_EVENT_QUIT) {
            // Set besides running, because the loop also ends for other reasons, such as the cycle
            // test's frame limit.
            L.quit = 1;
            L.running = 0;
            return;
        }
        if (e.type == INP_EVENT_MOUSE_BUTTON) {
            view_developer_key(VIEW_KEY_MOUSE, g_drv.developer, has_car(), path);
        } else if (e.type == INP_EVENT_MOUSE_MOTION) {
            view_mouse_motion(e.dx, e.dy);
        } else if (e.type == INP_EVENT_KEY_DOWN) {
            key_down(e.key, path);
        }
        // A key may have ended the race; events still waiting are then left unread.
        if (!L.running) return;
    }
}

ViewKeys held_view_keys() {
    InpHeldKeys h{};
    inp_held_keys(&h);
    ViewKeys k;
    k.forward = h.w;
    k.back = h.s;
    k.left = h.a;
    k.right = h.d;
    k.up = h.e;
    k.down = h.q;
    k.turn_left = h.left;
    k.turn_right = h.right;
    k.look_up = h.page_up;
    k.look_down = h.page_down;
    k.faster = h.shift;
    k.slower = h.ctrl;
    return k;
}

// The share of the view's height given to geom_set_view as its second value: without GV_EYE, a
// view of 200 rows gives 130.
float eye_factor() { return (float)env_switch_real("GV_EYE", 0.65); }

// The camera of DRIVE after the steps.
void drive_camera() {
    RaceLoopRun &L = g_race_loop;
    CameraPose &pose = L.pose;
    cam_pose_for_mode(&pose);
    const SwoopState &w = g_cam.swoop;
    int32_t view_height;
    // The swoop's values are offsets added to the pose of the current mode, so as they shrink to
    // zero the picture settles on the normal camera. While it is active the view takes the full
    // frame height.
    if (w.active) {
        pose.x += w.x;
        pose.y += w.y;
        pose.height += w.height;
        pose.yaw += w.yaw;
        pose.pitch += w.pitch;
        pose.roll += w.roll;
        view_height = g_geom.height;
    } else {
        const CameraRow &row = k_cam_rows[g_cam.mode % CAM_MODES];
        // A divisor of zero or less counts as 1, which keeps the division below defined.
        int divisor = g_geom.vertical_divisor > 0 ? g_geom.vertical_divisor : 1;
        // Scales the mode's line count to the frame: scale 2, divisor 1, 150 lines and no tall
        // rows give 300.
        view_height = f2i((float)g_geom.scale / (float)divisor * (float)row.view_lines) + g_geom.tall_rows;
    }
    geom_set_view(view_height, (float)view_height * eye_factor());
    // Replaces the pose and the view height set above, so it has to come after them.
    if (g_drv.intro && g_intro.camera_valid) {
        pose = g_intro.pose;
        r_set_excluded_object(g_car_place.body);
        geom_set_view(g_geom.height, (float)g_geom.height * eye_factor());
    }
    // The trackside camera takes over once the race is finished or timed out, or when playback has
    // chosen camera -1. If cam_replay_tv returns false, the pose and view set above stay in use.
    bool tv = g_race_state.finished || L.timeout_stop || (L.playback && L.replay_camera == -1);
    if (tv && !g_drv.intro && !env_get("GV_NOTRACKSIDE") && cam_replay_tv(&pose)) {
        // Lifts the exclusion of any object, since this camera looks at the car from outside.
        r_set_excluded_object(nullptr);
        geom_set_view(g_geom.height, 0.65f * (float)g_geom.height);
    }
    view_follow(&pose);  // a change to a free camera starts from here
}

void frame_movement(float dt, const LapPath *path) {
    RaceLoopRun &L = g_race_loop;
    if (in_drive()) {
        loop_drive_input(path);
        drv_test_cameras();
        loop_run_steps(dt, L.panel_shown || g_hud.cd.open, path);
        // The steps can end the race; the old pose is then left alone, as no further picture is
        // drawn.
        if (L.running) drive_camera();
        return;
    }
    // The sequel's race runs its own ticks while its view is RIDE.
    if (t2r_race_set_up() && g_view.mode == VIEW_RIDE) {
        t2_race_frame(dt, &L.pose);
        view_follow(&L.pose);  // a change to a free camera starts from here
        return;
    }
    view_frame(path, dt, held_view_keys());
    // Rendering reads L.pose, so the free view's result has to be copied there.
    L.pose = g_view.pose;
}

void window_title(const LapPath *path) {
    char title[kTitleSize];
    race_window_title(path, title, sizeof title);
    vid_set_title(title);
}

void smoke_dump(int frame) {
    // Prints on frames 0, 100, 200 and so on, and only with the switch set.
    if (!env_get("GV_SMOKEDUMP") || frame % 100 != 0) return;
    const PlayerCar &c = g_cars.car;
    for (int i = 0; i < SMOKE_PUFFS; i++) {
        const SmokePuff &p = g_smoke.puff[i];
        float x = p.object ? p.object->x : 0, y = p.object ? p.object->y : 0, h = p.object ? p.object->height : 0;
        std::printf("  puff %d on=%d phase %.2f at %.0f, %.0f, %.0f  (car %.0f, %.0f, %.0f) frame %d\n", i, p.active,
                    (double)p.age, (double)x, (double)y, (double)h, (double)c.x, (double)c.y, (double)c.height, frame);
    }
}

void mirror_and_flip() {
    const int w = g_geom.width, h = g_geom.height;
    uint32_t *px = g_fb.colour;
    // The product is formed in 64 bits, so that huge sizes cannot overflow before the limit is
    // tested.
    if (!px || w <= 0 || h <= 0 || (long long)w * h > FRAME_MAX_PIXELS) return;
    if (g_drv.cheat_bits & CHEAT_MIRROR_X) {
        for (int y = 0; y < h; y++) {
            uint32_t *row = px + (size_t)y * (size_t)w;
            // Swaps pixels from both ends towards the middle, and an odd middle one stays: with a
            // width of 5, 0 and 4 change places, then 1 and 3.
            for (int a = 0, b = w - 1; a < b; a++, b--) {
                uint32_t t = row[a];
                row[a] = row[b];
                row[b] = t;
            }
        }
    }
    // Works on the result of the mirroring above, so with both bits set the picture ends up turned
    // by 180 degrees.
    if (g_drv.cheat_bits & CHEAT_MIRROR_Y) {
        for (int y = 0; y < h / 2; y++) {
            uint32_t *a = px + (size_t)y * (size_t)w, *b = px + (size_t)(h - 1 - y) * (size_t)w;
            for (int x = 0; x < w; x++) {
                uint32_t t = a[x];
                a[x] = b[x];
                b[x] = t;
            }
        }
    }
}

void fade_in(float dt) {
    RaceLoopRun &L = g_race_loop;
    if (L.fade >= 1.0f) return;
    // Rises by 2 per second, so the fade lasts half a second: steps of 0.05 s add 0.1 each. The
    // minimum makes it end at exactly 1, where the early return above stops further work.
    L.fade = fminf(1.0f, L.fade + 2.0f * dt);
    const float f = L.fade;
    const int n = g_geom.width * g_geom.height;
    // Source and target are the same buffer: the frame is darkened in place.
    if (g_fb.colour && n > 0 && n <= FRAME_MAX_PIXELS) race_scale_frame(g_fb.colour, g_fb.colour, (size_t)n, f);
    // The sound rises with the same factor as the picture.
    race_sound_level(f);
}

void overlays(float dt) {
    RaceLoopRun &L = g_race_loop;
    if (g_drv.intro) {
        intro_draw();
        if (drv_intro_test_pictures()) L.running = 0;
    } else if (in_drive() && !g_view.from_above && !env_get("GV_NOHUD") && !t2r_race_set_up()) {
        // The HUD is drawn throughout the drive view, but its argument turns 0 during a swoop and
        // after a finish or timeout.
        hud_draw(!g_cam.swoop.active && !g_race_state.finished && !L.timeout_stop);
    }
    if (t2r_race_set_up()) t2_race_overlays(dt);
    if (L.panel_shown) race_end_panel_draw();
    drv_cd_test();
    if (g_hud.cd.open) hud_cd_panel_draw(dt);
}

void frame_log(double upload, double total, int quick) {
    RaceLoopRun &L = g_race_loop;
    if (!L.frame_log) return;
    L.log_frames++;
    L.log_upload += upload;
    if (upload > L.log_upload_max) L.log_upload_max = upload;
    L.log_quick += quick;
    L.log_total += total;
    // Collects at least one second of frames before printing and starting afresh. For 60 frames
    // with an upload sum of 0.12 s the mean is 1000 * 0.12 / 60 = 2.00 ms.
    if (L.log_total < 1.0) return;
    std::printf("frames %d in %.2f s: upload %.2f ms mean, %.2f ms longest; %d quick presents\n", L.log_frames,
                L.log_total, 1000.0 * L.log_upload / L.log_frames, 1000.0 * L.log_upload_max, L.log_quick);
    std::fflush(stdout);
    L.log_frames = L.log_quick = 0;
    L.log_upload = L.log_upload_max = L.log_total = 0;
}

void sync_mouse() {
    RaceLoopRun &L = g_race_loop;
    // The input layer is called only when the wanted mode differs from the last one set.
    if (L.mouse_relative == g_view.mouse_look) return;
    L.mouse_relative = g_view.mouse_look;
    inp_relative_mouse(L.mouse_relative);
}

}  // namespace

void race_window_title(const LapPath *path, char *title, int size) {
    // A sequel race in its own view is the game, not a developer's view:
    // the program's title, as its menu gives the window.
    if (t2r_race_set_up() && g_view.mode == VIEW_RIDE) {
        std::snprintf(title, (size_t)size, "Gravlin");
    } else if (!in_drive()) {
        view_title(path, title, size);
    } else {
        const PlayerCar &c = g_cars.car;
        const RaceState &r = g_race_state;
        // The player is counted on top of the opponents, and the lap shown is the one being
        // driven: 5 opponents and no finished lap read "/6" and "lap 1".
        std::snprintf(title, (size_t)size,
                      "Gravlin   %s   %3.0f km/h   gear %d   %4.0f rpm   POS %d/%d   lap %d  %.1f s  (last %.2f, best %.2f)   "
                      "%s%s   t=%d",
                      g_race_loop.race_clock < LOOP_COUNTDOWN ? "GET READY" : "DRIVE", (double)car_speed_kmh(&c), c.gear,
                      (double)c.revs, g_opp.player_position, g_opp.count + 1, r.laps_done + 1, (double)r.lap_time,
                      (double)r.last_lap, (double)r.best_lap, c.spec.name,
                      c.spin_state != 0 ? "  SPIN" : c.skid != 0 ? "  skid" : "", g_race_loop.lap_sample);
    }
}

int race_frame_loop(const LapPath *path) {
    RaceLoopRun &L = g_race_loop;
    const DrvTestsRun &T = g_drv_tests;
    SDL_Renderer *renderer = nullptr;
    vid_open_window(&renderer);
    SDL_Texture *texture = vid_frame_texture(g_geom.width, g_geom.height);
    drv_tests_begin();
    L.frame_log = env_get("GV_FRAMELOG") != nullptr;

    // The free camera starts at the lap sample of the command line.
    view_start(path, g_drv.shot_t, g_drv.shot_height, has_car());
    L.pose = g_view.pose;
    L.lap_sample = g_car_place.lap_sample;  // where the car was put on the road
    // A bench run starts fully faded in, so fade_in returns at once and its work stays out of the
    // measurement.
    L.fade = T.bench ? 1.0f : 0.0f;

    const double frequency = (double)clk_frequency();
    // Without a display (the tests' dummy driver) nothing paces the frames:
    // each counts as one fixed step, so that a race runs the same however
    // busy the machine is, and as quickly as it can.
    const bool paced = vid_frames_paced() != 0;
    uint64_t last = clk_counter();
    while (L.running) {
        const uint64_t start = clk_counter();
        const float measured = paced ? (float)((double)(start - last) / frequency) : LOOP_STEP;
        float dt = loop_frame_dt(measured, T.walk_demo, T.drive_demo, T.bench);
        // Taken from the start of this frame, so the next measurement covers all of its work and
        // any sleep at its end.
        last = start;
        if (T.bench) L.fade = 1.0f;

        // True only while the player is really driving. It is worked out before the events are
        // read, so they arrive in the matching input mode; a panel opened by one of them changes
        // the mode in the next frame.
        bool play = in_drive() && !L.panel_shown && !g_hud.cd.open && !L.playback && !g_drv.intro &&
                    !g_race_state.finished && !L.timeout_stop;
        inp_set_menu_mode(!play);
        handle_events(path);
        if (!L.running) break;
        // Follows the events, so a change of mouse look made by a key counts in the same frame.
        sync_mouse();

        drv_walk_demo_frame();
        view_apply_seek(path);
        view_apply_mode_request(path);
        frame_movement(dt, path);
        if (!L.running) break;

        if (L.frame % 6 == 0) window_title(path);
        L.anim_phase += 0.3f * dt;
        // Subtracting 1 instead of resetting to 0 keeps the remainder, so the animation does not
        // lose time at the wrap. At 0.3 per second a full cycle takes about 3.3 seconds.
        if (L.anim_phase >= 1.0f) L.anim_phase -= 1.0f;
        mesh_animate_all(f2i(L.anim_phase * 65535.0f));
        smoke_dump(L.frame);
        r_render_view(&L.pose, g_race_load.has_backdrop ? &g_race_load.backdrop : nullptr);
        // Comes before the overlays, so the HUD and panels stay readable when the scene is
        // mirrored or upside down.
        mirror_and_flip();
        overlays(dt);
        // Runs after the overlays, so they fade in with the scene. An open CD panel holds the fade
        // where it is.
        if (!g_drv.intro && !g_hud.cd.open) fade_in(dt);
        bool rumble = t2r_race_set_up() ? t2_race_rumble() != 0
                                        : !L.playback && !g_drv.intro && !g_race_state.finished && !L.timeout_stop &&
                                              !L.panel_shown && !g_hud.cd.open;
        // Called with 0 as well as 1, so that the rumble output learns when the conditions no
        // longer hold.
        race_rumble_output(rumble ? 1 : 0);
        r_draw_fps();
        // Leaves before the upload: the picture just drawn is not shown.
        if (drv_test_prints(path) || !L.running) break;

        vid_upload_frame(texture);
        const double uploaded = (double)(clk_counter() - start) / frequency;
        vid_show_frame(renderer, texture);
        // Waits until a picture has been shown, so a start that fails earlier leaves the guard in
        // place.
        if (g_settings.starting_high) cfg_drop_start_guard();
        // Under 2 ms for the whole frame means that showing it did not wait for the display. The
        // short sleep then keeps the loop from spinning at full speed; unpaced runs skip it to
        // finish as fast as they can.
        const bool quick = (double)(clk_counter() - start) / frequency < 0.002;
        if (quick && paced) clk_sleep_ms(2);
        frame_log(uploaded, (double)(clk_counter() - start) / frequency, quick ? 1 : 0);

        L.frame++;
        // The memory cycle test leaves every race at its 91st frame.
        if (T.cycle_test && L.frame >= 91) L.running = 0;
    }
    // Every way out of the loop, a closed window included, passes through here.
    return race_end_leave();
}
