// Rotations, smoothing, view angles, crossings and the car's corners.
// Everything computes in double and rounds to float only where it stores.
#include "sequel/race/geometry.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"

namespace {

// Does the vector and angle arithmetic that other race code calls with guest addresses: it reads
// 32-bit values from the memory image, works in double, and writes the results back or into a
// caller's array. The three smoothing routines share one table lookup and leave their value
// untouched when that lookup refuses an entry. The rotations share one pair of helpers, which the
// corner routine uses to turn a car's two axes before placing its corners. The only state kept
// between calls is whether a bad table entry has been reported.
struct GeometryRun {
    int rate_entry_reported = 0;
};
GeometryRun g_geometry;

// The retention factor of entry r of the rate row in use; false (and one
// note per run) for an entry outside the row's 100.
bool rate_factor(int r, double *f) {
    // A refused entry leaves *f unset, so a caller must return before using it. The test also has
    // to come before the cast to unsigned below, which would turn a negative r into a huge offset.
    if (r < 0 || r >= T2_RATE_ENTRIES) {
        if (!g_geometry.rate_entry_reported) {
            g_geometry.rate_entry_reported = 1;
            std::fprintf(stderr, "tarvok 2: rate entry %d lies outside its row; the value stays\n", r);
        }
        return false;
    }
    *f = t2_rd_f32(t2_rd_u32(T2_RATE_ROW_WORD) + 4u * (uint32_t)r);
    return true;
}

// A guest i32 point, widened so that differences and squares cannot wrap.
struct Point64 {
    int64_t x, y, z;
};
Point64 rd_point(GuestAddr p) { return {t2_rd_i32(p), t2_rd_i32(p + 4), t2_rd_i32(p + 8)}; }

}  // namespace

// Also lets the note about a bad rate entry be printed once more.
void t2g_geometry_reset_run() { g_geometry = GeometryRun{}; }

namespace {

// The cosines and sines of t2_rotate3's three angles, worked out once for
// every vector turned by them.
struct Turn {
    double ca, sa, cb, sb, cc, sc;
};

Turn turn_of(float a, float b, float c) {
    Turn t;
    t2_sincos((double)a, &t.sa, &t.ca);
    t2_sincos((double)b, &t.sb, &t.cb);
    t2_sincos((double)c, &t.sc, &t.cc);
    return t;
}

void turn(float v[3], const Turn &t) {
    // The inputs are copied first because v is overwritten at the end. Each plane's turn feeds the
    // next unrounded, so only the stores lose precision. With a = pi/2 and the other angles 0, (1,
    // 0, 0) becomes about (0, 1, 0).
    double x = v[0], y = v[1], z = v[2];
    double x1 = x * t.ca - y * t.sa;
    double y1 = y * t.ca + x * t.sa;
    double y2 = y1 * t.cb + z * t.sb;
    double z1 = z * t.cb - y1 * t.sb;
    double x2 = x1 * t.cc - z1 * t.sc;
    double z2 = z1 * t.cc + x1 * t.sc;
    v[0] = t2_round_f32(x2);
    v[1] = t2_round_f32(y2);
    v[2] = t2_round_f32(z2);
}

}  // namespace

void t2_rotate3(float v[3], float a, float b, float c) { turn(v, turn_of(a, b, c)); }

void t2g_orient_from_record(GuestAddr record, float v[3]) {
    t2_rotate3(v, t2_round_f32(t2_rd_f32(record + 92)), t2_round_f32(-t2_rd_f32(record + 84)),
               t2_round_f32(t2_rd_f32(record + 88)));
}

void t2g_rotate_y(GuestAddr out, GuestAddr in, float angle) {
    // All three reads come before the first write, which is what lets out be the same address as
    // in. A double holds every 32-bit integer exactly, so the height passes through unchanged.
    double x = t2_rd_i32(in), y = t2_rd_i32(in + 4), z = t2_rd_i32(in + 8);
    double c = std::cos((double)angle), s = std::sin((double)angle);
    // A quarter turn takes x 0, z 100 to x 100, z 0. This is the opposite sense to the x-z turn of
    // t2_rotate3, so the two angles cannot be exchanged without a change of sign.
    t2_wr_i32(out, f2i(c * x + s * z));
    t2_wr_i32(out + 4, (int32_t)y);
    t2_wr_i32(out + 8, f2i(c * z - s * x));
}

namespace {

double span_f32(const uint8_t *p, uint32_t at) {
    float f;
    std::memcpy(&f, p + at, 4);
    return f;
}

}  // namespace

void t2g_vec3_overshoot(GuestAddr dst, GuestAddr src, const float v[3]) {
    // One test for several accesses (t2_guest_span); else one at a time.
    const uint8_t *in = t2_guest_span(src, 12);
    uint8_t *out = t2_guest_span(dst, 12);
    if (in && out) {
        // The same reads and writes in the same order (dst may overlap src).
        for (uint32_t i = 0; i < 3; i++) {
            // Each component is read and written before the next one is read, here and in the loop
            // below. With dst at src + 4, the second read therefore sees the first result.
            double c = v[i];
            // With v 10 and src 20 this gives 10 + 10 * 1.4 = 24, which is past src by 0.4 of the
            // distance.
            const float f = t2_round_f32(c + (span_f32(in, 4 * i) - c) * 1.4);
            std::memcpy(out + 4 * i, &f, 4);
        }
        return;
    }
    for (uint32_t i = 0; i < 3; i++) {
        double c = v[i];
        t2_wr_f32(dst + 4 * i, c + (t2_rd_f32(src + 4 * i) - c) * 1.4);
    }
}

void t2g_avg4_points(GuestAddr p, float out[3]) {
    for (uint32_t i = 0; i < 3; i++) {
        // The points are added in the order first, third, second, fourth. Another grouping could
        // round differently in the last bit.
        double sum = (t2_rd_f32(p + 4 * i) + t2_rd_f32(p + 24 + 4 * i)) + t2_rd_f32(p + 12 + 4 * i) +
                     t2_rd_f32(p + 36 + 4 * i);
        out[i] = t2_round_f32(sum * 0.25);
    }
}

void t2g_smooth_float(GuestAddr p, float x, int r) {
    double f;
    if (!rate_factor(r, &f)) return;
    // f is the share of the distance that remains: with f 0.9, a value of 0 moving toward 100
    // becomes 10. An f of 1 would hold the value and 0 would jump to the target.
    t2_wr_f32(p, (double)x + f * (t2_rd_f32(p) - (double)x));
}

void t2g_smooth_int(GuestAddr p, float x, int r) {
    double f;
    if (!rate_factor(r, &f)) return;
    // Only the whole number is stored, so no fraction carries over to the next call. With f 0.5, 0
    // moving toward 5 gives 2, 3, 4 and then stays at 4.
    t2_wr_i32(p, f2i(((double)t2_rd_i32(p) - (double)x) * f + (double)x));
}

void t2g_smooth_angle(GuestAddr p, float target, int r) {
    double f;
    if (!rate_factor(r, &f)) return;
    double a = t2_rd_f32(p), x = target;
    if (a < x) {
        // A gap of pi or more is shorter the other way round, through zero. From 0.1 toward 6.2
        // with f 0.5, the gap 6.1 - 2 pi is about -0.183, so a becomes about 6.292 and the wrap
        // below brings it to about 0.008. Equal angles skip both branches but are still wrapped
        // and stored.
        if (x - a < T2_PI)
            a = (a - x) * f + x;
        else
            a = x - ((x - a) - T2_2PI) * f;
    } else if (a > x) {
        if (a - x < T2_PI)
            a = x + (a - x) * f;
        else
            a = x - ((x - a) + T2_2PI) * f;
    }
    if (a < 0)
        a += T2_2PI;
    else if (a >= T2_2PI)
        a -= T2_2PI;
    t2_wr_f32(p, a);
}

void t2g_angles_between(GuestAddr out, GuestAddr target, GuestAddr eye) {
    Point64 e = rd_point(eye), t = rd_point(target);
    // The differences run from the target to the eye, so dy is positive when the eye is the higher
    // of the two.
    double dx = (double)(e.x - t.x), dy = (double)(e.y - t.y), dz = (double)(e.z - t.z);
    double ground = dx * dx + dz * dz;
    double h = std::sqrt(ground), l = std::sqrt(ground + dy * dy);
    double q = h / l;
    // The test sends a ratio rounded above 1 to 0, and also the NaN of 0/0 when both points
    // coincide, since a comparison with NaN is false. The yaw's test below does the same when one
    // point is straight above the other.
    double pitch = q * q <= 1.0 ? std::acos(q) : 0.0;
    // An eye 100 above and 100 away gives 2 pi - pi/4, about 5.498. A level view is stored as 2
    // pi, not 0.
    if (dy >= 0) pitch = T2_2PI - pitch;
    double c = dx / h;
    double a = c * c <= 1.0 ? std::acos(c) : 0.0;
    // acos covers only half a turn, and the sign of dz picks the other half. The yaw stored below
    // is not wrapped again, so it can run from -pi/2 to 3 pi/2.
    if (dz < 0) a = T2_2PI - a;
    t2_wr_f32(out, pitch);
    t2_wr_f32(out + 4, a - T2_PI_2);
    t2_wr_f32(out + 8, 0.0);
}

int t2g_line_intersect(GuestAddr a, GuestAddr b, GuestAddr c, GuestAddr d, GuestAddr s_out, GuestAddr t_out) {
    double ax = t2_rd_f32(a), az = t2_rd_f32(a + 8);
    double bx = t2_rd_f32(b), bz = t2_rd_f32(b + 8);
    double cx = t2_rd_f32(c), cz = t2_rd_f32(c + 8);
    double dx = t2_rd_f32(d), dz = t2_rd_f32(d + 8);
    // b and d are directions, not end points. With a (0, 0), b (1, 0), c (2, -3) and d (0, 1) in x
    // and z, den is 1, s is 2 and t is 3, meeting at (2, 0). Neither is limited to 0..1, so a
    // caller interested in segments must check the range itself.
    double den = dz * bx - bz * dx;
    if (den == 0.0) return 0;
    t2_wr_f32(s_out, ((az - cz) * dx + (cx - ax) * dz) / den);
    t2_wr_f32(t_out, ((az - cz) * bx + (cx - ax) * bz) / den);
    return 1;
}

double t2g_segment_param(double *out, GuestAddr p, GuestAddr a, GuestAddr b) {
    double ax, az, ux, uz, vx, vz;
    const uint8_t *pa = t2_guest_span(a, 12), *pb = t2_guest_span(b, 12), *pp = t2_guest_span(p, 12);
    // The direct path needs all three spans; if one is missing, every value goes through the
    // checked reads instead.
    if (pa && pb && pp) {
        ax = span_f32(pa, 0), az = span_f32(pa, 8);
        ux = ax - span_f32(pb, 0), uz = az - span_f32(pb, 8);
        vx = ax - span_f32(pp, 0), vz = az - span_f32(pp, 8);
    } else {
        ax = t2_rd_f32(a), az = t2_rd_f32(a + 8);
        ux = ax - t2_rd_f32(b), uz = az - t2_rd_f32(b + 8);
        vx = ax - t2_rd_f32(p), vz = az - t2_rd_f32(p + 8);
    }
    double len2 = ux * ux + uz * uz;
    // u and v both point back toward a, so their signs cancel: a (0, 0), b (10, 0) and p (4, 3)
    // give 40 / 100 = 0.4. The zero test avoids dividing by the length of an empty segment.
    double v = len2 == 0.0 ? 0.0 : (ux * vx + uz * vz) / len2;
    if (out) *out = v;
    return v;
}

void t2g_angle_terms(GuestAddr angles, const double *q, float out[7]) {
    // A null q means no extra turn.
    double turn = q ? *q : 0.0;
    double a = t2_rd_f32(angles) + turn, b = t2_rd_f32(angles + 4) + turn, c = t2_rd_f32(angles + 8) + turn;
    double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c),
           cc = std::cos(c);
    out[0] = t2_round_f32(-ca * sb * sc - sa * cc);
    out[1] = t2_round_f32(ca * cb);
    out[2] = t2_round_f32(sa * sc - ca * sb * cc);
    out[3] = t2_round_f32(ca * cc - sa * sb * sc);
    out[4] = t2_round_f32(sc * cb);
    out[5] = t2_round_f32(-sa * sb * cc - ca * sc);
    // Must come last: it is built from the five terms already rounded to float above, not from the
    // sines and cosines, so using unrounded values could change its last bits.
    out[6] = t2_round_f32(-(double)out[4] * out[1] - (double)out[3] * out[0] * out[2]);
}

namespace {

// The car's corners.  kKept (only for a car that lies in the image, where a
// read gives what was last written): each wheel's corner x and z are taken
// from the floats just stored rather than read back.
template <bool kKept>
void car_corners(GuestAddr car) {
    const GuestAddr state = t2_car_state(car);
    float pitch = (float)t2_get(state, T2STATE_PITCH), heading = (float)t2_get(state, T2STATE_HEADING);
    float roll = (float)t2_get(state, T2STATE_ROLL);
    // Unit axes of the unturned car: forward is -z and side is -x. Both get the same attitude, so
    // its sines and cosines are worked out once.
    float forward[3] = {0.0f, 0.0f, -1.0f}, side[3] = {-1.0f, 0.0f, 0.0f};
    const Turn attitude = turn_of(-roll, pitch, heading);
    turn(forward, attitude);
    turn(side, attitude);
    double half_length = 0.5 * t2_get(car, T2CAR_WHEELBASE), half_width = 0.5 * t2_get(car, T2CAR_TRACK_WIDTH);
    double px = t2_get(state, T2STATE_X), py = t2_get(state, T2STATE_HEIGHT),
           pz = t2_get(state, T2STATE_Z);
    // The corners in the order the routine writes them: front right, front
    // left, rear right, rear left (corner slots 2, 0, 3, 1).
    static constexpr struct {
        int slot;
        double forward, side;
    } kCorners[4] = {{2, 1, 1}, {0, 1, -1}, {3, -1, 1}, {1, -1, -1}};
    // Indexed by corner slot, not by the order of writing, so that the wheel loop can use its own
    // index.
    float x[T2_WHEELS], z[T2_WHEELS];  // as stored (kept)
    for (const auto &k : kCorners) {
        GuestAddr corner = t2_state_corner(state, k.slot);
        double fs = k.forward * half_length, ss = k.side * half_width;
        // For a level car at the origin with heading 0, wheelbase 200 and track width 100, slot 2
        // lands at x -50, z -100 and slot 0 at x 50, z -100.
        x[k.slot] = t2_put_f32(corner, px + ss * side[0] + fs * forward[0]);
        t2_wr_f32(corner + 4, py + ss * side[1] + fs * forward[1]);
        z[k.slot] = t2_put_f32(corner + 8, pz + ss * side[2] + fs * forward[2]);
    }
    for (int k = 0; k < T2_WHEELS; k++) {
        GuestAddr corner = t2_state_corner(state, k);
        GuestAddr wheel = t2_state_wheel(state, k);
        // The wheel takes the corner after its rounding to float, in both forms; truncating the
        // unrounded double could give a different integer.
        t2_set(wheel, T2WHEEL_CORNER_X, f2i(kKept ? (double)x[k] : t2_rd_f32(corner)));
        t2_set(wheel, T2WHEEL_CORNER_Z, f2i(kKept ? (double)z[k] : t2_rd_f32(corner + 8)));
    }
}

}  // namespace

void t2r_car_corners_as_read(GuestAddr car) { car_corners<false>(car); }

void t2r_car_corners(GuestAddr car) {
    if (t2r_car_in_image(car))
        car_corners<true>(car);
    else
        car_corners<false>(car);
}
