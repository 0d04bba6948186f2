// Spline followers: seek, evaluation, advance across halves and nodes.
#include <cmath>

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
