// Spline followers: seek, evaluation, advance across halves and nodes.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "race_fixture.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

// A spline of n nodes on a straight line: node i's handles at 1000 i and
// 1000 i + 500 along (ux, uz), heights 100 i, next node i + 1 and the last
// back to 0.  Every half is then 500 units long and the curve runs at 500
// units per unit of t: half h of node i at t lies at 1000 i + 250 + 500 (h + t).
struct PathTest : T2RaceTest {
    static constexpr GuestAddr kTable = 0x400000, kNodes = 0x401000, kF = 0x410000, kOut = 0x410100;
    void line(int n, int ux = 1, int uz = 0) {
        t2_set(kTable, T2SPLINE_NODES_WORD, kNodes);
        t2_set(kTable, T2SPLINE_COUNT, n);
        for (int i = 0; i < n; i++) {
            const GuestAddr p = node(i);
            t2_set(p, T2NODE_VALUE, 100 * i);
            t2_set(p, T2NODE_NEXT, (i + 1) % n);
            t2_set(p, T2NODE_HANDLE1_X, 1000 * i * ux);
            t2_set(p, T2NODE_HANDLE1_Z, 1000 * i * uz);
            t2_set(p, T2NODE_HANDLE2_X, (1000 * i + 500) * ux);
            t2_set(p, T2NODE_HANDLE2_Z, (1000 * i + 500) * uz);
        }
    }
    GuestAddr node(int i) { return t2_at(kNodes, T2_SPLINE_NODE_SIZE, i); }
    void at(int node_index, int half, float t) {
        t2_set(kF, T2FOLLOW_SPLINE, 0);
        t2_set(kF, T2FOLLOW_NODE, node_index);
        t2_set(kF, T2FOLLOW_HALF, half);
        t2_set(kF, T2FOLLOW_T, t);
        t2g_path_eval(kTable, kF);
        t2g_path_advance(kTable, kF, 0.0f);  // the integer position of that place
    }
    int32_t node_now() { return t2_get(kF, T2FOLLOW_NODE); }
    int32_t half_now() { return t2_get(kF, T2FOLLOW_HALF); }
    float t_now() { return f32(kF + T2FOLLOW_T.off); }
};

TEST_F(PathTest, QuadraticBSplineWeights) {
    const GuestAddr pts = 0x420000;
    put3f(pts, 0.0f, 100.0f, 0.0f);
    put3f(pts + 12, 10.0f, 200.0f, 0.0f);
    put3f(pts + 24, 40.0f, 0.0f, 0.0f);
    float x, z;
    t2g_qspline_eval(pts, 0.0f, &x, &z);  // (P0 + P1) / 2
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(z, 150.0f);
    t2g_qspline_eval(pts, 1.0f, &x, &z);  // (P1 + P2) / 2
    EXPECT_EQ(x, 25.0f);
    EXPECT_EQ(z, 100.0f);
    t2g_qspline_eval(pts, 0.5f, &x, &z);  // 1/8, 3/4, 1/8
    EXPECT_EQ(x, 12.5f);
    EXPECT_EQ(z, 162.5f);
}

TEST_F(PathTest, SeekBeforeTheStartWrapsToTheLastNode) {
    line(10);
    t2g_path_seek(kTable, kF, kOut, -0.25f);
    EXPECT_EQ(node_now(), 9);
    EXPECT_EQ(half_now(), 1);
    EXPECT_EQ(t_now(), 0.5f);
    // Node 9's second half runs toward node 0's first handle: control points
    // 9500, 0, 500; at t = 0.5 x = 9500/8 + 0 x 3/4 + 500/8.
    EXPECT_FLOAT_EQ(f32(kOut), 1250.0f);
    EXPECT_FLOAT_EQ(f32(kOut + 4), 225.0f);  // 900 + 1.5 x (0 - 900) / 2
    EXPECT_FLOAT_EQ(f32(kOut + 8), 0.0f);
    EXPECT_EQ(t2_rd_u32(kOut), t2_get_bits(kF, T2FOLLOW_EVAL_X));
}

TEST_F(PathTest, SeekPlacesByHalves) {
    struct Case {
        float s;
        int32_t node, half;
        float t;
    };
    line(10);
    const Case cases[] = {
        {0.0f, 0, 0, 0.0f},   {2.25f, 2, 0, 0.5f},  {2.5f, 2, 1, 0.0f}, {2.75f, 2, 1, 0.5f},
        {12.75f, 2, 1, 0.5f}, {-13.25f, 7, 0, -0.5f},  // more than a lap back: still a node
    };
    for (const Case &c : cases) {
        t2g_path_seek(kTable, kF, kOut, c.s);
        EXPECT_EQ(node_now(), c.node) << c.s;
        EXPECT_EQ(half_now(), c.half) << c.s;
        EXPECT_FLOAT_EQ(t_now(), c.t) << c.s;
    }
}

TEST_F(PathTest, SeekOnASplineWithoutNodesIsRefused) {
    line(10);
    t2_set(kF, T2FOLLOW_NODE, 4);
    t2_wr_u32(kOut, 0x12345678);
    testing::internal::CaptureStderr();
    for (int32_t count : {0, -3}) {
        t2_set(kTable, T2SPLINE_COUNT, count);
        t2g_path_seek(kTable, kF, kOut, 1.5f);
        EXPECT_EQ(node_now(), 4);
        EXPECT_EQ(t2_rd_u32(kOut), 0x12345678u);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarvok 2: a spline node 0 is outside its 0 nodes; the follower stays\n");
}

TEST_F(PathTest, AdvanceWithinAHalf) {
    line(10);
    at(3, 0, 0.0f);
    EXPECT_EQ(t2_get(kF, T2FOLLOW_X), 3250);
    EXPECT_EQ(t2g_path_advance(kTable, kF, 100.0f), 0) << "no half crossed";
    EXPECT_EQ(node_now(), 3);
    EXPECT_EQ(half_now(), 0);
    EXPECT_FLOAT_EQ(t_now(), 0.2f);  // 100 / 500
    EXPECT_EQ(t2_get(kF, T2FOLLOW_X), 3350);
    EXPECT_EQ(t2_get(kF, T2FOLLOW_Z), 0);
    EXPECT_EQ(t2_get(kF, T2FOLLOW_HEIGHT), 310);  // 300 + 0.2 x (400 - 300) / 2
}

TEST_F(PathTest, ReachingTExactlyOneCrossesIntoTheNextHalf) {
    line(10);
    at(3, 0, 0.5f);
    t2g_path_advance(kTable, kF, 250.0f);
    EXPECT_EQ(node_now(), 3);
    EXPECT_EQ(half_now(), 1);
    EXPECT_EQ(t_now(), 0.0f);  // the 250-unit chord used up the distance
    EXPECT_EQ(t2_get(kF, T2FOLLOW_X), 3750);
}

TEST_F(PathTest, ALongAdvanceCrossesSeveralHalvesAndNodes) {
    line(10);
    at(2, 0, 0.0f);  // x 2250
    EXPECT_EQ(t2g_path_advance(kTable, kF, 1600.0f), 3);
    // Three crossings of 500 each, then 100 into node 3's second half.
    EXPECT_EQ(node_now(), 3);
    EXPECT_EQ(half_now(), 1);
    EXPECT_NEAR(t_now(), 0.2f, 1e-6);
    EXPECT_EQ(t2_get(kF, T2FOLLOW_X), 3850);
}

TEST_F(PathTest, AfterTheLastNodeItGoesOnAtTheNodeTheLastNames) {
    line(10);
    t2_set(node(9), T2NODE_NEXT, 4);  // a loop back into the spline
    at(9, 1, 0.9f);
    t2g_path_advance(kTable, kF, 60.0f);
    EXPECT_EQ(node_now(), 4);
    EXPECT_EQ(half_now(), 0);
}

TEST_F(PathTest, HeadingsFollowTheDirectionOfTravel) {
    struct Case {
        int ux, uz;
        float heading;
    };
    for (Case c : {Case{0, -1, 0.0f}, Case{1, 0, kHalfPi}, Case{0, 1, kPi}, Case{-1, 0, 3 * kHalfPi}}) {
        line(10, c.ux, c.uz);
        at(4, 0, 0.0f);
        t2g_path_advance(kTable, kF, 10.0f);
        const float h = f32(kF + T2FOLLOW_HEADING.off);
        EXPECT_NEAR(h, c.heading, 2e-6) << c.ux << " " << c.uz;
        EXPECT_GE(h, 0.0f);
        EXPECT_LT(h, kTwoPi);
        EXPECT_EQ(f32(kF + T2FOLLOW_DIR_X.off), (float)c.ux);
        EXPECT_EQ(f32(kF + T2FOLLOW_PREV_HEADING.off), h);  // the same direction one move before
    }
}

TEST_F(PathTest, ANaNDistanceMovesNothing) {
    line(10);
    at(5, 1, 0.25f);
    t2g_path_advance(kTable, kF, NAN);
    EXPECT_EQ(node_now(), 5);
    EXPECT_EQ(half_now(), 1);
    EXPECT_EQ(t_now(), 0.25f);
    EXPECT_EQ(t2_get(kF, T2FOLLOW_X), 5875);
}

TEST_F(PathTest, EndlessDistancesAndCoincidentPointsEnd) {
    testing::internal::CaptureStderr();
    line(10);
    at(0, 0, 0.0f);
    // Every chord is finite: the bound ends it.
    EXPECT_EQ(t2g_path_advance(kTable, kF, INFINITY), T2_PATH_CROSSING_LIMIT);
    EXPECT_GE(node_now(), 0);
    EXPECT_LT(node_now(), 10);
    // All nodes in one point: no chord shortens the distance, no direction.
    line(10, 0, 0);
    at(0, 0, 0.0f);
    t2_set(kF, T2FOLLOW_EVAL_DIR_X, 0.6f);
    t2_set(kF, T2FOLLOW_EVAL_DIR_Z, 0.8f);
    t2g_path_advance(kTable, kF, 5.0f);
    EXPECT_EQ(f32(kF + T2FOLLOW_EVAL_DIR_X.off), 0.6f);  // the last direction stands
    EXPECT_EQ(f32(kF + T2FOLLOW_EVAL_DIR_Z.off), 0.8f);
    EXPECT_TRUE(std::isfinite(f32(kF + T2FOLLOW_HEADING.off)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarvok 2: a follower's move stopped after 2048 crossings\n");
}

// A move that ends where no direction is found keeps the direction of the
// last half it crossed that had one, not the one it started with.
TEST_F(PathTest, TheDirectionThatStandsIsTheLastHalfCrossed) {
    struct Case {
        const char *what;
        bool stuck_at_node_9;  // node 9 is one point and names itself next
    };
    for (Case c : {Case{"stops at a bad node", false}, Case{"ends on halves of one point", true}}) {
        t2g_path_reset_run();
        line(10);
        if (c.stuck_at_node_9) {
            t2_set(node(9), T2NODE_HANDLE2_X, 9000);
            t2_set(node(9), T2NODE_NEXT, 9);
        } else {
            t2_set(node(9), T2NODE_NEXT, 10);
        }
        at(7, 1, 0.5f);  // x 8000: two halves with a direction, then node 9
        t2_set(kF, T2FOLLOW_EVAL_DIR_X, 0.6f);
        t2_set(kF, T2FOLLOW_EVAL_DIR_Z, 0.8f);
        testing::internal::CaptureStderr();
        t2g_path_advance(kTable, kF, 2000.0f);
        (void)testing::internal::GetCapturedStderr();
        EXPECT_EQ(node_now(), 9) << c.what;
        EXPECT_EQ(f32(kF + T2FOLLOW_EVAL_DIR_X.off), 1.0f) << c.what;
        EXPECT_EQ(f32(kF + T2FOLLOW_EVAL_DIR_Z.off), 0.0f) << c.what;
    }
}

TEST_F(PathTest, ANextNodeOutsideTheSplineIsRefused) {
    for (int32_t bad : {10, -1, INT32_MIN}) {
        t2g_path_reset_run();
        line(10);
        at(8, 1, 0.5f);
        t2_set(node(9), T2NODE_NEXT, bad);
        testing::internal::CaptureStderr();
        t2g_path_advance(kTable, kF, 2000.0f);  // into node 9, whose next is no node
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(node_now(), 9) << bad;
        EXPECT_NE(err.find("is outside its 10 nodes"), std::string::npos) << err;
        // Evaluating there is refused too: the outputs stay.
        t2_set(kF, T2FOLLOW_EVAL_X, -1.0f);
        t2g_path_follow_eval(kTable, kF);
        EXPECT_EQ(f32(kF + T2FOLLOW_EVAL_X.off), -1.0f);
    }
    t2_set(kF, T2FOLLOW_NODE, 12);  // the follower's own node
    t2g_path_eval(kTable, kF);
    EXPECT_EQ(f32(kF + T2FOLLOW_EVAL_X.off), -1.0f);
}

}  // namespace

// Handles past a float's whole numbers: the place is the curve of the
// control points as stored (each handle rounded once), not of the integers.
TEST_F(PathTest, ThePlaceIsTheCurveOfTheStoredControlPoints) {
    line(10);
    const int32_t handles[6] = {218717339, -218717341, 218718343, -218718347, 218719349, -218719355};
    t2_set(node(5), T2NODE_HANDLE1_X, handles[0]);
    t2_set(node(5), T2NODE_HANDLE1_Z, handles[1]);
    t2_set(node(5), T2NODE_HANDLE2_X, handles[2]);
    t2_set(node(5), T2NODE_HANDLE2_Z, handles[3]);
    t2_set(node(6), T2NODE_HANDLE1_X, handles[4]);
    t2_set(node(6), T2NODE_HANDLE1_Z, handles[5]);
    at(5, 0, 0.0f);
    const GuestAddr c = kF + T2FOLLOW_CONTROL.off;
    for (int step = 0; step < 40; step++) {
        t2g_path_advance(kTable, kF, 20.0f);
        ASSERT_EQ(node_now(), 5);
        ASSERT_EQ(half_now(), 0);
        for (uint32_t k = 0; k < 3; k++) {
            EXPECT_EQ(f32(c + 12 * k), (float)handles[2 * k]) << k;
            EXPECT_EQ(f32(c + 12 * k + 4), (float)handles[2 * k + 1]) << k;
        }
        float x, z;
        t2g_qspline_eval(c, t_now(), &x, &z);
        ASSERT_EQ(f32(kF + T2FOLLOW_EVAL_X.off), x) << step;
        ASSERT_EQ(f32(kF + T2FOLLOW_EVAL_Z.off), z) << step;
    }
}

// The move made on a host copy against the move made field by field: the
// same crossings, notes, stray reports and bytes, for random followers on
// random splines (coincident handles, bad next nodes, huge coordinates,
// odd distances) and for every way the follower and its spline can lie.
struct PathMoveTest : T2RaceTest {
    struct Layout {
        const char *what;
        GuestAddr table, nodes, f;
        bool low = false;  // something lies in the low-memory pages
    };
    static constexpr int kNodes = 12;
    static constexpr GuestAddr kArena = 0x3F0000, kArenaEnd = 0x420000;
    static constexpr uint32_t kTail = 0x1000;  // the image's last bytes
    static constexpr uint32_t kHead = 64;      // where stray accesses land
    std::mt19937 rng{20261217};

    struct Snapshot {
        std::vector<uint8_t> head, arena, tail, pages;
        bool operator==(const Snapshot &) const = default;
    };
    Snapshot snap(bool low) {
        Snapshot s;
        const uint8_t *img = g_t2mem.image;
        s.head.assign(img, img + kHead);
        s.arena.assign(img + (kArena - T2_IMAGE_BASE), img + (kArenaEnd - T2_IMAGE_BASE));
        s.tail.assign(img + T2_IMAGE_SIZE - kTail, img + T2_IMAGE_SIZE);
        if (low) {
            const uint8_t *p = (const uint8_t *)g_t2mem.pages;
            s.pages.assign(p, p + sizeof g_t2mem.pages);
        }
        return s;
    }
    void restore(const Snapshot &s) {
        std::memcpy(g_t2mem.image, s.head.data(), s.head.size());
        std::memcpy(g_t2mem.image + (kArena - T2_IMAGE_BASE), s.arena.data(), s.arena.size());
        std::memcpy(g_t2mem.image + T2_IMAGE_SIZE - kTail, s.tail.data(), s.tail.size());
        if (!s.pages.empty()) std::memcpy((void *)g_t2mem.pages, s.pages.data(), s.pages.size());
    }

    uint32_t bits() { return (uint32_t)rng(); }
    int32_t pick(std::initializer_list<int32_t> v) { return v.begin()[rng() % v.size()]; }
    bool one_in(uint32_t n) { return rng() % n == 0; }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    // A spline of kNodes nodes from `nodes`, its record at `table`.
    void random_spline(GuestAddr table, GuestAddr nodes, int32_t scale) {
        t2_set(table, T2SPLINE_NODES_WORD, nodes);
        t2_set(table, T2SPLINE_COUNT, one_in(40) ? pick({0, -1}) : kNodes);
        const bool one_point = one_in(20);
        int32_t x = pick({0, -scale, scale}), z = pick({0, -scale, scale});
        auto step = [&] {
            if (one_point) return;
            x = t2_add32(x, (int32_t)(rng() % (2u * (uint32_t)scale + 1)) - scale);
            z = t2_add32(z, (int32_t)(rng() % (2u * (uint32_t)scale + 1)) - scale);
        };
        for (int i = 0; i < kNodes; i++) {
            const GuestAddr p = t2_at(nodes, T2_SPLINE_NODE_SIZE, i);
            if (!one_in(6)) step();
            if (!t2_range_in_image(p, T2_SPLINE_NODE_SIZE)) continue;  // else on the last handle: three coincident points
            t2_set(p, T2NODE_HANDLE1_X, x);
            t2_set(p, T2NODE_HANDLE1_Z, z);
            if (!one_in(5)) step();
            t2_set(p, T2NODE_HANDLE2_X, x);
            t2_set(p, T2NODE_HANDLE2_Z, z);
            t2_set(p, T2NODE_VALUE, one_in(10) ? (int32_t)bits() : (int32_t)(rng() % 2001) - 1000);
            int32_t next = (i + 1) % kNodes;
            if (one_in(15)) next = pick({kNodes, -1, INT32_MIN, kNodes + 100});
            else if (one_in(15)) next = (int32_t)(rng() % kNodes);
            t2_set(p, T2NODE_NEXT, next);
        }
    }

    float odd_float() {
        const uint32_t odd[] = {0x7FC00000, 0x7F800001, 0x7F800000, 0xFF800000, 0x80000000, 0x3F800000,
                                0x3F7FFFFF, 0xBF000000, 0x7F7FFFFF, 0x00000001};
        return std::bit_cast<float>(odd[rng() % std::size(odd)]);
    }

    // A follower with random fields at a random place of its spline.
    void random_follower(const Layout &l, int32_t scale) {
        for (uint32_t k = 0; k < T2_FOLLOWER_SIZE; k += 4) t2_wr_u32(l.f + k, bits());
        t2_set(l.f, T2FOLLOW_SPLINE, 0);
        if (!one_in(4)) {
            // Control points and place as an evaluation leaves them.
            t2_set(l.f, T2FOLLOW_NODE, (int32_t)(rng() % kNodes));
            t2_set(l.f, T2FOLLOW_HALF, (int32_t)(rng() % 2));
            t2_set(l.f, T2FOLLOW_T, uniform(0.0f, 1.0f));
            t2g_path_eval(l.table, l.f);
        } else {
            for (uint32_t k = 0; k < 6; k++) {
                const GuestAddr at = l.f + T2FOLLOW_CONTROL.off + 12 * (k / 2) + 4 * (k % 2);
                t2_wr_f32(at, one_in(4) ? odd_float() : uniform(-4.0f * scale, 4.0f * scale));
            }
        }
        t2_set(l.f, T2FOLLOW_NODE, one_in(6) ? (int32_t)(rng() % (kNodes + 2)) - 1 : t2_get(l.f, T2FOLLOW_NODE));
        if (one_in(8)) t2_set(l.f, T2FOLLOW_HALF, pick({0, 1, 2, -3}));
        if (one_in(8)) t2_set(l.f, T2FOLLOW_T, odd_float());
        if (one_in(3)) {
            t2_set(l.f, T2FOLLOW_X, (int32_t)(rng() % 2001) - 1000);
            t2_set(l.f, T2FOLLOW_Z, (int32_t)(rng() % 2001) - 1000);
        }
    }

    float random_distance(int32_t scale) {
        if (rng() % 2) return uniform(0.0f, 6.0f * scale);
        const float odd[] = {0.0f, -0.0f, 1e-30f, 0.5f, 10.0f, -10.0f, -3000.0f, 1e5f, 1e30f, FLT_MAX,
                             NAN, INFINITY, -INFINITY};
        return odd[rng() % std::size(odd)];
    }

    struct Outcome {
        int crossings;
        std::string err;
        int reports;
        Snapshot after;
    };
    Outcome run(const Layout &l, const Snapshot &before, float d, bool fieldwise) {
        restore(before);
        t2g_path_reset_run();
        g_t2mem.reports = 0;
        testing::internal::CaptureStderr();
        const int crossings = fieldwise ? t2g_path_advance_fieldwise(l.table, l.f, d) : t2g_path_advance(l.table, l.f, d);
        Outcome o{crossings, testing::internal::GetCapturedStderr(), g_t2mem.reports, {}};
        o.after = snap(l.low);
        return o;
    }

    // The first byte where two snapshots differ, for the failure message.
    static std::string first_difference(const Snapshot &a, const Snapshot &b) {
        if (a.head != b.head) return "the image's first bytes";
        for (size_t i = 0; i < a.arena.size(); i++)
            if (a.arena[i] != b.arena[i]) return "arena +" + std::to_string(kArena + i);
        for (size_t i = 0; i < a.tail.size(); i++)
            if (a.tail[i] != b.tail[i]) return "tail +" + std::to_string(i);
        return "low pages";
    }
};

TEST_F(PathMoveTest, TheHostMoveLeavesWhatTheFieldwiseMoveLeaves) {
    constexpr GuestAddr kTable = 0x400000, kNodesAt = 0x401000, kF = 0x410000;
    const Layout layouts[] = {
        {"apart", kTable, kNodesAt, kF},
        {"the follower over a node", kTable, kNodesAt, kNodesAt + 3 * T2_SPLINE_NODE_SIZE + 20},
        {"the follower over the spline record", kTable, kNodesAt, kTable - 100},
        {"the record just past the follower", kTable, kNodesAt, kTable - T2_FOLLOWER_SIZE},
        {"the nodes just past the follower", kTable, kNodesAt, kNodesAt - T2_FOLLOWER_SIZE},
        {"the follower across the image's end", kTable, kNodesAt, T2_IMAGE_END - 60},
        {"the follower in low memory", kTable, kNodesAt, 0x10100, true},
        {"the record in low memory", 0x10200, kNodesAt, kF, true},
        {"the nodes at a stray address", kTable, 0x20000000, kF},
        {"the nodes across the image's end", kTable, T2_IMAGE_END - 5 * T2_SPLINE_NODE_SIZE, kF},
        {"the nodes ending with the image", kTable, T2_IMAGE_END - kNodes * T2_SPLINE_NODE_SIZE, kF},
    };
    for (const Layout &l : layouts) {
        const int cases = l.f == kF && l.nodes == kNodesAt && l.table == kTable ? 3000 : 300;
        for (int i = 0; i < cases; i++) {
            const int32_t scale = pick({1, 100, 1000, 1000, 1 << 26});
            g_t2mem.reports = T2_REPORT_LINES;  // the set-up's own stray writes go unprinted
            // The node array is written only where it is served.
            if (t2_range_in_image(l.nodes, 4)) random_spline(l.table, l.nodes, scale);
            else {
                t2_set(l.table, T2SPLINE_NODES_WORD, l.nodes);
                t2_set(l.table, T2SPLINE_COUNT, kNodes);
            }
            testing::internal::CaptureStderr();  // the set-up's own notes
            random_follower(l, scale);
            (void)testing::internal::GetCapturedStderr();
            const float d = random_distance(scale);
            const Snapshot before = snap(l.low);
            const Outcome want = run(l, before, d, true), got = run(l, before, d, false);
            const std::string where = std::string(l.what) + ", case " + std::to_string(i) + ", d " + std::to_string(d);
            ASSERT_EQ(got.crossings, want.crossings) << where;
            ASSERT_EQ(got.err, want.err) << where;
            ASSERT_EQ(got.reports, want.reports) << where;
            ASSERT_TRUE(got.after == want.after) << where << ": " << first_difference(got.after, want.after);
        }
    }
}

// The evaluation on the records' host bytes against the one word by word:
// the same bytes and reports for followers over nodes, over their record,
// in low memory and at the image's end.
TEST_F(PathMoveTest, TheEvaluationOnHostBytesLeavesWhatTheWordByWordOneLeaves) {
    constexpr GuestAddr kTable = 0x400000, kNodesAt = 0x401000, kF = 0x410000;
    const Layout layouts[] = {
        {"apart", kTable, kNodesAt, kF},
        {"the follower over a node's handles", kTable, kNodesAt, kNodesAt + 3 * T2_SPLINE_NODE_SIZE + 20},
        {"the follower over the next node", kTable, kNodesAt, kNodesAt + 4 * T2_SPLINE_NODE_SIZE - 8},
        {"the follower over the spline record", kTable, kNodesAt, kTable - 100},
        {"the follower across the image's end", kTable, kNodesAt, T2_IMAGE_END - 60},
        {"the follower in low memory", kTable, kNodesAt, 0x10100, true},
        {"the follower across a low page's end", kTable, kNodesAt, 0x10FC0, true},
        {"the record in low memory", 0x10200, kNodesAt, kF, true},
        {"the nodes in low memory", kTable, 0x12000, kF, true},
        {"the nodes ending with the image", kTable, T2_IMAGE_END - kNodes * T2_SPLINE_NODE_SIZE, kF},
        {"the nodes across the image's end", kTable, T2_IMAGE_END - 5 * T2_SPLINE_NODE_SIZE, kF},
    };
    auto eval = [&](const Layout &l, const Snapshot &before, bool by_words) {
        restore(before);
        t2g_path_reset_run();
        g_t2mem.reports = 0;
        testing::internal::CaptureStderr();
        if (by_words) t2g_path_eval_by_words(l.table, l.f);
        else t2g_path_eval(l.table, l.f);
        Outcome o{0, testing::internal::GetCapturedStderr(), g_t2mem.reports, {}};
        o.after = snap(l.low);
        return o;
    };
    for (const Layout &l : layouts) {
        for (int i = 0; i < 400; i++) {
            const int32_t scale = pick({1, 100, 1000, 1 << 26});
            g_t2mem.reports = T2_REPORT_LINES;
            testing::internal::CaptureStderr();
            random_spline(l.table, l.nodes, scale);
            if (l.nodes < T2_IMAGE_BASE) {
                // random_spline writes only nodes in the image.
                for (int k = 0; k < kNodes; k++) {
                    const GuestAddr p = l.nodes + T2_SPLINE_NODE_SIZE * (GuestAddr)k;
                    for (T2Field<int32_t> w : {T2NODE_HANDLE1_X, T2NODE_HANDLE1_Z, T2NODE_HANDLE2_X, T2NODE_HANDLE2_Z})
                        t2_set(p, w, (int32_t)(rng() % 20001) - 10000);
                    t2_set(p, T2NODE_VALUE, (int32_t)(rng() % 2001) - 1000);
                    t2_set(p, T2NODE_NEXT, one_in(10) ? kNodes : (k + 1) % kNodes);
                }
            }
            random_follower(l, scale);
            (void)testing::internal::GetCapturedStderr();
            const Snapshot before = snap(l.low);
            const Outcome want = eval(l, before, true), got = eval(l, before, false);
            const std::string where = std::string(l.what) + ", case " + std::to_string(i);
            ASSERT_EQ(got.err, want.err) << where;
            ASSERT_EQ(got.reports, want.reports) << where;
            ASSERT_TRUE(got.after == want.after) << where << ": " << first_difference(got.after, want.after);
        }
    }
}

namespace {

// A run of seeks without their directions, then the last seek's direction,
// leaves the follower and the points as the same seeks with directions do;
// where the last seek has no direction (coincident points, or its place
// was not evaluated) the caller is told, as an earlier one's would stand.
TEST_F(PathMoveTest, SeeksWithTheLastDirectionLeaveWhatFullSeeksLeave) {
    constexpr GuestAddr kTable = 0x400000, kNodesAt = 0x401000, kF = 0x410000, kOut = 0x410200;
    const Layout l{"apart", kTable, kNodesAt, kF};
    int told = 0, same = 0;
    for (int i = 0; i < 2000; i++) {
        const int32_t scale = pick({1, 100, 1000, 1 << 26});
        g_t2mem.reports = T2_REPORT_LINES;
        random_spline(l.table, l.nodes, scale);
        testing::internal::CaptureStderr();
        random_follower(l, scale);
        std::vector<float> at;
        for (int k = (int)(rng() % 8) + 1; k > 0; k--)
            at.push_back(one_in(10) ? odd_float() : uniform(-2.0f * kNodes, 2.0f * kNodes));
        const Snapshot before = snap(false);
        for (size_t k = 0; k < at.size(); k++) t2g_path_seek(l.table, l.f, kOut + 12 * (uint32_t)k, at[k]);
        const Snapshot want = snap(false);
        restore(before);
        bool placed = false;
        for (size_t k = 0; k < at.size(); k++) placed = t2g_path_seek_place(l.table, l.f, kOut + 12 * (uint32_t)k, at[k]);
        const bool stands = placed && t2g_path_seek_direction(l.f);
        (void)testing::internal::GetCapturedStderr();
        if (!stands) {
            told++;
            continue;
        }
        same++;
        ASSERT_TRUE(snap(false) == want) << "case " << i << ": " << first_difference(snap(false), want);
    }
    // Both ways are met often enough for the comparison to mean something.
    EXPECT_GT(told, 20);
    EXPECT_GT(same, 1000);
}

}  // namespace
