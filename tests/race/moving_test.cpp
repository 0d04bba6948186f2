// The quadratic spline walk and the moving scenery.
#include <cmath>
#include <limits>

#include "game/race_load.h"
#include "platform/env.h"
#include "race/car.h"
#include "race/moving.h"
#include "render/scene_render.h"
#include "sim_fixture.h"

namespace {

// One expected result of spl_eval_quadratic: the parameter t, the point x, y there and the
// direction dx, dy, which is the derivative and is not scaled to length 1.
struct Eval {
    float t;
    float x, y, dx, dy;
};

// A block of n nodes on a line along x, 1000 apart, each linked to the next
// and the last to the first, with handles on the line.
SplineBlock line_block(int n) {
    // The braces zero every field not set below, so y and the handles' y stay 0 and a direction on
    // this block has only an x part.
    SplineBlock b{};
    b.count = n;
    for (int i = 0; i < n; i++) {
        SplineNode &k = b.node[i];
        // Node 1, for example, stands at 1000 with its handles at 700 and 1300 and a height of
        // 100. The tests below work out their numbers from these.
        k.x = 1000 * i;
        k.in_x = 1000 * i - 300;
        k.out_x = 1000 * i + 300;
        k.height = 100 * i;
        k.next = (i + 1) % n;
    }
    return b;
}

}  // namespace

TEST(SplineEval, TheQuadraticThroughThreePoints) {
    // The curve does not touch its outer points: at t 0 it is halfway between the first two, (50,
    // 0), and at t 1 halfway between the last two, (100, 50). At t 0.5 the weights are 1/8, 3/4
    // and 1/8, so x is 75 + 12.5 = 87.5 and y is 12.5. The direction blends the two legs, (100, 0)
    // and (0, 100), linearly.
    const Eval cases[] = {{0.0f, 50, 0, 100, 0}, {1.0f, 100, 50, 0, 100}, {0.5f, 87.5f, 12.5f, 50, 50}};
    for (const Eval &c : cases) {
        SplinePoint p, d;
        spl_eval_quadratic({0, 0}, {100, 0}, {100, 100}, c.t, &p, &d);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.t;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.t;
        EXPECT_FLOAT_EQ(d.x, c.dx) << c.t;
        EXPECT_FLOAT_EQ(d.y, c.dy) << c.t;
    }
}

TEST(SplineEval, HalvesTakeTheHandlesOfTheNodeAndTheNext) {
    SplineBlock b = line_block(3);
    SplinePoint p0, p1, p2;
    // Half 0 of node 1 takes its in handle 700, its out handle 1300 and the next node's in handle
    // 1700. Half 1 moves one handle on, to 1300, 1700 and 2300. Two handles are shared, so the end
    // of one half is the start of the next, both at the midpoint 1500.
    spl_pick_points(&b, 1, 0, &p0, &p1, &p2);
    EXPECT_FLOAT_EQ(p0.x, 700);
    EXPECT_FLOAT_EQ(p1.x, 1300);
    EXPECT_FLOAT_EQ(p2.x, 1700);
    spl_pick_points(&b, 1, 1, &p0, &p1, &p2);
    EXPECT_FLOAT_EQ(p0.x, 1300);
    EXPECT_FLOAT_EQ(p1.x, 1700);
    EXPECT_FLOAT_EQ(p2.x, 2300);
    // The last node continues at node 0; a node out of range counts as node 0.
    spl_pick_points(&b, 2, 1, &p0, &p1, &p2);
    EXPECT_FLOAT_EQ(p2.x, 300);
    SplinePoint q0, q1, q2;
    spl_pick_points(&b, 0, 0, &p0, &p1, &p2);
    spl_pick_points(&b, 57, 0, &q0, &q1, &q2);
    EXPECT_FLOAT_EQ(q0.x, p0.x);
    EXPECT_FLOAT_EQ(q2.x, p2.x);
}

TEST(SplineEval, ALinkOutOfRangeGoesToNodeZero) {
    SplineBlock b = line_block(10);
    b.node[4].next = 99;
    b.node[5].next = -3;
    EXPECT_EQ(spl_next_node(&b, 4), 0);
    EXPECT_EQ(spl_next_node(&b, 5), 0);
    // Starts at the very end of node 4's second half, so that a step of 10 is enough to leave the
    // node and has to follow the bad link 99.
    int32_t node = 4, half = 1;
    float t = 0.99f;
    spl_advance(&b, &node, &half, &t, 10.0f);
    EXPECT_EQ(node, 0);
    EXPECT_EQ(half, 0);
}

TEST(SplineEval, TheWalkEndsOnEveryValue) {
    SplineBlock b = line_block(4);
    // Links that loop among themselves without coming back to node 0.
    b.node[1].next = 2;
    // Nodes 1 and 2 now form a closed ring, so a walk that waited for node 0 as its end would
    // never return.
    b.node[2].next = 1;
    const float far[] = {1e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                         -5.0f, 0.0f};
    for (float d : far) {
        int32_t node = 1, half = 0;
        float t = 0.0f;
        spl_advance(&b, &node, &half, &t, d);
        EXPECT_TRUE(node == 1 || node == 2) << d;
        EXPECT_TRUE(half == 0 || half == 1);
        // Written as a negated comparison so that NaN falls in here together with -5 and 0: a NaN
        // distance must leave node and t as they were.
        if (!(d > 0.0f)) {
            EXPECT_EQ(node, 1) << "no distance, no movement";
            EXPECT_EQ(t, 0.0f);
        }
    }
    // A long step advances at most eight halves: four nodes on from node 0.
    SplineBlock c = line_block(10);
    int32_t node = 0, half = 0;
    float t = 0.0f;
    spl_advance(&c, &node, &half, &t, 1e6f);
    // Each node has two halves, so eight halves lead from node 0 to node 4. The distance left over
    // is dropped, which is why t is 0 and not some remainder.
    EXPECT_EQ(node, 4);
    EXPECT_EQ(half, 0);
    EXPECT_EQ(t, 0.0f);
}

TEST(SplineEval, ADirectionShorterThanOneCountsAsOne) {
    SplineBlock b{};
    b.count = 2;
    b.node[0].next = 1;  // every handle at the origin: no direction at all
    int32_t node = 0, half = 0;
    float t = 0.0f;
    spl_advance(&b, &node, &half, &t, 0.25f);
    // The step in t is the distance divided by the direction's length. With a length of 0 taken as
    // 1, a distance of 0.25 gives t 0.25 instead of a division by zero.
    EXPECT_FLOAT_EQ(t, 0.25f);
}

// Gives each test an empty folder for its map files, a detail level at which scenery loads, and
// the car at the origin, close enough to the laps built around it for their objects to move.
struct MovingTest : SimTest {
    std::string folder;
    void SetUp() override {
        SimTest::SetUp();
        folder = tmp.path;
        g_race_load.detail = 2;
        g_cars.car.x = 0;
        g_cars.car.y = 0;
    }
    // Row tokens carry their type as a first letter: s for a name, f for a real, d for a whole
    // number. A row holds the model, the speed, the spline's index and, optionally, a sound.
    void write(const std::vector<MkSpline> &splines, const std::vector<std::string> &rows) {
        put("MAP1ANM.SPL", mk_spl_bytes(splines));
        put_text("MAP1DAT.DTR", "* scenery\r\n" + mk_dtr_section("ANIMATIONS", rows));
    }
    // Writes a model file the loader can read: a copy of a generated car.
    void model(const std::string &name) { put(name + ".3DX", mk_game_member("MAP1L", "AUTO00.3DX")); }
    static Bytes mk_game_member(const std::string &c, const std::string &m) {
        MkGame g = mk_build_game(1, false);
        // The bytes are copied out because g, which holds the member, is destroyed when the
        // function returns.
        return *g.get(c, m);
    }
    // Returns only what the loader printed; the objects themselves are read from g_moving.
    std::string load() {
        return printed([&] { trk_moving_load(folder.c_str(), folder.c_str(), 1); }).out;
    }
};

TEST_F(MovingTest, RowsBecomeObjectsOnTheirSplines) {
    model("VAN");
    MkSpline one;  // one node: too short to ride
    one.nodes.resize(1);
    // Only the first two rows become objects. The others fail in turn on the one-node spline 1,
    // spline 7 of three, a negative spline, a model that has no file, the name ../VAN, and a
    // number where the name belongs.
    write({square_lap(0, 0, 3000), one, square_lap(5000, 0, 2000)},
          {"sVAN f1500.0 d0 d3", "sVAN f800.0 d2 f1.0", "sVAN f800.0 d1 d2", "sVAN f800.0 d7 d2",
           "sVAN f800.0 d-1 d2", "sNONE f800.0 d0 d2", "s../VAN f800.0 d0", "d5 f800.0 d0"});
    EXPECT_EQ(load(), "moving scenery: 2 of 8 rows, 3 splines\n");
    ASSERT_EQ(g_moving.count, 2);
    const MovingObject &a = g_moving.object[0], &b = g_moving.object[1];
    EXPECT_EQ(a.sound, 3);
    EXPECT_EQ(b.sound, -1) << "a real token is no sound";
    EXPECT_FLOAT_EQ(a.speed, 1500.0f);
    EXPECT_EQ(a.spline, &g_moving.spline[0]);
    EXPECT_EQ(b.spline, &g_moving.spline[2]);
    EXPECT_EQ(a.object->animation, -1);
    EXPECT_FLOAT_EQ(a.object->radius, 12000.0f);
    // Posed at the start node: half 0, t 0 of node 0.
    SplinePoint p;
    spl_eval_at(a.spline, 0, 0, 0.0f, &p, nullptr);
    EXPECT_FLOAT_EQ(a.object->x, p.x);
    EXPECT_FLOAT_EQ(a.object->y, p.y);
}

TEST_F(MovingTest, NothingAtLowDetailOrWhenSwitchedOffOrMissing) {
    model("VAN");
    write({square_lap(0, 0, 3000)}, {"sVAN f1500.0 d0 d3"});
    g_race_load.detail = 0;
    EXPECT_EQ(load(), "") << "detail 0 loads nothing, even with the files there";
    EXPECT_EQ(g_moving.count, 0);
    // Detail goes back to 2 so that the switch alone can be the reason for loading nothing.
    g_race_load.detail = 2;
    env_set("GV_NOANIMS", "1");
    EXPECT_EQ(load(), "");
    EXPECT_EQ(g_moving.count, 0);
    env_unset("GV_NOANIMS");
    // Missing files still print the summary line with zeros, whereas low detail and the switch
    // print nothing. The switch has to be unset first, or this case would be silent too.
    folder = tmp / "nothing";
    EXPECT_EQ(load(), "moving scenery: 0 of 0 rows, 0 splines\n");
}

TEST_F(MovingTest, ADamagedSplineFileKeepsTheWholeBlocks) {
    model("VAN");
    Bytes spl = mk_spl_bytes({square_lap(0, 0, 3000), square_lap(0, 0, 2000)});
    spl.resize(spl.size() - 30);  // the second block cut short
    put("MAP1ANM.SPL", spl);
    put_text("MAP1DAT.DTR", mk_dtr_section("ANIMATIONS", {"sVAN f1500.0 d0 d3", "sVAN f1500.0 d1 d3"}));
    // The second row names spline 1, which went with the cut block, so that row is dropped as
    // well.
    EXPECT_EQ(load(), "moving scenery: 1 of 2 rows, 1 splines\n");
}

TEST_F(MovingTest, ObjectsMoveOnlyNearTheCar) {
    model("VAN");
    write({square_lap(0, 0, 3000)}, {"sVAN f1000.0 d0", "sVAN f0.0 d0"});
    load();
    ASSERT_EQ(g_moving.count, 2);
    MovingObject &m = g_moving.object[0];
    float x0 = m.object->x;
    trk_moving_tick();
    EXPECT_GT(m.t, 0.0f);
    EXPECT_NE(m.object->x, x0);
    EXPECT_EQ(g_moving.object[1].t, 0.0f) << "speed 0 never moves";
    float t = m.t;
    // The limit is tested on each axis by itself, and it is exclusive: at 52000 the object rests,
    // at 51999 it moves. The car is placed relative to the object, as the first tick has already
    // moved it.
    g_cars.car.x = m.object->x + 52000.0f;
    trk_moving_tick();
    EXPECT_EQ(m.t, t) << "52000 away on x: stands still";
    g_cars.car.x = m.object->x;
    g_cars.car.y = m.object->y - 52000.0f;
    trk_moving_tick();
    EXPECT_EQ(m.t, t);
    g_cars.car.y = m.object->y - 51999.0f;
    trk_moving_tick();
    EXPECT_GT(m.t, t);
}

TEST_F(MovingTest, HeightRunsLinearlyOverTheNodesHalves) {
    SplineBlock b = line_block(3);
    Drawable d{};
    MovingObject m{};
    m.spline = &b;
    m.object = &d;
    m.node = 1;
    m.half = 1;
    m.t = 0.5f;
    trk_moving_pose(&m);
    // Half 1 at t 0.5 is 1.5 of the node's 2 halves, or 0.75 of the way from height 100 to 200,
    // which gives 175.
    EXPECT_FLOAT_EQ(d.height, 100.0f + 1.5f * 100.0f / 2.0f);
    EXPECT_NEAR(d.heading, 3.14159265f / 2.0f, 1e-6) << "along +x";
    // No direction: the heading is kept.
    SplineBlock still{};
    still.count = 2;
    still.node[0].next = 1;
    d.heading = 0.7f;
    m.spline = &still;
    m.node = 0;
    trk_moving_pose(&m);
    EXPECT_FLOAT_EQ(d.heading, 0.7f);
}

TEST_F(MovingTest, ThePropDumpLineEveryTwoSeconds) {
    model("VAN");
    write({square_lap(0, 0, 3000)}, {"sVAN f1000.0 d0"});
    load();
    env_set("GV_PROPDUMP", "1");
    std::string out;
    // Turn i ticks with the clock at i steps, so the second line comes in the last of the 102
    // turns; a shorter loop would see only one.
    for (int i = 0; i < 102; i++) {
        out += printed([] { trk_moving_tick(); }).out;
        clock_steps(1);
    }
    env_unset("GV_PROPDUMP");
    // At 0 s, and at the 101st step: summed in f32, 100 steps of 0.02 stay just
    // below 2 s, the next one lies within 0.02 past it.
    int lines = 0;
    // Each search starts one character past the last match, so the loop counts every line of
    // object 0.
    for (size_t p = out.find("  moving 0  "); p != std::string::npos; p = out.find("  moving 0  ", p + 1)) lines++;
    EXPECT_EQ(lines, 2) << out;
    EXPECT_EQ(out.rfind("  moving 0  0.0s  at ", 0), 0u) << out;
    EXPECT_NE(out.find(", 0  heading "), std::string::npos) << out;
}
