// The sequel's race track (the layout is described in mk_t2_track.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "mk_build.h"
#include "mk_cars.h"
#include "mk_t2_race.h"
#include "mk_t2_track.h"
#include "world/material.h"

namespace {

using V3 = std::array<int16_t, 3>;
using UV = std::array<int16_t, 2>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kArc = kPi * MK_T2_RADIUS / 2;
constexpr double kStraightX = 2.0 * MK_T2_CORNER_X, kStraightZ = 2.0 * MK_T2_CORNER_Z;
constexpr int kRoadMat = 0, kGrassMat = 1, kFlatMat = 2, kKerbMat = 3;
// Palette entries of the world (mk_t2_palette).
constexpr int kBarrierRed = 163, kBarrierWhite = 171, kChequerWhite = 171, kChequerBlack = 224;
constexpr int kFieldGreen = 150, kBark = 241, kLeaves = 246, kLeavesTop = 249, kStand = 252, kStandStep = 253,
              kRoof = 255;
constexpr int kFieldSize = 16000, kFieldHeight = -40;
constexpr int kGroundGrid = 8;                        // every corner of the ground lies on a multiple of this
constexpr int kStandBack = MK_T2_WALL_OFFSET + 4500;  // the grandstand's middle, from the centre line

// The lap's nine stretches from the start line: straights (dx, dz) and
// bends about their centres, the angle growing from a0.
struct Stretch {
    double length;
    bool bend;
    double x0, z0, dx, dz;      // straight: start and direction
    double cx, cz, a0;          // bend: centre and first angle
};

std::vector<Stretch> stretches() {
    const double X = MK_T2_CORNER_X, Z = MK_T2_CORNER_Z, R = MK_T2_RADIUS;
    return {
        {X, false, 0, -(Z + R), 1, 0, 0, 0, 0},
        {kArc, true, 0, 0, 0, 0, X, -Z, -kPi / 2},
        {kStraightZ, false, X + R, -Z, 0, 1, 0, 0, 0},
        {kArc, true, 0, 0, 0, 0, X, Z, 0},
        {kStraightX, false, X, Z + R, -1, 0, 0, 0, 0},
        {kArc, true, 0, 0, 0, 0, -X, Z, kPi / 2},
        {kStraightZ, false, -(X + R), Z, 0, -1, 0, 0, 0},
        {kArc, true, 0, 0, 0, 0, -X, -Z, kPi},
        {X, false, -X, -(Z + R), 1, 0, 0, 0, 0},
    };
}

// Where each bend starts, along the lap.
std::vector<double> bend_starts() {
    std::vector<double> out;
    double s = 0;
    for (const Stretch &st : stretches()) {
        if (st.bend) out.push_back(s);
        s += st.length;
    }
    return out;
}

double wrap_s(double s) {
    double L = mk_t2_lap_length();
    s = std::fmod(s, L);
    return s < 0 ? s + L : s;
}

// The computer cars' slow-down at s: 45 % in a bend, 35 % over the 8000
// before it and 20 % over the 8000 before that.
int slow_down(double s) {
    for (double b : bend_starts()) {
        double into = wrap_s(s - b), before = wrap_s(b - s);
        if (into <= kArc) return 45;
        if (before <= 8000) return 35;
        if (before <= 16000) return 20;
    }
    return 0;
}

std::array<int32_t, 3> point_at(double s, double offset, int32_t value) {
    auto p = mk_t2_beside(s, offset);
    return {(int32_t)std::lround(p[0]), (int32_t)std::lround(p[1]), value};
}

// The uniform quadratic B-spline of three control points, as the path
// follower evaluates it.
std::array<double, 2> qspline(const std::array<double, 2> (&c)[3], double t) {
    double a = (1 - t) * (1 - t) / 2, cc = t * t / 2, b = 1 - (a + cc);
    return {a * c[0][0] + b * c[1][0] + cc * c[2][0], a * c[0][1] + b * c[1][1] + cc * c[2][1]};
}

// Each point's +52: the path's length from point 0 to the end of the
// point's segment (both halves), measured on the follower's curve.  The
// race set-up measures it again on its own walk.
void set_lengths(MkSpline &sp) {
    double total = 0;
    size_t n = sp.nodes.size();
    for (size_t i = 0; i < n; i++) {
        const MkSplineNode &p = sp.nodes[i];
        const MkSplineNode &q = sp.nodes[(size_t)p.next % n];
        const std::array<double, 2> halves[2][3] = {
            {{(double)p.in_x, (double)p.in_y}, {(double)p.out_x, (double)p.out_y}, {(double)q.in_x, (double)q.in_y}},
            {{(double)p.out_x, (double)p.out_y}, {(double)q.in_x, (double)q.in_y}, {(double)q.out_x, (double)q.out_y}}};
        for (const auto &c : halves) {
            auto last = qspline(c, 0);
            for (int k = 1; k <= 64; k++) {
                auto cur = qspline(c, k / 64.0);
                total += std::hypot(cur[0] - last[0], cur[1] - last[1]);
                last = cur;
            }
        }
        sp.nodes[i].length = (int32_t)total;
    }
}

MkSpline closed_path(const std::vector<std::array<int32_t, 3>> &pts) { return mk_closed_spline(pts, 0); }

// --- Meshes ---

V3 v3(int x, int y, int z) { return V3{(int16_t)x, (int16_t)y, (int16_t)z}; }

// A grass field of 16000 square, drawn but not ground.
Bytes mesh_field() {
    MkBlockBuilder bb;
    const int h = kFieldSize / 2;
    bb.add({v3(-h, 0, -h), v3(-h, 0, h), v3(h, 0, h), v3(h, 0, -h)}, {}, kFlatMat, kFieldGreen, {0, 1, 0});
    return bb.bytes("FIELD", 11400);
}

Bytes mesh_stand() {
    MkBlock b;
    mk_add_box(b, -6000, 6000, 0, 600, -1500, 1500, kStand, kStandStep);
    mk_add_box(b, -6000, 6000, 600, 1200, -1500, 500, kStand, kStandStep);
    mk_add_box(b, -6000, 6000, 1200, 1800, -1500, -500, kStand, kStandStep);
    for (int x : {-5800, 5600}) mk_add_box(b, x, x + 200, 0, 2600, -1500, -1300, kStand, kStand);
    mk_add_box(b, -6200, 6200, 2600, 2700, -1700, 1700, kRoof, kRoof);
    return mk_one_block(b, "STAND", 7000);
}

Bytes mesh_tree() {
    MkBlock b;
    mk_add_box(b, -80, 80, 0, 700, -80, 80, kBark, kBark);
    mk_add_box(b, -450, 450, 700, 1700, -450, 450, kLeaves, kLeavesTop);
    return mk_one_block(b, "TREE", 1800);
}

// Two posts beyond the walls and a banner across the start line.
Bytes mesh_gantry() {
    MkBlock b;
    const int out = MK_T2_WALL_OFFSET + 800;
    for (int z : {-out - 200, out}) mk_add_box(b, -150, 150, 0, 1900, z, z + 200, kStand, kStand);
    mk_add_box(b, -120, 120, 1500, 1900, -out - 200, out + 200, kBarrierRed, kBarrierWhite);
    return mk_one_block(b, "GANTRY", out + 400);
}

// --- The ground and the walls ---

using P2 = std::array<int32_t, 2>;

// The place s along the lap and `offset` to the left of the centre line, on
// the ground's grid.
P2 grid_place(double s, double offset) {
    auto p = mk_t2_beside(s, offset);
    return {(int32_t)(kGroundGrid * std::lround(p[0] / kGroundGrid)),
            (int32_t)(kGroundGrid * std::lround(p[1] / kGroundGrid))};
}

P2 lerp(const P2 &a, const P2 &b, int i, int n) {
    return {(int32_t)std::lround(a[0] + (double)(b[0] - a[0]) * i / n),
            (int32_t)std::lround(a[1] + (double)(b[1] - a[1]) * i / n)};
}

// The bands across the track, from the right (outside) to the left.
enum BandLook { kLookRoad, kLookKerb, kLookGrass };
struct Band {
    int lo, hi;  // offsets
    int kind;
    BandLook look;
};
constexpr Band kBands[] = {
    {-MK_T2_WALL_OFFSET, -MK_T2_KERB_HALF, MK_T2_GRASS, kLookGrass},
    {-MK_T2_KERB_HALF, -MK_T2_ROAD_HALF, MK_T2_KERB, kLookKerb},
    {-MK_T2_ROAD_HALF, MK_T2_ROAD_HALF, MK_T2_ASPHALT, kLookRoad},
    {MK_T2_ROAD_HALF, MK_T2_KERB_HALF, MK_T2_KERB, kLookKerb},
    {MK_T2_KERB_HALF, MK_T2_WALL_OFFSET, MK_T2_GRASS, kLookGrass},
};

// Where the pieces of a stretch begin and end along it.
std::vector<double> piece_cuts(const Stretch &st, bool from_start_line) {
    std::vector<double> c;
    if (st.bend) {
        for (int k = 0; k <= MK_T2_BEND_SECTORS; k++) c.push_back(st.length * k / MK_T2_BEND_SECTORS);
        return c;
    }
    c.push_back(0);
    if (from_start_line) c.push_back(MK_T2_START_LENGTH);
    for (double s = MK_T2_PIECE_LENGTH; s <= st.length + 0.5; s += MK_T2_PIECE_LENGTH) c.push_back(s);
    return c;
}

// The objects of the scene, each written once however many pieces use it.
struct ObjectTable {
    std::vector<Bytes> objects;
    std::unordered_map<std::string, int> index;  // by the object's bytes
    int add(Bytes b) {
        std::string key(b.begin(), b.end());
        auto it = index.find(key);
        if (it != index.end()) return it->second;
        objects.push_back(std::move(b));
        return index[std::move(key)] = (int)objects.size() - 1;
    }
};

V3 rel(const P2 &p, const P2 &at, int y = 0) { return v3(p[0] - at[0], y, p[1] - at[1]); }

// The piece's place: the middle of its corners' box.
P2 middle(const std::vector<P2> &pts) {
    int32_t x0 = pts[0][0], x1 = x0, z0 = pts[0][1], z1 = z0;
    for (const P2 &p : pts) {
        x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
        z0 = std::min(z0, p[1]), z1 = std::max(z1, p[1]);
    }
    return {(x0 + x1) / 2, (z0 + z1) / 2};
}

int reach(const std::vector<P2> &pts, const P2 &at) {
    double r = 0;
    for (const P2 &p : pts) r = std::max(r, std::hypot(p[0] - at[0], p[1] - at[1]));
    return (int)std::ceil(r) + 2;
}

// One band of one piece: corners c[0] = (s0, lo), c[1] = (s0, hi),
// c[2] = (s1, hi), c[3] = (s1, lo), which seen from above run the way the
// ground query holds.
void add_ground_piece(MkMap &map, ObjectTable &objects, const Band &band, const std::array<P2, 4> &c, bool bend,
                      bool start) {
    // Faces of about 2000 (the textures' scale), the kerbs' one face a piece
    // (its texture has the stripes).  The corners lie on multiples of 8, so
    // that each split of an edge in halves lies exactly on the edge: no gap
    // opens against the neighbouring piece or band.
    int along = 1, across = 1;
    if (start) along = 4, across = 8;  // a chequer of 500 squares, on whole multiples of 500
    else if (band.look == kLookRoad || band.look == kLookGrass) along = bend ? 1 : 2, across = 2;
    std::vector<std::vector<P2>> v((size_t)along + 1);
    for (int i = 0; i <= along; i++) {
        const P2 lo = lerp(c[0], c[3], i, along), hi = lerp(c[1], c[2], i, along);
        for (int j = 0; j <= across; j++) v[(size_t)i].push_back(lerp(lo, hi, j, across));
    }
    const P2 at = middle({c[0], c[1], c[2], c[3]});
    MkBlockBuilder bb;
    const int material = band.look == kLookRoad ? kRoadMat : band.look == kLookKerb ? kKerbMat : kGrassMat;
    const std::vector<UV> uv = {{0, 0}, {0, 255}, {255, 255}, {255, 0}};
    for (int i = 0; i < along; i++)
        for (int j = 0; j < across; j++) {
            const std::vector<V3> q = {rel(v[(size_t)i][(size_t)j], at), rel(v[(size_t)i][(size_t)j + 1], at),
                                       rel(v[(size_t)i + 1][(size_t)j + 1], at), rel(v[(size_t)i + 1][(size_t)j], at)};
            if (start) bb.add(q, {}, kFlatMat, (i + j) % 2 ? kChequerBlack : kChequerWhite, {0, 1, 0}, true);
            else bb.add(q, uv, material, 0, {0, 1, 0}, true);
        }
    const char *name = start ? "START" : band.look == kLookRoad ? "ROAD" : band.look == kLookKerb ? "KERB" : "VERGE";
    MkPiece p;
    p.mesh = objects.add(bb.bytes(name, reach({c[0], c[1], c[2], c[3]}, at)));
    p.x = at[0];
    p.y = at[1];
    p.kind = band.kind;
    map.pieces.push_back(p);
}

// A wall from a to b with the road on its left, and the barrier drawn on
// it: red and white panels of about 500, seen from both sides.
void add_wall(MkMap &map, ObjectTable &objects, const P2 &a, const P2 &b) {
    const double ux = b[0] - a[0], uz = b[1] - a[1], len = std::hypot(ux, uz);
    double d = std::atan2(ux, uz);  // along (sin d, cos d)
    if (d < 0) d += 2 * kPi;
    MkWall w;
    w.direction = (float)d;
    w.start_x = a[0];
    w.start_y = a[1];
    w.end_x = b[0];
    w.end_y = b[1];
    w.ref_x = (a[0] + b[0]) / 2;  // exact: the corners lie on a multiple of 8
    w.ref_y = (a[1] + b[1]) / 2;
    map.walls.push_back(w);

    const P2 at = {w.ref_x, w.ref_y};
    const int panels = std::max(1, (int)std::lround(len / 500));
    const std::array<float, 3> side = {(float)-std::cos(d), 0.0f, (float)std::sin(d)};
    MkBlockBuilder bb;
    for (int i = 0; i < panels; i++) {
        const P2 p = lerp(a, b, i, panels), q = lerp(a, b, i + 1, panels);
        const std::vector<V3> c = {rel(p, at), rel(q, at), rel(q, at, MK_T2_WALL_HEIGHT), rel(p, at, MK_T2_WALL_HEIGHT)};
        const int colour = i % 2 ? kBarrierWhite : kBarrierRed;
        bb.add(c, {}, kFlatMat, colour, side);
        bb.add(c, {}, kFlatMat, colour, {-side[0], 0, -side[2]});
    }
    MkPiece p;
    p.mesh = objects.add(bb.bytes("BARRIER", reach({a, b}, at) + MK_T2_WALL_HEIGHT));
    p.x = at[0];
    p.y = at[1];
    p.layer = 1;
    map.pieces.push_back(p);
}

// --- Materials and the backdrop ---

int road_texel(int, int, int noise, int) { return 128 + (noise & 7); }
int grass_texel(int, int v, int noise, int) { return 146 + (noise % 5) + ((v / 32) % 2); }
// Eight stripes along a kerb face, red and white.
int kerb_texel(int u, int, int noise, int) { return ((u / 8) % 2 ? kBarrierWhite : kBarrierRed) + (noise & 1); }

std::vector<MkMaterial> materials() {
    std::vector<MkMaterial> m(4);
    m[kRoadMat] = {MAT_SOLID, 256, 64, {mk_texture(256, 64, 21, road_texel)}};
    m[kGrassMat] = {MAT_SOLID, 64, 64, {mk_texture(64, 64, 22, grass_texel)}};
    m[kFlatMat] = {MAT_FLAT, 0, 0, {}};
    m[kKerbMat] = {MAT_SOLID, 64, 64, {mk_texture(64, 64, 23, kerb_texel)}};
    return m;
}

// Grass and green hills under the sky colours, the fog's among them.
Bytes backdrop(const MkPalette6 &pal) { return mk_backdrop_bytes({10, 6, 2, 4, 5, 2, 152, 154, 176}, pal); }

// --- Cameras ---

// The view angles from an eye to a target, by the sequel's rule for its
// trackside cameras (pitch, yaw).
std::array<float, 2> angles_toward(const std::array<double, 3> &eye, const std::array<double, 3> &target) {
    double dx = eye[0] - target[0], dy = eye[1] - target[1], dz = eye[2] - target[2];
    double h = std::sqrt(dx * dx + dz * dz), l = std::sqrt(dx * dx + dy * dy + dz * dz);
    double q = l > 0 ? h / l : 1, pitch = q * q <= 1 ? std::acos(q) : 0;
    if (dy >= 0) pitch = 2 * kPi - pitch;
    double c = h > 0 ? dx / h : 2, a = c * c <= 1 ? std::acos(c) : 0;
    if (dz < 0) a = 2 * kPi - a;
    return {(float)pitch, (float)(a - kPi / 2)};
}

void put_f(Bytes &b, size_t at, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; i++) b[at + (size_t)i] = (uint8_t)(u >> (8 * i));
}

}  // namespace

double mk_t2_lap_length() { return 2 * kStraightX + 2 * kStraightZ + 4 * kArc; }

double mk_t2_heading(double a, double b) {
    double h = b == 0 ? kPi / 2 : std::atan(std::fabs(a / b));
    if (b > 0) h = kPi - h;
    if (a < 0) h = 2 * kPi - h;
    return h;
}

MkT2Pose mk_t2_centre(double s) {
    s = wrap_s(s);
    for (const Stretch &st : stretches()) {
        if (s > st.length) {
            s -= st.length;
            continue;
        }
        if (!st.bend) return {st.x0 + st.dx * s, st.z0 + st.dz * s, mk_t2_heading(st.dx, st.dz)};
        double a = st.a0 + s / MK_T2_RADIUS;
        return {st.cx + MK_T2_RADIUS * std::cos(a), st.cz + MK_T2_RADIUS * std::sin(a),
                mk_t2_heading(-std::sin(a), std::cos(a))};
    }
    return {0, -(double)(MK_T2_CORNER_Z + MK_T2_RADIUS), kPi / 2};
}

std::array<double, 2> mk_t2_beside(double s, double offset) {
    MkT2Pose p = mk_t2_centre(s);
    // The direction of travel (sin h, -cos h); its left (toward the bends'
    // centres) is (cos h, sin h) turned: (-dz, dx).
    double dx = std::sin(p.heading), dz = -std::cos(p.heading);
    return {p.x - dz * offset, p.z + dx * offset};
}

double mk_t2_offset(double x, double z) {
    // The centre line lies 20000 outside the rectangle of the bends' centres.
    double ex = std::fabs(x) - MK_T2_CORNER_X, ez = std::fabs(z) - MK_T2_CORNER_Z;
    double outside = std::hypot(std::max(ex, 0.0), std::max(ez, 0.0));
    double inside = std::min(std::max(ex, ez), 0.0);
    return MK_T2_RADIUS - (outside + inside);
}

double mk_t2_distance(double x, double z) { return std::fabs(mk_t2_offset(x, z)); }

MkPalette6 mk_t2_palette(bool night) {
    MkPalette6 p{};
    auto set = [&](int i, int r, int g, int b) {
        p[3 * (size_t)i] = (uint8_t)std::clamp(r, 0, 63);
        p[3 * (size_t)i + 1] = (uint8_t)std::clamp(g, 0, 63);
        p[3 * (size_t)i + 2] = (uint8_t)std::clamp(b, 0, 63);
    };
    const int ui[16][3] = {{0, 0, 0},    {63, 63, 63}, {63, 0, 0},   {0, 63, 0},   {0, 0, 63},   {63, 63, 0},
                           {63, 0, 63},  {0, 63, 63},  {32, 32, 32}, {48, 48, 48}, {8, 8, 8},    {63, 32, 0},
                           {63, 48, 16}, {32, 0, 0},   {0, 32, 0},   {0, 0, 32}};
    for (int i = 0; i < 16; i++) set(i, ui[i][0], ui[i][1], ui[i][2]);
    for (int k = 0; k < 16; k++) {
        int up = 4 * k + 3;
        set(16 + k, up, up, up);                       // bank 1 white
        set(32 + k, up, up, k);                        // bank 2 yellow
        set(48 + k, up, 2 * k + 8, k / 2);             // bank 3 orange
        set(64 + k, k, up, k);                         // bank 4 green
        set(80 + k, k, 3 * k + 18, up);                // bank 5 cyan
        set(96 + k, up, k, k);                         // bank 6 red
        set(112 + k, 2 * k + 20, 2 * k + 28, up);      // bank 7 light blue
        set(128 + k, 10 + k, 10 + k, 12 + k);          // asphalt
        set(144 + k, 6 + k / 2, 20 + k, 5 + k / 3);    // grass
        set(176 + k, 16 + k, 27 + k, 46 + k);          // sky; the fog colour 184
    }
    for (int k = 0; k < 8; k++) {
        set(160 + k, 40 + 2 * k, 6 + k, 6 + k);        // barrier red
        set(168 + k, 48 + 2 * k, 48 + 2 * k, 46 + 2 * k);  // barrier white
        set(192 + k, 30 + 4 * k, 4 + k, 4 + k);        // team 0: red
        set(200 + k, 4 + k, 10 + 2 * k, 32 + 4 * k);   // team 1: blue
        set(208 + k, 34 + 4 * k, 30 + 4 * k, 4 + k);   // team 2: yellow
        set(216 + k, 4 + k, 28 + 4 * k, 8 + 2 * k);    // team 3: green
    }
    const int misc[16][3] = {{4, 4, 5},    {30, 30, 32}, {20, 34, 44}, {63, 63, 48}, {56, 8, 8},   {3, 3, 4},
                             {40, 40, 41}, {46, 46, 47}, {52, 52, 52}, {38, 32, 24}, {44, 36, 26}, {50, 44, 30},
                             {63, 56, 16}, {63, 36, 8},  {60, 30, 4},  {10, 20, 50}};
    for (int i = 0; i < 16; i++) set(224 + i, misc[i][0], misc[i][1], misc[i][2]);
    for (int k = 0; k < 4; k++) set(240 + k, 22 + 3 * k, 14 + 2 * k, 6 + k);  // bark
    for (int k = 0; k < 8; k++) set(244 + k, 4 + k, 18 + 3 * k, 6 + k);      // leaves
    for (int k = 0; k < 4; k++) set(252 + k, 36 + 6 * k, 36 + 6 * k, 40 + 5 * k);  // stand and roof
    if (night)
        for (size_t i = 3 * 128; i < 768; i++) p[i] = (uint8_t)(p[i] * 2 / 5);
    // Every entry distinct: nearest-colour ties would otherwise pick the first.
    for (int i = 1; i < 256; i++) {
        for (int guard = 0; guard < 64; guard++) {
            bool dup = false;
            for (int j = 0; j < i && !dup; j++)
                dup = std::memcmp(&p[3 * (size_t)i], &p[3 * (size_t)j], 3) == 0;
            if (!dup) break;
            p[3 * (size_t)i + 2] = (uint8_t)((p[3 * (size_t)i + 2] + 1) & 63);
        }
    }
    return p;
}

MkT2Scene mk_t2_scene() {
    MkT2Scene out;
    ObjectTable objects;
    enum { kField, kStand, kTree, kGantry };
    objects.objects = {mesh_field(), mesh_stand(), mesh_tree(), mesh_gantry()};
    MkMap &map = out.map;
    const std::vector<Stretch> lap = stretches();
    std::vector<std::array<P2, 2>> walls;  // drawn after the ground
    double from = 0;
    for (size_t k = 0; k < lap.size(); from += lap[k].length, k++) {
        const Stretch &st = lap[k];
        const std::vector<double> cuts = piece_cuts(st, k == 0);
        for (size_t i = 0; i + 1 < cuts.size(); i++) {
            const double s0 = from + cuts[i], s1 = from + cuts[i + 1];
            for (const Band &band : kBands) {
                const std::array<P2, 4> c = {grid_place(s0, band.lo), grid_place(s0, band.hi), grid_place(s1, band.hi),
                                             grid_place(s1, band.lo)};
                const bool start = k == 0 && i == 0 && band.kind == MK_T2_ASPHALT;
                add_ground_piece(map, objects, band, c, st.bend, start);
            }
            // The outer wall runs with the travel, the inner one against it.
            walls.push_back({grid_place(s0, -MK_T2_WALL_OFFSET), grid_place(s1, -MK_T2_WALL_OFFSET)});
            walls.push_back({grid_place(s1, MK_T2_WALL_OFFSET), grid_place(s0, MK_T2_WALL_OFFSET)});
        }
    }
    for (const auto &w : walls) add_wall(map, objects, w[0], w[1]);
    // Fields out to the draw distance, just below the ground.
    const int reach_x = MK_T2_CORNER_X + MK_T2_RADIUS + 64000, reach_z = MK_T2_CORNER_Z + MK_T2_RADIUS + 64000;
    for (int z = -reach_z; z < reach_z; z += kFieldSize)
        for (int x = -reach_x; x < reach_x; x += kFieldSize)
            map.pieces.push_back({kField, x + kFieldSize / 2, kFieldHeight, z + kFieldSize / 2, 0, 0, 0, 1});
    const int bottom = -(MK_T2_CORNER_Z + MK_T2_RADIUS);
    map.pieces.push_back({kStand, 0, 0, bottom - kStandBack, 0, 0, 0, 1});
    map.pieces.push_back({kGantry, 0, 0, bottom, 0, 0, 0, 1});
    // Trees in the infield and in a ring outside.
    for (int x = -40000; x <= 40000; x += 20000)
        for (int z = -12000; z <= 12000; z += 12000) map.pieces.push_back({kTree, x + (z / 6), 0, z, 0, 0, 0, 1});
    for (int k = 0; k < 24; k++) {
        auto p = mk_t2_beside(mk_t2_lap_length() * (k + 0.5) / 24, -14000);
        map.pieces.push_back({kTree, (int32_t)p[0], 0, (int32_t)p[1], 0, 0, 0, 1});
    }
    for (int k = 0; k < MK_T2_ROAD_POINTS; k++) {
        MkT2Pose p = mk_t2_centre(mk_t2_lap_length() * k / MK_T2_ROAD_POINTS);
        MkRoadPoint r;
        r.x = (int32_t)std::lround(p.x);
        r.y = (int32_t)std::lround(p.z);
        r.direction = (float)p.heading;
        map.road.push_back(r);
    }
    out.objects = std::move(objects.objects);
    return out;
}

std::vector<MkSpline> mk_t2_opp_paths() {
    const double offsets[MK_T2_LANES] = {0, 700, -700};
    std::vector<MkSpline> out;
    for (double off : offsets) {
        std::vector<std::array<int32_t, 3>> pts;
        for (int k = 0; k < MK_T2_PATH_POINTS; k++) {
            double s = mk_t2_lap_length() * k / MK_T2_PATH_POINTS;
            pts.push_back(point_at(s, off, slow_down(s)));
        }
        MkSpline sp = closed_path(pts);
        set_lengths(sp);
        out.push_back(sp);
    }
    return out;
}

MkSpline mk_t2_dir_path() {
    std::vector<std::array<int32_t, 3>> pts;
    for (double b : bend_starts()) pts.push_back(point_at(b, 0, 0));  // arrow kind 0: a bend to the left
    return closed_path(pts);
}

MkSpline mk_t2_ost_path() {
    std::vector<std::array<int32_t, 3>> pts;
    for (double b : bend_starts()) {
        for (double f : {0.25, 0.5, 0.75}) pts.push_back(point_at(b + f * kArc, 1800, 0));  // cones inside
        pts.push_back(point_at(b + 0.9 * kArc, -1800, 1));                                   // tyres outside
    }
    double before_line = mk_t2_lap_length() - 20000;
    pts.push_back(point_at(before_line, 2600, 2));  // barrels on both verges
    pts.push_back(point_at(before_line, -2600, 2));
    return closed_path(pts);
}

const char *const MK_T2_OBSTACLE_NAMES[3] = {"CONE", "TYRES", "BARREL"};

Bytes mk_pth_bytes(int32_t header, const std::vector<MkAnimNode> &nodes) {
    Bytes b;
    mk_put_i32(b, header);
    for (const MkAnimNode &n : nodes) {
        size_t at = b.size();
        b.resize(at + 100, 0);
        for (size_t i = 0; i < n.name.size() && i < 11; i++) b[at + i] = (uint8_t)n.name[i];
        b[at + 11] = (uint8_t)n.path;
        for (const auto &ch : n.channel) mk_put_key_channel(b, ch, (int32_t)ch.size(), 0);
    }
    return b;
}

void mk_put_key_channel(Bytes &b, const std::vector<MkAnimKey> &keys, int32_t count, int32_t kind) {
    size_t at = b.size();
    b.resize(at + 48, 0);
    for (int i = 0; i < 4; i++) b[at + 28 + (size_t)i] = (uint8_t)((uint32_t)count >> (8 * i));
    for (const MkAnimKey &k : keys) {
        at = b.size();
        b.resize(at + 44, 0);
        put_f(b, at + 8, k.time);
        put_f(b, at + 12, k.value);
        put_f(b, at + 16, k.out_tangent);
        put_f(b, at + 20, k.in_tangent);
        for (int i = 0; i < 4; i++) b[at + 28 + (size_t)i] = (uint8_t)((uint32_t)kind >> (8 * i));
    }
}

std::vector<MkAnimNode> mk_t2_anim_nodes() {
    std::vector<MkAnimNode> out;
    // The balloon: a circle of 24000 over the infield once every run, rising
    // and sinking twice; the keys' tangents are the circle's own slopes.
    MkAnimNode balloon;
    balloon.name = "balloon";
    balloon.path = '1';
    const double r = 24000, w = 2 * kPi;
    for (int k = 0; k <= 4; k++) {
        double t = k / 4.0;
        auto key = [&](double v, double d) { return MkAnimKey{(float)t, (float)v, (float)d, (float)d}; };
        balloon.channel[0].push_back(key(r * std::cos(w * t), -w * r * std::sin(w * t)));
        balloon.channel[1].push_back(key(r * std::sin(w * t), w * r * std::cos(w * t)));
        balloon.channel[2].push_back(key(5200 + 600 * std::sin(2 * w * t), 2 * w * 600 * std::cos(2 * w * t)));
    }
    out.push_back(balloon);
    // The plane: a straight pass over the top straight, descending.
    MkAnimNode plane;
    plane.name = "plane";
    plane.path = 'a';
    const float x0 = 120000, x1 = -120000, z = 64000, y0 = 4500, y1 = 3500;
    plane.channel[0] = {{0, x0, x1 - x0, x1 - x0}, {1, x1, x1 - x0, x1 - x0}};
    plane.channel[1] = {{0, z, 0, 0}, {1, z, 0, 0}};
    plane.channel[2] = {{0, y0, y1 - y0, y1 - y0}, {1, y1, y1 - y0, y1 - y0}};
    out.push_back(plane);
    // The crowd's place: the grandstand.
    MkAnimNode crowd;
    crowd.name = "crowd";
    crowd.path = 'B';
    const float stand_z = -(float)(MK_T2_CORNER_Z + MK_T2_RADIUS + kStandBack);
    crowd.channel[0] = {{0, 0, 0, 0}};
    crowd.channel[1] = {{0, stand_z, 0, 0}};
    crowd.channel[2] = {{0, 1500, 0, 0}};
    out.push_back(crowd);
    return out;
}

Bytes mk_mcm_bytes(const std::vector<MkCameraPoint> &points, int32_t count_word) {
    Bytes b;
    mk_put_i32(b, count_word >= 0 ? count_word : (int32_t)points.size());
    for (const MkCameraPoint &p : points) {
        mk_put_i32(b, p.x);
        mk_put_i32(b, p.height);
        mk_put_i32(b, p.z);
        mk_put_f32(b, p.pitch);
        mk_put_f32(b, p.yaw);
        mk_put_f32(b, p.roll);
        mk_put_i32(b, p.kind);
        mk_put_f32(b, p.zoom);
    }
    return b;
}

std::vector<MkCameraPoint> mk_t2_cameras() {
    // In lap order, 1200 beyond the outer wall,
    // each looking at the road beside it.  The first one stands
    // MK_T2_FINISH_CAMERA past the start line and turns after the cars
    // (it is the one a finished car is seen by): from there its sight of
    // the cars that it is chosen for passes clear of the start gantry's
    // post.  Kinds: 0 fixed, 1 panning, 2 rail, 3 orbit, 4 following.
    std::vector<MkCameraPoint> out;
    for (int k = 0; k < MK_T2_CAMERAS; k++) {
        double s = mk_t2_lap_length() * k / MK_T2_CAMERAS + (k == 0 ? MK_T2_FINISH_CAMERA : 0);
        auto eye = mk_t2_beside(s, -(MK_T2_WALL_OFFSET + 1200));
        MkCameraPoint p;
        p.x = (int32_t)std::lround(eye[0]);
        p.z = (int32_t)std::lround(eye[1]);
        p.height = 1100 + 150 * (k % 3);
        p.kind = k == 10 ? 0 : k == 7 ? 3 : k == 13 ? 4 : k % 5 == 2 ? 2 : 1;
        p.zoom = p.kind == 2 ? 0.3f : p.kind >= 3 ? 0.5f : 0.0f;
        MkT2Pose target = mk_t2_centre(k == 0 ? s - MK_T2_FINISH_CAMERA : s);
        auto a = angles_toward({(double)p.x, (double)p.height, (double)p.z}, {target.x, 0, target.z});
        p.pitch = a[0];
        p.yaw = a[1];
        out.push_back(p);
    }
    return out;
}

std::string mk_t2_track_dtr_text(int track) {
    // The header: depth (negated), three words nobody reads, the fog
    // colour, the two see-through colours (r, g, b) and the preferred
    // handling set-up for dry, wet and snow tyres.  Comments stand on lines
    // of their own: the race's loader takes every 'd' number of the others.
    (void)track;
    std::string t = "* track data: depth, fog colour, see-through colours, preferred set-up\r\n"
                    "TRACK_DATA\r\n"
                    "  d-45000 d0 d0 d0 d184 d140 d190 d255 d255 d210 d120 d2 d2 d2\r\n"
                    "* surfaces: kind, grip of dry, wet and snow tyres, bumps, puffs, spread, rolling and skid sounds\r\n"
                    "  d0 f1.0 f1.0 f0.85 d1 d1 d4 d0 d1\r\n"
                    "  d1 f0.55 f0.6 f0.7 d3 d6 d8 d1 d2\r\n"
                    "  d2 f0.9 f0.9 f0.8 d2 d1 d4 d0 d1\r\n";
    for (int j = 0; j < 3; j++) t += "  d-1 f0.0 f0.0 f0.0 d0 d0 d0 d0 d0\r\n";
    t += "END_LIST\r\n\r\n";
    t += "* obstacles: the model's name and six words the race does not read\r\n";
    t += mk_dtr_section("OSTACLES", {"sCONE d0 d0 d0 d0 d0 d0", "sTYRES d0 d0 d0 d0 d0 d0", "sBARREL d0 d0 d0 d0 d0 d0"});
    t += "\r\n* animations: model, period, start, trigger distance, flags, path, lap, sound\r\n";
    t += mk_dtr_section("ANIMATIONS", {"sBALLOON f40.0 f0.0 f-1.0 d0 d0 d0 d0",
                                       "sPLANE f12.0 f0.0 f30000.0 d1 d9 d0 d33",
                                       "s@CROWD f1.0 f0.0 f-1.0 d0 d10 d0 d32"});
    return t;
}

void mk_add_t2_tracks(MkGame &g) {
    if (g.game != 2) return;
    const MkT2Scene scene = mk_t2_scene();
    const Bytes unr = mk_unr_bytes(scene.objects), mmp = mk_mmp_bytes(mk_bin_cells(scene.map));
    const Bytes mlb = mk_mlb_bytes(materials());
    const Bytes opp = mk_spl_bytes(mk_t2_opp_paths()), dir = mk_spl_bytes({mk_t2_dir_path()});
    const Bytes ost = mk_spl_bytes({mk_t2_ost_path()});
    const Bytes pth = mk_pth_bytes((int32_t)mk_t2_anim_nodes().size(), mk_t2_anim_nodes());
    const Bytes mcm = mk_mcm_bytes(mk_t2_cameras());
    for (int t = 1; t <= 7; t++) {
        const std::string n = std::to_string(t), map = "MAP" + n;
        g.put(map, map + "DAT.DTR", mk_bytes(mk_t2_track_dtr_text(t)));
        g.put(map, map + "OPP.SPL", opp);
        g.put(map, map + "DIR.SPL", dir);
        g.put(map, map + "OST.SPL", ost);
        g.put(map, map + ".PTH", pth);
        g.put(map, "CAMERAS" + n + ".MCM", mcm);
        // Day and (but on tracks 5 and 7) night views; the night darkens
        // the world's colours.
        for (int night = 0; night < 2; night++) {
            std::string view = map + (night ? "L11" : "L01");
            if (!g.containers.count(view)) continue;
            MkPalette6 pal = mk_t2_palette(night != 0);
            g.put(view, map + ".UNR", unr);
            g.put(view, map + ".MMP", mmp);
            g.put(view, map + ".MLB", mlb);
            g.put(view, map + ".COL", mk_col_bytes(pal));
            g.put(view, map + ".BCK", backdrop(pal));
            mk_add_t2_view_models(g, view);
        }
        // The high-resolution set's palette, which the plain menu shows its
        // pages in.
        if (g.containers.count(map + "H01")) g.put(map + "H01", map + ".COL", mk_col_bytes(mk_t2_palette(false)));
    }
}
