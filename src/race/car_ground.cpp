// The player car in the world: the choice of the car, putting it on the
// road, four wheels on the ground, the push back from the walls, crashes,
// and the car's render objects.  Everything here advances in the race's
// fixed steps and reads no clock and no renderer result.
#include "race/car_ground.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/mixer.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/effects.h"
#include "race/opponents.h"
#include "race/race_sound.h"
#include "race/rules.h"
#include "race/run_state.h"
#include "render/scene_render.h"
#include "world/ground.h"
#include "world/picture.h"
#include "world/scene.h"
#include "world/spline.h"
#include "world/text.h"
#include "world/walls.h"

// Ties the moving car to the track and to what is drawn. car_select sets up the car, its mesh,
// drawables and cockpit; after that the steps share g_cars.car for motion and g_car_place for
// wheels, corners and tumble. Ground sampling writes height, pitch and roll into the car, and
// car_to_drawable copies them out with the tumble offsets added. Wall contacts push the car back
// and then either start a crash or set a knock and a yaw rate, which car_step plays out over later
// steps.
CarPlace g_car_place;

// With the body pointer null again, the next car_select counts as the first of a run: it takes new
// drawables and places the car on the path.
void car_ground_reset_run() { g_car_place = CarPlace{}; }

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.5707963f;
constexpr float kDegrees = 57.3f;
constexpr char kGrassLetter = 'e';
constexpr int kEffectScrape = 4;
constexpr int kEffectCrash = 8;
constexpr int kSpeechCrash = 9;

// Also wraps negative numbers: -1 of 5 gives 4. n must be above zero.
int wrap_index(int i, int n) { return ((i % n) + n) % n; }

// A point (side, ahead) of the car frame with heading h.
void car_frame_point(const PlayerCar &c, float h, float side, float ahead, float *x, float *y) {
    // On a slope the car covers less ground seen from above, so both distances shrink with the
    // cosine of the tilt.
    float s = side * fabsf(cosf(c.roll)), a = ahead * fabsf(cosf(c.pitch));
    *x = c.x + cosf(h) * s + sinf(h) * a;
    *y = c.y + sinf(h) * s - cosf(h) * a;
}

// Wheels 0 and 2 are the front wheels; 0 and 1 on the +side.
void wheel_point(const CarPlace &p, int i, float *side, float *ahead) {
    *side = i < 2 ? p.half_width : -p.half_width;
    *ahead = (i & 1) ? -p.rear : p.front;
}

bool piece_is_grass(int piece) {
    const Scene *s = scene_current;
    // A piece number out of range, or a piece without a mesh, counts as not grass.
    if (!s || piece < 0 || piece >= s->piece_count || piece >= SCENE_MAX_PIECES) return false;
    const Mesh *m = s->pieces[piece].mesh;
    return m && m->name_code == kGrassLetter;
}

// The jitter of a wheel on grass: up to 15 units, from the position alone.
float grass_jitter(float x, float y) {
    // Summed in 64 bits: far-off positions would overflow 32; the low bits are the same.
    int64_t n = (int64_t)f2i(y) + f2i(x);
    float j = (float)(n & 15);
    // Bit 1 of the sum picks the sign: 5 gives +5, 6 gives -6.
    return (n & 2) ? -j : j;
}

void set_corners(CarPlace &p) {
    // The corners reach beyond the axles to the ends of the body. Their order matches the wheels,
    // and car_wall_contacts relies on 0 and 2 being the front pair.
    const float ahead_front = 250.0f + p.front, ahead_rear = -(150.0f + p.rear);
    const float c[CAR_CORNERS][2] = {
        {p.half_width, ahead_front}, {p.half_width, ahead_rear}, {-p.half_width, ahead_front}, {-p.half_width, ahead_rear}};
    std::memcpy(p.corner, c, sizeof c);
}

void load_cockpit(int model, int variant) {
    CarPlace &p = g_car_place;
    size_t scale = g_geom.scale > 1 ? (size_t)g_geom.scale : 1;
    // The picture grows in both directions: scale 2 needs 256000 entries. The buffer is allocated
    // once and reused, so the scale has to stay the same while it lives.
    size_t entries = 64000 * scale * scale;
    if (!p.cockpit) p.cockpit = (int16_t *)mem_alloc(entries * sizeof(int16_t));
    p.cockpit_loaded = 0;
    if (p.cockpit) {
        // Filling first means that pixels the loader does not write hold -1, not the previous
        // car's cockpit.
        for (size_t i = 0; i < entries; i++) p.cockpit[i] = -1;
        char name[64];
        std::snprintf(name, sizeof name, "build/dec/GAME/COCK%02d%cL.PKC", model, variant ? 'B' : 'A');
        p.cockpit_loaded = pic_load_pkc(name, p.cockpit);
    }
    dtr_cockpit_layout(model);
}

}  // namespace

// Reads the number from the fifth character on. A short name, a number out of range or a model
// that is not loaded falls back to 0, so the result can index car_mesh directly.
int car_model_of(const char *name) {
    if (std::strlen(name) < 5) return 0;
    long m = std::strtol(name + 4, nullptr, 10);
    if (m < 0 || m >= RACE_CAR_MODELS || !g_race_load.car_loaded[m]) return 0;
    return (int)m;
}

void car_collision_circles(float front, float rear, float x, float y, float heading, float centre_x[2],
                           float centre_y[2], float *radius) {
    float f = front + 250.0f, r = rear + 150.0f;
    // Each circle covers half the car's length, one touching the nose and the other the tail. With
    // front 600 and rear 550 the radius is 387.5 and the centres lie 462.5 ahead and 312.5 behind,
    // so the circles meet.
    float rad = (f + r) * 0.25f;
    float dx = sinf(heading), dy = -cosf(heading);
    centre_x[0] = x + dx * (f - rad);
    centre_y[0] = y + dy * (f - rad);
    centre_x[1] = x - dx * (r - rad);
    centre_y[1] = y - dy * (r - rad);
    *radius = rad;
}

void car_select(const LapPath *path, int row) {
    CarRun &cars = g_cars;
    CarPlace &p = g_car_place;
    // With no rows loaded the current car stays as it is, and wrap_index is spared a division by
    // zero.
    if (cars.count <= 0) return;
    int r = wrap_index(row, cars.count);
    const CarSpec &spec = cars.table[r];
    int m = car_model_of(spec.name);
    Mesh *mesh = &g_race_load.car_mesh[m];
    PlayerCar &c = cars.car;
    // car_setup_params clears the car, so the place has to be saved before it runs.
    float old_x = c.x, old_y = c.y, old_height = c.height, old_heading = c.heading;

    CarSpec chosen = spec;
    car_setup_params(&c, &chosen, mesh->wheelbase > 0.0f ? mesh->wheelbase : CAR_DEFAULT_WHEELBASE);
    cars.selected = r;
    p.model = m;
    p.mesh = mesh;
    p.half_width = mesh->half_track > 0.0f ? mesh->half_track : CAR_DEFAULT_HALF_WIDTH;
    p.front = mesh->front_axle;
    p.rear = mesh->rear_axle;

    // Noted before a body is taken from the pool, because it decides below whether the car keeps
    // its place or starts on the path.
    bool had_body = p.body != nullptr;
    if (!had_body) {
        // The first object of the run; a full pool still leaves the car without one.
        p.body = r_pool_take();
        p.shadow = car_new_shadow();
    }
    if (p.body) {
        p.body->mesh = mesh;
        p.body->mesh_number = m;
        p.body->radius = 1200.0f;
        p.body->animation = chosen.variant;
        p.body->motion = &p.motion;
    }
    load_cockpit(m, chosen.variant);
    set_corners(p);
    opp_assign_cars();

    // A change of car during a run keeps place and heading, while speed, revs and gear start again
    // from zero.
    if (had_body) {
        c.x = old_x;
        c.y = old_y;
        c.height = old_height;
        c.heading = old_heading;
        car_to_drawable();
    } else {
        car_put_on_path(path, 2);
    }
    std::printf("car %d: %s  top speed %.0f km/h, %d gears, %s, grip %.2f\n", r, chosen.name,
                (double)(340.0f * chosen.top_speed / 21000.0f), chosen.gear_count,
                chosen.automatic ? "automatic" : "manual (A / Z)", (double)chosen.grip);
    std::fflush(stdout);
}

void car_put_on_path(const LapPath *path, int sample) {
    PlayerCar &c = g_cars.car;
    CarPlace &p = g_car_place;
    // A copy is needed: car_setup_params clears the car before it reads the spec.
    CarSpec spec = c.spec;
    car_setup_params(&c, &spec, c.wheelbase);
    // Without a path the car is still reset, but stays at the origin.
    if (!path || path->count <= 0) return;
    int n = path->count;
    int i = wrap_index(sample, n);
    const float *pt = path->point[i], *next = path->point[(i + 1) % n];
    c.x = pt[0];
    c.y = pt[1];
    // The arguments are swapped and y is negated because heading 0 points to -y. The next point
    // wraps to the first at the end of the lap.
    c.heading = atan2f(next[0] - pt[0], -(next[1] - pt[1]));
    int road = trk_nearest_road_point(scene_current, c.x, c.y);
    if (road >= 0) {
        const RoadPoint &rp = scene_current->road[road];
        float path_heading = c.heading;
        c.x = rp.x;
        c.y = rp.y;
        c.heading = rp.direction;
        // A road point's direction may run against the lap; a negative cosine means more than a
        // quarter turn apart, so the car is turned round to face along the path.
        if (cosf(rp.direction - path_heading) < 0.0f) c.heading += kPi;
    }
    c.height = pt[2];
    float h = 0;
    // If no ground is found, the path's own height stays.
    if (trk_ground_height(c.x, c.y, c.height, 0, &h)) c.height = h;
    p.lap_sample = i;
    // In car_step this removes the speed's share of the side force, so fast cornering alone does
    // not start a slide.
    c.grip_scale = 0.0f;  // until the next marker is reached
    g_cam.chase.set_up = 0;
    if (p.body) {
        float gh = 0, gp = 0, gr = 0;
        if (trk_ground_pose(p.front, p.rear, c.x, c.y, c.height, c.heading, &gh, &gp, &gr)) {
            c.height = gh;
            c.pitch = gp;
            c.roll = gr;
        }
        car_to_drawable();
    }
}

// Samples each wheel twice: with the body's spin, for the height and tilt of the car itself, and
// along the plain heading, for an angle free of spin and grass jitter.
void car_ground_sample() {
    PlayerCar &c = g_cars.car;
    CarPlace &p = g_car_place;
    WheelGround &w = p.ground;
    // The first call has no earlier heights, so a wheel that finds no ground starts from the car's
    // own height.
    if (!w.set_up)
        for (int i = 0; i < CAR_WHEELS; i++) w.kept[i] = w.plain_kept[i] = c.height;

    c.front_on_grass = 0;
    float sample[CAR_WHEELS], plain[CAR_WHEELS];
    const float body_heading = c.heading + c.body_spin;
    for (int i = 0; i < CAR_WHEELS; i++) {
        float side, ahead, x, y, h = 0;
        wheel_point(p, i, &side, &ahead);
        car_frame_point(c, body_heading, side, ahead, &x, &y);
        // A wheel that finds no ground keeps its last height and its last grass flag.
        if (scene_current && trk_ground_at(x, y, 1, &h)) {
            w.kept[i] = h;
            // Has to come before the next ground query, since last_piece belongs to the latest
            // one.
            c.wheel_on_grass[i] = piece_is_grass(g_ground.last_piece);
        }
        sample[i] = w.kept[i];
        if (c.wheel_on_grass[i]) {
            // Added to the sample and not to the kept height, so the jitter does not build up from
            // step to step.
            sample[i] += grass_jitter(x, y);
            if ((i & 1) == 0) c.front_on_grass = 1;
        }
        car_frame_point(c, c.heading, side, ahead, &x, &y);
        if (scene_current && trk_ground_at(x, y, 1, &h)) w.plain_kept[i] = h;
        plain[i] = w.plain_kept[i];
    }

    // A model whose wheels stand on one line across gives no length: no nose
    // angle then, rather than 0 / 0 spreading into the car's motion.
    const float length = p.front + p.rear, width = 2.0f * p.half_width;
    w.mean = (sample[0] + sample[1] + sample[2] + sample[3]) / 4.0f;
    c.height = w.mean;
    // Wheel 2 is in front of wheel 3 on the same side, so nose up is positive. A front wheel 100
    // higher over a length of 1150 gives about 5 degrees.
    c.pitch = length > 0.0f ? atanf((sample[2] - sample[3]) / length) : 0.0f;
    // car_select replaces a missing half track with a default, so the width does not need the test
    // that the length gets.
    c.roll = atanf((sample[2] - sample[0]) / width);
    w.plain_nose = length > 0.0f ? atanf((plain[2] - plain[3]) / length) : 0.0f;
    w.plain_lean = atanf((plain[2] - plain[0]) / width);
    w.set_up = 1;

    if (env_get("GV_GROUNDDUMP") && p.ground_calls % 5 == 0) {
        std::printf("  ground at %.0f, %.0f  %3.0f km/h  wheels %6.0f %6.0f %6.0f %6.0f  car %7.1f  nose %+5.1f  lean "
                    "%+5.1f deg%s\n",
                    (double)c.x, (double)c.y, (double)car_speed_kmh(&c), (double)w.kept[0], (double)w.kept[1],
                    (double)w.kept[2], (double)w.kept[3], (double)c.height, (double)(c.pitch * kDegrees),
                    (double)(c.roll * kDegrees), c.front_on_grass ? "  GRASS under a front wheel" : "");
    }
    p.ground_calls++;
}

// Copies the car's state to the body and shadow, and works with either of them absent.
void car_to_drawable() {
    const PlayerCar &c = g_cars.car;
    CarPlace &p = g_car_place;
    const TrackMarks &marks = g_marks;
    int shade = 0;
    if (marks.marker_count > 0) {
        int cm = g_race_state.current_marker;
        // With no valid marker the shade stays 0.
        if (cm >= 0 && cm < marks.marker_count && cm < MRK_MAX) shade = marks.marker[cm].shade;
    }
    p.motion.env_phase = shade == 0 ? 0 : shade == 1 ? 0x8000 : 0xFF00;
    if (Drawable *d = p.body) {
        d->x = c.x;
        d->y = c.y;
        d->height = c.height;
        d->heading = c.heading + c.body_spin;
        d->pitch = -c.pitch;
        d->roll = -c.roll;
        d->motion = &p.motion;
        // The variant shares the word with two flags: 8192 up to 4000 units of speed, about 65
        // km/h, and 16384 while the brake is released.
        d->animation = c.spec.variant | (c.speed <= 4000.0f ? 8192 : 0) | (c.brake == 0.0f ? 16384 : 0);
        // Only the drawn body tumbles; the car's own height and the shadow stay on the ground.
        if (p.tumble.active) {
            d->height += p.tumble.height_offset;
            d->pitch += p.tumble.nose_offset;
            d->roll += p.tumble.lean_offset;
        }
    }
    if (Drawable *s = p.shadow) {
        s->x = c.x;
        s->y = c.y;
        s->height = c.height + 4.0f;
        s->heading = c.heading + c.body_spin;
        s->pitch = -c.pitch;
        s->roll = -c.roll;
    }
}

void car_wall_contacts() {
    PlayerCar &c = g_cars.car;
    CarPlace &p = g_car_place;
    const Scene *s = scene_current;
    if (!s) return;
    int out[CAR_CORNERS] = {};
    int any = 0;
    float cx[CAR_CORNERS], cy[CAR_CORNERS];
    for (int i = 0; i < CAR_CORNERS; i++) {
        car_frame_point(c, c.heading, p.corner[i][0], p.corner[i][1], &cx[i], &cy[i]);
        // A corner is out when there is no ground under it.
        out[i] = trk_ground_at(cx[i], cy[i], 0, nullptr) == 0;
        any |= out[i];
    }
    // Leaves before the wall search in the common case of all corners on the track.
    if (!any) return;

    float push_x = 0, push_y = 0, wall_angle = 0;
    for (int i = 0; i < CAR_CORNERS; i++) {
        if (!out[i]) continue;
        int k = trk_nearest_wall(s, cx[i], cy[i]);
        if (k < 0) continue;
        const WallSegment &w = s->walls[k];
        float side = trk_wall_side[k];
        float ca = cosf(w.direction), sa = sinf(w.direction);
        // Distance from the wall line along its normal, with the sign set by trk_wall_side. With
        // that sign at 1 or -1, the push below brings the distance up to CAR_WALL_REACH.
        float d = ((cx[i] - w.ref_x) * ca - (cy[i] - w.ref_y) * sa) * side;
        if (!(d < CAR_WALL_REACH)) continue;
        float amount = (CAR_WALL_REACH - d) * side;
        float kx = amount * ca, ky = -amount * sa;
        // The largest push is kept for each axis instead of a sum, so two corners at one wall,
        // wanting 30 and 50, move the car by 50 and not 80.
        if (fabsf(kx) > fabsf(push_x)) {
            push_x = kx;
            wall_angle = w.direction;
        }
        if (fabsf(ky) > fabsf(push_y)) {
            push_y = ky;
            wall_angle = w.direction;
        }
    }
    if (push_x == 0.0f && push_y == 0.0f) return;
    c.x += push_x;
    c.y += push_y;
    if (env_get("GV_HITDUMP")) {
        std::printf("hit t=%d at (%.0f, %.0f) corners out %d%d%d%d  push (%.0f, %.0f)  %.0f km/h\n", p.lap_sample,
                    (double)c.x, (double)c.y, out[0], out[1], out[2], out[3], (double)push_x, (double)push_y,
                    (double)car_speed_kmh(&c));
    }
    p.contacts++;
    // A tumbling car is still pushed back, but gets no scrape, no new crash and no knock.
    if (p.tumble.active) return;
    p.scrape_voice = snd_play_or_keep(kEffectScrape, p.scrape_voice);

    // 0 along the road, 1 across it.
    float across = 0.0f;
    int road = trk_nearest_road_point(scene_current, c.x, c.y);
    if (road >= 0) {
        float diff = fabsf(c.heading - s->road[road].direction);
        // Folding by half turns makes driving against the road count as along it: 170 degrees off
        // gives 10 / 90, about 0.11.
        for (int i = 0; i < ARITH_WRAP_LIMIT && diff >= kPi; i++) diff -= kPi;
        across = diff > kHalfPi ? (kPi - diff) / kHalfPi : diff / kHalfPi;
    }
    // The threshold is 0.3 of top speed: straight across, a crash needs more than 30% of it, at 45
    // degrees more than 60%. GV_NOCRASH is tested here too, so that the contact goes on as an
    // ordinary hit.
    if (across * c.speed > c.crash_threshold && !env_get("GV_NOCRASH")) {
        car_crash_start();
        return;
    }
    float before = c.speed;
    // The difference is 1, 0 or -1: which front corner is out alone, or 0 for both or neither.
    car_wall_hit(&c, push_x, push_y, out[2] - out[0], wall_angle);
    // Rumble follows the speed lost: 2000 units give u = 0.5 and strengths of 0.6 and 0.45.
    float u = (before - c.speed) / 4000.0f;
    u = u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u;
    race_rumble_raise(0.8f * u + 0.2f, 0.5f * u + 0.2f, 0.15f * u + 0.05f);
}

void car_wall_hit(PlayerCar *car, float push_x, float push_y, int corner_side, float wall_angle) {
    float e = sqrtf(push_x * push_x + push_y * push_y);
    // Guards the divisions by e that make the knock direction a unit vector.
    if (e < 0.001f) return;
    // The part of the car's travel that goes straight at the wall: 0 when sliding along it, 1
    // head-on.
    float s = sinf(wall_angle + car->heading), h = fabsf(s);
    float before = car->speed;
    car->skid = 0.0f;
    car->slide_angle = 0.0f;
    car->slide_drift = 0.0f;
    car->speed = fmaxf(0.0f, car->speed - 0.9f * car->speed * h);
    // The fourth power keeps glancing hits near the base of 2000. With s = 0.5 at speed 8000 the
    // car keeps 4400 and is knocked back at 3000.
    car->knock_speed = fminf(5000.0f, 2.0f * s * s * s * s * before + 2000.0f);
    car->yaw_rate = (float)corner_side * 5.0f * h;
    car->knock_dir_x = push_x / e;
    car->knock_dir_y = push_y / e;
    // A spin in progress needs its remaining angle, since car_step runs it down to 0.
    if (car->spin_state == 0) car->body_spin = 0.0f;
}

void car_crash_start() {
    CarPlace &p = g_car_place;
    PlayerCar &c = g_cars.car;
    if (p.tumble.active || env_get("GV_NOCRASH")) return;
    CrashTumble &t = p.tumble;
    t = CrashTumble{};
    t.active = 1;
    // Read before cam_set_mode changes the mode; car_tumble_tick restores it after the last
    // landing.
    t.saved_camera = g_cam.mode;
    t.vertical_speed = 3000.0f;
    t.nose_rate = 12.0f;
    t.lean_rate = 12.0f;
    race_rumble_raise(1.0f, 1.0f, 0.4f);
    float kmh_before = car_speed_kmh(&c);
    c.speed = 0.6f * c.speed;
    int road = trk_nearest_road_point(scene_current, c.x, c.y);
    if (road >= 0) c.heading = scene_current->road[road].direction;
    c.body_spin = 0.0f;
    c.spin_state = 0;
    cam_set_mode(4);
    snd_play(kEffectCrash);
    snd_queue_speech(kSpeechCrash, 3, 0.5f);
    std::printf("crash at %.0f km/h, total time %.2f\n", (double)kmh_before, (double)g_race_state.total_time);
    std::fflush(stdout);
}

// Moves the tumble on by one step and returns 1 on a landing. It clears throttle and steer in the
// caller's controls, so it has to run before the step that reads them; the brake is left alone.
int car_tumble_step(CrashTumble *t, CarControls *controls) {
    controls->throttle = 0;
    controls->steer = 0;
    t->height_offset += t->vertical_speed * LOOP_STEP;
    // From 3000 the rise lasts 25 steps, and the first landing comes after about fifty.
    t->vertical_speed -= 120.0f;
    float k = race_decay_factor(97);
    t->nose_rate *= k;
    t->nose_offset += t->nose_rate * LOOP_STEP;
    t->lean_rate *= k;
    t->lean_offset += t->lean_rate * LOOP_STEP;
    if (t->height_offset > 0) return 0;
    int n = ++t->bounces;
    // Each landing sends the car up again with 40% of its falling speed.
    t->vertical_speed = -0.4f * t->vertical_speed;
    t->height_offset = t->nose_offset = t->lean_offset = 0;
    t->nose_rate = -1.0f;
    // The lean changes side with each bounce, and the fourth landing ends the tumble.
    t->lean_rate = (n & 1) ? -0.6f : 0.6f;
    if (n > 3) t->active = 0;
    return 1;
}

void car_tumble_tick(CarControls *controls) {
    CrashTumble &t = g_car_place.tumble;
    if (!t.active) return;
    if (car_tumble_step(&t, controls)) {
        int n = t.bounces;
        // The bounce count is at least 1 here, so the rumble fades as 1, 1/2, 1/3, 1/4.
        race_rumble_raise(1.0f / (float)n, 0.6f / (float)n, 0.15f);
        race_smoke_after_landing();
        if (!t.active) cam_set_mode(t.saved_camera);
    }
}

void car_ground_step() {
    CarPlace &p = g_car_place;
    // Sampling comes first because it sets the height and tilt that car_to_drawable copies.
    if (p.body) car_ground_sample();
    car_to_drawable();
    if (p.shadow && p.ground.set_up && !p.tumble.active) p.shadow->height = p.ground.mean + 4.0f;
}

void car_wheels_step() {
    constexpr float kTwoPi = 6.28318530717959f;
    const PlayerCar &c = g_cars.car;
    PartMotion &m = g_car_place.motion;
    // Under a shaded marker the shift runs 15 times as fast.
    float k = m.env_phase != 0 ? 0.03f : 0.002f;
    m.env_v_shift = fmodf(m.env_v_shift + c.speed * LOOP_STEP * k, 256.0f);
    // Distance over wheel radius gives the angle: 108.6 units turn the wheel by one radian.
    // Wrapping keeps the float precise on long runs.
    m.spin = fmodf(m.spin - c.speed * LOOP_STEP / 108.6f, kTwoPi);
    // Relative to the present limit, so full lock shows as 0.67 at any speed. The limit is 0 until
    // car_step has run.
    m.steer = c.steer_limit != 0.0f ? c.steer_angle / c.steer_limit / 1.5f : 0.0f;
}

// Moves just the drawables, not the car, so the next car_to_drawable brings them back.
void car_out_of_sight() {
    if (g_car_place.body) g_car_place.body->x += 10000000.0f;
    if (g_car_place.shadow) g_car_place.shadow->x += 10000000.0f;
}
