// The sequel's car record after a move, its set-up, puffs and damage; see
// car_kinematics.h.  Every value is computed in double and rounded to float
// where the record keeps it; the rounded value is what later steps read.
#include "sequel/race/car_kinematics.h"

#include <cmath>
#include <initializer_list>

#include "sequel/runtime/menu_services.h"
#include "sequel/race/geometry.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"

namespace {

struct CarKinematicsRun {
    float knock = 0.0f;  // the largest impact on the player's car since the rumble last read it
};
CarKinematicsRun g_ck;

// Stores v as the guest float at a and gives back the stored value.
double put_f32(GuestAddr a, double v) {
    float f = t2_round_f32(v);
    t2_wr_f32(a, f);
    return f;
}

double length3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// The step length is 0 when its magnitude bits are (a -0.0 counts as 0).
bool step_is_zero() { return (t2_rd_u32(T2_STEP_SMOOTH_ADDR) & 0x7FFFFFFFu) == 0; }

constexpr double kCornerSpeedFloor = 3330.0;  // corner speeds up to this are never limited

}  // namespace

void t2r_car_kinematics(GuestAddr car) {
    const GuestAddr cur = t2_car_state(car), prev = t2_car_prev_state(car);
    const int32_t ix = t2_sub32(t2_get(cur, T2STATE_X), t2_get(prev, T2STATE_X));
    const int32_t iy = t2_sub32(t2_get(cur, T2STATE_HEIGHT), t2_get(prev, T2STATE_HEIGHT));
    const int32_t iz = t2_sub32(t2_get(cur, T2STATE_Z), t2_get(prev, T2STATE_Z));
    const double dx = ix, dy = iy, dz = iz;
    const double step = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    const bool no_step = step_is_zero();

    // Direction of travel, from -z toward +x; the heading when the car stood.
    if (ix == 0 && iz == 0) t2_set_bits(cur, T2STATE_DIRECTION, t2_get_bits(cur, T2STATE_HEADING));
    else t2_set(cur, T2STATE_DIRECTION, t2_heading(dx, dz));

    t2_set(cur, T2STATE_SPEED, no_step ? 0.0 : length3(dx, dy, dz) / step * 3600 / 400000);

    // Corner velocities; with the limit request, a corner faster than its
    // last speed (and the floor) is slowed to it and pulled back, and the
    // largest pull moves the whole car.
    double fix[3] = {0.0, 0.0, 0.0}, fix_len = 0.0;
    const bool limit_on = t2_get(car, T2CAR_WALL_CAP) > 0.0;
    for (int k = 0; k < T2_WHEELS; k++) {
        const GuestAddr pc = t2_state_corner(cur, k), pp = t2_state_corner(prev, k);
        const GuestAddr vc = t2_state_corner_velocity(cur, k), vp = t2_state_corner_velocity(prev, k);
        double v[3];
        for (int a = 0; a < 3; a++)
            v[a] = put_f32(vc + 4 * a, no_step ? 0.0 : (t2_rd_f32(pc + 4 * a) - t2_rd_f32(pp + 4 * a)) / step);
        if (no_step || !limit_on) continue;
        double limit = length3(t2_rd_f32(vp), t2_rd_f32(vp + 4), t2_rd_f32(vp + 8));
        if (!(limit >= kCornerSpeedFloor)) limit = kCornerSpeedFloor;
        const double speed = length3(v[0], v[1], v[2]);
        if (!(speed > limit)) continue;
        double moved[3];
        for (int a = 0; a < 3; a++) {
            v[a] = put_f32(vc + 4 * a, v[a] * (1.0 / speed) * limit);
            const double old = t2_rd_f32(pc + 4 * a);
            moved[a] = put_f32(pc + 4 * a, t2_rd_f32(pp + 4 * a) + step * v[a]) - old;
        }
        const double len = length3(moved[0], moved[1], moved[2]);
        if (len > fix_len) {
            fix_len = len;
            for (int a = 0; a < 3; a++) fix[a] = moved[a];
        }
    }
    t2_set(car, T2CAR_WALL_CAP, 0.0);
    t2_set(cur, T2STATE_X, f2i((double)t2_get(cur, T2STATE_X) + fix[0]));
    t2_set(cur, T2STATE_Z, f2i((double)t2_get(cur, T2STATE_Z) + fix[2]));

    // Climb angle, in [0, 2 pi): a fall is a turn below the level.
    const double h = std::sqrt(dx * dx + dz * dz);
    double climb = 0.0;
    if (h != 0.0) {
        climb = t2_atan(std::fabs(dy / h));
        if (dy < 0) climb = T2_2PI - climb;
    }
    t2_set(cur, T2STATE_CLIMB, climb);

    const double heading = t2_get(cur, T2STATE_HEADING);
    t2_set(car, T2CAR_YAW_RATE, no_step ? 0.0 : t2_wrap_pi(heading - t2_get(prev, T2STATE_HEADING)) / step);
    t2_set(car, T2CAR_SLIP, t2_wrap_pi(t2_get(cur, T2STATE_DIRECTION) - heading));
}

void t2r_apply_setup(GuestAddr car, GuestAddr setup) {
    int32_t s[T2_SETUP_WORDS];
    for (int i = 0; i < T2_SETUP_WORDS; i++) s[i] = t2_rd_i32(setup + 4 * i);
    const int32_t track = t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK);

    // The tyre the track asks for; a track outside the table's seven gets
    // the dry tyre (type 0) rather than -1, which would index the tables
    // below one word before their start.
    int32_t tyre = s[2];
    if (tyre == -1) {
        static constexpr int32_t kTrackTyre[7] = {1, 1, 2, 0, 2, 0, 0};
        tyre = track >= 0 && track <= 6 ? kTrackTyre[track] : 0;
    }
    t2_set(car, T2CAR_TYRE_TYPE, tyre);
    const int32_t preferred = t2_get(T2_TRACK_DATA_ADDR, T2TRACK_PREFERRED_SETUP, tyre);
    // The drive shares of wheels 2 and 3 (parameters +144 and +148).
    const double share2 = t2_get(car, T2CAR_DRIVE_SHARE, 2), share3 = t2_get(car, T2CAR_DRIVE_SHARE, 3);
    const bool uneven = std::fabs(share3 - share2) > 0.4;

    if (t2_get(car, T2CAR_CONTROLS_WORD) == 0) {
        if (share3 > 0.8) s[0] = 1;
        if ((t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_SINGLE) == 0) {
            s[1] = preferred;
            s[3] = 4;
            s[4] = uneven ? 3 : 4;
            const int32_t c = track == 1 || track == 2 ? 1 : track == 4 ? 2 : 0;
            s[3] -= c;
            s[4] -= c;
            s[0] = 4;
        }
        for (int i : {0, 1, 3, 4}) t2_wr_i32(setup + 4 * i, s[i]);
    }

    const double step = uneven ? 0.005 : 0.01;
    t2_set(car, T2CAR_POWER, 1.0);
    t2_set(car, T2CAR_TYRE_GRIP, t2_get(car, T2CAR_TYRE_GRIP) * (1.1 - 0.05 * std::fabs((double)t2_sub32(preferred, s[1]))));

    // The front pair (wheels 0 and 2) from word 3, the rear pair (1 and 3)
    // from word 4: the grip of the pair's first wheel, copied to its second,
    // and both wheels' springs.
    for (int word : {3, 4}) {
        const int first = word == 3 ? 0 : 1, second = first + 2;
        const GuestAddr grip = t2_at(t2_addr(car, T2CAR_WHEEL_GRIP), 4, first);
        const int32_t w = t2_sub32(10, t2_mul32(5, s[word]));
        t2_set(car, T2CAR_WHEEL_GRIP, second, put_f32(grip, t2_rd_f32(grip) + step * (double)t2_sub32(2, s[word])));
        for (int k : {first, second}) {
            const GuestAddr wh = t2_car_wheel(car, k);
            t2_set(wh, T2WHEEL_SPRING_RATE, t2_add32(t2_get(car, T2CAR_SPRING_BASE), w));
            const double spring = (double)t2_add32(t2_get(car, T2CAR_TRAVEL), w);
            t2_set(wh, T2WHEEL_TRAVEL, spring);
            t2_set(wh, T2WHEEL_REST_LENGTH, spring);
        }
    }

    const int32_t penalty = t2_rd_i32(t2_at(T2_TYRE_PENALTY_ADDR, 4, tyre));
    const GuestAddr top = t2_addr(car, T2CAR_TOP_SPEED);
    put_f32(top, t2_rd_f32(top) * 1.12);
    t2_wr_f32(top, t2_rd_f32(top) + (double)t2_sub32(t2_sub32(s[1], 2), penalty));

    // The steering, 1.3 times more unless the third binding of the car's
    // controls has a kind (a pad).
    const GuestAddr lock = t2_addr(car, T2CAR_STEER_LOCK);
    put_f32(lock, t2_rd_f32(lock) * (0.7 + 0.15 * (double)t2_sub32(s[0], 2)));
    const GuestAddr controls = t2_get(car, T2CAR_CONTROLS_WORD);
    if (controls == 0 || t2_get(t2_binding_addr(controls, 2), T2BIND_KIND) == 0)
        t2_wr_f32(lock, t2_rd_f32(lock) * 1.3);

    t2_set(car, T2CAR_FRONT_BRAKE_SHARE, 0.25 * (double)s[5]);

    t2_set(car, T2CAR_DAMAGE, 0.0);
    for (int k = 0; k < T2_WHEELS; k++) {
        t2_set(car, T2CAR_WHEEL_DAMAGE, k, 0.0);
        t2_set(car, T2CAR_SIDE_DAMAGE, k, 0.0);
    }
    t2_set(car, T2CAR_SUSPENSION, 0.5 * (double)t2_add32(s[3], s[4]));
}

void t2r_car_puffs_update(GuestAddr car) {
    // The puffs ride with the car while the main camera is the chase view
    // on it: kept as offsets turned with the car, placed from its drawn state.
    const GuestAddr camera = t2_main_camera();
    const bool ride = t2_get(camera, T2CAM_MODE) == T2CAM_MODE_CHASE &&
                      t2_get(t2_camera_target(camera), T2CAR_INDEX) == t2_get(car, T2CAR_INDEX);
    const GuestAddr drawn = t2_car_draw_state(car);
    const double step = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    for (int j = 0; j < T2_PUFFS; j++) {
        const GuestAddr r = t2_car_puff(car, j);
        if (t2_get(r, T2PUFF_IN_USE) == 0) continue;
        const int32_t row = t2_get(r, T2PUFF_ROW);
        const GuestAddr block = t2_obj_record(row);
        if (ride) {
            T2ScratchFrame v(T2_POINT_SIZE);
            t2g_rotate_y(v.addr, t2_addr(r, T2PUFF_X), t2_round_f32(-t2_get(drawn, T2STATE_HEADING)));
            const double pitch = t2_get(drawn, T2STATE_PITCH), s = std::sin(pitch), c = std::cos(pitch);
            const double y = t2_rd_i32(v.addr + 4), z = t2_rd_i32(v.addr + 8);
            t2_set(r, T2PUFF_RELATIVE, 0, t2_rd_i32(v.addr));
            t2_set(r, T2PUFF_RELATIVE, 1, f2i(c * y - s * z));
            t2_set(r, T2PUFF_RELATIVE, 2, f2i(c * z + s * y));
        }
        for (int a = 0; a < 3; a++)
            t2_wr_i32(t2_addr(block, T2OBJREC_X) + 4 * a,
                      ride ? t2_add32(t2_get(r, T2PUFF_RELATIVE, a), t2_rd_i32(t2_addr(drawn, T2STATE_X) + 4 * a))
                           : t2_rd_i32(t2_addr(r, T2PUFF_X) + 4 * a));
        // Ageing: the phase runs 1.5 times round a second; past its end the
        // puff is freed and its object hidden.
        if (t2_get(t2_obj_row(row), T2OBJ_IN_USE) == 0) continue;
        const GuestAddr phase_at = t2_addr(block, T2OBJREC_LOOK_FLAGS);
        const int32_t phase = f2i(t2_rd_i32(phase_at) + step * 1.5 * 65535);
        t2_wr_i32(phase_at, phase);
        if (phase > 65535) {
            t2_wr_i32(phase_at, t2_sub32(phase, 65536));
            t2_set(r, T2PUFF_IN_USE, 0);
            t2m_obj_hide(t2_addr(r, T2PUFF_ROW));
        }
    }
}

void t2r_damage_hit(GuestAddr car, int side, int corner, float spread, float strength) {
    if (t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_ATTRACT) return;  // the attract race takes no damage
    // Sides 4 and up would book on the set-up mean and the fields beyond.
    if (side < 0 || side > 3) return;
    const GuestAddr player = t2_car_addr(t2_rd_i32(T2_PLAYER_CAR_ADDR));
    if (car == player && strength > g_ck.knock) g_ck.knock = strength;

    const double sp = spread, st = strength;
    const GuestAddr side_at = t2_addr(car, T2CAR_SIDE_DAMAGE) + 4 * side;
    if (put_f32(side_at, t2_rd_f32(side_at) + st * (1 - sp) / 20000) >= 1.0) {
        t2_wr_f32(side_at, 1.0);
        if (strength > 2000)
            t2_set(car, T2CAR_BROKEN_PARTS, t2_get(car, T2CAR_BROKEN_PARTS) | T2_BROKEN_SIDE_BITS[side]);
    }
    if (t2_get(T2_RACE_RECORD_ADDR, T2RACE_DAMAGE) == 0) return;

    const double d =
        st * t2_rd_f32(t2_at(T2_DAMAGES_ADDR, T2_DAMAGES_ROW_SIZE, t2_get(T2_RACE_RECORD_ADDR, T2RACE_LEVEL)));
    const bool corner_ok = corner >= 0 && corner <= 3;
    double w = 0.0;
    if (corner_ok) {
        const GuestAddr at = t2_addr(car, T2CAR_WHEEL_DAMAGE) + 4 * corner;
        w = put_f32(at, t2_rd_f32(at) + d * sp / 50000);
        if (w > 2.0) w = put_f32(at, 2.0);
    }
    const GuestAddr body = t2_addr(car, T2CAR_DAMAGE);
    if (corner == 0 || corner == 2) put_f32(body, t2_rd_f32(body) + d * sp / 100000);
    if (side == 1) put_f32(body, t2_rd_f32(body) + d * (1 - sp) / 100000);
    if (t2_rd_f32(body) > 2.0) t2_wr_f32(body, 2.0);
    if (corner_ok) t2_set(t2_car_wheel(car, corner), T2WHEEL_SPRING_RATE, f2i(99 * w + 55 * (1 - w)));
}

float t2r_knock_take() {
    float k = g_ck.knock;
    g_ck.knock = 0.0f;
    return k;
}

void t2r_car_kinematics_reset_run() { g_ck = CarKinematicsRun{}; }
