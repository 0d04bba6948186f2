// The computer opponents: loading, the per-step drive along their splines,
// their placing on the ground and their crashes.
#include "race/opponents.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/arith.h"
#include "platform/env.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/effects.h"
#include "race/moving.h"
#include "race/rules.h"
#include "race/run_state.h"
#include "render/scene_render.h"
#include "world/ground.h"
#include "world/scene.h"
#include "world/text.h"
#include "world/walls.h"

// Drives the computer cars round the track. opp_load reads their splines and numbers, sets up
// drawables and picks car models; opp_race_start puts them on their splines' start nodes. In a
// step, opp_tick counts markers, steers the speed towards a target, walks the spline and applies
// knocks and leaning, then opp_pose_and_crash sets the car on the ground, runs its crash and fills
// the drawable. The arrays of g_opp for splines, profiles, variants, motions and shadows share the
// opponent's index. Last, opp_tick updates the player's position against theirs.
OpponentsRun g_opp;

void opp_reset_run() { g_opp = OpponentsRun{}; }

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kStep = 0.02f;
// The race clock's value from which opponents count markers and change speed.
constexpr float kCountdown = 6.0f;
constexpr float kDegrees = 57.29578f;

bool race_running() { return g_race_loop.race_clock >= kCountdown; }

Mesh *model_mesh(int m) { return g_race_load.car_loaded[m] ? &g_race_load.car_mesh[m] : nullptr; }

// The marker of an index taken round the lap; null without markers.
const Marker *marker_at(int marker) {
    int n = g_marks.marker_count;
    if (n <= 0) return nullptr;
    // The remainder of a negative number is negative in C++, hence the second round: with 10
    // markers, -1 becomes 9.
    return &g_marks.marker[((marker % n) + n) % n];
}

int marker_shade(int marker) {
    const Marker *m = marker_at(marker);
    return m ? m->shade : 0;
}

// The box test comes first and spares most far places the circle test. A NaN place is outside.
bool inside_marker(const Marker &m, float x, float y) {
    float dx = x - m.x, dy = y - m.y;
    return std::fabs(dx) < m.radius && std::fabs(dy) < m.radius && dx * dx + dy * dy <= m.radius * m.radius;
}

// A marker counts only if the one before it has been passed, so a car cannot gain by skipping.
// With 4 markers, passing 0, 1, 2, 3 makes markers_passed 4; meeting marker 0 again then adds a
// lap, clears 1 to 3 and restarts the count at 1, because marker 0 is already passed for the new
// lap.
void count_markers(Opponent &o) {
    int n = g_marks.marker_count;
    if (n <= 0) return;
    int cur = ((o.marker % n) + n) % n;
    // Before, at and after the current marker, wrapping round the lap.
    const int tests[3] = {(cur + n - 1) % n, cur, (cur + 1) % n};
    for (int m : tests) {
        if (!inside_marker(g_marks.marker[m], o.x, o.y)) continue;
        // The nearest marker is kept even when it does not count, so shade, target speed and
        // progress follow the car's real place.
        o.marker = m;
        if (m != 0) {
            if (o.passed[m - 1] && !o.passed[m]) {
                o.passed[m] = 1;
                o.markers_passed++;
            }
        } else if (!o.passed[0]) {
            o.passed[0] = 1;
            o.markers_passed++;
        } else if (o.markers_passed == n) {
            o.lap++;
            for (int k = 1; k < n; k++) o.passed[k] = 0;
            o.markers_passed = 1;
        }
    }
}

// Sets only the starting values; crash_states plays them out step by step. The rates are in
// radians per second.
void start_crash(Opponent &o, int index, int kind) {
    if (kind == OPP_CRASH_SPIN) {
        o.crash_state = OPP_CRASH_SPIN;
        o.spin_angle = 0.0f;
        o.spin_rate = 24.0f;
    } else {
        o.crash_state = OPP_CRASH_TUMBLE;
        o.bounces = 0;
        o.vertical_speed = 3000.0f;
        o.height_offset = o.nose_offset = o.spin_angle = o.roll_offset = 0.0f;
        o.nose_rate = 12.0f;
        o.spin_rate = 12.0f;
        o.roll_rate = 0.0f;
    }
    if (env_get("GV_OPPDUMP")) std::printf("opponent %d %s\n", index, kind == OPP_CRASH_SPIN ? "spins" : "tumbles");
}

// GV_OPPCRASH = "opponent,seconds,kind": that crash once per run.
void forced_crash(Opponent &o, int index) {
    const char *v = env_get("GV_OPPCRASH");
    if (!v || g_opp.forced_crash_done) return;
    int who = -1, kind = 1;
    float at = 0.0f;
    // The kind may be left out and is then 1; the opponent and the time are required.
    if (std::sscanf(v, "%d,%f,%d", &who, &at, &kind) < 2) return;
    if (who != index || who < 0 || who >= g_opp.count || !(g_race_loop.race_clock >= at)) return;
    g_opp.forced_crash_done = 1;
    start_crash(o, index, kind == OPP_CRASH_SPIN ? OPP_CRASH_SPIN : OPP_CRASH_TUMBLE);
}

void crash_states(Opponent &o) {
    if (o.crash_state == OPP_CRASH_SPIN) {
        o.spin_rate *= race_decay_factor(97);
        o.spin_angle += o.spin_rate * kStep;
        // Written so that a non-finite angle or rate ends the spin too.
        if (!(o.spin_angle < 12.566371f) || !(o.spin_rate >= 0.05f)) {
            o.crash_state = OPP_CRASH_NONE;
            o.spin_angle = 0.0f;
        }
    } else if (o.crash_state == OPP_CRASH_TUMBLE) {
        float k = race_decay_factor(97);
        o.nose_rate *= k;
        o.spin_rate *= k;
        o.roll_rate *= k;
        o.nose_offset += o.nose_rate * kStep;
        o.spin_angle += o.spin_rate * kStep;
        o.roll_offset += o.roll_rate * kStep;
        o.height_offset += o.vertical_speed * kStep;
        // The fall adds 120 per step: starting at 3000, the car rises for about 25 steps and lands
        // after about 50, half a second each way.
        o.vertical_speed -= 120.0f;
        // A landing, also for a NaN height. The offsets return to zero and the car leaves the
        // ground at 0.4 of its falling speed, so -3000 becomes 1200. The roll changes side from
        // bounce to bounce, and the fourth landing ends the tumble.
        if (!(o.height_offset > 0.0f)) {
            o.height_offset = o.nose_offset = o.spin_angle = o.roll_offset = 0.0f;
            o.roll_rate = (o.bounces & 1) ? 0.6f : -0.6f;
            o.bounces++;
            o.vertical_speed = -0.4f * o.vertical_speed;
            o.nose_rate = -1.0f;
            o.spin_rate = 0.0f;
            if (o.bounces >= 4) o.crash_state = OPP_CRASH_NONE;
        }
    }
}

// Measures without changing the opponent: it compares the lean and nose angle in use with those of
// a pose taken from the axles, and keeps the largest differences.
void tilt_check(const Opponent &o, const Mesh *mesh) {
    float front = mesh ? mesh->front_axle : 468.0f, rear = mesh ? mesh->rear_axle : 468.0f;
    float h = 0, pitch = 0, roll = 0;
    if (trk_ground_pose(front, rear, o.x, o.y, o.height, o.heading, &h, &pitch, &roll)) {
        OpponentsRun &R = g_opp;
        R.tilt_bank = std::fmax(R.tilt_bank, std::fabs(o.ground_lean));
        R.tilt_lean_diff = std::fmax(R.tilt_lean_diff, std::fabs(o.ground_lean - roll));
        R.tilt_nose_diff = std::fmax(R.tilt_nose_diff, std::fabs(o.nose - pitch));
    }
    if (++g_opp.tilt_calls % 20000 == 0)
        std::printf("tilt check: steepest banking met %.1f deg; one-point lean differs from the four-wheel one by at "
                    "most %.1f deg, nose-up by %.1f deg\n",
                    g_opp.tilt_bank * kDegrees, g_opp.tilt_lean_diff * kDegrees, g_opp.tilt_nose_diff * kDegrees);
}

void to_drawable(Opponent &o, int index) {
    Drawable *d = o.drawable;
    if (!d) return;
    bool tumble = o.crash_state == OPP_CRASH_TUMBLE, crashing = o.crash_state != OPP_CRASH_NONE;
    d->x = o.x;
    d->y = o.y;
    d->height = o.height + (tumble ? o.height_offset : 0.0f);
    d->heading = o.heading + o.body_yaw + (crashing ? o.spin_angle : 0.0f);
    // The drawable's pitch and roll have the opposite sign to the ground's nose and lean. The
    // tumble's offsets are added on top, while a spin changes the heading alone.
    d->pitch = tumble ? o.nose_offset - o.nose : -o.nose;
    d->roll = tumble ? o.roll_offset - o.ground_lean : -o.ground_lean;
    int32_t variant = g_opp.variant[index];
    // Replaces the second byte of the variant and keeps the others. Variant 0x0203 at speed 3000
    // gives 2 | 32 | 64 = 0x62, so 0x6203; above 4000 the 32 is not added and it is 0x4203.
    int32_t second = ((variant >> 8) & 0xFF) | (o.speed <= 4000.0f ? 32 : 0) | 64;
    d->animation = (int32_t)(((uint32_t)variant & ~0xFF00u) | ((uint32_t)second << 8));

    PartMotion &pm = g_opp.motion[index];
    int shade = marker_shade(o.marker);
    pm.env_phase = shade == 1 ? 0x8000 : shade != 0 ? 0xFF00 : 0;
    float k = shade != 0 ? 0.03f : 0.002f;
    // Both running values are wrapped so that they stay small and keep their precision over a long
    // race. At speed 5430 a step covers 108.6 units, which turns spin by one radian.
    pm.env_v_shift = std::fmod(pm.env_v_shift + k * o.speed * kStep, 256.0f);
    pm.spin = std::fmod(pm.spin - o.speed * kStep / 108.6f, kTwoPi);
    pm.steer = 0.0f;
    d->motion = &pm;

    // In a tumble the shadow stays on the ground with the ground's tilt while the car flies above
    // it, but it turns with the car's heading.
    if (Drawable *s = g_opp.shadow[index]) {
        s->x = o.x;
        s->y = o.y;
        s->height = o.height + 4.0f;
        s->heading = d->heading;
        s->pitch = tumble ? -o.nose : d->pitch;
        s->roll = tumble ? -o.ground_lean : d->roll;
    }
}

// The next row of the car table for an opponent, skipping the player's.
int next_row(int a) {
    int rows = g_cars.count, player = g_cars.selected;
    if (a >= rows) return player == 0 && rows >= 2 ? 1 : 0;
    if (a == player) return a + 1 >= rows ? 0 : a + 1;
    return a;
}

}  // namespace

// Stops at the first block with too few nodes and drops the ones after it as well, so the blocks
// in use stay numbered without gaps.
int opp_read_splines(const char *path, SplineBlock *blocks, int most) {
    int n = spl_load_blocks(path, blocks, most);
    for (int i = 0; i < n; i++)
        if (blocks[i].count < OPP_SPLINE_MIN_NODES) return i;
    return n;
}

int opp_read_profiles(const char *path, OpponentProfile *rows, int most) {
    float v[OPP_MAX][5];
    // The limit is capped at OPP_MAX because the local buffer holds no more rows, whatever the
    // caller allows.
    int n = dtr_read_number_rows(path, "OPPONENTS", v, most < OPP_MAX ? most : OPP_MAX);
    for (int i = 0; i < n; i++) rows[i] = {v[i][0], v[i][1], v[i][2], v[i][3], v[i][4]};
    return n;
}

void opp_assign_cars() {
    int diff = 0;
    // Row 12 is used for all opponents here, hence the need for at least 13 rows; the player's row
    // is not skipped in this case.
    bool hardest = env_parse_int(env_get("GV_DIFF"), &diff) && diff >= 3 && !g_drv.intro && g_cars.count >= 13;
    int a = 0;
    for (int i = 0; i < g_opp.count; i++) {
        if (g_cars.count <= 0) break;
        a = next_row(a);
        int row = hardest ? 12 : a;
        const CarSpec &spec = g_cars.table[row];
        int m = car_model_of(spec.name);
        // Kept apart from the drawable because to_drawable rebuilds the animation value from it at
        // each pose.
        g_opp.variant[i] = spec.variant;
        if (Drawable *d = g_opp.opp[i].drawable) {
            d->mesh = model_mesh(m);
            d->mesh_number = m;
            d->animation = spec.variant;
        }
        a++;
    }
}

void opp_load(const LapPath *path, const char *folder, int track) {
    OpponentsRun &R = g_opp;
    char name[700];
    std::snprintf(name, sizeof name, "%s/MAP%dOPP.SPL", folder, track);
    R.spline_count = opp_read_splines(name, R.spline, OPP_SPLINES_MAX);
    std::snprintf(name, sizeof name, "%s/MAP%d%c.DTR", folder, track, race_difficulty_letter(g_drv.intro));
    R.profile_count = opp_read_profiles(name, R.profile, OPP_MAX);

    // One spline is held back for the player's place on the grid. With 5 splines and 7 profiles, 4
    // opponents drive on splines 0 to 3 and the player starts on spline 4. Without splines this
    // gives -1, which the next line makes 0.
    int n = R.profile_count < R.spline_count - 1 ? R.profile_count : R.spline_count - 1;
    if (n < 0 || env_get("GV_NOOPP")) n = 0;
    bool race = g_drv.race_mode == RACE_MODE_RACE;
    R.count = race ? n : 0;
    // Outside a race there are no opponents, and the player takes the last spline that an opponent
    // would have had, or spline 0.
    R.player_grid_spline = race ? n : (n - 1 > 0 ? n - 1 : 0);
    R.player_grid_base = R.player_grid_spline;
    for (int i = 0; i < R.count; i++) {
        R.opp[i] = Opponent{};
        Drawable *d = r_pool_take();
        if (d) {
            d->motion = &R.motion[i];
            // Model 0 holds the place until opp_assign_cars sets the real one.
            d->mesh = model_mesh(0);
            d->mesh_number = 0;
            d->radius = 1200.0f;
        }
        R.opp[i].drawable = d;
        R.shadow[i] = car_new_shadow();
    }
    opp_assign_cars();
    race_start(path);
    std::printf("opponents: %d (of %d splines, %d rows of numbers)\n", R.count, R.spline_count, R.profile_count);
    if (env_get("GV_GRIDDUMP")) {
        for (int i = 0; i < R.count; i++) {
            const Opponent &o = R.opp[i];
            std::printf("  grid %d  model AUTO%02d  at %.0f, %.0f, %.0f  heading %.2f\n", i,
                        o.drawable ? o.drawable->mesh_number : 0, o.x, o.y, o.height, o.heading);
        }
        const Drawable *body = g_car_place.body;
        int model = body ? body->mesh_number : g_cars.count > 0 ? car_model_of(g_cars.table[g_cars.selected].name) : 0;
        std::printf("  player  model AUTO%02d  at %.0f, %.0f\n", model, g_cars.car.x, g_cars.car.y);
    }
}

// Null when no spline was loaded for that index, so the caller must check.
const SplineBlock *opp_player_grid_spline() {
    const OpponentsRun &R = g_opp;
    int i = R.player_grid_spline;
    return i >= 0 && i < R.spline_count ? &R.spline[i] : nullptr;
}

void opp_shift_player_grid(int shift) {
    OpponentsRun &R = g_opp;
    // Counted from the base and not from the present spline, so repeated calls do not add up. The
    // result is held within the loaded splines: with 5 of them and base 3, a shift of 4 gives 4.
    int i = R.player_grid_base + shift;
    if (i > R.spline_count - 1) i = R.spline_count - 1;
    R.player_grid_spline = i > 0 ? i : 0;
}

void opp_race_start(const LapPath *path) {
    OpponentsRun &R = g_opp;
    R.player_position = R.count + 1;
    for (int i = 0; i < R.count; i++) {
        Opponent &o = R.opp[i];
        // The drawable belongs to the slot for the whole run, so it is carried over the reset of
        // the rest.
        Drawable *d = o.drawable;
        o = Opponent{};
        o.drawable = d;
        o.node = R.spline[i].start;
        o.position = i + 1;
        SplinePoint p;
        spl_eval_at(&R.spline[i], o.node, 0, 0.0f, &p, nullptr);
        // The path's first point gives a starting height for the ground lookup, which then
        // replaces it with the ground's height under the car.
        o.height = path && path->count > 0 ? path->point[0][2] : 0.0f;
        trk_ground_height(p.x, p.y, o.height, 0, &o.height);
        // Each pose starts from the height and tilt the last one left, so the repeats let the car
        // settle before it is first seen.
        for (int k = 0; k < 12; k++) opp_pose_and_crash(&o, i);
    }
}

// The order matters: place first, then ground, then the stop off the ground, then the crash test
// on the loss of speed, and the drawable last, so that it shows the result of them all.
void opp_pose_and_crash(Opponent *op, int index) {
    if (index < 0 || index >= g_opp.count) return;
    Opponent &o = *op;
    const SplineBlock *spline = &g_opp.spline[index];
    SplinePoint pos, dir;
    spl_eval_at(spline, o.node, o.half, o.t, &pos, &dir);
    o.x = pos.x + o.offset_x;
    o.y = pos.y + o.offset_y;
    o.heading = std::atan2(dir.x, -dir.y);

    bool scene = scene_current != nullptr;
    if (o.drawable && scene) {
        float h = o.height;
        // If no ground is found, the old height and tilt stay.
        if (trk_ground_at(o.x, o.y, 1, &h)) {
            o.height = h;
            trk_slope_push(o.heading, &o.nose, &o.ground_lean);
        }
        if (env_get("GV_TILTCHECK")) tilt_check(o, o.drawable->mesh);
    }
    // Comes before the crash test, which sees the stop as a loss of speed: a car at 6000 loses
    // more than 5000 and crashes, while one at 4000 just stops.
    if (scene && o.speed > 3000.0f && !trk_ground_at(o.x, o.y, 0, nullptr)) o.speed = 0.0f;

    if (o.crash_state == OPP_CRASH_NONE && o.previous_speed - o.speed > 5000.0f && !env_get("GV_NOCRASH")) {
        // Summed in 64 bits: far off (or non-finite) places overflow 32.
        int64_t n = (int64_t)f2i(o.x) + f2i(o.y);
        start_crash(o, index, (n & 4) ? OPP_CRASH_SPIN : OPP_CRASH_TUMBLE);
    }
    if (o.crash_state == OPP_CRASH_NONE) forced_crash(o, index);
    // Stored after the test, so any cut in speed made before the next pose is compared with this
    // value.
    o.previous_speed = o.speed;
    crash_states(o);
    to_drawable(o, index);
}

void opp_tick() {
    OpponentsRun &R = g_opp;
    const RaceState &rs = g_race_state;
    bool running = race_running();
    R.lapped = 0;
    // Progress counts 100 per lap, so 340 after 3 laps is 40 within the lap.
    float player_in_lap = rs.progress - (float)rs.laps_done * 100.0f;
    for (int i = 0; i < R.count; i++) {
        Opponent &o = R.opp[i];
        const OpponentProfile &p = R.profile[i];
        // A lower lap count alone is not a full lap behind. With the player at 340, an opponent at
        // 230 is lapped, but one at 260 is just 80 behind and is not. Two or more laps of
        // difference always count.
        if (o.lap < rs.laps_done &&
            (player_in_lap > o.progress - (float)o.lap * 100.0f || rs.laps_done - o.lap != 1))
            R.lapped = 1;

        if (running) {
            count_markers(o);
            o.progress = race_progress(o.marker, o.lap, o.x, o.y);
            // The extra speed applies while the player is placed ahead of this opponent. The
            // marker's factor then scales the sum: (10000 + 500) * 0.8 = 8400. The changes below
            // stop at the target, so the speed does not swing around it.
            float target = p.target_speed + (R.player_position < o.position ? p.catch_up : 0.0f);
            if (const Marker *m = marker_at(o.marker)) target *= m->speed;
            if (o.speed < target) o.speed = std::fmin(o.speed + p.acceleration * kStep, target);
            else if (o.speed > target) o.speed = std::fmax(o.speed - p.deceleration * kStep, target);
        }

        spl_advance(&R.spline[i], &o.node, &o.half, &o.t, o.speed * kStep);

        // A knock pushes the car off its spline through the offset and fades out. The timer is
        // held at zero meanwhile, so the wait before the return starts when the push has ended.
        if (o.knock_speed > 0.0f) {
            o.offset_x += o.knock_dir_x * o.knock_speed * kStep;
            o.offset_y += o.knock_dir_y * o.knock_speed * kStep;
            o.knock_speed *= race_decay_factor(79);
            if (o.knock_speed < 10.0f) o.knock_speed = 0.0f;
            o.offset_timer = 0.0f;
        }

        float s = o.speed * p.steering_gain;
        float dh = cam_wrap_pi(o.heading - o.previous_heading);
        float c = dh * s * s * 1.6666666f;
        // Before the start, and for a turn that is not a number, the body stays straight.
        c = running && !std::isnan(c) ? std::fmax(-2.0f, std::fmin(2.0f, c)) : 0.0f;
        // Both values close in on a goal, 0.5 * c for the body and 0.02 * c for the wheels, with
        // the remaining distance scaled by the factor. With c at most 2, the goals stay within 1
        // and 0.04 radians.
        o.body_yaw = (o.body_yaw - 0.5f * c) * race_decay_factor(79) + 0.5f * c;
        o.wheel_turn = (o.wheel_turn - 0.02f * c) * race_decay_factor(76) + 0.02f * c;
        R.motion[i].body_a = o.wheel_turn;
        R.motion[i].body_b = o.wheel_turn;
        // Kept up before the start too, so the first running step does not take the whole starting
        // heading for a turn.
        o.previous_heading = o.heading;

        if (o.offset_x != 0.0f || o.offset_y != 0.0f) {
            o.offset_timer += kStep;
            // After three seconds without a knock the car drifts back to its spline. Offsets below
            // 1 on both axes become zero, which ends the drift.
            if (o.offset_timer >= 3.0f) {
                float k = race_decay_factor(96);
                o.offset_x *= k;
                o.offset_y *= k;
                if (std::fabs(o.offset_x) < 1.0f && std::fabs(o.offset_y) < 1.0f) o.offset_x = o.offset_y = 0.0f;
            }
        }
        opp_pose_and_crash(&o, i);
    }
    if (!running || !rs.timing) return;
    for (int i = 0; i < R.count; i++) {
        Opponent &o = R.opp[i];
        // Negative when progress and position disagree: the player in place 5 at 210 and an
        // opponent in place 4 at 205 give 5 * -1, so they swap. Equal progress changes nothing.
        // Swapping keeps the places distinct, and the player moves past at most one opponent per
        // step.
        if ((rs.progress - o.progress) * (float)(o.position - R.player_position) < 0.0f) {
            int32_t mine = R.player_position;
            R.player_position = o.position;
            o.position = mine;
            break;
        }
    }
}
