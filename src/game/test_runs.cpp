// The driver's test runs.
#include "game/test_runs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "frontend/intro.h"
#include "game/frame_loop.h"
#include "platform/env.h"
#include "platform/video.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/devview.h"
#include "race/hud.h"
#include "race/opponents.h"
#include "race/rules.h"
#include "world/scene.h"
#include "world/walls.h"

// Scripted runs driven by environment switches: walking and driving demos, fixed cameras, timed
// pictures and a memory measurement over repeated cycles. drv_tests_begin turns most switches into
// fields of g_drv_tests, so it has to run before the per-frame functions that read them. In a
// demo, the walk, autopilot and camera functions act on the current frame, while drv_test_prints
// reports it, advances the demo's frame counter and says when the run ends.
DrvTestsRun g_drv_tests;

// Puts the frame counters, the ram's state and the picture count back to their defaults;
// drv_tests_begin leaves these alone, so a second run would otherwise carry on from the first
// one's counts.
void drv_tests_reset_run() { g_drv_tests = DrvTestsRun{}; }

namespace {

constexpr float kRadToDeg = 57.2957795f;

// The heading that points from (x, y) to the point: along (sin h, -cos h).
float heading_to(float x, float y, const float p[2]) { return atan2f(p[0] - x, -(p[1] - y)); }

// The path is treated as a closed loop, and the double modulo also brings a negative sum into
// range: with 100 points, sample 98 and 6 ahead give point 4. The count must be above 0.
const float *path_ahead(const LapPath *path, int sample, int ahead) {
    int n = path->count;
    return path->point[(((sample + ahead) % n) + n) % n];
}

const char *spin_text(const PlayerCar &c, const char *spin, const char *skid) {
    return c.spin_state != 0 ? spin : c.skid != 0 ? skid : "";
}

void walk_demo_line(const LapPath *path, int frame) {
    const ViewState &v = g_view;
    float ground = 0;
    bool found = v.ground && v.ground(v.pose.x, v.pose.y, v.pose.height, 1, &ground);
    if (!found) ground = 0;
    std::printf("demo frame %3d  t=%4d  feet %7.0f  ground %7.0f%s  eyes %+5.0f above feet\n", frame,
                cam_path_nearest(path, v.pose.x, v.pose.y), (double)v.feet, (double)ground, found ? "" : " (none)",
                (double)(v.pose.height - v.feet));
}

void drive_demo_lines(int frame) {
    const PlayerCar &c = g_cars.car;
    std::printf("drive %5.1fs  t=%4d  %3.0f km/h  gear %d  %4.0f rpm  steer %+5.1f deg  z %6.0f  pitch %+4.1f  hits %d%s\n",
                frame / 50.0, g_race_loop.lap_sample, (double)car_speed_kmh(&c), c.gear, (double)c.revs,
                (double)(c.steer_angle * kRadToDeg), (double)c.height, (double)(c.pitch * kRadToDeg),
                g_car_place.contacts, spin_text(c, " SPIN", " skid"));
    std::printf("        marker %d  slip %.2f   car is %.0f inside the nearest wall (least so far %.0f)\n",
                g_race_state.current_marker, (double)c.grip_scale, (double)drv_inside_nearest_wall(c.x, c.y),
                (double)g_drv_tests.least_inside);
}

void opponents_line() {
    std::printf("  %5.1fs  player POS %d  ", (double)g_race_loop.race_clock, g_opp.player_position);
    for (int i = 0; i < g_opp.count && i < OPP_MAX; i++) {
        const Opponent &o = g_opp.opp[i];
        // The speed is scaled so that 21000 units print as 340 km/h.
        std::printf(" [%d: P%d lap %d at %.2f %3.0fkm/h]", i, o.position, o.lap, (double)o.progress,
                    (double)(340.0f * o.speed / 21000.0f));
    }
    std::printf("\n");
}

}  // namespace

void drv_tests_begin() {
    DrvTestsRun &t = g_drv_tests;
    // Below 0 a demo would never reach its last frame: none is run (the
    // start-up said so).
    t.walk_demo = env_switch_int("GV_DEMO", 0);
    t.drive_demo = env_switch_int("GV_DRIVE_DEMO", 0);
    t.autopilot = t.drive_demo != 0 && !env_get("GV_PADTEST");
    t.bench = env_get("GV_BENCH") != nullptr;
    t.cycle_test = env_get("GV_CYCLETEST") != nullptr;
    t.intro_test = env_get("GV_INTRO_TEST") != nullptr;
    t.ram_frames = 0;
    if (const char *ram = env_get("GV_RAM")) {
        // All three values are needed; a partial text sets ram_frames to 0, which keeps
        // drv_autopilot from starting the ram.
        if (std::sscanf(ram, "%d,%d,%f", &t.ram_sample, &t.ram_frames, &t.ram_steer) != 3) t.ram_frames = 0;
    }
    if (const char *vc = env_get("GV_VIEWCHANGE")) {
        // view_frames counts up from 0, so -1 never matches and no camera change happens.
        if (std::sscanf(vc, "%d,%d", &t.view_change_frame, &t.view_change_camera) != 2) t.view_change_frame = -1;
    }
}

// Steers at the near point and picks the speed from the bend towards the far one. The gain of 4
// reaches full steering at 0.25 rad off. A far point 0.2 rad off gives a target of 10000: throttle
// below it, brake above 11500, coasting between; from 0.4 rad on the target stays at 4000.
void drv_autopilot_rule(float x, float y, float heading, float speed, const float near[2], const float far[2],
                        CarControls *out) {
    float steer = 4.0f * cam_wrap_pi(heading_to(x, y, near) - heading);
    out->steer = steer < -1.0f ? -1.0f : steer > 1.0f ? 1.0f : steer;
    float a = fabsf(cam_wrap_pi(heading_to(x, y, far) - heading));
    float target = fmaxf(4000.0f, 16000.0f - 30000.0f * a);
    out->throttle = speed < target ? 1.0f : 0.0f;
    out->brake = speed > target + 1500.0f ? 1.0f : 0.0f;
}

// Returns 1 when it has replaced the controls, 0 when they stay the caller's. Only the caller's
// gear step survives the clearing.
int drv_autopilot(const LapPath *path, CarControls *controls) {
    DrvTestsRun &t = g_drv_tests;
    if (!t.autopilot) return 0;
    const PlayerCar &c = g_cars.car;
    int gear = controls->gear_step;
    *controls = CarControls{};
    controls->gear_step = gear;
    if (path && path->count > 0) {
        int s = g_race_loop.lap_sample;
        drv_autopilot_rule(c.x, c.y, c.heading, c.speed, path_ahead(path, s, 6), path_ahead(path, s, 30), controls);
    }
    // ram_on goes from 0 (waiting for the lap sample) to 1 (ramming) to 2 (done) and not back, so
    // the ram happens once. It overrides the path steering for ram_frames calls, the starting one
    // included.
    if (t.ram_frames > 0 && t.ram_on == 0 && g_race_loop.lap_sample >= t.ram_sample) t.ram_on = 1;
    if (t.ram_on == 1) {
        controls->throttle = 1;
        controls->brake = 0;
        controls->steer = t.ram_steer;
        if (--t.ram_frames <= 0) t.ram_on = 2;
    }
    return 1;
}

void drv_test_cameras() {
    DrvTestsRun &t = g_drv_tests;
    if (t.view_frames == 0) {
        if (env_get("GV_VIEW")) cam_fix_mode(env_view_switch(4));
    }
    if (t.view_frames == t.view_change_frame) cam_set_mode(t.view_change_camera);
    t.view_frames++;
}

// The start and the jump are tied to walk_frames, which drv_test_prints advances; without that
// call after each frame the walk would be started again.
void drv_walk_demo_frame() {
    DrvTestsRun &t = g_drv_tests;
    if (!t.walk_demo) return;
    if (t.walk_frames == 0) {
        view_start_demo_walk();
    }
    if (t.walk_frames == t.walk_demo / 2) view_jump();
}

void drv_cd_test() {
    const char *v = env_get("GV_CDTEST");
    if (!v || g_race_loop.race_clock <= 7.0f || g_hud.cd.open) return;
    // The remainder keeps the sign of the number, so the next line lifts negatives into 0..6: -1
    // becomes song 6.
    const int song = env_int("GV_CDTEST", 0) % 7;
    hud_cd_panel_open(song < 0 ? song + 7 : song);
    hud_cd_panel_point_at(3);
}

int drv_intro_test_pictures() {
    DrvTestsRun &t = g_drv_tests;
    if (!t.intro_test || t.intro_pictures >= 8) return t.intro_test && t.intro_pictures >= 8;
    // Pictures fall due at 1.5 s, 4 s and so on up to 19 s for the eighth. At most one is saved
    // per call, so a late one is caught up on the next.
    if (g_intro.clock >= 2.5f * (float)t.intro_pictures + 1.5f) {
        char name[32];
        std::snprintf(name, sizeof name, "intro_%d.ppm", t.intro_pictures);
        vid_save_ppm(name);
        t.intro_pictures++;
    }
    return t.intro_pictures >= 8;
}

// Picks the wall whose reference point is closest, comparing squared distances, then projects the
// offset from that point on an axis set by the wall's direction and signs it with trk_wall_side.
// Without a scene or walls the result is 0.
float drv_inside_nearest_wall(float x, float y) {
    const Scene *s = scene_current;
    if (!s || s->wall_count <= 0) return 0;
    int best = -1;
    float best_d = 0;
    for (int i = 0; i < s->wall_count && i < SCENE_MAX_WALLS; i++) {
        float dx = x - s->walls[i].ref_x, dy = y - s->walls[i].ref_y;
        float d = dx * dx + dy * dy;
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    const WallSegment &w = s->walls[best];
    return ((x - w.ref_x) * cosf(w.direction) - (y - w.ref_y) * sinf(w.direction)) * trk_wall_side[best];
}

int drv_test_prints(const LapPath *path) {
    DrvTestsRun &t = g_drv_tests;
    int end = 0;
    if (t.drive_demo) {
        int f = t.drive_frames;
        const PlayerCar &c = g_cars.car;
        float inside = drv_inside_nearest_wall(c.x, c.y);
        // Taken on every frame, not just the printed ones, so the printed minimum covers the
        // frames between. least_set makes the first distance count whatever least_inside held.
        if (!t.least_set || inside < t.least_inside) t.least_inside = inside;
        t.least_set = 1;
        // Frames count from 0 and the last one is printed too: a demo of 120 prints at 0, 50, 100
        // and 120.
        if (f % 50 == 0 || f == t.drive_demo) drive_demo_lines(f);
        if (env_get("GV_OPPDUMP") && f % 250 == 0) opponents_line();
        if (f == t.drive_demo) end = 1;
        t.drive_frames++;
    }
    if (t.walk_demo) {
        int f = t.walk_frames;
        if (f % 20 == 0 || f == t.walk_demo) walk_demo_line(path, f);
        if (f == t.walk_demo) end = 1;
        t.walk_frames++;
    }
    if (end) {
        vid_save_ppm("demo.ppm");
        std::fflush(stdout);
    }
    return end;
}

// The second number of the statm text is the resident size in pages; an unreadable file or a
// malformed line gives 0.
long drv_resident_pages(const char *statm_path) {
    FILE *f = std::fopen(statm_path, "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    int got = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return got == 2 && resident > 0 ? resident : 0;
}

int drv_cycle_test_step() {
    int cycles = env_int("GV_CYCLETEST", 0);
    int cycle = env_switch_int("GV_CYCLE_AT", 0);
    // Dividing by 256 gives megabytes for pages of 4 KB: 25600 pages print as 100 MB.
    std::printf("cycle %d: %ld MB held\n", cycle, drv_resident_pages("/proc/self/statm") / 256);
    if (cycles <= cycle) return 1;
    char text[16];
    std::snprintf(text, sizeof text, "%d", cycle + 1);
    // The cycle number lives in the environment, so resetting g_drv_tests does not lose it.
    // GV_CYCLETEST=2 prints cycles 0, 1 and 2 and returns 1 at the last.
    env_set("GV_CYCLE_AT", text);
    return 0;
}
