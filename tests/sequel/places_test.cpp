// Places, the computer cars' pace, the gear shift and the tilt limit.
#include <cmath>

#include "race_fixture.h"
#include "sequel/race/places.h"

namespace {

// Each test starts from four cars on level 2 with a known skills row. The helpers write the inputs
// straight into the car records, and the tests read back the place or pace that the race code
// leaves there.
struct PlacesTest : T2RaceTest {
    // Only being nonzero matters here: a car with a controls address counts as human, and no test
    // puts anything at the address.
    static constexpr GuestAddr kControls = 0x330000;
    void SetUp() override {
        T2RaceTest::SetUp();
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 4);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LEVEL, 2);
        const float skills[7] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
        // Entry k is 0.1 x (k + 1), four bytes apart, so an expected pace shows which entries it
        // was mixed from: 0.4 is S[3].
        for (int k = 0; k < 7; k++) t2_wr_f32(t2_skills_row(2) + 4u * (uint32_t)k, skills[k]);
    }
    GuestAddr car(int i) { return t2_car_addr(i); }
    void progress(std::initializer_list<float> p) {
        int i = 0;
        for (float v : p) t2_set(car(i++), T2CAR_PROGRESS, v);
    }
    int32_t place(int i) { return t2_get(car(i), T2CAR_PLACE); }
    void human(int i) { t2_set(car(i), T2CAR_CONTROLS_WORD, kControls); }
    void pace_from(int i, float distance) { t2_set(car(i), T2CAR_DISTANCE, distance); }
    float pace(int i) { return f32(car(i) + T2CAR_PACE.off); }
    void clock(float s) { t2_wr_f32(T2_RACE_CLOCK_ADDR, s); }
};

// Among equals the lower index gets the better place. With 7, 9, 9, 7 cars 1 and 2 take places 1
// and 2, then cars 0 and 3 take 3 and 4.
TEST_F(PlacesTest, PlacesByProgressWithTiesInIndexOrder) {
    struct Case {
        float p[4];
        int32_t want[4];
    };
    const Case cases[] = {
        {{5, 5, 5, 5}, {1, 2, 3, 4}},
        {{10, 20, 30, 40}, {4, 3, 2, 1}},
        {{40, 40, 10, 20}, {1, 2, 4, 3}},  // a shared lead: no place 5, no place missing
        {{7, 9, 9, 7}, {3, 1, 2, 4}},
    };
    for (const Case &c : cases) {
        progress({c.p[0], c.p[1], c.p[2], c.p[3]});
        t2r_places_and_pace();
        for (int i = 0; i < 4; i++) EXPECT_EQ(place(i), c.want[i]) << i << " of " << c.p[0] << c.p[1] << c.p[2] << c.p[3];
    }
}

// Car 2 has finished in place 1, so the running cars share the places after it: progress 30 gives
// 2, 20 gives 3 and 10 gives 4.
TEST_F(PlacesTest, ACarOutKeepsItsPlaceAndCountsAhead) {
    progress({10, 20, 1000, 30});
    t2_set(car(2), T2CAR_FLAGS, T2CAR_FLAG_FINISHED);
    t2_set(car(2), T2CAR_PLACE, 1);
    t2r_update_places();
    EXPECT_EQ(place(0), 4);
    EXPECT_EQ(place(1), 3);
    EXPECT_EQ(place(2), 1);
    EXPECT_EQ(place(3), 2);
}

TEST_F(PlacesTest, OnlyTheCarsOfTheRaceArePlaced) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 2);
    progress({1, 2, 3, 4});
    t2r_places_and_pace();
    EXPECT_EQ(place(0), 2);
    EXPECT_EQ(place(1), 1);
    EXPECT_EQ(place(2), 0);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 1000);  // a damaged count: the four cars only
    t2r_places_and_pace();
    EXPECT_EQ(place(3), 1);
    // The record after the fourth car must stay unwritten even though the count claims 1000 cars.
    EXPECT_EQ(t2_get(t2_car_addr(4), T2CAR_PLACE), 0);
}

// The pace is read from the row at a position v, mixing the two entries around it. A gap of 0 to
// the humans' mean gives v = 3, and 100000 ahead gives 4.5, so 0.5 x 0.5 + 0.5 x 0.6 = 0.55.
TEST_F(PlacesTest, PaceFromTheSkillsRowByTheGapToTheHumans) {
    human(1);
    human(3);
    pace_from(1, 50000.0f);
    pace_from(3, 150000.0f);  // the humans' mean: 100000
    pace_from(0, 100000.0f);  // level: v = 3, S[3]
    pace_from(2, 200000.0f);  // v = 4.5: half of S[4] and S[5]
    t2_set(car(1), T2CAR_PACE, 9.0f);
    // Second 8 is one in which the pace is set, and it is past the opening wait that would give 0.
    clock(8.5f);
    t2r_places_and_pace();
    EXPECT_FLOAT_EQ(pace(0), 0.4f);
    EXPECT_FLOAT_EQ(pace(2), 0.55f);
    EXPECT_EQ(pace(1), 9.0f);  // human cars are left alone
    // Holding v below 6 keeps the upper entry of the pair at S[6], the last of the seven.
    pace_from(0, 1e7f);         // far ahead: v held at 5.99
    pace_from(2, -1e7f);        // far behind: v held at 0.01
    t2r_places_and_pace();
    EXPECT_FLOAT_EQ(pace(0), 0.01f * 0.6f + 0.99f * 0.7f);
    EXPECT_FLOAT_EQ(pace(2), 0.99f * 0.1f + 0.01f * 0.2f);
    pace_from(0, NAN);  // a NaN distance takes the bottom of the row
    t2r_places_and_pace();
    EXPECT_FLOAT_EQ(pace(0), 0.99f * 0.1f + 0.01f * 0.2f);
}

// The clock is cut to whole seconds, and the pace is set when that is a multiple of 8: 16.2 gives
// 16 and passes, 15.9 gives 15 and does not. Cutting goes toward zero, so -0.5 counts as second 0.
TEST_F(PlacesTest, PaceOnlyInTheFirstSecondOfEveryEight) {
    human(0);
    for (int i = 1; i < 4; i++) pace_from(i, 0.0f);
    struct Case {
        float clock;
        bool set;
    };
    for (Case c : {Case{8.0f, true}, Case{8.99f, true}, Case{9.0f, false}, Case{15.9f, false}, Case{16.2f, true},
                   Case{7.9f, false}, Case{-0.5f, true}}) {
        // A computed pace is never below 0, so -1 can only remain if the car was skipped.
        t2_set(car(2), T2CAR_PACE, -1.0f);
        clock(c.clock);
        t2r_places_and_pace();
        EXPECT_EQ(pace(2) != -1.0f, c.set) << c.clock;
    }
    clock(0.5f);  // second 0, before 6 s: computer cars wait at 0
    t2r_places_and_pace();
    EXPECT_EQ(pace(2), 0.0f);
}

// With no human there is no gap to measure, so v stays at the middle entry, S[3]. The opening wait
// does not apply either: the clock is at 0 and the pace is still 0.4.
TEST_F(PlacesTest, WithoutHumansEveryCarTakesTheFourthSkill) {
    clock(0.0f);
    t2r_places_and_pace();
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(pace(i), 0.4f) << i;
}

TEST_F(PlacesTest, NoPaceInLinkedOrSplitRaces) {
    for (uint32_t bit : {0x10u, 0x20u, 0x40u}) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, bit | 1u);
        t2_set(car(0), T2CAR_PACE, -1.0f);
        // Second 16 would set the pace in an ordinary race, so only the mode bit can be what
        // prevents it.
        clock(16.0f);
        t2r_places_and_pace();
        EXPECT_EQ(pace(0), -1.0f) << bit;
    }
}

TEST_F(PlacesTest, NegativePaceBecomesZero) {
    // Byte 12 is S[3], the entry used for a gap of 0. Second 24 is past the opening wait, so the 0
    // expected below comes from the limit on negative values.
    t2_wr_f32(t2_skills_row(2) + 12, -2.0f);
    human(1);
    clock(24.0f);
    t2r_places_and_pace();
    EXPECT_EQ(pace(0), 0.0f);
}

struct GearShiftTest : T2RaceTest {
    const GuestAddr car = t2_car_addr(0);
    void SetUp() override {
        T2RaceTest::SetUp();
        t2_guest_patch_init();  // the gear ratios 2.5, 2.5, 1.6, 1.2, 1.0
        t2_set(car, T2CAR_GEAR, 1);
        t2_set(car, T2CAR_TOP_GEAR, 4);
        t2_set(car, T2CAR_TOP_SPEED, 200.0f);
        t2_set(car, T2CAR_MAX_ENGINE, 8000.0f);
        t2_set(t2_car_state(car), T2STATE_DRIVEN_SPEED, 100.0f);
        t2_set(car, T2CAR_ENGINE_SPEED, 5000.0f);
    }
};

// The new engine speed keeps 0.3 of the old one and takes 0.7 of the speed that the new gear calls
// for, here 1.6 x 8000 x 100 / 200 = 6400.
TEST_F(GearShiftTest, AShiftSetsTheEngineSpeedAndTheTimer) {
    t2r_gear_shift(car, +1);
    EXPECT_EQ(t2_get(car, T2CAR_GEAR), 2);
    // 0.3 x 5000 + 0.7 x (1.6 x 8000 x 100 / 200)
    EXPECT_FLOAT_EQ(f32(car + T2CAR_ENGINE_SPEED.off), 1500.0f + 4480.0f);
    EXPECT_EQ(f32(car + T2CAR_SHIFT_TIMER.off), 0.5f);
}

// A shift is refused while the timer is above 0, at the car's top gear, and below gear 0. Gear 4
// with a top of 9 is refused because the five ratios end there, and at INT32_MAX adding the step
// would overflow.
TEST_F(GearShiftTest, RefusedShifts) {
    struct Case {
        int32_t gear, top;
        float timer;
        int step;
    };
    for (Case c : {Case{1, 4, 0.1f, +1}, Case{4, 4, 0.0f, +1}, Case{0, 4, 0.0f, -1}, Case{2, 2, -1.0f, +1},
                   Case{4, 9, 0.0f, +1}, Case{INT32_MAX, INT32_MAX, 0.0f, +1}}) {
        t2_set(car, T2CAR_GEAR, c.gear);
        t2_set(car, T2CAR_TOP_GEAR, c.top);
        t2_set(car, T2CAR_SHIFT_TIMER, c.timer);
        t2r_gear_shift(car, c.step);
        EXPECT_EQ(t2_get(car, T2CAR_GEAR), c.gear) << c.gear << " " << c.step;
        // A refused shift leaves the engine speed alone too, which is why the cases need no reset
        // between them.
        EXPECT_EQ(f32(car + T2CAR_ENGINE_SPEED.off), 5000.0f);
    }
}

using TiltTest = T2RaceTest;

// An angle beyond 0.3 pi is first cut to 0.45 pi, then moved toward 0.3 pi by the rate, 0.5 here:
// 1.5 becomes 1.4137, then 1.1781. A negative result gains a full turn, but -0.9 is within the
// limit and stays as it is.
TEST_F(TiltTest, PitchAndRollAreHeldWithinTheirLimits) {
    rate(5, 0.5f);
    const GuestAddr car = t2_car_addr(3);
    struct Case {
        float a, want;
    };
    const float two_pi = 6.2831855f;
    const Case cases[] = {
        // cut to -0.45 pi, then halfway to -0.3 pi, then a turn added
        {-1.5f, (-1.4137168f + -0.9424778f) / 2 + two_pi},
        {1.5f, (1.4137168f + 0.9424778f) / 2},
        {1.0f, (1.0f + 0.9424778f) / 2},
        {-1.0f, (-1.0f + -0.9424778f) / 2 + two_pi},
        {0.5f, 0.5f},
        {-0.9f, -0.9f},
    };
    for (const Case &c : cases) {
        // The offset counts from the start of the car record, so it includes the state's own
        // offset.
        for (int offset : {T2CAR_STATE.off + T2STATE_PITCH.off, T2CAR_STATE.off + T2STATE_ROLL.off}) {
            t2_wr_f32(car + (GuestAddr)offset, c.a);
            t2r_limit_tilt(car, offset);
            EXPECT_NEAR(f32(car + (GuestAddr)offset), c.want, 1e-6) << c.a;
        }
    }
    t2_set(car + T2CAR_STATE.off, T2STATE_PITCH, NAN);
    // The loop above calls t2r_limit_tilt; this goes through t2g_limit_tilt. NaN compares false
    // with either limit and is expected to come back as NaN.
    t2g_limit_tilt(car, T2CAR_STATE.off + T2STATE_PITCH.off);
    EXPECT_TRUE(std::isnan(f32(car + T2CAR_STATE.off + T2STATE_PITCH.off)));
}

}  // namespace
