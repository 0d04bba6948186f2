// A car against the track's edges; see edges.h.
#include "sequel/race/edges.h"

#include <cmath>
#include <cstdint>

#include "sequel/race/car_kinematics.h"
#include "sequel/race/effects.h"
#include "sequel/race/geometry.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/sound.h"
#include "sequel/runtime/world_query.h"

namespace {

// The routine's guest locals: the rotation, spark and line routines take
// guest addresses.
constexpr uint32_t kFrameSize = 104;
constexpr uint32_t kRelative = 0;     // 3 x i32: the corner relative to the wall's point
constexpr uint32_t kMoved = 12;       // 3 x i32: the same, put 2 units inside the wall
constexpr uint32_t kSparkSpeed = 24;  // 3 x f32: the sparks' velocity
constexpr uint32_t kCarPoint = 36;    // 3 x f32 each: the car's line and the wall's
constexpr uint32_t kCarDir = 48;
constexpr uint32_t kWallPoint = 60;
constexpr uint32_t kWallDir = 72;
constexpr uint32_t kCarParam = 84;    // f32: where the lines cross, along the car's line
constexpr uint32_t kWallParam = 88;   // f32: the same along the wall's
static_assert(kWallParam + 4 <= kFrameSize);

constexpr int32_t kInside = 2;                        // how far inside the wall line a corner is put
constexpr double kSlideLimit = (double)0.62831855f;   // |slip| x speed / top speed beyond which a car glances off
constexpr double kTurnShare = 0.06;                   // the wall-follow target's lead, in half turns
constexpr double kQuarterPi = T2_PI / 4;
constexpr int kImpactSlot = 4;

void ask_at(int32_t x, int32_t z) {
    t2_wr_i32(T2_QUERY_X_ADDR, x);
    t2_wr_i32(T2_QUERY_Z_ADDR, z);
}

void put_line(GuestAddr point, GuestAddr dir, double x, double z, double heading) {
    t2_wr_f32(point, x);
    t2_wr_f32(point + 4, 0.0);
    t2_wr_f32(point + 8, z);
    t2_wr_f32(dir, std::sin(heading));
    t2_wr_f32(dir + 4, 0.0);
    t2_wr_f32(dir + 8, -std::cos(heading));
}

// The direction of the turn along the wall when the wall line lies ahead.
double follow_direction(GuestAddr car, double wall, double heading, double speed) {
    const double track = t2_get(car, T2CAR_TRACK_HEADING);
    const bool computer = t2_get(car, T2CAR_CONTROLS_WORD) == 0;
    const double steer = t2_get(t2_car_wheel(car, 2), T2WHEEL_STEER);
    const bool across = std::fabs(t2_wrap_pi(track - wall)) > T2_PI_2;  // the wall runs against the track
    if (speed < 30.0 && computer) return across ? t2_wrap_pi(wall - T2_PI) : wall;
    if (speed < 20.0 && !computer && std::fabs(steer) > 0.2 * t2_get(car, T2CAR_STEER_LOCK)) {
        const double s = steer >= 0.0 ? 1.0 : -1.0;
        return std::fabs(t2_wrap_pi(s * T2_PI_2 + heading - wall)) > T2_PI_2 ? t2_wrap_pi(wall + T2_PI) : wall;
    }
    const double d = t2_wrap_pi(heading - track);
    if ((T2_PI_2 - std::fabs(d)) * t2_get(car, T2CAR_FORWARD) < 0.0) return across ? t2_wrap_pi(wall + T2_PI) : wall;
    return wall;
}

// The side of the car a blow from direction a (relative to the heading)
// lands on, and how far from that side's middle (0) toward its end (1).
void blow_side(double a, int *side, double *offset) {
    const double size = std::fabs(a);
    if (size < kQuarterPi) {
        *side = 1;
        *offset = size / kQuarterPi;
    } else if (size > 3 * kQuarterPi) {
        *side = 3;
        *offset = (T2_PI - size) / kQuarterPi;
    } else if (a < 0.0) {
        *side = 0;
        *offset = std::fabs(a + T2_PI_2) / kQuarterPi;
    } else {
        *side = 2;
        *offset = std::fabs(a - T2_PI_2) / kQuarterPi;
    }
}

int impact_sample(double strength) {
    if (strength > 10000.0) return 14;
    if (strength > 4000.0) return 13;
    if (strength > 500.0) return 12;
    return -1;
}

}  // namespace

void t2r_car_track_edges(GuestAddr car) {
    const GuestAddr state = t2_car_state(car);
    const GuestAddr edge = t2_addr(car, T2CAR_EDGE_CAR);

    // Which corners have no track under them.
    t2_set(edge, T2EDGE_AT_WALL, 0);
    int32_t qx[T2_WHEELS], qz[T2_WHEELS];
    bool off[T2_WHEELS];
    int first_on = -1;
    bool any_off = false;
    for (int i = 0; i < T2_WHEELS; i++) {
        const GuestAddr corner = t2_state_corner(state, i);
        qx[i] = f2i(t2_rd_f32(corner));
        qz[i] = f2i(t2_rd_f32(corner + 8));
        ask_at(qx[i], qz[i]);
        off[i] = t2_hook_ground_query(1, 0) == 0;
        t2_set(t2_car_edge_corner(car, i), T2EDGE_OFF_TRACK, off[i] ? 1 : 0);
        any_off = any_off || off[i];
        if (!off[i] && first_on < 0) first_on = i;
    }
    if (!any_off) return;
    t2_set(edge, T2EDGE_AT_WALL, 1);

    double strength = 0.0;
    int k = 0;
    int32_t px = 0, pz = 0;
    {
        T2ScratchFrame frame(kFrameSize);
        if (!frame.ok()) return;
        const GuestAddr f = frame.addr;

        // Each off-track corner's push across its nearest wall.  A corner
        // whose question finds no wall keeps its push from before.
        for (int i = 0; i < T2_WHEELS; i++) {
            const GuestAddr rec = t2_car_edge_corner(car, i);
            if (!off[i]) {
                t2_set(rec, T2EDGE_PUSH_X, 0);
                t2_set(rec, T2EDGE_PUSH_Z, 0);
                t2_set(rec, T2EDGE_WALL_DIRECTION, 0.0);
                continue;
            }
            ask_at(qx[i], qz[i]);
            if (!t2_hook_nearest(1)) continue;
            const GuestAddr wall = t2_rd_u32(T2_NEAR_WALL_WORD);
            const float a = t2_round_f32(t2_wrap_pi(T2_PI - t2_rd_f32(wall)));
            t2_set(rec, T2EDGE_WALL_DIRECTION, a);
            const int32_t dx = t2_sub32(qx[i], t2_rd_i32(wall + 4)), dz = t2_sub32(qz[i], t2_rd_i32(wall + 8));
            t2_wr_i32(f + kRelative, dx);
            t2_wr_i32(f + kRelative + 4, 0);
            t2_wr_i32(f + kRelative + 8, dz);
            t2g_rotate_y(f + kMoved, f + kRelative, a);
            t2_wr_i32(f + kMoved, kInside);
            t2g_rotate_y(f + kMoved, f + kMoved, -a);
            t2_set(rec, T2EDGE_PUSH_X, t2_sub32(t2_rd_i32(f + kMoved), dx));
            t2_set(rec, T2EDGE_PUSH_Z, t2_sub32(t2_rd_i32(f + kMoved + 8), dz));
        }

        // The largest push; ties go to the later corner.
        int64_t largest = 0;
        double wall_dir = t2_get(edge, T2EDGE_WALL_DIRECTION);
        for (int i = 0; i < T2_WHEELS; i++) {
            if (!off[i]) continue;
            const GuestAddr rec = t2_car_edge_corner(car, i);
            const int32_t cx = t2_get(rec, T2EDGE_PUSH_X), cz = t2_get(rec, T2EDGE_PUSH_Z);
            const int64_t size = (cx < 0 ? -(int64_t)cx : (int64_t)cx) + (cz < 0 ? -(int64_t)cz : (int64_t)cz);
            if (largest <= size) {
                largest = size;
                px = cx;
                pz = cz;
                wall_dir = t2_get(rec, T2EDGE_WALL_DIRECTION);
                k = i;
            }
        }
        t2_set(edge, T2EDGE_PUSH_X, px);
        t2_set(edge, T2EDGE_PUSH_Z, pz);
        t2_set(edge, T2EDGE_WALL_DIRECTION, wall_dir);

        // The wall of the last answer found; a push that would carry the
        // car toward it, seen from the first corner still on the track,
        // is not made.
        const GuestAddr wall = t2_rd_u32(T2_NEAR_WALL_WORD);
        const double wx = t2_rd_i32(wall + 4), wz = t2_rd_i32(wall + 8);
        const double push_bearing = t2_heading((double)px, (double)pz);
        if (first_on >= 0) {
            const GuestAddr cj = t2_state_corner(state, first_on);
            const double toward = t2_heading(wx - t2_rd_f32(cj), wz - t2_rd_f32(cj + 8));
            if (std::fabs(t2_wrap_pi(push_bearing - toward)) < T2_PI_2) {
                t2_set(edge, T2EDGE_AT_WALL, 0);
                return;
            }
        }

        // The move, and the wall's direction turned the way the car faces.
        t2_set(state, T2STATE_X, t2_add32(t2_get(state, T2STATE_X), px));
        t2_set(state, T2STATE_Z, t2_add32(t2_get(state, T2STATE_Z), pz));
        const double heading = t2_get(state, T2STATE_HEADING);
        if (std::fabs(t2_wrap_pi(wall_dir - heading)) > T2_PI_2) {
            wall_dir = t2_round_f32(t2_wrap_pi(wall_dir - T2_PI));
            t2_set(edge, T2EDGE_WALL_DIRECTION, wall_dir);
        }

        // Sparks at the leading corner, thrown without its sideways speed.
        const GuestAddr vk = t2_state_corner_velocity(state, k);
        const double speed = t2_get(state, T2STATE_SPEED);
        t2_wr_f32(f + kSparkSpeed, 0.0);
        t2_wr_f32(f + kSparkSpeed + 4, t2_rd_f32(vk + 4));
        t2_wr_f32(f + kSparkSpeed + 8, t2_rd_f32(vk + 8));
        t2r_sparks_spawn(t2_state_corner(state, k), f + kSparkSpeed, t2_round_f32(speed * 400000.0 / 3600.0), 0);

        // The bounce: a car that slides along the wall glances off it.
        put_line(f + kCarPoint, f + kCarDir, (double)t2_get(state, T2STATE_X), (double)t2_get(state, T2STATE_Z),
                 heading);
        put_line(f + kWallPoint, f + kWallDir, wx, wz, wall_dir);
        const double top = t2_get(car, T2CAR_TOP_SPEED);
        const double slide = top != 0.0 ? std::fabs(t2_get(car, T2CAR_SLIP)) * speed / top : 0.0;
        if (slide < kSlideLimit) {
            if (!t2g_line_intersect(f + kCarPoint, f + kCarDir, f + kWallPoint, f + kWallDir, f + kCarParam,
                                    f + kWallParam)) {
                t2_set(car, T2CAR_TURN_TARGET, wall_dir);
                t2_set(car, T2CAR_TURN_DIRECTION, t2_wrap_pi(wall_dir - heading) >= 0.0 ? 1 : -1);
            } else {
                if (t2_rd_f32(f + kCarParam) > 0.0) {
                    const double v = follow_direction(car, wall_dir, heading, speed);
                    const int32_t turn = t2_wrap_pi(v - heading) < 0.0 ? -1 : 1;
                    t2_set(car, T2CAR_TURN_DIRECTION, turn);
                    t2_set(car, T2CAR_TURN_TARGET, turn * T2_PI * kTurnShare + v);
                }
                // The part of the corner's velocity across the wall.
                const double vx = t2_rd_f32(vk), vy = t2_rd_f32(vk + 4), vz = t2_rd_f32(vk + 8);
                strength = t2_round_f32(std::fabs(std::sin(t2_wrap_pi(t2_heading(vx, vz) - wall_dir))) *
                                        std::sqrt(vx * vx + vy * vy + vz * vz));
                int side;
                double offset;
                blow_side(t2_wrap_pi(push_bearing + T2_PI - heading), &side, &offset);
                t2r_damage_hit(car, side, k, t2_round_f32(offset), (float)strength);
            }
        }
    }

    // A push against the motion holds the car at the wall; the wheels then
    // share one vertical speed.
    const double m = t2_get(state, T2STATE_DIRECTION);
    if ((double)pz * -std::cos(m) + (double)px * std::sin(m) <= 0.0) {
        double sum = 0.0;
        for (int w = 0; w < T2_WHEELS; w++) sum += t2_get(t2_state_wheel(state, w), T2WHEEL_VERTICAL_SPEED);
        for (int w = 0; w < T2_WHEELS; w++) t2_set(t2_state_wheel(state, w), T2WHEEL_VERTICAL_SPEED, sum / 4);
    } else {
        t2_set(edge, T2EDGE_AT_WALL, 0);
    }

    const bool watched = t2_rd_i32(T2_WATCHED_CAR_ADDR) == t2_get(car, T2CAR_INDEX);
    const bool attract = (t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_ATTRACT) != 0;
    const int sample = impact_sample(strength);
    if (watched && !attract && sample >= 0 && t2_snd_sample_ready(sample))
        t2_snd_slot_start(sample, kImpactSlot, 0, 0, 0);

    t2_set(car, T2CAR_IMPACT_TIMER, 1.0);
    t2_set(car, T2CAR_WALL_CAP, 0.3);
}
