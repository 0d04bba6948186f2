// The car's draw pose; see pose.h.
#include "sequel/race/pose.h"

#include <cmath>
#include <initializer_list>

#include "sequel/race/geometry.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"

namespace {

constexpr uint32_t kLookBraking = 0x200;
constexpr uint32_t kLookBlur = 0x400;       // the wheels of the driven pair blur
constexpr uint32_t kLookBlurOther = 0x8000; // and those of the other pair
constexpr double kBlurRate = 0.29;          // spin rate (of the top speed) from which a wheel blurs
constexpr double kDrivenShare = 0.2;        // a pair with this drive share spins at the driven speed

// The state between the previous one (t = 0) and the current one, in the
// car's drawn copy; everything the step does not move is the current state's.
void interpolate(GuestAddr car, double t) {
    const GuestAddr cur = t2_car_state(car), prev = t2_car_prev_state(car), copy = t2_car_drawn_copy(car);
    t2_guest_copy(copy, cur, T2_CAR_STATE_SIZE);
    for (T2Field<int32_t> at : {T2STATE_X, T2STATE_Z, T2STATE_HEIGHT, T2STATE_SUSPENSION, T2STATE_GROUND}) {
        const int32_t p = t2_get(prev, at);
        t2_set(copy, at, f2i(p + t2_sub32(t2_get(cur, at), p) * t));
    }
    // The short way round: across the seam the result may leave [-pi, pi].
    for (T2Field<float> at : {T2STATE_PITCH, T2STATE_ROLL, T2STATE_HEADING}) {
        const double p = t2_get(prev, at);
        t2_set(copy, at, p + t * t2_wrap_pi(t2_get(cur, at) - p));
    }
}

}  // namespace

void t2r_car_draw_pose(GuestAddr car, float t) {
    const GuestAddr cur = t2_car_state(car);
    GuestAddr shown = cur;
    if (t != 1.0f) {
        interpolate(car, t);
        shown = t2_car_drawn_copy(car);
    }
    t2_set(car, T2CAR_DRAW_STATE_WORD, shown);

    // The front wheels show the steering as a quarter turn at full lock; a
    // car without a steering lock (a damaged car table) shows them straight.
    const double lock = t2_get(car, T2CAR_STEER_LOCK);
    const double steer = t2_get(t2_state_wheel(shown, 2), T2WHEEL_STEER);
    t2g_smooth_angle(t2_addr(car, T2CAR_DRAWN_STEER), t2_round_f32(lock != 0.0 ? T2_PI / (lock * 4) * steer : 0.0), 80);

    // Spin rates as shares of the top speed: a driven pair turns at the
    // driven-wheel speed, an undriven one rolls with the car (backward when
    // the car goes backward).  Without a top speed the wheels stand.
    const double front_share = t2_get(car, T2CAR_DRIVE_SHARE, 2), rear_share = t2_get(car, T2CAR_DRIVE_SHARE, 3);
    const double driven = t2_get(shown, T2STATE_DRIVEN_SPEED);
    double sin_slip, cos_slip;
    t2_sincos(t2_get(car, T2CAR_SLIP), &sin_slip, &cos_slip);
    const double rolling = t2_get(shown, T2STATE_SPEED) * cos_slip;
    const double top = t2_get(car, T2CAR_TOP_SPEED);
    double front = front_share >= kDrivenShare ? driven : rolling;
    double rear = rear_share >= kDrivenShare ? driven : rolling;
    if (top != 0.0) {
        front /= top;
        rear /= top;
    } else {
        front = rear = 0.0;
    }
    for (int k = 0; k < T2_WHEELS; k++) {
        const GuestAddr spin = t2_addr(t2_state_wheel(cur, k), T2WHEEL_SPIN);
        t2_wr_f32(spin, t2_rd_f32(spin) - (k == 0 || k == 2 ? front : rear) * T2_PI);
    }

    uint32_t look = 0;
    if (front_share > 0.8) {
        if (std::fabs(front) > kBlurRate) look |= kLookBlur;
        if (std::fabs(rear) > kBlurRate) look |= kLookBlurOther;
    } else {
        if (std::fabs(rear) > kBlurRate) look |= kLookBlur;
        if (rear_share > 0.8 && std::fabs(front) > kBlurRate) look |= kLookBlurOther;
    }
    if (t2_get(car, T2CAR_FRONT_BRAKE) + t2_get(car, T2CAR_REAR_BRAKE) != 0) look |= kLookBraking;
    look |= t2_get(car, T2CAR_LOOK_FLAGS);
    const GuestAddr body = t2_obj_record(t2_get(car, T2CAR_BODY_ROW));
    t2_set(body, T2OBJREC_LOOK_VALUE, t2_get(car, T2CAR_LOOK_VALUE));
    t2_set(body, T2OBJREC_LOOK_FLAGS, look);
}
