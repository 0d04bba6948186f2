// RIDE, WALK and FLY: the developer's free cameras.
#include "platform/arith.h"
#include "race/devview.h"

#include <cmath>
#include <cstdio>

// Moves the developer's free camera, whose state is g_view. Keys and the driver leave requests for
// a mode, a seek or a jump; view_change_mode and view_apply_seek take up the first two, and
// view_frame moves the pose by the elapsed time. A change to WALK has to pass through
// view_change_mode, since the feet's height is set there and the walk builds on it. The view from
// above is laid over the mode's result at the end of view_frame.
ViewState g_view;

void view_reset_run() { g_view = ViewState{}; }

void view_start(const LapPath *path, float t, float height, int has_car) {
    g_view.ride_height = height;
    g_view.ride_position = t;
    cam_path_point(path, t, height, &g_view.pose);
    g_view.pose.pitch = -0.1f;
    g_view.mode = has_car ? VIEW_DRIVE : VIEW_RIDE;
}

void view_follow(const CameraPose *pose) { g_view.pose = *pose; }
void view_toggle_pause() { g_view.paused = !g_view.paused; }
void view_release_mouse() { g_view.mouse_look = 0; }

void view_start_demo_walk() {
    g_view.demo_walk = 1;
    if (g_view.mode != VIEW_WALK) g_view.mode_request = VIEW_WALK;
}

void view_jump() { g_view.jump = 1; }

namespace {

constexpr float kTurnRate = 1.8f;
constexpr float kGravity = 6428.8f;
constexpr float kJumpSpeed = 1804.0f;
constexpr float kWalkSpeed = 1968.0f;
constexpr float kFlySpeed = 9840.0f;

const char *const k_mode_names[] = {"RIDE", "WALK", "FLY", "DRIVE"};

int ground_at(float x, float y, float reference, float *out) {
    return g_view.ground && g_view.ground(x, y, reference, 1, out);
}

float speed_factor(const ViewKeys &k) {
    if (g_view.demo_walk) return 4.0f;
    if (k.slower) return 0.25f;
    return k.faster ? 4.0f : 1.0f;
}

void turn(float dt, const ViewKeys &k) {
    CameraPose &p = g_view.pose;
    p.yaw += ((k.turn_left ? 1.0f : 0.0f) - (k.turn_right ? 1.0f : 0.0f)) * kTurnRate * dt;
    p.pitch += ((k.look_up ? 1.0f : 0.0f) - (k.look_down ? 1.0f : 0.0f)) * 0.6f * kTurnRate * dt;
    // Stops short of a quarter turn (1.5708), so the keys cannot tip the view straight up or down.
    p.pitch = clamp_to(p.pitch, -1.5f, 1.5f);
}

void walk(float dt, const ViewKeys &k) {
    CameraPose &p = g_view.pose;
    float f = speed_factor(k) * kWalkSpeed * dt;
    float ahead = (k.forward || g_view.demo_walk ? 1.0f : 0.0f) - (k.back ? 1.0f : 0.0f);
    float side = (k.right ? 1.0f : 0.0f) - (k.left ? 1.0f : 0.0f);
    // Along the yaw, and to its right.
    float nx = p.x + (cosf(p.yaw) * ahead + sinf(p.yaw) * side) * f;
    float ny = p.y + (sinf(p.yaw) * ahead - cosf(p.yaw) * side) * f;
    float g;
    if (!ground_at(nx, ny, g_view.feet + VIEW_STEP_HEIGHT, &g)) {
        g_view.on_ground = 1;  // no ground there: he stays where he is
        g_view.vertical_speed = 0;
        g_view.jump = 0;
    } else {
        p.x = nx;
        p.y = ny;
        if (g_view.jump && g_view.on_ground) {
            // With gravity 6428.8 this lifts the feet about 253 units and, on level ground, lands
            // them some 0.56 s later.
            g_view.vertical_speed = kJumpSpeed;
            g_view.on_ground = 0;
        }
        // Cleared even in the air, so a press there is not saved up for the landing.
        g_view.jump = 0;
        bool rising = g_view.vertical_speed > 0;
        if (!rising && g >= g_view.feet) {
            g_view.feet = g;
            g_view.on_ground = 1;
            g_view.vertical_speed = 0;
        } else if (!rising && g_view.on_ground && g_view.feet - g < VIEW_STEP_HEIGHT) {
            // A small drop is followed at once, so walking downhill does not become a string of
            // short falls.
            g_view.feet = g;
        } else if (rising || g_view.feet - g > 1.0f) {
            g_view.on_ground = 0;
            g_view.vertical_speed -= kGravity * dt;
            g_view.feet += g_view.vertical_speed * dt;
            if (g_view.feet <= g) {
                g_view.feet = g;
                g_view.vertical_speed = 0;
                g_view.on_ground = 1;
            }
        } else {
            g_view.feet = g;
            g_view.on_ground = 1;
        }
    }
    float eyes = g_view.feet + VIEW_EYE_HEIGHT;
    // Eases the eyes after the feet, which softens steps: at 60 frames per second about 23% of the
    // gap per frame. The cap at 1 keeps a long frame from overshooting.
    p.height += (eyes - p.height) * fminf(1.0f, 14.0f * dt);
}

void fly(float dt, const ViewKeys &k) {
    CameraPose &p = g_view.pose;
    float f = speed_factor(k) * kFlySpeed * dt;
    float ahead = (k.forward || g_view.demo_walk ? 1.0f : 0.0f) - (k.back ? 1.0f : 0.0f);
    float side = (k.right ? 1.0f : 0.0f) - (k.left ? 1.0f : 0.0f);
    float rise = (k.up ? 1.0f : 0.0f) - (k.down ? 1.0f : 0.0f);
    float cp = cosf(p.pitch);
    // Forward motion loses cos(pitch) on the plane and gains sin(pitch) in height; sideways motion
    // stays level at any pitch.
    p.x += (cosf(p.yaw) * cp * ahead + sinf(p.yaw) * side) * f;
    p.y += (sinf(p.yaw) * cp * ahead - cosf(p.yaw) * side) * f;
    p.height += (sinf(p.pitch) * ahead + rise) * f;
}

}  // namespace

int view_next_mode(int mode, int has_car) {
    int next = (mode + 1) % 4;
    if (next == VIEW_DRIVE && !has_car) next = VIEW_RIDE;
    return next;
}

void view_change_mode(const LapPath *path, int mode) {
    CameraPose &p = g_view.pose;
    g_view.mode = mode;
    if (mode == VIEW_RIDE) {
        // Joins the path at the sample nearest the camera; view_frame then sets the position and
        // eases the yaw.
        g_view.ride_position = (float)cam_path_nearest(path, p.x, p.y);
        g_view.from_above = 0;
        p.pitch = -0.1f;
    } else if (mode == VIEW_WALK) {
        float g;
        // Without ground the feet go one eye height below the camera, so the view stays where it
        // is.
        g_view.feet = ground_at(p.x, p.y, p.height, &g) ? g : p.height - VIEW_EYE_HEIGHT;
        g_view.vertical_speed = 0;
    }
}

void view_apply_seek(const LapPath *path) {
    int seek = g_view.seek;
    // Cleared before the checks, so a seek on an empty path is dropped, not kept.
    g_view.seek = VIEW_SEEK_NONE;
    if (seek == VIEW_SEEK_NONE || path->count <= 0) return;
    int n = path->count;
    if (g_view.mode == VIEW_RIDE) {
        if (seek == VIEW_SEEK_START) {
            g_view.ride_position = 0;
        } else {
            float pos = fmodf(g_view.ride_position + (float)g_view.seek_by, (float)n);
            // fmodf keeps the sign: from 10 back by 25 on 1000 samples gives -15, brought to 985.
            g_view.ride_position = pos < 0 ? pos + (float)n : pos;
        }
        return;
    }
    int sample = seek == VIEW_SEEK_START ? 0 : cam_path_nearest(path, g_view.pose.x, g_view.pose.y) + g_view.seek_by;
    sample = ((sample % n) + n) % n;
    CameraPose &p = g_view.pose;
    // cam_path_point is handed the whole pose to fill, so the pitch is put back afterwards.
    float pitch = p.pitch;
    cam_path_point(path, (float)sample, 0, &p);
    p.pitch = pitch;
    if (g_view.mode == VIEW_WALK) {
        p.height += VIEW_EYE_HEIGHT;
        g_view.feet = p.height - VIEW_EYE_HEIGHT;
        g_view.vertical_speed = 0;
    } else {
        p.height += g_view.ride_height;
    }
}

void view_frame(const LapPath *path, float dt, const ViewKeys &keys) {
    CameraPose &p = g_view.pose;
    float base = 0;  // the ground point the view from above stands over
    switch (g_view.mode) {
    case VIEW_RIDE: {
        int n = path->count;
        if (n <= 0) return;
        if (!g_view.paused) {
            float pos = fmodf(g_view.ride_position + g_view.ride_speed * dt, (float)n);
            g_view.ride_position = pos < 0 ? pos + (float)n : pos;
        }
        CameraPose on;
        cam_path_point(path, g_view.ride_position, g_view.ride_height, &on);
        p.x = on.x;
        p.y = on.y;
        p.height = on.height;
        // Turns the short way round: from 3.1 to -3.1 the difference of -6.2 wraps to about 0.08.
        p.yaw += cam_wrap_pi(on.yaw - p.yaw) * 8.0f * dt;
        p.pitch = -0.1f;
        base = on.height - g_view.ride_height;
        break;
    }
    case VIEW_WALK:
        turn(dt, keys);
        walk(dt, keys);
        base = g_view.feet;
        break;
    case VIEW_FLY:
        turn(dt, keys);
        fly(dt, keys);
        // Only the view from above uses base; without ground it stands over height 0.
        if (!ground_at(p.x, p.y, p.height, &base)) base = 0;
        break;
    default:
        return;
    }
    // Comes after the mode's own step because it overrides the height and pitch which that step
    // has set, while x, y and yaw stay.
    if (g_view.from_above) {
        float rise = (keys.up ? 1.0f : 0.0f) - (keys.down ? 1.0f : 0.0f);
        g_view.above_height = fmaxf(1500.0f, g_view.above_height + rise * 20000.0f * speed_factor(keys) * dt);
        p.height = base + g_view.above_height;
        p.pitch = -1.5f;
    }
}

void view_mouse_motion(int dx, int dy) {
    if (!g_view.mouse_look) return;
    // No clamp here: in WALK and FLY the next turn limits the pitch, and RIDE sets it anew.
    g_view.pose.yaw -= 0.003f * (float)dx;
    g_view.pose.pitch -= 0.003f * (float)dy;
}

void view_title(const LapPath *path, char *out, int size) {
    int mode = g_view.mode >= 0 && g_view.mode < 3 ? g_view.mode : 0;
    int t = cam_path_nearest(path, g_view.pose.x, g_view.pose.y);
    int n = path->count;
    std::snprintf(out, (size_t)size, "Gravlin   %s%s   t=%d of %d   lap %.0f%%      (TAB changes mode)", k_mode_names[mode],
                  g_view.from_above ? " + from above" : "", t, n, n > 0 ? 100.0 * t / n : 0.0);
}
