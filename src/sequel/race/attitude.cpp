// The wheels' vertical motion and the body's attitude; see attitude.h.
#include "sequel/race/attitude.h"

#include <cmath>
#include <cstdio>

#include "sequel/race/car_kinematics.h"
#include "sequel/race/geometry.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/sound.h"

namespace {

struct AttitudeRun {
    bool surface_noted = false;  // a surface kind or bump class outside its table was reported
};
AttitudeRun g_att;

constexpr double kGravity = 5886.0;       // units per second squared
constexpr double kHangShare = 0.2;        // a free wheel hangs this share of its travel below its rest length
constexpr int kHangRate = 80;
constexpr int kTurnRate = 87;
constexpr double kTurnLead = 0.1;
constexpr double kLoadScale = 0.12;       // weight transfer per unit of travel
constexpr double kLoadSpan = 0.6;         // a load factor this far from 1 uses the whole travel
constexpr double kJitterSlip = 0.01;      // below this slip angle the skid jitter shows in the corner height
constexpr int kLandingSample = 18;
constexpr int kLandingSlot = 4;

// The bump mask of the surface kind's bump class; 0 (smooth) for a kind or
// class the tables do not have.
int32_t bump_mask(int32_t kind) {
    int32_t bump_class = -1;
    if (kind >= 0 && kind < T2_SURFACE_KINDS) bump_class = t2_get(t2_surface_row(kind), T2SURF_BUMP_CLASS);
    if (bump_class >= 0 && bump_class < T2_BUMP_CLASSES) return t2_rd_i32(t2_at(T2_BUMP_MASKS_ADDR, 4, bump_class));
    if (!g_att.surface_noted) {
        g_att.surface_noted = true;
        if (kind >= 0 && kind < T2_SURFACE_KINDS)
            std::fprintf(stderr, "tarvok 2: surface kind %d has bump class %d, which the bump table does not have; "
                                 "the ground there is smooth\n", (int)kind, (int)bump_class);
        else
            std::fprintf(stderr, "tarvok 2: surface kind %d is not in the surface table; the ground there is smooth\n",
                         (int)kind);
    }
    return 0;
}

double share(double a, double b) { return b != 0.0 ? a / b : 0.0; }

void mean_corner_velocities(GuestAddr state) {
    for (uint32_t axis = 0; axis < 3; axis++) {
        double sum = 0.0;
        for (int k = 0; k < T2_WHEELS; k++) sum += t2_rd_f32(t2_state_corner_velocity(state, k) + 4 * axis);
        for (int k = 0; k < T2_WHEELS; k++) t2_wr_f32(t2_state_corner_velocity(state, k) + 4 * axis, sum / 4);
    }
}

// t2g_smooth_float; kept, the value the float holds after it (the field
// lies in the image, so the read has no other effect).
template <bool kKept>
double smooth(GuestAddr p, float x, int r) {
    t2g_smooth_float(p, x, r);
    return kKept ? t2_rd_f32(p) : 0.0;
}

// The wheels' vertical step.  kKept (only for a car that lies in the image,
// where a read gives what was last written): a value the step stored and
// reads back later is taken from its own copy.  Otherwise (the zero page
// reads as zeros, stray addresses share one byte and are reported) each
// such value is read where it is needed, as stored; the reads and writes
// are the same and in the same order either way.
template <bool kKept>
void wheels_vertical(GuestAddr car) {
    const GuestAddr state = t2_car_state(car), prev = t2_car_prev_state(car);
    t2_set(state, T2STATE_HEIGHT, 0);
    t2_set(state, T2STATE_SUSPENSION, 0);
    t2_set(state, T2STATE_CONTACT, 0.0);
    const double dt = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    const double speed_share = share(t2_get(state, T2STATE_SPEED), t2_get(car, T2CAR_TOP_SPEED));
    const double setting = t2_get(car, T2CAR_SUSPENSION);
    const bool jitter_shows = std::fabs(t2_get(car, T2CAR_SLIP)) < kJitterSlip;
    const bool held = (t2_get(car, T2CAR_FLAGS) & T2CAR_FLAG_COLLIDED) != 0 ||
                      t2_get(t2_addr(car, T2CAR_EDGE_CAR), T2EDGE_AT_WALL) != 0;
    int32_t ground_sum = 0;
    // The car's totals as stored (kept).
    int32_t car_height = 0, car_suspension = 0;
    double contact = 0.0;

    for (int i = 0; i < T2_WHEELS; i++) {
        const GuestAddr w = t2_state_wheel(state, i);
        const GuestAddr susp = t2_addr(w, T2WHEEL_SUSPENSION);
        const int32_t h0 = t2_get(w, T2WHEEL_CORNER_HEIGHT);
        const double rest = t2_get(w, T2WHEEL_REST_LENGTH), travel = t2_get(w, T2WHEEL_TRAVEL);
        const bool found = t2_get(w, T2WHEEL_GROUND_FOUND) != 0;

        // The surface's bump: part of it the wheel swallows (its drop), the
        // rest lifts the ground this wheel feels.
        int32_t bump = 0, drop_now = 0;
        if (!found) {
            t2_set(w, T2WHEEL_DROP, 0);
        } else {
            const int32_t s = t2_add32(t2_get(w, T2WHEEL_CORNER_X), t2_get(w, T2WHEEL_CORNER_Z));
            int32_t u = bump_mask(t2_get(w, T2WHEEL_SURFACE)) & s;
            if (s & 2) u = t2_neg32(u);
            const int32_t p = f2i(speed_share * (double)u);
            const int32_t drop = f2i((double)p * (1.0 - setting / 10.0));
            bump = t2_sub32(p, drop);
            t2_set(w, T2WHEEL_DROP, drop);
            drop_now = drop;
        }
        const int32_t ground_height = t2_get(w, T2WHEEL_GROUND_HEIGHT);
        const int32_t ground = t2_add32(ground_height, bump);

        // The fall, stopped at the travel's end.
        const double falling =
            t2_put_f32(t2_addr(w, T2WHEEL_VERTICAL_SPEED), t2_get(w, T2WHEEL_VERTICAL_SPEED) - dt * kGravity);
        int32_t height = f2i((double)h0 + dt * (kKept ? falling : t2_get(w, T2WHEEL_VERTICAL_SPEED)));
        const double lowest = (double)ground + rest - travel;
        if ((double)height < lowest) height = f2i(lowest);

        // Contact and suspension.
        const double hang = kHangShare * travel + rest;
        int32_t on = 0;
        double length = 0.0;  // the suspension's length as stored (kept)
        if ((double)height < kHangShare * travel + (double)ground + rest) {
            on = 1;
            const int32_t g = t2_sub32(height, ground);
            if (rest <= (double)g) {
                length = smooth<kKept>(susp, t2_round_f32(hang), kHangRate);
                if ((double)g < (kKept ? length : t2_rd_f32(susp))) length = t2_put_f32(susp, (double)g);
            } else {
                t2_wr_f32(susp, (double)g);
                length = smooth<kKept>(susp, t2_round_f32(rest), t2_get(w, T2WHEEL_SPRING_RATE));
                height = f2i((double)ground + (kKept ? length : t2_rd_f32(susp)));
            }
        } else {
            length = smooth<kKept>(susp, t2_round_f32(hang), kHangRate);
        }
        t2_set(w, T2WHEEL_ON_GROUND, on);
        t2_set(w, T2WHEEL_CORNER_HEIGHT, height);
        contact = t2_put_f32(t2_addr(state, T2STATE_CONTACT), (kKept ? contact : t2_get(state, T2STATE_CONTACT)) + on);

        // The wheel drop follows the corner's own height change.
        const GuestAddr corner_y = t2_state_corner(state, i) + 4;
        double drop = (double)t2_div32(kKept ? drop_now : t2_get(w, T2WHEEL_DROP), 2) + (t2_rd_f32(corner_y) - (double)height);
        if (drop < -travel) drop = -travel;
        if (drop > travel) drop = travel;
        t2_set(w, T2WHEEL_DROP, f2i(drop));
        double y = (double)height;
        if (jitter_shows) y += (double)t2_get(w, T2WHEEL_SKID_JITTER);
        t2_wr_f32(corner_y, y);

        if constexpr (!kKept) length = t2_rd_f32(susp);
        car_height = f2i((double)(kKept ? car_height : t2_get(state, T2STATE_HEIGHT)) + (double)height - length);
        t2_set(state, T2STATE_HEIGHT, car_height);
        car_suspension = f2i((double)(kKept ? car_suspension : t2_get(state, T2STATE_SUSPENSION)) + length);
        t2_set(state, T2STATE_SUSPENSION, car_suspension);

        // The vertical speed the corner really had; a wheel that just found
        // ground again does not bounce on it.
        double vs = kKept ? falling : t2_get(w, T2WHEEL_VERTICAL_SPEED);
        if (!held)
            vs = dt > 0.0 ? (double)t2_sub32(height, h0) / dt : 0.0;
        else if (vs > 0.0)
            vs = 0.0;
        if (found && t2_get(t2_state_wheel(prev, i), T2WHEEL_GROUND_FOUND) != 1) vs = 0.0;
        t2_set(w, T2WHEEL_VERTICAL_SPEED, vs);
        ground_sum = t2_add32(ground_sum, kKept ? ground_height : t2_get(w, T2WHEEL_GROUND_HEIGHT));
    }

    t2_set(state, T2STATE_SUSPENSION, f2i((double)(kKept ? car_suspension : t2_get(state, T2STATE_SUSPENSION)) * 0.25));
    contact = t2_put_f32(t2_addr(state, T2STATE_CONTACT), (kKept ? contact : t2_get(state, T2STATE_CONTACT)) * 0.25);
    t2_set(state, T2STATE_HEIGHT, f2i((double)(kKept ? car_height : t2_get(state, T2STATE_HEIGHT)) * 0.25));

    const bool landed = t2_get(prev, T2STATE_CONTACT) == 0.0 && (kKept ? contact : t2_get(state, T2STATE_CONTACT)) != 0.0;
    const bool watched = t2_get(car, T2CAR_INDEX) == t2_rd_i32(T2_WATCHED_CAR_ADDR);
    const bool attract = (t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_ATTRACT) != 0;
    if (landed && watched && !attract && t2_snd_sample_ready(kLandingSample))
        t2_snd_slot_start(kLandingSample, kLandingSlot, 0, 0, 0);

    t2_set(state, T2STATE_GROUND, f2i((double)ground_sum * 0.25));
}

}  // namespace

void t2r_wheels_vertical_as_read(GuestAddr car) { wheels_vertical<false>(car); }

void t2r_wheels_vertical(GuestAddr car) {
    if (t2r_car_in_image(car))
        wheels_vertical<true>(car);
    else
        wheels_vertical<false>(car);
}

void t2r_car_attitude(GuestAddr car) {
    const GuestAddr state = t2_car_state(car);
    const GuestAddr steer2 = t2_addr(t2_car_wheel(car, 2), T2WHEEL_STEER);

    // A wall-follow or stuck-car turn steers the heading until it has got
    // there or the driver steers against it.
    if (const int32_t d = t2_get(car, T2CAR_TURN_DIRECTION)) {
        const double target = t2_get(car, T2CAR_TURN_TARGET);
        const double e = t2_wrap_pi(target - t2_get(state, T2STATE_HEADING));
        if (e * d < 0.0 || d * t2_rd_f32(steer2) < 0.0)
            t2_set(car, T2CAR_TURN_DIRECTION, 0);
        else
            t2g_smooth_angle(t2_addr(state, T2STATE_HEADING), t2_round_f32(d * kTurnLead + target), kTurnRate);
    }

    // The wheels see the last step's speed and slip: they go before the
    // kinematics.
    t2r_car_corners(car);
    t2r_wheels_vertical(car);
    t2r_car_kinematics(car);

    const double speed = t2_get(state, T2STATE_SPEED);
    const double top = t2_get(car, T2CAR_TOP_SPEED);
    const bool at_wall = t2_get(t2_addr(car, T2CAR_EDGE_CAR), T2EDGE_AT_WALL) != 0;

    // Along a wall a fast car's corners keep only their motion along it.
    if (at_wall) {
        const double a =
            (double)t2_round_f32(t2_get(t2_addr(car, T2CAR_EDGE_CAR), T2EDGE_WALL_DIRECTION) + T2_PI_2) + T2_PI_2;
        const double s = std::sin(a), c = std::cos(a);
        const double r = share(speed, top) - 0.5;
        if (r > 0.0) {
            const double f = 0.8 * r + 0.6;
            for (int k = 0; k < T2_WHEELS; k++) {
                const GuestAddr v = t2_state_corner_velocity(state, k);
                const double q = t2_rd_f32(v) * s - t2_rd_f32(v + 8) * c;
                t2_wr_f32(v, f * q * s);
                t2_wr_f32(v + 4, 0.0);
                t2_wr_f32(v + 8, f * q * -c);
            }
        }
    }

    // A car swinging round moves as one piece.
    if (t2_get(car, T2CAR_TURN_DIRECTION) != 0) mean_corner_velocities(state);

    const double fixed = t2_rd_f32(T2_STEP_RAW_ADDR);
    const double e = t2_wrap_pi(t2_get(state, T2STATE_HEADING) - t2_get(car, T2CAR_TRACK_HEADING));
    double forward = t2_get(car, T2CAR_FORWARD);
    if (std::fabs(e) < T2_PI_2) {
        forward = t2_round_f32(forward + fixed);
        if (forward > 1.0) forward = 1.0;
    } else {
        forward = t2_round_f32(forward - fixed);
        if (forward < -1.0) forward = -1.0;
    }
    t2_set(car, T2CAR_FORWARD, forward);

    if ((t2_get(car, T2CAR_FLAGS) & T2CAR_FLAG_COLLIDED) || at_wall) {
        t2_set(car, T2CAR_BODY_PITCH, 0.0);
        t2_set(car, T2CAR_BODY_ROLL, 0.0);
        return;
    }

    // Weight transfer: braking loads the front, sliding the outer side.
    const double slip = t2_get(car, T2CAR_SLIP);
    const double load = share(kLoadScale, t2_get(t2_car_wheel(car, 2), T2WHEEL_TRAVEL));
    const double v0 = t2_get(t2_car_prev_state(car), T2STATE_SPEED);
    double sin_slip, cos_slip;
    t2_sincos(slip, &sin_slip, &cos_slip);
    const double o = share((v0 - speed) * load * cos_slip, t2_rd_f32(T2_STEP_SMOOTH_ADDR));
    const double r = -load * sin_slip * speed;
    const double factor[T2_WHEELS] = {(1.0 - o) + r, r + (1.0 + o), (1.0 - o) - r, (1.0 + o) - r};
    double length[T2_WHEELS];
    for (int i = 0; i < T2_WHEELS; i++) {
        const GuestAddr w = t2_car_wheel(car, i);
        const double rest = t2_get(w, T2WHEEL_REST_LENGTH), travel = t2_get(w, T2WHEEL_TRAVEL);
        const double f = factor[i];
        if (f != 1.0) {
            const double change = std::fabs(1.0 - f) / kLoadSpan * travel;
            t2_set(w, T2WHEEL_TARGET_LENGTH, f > 1.0 ? rest + change : rest - change);
        }
        const double target = t2_get(w, T2WHEEL_TARGET_LENGTH);
        length[i] = target;
        if (std::fabs(target - rest) > travel) length[i] = target > rest ? rest + travel : rest - travel;
    }
    const int rate = f2i(t2_get(car, T2CAR_IMPACT_TIMER) * 68.0 + 30.0);
    const double wheelbase = t2_get(car, T2CAR_WHEELBASE), width = t2_get(car, T2CAR_TRACK_WIDTH);
    const double pitch = 2.0 * t2_atan(share(((length[0] - length[1]) + (length[2] - length[3])) * 0.5, wheelbase));
    const double roll = 2.0 * t2_atan(share(((length[0] - length[2]) + (length[1] - length[3])) * 0.5, width));
    t2g_smooth_float(t2_addr(car, T2CAR_BODY_PITCH), t2_round_f32(pitch), rate);
    t2g_smooth_float(t2_addr(car, T2CAR_BODY_ROLL), t2_round_f32(roll), rate);
}

void t2r_attitude_reset_run() { g_att = AttitudeRun{}; }
