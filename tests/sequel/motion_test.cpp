// The car's motion step on a car written by hand: the grip of the step, the
// cornering shift, the grip indicator and what it starts (puffs, the skid
// and rolling sounds), the pose rebuilt from the corners, the ground slopes
// and the track's direction.  Expected values are worked out by hand, or
// in double and rounded to float here.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "../world/world_fixture.h"
#include "audio/device.h"
#include "audio/mixer.h"
#include "hooks_fixture.h"
#include "mk_audio.h"
#include "physics_fixture.h"
#include "sequel/race/motion.h"
#include "sequel/race/obstacles.h"
#include "sequel/runtime/sound.h"

namespace {

constexpr double kTwoPi = (double)6.2831855f;
constexpr double kTiltTarget = (double)0.9424778f;

// Every corner of the car's current state moving at `v` along -z (straight
// ahead at heading 0).
void straight(GuestAddr car, float v) {
    for (int k = 0; k < 4; k++) {
        GuestAddr c = t2_state_corner_velocity(car + T2CAR_STATE.off, k);
        t2_wr_f32(c, 0.0);
        t2_wr_f32(c + 4, 0.0);
        t2_wr_f32(c + 8, -v);
    }
}

struct MotionTest : T2PhysicsTest {
    static constexpr GuestAddr kRoad = 0x330000;
    void SetUp() override {
        T2PhysicsTest::SetUp();
        t2_wr_u32(T2_NEAR_ROAD_WORD, kRoad);  // the road point the hook last found
    }
    // The corners of a car at (px, pz) heading h, its nose `rise` units above
    // its tail over the wheelbase and its right side `drop` units below its left.
    void shape(double px, double pz, double h, double rise, double drop) {
        const double along[3] = {2000 * std::sin(h), rise, -2000 * std::cos(h)};  // front minus rear
        const double across[3] = {-1000 * std::cos(h), -drop, -1000 * std::sin(h)};  // right minus left
        const double centre[3] = {px, 50, pz};
        static constexpr struct {
            int k;
            double front, right;
        } kCorners[4] = {{0, 0.5, -0.5}, {1, -0.5, -0.5}, {2, 0.5, 0.5}, {3, -0.5, 0.5}};
        for (const auto &c : kCorners)
            for (int a = 0; a < 3; a++)
                t2_wr_f32(corner(c.k) + 4 * a, centre[a] + c.front * along[a] + c.right * across[a]);
    }
    float angle(uint32_t field) { return f32(kCur + field); }
    int puffs() {
        int n = 0;
        for (int j = 0; j < 16; j++) n += t2_get(t2_car_puff(kCar, j), T2PUFF_IN_USE);
        return n;
    }
};

TEST_F(MotionTest, ThePoseFollowsTheCorners) {
    struct Case {
        double x, z, h, rise, drop;
        double heading, pitch, roll;
    };
    const Case cases[] = {
        {5000.7, -3000.6, 0.5, 0, 0, 0.5, 0, 0},
        {0, 0, 4.0, 0, 0, 4.0 - kTwoPi, 0, 0},  // headings come back in [-pi, pi]
        {100.5, 100.5, 1.0, 300, 0, 1.0, std::atan(300.0 / 2000), 0},
        {100.5, 100.5, 2.0, 0, 200, 2.0, 0, std::atan(200.0 / 1000)},
        {100.5, 100.5, 0.3, 0, -200, 0.3, 0, -std::atan(200.0 / 1000)},
        {100.5, 100.5, 0.3, -300, 0, 0.3, -std::atan(300.0 / 2000), 0},
    };
    for (const Case &c : cases) {
        shape(c.x, c.z, c.h, c.rise, c.drop);
        t2r_car_motion(kCar);  // still and in neutral: the corners stay where they are
        EXPECT_NEAR(angle(T2STATE_HEADING.off), c.heading, 1e-6) << c.h;
        EXPECT_NEAR(angle(T2STATE_PITCH.off), c.pitch, 1e-6) << c.h;
        EXPECT_NEAR(angle(T2STATE_ROLL.off), c.roll, 1e-6) << c.h;
        EXPECT_EQ(t2_get(kCur, T2STATE_X), (int)c.x) << "truncated";
        EXPECT_EQ(t2_get(kCur, T2STATE_Z), (int)c.z);
        EXPECT_EQ(t2_get(kCur, T2STATE_HEIGHT), 50) << "the height is left";
    }
}

TEST_F(MotionTest, OnlyTheFrontWheelsRollAlongTheFrontWheelAngle) {
    // Grip 16 keeps nothing of a corner's sideways velocity in the step.
    // Going straight at 2000, the front wheels turned by 0.5 keep only the
    // part along them; the rear wheels keep it all.  So the nose swings to
    // +x: a positive heading.  (Turning all four, or none, keeps the heading
    // at 0; turning the rear pair gives a negative one.)
    surface(1, 16.0f);
    t2_set(kCar, T2CAR_FRONT_WHEEL_ANGLE, 0.5f);
    straight(kCar, 2000.0f);
    t2r_car_motion(kCar);
    const double along = 2000 * std::cos(0.5);  // what the front corners keep
    const double fx = kStep * along * std::sin(0.5), fz = -kStep * along * std::cos(0.5), rz = -kStep * 2000;
    // The length axis, front minus rear: (fx, 0, -2000 + fz - rz).
    EXPECT_NEAR(angle(T2STATE_HEADING.off), std::atan(fx / (2000 - fz + rz)), 1e-5);
    EXPECT_EQ(t2_get(kCur, T2STATE_X), (int)(1000 + fx / 2));
    EXPECT_EQ(t2_get(kCur, T2STATE_Z), (int)(2000 + (fz + rz) / 2));
    EXPECT_EQ(f32(kCar + T2CAR_GRIP.off), 1.0f) << "no slip";
}

TEST_F(MotionTest, TiltIsDrawnBackAndLeftInZeroToTwoPi) {
    rate(5, 0.5f);
    // A pitch of 1.0 is drawn halfway back to 0.3 pi.
    shape(0, 0, 0.0, 2000 * std::tan(1.0), 0);
    t2r_car_motion(kCar);
    EXPECT_NEAR(angle(T2STATE_PITCH.off), kTiltTarget + (1.0 - kTiltTarget) * 0.5, 1e-6);
    // Beyond 0.45 pi it is first cut there.
    shape(0, 0, 0.0, 2000 * std::tan(1.5), 0);
    t2r_car_motion(kCar);
    EXPECT_NEAR(angle(T2STATE_PITCH.off), kTiltTarget + ((double)1.4137168f - kTiltTarget) * 0.5, 1e-6);
    // A roll of -1.0, drawn back, ends above pi.
    shape(0, 0, 0.0, 0, -1000 * std::tan(1.0));
    t2r_car_motion(kCar);
    EXPECT_NEAR(angle(T2STATE_ROLL.off), kTwoPi - (kTiltTarget + (1.0 - kTiltTarget) * 0.5), 1e-6);
}

TEST_F(MotionTest, TheStepKeepsThePreviousState) {
    shape(300, 400, 0.7, 0, 0);
    put3f(velocity(3), 1.0f, 2.0f, 3.0f);
    t2_set(wheel(1), T2WHEEL_SPIN, 7.5f);
    std::vector<uint8_t> before(T2_CAR_STATE_SIZE), prev(T2_CAR_STATE_SIZE);
    t2_guest_read(kCur, before.data(), T2_CAR_STATE_SIZE);
    t2r_car_motion(kCar);
    t2_guest_read(kPrev, prev.data(), T2_CAR_STATE_SIZE);
    EXPECT_EQ(prev, before);
}

TEST_F(MotionTest, GripOfTheStep) {
    // Wheels 2, 0, 3, 1 on kinds 2..5 with grips 1, 0.5, 0.75, 0.25 (mean
    // 0.625) for the dry tyre; the snow tyre's grip is 0.5 everywhere.  The
    // grip is seen in the cornering shift: g x (|cos 0.5| - 0.7) at the top
    // speed with a cornering factor of 1.
    const float grips[4] = {0.5f, 0.25f, 1.0f, 0.75f};  // by wheel 0..3
    struct Case {
        const char *what;
        bool controls;
        int bumps[4];  // by wheel
        float suspension;
        int tyre;
        double g;
    };
    const Case cases[] = {
        {"bumps at 4 - setting: the plain grip", false, {2, 2, 2, 2}, 2.0f, 0, 0.625},
        {"computer, bumps above", false, {3, 3, 3, 3}, 2.0f, 0, 0.625 - 0.1 * 1},
        {"driver, bumps above", true, {3, 3, 3, 3}, 2.0f, 0, 0.625 - 0.2 * 1},
        {"computer, bumps below", false, {1, 1, 1, 1}, 2.0f, 0, 0.625 + 0.05 * -1},
        {"driver, bumps below", true, {1, 1, 1, 1}, 2.0f, 0, 0.625 + 0.1 * -1},
        {"mixed bumps", false, {0, 1, 2, 3}, 1.0f, 0, 0.625 + 0.05 * (1.5 - 3)},
        {"snow tyre", false, {0, 0, 0, 0}, 4.0f, 2, 0.5},
    };
    for (const Case &c : cases) {
        SetUp();
        for (int k = 0; k < 4; k++) {
            GuestAddr row = surface(2 + k, grips[k]);
            t2_set(row, T2SURF_GRIP, 2, 0.5f);
            t2_set(row, T2SURF_BUMP_CLASS, c.bumps[k]);
            t2_set(wheel(k), T2WHEEL_SURFACE, 2 + k);
        }
        if (c.controls) t2_set(kCar, T2CAR_CONTROLS_WORD, t2_controls_addr(0));
        t2_set(kCar, T2CAR_SUSPENSION, c.suspension);
        t2_set(kCar, T2CAR_TYRE_TYPE, c.tyre);
        t2_set(kCar, T2CAR_CORNERING, 1.0f);
        t2_set(kCar, T2CAR_SLIP, 0.5f);
        t2_set(kCur, T2STATE_SPEED, 100.0f);
        t2r_car_motion(kCar);
        EXPECT_EQ(f32(kCar + T2CAR_CORNER_SHIFT.off), (float)((double)(float)c.g * (std::cos(0.5) - 0.7))) << c.what;
    }
}

TEST_F(MotionTest, CorneringShift) {
    // Plain surfaces: g = 1.  The steering lock is 0.5, so steering beyond
    // 0.05 counts.
    struct Case {
        const char *what;
        float slip, steer, contact, speed, top;
        double shift;
    };
    const double c5 = std::cos(0.5) - 0.7;
    const Case cases[] = {
        {"sliding against the steering", -0.5f, 0.1f, 1.0f, 100.0f, 100.0f, 0.0},
        {"hardly sliding", 0.005f, 0.1f, 1.0f, 100.0f, 100.0f, 0.0},
        {"against a light steering", -0.5f, 0.04f, 1.0f, 100.0f, 100.0f, c5},
        {"with the steering", 0.5f, 0.1f, 1.0f, 100.0f, 100.0f, c5},
        {"half the top speed", 0.5f, 0.0f, 1.0f, 50.0f, 100.0f, 0.5 * c5},
        {"above the top speed", 0.5f, 0.0f, 1.0f, 150.0f, 100.0f, c5},
        {"a wheel in the air", 0.5f, 0.0f, 0.75f, 100.0f, 100.0f, 0.0},
        {"all wheels in the air", 0.5f, 0.0f, 0.0f, 100.0f, 100.0f, 0.0},
        {"sliding too far", 1.0f, 0.0f, 1.0f, 100.0f, 100.0f, 0.0},
        {"no top speed, moving", 0.5f, 0.0f, 1.0f, 50.0f, 0.0f, c5},
        {"no top speed, standing", 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0},
    };
    for (const Case &c : cases) {
        SetUp();
        t2_set(kCar, T2CAR_CORNERING, 1.0f);
        t2_set(kCar, T2CAR_SLIP, c.slip);
        t2_set(wheel(2), T2WHEEL_STEER, c.steer);
        t2_set(kCur, T2STATE_CONTACT, c.contact);
        t2_set(kCur, T2STATE_SPEED, c.speed);
        t2_set(kCar, T2CAR_TOP_SPEED, c.top);
        t2r_car_motion(kCar);
        EXPECT_EQ(f32(kCar + T2CAR_CORNER_SHIFT.off), (float)c.shift) << c.what;
        EXPECT_FALSE(std::isnan(f32(kCar + T2CAR_GRIP.off))) << c.what;
    }
}

TEST_F(MotionTest, GripIndicatorAndPuffs) {
    // With the rear brake full every wheel's slip is its forward speed: four
    // times f over a top speed of 100 km/h gives G = 1 - f / 11100.
    // Surface 1 throws puffs from the first list, but only when forced.
    t2_set(t2_surface_row(1), T2SURF_PUFF_FLAGS, 1);
    struct Case {
        const char *what;
        float f;
        int detail;
        float contact;
        float grip;
        int puffs;
    };
    const Case cases[] = {
        {"G exactly 0.93: no skid", 777.0f, 2, 1.0f, 0.93f, 0},
        {"just below: skidding", 778.0f, 2, 1.0f, (float)(1 - 778.0 / 11100), 2},
        {"skidding without the detail", 2000.0f, 1, 1.0f, (float)(1 - 2000.0 / 11100), 0},
        {"skidding in the air", 2000.0f, 2, 0.0f, (float)(1 - 2000.0 / 11100), 0},
    };
    for (const Case &c : cases) {
        SetUp();
        t2_set(t2_surface_row(1), T2SURF_PUFF_FLAGS, 1);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_DETAIL, c.detail);
        t2_set(kCar, T2CAR_PUFF_TIMER, 0.05f);
        t2_set(kCar, T2CAR_REAR_BRAKE, 1.0f);
        t2_set(kCur, T2STATE_CONTACT, c.contact);
        straight(kCar, c.f);
        t2r_car_motion(kCar);
        EXPECT_EQ(f32(kCar + T2CAR_GRIP.off), c.grip) << c.what;
        EXPECT_EQ(puffs(), c.puffs) << c.what;
    }
    // Bit 2 of the puff flags throws puffs without a skid (above 20 km/h).
    SetUp();
    t2_set(t2_surface_row(1), T2SURF_PUFF_FLAGS, 5);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_DETAIL, 2);
    t2_set(kCar, T2CAR_PUFF_TIMER, 0.05f);
    t2_set(kCar, T2CAR_REAR_BRAKE, 1.0f);
    t2_set(kCur, T2STATE_SPEED, 30.0f);
    straight(kCar, 777.0f);
    t2r_car_motion(kCar);
    EXPECT_EQ(puffs(), 2);

    // Without a top speed nothing measures the slip.
    SetUp();
    t2_set(kCar, T2CAR_TOP_SPEED, 0.0f);
    t2_set(kCar, T2CAR_REAR_BRAKE, 1.0f);
    straight(kCar, 2000.0f);
    t2r_car_motion(kCar);
    EXPECT_EQ(f32(kCar + T2CAR_GRIP.off), 1.0f);
}

TEST_F(MotionTest, GroundSlopesUnderTheCar) {
    const int heights[4] = {100, 40, 0, -200};
    struct Case {
        int width, base;
        double front, side;
    };
    const Case cases[] = {
        {1000, 2000, std::atan(100.0 / 1000), std::atan(200.0 / 2000)},
        {0, 2000, 0.0, std::atan(200.0 / 2000)},  // a car without its wheels' offsets
        {1000, 0, std::atan(100.0 / 1000), 0.0},
    };
    for (const Case &c : cases) {
        SetUp();
        for (int k = 0; k < 4; k++) t2_set(wheel(k), T2WHEEL_GROUND_HEIGHT, heights[k]);
        t2_set(kCar, T2CAR_TRACK_WIDTH, c.width);
        t2_set(kCar, T2CAR_WHEELBASE, c.base);
        t2r_car_motion(kCar);
        EXPECT_EQ(f32(kCar + T2CAR_SLOPE_FRONT.off), (float)c.front) << c.width;
        EXPECT_EQ(f32(kCar + T2CAR_SLOPE_SIDE.off), (float)c.side) << c.base;
    }
}

TEST_F(MotionTest, TheTracksDirectionAtTheCar) {
    t2_wr_f32(kRoad, 1.25f);
    t2_wr_i32(kRoad + 4, 7);
    t2_wr_i32(kRoad + 8, 9);
    shape(4321, -1234, 0.0, 0, 0);
    t2r_car_motion(kCar);
    EXPECT_EQ(t2_rd_i32(T2_QUERY_X_ADDR), 4321);
    EXPECT_EQ(t2_rd_i32(T2_QUERY_Z_ADDR), -1234);
    EXPECT_EQ(f32(kCar + T2CAR_TRACK_HEADING.off), 1.25f);
}

TEST_F(MotionTest, AWheelOnASurfaceOutsideTheTableHasNoGrip) {
    t2_set(kCar, T2CAR_CORNERING, 1.0f);
    t2_set(kCar, T2CAR_SLIP, 0.5f);
    t2_set(kCur, T2STATE_SPEED, 100.0f);
    t2_set(wheel(3), T2WHEEL_SURFACE, 1000);
    Printed p = printed([] { t2r_car_motion(kCar); });
    EXPECT_EQ(p.err, "tarvok 2: surface kind 1000 is not in the surface table; it counts as an empty surface\n");
    EXPECT_EQ(f32(kCar + T2CAR_CORNER_SHIFT.off), (float)((double)0.75f * (std::cos(0.5) - 0.7)));
}

// --- Sounds, over the real mixer in capture mode ---

struct CarSoundTest : T2HostTest {
    static constexpr GuestAddr kCar = T2_CARS_ADDR;
    static constexpr GuestAddr kCur = kCar + T2CAR_STATE.off;
    void SetUp() override {
        T2HostTest::SetUp();
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", (tmp / "game").c_str());
        mk_make_dirs(tmp / "game/SOUND");
        sw("GV_SNDWAV", tmp / "capture.wav");
        // Skid sound 1 is sample 8, rolling sound 2 is sample 20; 16 is the
        // knock of an obstacle.
        std::vector<MkT2Sound> sounds = {{"SKID.RAW", 8}, {"ROLL.RAW", 20}, {"OTHER.RAW", 21}, {"HIT.RAW", 16}};
        for (const MkT2Sound &s : sounds)
            ASSERT_TRUE(mk_write_file(tmp / ("game/SOUND/" + s.file), mk_raw_constant(4000, 160)));
        std::string list = mk_t2_sound_list_text(sounds);
        ASSERT_TRUE(mk_write_file(tmp / "game/SOUND/GAME.DTR", Bytes(list.begin(), list.end())));
        t2_snd_race_setup(1);
        t2r_tyres_reset_run();
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.0625f);
        t2_wr_f32(T2_STEP_RAW_ADDR, 0.0625f);
        t2_plain_car(kCar);
        GuestAddr row = t2_surface_row(1);
        t2_set(row, T2SURF_SKID_SOUND, 1);
        t2_set(row, T2SURF_ROLL_SOUND, 2);
        t2_set(kCar, T2CAR_REAR_BRAKE, 1.0f);
    }
    void TearDown() override {
        snd_shutdown();
        T2HostTest::TearDown();
    }
    const T2SoundSlot &slot(int n) { return *t2_snd_slot(n); }
    bool playing(int n) { return slot(n).voice >= 0 && snd_is_playing(slot(n).voice); }
};

TEST_F(CarSoundTest, SkidLevelFromTheGripIndicator) {
    // G = 1 - f / 11100 (see above); the skid level is (0.93 - G) / 0.1 of
    // 29952, at most 29952 (from G below 0.83).
    auto level = [](double f) {
        const double g = (float)(1 - f / 11100);
        return (int)((0.93 - g) / 0.1 * 29952);
    };
    struct Case {
        float f;
        int sample, volume;
    };
    const Case cases[] = {
        {778.0f, 8, level(778)},
        {1500.0f, 8, level(1500)},
        {1886.0f, 8, level(1886)},  // G just above 0.83
        {1888.0f, 8, 29952},        // just below
        {5000.0f, 8, 29952},
    };
    for (const Case &c : cases) {
        straight(kCar, c.f);
        t2_set(kCur, T2STATE_SPEED, 30.0f);
        t2r_car_motion(kCar);
        ASSERT_TRUE(playing(5)) << c.f;
        EXPECT_EQ(slot(5).sample, c.sample) << c.f;
        EXPECT_EQ(slot(5).volume, c.volume) << c.f;
    }
    // G exactly 0.93: no skid, the rolling sound at 655 per km/h.
    straight(kCar, 777.0f);
    t2r_car_motion(kCar);
    EXPECT_EQ(slot(5).sample, 20);
    EXPECT_EQ(slot(5).volume, (int)(30.0f * 655));
}

TEST_F(CarSoundTest, RollingVolumeBySpeed) {
    t2_set(kCar, T2CAR_REAR_BRAKE, 0.0f);  // no slip
    struct Case {
        float speed;
        int volume;
    };
    for (Case c : {Case{0.0f, 0}, Case{10.0f, 6550}, Case{49.99f, (int)((double)49.99f * 655)}, Case{50.0f, 32750},
                   Case{80.0f, 32750}}) {
        t2_set(kCur, T2STATE_SPEED, c.speed);
        t2r_car_motion(kCar);
        EXPECT_EQ(slot(5).sample, 20) << c.speed;
        EXPECT_EQ(slot(5).volume, c.volume) << c.speed;
    }
    // All wheels in the air: no skid whatever the slip; the rolling sound goes on.
    t2_set(kCar, T2CAR_REAR_BRAKE, 1.0f);
    t2_set(kCur, T2STATE_CONTACT, 0.0f);
    straight(kCar, 5000.0f);
    t2r_car_motion(kCar);
    EXPECT_EQ(slot(5).sample, 20);
    EXPECT_EQ(slot(5).volume, 32750);
}

TEST_F(CarSoundTest, WhichCarsAreHeardAndOnWhichSlot) {
    straight(kCar, 5000.0f);
    struct Case {
        const char *what;
        int index, watched;
        uint32_t mode;
        int slot;  // -1: no sound at all
    };
    const Case cases[] = {
        {"the watched car", 0, 0, 0, 5},
        {"another car in a one-player race", 0, 1, 0, -1},
        {"the watched car in the attract race", 0, 0, T2MODE_ATTRACT, -1},
        {"two players: the watched car", 2, 2, T2MODE_SPLIT, 7},
        {"two players: another car", 1, 2, T2MODE_SPLIT, 6},
    };
    for (const Case &c : cases) {
        for (int n = 0; n < T2_SND_SLOTS; n++) {
            T2SoundSlot *s = t2_snd_slot(n);
            if (s->voice >= 0) snd_stop(s->voice);
            s->voice = -1;
        }
        t2_set(kCar, T2CAR_INDEX, c.index);
        t2_wr_i32(T2_WATCHED_CAR_ADDR, c.watched);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        t2r_car_motion(kCar);
        for (int n = 0; n < T2_SND_SLOTS; n++)
            EXPECT_EQ(playing(n), n == c.slot) << c.what << " slot " << n;
        if (c.slot >= 0) {
            EXPECT_EQ(slot(c.slot).volume, 29952) << c.what;
        }
    }
}

TEST_F(CarSoundTest, ASurfaceWithoutSoundsSilencesTheSlot) {
    t2_snd_slot_start(21, 5, 0, 0, 0);
    const int voice = slot(5).voice;
    ASSERT_TRUE(snd_is_playing(voice));
    t2_set(t2_surface_row(1), T2SURF_SKID_SOUND, 0);
    t2_set(t2_surface_row(1), T2SURF_ROLL_SOUND, 0);
    straight(kCar, 5000.0f);
    t2r_car_motion(kCar);
    EXPECT_FALSE(snd_is_playing(voice));
    EXPECT_EQ(slot(5).voice, -1);
    // A skidding car on a surface with only a rolling sound rolls.
    t2_set(t2_surface_row(1), T2SURF_ROLL_SOUND, 2);
    t2_set(kCur, T2STATE_SPEED, 10.0f);
    t2r_car_motion(kCar);
    EXPECT_EQ(slot(5).sample, 20);
    EXPECT_EQ(slot(5).volume, 6550);
}

TEST_F(CarSoundTest, AnObstacleKnockedByTheWatchedCarIsHeard) {
    GuestAddr o = t2_obstacle(0);
    t2_wr_f32(o, 1000.0f);
    t2_wr_f32(o + 4, 50.0f);
    t2_wr_f32(o + 8, 2000.0f);
    t2_wr_i32(T2_OBSTACLE_COUNT_ADDR, 1);
    struct Case {
        int watched;
        uint32_t mode;
        bool heard;
    };
    for (Case c : {Case{1, 0, false}, Case{0, T2MODE_ATTRACT, false}, Case{0, 0, true}}) {
        t2_wr_i32(T2_WATCHED_CAR_ADDR, c.watched);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        t2r_car_obstacles(kCar);
        EXPECT_EQ(t2_get(o, T2OBST_FLYING), 1);
        EXPECT_EQ(playing(4), c.heard) << c.watched << " " << c.mode;
    }
    EXPECT_EQ(slot(4).sample, 16);
}

}  // namespace
