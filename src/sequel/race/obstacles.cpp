// The car against the obstacles; see obstacles.h.
#include "sequel/race/obstacles.h"

#include <cmath>

#include "sequel/race/geometry.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/sound.h"

namespace {

constexpr double kHeightGate = 200.0;    // an obstacle this far above or below is out of reach
constexpr double kDistanceGate = 2000.0;
constexpr int kHitSample = 16;

double distance2d(double ax, double az, double bx, double bz) {
    return std::sqrt((ax - bx) * (ax - bx) + (az - bz) * (az - bz));
}

// The obstacles the table holds: the count word as far as the table goes.
int obstacle_count() {
    const int32_t n = t2_rd_i32(T2_OBSTACLE_COUNT_ADDR);
    return n < 0 ? 0 : n > T2_OBSTACLES ? T2_OBSTACLES : n;
}

void knock(GuestAddr car, GuestAddr o) {
    const GuestAddr cur = t2_car_state(car);
    // Along the direction of motion, turned by up to 7 hundredths of pi
    // chosen by where the obstacle stands.
    const double g = ((f2i(t2_get(o, T2OBST_X) + t2_get(o, T2OBST_Z)) & 15) - 7) * 0.03141593 +
                     t2_get(cur, T2STATE_DIRECTION);
    const double k = t2_get(cur, T2STATE_SPEED) * 1.4 * 111.0;
    t2_set(o, T2OBST_VELOCITY, 0, std::sin(g) * k);
    t2_set(o, T2OBST_VELOCITY, 1, std::sin(0.2617994 + t2_get(cur, T2STATE_CLIMB)) * k);
    t2_set(o, T2OBST_VELOCITY, 2, -std::cos(g) * k);
    // Counted for the first car that hits it.
    if (t2_get(o, T2OBST_HIT_BEFORE) == 0)
        t2_set(car, T2CAR_OBSTACLES_HIT, t2_add32(t2_get(car, T2CAR_OBSTACLES_HIT), 1));
    t2_set(o, T2OBST_HIT_BEFORE, 1);
    t2_set(o, T2OBST_FLYING, 1);

    const bool heard = t2_get(car, T2CAR_INDEX) == t2_rd_i32(T2_WATCHED_CAR_ADDR) &&
                       !(t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_ATTRACT);
    if (heard && t2_snd_sample_ready(kHitSample))
        t2_snd_slot_start(kHitSample, 4, 0, 0, 0);
}

}  // namespace

void t2r_car_obstacles(GuestAddr car) {
    if ((t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_TIME_ATTACK) &&
        car != t2_car_addr(t2_rd_i32(T2_PLAYER_CAR_ADDR)))
        return;  // the ghost passes through
    const GuestAddr cur = t2_car_state(car), prev = t2_car_prev_state(car);
    const double slip = t2_get(car, T2CAR_SLIP);
    const double width = t2_get(car, T2CAR_TRACK_WIDTH), base = t2_get(car, T2CAR_WHEELBASE);
    // From the track width going straight to the wheelbase sliding sideways.
    double sin_slip, cos_slip;
    t2_sincos(slip, &sin_slip, &cos_slip);
    const double reach = std::fabs(cos_slip * width) + std::fabs(sin_slip * base);

    // The path of the step, moved forward by half the wheelbase; its two
    // ends in guest memory for the segment routine.
    const double cx = t2_get(cur, T2STATE_X), ch = t2_get(cur, T2STATE_HEIGHT), cz = t2_get(cur, T2STATE_Z);
    const double px = t2_get(prev, T2STATE_X), pz = t2_get(prev, T2STATE_Z);
    const double moved = distance2d(cx, cz, px, pz);
    const double ux = moved != 0.0 ? (cx - px) / moved : 0.0, uz = moved != 0.0 ? (cz - pz) / moved : 0.0;
    const double h = base * 0.5;
    T2ScratchFrame ends(2 * T2_POINT_SIZE);
    const GuestAddr a = ends.addr, b = ends.addr + T2_POINT_SIZE;
    t2_wr_f32(a, px + ux * h);
    t2_wr_f32(a + 8, pz + uz * h);
    t2_wr_f32(b, cx + ux * h);
    t2_wr_f32(b + 8, cz + uz * h);

    const int n = obstacle_count();
    for (int i = 0; i < n; i++) {
        const GuestAddr o = t2_obstacle(i);
        const double ox = t2_get(o, T2OBST_X), oz = t2_get(o, T2OBST_Z);
        if (!(std::fabs(ch - t2_get(o, T2OBST_HEIGHT)) < kHeightGate)) continue;
        if (!(distance2d(cx, cz, ox, oz) < kDistanceGate)) continue;
        const double t = t2g_segment_param(nullptr, o, a, b);
        if (!(t >= 0 && t <= 1.0)) continue;  // beside the path's ends
        const double qx = (1 - t) * t2_rd_f32(a) + t * t2_rd_f32(b);
        const double qz = (1 - t) * t2_rd_f32(a + 8) + t * t2_rd_f32(b + 8);
        if (distance2d(qx, qz, ox, oz) < reach) knock(car, o);
    }
}
