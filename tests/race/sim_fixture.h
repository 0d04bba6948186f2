// The race simulation's unit fixture: a test's own record, a hand-made
// scene of one flat ground square (half size 20000 about the origin) and the
// helpers that write a track's spline and table files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../world/world_fixture.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "mk_world.h"
#include "test_mesh.h"

struct SimTest : HandSceneTest {
    TestMesh ground;
    static constexpr float kHalf = 20000.0f;

    void SetUp() override {
        HandSceneTest::SetUp();
        ground.ground_face({{-kHalf, 0, -kHalf}, {kHalf, 0, -kHalf}, {kHalf, 0, kHalf}, {-kHalf, 0, kHalf}}, {0, -1, 0});
        place(ground.build(kHalf * 1.5f), 0, 0, 0);
        g_drv.race_mode = RACE_MODE_RACE;
    }
    // A closed spline through the points, node `start` first.
    static MkSpline loop(const std::vector<std::array<int32_t, 3>> &points, int start = 0) {
        return mk_closed_spline(points, start);
    }
    // A square lap of side 2a about (cx, cy) with nodes 1000 apart.
    static MkSpline square_lap(int cx, int cy, int a) {
        std::vector<std::array<int32_t, 3>> p;
        for (int x = -a; x < a; x += 1000) p.push_back({cx + x, cy - a, 0});
        for (int y = -a; y < a; y += 1000) p.push_back({cx + a, cy + y, 0});
        for (int x = a; x > -a; x -= 1000) p.push_back({cx + x, cy + a, 0});
        for (int y = a; y > -a; y -= 1000) p.push_back({cx - a, cy + y, 0});
        return mk_closed_spline(p);
    }
    // Advances the race clock as the frame loop does, one 0.02 s step at a time.
    static void clock_steps(int n) {
        for (int i = 0; i < n; i++) g_race_loop.race_clock += 0.02f;
    }
};
