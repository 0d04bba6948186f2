// The sequel's physics test; see t2_phys.h.  Everything it prints goes to
// standard output in one fixed order, so that two runs of one script print
// the same bytes.
#include "game/t2_phys.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/t2_tests.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "race/run_state.h"
#include "sequel/race/t2r.h"
#include "sequel/runtime/dumps.h"
#include "sequel/runtime/world_query.h"
#include "world/mesh.h"
#include "world/scene.h"

namespace {

// Runs the sequel's race without a window and prints what the cars do. drv_t2_physics_test applies
// the GV_ switches, sets the race up and places the cars, then prints a ground diagnosis, plays a
// script through run_script or counts ticks through run_ticks. Both runners turn their input into
// controls, call t2r_race_frame once per step and print from snapshots of the cars. The race state
// lives behind the t2r_ calls: difficulty and laps are set before the set-up, positions after it.
constexpr int kCameraModes[5] = {2, 6, 4, 3, 1};  // GV_VIEW 0..4
constexpr int kMaxLine = 256;

// The double remainder keeps negative views inside the table: -1 gives index 4, mode 1, and 7
// gives index 2, mode 4.
int camera_mode(int v) { return kCameraModes[((v % 5) + 5) % 5]; }

// "%x,%d" of GV_T2PEEK: offset and count, count `count` when not given.
void peek_switch(uint32_t *offset, int *count) {
    const char *v = env_get("GV_T2PEEK");
    if (!v) return;
    unsigned o = 0;
    int n = 0;
    // The offset is read as hexadecimal, with or without "0x": "574,10" means offset 0x574 and a
    // decimal count of 10. Text that does not start with a number leaves both of the caller's
    // values alone.
    const int got = std::sscanf(v, "%x,%d", &o, &n);
    if (got >= 1) *offset = o;
    if (got >= 2) *count = n;
}

void print_state_lines(int tick, int cars) {
    for (int c = 0; c < cars; c++) {
        T2CarSnapshot s;
        t2r_car_snapshot(c, &s);
        // Car 0 gets the full line with its tick; the other cars get a shorter one below it.
        if (c == 0)
            std::printf("t2 %4d  at %7d %7d  height %6d  heading %6.3f  tilt %6.3f %6.3f  speed %8.2f  gear %d  rpm %6.0f  "
                        "steer %5.2f  look %04x\n",
                        tick, s.x, s.z, s.height, s.heading, s.pitch, s.roll, s.speed, s.gear, s.engine_speed,
                        s.wheel_steer, s.look_flags);
        else
            std::printf("   car %d  at %7d %7d  height %6d  heading %6.3f  speed %8.2f  gear %d\n", c, s.x, s.z,
                        s.height, s.heading, s.speed, s.gear);
    }
    if (env_get("GV_T2WHEELS") && cars > 0) {
        T2CarSnapshot s;
        t2r_car_snapshot(0, &s);
        std::printf("        wheels on the ground %d %d %d %d  ground at %d %d %d %d  kinds %d %d %d %d\n",
                    s.wheel_ground_found[0], s.wheel_ground_found[1], s.wheel_ground_found[2], s.wheel_ground_found[3],
                    s.wheel_ground_height[0], s.wheel_ground_height[1], s.wheel_ground_height[2],
                    s.wheel_ground_height[3], s.wheel_surface[0], s.wheel_surface[1], s.wheel_surface[2],
                    s.wheel_surface[3]);
    }
}

void print_frame_line(int tick, int cars) {
    std::printf("F %d", tick);
    for (int c = 0; c < cars; c++) {
        T2CarSnapshot s;
        t2r_car_snapshot(c, &s);
        std::printf(" | %d %d %d %.4f %.2f %.5f %.5f", s.x, s.z, s.height, s.heading, s.speed, s.pitch, s.roll);
    }
    std::printf("\n");
}

// The ground diagnosis at (x, z): every piece whose bounding circle holds
// the point, and how each face of its ground list stands to it.
void ground_diagnosis(int x, int z) {
    const Scene *sc = scene_current;
    if (!sc) return;
    // Limits the count to the size of the piece array, whatever the scene holds.
    const int n = sc->piece_count < 0 ? 0 : sc->piece_count > SCENE_MAX_PIECES ? SCENE_MAX_PIECES : sc->piece_count;
    for (int i = 0; i < n; i++) {
        const Drawable &d = sc->pieces[i];
        const Mesh *m = d.mesh;
        if (!m) continue;
        // The ground plane is x and z here, but a piece keeps its second ground coordinate in y,
        // so z is compared with d.y. Doubles keep the squares below from overflowing an int.
        const double ex = (double)x - f2i(d.x) - f2i(m->centre_x), ez = (double)z - f2i(d.y) - f2i(m->centre_z);
        const double r = f2i(m->radius);
        if (ex * ex + ez * ez > r * r) continue;
        const int cell = d.cell;
        // A cell number is split into column and row: 2 * MMP_CELLS + 3 prints as "3,2".
        std::printf("piece %d (object V%d) run %d, listed in cell %d,%d (its place's cell %d,%d; the point's %d,%d), "
                    "%d faces in its list:",
                    i, d.mesh_number, d.layer, cell % MMP_CELLS, cell / MMP_CELLS, t2_scene_cell(f2i(d.x)),
                    t2_scene_cell(f2i(d.y)), t2_scene_cell(x), t2_scene_cell(z), m->ground_count);
        for (int g = 0; g < m->ground_count; g++) {
            static const char *const kSides[] = {" -", " out", " IN", " in-the-other-way-round"};
            // The answers run from -1 to 2, and adding 1 turns them into an index: -1 prints " -"
            // and 1 prints " IN".
            std::printf("%s", kSides[t2_scene_face_at(d, g, x, z) + 1]);
        }
        std::printf("\n");
    }
}

int run_script(const char *name, int cars) {
    FILE *f = path_fopen(name, "r");
    if (!f) {
        std::fprintf(stderr, "tarvok 2: no script %s\n", name);
        return 1;
    }
    // The clock and the view are set once, after the race set-up and before the first step.
    if (double clock = 0; env_switch_number("GV_T2CLOCK", &clock)) t2r_set_clock((float)clock);
    if (env_get("GV_VIEW")) t2r_camera_reset(camera_mode(env_int("GV_VIEW", 0)));
    int tick = 0, number = 0, status = 0;
    T2ScriptStep step;
    // Zero is the end of the script and a negative result a bad line. The steps before a bad line
    // have by then been run and printed.
    for (int got; (got = t2_script_next(f, &number, &step)) != 0;) {
        if (got < 0) {
            std::fprintf(stderr,
                         "tarvok 2: line %d of the script %s is not \"step-time fixed-step accelerate brake left right\" "
                         "(steps above 0 up to 1 s); the script stops there\n",
                         number, name);
            status = 1;
            // Leaves the loop without returning, so the file is still closed and the output
            // flushed.
            break;
        }
        // The controls and the fixed step have to be in place before the frame call that uses
        // them.
        t2r_set_controls(step.accelerate, step.brake, step.left, step.right, 0, 0);
        t2r_set_fixed_step(step.fixed);
        t2r_race_frame(step.dt);
        if (env_get("GV_T2ASKLOG")) t2_debug_dump_car(0, 336, 5);
        if (env_get("GV_T2CAMLOG")) {
            T2CameraView v;
            t2r_read_view(&v);
            std::printf("C %d camera at %d %d %d angles %.4f %.4f %.4f\n", tick, v.x, v.height, v.z, v.pitch, v.heading,
                        v.roll);
        }
        // Printed after the step, so line F 0 shows the cars after the first one. tick counts the
        // steps run, while number counts the script's lines.
        print_frame_line(tick, cars);
        tick++;
    }
    std::fclose(f);
    std::fflush(stdout);
    return status;
}

void run_ticks(int last, int cars, float step) {
    // With 25, the state is printed at ticks 0, 25, 50 and so on; zero or less turns these lines
    // off.
    const int every = env_int("GV_T2EVERY", 25);
    const int trace = env_int("GV_T2TRACE", 0);
    uint32_t trace_offset = 0x574;
    int trace_count = 28;
    // The offset and count above stand unless GV_T2PEEK gives others.
    peek_switch(&trace_offset, &trace_count);
    const int trace_car = env_switch_int("GV_T2PEEKCAR", 0);
    const char *plan_text = env_get("GV_T2PLAN");
    T2KeyPlan plan;
    if (plan_text) {
        plan = t2_key_plan_parse(plan_text);
        // The pieces before the unreadable place are still used. At most 24 characters of the rest
        // are quoted.
        if (plan.stopped_at >= 0)
            std::fprintf(stderr, "tarvok 2: GV_T2PLAN is read only up to \"%.24s\"\n", plan_text + plan.stopped_at);
    }
    const char *keys = env_get("GV_T2KEYS");
    if (!keys) keys = "A";
    const char *keys2 = env_get("GV_T2KEYS2");
    const char *keys2_at = env_get("GV_T2KEYS2AT");
    // Without GV_T2KEYS2AT the switch time is 0, so GV_T2KEYS2 holds from the first tick.
    const double switch_at = keys2_at ? env_switch_real("GV_T2KEYS2AT", 0) : 0;
    // GV_T2ROBOT=N: the computer drives the player's car for the first N
    // ticks, as in the race's own ticks.
    const char *robot = env_get("GV_T2ROBOT");
    const int robot_ticks = env_int("GV_T2ROBOT", 0);
    bool lap_told = false;
    // The last tick is included, so a last of 0 runs one step and 100 runs 101.
    for (int tick = 0; tick <= last; tick++) {
        if (every > 0 && tick % every == 0) {
            if (env_get("GV_T2STATE")) t2_debug_print_state();
            // Printed before the step: tick 0 shows the cars as they were placed.
            print_state_lines(tick, cars);
        }
        if (tick < trace) {
            std::printf("frame %d\n", tick);
            t2_debug_dump_car(trace_car, trace_offset, trace_count);
        }
        // Multiplied out each time and not summed, so rounding errors do not build up over a long
        // run.
        const double time = (double)tick * step;
        // A plan outranks both key switches, even where it holds no keys. Otherwise the second set
        // takes over from the first once its time is reached.
        const char *now = plan_text ? t2_key_plan_keys(plan, time) : keys2 && time >= switch_at ? keys2 : keys;
        const T2Keys k = t2_keys_of(now);
        t2r_set_controls(k.accelerate, k.brake, k.left, k.right, 0, 0);
        if (robot) {
            // Set at every tick while the switch is there: with GV_T2ROBOT=100, ticks 0 to 99 are
            // on autopilot and tick 100 hands over to the keys.
            t2r_set_autopilot(tick < robot_ticks);
            // Tested ahead of the step, so a lap completed in the step of tick 100 is told at
            // frame 101, and only once.
            if (!lap_told && t2r_laps_done(0) > 0) {
                std::printf("t2: the player's car has done a lap at frame %d\n", tick);
                lap_told = true;
            }
        }
        t2r_race_frame(step);
        if (env_get("GV_T2LOG")) {
            // This line follows the step, so for the same tick it is one step later than the state
            // lines above.
            std::printf("f %d touch %d", tick, t2r_touch_count());
            for (int c = 0; c < cars; c++) {
                T2CarSnapshot s;
                t2r_car_snapshot(c, &s);
                std::printf(" | %d %d %.1f", s.x, s.z, s.speed);
            }
            std::printf("\n");
        }
    }
    std::fflush(stdout);
}

bool blank(const char *line) {
    // An empty string counts as blank, as nothing in it says otherwise.
    for (const char *p = line; *p; p++)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

}  // namespace

int t2_script_next(FILE *f, int *line_number, T2ScriptStep *out) {
    char line[kMaxLine];
    while (std::fgets(line, sizeof line, f)) {
        // Counted for blank lines too, so that an error message names the line as an editor shows
        // it.
        ++*line_number;
        const size_t len = std::strlen(line);
        // A line longer than the buffer is no step line.
        const bool whole = len > 0 && (line[len - 1] == '\n' || std::feof(f));
        if (whole && blank(line)) continue;
        T2ScriptStep s{};
        // All six values must be there; text after the sixth is ignored. The values go into a
        // local first, so a bad line leaves the caller's step as it was.
        if (!whole ||
            std::sscanf(line, "%f %f %d %d %d %d", &s.dt, &s.fixed, &s.accelerate, &s.brake, &s.left, &s.right) != 6)
            return -1;
        // A step time above 0 up to a second, a fixed step up to a second (a
        // negative one makes the step take its step time); NaN fails both.
        if (!(s.dt > 0.0f && s.dt <= 1.0f && s.fixed >= -1.0f && s.fixed <= 1.0f)) return -1;
        *out = s;
        return 1;
    }
    return 0;
}

T2KeyPlan t2_key_plan_parse(const char *text) {
    T2KeyPlan plan;
    if (!text) return plan;
    const char *p = text;
    double start = 0.0;
    while (*p) {
        // Tested before the next slot is taken, so a full plan stops with the position of the
        // first piece that did not fit.
        if (plan.count == T2_PLAN_PIECES) {
            plan.stopped_at = (int)(p - text);
            break;
        }
        T2KeyPiece &piece = plan.pieces[plan.count];
        float seconds = 0.0f;
        int used = 0;
        // Takes 1 to 15 characters up to the colon, then the seconds. The %n is not counted in the
        // result, hence 2. A piece without keys before its colon fails, so a pause needs a letter
        // that t2_keys_of ignores, such as "-:2".
        if (std::sscanf(p, "%15[^:]:%f%n", piece.keys, &seconds, &used) != 2 || used <= 0) {
            plan.stopped_at = (int)(p - text);
            break;
        }
        // Only starts are kept, as a running sum: "A:2,AL:1.5,B:1" starts its pieces at 0, 2 and
        // 3.5.
        piece.start = start;
        start += seconds;
        plan.count++;
        p += used;
        if (*p == ',') p++;
    }
    return plan;
}

const char *t2_key_plan_keys(const T2KeyPlan &plan, double time) {
    const char *keys = "";
    // The last piece already begun wins: with starts of 0, 2 and 3.5, time 3 gives the second. The
    // loop may stop at the first later start because starts rise, and the last piece stays in
    // force after its seconds are over. The result points into the plan, which must outlive it.
    for (int i = 0; i < plan.count && plan.pieces[i].start <= time; i++) keys = plan.pieces[i].keys;
    return keys;
}

T2Keys t2_keys_of(const char *text) {
    T2Keys k{0, 0, 0, 0};
    // Null reads as no keys. Only these four capitals count; other characters are passed over and
    // repeats change nothing.
    for (const char *p = text ? text : ""; *p; p++) {
        if (*p == 'A') k.accelerate = 1;
        if (*p == 'B') k.brake = 1;
        if (*p == 'L') k.left = 1;
        if (*p == 'R') k.right = 1;
    }
    return k;
}

void t2_phys_car_numbers(const char *car_switch, int out[4]) {
    static constexpr int kDefault[4] = {1, 2, 3, 0};
    for (int i = 0; i < 4; i++) out[i] = kDefault[i];
    if (!car_switch) return;
    // Read as the switch table reads GV_CAR, which leaves the range to its
    // readers: a value that is no number is car 0 (noted at start-up).
    int c = 0;
    if (!env_parse_int(car_switch, &c)) c = 0;
    // Car 0 may take numbers 0 to 4 and the others 0 to 3, counted on from it: 4 gives 4, 1, 2, 3,
    // and 6 wraps to 1, giving 1, 2, 3, 0.
    const int a = ((c % 5) + 5) % 5;
    for (int i = 0; i < 4; i++) out[i] = i == 0 ? a : (a + i) & 3;
}

int drv_t2_physics_test() {
    int numbers[4];
    t2_phys_car_numbers(env_get("GV_CAR"), numbers);
    const int teams[4] = {0, 1, 2, 3};
    // One car unless the switch names 1 to 4 (outside: noted at start-up).
    const int cars = env_switch_int("GV_T2CARS", 1);
    if (env_get("GV_DIFF")) {
        const int d = env_int("GV_DIFF", 1);
        t2r_set_difficulty(d < 0 ? 0 : d > 2 ? 2 : d);
    }
    // As the race's host set-up reads it: a number above 0, else 3.
    if (env_get("GV_LAPS")) {
        const int laps = env_int("GV_LAPS", 3);
        t2r_set_laps(laps > 0 ? laps : 3);
    }
    const char *step_switch = env_get("GV_T2STEP");
    // Without the switch a step lasts 1.1 ticks; at a rate of 25 ticks a second that would be
    // 0.044 s.
    const float step = step_switch ? (float)env_switch_real("GV_T2STEP", 1.1 / t2r_tick_rate()) : 1.1f / t2r_tick_rate();
    if (!t2r_guest_setup(g_drv.track, g_race_load.condition, cars, teams, numbers)) {
        std::fprintf(stderr, "tarvok 2: the race did not start\n");
        return 1;
    }

    if (const char *at = env_get("GV_T2AT")) {
        int x = 0, z = 0;
        float heading = 0.0f;
        // All three values are required here, else the car stays where the set-up put it.
        if (std::sscanf(at, "%d,%d,%f", &x, &z, &heading) == 3) t2r_place_car(0, x, z, heading);
    }
    if (const char *air = env_get("GV_T2AIR")) {
        int height = 2000;
        float distance = 3000.0f, z = 1700.0f, heading = 0.0f;
        // Values not given keep their defaults: "500" changes only the height. The result of the
        // read is therefore not needed.
        std::sscanf(air, "%d,%f,%f,%f", &height, &distance, &z, &heading);
        // The second car of the drop test exists only in a race of two cars or more.
        t2r_place_car(0, 0, 0, 0.0f);
        if (cars > 1) t2r_place_car(1, 150, f2i(z), heading);
        t2r_move_car(0, height, 0.0f, step);
        if (cars > 1) t2r_move_car(1, height, distance, step);
    }
    // Comes after the placing and ends the run before any step is taken.
    if (const char *why = env_get("GV_T2WHY")) {
        int x = 0, z = 0;
        if (std::sscanf(why, "%d,%d", &x, &z) == 2) ground_diagnosis(x, z);
        std::fflush(stdout);
        return 0;
    }

    // With GV_T2HOLD the race is not marked as started, though the steps below still run.
    if (!env_get("GV_T2HOLD")) t2r_set_started();
    // Taken before the first step. A refused or failed dump is only reported and the test goes on.
    if (const char *dump = env_get("GV_T2DUMP")) {
        // A name from a switch that the run writes: only inside the current folder.
        if (!path_name_is_safe(dump))
            std::fprintf(stderr, "tarvok 2: the dump \"%s\" is refused: a name inside the current folder\n", dump);
        else if (!t2_dump_guest(dump))
            std::fprintf(stderr, "tarvok 2: the image could not be written to %s\n", dump);
    }
    if (env_get("GV_T2PEEK")) {
        // The same switch sets the range of the trace in run_ticks; the defaults here, offset 0
        // and count 8, are this dump's own.
        uint32_t offset = 0;
        int count = 8;
        peek_switch(&offset, &count);
        t2_debug_dump_car(0, offset, count);
    }
    const int shown = cars < 0 ? 0 : cars > 4 ? 4 : cars;
    // A script brings its own step times, so the step worked out above is not passed to it.
    if (const char *script = env_get("GV_T2SCRIPT")) return run_script(script, shown);
    run_ticks(env_int("GV_T2PHYS", 0), shown, step);
    return 0;
}
