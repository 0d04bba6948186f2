// The race cameras, the trackside TV camera, the lap path and the intro posts.
#include "race/camera.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "platform/arith.h"
#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "render/scene_render.h"
#include "world/scene.h"
#include "world/spline.h"
#include "world/text.h"

// Works out where the race camera stands and looks, and builds the lap path a camera can follow.
// g_cam carries the shared state: its mode picks a table row, cam_chase_update eases angles and a
// height towards the car, and cam_pose_for_mode turns those into a pose, so for the chase rows the
// update must come first. A mode change stores the jump between two poses as swoop offsets, which
// cam_swoop_step shrinks until cam_swoop_done ends them. A lap path is sampled from a spline and
// can then be replaced by a smoothed line through the road's points.
const CameraRow k_cam_rows[CAM_MODES] = {
    {"bumper cam", 0, 0, 0, 1, 200, 0},
    {"cockpit", 0, 0, 0, 1, 132, 1},
    {"near chase", 1300, 300, 0.1885f, 0, 200, 0},
    {"far chase", 1700, 300, 0.1257f, 0, 200, 0},
    {"crash", 1400, 100, 0.1257f, 0, 200, 0},
};

CameraRun g_cam;

// The defaults give mode 2, a chase that settles at once on its next update, no swoop and no TV
// nodes.
void cam_reset_run() { g_cam = CameraRun{}; }

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr int kSamplesPerSegment = 512;
constexpr float kPointSpacing = 400.0f;

// The second modulo brings negative indexes into range: -1 of 5 gives (-1 + 5) % 5 = 4. n must not
// be 0.
int wrap_index(int i, int n) { return ((i % n) + n) % n; }

// Wraps here as well because cam_fix_mode stores its mode unwrapped.
const CameraRow &row() { return k_cam_rows[wrap_index(g_cam.mode, CAM_MODES)]; }

// A camera at p looking at t: yaw towards it, pitch up to it, no roll.
void aim_at(CameraPose *pose, float px, float py, float ph, float tx, float ty, float th) {
    float dx = tx - px, dy = ty - py;
    pose->x = px;
    pose->y = py;
    pose->height = ph;
    pose->yaw = atan2f(dy, dx);
    pose->pitch = atan2f(th - ph, sqrtf(dx * dx + dy * dy));
    pose->roll = 0;
}

// Moves the camera along the line towards its target until `keep` from it.
void close_in(CameraPose *pose, float tx, float ty, float th, float dist, float keep) {
    // The share of the way to go: from 3500 away with 1500 to keep, f = 2000 / 3500, about 0.57.
    // The angles stay valid because the move is along the line of sight. dist must not be 0; both
    // callers only come here above 1500.
    float f = (dist - keep) / dist;
    pose->x += (tx - pose->x) * f;
    pose->y += (ty - pose->y) * f;
    pose->height += (th - pose->height) * f;
}

void add_point(LapPath *path, float x, float y) {
    // A full path drops further points silently, so the loops that call this also test the count
    // to stop early.
    if (path->count >= LAP_PATH_MAX) return;
    path->point[path->count][0] = x;
    path->point[path->count][1] = y;
    path->point[path->count][2] = 0.0f;
    path->count++;
}

// Resamples a closed polyline every 400 units into the path.
void resample_closed(LapPath *path, const std::vector<float> &xs, const std::vector<float> &ys) {
    path->count = 0;
    size_t n = xs.size();
    if (n == 0) return;
    add_point(path, xs[0], ys[0]);
    float carried = 0.0f;  // length walked since the last point
    for (size_t i = 0; i < n && path->count < LAP_PATH_MAX; i++) {
        float ax = xs[i], ay = ys[i], bx = xs[(i + 1) % n], by = ys[(i + 1) % n];
        float len = sqrtf((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
        // Spacing runs on across corners. A first edge of 1000 gets points at 400 and 800 and
        // carries 200, so the next edge's first point lies 200 along it.
        float at = kPointSpacing - carried;
        while (at <= len && path->count < LAP_PATH_MAX) {
            float f = at / len;
            // The closing point would land on the first one again.
            if (i + 1 == n && len - at < 1e-3f) break;
            add_point(path, ax + (bx - ax) * f, ay + (by - ay) * f);
            at += kPointSpacing;
        }
        carried = len - (at - kPointSpacing);
    }
}

}  // namespace

float cam_wrap_pi(float a) {
    // The turn limit keeps a huge angle from looping for long; such an angle can come back still
    // outside the range.
    for (int i = 0; i < ARITH_WRAP_LIMIT && a > kPi; i++) a -= kTwoPi;
    for (int i = 0; i < ARITH_WRAP_LIMIT && a < -kPi; i++) a += kTwoPi;
    return a;
}

void cam_pose_for_mode(CameraPose *pose) {
    const PlayerCar &c = g_cars.car;
    const CameraRow &r = row();
    if (r.in_car) {
        pose->x = c.x;
        pose->y = c.y;
        // The eye rides the body's wobble on its springs.
        const PartMotion &w = g_car_place.motion;
        // The in-car views ignore the chase state and sit rigidly on the car, apart from the
        // body's own movement.
        pose->height = c.height + g_track_data.eye_height + w.body_drop;
        pose->yaw = c.heading + c.body_spin - kPi / 2;
        pose->pitch = c.pitch + 0.5f * w.body_a;
        pose->roll = c.roll - 0.75f * w.body_b;
        r_set_excluded_object(g_car_place.body);  // the own car is not drawn from inside it
        return;
    }
    // The camera stands behind the car along its own line of sight. With a = 0, p = 0 and a
    // distance of 1300 it is at y + 1300 with yaw -pi/2, looking towards -y at the car.
    float a = g_cam.chase.yaw, p = g_cam.chase.pitch;
    pose->x = c.x - sinf(a) * r.distance * cosf(p);
    pose->y = c.y + cosf(a) * r.distance * cosf(p);
    pose->height = g_cam.chase.height;
    pose->yaw = a - kPi / 2;
    pose->pitch = g_cam.chase.pitch;
    pose->roll = g_cam.chase.roll;
    // Undoes the exclusion left by an in-car view, or the car would stay hidden in the chase
    // views.
    r_set_excluded_object(nullptr);
}

void cam_chase_update() {
    const PlayerCar &c = g_cars.car;
    const CameraRow &r = row();
    const WheelGround &w = g_car_place.ground;
    // Once the wheel ground data is set up, its nose and lean replace the car's own pitch and roll
    // as what the camera follows.
    float nose = w.set_up ? w.plain_nose : c.pitch;
    float lean = w.set_up ? w.plain_lean : c.roll;
    float target = nose - r.pitch;
    ChaseState &s = g_cam.chase;
    // The first update after a reset or a mode change lands on the target at once, so nothing
    // eases in from stale values.
    if (!s.set_up) {
        s.yaw = c.heading;
        s.pitch = target;
        s.roll = lean;
        // On level ground the near chase has a target pitch of -0.1885, so this adds about 244 to
        // the row's 300: some 544 above the car.
        s.height = c.height + r.height - sinf(target) * r.distance;
        s.set_up = 1;
        return;
    }
    float k = race_decay_factor(81);
    // k is the share of the gap that stays. Wrapping the gap takes the short way round: from 3.1
    // to a heading of -3.1 the gap is about -0.08, not 6.2.
    s.yaw = c.heading + cam_wrap_pi(s.yaw - c.heading) * k;
    s.roll = lean + cam_wrap_pi(s.roll - lean) * k;
    s.pitch = target + cam_wrap_pi(s.pitch - target) * k;
    // Uses the pitch just eased above, so the height agrees with the angle the camera really has.
    float h = c.height + r.height - sinf(s.pitch) * r.distance;
    s.height = h + (s.height - h) * race_decay_factor(0);
}

void cam_swoop_done() {
    SwoopState &w = g_cam.swoop;
    // A cosine above 0.99995 means within about 0.01 radian, whatever the sign, and a whole turn
    // counts as no offset.
    bool angles = cosf(w.yaw) > 0.99995f && cosf(w.pitch) > 0.99995f && cosf(w.roll) > 0.99995f;
    bool place = fabsf(w.x) < 4.0f && fabsf(w.y) < 4.0f && fabsf(w.height) < 4.0f;
    // All six offsets must be small together; a swoop still turning goes on even when its place
    // has arrived.
    if (angles && place) w.active = 0;
}

void cam_swoop_step() {
    SwoopState &w = g_cam.swoop;
    if (!w.active) return;
    float place = race_decay_factor(90), turn = race_decay_factor(25);
    w.x *= place;
    w.y *= place;
    w.height *= place;
    w.yaw *= turn;
    w.pitch *= turn;
    w.roll *= turn;
    cam_swoop_done();
}

void cam_fix_mode(int mode) {
    g_cam.mode = mode;
    // Clearing this after the mode is set makes the update below snap to the new row instead of
    // easing from the old one.
    g_cam.chase.set_up = 0;
    cam_chase_update();
    g_cam.swoop.active = 0;
}

void cam_set_tv(const SplineBlock *block) {
    // Nodes beyond the array's size are dropped.
    g_cam.tv_count = block->count < CAM_TV_MAX ? block->count : CAM_TV_MAX;
    for (int i = 0; i < g_cam.tv_count; i++) {
        g_cam.tv[i][0] = block->node[i].x;
        g_cam.tv[i][1] = block->node[i].y;
        g_cam.tv[i][2] = block->node[i].height;
    }
}

void cam_set_mode(int mode) {
    CameraPose a, b;
    // The old pose has to be taken before the mode and the chase change, since both feed it.
    cam_pose_for_mode(&a);
    g_cam.chase.set_up = 0;
    g_cam.mode = wrap_index(mode, CAM_MODES);
    cam_chase_update();
    // Being the second pose call, this also leaves the excluded object set for the new mode.
    cam_pose_for_mode(&b);
    SwoopState &w = g_cam.swoop;
    // Old minus new, so adding the offsets to the new pose gives back the old one, and shrinking
    // them to 0 arrives at the new view.
    w.x = a.x - b.x;
    w.y = a.y - b.y;
    w.height = a.height - b.height;
    w.yaw = cam_wrap_pi(a.yaw - b.yaw);
    w.pitch = cam_wrap_pi(a.pitch - b.pitch);
    w.roll = cam_wrap_pi(a.roll - b.roll);
    w.active = 1;
    // Ends the swoop at once when the two poses nearly agree, as when the same settled mode is
    // chosen again.
    cam_swoop_done();
    if (env_get("GV_SWOOPDBG")) {
        const PlayerCar &c = g_cars.car;
        std::printf("swoop: from (%.0f %.0f %.0f) yaw %.2f  to (%.0f %.0f %.0f) yaw %.2f  car (%.0f %.0f %.0f)\n", a.x, a.y,
                    a.height, a.yaw, b.x, b.y, b.height, b.yaw, c.x, c.y, c.height);
    }
    std::printf("camera: %s\n", row().name);
}

int cam_replay_tv(CameraPose *pose) {
    // A return of 0 leaves the pose unwritten, so the caller needs another camera then.
    if (g_cam.tv_count < 1 || !g_car_place.body) return 0;
    const PlayerCar &c = g_cars.car;
    int best = -1;
    float best_d2 = 0;
    for (int i = 0; i < g_cam.tv_count && i < CAM_TV_MAX; i++) {
        float dx = c.x - (float)g_cam.tv[i][0], dy = c.y - (float)g_cam.tv[i][1], dh = c.height - (float)g_cam.tv[i][2];
        float d2 = dx * dx + dy * dy + dh * dh;
        // A node exactly at the car's place is passed over, as it gives no direction to look in.
        // Of equal distances the first node wins.
        if (d2 > 0 && (best < 0 || d2 < best_d2)) {
            best = i;
            best_d2 = d2;
        }
    }
    if (best < 0) return 0;
    aim_at(pose, (float)g_cam.tv[best][0], (float)g_cam.tv[best][1], (float)g_cam.tv[best][2], c.x, c.y, c.height);
    float f = sqrtf(best_d2);
    // A post 3500 away is drawn in to 1500 from the car; nearer ones stay where they are.
    if (f > 1500.0f) close_in(pose, c.x, c.y, c.height, f, 1500.0f);
    return 1;
}

void cam_path_point(const LapPath *path, float t, float height_offset, CameraPose *pose) {
    int n = path->count;
    if (n <= 0) return;
    // t counts path points, so 2.25 is a quarter of the way from point 2 to 3. Rounding down also
    // suits negative values: -0.25 is three quarters of the way from the last point to point 0.
    float fl = floorf(t);
    int i = wrap_index(f2i(fl), n);
    int j = (i + 1) % n, k = (i + 3) % n;
    float f = t - fl;
    const float *a = path->point[i], *b = path->point[j];
    pose->x = a[0] + (b[0] - a[0]) * f;
    pose->y = a[1] + (b[1] - a[1]) * f;
    pose->height = a[2] + (b[2] - a[2]) * f + height_offset;
    // Looks from point i towards the one three further on, so the yaw changes only when i does.
    // Pitch and roll are left as the caller had them.
    pose->yaw = atan2f(path->point[k][1] - a[1], path->point[k][0] - a[0]);
}

int cam_path_nearest(const LapPath *path, float x, float y) {
    int best = 0;
    float best_d2 = 0;
    for (int i = 0; i < path->count; i++) {
        float dx = path->point[i][0] - x, dy = path->point[i][1] - y, d2 = dx * dx + dy * dy;
        if (i == 0 || d2 < best_d2) {
            best = i;
            best_d2 = d2;
        }
    }
    return best;
}

int cam_build_path_bytes(LapPath *path, const uint8_t *data, uint64_t size, const char *name) {
    ByteSpan s{data, size};
    int32_t count = rd_i32(s, 0);
    // The nodes as the spline files lay them out (SplineNode), read field by field.
    constexpr uint64_t kNodeSize = sizeof(SplineNode);
    // Nothing in the path is touched until this passes, so a header failure keeps the earlier
    // path.
    if (!s.has(0, 8) || count < 2 || count > 4096 || !s.has(8, (uint64_t)count * kNodeSize)) {
        std::fprintf(stderr, "bad spline %s\n", name);
        return -1;
    }
    auto word = [&](int node, size_t off) { return rd_i32(s, 8 + (uint64_t)node * kNodeSize + off); };
    auto field = [&](int node, size_t off) { return (float)word(node, off); };
    path->count = 0;
    float last_x = 0, last_y = 0, walked = 0;
    bool first = true;
    int node = 0;
    // Each node at most once: a chain that loops without coming back to
    // node 0 still ends.
    for (int seg = 0; seg < count && path->count < LAP_PATH_MAX; seg++) {
        int next = word(node, offsetof(SplineNode, next));
        // A link out of range ends the chain, and the points gathered so far still count if there
        // are enough.
        if (next < 0 || next >= count) break;
        float p0x = field(node, offsetof(SplineNode, x)), p0y = field(node, offsetof(SplineNode, y));
        // Each piece is a cubic Bezier curve: this node, its out handle, the next node's in
        // handle, the next node.
        float p1x = field(node, offsetof(SplineNode, out_x)), p1y = field(node, offsetof(SplineNode, out_y));
        float p2x = field(next, offsetof(SplineNode, in_x)), p2y = field(next, offsetof(SplineNode, in_y));
        float p3x = field(next, offsetof(SplineNode, x)), p3y = field(next, offsetof(SplineNode, y));
        for (int j = 0; j < kSamplesPerSegment && path->count < LAP_PATH_MAX; j++) {
            // t stops short of 1 because that place is t = 0 of the next piece.
            float t = (float)j / kSamplesPerSegment, u = 1.0f - t;
            float b0 = u * u * u, b1 = 3.0f * u * u * t, b2 = 3.0f * u * t * t, b3 = t * t * t;
            float x = b0 * p0x + b1 * p1x + b2 * p2x + b3 * p3x;
            float y = b0 * p0y + b1 * p1y + b2 * p2y + b3 * p3y;
            if (first) {
                add_point(path, x, y);
                first = false;
            } else {
                walked += sqrtf((x - last_x) * (x - last_x) + (y - last_y) * (y - last_y));
                if (walked >= kPointSpacing) {
                    add_point(path, x, y);
                    // Starts again from 0 and drops the excess, so points lie at 400 or slightly
                    // more of walked length: steps of 30 give one at 420.
                    walked = 0;
                }
            }
            last_x = x;
            last_y = y;
        }
        node = next;
        if (node == 0) break;
    }
    // Too short to use as a lap. By now the earlier path has been overwritten.
    if (path->count < 8) {
        std::fprintf(stderr, "bad spline %s\n", name);
        return -1;
    }
    return 0;
}

int cam_build_path(LapPath *path, const char *file) {
    std::vector<uint8_t> bytes;
    if (!path_read_all(file, &bytes)) {
        std::fprintf(stderr, "cannot open %s\n", file);
        return -1;
    }
    return cam_build_path_bytes(path, bytes.data(), bytes.size(), file);
}

void cam_ride_path_from_points(LapPath *path, const float *xy, int count) {
    auto road = [xy](int i, int k) { return xy[2 * (size_t)i + (size_t)k]; };
    // The path must already hold a lap, which supplies the starting place and the direction of
    // travel. On an early return it stays as it was.
    if (count < 16 || path->count < 8) return;
    auto d2 = [&](int i, float x, float y) {
        float dx = road(i, 0) - x, dy = road(i, 1) - y;
        return dx * dx + dy * dy;
    };
    int start = 0;
    for (int i = 1; i < count; i++)
        if (d2(i, path->point[0][0], path->point[0][1]) < d2(start, path->point[0][0], path->point[0][1])) start = i;
    std::vector<int> chain{start};
    std::vector<char> taken((size_t)count, 0);
    taken[(size_t)start] = 1;
    // Four points along the existing path give the first direction, so the chain runs the same way
    // round.
    float step_x = path->point[4][0] - path->point[0][0], step_y = path->point[4][1] - path->point[0][1];
    for (;;) {
        int last = chain.back(), best = -1;
        // The square of 6000, the longest gap the chain will jump.
        float best_d2 = 36000000.0f;
        for (int i = 0; i < count; i++) {
            if (taken[(size_t)i]) continue;
            float dx = road(i, 0) - road(last, 0), dy = road(i, 1) - road(last, 1);
            float dd = dx * dx + dy * dy;
            // The positive dot product allows only turns under 90 degrees from the last step,
            // which stops the chain doubling back. It also skips a duplicate of the last point,
            // whose product is 0.
            if (dd < best_d2 && dx * step_x + dy * step_y > 0) {
                best = i;
                best_d2 = dd;
            }
        }
        if (best < 0) break;
        taken[(size_t)best] = 1;
        step_x = road(best, 0) - road(last, 0);
        step_y = road(best, 1) - road(last, 1);
        chain.push_back(best);
    }
    int n = (int)chain.size();
    // At least three quarters of the points must be linked: of 100, 75 will do and 74 will not.
    // Otherwise the path keeps its earlier line.
    if (n * 4 < count * 3) {
        std::fprintf(stderr, "ride: the road's centre points do not make one lap (%d of %d): along the cars' line\n", n, count);
        return;
    }
    std::vector<float> xs((size_t)n), ys((size_t)n), tx((size_t)n), ty((size_t)n);
    for (int i = 0; i < n; i++) {
        xs[(size_t)i] = road(chain[(size_t)i], 0);
        ys[(size_t)i] = road(chain[(size_t)i], 1);
    }
    for (int pass = 0; pass < 4; pass++) {
        for (int i = 0; i < n; i++) {
            size_t p = (size_t)wrap_index(i - 1, n), c = (size_t)i, q = (size_t)wrap_index(i + 1, n);
            // Each pass reads only the old arrays and writes the other pair, so the result does
            // not depend on the order. A lone point 8 out of line becomes 4, with 2 on each
            // neighbour.
            tx[c] = 0.25f * xs[p] + 0.5f * xs[c] + 0.25f * xs[q];
            ty[c] = 0.25f * ys[p] + 0.5f * ys[c] + 0.25f * ys[q];
        }
        xs.swap(tx);
        ys.swap(ty);
    }
    resample_closed(path, xs, ys);
}

void cam_ride_path_from_road(LapPath *path) {
    const Scene *sc = scene_current;
    // Without a scene or enough road points the path is left alone.
    if (!sc || sc->road_count < 16) return;
    int n = sc->road_count > SCENE_MAX_ROAD_POINTS ? SCENE_MAX_ROAD_POINTS : sc->road_count;
    std::vector<float> xy((size_t)n * 2);
    for (int i = 0; i < n; i++) {
        xy[(size_t)i * 2] = sc->road[i].x;
        xy[(size_t)i * 2 + 1] = sc->road[i].y;
    }
    cam_ride_path_from_points(path, xy.data(), n);
}

int cam_intro_post(CameraPose *pose, float x, float y, float height, const int32_t post[3], float distance, int near) {
    aim_at(pose, (float)post[0], (float)post[1], (float)post[2], x, y, height);
    // distance should be the true length from the post to the target, as the camera ends 1500 away
    // only then.
    if (near && distance > 1500.0f) close_in(pose, x, y, height, distance, 1500.0f);
    return near;
}
