// Look flags, animation paths and sparks.
#include <cmath>

#include "race_fixture.h"

namespace {

// Car 2 is both the car under test and the watched car, so a call on it is expected to write the
// scroll factor; a test that wants otherwise changes the watched car.
struct LookFlagsTest : T2RaceTest {
    const GuestAddr car = t2_car_addr(2);
    void SetUp() override {
        T2RaceTest::SetUp();
        t2_set(car, T2CAR_INDEX, 2);
        t2_wr_i32(T2_WATCHED_CAR_ADDR, 2);
    }
};

TEST_F(LookFlagsTest, TheSurfaceUnderWheelTwoSetsTheLook) {
    struct Case {
        int32_t kind;
        uint8_t bits;
        int32_t value;
        float scroll;
    };
    const Case cases[] = {
        {7, 0x10, 32768, 0.03f}, {13, 0x08, 21846, 0.03f}, {34, 0x18, 32768, 0.03f},
        {42, 0x08, 0, 0.002f},   {43, 0x08, 43690, 0.03f}, {44, 0x18, 0, 0.03f},
        {5, 0x00, 0, 0.002f},  // no row: bits cleared, value 0
        {-1, 0x00, 0, 0.002f},
    };
    for (const Case &c : cases) {
        // The stale values make every write visible. Only the 0x18 bits may change, so kind 13
        // must turn 0xFF into 0xE7 | 0x08 = 0xEF, and a kind without a row must replace 777 with
        // 0.
        t2_set(car, T2CAR_LOOK_BITS, 0xFF);
        t2_set(car, T2CAR_LOOK_VALUE, 777);
        t2_set(t2_car_wheel(car, 2), T2WHEEL_SURFACE, c.kind);
        t2_set(t2_car_wheel(car, 0), T2WHEEL_SURFACE, 7);  // only wheel 2 counts
        t2_wr_f32(T2_SCROLL_FACTOR_ADDR, -1.0f);
        t2r_look_flags(car);
        EXPECT_EQ(t2_get(car, T2CAR_LOOK_BITS), 0xE7 | c.bits) << c.kind;
        EXPECT_EQ(t2_get(car, T2CAR_LOOK_VALUE), c.value) << c.kind;
        EXPECT_EQ(f32(T2_SCROLL_FACTOR_ADDR), c.scroll) << c.kind;
    }
}

TEST_F(LookFlagsTest, OnlyTheWatchedCarSetsTheScrollFactor) {
    t2_wr_i32(T2_WATCHED_CAR_ADDR, 0);
    t2_set(t2_car_wheel(car, 2), T2WHEEL_SURFACE, 7);
    t2_wr_f32(T2_SCROLL_FACTOR_ADDR, -1.0f);
    t2r_car_look_flags(car);
    EXPECT_EQ(t2_get(car, T2CAR_LOOK_BITS), 0x10);
    // The look is still set for car 2, but with car 0 watched the -1 written above must survive.
    EXPECT_EQ(f32(T2_SCROLL_FACTOR_ADDR), -1.0f);
}

struct AnimPathTest : T2RaceTest {
    // c picks the axis: channels 0, 1 and 2 come out in pos[0], pos[1] and pos[2].
    T2AnimChannel &channel(int path, int c) { return t2_anim_paths()[path].channel[c]; }
    // The count only grows here, so keys may be written in any order, and a test that wants a
    // damaged count must set it after its last key.
    void key(T2AnimChannel &ch, int i, float time, float value, float start, float end) {
        ch.time[i] = time;
        ch.value[i] = value;
        ch.start_slope[i] = start;
        ch.end_slope[i] = end;
        if (ch.count < i + 1) ch.count = i + 1;
    }
};

TEST_F(AnimPathTest, ACubicSegmentAndItsDirection) {
    // Slopes 20 at both ends of a rise of 10 in 0.5: a straight line, x = 20 u.
    T2AnimChannel &x = channel(3, 0);
    key(x, 0, 0.0f, 0.0f, 20.0f, 20.0f);
    key(x, 1, 0.5f, 10.0f, 20.0f, 20.0f);
    key(channel(3, 1), 0, 0.0f, 42.0f, 0.0f, 0.0f);  // one key: its value, no motion
    float pos[3], dir[3];
    // The result is the length of the slope vector, here (20, 0, 0), and dir is that vector
    // divided by it, hence 1 on x.
    EXPECT_FLOAT_EQ(t2_anim_path_eval(3, 0.25f, pos, dir), 20.0f);
    EXPECT_FLOAT_EQ(pos[0], 5.0f);
    EXPECT_FLOAT_EQ(pos[1], 42.0f);
    EXPECT_EQ(pos[2], 0.0f);  // no keys
    EXPECT_FLOAT_EQ(dir[0], 1.0f);
    EXPECT_EQ(dir[1], 0.0f);
    EXPECT_EQ(dir[2], 0.0f);
}

TEST_F(AnimPathTest, PastTheLastKeyItStopsAThousandthBefore) {
    T2AnimChannel &x = channel(0, 0);
    key(x, 0, 0.0f, 0.0f, 20.0f, 20.0f);
    key(x, 1, 0.5f, 10.0f, 20.0f, 20.0f);
    float pos[3], dir[3];
    // 0.5 is the last key's own time, so the limit already applies there: 20 x 0.499 = 9.98.
    for (float t : {0.5f, 0.7f, 1.0f, 5.0f}) {
        t2_anim_path_eval(0, t, pos, dir);
        EXPECT_NEAR(pos[0], 9.98f, 1e-5) << t;  // at 0.499
    }
    t2_anim_path_eval(0, -3.0f, pos, dir);  // t is limited to 0
    EXPECT_EQ(pos[0], 0.0f);
}

TEST_F(AnimPathTest, EqualKeyTimesGiveNoNaN) {
    T2AnimChannel &x = channel(1, 0);
    // Both segments have zero length, so dividing by their duration would spoil the position; with
    // no motion, the direction must not be divided by its zero length either.
    key(x, 0, 0.5f, 3.0f, 1.0f, 1.0f);
    key(x, 1, 0.5f, 8.0f, 1.0f, 1.0f);
    key(x, 2, 0.5f, 9.0f, 1.0f, 1.0f);
    float pos[3], dir[3];
    for (float t : {0.0f, 0.5f, 1.0f}) {
        EXPECT_EQ(t2_anim_path_eval(1, t, pos, dir), 0.0f);
        EXPECT_EQ(pos[0], 8.0f) << t;  // the last segment's start holds
        EXPECT_EQ(dir[0], 0.0f);
    }
}

TEST_F(AnimPathTest, DamagedCountsAndPathsStayInTheTable) {
    T2AnimChannel &x = channel(39, 0);
    for (int i = 0; i < T2_ANIM_KEYS; i++) key(x, i, (float)i / 23, (float)i, 23.0f, 23.0f);
    x.count = 1 << 20;  // only the 24 keys are looked at
    float pos[3], dir[3];
    t2_anim_path_eval(39, 1.0f, pos, dir);
    EXPECT_NEAR(pos[0], 23.0f - 0.023f, 1e-3);
    // A negative count reads as a channel without keys.
    x.count = -5;
    t2_anim_path_eval(39, 0.5f, pos, dir);
    EXPECT_EQ(pos[0], 0.0f);
    for (int path : {-1, T2_ANIM_PATHS, 1 << 30}) {
        // The 7s show that a refused path still clears both outputs instead of leaving them as
        // they were.
        pos[0] = dir[0] = 7.0f;
        EXPECT_EQ(t2_anim_path_eval(path, 0.5f, pos, dir), 0.0f);
        EXPECT_EQ(pos[0], 0.0f);
        EXPECT_EQ(dir[0], 0.0f);
    }
}

struct SparksTest : T2RaceTest {
    static constexpr GuestAddr kAt = 0x320000, kVelocity = 0x320010;
    // Adding up the field counts the sparks as long as it holds 0 or 1.
    int shown(GuestAddr table) {
        int n = 0;
        for (int i = 0; i < T2_SPARKS_PER_SET; i++) n += t2_get(t2_at(table, T2_SPARK_SIZE, i), T2SPARK_SHOWN);
        return n;
    }
};

TEST_F(SparksTest, TheBurstGrowsWithSpeedUpToThirty) {
    struct Case {
        float speed;
        int kind;
        int count;
    };
    // trunc(speed x 3600 / 400000 x 30 / 60): 5000 gives 22.5.
    for (Case c : {Case{5000, 1, 22}, Case{10000, 1, 30}, Case{5000, 0, 22}, Case{100, 1, 0}, Case{-5000, 1, 0},
                   Case{NAN, 2, 0}, Case{1e6f, 7, 30},
                   Case{1e30f, 1, 0}}) {  // a count past 32 bits truncates to INT32_MIN: none
        // The fill has to reach both sets: the kind 7 case leaves 30 sparks in the second, where
        // the last case expects none.
        t2_guest_fill(T2_SPARKS_ADDR, T2_SPARKS * T2_SPARK_SIZE, 0);
        t2r_sparks_spawn(kAt, kVelocity, c.speed, c.kind);
        // Kind 1 alone uses the first set; 0, 2 and 7 go to the second.
        const GuestAddr used = c.kind == 1 ? T2_SPARKS_ADDR : T2_SPARKS2_ADDR;
        const GuestAddr other = c.kind == 1 ? T2_SPARKS2_ADDR : T2_SPARKS_ADDR;
        EXPECT_EQ(shown(used), c.count) << c.speed;
        EXPECT_EQ(shown(other), 0) << c.speed;
    }
}

TEST_F(SparksTest, EachSparkTakesSixDrawsFromTheClockSeed) {
    t2_wr_i32(T2_MENU_CLOCK_ADDR, 4242);
    put3f(kAt, 10.0f, 20.0f, 30.0f);
    put3f(kVelocity, 1000.0f, 77.0f, -2000.0f);
    // 800 x 3600 / 400000 = 7.2, and half of that, 3.6, truncates to 3.
    t2r_sparks_spawn(kAt, kVelocity, 800.0f, 1);  // 3.6 km/h a step: 3 sparks
    uint32_t state = 4242;
    auto draw = [&state] {
        // Unsigned arithmetic wraps at 32 bits, which the sequence depends on; each draw is 0 to
        // 32767.
        state = state * 0x41C64E6Du + 12345u;
        return (int)((state >> 16) & 0x7FFF);
    };
    for (int i = 0; i < 4; i++) {
        const GuestAddr s = t2_spark(i);
        if (i == 3) {
            EXPECT_EQ(t2_get(s, T2SPARK_SHOWN), 0);
            break;
        }
        int r[6];
        // All six are drawn up front because the state runs on from spark to spark: one draw too
        // many or too few would shift the next spark's values. The second draw goes to z and the
        // third to the upward velocity.
        for (int &v : r) v = draw();
        EXPECT_EQ(f32(s + T2SPARK_LIFE.off), 2.0f);
        EXPECT_EQ(f32(s + T2OBST_X.off), 10.0f);
        // 100 above the given height of 20.
        EXPECT_EQ(f32(s + T2OBST_HEIGHT.off), 120.0f);
        EXPECT_EQ(f32(s + T2OBST_Z.off), 30.0f);
        // Nine tenths of the given 1000, plus a spread of -1500 to 1499; z does the same with
        // -2000.
        EXPECT_EQ(f32(s + T2OBST_VELOCITY.off), (float)(900.0 + r[0] % 3000 - 1500));
        // The given 77 plays no part: the upward velocity is 1000 to 2999 from the draw alone.
        EXPECT_EQ(f32(s + T2OBST_VELOCITY.off + 4), (float)(r[2] % 2000 + 1000));
        EXPECT_EQ(f32(s + T2OBST_VELOCITY.off + 8), (float)(-1800.0 + r[1] % 3000 - 1500));
        // 500 steps of 0.012566371 make a full turn in radians, so the angle stays just below 2
        // pi.
        EXPECT_EQ(f32(s + T2OBST_PITCH.off), (float)(r[3] % 500 * 0.012566371));
        EXPECT_EQ(f32(s + T2OBST_ROLL.off), (float)(r[4] % 500 * 0.012566371));
        EXPECT_EQ(f32(s + T2OBST_HEADING.off), (float)(r[5] % 500 * 0.012566371));
        EXPECT_EQ(t2_get(s, T2SPARK_ACTIVE), 1);
    }
}

}  // namespace
