// The tyres and the puffs; see tyres.h.  Locals are doubles; a value is
// rounded to float only where the image keeps it.
#include "sequel/race/tyres.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "sequel/race/geometry.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/menu_services.h"

namespace {

struct TyresRun {
    bool surface_noted = false;  // a surface kind outside the table was reported
    bool tyre_noted = false;     // a tyre type outside 0..2 was reported
};
TyresRun g_tyres;

constexpr int kTyreTypes = 3;
constexpr double kPuffInterval = 0.05;  // seconds between two puffs of a car

double length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The highest engine speed's share that the engine speed has; a car without
// a highest engine speed has none (its drive does not depend on it).
double engine_share(GuestAddr car, double factor) {
    const double max = t2_get(car, T2CAR_MAX_ENGINE);
    return max != 0.0 ? t2_get(car, T2CAR_ENGINE_SPEED) * factor / max : 0.0;
}

}  // namespace

GuestAddr t2r_surface(int32_t kind) {
    if (kind >= 0 && kind < T2_SURFACE_KINDS) return t2_surface_row(kind);
    if (!g_tyres.surface_noted) {
        g_tyres.surface_noted = true;
        std::fprintf(stderr, "tarvok 2: surface kind %d is not in the surface table; it counts as an empty surface\n",
                     kind);
    }
    return 0;
}

namespace {

// The two tests below, inlined into the tyre step: each runs once per wheel
// and piece.
[[gnu::always_inline]] inline bool sideways_turn_is_small(const double across[3], const double across2[3], double m) {
    // The headings of across2 = m * across and of across are a few rounding
    // steps apart (a subnormal component at most doubles their ratio) unless
    // m is not positive, a component is not finite, or the scaling rounds a
    // component to zero: only then are the two arctangents worked out.
    const bool plain = m > 0.0 && std::isfinite(across[0]) && std::isfinite(across[2]) && std::isfinite(across2[0]) &&
                       std::isfinite(across2[2]) && (across[0] == 0.0) == (across2[0] == 0.0) &&
                       (across[2] == 0.0) == (across2[2] == 0.0);
    if (plain) return true;
    return std::fabs(t2_wrap_pi(t2_heading(across2[0], across2[2]) - t2_heading(across[0], across[2]))) < 1.0;
}

[[gnu::always_inline]] inline bool rolls_backward(const double along[3], double t, double angle, double heading) {
    // along is t times the wheel's direction, whose heading is the wheel's
    // angle: it points the wheel's way when t > 0 and the other way when
    // t < 0.  Where the wheel's angle lies well within a quarter turn of
    // the heading (by 1e-4, against errors below 1e-5 from the single-
    // precision pi and the arctangent's rounding) that settles the test.
    constexpr double kPi = 3.141592653589793, kQuarter = kPi / 2 - 1e-4;
    if (std::isfinite(along[0]) && std::isfinite(along[2]) && std::fabs(t) > 1e-300 && std::fabs(t) < 1e300 &&
        std::fabs(angle) <= 8.0 && std::fabs(heading) <= 8.0) {
        double d = angle - heading;  // within 16: at most three turns off
        while (d > kPi) d -= 2 * kPi;
        while (d < -kPi) d += 2 * kPi;
        if (std::fabs(d) < kQuarter) return t < 0.0;
    }
    const double rel = t2_wrap_pi(t2_heading(along[0], along[2]) - heading);
    return rel < -T2_PI_2 || rel > T2_PI_2;
}

}  // namespace

bool t2r_sideways_turn_is_small(const double across[3], const double across2[3], double m) {
    return sideways_turn_is_small(across, across2, m);
}

bool t2r_rolls_backward(const double along[3], double t, double angle, double heading) {
    return rolls_backward(along, t, angle, heading);
}

int t2r_tyre_type(GuestAddr car) {
    const int32_t tyre = t2_get(car, T2CAR_TYRE_TYPE);
    if (tyre >= 0 && tyre < kTyreTypes) return tyre;
    if (!g_tyres.tyre_noted) {
        g_tyres.tyre_noted = true;
        std::fprintf(stderr, "tarvok 2: tyre type %d is not one of the surfaces' grips; the dry tyre is used\n", tyre);
    }
    return 0;
}

namespace {

// A long step is taken in equal pieces no longer than this.  The share of
// the sideways velocity a step keeps, m = 1 - k dt, reaches 0 at k dt = 1
// (a tyre grip of 5 on a surface of grip 1 at a fifth of a second), and the
// drive, which leans toward the engine's speed by m, with it: at 5 ticks a
// second a car stood still with its engine racing, at 6.2 it crawled.  A
// sixteenth of a second keeps the race's own step (1.1 / 17.7 s) and every
// shorter one in one piece, as the tyre's formulas stand.
constexpr double kLongestTyreStep = 1.0 / 16.0;
constexpr int kMostTyrePieces = 64;

// What stays the same over the pieces of one tyre step.
struct TyreStep {
    double angle;                 // the wheel's
    double s, c;                  // the wheel rolls along (s, 0, -c): the sine and cosine of its angle
    double n[3];                  // the ground normal, of unit length (or 0)
    double heading;               // the car's
    double grip, tyre_grip, target_speed;
    int32_t gear;
    double throttle, rear_brake, r, share, engine_response, boost_share;
    double contact;
    bool automatic;
};

// One piece of the tyre step, `dt` long: the velocity `v` as the tyre
// leaves it (into `res`); the slip, and whether it passed the slide limit.
double tyre_piece(const TyreStep &k, double dt, const double v_in[3], double res[3], bool *slid) {
    double v[3] = {v_in[0], v_in[1], v_in[2]};
    // Slope push: downhill only as far as downhill lies along the wheel
    // (0.8 g at 400 units a metre).
    v[0] += std::fabs(k.s) * k.n[0] * 0.8 * 9.81 * 400 * dt;
    v[2] += std::fabs(k.c) * k.n[2] * 0.8 * 9.81 * 400 * dt;

    // The velocity along the wheel (F) and across it (L).
    double along[3] = {0.0, 0.0, 0.0}, across[3] = {0.0, 0.0, 0.0}, f = 0.0, t = 0.0;
    if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > 0.0) {  // the length's sign, without its root
        t = v[0] * k.s - v[2] * k.c;
        along[0] = t * k.s;
        along[2] = t * -k.c;
        across[0] = v[0] - along[0];
        across[2] = v[2] - along[2];
        f = length3(along);
    }
    const double target = k.gear > 0 ? k.target_speed : f;
    if (rolls_backward(along, t, k.angle, k.heading)) f = -f;

    double m = 1 - k.r * k.grip * k.tyre_grip * dt;  // the share of the sideways velocity that survives
    if (m < 0) m = 0;

    if (f < 0) {
        // Backward rolling dies away, on a guest float as the smoothing takes it.
        T2ScratchFrame scratch(4);
        t2_wr_f32(scratch.addr, f);
        t2g_smooth_float(scratch.addr, 0.0f, 10);
        f = t2_rd_f32(scratch.addr);
    }

    double want = (1 - k.rear_brake) * (m * target + (1 - m) * f);
    const double slip = std::fabs(want - f);
    const double limit = (1 + k.rear_brake) * 1500 * k.grip * k.tyre_grip;
    *slid = slip > limit;
    if (*slid) want = want - f < 0 ? f - limit * 0.5 : f + limit * 0.5;

    // The engine answers slower at low engine speed and on an undriven wheel.
    const double q = k.engine_response * (dt * 5.0 * k.share);
    if (q < 1.0) want = f + q * (want - f);

    double along2[3] = {k.s * want, 0.0, -k.c * want};
    const double across2[3] = {across[0] * m, 0.0, across[2] * m};
    const double along2_len = length3(along2);
    if (k.gear != 0 && along2_len > 0 && sideways_turn_is_small(across, across2, m)) {
        // Sideways speed the tyre takes away turns partly into forward speed.
        const double dx = across2[0] - across[0], dz = across2[2] - across[2];
        const double dl = std::sqrt(dx * dx + dz * dz);
        const double boost = k.automatic ? 0.3 * dl : k.boost_share * dl;
        const double grow = boost / along2_len + 1;
        for (double &a : along2) a *= grow;
    }

    // A corner in the air keeps its velocity.
    for (int a = 0; a < 3; a++) res[a] = v[a] * (1 - k.contact) + (along2[a] + across2[a]) * k.contact;
    if (k.throttle < 0.1 || k.gear == 0) {
        const double len = length3(res);
        for (int a = 0; a < 3; a++) {
            if (len < 300)
                res[a] = 0.0;
            else if (len < 1000)
                res[a] = 2 * dt > 1 ? 0.0 : res[a] * (1 - 2 * dt);
        }
    }
    return slip;
}

}  // namespace

T2TyreCar t2r_tyre_car(GuestAddr car) {
    const GuestAddr cur = t2_car_state(car);
    T2TyreCar t;
    t.dt = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    t.tyre_grip = t2_get(car, T2CAR_TYRE_GRIP);
    t.gear = t2_get(car, T2CAR_GEAR);
    t.throttle = t2_get(car, T2CAR_THROTTLE);
    t.front_brake = t2_get(car, T2CAR_FRONT_BRAKE);
    t.rear_brake = t2_get(car, T2CAR_REAR_BRAKE);
    t.heading = t2_get(cur, T2STATE_HEADING);
    t.target_speed = t2_get(cur, T2STATE_DRIVEN_SPEED) * 111;
    t.corner_shift = t2_get(car, T2CAR_CORNER_SHIFT);
    t.engine_response = engine_share(car, 0.6) + 0.7;
    t.automatic = t2_get(car, T2CAR_AUTO_GEARBOX) != 0;
    t.boost_share = engine_share(car, 1.0) * 0.3 + 0.15;
    t.contact = t2_get(cur, T2STATE_CONTACT);
    return t;
}

float t2r_tyre_force(GuestAddr car, int w, float angle) { return t2r_tyre_wheel(car, t2r_tyre_car(car), w, angle); }

float t2r_tyre_wheel(GuestAddr car, const T2TyreCar &tc, int w, float angle) {
    const GuestAddr cur = t2_car_state(car), prev = t2_car_prev_state(car);
    const GuestAddr wheel = t2_state_wheel(cur, w), corner = t2_state_corner(cur, w);
    const double dt = tc.dt;
    TyreStep k;  // every field is set below
    k.angle = angle;
    t2_sincos((double)angle, &k.s, &k.c);
    const GuestAddr surface = t2r_surface(t2_get(wheel, T2WHEEL_SURFACE));
    k.grip = t2_get(surface, T2SURF_GRIP, (uint32_t)t2r_tyre_type(car));
    k.tyre_grip = tc.tyre_grip;
    k.gear = tc.gear;
    k.throttle = tc.throttle;
    const double front_brake = tc.front_brake;
    k.rear_brake = tc.rear_brake;
    for (int a = 0; a < 3; a++) k.n[a] = t2_get(wheel, T2WHEEL_NORMAL, (uint32_t)a);
    const double n_len = length3(k.n);
    // A length that is a power of two (the level ground's 16384) divides
    // as its exact inverse multiplies, without the divisions.
    const uint64_t len_bits = std::bit_cast<uint64_t>(n_len);
    const uint64_t len_exp = len_bits >> 52;  // n_len >= 0: no sign bit
    if ((len_bits & 0x000FFFFFFFFFFFFFull) == 0 && len_exp > 1023 - 1000 && len_exp < 1023 + 1000) {
        const double inverse = 1.0 / n_len;
        for (double &a : k.n) a *= inverse;
    } else {
        for (double &a : k.n) a = n_len != 0.0 ? a / n_len : 0.0;
    }
    k.heading = tc.heading;
    k.target_speed = tc.target_speed;

    // Braking loads the front tyres and unloads the rear; the cornering
    // shift does the opposite.
    double load = k.gear == 0 ? 0.3 * front_brake : 0.3 * k.throttle * front_brake;
    load -= tc.corner_shift;
    const double e = t2_get(car, T2CAR_WHEEL_DAMAGE, (uint32_t)w) - 1;
    double hold = e > 0 ? 1 - 0.2 * e : 1;
    hold *= t2_get(car, T2CAR_WHEEL_GRIP, (uint32_t)w);
    k.r = w == 0 || w == 2 ? hold + load : hold - load;
    k.share = t2_get(car, T2CAR_DRIVE_SHARE, (uint32_t)w);
    k.engine_response = tc.engine_response;
    k.automatic = tc.automatic;
    k.boost_share = tc.boost_share;
    k.contact = tc.contact;

    // The pieces; a damaged step time (NaN, negative, huge) is one piece as
    // it stands.
    int pieces = 1;
    if (dt > kLongestTyreStep) {
        const double n = std::ceil(dt / kLongestTyreStep);
        pieces = n < kMostTyrePieces ? (int)n : kMostTyrePieces;
    }
    const double piece = pieces == 1 ? dt : dt / pieces;
    // Each piece's smoothing by the rate row of its own length.
    const uint32_t row = t2_rd_u32(T2_RATE_ROW_WORD);
    if (pieces > 1) t2_wr_u32(T2_RATE_ROW_WORD, t2_rate_row_for(piece));

    const GuestAddr vel = t2_state_corner_velocity(cur, w), from = t2_state_corner(prev, w);
    double v[3] = {t2_rd_f32(vel), t2_rd_f32(vel + 4), t2_rd_f32(vel + 8)};
    double p[3] = {t2_rd_f32(from), t2_rd_f32(from + 4), t2_rd_f32(from + 8)};
    double slip = 0.0;
    bool slid = false;
    for (int i = 0; i < pieces; i++) {
        double res[3];
        bool over = false;
        slip += tyre_piece(k, piece, v, res, &over);
        slid = slid || over;
        for (int a = 0; a < 3; a++) {
            p[a] += piece * res[a];
            v[a] = res[a];
        }
    }
    if (pieces > 1) {
        t2_wr_u32(T2_RATE_ROW_WORD, row);
        slip /= pieces;  // the slip of a piece, as a step of that length has it
    }

    // The skid jitter from the corner before this step moves it.
    t2_set(wheel, T2WHEEL_SKID_JITTER, slid ? f2i(t2_rd_f32(corner) + t2_rd_f32(corner + 4)) & 15 : 0);
    for (uint32_t a = 0; a < 3; a++) t2_wr_f32(corner + 4 * a, p[a]);
    return t2_round_f32(slip);
}

void t2r_car_puffs(GuestAddr car, int forced) {
    const GuestAddr timer = t2_addr(car, T2CAR_PUFF_TIMER);
    if (t2_rd_f32(timer) < kPuffInterval) {
        t2_wr_f32(timer, t2_rd_f32(timer) + t2_rd_f32(T2_STEP_RAW_ADDR));
        return;
    }
    t2_wr_f32(timer, 0.0);

    const GuestAddr cur = t2_car_state(car), drawn = t2_car_draw_state(car);
    const GuestAddr camera = t2_main_camera();
    const bool chase = t2_get(camera, T2CAM_MODE) == T2CAM_MODE_CHASE && t2_camera_target(camera) == car;
    for (int w : {0, 2}) {
        const GuestAddr surface = t2r_surface(t2_get(t2_state_wheel(cur, w), T2WHEEL_SURFACE));
        const int32_t flags = t2_get(surface, T2SURF_PUFF_FLAGS);
        if (!forced && !((flags & 4) && t2_get(cur, T2STATE_SPEED) > 20.0)) continue;
        GuestAddr list;
        if ((flags & 3) == 1) list = t2_addr(car, T2CAR_PUFFS);
        else if ((flags & 3) == 2) list = t2_addr(car, T2CAR_PUFFS2);
        else continue;
        GuestAddr puff = 0;
        for (int j = 0; j < T2_PUFFS_PER_LIST && !puff; j++)
            if (t2_get(t2_at(list, T2_PUFF_SIZE, j), T2PUFF_IN_USE) == 0) puff = t2_at(list, T2_PUFF_SIZE, j);
        if (!puff) continue;  // all eight are flying
        t2_set(puff, T2PUFF_IN_USE, 1);
        const int32_t row = t2_get(puff, T2PUFF_ROW);
        if (row >= 0 && row < T2_OBJECT_ROWS && t2_get(t2_obj_row(row), T2OBJ_IN_USE) != 0)
            t2_set(t2_obj_record(row), T2OBJREC_LOOK_FLAGS, 0);
        t2m_obj_show(t2_addr(puff, T2PUFF_ROW));

        // +r or -r by one bit of the menu clock (a power-of-two spread).
        const int32_t spread = t2_get(surface, T2SURF_PUFF_SPREAD);
        const int32_t j = t2_sub32(t2_mul32(2, spread) & t2_rd_i32(T2_MENU_CLOCK_ADDR), spread);
        const int32_t jx = t2_mul32(t2_get(drawn, T2STATE_X) & 7, j);
        const int32_t jz = t2_mul32(t2_get(drawn, T2STATE_Z) & 7, j);
        const GuestAddr rear = t2_state_wheel(drawn, w + 1);  // the rear wheel on the same side
        if (chase) {
            // Placed on the car's own offsets: the puffs ride with the chased car.
            t2_set(puff, T2PUFF_X, t2_add32(t2_get(rear, T2WHEEL_BLOCK_OFFSET, 0), jx));
            t2_set(puff, T2PUFF_Z, t2_add32(t2_get(rear, T2WHEEL_BLOCK_OFFSET, 2), jz));
        } else {
            t2_set(puff, T2PUFF_X, t2_add32(t2_get(rear, T2WHEEL_CORNER_X), jx));
            t2_set(puff, T2PUFF_Z, t2_add32(t2_get(rear, T2WHEEL_CORNER_Z), jz));
            t2_set(puff, T2PUFF_HEIGHT, t2_get(rear, T2WHEEL_CORNER_HEIGHT));
        }
    }
}

void t2r_tyres_reset_run() { g_tyres = TyresRun{}; }
