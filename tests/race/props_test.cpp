// Props: the column and spline choice, loading from a track folder, the
// player's car knocking a prop flying, the flight, bounce and landing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../world/world_fixture.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "mk_props.h"
#include "platform/env.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/effects.h"
#include "race/props.h"
#include "render/scene_render.h"
#include "test_mesh.h"
#include "world/ground.h"

namespace {

// A quarter turn: the pitch of a prop lying on its side, and the heading along +x.
constexpr float kHalfPi = 1.57079632679f;

// Each test starts with one square of ground and a player car, and adds its prop with one_prop.
// The ground ends at 1000 from the origin on each side, which the edge test relies on.
struct PropsTest : HandSceneTest {
    TestMesh ground;
    Drawable body{};
    Drawable object{};
    void SetUp() override {
        HandSceneTest::SetUp();
        // One flat ground square of 2000 about the origin at height 0.
        ground.ground_face({{-1000, 0, -1000}, {1000, 0, -1000}, {1000, 0, 1000}, {-1000, 0, 1000}}, {0, -1, 0});
        place(ground.build(1500), 0, 0, 0);
        g_car_place.body = &body;  // a player car with the default extents
    }
    // The environment outlives a test, so the switches are unset here before the base fixture is
    // torn down.
    void TearDown() override {
        env_unset("GV_PROPS");
        env_unset("GV_PROPKICK");
        HandSceneTest::TearDown();
    }
    // One prop standing at (x, y) on the ground.
    Prop &one_prop(float x, float y) {
        g_props.count = 1;
        Prop &p = g_props.prop[0];
        // The slot is cleared first, so a loop over cases carries no flight, speed or pitch from
        // one case to the next.
        p = Prop{};
        p.start_x = x;
        p.start_y = y;
        p.object = &object;
        // The reset puts the prop at its start position and sets the knocked count to 0, so it has
        // to follow the assignments above. The reference returned is to slot 0, which the next
        // call uses again.
        prop_reset();
        return p;
    }
    // Places the car at height 0. A case that wants another height sets it after this call.
    void car_at(float x, float y, float heading, float speed) {
        PlayerCar &c = g_cars.car;
        c.x = x;
        c.y = y;
        c.height = 0;
        c.heading = heading;
        c.speed = speed;
    }
};

}  // namespace

// The front circle's centre is 384 ahead of the car, at y = -316, so the prop at -200 is 116 away,
// well within reach. The launch speed is 1.4 times the car's: 30000 gives 42000.
TEST_F(PropsTest, AHitAtSpeed30000LaunchesAt42000And600AndCountsOnce) {
    constexpr float kPi = 3.14159265358979f;
    Prop &p = one_prop(0, -200);
    car_at(0, -700, kPi, 30000);  // facing +y: the front circle covers the prop
    // Already stronger than the pulse of a hit, to see that the hit does not replace it with a
    // weaker one.
    g_effects.rumble.pulse_high = 0.9f;
    prop_tick();
    ASSERT_EQ(p.flying, 1);
    // The launch, then this step's flight: -40 horizontal, -10 vertical.
    EXPECT_FLOAT_EQ(p.speed, 42000.0f - 40.0f);
    EXPECT_FLOAT_EQ(p.vspeed, 600.0f - 10.0f);
    EXPECT_NEAR(p.dir_x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p.dir_y, 1.0f);
    // The move uses the launch speed before the drag of 40 is taken off: 42000 x 0.02 = 840, so y
    // becomes 640.
    EXPECT_FLOAT_EQ(p.y, -200.0f + 42000.0f * 0.02f);
    EXPECT_EQ(g_props.knocked, 1);
    EXPECT_FLOAT_EQ(g_effects.rumble.pulse_low, 0.25f);
    EXPECT_FLOAT_EQ(g_effects.rumble.pulse_high, 0.9f) << "pulses are never lowered";
    EXPECT_FLOAT_EQ(g_effects.rumble.pulse_hold, 0.06f);
    EXPECT_FLOAT_EQ(object.y, p.y) << "synced";

    // Landed and hit again in the same race: it flies, the count stays.
    p.flying = 0;
    // The first step carried the prop to y = 640, out of the car's reach, so it is put back by
    // hand for a second hit.
    p.x = 0;
    p.y = -200;
    p.height = 0;
    prop_tick();
    EXPECT_EQ(p.flying, 1);
    EXPECT_EQ(g_props.knocked, 1);
    // The reset undoes both the flight and the count, and takes the prop back to where it started.
    prop_reset();
    EXPECT_EQ(g_props.knocked, 0);
    EXPECT_EQ(p.flying, 0);
    EXPECT_FLOAT_EQ(p.y, -200.0f);
}

TEST_F(PropsTest, TheHitTestNeedsTheCarNearAndACircleWithin200PlusItsRadius) {
    // Circles of the default extents: radius (718 + 618) / 4 = 334, the
    // front one 384 ahead, the rear one 284 behind.
    struct Case {
        float prop_x, prop_y, car_height;
        bool hit;
        bool with_car;
    };
    // At heading 0 the car faces -y, so the front circle is at y = -384 and the rear one at 284.
    // The reach is 334 + 200 = 534: a prop 533 from a centre is hit, one 535 away is not. The last
    // two cases put the car 1500 above the prop and take its body away.
    for (Case c : {Case{0, -384 - 533, 0, true, true}, Case{0, -384 - 535, 0, false, true},
                   Case{0, 284 + 533, 0, true, true}, Case{533, 284, 0, true, true}, Case{0, -500, 1500, false, true},
                   Case{0, -500, 0, false, false}}) {
        Prop &p = one_prop(c.prop_x, c.prop_y);
        car_at(0, 0, 0, 10000);
        // After car_at, which sets the height to 0.
        g_cars.car.height = c.car_height;
        g_car_place.body = c.with_car ? &body : nullptr;
        prop_tick();
        EXPECT_EQ(p.flying != 0, c.hit) << c.prop_x << ", " << c.prop_y << " car height " << c.car_height;
    }
}

TEST_F(PropsTest, BounceStopAndLanding) {
    struct Case {
        float vspeed_before;  // before the step's -10
        float vspeed_after;
        int flying;
    };
    // The rebound is 0.8 of the falling speed: -90 becomes -100 in the step and returns as 80,
    // -1010 returns as 808. From -60 the rebound would be only 48, so the prop stops instead.
    for (Case c : {Case{-90, 80, 1}, Case{-50, 0, 0}, Case{-1000, 808, 1}}) {
        Prop &p = one_prop(0, 0);
        p.flying = 1;
        p.height = 10;
        p.vspeed = c.vspeed_before;
        // One step of flight called directly, so the car plays no part.
        prop_fly(&p);
        // From height 10 each of these falls ends below the ground: at -60 it would reach 10 - 36
        // = -26. The height is set to the ground's.
        EXPECT_FLOAT_EQ(p.height, 0.0f) << c.vspeed_before;
        EXPECT_FLOAT_EQ(p.vspeed, c.vspeed_after) << c.vspeed_before;
        EXPECT_EQ(p.flying, c.flying) << c.vspeed_before;
        if (!c.flying) {
            EXPECT_FLOAT_EQ(p.pitch, kHalfPi) << "on its side on flat ground";
        }
    }
    // Above the ground it rises and falls by 0.59999996 x the vertical speed.
    Prop &p = one_prop(0, 0);
    p.flying = 1;
    p.height = 500;
    // The step takes 10 off first, so the prop rises by 0.6 x 100 and ends at about 560.
    p.vspeed = 110;
    prop_fly(&p);
    EXPECT_FLOAT_EQ(p.height, 500.0f + 0.59999996f * 100.0f);
    EXPECT_EQ(p.flying, 1);
}

TEST_F(PropsTest, AnEdgeBouncesBackAtAThirdAndNoGroundHidesIt) {
    Prop &p = one_prop(990, 0);
    p.flying = 1;
    p.dir_x = 1;
    // A step moves 2000 x 0.02 = 40, from 990 to 1030, past the end of the ground at 1000.
    p.speed = 2000;
    p.height = 300;
    prop_fly(&p);
    EXPECT_FLOAT_EQ(p.x, 990.0f) << "the move is taken back";
    EXPECT_FLOAT_EQ(p.dir_x, -1.0f);
    // The drag of 40 comes off before the bounce keeps 0.3 of the speed: 1960 becomes 588.
    EXPECT_FLOAT_EQ(p.speed, (2000.0f - 40.0f) * 0.3f);
    // The height the prop was given, not the square's height of 0.
    EXPECT_FLOAT_EQ(p.ground, 300.0f);

    // Settling where nothing answers: hidden far below.
    Prop &q = one_prop(5000, 5000);
    // The same slot as p above, so p's values are gone from here on.
    q.flying = 1;
    q.height = 100;
    q.vspeed = 0;
    prop_fly(&q);
    // One step is enough: with no ground below, the prop stops flying although it was still at
    // height 100.
    EXPECT_EQ(q.flying, 0);
    EXPECT_FLOAT_EQ(q.height, PROP_HIDDEN_HEIGHT);
}

TEST_F(PropsTest, TheKickSwitchSendsOnePropAlongItsHeadingAfterTheStart) {
    Prop &p = one_prop(0, 0);
    p.heading = kHalfPi;  // along +x
    // Far from the prop, so that only the switch can launch it.
    car_at(50000, 50000, 0, 0);
    // Prop 0 with a speed of 1000, which the launch turns into 1400 by the same factor of 1.4 as a
    // hit.
    env_set("GV_PROPKICK", "0,1000");
    // The clock has to be past this value, not equal to it.
    g_race_loop.race_clock = 0.2f;
    prop_tick();
    EXPECT_EQ(p.flying, 0) << "not before the clock passed 0.2 s";
    g_race_loop.race_clock = 0.22f;
    Printed out = printed([] { prop_tick(); });
    ASSERT_EQ(p.flying, 1);
    EXPECT_FLOAT_EQ(p.dir_x, 1.0f);
    // The line shows the launch, before this step's move and drag.
    EXPECT_EQ(out.out, "  prop 0  0.22s  at 0, 0  height 0  speed 1400\n");
    EXPECT_EQ(g_props.knocked, 0) << "a kick is no knock";
    // The prop is made to look landed while the clock is still past the start, so only the memory
    // of the first kick holds back a second.
    p.flying = 0;
    prop_tick();
    EXPECT_EQ(p.flying, 0) << "once per run";
}

TEST(PropColumn, SwitchThenCheatsAlwaysACOlumn) {
    struct Case {
        const char *props;
        int cheats;
        int column;
    };
    // The switch wins over the cheats and is taken modulo 3 with a result from 0 to 2: 4 gives 1,
    // -1 gives 2, -5 gives 1. Without it the low two bits of the cheats count, and both set give
    // 0: 3 and -1 give 0, while 6 gives 2.
    for (Case c : {Case{"4", 0, 1}, Case{"2", 1, 2}, Case{"-1", 0, 2}, Case{"-5", 0, 1}, Case{"-3", 0, 0},
                   Case{nullptr, 1, 1}, Case{nullptr, 2, 2}, Case{nullptr, 3, 0}, Case{nullptr, -1, 0},
                   Case{nullptr, 4 | 2, 2}}) {
        // A case without the switch has to remove the one the case before set.
        if (c.props)
            env_set("GV_PROPS", c.props);
        else
            env_unset("GV_PROPS");
        EXPECT_EQ(prop_column(c.cheats), c.column) << (c.props ? c.props : "-") << " cheats " << c.cheats;
    }
    env_unset("GV_PROPS");
}

TEST(PropSplineName, ByModeUnlessTheSwitchNamesOne) {
    // A value inherited from the shell would override the choice by mode.
    env_unset("GV_PROPFILE");
    EXPECT_STREQ(prop_spline_name(RACE_MODE_RACE), "OST");
    EXPECT_STREQ(prop_spline_name(RACE_MODE_ATTACK), "OST");
    EXPECT_STREQ(prop_spline_name(RACE_MODE_CONES), "CNG");
    EXPECT_STREQ(prop_spline_name(RACE_MODE_SLALOM), "SLA");
    env_set("GV_PROPFILE", "XYZ");
    EXPECT_STREQ(prop_spline_name(RACE_MODE_CONES), "XYZ");
    env_unset("GV_PROPFILE");
}

// Loading from files: the test's own track folder with a table and splines.
struct PropLoadTest : WorldTest {
    std::string game;
    void SetUp() override {
        WorldTest::SetUp();
        game = make_game_folder(tmp, 1, false, false);
        use_game(game);
    }
    void TearDown() override {
        for (const char *s : {"GV_PROPS", "GV_PROPFILE", "GV_NOPROPS"}) env_unset(s);
        WorldTest::TearDown();
    }
    // Loads the props of track 1 and returns what was printed, which the tests use as the report
    // of how many were placed.
    Printed load() {
        return printed([] { prop_load(nullptr, "build/dec/MAP1", "build/dec/MAP1L", 1); });
    }
    // Writes a spline file with a single spline into the test's own track folder.
    void put_spline(const std::string &name, const MkSpline &s) {
        EXPECT_TRUE(mk_write_file(game + "/MAP1/" + name, mk_spl_bytes({s})));
    }
};

TEST_F(PropLoadTest, TheDemoTrackByColumnAndMode) {
    EXPECT_EQ(load().out, "props: " + std::to_string(MK_T1_OST_COLUMN0) + " of 3 kinds\n");
    EXPECT_EQ(g_pool.count, MK_T1_OST_COLUMN0);
    EXPECT_FLOAT_EQ(g_props.prop[0].object->radius, 3000.0f);
    EXPECT_EQ(g_props.prop[0].object->animation, -1);
    // 4 modulo 3 selects column 1.
    env_set("GV_PROPS", "4");
    EXPECT_EQ(load().out, "props: " + std::to_string(MK_T1_OST_PROPS) + " of 3 kinds\n");
    env_unset("GV_PROPS");
    g_drv.race_mode = RACE_MODE_CONES;
    EXPECT_EQ(load().out, "props: " + std::to_string(MK_T1_CONES) + " of 3 kinds\n");
    EXPECT_FLOAT_EQ(g_props.prop[0].start_x, (float)MK_T1_FIRST_CONE_X);
    g_drv.race_mode = RACE_MODE_SLALOM;
    EXPECT_EQ(load().out, "props: " + std::to_string(MK_T1_SLALOM_PROPS) + " of 3 kinds\n");
    // The props of the load before must go as well, so the count is checked beside the missing
    // line.
    env_set("GV_NOPROPS", "1");
    EXPECT_EQ(load().out, "");
    EXPECT_EQ(g_props.count, 0);
}

TEST_F(PropLoadTest, DamagedSplinesAndTablesPlaceWhatTheyCan) {
    // Links that loop, one out of range, kinds outside the table.
    MkSpline s;
    // The node's height field carries the kind of the prop.
    auto node = [](int x, int kind, int next) {
        MkSplineNode n;
        n.x = x;
        n.height = kind;
        n.next = next;
        return n;
    };
    // No node but itself leads to the last one, so its valid kind 1 is not placed. The walk makes
    // as many visits as there are nodes, which ends a loop of links.
    s.nodes = {node(0, 0, 1), node(100, 7, 2), node(200, -1, 99), node(300, 1, 3)};
    put_spline("MAP1BAD.SPL", s);
    env_set("GV_PROPFILE", "BAD");
    // 0 -> 1 -> 2 -> (99 is out of range) 0 -> 1: four visits, kinds 7 and -1 place nothing.
    EXPECT_EQ(load().out, "props: 2 of 3 kinds\n");
    // Both props come from node 0, visited first and last.
    EXPECT_FLOAT_EQ(g_props.prop[0].start_x, 0.0f);
    EXPECT_FLOAT_EQ(g_props.prop[1].start_x, 0.0f);

    // A cut spline is no spline: no props and no line.
    Bytes cut = mk_spl_bytes({s});
    cut.resize(cut.size() - 10);
    ASSERT_TRUE(mk_write_file(game + "/MAP1/MAP1CUT.SPL", cut));
    env_set("GV_PROPFILE", "CUT");
    EXPECT_EQ(load().out, "");
    // The two props of the load before are gone too.
    EXPECT_EQ(g_props.count, 0);

    // A name leaving the folder is refused.
    env_set("GV_PROPFILE", "../MAP1/MAP1OST");
    Printed p = load();
    EXPECT_EQ(p.out, "");
    EXPECT_NE(p.err.find("refused"), std::string::npos);

    // No table: the spline is read, no kind loads.
    env_unset("GV_PROPFILE");
    // With the switch unset the track's own spline is used again, so only the table is missing.
    ASSERT_EQ(std::remove((game + "/MAP1/MAP1DAT.DTR").c_str()), 0);
    EXPECT_EQ(load().out, "props: 0 of 0 kinds\n");
}
