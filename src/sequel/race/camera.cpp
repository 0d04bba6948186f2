// The sequel's race camera; see camera.h.  Computed in double, stored as the
// camera record's floats and integers (truncated toward zero).
#include "sequel/race/camera.h"

#include <cmath>
#include <initializer_list>

#include "sequel/runtime/menu_services.h"
#include "sequel/race/geometry.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/sound.h"

namespace {

constexpr double kChaseDistance = 1300.0;
constexpr double kChasePitch = -0.274;

int32_t lens(int32_t high, int32_t low) { return t2m_is_high_res() ? high : low; }

// A cut: every sound slot is placed afresh at its next 3D placement.
void forget_sound_distances() {
    t2_snd_forget_distances();
}

// The eye height of a view on the car: the drawn state's height with its
// eye offset and the car's.
int32_t eye_height(GuestAddr car, GuestAddr s) {
    return t2_add32(t2_add32(t2_get(s, T2STATE_HEIGHT), t2_get(s, T2STATE_SUSPENSION)),
                    t2_get(car, T2CAR_EYE_HEIGHT));
}

// Mode 3: behind the car, swung toward its direction of travel.
void chase(GuestAddr k, GuestAddr car, GuestAddr s) {
    double dir = t2_get(s, T2STATE_DIRECTION);
    if (dir < 0.0) dir += T2_2PI;
    else if (dir >= T2_2PI) dir -= T2_2PI;
    t2_set(s, T2STATE_DIRECTION, dir);
    dir = t2_get(s, T2STATE_DIRECTION);
    const double top = t2_get(car, T2CAR_TOP_SPEED), speed = t2_get(s, T2STATE_SPEED), heading = t2_get(s, T2STATE_HEADING);
    const double d = t2_wrap_pi(heading - dir);
    const double yaw = t2_wrap_pi(heading - 0.3 * d * speed / top);
    const double height = t2_get(s, T2STATE_HEIGHT);
    if (t2_get(k, T2CAM_LAST_MODE) == T2CAM_MODE_CHASE) {
        t2g_smooth_float(t2_addr(k, T2CAM_CHASE_DISTANCE), (float)kChaseDistance, 80);
        const int r = f2i(95 - 10 * speed / top);
        t2g_smooth_angle(t2_addr(k, T2CAM_ROLL), 0.0f, r);
        t2g_smooth_angle(t2_addr(k, T2CAM_PITCH), (float)kChasePitch, r);
        t2g_smooth_angle(t2_addr(k, T2CAM_YAW), t2_round_f32(yaw), r);
        t2g_smooth_int(t2_addr(k, T2CAM_EYE_HEIGHT),
                       (float)f2i(height + 200 - std::sin(t2_get(k, T2CAM_PITCH)) * t2_get(k, T2CAM_CHASE_DISTANCE)), 60);
    } else {
        t2_set(k, T2CAM_CHASE_DISTANCE, kChaseDistance);
        t2_set(k, T2CAM_ROLL, 0.0);
        t2_set(k, T2CAM_PITCH, kChasePitch);
        t2_set(k, T2CAM_YAW, yaw);
        t2_set(k, T2CAM_EYE_HEIGHT, f2i(height + 200 - std::sin(t2_get(k, T2CAM_PITCH)) * t2_get(k, T2CAM_CHASE_DISTANCE)));
    }
    const double dist = t2_get(k, T2CAM_CHASE_DISTANCE), pitch = t2_get(k, T2CAM_PITCH), y = t2_get(k, T2CAM_YAW);
    t2_set(k, T2CAM_EYE_X, f2i(t2_get(s, T2STATE_X) - std::sin(y) * dist * std::cos(pitch)));
    t2_set(k, T2CAM_EYE_Z, f2i(t2_get(s, T2STATE_Z) + std::cos(y) * dist * std::cos(pitch)));
    t2_set(k, T2CAM_LENS, lens(400, 200));
}

// Mode 4: the driver's eyes, half the body's pitch and roll.
void driver_view(GuestAddr k, GuestAddr car, GuestAddr s) {
    const double pitch = t2_get(s, T2STATE_PITCH) + t2_get(car, T2CAR_BODY_PITCH);
    const double roll = t2_get(s, T2STATE_ROLL) + t2_get(car, T2CAR_BODY_ROLL);
    const bool was_driver = t2_get(k, T2CAM_LAST_MODE) == T2CAM_MODE_DRIVER;
    if (t2_get(k, T2CAM_SMOOTH) == 0 && !was_driver) {
        t2_set(k, T2CAM_PITCH, 0.5 * pitch - 0.3);
        t2_set(k, T2CAM_ROLL, 0.5 * roll);
    } else {
        t2g_smooth_angle(t2_addr(k, T2CAM_PITCH), t2_round_f32(0.5 * t2_wrap_pi(pitch) - 0.3), 60);
        t2g_smooth_angle(t2_addr(k, T2CAM_ROLL), t2_round_f32(0.5 * t2_wrap_pi(roll)), 60);
    }
    float a[3] = {0.0f, 0.0f, 0.0f}, b[3] = {0.0f, 0.0f, 0.0f};
    if (t2_get(k, T2CAM_NO_OFFSET) == 0) {
        const double yaw = t2_get(s, T2STATE_HEADING) + t2_get(car, T2CAR_HEADING_OFFSET);
        if (was_driver) t2g_smooth_angle(t2_addr(k, T2CAM_YAW), t2_round_f32(yaw), 80);
        else t2_set(k, T2CAM_YAW, yaw);
        a[2] = (float)t2_get(car, T2CAR_VIEW_EYE_Z);
        b[1] = (float)t2_get(car, T2CAR_VIEW_EYE_Y);
        t2g_orient_from_record(k, a);
        t2g_orient_from_record(k, b);
    }
    t2_set(k, T2CAM_EYE_X, f2i((double)t2_get(s, T2STATE_X) + a[0] + b[0]));
    t2_set(k, T2CAM_EYE_Z, f2i((double)t2_get(s, T2STATE_Z) + a[2] + b[2]));
    t2_set(k, T2CAM_EYE_HEIGHT, f2i((double)eye_height(car, s) + a[1] + b[1]));
    t2_set(k, T2CAM_LENS, lens(400, 200));
}

// Mode 6: on the car, higher, with the cockpit's own lens.
void cockpit(GuestAddr k, GuestAddr car, GuestAddr s) {
    t2r_cam_on_car(k, 0);
    t2_set(k, T2CAM_EYE_HEIGHT, t2_add32(eye_height(car, s), 300));
    const bool attack = (t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_TIME_ATTACK) != 0;
    const int32_t row =
        t2_rd_i32(attack ? T2_COCKPIT_ROWS_ADDR : t2_at(T2_COCKPIT_ROWS_ADDR, 4, t2_get(car, T2CAR_INDEX)));
    const int32_t v = t2_rd_i32(t2_cruscotti_row(row));
    t2_set(k, T2CAM_LENS, t2m_is_high_res() ? v : t2_div32(v, 2));
}

// The nearest trackside point to the car, in 64ths; the point in use when
// none is nearer (a point at distance 0 does not count).
int32_t nearest_point(GuestAddr k, GuestAddr s, int32_t n, int32_t current) {
    const int64_t sx = t2_get(s, T2STATE_X) >> 6, sz = t2_get(s, T2STATE_Z) >> 6;
    int32_t b = current, best = 0;
    bool taken = false;
    for (int i = 0; i < n; i++) {
        const GuestAddr p = t2_camera_point(k, i);
        const double dx = (double)((t2_get(p, T2CAMPT_X) >> 6) - sx);
        const double dz = (double)((t2_get(p, T2CAMPT_Z) >> 6) - sz);
        const double dist = std::sqrt(dx * dx + dz * dz);
        if (dist == 0.0) continue;
        if (!taken || (double)best > dist) {
            taken = true;
            best = f2i(dist);
            b = i;
        }
    }
    return b;
}

// Mode 1's choice of point: only a neighbour of the point in use (or any
// point when there is none), wrapping at the ends of the list.  A change
// with the advance request moves the view to the next car, and the choice
// starts again there (once: the request is then cleared).
void trackside_choose(GuestAddr k) {
    for (int pass = 0; pass < 2; pass++) {
        int32_t n = t2_get(k, T2CAM_POINT_COUNT);
        if (n > T2_CAMERA_POINTS) n = T2_CAMERA_POINTS;  // the table's room, whatever the count says
        if (n <= 0) return;
        const GuestAddr car = t2_camera_target(k);
        const int32_t c = t2_get(k, T2CAM_POINT);
        const int32_t b = nearest_point(k, t2_car_draw_state(car), n, c);
        const bool near = c == -1 || b == t2_add32(c, 1) || b == t2_sub32(c, 1) || (b == 0 && t2_add32(c, 1) == n) ||
                          (b == n - 1 && c == 0);
        if (b == c || !near) return;
        t2_set(k, T2CAM_POINT, b);
        if (t2_get(k, T2CAM_ADVANCE) == 0) return;
        // The next car by index; with no car count there is no other car
        // to go to, so the walk starts again at car 0.
        const int32_t count = t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS);
        int32_t next = 0;
        if (count > 0) {
            int64_t i = ((int64_t)t2_get(car, T2CAR_INDEX) + 1) % count;
            next = (int32_t)(i < 0 ? i + count : i);
        }
        t2_set(k, T2CAM_TARGET_WORD, t2_car_addr(next));
        t2_set(k, T2CAM_POINT, -1);
        t2_wr_i32(T2_WATCHED_CAR_ADDR, next);
        t2_set(k, T2CAM_ADVANCE, 0);
    }
}

// Copies the point's position into the eye.
void eye_at_point(GuestAddr k, GuestAddr p) {
    for (int a = 0; a < 3; a++) t2_wr_u32(t2_addr(k, T2CAM_EYE_X) + 4 * a, t2_rd_u32(t2_addr(p, T2CAMPT_X) + 4 * a));
}

// The eye at the car's position plus the vector at the eye (already turned).
void eye_from_car(GuestAddr k, GuestAddr s, GuestAddr v) {
    for (int a = 0; a < 3; a++)
        t2_wr_i32(t2_addr(k, T2CAM_EYE_X) + 4 * a,
                  t2_add32(t2_rd_i32(t2_addr(s, T2STATE_X) + 4 * a), t2_rd_i32(v + 4 * a)));
}

// Mode 1: the eye by the point in use and its kind.  False when nothing
// was placed (no point yet, or a kind above 4): no lens then.
bool trackside_place(GuestAddr k, GuestAddr s) {
    const int32_t c = t2_get(k, T2CAM_POINT);
    if (c < 0 || c >= T2_CAMERA_POINTS) return false;
    const GuestAddr p = t2_camera_point(k, c);
    const double zoom = t2_get(p, T2CAMPT_ZOOM);
    const double step = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    switch (t2_get(p, T2CAMPT_KIND)) {
    case 0:  // fixed
        for (int a = 0; a < 6; a++) t2_wr_u32(t2_addr(k, T2CAM_EYE_X) + 4 * a, t2_rd_u32(p + 4 * a));
        return true;
    case 1:  // panning along with the car
        if (c == t2_get(k, T2CAM_LAST_CUT_POINT)) {
            if (zoom != 0.0) {
                const double pitch = t2_get(k, T2CAM_PITCH), yaw = t2_get(k, T2CAM_YAW);
                const double f = zoom * t2_get(s, T2STATE_SPEED) * 111 * step;
                const GuestAddr e = t2_addr(k, T2CAM_EYE_X);
                t2_wr_i32(e, f2i(t2_rd_i32(e) + f * std::sin(yaw) * std::cos(pitch)));
                t2_wr_i32(e + 4, f2i(t2_rd_i32(e + 4) + f * std::sin(pitch)));
                t2_wr_i32(e + 8, f2i(t2_rd_i32(e + 8) + -f * std::cos(pitch) * std::cos(yaw)));
            }
        } else {
            eye_at_point(k, p);
        }
        t2g_angles_between(t2_addr(k, T2CAM_PITCH), s, t2_addr(k, T2CAM_EYE_X));
        t2_set_bits(k, T2CAM_ROLL, t2_get_bits(p, T2CAMPT_ROLL));
        return true;
    case 2:  // on a rail between the point and the car
        for (int a = 0; a < 3; a++) {
            const double sv = t2_rd_i32(t2_addr(s, T2STATE_X) + 4 * a), pv = t2_rd_i32(t2_addr(p, T2CAMPT_X) + 4 * a);
            t2_wr_i32(t2_addr(k, T2CAM_EYE_X) + 4 * a, f2i(sv + (0.8 - 0.75 * zoom) * (pv - sv)));
        }
        t2g_angles_between(t2_addr(k, T2CAM_PITCH), s, t2_addr(k, T2CAM_EYE_X));
        t2_set_bits(k, T2CAM_ROLL, t2_get_bits(p, T2CAMPT_ROLL));
        return true;
    case 3: {  // circling the car
        const GuestAddr e = t2_addr(k, T2CAM_EYE_X);
        t2_wr_i32(e, 1100);
        t2_wr_i32(e + 4, f2i(440 + 220 * std::sin(2 * T2_2PI * t2_get(k, T2CAM_ORBIT_PHASE, 0))));
        t2_wr_i32(e + 8, 0);
        {
            T2ScratchFrame v(T2_POINT_SIZE);
            t2g_rotate_y(v.addr, e, t2_round_f32(T2_2PI * t2_get(k, T2CAM_ORBIT_PHASE, 1)));
            eye_from_car(k, s, v.addr);
        }
        for (GuestAddr phase : {t2_addr(k, T2CAM_ORBIT_PHASE) + 4, t2_addr(k, T2CAM_ORBIT_PHASE)}) {
            double v = t2_rd_f32(phase) + (0.5 * zoom + 0.1) * step;
            if (v > 1.0) v -= 1.0;
            t2_wr_f32(phase, v);
        }
        t2g_angles_between(t2_addr(k, T2CAM_PITCH), s, e);
        t2_set(k, T2CAM_ROLL, 0.0);
        return true;
    }
    case 4: {  // following behind along the point's direction
        const GuestAddr e = t2_addr(k, T2CAM_EYE_X);
        t2_wr_i32(e, f2i(500 * zoom + 1320));
        t2_wr_i32(e + 4, f2i(200 * zoom + 550));
        t2_wr_i32(e + 8, 0);
        t2g_rotate_y(e, e, t2_round_f32(t2_get(p, T2CAMPT_YAW) + T2_PI));
        eye_from_car(k, s, e);
        t2g_angles_between(t2_addr(k, T2CAM_PITCH), s, e);
        t2_set(k, T2CAM_ROLL, 0.0);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

void t2r_cam_set_mode(GuestAddr camera, int mode) {
    t2_set(camera, T2CAM_MODE, mode);
    if (mode == T2CAM_MODE_MIRROR) return;
    int32_t far, fog;
    switch (t2_get(T2_RACE_RECORD_ADDR, T2RACE_CONDITION)) {
    case 1:  // night
        far = mode == T2CAM_MODE_TRACKSIDE ? -27000 : -35000;
        fog = mode == T2CAM_MODE_TRACKSIDE ? 0 : -6000;
        break;
    case 2:  // fog
        far = -25000;
        fog = 0;
        break;
    default:
        return;
    }
    t2_wr_i32(T2_FAR_DISTANCE_ADDR, far);
    t2_wr_i32(T2_FOG_DISTANCE_ADDR, fog);
}

void t2r_cam_on_car(GuestAddr camera, int rear) {
    const GuestAddr k = camera, car = t2_camera_target(k), s = t2_car_draw_state(car);
    const double pitch = t2_get(s, T2STATE_PITCH) + t2_get(car, T2CAR_BODY_PITCH);
    const double roll = t2_get(s, T2STATE_ROLL) + 0.5 * t2_get(car, T2CAR_BODY_ROLL);
    const double heading = t2_get(s, T2STATE_HEADING);
    t2_set(k, T2CAM_PITCH, rear ? -pitch : pitch);
    t2_set(k, T2CAM_YAW, rear ? heading + T2_PI : heading);
    t2_set(k, T2CAM_ROLL, rear ? -roll : roll);
    t2_set(k, T2CAM_EYE_X, t2_add32(t2_get(s, T2STATE_X), t2_get(car, T2CAR_EYE_SIDE)));
    t2_set(k, T2CAM_EYE_HEIGHT, t2_add32(eye_height(car, s), 400));
    t2_set(k, T2CAM_EYE_Z, t2_get(s, T2STATE_Z));
    t2_set(k, T2CAM_LENS, rear ? lens(70, 35) : lens(400, 200));
}

void t2r_camera_update(GuestAddr camera) {
    const GuestAddr k = camera;
    if (t2_get(k, T2CAM_FLAGS) & T2CAM_FLAG_SMOOTH) t2_set(k, T2CAM_SMOOTH, 1);
    {
        const GuestAddr car = t2_camera_target(k);
        if ((t2_rd_u8(T2_RACE_FLAG_BYTE_ADDR) & 1) && t2_get(k, T2CAM_MODE) == T2CAM_MODE_COCKPIT &&
            t2_get(car, T2CAR_INDEX) != t2_rd_i32(T2_PLAYER_CAR_ADDR))
            t2r_cam_set_mode(k, T2CAM_MODE_CAR);
    }
    const int32_t mode = t2_get(k, T2CAM_MODE);
    if (mode == T2CAM_MODE_TRACKSIDE) {
        trackside_choose(k);
        const GuestAddr car = t2_camera_target(k);
        if (trackside_place(k, t2_car_draw_state(car))) t2_set(k, T2CAM_LENS, lens(400, 200));
        t2_set(car, T2CAR_VIEW_MARKER, 0);
    } else if (mode >= T2CAM_MODE_CAR && mode <= T2CAM_MODE_COCKPIT) {
        const GuestAddr car = t2_camera_target(k), s = t2_car_draw_state(car);
        switch (mode) {
        case T2CAM_MODE_CAR: t2r_cam_on_car(k, 0); break;
        case T2CAM_MODE_CHASE: chase(k, car, s); break;
        case T2CAM_MODE_DRIVER: driver_view(k, car, s); break;
        case T2CAM_MODE_MIRROR: t2r_cam_on_car(k, 1); break;
        default: cockpit(k, car, s); break;
        }
        t2_set(car, T2CAR_VIEW_MARKER, 2);
    }

    // The tail of every mode: the first step's view, the 2048-unit angles,
    // the eye's copy, and the cuts.
    const GuestAddr car = t2_camera_target(k);
    if (t2_get(k, T2CAM_STARTED) == 0) {
        t2_guest_copy(t2_addr(k, T2CAM_START_EYE), t2_addr(k, T2CAM_EYE_X), 12);
        t2_guest_copy(t2_addr(k, T2CAM_START_ANGLES), t2_addr(k, T2CAM_PITCH), 12);
        forget_sound_distances();
        t2_set(k, T2CAM_STARTED, 1);
    }
    for (int a = 0; a < 3; a++)
        t2_set(k, T2CAM_ANGLES_2048, a, t2_angle_2048(t2_rd_f32(t2_addr(k, T2CAM_PITCH) + 4 * a)));
    t2_guest_copy(t2_addr(k, T2CAM_EYE_COPY), t2_addr(k, T2CAM_EYE_X), 12);
    const int32_t point = t2_get(k, T2CAM_POINT);
    if ((point != t2_get(k, T2CAM_LAST_CUT_POINT) && mode == T2CAM_MODE_TRACKSIDE) ||
        mode != t2_get(k, T2CAM_LAST_MODE)) {
        t2_set(k, T2CAM_LAST_CUT_POINT, point);
        forget_sound_distances();
    }
    if (car != t2_get(k, T2CAM_LAST_TARGET)) {
        t2_set(k, T2CAM_LAST_TARGET, car);
        forget_sound_distances();
    }
    t2_set(k, T2CAM_LAST_MODE, mode);
}
