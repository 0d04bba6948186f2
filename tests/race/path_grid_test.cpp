// The cell search for the nearest lap-path point gives the plain search's
// answers, ties and odd places included, and the wall points come out the same.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/race_load.h"
#include "race/camera.h"
#include "race/path_grid.h"
#include "world/scene.h"
#include "world/walls.h"

namespace {

// A small repeatable generator of test positions: the same seed gives the same sequence, so a
// failing query fails again on the next run.
struct Lcg {
    uint32_t s;
    float next(float lo, float hi) {
        // Unsigned arithmetic wraps at 2^32, which is the generator's modulus.
        s = s * 1103515245u + 12345u;
        // The low 8 bits are dropped. The 24 left fit a float exactly, so the fraction stays below
        // 1.
        return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
    }
};

// Fills the first n points and sets the count, so n must not exceed the path's capacity. The
// radius swings between 0.7 and 1.3 times the given one, in five waves.
void wiggly_loop(LapPath *p, int n, float radius) {
    p->count = n;
    for (int i = 0; i < n; i++) {
        float a = 6.2831853f * (float)i / (float)n;
        float r = radius * (1.0f + 0.3f * sinf(5.0f * a));
        p->point[i][0] = r * cosf(a);
        p->point[i][1] = 0.6f * r * sinf(a);
        // Neighbouring points get different heights, so a wrong nearest point shows up in the wall
        // heights too.
        p->point[i][2] = (float)(i % 97);
    }
}

}  // namespace

TEST(PathGrid, AnswersAsThePlainSearch) {
    auto path = std::make_unique<LapPath>();
    struct Case {
        int points;
        float radius;
    } cases[] = {{1, 100}, {2, 100}, {9, 1000}, {219, 20000}, {8192, 400000}};
    for (const Case &c : cases) {
        wiggly_loop(path.get(), c.points, c.radius);
        PathGrid g;
        race_path_grid_build(&g, path.get());
        Lcg rng{(uint32_t)c.points};
        for (int q = 0; q < 3000; q++) {
            // Separate declarators fix the order of the two draws. The loop reaches at most 1.3
            // radii out, so many queries fall outside it.
            float x = rng.next(-2.0f * c.radius, 2.0f * c.radius), y = rng.next(-2.0f * c.radius, 2.0f * c.radius);
            // Indices are compared, not distances, so both searches must also pick the same point
            // in a tie.
            ASSERT_EQ(race_path_grid_nearest(&g, x, y), cam_path_nearest(path.get(), x, y)) << c.points << " at " << x << ", " << y;
        }
        // Far outside the points, and on the points themselves.
        for (float far : {-1e7f, 1e7f, 3e30f})
            ASSERT_EQ(race_path_grid_nearest(&g, far, -far), cam_path_nearest(path.get(), far, -far)) << far;
        for (int i = 0; i < c.points; i += 7)
            ASSERT_EQ(race_path_grid_nearest(&g, path->point[i][0], path->point[i][1]),
                      cam_path_nearest(path.get(), path->point[i][0], path->point[i][1]));
    }
}

TEST(PathGrid, TiesGoToTheFirstPointAndOddValuesToThePlainSearch) {
    auto path = std::make_unique<LapPath>();
    // A square lattice with every point twice: many places have equal distances.
    path->count = 0;
    // Point k and point k + 400 share a place, so even a query on a point has two equal answers.
    for (int copy = 0; copy < 2; copy++)
        for (int j = 0; j < 20; j++)
            for (int i = 0; i < 20; i++) {
                float *p = path->point[path->count++];
                p[0] = 100.0f * (float)i;
                p[1] = 100.0f * (float)j;
                p[2] = 0;
            }
    PathGrid g;
    race_path_grid_build(&g, path.get());
    for (int j = -3; j < 45; j++)
        for (int i = -3; i < 45; i++) {
            // Half the lattice spacing: with i and j odd inside the lattice, the query is equally
            // far from four places, hence from eight points.
            float x = 50.0f * (float)i, y = 50.0f * (float)j;
            ASSERT_EQ(race_path_grid_nearest(&g, x, y), cam_path_nearest(path.get(), x, y)) << x << ", " << y;
        }
    EXPECT_EQ(race_path_grid_nearest(&g, NAN, 0), cam_path_nearest(path.get(), NAN, 0));
    // The grid is built again after each change of the path.
    path->point[5][0] = INFINITY;
    race_path_grid_build(&g, path.get());
    EXPECT_EQ(g.side, 0) << "a point that is not finite: the plain search";
    EXPECT_EQ(race_path_grid_nearest(&g, 500, 500), cam_path_nearest(path.get(), 500, 500));
    // All the points in one place.
    path->count = 3;
    // The box round these points has no width or height, and all three tie, so index 0 is
    // expected.
    for (int i = 0; i < 3; i++) path->point[i][0] = path->point[i][1] = 7;
    race_path_grid_build(&g, path.get());
    EXPECT_EQ(race_path_grid_nearest(&g, 0, 0), 0);
}

TEST(PathGrid, WallPointsOfABigTrackAreTheSame) {
    auto path = std::make_unique<LapPath>();
    wiggly_loop(path.get(), LAP_PATH_MAX, 300000);
    Scene *scene = (Scene *)std::calloc(1, sizeof(Scene));
    Lcg rng{99};
    scene->wall_count = 2000;
    for (int i = 0; i < scene->wall_count; i++) {
        WallSegment &w = scene->walls[i];
        w.ref_x = rng.next(-500000, 500000);
        w.ref_y = rng.next(-400000, 400000);
        w.start_x = w.ref_x - 500;
        w.end_x = w.ref_x + 500;
        w.start_y = w.end_y = w.ref_y;
    }
    std::vector<float> out((size_t)RACE_WALL_POINTS_MAX * 3);
    int n = race_wall_points(scene, path.get(), out.data(), RACE_WALL_POINTS_MAX);
    // Four points for each of the 2000 walls.
    ASSERT_EQ(n, 8000);
    for (int i = 0; i < scene->wall_count; i++) {
        const WallSegment &w = scene->walls[i];
        // The expected height comes from the plain search at the wall's reference point, the
        // middle of the segment here.
        float h = path->point[cam_path_nearest(path.get(), w.ref_x, w.ref_y)][2] + 80.0f;
        // Three floats a point, height last: wall 1, q 2 is point 6, so its height is at index 20.
        for (int q = 0; q < 4; q++) ASSERT_EQ(out[(size_t)(4 * i + q) * 3 + 2], h) << "wall " << i;
    }
    std::free(scene);
}
