// The all-cars step and the car-to-car contacts; see race_step.h.
//
// Everything computes in double from the guest's floats; what is stored is
// rounded to f32 (or truncated to i32) by the accessors.  The rounding order
// below is fixed: replays re-run the race from recorded controls and must
// meet the same contacts.
#include "sequel/race/race_step.h"

#include <cmath>
#include <initializer_list>

#include "sequel/race/attitude.h"
#include "sequel/race/car_kinematics.h"
#include "sequel/race/edges.h"
#include "sequel/race/effects.h"
#include "sequel/race/engine.h"
#include "sequel/race/geometry.h"
#include "sequel/race/motion.h"
#include "sequel/race/places.h"
#include "sequel/race/pose.h"
#include "sequel/race/race_words.h"
#include "sequel/race/records.h"
#include "sequel/race/wheels_ground.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/sound.h"

namespace {

struct Vec {
    double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vec a) { return std::sqrt(dot(a, a)); }

Vec rd_vec(GuestAddr a) { return {t2_rd_f32(a), t2_rd_f32(a + 4), t2_rd_f32(a + 8)}; }
void wr_vec(GuestAddr a, Vec v) {
    t2_wr_f32(a, v.x);
    t2_wr_f32(a + 4, v.y);
    t2_wr_f32(a + 8, v.z);
}
Vec from_floats(const float c[3]) { return {c[0], c[1], c[2]}; }

bool collided(GuestAddr car) { return (t2_get(car, T2CAR_FLAGS) & T2CAR_FLAG_COLLIDED) != 0; }

// Edge e of the outline: its corner pair from the edge table (kept within
// the four corners).
void edge_corners(int e, int *a, int *b) {
    const GuestAddr pair = t2_at(T2_CORNER_EDGES_ADDR, 8, e);
    *a = t2_rd_i32(pair) & 3;
    *b = t2_rd_i32(pair + 4) & 3;
}

// The centre of a state's four corners (float, as the mean routine gives it).
Vec centre(GuestAddr state, float out[3]) {
    t2g_avg4_points(t2_addr(state, T2STATE_CORNERS), out);
    return from_floats(out);
}

// The four corners of `state` pushed out from their centre by 1.4, into the
// four guest points from `out`.
void inflate(GuestAddr state, GuestAddr out) {
    float c[3];
    centre(state, c);
    for (int k = 0; k < 4; k++) t2g_vec3_overshoot(t2_at(out, T2_POINT_SIZE, k), t2_state_corner(state, k), c);
}

// The swept frame: every car's inflated previous and current corners, then
// the contact point and the contact's mean velocity.
constexpr uint32_t kSweepPrev = 0;                          // car c corner k at 48 c + 12 k
constexpr uint32_t kSweepCur = kSweepPrev + 48 * T2_CARS;
constexpr uint32_t kSweepPoint = kSweepCur + 48 * T2_CARS;  // K
constexpr uint32_t kSweepVelocity = kSweepPoint + 12;       // W
static_assert(kSweepVelocity + 12 <= T2_SWEEP_FRAME_SIZE);

GuestAddr sweep_point(GuestAddr frame, uint32_t set, int car, int k) { return frame + set + 48 * car + 12 * k; }

// Corner m of car i against edge (a, b) of car j: the time of the crossing,
// or false.
bool candidate(GuestAddr frame, int i, int m, int j, int a, int b, double *t_out) {
    const Vec m0 = rd_vec(sweep_point(frame, kSweepPrev, i, m)), m1 = rd_vec(sweep_point(frame, kSweepCur, i, m));
    const Vec a0 = rd_vec(sweep_point(frame, kSweepPrev, j, a)), b0 = rd_vec(sweep_point(frame, kSweepPrev, j, b));
    const Vec a1 = rd_vec(sweep_point(frame, kSweepCur, j, a)), b1 = rd_vec(sweep_point(frame, kSweepCur, j, b));
    const double dx = m1.x - m0.x, dz = m1.z - m0.z;
    const double ex = ((b0.x - a0.x) + (b1.x - a1.x)) / 2, ez = ((b0.z - a0.z) + (b1.z - a1.z)) / 2;
    const Vec ma = a1 - a0, mb = b1 - b0;
    const double la = length(ma), lb = length(mb);
    const double l = la > lb ? la : lb;
    const Vec u = ma + mb;
    const double lu = length(u);
    double nx = 0.0, nz = 0.0;
    if (lu != 0.0) {
        nx = u.x / lu * l;
        nz = u.z / lu * l;
    }
    const double hx = (ex + nx) / 2, hz = (ez + nz) / 2;
    const double px = (a0.x + b0.x + a1.x + b1.x) / 4 - hx, pz = (a0.z + b0.z + a1.z + b1.z) / 4 - hz;
    const double den = ez * (nx - dx) + ex * (dz - nz);
    if (den == 0.0) return false;
    const double t = (ex * (pz - m0.z) + ez * (m0.x - px)) / den;
    if (!(t >= 0.0 && t <= 1.0)) return false;
    // Along the edge by its x extent; an edge that lies along z is measured
    // by z instead.  A tiny x extent is used as it stands.
    double s;
    if (ex != 0.0)
        s = (m0.x + t * (dx - nx) - px) / ex;
    else if (ez != 0.0)
        s = (m0.z + t * (dz - nz) - pz) / ez;
    else
        return false;
    if (!(s >= 0.0 && s <= 1.0)) return false;
    *t_out = t;
    return true;
}

T2Contact sweep(GuestAddr frame, int cars) {
    T2Contact best{0, 2.0, 0, 0, 0, 0};
    // The cars' centres: the sweep reads the states and writes only its frame.
    Vec centres[T2_CARS];
    for (int c = 0; c < cars; c++) {
        const GuestAddr car = t2_car_addr(c);
        inflate(t2_car_prev_state(car), sweep_point(frame, kSweepPrev, c, 0));
        inflate(t2_car_state(car), sweep_point(frame, kSweepCur, c, 0));
        float cf[3];
        centres[c] = centre(t2_car_state(car), cf);
    }
    for (int i = 0; i < cars; i++) {
        const GuestAddr ci_car = t2_car_addr(i);
        const Vec c_i = centres[i];
        for (int j = 0; j < cars; j++) {
            if (j == i) continue;
            const GuestAddr cj_car = t2_car_addr(j);
            const Vec c_j = centres[j];
            const float reach = (float)t2_add32(t2_get(ci_car, T2CAR_WHEELBASE), t2_get(cj_car, T2CAR_WHEELBASE));
            if (!(length(c_j - c_i) < 2.0 * reach)) continue;
            for (int m = 0; m < 4; m++) {
                for (int e = 0; e < T2_CORNER_EDGES; e++) {
                    int a, b;
                    edge_corners(e, &a, &b);
                    double t;
                    if (candidate(frame, i, m, j, a, b, &t) && t < best.t) best = {1, t, i, j, m, e};
                }
            }
        }
    }
    return best;
}

// Puts every car that met back to the time t of the contact.
void rewind(int cars, double t) {
    const double w = 1.0 - t;
    const double w32 = (double)t2_round_f32(w);
    for (int c = 0; c < cars; c++) {
        const GuestAddr car = t2_car_addr(c);
        if (!collided(car)) continue;
        const GuestAddr cur = t2_car_state(car), prev = t2_car_prev_state(car);
        for (T2Field<int32_t> f : {T2STATE_X, T2STATE_Z, T2STATE_HEIGHT})
            t2_set(cur, f, f2i(t2_get(prev, f) * w + t2_get(cur, f) * t));
        for (T2Field<float> f : {T2STATE_PITCH, T2STATE_ROLL, T2STATE_HEADING})
            t2_set(cur, f, t2_wrap_pi(t2_get(cur, f) * t + t2_get(prev, f) * w));
        for (int k = 0; k < 4; k++) {
            const GuestAddr p = t2_state_corner(cur, k), q = t2_state_corner(prev, k);
            for (uint32_t d = 0; d < 12; d += 4) t2_wr_f32(p + d, t2_rd_f32(q + d) * w32 + t2_rd_f32(p + d) * t);
            const GuestAddr wc = t2_state_wheel(cur, k), wp = t2_state_wheel(prev, k);
            for (T2Field<int32_t> f : {T2WHEEL_CORNER_X, T2WHEEL_CORNER_Z, T2WHEEL_CORNER_HEIGHT})
                t2_set(wc, f, f2i(t2_get(wp, f) * w + t2_get(wc, f) * t));
            t2_set(wc, T2WHEEL_SUSPENSION, t2_get(wp, T2WHEEL_SUSPENSION) * w + t2_get(wc, T2WHEEL_SUSPENSION) * t);
        }
    }
}

// The velocity the contact gives one car (g = -1 for the car whose corner
// hit, +1 for the car whose edge was hit), spread over its corners.
void exchange(GuestAddr car, Vec k_point, Vec v, double g) {
    const GuestAddr state = t2_car_state(car);
    float cf[3];
    const Vec c = centre(state, cf);
    const Vec d = k_point - c;
    const double l = length(d);
    const Vec n = l != 0.0 ? d * (1.0 / l) : Vec{0, 0, 0};
    const double alpha = t2_heading(n.x, n.z);
    const Vec fn = n * (g * dot(v, n));
    const Vec ft = v * g - fn;
    for (int k = 0; k < 4; k++) {
        const Vec corner = rd_vec(t2_state_corner(state, k));
        const double delta = t2_heading(corner.x - c.x, corner.z - c.z) - alpha;
        const double q = 0.3 * (1.0 - std::fabs(t2_wrap_pi(delta)) / T2_PI);
        const double cd = std::cos(delta), sd = std::sin(delta);
        const double jx = fn.x + q * (ft.x * cd - ft.z * sd);
        const double jz = fn.z + q * (ft.x * sd + ft.z * cd);
        const GuestAddr vel = t2_state_corner_velocity(state, k);
        t2_wr_f32(vel, t2_rd_f32(vel) + jx);
        t2_wr_f32(vel + 8, t2_rd_f32(vel + 8) + jz);
    }
}

void respond(GuestAddr frame, const T2Contact &hit, int cars) {
    const GuestAddr ci = t2_car_addr(hit.car), cj = t2_car_addr(hit.other);
    for (GuestAddr car : {ci, cj}) {
        t2_set(car, T2CAR_FLAGS, (uint8_t)(t2_get(car, T2CAR_FLAGS) | T2CAR_FLAG_COLLIDED));
        t2_set(car, T2CAR_IMPACT_TIMER, 1.0);
    }
    rewind(cars, hit.t);

    int a, b;
    edge_corners(hit.edge, &a, &b);
    const GuestAddr si = t2_car_state(ci), sj = t2_car_state(cj);
    const Vec k_point = rd_vec(t2_state_corner(si, hit.corner));
    const double ka = length(rd_vec(t2_state_corner(sj, a)) - k_point);
    const double kb = length(rd_vec(t2_state_corner(sj, b)) - k_point);
    // Both ends on the corner (an edge of no length): the contact is at its
    // first end rather than nowhere.
    const double u = ka + kb != 0.0 ? ka / (ka + kb) : 0.0;
    const Vec vi = rd_vec(t2_state_corner_velocity(si, hit.corner));
    const Vec vj = rd_vec(t2_state_corner_velocity(sj, a)) * (1.0 - u) + rd_vec(t2_state_corner_velocity(sj, b)) * u;
    const Vec v = vi - vj;
    const Vec w = (vi + vj) * 0.5;
    const double sigma = length(v);

    wr_vec(frame + kSweepPoint, k_point);
    wr_vec(frame + kSweepVelocity, w);
    t2r_sparks_spawn(frame + kSweepPoint, frame + kSweepVelocity, t2_round_f32(sigma), 1);

    const int32_t watched = t2_rd_i32(T2_WATCHED_CAR_ADDR);
    const bool attract = (t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE) & T2MODE_ATTRACT) != 0;
    if ((watched == hit.car || watched == hit.other) && !attract) {
        const int sample = t2r_crash_sample(sigma);
        if (t2_snd_sample_ready(sample)) t2_snd_slot_start(sample, 4, 0, 0, 0);
    }

    const int side = hit.corner == 0 || hit.corner == 2 ? 1 : 3;
    t2r_damage_hit(ci, side, hit.corner, 1.0f, t2_round_f32(sigma));
    t2r_damage_hit(cj, hit.edge, u < 0.5 ? a : b, t2_round_f32(2.0 * std::fabs(u - 0.5)), t2_round_f32(sigma));

    exchange(ci, k_point, v, -1.0);
    exchange(cj, k_point, v, +1.0);
}

// The separation frame of one pair: the inflated corners of both cars, the
// line from one centre to the other, an edge, and the crossing's answers.
constexpr uint32_t kSepFirst = 0;     // I[k] at 12 k
constexpr uint32_t kSepSecond = 48;   // J[k]
constexpr uint32_t kSepLine = 96;     // D
constexpr uint32_t kSepEdge = 108;    // E
constexpr uint32_t kSepAlong = 120;   // t: along D
constexpr uint32_t kSepOnEdge = 124;  // s: along E
static_assert(kSepOnEdge + 4 <= T2_SEPARATION_FRAME_SIZE);

constexpr double kQuarterTurnCos = (double)-4.371139e-08f;  // the f32 cosine of pi/2

// The edge (a, b) of an outline turned a quarter turn about the vertical.
Vec edge_normal(Vec e) { return {e.x * kQuarterTurnCos - e.z, e.y, e.x + e.z * kQuarterTurnCos}; }

bool inside(Vec p, GuestAddr outline) {
    double s0 = 0.0;
    for (int e = 0; e < T2_CORNER_EDGES; e++) {
        int a, b;
        edge_corners(e, &a, &b);
        const Vec qa = rd_vec(outline + 12 * a), qb = rd_vec(outline + 12 * b);
        const double s = dot(p - qa, edge_normal(qb - qa));
        if (e == 0)
            s0 = s;
        else if (!(s * s0 >= 0.0))
            return false;
    }
    return true;
}

// The deepest crossing of the points of one outline inside the other.
double pass_depth(GuestAddr frame, uint32_t points, uint32_t outline, bool negate, double depth) {
    for (int k = 0; k < 4; k++) {
        const GuestAddr p = frame + points + 12 * k;
        if (!inside(rd_vec(p), frame + outline)) continue;
        for (int e = 0; e < T2_CORNER_EDGES; e++) {
            int a, b;
            edge_corners(e, &a, &b);
            const GuestAddr qa = frame + outline + 12 * a;
            wr_vec(frame + kSepEdge, rd_vec(frame + outline + 12 * b) - rd_vec(qa));
            if (!t2g_line_intersect(p, frame + kSepLine, qa, frame + kSepEdge, frame + kSepAlong, frame + kSepOnEdge))
                continue;
            double t = t2_rd_f32(frame + kSepAlong);
            const double s = t2_rd_f32(frame + kSepOnEdge);
            if (negate) t = -t;
            if (s >= 0.0 && s <= 1.0 && t > depth) depth = t;
        }
    }
    return depth;
}

void shift_corners(GuestAddr car, double dx, double dz) {
    for (GuestAddr state : {t2_car_state(car), t2_car_prev_state(car)}) {
        for (int k = 0; k < 4; k++) {
            const GuestAddr p = t2_state_corner(state, k);
            t2_wr_f32(p, t2_rd_f32(p) + dx);
            t2_wr_f32(p + 8, t2_rd_f32(p + 8) + dz);
        }
    }
}

double ground_distance(Vec a, Vec b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z)); }

void separate(int i, int j) {
    const GuestAddr ci = t2_car_addr(i), cj = t2_car_addr(j);
    const GuestAddr si = t2_car_state(ci), sj = t2_car_state(cj);
    T2ScratchFrame frame(T2_SEPARATION_FRAME_SIZE);
    if (!frame.ok()) return;
    const GuestAddr f = frame.addr;
    float fi[3], fj[3];
    const Vec c_i = centre(si, fi), c_j = centre(sj, fj);
    // The gate measures over x and height: cars level in both pass it
    // however far apart along z, and the inside test then finds nothing.
    const double gap = std::sqrt((c_i.x - c_j.x) * (c_i.x - c_j.x) + (c_i.y - c_j.y) * (c_i.y - c_j.y));
    const float reach = (float)t2_add32(t2_get(ci, T2CAR_WHEELBASE), t2_get(cj, T2CAR_WHEELBASE));
    if (!(gap < reach)) return;
    const Vec d = c_j - c_i;
    wr_vec(f + kSepLine, d);
    for (int k = 0; k < 4; k++) {
        t2g_vec3_overshoot(f + kSepFirst + 12 * k, t2_state_corner(si, k), fi);
        t2g_vec3_overshoot(f + kSepSecond + 12 * k, t2_state_corner(sj, k), fj);
    }
    double depth = pass_depth(f, kSepFirst, kSepSecond, true, 0.0);
    depth = pass_depth(f, kSepSecond, kSepFirst, false, depth);
    if (!(depth > 0.0)) return;
    const Vec line = rd_vec(f + kSepLine);
    const double dx = depth * line.x, dz = depth * line.z;
    shift_corners(ci, -dx, -dz);
    shift_corners(cj, dx, dz);

    // Two slow cars stuck nose to nose both turn away by a fifth of pi.
    if (!(t2_get(si, T2STATE_SPEED) < 5.0 && t2_get(sj, T2STATE_SPEED) < 5.0)) return;
    if (t2_get(ci, T2CAR_TURN_DIRECTION) != 0 || t2_get(cj, T2CAR_TURN_DIRECTION) != 0) return;
    const double noses = ground_distance(rd_vec(t2_state_corner(si, 2)), rd_vec(t2_state_corner(sj, 0))) +
                         ground_distance(rd_vec(t2_state_corner(si, 0)), rd_vec(t2_state_corner(sj, 2)));
    if (!(noses < 3.0 * (double)(float)t2_get(ci, T2CAR_TRACK_WIDTH))) return;
    constexpr double kTurnAway = (double)0.62831855f;
    for (GuestAddr car : {ci, cj}) {
        t2_set(car, T2CAR_TURN_TARGET, t2_wrap_pi(t2_get(t2_car_state(car), T2STATE_HEADING) - kTurnAway));
        t2_set(car, T2CAR_TURN_DIRECTION, -1);
    }
}

void pipeline(GuestAddr car) {
    t2r_car_motion(car);
    t2r_car_track_edges(car);
    t2r_wheels_ground(car);
    t2r_car_attitude(car);
}

}  // namespace

int t2r_crash_sample(double impact_speed) {
    const int32_t s = f2i(impact_speed);
    return s <= 5000 ? 15 : s <= 10000 ? 16 : 17;
}

void t2r_separate_pair(int i, int j) { separate(i, j); }

void t2r_contact_respond(const T2Contact &hit, int cars) {
    T2ScratchFrame frame(T2_SWEEP_FRAME_SIZE);
    if (frame.ok()) respond(frame.addr, hit, cars < 0 ? 0 : cars > T2_CARS ? T2_CARS : cars);
}

T2Contact t2r_sweep_contacts(int cars) {
    T2ScratchFrame frame(T2_SWEEP_FRAME_SIZE);
    if (!frame.ok()) return T2Contact{0, 2.0, 0, 0, 0, 0};
    return sweep(frame.addr, cars < 0 ? 0 : cars > T2_CARS ? T2_CARS : cars);
}

void t2r_race_step() {
    const uint32_t state = t2_rd_u32(T2_RACE_STATE_ADDR);
    if (state & T2_RACE_STATE_REPLAY) {
        if (t2_rd_i32(T2_PLAYING_ADDR) != 0)
            t2r_replay_play_frame();
        else if (t2_rd_i32(T2_RECORDING_ADDR) != 0)
            t2r_replay_record_frame();
    }
    t2_frame_timing();
    t2r_update_places();

    const uint32_t step_bits = t2_rd_f32_bits(T2_STEP_SMOOTH_ADDR);  // S0, put back at the end
    const double s0 = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    if (!(t2_rd_u32(T2_RACE_STATE_ADDR) & T2_RACE_STATE_STARTED) && t2_rd_f32(T2_RACE_CLOCK_ADDR) > 3.0)
        t2_wr_u32(T2_RACE_STATE_ADDR, t2_rd_u32(T2_RACE_STATE_ADDR) | T2_RACE_STATE_STARTED);

    const int cars = t2r_car_count();
    t2_wr_i32(T2_TOUCH_COUNT_ADDR, 0);
    for (int c = 0; c < cars; c++) {
        const GuestAddr car = t2_car_addr(c);
        t2_set(car, T2CAR_FLAGS, (uint8_t)(t2_get(car, T2CAR_FLAGS) & ~T2CAR_FLAG_COLLIDED));
    }

    for (int c = 0; c < cars; c++) t2r_car_motion(t2_car_addr(c));
    for (int c = 0; c < cars; c++) {
        t2r_car_track_edges(t2_car_addr(c));
        t2r_wheels_ground(t2_car_addr(c));
    }
    for (int c = 0; c < cars; c++) t2r_car_attitude(t2_car_addr(c));

    bool touched = false;
    {
        T2ScratchFrame frame(T2_SWEEP_FRAME_SIZE);
        const T2Contact hit = frame.ok() ? sweep(frame.addr, cars) : T2Contact{0, 2.0, 0, 0, 0, 0};
        if (hit.found) {
            respond(frame.addr, hit, cars);
            t2_wr_i32(T2_TOUCH_COUNT_ADDR, t2_add32(t2_rd_i32(T2_TOUCH_COUNT_ADDR), 1));
            touched = true;
            t2_wr_f32(T2_STEP_SMOOTH_ADDR, (1.0 - hit.t) * s0);
        }
    }
    if (touched) {
        const double s = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
        if (s > 0.005) {
            t2_wr_u32(T2_RATE_ROW_WORD, t2_rate_row_for(s));
            for (int c = 0; c < cars; c++) {
                t2r_car_track_edges(t2_car_addr(c));
                t2r_wheels_ground(t2_car_addr(c));
            }
            for (int c = 0; c < cars; c++)
                if (collided(t2_car_addr(c))) pipeline(t2_car_addr(c));
        }
        for (int i = 0; i < cars; i++)
            for (int j = i + 1; j < cars; j++) separate(i, j);
    }

    t2_wr_f32_bits(T2_STEP_SMOOTH_ADDR, step_bits);
    if (t2_rd_i32(T2_TOUCH_COUNT_ADDR) != 0) t2_wr_u32(T2_RATE_ROW_WORD, t2_rate_row_for(s0));
    for (int c = 0; c < cars; c++) {
        t2r_car_look_flags(t2_car_addr(c));
        t2r_car_puffs_update(t2_car_addr(c));
    }
    for (int c = 0; c < cars; c++) t2r_car_draw_pose(t2_car_addr(c), 1.0f);
    for (int c = 0; c < cars; c++) t2r_car_engine(t2_car_addr(c));
}
