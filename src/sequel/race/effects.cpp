// Look flags, animation paths and sparks.
#include "sequel/race/effects.h"

#include <cmath>

#include "sequel/runtime/menu_services.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"

namespace {

// Sets a car's look from the surface under it, evaluates the run's animation paths as cubic curves
// and launches bursts of sparks. The paths sit in one static table, filled through t2_anim_paths
// and read by t2_anim_path_eval; t2r_effects_reset_run zeroes it, so a reset has to come before
// the filling. Look flags and sparks keep nothing here: they read and write guest memory directly.
struct EffectsRun {
    T2AnimPath paths[T2_ANIM_PATHS] = {};
};
EffectsRun g_t2_effects;

// Surface kinds that change the car's look, searched in order.
struct LookRow {
    int32_t kind;
    uint8_t bits;  // OR-ed into the look byte
    int32_t value;
    bool fast_scroll;
};
constexpr LookRow kLookRows[] = {
    {7, 0x10, 32768, true},  {13, 0x08, 21846, true}, {34, 0x18, 32768, true},
    {42, 0x08, 0, false},    {43, 0x08, 43690, true}, {44, 0x18, 0, true},
};
// Must cover the bits of every row above: t2r_look_flags clears just these, so a row's bit outside
// the mask would stay set after the car left the surface.
constexpr uint8_t kLookBits = 0x18;

// One cubic Bezier channel at u: its value and its derivative by u.
void eval_channel(const T2AnimChannel &ch, double t, double *pos, double *dir) {
    *pos = 0.0;
    *dir = 0.0;
    int n = ch.count < T2_ANIM_KEYS ? ch.count : T2_ANIM_KEYS;
    if (n <= 0) return;
    if (n == 1) {
        *pos = ch.value[0];
        return;
    }
    double u = t;
    if (t < ch.time[0]) u = ch.time[0];
    // The segment search below is half-open, so t at or past the last key is pulled just inside
    // it. With keys at 0, 0.5 and 1, t = 1 becomes 0.999 and finds the second segment.
    if (t >= ch.time[n - 1]) u = (double)ch.time[n - 1] - 0.001;
    int i = n - 2;  // the last segment for any later u
    for (int k = 0; k < n - 1; k++) {
        if (ch.time[k] <= u && u < ch.time[k + 1]) {
            i = k;
            break;
        }
    }
    double h = (double)ch.time[i + 1] - ch.time[i];
    double p0 = ch.value[i], p3 = ch.value[i + 1];
    // Two keys at one time: the segment has no length; its start holds
    // and nothing moves (a division by h would give NaN).
    if (h == 0.0) {
        *pos = p0;
        return;
    }
    // The slopes become the inner Bezier points, a third of the segment in from each end. Values 0
    // and 3 with both slopes 3 over h = 1 give p1 = 1 and p2 = 2, a straight line.
    double p1 = p0 + h / 3 * ch.start_slope[i], p2 = p3 - h / 3 * ch.end_slope[i + 1];
    // s runs 0 to 1 whatever the segment's length, which is why the derivative below is divided by
    // h to be by time.
    double s = (u - ch.time[i]) / h, r = 1.0 - s;
    *pos = r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
    *dir = (3 * r * r * (p1 - p0) + 6 * r * s * (p2 - p1) + 3 * s * s * (p3 - p2)) / h;
}

}  // namespace

T2AnimPath *t2_anim_paths() { return g_t2_effects.paths; }

void t2r_effects_reset_run() { g_t2_effects = EffectsRun{}; }

void t2r_look_flags(GuestAddr car) {
    uint8_t look = (uint8_t)(t2_get(car, T2CAR_LOOK_BITS) & ~kLookBits);
    int32_t value = 0;
    const int32_t kind = t2_get(t2_car_wheel(car, 2), T2WHEEL_SURFACE);
    const LookRow *row = nullptr;
    for (const LookRow &r : kLookRows) {
        if (r.kind == kind) {
            row = &r;
            break;
        }
    }
    if (row) {
        look |= row->bits;
        value = row->value;
    }
    t2_set(car, T2CAR_LOOK_BITS, look);
    t2_set(car, T2CAR_LOOK_VALUE, value);
    // The scroll factor is one global word, so only the watched car may write it; otherwise the
    // last car handled would decide it.
    if (t2_get(car, T2CAR_INDEX) == t2_rd_i32(T2_WATCHED_CAR_ADDR))
        t2_wr_f32(T2_SCROLL_FACTOR_ADDR, row && row->fast_scroll ? 0.03f : 0.002f);
}

float t2_anim_path_eval(int path, float t, float pos[3], float dir[3]) {
    for (int c = 0; c < 3; c++) pos[c] = dir[c] = 0.0f;
    if (path < 0 || path >= T2_ANIM_PATHS) return 0.0f;
    // The loaded word is not consulted: a path never filled has key counts of 0 and evaluates to
    // zeros.
    const T2AnimPath &p = g_t2_effects.paths[path];
    double u = t < 0.0f ? 0.0 : t > 1.0f ? 1.0 : (double)t;
    for (int c = 0; c < 3; c++) {
        double v, d;
        eval_channel(p.channel[c], u, &v, &d);
        pos[c] = t2_round_f32(v);
        dir[c] = t2_round_f32(d);
    }
    double len = std::sqrt((double)dir[0] * dir[0] + (double)dir[1] * dir[1] + (double)dir[2] * dir[2]);
    if (len != 0.0)
        for (int c = 0; c < 3; c++) dir[c] = t2_round_f32(dir[c] / len);
    return t2_round_f32(len);
}

void t2r_sparks_spawn(GuestAddr position, GuestAddr velocity, float speed, int kind) {
    t2_random_seed_from_clock();
    // Speed 4000 gives 18 sparks; speed 10000 gives 45, cut to the table's limit below.
    int n = f2i((double)speed * 3600 / 400000 * 30 / 60);
    if (n <= 0) return;
    if (n > T2_SPARKS_PER_SET) n = T2_SPARKS_PER_SET;
    const GuestAddr table = kind == 1 ? T2_SPARKS_ADDR : T2_SPARKS2_ADDR;
    const double px = t2_rd_f32(position), py = t2_rd_f32(position + 4), pz = t2_rd_f32(position + 8);
    const double vx = t2_rd_f32(velocity), vz = t2_rd_f32(velocity + 8);
    constexpr double kSpinStep = 0.012566371;  // 2 pi / 500
    // Each burst fills the table from slot 0, so it replaces sparks of an earlier burst that are
    // still flying.
    for (int i = 0; i < n; i++) {
        GuestAddr s = t2_at(table, T2_SPARK_SIZE, i);
        int32_t r[6];
        for (int32_t &v : r) v = t2_random_next();
        t2_set(s, T2SPARK_LIFE, 2.0);
        t2_set(s, T2OBST_X, px);
        t2_set(s, T2OBST_HEIGHT, py + 100.0);
        t2_set(s, T2OBST_Z, pz);
        t2_set(s, T2OBST_VELOCITY, 0, 0.9 * vx + r[0] % 3000 - 1500);
        t2_set(s, T2OBST_VELOCITY, 2, 0.9 * vz + r[1] % 3000 - 1500);
        // The upward speed is random alone; the vertical part of the given velocity is not used.
        t2_set(s, T2OBST_VELOCITY, 1, r[2] % 2000 + 1000);
        t2_set(s, T2OBST_PITCH, r[3] % 500 * kSpinStep);
        t2_set(s, T2OBST_ROLL, r[4] % 500 * kSpinStep);
        t2_set(s, T2OBST_HEADING, r[5] % 500 * kSpinStep);
        t2_set(s, T2SPARK_SHOWN, 1);
        t2_set(s, T2SPARK_ACTIVE, 1);
        t2m_obj_show(t2_addr(s, T2OBST_OBJECT));
    }
}
