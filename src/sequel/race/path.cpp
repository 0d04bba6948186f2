// Spline following.  Node indices come from the track's spline files, so
// every one is checked against its spline's node count before it is used;
// a follower with a bad node is left as it stands (one note per run).
#include "sequel/race/path.h"

#include <cmath>
#include <cstdio>

#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/guest_math.h"

namespace {

struct PathRun {
    int bad_node_reported = 0;
    int crossings_reported = 0;
};
PathRun g_path;

constexpr double kFiveHalfPi = (double)7.853982f;

void report_bad_node(int32_t node, int32_t count) {
    if (g_path.bad_node_reported) return;
    g_path.bad_node_reported = 1;
    std::fprintf(stderr, "tarvok 2: a spline node %d is outside its %d nodes; the follower stays\n", node, count);
}

// The node array and node count of the follower's spline record.
struct Spline {
    GuestAddr nodes;
    int32_t count;
};
Spline follower_spline(GuestAddr table, GuestAddr f) {
    GuestAddr rec = t2_spline(table, t2_get(f, T2FOLLOW_SPLINE));
    return {t2_get(rec, T2SPLINE_NODES_WORD), t2_get(rec, T2SPLINE_COUNT)};
}

// The guest address of node k, or 0 (reported) when k is not a node.
GuestAddr node_addr(const Spline &s, int32_t k) {
    if (s.count < 1 || k < 0 || k >= s.count) {
        report_bad_node(k, s.count);
        return 0;
    }
    return t2_at(s.nodes, T2_SPLINE_NODE_SIZE, k);
}

// Evaluates the follower; false when its node or the next is not a node.
bool path_eval(GuestAddr table, GuestAddr f) {
    Spline s = follower_spline(table, f);
    GuestAddr p = node_addr(s, t2_get(f, T2FOLLOW_NODE));
    if (!p) return false;
    GuestAddr q = node_addr(s, t2_get(p, T2NODE_NEXT));
    if (!q) return false;
    const int32_t half = t2_get(f, T2FOLLOW_HALF);
    const GuestAddr pts[2][3] = {{p + T2NODE_HANDLE1_X.off, p + T2NODE_HANDLE2_X.off, q + T2NODE_HANDLE1_X.off},
                                 {p + T2NODE_HANDLE2_X.off, q + T2NODE_HANDLE1_X.off, q + T2NODE_HANDLE2_X.off}};
    for (uint32_t k = 0; k < 3; k++) {
        GuestAddr handle = pts[half == 0 ? 0 : 1][k];
        t2_wr_f32(f + T2FOLLOW_CONTROL.off + 12 * k, t2_rd_i32(handle));
        t2_wr_f32(f + T2FOLLOW_CONTROL.off + 12 * k + 4, t2_rd_i32(handle + 4));
    }
    const float t = (float)t2_get(f, T2FOLLOW_T);
    float x, z, x2, z2;
    t2g_qspline_eval(f + T2FOLLOW_CONTROL.off, t, &x, &z);
    t2_set(f, T2FOLLOW_EVAL_X, x);
    t2_set(f, T2FOLLOW_EVAL_Z, z);
    const double h0 = t2_get(p, T2NODE_VALUE), h1 = t2_get(q, T2NODE_VALUE);
    t2_set(f, T2FOLLOW_EVAL_HEIGHT, h0 + ((double)half + t) * (h1 - h0) * 0.5);
    t2g_qspline_eval(f + T2FOLLOW_CONTROL.off, t2_round_f32((double)t + 0.002), &x2, &z2);
    const double dx = (double)x2 - x, dz = (double)z2 - z;
    const double len = std::sqrt(dx * dx + dz * dz);
    // Coincident control points give no direction: the last one stands.
    if (len != 0.0) {
        t2_set(f, T2FOLLOW_EVAL_DIR_X, dx * (1.0 / len));
        t2_set(f, T2FOLLOW_EVAL_DIR_Z, dz * (1.0 / len));
    }
    return true;
}

}  // namespace

void t2g_path_reset_run() { g_path = PathRun{}; }

void t2g_qspline_eval(GuestAddr points, float t, float *x_out, float *z_out) {
    const double u = t;
    const double a = (1.0 - u) * (1.0 - u) / 2, c = u * u / 2, b = 1.0 - (a + c);
    const double x0 = t2_rd_f32(points), z0 = t2_rd_f32(points + 4);
    const double x1 = t2_rd_f32(points + 12), z1 = t2_rd_f32(points + 16);
    const double x2 = t2_rd_f32(points + 24), z2 = t2_rd_f32(points + 28);
    *x_out = t2_round_f32(c * x2 + a * x0 + b * x1);
    *z_out = t2_round_f32(b * z1 + a * z0 + c * z2);
}

void t2g_path_eval(GuestAddr table, GuestAddr follower) { (void)path_eval(table, follower); }

void t2g_path_seek(GuestAddr spline, GuestAddr f, GuestAddr out, float s) {
    const int32_t count = t2_get(spline, T2SPLINE_COUNT);
    if (count < 1) {
        report_bad_node(0, count);
        return;
    }
    const int32_t k = f2i((double)t2_round_f32((double)count + s));
    // The remainder taken into 0..count-1 also for a place before the
    // spline's start.
    int32_t node = k % count;
    if (node < 0) node += count;
    t2_set(f, T2FOLLOW_NODE, node);
    double frac = 2 * ((double)s - ((double)k - count));
    int32_t half = 0;
    if (frac >= 1) {
        frac -= 1;
        half = 1;
    }
    t2_set(f, T2FOLLOW_T, frac);
    t2_set(f, T2FOLLOW_HALF, half);
    path_eval(spline, f);
    t2_wr_f32_bits(out, t2_get_bits(f, T2FOLLOW_EVAL_X));
    t2_wr_f32_bits(out + 4, t2_get_bits(f, T2FOLLOW_EVAL_HEIGHT));
    t2_wr_f32_bits(out + 8, t2_get_bits(f, T2FOLLOW_EVAL_Z));
}

int t2g_path_advance(GuestAddr table, GuestAddr f, float d) {
    double left = d;
    if (left != left) left = 0;  // a NaN distance moves nothing
    int crossings = 0;
    for (;; crossings++) {
        if (crossings == T2_PATH_CROSSING_LIMIT) {
            if (!g_path.crossings_reported) {
                g_path.crossings_reported = 1;
                std::fprintf(stderr, "tarvok 2: a follower's move stopped after %d crossings\n", T2_PATH_CROSSING_LIMIT);
            }
            break;
        }
        const GuestAddr c = f + T2FOLLOW_CONTROL.off;
        const double t = t2_get(f, T2FOLLOW_T);
        const double dx = t * (t2_rd_f32(c) - 2 * t2_rd_f32(c + 12) + t2_rd_f32(c + 24)) + t2_rd_f32(c + 12) -
                          t2_rd_f32(c);
        const double dz = t * (t2_rd_f32(c + 4) - 2 * t2_rd_f32(c + 16) + t2_rd_f32(c + 28)) +
                          t2_rd_f32(c + 16) - t2_rd_f32(c + 4);
        double len = std::sqrt(dx * dx + dz * dz);
        if (len == 0) len = 1;
        t2_set(f, T2FOLLOW_T, t + left / len);
        if (t2_get(f, T2FOLLOW_T) < 1) break;
        t2_set(f, T2FOLLOW_T, 0.0);
        if (t2_get(f, T2FOLLOW_HALF) == 0) {
            t2_set(f, T2FOLLOW_HALF, 1);
        } else {
            const Spline s = follower_spline(table, f);
            const GuestAddr p = node_addr(s, t2_get(f, T2FOLLOW_NODE));
            if (!p) return crossings;
            t2_set(f, T2FOLLOW_HALF, 0);
            t2_set(f, T2FOLLOW_NODE, t2_get(p, T2NODE_NEXT));
        }
        if (!path_eval(table, f)) return crossings + 1;
        const double ex = t2_get(f, T2FOLLOW_EVAL_X), ez = t2_get(f, T2FOLLOW_EVAL_Z);
        const double cx = ex - t2_get(f, T2FOLLOW_X), cz = ez - t2_get(f, T2FOLLOW_Z);
        left -= std::sqrt(cx * cx + cz * cz);
        t2_set(f, T2FOLLOW_X, f2i(ex));
        t2_set(f, T2FOLLOW_Z, f2i(ez));
    }
    if (!path_eval(table, f)) return crossings;
    t2_set(f, T2FOLLOW_X, f2i(t2_get(f, T2FOLLOW_EVAL_X)));
    t2_set(f, T2FOLLOW_HEIGHT, f2i(t2_get(f, T2FOLLOW_EVAL_HEIGHT)));
    t2_set(f, T2FOLLOW_Z, f2i(t2_get(f, T2FOLLOW_EVAL_Z)));
    t2_set_bits(f, T2FOLLOW_PREV_DIR_X, t2_get_bits(f, T2FOLLOW_DIR_X));
    t2_set_bits(f, T2FOLLOW_PREV_DIR_Z, t2_get_bits(f, T2FOLLOW_DIR_Z));
    t2_set_bits(f, T2FOLLOW_DIR_X, t2_get_bits(f, T2FOLLOW_EVAL_DIR_X));
    t2_set_bits(f, T2FOLLOW_DIR_Z, t2_get_bits(f, T2FOLLOW_EVAL_DIR_Z));
    t2_set_bits(f, T2FOLLOW_PREV_HEADING, t2_get_bits(f, T2FOLLOW_HEADING));
    const double ux = t2_get(f, T2FOLLOW_DIR_X);
    const double a = ux * ux <= 1 ? std::acos(ux) : 0.0;
    const double heading = t2_get(f, T2FOLLOW_DIR_Z) <= 0 ? kFiveHalfPi - a : a + T2_PI_2;
    t2_set(f, T2FOLLOW_HEADING, t2_wrap_2pi(heading));
    return crossings;
}
