// The sequel race's ticks and the frames drawn between them.
#include "sequel/race/ticks.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/device.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/settings.h"
#include "race/run_state.h"
#include "render/filler.h"
#include "render/render.h"
#include "render/scene_render.h"
#include "render/tables.h"
#include "sequel/runtime/guest_math.h"
#include "world/scene.h"

// Runs the race in fixed ticks and draws smooth frames between them. A tick steps the race, moves
// the current snapshots to the previous ones, copies the race afresh, and then works out the
// rumble and the log from the new state. A frame blends the two snapshots at a fraction t into the
// drawables and the camera pose, without stepping the race. Both globals live for one run and
// start over in t2r_ticks_reset_run.
T2TickRun g_t2_ticks;
T2Snapshots g_t2_snap;

namespace {

// Bounds the count to the host's arrays, since the loops below index them with it.
int race_cars() {
    const int n = g_t2_host.car_count;
    return n < 0 ? 0 : n > T2_HOST_CARS ? T2_HOST_CARS : n;
}

// Doubles hold every 32-bit position exactly, and the difference of two cannot overflow as it
// could in int32_t.
double lerp(double a, double b, double t) { return a + (b - a) * t; }
// Angles go the shorter way round.
double lerp_angle(double a, double b, double t) { return a + t2_wrap_pi(b - a) * t; }

// One set of effect records into its slots: a row whose index lies outside
// the set is left out.
template <typename Slot, typename Row, typename Index, int N>
void fill_slots(Slot (&slots)[N], const Row *rows, int n, Index Row::*index) {
    // Slots are cleared first, so an effect missing from this tick's list goes inactive.
    std::memset(slots, 0, sizeof slots);
    for (int i = 0; i < n && i < N; i++) {
        // The wide type serves signed and unsigned indexes alike: -1 stays negative and 0xFFFFFFFF
        // stays large, and both are refused. When two rows share an index, the later one stays.
        const int64_t at = (int64_t)(rows[i].*index);
        if (at < 0 || at >= N) continue;
        slots[at].active = 1;
        slots[at].row = rows[i];
    }
}

// What the renderer needs of this frame for the rear mirror and the scroll.
void fill_rear_link(float t) {
    RearViewLink link = {};
    const T2HostRun &h = g_t2_host;
    link.mirror_on = h.mirror;
    link.previous_captured = g_t2_snap.rear_previous_captured;
    link.current_captured = g_t2_snap.rear_current_captured;
    link.previous = g_t2_snap.rear_previous;
    link.current = g_t2_snap.rear_current;
    link.interpolation = t;
    for (int c = 0; c < T2_HOST_CARS; c++) link.cars[c] = h.car[c];
    link.player_car = t2r_player_car();
    link.first_shadow = h.shadow[0];
    link.scroll_offsets = t2r_car_scroll_offsets;
    r_set_rear_view(&link);
}

// The part flags of a car's body and wheel parts; parts above 15 are not the car's.
void set_part_flags(T2CarDraw &d, const T2CarSnapshot &n) {
    std::memset(d.part_flags, 0, sizeof d.part_flags);
    const int32_t body[4] = {n.part_front, n.part_rear, n.part_top, n.part_body};
    for (int32_t p : body)
        if (p >= 0 && p < 16) d.part_flags[p] = 1;
    // Wheel parts are written after the body's and replace a 1 set there. The high digit tells
    // first part from second and the low digit is the wheel: wheel 2 with first part 7 sets
    // part_flags[7] to 0x12.
    for (int k = 0; k < 4; k++) {
        const int32_t first = n.wheel_parts[k][0], second = n.wheel_parts[k][1];
        if (first >= 0 && first < 16) d.part_flags[first] = (uint8_t)(0x10 + k);
        if (second >= 0 && second < 16) d.part_flags[second] = (uint8_t)(0x20 + k);
    }
}

// A scroll sum kept within one turn of its 256 steps: only round(sum) & 255
// is used, and a sum that grew without bound would lose its fraction first.
float bounded(float sum) {
    // A NaN or infinity would otherwise stay in the running sum for good.
    if (!std::isfinite(sum)) return 0.0f;
    // The remainder keeps its sign, which does no harm to the masked value: -300 becomes -44, and
    // both give 212 under & 255.
    return std::fmod(sum, 256.0f);
}

}  // namespace

// Null text gives the default rate, but text that is no number counts as 0 and so gives the lowest
// rate. The negated comparison also catches a NaN.
float t2r_rate_from_text(const char *text) {
    if (!text) return T2_TICK_RATE;
    double number = 0;
    float v = env_parse_real(text, &number) ? (float)number : 0.0f;
    if (!(v >= T2_TICK_RATE_MIN)) v = T2_TICK_RATE_MIN;  // no number too
    if (v > T2_TICK_RATE_MAX) v = T2_TICK_RATE_MAX;
    return v;
}

float t2r_tick_rate() {
    // Zero means not read yet; a limited rate is never 0, so the switch is read once until the
    // reset.
    if (g_t2_ticks.rate != 0.0f) return g_t2_ticks.rate;
    g_t2_ticks.rate = t2r_rate_from_text(env_get("GV_T2HZ"));
    return g_t2_ticks.rate;
}

void t2r_rumble_step(T2Rumble *r, const T2Feedback &fb, float s) {
    // The levels stand still while hold runs down, then fall by 5 a second, so a full level fades
    // in 0.2 seconds.
    if (r->hold > 0.0f) {
        r->hold -= s;
    } else {
        r->heavy_level = std::fmax(0.0f, r->heavy_level - 5.0f * s);
        r->light_level = std::fmax(0.0f, r->light_level - 5.0f * s);
    }
    if (fb.knock > 50.0f) {
        // A knock of 1500 gives f 0.5: heavy 0.6, light 0.45 and hold 0.125 seconds. The maximums
        // keep a weak knock from cutting a stronger one short.
        const float f = std::fmin(1.0f, fb.knock / 3000.0f);
        r->heavy_level = std::fmax(r->heavy_level, 0.8f * f + 0.2f);
        r->light_level = std::fmax(r->light_level, 0.5f * f + 0.2f);
        r->hold = std::fmax(r->hold, 0.15f * f + 0.05f);
    }
    float heavy = 0.0f, light = 0.0f;
    const float v = std::fmin(1.0f, fb.speed / 120.0f);
    if (v > 0.02f && fb.wheels_on_grass != 0) {
        const float g = (float)fb.wheels_on_grass * 0.25f * v;
        // The strength varies with the place in steps of 64 units, repeating every 1024: x 1000
        // and z 600 give 1600 >> 6 = 25, and & 15 leaves 9. The sum is unsigned so that it may
        // wrap.
        const int32_t bumps = (int32_t)(((uint32_t)fb.x + (uint32_t)fb.z)) >> 6 & 15;
        heavy = g * ((float)bumps / 15.0f * 0.5f + 0.3f);
        light = g * 0.15f;
    }
    // Sliding starts at 0.25 as soon as grip drops under 0.93 and reaches 0.55 at grip 0.68. A car
    // with no wheel down adds nothing.
    if (fb.wheels_down > 0 && fb.grip < 0.93f) light += std::fmin(1.0f, 4.0f * (0.93f - fb.grip)) * 0.3f + 0.25f;
    // Grass and sliding go into the outputs alone, not into the levels, so they stop with their
    // cause while knocks fade.
    r->heavy = std::fmin(1.0f, heavy + r->heavy_level);
    r->light = std::fmin(1.0f, light + r->light_level);
    r->finished = fb.finished_or_out;
}

void t2r_tick() {
    T2TickRun &k = g_t2_ticks;
    if (g_t2_host.game_kind & T2_GAME_ATTRACT) t2r_attract_tick();
    if (env_get("GV_T2ROBOT")) {
        const int n = k.robot_ticks++;
        // With GV_T2ROBOT at 100 the autopilot is on for ticks 0 to 99 and off from then on.
        t2r_set_autopilot(n < env_int("GV_T2ROBOT", 0));
        if (!k.lap_said && t2r_laps_done(0) > 0) {
            std::printf("t2: the player's car has done a lap at frame %d\n", k.robot_ticks);
            k.lap_said = 1;
        }
    }
    const float rate = t2r_tick_rate();
    // The step length must be set before the race frame that uses it. The frame is given a tenth
    // more time than one step: at 20 ticks a second, 0.055 against 0.05.
    t2r_set_fixed_step(1.0f / rate);
    t2r_race_frame(1.1f / rate);
    t2r_snapshot_tick();

    // Read once a tick, because the knock is what gathered since the last read; another reader
    // would take impacts away from the rumble.
    T2Feedback fb{};
    t2r_read_feedback(&fb);
    t2r_rumble_step(&k.rumble, fb, 1.0f / rate);
    if (env_get("GV_T2FEELLOG"))
        std::printf("feel knock %.0f slip %.3f speed %.1f down %d grass %d\n", (double)fb.knock, (double)fb.grip,
                    (double)fb.speed, (int)fb.wheels_down, (int)fb.wheels_on_grass);
    snd_capture_advance(1.0 / (double)rate);

    if (env_get("GV_T2LOG")) {
        const T2CameraView &v = g_t2_snap.view_current;
        std::printf("f %d touch %d view %d shot %d cam %d %d %d", k.log_ticks++, t2r_touch_count(), (int)v.mode,
                    (int)v.trackside_point, (int)v.x, (int)v.height, (int)v.z);
        for (int c = 0; c < race_cars(); c++) {
            const T2CarSnapshot &s = g_t2_snap.current[c];
            std::printf(" | %d %d %.1f", (int)s.x, (int)s.z, (double)s.speed);
        }
        std::printf("\n");
    }
}

void t2r_read_rumble(T2Rumble *out) { *out = g_t2_ticks.rumble; }

int t2r_animation_now(int slot, T2AnimationRow *out) {
    if (slot < 0 || slot >= T2_HOST_ANIMATION_SLOTS) return 0;
    const T2AnimationSlot &s = g_t2_snap.effects_current.animation[slot];
    // On a 0 answer the caller's row is left as it was.
    if (!s.active) return 0;
    *out = s.row;
    return 1;
}

void t2r_snapshot_tick() {
    T2Snapshots &s = g_t2_snap;
    for (int c = 0; c < race_cars(); c++) {
        // The old state must move before the new copy overwrites it. After a reset it takes two
        // calls until both snapshots hold race data.
        s.previous[c] = s.current[c];
        t2r_car_snapshot(c, &s.current[c]);
    }

    T2SparkRow sparks[T2_HOST_SPARKS];
    T2ObstacleRow obstacles[T2_HOST_OBSTACLES];
    T2AnimationRow animations[T2_HOST_ANIMATION_SLOTS];
    s.effects_previous = s.effects_current;
    // The list call fills the local array before fill_slots reads it, and only the rows it counted
    // are read.
    fill_slots(s.effects_current.spark, sparks, t2r_list_sparks(sparks, T2_HOST_SPARKS), &T2SparkRow::index);
    fill_slots(s.effects_current.obstacle, obstacles, t2r_list_obstacles(obstacles, T2_HOST_OBSTACLES),
               &T2ObstacleRow::index);
    fill_slots(s.effects_current.animation, animations, t2r_list_animations(animations, T2_HOST_ANIMATION_SLOTS),
               &T2AnimationRow::row);

    s.view_previous = s.view_current;
    t2r_read_view(&s.view_current);
    s.rear_previous = s.rear_current;
    s.rear_previous_captured = s.rear_current_captured;
    // The flag is kept beside the view, so the mirror can tell whether each of its two ends was
    // captured.
    s.rear_current_captured = t2r_read_second_view(&s.rear_current) ? 1 : 0;
}

void t2r_lerp_cars(float t) {
    T2HostRun &h = g_t2_host;
    const char *look = env_get("GV_T2LOOKFLAGS");
    for (int c = 0; c < race_cars(); c++) {
        Drawable *d = h.car[c];
        if (!d) continue;  // the pool was full: the car is not drawn
        const T2CarSnapshot &O = g_t2_snap.previous[c], &N = g_t2_snap.current[c];
        d->x = (float)lerp(O.x, N.x, t);
        // The race's z is the drawable's y; height is a field of its own in both.
        d->y = (float)lerp(O.z, N.z, t);
        d->height = (float)lerp(O.height, N.height, t);
        d->heading = (float)lerp_angle(O.heading, N.heading, t);
        d->pitch = (float)-lerp_angle(O.pitch, N.pitch, t);
        d->roll = (float)lerp_angle(O.roll, N.roll, t);
        // Flags cannot be blended, so the newest are taken. GV_T2LOOKFLAGS, read as hexadecimal,
        // replaces them for all cars.
        d->animation = look ? (int32_t)std::strtoul(look, nullptr, 16) : (int32_t)N.look_flags;

        if (Drawable *sh = h.shadow[c]) {
            sh->x = d->x;
            sh->y = d->y;
            sh->height = (float)lerp(O.ground_height, N.ground_height, t) + 4.0f;
            sh->heading = d->heading;
            sh->pitch = (float)-lerp(O.slope_side, N.slope_side, t);
            sh->roll = (float)lerp_angle(O.slope_front, N.slope_front, t);
        }

        T2CarDraw &m = h.car_draw[c];
        m.env_phase = N.look_value;
        m.wheel_mode = 1.0f;
        m.steer = (float)-lerp_angle(O.steer, N.steer, t);
        m.body_a = (float)lerp_angle(O.body_pitch, N.body_pitch, t);
        m.body_b = (float)lerp_angle(O.body_roll, N.body_roll, t);
        m.body_drop = (float)-lerp(O.suspension, N.suspension, t);
        for (int k = 0; k < 4; k++) {
            m.wheel_spin[k] = (float)lerp_angle(O.wheel_spin[k], N.wheel_spin[k], t);
            m.wheel_travel[k] = (float)lerp(O.wheel_drop[k], N.wheel_drop[k], t);
        }
        set_part_flags(m, N);

        // This comes after the blended heights are written, or they would bring the hidden car and
        // its shadow back.
        if (N.visible == 0) {
            d->height = T2_HIDDEN_HEIGHT;
            if (h.shadow[c]) h.shadow[c]->height = T2_HIDDEN_HEIGHT;
        }
    }
    fill_rear_link(t);
}

void t2r_lerp_camera(CameraPose *out, float t) {
    const T2CameraView &O = g_t2_snap.view_previous, &N = g_t2_snap.view_current;
    // A cut shows the new view at once.
    if (N.mode != O.mode || (N.mode == 1 && N.trackside_point != O.trackside_point)) t = 1.0f;
    // The range is set only when the fog starts before the far distance, so it is never empty or
    // reversed.
    if (g_dist_table.loaded && g_race_load.condition != 0 && N.fog_start < N.far_distance) {
        r_set_distance_range((float)N.fog_start, (float)N.far_distance);
    }
    out->x = (float)lerp(O.x, N.x, t);
    out->y = (float)lerp(O.z, N.z, t);
    out->height = (float)lerp(O.height, N.height, t);
    const double h = lerp_angle(O.heading, N.heading, t);
    // This is the heading less a quarter turn, already wrapped: heading 0 gives -pi/2, and heading
    // pi/2 gives 0.
    out->yaw = (float)std::atan2(-std::cos(h), std::sin(h));
    out->pitch = (float)t2_wrap_pi(lerp_angle(O.pitch, N.pitch, t));
    out->roll = (float)-t2_wrap_pi(lerp_angle(O.roll, N.roll, t));

    const int player = t2r_player_car();
    const bool inside = N.mode == 2 || N.mode == 6;
    // Set on every call, with null outside views 2 and 6, so the player's car is drawn again once
    // the view changes.
    r_set_excluded_object(inside && player >= 0 && player < T2_HOST_CARS ? g_t2_host.car[player] : nullptr);

    const ScreenGeometry &g = g_geom;
    const int lens = N.lens;
    // Stays -1 for a lens outside its range, and the view's geometry is then left alone.
    int view_height = -1;
    if (g.scale == 2 && g.vertical_divisor == 1) {
        if (lens >= 1 && lens <= 400) view_height = lens;
    } else if (lens >= 1 && lens <= 200) {
        // The lens counts rows of a 200-row view: 150 at scale 4 and divisor 1 gives 600. Only the
        // full 200 also takes the extra tall rows.
        view_height = lens * g.scale / (g.vertical_divisor > 0 ? g.vertical_divisor : 1);
        if (lens == 200) view_height += g.tall_rows;
    }
    if (view_height >= 0) geom_set_view(view_height, (float)view_height * (float)env_switch_real("GV_EYE", 0.65));
    fill_rear_link(t);
}

void t2r_car_scroll_offsets(const CameraPose *view) {
    if (!view) return;
    const float k = t2r_scroll_factor();
    const float sy = std::sin(view->yaw), cy = std::cos(view->yaw);
    const float sp = std::sin(view->pitch), cp = std::cos(view->pitch);
    for (int c = 0; c < T2_HOST_CARS; c++) {
        const Drawable *d = g_t2_host.car[c];
        if (!d) continue;
        T2CarScroll &s = g_t2_ticks.scroll[c];
        // The first call only notes the position, since a move measured from the reset values
        // would be a false jump. A repeated call with the car unmoved adds nothing.
        if (s.valid) {
            const float dx = d->x - s.last_x, dy = d->y - s.last_y, dh = d->height - s.last_height;
            // The car's move is projected on the view's sideways axis here and on its upward axis
            // below, so motion straight along the view scrolls nothing.
            s.sum_u = bounded(s.sum_u + k * (sy * dx - cy * dy));
            s.sum_v = bounded(s.sum_v + k * (-sp * cy * dx - sy * sp * dy + cp * dh));
        }
        s.last_x = d->x;
        s.last_y = d->y;
        s.last_height = d->height;
        s.valid = 1;
        T2CarDraw &m = g_t2_host.car_draw[c];
        // Masking brings negative sums into 0 to 255 too: -3.4 rounds to -3 and gives 253.
        m.env_v_shift = (float)(f2i(std::round(s.sum_v)) & 255);
        m.env_u_shift = (float)(f2i(std::round(s.sum_u)) & 255);
    }
}

void t2r_ticks_reset_run() {
    // Also clears the stored tick rate and the scroll's valid marks, so both are taken afresh in
    // the next run.
    g_t2_ticks = T2TickRun{};
    g_t2_snap = T2Snapshots{};
}
