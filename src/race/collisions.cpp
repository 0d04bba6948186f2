// Car-to-car collisions: player against each opponent, giving way, and the
// opponents among themselves.
#include "race/collisions.h"

#include <cmath>

#include "audio/mixer.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/effects.h"
#include "race/opponents.h"
#include "race/run_state.h"
#include "world/ground.h"
#include "world/mesh.h"
#include "world/scene.h"

// Keeps cars apart in one step, taking each as two circles along its heading. race_car_collisions
// tests each opponent that has a render object against the player, lets it give way, then tests it
// against those later in the array. Pushes on opponents go into offset_x and offset_y while x and
// y stay, so circles built for an opponent hold through its turn. g_collide carries the contact
// flag into the next step, where it feeds contact_level.
CollisionRun g_collide;

void collisions_reset_run() { g_collide = CollisionRun{}; }

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr int kBumpEffect = 1;

struct Circles {
    float x[2], y[2], r;
};

// Without a mesh both extents are 468, which makes the radius 334 and puts the centres 384 ahead
// and 284 behind, so the two circles just touch.
Circles circles_of(const Drawable *d, float x, float y, float heading) {
    const Mesh *m = d ? d->mesh : nullptr;
    Circles c;
    car_collision_circles(m ? m->front_axle : 468.0f, m ? m->rear_axle : 468.0f, x, y, heading, c.x, c.y, &c.r);
    return c;
}

// The centre distance, at least 1.
float apart(float ax, float ay, float bx, float by) {
    float d = std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
    return d >= 1.0f ? d : 1.0f;
}

void bump_sound() {
    float clock = g_race_loop.race_clock;
    float last = g_collide.last_bump;
    // A last time later than the clock (a restarted race) counts as long ago.
    if (last <= clock && clock - last < 0.0333333f) return;
    snd_play(kBumpEffect);
    race_rumble_raise(0.55f, 0.35f, 0.1f);
    // Set only when a sound starts, so the gap counts from the last one: after a bump at 10.00,
    // one at 10.02 is silent and one at 10.04 sounds.
    g_collide.last_bump = clock;
}

void player_contact(PlayerCar &car, const Circles &pc, Opponent &o) {
    Circles oc = circles_of(o.drawable, o.x, o.y, o.heading);
    for (int a = 0; a < 2; a++) {
        for (int b = 0; b < 2; b++) {
            float d = apart(pc.x[a], pc.y[a], oc.x[b], oc.y[b]);
            if (!(pc.r + oc.r > d)) continue;
            float p = pc.r + oc.r - d;
            float nx = (pc.x[a] - oc.x[b]) / d, ny = (pc.y[a] - oc.y[b]) / d;
            float push_x = p * nx, push_y = p * ny;
            g_collide.contact = 1;
            bump_sound();
            if (scene_current && !trk_ground_at(o.x - push_x, o.y - push_y, 0, nullptr)) {
                // The opponent would leave the road: the player gives instead.
                car.x += push_x;
                car.y += push_y;
                break;
            }
            // Positive when the opponent lies ahead along the player's heading, whose forward
            // direction is (sin, -cos). For one behind, the player keeps his speed and takes no
            // knock.
            float ahead = (o.x - car.x) * std::sin(car.heading) - (o.y - car.y) * std::cos(car.heading);
            if (ahead < 0.0f) {
                o.speed *= 0.7f;
            } else {
                float g = o.heading;
                float lateral = (car.x - o.x) * -std::cos(g) + (car.y - o.y) * -std::sin(g);
                float along = (car.x - o.x) * std::sin(g) - (car.y - o.y) * std::cos(g);
                float k = along >= 0.0f ? -1.0f : 1.0f;
                float m = std::fmin(kHalfPi, 0.0001f * car.speed);
                o.knock_speed = 0.5f * car.speed;
                if (lateral < 0.0f) {
                    o.body_yaw = k * m;
                    car.yaw_rate = 0.0002f * car.speed;
                } else {
                    o.body_yaw = -k * m;
                    car.yaw_rate = -0.0002f * car.speed;
                }
                car.knock_speed = 0.21f * car.speed;
                car.knock_dir_x = nx;
                car.knock_dir_y = ny;
                // Comes last because the knocks and yaw rates above are all taken from the speed
                // before the loss.
                car.speed *= race_decay_factor(90);
                g_car_place.contacts++;
            }
            o.offset_x -= push_x;
            o.offset_y -= push_y;
            o.offset_timer = 0.0f;
            o.knock_dir_x = -nx;
            o.knock_dir_y = -ny;
            oc = circles_of(o.drawable, o.x, o.y, o.heading);
            // Ends only the loop over the opponent's circles; the player's second circle is still
            // tested, so one step can bring two hits.
            break;
        }
    }
}

void give_way(const PlayerCar &car, const Circles &pc, Opponent &o, float r) {
    // Tested from a point three radii ahead, so the opponent swerves before it reaches the player.
    float fx = o.x + std::sin(o.heading) * 3.0f * r, fy = o.y - std::cos(o.heading) * 3.0f * r;
    if (!(std::fabs(fx - car.x) < 5000.0f && std::fabs(fy - car.y) < 5000.0f && o.speed > car.speed &&
          std::fabs(o.height - car.height) < 600.0f))
        return;
    for (int a = 0; a < 2; a++) {
        float s = 2.0f * r + pc.r;
        float dx = fx - pc.x[a], dy = fy - pc.y[a];
        float d = std::sqrt(dx * dx + dy * dy);
        if (!(s > d)) continue;
        o.offset_timer = 0.0f;
        // Scales the offset so that the point ends about s from the player's circle: with s = 900
        // and d = 449, k is 1 and the distance doubles to 898. The added 1 avoids a division by
        // zero.
        float k = s / (d + 1.0f) - 1.0f;
        o.offset_x += dx * k;
        o.offset_y += dy * k;
    }
}

void between_opponents(Opponent &a, const Circles &ac, Opponent &b) {
    if (!(std::fabs(a.x - b.x) < 1500.0f && std::fabs(a.y - b.y) < 1500.0f)) return;
    Circles bc = circles_of(b.drawable, b.x, b.y, b.heading);
    float s = ac.r + bc.r;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) {
            float d = apart(ac.x[i], ac.y[i], bc.x[j], bc.y[j]);
            if (!(s > d)) continue;
            // The faster car drops to the mean and the slower keeps its speed. Each further
            // overlapping pair of circles halves the gap again: 100 and 80 become 90 and 80, then
            // 85 and 80.
            float mean = (a.speed + b.speed) / 2.0f;
            if (a.speed >= b.speed) a.speed = mean;
            else b.speed = mean;
            float nx = (ac.x[i] - bc.x[j]) / d, ny = (ac.y[i] - bc.y[j]) / d;
            b.offset_x -= nx * (s - d);
            b.offset_y -= ny * (s - d);
            b.offset_timer = 0.0f;
        }
}

}  // namespace

void race_car_collisions() {
    if (!g_car_place.body) return;
    PlayerCar &car = g_cars.car;
    Circles pc = circles_of(g_car_place.body, car.x, car.y, car.heading);
    float f = g_collide.contact ? 1.0f : 0.0f;
    // Moves the level towards 1 after a step with a contact, else towards 0. The flag is read
    // before it is cleared, as the tests below set it anew.
    g_collide.contact_level = (g_collide.contact_level - f) * race_decay_factor(50) + f;
    g_collide.contact = 0;
    OpponentsRun &R = g_opp;
    for (int i = 0; i < R.count; i++) {
        Opponent &o = R.opp[i];
        if (!o.drawable) continue;
        Circles oc = circles_of(o.drawable, o.x, o.y, o.heading);
        if (std::fabs(o.x - car.x) < 1500.0f && std::fabs(o.y - car.y) < 1500.0f &&
            std::fabs(o.height - car.height) < 600.0f)
            player_contact(car, pc, o);
        give_way(car, pc, o, oc.r);
        for (int j = i + 1; j < R.count; j++)
            if (R.opp[j].drawable) between_opponents(o, oc, R.opp[j]);
    }
}
