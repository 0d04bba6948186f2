/*
 * Places small hand-built meshes in a scene and asks the ground functions for the height, piece
 * and pose at chosen points, comparing the answers with heights worked out from the planes. Mesh x
 * and z lie along the ground and mesh y is added to the height the piece is placed at.
 * trk_ground_at answers from a grid of cells and leaves its piece and normal in the shared
 * g_ground, which later checks read. trk_ground_height chooses among stacked surfaces by a
 * reference height, and trk_ground_pose combines four corners. Pieces are numbered in the order
 * they are placed, and that order also settles ties.
 */
#include <cmath>
#include <memory>

#include "render/rotate.h"
#include "world/ground.h"
#include "world/scene.h"
#include "test_mesh.h"
#include "world_fixture.h"

namespace {

// A square of half size h at height y, normal pointing down (seen from above).
void square(TestMesh &m, float h, float y = 0, int material = 0) {
    m.ground_face({{-h, y, -h}, {h, y, -h}, {h, y, h}, {-h, y, h}}, {0, -1, 0}, material);
}

// Owns the meshes for the length of a test. Each sits behind its own pointer, so a reference from
// mesh() stays good when a later call makes the vector grow.
struct GroundTest : HandSceneTest {
    std::vector<std::unique_ptr<TestMesh>> meshes;
    TestMesh &mesh() {
        meshes.push_back(std::make_unique<TestMesh>());
        return *meshes.back();
    }
};

}  // namespace

TEST_F(GroundTest, AFlatPieceAnswersItsHeight) {
    TestMesh &m = mesh();
    square(m, 1000, 5);
    // The radius has to reach the corners: 1000 along both axes is 1414 from the centre, within
    // 1500. The height to expect is 40 + 5 = 45.
    place(m.build(1500), 100, 200, 40);
    float h = -1;
    EXPECT_EQ(trk_ground_at(100, 200, 1, &h), 1);
    EXPECT_FLOAT_EQ(h, 45);
    EXPECT_EQ(g_ground.last_piece, 0);
    // The normal is kept in units of 1/16384 with the height axis last, so a mesh normal of -1 in
    // y reads -16384.
    EXPECT_FLOAT_EQ(g_ground.normal[2], -16384);
    h = -1;
    EXPECT_EQ(trk_ground_at(100, 200, 0, &h), 1);
    EXPECT_FLOAT_EQ(h, -1) << "mode 0 writes no height";
    // A hit returns the mode itself, except that mode 0 returns 1; a miss returns 0.
    EXPECT_EQ(trk_ground_at(100, 200, 7, &h), 7);
    EXPECT_EQ(trk_ground_at(5000, 200, 1, &h), 0);
    EXPECT_EQ(trk_ground_height(100, 200, 0, 0, &h), 1);
    EXPECT_FLOAT_EQ(h, 45);
}

// A point that misses is tried again 10 and then 20 further along the positive axes. So -1019 + 20
// = -999 lands on the piece and -1021 + 20 = -1001 does not, while 1001 is only moved further
// away. A point on the edge shared by both faces, x = 0, is a hit.
TEST_F(GroundTest, EdgesAndTheTwoRetries) {
    TestMesh &m = mesh();
    m.ground_face({{-1000, 0, -1000}, {0, 0, -1000}, {0, 0, 1000}, {-1000, 0, 1000}}, {0, -1, 0});
    m.ground_face({{0, 0, -1000}, {1000, 0, -1000}, {1000, 0, 1000}, {0, 0, 1000}}, {0, -1, 0});
    place(m.build(2000), 0, 0, 0);
    struct Case {
        float x, y;
        int found;
    };
    // Local x grows with x, local z with y (heading 0); the retries add 10 and 20.
    for (Case c : {Case{0, 0, 1}, Case{0, 500, 1}, Case{-1000, 0, 1}, Case{-1015, 0, 1}, Case{-1019, 0, 1},
                   Case{-1021, 0, 0}, Case{1001, 0, 0}, Case{0, -1019, 1}, Case{0, 1001, 0}}) {
        EXPECT_EQ(trk_ground_at(c.x, c.y, 0, nullptr), c.found) << c.x << ", " << c.y;
    }
}

// Both the offset from the corner and the quotient lose their fraction. The normal in 1/16384
// units is 8192 and 14189; at x = 50.7 the offset becomes 50, 409600 / 14189 is 28.87, and the
// height is -28, where the plane itself lies at -29.27.
TEST_F(GroundTest, TheIntegerHeightFormulaTruncatesTwice) {
    TestMesh &m = mesh();
    m.ground_face({{0, 0, -100}, {100, 0, -100}, {100, 0, 100}, {0, 0, 100}}, {0.5f, 0.8660254f, 0});
    place(m.build(500), 0, 0, 0);
    float h = 99;
    ASSERT_EQ(trk_ground_at(1.9f, 0, 1, &h), 1);
    EXPECT_FLOAT_EQ(h, 0.0f) << "trunc(-(1 x 8192) / 14189), where the plane lies at -1.10";
    ASSERT_EQ(trk_ground_at(50.7f, 0, 1, &h), 1);
    EXPECT_FLOAT_EQ(h, (float)(-(50 * 8192) / 14189));
}

TEST_F(GroundTest, TheHeightFormulaDoesNotOverflowFarFromTheCorner) {
    // The plane height = -(x + z) with its first corner 200,000 away on both
    // axes: the 32-bit products of the offsets and the normal would wrap.
    TestMesh &m = mesh();
    float n = 1.0f / std::sqrt(3.0f);
    m.ground_face({{-200000, 400000, -200000}, {200000, 0, -200000}, {200000, -400000, 200000}, {-200000, 0, 200000}},
           {n, n, n});
    place(m.build(400000), 0, 0, 0);
    float h = 0;
    // Both offsets are 205,000 and the normal is about 9459 on each axis, so the two products add
    // up to some 3.88 billion, beyond the 2.147 billion of a signed 32-bit number. The right
    // answer is 400,000 - 410,000 = -10,000.
    ASSERT_EQ(trk_ground_at(5000, 5000, 1, &h), 1);
    EXPECT_NEAR(h, -10000.0f, 2.0f);
}

TEST_F(GroundTest, ASlopedPieceAndItsHeading) {
    // Rising toward -z by 0.15, turned a quarter turn: -z points along +x.
    TestMesh &m = mesh();
    float len = std::sqrt(1 + 0.15f * 0.15f);
    m.ground_face({{-2000, 0, 2000}, {2000, 0, 2000}, {2000, 600, -2000}, {-2000, 600, -2000}},
           {0, -1 / len, -0.15f / len});
    // The middle of the slope is 300 high and the piece stands at 100, hence 400 at its centre.
    // Going 1500 along +x climbs 1500 x 0.15 = 225, hence 625.
    place(m.build(3000), 1000, 0, 100, 3.14159265f / 2);
    float h = 0;
    ASSERT_EQ(trk_ground_at(1000, 0, 1, &h), 1);
    EXPECT_NEAR(h, 400, 1.0f);
    ASSERT_EQ(trk_ground_at(2500, 0, 1, &h), 1);
    EXPECT_NEAR(h, 625, 1.0f);
    ASSERT_EQ(trk_ground_height(2500, 0, 0, 0, &h), 1);
    // The tolerance is tighter than for trk_ground_at above, whose integer formula may be off by
    // nearly a whole unit.
    EXPECT_NEAR(h, 625, 0.1f);
    float along = 0, across = 0;
    // Asked again for its side effect: trk_slope_push gets no point, only a heading, and works
    // from the ground found last.
    trk_ground_at(2500, 0, 1, &h);
    float ret = trk_slope_push(3.14159265f / 2, &along, &across);
    EXPECT_FLOAT_EQ(ret, across);
    EXPECT_NEAR(across, 0.0f, 1e-3);
    // About 0.166. The heading runs straight up the slope, so nothing is left for `across`.
    EXPECT_NEAR(std::fabs(along), 1.117f * 0.15f / len, 1e-3) << "a push along the slope";
}

// A normal with no y part gives no height, since the height formula divides by it. The corners
// still lie flat, so the point does hit the face: mode 1 returns 0 and leaves `h` alone, but
// last_piece has already moved on to this piece.
TEST_F(GroundTest, AVerticalFaceOnlyNotesItsPiece) {
    TestMesh &flat = mesh();
    square(flat, 100);
    place(flat.build(200), 5000, 5000, 0);
    TestMesh &wall = mesh();
    wall.ground_face({{-500, 0, -500}, {500, 0, -500}, {500, 0, 500}, {-500, 0, 500}}, {1, 0, 0});
    place(wall.build(1000), 0, 0, 0);
    // Sets last_piece to 0 first, so that the 1 below can only come from the query on the wall.
    ASSERT_EQ(trk_ground_at(5000, 5000, 1, nullptr), 1);
    EXPECT_EQ(g_ground.last_piece, 0);
    float h = 77;
    EXPECT_EQ(trk_ground_at(0, 0, 1, &h), 0);
    EXPECT_FLOAT_EQ(h, 77);
    EXPECT_EQ(g_ground.last_piece, 1) << "the vertical face's piece";
    EXPECT_EQ(trk_ground_at(0, 0, 0, nullptr), 1) << "the hit test does not care about the normal";
}

// Mode 0 takes the surface nearest to the reference, mode 1 the highest one not above it. From 800
// both surfaces are 800 away, and the piece placed first wins.
TEST_F(GroundTest, AStackedPairAnswersByReferenceHeight) {
    TestMesh &low = mesh();
    square(low, 1000, 0, 16);
    TestMesh &high = mesh();
    square(high, 1000, 0, 32);
    place(low.build(1500), 0, 0, 0);
    place(high.build(1500), 0, 0, 1600);
    float h = 0;
    ASSERT_EQ(trk_ground_at(10, 10, 1, &h), 1);
    EXPECT_FLOAT_EQ(h, 0) << "the grid answers the first piece of the cell";
    struct Case {
        float reference;
        int mode;
        float expect;
        int piece;
    };
    for (Case c : {Case{100, 0, 0, 0}, Case{1500, 0, 1600, 1}, Case{800, 0, 0, 0}, Case{1000, 1, 0, 0},
                   Case{2000, 1, 1600, 1}}) {
        ASSERT_EQ(trk_ground_height(10, 10, c.reference, c.mode, &h), c.mode == 0 ? 1 : c.mode);
        EXPECT_FLOAT_EQ(h, c.expect) << c.reference << " mode " << c.mode;
        EXPECT_EQ(g_ground.height_piece, c.piece);
        // The material is the face's number divided by 16: 16 gives 1 and 32 gives 2.
        EXPECT_EQ(g_ground.height_material, c.piece ? 2 : 1);
    }
    EXPECT_EQ(trk_ground_height(10, 10, -10, 1, &h), 0) << "nothing lies below -10";
}

TEST_F(GroundTest, NearestAndHighestBelowAmongThreeSurfaces) {
    // 120 is placed before 90 on purpose: from 105 both are 15 away, and the tie goes to the
    // earlier one.
    for (float y : {50.0f, 120.0f, 90.0f}) {
        TestMesh &m = mesh();
        square(m, 1000, y);
        place(m.build(1500), 0, 0, 0);
    }
    float h = 0;
    ASSERT_EQ(trk_ground_height(0, 0, 100, 1, &h), 1);
    EXPECT_FLOAT_EQ(h, 90);
    ASSERT_EQ(trk_ground_height(0, 0, 100, 0, &h), 1);
    EXPECT_FLOAT_EQ(h, 90);
    ASSERT_EQ(trk_ground_height(0, 0, 105, 0, &h), 1);
    EXPECT_FLOAT_EQ(h, 120) << "equally near 90 and 120: the first met wins";
}

TEST_F(GroundTest, PitchAndRollTurnTheSurface) {
    TestMesh &m = mesh();
    square(m, 1000);
    Drawable &d = place(m.build(1500), 0, 0, 0);
    // place() returns the piece in the scene, so the pitch set here counts for the query that
    // follows.
    d.pitch = 0.1f;
    float h = 0;
    ASSERT_EQ(trk_ground_height(0, 500, 0, 0, &h), 1);
    // A point at mesh z turns to height z sin(pitch) and z cos(pitch) along.
    float t[3];
    r_rotate_two_angles(t, 0.1f, 0, 0, 0, 1000);
    // The point 500 along the ground is at mesh z = 500 / cos(0.1), whose height is 500 tan(0.1),
    // about 50.17.
    EXPECT_NEAR(h, 500 * std::tan(0.1f), 0.01f);
    EXPECT_NEAR(t[1], 1000 * std::sin(0.1f), 1e-3);
    EXPECT_NEAR(t[2], 1000 * std::cos(0.1f), 1e-3);
}

TEST_F(GroundTest, ThePoseFromFourCorners) {
    TestMesh &m = mesh();
    square(m, 1000);
    place(m.build(1500), 0, 0, 0);
    // Pitch and roll start at 9, so the zeros below must have been written by the call.
    float h = 0, pitch = 9, roll = 9;
    // The car fully on the piece: flat.
    ASSERT_EQ(trk_ground_pose(500, 500, 0, 0, 10, 0, &h, &pitch, &roll), 1);
    EXPECT_FLOAT_EQ(h, 0);
    EXPECT_FLOAT_EQ(pitch, 0);
    EXPECT_FLOAT_EQ(roll, 0);
    // Only one corner on the piece: all four take its height.
    ASSERT_EQ(trk_ground_pose(500, 500, 1200, 1200, 10, 0, &h, &pitch, &roll), 1);
    EXPECT_FLOAT_EQ(h, 0);
    EXPECT_FLOAT_EQ(pitch, 0);
    EXPECT_FLOAT_EQ(roll, 0);
    // Nothing within 700: nothing found, the outputs stay.
    h = 5;
    // The ground at 0 is 800 from the reference, beyond the 700 a corner may be away; the 10 used
    // above is well within it.
    EXPECT_EQ(trk_ground_pose(500, 500, 0, 0, 800, 0, &h, &pitch, &roll), 0);
    EXPECT_FLOAT_EQ(h, 5);
    EXPECT_EQ(trk_ground_pose(500, 500, 9000, 9000, 0, 0, &h, &pitch, &roll), 0);
}

TEST_F(GroundTest, ThePoseLeansOnASlope) {
    TestMesh &m = mesh();
    float len = std::sqrt(1 + 0.1f * 0.1f);
    // Height = -0.1 z: rising toward -z, which is the car's front at heading 0 (-y).
    m.ground_face({{-2000, 200, -2000}, {2000, 200, -2000}, {2000, -200, 2000}, {-2000, -200, 2000}},
           {0, -1 / len, -0.1f / len});
    place(m.build(3000), 0, 0, 0);
    float h = 0, pitch = 0, roll = 0;
    ASSERT_EQ(trk_ground_pose(1000, 1000, 0, 0, 0, 0, &h, &pitch, &roll), 1);
    EXPECT_NEAR(h, 0, 0.01f);
    // The slope is 0.1, so 200 of rise over 2000 of length gives a pitch of about 0.0997. It runs
    // only along the car, hence no roll.
    EXPECT_NEAR(pitch, std::atan2(200.0f, 2000.0f), 1e-4) << "the nose up";
    EXPECT_NEAR(roll, 0, 1e-5);
}

TEST_F(GroundTest, WithoutASceneNothingIsFound) {
    scene_current = nullptr;
    float h = 0;
    EXPECT_EQ(trk_ground_at(0, 0, 1, &h), 0);
    EXPECT_EQ(trk_ground_height(0, 0, 0, 0, &h), 0);
    EXPECT_EQ(trk_ground_pose(1, 1, 0, 0, 0, 0, &h, &h, &h), 0);
    EXPECT_EQ(trk_build_ground_grid(), nullptr);
    // Back to the fixture's scene, which has no pieces yet, so the next two queries run with a
    // scene but nothing in it.
    scene_current = sc;
    EXPECT_EQ(trk_ground_at(0, 0, 1, &h), 0) << "an empty scene";
    // 1e30 does not fit an int, and converting it would be undefined, so the range has to be
    // checked while the value is still a float.
    EXPECT_EQ(trk_ground_at(1e30f, -1e30f, 1, &h), 0) << "outside the cells";
}

TEST_F(GroundTest, TheGridFollowsANewSceneInTheSameMemory) {
    TestMesh &m = mesh();
    square(m, 1000);
    place(m.build(1500), 0, 0, 0);
    ASSERT_EQ(trk_ground_at(0, 0, 0, nullptr), 1);
    // The same Scene refilled: the piece moves away.
    sc->pieces[0].x = 50000;
    // The scene keeps its address, so a stored grid cannot tell from the pointer that a piece has
    // moved; this call tells it.
    scene_changed();
    EXPECT_EQ(trk_ground_at(0, 0, 0, nullptr), 0);
    EXPECT_EQ(trk_ground_at(50000, 0, 0, nullptr), 1);
}

TEST_F(GroundTest, PiecesAreFoundFromTheNeighbouringCells) {
    TestMesh &m = mesh();
    // The piece reaches 6000 from its centre, so a point near its rim can fall in another cell
    // than the centre does.
    square(m, 6000);
    place(m.build(9000), 0, 0, 0);  // cell 128, 128
    struct Case {
        float x, y;
        int found;
    };
    for (Case c : {Case{5900, 0, 1}, Case{-5900, -5900, 1}, Case{5900, -5900, 1}, Case{-5900, 5900, 1}}) {
        EXPECT_EQ(trk_ground_at(c.x, c.y, 0, nullptr), c.found) << c.x << ", " << c.y;
    }
    // Layer-1 pieces are no ground.
    TestMesh &top = mesh();
    square(top, 100);
    // The query below is right at the piece's centre, so only the layer, the last argument, can
    // make it miss.
    place(top.build(150), 30000, 30000, 0, 0, 1);
    EXPECT_EQ(trk_ground_at(30000, 30000, 0, nullptr), 0);
}

TEST(RotateTest, TheTwoAnglesTurnInTurn) {
    float o[3];
    r_rotate_two_angles(o, 0, 0, 1, 2, 3);
    EXPECT_FLOAT_EQ(o[0], 1);
    EXPECT_FLOAT_EQ(o[1], 2);
    EXPECT_FLOAT_EQ(o[2], 3);
    const float a = 0.3f, b = -0.7f;
    for (int again = 0; again < 2; again++) {  // the second call uses the kept sines
        r_rotate_two_angles(o, a, b, 1, 2, 3);
        // The first angle turns y and z, and the second then turns x with the new y; z is final
        // after the first.
        float y1 = 2 * std::cos(a) + 3 * std::sin(a), z1 = 3 * std::cos(a) - 2 * std::sin(a);
        EXPECT_FLOAT_EQ(o[0], 1 * std::cos(b) - y1 * std::sin(b));
        EXPECT_FLOAT_EQ(o[1], 1 * std::sin(b) + y1 * std::cos(b));
        EXPECT_FLOAT_EQ(o[2], z1);
    }
    // Only the first angle changes here. If its old sine were still used, z would come out near
    // 2.27 and not 3.
    r_rotate_two_angles(o, 0, b, 1, 2, 3);
    EXPECT_FLOAT_EQ(o[0], std::cos(b) - 2 * std::sin(b));
    EXPECT_FLOAT_EQ(o[2], 3);
}

// The walk along points gives what trk_ground_height gives point by point,
// each from the height found last: overlapping and stacked pieces (ties on
// the reference), a pitched one, a piece without a mesh, gaps over nothing.
TEST_F(GroundTest, HeightsAlongPointsAreThoseOfOnePointAtATime) {
    const float levels[] = {0, 40, 80, 40, 120, 0};
    for (int k = 0; k < 6; k++) {
        TestMesh &m = mesh();
        square(m, 700, levels[k], 16 * k);
        // Pieces are 900 apart and reach 700 each way, so neighbours overlap and the reference has
        // a choice to make.
        Drawable &d = place(m.build(1000), 900.0f * (float)k, (float)(k % 2) * 300.0f, k == 4 ? 60.0f : 0.0f);
        if (k == 2) d.pitch = 0.15f;
        if (k == 3) d.heading = 0.7f;
    }
    {
        TestMesh &m = mesh();
        square(m, 700, 500);
        // Placed as usual and then stripped of its mesh; both functions have to pass over it.
        place(m.build(1000), 2000, 0, 0).mesh = nullptr;
    }
    float points[200][3] = {};
    for (int i = 0; i < 200; i++) {
        // x runs from -1500 to 7455, past the pieces at both ends, so some points have no ground.
        points[i][0] = -1500.0f + 45.0f * (float)i;
        points[i][1] = (float)((i * 37) % 900) - 300.0f;
    }
    float heights[200];
    uint8_t over[200];
    // The same filler as in `h` below, so a point without ground matches only if neither function
    // wrote a height.
    for (int i = 0; i < 200; i++) heights[i] = -12345.0f;
    const int n = trk_ground_heights_along(200, points, 70.0f, 0, heights, over);
    float reference = 70.0f;
    int expect_over = 0;
    for (int i = 0; i < 200; i++) {
        float h = -12345.0f;
        const int found = trk_ground_height(points[i][0], points[i][1], reference, 0, &h);
        ASSERT_EQ(over[i], found) << i;
        ASSERT_EQ(heights[i], h) << i;  // exactly: the same operations
        if (found) {
            // A miss keeps the old reference, so the next point is still judged by the last height
            // found.
            reference = h;
            expect_over++;
        }
    }
    EXPECT_EQ(n, expect_over);
    // Between the two limits there are both hits and misses; otherwise the comparison would say
    // little.
    EXPECT_GT(n, 50);
    EXPECT_LT(n, 200);
}
