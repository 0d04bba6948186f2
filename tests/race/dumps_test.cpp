/*
 * Checks the text that the track dump functions print, against a small generated track whose
 * pieces, walls and materials are known. The fixture writes that game to a temporary folder, loads
 * its scene and materials, publishes the scene through the global scene_current and builds the
 * driving path. A test then runs one dump with stdout captured, splits the text into lines and
 * compares counts, prefixes or whole lines. The dumps take the track from the global, so it has to
 * be set before a run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/record_fixture.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "race/camera.h"
#include "race/dumps.h"
#include "dump_fixture.h"
#include "world/material.h"
#include "world/scene.h"

namespace {

int count_prefix(const std::vector<std::string> &lines, const std::string &prefix) {
    // The search may match at position 0 alone, which makes rfind a starts-with test; the bool
    // adds 0 or 1.
    int n = 0;
    for (const std::string &l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

bool has_line(const std::vector<std::string> &lines, const std::string &want) {
    for (const std::string &l : lines)
        if (l == want) return true;
    return false;
}

}  // namespace

struct DumpsTest : RecordTest {
    // Kept on the heap and shared by the fixture and the lambdas, which capture the test object by
    // reference.
    std::unique_ptr<LapPath> path = std::make_unique<LapPath>();
    void SetUp() override {
        RecordTest::SetUp();
        std::string game = tmp / "game";
        MkGame g = mk_build_game(1, false);
        fix_dump_track(g);
        std::string error;
        ASSERT_TRUE(mk_write_game(g, game, true, &error)) << error;
        use_game(game);
        Scene *s = (Scene *)mem_calloc(1, sizeof(Scene));
        // What the loaders write to stderr is captured and dropped, to keep it out of the test's
        // own output.
        testing::internal::CaptureStderr();
        ASSERT_EQ(scene_load(s, "build/dec/MAP1L", 1), FIX_PIECES);
        mat_load_library("build/dec/MAP1L/MAP1.MLB", 0);
        testing::internal::GetCapturedStderr();
        // Published after the pieces and materials are in, as the dumps read the scene from here
        // and print nothing while it is null.
        scene_current = s;
        *path = LapPath{};
        ASSERT_EQ(cam_build_path(path.get(), "build/dec/MAP1/MAP1OPP.SPL"), 0);
    }
    template <typename Fn>
    std::vector<std::string> run(Fn fn) {
        // Google Test allows one stdout capture at a time, so a run must not be started inside
        // another.
        testing::internal::CaptureStdout();
        fn();
        return lines_of(testing::internal::GetCapturedStdout());
    }
};

TEST_F(DumpsTest, WallCheckFindsTheWallsWithoutATrackEdge) {
    auto out = run([] { dump_wall_check(); });
    EXPECT_EQ(out.back(), "wall check: 2 of 3 segments do not have the track edge on them");
    // Two walls and the summary: "wall check:" starts with "wall " as well.
    EXPECT_EQ(count_prefix(out, "wall "), 3);
    bool middle = false, far = false;
    for (const std::string &l : out) {
        // The four samples reach to both sides of the wall. All 1 means road on both sides, all 0
        // road on neither; an edge would show a change from one side to the other.
        middle = middle || l.find("at (-4000, -8000): track at -200 1, -30 1, +30 1, +200 1") != std::string::npos;
        far = far || l.find("at (0, -20000): track at -200 0, -30 0, +30 0, +200 0") != std::string::npos;
    }
    EXPECT_TRUE(middle);
    EXPECT_TRUE(far);
}

TEST_F(DumpsTest, WhatAt) {
    auto out = run([] { dump_what_at(1000, -8000); });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "at (1000, -8000): V0  run 0  pos (2000, -8000) height 0  1 faces, first material 0");
    out = run([] { dump_what_at(FIX_DECK_X + 100, FIX_DECK_Y); });
    EXPECT_EQ(out.size(), 2u) << "the road tile and the deck over it";
    EXPECT_TRUE(run([] { dump_what_at(0, 30000); }).empty());
}

TEST_F(DumpsTest, MaterialAndFlatDumps) {
    auto out = run([] { dump_materials(MAT_FLAT); });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rfind("matdump: V1 run 0 pos (8000, -8000) height 1600 heading 0: 1 of 1 faces, material 2 (", 0), 0u)
        << out[0];
    EXPECT_NE(out[0].find("flags 0x0, normals 0"), std::string::npos);
    out = run([] { dump_materials(MAT_SOLID); });
    // Every piece but the flat one of the dump above.
    EXPECT_EQ(out.size(), (size_t)FIX_PIECES - 1);
    out = run([] { dump_flat_pieces(); });
    EXPECT_EQ(count_prefix(out, "flatdump: "), FIX_PIECES);
    // The texture size is taken from the loaded table, so the expected line follows the generated
    // material.
    EXPECT_TRUE(has_line(out, "flatdump: V2 run 0 pos (0, -4000) height 0+0 heading 0: 1 faces, 2000 x 2000, material 0 "
                              "routine 16 (" + std::to_string(mat_table[0].width) + "x" +
                                  std::to_string(mat_table[0].height) + ")"));
}

TEST_F(DumpsTest, AFlatPieceWithASlotOutsideTheTable) {
    // The island's one face names slot 1250, past the 1024 of the table.
    Mesh *isle = nullptr;
    // The island is looked up by its mesh number, as its place among the pieces is not fixed here.
    for (int i = 0; i < scene_current->piece_count; i++)
        if (scene_current->pieces[i].mesh_number == 2) isle = scene_current->pieces[i].mesh;
    ASSERT_NE(isle, nullptr);
    // A face stores its slot times 16: 1250 is written as 20000, and the dump prints 1250 again,
    // with routine -1 and size 0x0.
    isle->face_materials[0] = 1250 * 16;
    auto out = run([] { dump_flat_pieces(); });
    EXPECT_TRUE(has_line(out, "flatdump: V2 run 0 pos (0, -4000) height 0+0 heading 0: 1 faces, 2000 x 2000, material 1250 "
                              "routine -1 (0x0)"));
}

TEST_F(DumpsTest, StackedFacesOverTheRoad) {
    auto out = run([&] { dump_stacked(path.get()); });
    ASSERT_FALSE(out.empty());
    EXPECT_GT(count_prefix(out, "stacked: t="), 0);
    // However many stacked places the path meets, at most 12 get a line of their own.
    EXPECT_LE(count_prefix(out, "stacked: t="), 12);
    EXPECT_NE(out[0].find("the game stands at 0, another drivable face is +1600 from it"), std::string::npos) << out[0];
    EXPECT_EQ(out.back().rfind("drivable faces one over another: ", 0), 0u);
    EXPECT_NE(out.back().find("(more than 60 units apart); furthest +1600"), std::string::npos) << out.back();
}

TEST_F(DumpsTest, HolesBesideTheRoad) {
    auto out = run([&] { dump_holes(path.get()); });
    ASSERT_FALSE(out.empty());
    // The colon keeps the summary, which starts with "holes", out of the count.
    int lines = count_prefix(out, "hole: t=");
    EXPECT_GT(lines, 0);
    for (const std::string &l : out)
        if (l.rfind("hole: ", 0) == 0) {
            // The ground test's retries (10 and 20 further on) can widen the island by 20.
            bool width = l.find(", 2020 units from the driving line, 960 wide") != std::string::npos ||
                         l.find(", 2020 units from the driving line, 980 wide") != std::string::npos;
            EXPECT_TRUE(width) << l;
        }
    EXPECT_EQ(out.back(), "holes in the drivable area: " + std::to_string(lines));
}

TEST_F(DumpsTest, TrackMask) {
    auto out = run([] { dump_track_mask(0, -8000, 4000); });
    // 47 rows by 95 columns put the centre at [23][47]. With 4000 to each side a column is 8000 /
    // 94 = 85.1 units and a row 8000 / 46 = 173.9, so [20][10] is x = -4000 + 851 = -3149 and y =
    // -4000 - 3478 = -7478.
    ASSERT_EQ(out.size(), 47u);
    for (const std::string &l : out) ASSERT_EQ(l.size(), 95u);
    EXPECT_EQ(out[23][47], '@');
    EXPECT_EQ(out[0][0], '.') << "(-4000, -4000) lies between the road and the island";
    EXPECT_EQ(out[20][10], '#') << "(-3149, -7478) is road";
    EXPECT_EQ(out[1][47], '#') << "(0, -4174) is on the island";
    EXPECT_EQ(out[46][47], '.') << "(0, -12000) is off the road";
    EXPECT_EQ(out[23][0], 'W') << "a road point at (-4000, -8000)";
    // A zero size ends too: every cell is the centre.
    out = run([] { dump_track_mask(0, -8000, 0); });
    ASSERT_EQ(out.size(), 47u);
    EXPECT_EQ(out[5], std::string(95, '@'));
}

TEST_F(DumpsTest, SwitchesPickTheDumpsAndNothingRunsWithoutAScene) {
    env_set("GV_WALLCHECK", "1");
    // Two numbers are enough: the size is left out and the mask still comes.
    env_set("GV_TRACKMASK", "0,-8000");
    auto out = run([&] { drv_track_dumps(path.get()); });
    env_unset("GV_WALLCHECK");
    env_unset("GV_TRACKMASK");
    EXPECT_EQ(count_prefix(out, "wall check: "), 1);
    EXPECT_EQ(out.size(), 3u + 47u) << "two walls, the summary, and the mask";
    // The switch is set again below, so the silence comes from the missing scene.
    scene_current = nullptr;
    env_set("GV_WALLCHECK", "1");
    EXPECT_TRUE(run([&] { drv_track_dumps(path.get()); }).empty());
    env_unset("GV_WALLCHECK");
}
