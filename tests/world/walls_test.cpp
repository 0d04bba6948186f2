/*
 * Checks how walls get their inner side and how a camera path gets its heights, on scenes laid out
 * by hand. The fixture makes one square ground mesh, and the tests place it as tiles, then add
 * walls, road points or path samples before calling the code under test. Results are read from
 * trk_wall_side, from the path's points and from the printed summary, which also tells which
 * source decided.
 */
#include <cmath>

#include "platform/env.h"
#include "platform/mem.h"
#include "world/ground.h"
#include "world/walls.h"
#include "test_mesh.h"
#include "world_fixture.h"

namespace {

struct WallsTest : HandSceneTest {
    TestMesh hand;
    Mesh *mesh = nullptr;
    void SetUp() override {
        HandSceneTest::SetUp();
        // The square reaches 1000 from its centre, so a tile placed at x 4000 covers x 3000 to
        // 5000.
        hand.ground_face({{-1000, 0, -1000}, {1000, 0, -1000}, {1000, 0, 1000}, {-1000, 0, 1000}}, {0, -1, 0});
        mesh = hand.build(1500);
    }
    void TearDown() override {
        // The environment outlives a test, so a variable left set would add lines to the output
        // later tests compare.
        env_unset("GV_PATHLOG");
        WorldTest::TearDown();
    }
    // A 2000-square tile of ground at (x, y), height h.
    void tile(float x, float y, float h = 0) { place(mesh, x, y, h); }
    void wall(float direction, float x, float y) {
        WallSegment &w = sc->walls[sc->wall_count++];
        w.direction = direction;
        w.ref_x = x;
        w.ref_y = y;
    }
    void road(float x, float y) {
        RoadPoint &r = sc->road[sc->road_count++];
        r.x = x;
        r.y = y;
    }
};

}  // namespace

TEST_F(WallsTest, SidesFromTheTrackSurfaceAndFromTheRoadPoints) {
    tile(0, 0);
    const float pi = 3.14159265f;
    wall(0, -1000, 0);      // normal (1, 0) toward the tile: second probe on it
    wall(pi, -1000, 0);     // normal (-1, 0): the first probe is on it
    wall(0, 0, 0);          // both probes on the tile: the road point decides
    wall(0, 5000, 5000);    // neither: the road point decides
    // Nearest to wall 2, offset (300, 100): its part along (1, 0) is 300, so the side is 1. For
    // wall 3 the nearest is (5100, 4000), whose part is 100.
    road(300, 100);
    road(5100, 4000);
    Printed p = printed(trk_wall_sides);
    EXPECT_EQ(p.out, "walls: 4 segments, inside found from the track surface for 2, from the centre line for 2\n");
    EXPECT_FLOAT_EQ(trk_wall_side[0], 1);
    EXPECT_FLOAT_EQ(trk_wall_side[1], -1);
    EXPECT_FLOAT_EQ(trk_wall_side[2], 1) << "the nearest road point lies along (cos d, -sin d)";
    EXPECT_FLOAT_EQ(trk_wall_side[3], 1);

    sc->road_count = 0;
    printed(trk_wall_sides);
    EXPECT_FLOAT_EQ(trk_wall_side[2], -1) << "without road points the side is -1";
    EXPECT_FLOAT_EQ(trk_wall_side[0], 1);

    scene_current = nullptr;
    // 5 is no valid side, so finding it afterwards proves that nothing was written.
    trk_wall_side[0] = 5;
    EXPECT_EQ(printed(trk_wall_sides).out, "");
    EXPECT_FLOAT_EQ(trk_wall_side[0], 5);
}

TEST_F(WallsTest, TheThreeSmoothingPassesOfAClosedPath) {
    LapPath *path = (LapPath *)mem_calloc(1, sizeof(LapPath));
    // Heights 0, 0, 100, 0 from three tiles and one raised.
    const float xs[4] = {0, 4000, 8000, 12000};
    for (int i = 0; i < 4; i++) {
        tile(xs[i], 0, i == 2 ? 100.0f : 0.0f);
        path->point[i][0] = xs[i];
    }
    path->count = 4;
    Printed p = printed([&] { trk_path_heights(path); });
    EXPECT_EQ(p.out, "camera path: 4 samples, 4 of them over a track surface\n");
    // The values fit passes of half the sample plus a quarter of both neighbours, ends joined: 0,
    // 25, 50, 25, then 12.5, 25, 37.5, 25, then these.
    const float want[4] = {18.75f, 25, 31.25f, 25};
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(path->point[i][2], want[i]) << i;
}

TEST_F(WallsTest, AGapCarriesTheLastHeightAndIsLogged) {
    LapPath *path = (LapPath *)mem_calloc(1, sizeof(LapPath));
    tile(0, 0, 60);
    tile(9000, 0, 0);
    const float xs[5] = {0, 3000, 5000, 9000, 0};
    for (int i = 0; i < 5; i++) path->point[i][0] = xs[i];
    path->count = 5;
    env_set("GV_PATHLOG", "1");
    Printed p = printed([&] { trk_path_heights(path); });
    EXPECT_EQ(p.out,
              "path: sample 1 (3000, 0) is over no track surface\n"
              "path: sample 2 (5000, 0) is over no track surface\n"
              "camera path: 5 samples, 3 of them over a track surface\n");
    // 60, 60, 60, 0, 60 before smoothing: the gap over samples 1 and 2 keeps 60.
    const float want[5] = {53.4375f, 53.4375f, 45.9375f, 41.25f, 45.9375f};
    // The dip of 60 at sample 3 spreads by 20, 15 and 7 parts in 64: 60 - 60 * 20 / 64 = 41.25.
    for (int i = 0; i < 5; i++) EXPECT_FLOAT_EQ(path->point[i][2], want[i]) << i;

    LapPath *one = (LapPath *)mem_calloc(1, sizeof(LapPath));
    one->point[0][0] = 9000;
    one->count = 1;
    printed([&] { trk_path_heights(one); });
    EXPECT_FLOAT_EQ(one->point[0][2], 0) << "the seed is the nearest piece's height";
    one->point[0][0] = 100;
    printed([&] { trk_path_heights(one); });
    EXPECT_FLOAT_EQ(one->point[0][2], 60) << "one point keeps its height through the smoothing";

    LapPath *none = (LapPath *)mem_calloc(1, sizeof(LapPath));
    EXPECT_EQ(printed([&] { trk_path_heights(none); }).out, "camera path: 0 samples, 0 of them over a track surface\n");
    // A negative count must behave as an empty path.
    none->count = -5;
    EXPECT_EQ(printed([&] { trk_path_heights(none); }).out, "camera path: 0 samples, 0 of them over a track surface\n");
}
