// The sequel's ground and nearest-point questions on a hand-built scene.
#include <cmath>
#include <cstring>
#include <random>

#include "hooks_fixture.h"
#include "sequel/runtime/world_query.h"
#include "world/ground.h"

namespace {

using P3 = std::array<float, 3>;

// A quad in the mesh's x-z plane wound as the sequel's face test reads
// it: (x0, z0), (x0, z1), (x1, z1), (x1, z0), with heights y0 at x0 and y1 at x1.
int quad(TestMesh &m, float x0, float z0, float x1, float z1, float y0 = 0, float y1 = 0) {
    return m.ground_face({{x0, y0, z0}, {x0, y0, z1}, {x1, y1, z1}, {x1, y1, z0}}, {0, -1, 0});
}

struct Ground {
    int found, height, normal[3], surface;
};

Ground ask(int kind, int x, int z) {
    Ground g{};
    g.found = t2_scene_ground_at(kind, x, z, &g.height, g.normal, &g.surface);
    return g;
}

struct WorldQueryTest : T2HostTest {
    void question(int x, int z) {
        t2_wr_i32(T2_QUERY_X_ADDR, x);
        t2_wr_i32(T2_QUERY_Z_ADDR, z);
    }
    void road(float dir, float x, float z) {
        sc->road[sc->road_count++] = RoadPoint{dir, x, z, scene_cell_of(z) * 256 + scene_cell_of(x)};
        scene_changed();
    }
    // A wall filed under the cell of its reference point, or of `cell_of`.
    void wall(float dir, float x, float z, float sx, float sz, float ex, float ez) {
        sc->walls[sc->wall_count++] =
            WallSegment{dir, x, z, sx, sz, ex, ez, scene_cell_of(z) * 256 + scene_cell_of(x)};
        scene_changed();
    }
};

TEST_F(WorldQueryTest, FlatSwitchAnswersEveryQuestion) {
    sw("GV_T2FLAT", "3");
    Ground g = ask(0, 123456, -98765);
    EXPECT_EQ(g.found, 1);
    EXPECT_EQ(g.height, 0);
    EXPECT_EQ(g.normal[0], 0);
    EXPECT_EQ(g.normal[1], 16384);
    EXPECT_EQ(g.normal[2], 0);
    EXPECT_EQ(g.surface, 3);
    question(5, 6);
    EXPECT_EQ(t2_hook_ground_query(0, 0), 1);
    EXPECT_EQ(t2_rd_i32(T2_GROUND_NORMAL_ADDR + 4), 16384);
    EXPECT_EQ(t2_rd_i32(T2_GROUND_SURFACE_ADDR), 3);
    // A value that is no number is surface 0, the ground flat all the same.
    sw("GV_T2FLAT", "3x");
    g = ask(0, 5, 6);
    EXPECT_EQ(g.found, 1);
    EXPECT_EQ(g.surface, 0);
}

TEST_F(WorldQueryTest, SlopedFaceHeightAndNormalInThePiecesFrame) {
    TestMesh &m = mesh();
    quad(m, 0, 0, 1000, 1000, 0, 500);  // rises by 1 in 2 along x
    piece(m.build(3000), 10000, 20000, 300, 0, 7);
    Ground g = ask(0, 10500, 20250);
    ASSERT_EQ(g.found, 1);
    EXPECT_EQ(g.height, 550);
    EXPECT_EQ(g.normal[0], -500000);
    EXPECT_EQ(g.normal[1], 1000000);
    EXPECT_EQ(g.normal[2], 0);
    EXPECT_EQ(g.surface, 7);
    EXPECT_EQ(g_ground.last_piece, 0);

    // The same face turned a quarter: local (500, 250) lies at x - 250, z + 500,
    // and the normal turns with the piece.
    TestMesh &t = mesh();
    quad(t, 0, 0, 1000, 1000, 0, 500);
    piece(t.build(3000), 60000, 20000, 0, 512, 9);
    g = ask(0, 60000 - 250, 20000 + 500);
    ASSERT_EQ(g.found, 1);
    EXPECT_EQ(g.height, 250);
    EXPECT_EQ(g.normal[0], 0);
    EXPECT_EQ(g.normal[2], -500000);
    EXPECT_EQ(g.surface, 9);
    EXPECT_EQ(g_ground.last_piece, 1);
}

TEST_F(WorldQueryTest, PlaneHeightOfALargePieceNeeds64Bits) {
    // 40,000 units a side rising 20,000: the cross product's terms reach
    // 8e8 and their products with the offsets pass 2^31 many times.
    TestMesh &m = mesh();
    quad(m, -20000, -20000, 20000, 20000, 0, 20000);
    piece(m.build(30000), 0, 0, 0);
    Ground g = ask(0, 15000, 15000);
    ASSERT_EQ(g.found, 1);
    EXPECT_EQ(g.height, 17500);
}

TEST_F(WorldQueryTest, SharedEdgeGivesTheFirstFaceInTheList) {
    for (int flat_first : {1, 0}) {
        TestMesh &m = mesh();
        if (flat_first) quad(m, 0, 0, 1000, 1000);
        quad(m, 1000, 0, 2000, 1000, 0, 500);
        if (!flat_first) quad(m, 0, 0, 1000, 1000);
        sc->piece_count = 0;
        piece(m.build(3000), 0, 0, 0);
        Ground g = ask(0, 1000, 500);
        ASSERT_EQ(g.found, 1);
        EXPECT_EQ(g.height, 0);
        EXPECT_EQ(g.normal[0] == 0, flat_first == 1) << "normal x " << g.normal[0];
    }
}

TEST_F(WorldQueryTest, NudgedTriesFindAFaceUpTo16Short) {
    TestMesh &m = mesh();
    quad(m, 100, 100, 1100, 1100);
    piece(m.build(3000), 0, 0, 0);
    struct Case {
        int x, z, found;
    };
    for (Case c : {Case{100, 100, 1}, Case{96, 96, 1}, Case{91, 91, 1}, Case{84, 84, 1}, Case{83, 83, 0},
                   Case{84, 500, 1}, Case{83, 500, 0}, Case{500, 84, 1}, Case{1101, 500, 0}, Case{1100, 1100, 1}})
        EXPECT_EQ(ask(0, c.x, c.z).found, c.found) << c.x << ", " << c.z;
}

TEST_F(WorldQueryTest, UprightFaceIsPassedOverForHeights) {
    TestMesh &m = mesh();
    m.ground_face({{0, 0, 500}, {0, 100, 500}, {1000, 100, 500}, {1000, 0, 500}}, {0, 0, 1});
    quad(m, 0, 0, 1000, 1000, 50, 50);
    piece(m.build(3000), 0, 0, 0, 0, 4);
    Ground g = ask(0, 500, 500);
    ASSERT_EQ(g.found, 1);
    EXPECT_EQ(g.height, 50);
    EXPECT_NE(g.normal[1], 0);
}

TEST_F(WorldQueryTest, BoundingCircleWithItsCentreOffset) {
    TestMesh &m = mesh();
    quad(m, 0, 0, 1000, 1000);
    Mesh *mm = m.build(200);
    piece(mm, 0, 0, 0);
    EXPECT_EQ(ask(0, 500, 500).found, 0);
    mm->centre_x = 500;
    mm->centre_z = 450;
    scene_changed();  // what the questions keep of the scene is made again
    EXPECT_EQ(ask(0, 500, 500).found, 1);
    EXPECT_EQ(ask(0, 500, 660).found, 0);
}

// What a question keeps of the scene's pieces between questions is made
// again once the scene says it changed, as the ground grid is: a piece
// moved, raised or turned then answers where it now is.
TEST_F(WorldQueryTest, AnswersFollowAPieceMovedRaisedOrTurned) {
    TestMesh &m = mesh();
    quad(m, 0, 0, 1000, 1000, 0, 500);
    Drawable &d = piece(m.build(3000), 0, 0, 40, 0, 6);
    EXPECT_EQ(ask(0, 500, 250).height, 290);
    EXPECT_EQ(ask(0, 1500, 250).found, 0);
    d.height = 140;
    scene_changed();
    EXPECT_EQ(ask(0, 500, 250).height, 390);
    d.x = 1000;
    scene_changed();
    EXPECT_EQ(ask(0, 500, 250).found, 0);
    EXPECT_EQ(ask(0, 1500, 250).height, 390);
    // Half a turn about (1000, 0): the face now lies at x 0..1000, z -1000..0.
    d.heading_word = 1024;
    scene_changed();
    EXPECT_EQ(ask(0, 500, -250).found, 1);
    EXPECT_EQ(ask(0, 1500, 250).found, 0);
}

TEST_F(WorldQueryTest, NoSceneOrNoGroundIsNotFound) {
    TestMesh &m = mesh();
    quad(m, 0, 0, 1000, 1000);
    piece(m.build(3000), 0, 0, 0);
    EXPECT_EQ(ask(0, 500, 500).found, 1);
    EXPECT_EQ(ask(0, 50000, 500).found, 0);
    EXPECT_EQ(ask(0, INT32_MAX, INT32_MIN).found, 0);
    scene_current = nullptr;
    EXPECT_EQ(ask(0, 500, 500).found, 0);
    scene_current = sc;
}

TEST_F(WorldQueryTest, GroundHookAnswersByKind) {
    TestMesh &m = mesh();
    quad(m, 0, 0, 1000, 1000, 0, 500);
    piece(m.build(3000), 0, 0, 40, 0, 6);
    t2_wr_i32(T2_GROUND_HEIGHT_ADDR, 777);
    t2_wr_i32(T2_GROUND_NORMAL_ADDR, 5);
    question(500, 250);
    EXPECT_EQ(t2_hook_ground_query(1, 0), 1);
    EXPECT_EQ(t2_rd_i32(T2_GROUND_SURFACE_ADDR), 6);
    EXPECT_EQ(t2_rd_i32(T2_GROUND_HEIGHT_ADDR), 0) << "kind 1 answers the surface only";
    EXPECT_EQ(t2_rd_i32(T2_GROUND_NORMAL_ADDR), 5);

    sw("GV_T2ASKLOG", "1");
    Printed p = printed([] { EXPECT_EQ(t2_hook_ground_query(0, 0), 1); });
    EXPECT_EQ(p.out, "   ground(0) at 500 250: yes, height 290, kind 6\n");
    EXPECT_EQ(t2_rd_i32(T2_GROUND_HEIGHT_ADDR), 290);
    EXPECT_EQ(t2_rd_i32(T2_GROUND_NORMAL_ADDR), -500000);
    EXPECT_EQ(t2_rd_i32(T2_GROUND_NORMAL_ADDR + 4), 1000000);

    t2_wr_i32(T2_GROUND_SURFACE_ADDR, 99);
    question(5000, 250);
    p = printed([] { EXPECT_EQ(t2_hook_ground_query(0, 0), 0); });
    EXPECT_EQ(p.out, "   ground(0) at 5000 250: NO, height 0, kind 0\n");
    EXPECT_EQ(t2_rd_i32(T2_GROUND_HEIGHT_ADDR), 0);
    EXPECT_EQ(t2_rd_i32(T2_GROUND_SURFACE_ADDR), 99);
}

// With every cache slot holding another page the answer's page is not
// served: each word written is a stray, reported as its own write.
TEST_F(WorldQueryTest, GroundHookWithTheAnswerPageUnservedReportsEachWord) {
    TestMesh &m = mesh();
    quad(m, 0, 0, 1000, 1000, 0, 500);
    piece(m.build(3000), 0, 0, 40, 0, 6);
    question(500, 250);
    for (const T2PageSlot &s : g_t2mem.pages) ASSERT_NE(s.tag, 0x4C000u);
    for (GuestAddr page = 0x80000; g_t2mem.pages[T2_PAGE_SLOTS - 1].tag == 0; page += 0x1000) t2_wr_u8(page, 1);
    const int before = g_t2mem.reports;
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_hook_ground_query(0, 0), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_t2mem.reports - before, 6) << "the cleared height, the surface, the height and three normal words";
    EXPECT_EQ(t2_hook_ground_query(1, 0), 1);
    EXPECT_EQ(g_t2mem.reports - before, 8);
}

TEST_F(WorldQueryTest, NearestTieGoesToTheLowerCellRowThenTheListOrder) {
    road(1.0f, 0, 8192);   // row 129
    road(2.0f, 0, -8192);  // row 127, as far
    float out[7] = {};
    ASSERT_EQ(t2_scene_nearest(0, 0, 0, out), 1);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[2], -8192.0f);
    // In one cell the earlier point wins a tie.
    road(3.0f, 100, 40000);
    road(4.0f, 300, 40000);
    ASSERT_EQ(t2_scene_nearest(0, 200, 40000, out), 1);
    EXPECT_EQ(out[0], 3.0f);
    // Two cells away is not looked at.
    EXPECT_EQ(t2_scene_nearest(0, 0, 40000 + 3 * 8192, out), 0);
}

TEST_F(WorldQueryTest, NearestSquaresDoNotWrap) {
    // A point filed under the question's cell but 50,000 away: its square
    // (2.5e9) wraps negative in 32 bits and would win.
    RoadPoint far{5.0f, 50000, 0, 128 * 256 + 128};
    sc->road[sc->road_count++] = far;
    scene_changed();
    float out[7] = {};
    EXPECT_EQ(t2_scene_nearest(0, 0, 0, out), 0);
    road(6.0f, 3000, 0);
    ASSERT_EQ(t2_scene_nearest(0, 0, 0, out), 1);
    EXPECT_EQ(out[0], 6.0f);
}

TEST_F(WorldQueryTest, NearestWallCopiesSevenWords) {
    wall(0.5f, 100, 200, 10, 20, 190, 380);
    wall(0.7f, 5000, 5000, 1, 2, 3, 4);
    float out[7] = {};
    ASSERT_EQ(t2_scene_nearest(1, 120, 210, out), 1);
    const float want[7] = {0.5f, 100, 200, 10, 20, 190, 380};
    for (int i = 0; i < 7; i++) EXPECT_EQ(out[i], want[i]) << i;

    question(120, 210);
    ASSERT_EQ(t2_hook_nearest(1), 1);
    GuestAddr block = t2_rd_u32(T2_NEAR_WALL_WORD);
    ASSERT_NE(block, 0u);
    EXPECT_FLOAT_EQ((float)t2_rd_f32(block), 0.5f);
    for (int i = 1; i < 7; i++) EXPECT_EQ(t2_rd_i32(block + 4 * i), (int)want[i]) << i;
}

TEST_F(WorldQueryTest, RoadHookReversesHeadingsAndKeepsTheLastAnswer) {
    road(4.0f, 300, -700);
    question(0, 0);
    ASSERT_EQ(t2_hook_nearest(0), 1);
    EXPECT_FLOAT_EQ((float)t2_rd_f32(T2_NEAR_ROAD_HEADING_ADDR), 4.0f);
    EXPECT_EQ(t2_rd_i32(T2_NEAR_ROAD_X_ADDR), 300);
    EXPECT_EQ(t2_rd_i32(T2_NEAR_ROAD_Z_ADDR), -700);

    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK_FLAGS, T2_TRACK_REVERSED);
    ASSERT_EQ(t2_hook_nearest(0), 1);
    float want = (float)((double)4.0f + (double)3.14159274f - (double)6.28318548f);
    EXPECT_EQ((float)t2_rd_f32(T2_NEAR_ROAD_HEADING_ADDR), want);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK_FLAGS, 0);

    // With GV_T2NONEAR nothing is looked up, but the road answers come back
    // from the last road point found.
    sw("GV_T2NONEAR", "1");
    t2_wr_i32(T2_NEAR_ROAD_X_ADDR, 0);
    question(50000, 50000);
    sw("GV_T2ASKLOG", "1");
    Printed p = printed([] { EXPECT_EQ(t2_hook_nearest(0), 0); });
    EXPECT_EQ(p.out, "   nearest(0) at 50000 50000: NO 0 0\n");
    EXPECT_EQ(t2_rd_i32(T2_NEAR_ROAD_X_ADDR), 300);
    EXPECT_EQ(t2_hook_nearest(1), 0);
    EXPECT_EQ(t2_rd_u32(T2_NEAR_WALL_WORD), 0u);
}

TEST_F(WorldQueryTest, HookLogRecords) {
    std::string path = tmp / "hooks.bin";
    sw("GV_T2HOOKLOG", path);
    TestMesh &m = mesh();
    quad(m, 0, 0, 1000, 1000, 0, 500);
    piece(m.build(3000), 0, 0, 40, 0, 6);
    road(1.5f, 20, 30);
    question(500, 250);
    t2_hook_ground_query(0, 0);
    t2_hook_nearest(0);
    question(-90000, 250);
    t2_hook_ground_query(1, 0);
    EXPECT_EQ(t2_hook_log_size(), 4u * (9 + 13 + 9));
    Bytes b = read_bytes(path);
    ASSERT_EQ(b.size(), 4u * (9 + 13 + 9));
    auto word = [&](int i) { return (int32_t)(b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16 | (uint32_t)b[4 * i + 3] << 24); };
    const int32_t ground[9] = {1, 500, 250, 1, 290, -500000, 1000000, 0, 6};
    for (int i = 0; i < 9; i++) EXPECT_EQ(word(i), ground[i]) << i;
    float h = 1.5f;
    int32_t hb;
    std::memcpy(&hb, &h, 4);
    GuestAddr block = t2_rd_u32(T2_NEAR_ROAD_WORD);
    const int32_t near[13] = {2, 0, 500, 250, 1, (int32_t)block, hb, 20, 30, 0, 0, 0, 0};
    for (int i = 0; i < 13; i++) EXPECT_EQ(word(9 + i), near[i]) << i;
    EXPECT_EQ(word(22 + 3), 2) << "kind 1 not found: code 2";
}

// What a question keeps of the scene (the pieces' faces in integers, each
// cell's run of candidates, each piece's extent) gives the answer worked
// out from the pieces each time: over a scene of overlapping, turned,
// stacked and shared pieces, faces of both windings and upright ones,
// circles smaller and larger than their faces, an animated mesh, pieces at
// the grid's edge, points across cell borders and off the grid.
TEST_F(WorldQueryTest, WhatTheQuestionsKeepGivesTheAnswerWorkedOutEachTime) {
    std::mt19937 rng(46);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Mesh *> meshes;
    for (int k = 0; k < 12; k++) {
        TestMesh &m = mesh();
        for (int f = uni(1, 4); f > 0; f--) {
            const float x0 = (float)uni(-3000, 2000), z0 = (float)uni(-3000, 2000);
            const float x1 = x0 + (float)uni(1, 4500), z1 = z0 + (float)uni(1, 4500);
            const float y0 = (float)uni(-200, 400), y1 = (float)uni(-200, 400);
            switch (uni(0, 3)) {
            case 0: quad(m, x0, z0, x1, z1, y0, y1); break;
            case 1: m.ground_face({{x0, y0, z0}, {x1, y1, z1}, {x0, y1, z1}}, {0, -1, 0}); break;  // the other winding
            case 2: m.ground_face({{x0, y0, z0}, {x0, y0, z1}, {x1, y1, z1}}, {0, -1, 0}); break;
            default: m.ground_face({{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}, {0, 0, 1});  // upright
            }
        }
        Mesh *mm = m.build((float)uni(1500, 6000));
        mm->centre_x = (float)uni(-800, 800);
        mm->centre_z = (float)uni(-800, 800);
        meshes.push_back(mm);
    }
    meshes[3]->moving_count = 1;  // its corners may move: read at each question
    for (int i = 0; i < 90; i++) {
        const bool edge = i < 10;  // beside the grid's low corner
        const int x = edge ? uni(-1048576, -1040000) : uni(-20000, 20000);
        const int z = edge ? uni(-1048576, -1040000) : uni(-20000, 20000);
        piece(meshes[(size_t)uni(0, (int)meshes.size() - 1)], x, z, uni(-500, 500), uni(0, 2047), uni(0, 9));
    }
    auto same = [&](int kind, int x, int z) {
        Ground a{}, b{};
        a.height = b.height = -7;
        a.normal[0] = b.normal[0] = -7;
        a.found = t2_scene_ground_at(kind, x, z, &a.height, a.normal, &a.surface);
        const int a_piece = g_ground.last_piece;
        g_ground.last_piece = -99;
        b.found = t2_scene_ground_at_plain(kind, x, z, &b.height, b.normal, &b.surface);
        const int b_piece = b.found ? g_ground.last_piece : -99;
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0)
            << "kind " << kind << " at " << x << " " << z << ": found " << a.found << "/" << b.found << " height "
            << a.height << "/" << b.height << " surface " << a.surface << "/" << b.surface;
        if (a.found) {
            ASSERT_EQ(a_piece, b_piece) << "at " << x << " " << z;
        }
    };
    int found = 0;
    for (int i = 0; i < 40000; i++) {
        int x = 0, z = 0;
        switch (i % 4) {
        case 0: {  // near a piece
            const Drawable &d = sc->pieces[uni(0, sc->piece_count - 1)];
            x = (int)d.x + uni(-3000, 3000), z = (int)d.y + uni(-3000, 3000);
            break;
        }
        case 1: x = uni(-3, 3) * 8192 - 0x100000 + uni(-20, 20), z = uni(-24000, 24000); break;  // cell borders
        case 2: x = uni(-1060000, -1036000), z = uni(-1060000, -1036000); break;  // on and off the grid's edge
        default: x = uni(INT32_MIN, INT32_MAX), z = uni(INT32_MIN, INT32_MAX);
        }
        // Both orders: the wheels ask for heights where the edge test asked
        // for surfaces.
        if (i % 2) {
            ASSERT_NO_FATAL_FAILURE(same(0, x, z));
            ASSERT_NO_FATAL_FAILURE(same(1, x, z));
        } else {
            ASSERT_NO_FATAL_FAILURE(same(1, x, z));
            ASSERT_NO_FATAL_FAILURE(same(0, x, z));
        }
        found += t2_scene_ground_at(0, x, z, nullptr, nullptr, nullptr);
    }
    EXPECT_GT(found, 1000) << "the points should land on faces often enough to compare answers";
}

// A height question where a surface question was just asked gives the
// height question's own answer: an upright face first in the list (the
// surface question stops there, the height question goes on), a point no
// face holds, and an animated mesh, earlier in the list, whose corners
// moved under the point in between.
TEST_F(WorldQueryTest, AHeightQuestionAfterASurfaceQuestionIsItsOwn) {
    TestMesh &a = mesh();
    quad(a, 2000, 0, 3000, 1000, 0, 0);  // away from the points at first
    Mesh *am = a.build(3000);
    am->moving_count = 1;
    piece(am, 0, 0, 0, 0, 8);
    TestMesh &m = mesh();
    // Upright, over the quad's x = 500 line: it holds points on that line
    // in the x-z plane.
    m.ground_face({{500, 0, 0}, {500, 300, 0}, {500, 300, 1000}, {500, 0, 1000}}, {1, 0, 0});
    quad(m, 0, 0, 1000, 1000, 0, 500);
    piece(m.build(3000), 0, 0, 40, 0, 6);
    const struct {
        int x, z;
    } points[] = {{500, 250}, {250, 250}, {1500, 250}, {2500, 500}};
    for (const auto &pt : points) {
        Ground want{}, got{};
        want.found = t2_scene_ground_at_plain(0, pt.x, pt.z, &want.height, want.normal, &want.surface);
        (void)ask(1, pt.x, pt.z);
        got = ask(0, pt.x, pt.z);
        EXPECT_EQ(got.found, want.found) << pt.x << " " << pt.z;
        EXPECT_EQ(got.height, want.height) << pt.x << " " << pt.z;
        EXPECT_EQ(got.surface, want.surface) << pt.x << " " << pt.z;
    }
    // The animated quad moves under (250, 250) at height 200 between the
    // two questions: the height question finds it first.
    EXPECT_EQ(ask(1, 250, 250).surface, 6);
    for (size_t k = 0; k < a.vertices.size(); k += 3) {
        a.vertices[k] -= 2000;
        a.vertices[k + 1] = 200;
    }
    const Ground g = ask(0, 250, 250);
    EXPECT_EQ(g.height, 200);
    EXPECT_EQ(g.surface, 8);
}

}  // namespace
