// The sequel race's ticks and the frames between them: the tick rate from
// GV_T2HZ, the controller's rumble from the race's feedback, the cars,
// shadows and camera placed between two snapshots, and the cars' texture
// scroll.  Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/env.h"
#include "platform/settings.h"
#include "race/run_state.h"
#include "render/filler.h"
#include "render/object.h"
#include "render/scene_render.h"
#include "sequel/race/ticks.h"
#include "sequel/runtime/guest_map.h"
#include "sequel_fixture.h"

namespace {

// Drives the code that runs once a tick and the code that fills the frames between two ticks. The
// frame tests write a previous and a current state into g_t2_snap, hang local Drawables on
// g_t2_host, call a blend with a share from 0 to 1, and read the result from the drawables, the
// camera pose or globals such as g_geom. The rumble tests need no such state, as each steps a
// T2Rumble of its own. What the others share is global, so the fixture resets the run and the
// guest memory before each test and removes the environment switches after it.
constexpr double kPi = 3.14159265358979323846;

// Only an unset switch gives the default of 17.7. A text that is set but is no number falls to the
// lower limit of 5, as do zero and negative numbers.
TEST(T2TickRateTest, TheSwitchWithinFiveToFifty) {
    struct Case {
        const char *text;
        float rate;
    };
    const Case cases[] = {
        {nullptr, 17.7f}, {"100", 50.0f}, {"2", 5.0f},    {"x", 5.0f},     {"", 5.0f},       {"0", 5.0f},
        {"-30", 5.0f},    {"nan", 5.0f},  {"1e30", 50.0f}, {"25.5", 25.5f}, {"5", 5.0f},
        // No number, as "x" is: never a half-read one.
        {"inf", 5.0f},    {"30x", 5.0f},
    };
    for (const Case &c : cases) EXPECT_FLOAT_EQ(t2r_rate_from_text(c.text), c.rate) << (c.text ? c.text : "unset");
    // The start-up's note gives the same limits.
    double lo = 0, hi = 0;
    // The range is asked for by the switch's name and compared with the constants, so the note and
    // the clamp cannot drift apart unnoticed.
    ASSERT_EQ(env_switch_range("GV_T2HZ", &lo, &hi), 1);
    EXPECT_EQ(lo, (double)T2_TICK_RATE_MIN);
    EXPECT_EQ(hi, (double)T2_TICK_RATE_MAX);
}

struct T2TicksTest : SequelFolderTest {
    void SetUp() override {
        SequelFolderTest::SetUp();
        run_reset_all();
        t2_guest_reset();
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a switch left set would change the
        // tests that run later.
        env_unset("GV_T2HZ");
        env_unset("GV_T2LOOKFLAGS");
        env_unset("GV_EYE");
        SequelFolderTest::TearDown();
    }
};

TEST_F(T2TicksTest, TheRateIsReadOnceARun) {
    env_set("GV_T2HZ", "20");
    EXPECT_FLOAT_EQ(t2r_tick_rate(), 20.0f);
    env_set("GV_T2HZ", "40");
    EXPECT_FLOAT_EQ(t2r_tick_rate(), 20.0f) << "cached for the run";
    // Only this reset drops the cached rate; a new value in the environment has no effect before
    // it.
    t2r_ticks_reset_run();
    EXPECT_FLOAT_EQ(t2r_tick_rate(), 40.0f);
    env_unset("GV_T2HZ");
    t2r_ticks_reset_run();
    EXPECT_FLOAT_EQ(t2r_tick_rate(), 17.7f);
}

// The defaults describe a quiet tick: no knock, no wheel on grass and full grip. A case therefore
// names just the parts that should be felt.
T2Feedback feedback(float knock = 0, float speed = 0, int grass = 0, int down = 0, float grip = 1.0f, int x = 0,
                    int z = 0) {
    T2Feedback f{};
    f.knock = knock;
    f.speed = speed;
    f.wheels_on_grass = grass;
    f.wheels_down = down;
    f.grip = grip;
    f.x = x;
    f.z = z;
    return f;
}

TEST(T2RumbleTest, AHardKnockHoldsThenFades) {
    const float s = 1.0f / 17.7f;
    T2Rumble r;
    t2r_rumble_step(&r, feedback(3000.0f), s);
    EXPECT_FLOAT_EQ(r.heavy, 1.0f);
    EXPECT_FLOAT_EQ(r.light, 0.7f);
    EXPECT_FLOAT_EQ(r.hold, 0.2f);
    // The hold runs out first: the levels stay while it lasts ...
    int ticks = 0;
    // A tick lasts 1/17.7 = 0.0565 s, and 0.2 / 0.0565 = 3.54, so the fourth quiet tick ends the
    // hold. The levels are compared only while some hold is left.
    while (r.hold > 0.0f) {
        t2r_rumble_step(&r, feedback(), s);
        ticks++;
        if (r.hold > 0.0f) {
            EXPECT_FLOAT_EQ(r.heavy, 1.0f);
            EXPECT_FLOAT_EQ(r.light, 0.7f);
        }
    }
    EXPECT_EQ(ticks, 4) << "0.2 s at 17.7 ticks a second";
    // ... then both fall by 5 a second: gone within 0.2 s.
    for (int i = 0; i < 4; i++) t2r_rumble_step(&r, feedback(), s);
    // Four ticks take off up to 4 x 5 / 17.7 = 1.13, more than the full level of 1, so both must
    // have reached the bottom.
    EXPECT_FLOAT_EQ(r.heavy, 0.0f);
    EXPECT_FLOAT_EQ(r.light, 0.0f);
    EXPECT_FLOAT_EQ(r.heavy_level, 0.0f) << "not below 0";
}

// The knocks of 1500 and 3000 fit 0.2 + 0.8k for heavy and 0.2 + 0.5k for light, with k = knock /
// 3000. Grass goes by wheels / 4 times speed / 120: two wheels at 60 give a quarter of 0.3 and
// 0.15. At speed 200 the light part is still 0.15, so the speed counts up to 120 only.
TEST(T2RumbleTest, KnocksGroundAndSlip) {
    struct Case {
        const char *what;
        T2Feedback fb;
        float heavy, light;
    };
    const Case cases[] = {
        {"a knock of 50 is nothing", feedback(50.0f), 0.0f, 0.0f},
        {"a knock of 1500", feedback(1500.0f), 0.6f, 0.45f},
        {"a knock beyond 3000 is 3000", feedback(90000.0f), 1.0f, 0.7f},
        {"four wheels on grass, even ground", feedback(0, 120.0f, 4), 0.3f, 0.15f},
        {"four wheels on grass, the biggest bump", feedback(0, 200.0f, 4, 0, 1.0f, 900, 60), 0.8f, 0.15f},
        {"two wheels at half speed", feedback(0, 60.0f, 2), 0.075f, 0.0375f},
        {"grass too slowly", feedback(0, 2.0f, 4), 0.0f, 0.0f},
        {"a slide", feedback(0, 50.0f, 0, 4, 0.83f), 0.0f, 0.37f},
        {"a hard slide", feedback(0, 50.0f, 0, 1, 0.0f), 0.0f, 0.55f},
        {"no slide at 0.93", feedback(0, 50.0f, 0, 4, 0.93f), 0.0f, 0.0f},
        {"no slide in the air", feedback(0, 50.0f, 0, 0, 0.0f), 0.0f, 0.0f},
        {"all at once is at most 1", feedback(3000.0f, 200.0f, 4, 4, 0.0f, 960, 0), 1.0f, 1.0f},
    };
    for (const Case &c : cases) {
        // A fresh state for each case, or the hold and levels of the knock before would leak into
        // the next.
        T2Rumble r;
        t2r_rumble_step(&r, c.fb, 1.0f / 17.7f);
        EXPECT_NEAR(r.heavy, c.heavy, 1e-6) << c.what;
        EXPECT_NEAR(r.light, c.light, 1e-6) << c.what;
    }
    T2Rumble r;
    T2Feedback fb = feedback();
    fb.finished_or_out = 1;
    t2r_rumble_step(&r, fb, 0.05f);
    EXPECT_EQ(r.finished, 1);
}

// Builds a visible car whose part numbers test the limits: 40 and -1 lie outside the sixteen part
// flags and must mark nothing. The wheels take parts 4 to 11 in pairs, so wheel 1 has parts 6 and
// 7.
T2CarSnapshot snapshot(int x, int height, int z, float heading) {
    T2CarSnapshot s{};
    s.x = x;
    s.height = height;
    s.z = z;
    s.heading = heading;
    s.visible = 1;
    s.part_front = 1;
    s.part_rear = 2;
    s.part_top = 40;  // not one of the car's sixteen parts
    s.part_body = -1;
    for (int k = 0; k < 4; k++) {
        s.wheel_parts[k][0] = 4 + 2 * k;
        s.wheel_parts[k][1] = 5 + 2 * k;
    }
    return s;
}

TEST_F(T2TicksTest, CarsAndShadowsBetweenTwoSnapshots) {
    Drawable car{}, shadow{};
    T2HostRun &h = g_t2_host;
    h.car_count = 1;
    h.car[0] = &car;
    h.shadow[0] = &shadow;
    T2CarSnapshot &O = g_t2_snap.previous[0], &N = g_t2_snap.current[0];
    O = snapshot(1000, 100, -2000, 3.0f);
    N = snapshot(2000, 300, -4000, -3.0f);
    O.pitch = 0.1f;
    N.pitch = 0.3f;
    O.steer = 0.2f;
    N.steer = 0.4f;
    O.suspension = 10;
    N.suspension = 30;
    O.ground_height = 50;
    N.ground_height = 70;
    O.wheel_spin[2] = 1.0f;
    N.wheel_spin[2] = 2.0f;
    N.look_flags = 0x0C00;
    N.look_value = 7;
    t2r_lerp_cars(0.5f);
    EXPECT_FLOAT_EQ(car.x, 1500.0f);
    EXPECT_FLOAT_EQ(car.y, -3000.0f) << "the race's z is the drawing's y";
    EXPECT_FLOAT_EQ(car.height, 200.0f);
    // 3.0 to -3.0 goes the short way, through pi.
    EXPECT_NEAR(car.heading, 3.0 + (2 * kPi - 6.0) / 2, 1e-5);
    // Pitch changes its sign on the way to the drawing: the mean of 0.1 and 0.3 comes out as -0.2.
    // Steering and suspension are turned round in the same way below.
    EXPECT_FLOAT_EQ(car.pitch, -0.2f);
    // Flags come whole from the current snapshot. A blend with the previous 0 would give 0x0600,
    // which means something else.
    EXPECT_EQ(car.animation, 0x0C00);
    EXPECT_FLOAT_EQ(shadow.x, 1500.0f);
    // The shadow follows the ground and not the car: the mean of 50 and 70 is 60, and it is drawn
    // 4 above that.
    EXPECT_FLOAT_EQ(shadow.height, 64.0f);
    EXPECT_FLOAT_EQ(shadow.heading, car.heading);
    const T2CarDraw &m = h.car_draw[0];
    EXPECT_FLOAT_EQ(m.steer, -0.3f);
    EXPECT_FLOAT_EQ(m.body_drop, -20.0f);
    EXPECT_FLOAT_EQ(m.wheel_spin[2], 1.5f);
    EXPECT_FLOAT_EQ(m.wheel_mode, 1.0f);
    // The look value is not blended either; half way from 0 to 7 would be 3.5.
    EXPECT_FLOAT_EQ(m.env_phase, 7.0f);
    // For a wheel's parts the low digit is the wheel's number, and the high digit is 1 for the
    // first part of its pair and 2 for the second.
    const uint8_t flags[16] = {0, 1, 1, 0, 0x10, 0x20, 0x11, 0x21, 0x12, 0x22, 0x13, 0x23, 0, 0, 0, 0};
    for (int p = 0; p < 16; p++) EXPECT_EQ(m.part_flags[p], flags[p]) << "part " << p;

    env_set("GV_T2LOOKFLAGS", "ff");
    t2r_lerp_cars(1.0f);
    EXPECT_EQ(car.animation, 0xFF) << "GV_T2LOOKFLAGS in hexadecimal";
    EXPECT_FLOAT_EQ(car.x, 2000.0f);

    // A hidden car goes out of sight with its shadow.
    N.visible = 0;
    t2r_lerp_cars(0.5f);
    EXPECT_FLOAT_EQ(car.height, -10000000.0f);
    EXPECT_FLOAT_EQ(shadow.height, -10000000.0f);
    EXPECT_FLOAT_EQ(car.x, 1500.0f);
}

// With z at twice x, a blend that mixed up the two axes would show in the pose.
T2CameraView view(int x, int mode, int point, float heading, int lens = 0) {
    T2CameraView v{};
    v.x = x;
    v.height = 500;
    v.z = 2 * x;
    v.heading = heading;
    v.mode = mode;
    v.trackside_point = point;
    v.lens = lens;
    return v;
}

// The picture test's animation camera asks for one slot of the last tick.
TEST_F(T2TicksTest, AnAnimationSlotOnlyWhileTheLastTickFilledIt) {
    T2AnimationSlot &slot = g_t2_snap.effects_current.animation[3];
    slot.active = 1;
    slot.row.row = 3;
    slot.row.x = 1500.0f;
    // Slot 4 is filled in the previous tick only, so asking for it below must fail.
    g_t2_snap.effects_previous.animation[4].active = 1;  // an earlier tick's
    T2AnimationRow row{};
    EXPECT_EQ(t2r_animation_now(3, &row), 1);
    EXPECT_EQ(row.row, 3);
    EXPECT_FLOAT_EQ(row.x, 1500.0f);
    // In turn: a slot of the tick before, an empty slot, and three numbers outside the table. A
    // refusal must leave the caller's row as it was, so the row is cleared before each one.
    for (int n : {4, 0, -1, T2_HOST_ANIMATION_SLOTS, 1 << 30}) {
        row = T2AnimationRow{};
        EXPECT_EQ(t2r_animation_now(n, &row), 0) << n;
        EXPECT_FLOAT_EQ(row.x, 0.0f) << "untouched: " << n;
    }
}

// At a share of 0.25 a blend from 0 to 1000 gives 250, and a cut shows the current 1000 at once.
// The trackside point decides only in mode 1; in mode 3 it may change without a cut.
TEST_F(T2TicksTest, TheCameraBlendsUnlessItCuts) {
    struct Case {
        const char *what;
        T2CameraView previous, current;
        float x;
    };
    const Case cases[] = {
        {"the same camera blends", view(0, 3, 0, 0), view(1000, 3, 0, 0), 250.0f},
        {"a new mode cuts", view(0, 3, 0, 0), view(1000, 4, 0, 0), 1000.0f},
        {"a new trackside point cuts", view(0, 1, 5, 0), view(1000, 1, 6, 0), 1000.0f},
        {"a trackside point of another mode blends", view(0, 3, 5, 0), view(1000, 3, 6, 0), 250.0f},
    };
    for (const Case &c : cases) {
        g_t2_snap.view_previous = c.previous;
        g_t2_snap.view_current = c.current;
        CameraPose pose{};
        t2r_lerp_camera(&pose, 0.25f);
        EXPECT_FLOAT_EQ(pose.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(pose.y, 2.0f * c.x) << c.what;
    }
    // Heading 0 of the race looks along the drawing's yaw -pi/2.
    g_t2_snap.view_previous = g_t2_snap.view_current = view(0, 3, 0, 0);
    CameraPose pose{};
    t2r_lerp_camera(&pose, 0.5f);
    EXPECT_NEAR(pose.yaw, -kPi / 2, 1e-6);
}

TEST_F(T2TicksTest, TheInsideCamerasLeaveThePlayersCarOut) {
    Drawable car{};
    g_t2_host.car_count = 1;
    g_t2_host.car[0] = &car;
    // The order matters: mode 3 comes right after mode 2, so the car left out for an inside camera
    // must be put back by the next call.
    for (int mode : {1, 2, 3, 4, 6}) {
        g_t2_snap.view_previous = g_t2_snap.view_current = view(0, mode, 0, 0);
        CameraPose pose{};
        t2r_lerp_camera(&pose, 1.0f);
        EXPECT_EQ(r_excluded_object(), mode == 2 || mode == 6 ? &car : nullptr) << mode;
    }
}

// The largest lens is 200 x scale / divisor, so 400 at scale 2 and 200 again with a divisor of 2.
// Only a lens at exactly that limit gets the tall rows added: 200 becomes 220, while 199 stays
// 199. A lens of 0 or one past the limit changes nothing.
TEST_F(T2TicksTest, TheLensSetsTheViewHeight) {
    struct Case {
        int scale, divisor, tall, lens;
        int view_height;  // -1: unchanged
    };
    const Case cases[] = {
        {1, 1, 0, 150, 150}, {1, 1, 0, 200, 200}, {1, 1, 20, 200, 220}, {1, 1, 20, 199, 199},
        {1, 1, 0, 201, -1},  {1, 1, 0, 0, -1},    {2, 1, 0, 400, 400},  {2, 1, 0, 300, 300},
        {2, 1, 0, 401, -1},  {2, 2, 0, 200, 200}, {2, 2, 40, 200, 240}, {2, 2, 0, 100, 100},
    };
    for (const Case &c : cases) {
        g_geom.scale = c.scale;
        g_geom.vertical_divisor = c.divisor;
        g_geom.tall_rows = c.tall;
        // The 77 and the 11 below are markers that no case yields, so a refused lens is seen to
        // leave both height and horizon alone.
        g_geom.view_height = 77;
        g_geom.horizon = 11.0f;
        g_t2_snap.view_previous = g_t2_snap.view_current = view(0, 3, 0, 0, c.lens);
        CameraPose pose{};
        t2r_lerp_camera(&pose, 1.0f);
        const int expected = c.view_height < 0 ? 77 : c.view_height;
        EXPECT_EQ(g_geom.view_height, expected) << c.scale << " " << c.divisor << " " << c.lens;
        // The horizon follows the height after the tall rows are added: 0.65 x 220 = 143.
        EXPECT_FLOAT_EQ(g_geom.horizon, c.view_height < 0 ? 11.0f : 0.65f * (float)expected) << c.lens;
    }
    g_geom.scale = 1;
    g_geom.vertical_divisor = 1;
    g_geom.tall_rows = 0;
    env_set("GV_EYE", "0.5");
    // Only the current view is replaced, and the previous one keeps the last case's lens of 100.
    // The horizon of 0.5 x 180 = 90 shows that the lens is taken from the current view, not
    // blended.
    g_t2_snap.view_current = view(0, 3, 0, 0, 180);
    CameraPose pose{};
    t2r_lerp_camera(&pose, 1.0f);
    EXPECT_FLOAT_EQ(g_geom.horizon, 90.0f);
}

TEST_F(T2TicksTest, TheFarDistancesOfANightRace) {
    g_dist_table.loaded = 1;
    // Distances of 1 and 2 stand for the track's own table and are easy to tell from the view's
    // 20000 and 30000.
    g_dist_table.near_distance = 1.0f;
    g_dist_table.far_distance = 2.0f;
    T2CameraView v = view(0, 3, 0, 0);
    v.fog_start = 20000;
    v.far_distance = 30000;
    g_t2_snap.view_previous = g_t2_snap.view_current = v;
    CameraPose pose{};
    g_race_load.condition = 0;
    t2r_lerp_camera(&pose, 1.0f);
    EXPECT_FLOAT_EQ(g_dist_table.far_distance, 2.0f) << "a day race keeps the track's";
    g_race_load.condition = 1;
    t2r_lerp_camera(&pose, 1.0f);
    EXPECT_FLOAT_EQ(g_dist_table.near_distance, 20000.0f);
    EXPECT_FLOAT_EQ(g_dist_table.far_distance, 30000.0f);
    // The start of the fog must lie below the far distance. At 40000 against 30000 the pair is
    // refused, and the 20000 of the call before stays.
    g_t2_snap.view_current.fog_start = 40000;  // not below the far one: ignored
    t2r_lerp_camera(&pose, 1.0f);
    EXPECT_FLOAT_EQ(g_dist_table.near_distance, 20000.0f);
    // The table and the race's condition are global, so both are put back for the tests that
    // follow.
    g_dist_table.loaded = 0;
    g_race_load.condition = 0;
}

TEST_F(T2TicksTest, TheScrollFollowsTheCarAndStaysExactOverALongRace) {
    Drawable car{};
    g_t2_host.car_count = 1;
    g_t2_host.car[0] = &car;
    t2_wr_f32(T2_SCROLL_FACTOR_ADDR, 0.03f);
    CameraPose pose{};  // yaw 0, pitch 0: u follows -y, v follows the height
    // The shift comes from how far the car moved since the last call, so the first call has
    // nothing to compare with and gives 0.
    t2r_car_scroll_offsets(&pose);
    const T2CarDraw &m = g_t2_host.car_draw[0];
    EXPECT_FLOAT_EQ(m.env_u_shift, 0.0f) << "the first frame only remembers";
    car.y = -1000.0f;
    car.height = 200.0f;
    t2r_car_scroll_offsets(&pose);
    // The car moved by -1000 in y, and u runs against y: 1000 x 0.03 = 30. The rise of 200 gives v
    // = 6.
    EXPECT_FLOAT_EQ(m.env_u_shift, 30.0f);
    EXPECT_FLOAT_EQ(m.env_v_shift, 6.0f);
    // A million frames of 250.5 steps each, all the same way: far past
    // where a float still holds the half steps, yet the shift stays the
    // sum's last 8 bits.
    t2_wr_f32(T2_SCROLL_FACTOR_ADDR, 0.25f);
    car.y = 0.0f;
    car.height = 0.0f;
    t2r_car_scroll_offsets(&pose);
    // Read after the move back to the origin, which itself scrolls by -1000 x 0.25 = -250. The
    // expected sum has to start from here and not from 0.
    const float start = g_t2_ticks.scroll[0].sum_u;
    const int frames = 1000000;
    for (int i = 0; i < frames; i++) {
        // There and back, the view turned round on the way back.
        car.y = (i & 1) ? 0.0f : -1002.0f;
        // Turning the view by pi flips the sign of u, so the way back adds 1002 x 0.25 = 250.5 as
        // well. The sum keeps growing while the car's own coordinates stay small.
        pose.yaw = (i & 1) ? (float)kPi : 0.0f;
        t2r_car_scroll_offsets(&pose);
    }
    const double sum = std::fmod((double)start + 250.5 * frames, 256.0);
    // The whole way is 250,500,000 steps, and a float holds halves only up to 8,388,608. With the
    // start's 30 - 250 = -220 added, the remainder by 256 is 196.
    EXPECT_FLOAT_EQ(m.env_u_shift, (float)((long long)std::llround(sum) & 255));
    // The running sum must be folded back below 256 as it goes, since that is what keeps the half
    // steps exact.
    EXPECT_LT(std::fabs(g_t2_ticks.scroll[0].sum_u), 256.0f);
}

}  // namespace
