// The driver of player and computer cars; see car_driver.h.
#include "sequel/race/car_driver.h"

#include <cmath>
#include <initializer_list>
#include <cstdio>

#include "sequel/race/geometry.h"
#include "sequel/race/path.h"
#include "sequel/race/progress.h"
#include "sequel/race/race_words.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"

namespace {

struct DriverRun {
    bool surface_noted = false;  // a wheel's surface kind or the tyre type is outside its table
};
DriverRun g_t2_driver;

// Binding kinds of the left-steering binding.
constexpr int32_t kAxis = 0, kKeys = 1, kSnapAxis = 2;
constexpr int kLeft = 2, kRight = 3;  // control values and bindings
constexpr double kValueScale = 1024.0;

// The computer driver.
constexpr int kBrakeRate = 40;
constexpr double kEarlyClock = 6.0;        // race clock before which the cars keep to the path
constexpr double kFarAhead = 22100.0;      // look-ahead distances
constexpr double kNearAhead = 1700.0;
constexpr double kAheadPerSpeed = 170.0;
constexpr double kCrawl = 10.0, kFast = 130.0;
constexpr double kSlowInTurn = 30.0;
constexpr double kOtherModesAhead = 0.95;
constexpr double kOtherModesSlowDown = 0.7;
constexpr double kPredictSteps = 1.5, kUnitsPerSpeed = 111.0;  // 111 units a second per km/h
constexpr double kShareMostly = 0.8;       // a drive share above this drives one axle
constexpr double kBend = 0.9;              // a path bend at least this sharp keeps the plain steering
constexpr double kHoldBackSpeed = 0.4;
constexpr double kPassFrom = -0.2, kPassTo = 1.0, kPassNone = 2.0;
constexpr double kPassRoom = 1.2;
constexpr double kPassTurnMost = (double)0.7853982f;
constexpr double kPassBrake = 0.1;
constexpr double kBendThrottle = 0.3;
constexpr double kLockBrake = 1.5;
constexpr double kFullThrottle = 0.7;
constexpr double kNoBrakeThrottle = 0.5;

// The front wheels' angle for the tyres.
constexpr double kSteerSpeed = 4.0, kSteerBase = 2.0;
constexpr double kSteerThrottleBase = 1.6, kSteerThrottle = 0.6;
constexpr double kSteerSlip = 1.5;
constexpr double kSteerRateBase = 21.0, kSteerRatePerSetting = 5.0;

// The prediction points' frame: E, A and the other car J.
constexpr uint32_t kFrameSize = 40;
constexpr uint32_t kE = 0, kA = 12, kJ = 24;

// a / b, 0 for a zero b (a car without its parameters has no top speed).
double over(double a, double b) { return b != 0.0 ? a / b : 0.0; }

// The car's own floats that the driver reads through its current state.
constexpr T2Field<float> kDemand{T2CAR_STATE.off + T2STATE_WHEELS.off + 2 * T2_WHEEL_SIZE + T2WHEEL_STEER.off};
constexpr T2Field<float> kWheel0Steer{T2CAR_STATE.off + T2STATE_WHEELS.off + T2WHEEL_STEER.off};
constexpr T2Field<float> kSpeed{T2CAR_STATE.off + T2STATE_SPEED.off};
constexpr T2Field<float> kFrontShare{t2_addr(0, T2CAR_DRIVE_SHARE, 2)};  // wheel 2, front right
constexpr T2Field<float> kRearShare{t2_addr(0, T2CAR_DRIVE_SHARE, 3)};   // wheel 3, rear right

bool done(GuestAddr car) { return (t2_get(car, T2CAR_FLAGS) & T2CAR_FLAG_DONE) != 0; }

// Step 3: the player's steering demand from the left binding's kind.
void player_steering(GuestAddr car, GuestAddr controls) {
    const int32_t kind = t2_get(t2_binding_addr(controls, kLeft), T2BIND_KIND);
    double s = -(double)t2_get(controls, T2CTRL_VALUES, kLeft) / kValueScale;
    if (kind == kKeys) s += (double)t2_get(controls, T2CTRL_VALUES, kRight) / kValueScale;
    const double limit = t2_get(car, T2CAR_STEER_LOCK);
    if (s == 0.0) {
        t2_set(car, kDemand, 0.0);
        return;
    }
    if (kind == kKeys) {
        t2_set(car, kDemand, s > 0.0 ? -limit : limit);
    } else if (kind == kSnapAxis) {
        t2_set(car, kDemand, s >= 0.5 ? limit : s <= -0.5 ? -limit : 0.0);
    } else if (kind == kAxis) {
        s /= t2_rd_f32(T2_STEER_DIVISOR_ADDR);
        double v;
        if (s >= 1.0)
            v = 0.98;
        else if (s <= -1.0)
            v = -0.98;
        else if (std::fabs(s) < 0.6)
            v = 0.5 * s;
        else
            v = (s < 0.0 ? -1.0 : 1.0) * ((std::fabs(s) - 0.6) * 1.7 + 0.3);
        double demand = v * limit;
        if (demand > limit) demand = limit;
        if (demand < -limit) demand = -limit;
        t2_set(car, kDemand, demand);
    }
}

// The mean grip of the four wheels' surfaces for the car's tyres; a kind
// or tyre type outside the tables gives no grip.
double mean_grip(GuestAddr car) {
    const int32_t tyre = t2_get(car, T2CAR_TYRE_TYPE);
    double sum = 0.0;
    for (int k : {2, 0, 3, 1}) {
        const int32_t kind = t2_get(t2_car_wheel(car, k), T2WHEEL_SURFACE);
        if (kind < 0 || kind >= T2_SURFACE_KINDS || tyre < 0 || tyre > 2) {
            if (!g_t2_driver.surface_noted) {
                g_t2_driver.surface_noted = true;
                std::fprintf(stderr, "tarvok 2: the surface table has no grip for surface kind %d and tyre type %d; "
                                     "the driver takes none\n", (int)kind, (int)tyre);
            }
            continue;
        }
        sum += t2_get(t2_surface_row(kind), T2SURF_GRIP, (uint32_t)tyre);
    }
    return sum / 4.0;
}

struct Vec {
    double x, y, z;
};
Vec read_vec(GuestAddr a) { return {t2_rd_f32(a), t2_rd_f32(a + 4), t2_rd_f32(a + 8)}; }
void put_vec(GuestAddr a, double x, double y, double z) {
    t2_wr_f32(a, x);
    t2_wr_f32(a + 4, y);
    t2_wr_f32(a + 8, z);
}
double length(const Vec &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// s A + (1 - s) E - J
Vec offset_from(double s, const Vec &a, const Vec &e, const Vec &j) {
    return {s * a.x + (1.0 - s) * e.x - j.x, s * a.y + (1.0 - s) * e.y - j.y, s * a.z + (1.0 - s) * e.z - j.z};
}

// Steps 5.1 to 5.6 leave the throttle to compute (5.7), or the throttle
// already cut (5.8).
enum class Next { THROTTLE, LOCK };

// Step 5.6, for the plain steering: the demand scaled by the drive's axle,
// and a hold-back cuts the throttle.
Next steering_factor(GuestAddr car, bool hold) {
    const double slip = t2_get(car, T2CAR_SLIP);
    double factor;
    if (t2_get(car, kRearShare) > kShareMostly)
        factor = t2_get(car, kDemand) * slip <= 0.0 ? 3.0 : 5.0;
    else
        factor = t2_get(car, kFrontShare) > kShareMostly ? 2.0 : 3.0;
    t2_set(car, kDemand, t2_get(car, kDemand) * factor);
    if (!hold) return Next::THROTTLE;
    t2_set(car, T2CAR_THROTTLE, 0.0);
    return Next::LOCK;
}

// Steps 5.1 to 5.6: the steering demand of a racing computer driver.
Next racing_steering(GuestAddr car, double grip, double bend) {
    const GuestAddr state = t2_car_state(car), f = t2_addr(car, T2CAR_FOLLOWER);
    const double clock = t2_rd_f32(T2_RACE_CLOCK_ADDR), dt = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    const double speed = t2_get(car, kSpeed), top = t2_get(car, T2CAR_TOP_SPEED);

    // A refused frame is the scratch sink, which no live frame uses.
    T2ScratchFrame frame(kFrameSize);
    const GuestAddr e_at = frame.addr + kE, a_at = frame.addr + kA, j_at = frame.addr + kJ;
    const double lead = kPredictSteps * dt * speed * kUnitsPerSpeed, motion = t2_get(state, T2STATE_DIRECTION);
    const double x = t2_get(state, T2STATE_X), z = t2_get(state, T2STATE_Z);
    put_vec(e_at, x + lead * std::sin(motion), 0.0, z - lead * std::cos(motion));
    put_vec(a_at, (double)t2_get(f, T2FOLLOW_X), 0.0, (double)t2_get(f, T2FOLLOW_Z));
    const Vec e = read_vec(e_at), a = read_vec(a_at);
    const double turn = t2_get(car, kFrontShare) > kShareMostly ? -1.0 : -2.0;
    const double predicted = t2_wrap_pi(t2_get(state, T2STATE_HEADING) - turn * t2_get(car, T2CAR_YAW_RATE) * dt);
    const double aim = t2_heading(a.x - e.x, a.z - e.z);
    const double plain = t2_wrap_pi(aim - predicted);
    const int n = t2r_car_count();
    const double own_width = t2_get(car, T2CAR_TRACK_WIDTH), own_base = t2_get(car, T2CAR_WHEELBASE);

    if (bend >= kBend || clock <= kEarlyClock) {
        t2_set(car, kDemand, plain);
        // Another car just ahead and level: hold back at speed.
        const double k = 3.0 - grip;
        bool hold = false;
        for (int j = 0; j < n; j++) {
            const GuestAddr other = t2_car_addr(j);
            if (other == car) continue;
            const double dd = t2_get(other, T2CAR_DISTANCE) - t2_get(car, T2CAR_DISTANCE);
            if (dd > 0.0 && dd < k * own_base &&
                std::fabs(t2_get(other, T2CAR_LATERAL) - t2_get(car, T2CAR_LATERAL)) < 3.0 * k * own_width &&
                speed > kHoldBackSpeed * top)
                hold = true;
        }
        return steering_factor(car, hold);
    }

    // The slower car nearest ahead on the way to the target point.
    double best = kPassNone;
    int obstacle = -1;
    Vec d{}, jpos{};
    double room = 0.0;
    for (int j = 0; j < n; j++) {
        const GuestAddr other = t2_car_addr(j);
        if (other == car || !(t2_get(other, kSpeed) < speed)) continue;
        const GuestAddr os = t2_car_state(other);
        put_vec(j_at, (double)t2_get(os, T2STATE_X), 0.0, (double)t2_get(os, T2STATE_Z));
        const double s = t2g_segment_param(nullptr, j_at, e_at, a_at);
        if (!(s >= kPassFrom && s <= kPassTo && s < best)) continue;
        const Vec jv = read_vec(j_at);
        const Vec dv = offset_from(s, a, e, jv);
        const double r = (t2_get(other, T2CAR_TRACK_WIDTH) + own_width) * kPassRoom;
        if (length(dv) < r) {
            best = s;
            obstacle = j;
            d = dv;
            jpos = jv;
            room = r;
        }
    }
    if (obstacle < 0) {
        t2_set(car, kDemand, plain);
        return steering_factor(car, false);
    }
    const GuestAddr other = t2_car_addr(obstacle);
    if (t2_get(other, T2CAR_CONTROLS_WORD) == 0)
        t2_set(other, T2CAR_FLAGS, (uint8_t)(t2_get(other, T2CAR_FLAGS) | T2CAR_FLAG_PASSED));
    const double reach = length({a.x - e.x, a.y - e.y, a.z - e.z});
    // Not closer than two wheelbases ahead (a target on the predicted point
    // gives no length to measure that by).  The passing points then stand
    // across the way from the other car at that place: the other car moved
    // on along the way, the side taken from where it is.  Measured from the
    // car itself, a car alongside or just ahead would put both points ahead
    // of it on its own line, and the driver would steer into it and lean on
    // it lap after lap.
    if ((best < 0.0 || best * reach < 2.0 * own_base) && reach != 0.0) {
        const double lifted = 2.0 * own_base / reach;
        jpos = {jpos.x + (lifted - best) * (a.x - e.x), jpos.y, jpos.z + (lifted - best) * (a.z - e.z)};
        best = lifted;
    }
    const double dl = length(d);
    const Vec u = dl != 0.0 ? Vec{d.x / dl, d.y / dl, d.z / dl} : Vec{0.0, 0.0, 0.0};
    const double h1 = t2_heading(jpos.x - room * u.x - e.x, jpos.z - room * u.z - e.z);
    const double h2 = t2_heading(jpos.x + room * u.x - e.x, jpos.z + room * u.z - e.z);
    const double side = std::fabs(t2_wrap_pi(h2 - aim)) <= std::fabs(t2_wrap_pi(h1 - aim)) ? h2 : h1;
    t2_set(car, kDemand, t2_wrap_pi(side - predicted));
    if (std::fabs(t2_get(car, kDemand)) > kPassTurnMost) {
        t2_set(car, kDemand, plain);
        if (best > kPassBrake) {
            t2_set(car, T2CAR_THROTTLE, 0.0);
            return Next::LOCK;
        }
    }
    return Next::THROTTLE;
}

// Steps 5.7 and 5.8: throttle, the steering lock and the brake.
void racing_pedals(GuestAddr car, Next next, double bend, double permission) {
    const double speed = t2_get(car, kSpeed), top = t2_get(car, T2CAR_TOP_SPEED), pace = t2_get(car, T2CAR_PACE);
    if (next == Next::THROTTLE)
        t2_set(car, T2CAR_THROTTLE, 1.0 - over((bend < 1.0 ? bend : 1.0) * kBendThrottle * pace * speed, top));
    const double limit = t2_get(car, T2CAR_STEER_LOCK);
    double target = 1.0;
    bool locked_hard = false;
    if (std::fabs(t2_get(car, kDemand)) > limit) {
        t2_set(car, kDemand, t2_get(car, kDemand) < 0.0 ? -limit : limit);
        const double r = over(kLockBrake * pace * speed, top);
        if (r > 1.0) {
            t2_set(car, T2CAR_THROTTLE, 0.0);
            locked_hard = true;
        } else {
            t2_set(car, T2CAR_THROTTLE, t2_get(car, T2CAR_THROTTLE) * (1.0 - r));
        }
    }
    if (!locked_hard) {
        if (t2_get(car, T2CAR_THROTTLE) > kFullThrottle) t2_set(car, T2CAR_THROTTLE, 1.0);
        t2_set(car, T2CAR_THROTTLE, t2_get(car, T2CAR_THROTTLE) * permission);
        const double throttle = t2_get(car, T2CAR_THROTTLE);
        target = throttle > kNoBrakeThrottle ? 0.0 : 1.0 - throttle;
    }
    if (t2_get(t2_car_state(car), T2STATE_CONTACT) == 0.0) {
        target = 0.0;
        t2_set(car, T2CAR_FRONT_BRAKE, 0.0);
    }
    t2g_smooth_float(t2_addr(car, T2CAR_REAR_BRAKE), t2_round_f32(target), kBrakeRate);
}

// Step 4 and 5: the computer drives.
void computer_driver(GuestAddr car) {
    const GuestAddr f = t2_addr(car, T2CAR_FOLLOWER);
    const double grip = mean_grip(car);
    t2_set(car, T2CAR_FLAGS, (uint8_t)(t2_get(car, T2CAR_FLAGS) & ~T2CAR_FLAG_PASSED));
    const double speed = t2_get(car, kSpeed), top = t2_get(car, T2CAR_TOP_SPEED);
    if (speed < kSlowInTurn && t2_get(car, T2CAR_TURN_DIRECTION) != 0) {
        t2_set(car, T2CAR_THROTTLE, 1.0);
        t2_set(car, kDemand, 0.0);
    }
    const double clock = t2_rd_f32(T2_RACE_CLOCK_ADDR);
    double ahead;
    if (clock < kEarlyClock)
        ahead = kFarAhead;
    else if (speed <= kCrawl)
        ahead = kNearAhead;
    else if (speed < kFast)
        ahead = kAheadPerSpeed * speed;
    else
        ahead = kFarAhead;

    // The slow-down of the point the car is at, before the follower moves.
    const GuestAddr table = t2_rd_u32(T2_OPP_SPLINES_WORD);
    const int32_t index = t2_get(f, T2FOLLOW_SPLINE);
    const GuestAddr path = t2_spline(table, index);
    const bool have_path = table != 0 && index >= 0 && index < T2_OPP_SPLINES && t2_get(path, T2SPLINE_COUNT) >= 1;
    const int32_t point = t2_get(f, T2FOLLOW_NODE);
    double slow_down = 0.0;
    if (have_path && point >= 0 && point < t2_get(path, T2SPLINE_COUNT))
        slow_down = t2_get(t2_spline_node(path, point), T2NODE_VALUE);
    double limit_ratio;
    if (t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_SINGLE) {
        limit_ratio = (100.0 - slow_down) * 0.01;
    } else {
        ahead *= kOtherModesAhead;
        limit_ratio = (100.0 - kOtherModesSlowDown * slow_down) * 0.01;
    }
    const double permission = over(speed, top) < limit_ratio ? 1.0 : 0.0;
    // The follower becomes the look-ahead point (the path routine picks
    // the follower's own path from the table).
    if (have_path) t2g_path_advance(table, f, t2_round_f32(ahead));

    if (!(t2_rd_u32(T2_RACE_STATE_ADDR) & T2_RACE_STATE_STARTED)) {
        // Blips staggered by car index; no steering.
        const double k = 0.4 * t2_get(car, T2CAR_INDEX);
        t2_set(car, T2CAR_THROTTLE, t2_mod32(f2i(k + (k + 3.0) * clock), 4) == 0 ? 1.0 : 0.0);
        t2g_smooth_float(t2_addr(car, T2CAR_REAR_BRAKE), 0.0f, kBrakeRate);
    } else {
        const double bend = std::fabs(t2_wrap_pi(t2_get(car, T2CAR_TRACK_HEADING) - t2_get(f, T2FOLLOW_HEADING)));
        const Next next = racing_steering(car, grip, bend);
        racing_pedals(car, next, bend, permission);
    }
    if (done(car) && t2_get(car, T2CAR_COUNTDOWN) == 0.0) {
        t2_set(car, T2CAR_THROTTLE, 0.0);
        t2_set(car, T2CAR_REAR_BRAKE, 1.0);
    }
}

// Step 6: the front wheels' angle for the tyres.
void front_wheels(GuestAddr car, GuestAddr controls) {
    const double slip = t2_get(car, T2CAR_SLIP);
    double s, c;
    t2_sincos(slip, &s, &c);
    // pow(1, y) is 1: straight on, no power to work out.
    const double c4 = c == 1.0 ? 1.0 : std::pow(c, 4.0);
    double e = t2_get(car, kDemand) / (over(kSteerSpeed * t2_get(car, kSpeed), t2_get(car, T2CAR_TOP_SPEED)) + kSteerBase) *
               (kSteerThrottleBase - kSteerThrottle * t2_get(car, T2CAR_THROTTLE)) * c4;
    if ((e > 0.0 && slip > 0.0) || (e < 0.0 && slip < 0.0)) e *= 1.0 + kSteerSlip * std::fabs(s);
    if (controls == 0)
        t2_set(car, T2CAR_FRONT_WHEEL_ANGLE, e);
    else
        t2g_smooth_float(t2_addr(car, T2CAR_FRONT_WHEEL_ANGLE), t2_round_f32(e),
                         f2i(kSteerRateBase - kSteerRatePerSetting * t2_get(car, T2CAR_SUSPENSION)));
}

}  // namespace

void t2r_car_driver_reset_run() { g_t2_driver = DriverRun{}; }

void t2r_car_driver(GuestAddr car) {
    t2r_race_progress(car);
    const GuestAddr controls = t2_get(car, T2CAR_CONTROLS_WORD);
    if (controls != 0 && !done(car))
        player_steering(car, controls);
    else
        computer_driver(car);
    front_wheels(car, controls);
    t2_set_bits(car, kWheel0Steer, t2_get_bits(car, kDemand));
}
