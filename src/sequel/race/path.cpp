// Spline following.  Node indices come from the track's spline files, so
// every one is checked against its spline's node count before it is used;
// a follower with a bad node is left as it stands (one note per run).
#include "sequel/race/path.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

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

[[gnu::cold, gnu::noinline]] void report_bad_node(int32_t node, int32_t count) {
    if (g_path.bad_node_reported) return;
    g_path.bad_node_reported = 1;
    std::fprintf(stderr, "tarvok 2: a spline node %d is outside its %d nodes; the follower stays\n", node, count);
}

void note_crossing_limit() {
    if (g_path.crossings_reported) return;
    g_path.crossings_reported = 1;
    std::fprintf(stderr, "tarvok 2: a follower's move stopped after %d crossings\n", T2_PATH_CROSSING_LIMIT);
}

// The heading of a unit direction, in [0, 2 pi).
double heading_of(double ux, double uz) {
    const double a = ux * ux <= 1 ? std::acos(ux) : 0.0;
    return t2_wrap_2pi(uz <= 0 ? kFiveHalfPi - a : a + T2_PI_2);
}

// The node array and node count of the follower's spline record; `host`
// is the node array's bytes in the image when host_spline found that every
// word a move reads of it is served by the fast path (else null).
struct Spline {
    GuestAddr nodes;
    int32_t count;
    const uint8_t *host = nullptr;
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

// The quadratic B-spline of three points (as doubles of their floats) at t.
void qspline(const double x[3], const double z[3], float t, float *x_out, float *z_out) {
    const double u = t;
    const double a = (1.0 - u) * (1.0 - u) / 2, c = u * u / 2, b = 1.0 - (a + c);
    *x_out = t2_round_f32(c * x[2] + a * x[0] + b * x[1]);
    *z_out = t2_round_f32(b * z[1] + a * z[0] + c * z[2]);
}

// The follower's curve as last evaluated: its control points (the doubles
// of the floats stored) and the place at its parameter.
struct Curve {
    double cx[3], cz[3];
    float t, x, z;
};

// The length of the curve's tangent at t (1 where it has none): how far a
// move's distance goes in t.
double tangent_length(const Curve &c, double t) {
    const double dx = t * (c.cx[0] - 2 * c.cx[1] + c.cx[2]) + c.cx[1] - c.cx[0];
    const double dz = t * (c.cz[0] - 2 * c.cz[1] + c.cz[2]) + c.cz[1] - c.cz[0];
    const double len = std::sqrt(dx * dx + dz * dz);
    return len == 0 ? 1 : len;
}

// The unit direction of the curve at its parameter, from the place a step
// of 0.002 further on; false when coincident control points give none.
bool curve_direction(const Curve &c, double *ux, double *uz) {
    float x2, z2;
    qspline(c.cx, c.cz, t2_round_f32((double)c.t + 0.002), &x2, &z2);
    const double dx = (double)x2 - c.x, dz = (double)z2 - c.z;
    const double len = std::sqrt(dx * dx + dz * dz);
    if (len == 0.0) return false;
    *ux = dx * (1.0 / len);
    *uz = dz * (1.0 / len);
    return true;
}

// The bytes of a node that a place reads: up to its second handle.
constexpr uint32_t kNodePlaceBytes = T2NODE_HANDLE2_Z.off + 4;

void host_f32(uint8_t *b, uint32_t off, double v) {
    const float x = t2_round_f32(v);
    std::memcpy(b + off, &x, sizeof x);
}

// eval_place's work after its nodes are found, on the host bytes of the
// follower and the two nodes where each lies whole in one place that the
// typed accessors serve: the same reads and writes in the same order, so
// that records that overlap read what they would.
void eval_place_host(uint8_t *fb, const uint8_t *pb, const uint8_t *qb, Curve &c) {
    const int32_t half = t2_host_get(fb, T2FOLLOW_HALF);
    const uint8_t *pts[3] = {half == 0 ? pb + T2NODE_HANDLE1_X.off : pb + T2NODE_HANDLE2_X.off,
                             half == 0 ? pb + T2NODE_HANDLE2_X.off : qb + T2NODE_HANDLE1_X.off,
                             half == 0 ? qb + T2NODE_HANDLE1_X.off : qb + T2NODE_HANDLE2_X.off};
    for (uint32_t k = 0; k < 3; k++) {
        c.cx[k] = t2_round_f32((double)t2_host_get(pts[k], T2Field<int32_t>{0}));
        c.cz[k] = t2_round_f32((double)t2_host_get(pts[k], T2Field<int32_t>{4}));
        host_f32(fb, T2FOLLOW_CONTROL.off + 12 * k, c.cx[k]);
        host_f32(fb, T2FOLLOW_CONTROL.off + 12 * k + 4, c.cz[k]);
    }
    c.t = t2_host_get(fb, T2FOLLOW_T);
    qspline(c.cx, c.cz, c.t, &c.x, &c.z);
    host_f32(fb, T2FOLLOW_EVAL_X.off, c.x);
    host_f32(fb, T2FOLLOW_EVAL_Z.off, c.z);
    const double h0 = t2_host_get(pb, T2NODE_VALUE), h1 = t2_host_get(qb, T2NODE_VALUE);
    host_f32(fb, T2FOLLOW_EVAL_HEIGHT.off, h0 + ((double)half + c.t) * (h1 - h0) * 0.5);
}

// Evaluates the follower's control points, place and height; false when
// its node or the next is not a node (then nothing is written).
bool eval_place(GuestAddr table, GuestAddr f, Curve &c, bool by_words = false) {
    Spline s = follower_spline(table, f);
    GuestAddr p = node_addr(s, t2_get(f, T2FOLLOW_NODE));
    if (!p) return false;
    GuestAddr q = node_addr(s, t2_get(p, T2NODE_NEXT));
    if (!q) return false;
    // The follower and p have been read already, so their pages are the
    // cache's; q's is claimed here rather than at its first handle, with no
    // other page looked at in between.
    if (uint8_t *fb = by_words ? nullptr : t2_guest_span(f, T2_FOLLOWER_SIZE)) {
        if (const uint8_t *pb = t2_guest_span(p, kNodePlaceBytes)) {
            if (const uint8_t *qb = t2_guest_span(q, kNodePlaceBytes)) {
                eval_place_host(fb, pb, qb, c);
                return true;
            }
        }
    }
    const int32_t half = t2_get(f, T2FOLLOW_HALF);
    // The first half's handles, or the second's.
    const GuestAddr pts[3] = {half == 0 ? t2_addr(p, T2NODE_HANDLE1_X) : t2_addr(p, T2NODE_HANDLE2_X),
                              half == 0 ? t2_addr(p, T2NODE_HANDLE2_X) : t2_addr(q, T2NODE_HANDLE1_X),
                              half == 0 ? t2_addr(q, T2NODE_HANDLE1_X) : t2_addr(q, T2NODE_HANDLE2_X)};
    // The curve is worked from the stored floats, kept here rather than
    // read back.
    for (uint32_t k = 0; k < 3; k++) {
        const GuestAddr handle = pts[k];
        c.cx[k] = t2_round_f32((double)t2_rd_i32(handle));
        c.cz[k] = t2_round_f32((double)t2_rd_i32(handle + 4));
        t2_wr_f32(t2_addr(f, T2FOLLOW_CONTROL) + 12 * k, c.cx[k]);
        t2_wr_f32(t2_addr(f, T2FOLLOW_CONTROL) + 12 * k + 4, c.cz[k]);
    }
    c.t = (float)t2_get(f, T2FOLLOW_T);
    qspline(c.cx, c.cz, c.t, &c.x, &c.z);
    t2_set(f, T2FOLLOW_EVAL_X, c.x);
    t2_set(f, T2FOLLOW_EVAL_Z, c.z);
    const double h0 = t2_get(p, T2NODE_VALUE), h1 = t2_get(q, T2NODE_VALUE);
    t2_set(f, T2FOLLOW_EVAL_HEIGHT, h0 + ((double)half + c.t) * (h1 - h0) * 0.5);
    return true;
}

// The unit direction of the curve at its parameter; false (nothing
// written) when coincident control points give none: the last one stands.
bool eval_direction(GuestAddr f, const Curve &c) {
    double ux, uz;
    if (!curve_direction(c, &ux, &uz)) return false;
    t2_set(f, T2FOLLOW_EVAL_DIR_X, ux);
    t2_set(f, T2FOLLOW_EVAL_DIR_Z, uz);
    return true;
}

// Evaluates the follower; false when its node or the next is not a node.
bool path_eval(GuestAddr table, GuestAddr f, Curve &c) {
    if (!eval_place(table, f, c)) return false;
    eval_direction(f, c);
    return true;
}
bool path_eval(GuestAddr table, GuestAddr f) {
    Curve c;
    return path_eval(table, f, c);
}

// The move made field by field in guest memory (t2g_path_advance_fieldwise).
int advance_fieldwise(GuestAddr table, GuestAddr f, float d) {
    double left = d;
    if (left != left) left = 0;  // a NaN distance moves nothing
    int crossings = 0;
    Curve cur;
    {
        const GuestAddr c = t2_addr(f, T2FOLLOW_CONTROL);
        for (uint32_t k = 0; k < 3; k++) {
            cur.cx[k] = t2_rd_f32(c + 12 * k);
            cur.cz[k] = t2_rd_f32(c + 12 * k + 4);
        }
    }
    for (;; crossings++) {
        if (crossings == T2_PATH_CROSSING_LIMIT) {
            note_crossing_limit();
            break;
        }
        const double t = t2_get(f, T2FOLLOW_T);
        t2_set(f, T2FOLLOW_T, t + left / tangent_length(cur, t));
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
        if (!path_eval(table, f, cur)) return crossings + 1;
        const double ex = t2_get(f, T2FOLLOW_EVAL_X), ez = t2_get(f, T2FOLLOW_EVAL_Z);
        const double cx = ex - t2_get(f, T2FOLLOW_X), cz = ez - t2_get(f, T2FOLLOW_Z);
        left -= std::sqrt(cx * cx + cz * cz);
        t2_set(f, T2FOLLOW_X, f2i(ex));
        t2_set(f, T2FOLLOW_Z, f2i(ez));
    }
    if (!path_eval(table, f, cur)) return crossings;
    t2_set(f, T2FOLLOW_X, f2i(t2_get(f, T2FOLLOW_EVAL_X)));
    t2_set(f, T2FOLLOW_HEIGHT, f2i(t2_get(f, T2FOLLOW_EVAL_HEIGHT)));
    t2_set(f, T2FOLLOW_Z, f2i(t2_get(f, T2FOLLOW_EVAL_Z)));
    t2_set_bits(f, T2FOLLOW_PREV_DIR_X, t2_get_bits(f, T2FOLLOW_DIR_X));
    t2_set_bits(f, T2FOLLOW_PREV_DIR_Z, t2_get_bits(f, T2FOLLOW_DIR_Z));
    t2_set_bits(f, T2FOLLOW_DIR_X, t2_get_bits(f, T2FOLLOW_EVAL_DIR_X));
    t2_set_bits(f, T2FOLLOW_DIR_Z, t2_get_bits(f, T2FOLLOW_EVAL_DIR_Z));
    t2_set_bits(f, T2FOLLOW_PREV_HEADING, t2_get_bits(f, T2FOLLOW_HEADING));
    t2_set(f, T2FOLLOW_HEADING, heading_of(t2_get(f, T2FOLLOW_DIR_X), t2_get(f, T2FOLLOW_DIR_Z)));
    return crossings;
}

// --- The move on a host copy ---
//
// The same move with the follower's fields in host locals and the follower
// written once at the end.  Every stored float is kept as the float it
// would be in guest memory, so that the bytes written are those the
// field-by-field move leaves.  It is taken only when that cannot differ:
// the follower, its spline record and the whole node array lie in the image
// and the record and the nodes lie apart from the follower (its writes
// cannot change what the move reads, and no read reaches outside).

bool apart(GuestAddr a, uint64_t na, GuestAddr b, uint64_t nb) {
    return (uint64_t)a + na <= b || (uint64_t)b + nb <= a;
}

// The follower's spline, when the move can be made on a host copy.
bool host_spline(GuestAddr table, GuestAddr f, Spline *s) {
    if (!t2_range_in_image(f, T2_FOLLOWER_SIZE)) return false;
    const GuestAddr rec = t2_spline(table, t2_get(f, T2FOLLOW_SPLINE));
    if (!t2_range_in_image(rec, T2_SPLINE_SIZE) || !apart(rec, T2_SPLINE_SIZE, f, T2_FOLLOWER_SIZE)) return false;
    *s = {t2_get(rec, T2SPLINE_NODES_WORD), t2_get(rec, T2SPLINE_COUNT)};
    if (s->count < 1) return true;  // no node is ever read
    const uint64_t bytes = (uint64_t)s->count * T2_SPLINE_NODE_SIZE;
    if (!t2_range_in_image(s->nodes, bytes) || !apart(s->nodes, bytes, f, T2_FOLLOWER_SIZE)) return false;
    // A move reads no node word past its value and handles (the length,
    // the last, is not read), and every such word of the array starts
    // within the fast path's reach: the array's bytes are read directly.
    static_assert(T2NODE_HANDLE2_Z.off + 4 + 16 <= T2_SPLINE_NODE_SIZE && T2_IMAGE_SIZE - 16 <= T2_FAST_LIMIT + 1);
    s->host = g_t2mem.image + (s->nodes - T2_IMAGE_BASE);
    return true;
}

// Whether k is a node of the spline (reported when not), as node_addr.
bool node_ok(const Spline &s, int32_t k) {
    if (s.count < 1 || k < 0 || k >= s.count) {
        report_bad_node(k, s.count);
        return false;
    }
    return true;
}

struct HostMove {
    uint8_t before[T2_FOLLOWER_SIZE];
    float t = 0;
    int32_t half = 0, node = 0, x = 0, z = 0;
    Curve cur{};
    // The nodes and half of the last place evaluated: its height is worked
    // out from them only when the move is written.
    const uint8_t *place_p = nullptr, *place_q = nullptr;
    int32_t place_half = 0;
    bool placed = false;  // cur and height evaluated (the control points, place and height written)
    float dir_x = 0, dir_z = 0;
    bool dir_set = false;  // a direction evaluated
    bool finished = false;  // the move's last evaluation made: positions, directions and heading written
};

void host_start(HostMove &m) {
    m.t = t2_host_get(m.before, T2FOLLOW_T);
    m.half = t2_host_get(m.before, T2FOLLOW_HALF);
    m.node = t2_host_get(m.before, T2FOLLOW_NODE);
    m.x = t2_host_get(m.before, T2FOLLOW_X);
    m.z = t2_host_get(m.before, T2FOLLOW_Z);
    for (uint32_t k = 0; k < 3; k++) {
        m.cur.cx[k] = t2_host_get(m.before, T2Field<float>{T2FOLLOW_CONTROL.off + 12 * k});
        m.cur.cz[k] = t2_host_get(m.before, T2Field<float>{T2FOLLOW_CONTROL.off + 12 * k + 4});
    }
    m.placed = m.dir_set = m.finished = false;
}

// eval_place on the host copy (the height left to place_height).
bool host_place(const Spline &s, HostMove &m) {
    if (!node_ok(s, m.node)) return false;
    const uint8_t *p = s.host + T2_SPLINE_NODE_SIZE * (uint32_t)m.node;
    const int32_t next = t2_host_get(p, T2NODE_NEXT);
    if (!node_ok(s, next)) return false;
    const uint8_t *q = s.host + T2_SPLINE_NODE_SIZE * (uint32_t)next;
    const uint8_t *pts[3] = {m.half == 0 ? p + T2NODE_HANDLE1_X.off : p + T2NODE_HANDLE2_X.off,
                             m.half == 0 ? p + T2NODE_HANDLE2_X.off : q + T2NODE_HANDLE1_X.off,
                             m.half == 0 ? q + T2NODE_HANDLE1_X.off : q + T2NODE_HANDLE2_X.off};
    Curve &c = m.cur;
    for (uint32_t k = 0; k < 3; k++) {
        c.cx[k] = t2_round_f32((double)t2_host_get(pts[k], T2Field<int32_t>{0}));
        c.cz[k] = t2_round_f32((double)t2_host_get(pts[k], T2Field<int32_t>{4}));
    }
    c.t = m.t;
    qspline(c.cx, c.cz, c.t, &c.x, &c.z);
    m.place_p = p;
    m.place_q = q;
    m.place_half = m.half;
    m.placed = true;
    return true;
}

// The height of the last place evaluated (nothing in guest memory changes
// during a move, so the nodes read as they did then).
float place_height(const HostMove &m) {
    const double h0 = t2_host_get(m.place_p, T2NODE_VALUE), h1 = t2_host_get(m.place_q, T2NODE_VALUE);
    return t2_round_f32(h0 + ((double)m.place_half + m.cur.t) * (h1 - h0) * 0.5);
}

// eval_direction on the host copy.
bool host_direction(HostMove &m) {
    double ux, uz;
    if (!curve_direction(m.cur, &ux, &uz)) return false;
    m.dir_x = t2_round_f32(ux);
    m.dir_z = t2_round_f32(uz);
    m.dir_set = true;
    return true;
}

// advance_fieldwise on the host copy.  Without `dirs` the halves crossed on
// the way are evaluated without their direction, which the last evaluation
// overwrites; `*redo` is set when it does not (a move that stops at a bad
// node, or ends where the curve gives no direction), and then only the
// move with `dirs` gives the direction that stands.
int host_advance(const Spline &s, float d, bool dirs, HostMove &m, bool *redo) {
    host_start(m);
    double left = d;
    if (left != left) left = 0;
    int crossings = 0;
    bool skipped = false;
    for (;; crossings++) {
        if (crossings == T2_PATH_CROSSING_LIMIT) {
            note_crossing_limit();
            break;
        }
        const double t = m.t;
        m.t = t2_round_f32(t + left / tangent_length(m.cur, t));
        if (m.t < 1) break;
        m.t = 0.0f;
        if (m.half == 0) {
            m.half = 1;
        } else {
            if (!node_ok(s, m.node)) {
                *redo = skipped;
                return crossings;
            }
            m.half = 0;
            m.node = t2_host_get(s.host + T2_SPLINE_NODE_SIZE * (uint32_t)m.node, T2NODE_NEXT);
        }
        if (!host_place(s, m)) {
            *redo = skipped;
            return crossings + 1;
        }
        if (dirs) host_direction(m);
        else skipped = true;
        const double ex = m.cur.x, ez = m.cur.z;
        const double cx = ex - m.x, cz = ez - m.z;
        left -= std::sqrt(cx * cx + cz * cz);
        m.x = f2i(ex);
        m.z = f2i(ez);
    }
    if (!host_place(s, m)) {
        *redo = skipped;
        return crossings;
    }
    if (!host_direction(m) && skipped) {
        *redo = true;
        return crossings;
    }
    m.finished = true;
    return crossings;
}

// The follower's bytes as the move leaves them.
void host_commit(const HostMove &m, uint8_t out[T2_FOLLOWER_SIZE]) {
    std::memcpy(out, m.before, T2_FOLLOWER_SIZE);
    t2_host_set(out, T2FOLLOW_T, m.t);
    t2_host_set(out, T2FOLLOW_HALF, m.half);
    t2_host_set(out, T2FOLLOW_NODE, m.node);
    t2_host_set(out, T2FOLLOW_X, m.x);
    t2_host_set(out, T2FOLLOW_Z, m.z);
    const float height = m.placed ? place_height(m) : 0.0f;
    if (m.placed) {
        for (uint32_t k = 0; k < 3; k++) {
            t2_host_set(out, T2Field<float>{T2FOLLOW_CONTROL.off + 12 * k}, (float)m.cur.cx[k]);
            t2_host_set(out, T2Field<float>{T2FOLLOW_CONTROL.off + 12 * k + 4}, (float)m.cur.cz[k]);
        }
        t2_host_set(out, T2FOLLOW_EVAL_X, m.cur.x);
        t2_host_set(out, T2FOLLOW_EVAL_Z, m.cur.z);
        t2_host_set(out, T2FOLLOW_EVAL_HEIGHT, height);
    }
    if (m.dir_set) {
        t2_host_set(out, T2FOLLOW_EVAL_DIR_X, m.dir_x);
        t2_host_set(out, T2FOLLOW_EVAL_DIR_Z, m.dir_z);
    }
    if (!m.finished) return;
    t2_host_set(out, T2FOLLOW_X, f2i((double)m.cur.x));
    t2_host_set(out, T2FOLLOW_HEIGHT, f2i((double)height));
    t2_host_set(out, T2FOLLOW_Z, f2i((double)m.cur.z));
    // Bits are moved as they stand: a direction that was never evaluated
    // may hold any pattern.
    const uint32_t dir_x = t2_host_get(out, T2Field<uint32_t>{T2FOLLOW_DIR_X.off});
    const uint32_t dir_z = t2_host_get(out, T2Field<uint32_t>{T2FOLLOW_DIR_Z.off});
    t2_host_set(out, T2Field<uint32_t>{T2FOLLOW_PREV_DIR_X.off}, dir_x);
    t2_host_set(out, T2Field<uint32_t>{T2FOLLOW_PREV_DIR_Z.off}, dir_z);
    const uint32_t eval_x = t2_host_get(out, T2Field<uint32_t>{T2FOLLOW_EVAL_DIR_X.off});
    const uint32_t eval_z = t2_host_get(out, T2Field<uint32_t>{T2FOLLOW_EVAL_DIR_Z.off});
    t2_host_set(out, T2Field<uint32_t>{T2FOLLOW_DIR_X.off}, eval_x);
    t2_host_set(out, T2Field<uint32_t>{T2FOLLOW_DIR_Z.off}, eval_z);
    t2_host_set(out, T2Field<uint32_t>{T2FOLLOW_PREV_HEADING.off}, t2_host_get(out, T2Field<uint32_t>{T2FOLLOW_HEADING.off}));
    const float heading = t2_round_f32(heading_of(std::bit_cast<float>(eval_x), std::bit_cast<float>(eval_z)));
    t2_host_set(out, T2FOLLOW_HEADING, heading);
}

}  // namespace

void t2g_path_reset_run() { g_path = PathRun{}; }

void t2g_qspline_eval(GuestAddr points, float t, float *x_out, float *z_out) {
    const double x[3] = {t2_rd_f32(points), t2_rd_f32(points + 12), t2_rd_f32(points + 24)};
    const double z[3] = {t2_rd_f32(points + 4), t2_rd_f32(points + 16), t2_rd_f32(points + 28)};
    qspline(x, z, t, x_out, z_out);
}

void t2g_path_eval(GuestAddr table, GuestAddr follower) { (void)path_eval(table, follower); }

void t2g_path_eval_by_words(GuestAddr table, GuestAddr follower) {
    Curve c;
    if (eval_place(table, follower, c, true)) eval_direction(follower, c);
}

namespace {

// The seek, with or without the direction; whether the place was evaluated.
bool seek(GuestAddr spline, GuestAddr f, GuestAddr out, float s, bool direction) {
    const int32_t count = t2_get(spline, T2SPLINE_COUNT);
    if (count < 1) {
        report_bad_node(0, count);
        return false;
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
    Curve c;
    const bool placed = eval_place(spline, f, c);
    if (placed && direction) eval_direction(f, c);
    t2_wr_f32_bits(out, t2_get_bits(f, T2FOLLOW_EVAL_X));
    t2_wr_f32_bits(out + 4, t2_get_bits(f, T2FOLLOW_EVAL_HEIGHT));
    t2_wr_f32_bits(out + 8, t2_get_bits(f, T2FOLLOW_EVAL_Z));
    return placed;
}

}  // namespace

void t2g_path_seek(GuestAddr spline, GuestAddr f, GuestAddr out, float s) { (void)seek(spline, f, out, s, true); }

bool t2g_path_seek_place(GuestAddr spline, GuestAddr f, GuestAddr out, float s) {
    return seek(spline, f, out, s, false);
}

bool t2g_path_seek_direction(GuestAddr f) {
    // The curve as the place's evaluation left it in the follower.
    Curve c;
    const GuestAddr control = t2_addr(f, T2FOLLOW_CONTROL);
    for (uint32_t k = 0; k < 3; k++) {
        c.cx[k] = t2_rd_f32(control + 12 * k);
        c.cz[k] = t2_rd_f32(control + 12 * k + 4);
    }
    c.t = (float)t2_get(f, T2FOLLOW_T);
    c.x = (float)t2_get(f, T2FOLLOW_EVAL_X);
    c.z = (float)t2_get(f, T2FOLLOW_EVAL_Z);
    return eval_direction(f, c);
}

int t2g_path_advance_fieldwise(GuestAddr table, GuestAddr f, float d) { return advance_fieldwise(table, f, d); }

int t2g_path_advance(GuestAddr table, GuestAddr f, float d) {
    Spline s;
    if (!host_spline(table, f, &s)) return advance_fieldwise(table, f, d);
    HostMove m;
    t2_guest_read(f, m.before, sizeof m.before);
    bool redo = false;
    int crossings = host_advance(s, d, false, m, &redo);
    // The rare move whose standing direction is one of a half it crossed:
    // made again with every direction (its notes were given the first time).
    if (redo) crossings = host_advance(s, d, true, m, &redo);
    uint8_t out[T2_FOLLOWER_SIZE];
    host_commit(m, out);
    t2_guest_write(f, out, sizeof out);
    return crossings;
}
