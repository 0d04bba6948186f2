// The car's motion step; see motion.h.  Locals are doubles; a value is
// rounded to float only where the image keeps it, and where the step reads
// a value it stored, it reads the stored float.
#include "sequel/race/motion.h"

#include <cmath>
#include <initializer_list>

#include "sequel/race/geometry.h"
#include "sequel/race/places.h"
#include "sequel/race/tyres.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/sound.h"
#include "sequel/runtime/world_query.h"

namespace {

// The wheels in the order the step takes them: front right, front left,
// rear right, rear left.
constexpr int kWheelOrder[T2_WHEELS] = {2, 0, 3, 1};

constexpr double kSkidGrip = 0.93;   // below this grip indicator the car skids
constexpr int32_t kSkidFull = 29952;  // the skid sound's loudest
constexpr double kRollFullSpeed = 50.0;
constexpr int32_t kRollFull = 32750;

// How well the tyres suit the surfaces under the four wheels, less what the
// suspension setting loses on their bumps.
double step_grip(GuestAddr car) {
    const GuestAddr cur = t2_car_state(car);
    const uint32_t tyre = (uint32_t)t2r_tyre_type(car);
    double grips = 0.0;
    int32_t bumps = 0;
    for (int w : kWheelOrder) {
        const GuestAddr row = t2r_surface(t2_get(t2_state_wheel(cur, w), T2WHEEL_SURFACE));
        grips += t2_get(row, T2SURF_GRIP, tyre);
        bumps = t2_add32(bumps, t2_get(row, T2SURF_BUMP_CLASS));
    }
    double g = t2_round_f32(0.25 * grips);
    const double b = 0.25 * bumps - (4.0 - t2_get(car, T2CAR_SUSPENSION));
    // A driver feels the bumps twice as much as the computer does.
    const bool driven = t2_get(car, T2CAR_CONTROLS_WORD) != 0;
    if (b <= 0) g += (driven ? 0.1 : 0.05) * b;
    else g -= (driven ? 0.2 : 0.1) * b;
    return t2_round_f32(g);
}

// The speed's share of the top speed, at most 1.  A car without a top speed
// (a damaged car table) counts as at it while it moves.
double top_speed_share(double speed, double top) {
    if (top == 0.0) return speed > 0.0 ? 1.0 : 0.0;
    const double r = speed / top;
    return r < 1.0 ? r : 1.0;
}

// Grip moved from the front wheels to the rear while the car corners.
double cornering_shift(GuestAddr car, double g) {
    const GuestAddr cur = t2_car_state(car);
    const double steer = t2_get(t2_state_wheel(cur, 2), T2WHEEL_STEER);
    const double slip = t2_get(car, T2CAR_SLIP);
    if ((slip * steer < 0 || std::fabs(slip) < 0.01) && std::fabs(steer) > 0.1 * t2_get(car, T2CAR_STEER_LOCK))
        return 0.0;
    if (t2_get(cur, T2STATE_CONTACT) < 1.0) return 0.0;
    double s, cos_slip;
    t2_sincos(slip, &s, &cos_slip);
    const double c = std::fabs(cos_slip) - 0.7;
    if (c <= 0) return 0.0;
    return g * t2_get(car, T2CAR_CORNERING) *
           top_speed_share(t2_get(cur, T2STATE_SPEED), t2_get(car, T2CAR_TOP_SPEED)) * c;
}

// The skid sound at `level`, or the rolling sound of the surface under
// wheel 2, on the car's skid slot; silence when the surface has neither.
// Only the watched car is heard, and in a two-player race every car.
void skid_sound(GuestAddr car, int32_t level) {
    const int32_t index = t2_get(car, T2CAR_INDEX);
    const uint32_t mode = t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE);
    const bool split = (mode & T2MODE_SPLIT) != 0;
    int32_t slot;
    if (index == t2_rd_i32(T2_WATCHED_CAR_ADDR) && !(mode & T2MODE_ATTRACT)) slot = split ? t2_add32(5, index) : 5;
    else if (split) slot = t2_add32(5, index);
    else return;

    const GuestAddr row = t2r_surface(t2_get(t2_car_wheel(car, 2), T2WHEEL_SURFACE));
    const int32_t skid = t2_get(row, T2SURF_SKID_SOUND), rolling = t2_get(row, T2SURF_ROLL_SOUND);
    if (level != 0 && skid != 0) {
        t2_snd_slot_ensure(t2_add32(skid, 7), slot);
        t2_snd_slot_volume(slot, level);
    } else if (rolling != 0) {
        t2_snd_slot_ensure(t2_add32(rolling, 18), slot);
        const double speed = t2_get(t2_car_state(car), T2STATE_SPEED);
        // The slot keeps its volume within 0..32767 itself.
        t2_snd_slot_volume(slot, speed < kRollFullSpeed ? f2i(speed * 655) : kRollFull);
    } else {
        t2_snd_slot_stop(slot);
    }
}

// Heading, pitch and roll from the four corner points: the length axis
// (front minus rear) and the width axis (right minus left).
void pose_from_corners(GuestAddr car) {
    const GuestAddr cur = t2_car_state(car);
    float along[3], across[3];
    for (uint32_t a = 0; a < 3; a++) {
        const double c0 = t2_rd_f32(t2_state_corner(cur, 0) + 4 * a), c1 = t2_rd_f32(t2_state_corner(cur, 1) + 4 * a);
        const double c2 = t2_rd_f32(t2_state_corner(cur, 2) + 4 * a), c3 = t2_rd_f32(t2_state_corner(cur, 3) + 4 * a);
        along[a] = t2_round_f32(((c2 - c3) + (c0 - c1)) * 0.5);
        across[a] = t2_round_f32(((c2 - c0) + (c3 - c1)) * 0.5);
    }
    const GuestAddr pitch_at = t2_addr(cur, T2STATE_PITCH), heading_at = t2_addr(cur, T2STATE_HEADING),
                    roll_at = t2_addr(cur, T2STATE_ROLL);
    t2_wr_f32(heading_at, t2_heading(along[0], along[2]));
    double s, c;
    t2_sincos(-t2_rd_f32(heading_at), &s, &c);
    t2_wr_f32(pitch_at, t2_heading(along[1], along[0] * s + along[2] * c));
    const double u = across[0] * c - across[2] * s;
    double sp, cp;
    t2_sincos(-t2_rd_f32(pitch_at), &sp, &cp);
    const double v = (c * across[2] + s * across[0]) * sp + cp * across[1];
    t2_wr_f32(roll_at, -t2_heading(v, u));
    for (GuestAddr at : {pitch_at, heading_at, roll_at}) t2_wr_f32(at, t2_wrap_pi(t2_rd_f32(at)));
    t2g_limit_tilt(car, T2CAR_STATE.off + T2STATE_PITCH.off);
    t2g_limit_tilt(car, T2CAR_STATE.off + T2STATE_ROLL.off);
}

// atan(rise / run) of two wheels' ground heights; level over a run of 0
// (a car without its model's wheel offsets).
double ground_slope(GuestAddr car, int high, int low, int32_t run) {
    if (run == 0) return 0.0;
    const int32_t rise = t2_sub32(t2_get(t2_car_wheel(car, high), T2WHEEL_GROUND_HEIGHT),
                                  t2_get(t2_car_wheel(car, low), T2WHEEL_GROUND_HEIGHT));
    return t2_atan((double)rise / run);
}

}  // namespace

void t2r_car_motion(GuestAddr car) {
    const GuestAddr cur = t2_car_state(car);
    const double g = step_grip(car);
    t2_guest_copy(t2_car_prev_state(car), cur, T2_CAR_STATE_SIZE);
    t2_set(car, T2CAR_CORNER_SHIFT, cornering_shift(car, g));

    // The front wheels roll along the heading turned by the front-wheel angle.
    float slips = 0.0f;
    const T2TyreCar tyre_car = t2r_tyre_car(car);
    for (int w : kWheelOrder) {
        double angle = t2_get(cur, T2STATE_HEADING);
        if (w == 0 || w == 2) angle += t2_get(car, T2CAR_FRONT_WHEEL_ANGLE);
        slips = t2_round_f32((double)slips + t2r_tyre_wheel(car, tyre_car, w, t2_round_f32(angle)));
    }
    const double top = t2_get(car, T2CAR_TOP_SPEED);
    // Without a top speed to measure it against, no slip shows.
    t2_set(car, T2CAR_GRIP, top != 0.0 ? 1 - (slips * 0.25) / (top * 111.0) : 1.0);

    int32_t level = 0;
    const double contact = t2_get(cur, T2STATE_CONTACT);
    if (!(contact <= 0)) {
        const double grip = t2_get(car, T2CAR_GRIP);
        const bool puffs = t2_get(T2_RACE_RECORD_ADDR, T2RACE_DETAIL) == 2;
        if (grip >= kSkidGrip) {
            if (puffs) t2r_car_puffs(car, 0);
        } else {
            if (puffs) t2r_car_puffs(car, 1);
            const double t = (kSkidGrip - grip) / 0.1;
            level = t > 1 ? kSkidFull : f2i(t * kSkidFull);
        }
    }
    skid_sound(car, level);

    pose_from_corners(car);
    double mid[3];
    for (uint32_t a = 0; a < 3; a++)
        mid[a] = (t2_rd_f32(t2_state_corner(cur, 2) + 4 * a) + t2_rd_f32(t2_state_corner(cur, 0) + 4 * a) +
                  t2_rd_f32(t2_state_corner(cur, 3) + 4 * a) + t2_rd_f32(t2_state_corner(cur, 1) + 4 * a)) *
                 0.25;
    t2_set(cur, T2STATE_X, f2i(mid[0]));
    t2_set(cur, T2STATE_Z, f2i(mid[2]));
    for (int k = 0; k < T2_WHEELS; k++)
        t2_wr_f32(t2_state_corner(cur, k) + 4, (double)t2_get(t2_state_wheel(cur, k), T2WHEEL_CORNER_HEIGHT));

    t2_set(car, T2CAR_SLOPE_FRONT, ground_slope(car, 0, 2, t2_get(car, T2CAR_TRACK_WIDTH)));
    t2_set(car, T2CAR_SLOPE_SIDE, ground_slope(car, 2, 3, t2_get(car, T2CAR_WHEELBASE)));

    t2r_car_corners(car);
    // The hook answers with the last road point it found when none is near.
    t2_wr_i32(T2_QUERY_X_ADDR, t2_get(cur, T2STATE_X));
    t2_wr_i32(T2_QUERY_Z_ADDR, t2_get(cur, T2STATE_Z));
    t2_hook_nearest(0);
    t2_set_bits(car, T2CAR_TRACK_HEADING, t2_rd_f32_bits(T2_NEAR_ROAD_HEADING_ADDR));
}
