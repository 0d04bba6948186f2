// The race's fixed 0.02 s step: eighteen stages in one order, and the
// scheduler that runs whole steps for the time a frame took.
#include "game/loop_step.h"

#include <cmath>
#include <cstdio>

#include "frontend/intro.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "game/race_end.h"
#include "game/test_runs.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/input.h"
#include "race/camera.h"
#include "race/car_ground.h"
#include "race/collisions.h"
#include "race/effects.h"
#include "race/moving.h"
#include "race/opponents.h"
#include "race/props.h"
#include "race/race_sound.h"
#include "race/replay.h"
#include "race/rules.h"
#include "render/object.h"
#include "sequel/race/t2r.h"
#include "world/walls.h"

namespace {

// Advances the race in whole fixed steps, whatever time a frame took. loop_drive_input fills the
// frame's controls in g_race_loop; loop_run_steps then banks the frame time and calls loop_step
// for each LOOP_STEP it holds. loop_step walks g_loop_stages in table order until a stage ends the
// step or the frame, or running is cleared. The stages pass their work on through g_race_loop and
// g_cars, so the table's order matters: recorded or live input is settled first, then overridden,
// then driven.
constexpr float kPi = 3.14159265358979f;
constexpr float kRadToDeg = 57.2957795f;

// Replaces the whole step during the intro. LOOP_STEP_DONE keeps the other stages from running but
// lets the frame's next step follow; clearing running ends the frame, since loop_step tests that
// first.
int stage_intro(const LapPath *) {
    RaceLoopRun &L = g_race_loop;
    if (!g_drv.intro) return LOOP_NEXT;
    race_clock_step();
    opp_tick();
    prop_tick();
    trk_moving_tick();
    intro_tick();
    if (g_intro.state == INTRO_OVER) L.running = 0;
    return LOOP_STEP_DONE;
}

// The result is dropped: the next stage reads g_replay.steps itself and takes null as the end of a
// playback.
int stage_replay_buffer(const LapPath *) {
    rep_buffer();
    return LOOP_NEXT;
}

int stage_record_or_play(const LapPath *path) {
    RaceLoopRun &L = g_race_loop;
    const ReplayStep *buf = g_replay.steps;
    race_set_replay_playing(L.playback);
    if (L.playback) {
        if (!buf || L.playback_position >= L.playback_count || L.playback_position >= REP_STEPS_MAX) {
            race_end_playback_done();
            race_set_replay_playing(L.playback);
            return LOOP_FRAME_DONE;
        }
        const ReplayStep &s = buf[L.playback_position];
        L.controls = s.controls;
        // Bits of value 2 and 4 alone reach the car step, so a stored 7 arrives as 6.
        L.step_flags = s.flags & 6;
        // The recorded place is where the car stood before a put-back, so
        // the stray is measured first.
        const PlayerCar &c = g_cars.car;
        float dx = c.x - s.x, dy = c.y - s.y;
        float stray = sqrtf(dx * dx + dy * dy);
        if (stray > L.largest_stray) L.largest_stray = stray;
        // lap_sample is still the previous step's here, as its stage comes later; recording uses
        // it at the same point.
        if (s.flags & REP_STEP_PUT_BACK) car_put_on_path(path, L.lap_sample);
        L.playback_position++;
        return LOOP_NEXT;
    }
    // Controls are kept before the time-out, finish and tumble stages change them, because a
    // playback runs through those stages again.
    rep_record_step(&L.controls, g_cars.car.x, g_cars.car.y, L.step_flags | (L.put_back ? REP_STEP_PUT_BACK : 0));
    // The put-back happens whether or not the step could be kept.
    if (L.put_back) car_put_on_path(path, L.lap_sample);
    // Cleared at once, so one request moves the car once even when the frame runs several steps.
    L.put_back = 0;
    return LOOP_NEXT;
}

int stage_after_finish(const LapPath *path) {
    const RaceLoopRun &L = g_race_loop;
    if (!(g_race_state.finished || L.timeout_stop) || L.playback) return LOOP_NEXT;
    if (g_drv_tests.autopilot && !env_get("GV_REPLAYCHECK")) return LOOP_NEXT;
    // The call returns 0 until its five seconds are up, about 250 steps, and the car meanwhile
    // goes on through the remaining stages.
    return race_end_after_finish(path) ? LOOP_FRAME_DONE : LOOP_NEXT;
}

int stage_clock(const LapPath *) {
    race_clock_step();
    // At exactly LOOP_COUNTDOWN the flag is already off.
    car_set_engine_free(g_race_loop.race_clock < LOOP_COUNTDOWN);
    return LOOP_NEXT;
}

int stage_time_out(const LapPath *) {
    RaceLoopRun &L = g_race_loop;
    if (!g_race_state.timed_out || env_get("GV_NOTIMER")) return LOOP_NEXT;
    L.controls.throttle = 0;
    // timeout_stop is set only once the car has nearly stopped. The next stage then brakes in this
    // same step, but the post-finish time starts with the next one.
    if (g_cars.car.speed < 1.0f) L.timeout_stop = 1;
    return LOOP_NEXT;
}

int stage_finish_input(const LapPath *) {
    RaceLoopRun &L = g_race_loop;
    if (g_race_state.finished || L.timeout_stop) {
        L.controls.throttle = 0;
        L.controls.brake = 0.4f;
    }
    return LOOP_NEXT;
}

int stage_crash_at(const LapPath *) {
    RaceLoopRun &L = g_race_loop;
    const char *at = env_get("GV_CRASHAT");
    if (!at || L.crash_at_done) return LOOP_NEXT;
    // Steps may pass over the exact time, so the first one at or after it starts the crash, and
    // crash_at_done keeps it to one.
    if (L.race_clock >= (float)env_switch_real("GV_CRASHAT", 0)) {
        L.crash_at_done = 1;
        car_crash_start();
    }
    return LOOP_NEXT;
}

int stage_tumble(const LapPath *) {
    // May change the controls, so it has to come before stage_car.
    car_tumble_tick(&g_race_loop.controls);
    return LOOP_NEXT;
}

int stage_car(const LapPath *) {
    car_step_player(&g_race_loop.controls, (uint8_t)g_race_loop.step_flags);
    return LOOP_NEXT;
}

int stage_world(const LapPath *) {
    opp_tick();
    prop_tick();
    trk_moving_tick();
    return LOOP_NEXT;
}

int stage_lap_sample(const LapPath *path) {
    RaceLoopRun &L = g_race_loop;
    L.lap_sample = loop_lap_sample(path, L.lap_sample, g_cars.car.x, g_cars.car.y);
    return LOOP_NEXT;
}

int stage_rules(const LapPath *) {
    car_wall_contacts();
    race_rules_tick();
    race_car_collisions();
    rep_ghost_tick();
    return LOOP_NEXT;
}

int stage_ground(const LapPath *) {
    car_ground_step();
    return LOOP_NEXT;
}

int stage_camera(const LapPath *) {
    cam_chase_update();
    cam_swoop_step();
    return LOOP_NEXT;
}

int stage_needles(const LapPath *) {
    // A sequel race leaves both needles untouched.
    if (t2r_race_set_up()) return LOOP_NEXT;
    RaceLoopRun &L = g_race_loop;
    loop_needles(&L.speed_needle, &L.rev_needle, &g_cars.car, k_cam_rows[g_cam.mode % CAM_MODES].cockpit);
    return LOOP_NEXT;
}

int stage_effects(const LapPath *) {
    RaceLoopRun &L = g_race_loop;
    race_smoke_puffs(f2i(L.rev_needle));
    snd_race_tick();
    race_rumble_levels();
    const CarPlace &p = g_car_place;
    if (p.body && !env_get("GV_NOLEAN")) car_body_wobble(p.mesh);
    const PartMotion &m = p.motion;
    // Every tenth step is 0.2 s of race time; a body at rest prints nothing.
    if (env_get("GV_LEANDUMP") && L.steps % 10 == 0 && (m.body_a != 0 || m.body_b != 0 || m.body_drop != 0)) {
        std::printf("  body  %.1fs  %3.0f km/h  pitch %+5.1f deg  roll %+5.1f deg  drop %+3.0f\n", (double)L.race_clock,
                    (double)car_speed_kmh(&g_cars.car), (double)(m.body_a * kRadToDeg), (double)(m.body_b * kRadToDeg),
                    (double)m.body_drop);
    }
    return LOOP_NEXT;
}

int stage_wheels(const LapPath *) {
    car_wheels_step();
    return LOOP_NEXT;
}

// Needs exactly LOOP_STAGES entries: a missing one would leave a null pointer for loop_step to
// call.
constexpr LoopStages k_stages = {{
    stage_intro,   stage_replay_buffer, stage_record_or_play, stage_after_finish, stage_clock,   stage_time_out,
    stage_finish_input, stage_crash_at, stage_tumble,      stage_car,          stage_world,   stage_lap_sample,
    stage_rules,   stage_ground,        stage_camera,         stage_needles,      stage_effects, stage_wheels,
}};

// Squared, with no root taken, so limits compared with it must be squared too.
float distance2(const float *p, float x, float y) {
    float dx = p[0] - x, dy = p[1] - y;
    return dx * dx + dy * dy;
}

}  // namespace

LoopStages g_loop_stages = k_stages;

const LoopStages &loop_stages_default() { return k_stages; }

void loop_stages_restore() { g_loop_stages = k_stages; }

int loop_step(const LapPath *path) {
    g_race_loop.steps++;
    for (int i = 0; i < LOOP_STAGES; i++) {
        int r = g_loop_stages.stage[i](path);
        if (!g_race_loop.running || r == LOOP_FRAME_DONE) return LOOP_FRAME_DONE;
        if (r == LOOP_STEP_DONE) break;
    }
    return LOOP_NEXT;
}

int loop_run_steps(float dt, int blocked, const LapPath *path) {
    RaceLoopRun &L = g_race_loop;
    // Every step of the frame starts from the frame's input: what a step
    // changes in it (a finish, a time-out, a tumble) is not handed on.
    const CarControls input = L.controls;
    const int flags = L.step_flags;
    int ran = 0;
    // Blocked time is thrown away, so no burst of steps follows. Otherwise 0.010 banked plus a dt
    // of 0.035 gives two steps and leaves 0.005.
    L.accumulator = blocked ? 0.0f : L.accumulator + dt;
    while (!blocked && L.running && L.accumulator >= LOOP_STEP) {
        L.accumulator -= LOOP_STEP;
        L.controls = input;
        // One press shifts one gear, however many steps the frame runs.
        L.controls.gear_step = ran == 0 ? input.gear_step : 0;
        L.step_flags = flags;
        ran++;
        if (loop_step(path) == LOOP_FRAME_DONE) break;
    }
    // A frame too short for a step, or a blocked one, saves the press for loop_drive_input to pick
    // up.
    L.pending_gear = ran == 0 ? input.gear_step : 0;
    return ran;
}

// Later switches win: bench overrides both demos. The clamp keeps a long stall from queuing a long
// run of steps.
float loop_frame_dt(float measured, int walk_demo, int drive_demo, int bench) {
    float dt = measured < LOOP_DT_MAX ? measured : LOOP_DT_MAX;
    if (walk_demo) dt = 1.0f / 60.0f;
    if (drive_demo) dt = LOOP_STEP;
    if (bench) dt = 0;
    return dt;
}

int loop_lap_sample(const LapPath *path, int last, float x, float y) {
    int n = path ? path->count : 0;
    if (n <= 0) return 0;
    if (n > LAP_PATH_MAX) n = LAP_PATH_MAX;
    int best = -1;
    float best_d = 0;
    for (int k = -40; k <= 40; k++) {
        // The second modulo brings negatives into range: last 2, k -5 and n 100 give -3, then 97.
        // With fewer than 81 points some are visited twice, which the strict comparison below
        // makes harmless.
        int i = (((last + k) % n) + n) % n;
        float d = distance2(path->point[i], x, y);
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    // 36000000 is 6000 squared. Beyond it the car has left the window's neighbourhood, so all
    // points are searched.
    if (best_d <= 36000000.0f) return best;
    best = -1;
    for (int i = 0; i < n; i++) {
        float d = distance2(path->point[i], x, y);
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

int loop_next_camera(int mode, int cheat_bits) {
    // Mode 3 wraps to 0, and a negative mode still lands in 0..3.
    int next = (((mode + 1) % 4) + 4) % 4;
    if (next == 1 && (cheat_bits & CHEAT_MIRROR_Y)) next = 2;
    return next;
}

void loop_needles(float *speed_needle, float *rev_needle, const PlayerCar *car, int cockpit) {
    float f = race_decay_factor(90);
    const CarSpec &s = car->spec;
    // Full scale is 4.0840707 rad, 234 degrees. Unlike the revs this is not capped, so a car above
    // top_speed pushes the needle past it; a zero top_speed rests it at 0.
    float speed_target = s.top_speed != 0 ? car->speed / s.top_speed * 4.0840707f : 0.0f;
    float sweep = cockpit ? 3.6128316f : kPi;
    float rev_target = s.max_revs != 0 ? car->revs / s.max_revs * sweep : 0.0f;
    if (rev_target > sweep) rev_target = sweep;
    *speed_needle = (*speed_needle - speed_target) * f + speed_target;
    *rev_needle = (*rev_needle - rev_target) * f + rev_target;
}

void loop_drive_input(const LapPath *path) {
    RaceLoopRun &L = g_race_loop;
    DriveInput in{};
    inp_read_controls(&in);
    L.controls.throttle = in.throttle;
    L.controls.brake = in.brake;
    L.controls.steer = in.steer;
    // A new press replaces a pending one; the two are not added.
    L.controls.gear_step = in.gear_step ? in.gear_step : L.pending_gear;
    L.step_flags = (in.analog_steer ? CAR_STEER_ANALOG : 0) | (in.brake_analog ? CAR_BRAKE_ANALOG : 0);
    // When the autopilot takes over, the device's analogue flags are dropped and its steering is
    // not mirrored.
    if (drv_autopilot(path, &L.controls)) {
        L.step_flags = 0;
    } else if (g_drv.cheat_bits & CHEAT_MIRROR_X) {
        // Mirrored before the step records it, so a playback needs no mirroring of its own.
        L.controls.steer = -L.controls.steer;
    }
}
