// The player car's effects: rumble pulses and levels, tyre smoke, the body
// wobble and the shadows, stepped as the race steps them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../platform/record_fixture.h"
#include "game/frame_loop.h"
#include "game/race_load.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/effects.h"
#include "race/rules.h"
#include "render/scene_render.h"
#include "world/text.h"

namespace {

std::string stdout_of(const std::function<void()> &call) {
    // Flushing before the capture keeps earlier buffered text out of it; flushing after the call
    // gets the call's own text in before it is read.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    call();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// The effects take their input from globals, so the fixture points g_car_place at its own body and
// mesh and the tests write to the global car through a reference. Both objects are members and
// last as long as the test.
struct EffectsTest : RecordTest {
    PlayerCar &car = g_cars.car;
    Drawable body{};
    Mesh mesh{};
    void SetUp() override {
        RecordTest::SetUp();
        // The smoke and wobble tests work with these sizes: puffs start from 200 across and 400
        // along.
        mesh.half_track = 200;
        mesh.rear_axle = 400;
        mesh.wheelbase = 900;
        g_car_place.body = &body;
        g_car_place.mesh = &mesh;
    }
    // The smoke's eight pool objects, as the loading makes them.
    void smoke_on() {
        g_smoke.on = 1;
        // A step writes each puff's place into its object, so the slots need one before the first
        // step.
        for (SmokePuff &p : g_smoke.puff) p.object = r_pool_take();
    }
    int puffs_alive() const {
        int n = 0;
        for (const SmokePuff &p : g_smoke.puff) n += p.active;
        return n;
    }
};

TEST_F(EffectsTest, APulseHoldsThenFallsToZeroOnTheTenthDecay) {
    // The arguments are the low pulse, the high pulse and the hold. Low drives the heavy level and
    // high the light one.
    race_rumble_raise(1.0f, 0.5f, 0.05f);
    // The hold runs 0.05, 0.03, 0.01 and is spent in the third step.
    for (int step = 1; step <= 3; step++) {
        race_rumble_levels();
        EXPECT_FLOAT_EQ(g_effects.rumble.heavy, 1.0f) << step;
        EXPECT_FLOAT_EQ(g_effects.rumble.light, 0.5f) << step;
    }
    // The third step still gave full levels although it used up the hold, so the fall starts with
    // the fourth.
    EXPECT_LE(g_effects.rumble.pulse_hold, 0.0f);
    // Then 0.099999994 per step, in f32: nine steps leave a little, the tenth none.
    for (int k = 1; k <= 9; k++) {
        race_rumble_levels();
        EXPECT_GT(g_effects.rumble.pulse_low, 0.0f) << k;
    }
    EXPECT_NEAR(g_effects.rumble.heavy, 0.1f, 1e-5);
    EXPECT_FLOAT_EQ(g_effects.rumble.pulse_high, 0.0f) << "0.5 is gone after five";
    race_rumble_levels();
    // Exactly zero, not a small rest or a negative value.
    EXPECT_EQ(g_effects.rumble.pulse_low, 0.0f);
    EXPECT_EQ(g_effects.rumble.heavy, 0.0f);
}

TEST_F(EffectsTest, PulsesAreOnlyRaised) {
    race_rumble_raise(0.5f, 0.6f, 0.2f);
    // Each of the three values keeps its own maximum: the weaker low pulse and the shorter hold
    // change nothing, while 0.9 replaces 0.6.
    race_rumble_raise(0.3f, 0.9f, 0.1f);
    EXPECT_FLOAT_EQ(g_effects.rumble.pulse_low, 0.5f);
    EXPECT_FLOAT_EQ(g_effects.rumble.pulse_high, 0.9f);
    EXPECT_FLOAT_EQ(g_effects.rumble.pulse_hold, 0.2f);
}

TEST_F(EffectsTest, FourWheelsOnGrassAtSpeed) {
    for (int &w : car.wheel_on_grass) w = 1;
    car.speed = 9000;
    float lowest = 1, highest = 0;
    for (int i = 0; i < 16; i++) {
        // Sixteen positions one unit apart meet each value of n & 15 once, starting at 1003 & 15 =
        // 11. That is why both ends of the range, 0.3 and 0.8, turn up below.
        car.x = 1000.0f + (float)i;
        car.y = 3.0f;
        race_rumble_levels();
        EXPECT_FLOAT_EQ(g_effects.rumble.light, 0.15f);
        int n = (int)car.y + (int)car.x;
        EXPECT_FLOAT_EQ(g_effects.rumble.heavy, (float)(n & 15) / 15.0f * 0.5f + 0.3f);
        lowest = fminf(lowest, g_effects.rumble.heavy);
        highest = fmaxf(highest, g_effects.rumble.heavy);
    }
    EXPECT_FLOAT_EQ(lowest, 0.3f);
    EXPECT_FLOAT_EQ(highest, 0.8f);
    // Two wheels at half the speed: a quarter of it; none during a tumble.
    car.wheel_on_grass[1] = car.wheel_on_grass[3] = 0;
    // Half the wheels times half the speed is a quarter. With 4000 counting as half, the full
    // level comes at 8000, so the 9000 above was already past it and gave no more than 0.15.
    car.speed = 4000;
    race_rumble_levels();
    EXPECT_FLOAT_EQ(g_effects.rumble.light, 0.15f * 0.25f);
    g_car_place.tumble.active = 1;
    race_rumble_levels();
    EXPECT_EQ(g_effects.rumble.light, 0.0f);
}

// In the table heavy is a sum: 0.15 for a skid, 0.15 for a launch and 0.3 for either spin state,
// so the last row gives 0.15 + 0.15 + 0.3 = 0.6. A spin adds nothing to light, where a skid counts
// 0.2 and a launch 0.4, and smoke brings in the drift speed.
TEST_F(EffectsTest, SkidSmokeLaunchAndSpinLevels) {
    struct Case {
        int smoking, launch;
        float skid, drift;
        int spin;
        float heavy, light;
    } cases[] = {
        {1, 0, 0, 1500, 0, 0, 0.4f},   {1, 0, 1, 6000, 0, 0.15f, 0.75f}, {1, 1, 1, 0, 0, 0.3f, 0.6f},
        {1, 1, 0, 0, 0, 0.15f, 0.4f},  {0, 0, 1, 0, 0, 0.15f, 0.2f},     {0, 1, 1, 0, 0, 0.3f, 0.6f},
        {0, 0, 0, 0, 2, 0.3f, 0},      {1, 1, 1, 0, 1, 0.6f, 0.6f},
    };
    for (const Case &k : cases) {
        // All five inputs are written in each case, so no level is left over from the row before.
        g_smoke.smoking = k.smoking;
        car.launch_spin = k.launch;
        car.skid = k.skid;
        car.drift_speed = k.drift;
        car.spin_state = k.spin;
        race_rumble_levels();
        EXPECT_FLOAT_EQ(g_effects.rumble.heavy, k.heavy) << k.smoking << k.launch << k.skid << k.spin;
        EXPECT_FLOAT_EQ(g_effects.rumble.light, k.light) << k.smoking << k.launch << k.skid << k.spin;
    }
}

TEST_F(EffectsTest, OutputSwitchesAndLog) {
    race_rumble_raise(0.5f, 0.25f, 1);
    race_rumble_levels();
    g_race_loop.race_clock = 7.25f;
    {
        ScopedEnv log("GV_RUMBLELOG", "1");
        std::string out = stdout_of([] { race_rumble_output(1); });
        EXPECT_EQ(out, "rumble 7.25s  heavy 0.50  light 0.25\n");
        // Not allowed: everything is cleared, and nothing is logged.
        out = stdout_of([] { race_rumble_output(0); });
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(g_effects.rumble.pulse_low, 0.0f);
    EXPECT_EQ(g_effects.rumble.pulse_hold, 0.0f);
    EXPECT_EQ(g_effects.rumble.heavy, 0.0f);

    // GV_NORUMBLE is read once per run: set later, it changes nothing.
    race_rumble_raise(0.5f, 0.5f, 1);
    race_rumble_levels();
    {
        ScopedEnv off("GV_NORUMBLE", "1");
        // The outputs above have already read the switch as unset, and that answer stays in force.
        race_rumble_output(1);
    }
    EXPECT_FLOAT_EQ(g_effects.rumble.heavy, 0.5f);
    // Forgets the stored answer, so the next output reads GV_NORUMBLE again.
    effects_reset_run();
    ScopedEnv off("GV_NORUMBLE", "1");
    race_rumble_raise(0.5f, 0.5f, 1);
    race_rumble_levels();
    race_rumble_output(1);
    EXPECT_EQ(g_effects.rumble.heavy, 0.0f) << "switched off: cleared as when not allowed";
}

TEST_F(EffectsTest, SmokeSpawnsTwoPuffsEveryFourthStep) {
    smoke_on();
    car.skid = 1;
    car.x = 3.0f;   // (3 & 7) x 51 + 200 across
    car.y = 10.0f;  // (10 & 7) x 51 + 400 along
    int alive[12];
    for (int step = 0; step < 12; step++) {
        EXPECT_EQ(race_smoke_puffs(77), 77) << "the argument comes back";
        alive[step] = puffs_alive();
    }
    // Pairs come in steps 4, 8 and 12, one puff on each side of the car.
    const int want[12] = {0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 6};
    for (int step = 0; step < 12; step++) EXPECT_EQ(alive[step], want[step]) << "step " << step + 1;
    EXPECT_EQ(g_smoke.smoking, 1);
    // 200 + 3 x 51 = 353 across, mirrored for the second puff, and 400 + 2 x 51 = 502 along.
    EXPECT_FLOAT_EQ(g_smoke.puff[0].across, 353);
    EXPECT_FLOAT_EQ(g_smoke.puff[1].across, -353);
    EXPECT_FLOAT_EQ(g_smoke.puff[0].along, 502);
    // Eight slots bound the puffs alive; the first ones end at age 1.
    for (int step = 12; step < 30; step++) race_smoke_puffs(0);
    // A fourth pair fills the slots in step 16; from then on a new puff has to wait for one to
    // end.
    EXPECT_EQ(puffs_alive(), 8);
    for (int step = 30; step < 38; step++) race_smoke_puffs(0);
    EXPECT_LT(puffs_alive(), 8) << "about 0.67 s of life";
}

TEST_F(EffectsTest, SmokeObjectsFollowTheCar) {
    smoke_on();
    car.skid = 1;
    // The first pair appears in the fourth step.
    for (int i = 0; i < 4; i++) race_smoke_puffs(0);
    ASSERT_EQ(puffs_alive(), 2);
    // The car moves after the puffs were made. They keep their offsets in the car's own axes, so
    // the next step places them around the new position.
    car.x = 1000;
    car.y = 2000;
    car.height = 50;
    body.heading = 3.14159265f / 2;
    race_smoke_puffs(0);
    const SmokePuff &p = g_smoke.puff[0];
    // With the heading at a quarter turn the axes swap: along goes to -x and across to +y.
    EXPECT_NEAR(p.object->x, 1000 - p.along, 1e-3);
    EXPECT_NEAR(p.object->y, 2000 + p.across, 1e-3);
    EXPECT_EQ(p.object->height, 50);
    // Age 0 to 1 is spread over 16 bits, cut to a whole number: 0.5 would give 32767.
    EXPECT_EQ(p.object->animation, (int)(p.age * 65535.0f));
    EXPECT_EQ(g_smoke.puff[5].object->height, -1000000.0f) << "an idle slot is out of sight";
}

TEST_F(EffectsTest, WhatMakesSmoke) {
    smoke_on();
    auto smokes = [&] {
        // Every call is one full step, so the number of calls matters where a counter runs down.
        race_smoke_puffs(0);
        return g_smoke.smoking;
    };
    EXPECT_EQ(smokes(), 0);
    car.drift_speed = 1;
    EXPECT_EQ(smokes(), 1);
    car.drift_speed = 0;
    // A spin to the negative side counts too.
    car.body_spin = -0.24f;
    EXPECT_EQ(smokes(), 1);
    car.body_spin = 0;
    car.launch_spin = 1;
    car.throttle = 1;
    EXPECT_EQ(smokes(), 0) << "a launch smokes only after the start";
    g_race_state.started = 1;
    EXPECT_EQ(smokes(), 1);
    car.launch_spin = 0;
    // The after-smoke of a landing: three more steps.
    g_smoke.after_smoke = 3;
    EXPECT_EQ(smokes(), 1);
    EXPECT_EQ(smokes(), 1);
    EXPECT_EQ(smokes(), 1);
    EXPECT_EQ(smokes(), 0);
    {
        ScopedEnv test("GV_SMOKETEST", "1");
        // The test switch makes smoke with none of the causes present.
        EXPECT_EQ(smokes(), 1);
    }
    // Without the smoke model or the car object nothing happens.
    g_smoke.on = 0;
    car.skid = 1;
    // Cleared by hand, so a 1 afterwards could come only from a step that ran in spite of the
    // switch.
    g_smoke.smoking = 0;
    EXPECT_EQ(smokes(), 0);
}

TEST_F(EffectsTest, TheWobbleSettlesAtSteadySpeed) {
    car.speed = 12000;  // a jump from 0: a big lengthwise kick
    int most = 0;
    for (int step = 0; step < 400; step++) {
        car_body_wobble(&mesh);
        for (const WobbleSpring &s : g_effects.spring) {
            // 18 is the limit of a spring's output to either side, and the kick has to reach it.
            EXPECT_LE(std::abs(s.output), 18);
            most = std::max(most, std::abs(s.output));
        }
    }
    EXPECT_EQ(most, 18) << "the kick was felt";
    for (const WobbleSpring &s : g_effects.spring) {
        // The springs must come to rest at exact zeros, or the body would keep a slight tilt at
        // steady speed.
        EXPECT_EQ(s.output, 0);
        EXPECT_EQ(s.side_kick, 0.0f);
        EXPECT_EQ(s.length_kick, 0.0f);
    }
    EXPECT_EQ(g_car_place.motion.body_drop, 0.0f);
    EXPECT_EQ(g_car_place.motion.body_a, 0.0f);
    EXPECT_EQ(g_car_place.motion.body_b, 0.0f);
}

TEST_F(EffectsTest, TheWobbleTiltsTheBody) {
    // A turn kicks the springs of the two sides apart: the body rolls, and the integer mean drops.
    car.speed = 15000;
    // Equal to the present speed, so there is no lengthwise kick and body_a stays 0.
    g_effects.previous_speed = 15000;
    car.turn_step = 0.02f;
    car_body_wobble(nullptr);
    const WobbleSpring *s = g_effects.spring;
    // 0.02 / 0.02 x 15000 x 15000 x 1.5e-9 = 0.3375, and times -30 this is a kick of -10.125.
    float lat = 0.02f / 0.02f * 15000.0f * 15000.0f * 1.5e-9f;
    EXPECT_FLOAT_EQ(s[0].side_kick, -30.0f * lat * race_decay_factor(61));
    // The output comes from the kick before its decay: -10.125 x cos(pi) = 10.125, cut to 10. The
    // other side gets -10, so the roll is 4 x atan(20 / 452), about 0.177.
    EXPECT_EQ(s[0].output, (int)(-30.0f * lat * cosf(3.14159265f)));
    EXPECT_EQ(s[2].output, -s[0].output);
    const PartMotion &m = g_car_place.motion;
    EXPECT_FLOAT_EQ(m.body_b, 4.0f * atanf((float)(s[0].output - s[2].output) / 452.0f)) << "452 without a model";
    EXPECT_FLOAT_EQ(m.body_a, 0.0f);
}

TEST_F(EffectsTest, ShadowsNeedTheModelTheRoomAndNoSwitch) {
    EXPECT_EQ(car_new_shadow(), nullptr) << "no shadow model";
    g_race_load.shadow_loaded = 1;
    Drawable *d = car_new_shadow();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mesh, &g_race_load.shadow_mesh);
    EXPECT_EQ(d->radius, 1200.0f);
    EXPECT_FLOAT_EQ(d->depth_factor, 1.01f);
    EXPECT_EQ(d->animation, -1);
    {
        ScopedEnv off("GV_NOSHADOWS", "1");
        EXPECT_EQ(car_new_shadow(), nullptr);
    }
    // Setting the count to the limit makes the pool look full without taking objects.
    g_pool.count = R_POOL_SIZE;
    EXPECT_EQ(car_new_shadow(), nullptr) << "the pool is full";
}

TEST_F(EffectsTest, InCarCamerasRideTheWobble) {
    car.x = 10;
    car.y = 20;
    car.height = 30;
    car.pitch = 0.1f;
    car.roll = -0.2f;
    PartMotion &m = g_car_place.motion;
    m.body_drop = 5;
    m.body_a = 0.04f;
    m.body_b = 0.08f;
    for (int mode : {0, 1}) {
        g_cam.mode = mode;
        CameraPose pose;
        cam_pose_for_mode(&pose);
        EXPECT_FLOAT_EQ(pose.height, 30 + g_track_data.eye_height + 5) << mode;
        // Half of body_a is added to the pitch, 0.1 + 0.02 = 0.12, and three quarters of body_b
        // taken from the roll, -0.2 - 0.06 = -0.26.
        EXPECT_FLOAT_EQ(pose.pitch, 0.1f + 0.5f * 0.04f) << mode;
        EXPECT_FLOAT_EQ(pose.roll, -0.2f - 0.75f * 0.08f) << mode;
    }
    g_cam.mode = 2;
    g_cam.chase.set_up = 0;
    cam_chase_update();
    CameraPose chase;
    cam_pose_for_mode(&chase);
    // The wobble values are still set here, so a roll equal to the camera's own shows they were
    // left out.
    EXPECT_FLOAT_EQ(chase.roll, g_cam.chase.roll) << "the chase cameras do not wobble";
}
