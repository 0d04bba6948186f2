// Track 1 of the generated first game (the layout is described in mk_track1.h).
#include <algorithm>
#include <cmath>

#include "mk_build.h"
#include "mk_props.h"
#include "mk_track1.h"
#include "mk_world.h"
#include "world/material.h"
#include "world/spline.h"

namespace {

using V3 = std::array<int16_t, 3>;
using UV = std::array<int16_t, 2>;

constexpr double kPi = 3.14159265358979323846;
constexpr int kRoadMat = 0, kWallMat = 1, kFlatMat = 2, kTreeMat = 3, kGlassMat = 4, kChromeMat = 5, kBoardMat = 6;
constexpr int kWallFlat = 50, kDeckSide = 9, kDeckTop = 20, kBoardBack = 8, kLandColour = 34;

using BlockBuilder = MkBlockBuilder;

std::vector<UV> quad_uv() { return mk_quad_uv(); }

// Road height inside a ramp tile: 0 at z = +2000 rising to `rise` at z = -2000.
int16_t ramp_y(int z, int rise) { return (int16_t)(rise * (2000 - z) / 4000); }

// The road: 2 x 2 quads, u from the outer edge (0) to the centre (255).
void road_quads(BlockBuilder &bb, int rise) {
    for (int qx = 0; qx < 2; qx++)
        for (int qz = 0; qz < 2; qz++) {
            int x0 = qx ? 0 : -2000, x1 = qx ? 2000 : 0, z0 = qz ? 0 : -2000, z1 = qz ? 2000 : 0;
            int16_t u0 = qx ? 255 : 0, u1 = qx ? 0 : 255;
            std::vector<V3> c = {{(int16_t)x0, ramp_y(z0, rise), (int16_t)z0},
                                 {(int16_t)x1, ramp_y(z0, rise), (int16_t)z0},
                                 {(int16_t)x1, ramp_y(z1, rise), (int16_t)z1},
                                 {(int16_t)x0, ramp_y(z1, rise), (int16_t)z1}};
            std::vector<UV> uv = {{u0, 0}, {u1, 0}, {u1, 255}, {u0, 255}};
            bb.add(c, uv, kRoadMat, 0, {0, 1, 0}, true);
        }
}

// A wall along z at x = side (+-2000), seen from the road on its inner face.
void wall_along_z(BlockBuilder &bb, int side, int rise) {
    int16_t x = (int16_t)side;
    std::vector<V3> c = {{x, ramp_y(-2000, rise), -2000},
                         {x, (int16_t)(ramp_y(-2000, rise) + 300), -2000},
                         {x, (int16_t)(ramp_y(2000, rise) + 300), 2000},
                         {x, ramp_y(2000, rise), 2000}};
    float in = side > 0 ? -1.0f : 1.0f;
    bb.add(c, quad_uv(), kWallMat, 0, {in, 0, 0});
    bb.add(c, {}, kFlatMat, kWallFlat, {-in, 0, 0});
}

// A wall along x at z = -2000 (the corner tile's far side).
void wall_along_x(BlockBuilder &bb) {
    std::vector<V3> c = {{-2000, 0, -2000}, {-2000, 300, -2000}, {2000, 300, -2000}, {2000, 0, -2000}};
    bb.add(c, quad_uv(), kWallMat, 0, {0, 0, 1});
    bb.add(c, {}, kFlatMat, kWallFlat, {0, 0, -1});
}

// A box's four sides (no top or bottom), seen from outside.
void box_sides(BlockBuilder &bb, int x0, int x1, int y0, int y1, int z0, int z1, int material, int flat,
               std::vector<std::array<float, 3>> *vertex_normals = nullptr) {
    auto X = [](int v) { return (int16_t)v; };
    struct Side {
        std::vector<V3> c;
        std::array<float, 3> out;
    };
    std::vector<Side> sides = {
        {{{X(x0), X(y0), X(z0)}, {X(x1), X(y0), X(z0)}, {X(x1), X(y1), X(z0)}, {X(x0), X(y1), X(z0)}}, {0, 0, -1}},
        {{{X(x1), X(y0), X(z1)}, {X(x0), X(y0), X(z1)}, {X(x0), X(y1), X(z1)}, {X(x1), X(y1), X(z1)}}, {0, 0, 1}},
        {{{X(x0), X(y0), X(z1)}, {X(x0), X(y0), X(z0)}, {X(x0), X(y1), X(z0)}, {X(x0), X(y1), X(z1)}}, {-1, 0, 0}},
        {{{X(x1), X(y0), X(z0)}, {X(x1), X(y0), X(z1)}, {X(x1), X(y1), X(z1)}, {X(x1), X(y1), X(z0)}}, {1, 0, 0}},
    };
    for (const Side &s : sides) {
        bb.add(s.c, material == kFlatMat ? std::vector<UV>{} : quad_uv(), material, flat, s.out);
        if (vertex_normals)
            for (int i = 0; i < 4; i++) vertex_normals->push_back(s.out);
    }
}

Bytes mesh_road() {
    BlockBuilder bb;
    road_quads(bb, 0);
    wall_along_z(bb, -2000, 0);
    wall_along_z(bb, 2000, 0);
    return bb.bytes("ROAD", 2900);
}

Bytes mesh_corner() {
    BlockBuilder bb;
    road_quads(bb, 0);
    wall_along_z(bb, -2000, 0);
    wall_along_x(bb);
    return bb.bytes("CORNER", 2900);
}

Bytes mesh_ramp() {
    BlockBuilder bb;
    road_quads(bb, MK_T1_RAISED_HEIGHT);
    wall_along_z(bb, -2000, MK_T1_RAISED_HEIGHT);
    wall_along_z(bb, 2000, MK_T1_RAISED_HEIGHT);
    return bb.bytes("RAMP", 2950);
}

Bytes mesh_deck() {
    BlockBuilder bb;
    std::vector<V3> top = {{-3000, 0, -800}, {3000, 0, -800}, {3000, 0, 800}, {-3000, 0, 800}};
    std::vector<V3> bottom = {{-3000, -120, -800}, {3000, -120, -800}, {3000, -120, 800}, {-3000, -120, 800}};
    bb.add(top, {}, kFlatMat, kDeckTop, {0, 1, 0}, true);
    bb.add(bottom, {}, kFlatMat, kDeckTop, {0, -1, 0});
    box_sides(bb, -3000, 3000, -120, 0, -800, 800, kFlatMat, kDeckSide);
    return bb.bytes("DECK", 3200);
}

Bytes mesh_grass() {
    BlockBuilder bb;
    std::vector<V3> c = {{-2000, 0, -2000}, {2000, 0, -2000}, {2000, 0, 2000}, {-2000, 0, 2000}};
    bb.add(c, {}, kFlatMat, MK_T1_GRASS_COLOUR, {0, 1, 0}, true);
    return bb.bytes("GRAeSS", 2900);
}

// Across the road (mesh x) at z = 0, seen from both sides.
Bytes mesh_glass() {
    BlockBuilder bb;
    std::vector<V3> c = {{-2300, 1400, 0}, {2300, 1400, 0}, {2300, 2000, 0}, {-2300, 2000, 0}};
    bb.add(c, quad_uv(), kGlassMat, 0, {0, 0, 1});
    bb.add(c, quad_uv(), kGlassMat, 0, {0, 0, -1});
    return bb.bytes("GLASS", 3000);
}

// Two chrome posts, with per-vertex normals for the reflection mapping.
Bytes mesh_gantry() {
    BlockBuilder bb;
    std::vector<std::array<float, 3>> normals;
    box_sides(bb, -2400, -2200, 0, 2000, -100, 100, kChromeMat, 0, &normals);
    box_sides(bb, 2200, 2400, 0, 2000, -100, 100, kChromeMat, 0, &normals);
    bb.b.vertex_normals = normals;
    return bb.bytes("GANTRY", 3200);
}

// Faces +z (toward the road when placed with heading 0 south of it).
Bytes mesh_board() {
    BlockBuilder bb;
    std::vector<V3> c = {{1500, 300, 0}, {-1500, 300, 0}, {-1500, 1300, 0}, {1500, 1300, 0}};
    std::vector<UV> uv = {{0, 255}, {255, 255}, {255, 0}, {0, 0}};
    bb.add(c, uv, kBoardMat, 0, {0, 0, 1});
    bb.add(c, {}, kFlatMat, kBoardBack, {0, 0, -1});
    return bb.bytes("BOARD", 2000);
}

// Two crossed cut-out quads, each seen from both sides.
Bytes mesh_tree() {
    BlockBuilder bb;
    std::vector<UV> uv = {{0, 255}, {255, 255}, {255, 0}, {0, 0}};
    std::vector<V3> a = {{-600, 0, 0}, {600, 0, 0}, {600, 1500, 0}, {-600, 1500, 0}};
    std::vector<V3> b = {{0, 0, -600}, {0, 0, 600}, {0, 1500, 600}, {0, 1500, -600}};
    bb.add(a, uv, kTreeMat, 0, {0, 0, 1});
    bb.add(a, uv, kTreeMat, 0, {0, 0, -1});
    bb.add(b, uv, kTreeMat, 0, {1, 0, 0});
    bb.add(b, uv, kTreeMat, 0, {-1, 0, 0});
    return bb.bytes("TREE", 1700);
}

// --- The land round the loop (layer 1: drawn, never ground) ---

// Fields of a few greens from the loop's outer edge out to 32000 each way
// about the origin, the loop's rectangle left open.
Bytes mesh_fields() {
    BlockBuilder bb;
    const int xs[] = {-32000, -24000, -16000, -8000, 0, 8000, 16000, 24000, 32000};
    const int ys[] = {-32000, -24000, -16000, -10000, 0, 10000, 16000, 24000, 32000};
    const int greens[4] = {33, 35, 37, 39};
    for (int i = 0; i + 1 < 9; i++)
        for (int j = 0; j + 1 < 9; j++) {
            const int x0 = xs[i], x1 = xs[i + 1], y0 = ys[j], y1 = ys[j + 1];
            if (x0 >= -MK_T1_OUTER_X && x1 <= MK_T1_OUTER_X && y0 >= -MK_T1_OUTER_Y && y1 <= MK_T1_OUTER_Y) continue;
            auto X = [](int v) { return (int16_t)v; };
            bb.add({{X(x0), 0, X(y0)}, {X(x1), 0, X(y0)}, {X(x1), 0, X(y1)}, {X(x0), 0, X(y1)}}, {}, kFlatMat,
                   greens[(i * 3 + j * 5) % 4], {0, 1, 0});
        }
    return bb.bytes("FIELDS", 46000);
}

// Plain land, 64000 square: the colour of the backdrop's strip under the
// horizon, so that the two meet.
Bytes mesh_land() {
    BlockBuilder bb;
    bb.add({{-32000, 0, -32000}, {32000, 0, -32000}, {32000, 0, 32000}, {-32000, 0, 32000}}, {}, kFlatMat, kLandColour,
           {0, 1, 0});
    return bb.bytes("LAND", 46000);
}

// The raised right column's sides, from the land up to the road under its
// walls, seen from outside and from the infield (placed at the column's
// centre, heading 0: mesh z is world y).
Bytes mesh_bank() {
    BlockBuilder bb;
    const int16_t top = MK_T1_RAISED_HEIGHT;
    for (int side : {-MK_T1_HALF_WIDTH, MK_T1_HALF_WIDTH}) {
        const int16_t x = (int16_t)side;
        bb.add({{x, 0, -6000}, {x, top, -2000}, {x, top, 2000}, {x, 0, 6000}}, {}, kFlatMat, kWallFlat,
               {side > 0 ? 1.0f : -1.0f, 0, 0});
    }
    return bb.bytes("BANK", 6400);
}

// Two pillars under the bridge deck, one in the infield, one outside the
// loop (placed at the deck's centre, heading 0).
Bytes mesh_pillars() {
    BlockBuilder bb;
    const int top = MK_T1_DECK_HEIGHT - 120;
    for (int z : {-2700, 2700}) box_sides(bb, -150, 150, 0, top, z - 150, z + 150, kFlatMat, kDeckSide);
    return bb.bytes("PILLARS", 3200);
}

// --- Palette, textures and the backdrop ---

MkPalette6 palette() {
    MkPalette6 p{};
    auto set = [&](int i, int r, int g, int b) {
        p[3 * (size_t)i] = (uint8_t)(r & 63);
        p[3 * (size_t)i + 1] = (uint8_t)(g & 63);
        p[3 * (size_t)i + 2] = (uint8_t)(b & 63);
    };
    const int ui[16][3] = {{0, 0, 0},    {63, 63, 63}, {63, 0, 0},   {0, 63, 0},   {0, 0, 63},   {63, 63, 0},
                           {63, 0, 63},  {0, 63, 63},  {32, 32, 32}, {48, 48, 48}, {8, 8, 8},    {63, 32, 0},
                           {63, 48, 16}, {32, 0, 0},   {0, 32, 0},   {0, 0, 32}};
    for (int i = 0; i < 16; i++) set(i, ui[i][0], ui[i][1], ui[i][2]);
    for (int k = 0; k < 16; k++) {
        set(16 + k, 12 + k, 12 + k, 14 + k);         // asphalt
        set(32 + k, 6 + k / 2, 22 + k, 5 + k / 3);   // grass
        set(48 + k, 34 + k, 12 + k / 2, 8 + k / 3);  // brick
        set(MK_T1_SKY_FIRST + k, 16 + k, 27 + k, 46 + k);  // sky
        set(80 + k, 48 + k, 38 + k, 4 + k / 2);      // billboard
        set(96 + k, 2 + k / 2, 12 + k, 3 + k / 4);   // tree
        set(112 + k, 22 + k, 50 + k / 4, 56 + k / 3);  // glass
        set(128 + k, 22 + 2 * k, 24 + 2 * k, 28 + 2 * k);  // chrome
    }
    for (int i = 144; i < 256; i++) set(i, (i * 7) % 64, (i * 13 + 5) % 64, (i * 29 + 11) % 64);
    // The HUD's glyphs are shade 15 of a colour bank with a shadow of shade 6:
    // in the banks the race's texts use, a bright colour over a near-black
    // shadow, which no surface of the track uses (see hud_shade_free).
    const int text[][4] = {{1, 62, 62, 63},  {2, 63, 58, 22}, {3, 63, 44, 30}, {5, 63, 60, 16},
                           {6, 63, 24, 20},  {7, 40, 60, 63}, {14, 52, 52, 56}};
    for (const auto &t : text) {
        set(16 * t[0] + 15, t[1], t[2], t[3]);
        set(16 * t[0] + 6, 3, 3, 4);
    }
    set(159, 60, 60, 62);  // bank 9 (the CD panel's songs); its shade 6 is model 0's body
    // Every entry distinct: nearest-colour ties would otherwise pick the first.
    for (int i = 1; i < 256; i++) {
        for (int guard = 0; guard < 64; guard++) {
            bool dup = false;
            for (int j = 0; j < i && !dup; j++)
                dup = p[3 * (size_t)i] == p[3 * (size_t)j] && p[3 * (size_t)i + 1] == p[3 * (size_t)j + 1] &&
                      p[3 * (size_t)i + 2] == p[3 * (size_t)j + 2];
            if (!dup) break;
            p[3 * (size_t)i + 2] = (uint8_t)((p[3 * (size_t)i + 2] + 1) & 63);
        }
    }
    return p;
}

Bytes texture(int w, int h, uint32_t seed, int (*texel)(int u, int v, int noise, int frame), int frame = 0) {
    return mk_texture(w, h, seed, texel, frame);
}

// A shade of a 16-entry ramp (noise 0..15) other than the HUD's shades 6
// and 15 (the palette keeps those for the texts).
int hud_shade_free(int base, int noise) {
    int k = noise % 14;
    return base + (k >= 6 ? k + 1 : k);
}

int road_texel(int u, int v, int noise, int) {
    if (u < 10) return 1;                              // edge line
    if (u >= 244 && (v / 16) % 2 == 0) return 5;       // centre dashes
    return hud_shade_free(16, noise & 7);
}
int wall_texel(int u, int v, int noise, int) {
    if (v % 8 == 0 || (u + (v / 8) % 2 * 8) % 16 == 0) return 9;
    return hud_shade_free(48, noise);
}
int tree_texel(int u, int v, int noise, int) {
    int du = u > 128 ? u - 128 : 128 - u;
    if (v < 48 && du < v * 2 + 4) return hud_shade_free(96, noise);
    if (v >= 48 && du < 10) return 52;
    return 0;  // transparent
}
int glass_texel(int u, int v, int, int) { return 20 + ((u / 32 + v / 4) % 4) * 6; }
int chrome_texel(int, int v, int, int) { return 128 + v / 4; }
int board_texel(int u, int v, int, int frame) {
    if (v < 3 || v > 28) return 1;
    return ((u + frame * 16) / 16) % 2 ? 80 + frame * 4 : 88 + (u / 64);
}

std::vector<MkMaterial> materials() {
    std::vector<MkMaterial> m(7);
    m[kRoadMat] = {MAT_SOLID, 256, 64, {texture(256, 64, 1, road_texel)}};
    m[kWallMat] = {MAT_SOLID, 256, 32, {texture(256, 32, 2, wall_texel)}};
    m[kFlatMat] = {MAT_FLAT, 0, 0, {}};
    m[kTreeMat] = {MAT_CUTOUT, 256, 64, {texture(256, 64, 3, tree_texel)}};
    m[kGlassMat] = {MAT_SEE_THROUGH, 256, 16, {texture(256, 16, 4, glass_texel)}};
    m[kChromeMat] = {MAT_REFLECTIVE, 256, 64, {texture(256, 64, 5, chrome_texel)}};
    m[kBoardMat] = {MAT_SOLID, 256, 32, {}};
    for (int f = 0; f < 4; f++) m[kBoardMat].frames.push_back(texture(256, 32, 6, board_texel, f));
    return m;
}

Bytes backdrop(const MkPalette6 &pal) {
    const int w = 1024, h = 128, horizon = h - 22;
    Bytes px((size_t)w * h);
    for (int x = 0; x < w; x++) {
        double a = 2 * kPi * x / w;
        int hill = 12 + (int)std::lround(7 * std::sin(3 * a) + 4 * std::sin(7 * a + 1));
        for (int y = 0; y < h; y++) {
            int c;
            if (y >= horizon) c = kLandColour;
            else if (y >= horizon - hill) c = 40 + (y % 3);
            else c = MK_T1_SKY_FIRST + y * (MK_T1_SKY_COUNT - 1) / horizon;
            px[(size_t)y * w + (size_t)x] = (uint8_t)c;
        }
    }
    return mk_pcx_bytes(w, h, px, mk_palette8(pal));
}

// --- The layout ---

struct Tile {
    int x, y, heading, mesh, height;
};

// The loop's tiles in driving order from the one after the start line.
std::vector<Tile> loop_tiles() {
    std::vector<Tile> t;
    for (int x = 2000; x <= 10000; x += 4000) t.push_back({x, -8000, 512, MK_T1_ROAD, 0});
    t.push_back({14000, -8000, 512, MK_T1_CORNER, 0});
    t.push_back({14000, -4000, 1024, MK_T1_RAMP, 0});
    t.push_back({14000, 0, 1024, MK_T1_ROAD, MK_T1_RAISED_HEIGHT});
    t.push_back({14000, 4000, 0, MK_T1_RAMP, 0});  // turned back: it falls toward +y
    t.push_back({14000, 8000, 1024, MK_T1_CORNER, 0});
    for (int x = 10000; x >= -10000; x -= 4000) t.push_back({x, 8000, 1536, MK_T1_ROAD, 0});
    t.push_back({-14000, 8000, 1536, MK_T1_CORNER, 0});
    for (int y = 4000; y >= -4000; y -= 4000) t.push_back({-14000, y, 0, MK_T1_ROAD, 0});
    t.push_back({-14000, -8000, 0, MK_T1_CORNER, 0});
    for (int x = -10000; x <= -2000; x += 4000) t.push_back({x, -8000, 512, MK_T1_ROAD, 0});
    return t;
}

// The centre line's corners in driving order from the start line.
std::vector<std::array<double, 2>> centre_polygon(double offset) {
    double cx = MK_T1_CENTRE_X - offset, cy = MK_T1_CENTRE_Y - offset;  // + offset toward the infield
    return {{0, -cy}, {cx, -cy}, {cx, cy}, {-cx, cy}, {-cx, -cy}};
}

// Points along a lane every ~2000, node 0 on the start line.
std::vector<std::array<int32_t, 3>> lane_points(double offset) {
    auto poly = centre_polygon(offset);
    poly.push_back(poly[0]);
    std::vector<std::array<int32_t, 3>> pts;
    for (size_t i = 0; i + 1 < poly.size(); i++) {
        double dx = poly[i + 1][0] - poly[i][0], dy = poly[i + 1][1] - poly[i][1];
        double len = std::sqrt(dx * dx + dy * dy);
        int m = std::max(1, (int)std::lround(len / 2000.0));
        for (int k = 0; k < m; k++) {
            double x = poly[i][0] + dx * k / m, y = poly[i][1] + dy * k / m;
            pts.push_back({(int32_t)std::lround(x), (int32_t)std::lround(y),
                           (int32_t)std::lround(mk_t1_road_height((float)x, (float)y))});
        }
    }
    return pts;
}

float travel_heading(double x, double y) {
    // Which side of the rectangle (x, y) lies on, with the corners' bisectors.
    bool right = x >= MK_T1_CENTRE_X - 1, left = x <= -MK_T1_CENTRE_X + 1;
    bool top = y >= MK_T1_CENTRE_Y - 1, bottom = y <= -MK_T1_CENTRE_Y + 1;
    if (bottom && right) return (float)(0.75 * kPi);
    if (top && right) return (float)(1.25 * kPi);
    if (top && left) return (float)(1.75 * kPi);
    if (bottom && left) return (float)(0.25 * kPi);
    if (bottom) return (float)(0.5 * kPi);
    if (right) return (float)kPi;
    if (top) return (float)(1.5 * kPi);
    return 0.0f;
}

void add_walls(MkMap &map, const Tile &t) {
    // Edges in mesh coordinates: x = -2000 and x = +2000 (along z) for
    // straights and ramps, x = -2000 and z = -2000 for corners.
    double h = t.heading * 2 * kPi / 2048.0, c = std::cos(h), s = std::sin(h);
    auto world = [&](double mx, double mz) {
        return std::array<double, 2>{t.x + mx * c - mz * s, t.y + mx * s + mz * c};
    };
    std::vector<std::array<double, 4>> edges;  // mx0, mz0, mx1, mz1
    edges.push_back({-2000, -2000, -2000, 2000});
    if (t.mesh == MK_T1_CORNER) edges.push_back({-2000, -2000, 2000, -2000});
    else edges.push_back({2000, -2000, 2000, 2000});
    for (const auto &e : edges) {
        for (int half = 0; half < 2; half++) {
            auto a = world(e[0] + (e[2] - e[0]) * half / 2, e[1] + (e[3] - e[1]) * half / 2);
            auto b = world(e[0] + (e[2] - e[0]) * (half + 1) / 2, e[1] + (e[3] - e[1]) * (half + 1) / 2);
            MkWall w;
            w.start_x = (int32_t)std::lround(a[0]);
            w.start_y = (int32_t)std::lround(a[1]);
            w.end_x = (int32_t)std::lround(b[0]);
            w.end_y = (int32_t)std::lround(b[1]);
            w.ref_x = (w.start_x + w.end_x) / 2;
            w.ref_y = (w.start_y + w.end_y) / 2;
            // The normal (cos d, -sin d) toward the tile's centre.
            double nx = t.x - w.ref_x, ny = t.y - w.ref_y;
            if (std::fabs(nx) > std::fabs(ny)) ny = 0, nx = nx > 0 ? 1 : -1;
            else nx = 0, ny = ny > 0 ? 1 : -1;
            double d = std::atan2(-ny, nx);
            if (t.x == -MK_T1_CENTRE_X && t.mesh != MK_T1_CORNER) d += kPi;  // the left column: stored turned
            w.direction = (float)d;
            map.walls.push_back(w);
        }
    }
}

MkMap track_map() {
    MkMap map;
    for (const Tile &t : loop_tiles()) {
        MkPiece p;
        p.mesh = t.mesh;
        p.x = t.x;
        p.y = t.y;
        p.height = t.height;
        p.heading = t.heading;
        map.pieces.push_back(p);
        add_walls(map, t);
    }
    map.pieces.push_back({MK_T1_DECK, MK_T1_DECK_X, MK_T1_DECK_HEIGHT, MK_T1_DECK_Y, 1536, 0, 0, 0});
    for (int y = -4000; y <= 4000; y += 4000)
        for (int x = -10000; x <= 10000; x += 4000) map.pieces.push_back({MK_T1_GRASS, x, 0, y, 0, 0, 0, 0});
    map.pieces.push_back({MK_T1_GLASS, 0, 0, -8000, 512, 0, 0, 1});
    map.pieces.push_back({MK_T1_GANTRY, 0, 0, -8000, 512, 0, 0, 1});
    map.pieces.push_back({MK_T1_BOARD, -6000, 0, -11000, 0, -1, 0, 1});
    map.pieces.push_back({MK_T1_TREE, -8000, 0, 2000, 0, 0, 0, 1});
    map.pieces.push_back({MK_T1_TREE, 0, 0, -2000, 300, 0, 0, 1});
    map.pieces.push_back({MK_T1_TREE, 8000, 0, 2000, 700, 0, 0, 1});
    // The land round the loop, drawn to the horizon from every camera:
    // fields out to 32000, then plain land out to 160000 each way.
    map.pieces.push_back({MK_T1_FIELDS, 0, 0, 0, 0, 0, 0, 1});
    for (int i = -2; i <= 2; i++)
        for (int j = -2; j <= 2; j++)
            if (i || j) map.pieces.push_back({MK_T1_LAND, 64000 * i, 0, 64000 * j, 0, 0, 0, 1});
    map.pieces.push_back({MK_T1_BANK, MK_T1_CENTRE_X, 0, 0, 0, 0, 0, 1});
    map.pieces.push_back({MK_T1_PILLARS, MK_T1_DECK_X, 0, MK_T1_DECK_Y, 0, 0, 0, 1});
    for (const auto &p : lane_points(0)) {
        MkRoadPoint r;
        r.x = p[0];
        r.y = p[1];
        r.direction = travel_heading(p[0], p[1]);
        map.road.push_back(r);
    }
    return map;
}

std::vector<MkSpline> lanes(bool reversed) {
    const double offsets[4] = {0, 700, -700, 0};
    std::vector<MkSpline> out;
    for (int i = 0; i < 4; i++) {
        auto pts = lane_points(offsets[i]);
        if (reversed) {
            // The same places driven the other way, node 0 still on the start line.
            std::vector<std::array<int32_t, 3>> r{pts[0]};
            for (size_t k = pts.size() - 1; k > 0; k--) r.push_back(pts[k]);
            pts = r;
        }
        int n = (int)pts.size();
        out.push_back(mk_closed_spline(pts, n - 1 - i));
    }
    return out;
}

std::vector<MkSpline> posts(bool intro) {
    std::vector<std::array<int32_t, 3>> p = mk_t1_posts(intro);
    return {mk_closed_spline(p)};
}

Bytes markers(bool reversed) {
    std::vector<MkMarkRecord> m = {
        mk_marker(2600, 0, 1.0f, 1.0f, MRK_EXTRA_TIME, 0, -8000),
        mk_marker(2600, 0, 0.95f, 1.0f, 0, 14000, -4000),
        mk_marker(2600, 0, 1.0f, 1.0f, 0, 14000, 4000),
        mk_marker(2600, 1, 1.0f, 1.0f, MRK_EXTRA_TIME, MK_T1_DECK_X, MK_T1_DECK_Y),
        mk_marker(2600, 0, 1.0f, 0.85f, 0, -14000, 4000),
        mk_marker(2600, 0, 1.0f, 1.0f, 0, -14000, -4000),
    };
    if (reversed) {
        std::vector<MkMarkRecord> r{m[0]};
        for (size_t k = m.size() - 1; k > 0; k--) r.push_back(m[k]);
        m = r;
    }
    return mk_mrk_bytes(m);
}

Bytes gates() {
    return mk_mrk_bytes({mk_gate(500, 3, 4000, -8800), mk_gate(500, 3, 8000, -7200), mk_gate(500, 3, 12000, -8800),
                         mk_gate(500, 3, -4000, 7200), mk_gate(500, 3, -8000, 8800), mk_gate(500, 3, -12000, 7200)});
}

void track_folder(MkGame &g, const std::string &folder, bool reversed) {
    g.put(folder, "MAP1OPP.SPL", mk_spl_bytes(lanes(reversed)));
    g.put(folder, "MAP1RPL.SPL", mk_spl_bytes(posts(false)));
    g.put(folder, "MAP1CAM.SPL", mk_spl_bytes(posts(true)));
    g.put(folder, "MAP1.MRK", markers(reversed));
    g.put(folder, "MAP1SLA.MRK", gates());
    std::string dtr = "* track 1: fog colour, eye height, marker and cones bonus\r\n" +
                      mk_dtr_section("TRACK_DATA", {"d72 d300 d50 d20"}) +
                      "* opponents: target speed, acceleration, deceleration, catch-up, steering gain\r\n" +
                      mk_dtr_section("OPPONENTS", {"f11000.0 f2600.0 f6000.0 f900.0 f0.0001",
                                                   "f10500.0 f2500.0 f6000.0 f900.0 f0.0001",
                                                   "f10000.0 f2400.0 f6000.0 f800.0 f0.0001",
                                                   "f9500.0 f2300.0 f6000.0 f800.0 f0.0001",
                                                   "f9000.0 f2200.0 f6000.0 f700.0 f0.0001"});
    for (char letter = 'A'; letter <= 'E'; letter++) g.put(folder, std::string("MAP1") + letter + ".DTR", mk_bytes(dtr));
    mk_track1_moving(g, folder, reversed);
}

}  // namespace

MkPalette6 mk_t1_palette() { return palette(); }

std::vector<std::array<int32_t, 3>> mk_t1_posts(bool intro) {
    // 900 outside the outer walls (the corners' posts on the diagonal),
    // high enough to look over the walls onto the road; the intro's
    // heights end in the post's close-in code: 0 a post that watches the
    // cars pass, odd ones follow the car closely, 2 and 4 close in as the
    // car leaves or comes.
    const int32_t k[13][4] = {
        {-10000, -10900, 700, 0}, {-3000, -10900, 700, 3}, {6000, -10900, 700, 0},  {17100, -11100, 900, 4},
        {16900, -4500, 1100, 0},  {16900, 3000, 1500, 5},  {17100, 11100, 900, 0},  {8000, 10900, 800, 2},
        {-1000, 10900, 900, 0},   {-10000, 10900, 800, 1}, {-17100, 11100, 900, 0}, {-16900, 0, 800, 4},
        {-17100, -11100, 900, 0},
    };
    std::vector<std::array<int32_t, 3>> out;
    for (const auto &q : k) out.push_back({q[0], q[1], q[2] + (intro ? q[3] : 0)});
    return out;
}

float mk_t1_road_height(float x, float y) {
    if (std::fabs(x - MK_T1_CENTRE_X) > MK_T1_HALF_WIDTH) return 0.0f;
    if (y <= -6000 || y >= 6000) return 0.0f;
    if (y < -2000) return (float)MK_T1_RAISED_HEIGHT * (y + 6000) / 4000.0f;
    if (y <= 2000) return (float)MK_T1_RAISED_HEIGHT;
    return (float)MK_T1_RAISED_HEIGHT * (6000 - y) / 4000.0f;
}

void mk_world_track1(MkGame &g) {
    MkPalette6 pal = palette();
    std::vector<Bytes> objects = {mesh_road(),  mesh_corner(), mesh_ramp(),   mesh_deck(), mesh_grass(),
                                  mesh_glass(), mesh_gantry(), mesh_board(),  mesh_tree(), mesh_fields(),
                                  mesh_land(),  mesh_bank(),   mesh_pillars()};
    Bytes unr = mk_unr_bytes(objects);
    Bytes mmp = mk_mmp_bytes(mk_bin_cells(track_map()));
    Bytes mlb = mk_mlb_bytes(materials());
    Bytes col = mk_col_bytes(pal);
    Bytes smg = mk_smg_bytes(pal, {40, 60, 63});
    for (const char *view : {"MAP1L", "MAP1H"}) {
        if (!g.containers.count(view)) continue;
        g.put(view, "MAP1.UNR", unr);
        g.put(view, "MAP1.MMP", mmp);
        g.put(view, "MAP1.MLB", mlb);
        g.put(view, "MAP1.COL", col);
        g.put(view, "MAP1.SMG", smg);
        mk_track1_moving_model(g, view);
    }
    g.put("MAP1L", "MAP1.BCK", backdrop(pal));
    track_folder(g, "MAP1", false);
    track_folder(g, "MAP1I", true);
    mk_t1_props(g);
}
