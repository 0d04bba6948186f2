// The race step; see race_frame.h.
//
// The sequel ran this step with the x87 unit at 53-bit precision: its
// "extended" intermediates rounded as doubles do (only their exponent range
// was wider, which no finite race value reaches).  So every intermediate
// here is a double and every stored value is rounded once more to f32, the
// same double-then-f32 order the sequel's stores had.
#include "sequel/race/race_frame.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "platform/env.h"
#include "platform/paths.h"
#include "sequel/race/attitude.h"
#include "sequel/race/bridge.h"
#include "sequel/race/camera.h"
#include "sequel/race/car_kinematics.h"
#include "sequel/race/edges.h"
#include "sequel/race/effects.h"
#include "sequel/race/engine.h"
#include "sequel/race/geometry.h"
#include "sequel/race/motion.h"
#include "sequel/race/obstacles.h"
#include "sequel/race/places.h"
#include "sequel/race/pose.h"
#include "sequel/race/race_step.h"
#include "sequel/race/race_words.h"
#include "sequel/race/records.h"
#include "sequel/race/setup.h"
#include "sequel/race/slots.h"
#include "sequel/race/t2r.h"
#include "sequel/race/wheels_ground.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/menu_services.h"
#include "sequel/runtime/sound.h"
#include "sequel/runtime/world_query.h"

namespace {

// The host's values of the step, kept for the run (the fixed step the host
// sets is the bridge's, t2r_fixed_step_setting).
struct T2RaceFrameRun {
    void *trace = nullptr;     // the trace file (a FILE), once opened
    int trace_refused = 0;     // the trace file's name was refused (said once)
    int32_t last_fifth = -1;   // the highest fifth the free run's log printed last
};
T2RaceFrameRun g_frame;

constexpr double kGravity = 7848.0;          // units a second, each second
constexpr double kSpinX = 0.0008, kSpinY = 0.0004, kSpinZ = 0.00015;
constexpr double kLandingKeep = 0.7;
constexpr double kRestSpeed = 300.0;         // a landing slower than this ends the flight
constexpr double kObstacleReach = 20000.0;   // x and height distance to the player's car
constexpr double kAnimationFar = 52000.0;
constexpr int32_t kAnimationRange = 80000;
constexpr int kAnimationSlot = 7;            // row i sounds in slot 7 + i
constexpr double kBendReach = 80.0;          // in hundreds of units
constexpr double kStartClock = 3.0;      // the clock from which the race counts as started

// A car index word (player, ghost, watched), or -1 when it names no car of
// the race.
int car_index(GuestAddr word, int cars) {
    const int32_t i = t2_rd_i32(word);
    return i >= 0 && i < cars ? i : -1;
}


void start_when_due() {
    const uint32_t state = t2_rd_u32(T2_RACE_STATE_ADDR);
    if (!(state & T2_RACE_STATE_STARTED) && t2_rd_f32(T2_RACE_CLOCK_ADDR) > kStartClock)
        t2_wr_u32(T2_RACE_STATE_ADDR, state | T2_RACE_STATE_STARTED);
}

void car_steps(GuestAddr car) {
    t2r_car_motion(car);
    t2r_car_track_edges(car);
    t2r_wheels_ground(car);
    t2r_car_attitude(car);
    t2r_car_engine(car);
}

// --- Time attack: the player's car and the ghost on its own clock ---

void time_attack_step() {
    t2_frame_timing();
    t2r_update_places();
    if (t2_rd_i32(T2_RECORDING_ADDR) != 0) t2r_replay_record_frame();

    const uint32_t step_bits = t2_rd_f32_bits(T2_STEP_SMOOTH_ADDR), fixed_bits = t2_rd_f32_bits(T2_STEP_RAW_ADDR);
    const uint32_t clock_bits = t2_rd_f32_bits(T2_RACE_CLOCK_ADDR);
    const uint32_t second_bits = t2_rd_f32_bits(T2_SECOND_CLOCK_ADDR);
    const uint32_t state = t2_rd_u32(T2_RACE_STATE_ADDR);
    const double saved_clock = t2_rd_f32(T2_RACE_CLOCK_ADDR);
    const int cars = t2r_car_count();
    const int player = car_index(T2_PLAYER_CAR_ADDR, cars), ghost = car_index(T2_GHOST_CAR_ADDR, cars);

    if (t2_rd_i32(T2_PLAYING_ADDR) != 0) {
        t2_wr_u32(T2_RACE_CLOCK_ADDR, t2_rd_u32(T2_GHOST_CLOCK_ADDR));
        t2_wr_u32(T2_RACE_STATE_ADDR, t2_rd_u32(T2_GHOST_RACE_STATE_ADDR));
        // The ghost's frames come from a file: the loop also ends when they
        // run out and at a frame that would not move the ghost's clock on
        // (a fixed step of 0, negative, NaN or too small to count), either of
        // which would otherwise keep it going for ever.
        while (t2_rd_f32(T2_RACE_CLOCK_ADDR) < saved_clock && t2_rd_i32(T2_PLAYING_ADDR) != 0) {
            const int32_t played = t2_rd_i32(T2_PLAY_INDEX_ADDR);
            t2r_replay_play_frame();
            if (t2_rd_i32(T2_PLAY_INDEX_ADDR) == played) break;
            const double before = t2_rd_f32(T2_RACE_CLOCK_ADDR);
            t2_wr_f32(T2_RACE_CLOCK_ADDR, before + t2_rd_f32(T2_STEP_RAW_ADDR));
            if (!(t2_rd_f32(T2_RACE_CLOCK_ADDR) > before)) break;
            t2_wr_u32(T2_GHOST_STEP_ADDR, t2_rd_u32(T2_STEP_SMOOTH_ADDR));
            t2_wr_u32(T2_GHOST_FIXED_STEP_ADDR, t2_rd_u32(T2_STEP_RAW_ADDR));
            t2_wr_f32(T2_SECOND_CLOCK_ADDR, t2_rd_f32(T2_SECOND_CLOCK_ADDR) + t2_rd_f32(T2_STEP_SMOOTH_ADDR));
            t2_wr_u32(T2_RATE_ROW_WORD, t2_rate_row_for(t2_rd_f32(T2_STEP_SMOOTH_ADDR)));
            start_when_due();
            if (ghost >= 0) car_steps(t2_car_addr(ghost));
        }
        t2_wr_u32(T2_GHOST_RACE_STATE_ADDR, t2_rd_u32(T2_RACE_STATE_ADDR));
        t2_wr_u32(T2_GHOST_CLOCK_ADDR, t2_rd_u32(T2_RACE_CLOCK_ADDR));
    }

    t2_wr_u32(T2_RACE_STATE_ADDR, state);
    t2_wr_f32_bits(T2_STEP_SMOOTH_ADDR, step_bits);
    t2_wr_f32_bits(T2_STEP_RAW_ADDR, fixed_bits);
    t2_wr_f32_bits(T2_RACE_CLOCK_ADDR, clock_bits);
    t2_wr_f32_bits(T2_SECOND_CLOCK_ADDR, second_bits);
    t2_wr_u32(T2_RATE_ROW_WORD, t2_rate_row_for(t2_rd_f32(T2_STEP_SMOOTH_ADDR)));
    start_when_due();

    // A ghost index that names no car of the race (no ghost raced) has no
    // objects and no pose: its zeroed record would point at object row 0.
    if (ghost >= 0) {
        const GuestAddr g = t2_car_addr(ghost);
        if (t2_rd_i32(T2_GHOST_SHOWN_ADDR) != 0) {
            t2m_obj_show(t2_addr(g, T2CAR_BODY_ROW));
            t2m_obj_show(t2_addr(g, T2CAR_SHADOW_ROW));
        } else {
            t2m_obj_hide(t2_addr(g, T2CAR_BODY_ROW));
            t2m_obj_hide(t2_addr(g, T2CAR_SHADOW_ROW));
        }
    }
    if (player >= 0) car_steps(t2_car_addr(player));
    for (int c = 0; c < cars; c++) {
        t2r_car_look_flags(t2_car_addr(c));
        t2r_car_puffs_update(t2_car_addr(c));
    }
    if (player >= 0) t2r_car_draw_pose(t2_car_addr(player), 1.0f);
    if (ghost >= 0) {
        const double t = t2r_ghost_fraction(t2_rd_f32(T2_RACE_CLOCK_ADDR), t2_rd_f32(T2_GHOST_CLOCK_ADDR),
                                            t2_rd_f32(T2_GHOST_FIXED_STEP_ADDR));
        t2r_car_draw_pose(t2_car_addr(ghost), t2_round_f32(t));
    }
}

// --- Flying obstacles and sparks ---

// One step of free flight: gravity on the upward speed, the position by the
// speeds, the three angles turned by them.
void fly(GuestAddr o, double s) {
    t2_set(o, T2OBST_VELOCITY, 1, t2_get(o, T2OBST_VELOCITY, 1) - s * kGravity);
    const double vx = t2_get(o, T2OBST_VELOCITY, 0), vy = t2_get(o, T2OBST_VELOCITY, 1),
                 vz = t2_get(o, T2OBST_VELOCITY, 2);
    t2_set(o, T2OBST_X, t2_get(o, T2OBST_X) + s * vx);
    t2_set(o, T2OBST_Z, t2_get(o, T2OBST_Z) + s * vz);
    t2_set(o, T2OBST_HEIGHT, t2_get(o, T2OBST_HEIGHT) + s * vy);
    t2_set(o, T2OBST_PITCH, t2_get(o, T2OBST_PITCH) - s * vx * kSpinX);
    t2_set(o, T2OBST_HEADING, t2_get(o, T2OBST_HEADING) - s * vy * kSpinY);
    t2_set(o, T2OBST_ROLL, t2_get(o, T2OBST_ROLL) - s * vz * kSpinZ);
}

// The row's object record takes its place and angles, and is shown.  A row
// whose object word names no object row writes nowhere.
void place_object(GuestAddr o) {
    const int32_t row = t2_get(o, T2OBST_OBJECT);
    if (row < 0 || row >= T2_OBJECT_ROWS) return;
    const GuestAddr rec = t2_obj_record(row);
    if (rec == 0) return;
    t2_set(rec, T2OBJREC_X, f2i(t2_get(o, T2OBST_X)));
    t2_set(rec, T2OBJREC_HEIGHT, f2i(t2_get(o, T2OBST_HEIGHT)));
    t2_set(rec, T2OBJREC_Z, f2i(t2_get(o, T2OBST_Z)));
    t2_set(rec, T2OBJREC_ANGLES, 0, t2_angle_2048(t2_get(o, T2OBST_PITCH)));
    t2_set(rec, T2OBJREC_ANGLES, 1, t2_angle_2048(t2_get(o, T2OBST_HEADING)));
    t2_set(rec, T2OBJREC_ANGLES, 2, t2_angle_2048(t2_get(o, T2OBST_ROLL)));
    t2m_obj_show(t2_addr(o, T2OBST_OBJECT));
}

void set_query(double x, double z) {
    t2_wr_i32(T2_QUERY_X_ADDR, f2i(x));
    t2_wr_i32(T2_QUERY_Z_ADDR, f2i(z));
}

// The frame of a flight: three i32 triples.
constexpr uint32_t kF0 = 0, kF1 = 12, kF2 = 24;
constexpr uint32_t kFlightFrame = 40;

void fly_obstacle(GuestAddr o, GuestAddr f, double s) {
    t2_set(o, T2OBST_MOVED, 1);
    fly(o, s);
    set_query(t2_get(o, T2OBST_X), t2_get(o, T2OBST_Z));
    const int found = t2_hook_ground_query(0, 0);
    bool no_align = false;
    if (!found) {
        if (!t2_hook_nearest(1)) {
            t2_wr_i32(T2_GROUND_HEIGHT_ADDR, f2i(t2_get(o, T2OBST_HEIGHT)));
            no_align = true;
        } else {
            // Off the ground by a wall: back across the wall along its
            // normal, and the speed turned off it.
            const GuestAddr wall = t2_rd_u32(T2_NEAR_WALL_WORD);
            const double a = t2_wrap_pi(T2_PI - t2_rd_f32(wall));
            t2_wr_i32(f + kF0, t2_sub32(t2_rd_i32(T2_QUERY_X_ADDR), t2_rd_i32(wall + 4)));
            t2_wr_i32(f + kF0 + 4, 0);
            t2_wr_i32(f + kF0 + 8, t2_sub32(t2_rd_i32(T2_QUERY_Z_ADDR), t2_rd_i32(wall + 8)));
            t2g_rotate_y(f + kF1, f + kF0, t2_round_f32(a));
            t2_wr_i32(f + kF1, 0);
            t2g_rotate_y(f + kF2, f + kF1, t2_round_f32(-a));
            t2_set(o, T2OBST_X, t2_get(o, T2OBST_X) + (double)(t2_rd_i32(f + kF2) - (int64_t)t2_rd_i32(f + kF0)));
            t2_wr_i32(T2_QUERY_X_ADDR, f2i(t2_get(o, T2OBST_X)));
            t2_set(o, T2OBST_Z, t2_get(o, T2OBST_Z) + (double)(t2_rd_i32(f + kF2 + 8) - (int64_t)t2_rd_i32(f + kF0 + 8)));
            t2_wr_i32(T2_QUERY_Z_ADDR, f2i(t2_get(o, T2OBST_Z)));
            const int again = t2_hook_ground_query(0, 0);
            no_align = again == 0;
            if (!again) t2_wr_i32(T2_GROUND_HEIGHT_ADDR, f2i(t2_get(o, T2OBST_HEIGHT)));
            const double vx = t2_get(o, T2OBST_VELOCITY, 0), vz = t2_get(o, T2OBST_VELOCITY, 2);
            double turn = t2_wrap_pi(a - t2_heading(vx, vz));
            if (std::fabs(turn) > T2_PI_2) turn = t2_wrap_pi(turn - T2_PI);
            const double twice = t2_round_f32(2.0 * turn);
            const double u = std::cos(twice), w = std::sin(twice);
            const double keep = 0.5 * std::cos(turn);
            t2_set(o, T2OBST_VELOCITY, 0, (u * vx - w * vz) * keep);
            t2_set(o, T2OBST_VELOCITY, 2, (w * vx + u * vz) * keep);
            t2_set(o, T2OBST_VELOCITY, 1, t2_get(o, T2OBST_VELOCITY, 1) * 0.5);
        }
    }
    const double ground = t2_rd_i32(T2_GROUND_HEIGHT_ADDR);
    if (!((double)(float)ground >= t2_get(o, T2OBST_HEIGHT))) return;
    t2_set(o, T2OBST_HEIGHT, ground);
    t2_set(o, T2OBST_VELOCITY, 0, t2_get(o, T2OBST_VELOCITY, 0) * kLandingKeep);
    t2_set(o, T2OBST_VELOCITY, 2, t2_get(o, T2OBST_VELOCITY, 2) * kLandingKeep);
    t2_set(o, T2OBST_VELOCITY, 1, std::fabs(t2_get(o, T2OBST_VELOCITY, 1) * kLandingKeep));
    const double vx = t2_get(o, T2OBST_VELOCITY, 0), vy = t2_get(o, T2OBST_VELOCITY, 1),
                 vz = t2_get(o, T2OBST_VELOCITY, 2);
    if (!(std::sqrt(vx * vx + vy * vy + vz * vz) < kRestSpeed)) return;
    t2_set(o, T2OBST_FLYING, 0);
    if (no_align) return;
    // At rest: lie along the ground's slope under it.
    for (uint32_t k = 0; k < 12; k += 4) t2_wr_i32(f + kF0 + k, t2_rd_i32(T2_GROUND_NORMAL_ADDR + k));
    t2g_rotate_y(f + kF1, f + kF0, t2_round_f32(t2_get(o, T2OBST_HEADING) - T2_PI_2));
    const double ny = t2_rd_i32(f + kF1 + 4);
    t2_set(o, T2OBST_PITCH, t2_heading(ny, t2_rd_i32(f + kF1 + 8)) + T2_PI_2);
    t2_set(o, T2OBST_ROLL, t2_heading(ny, t2_rd_i32(f + kF1)) + T2_PI_2);
}

// --- The animated scenery ---

struct AnimOutcome {
    int running = 0;
    int active = 0;
};

AnimOutcome animate_row(GuestAddr row, double cx, double cz, double clock, int32_t laps_plus_one, bool all) {
    const char mark = (char)t2_get(row, T2ANIM_NAME, 0);
    const int32_t flags = t2_get(row, T2ANIM_FLAGS);
    const GuestAddr start = t2_addr(row, T2ANIM_START);
    auto out_of_range = [&]() {
        if (mark != '@' && (flags & 3) == 1 && t2_rd_f32(start) != 0.0) t2_wr_f32(start, 0.0);
        return AnimOutcome{};
    };
    double dx = 0.0, dz = 0.0;
    if (!all) {
        dx = std::fabs(cx - t2_get(row, T2ANIM_X));
        dz = std::fabs(cz - t2_get(row, T2ANIM_Z));
        if (dx >= kAnimationFar || dz >= kAnimationFar) {
            if (flags & 3) return out_of_range();
            if (mark == '@') return AnimOutcome{};
        }
    }
    const int32_t lap = t2_get(row, T2ANIM_LAP);
    if (lap != 0 && lap != laps_plus_one) return out_of_range();
    if (mark == '@') return AnimOutcome{0, 1};

    double dist = t2_get(row, T2ANIM_TRIGGER);
    if (dist == -1.0) dist = kAnimationFar;
    if ((flags & 1) && dist > dx && dist > dz && t2_rd_f32(start) == 0.0) t2_wr_f32(start, clock);
    double t = (clock - t2_rd_f32(start)) / t2_get(row, T2ANIM_PERIOD);
    if (t < 0.0) return AnimOutcome{};
    if (!(flags & 1)) {
        if (t > 1.0 && (flags & 2)) return AnimOutcome{};
        t -= f2i(t);
    } else {
        if (t2_rd_f32(start) == 0.0) return AnimOutcome{};
        if (t <= 1.0) {
            t -= f2i(t);
        } else if (flags & 2) {
            return AnimOutcome{};
        } else {
            t2_wr_f32(start, 0.0);
            t = 0.0;
        }
    }

    float pos[3] = {0, 0, 0}, dir[3] = {0, 0, 0};
    // Path numbers come from the track's file: only 0..39 name a path.
    const int32_t path = t2_get(row, T2ANIM_PATH);
    if (path >= 0 && path < T2_ANIM_PATHS && t2_anim_paths()[path].loaded)
        t2_anim_path_eval(path, t2_round_f32(t), pos, dir);
    t2_set(row, T2ANIM_X, f2i(pos[0]));
    t2_set(row, T2ANIM_HEIGHT, f2i(pos[2]));
    t2_set(row, T2ANIM_Z, f2i(pos[1]));
    const double heading = t2_heading(dir[0], dir[1]);
    const double r = t2_round_f32(dir[1] * std::cos(heading) + dir[0] * std::sin(-heading));
    const double pitch = t2_heading(dir[2], r);
    t2_set(row, T2ANIM_HEADING, T2_PI / 1024 * (t2_angle_2048(heading) & 0x7FF));
    t2_set(row, T2ANIM_PITCH, T2_PI / 1024 * (t2_angle_2048(pitch) & 0x7FF));
    return AnimOutcome{1, 1};
}

void animation_sound(GuestAddr row, int slot, int active) {
    const int32_t sample = t2_get(row, T2ANIM_SOUND);
    if (sample == 0) return;
    const int32_t on = t2_get(row, T2ANIM_SOUND_ON);
    const T2SoundSlot *s = t2_snd_slot(slot);
    if (!active) {
        if (on != 0) t2_snd_slot_stop(slot);
    } else if (on == 0) {
        if (s && t2_snd_sample_ready(sample)) t2_snd_slot_start(sample, slot, 0, 1, 1);
    } else {
        t2_snd_slot_position_at(slot, t2_main_camera(), t2_get(row, T2ANIM_X), t2_get(row, T2ANIM_Z),
                                kAnimationRange, 0.0);
    }
    t2_set(row, T2ANIM_SOUND_ON, active);
}

// --- The bend arrows, the free run's splits and the trace ---

void bend_arrows() {
    const GuestAddr dir = t2_rd_u32(T2_DIR_SPLINE_WORD);
    if (dir == 0 || (t2r_mode_word() & (T2MODE_SPLIT | T2MODE_ATTRACT | T2MODE_PLAYBACK))) return;
    const int cars = t2r_car_count();
    const int player = car_index(T2_PLAYER_CAR_ADDR, cars);
    if (player < 0) return;
    const GuestAddr car = t2_car_addr(player);
    if (t2_get(car, T2CAR_FLAGS) & T2CAR_FLAG_DONE) return;
    if (t2_get(t2_main_camera(), T2CAM_MODE) == T2CAM_MODE_TRACKSIDE) return;
    const int32_t count = t2_get(dir, T2SPLINE_COUNT);
    int32_t next = t2_rd_i32(T2_NEXT_BEND_ADDR);
    if (count <= 0) return;
    if (next < 0 || next >= count) next = 0;  // only this step moves it, within the path
    const GuestAddr point = t2_spline_node(dir, next);
    const GuestAddr state = t2_car_state(car);
    const double dx = 0.01 * ((double)t2_get(state, T2STATE_X) - t2_get(point, T2NODE_X));
    const double dz = 0.01 * ((double)t2_get(state, T2STATE_Z) - t2_get(point, T2NODE_Z));
    if (std::sqrt(dx * dx + dz * dz) < kBendReach) {
        t2_wr_f32(T2_ARROW_TIMER_ADDR, 1.0);
        t2_wr_i32(T2_ARROW_KIND_ADDR, t2_get(point, T2NODE_VALUE));
        if (env_get("GV_T2BENDLOG"))
            std::printf("bend: node %d of %d, arrow %d, clock %.1f\n", next, count, t2_get(point, T2NODE_VALUE),
                        t2_rd_f32(T2_RACE_CLOCK_ADDR));
        next += 1;
        if (next >= count) next = 0;
    }
    t2_wr_i32(T2_NEXT_BEND_ADDR, next);
    const double left = t2_rd_f32(T2_ARROW_TIMER_ADDR) - t2_rd_f32(T2_STEP_RAW_ADDR);
    t2_wr_f32(T2_ARROW_TIMER_ADDR, left <= 0.0 ? 0.0 : left);
}

constexpr const char *kNoTime = k_t2_time_texts[T2TT_EMPTY];
constexpr uint32_t kSplitTextRoom = T2_TIME_FIELD - 1;  // after the colour byte

// A time text into a HUD field, cut at the field's room.
void put_time(GuestAddr at, double seconds, uint32_t room) {
    char text[T2_TIME_TEXT_CAP];
    t2_time_text(text, sizeof text, seconds);
    t2_guest_put_string(at, text, room);
}

GuestAddr split_text(int k) { return t2_at(T2_SPLIT_TEXTS_ADDR + 1, T2_TIME_FIELD, k); }
GuestAddr split_diff(int k) { return t2_at(T2_SPLIT_DIFFS_ADDR + 1, T2_TIME_FIELD, k); }

void free_run_splits() {
    const int cars = t2r_car_count();
    const int watched = car_index(T2_WATCHED_CAR_ADDR, cars);
    T2FreeRunLaps *laps = t2r_free_run_laps(true);
    double timer = t2_rd_f32(T2_LAP_TIMER_ADDR);
    bool fresh = true;  // the lap display timer is not running: the splits follow the car
    if (timer > 0.0) {
        t2_wr_f32(T2_LAP_TIMER_ADDR, timer - t2_rd_f32(T2_STEP_RAW_ADDR));
        timer = t2_rd_f32(T2_LAP_TIMER_ADDR);
        if (timer < 0.0) {
            for (int k = 0; k < T2_SPLITS; k++) {
                t2_guest_put_string(split_text(k), kNoTime, kSplitTextRoom);
                t2_guest_put_string(split_diff(k), k_t2_time_texts[T2TT_EMPTY_DIFFERENCE], kSplitTextRoom);
            }
            put_time(split_diff(0) + 1, t2_get(T2_RACE_RECORD_ADDR, T2RACE_SPLITS, 0), kSplitTextRoom - 1);
        } else {
            fresh = false;
        }
    }
    if (fresh && watched >= 0) {
        const GuestAddr car = t2_car_addr(watched);
        const int32_t highest = t2_get(car, T2CAR_HIGHEST_FIFTH);
        const int32_t k = t2_mod32(highest, T2_SPLITS);
        const double lap_time = t2_get(car, T2CAR_LAP_TIME);
        // The highest fifth never goes below 0; a damaged one picks no slot.
        if (k >= 0) {
            t2_set(car, T2CAR_SPLITS, k, lap_time);
            put_time(split_text(k), lap_time, kSplitTextRoom);
        }
        if (env_get("GV_T2FREELOG") && highest != g_frame.last_fifth) {
            g_frame.last_fifth = highest;
            std::printf("free: markers %d (%d), lap %d, clock %.2f, this lap", highest, t2_get(car, T2CAR_FIFTH),
                        t2_get(car, T2CAR_LAP_COUNT), lap_time);
            for (int s = 0; s < T2_SPLITS; s++) std::printf(" %.2f", t2_get(car, T2CAR_SPLITS, s));
            std::printf(" | best");
            for (int s = 0; s < T2_SPLITS; s++)
                std::printf(" %.2f", t2_get(T2_RACE_RECORD_ADDR, T2RACE_SPLITS, s));
            char shown[T2_TIME_FIELD + 1];
            t2_guest_string(split_text(((t2_mod32(highest, T2_SPLITS) + 4) % T2_SPLITS + T2_SPLITS) % T2_SPLITS),
                            shown, sizeof shown);
            std::printf(" | %s\n", shown);
            std::fflush(stdout);
        }
    }
    if (laps) {
        for (int s = 0; s < T2_SPLITS; s++)
            laps->laps[s] = (float)t2_get(T2_RACE_RECORD_ADDR, T2RACE_SPLITS, s);
        laps->best_lap = (float)t2_get(T2_RACE_RECORD_ADDR, T2RACE_BEST_LAP);
    }
}

void write_trace() {
    const char *name = env_get("GV_T2TRACEFILE");
    if (!name || !*name) return;
    if (!g_frame.trace) {
        if (g_frame.trace_refused) return;
        if (!path_name_is_safe(name)) {
            g_frame.trace_refused = 1;
            std::fprintf(stderr, "tarvok 2: the trace file \"%s\" is refused: a name inside the current folder\n", name);
            return;
        }
        g_frame.trace = path_fopen(name, "wb");
        if (!g_frame.trace) return;  // tried again at the next step
    }
    FILE *f = (FILE *)g_frame.trace;
    uint8_t car[T2_CAR_SIZE];
    const long before = std::ftell(f);
    errno = 0;
    bool written = true;
    for (int c = 0; c < t2r_car_count() && written; c++) {
        t2_guest_read(t2_car_addr(c), car, sizeof car);
        written = std::fwrite(car, 1, sizeof car, f) == sizeof car;
    }
    // Written in place step by step, so that a crash leaves the steps
    // before it: a step that cannot be written is said, and the trace ends
    // with the step before it.
    if (!written || std::fflush(f) != 0) {
        path_tell_failed_write(name, errno);
        file_close_at(f, before);
        g_frame.trace = nullptr;
        g_frame.trace_refused = 1;
    }
}

}  // namespace

void t2r_race_frame_reset_run() {
    if (g_frame.trace) std::fclose((FILE *)g_frame.trace);
    g_frame = T2RaceFrameRun{};
}

double t2r_ghost_fraction(double clock, double ghost_clock, double ghost_step) {
    if (clock > ghost_clock || !(ghost_step > 0.0)) return 1.0;
    const double t = (clock - (ghost_clock - ghost_step)) / ghost_step;
    return t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
}

void t2r_fly_obstacles() {
    T2ScratchFrame frame(kFlightFrame);
    if (!frame.ok()) return;
    const double s = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    int32_t count = t2_rd_i32(T2_OBSTACLE_COUNT_ADDR);
    if (count > T2_OBSTACLES) count = T2_OBSTACLES;
    for (int i = 0; i < count; i++) {
        const GuestAddr o = t2_obstacle(i);
        if (t2_get(o, T2OBST_FLYING) != 0) fly_obstacle(o, frame.addr, s);
        if (t2_get(o, T2OBST_MOVED) != 0) {
            t2_set(o, T2OBST_MOVED, 0);
            place_object(o);
        }
    }
}

void t2r_fly_sparks() {
    const double s = t2_rd_f32(T2_STEP_SMOOTH_ADDR), fixed = t2_rd_f32(T2_STEP_RAW_ADDR);
    for (int i = 0; i < T2_SPARKS; i++) {
        const GuestAddr o = t2_spark(i);
        if (t2_get(o, T2SPARK_ACTIVE) != 0) {
            fly(o, s);
            t2_set(o, T2SPARK_LIFE, t2_get(o, T2SPARK_LIFE) - fixed);
            if (t2_get(o, T2SPARK_LIFE) <= 0.0) {
                t2m_obj_hide(t2_addr(o, T2OBST_OBJECT));
                t2_set(o, T2SPARK_SHOWN, 0);
                t2_set(o, T2SPARK_ACTIVE, 0);
            }
        }
        if (t2_get(o, T2SPARK_SHOWN) != 0) place_object(o);
    }
}

void t2r_run_animations() {
    int rows = t2r_animation_rows();
    if (t2_rd_i32(T2_ANIMATIONS_ON_ADDR) == 0 || rows <= 0) return;
    if (rows > T2_ANIMATIONS) rows = T2_ANIMATIONS;
    const int watched = car_index(T2_WATCHED_CAR_ADDR, t2r_car_count());
    const GuestAddr car = t2_car_addr(watched < 0 ? 0 : watched);
    const GuestAddr state = t2_car_state(car);
    const double cx = t2_get(state, T2STATE_X), cz = t2_get(state, T2STATE_Z);
    const int32_t laps_plus_one = t2_add32(t2_get(car, T2CAR_LAP_COUNT), 1);
    const double clock = t2_rd_f32(T2_RACE_CLOCK_ADDR);
    const bool all = env_get("GV_T2ANIMALL") != nullptr;
    for (int i = 0; i < rows; i++) {
        const GuestAddr row = t2_animation(i);
        const AnimOutcome r = animate_row(row, cx, cz, clock, laps_plus_one, all);
        t2_set(row, T2ANIM_RUNNING, r.running);
        animation_sound(row, kAnimationSlot + i, r.active);
    }
}

void t2r_race_frame(float dt) {
    {
        T2FpuScope fpu;
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, dt);
        const float fixed = t2r_fixed_step_setting();
        t2_wr_f32(T2_STEP_RAW_ADDR, fixed < 0.0f ? dt : fixed);
        const bool over = (t2_rd_u32(T2_RACE_STATE_ADDR) & T2_RACE_STATE_OVER) != 0;
        if (!over) {
            if (t2r_mode_word() & T2MODE_TIME_ATTACK)
                time_attack_step();
            else
                t2r_race_step();
            t2r_fly_obstacles();
            t2r_fly_sparks();
            t2r_run_animations();
        }
        // Near the player's car by x and height (not z): the cars whose
        // obstacles are looked at.
        const int cars = t2r_car_count();
        const int player = car_index(T2_PLAYER_CAR_ADDR, cars);
        if (player >= 0) {
            const GuestAddr ps = t2_car_state(t2_car_addr(player));
            for (int c = 0; c < cars; c++) {
                const GuestAddr s = t2_car_state(t2_car_addr(c));
                const double gap = std::fabs((double)t2_get(s, T2STATE_X) - t2_get(ps, T2STATE_X)) +
                                   std::fabs((double)t2_get(s, T2STATE_HEIGHT) - t2_get(ps, T2STATE_HEIGHT));
                if (gap < kObstacleReach) t2r_car_obstacles(t2_car_addr(c));
            }
        }
        const bool over_now = (t2_rd_u32(T2_RACE_STATE_ADDR) & T2_RACE_STATE_OVER) != 0;
        const GuestAddr main = t2_main_camera();
        if (!over_now && main != 0) t2r_camera_update(main);
        const GuestAddr second = t2_second_camera();
        if (t2_rd_i32(T2_SECOND_VIEW_ON_ADDR) != 0 && second != 0) {
            t2_set(second, T2CAM_MODE, T2CAM_MODE_MIRROR);
            if (!over_now) t2r_camera_update(second);
        }
    }
    bend_arrows();
    if (t2r_mode_word() & T2MODE_FREE_RUN) free_run_splits();
    write_trace();
}
