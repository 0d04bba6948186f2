// The effect Drawables of the sequel race placed between two ticks: puffs,
// sparks, obstacles and animated scenery, and the obstacle models loaded
// by name into a cache of eight.
#include <cmath>
#include <string>
#include <vector>

#include "mk_props.h"
#include "mk_world.h"
#include "platform/env.h"
#include "presentation_fixture.h"
#include "sequel/race/effects_draw.h"
#include "world/scene.h"

namespace {

// The height that t2r_sync_effects gives a Drawable it has no effect for. The tests tell a parked
// Drawable by this height alone.
constexpr float kParked = -1000000.0f;
constexpr double kPi = 3.14159265358979323846;

// The puffs that test_puffs hands to the sync. They are global because the source is installed as
// a plain function and cannot reach the fixture; SetUp empties them for each test.
std::vector<T2PuffRow> g_puff_rows;
// Copies at most `max` rows and returns how many it wrote; rows past that are dropped, so the
// caller's array is never overrun.
int test_puffs(T2PuffRow *out, int max) {
    int n = 0;
    for (const T2PuffRow &r : g_puff_rows)
        if (n < max) out[n++] = r;
    return n;
}

// Owns the Drawables that the host record only points to. A test fills g_puff_rows or the two
// effect snapshots, calls t2r_sync_effects with a fraction of the tick, and reads the result from
// these arrays.
struct EffectsDrawTest : PresentationTest {
    Drawable smoke[T2_HOST_SMOKE] = {}, sparks[T2_HOST_SPARKS] = {}, obstacles[T2_HOST_OBSTACLES] = {},
             animations[T2_HOST_ANIMATIONS] = {}, car = {};
    std::string models;

    void SetUp() override {
        PresentationTest::SetUp();
        models = tmp / "models";
        mk_make_dirs(models);
        T2HostRun &h = g_t2_host;
        std::snprintf(h.data_folder, sizeof h.data_folder, "%s", models.c_str());
        // A value other than 0, so that the shift of the models' material words shows: the model
        // test expects 3 * 16 = 48 added to each.
        h.misc_material = 3;
        h.smoke_count = T2_HOST_SMOKE;
        h.spark_count = T2_HOST_SPARKS;
        h.obstacle_count = T2_HOST_OBSTACLES;
        h.animation_count = T2_HOST_ANIMATIONS;
        for (int i = 0; i < T2_HOST_SMOKE; i++) h.smoke[i] = &smoke[i];
        for (int i = 0; i < T2_HOST_SPARKS; i++) h.spark[i] = &sparks[i];
        for (int i = 0; i < T2_HOST_OBSTACLES; i++) h.obstacle[i] = &obstacles[i];
        for (int i = 0; i < T2_HOST_ANIMATIONS; i++) h.animation[i] = &animations[i];
        // Car 1 gets three different coordinates, so a puff placed relative to it shows which axis
        // was added to which. Car 2 gets no Drawable here, and tests rely on that.
        car.x = 1000;
        car.y = 2000;
        car.height = 300;
        h.car[1] = &car;
        g_puff_rows.clear();
        t2r_effects_use_puffs(test_puffs);
    }
    void TearDown() override {
        // The puff source is a global setting that outlives the fixture, so it is taken away
        // before the base class tears down.
        t2r_effects_use_puffs(nullptr);
        PresentationTest::TearDown();
    }
    void model(const std::string &name, int height = 300) {
        ASSERT_TRUE(mk_write_file(models + "/" + name + ".3DX", mk_prop_mesh(name, 40, 200, height)));
    }
    // A model whose lowest vertex lies `depth` below its origin.
    void sunk_model(const std::string &name, int depth) {
        Mk3dx o;
        MkBlock b;
        b.name = name;
        b.radius = 400;
        // Two corners lie at -depth and two at +200, so the lowest vertex is exactly `depth` below
        // the origin, the amount by which an obstacle must be raised.
        b.vertices = {{{-100, (int16_t)-depth, 0}}, {{100, (int16_t)-depth, 0}}, {{100, 200, 0}}, {{-100, 200, 0}}};
        MkFace f;
        f.flags = 40;
        f.refs[0] = 0, f.refs[1] = 1, f.refs[2] = 2, f.refs[3] = 3;
        f.normal[2] = -16384;
        b.faces = {f};
        o.blocks.push_back(b);
        ASSERT_TRUE(mk_write_file(models + "/" + name + ".3DX", mk_3dx_bytes(o)));
    }
    // The three angles are 1, 2 and 3 times `angle`, so a swap of pitch, heading and roll cannot
    // go unnoticed. The kind follows the index: 0 below 30, 1 from there on.
    static T2SparkRow spark(uint32_t index, float x, float height, float z, float angle) {
        return T2SparkRow{index, index >= 30 ? 1u : 0u, x, height, z, angle, 2 * angle, 3 * angle};
    }
};

TEST_F(EffectsDrawTest, TwentyPuffsLeaveTheOtherTwentyEightParked) {
    // A row holds kind, car, x, height, z, animation part and the carried flag. Kind 1 takes the
    // first smoke mesh and kind 2 the second.
    for (int i = 0; i < 20; i++)
        g_puff_rows.push_back(T2PuffRow{i < 8 ? 1 : 2, 0, 100 * i, 50 + i, -30 * i, 7 + i, 0});
    g_puff_rows[19] = T2PuffRow{2, 1, 10, 20, 30, 99, 1};  // carried by car 1: relative to it
    // Rows 17 and 18 keep the numbers of the formula above (100 * 18 = 1800, 50 + 18 = 68, -30 *
    // 18 = -540), so the loop below can check them with the rest.
    g_puff_rows[18] = T2PuffRow{2, 7, 1800, 68, -540, 25, 1};  // carried by no car of the host's: as it is
    g_puff_rows[17] = T2PuffRow{2, 2, 1700, 67, -510, 24, 1};  // car 2 has no Drawable
    // Starts each Drawable at a height that is neither a puff's nor the parked one, so the count
    // of 28 proves that the sync wrote them.
    for (Drawable &d : smoke) d.height = 12345;
    t2r_sync_effects(0.5f);
    for (int i = 0; i < 19; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(smoke[i].x, 100.0f * i);
        EXPECT_EQ(smoke[i].y, -30.0f * i) << "the puff's z is the drawn y";
        EXPECT_EQ(smoke[i].height, 50.0f + i);
        EXPECT_EQ(smoke[i].animation, 7 + i);
        EXPECT_EQ(smoke[i].mesh, &g_t2_host.smoke_mesh[i < 8 ? 0 : 1]);
    }
    // Car 1 stands at 1000, 2000 with height 300; the row's x 10, height 20 and z 30 are added to
    // give 1010, 2030 and 320.
    EXPECT_EQ(smoke[19].x, 1010.0f);
    EXPECT_EQ(smoke[19].y, 2030.0f);
    EXPECT_EQ(smoke[19].height, 320.0f);
    int parked = 0;
    for (int i = 20; i < T2_HOST_SMOKE; i++) parked += smoke[i].height == kParked;
    EXPECT_EQ(parked, 28);

    // Fewer puffs in the next frame park the ones left over.
    g_puff_rows.resize(5);
    t2r_sync_effects(0.5f);
    EXPECT_EQ(smoke[5].height, kParked);
    EXPECT_EQ(smoke[4].height, 54.0f);
}

TEST_F(EffectsDrawTest, ASparkNewInThisTickIsDrawnWhereItIsForEveryFraction) {
    T2EffectSet &prev = g_t2_snap.effects_previous, &cur = g_t2_snap.effects_current;
    prev.spark[3] = T2SparkSlot{1, spark(3, 0, 0, 0, 0)};
    cur.spark[3] = T2SparkSlot{1, spark(3, 100, 40, -200, 1)};
    // Slot 40 is empty in the previous snapshot, so there is nothing to blend from. Blending from
    // zeros would put it at x 125 for the fraction 0.25 instead of at 500.
    cur.spark[40] = T2SparkSlot{1, spark(40, 500, 60, 700, 2)};  // new in this tick
    for (float t : {0.0f, 0.25f, 0.9f}) {
        SCOPED_TRACE(t);
        t2r_sync_effects(t);
        // Slots in order take the Drawables in order.
        EXPECT_FLOAT_EQ(sparks[0].x, 100 * t);
        EXPECT_FLOAT_EQ(sparks[0].y, -200 * t);
        EXPECT_FLOAT_EQ(sparks[0].height, 40 * t);
        EXPECT_FLOAT_EQ(sparks[0].pitch, 1 * t);
        EXPECT_FLOAT_EQ(sparks[0].heading, 2 * t) << "the second angle word turns it";
        EXPECT_FLOAT_EQ(sparks[0].roll, 3 * t);
        EXPECT_EQ(sparks[0].mesh, &g_t2_host.spark_mesh[0]);
        EXPECT_EQ(sparks[1].x, 500.0f);
        EXPECT_EQ(sparks[1].y, 700.0f);
        EXPECT_EQ(sparks[1].height, 60.0f);
        EXPECT_EQ(sparks[1].heading, 4.0f);
        EXPECT_EQ(sparks[1].mesh, &g_t2_host.spark_mesh[1]) << "sparks 30..59 are the second kind";
        EXPECT_EQ(sparks[2].height, kParked);
        EXPECT_EQ(sparks[59].height, kParked);
    }
}

// Five models that load and three names that fail fill the cache, since a failure takes a place
// too. LATE has a file, so its null comes from the full cache and not from the folder.
TEST_F(EffectsDrawTest, ANinthModelNameGetsNothingWhileTheFirstEightKeepWorking) {
    const std::vector<std::string> present = {"CONE", "TYRES", "BARREL", "BALLOON", "PLANE"};
    for (const std::string &n : present) model(n);
    model("LATE");
    testing::internal::CaptureStderr();
    for (const std::string &n : present) EXPECT_NE(t2r_obstacle_model(n.c_str()), nullptr) << n;
    for (const char *missing : {"GONE1", "GONE2", "GONE3"}) EXPECT_EQ(t2r_obstacle_model(missing), nullptr);
    EXPECT_EQ(t2r_obstacle_model("GONE1"), nullptr) << "a failed model is not tried again";
    EXPECT_EQ(t2r_obstacle_model("LATE"), nullptr) << "eight names are cached already";
    EXPECT_EQ(t2r_obstacle_model("cone"), nullptr) << "a name is cached as it is given: this is a ninth";
    const std::string err = testing::internal::GetCapturedStderr();
    int notes = 0;
    // Three notes for four requests of the GONE names show that the second GONE1 was answered from
    // the cache; the two refused ninth names add no note either.
    for (size_t at = err.find("note: no obstacle at "); at != std::string::npos; at = err.find("note: no obstacle at ", at + 1))
        notes++;
    EXPECT_EQ(notes, 3) << err;
    EXPECT_NE(err.find("note: no obstacle at " + models + "/GONE1.3DX\n"), std::string::npos) << err;

    // The models' material words take the MISC library's first slot.
    Mesh *cone = t2r_obstacle_model("CONE");
    ASSERT_NE(cone, nullptr);
    // A second, direct load gives the material words as the file has them, to compare with the
    // cached model's shifted ones.
    Mesh fresh{};
    ASSERT_EQ(mesh_load_3dx(&fresh, (models + "/CONE.3DX").c_str()), 0);
    ASSERT_GT(fresh.face_count, 0);
    EXPECT_EQ(cone->face_materials[0], fresh.face_materials[0] + 3 * 16);
}

TEST_F(EffectsDrawTest, AModelNameThatLeavesTheFolderIsRefused) {
    mk_make_dirs(tmp / "outside");
    // The file really exists at the place the name leads to, so a null can only come from the
    // refusal and not from a failed open.
    ASSERT_TRUE(mk_write_file(tmp / "outside/EVIL.3DX", mk_prop_mesh("evil", 40, 200, 300)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2r_obstacle_model("../outside/EVIL"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tarvok 2: the model name \"../outside/EVIL\" is refused\n"), std::string::npos) << err;
}

TEST_F(EffectsDrawTest, WithoutMiscMaterialsNoModelLoads) {
    model("CONE");
    g_t2_host.misc_material = -1;
    EXPECT_EQ(t2r_obstacle_model("CONE"), nullptr);
}

TEST_F(EffectsDrawTest, ObstaclesStandOnTheirLowestVertexAndTurnByHalfATurn) {
    sunk_model("POST", 120);
    model("CONE");
    T2EffectSet &prev = g_t2_snap.effects_previous, &cur = g_t2_snap.effects_current;
    prev.obstacle[2] = T2ObstacleSlot{1, T2ObstacleRow{2, 0, "POST", 0, 10, 0, 1.0f, 0.5f, 2.0f, 1, 0}};
    // At the fraction 0.5 the position is x 200, height 20, z 400 and the angles are 1.5, 1.0 and
    // 2.5. The second angle is the heading as it is; the first and third become pitch and roll
    // less pi.
    cur.obstacle[2] = T2ObstacleSlot{1, T2ObstacleRow{2, 0, "POST", 400, 30, 800, 2.0f, 1.5f, 3.0f, 1, 0}};
    cur.obstacle[5] = T2ObstacleSlot{1, T2ObstacleRow{5, 0, "MISSING", 1, 2, 3, 0, 0, 0, 0, 0}};
    cur.obstacle[9] = T2ObstacleSlot{1, T2ObstacleRow{9, 0, "CONE", 7, 8, 9, 0, 0, 0, 0, 0}};
    testing::internal::CaptureStderr();
    t2r_sync_effects(0.5f);
    testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(obstacles[0].x, 200);
    EXPECT_FLOAT_EQ(obstacles[0].y, 400);
    EXPECT_FLOAT_EQ(obstacles[0].height, 20 + 120) << "raised by its lowest vertex";
    EXPECT_FLOAT_EQ(obstacles[0].heading, 1.0f);
    EXPECT_FLOAT_EQ(obstacles[0].pitch, (float)(1.5 - kPi));
    EXPECT_FLOAT_EQ(obstacles[0].roll, (float)(2.5 - kPi));
    // The missing model's obstacle is skipped: the next one takes its Drawable.
    EXPECT_FLOAT_EQ(obstacles[1].x, 7);
    EXPECT_FLOAT_EQ(obstacles[1].height, 8) << "a model that does not reach below its origin stays";
    EXPECT_EQ(obstacles[2].height, kParked);
}

TEST_F(EffectsDrawTest, AnAnimationNamedWithASmallSLoadsTheModelOfTheRest) {
    model("PLANE");
    T2EffectSet &cur = g_t2_snap.effects_current;
    cur.animation[7] = T2AnimationSlot{1, T2AnimationRow{7, 0, "sPLANE", 100, 200, 300, 0.75f, 0.25f, 1}};
    t2r_sync_effects(1.0f);
    EXPECT_EQ(animations[0].mesh, t2r_obstacle_model("PLANE"));
    // Needed beside the comparison above, which would also hold if both pointers were null.
    ASSERT_NE(animations[0].mesh, nullptr);
    EXPECT_EQ(animations[0].x, 100.0f);
    EXPECT_EQ(animations[0].y, 300.0f);
    EXPECT_EQ(animations[0].height, 200.0f);
    EXPECT_EQ(animations[0].heading, 0.75f);
    EXPECT_EQ(animations[0].pitch, -0.25f);
    EXPECT_EQ(animations[0].mode, 1);
    EXPECT_EQ(animations[1].height, kParked);

    // The three numbers are added to pitch, heading and roll in that order: -0.25 + 0.5, 0.75 + 1
    // and 0 + 0.25.
    env_set("GV_T2ANIMTURN", "0.5,1,0.25");
    t2r_sync_effects(1.0f);
    env_unset("GV_T2ANIMTURN");
    EXPECT_FLOAT_EQ(animations[0].heading, 1.75f);
    EXPECT_FLOAT_EQ(animations[0].pitch, 0.25f);
    EXPECT_FLOAT_EQ(animations[0].roll, 0.25f);
}

// GV_T2PUFFTEST picks the mesh. With GV_T2PUFFCAR naming a car that has a Drawable, five puffs go
// round that car; otherwise a single one goes over the player's car.
TEST_F(EffectsDrawTest, ThePuffTestPutsPuffsOverAndRoundTheCars) {
    Drawable player{};
    player.x = -500;
    player.y = 700;
    player.height = 40;
    g_t2_host.car[0] = &player;
    g_puff_rows = {T2PuffRow{1, 0, 5, 6, 7, 8, 0}};
    struct Case {
        const char *test, *car;
        int mesh;
        int round;  // smoke Drawables placed round car 1, from the last backwards
    };
    const Case cases[] = {
        {"1", nullptr, 0, 0}, {"2", nullptr, 1, 0}, {"1", "1", 0, 5}, {"2", "1", 1, 5},
        {"1", "2", 0, 0},  // car 2 has no Drawable
        {"1", "4", 0, 0},  {"1", "x", 0, 0},
        {"2x", nullptr, 0, 0},  // no number: the first mesh
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.test) + " " + (c.car ? c.car : "-"));
        env_set("GV_T2PUFFTEST", c.test);
        if (c.car) env_set("GV_T2PUFFCAR", c.car);
        t2r_sync_effects(1.0f);
        // Both switches are dropped after each case, or a case without a car would inherit the one
        // before it.
        env_unset("GV_T2PUFFTEST");
        env_unset("GV_T2PUFFCAR");
        const Mesh *mesh = &g_t2_host.smoke_mesh[c.mesh];
        EXPECT_EQ(smoke[0].x, 5.0f) << "the race's own puff stays";
        const float dx[5] = {-300, 0, 300, -300, 0}, dy[5] = {0, 0, 0, 300, 300};
        for (int i = 0; i < 5; i++) {
            // Test puffs are taken from the end of the array backwards, so they stay clear of the
            // race's own, which fill it from the front.
            const Drawable &d = smoke[T2_HOST_SMOKE - 1 - i];
            if (i >= c.round) {
                // With no puffs round a car, the last Drawable holds the one over the player's car
                // and is checked below; the other four must be parked.
                if (i > 0) {
                    EXPECT_EQ(d.height, kParked) << i;
                }
                continue;
            }
            EXPECT_EQ(d.mesh, mesh) << i;
            EXPECT_EQ(d.x, 1000.0f + dx[i]) << i;
            EXPECT_EQ(d.y, 2000.0f + dy[i]) << i;
            EXPECT_EQ(d.height, 300.0f) << i;
            EXPECT_EQ(d.animation, 20000) << i;
        }
        if (c.round == 0) {
            // Only the one over the player's car, 400 above it.
            const Drawable &d = smoke[T2_HOST_SMOKE - 1];
            EXPECT_EQ(d.mesh, mesh);
            EXPECT_EQ(d.x, -500.0f);
            EXPECT_EQ(d.y, 700.0f);
            EXPECT_EQ(d.height, 440.0f);
            EXPECT_EQ(d.animation, 30000);
        }
    }
    // Without the switch the last Drawable is parked again.
    t2r_sync_effects(1.0f);
    EXPECT_EQ(smoke[T2_HOST_SMOKE - 1].height, kParked);
}

TEST_F(EffectsDrawTest, ThePuffLogCountsEachCarsPuffsAndTheOtherEffects) {
    Drawable player{};
    player.x = -500;
    player.y = 700;
    g_t2_host.car[0] = &player;
    // Two rows belong to car 1 and two to car 0, giving the counts 2 2 0 0. The player's first is
    // the second row, and only the last row has the carried flag.
    g_puff_rows = {T2PuffRow{1, 1, 1, 2, 3, 4, 0}, T2PuffRow{2, 0, 10, 20, 30, 40, 0},
                   T2PuffRow{1, 0, 11, 21, 31, 41, 0}, T2PuffRow{2, 1, 7, 8, 9, 12, 1}};
    T2EffectSet &cur = g_t2_snap.effects_current;
    cur.spark[3] = T2SparkSlot{1, spark(3, 1, 2, 3, 0)};
    cur.spark[40] = T2SparkSlot{1, spark(40, 1, 2, 3, 0)};
    env_set("GV_T2PUFFLOG", "1");
    testing::internal::CaptureStdout();
    t2r_sync_effects(1.0f);
    const std::string out = testing::internal::GetCapturedStdout();
    env_unset("GV_T2PUFFLOG");
    EXPECT_EQ(out,
              "puffs on: 4 (by car: 2 2 0 0); the player's first: kind 2 at 10 30 height 20, part 40; "
              "the car at -500 700\n"
              "   carried puff of car 1, kind 2: from the car 7 8 9, part 12\n"
              "sparks flying: 2\n"
              "animations seen: 0; the first at 0 0 height -1000000\n");
    // Without a puff of the player's car the line ends after the counts;
    // without sparks (or obstacles) there is no line of them, while the
    // animations' line comes every frame.
    g_puff_rows = {T2PuffRow{1, 3, 1, 2, 3, 4, 0}};
    // Empties the snapshot so that the two sparks above do not bring back their line.
    cur = T2EffectSet{};
    env_set("GV_T2PUFFLOG", "1");
    testing::internal::CaptureStdout();
    t2r_sync_effects(1.0f);
    const std::string one = testing::internal::GetCapturedStdout();
    env_unset("GV_T2PUFFLOG");
    EXPECT_EQ(one, "puffs on: 1 (by car: 0 0 0 1)\nanimations seen: 0; the first at 0 0 height -1000000\n");
}

TEST_F(EffectsDrawTest, ThePuffQuadSwitchTurnsTheRenderersPuffRowOnAndOff) {
    g_puff_rows = {T2PuffRow{1, 0, 5, 6, 7, 8, 0}};
    env_set("GV_T2PUFFQUAD", "1");
    t2r_sync_effects(1.0f);
    env_unset("GV_T2PUFFQUAD");
    EXPECT_EQ(g_rset.puff_row, 1);
    // The switch is read again at each sync, so one frame without it is enough to turn the row
    // off.
    t2r_sync_effects(1.0f);
    EXPECT_EQ(g_rset.puff_row, 0);
}

}  // namespace
