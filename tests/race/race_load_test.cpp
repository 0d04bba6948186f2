/*
 * Runs the race loader in-process against small game folders built on the spot, then checks the
 * globals it fills and the notes it prints. The fixture makes a first-game folder before each
 * test; its load helper sets the track, calls race_load and keeps the captured text. Other tests
 * call one step alone, such as the view folder, the detail levels or the blend table. The loader
 * reads its options from global state and GV_ environment variables, so a test sets them before
 * the call and unsets the variables afterwards. Tests that load twice call run_reset_all and
 * use_game again in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../platform/record_fixture.h"
#include "game/driver.h"
#include "game/race_load.h"
#include "mk_props.h"
#include "mk_track1.h"
#include "mk_world.h"
#include "platform/env.h"
#include "platform/settings.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/effects.h"
#include "race/moving.h"
#include "race/opponents.h"
#include "race/props.h"
#include "render/filler.h"
#include "render/frame.h"
#include "render/render.h"
#include "render/scene_render.h"
#include "render/tables.h"
#include "world/font.h"
#include "world/material.h"
#include "world/scene.h"
#include "world/walls.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Captures both output streams from construction until end() is called. Google Test allows one
// capture of a stream at a time, so end() has to run before another Quiet is made, and out and err
// stay empty until then.
struct Quiet {
    Quiet() {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    std::string out, err;
    void end() {
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
    }
};

}  // namespace

// Fixture with a first-game folder ready for use. Its out and err hold the text of the latest
// load(), so a failed check can print what the loader said.
struct RaceLoadTest : RecordTest {
    std::string game;
    void SetUp() override {
        RecordTest::SetUp();
        game = make_game_folder(tmp, 1, true, false);
        use_game(game);
    }
    // Loads track 1 (or its reversed folder) in-process as a race run would.
    int load(const char *folder = "build/dec/MAP1") {
        // Both fields are set on each call, so a test that needs another track number has to call
        // race_load itself.
        g_drv.track_folder = folder;
        g_drv.track = 1;
        Quiet q;
        int r = race_load();
        q.end();
        // The text is copied out of the local capture because q is gone once this returns.
        out = q.out;
        err = q.err;
        return r;
    }
    std::string out, err;
};

TEST_F(RaceLoadTest, ViewFolderOfTheFirstGame) {
    char v[RACE_VIEW_FOLDER_MAX];
    race_view_folder(3, v, sizeof v);
    EXPECT_STREQ(v, "build/dec/MAP3L");
    // Scale 2 alone picks the H folder. The divisor set further down brings the L folder back
    // although the scale is still 2.
    g_geom.scale = 2;
    race_view_folder(3, v, sizeof v);
    EXPECT_STREQ(v, "build/dec/MAP3H");
    g_geom.vertical_divisor = 2;  // the wide test mode is not the full height
    race_view_folder(3, v, sizeof v);
    EXPECT_STREQ(v, "build/dec/MAP3L");
}

TEST_F(RaceLoadTest, ViewFolderOfTheSequel) {
    MkGame g = mk_build_game(2, true);
    // Tracks 5 and 2 get day H files here and track 3 gets none, which is what separates the
    // expected names below. The name is built from the track, H or L, the condition digit and a
    // final 1: track 2 at night gives MAP2L11.
    g.put("MAP5H01", "MAP5.MMP", mk_bytes("x"));
    g.put("MAP2H01", "MAP2.MMP", mk_bytes("x"));
    std::string dir = tmp / "g2";
    std::string error;
    ASSERT_TRUE(mk_write_game(g, dir, true, &error)) << error;
    use_game(dir, 2);
    char v[RACE_VIEW_FOLDER_MAX];
    // cond goes into GV_COND and set into GV_T2SET; null leaves the variable unset. A forced L is
    // obeyed even where H files exist, while a forced H falls back to L on track 3, which has
    // none.
    struct Case {
        int track;
        const char *cond, *set, *want;
    } cases[] = {
        {5, nullptr, nullptr, "build/dec/MAP5H01"},   // H whenever it is there
        {5, "1", nullptr, "build/dec/MAP5H01"},       // no night on track 5
        {3, nullptr, nullptr, "build/dec/MAP3L01"},   // no H files
        {2, "1", nullptr, "build/dec/MAP2L11"},       // night: no H files for it
        {2, "2", nullptr, "build/dec/MAP2H01"},       // fog: condition & 1 = 0, the day's files
        {2, "7", nullptr, "build/dec/MAP2H01"},       // out of range: day
        {5, nullptr, "L", "build/dec/MAP5L01"},
        {5, nullptr, "H", "build/dec/MAP5H01"},
        {3, nullptr, "H", "build/dec/MAP3L01"},
    };
    for (const Case &c : cases) {
        if (c.cond) env_set("GV_COND", c.cond);
        if (c.set) env_set("GV_T2SET", c.set);
        race_view_folder(c.track, v, sizeof v);
        // Unset before the check, so that the next case starts without this one's values. The
        // answer is already in v.
        env_unset("GV_COND");
        env_unset("GV_T2SET");
        EXPECT_STREQ(v, c.want) << c.track << " " << (c.cond ? c.cond : "-") << " " << (c.set ? c.set : "-");
    }
}

TEST_F(RaceLoadTest, DetailAndDifficulty) {
    // Only the low two bits of GV_DETAIL count: "6" is 6 & 3 = 2. Level 3 has a depth of 0 and the
    // longest piece range, and levels 0 and 1 share the same distances.
    struct Case {
        const char *detail;
        int level;
        float range, depth;
    } cases[] = {{"6", 2, 52000, 43808}, {"3", 3, 140000, 0}, {"0", 0, 52000, 27808}, {"1", 1, 52000, 27808}};
    for (const Case &c : cases) {
        env_set("GV_DETAIL", c.detail);
        Quiet q;
        race_set_detail();
        q.end();
        EXPECT_EQ(g_race_load.detail, c.level);
        EXPECT_EQ(g_rset.r_piece_range, c.range);
        EXPECT_EQ(g_rset.r_draw_depth, c.depth);
    }
    // With the variable gone the level comes from the settings, where 7 & 3 = 3. The detail line
    // still shows depth 0 because GV_FOG changes the fog distance, not the draw depth.
    env_unset("GV_DETAIL");
    g_settings.detail = 7;  // the settings' detail & 3
    env_set("GV_FOG", "20000");
    env_set("GV_CULL", "0");
    env_set("GV_SHOWEDGES", "1");
    Quiet q;
    race_set_detail();
    q.end();
    env_unset("GV_FOG");
    env_unset("GV_CULL");
    env_unset("GV_SHOWEDGES");
    EXPECT_EQ(q.out, "detail 3: drawn to a depth of 0, pieces within 140000\n");
    EXPECT_EQ(g_rset.r_fog_distance, 20000.0f);
    EXPECT_EQ(g_rset.cull, 0);
    EXPECT_EQ(g_rset.show_walls, 1);

    // The value is held to 0..4 and counted from 'A', so "7" becomes 4 and gives 'E', and "-1"
    // becomes 0 and gives 'A'. Without a value the letter is 'B', and a non-zero intro gives 'B'
    // even when GV_DIFF is "7".
    struct Diff {
        const char *value;
        int intro;
        char letter;
    } diffs[] = {{nullptr, 0, 'B'}, {"7", 0, 'E'}, {"-1", 0, 'A'}, {"0", 0, 'A'}, {"3", 0, 'D'}, {"4", 0, 'E'}, {"7", 1, 'B'}};
    for (const Diff &d : diffs) {
        if (d.value) env_set("GV_DIFF", d.value);
        EXPECT_EQ(race_difficulty_letter(d.intro), d.letter) << (d.value ? d.value : "-");
        env_unset("GV_DIFF");
    }
}

TEST_F(RaceLoadTest, BlendTableSizes) {
    // The size must match exactly: the first game takes 16384 bytes (64 rows of 256) and refuses
    // one byte less or a longer file. The sequel takes 12288, which is 48 rows.
    struct Case {
        size_t size;
        int game, valid;
    } cases[] = {{16384, 1, 1}, {12288, 1, 0}, {12288, 2, 1}, {16383, 1, 0}, {28672, 1, 0}};
    for (const Case &c : cases) {
        MkGame g = mk_build_game(1, false);
        g.put("MAP1L", "MAP1.SMG", Bytes(c.size, 7));
        // Size and game are both in the folder name, since 12288 occurs once for each game.
        std::string dir = tmp / (numbered("b", c.size) + std::to_string(c.game));
        std::string error;
        ASSERT_TRUE(mk_write_game(g, dir, false, &error));
        use_game(dir, 1);
        // Only the game number changes; the folder was still built and opened as a first game's,
        // so the case tests the size rule alone.
        app_record()->game = c.game;
        std::snprintf(g_race_load.view_folder, sizeof g_race_load.view_folder, "build/dec/MAP1L");
        // Cleared first, or a table accepted in an earlier case would look like a success here.
        g_blend.valid = 0;
        Quiet q;
        race_load_blend_table(1);
        q.end();
        EXPECT_EQ(g_blend.valid, c.game == 2 ? 1 : c.valid) << c.size;
        bool note = q.err.find("note: no blend table at build/dec/MAP1L/MAP1.SMG\n") != std::string::npos;
        EXPECT_EQ(note, c.game == 1 && !c.valid) << c.size;
        if (c.valid) {
            EXPECT_EQ(g_blend.rows[5][9], 7) << "the file's bytes";
        }
    }
}

TEST_F(RaceLoadTest, SequelsOwnBlendTableDarkensRows32To47) {
    // A grey ramp, entry i being grey i, makes a darkened colour's nearest entry equal to its grey
    // level, so the expected indexes can be worked out by hand.
    for (int i = 0; i < 256; i++) trk_palette.colour[i] = 0xFF000000u | (uint32_t)i << 16 | (uint32_t)i << 8 | (uint32_t)i;
    trk_palette.colour[200] = trk_palette.colour[100];  // a duplicate: the first entry wins
    r_build_shade_blend_table();
    EXPECT_EQ(g_blend.valid, 1);
    // Rows on either side of the darkened band, 48 included, map a colour to itself.
    for (int r : {0, 31, 32, 48, 63}) EXPECT_EQ(g_blend.rows[r][123], 123) << r;
    // Row 32 + k: grey i times 1 - 0.045 k, truncated, then the nearest grey.
    EXPECT_EQ(g_blend.rows[33][200], (int)(100 * (1 - 0.045f)));
    EXPECT_EQ(g_blend.rows[42][255], (int)(255 * (1 - 0.045f * 10)));
    EXPECT_EQ(g_blend.rows[47][10], (int)(10 * (1 - 0.045f * 15)));
}

TEST_F(RaceLoadTest, LoadsTheDemoTrackInOrder) {
    ASSERT_EQ(load(), RACE_LOAD_GO_ON) << err;
    EXPECT_NE(out.find("detail 2: drawn to a depth of 43808, pieces within 52000\n"), std::string::npos);
    ASSERT_NE(scene_current, nullptr);
    EXPECT_EQ(scene_current->piece_count, MK_T1_PIECES);
    EXPECT_GT(g_race_load.path->count, 200);
    EXPECT_EQ(g_race_load.has_backdrop, 1);
    EXPECT_EQ(g_blend.valid, 1);
    EXPECT_EQ(g_race_load.car_loaded[6], 1);
    EXPECT_EQ(g_race_load.shadow_loaded, 1);
    EXPECT_EQ(g_race_load.race_set_up, 1);
    EXPECT_EQ(g_cars.count, 7);
    EXPECT_EQ(g_race_load.wall_point_count, 4 * MK_T1_WALLS);
    EXPECT_EQ(g_rset.wall_point_count, 4 * MK_T1_WALLS);
    EXPECT_EQ(g_rset.fog_index, MK_T1_FOG_INDEX) << "from the track's TRACK_DATA";
    EXPECT_GT(g_cam.tv_count, 0) << "the replay camera's spline";
    EXPECT_EQ(g_smoke.on, 1);
    // The car and its shadow come first, then the opponents with theirs,
    // the smoke, the moving scenery and the props.
    EXPECT_EQ(g_opp.count, 3);
    EXPECT_EQ(g_moving.count, 2);
    EXPECT_EQ(g_props.count, MK_T1_OST_COLUMN0);
    // Two entries for the player's car, two for each of the three opponents, then the puffs, the
    // moving objects and the props. The entry addresses checked below depend on this order.
    EXPECT_EQ(g_pool.count, 2 + 2 * g_opp.count + SMOKE_PUFFS + g_moving.count + g_props.count);
    EXPECT_EQ(g_car_place.body, &g_pool.entries[0]);
    EXPECT_EQ(g_car_place.shadow, &g_pool.entries[1]);
    EXPECT_EQ(g_car_place.shadow->mesh, &g_race_load.shadow_mesh);
    EXPECT_EQ(g_opp.opp[0].drawable, &g_pool.entries[2]);
    EXPECT_EQ(g_opp.shadow[0], &g_pool.entries[3]);
    EXPECT_NE(out.find("car 0: AUTO00  top speed "), std::string::npos) << out;
    for (const SmokePuff &p : g_smoke.puff) {
        // An assert rather than an expect, because the next lines read through the pointer.
        ASSERT_NE(p.object, nullptr);
        EXPECT_EQ(p.object->height, -1000000.0f);
        EXPECT_EQ(p.object->mesh, &g_race_load.smoke_mesh);
    }
    EXPECT_EQ(g_rset.r_focal_x, 128.0f);
    EXPECT_NE(g_fb.colour, nullptr);
    EXPECT_EQ(g_race_load.reversed, 0);
    EXPECT_EQ(g_font.sets_loaded, 9);
}

TEST_F(RaceLoadTest, WallPointsSitAboveTheNearestPathPoint) {
    ASSERT_EQ(load(), RACE_LOAD_GO_ON);
    const WallSegment &w = scene_current->walls[5];
    // Each wall has four points of three floats, so wall 5 starts at float 60.
    const float *p = g_race_load.wall_points + 5 * 4 * 3;
    // The points lie at 0, 1/4, 1/2 and 3/4 of the wall; its end point is not among them.
    for (int q = 0; q < 4; q++) {
        EXPECT_FLOAT_EQ(p[3 * q], w.start_x + (w.end_x - w.start_x) * 0.25f * (float)q);
        EXPECT_FLOAT_EQ(p[3 * q + 1], w.start_y + (w.end_y - w.start_y) * 0.25f * (float)q);
    }
    // Repeats the loader's search by hand: the path point closest to the wall's reference point in
    // x and y, the first one winning a tie. Height plays no part in the distance, and the wall
    // point sits 80 above the path point found.
    int best = 0;
    const LapPath &path = *g_race_load.path;
    for (int k = 1; k < path.count; k++)
        if (std::hypot(path.point[k][0] - w.ref_x, path.point[k][1] - w.ref_y) <
            std::hypot(path.point[best][0] - w.ref_x, path.point[best][1] - w.ref_y))
            best = k;
    EXPECT_FLOAT_EQ(p[2], path.point[best][2] + 80.0f);
}

TEST_F(RaceLoadTest, AReversedTrackTurnsTheRoadPoints) {
    ASSERT_EQ(load(), RACE_LOAD_GO_ON);
    // Copied out before the reset, because the second load replaces the scene it is read from.
    float forward = scene_current->road[3].direction;
    run_reset_all();
    use_game(game);
    ASSERT_EQ(load("build/dec/MAP1I"), RACE_LOAD_GO_ON);
    EXPECT_EQ(g_race_load.reversed, 1);
    EXPECT_NEAR(scene_current->road[3].direction, forward + kPi, 1e-5);
}

TEST_F(RaceLoadTest, RecordRunTwoLoadsNoScene) {
    g_drv.shot_run_filter = 2;
    // Leaving out the scene is no failure, so the loader still reports that the race may go on.
    ASSERT_EQ(load(), RACE_LOAD_GO_ON);
    EXPECT_EQ(scene_current, nullptr);
    EXPECT_EQ(g_race_load.race_set_up, 0) << "no scene, no cars, no race set-up";
    EXPECT_EQ(g_pool.count, 0);
}

TEST_F(RaceLoadTest, NoCarsNoRaceSetUp) {
    env_set("GV_NOCARS", "1");
    ASSERT_EQ(load(), RACE_LOAD_GO_ON);
    env_unset("GV_NOCARS");
    EXPECT_NE(scene_current, nullptr);
    EXPECT_EQ(g_race_load.car_loaded[0], 0);
    EXPECT_EQ(g_race_load.race_set_up, 0);
}

TEST_F(RaceLoadTest, NoLapPathNoRace) {
    g_drv.track_folder = "build/dec/MAP1";
    g_drv.track = 7;  // no MAP7OPP.SPL
    // Called directly because load() would set the track back to 1, and the path file is named
    // after the track number.
    Quiet q;
    EXPECT_EQ(race_load(), 1);
    q.end();
    EXPECT_EQ(q.err, "cannot open build/dec/MAP1/MAP7OPP.SPL\n");
    EXPECT_EQ(g_race_load.scene, nullptr) << "nothing else loaded";
}

TEST_F(RaceLoadTest, SequelTrackDataSetsTheDepthTheFogAndTheDistanceTable) {
    MkGame g = mk_build_game(2, false);
    // A square lap path, since the loader stops when the track's path file cannot be opened.
    g.put("MAP1", "MAP1OPP.SPL",
          mk_spl_bytes({mk_closed_spline({{-3000, -3000, 0}, {3000, -3000, 0}, {3000, 3000, 0}, {-3000, 3000, 0}})}));
    // Eleven integers after TRACK_DATA, over three lines, a comment line skipped.
    g.put("MAP1", "MAP1DAT.DTR",
          mk_bytes("TRACK_DATA\r\n* d1 d2 not these\r\n  d-50000 d0 d0 d0 d333\r\n  d10 d20 d30\r\n  d40 d50 d60\r\nEND_LIST\r\n"));
    std::string dir = tmp / "g2";
    std::string error;
    ASSERT_TRUE(mk_write_game(g, dir, false, &error)) << error;
    // One load per detail level and condition. Detail 3 keeps depth 0 and range 140000 whatever
    // the track data says, and prints no depth line. Without a condition the fog index is the low
    // byte of the fifth integer, 333 & 255 = 77. Fog shares the day's folder, so its table is told
    // apart by the digit in DEPTH2.DPT.
    struct Case {
        const char *detail, *cond;
        const char *line;  // the depth line, or null when there is none
        float depth, range;
        int fog;
        const char *note;  // the distance table's note, or null
    } cases[] = {
        {"2", nullptr, "Tarvok 2 track 1: drawn to a depth of 50000\n", 50000, 60000, 333 & 255, nullptr},
        {"0", "2", "Tarvok 2 track 1: drawn to a depth of 40000\n", 40000, 52000, 19,
         "note: no distance table at build/dec/MAP1L01/DEPTH2.DPT\n"},
        {"3", "1", nullptr, 0, 140000, 0, "note: no distance table at build/dec/MAP1L11/DEPTH1.DPT\n"},
    };
    for (const Case &c : cases) {
        run_reset_all();
        use_game(dir, 2);
        env_set("GV_DETAIL", c.detail);
        if (c.cond) env_set("GV_COND", c.cond);
        int r = load();
        env_unset("GV_DETAIL");
        env_unset("GV_COND");
        ASSERT_EQ(r, RACE_LOAD_GO_ON) << err;
        std::string what = std::string("detail ") + c.detail + " condition " + (c.cond ? c.cond : "-");
        // Compares presence both ways, so a line printed where none is expected fails as well.
        EXPECT_EQ(out.find("Tarvok 2 track") != std::string::npos, c.line != nullptr) << what << "\n" << out;
        if (c.line) {
            EXPECT_NE(out.find(c.line), std::string::npos) << what << "\n" << out;
        }
        EXPECT_EQ(g_rset.r_draw_depth, c.depth) << what;
        EXPECT_FLOAT_EQ(g_rset.r_piece_range, c.range) << what;
        EXPECT_EQ(g_rset.fog_index, c.fog) << what;
        EXPECT_EQ(g_blend.valid, 1) << what;
        EXPECT_EQ(err.find("note: no distance table") != std::string::npos, c.note != nullptr) << what << "\n" << err;
        if (c.note) {
            EXPECT_NE(err.find(c.note), std::string::npos) << what << "\n" << err;
        }
        // A missing distance table costs only the note: the load has already returned
        // RACE_LOAD_GO_ON, and the table stays unloaded.
        EXPECT_EQ(g_dist_table.loaded, 0) << what;
    }
}
