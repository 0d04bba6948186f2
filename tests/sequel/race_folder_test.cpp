// The generator's sequel race data, in both layouts: the DTR tables read
// back by the runtime's reader, the track by the world readers and the
// sequel's ground and nearest-point queries, and the path, animation-path
// and camera files decoded here field by field from their layouts (their
// readers are written elsewhere and will be tested against these files).
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "mk_cars.h"
#include "mk_sequel.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "sequel/runtime/text.h"
#include "sequel/runtime/world_query.h"
#include "../world/world_fixture.h"
#include "sequel_fixture.h"
#include "world/font.h"
#include "world/material.h"
#include "world/mesh.h"
#include "world/picture.h"
#include "world/scene.h"
#include "world/text.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// --- Decoding by the layouts, independently of the writers ---

struct Reader {
    Bytes b;
    size_t at = 0;
    bool ok = true;
    int32_t i32() {
        if (at + 4 > b.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
        at += 4;
        return (int32_t)v;
    }
    float f32() {
        int32_t v = i32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    void skip(size_t n) {
        if (at + n > b.size()) ok = false;
        at += n;
    }
    bool done() const { return at == b.size(); }
};

// A path point as the sequel's set-up and path follower read it.
struct Point {
    int32_t x, z, value, next, h1x, h1z, h2x, h2z, length;
};
struct Path {
    int32_t count, w;
    std::vector<Point> points;
};
// {i32 count, i32 W, count x 56-byte points} again and again.
std::vector<Path> decode_paths(const Bytes &bytes) {
    Reader r{bytes};
    std::vector<Path> out;
    while (r.at + 8 <= r.b.size()) {
        Path p;
        p.count = r.i32();
        p.w = r.i32();
        if (p.count < 1 || p.count > 1023) break;
        for (int i = 0; i < p.count; i++) {
            size_t base = r.at;
            Point q;
            r.skip(4);
            q.x = r.i32();
            q.z = r.i32();
            q.value = r.i32();
            q.next = r.i32();
            q.h1x = r.i32();
            q.h1z = r.i32();
            r.skip(4);
            q.h2x = r.i32();
            q.h2z = r.i32();
            r.skip(12);
            q.length = r.i32();
            EXPECT_EQ(r.at - base, 56u);
            p.points.push_back(q);
        }
        if (!r.ok) break;
        out.push_back(p);
    }
    EXPECT_TRUE(r.done()) << "bytes after the last whole path";
    return out;
}

// The path number a PTH node's byte 11 gives.
int path_number(int c) {
    if (c >= '1' && c <= '9') return c - '1';
    if (c >= 'a' && c <= 'z') return c - 88;
    return c - 56;
}
struct Key {
    float time, value, out_t, in_t;
};
struct Node {
    int path;
    std::vector<Key> channel[3];
};
std::vector<Node> decode_pth(const Bytes &bytes, int32_t *header) {
    Reader r{bytes};
    *header = r.i32();
    std::vector<Node> out;
    while (r.ok && !r.done()) {
        Node n;
        size_t node = r.at;
        r.skip(100);
        if (!r.ok) break;
        n.path = path_number(bytes[node + 11]);
        for (auto &ch : n.channel) {
            size_t head = r.at;
            r.skip(48);
            if (!r.ok) break;
            Reader count{bytes, head + 28};
            int32_t keys = count.i32();
            EXPECT_GE(keys, 1);
            EXPECT_LE(keys, 24) << "the set-up keeps 24 keys a channel";
            for (int k = 0; k < keys && r.ok; k++) {
                size_t key = r.at;
                r.skip(44);
                Reader f{bytes, key + 8};
                Key kk;
                kk.time = f.f32();
                kk.value = f.f32();
                kk.out_t = f.f32();
                kk.in_t = f.f32();
                ch.push_back(kk);
            }
        }
        out.push_back(n);
    }
    EXPECT_TRUE(r.ok && r.done()) << "the last node ends the file";
    return out;
}

struct Camera {
    int32_t x, height, z;
    float pitch, yaw, roll;
    int32_t kind;
    float zoom;
};
std::vector<Camera> decode_mcm(const Bytes &bytes) {
    Reader r{bytes};
    int32_t count = r.i32();
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 80);
    EXPECT_EQ(bytes.size(), 4u + 32u * (uint32_t)count);
    std::vector<Camera> out;
    for (int i = 0; i < count && r.ok; i++) {
        Camera c;
        c.x = r.i32();
        c.height = r.i32();
        c.z = r.i32();
        c.pitch = r.f32();
        c.yaw = r.f32();
        c.roll = r.f32();
        c.kind = r.i32();
        c.zoom = r.f32();
        out.push_back(c);
    }
    return out;
}

Bytes read_logical(const std::string &name) {
    FILE *f = path_fopen(name.c_str(), "rb");
    Bytes b;
    EXPECT_NE(f, nullptr) << name;
    if (!f) return b;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

struct Ground {
    int found, height, surface;
};
Ground ground(double x, double z) {
    Ground g{};
    int normal[3];
    g.found = t2_scene_ground_at(0, (int)x, (int)z, &g.height, normal, &g.surface);
    return g;
}

// The sequel's rotation about the vertical axis (integer results).
std::array<int32_t, 2> rotate_y(double x, double z, double a) {
    return {(int32_t)(std::cos(a) * x + std::sin(a) * z), (int32_t)(std::cos(a) * z - std::sin(a) * x)};
}

double wrap(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

struct RaceFolder : SequelFolderTest, testing::WithParamInterface<bool> {
    Scene *sc = nullptr;
    void SetUp() override {
        SequelFolderTest::SetUp();
        std::string err;
        ASSERT_TRUE(mk_write_game(mk_build_game(2, true), tmp / "g2", GetParam(), &err)) << err;
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", (tmp / "g2").c_str());
        app_set_data_folders();
    }
    void load_scene(const char *view = "build/dec/MAP1L01", int track = 1) {
        sc = (Scene *)mem_calloc(1, sizeof(Scene));
        ASSERT_GT(scene_load(sc, view, track), 0);
        scene_current = sc;
    }
    std::vector<Path> opp(int track = 1) {
        return decode_paths(read_logical("build/dec/MAP" + std::to_string(track) + "/MAP" + std::to_string(track) + "OPP.SPL"));
    }
};

TEST_P(RaceFolder, TheGameTablesReadBack) {
    struct Case {
        T2DtrTable table;
        int rows;
    } cases[] = {{T2_DTR_CAR_PARAMS, 20}, {T2_DTR_CRUSCOTTI, 8}, {T2_DTR_SKILLS, 3},    {T2_DTR_CD_TRACKS, 7},
                 {T2_DTR_DAMAGES, 3},     {T2_DTR_TRACK_DATA, 1}, {T2_DTR_OSTACLES, 3}, {T2_DTR_ANIMATIONS, 3}};
    for (const Case &c : cases) EXPECT_EQ(t2_dtr_load_table(c.table, 1), c.rows) << T2_DTR_SECTIONS[c.table].section;
    // CAR_PARAMS: every row the writer's, word by word.
    for (int row = 0; row < 20; row++) {
        MkT2CarParams p = mk_t2_car_params(row / 5, row % 5);
        GuestAddr r = 0x11C600 + 88 * row;
        EXPECT_EQ(t2_rd_f32(r), (double)p.top_speed) << row;
        EXPECT_EQ(t2_rd_f32(r + 4), (double)p.max_revs) << row;
        EXPECT_EQ(t2_rd_i32(r + 12), 4) << row;
        EXPECT_EQ(t2_rd_f32(r + 16), (double)p.steering_lock) << row;
        for (int w = 0; w < 4; w++) EXPECT_EQ(t2_rd_f32(r + 44 + 4 * w), (double)p.drive_share[w]) << row;
        EXPECT_EQ(t2_rd_i32(r + 68), 60) << row;
        EXPECT_EQ(t2_rd_i32(r + 80), p.eye_forward) << row;
        EXPECT_EQ(t2_rd_i32(r + 84), p.eye_up) << row;
    }
    // The tables after them are not touched by a row too many.
    EXPECT_EQ(t2_rd_f32(0x11CCE0), (double)0.6f) << "DAMAGES are floats";
    EXPECT_EQ(t2_rd_f32(0x11CCE0 + 8), (double)1.4f);
    EXPECT_EQ(t2_rd_f32(0x11F0F4 + 28 * 1 + 12), (double)1.0f) << "SKILLS: the middle of the normal row";
    EXPECT_EQ(t2_rd_u32(0x11F0F4 + 28 * 3), 0u) << "three SKILLS rows: the race flag byte 0x11F14C stays clear";
    EXPECT_EQ(t2_rd_i32(0x11F0D8 + 24), 8);
    EXPECT_EQ(t2_rd_i32(0x1242B4 + 88 * 7), 375) << "the last dashboard's lens";
    EXPECT_EQ(t2_rd_u32(0x1242B4 + 88 * 8), 0u) << "eight CRUSCOTTI rows: the cockpit row words stay 0";
}

TEST_P(RaceFolder, TrackDataHoldsTheHeaderAndSixSurfaces) {
    for (int track = 1; track <= 7; track++) {
        ASSERT_EQ(t2_dtr_load_table(T2_DTR_TRACK_DATA, track), 1) << track;
        EXPECT_EQ(t2_rd_i32(0x1240F8), -45000) << "the depth, negated";
        EXPECT_EQ(t2_rd_i32(0x1240F8 + 16), MK_T2_FOG_INDEX);
        for (int t = 0; t < 3; t++) EXPECT_EQ(t2_rd_i32(0x124124 + 4 * t), 2) << "preferred set-up, tyre " << t;
        // The surfaces: asphalt 0, grass 1 and kerbs 2, the rest empty;
        // grips of every tyre type above 0.4 on each.
        for (int j = 0; j < 6; j++) {
            GuestAddr s = 0x124130 + 36 * j;
            EXPECT_EQ(t2_rd_i32(s), j < 3 ? j : -1) << j;
            for (int t = 0; t < 3 && j < 3; t++) EXPECT_GT(t2_rd_f32(s + 4 + 4 * t), 0.4) << j;
        }
        EXPECT_EQ(t2_rd_i32(0x124130 + 20) & 3, 1) << "asphalt throws smoke from the first list";
        EXPECT_EQ(t2_rd_i32(0x124130 + 36 + 20) & 3, 2) << "grass throws dust from the second (grass-like ground)";
    }
}

TEST_P(RaceFolder, TheCarsCanDrive) {
    ASSERT_EQ(t2_dtr_load_table(T2_DTR_CAR_PARAMS, 1), 20);
    ASSERT_EQ(t2_dtr_load_table(T2_DTR_TRACK_DATA, 1), 1);
    const double dt = 1.1 / 17.7, lap = mk_t2_lap_length();
    for (int row = 0; row < 20; row++) {
        GuestAddr r = 0x11C600 + 88 * row;
        double top = t2_rd_f32(r), lock = t2_rd_f32(r + 16), grip = t2_rd_f32(r + 24);
        EXPECT_GT(t2_rd_f32(r + 4), 1000.0) << row;
        int gear = t2_rd_i32(r + 12);
        EXPECT_TRUE(gear >= 1 && gear <= 4) << row << ": the gearbox has ratios for gears 0..4";
        EXPECT_TRUE(lock > 0.2 && lock < 1.0) << row;
        for (int w = 0; w < 4; w++) {
            double share = t2_rd_f32(r + 44 + 4 * w);
            EXPECT_TRUE(share > 0 && share <= 1) << row << " wheel " << w << ": a wheel without a share never brakes";
        }
        // The rest length, travel and spring rate stay in range for every
        // suspension choice 0..4 (the set-up adds 10 - 5 x choice).
        int spring = t2_rd_i32(r + 68), travel = t2_rd_i32(r + 76);
        EXPECT_TRUE(spring - 10 >= 0 && spring + 10 <= 99) << row;
        EXPECT_GT(travel - 10, 0) << row;
        // Sideways grip: the share of sideways speed a tyre keeps in one
        // tick, on asphalt and on grass for every tyre type (set-up grip
        // x 1.1), lies between none and all.
        for (int j = 0; j < 2; j++)
            for (int t = 0; t < 3; t++) {
                double keep = 1 - t2_rd_f32(0x124130 + 36 * j + 4 + 4 * t) * grip * 1.1 * dt;
                EXPECT_TRUE(keep > 0.2 && keep < 0.9) << row << " surface " << j << " tyre " << t << ": " << keep;
            }
        // A lap flat out at the set-up's top speed (x 1.12) takes 20..60 s.
        double seconds = lap / (top * 1.12 * 111.0);
        EXPECT_TRUE(seconds > 20 && seconds < 60) << row << ": " << seconds;
    }
}

TEST_P(RaceFolder, TheLapPathsGoRoundTheTrack) {
    load_scene();
    std::vector<Path> paths = opp();
    ASSERT_EQ(paths.size(), (size_t)MK_T2_LANES);
    const double lap = mk_t2_lap_length();
    for (size_t k = 0; k < paths.size(); k++) {
        const Path &p = paths[k];
        ASSERT_GE(p.count, 8);
        EXPECT_EQ(p.w, 0);
        // One closed lap: following the next indices from point 0 visits
        // every point once and comes back.
        std::set<int> seen;
        int i = 0;
        for (int step = 0; step < p.count; step++) {
            ASSERT_TRUE(p.points[(size_t)i].next >= 0 && p.points[(size_t)i].next < p.count);
            seen.insert(i);
            i = p.points[(size_t)i].next;
        }
        EXPECT_EQ(i, 0) << k;
        EXPECT_EQ((int)seen.size(), p.count) << k;
        int slowed = 0;
        for (int j = 0; j < p.count; j++) {
            const Point &q = p.points[(size_t)j];
            const Point &n = p.points[(size_t)q.next];
            EXPECT_GE(std::hypot(n.x - q.x, n.z - q.z), 400.0) << k << " " << j;
            EXPECT_TRUE(q.value >= 0 && q.value <= 100) << k << " " << j;
            slowed += q.value > 0;
            if (j) {
                EXPECT_GT(q.length, p.points[(size_t)j - 1].length) << k << " " << j;
            }
            // Asphalt under every point and both handles.
            for (auto [x, z] : {std::pair<int, int>{q.x, q.z}, {q.h1x, q.h1z}, {q.h2x, q.h2z}}) {
                Ground g = ground(x, z);
                EXPECT_TRUE(g.found && g.surface == 0) << k << " " << j << " at " << x << " " << z;
            }
        }
        EXPECT_GT(slowed, 0) << "the bends slow the computer cars";
        EXPECT_LT(slowed, p.count);
        EXPECT_NEAR(p.points.back().length, lap, lap * (k ? 0.03 : 0.01)) << k;
    }
    // Point 0 of the progress path lies on the start line.
    EXPECT_EQ(paths[0].points[0].x, 0);
    EXPECT_EQ(paths[0].points[0].z, -(MK_T2_CORNER_Z + MK_T2_RADIUS));
    // The first game's lap-path reader takes the same file's first path.
    EXPECT_LE(paths[0].count, 4096);
}

TEST_P(RaceFolder, TheGridStandsOnAsphaltBehindTheLine) {
    // The car set-up: the start point is path 0's point 0, the heading that
    // of the nearest road point; slot g stands 2000 g behind, 1000 to either
    // side.  Every corner of every car (half track 280, half wheelbase 480)
    // of a four-car grid and of the time-attack pair is on asphalt.
    load_scene();
    Path p = opp()[0];
    double x0 = p.points[0].x, z0 = p.points[0].z;
    float road[7];
    ASSERT_EQ(t2_scene_nearest(0, (int)x0, (int)z0, road), 1);
    double h = road[0];
    EXPECT_NEAR(h, kPi / 2, 1e-6) << "along +x";
    for (int g = 0; g < 4; g++) {
        int s = (g % 2) * 2 - 1;
        double x = x0 + 1000 * s * std::sin(h + kPi / 2) + 2000 * g * std::sin(h + kPi);
        double z = z0 - (1000 * s * std::cos(h + kPi / 2) + 2000 * g * std::cos(h + kPi));
        for (int f : {-1, 1})
            for (int w : {-1, 1}) {
                double cx = x + f * 480 * std::sin(h) + w * 280 * std::cos(h);
                double cz = z - f * 480 * std::cos(h) + w * 280 * std::sin(h);
                Ground gr = ground(cx, cz);
                EXPECT_TRUE(gr.found && gr.surface == 0) << "slot " << g;
                EXPECT_EQ(gr.height, 0);
            }
    }
}

TEST_P(RaceFolder, WallsPushCarsBackOntoTheTrack) {
    load_scene();
    ASSERT_GT(sc->wall_count, 100);
    // Every wall keeps the road on the side (-cos d, sin d) that the edge
    // routine pushes a corner to, and runs along (sin d, cos d) from start
    // to end: the heading pi - d that the edge routine follows along it.
    for (int i = 0; i < sc->wall_count; i++) {
        const WallSegment &w = sc->walls[i];
        double nx = -std::cos(w.direction), nz = std::sin(w.direction);
        EXPECT_TRUE(ground(w.ref_x + 100 * nx, w.ref_y + 100 * nz).found) << i;
        EXPECT_FALSE(ground(w.ref_x - 100 * nx, w.ref_y - 100 * nz).found) << i;
        double ex = w.end_x - w.start_x, ez = w.end_y - w.start_y;
        EXPECT_NEAR(ex * std::cos(w.direction) - ez * std::sin(w.direction), 0, 1e-3) << i;
        EXPECT_GT(ex * std::sin(w.direction) + ez * std::cos(w.direction), 0) << i;
        const double follow = kPi - w.direction;
        EXPECT_NEAR(ex * std::sin(follow) - ez * std::cos(follow), std::hypot(ex, ez), 1e-2) << i;
    }
    // A corner beyond a wall anywhere round the lap, pushed by the edge
    // routine's rule (turn by pi - d, set the first coordinate to 2, turn
    // back), lands on the track.
    const double lap = mk_t2_lap_length();
    for (int k = 0; k < 400; k++) {
        double s = lap * k / 400;
        for (double side : {-6300.0, 6300.0}) {
            auto q = mk_t2_beside(s, side);
            int qx = (int)q[0], qz = (int)q[1];
            ASSERT_FALSE(ground(qx, qz).found) << s << " " << side;
            float wall[7];
            ASSERT_EQ(t2_scene_nearest(1, qx, qz, wall), 1) << s;
            double a = wrap(kPi - wall[0]);
            double dx = qx - (int)wall[1], dz = qz - (int)wall[2];
            auto r = rotate_y(dx, dz, a);
            auto back = rotate_y(2, r[1], -a);
            double px = qx + (back[0] - dx), pz = qz + (back[1] - dz);
            EXPECT_LT(mk_t2_distance(px, pz), mk_t2_distance(qx, qz)) << s << " " << side;
            EXPECT_TRUE(ground(px, pz).found) << s << " " << side;
        }
    }
    // Nothing to hold a car beyond the walls: fields, stand and trees are
    // drawn, not ground.
    EXPECT_FALSE(ground(0, -(MK_T2_CORNER_Z + MK_T2_RADIUS) - 9000).found);
    EXPECT_FALSE(ground(0, 0).found);
}

TEST_P(RaceFolder, TheGroundRunsFromWallToWallWithoutAGap) {
    // Across the lap: asphalt, then the kerbs, then grass out to the walls,
    // with no point of the ground missing (a car's corner over a gap would
    // be pushed toward a wall far away).  In the bends the bands' edges are
    // chords, up to 40 inside the arcs at the offsets.
    load_scene();
    const int chord = 40;
    const double lap = mk_t2_lap_length();
    for (int k = 0; k < 2400; k++) {
        const double s = lap * (k + 0.37) / 2400;
        for (int off = -MK_T2_WALL_OFFSET + chord; off <= MK_T2_WALL_OFFSET - chord; off += 118) {
            auto q = mk_t2_beside(s, off);
            Ground g = ground(q[0], q[1]);
            ASSERT_TRUE(g.found) << s << " " << off;
            EXPECT_EQ(g.height, 0);
            const int a = std::abs(off);
            if (a < MK_T2_ROAD_HALF - chord) {
                EXPECT_EQ(g.surface, MK_T2_ASPHALT) << s << " " << off;
            } else if (a > MK_T2_ROAD_HALF + chord && a < MK_T2_KERB_HALF - chord) {
                EXPECT_EQ(g.surface, MK_T2_KERB) << s << " " << off;
            } else if (a > MK_T2_KERB_HALF + chord) {
                EXPECT_EQ(g.surface, MK_T2_GRASS) << s << " " << off;
            }
        }
    }
}

TEST_P(RaceFolder, TheWallsTurnAtGlancingCorners) {
    // Each wall's end is the next one's start, and the walls turn there by
    // about six degrees at most: no corner between two walls where following
    // one of them (the edge routine's wall-follow turn) drives a car into
    // the other.
    load_scene();
    std::map<std::pair<int, int>, int> starts;
    for (int i = 0; i < sc->wall_count; i++) starts[{(int)sc->walls[i].start_x, (int)sc->walls[i].start_y}] = i;
    ASSERT_EQ((int)starts.size(), sc->wall_count);
    double largest = 0;
    for (int i = 0; i < sc->wall_count; i++) {
        const WallSegment &w = sc->walls[i];
        auto next = starts.find({(int)w.end_x, (int)w.end_y});
        ASSERT_NE(next, starts.end()) << i << ": a wall whose end leads nowhere";
        largest = std::max(largest, std::fabs(wrap(sc->walls[next->second].direction - w.direction)));
    }
    EXPECT_LT(largest, 0.12);
}

TEST_P(RaceFolder, RoadPointsCarryTheHeadingOfTravel) {
    // The ride path's chain (the first game's lap path of a sequel track):
    // from the road point nearest the lap path's start, each next point the
    // nearest one not yet taken within 6000 that lies ahead; it takes every
    // road point, and each point's heading looks along the chain.
    load_scene();
    ASSERT_EQ(sc->road_count, MK_T2_ROAD_POINTS);
    Path p = opp()[0];
    auto nearest = [&](double x, double z, const std::vector<bool> &taken, double dx, double dz) {
        int best = -1;
        double best_d = 36e6;
        for (int k = 0; k < sc->road_count; k++) {
            double ex = sc->road[k].x - x, ez = sc->road[k].y - z, d = ex * ex + ez * ez;
            if (taken[(size_t)k] || d >= best_d || (dx != 0 || dz != 0 ? ex * dx + ez * dz <= 0 : false)) continue;
            best = k;
            best_d = d;
        }
        return best;
    };
    std::vector<bool> taken((size_t)sc->road_count, false);
    int at = nearest(p.points[0].x, p.points[0].z, taken, 0, 0);
    ASSERT_GE(at, 0);
    double dx = p.points[4].x - p.points[0].x, dz = p.points[4].z - p.points[0].z;
    int chain = 1;
    taken[(size_t)at] = true;
    for (;;) {
        const RoadPoint &r = sc->road[at];
        EXPECT_TRUE(ground(r.x, r.y).found) << at;
        int next = nearest(r.x, r.y, taken, dx, dz);
        if (next < 0) break;
        dx = sc->road[next].x - r.x;
        dz = sc->road[next].y - r.y;
        EXPECT_GT((dx * std::sin(r.direction) - dz * std::cos(r.direction)) / std::hypot(dx, dz), 0.9) << at;
        taken[(size_t)next] = true;
        at = next;
        chain++;
    }
    EXPECT_EQ(chain, sc->road_count);
}

TEST_P(RaceFolder, BendArrowsAndObstaclePlaces) {
    load_scene();
    ASSERT_EQ(t2_dtr_load_table(T2_DTR_OSTACLES, 1), 3);
    std::vector<Path> dir = decode_paths(read_logical("build/dec/MAP1/MAP1DIR.SPL"));
    ASSERT_EQ(dir.size(), 1u);
    EXPECT_EQ(dir[0].count, 4);
    for (const Point &q : dir[0].points) {
        EXPECT_EQ(q.value, 0) << "a bend to the left";
        EXPECT_LT(mk_t2_distance(q.x, q.z), 2) << "on the centre line";
    }
    std::vector<Path> ost = decode_paths(read_logical("build/dec/MAP1/MAP1OST.SPL"));
    ASSERT_EQ(ost.size(), 1u);
    ASSERT_TRUE(ost[0].count >= 1 && ost[0].count <= 64);
    EXPECT_EQ(ost[0].count, MK_T2_OBSTACLES);
    std::set<int> rows;
    for (const Point &q : ost[0].points) {
        EXPECT_TRUE(q.value >= 0 && q.value < 3) << "an OSTACLES row";
        rows.insert(q.value);
        EXPECT_TRUE(ground(q.x, q.z).found) << q.x << " " << q.z;
    }
    EXPECT_EQ(rows.size(), 3u);
    // Each row's model is in every view folder and loads.
    for (int row = 0; row < 3; row++) {
        std::string name = guest_text(0x126BE4 + 36 * row);
        EXPECT_EQ(name, MK_T2_OBSTACLE_NAMES[row]);
        for (const char *view : {"MAP1L01", "MAP1L11", "MAP7L01"}) {
            Mesh m{};
            EXPECT_EQ(mesh_load_3dx(&m, ("build/dec/" + std::string(view) + "/" + name + ".3DX").c_str()), 0) << view << name;
        }
    }
}

TEST_P(RaceFolder, AnimationPathsAndRows) {
    int32_t header = 0;
    std::vector<Node> nodes = decode_pth(read_logical("build/dec/MAP1/MAP1.PTH"), &header);
    EXPECT_EQ(header, (int32_t)nodes.size());
    std::set<int> numbers;
    for (const Node &n : nodes) {
        EXPECT_TRUE(n.path >= 0 && n.path < 40) << n.path;
        numbers.insert(n.path);
        for (const auto &ch : n.channel)
            for (size_t k = 0; k < ch.size(); k++) {
                EXPECT_TRUE(ch[k].time >= 0 && ch[k].time <= 1);
                if (k) {
                    EXPECT_GT(ch[k].time, ch[k - 1].time);
                }
            }
    }
    // '1' gives 0, 'a' 9 and 'B' 10: each kind of name character once.
    EXPECT_EQ(numbers, (std::set<int>{0, 9, 10}));
    ASSERT_EQ(t2_dtr_load_table(T2_DTR_ANIMATIONS, 1), 3);
    int sound_only = 0;
    for (int row = 0; row < 3; row++) {
        GuestAddr r = 0x126D5C + 76 * row;
        std::string name = guest_text(r);
        EXPECT_GT(t2_rd_f32(r + 12), 0.0) << name << ": a period";
        EXPECT_TRUE(numbers.count(t2_rd_i32(r + 28))) << name << ": its path is in the file";
        EXPECT_EQ(t2_rd_u32(r + 40), 0u) << "the file fills 40 bytes of a row";
        if (name[0] == '@') {
            sound_only++;
            EXPECT_NE(t2_rd_i32(r + 36), 0) << "a sound-only row has a sound";
            continue;
        }
        EXPECT_NE(name[0], 's') << "a leading small s is dropped from a model's name";
        Mesh m{};
        EXPECT_EQ(mesh_load_3dx(&m, ("build/dec/MAP1L01/" + name + ".3DX").c_str()), 0) << name;
    }
    EXPECT_EQ(sound_only, 1);
}

// Whether the segment from a to b passes through a face of a scene piece
// (heading 0, as the generated scenery stands): the first such piece's
// index, or -1.
int piece_between(const Scene *sc, const std::array<double, 3> &a, const std::array<double, 3> &b) {
    using V = std::array<double, 3>;
    auto sub = [](const V &p, const V &q) { return V{p[0] - q[0], p[1] - q[1], p[2] - q[2]}; };
    auto cross = [](const V &p, const V &q) {
        return V{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    };
    auto dot = [](const V &p, const V &q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; };
    const V d = sub(b, a);
    // Moller and Trumbore's test, the hit strictly between the two ends.
    auto hits = [&](const V &p0, const V &p1, const V &p2) {
        const V e1 = sub(p1, p0), e2 = sub(p2, p0), h = cross(d, e2);
        const double det = dot(e1, h);
        if (std::fabs(det) < 1e-9) return false;
        const V t0 = sub(a, p0);
        const double u = dot(t0, h) / det;
        if (u < 0 || u > 1) return false;
        const V q = cross(t0, e1);
        const double v = dot(d, q) / det;
        if (v < 0 || u + v > 1) return false;
        const double t = dot(e2, q) / det;
        return t > 0.001 && t < 0.999;
    };
    for (int i = 0; i < sc->piece_count; i++) {
        const Drawable &pc = sc->pieces[i];
        const Mesh *m = pc.mesh;
        if (!m) continue;
        const double dx = pc.x - a[0], dz = pc.y - a[2];
        const double reach = m->radius + std::hypot(d[0], d[2]) + 1000;
        if (dx * dx + dz * dz > reach * reach) continue;
        auto vertex = [&](int k) {
            const float *v = m->vertices + 3 * k;
            return V{pc.x + v[0], pc.height + v[1], pc.y + v[2]};
        };
        for (int f = 0; f < m->face_count; f++) {
            const int32_t *fv = m->face_vertices + 4 * f;
            const V p0 = vertex(fv[0]), p1 = vertex(fv[1]), p2 = vertex(fv[2]);
            if (hits(p0, p1, p2)) return i;
            if (m->sides[f] == 4 && hits(p0, p2, vertex(fv[3]))) return i;
        }
    }
    return -1;
}

TEST_P(RaceFolder, TracksideCamerasLookAtTheRoad) {
    load_scene();
    std::vector<Camera> cams = decode_mcm(read_logical("build/dec/MAP1/CAMERAS1.MCM"));
    ASSERT_EQ(cams.size(), (size_t)MK_T2_CAMERAS);
    std::set<int> kinds;
    for (size_t i = 0; i < cams.size(); i++) {
        const Camera &c = cams[i];
        kinds.insert(c.kind);
        EXPECT_TRUE(c.kind >= 0 && c.kind <= 4) << i;
        EXPECT_GT(c.height, 500) << i;
        EXPECT_FALSE(ground(c.x, c.z).found) << i << ": beside the road, not on it";
        EXPECT_LT(mk_t2_distance(c.x, c.z), 8000) << i;
        // The view (yaw along (sin, -cos), as the camera routine's angles
        // give it) crosses the track within 8000, and looks down.
        bool hits = false;
        for (int d = 100; d < 8000 && !hits; d += 100)
            hits = ground(c.x + d * std::sin(c.yaw), c.z - d * std::cos(c.yaw)).found;
        EXPECT_TRUE(hits) << i;
        EXPECT_GT(c.pitch, kPi) << i << ": below the horizon";
    }
    EXPECT_EQ(kinds.size(), 5u) << "every kind of trackside camera";
    // Along the lap, the camera the trackside view takes for a car (the
    // nearest, by the camera routine's measure) sees it: nothing of the
    // scenery stands between its eye (where its kind puts it) and the car.
    for (int i = 0; i < sc->piece_count; i++) ASSERT_EQ(sc->pieces[i].heading_word, 0) << i;
    for (double s = 0; s < mk_t2_lap_length(); s += 500) {
        const MkT2Pose car = mk_t2_centre(s);
        int best = -1;
        double best_d = 0;
        for (size_t i = 0; i < cams.size(); i++) {
            const double d = std::hypot((double)((cams[i].x >> 6) - ((int32_t)car.x >> 6)),
                                        (double)((cams[i].z >> 6) - ((int32_t)car.z >> 6)));
            if (best < 0 || (double)(int)best_d > d) best = (int)i, best_d = d;
        }
        const Camera &c = cams[(size_t)best];
        std::vector<std::array<double, 3>> eyes;
        if (c.kind <= 1) {
            EXPECT_EQ(c.zoom, 0.0f) << best << ": a camera that stays where it stands";
            eyes.push_back({(double)c.x, (double)c.height, (double)c.z});
        } else if (c.kind == 2) {
            const double k = 0.8 - 0.75 * c.zoom;
            eyes.push_back({car.x + k * (c.x - car.x), k * c.height, car.z + k * (c.z - car.z)});
        } else if (c.kind == 3) {
            for (int q = 0; q < 8; q++) {
                const auto v = rotate_y(1100, 0, q * kPi / 4);
                eyes.push_back({car.x + v[0], 550.0, car.z + v[1]});
            }
        } else {
            const auto v = rotate_y(500 * c.zoom + 1320, 0, c.yaw + kPi);
            eyes.push_back({car.x + v[0], 200 * c.zoom + 550, car.z + v[1]});
        }
        for (const auto &eye : eyes) {
            const int hit = piece_between(sc, eye, {car.x, 200.0, car.z});
            EXPECT_EQ(hit, -1) << "the car " << s << " after the start line, camera " << best << " (kind " << c.kind
                               << "): piece " << hit << " (mesh " << (hit >= 0 ? sc->pieces[hit].mesh_number : -1)
                               << ") in the way";
        }
    }
    // The cameras follow the lap, so that the camera routine can step from
    // one to the next: neighbours lie closer than any other point.
    for (size_t i = 0; i < cams.size(); i++) {
        const Camera &a = cams[i], &b = cams[(i + 1) % cams.size()];
        double next = std::hypot(b.x - a.x, b.z - a.z);
        for (size_t j = 0; j < cams.size(); j++) {
            if (j == i || j == (i + 1) % cams.size() || j == (i + cams.size() - 1) % cams.size()) continue;
            EXPECT_GT(std::hypot(cams[j].x - a.x, cams[j].z - a.z), next * 0.99) << i << " " << j;
        }
    }
}

TEST_P(RaceFolder, EveryTrackAndViewLoads) {
    for (int t = 1; t <= 7; t++) {
        for (const char *light : {"L01", "L11"}) {
            if (light[1] == '1' && (t == 5 || t == 7)) continue;  // no night there
            std::string view = "build/dec/MAP" + std::to_string(t) + light;
            Scene *s = (Scene *)mem_calloc(1, sizeof(Scene));
            EXPECT_GT(scene_load(s, view.c_str(), t), 1000) << view;
            EXPECT_EQ(mat_load_library((view + "/MAP" + std::to_string(t) + ".MLB").c_str(), 0), 1) << view;
            EXPECT_EQ(mat_load_library((view + "/MISC.MLB").c_str(), 3), 1) << view;
            for (const char *model : {"ASHADOW", "ASMOKE", "A2SMOKE", "AZTRI", "AZ1TRI", "BALLOON", "PLANE"}) {
                Mesh m{};
                EXPECT_EQ(mesh_load_3dx(&m, (view + "/" + model + ".3DX").c_str()), 0) << view << " " << model;
            }
            char env[64];
            std::snprintf(env, sizeof env, "build/dec/ENVP%d%c1/ENV.MLB", t, light[1]);
            EXPECT_EQ(mat_load_library(env, 10), 1) << env;
        }
        EXPECT_EQ(opp(t).size(), (size_t)MK_T2_LANES) << t;
        EXPECT_EQ(decode_mcm(read_logical("build/dec/MAP" + std::to_string(t) + "/CAMERAS" + std::to_string(t) + ".MCM")).size(),
                  (size_t)MK_T2_CAMERAS);
    }
}

TEST_P(RaceFolder, EveryCarModelHasItsBlocksAndWheels) {
    for (int team = 1; team <= 4; team++)
        for (const char *light : {"01", "11"})
            for (int car = 1; car <= 5; car++) {
                std::string name = "build/dec/CARS" + std::to_string(team) + light + "/AUTO" + std::to_string(car);
                Bytes b = read_logical(name + ".3DX");
                ASSERT_GT(b.size(), 28u) << name;
                EXPECT_LT(b.size(), 131072u) << "the model loader reads 128 KB";
                // The block directory: count at 20, offsets from 24, each
                // block's name at +104 and its part record's position at +16.
                Reader r{b, 20};
                ASSERT_EQ(r.i32(), MK_T2_CAR_BLOCK_COUNT) << name;
                for (int k = 0; k < MK_T2_CAR_BLOCK_COUNT; k++) {
                    Reader off{b, 24 + 4 * (size_t)k};
                    size_t block = (size_t)off.i32();
                    ASSERT_LT(block + 120, b.size());
                    EXPECT_STREQ((const char *)&b[block + 104], MK_T2_CAR_BLOCKS[k]) << name;
                    Reader part{b, block + 12};
                    size_t at = (size_t)part.i32();
                    ASSERT_GT(at, 0u);
                    Reader pos{b, at + 16};
                    int32_t want[3];
                    mk_t2_car_block_pivot(k, want);
                    for (int c = 0; c < 3; c++) EXPECT_EQ(pos.i32(), want[c]) << name << " " << k;
                }
                Mesh m{};
                ASSERT_EQ(mesh_load_3dx(&m, (name + ".3DX").c_str()), 0) << name;
                EXPECT_EQ(m.part_count, MK_T2_CAR_BLOCK_COUNT);
                EXPECT_EQ(m.wheelbase, 2.0f * MK_T2_CAR_AXLE);
                EXPECT_EQ(m.half_track, (float)MK_T2_CAR_HALF_TRACK);
                    EXPECT_EQ(mat_load_library((name + ".MLB").c_str(), 0), 1) << name;
            }
}

TEST_P(RaceFolder, HudFilesAndTexts) {
    font_set_file_names("build/dec/GAME1/GAMEL.FNT", "build/dec/GAME1/GAMEL.SPR");
    Printed p = printed([] { font_load_assets(); });
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(g_font.sets_loaded, 9) << "the race draws with sets 0..8";
    EXPECT_EQ(g_font.sprites_loaded, MK_T2_SPRITES) << "sprites up to 114, the first place's";
    for (int s = 0; s < g_font.sprites_loaded; s++) EXPECT_GT(g_font.sprites[s].width, 0) << s;
    for (const char *f : {"build/dec/GAME1/GAMEH.FNT", "build/dec/GAME1/GAMEH.SPR"}) EXPECT_FALSE(read_logical(f).empty());
    static char slots[64][TXT_SLOT_SIZE];
    int n = txt_load_lines("build/dec/LOCAL/GAME.TXT", slots, 64);
    ASSERT_GE(n, 39);
    struct Line {
        int n;
        const char *text;
    } lines[] = {{0, "FIRST"}, {3, "FOURTH"}, {20, "LAP"}, {25, "WRONG WAY"}, {28, "KM/H"}, {34, "RESUME"}, {37, "QUIT"},
                 {38, "BEST LAP"}};
    for (const Line &l : lines) EXPECT_STREQ(slots[l.n], l.text) << l.n;
    for (int i = 0; i < n; i++) {
        EXPECT_LT(std::strlen(slots[i]), 40u);
        EXPECT_EQ(std::strstr(slots[i], "TEXT"), nullptr) << slots[i];
    }
    n = txt_load_lines("build/dec/LOCAL/ATTRACT.TXT", slots, 64);
    ASSERT_GE(n, 5);
    EXPECT_STREQ(slots[4], "#") << "the first page after the two title lines";
    static int16_t picture[640 * 400];
    for (int m = 1; m <= 8; m++)
        EXPECT_EQ(pic_load_pkc(("build/dec/GAME1/COCK" + std::to_string(m) + "_L.PKC").c_str(), picture), 1) << m;
}

INSTANTIATE_TEST_SUITE_P(Layouts, RaceFolder, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "Packed" : "Unpacked"; });

}  // namespace
