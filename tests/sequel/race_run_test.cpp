// Whole sequel races in-process on the generated folder: the computer's
// cars racing to the finish, the race as a pure function of its inputs
// (two runs from a fresh run state meet the same bytes), and the golden of
// a short driven race.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "race_run_fixture.h"
#include "sequel/race/effects.h"
#include "sequel/race/t2r.h"

namespace {

// The player's keys at a tick: away on the throttle, a swerve left then
// right, a brake, and into the other cars' way.
struct Keys {
    int accelerate, brake, left, right;
};
Keys plan_keys(int tick) {
    Keys k{1, 0, 0, 0};
    if (tick >= 30 && tick < 42) k.left = 1;
    if (tick >= 60 && tick < 75) k.right = 1;
    if (tick >= 120 && tick < 130) k = Keys{0, 1, 0, 0};
    if (tick >= 200 && tick < 260) k.left = 1;
    return k;
}

// The bytes a race step may change: the cars, the race's variables from
// the race state to the player's car, the obstacles, sparks and animated
// scenery, and the clocks.
uint64_t race_hash() {
    uint64_t h = T2_FNV_START;
    h = t2_fnv1a(h, T2_CARS_ADDR, T2_CARS * T2_CAR_SIZE);
    h = t2_fnv1a(h, T2_RACE_STATE_ADDR, T2_PLAYER_CAR_ADDR + 4 - T2_RACE_STATE_ADDR);
    h = t2_fnv1a(h, T2_OBSTACLES_ADDR, T2_DIR_SPLINE_WORD - T2_OBSTACLES_ADDR);
    h = t2_fnv1a(h, T2_RACE_CLOCK_ADDR, T2_GHOST_FIXED_STEP_ADDR + 4 - T2_RACE_CLOCK_ADDR);
    return h;
}

// Place, laps, gear and speed of every car, one line.
std::string field_table() {
    std::string out;
    char buf[96];
    for (int c = 0; c < T2_CARS; c++) {
        const GuestAddr car = t2_car_addr(c);
        std::snprintf(buf, sizeof buf, "%scar %d place %d laps %d gear %d speed %.2f", c ? " | " : "", c,
                      t2_get(car, T2CAR_PLACE), t2_get(car, T2CAR_LAP_COUNT), t2_get(car, T2CAR_GEAR),
                      t2_get(t2_car_state(car), T2STATE_SPEED));
        out += buf;
    }
    return out;
}

struct Sample {
    int tick;
    uint64_t hash;
    std::string fields;
};

}  // namespace

// The computer drives all four cars (the player's too) for three laps: all
// finish, in places 1 to 4 by their race times, in race times no faster
// than the top speed allows and no slower than a crawl, and no wheel ever off
// the track's ground.
TEST_F(T2RaceRunTest, FourComputerCarsRaceThreeLapsToTheFinish) {
    t2r_setup_inputs().laps = 3;
    ASSERT_TRUE(race(4));
    t2r_set_started();
    t2r_set_autopilot(1);
    const GuestAddr opp = t2_rd_u32(T2_OPP_SPLINES_WORD);
    ASSERT_NE(opp, 0u);
    const GuestAddr path = t2_spline(opp, 0);
    const int nodes = t2_get(path, T2SPLINE_COUNT);
    ASSERT_GT(nodes, 1);
    const double lap_length = t2_get(t2_spline_node(path, nodes - 1), T2NODE_LENGTH);
    ASSERT_GT(lap_length, 0.0);

    int off_ground = 0, finished = 0, tick = 0;
    for (; tick < 4000 && finished < 4; tick++) {
        T2RaceRunTest::tick();
        finished = 0;
        for (int c = 0; c < 4; c++) {
            if (t2_get(car(c), T2CAR_FLAGS) & T2CAR_FLAG_DONE) finished++;
            for (int w = 0; w < 4; w++)
                if (t2_get(t2_state_wheel(state(c), w), T2WHEEL_GROUND_FOUND) != 1) off_ground++;
            ASSERT_LT(std::abs(t2_get(state(c), T2STATE_HEIGHT)), 500) << "car " << c << " tick " << tick;
        }
    }
    ASSERT_EQ(finished, 4) << "after " << tick << " ticks: " << field_table();
    EXPECT_EQ(off_ground, 0);

    std::vector<int> by_place(5, -1);
    for (int c = 0; c < 4; c++) {
        const int place = t2_get(car(c), T2CAR_PLACE);
        ASSERT_GE(place, 1);
        ASSERT_LE(place, 4);
        EXPECT_EQ(by_place[place], -1) << "two cars in place " << place;
        by_place[place] = c;
        EXPECT_EQ(t2_get(car(c), T2CAR_HIGHEST_LAP), 3) << c;
        // km/h to world units a second: 400000 units to 3600 s.
        const double fastest = t2_get(car(c), T2CAR_TOP_SPEED) * 400000.0 / 3600.0;
        const double crawl = 30.0 * 400000.0 / 3600.0;
        const double race_time = f32(car(c) + T2CAR_RACE_TIME.off);
        ASSERT_TRUE(std::isfinite(race_time)) << c;
        EXPECT_GT(race_time, 3 * lap_length / fastest) << c;
        EXPECT_LT(race_time, 3 * lap_length / crawl) << c;
    }
    for (int p = 1; p < 4; p++)
        EXPECT_LE(f32(car(by_place[p]) + T2CAR_RACE_TIME.off), f32(car(by_place[p + 1]) + T2CAR_RACE_TIME.off)) << p;
}

namespace {

// A driven race of four cars: the samples at ticks 1, 10, 100 and 500.
std::vector<Sample> driven_race(T2RaceRunTest &t) {
    std::vector<Sample> out;
    if (!t.race(4)) return out;
    t2r_set_started();
    for (int tick = 1; tick <= 500; tick++) {
        const Keys k = plan_keys(tick);
        T2RaceRunTest::tick(k.accelerate, k.brake, k.left, k.right);
        if (tick == 1 || tick == 10 || tick == 100 || tick == 500) out.push_back({tick, race_hash(), field_table()});
    }
    return out;
}

}  // namespace

// The same race twice from a fresh run state: the same bytes at every
// sample (a per-run value kept outside the reset would part them).
TEST_F(T2RaceRunTest, TheSameRaceTwiceMeetsTheSameBytes) {
    const std::vector<Sample> first = driven_race(*this);
    ASSERT_EQ(first.size(), 4u);
    fresh_run();
    const std::vector<Sample> second = driven_race(*this);
    ASSERT_EQ(second.size(), 4u);
    for (size_t i = 0; i < first.size(); i++) {
        EXPECT_EQ(first[i].hash, second[i].hash) << "tick " << first[i].tick;
        EXPECT_EQ(first[i].fields, second[i].fields) << "tick " << first[i].tick;
    }
}

// The golden of the driven race: rebuilt only on purpose, with the reason
// in the commit message.  The field table says what moved when it fails.
TEST_F(T2RaceRunTest, GoldenDrivenRace) {
    const std::vector<Sample> got = driven_race(*this);
    ASSERT_EQ(got.size(), 4u);
    const Sample want[] = {
        {1, 0x3b06b1a5483cc48bull,
         "car 0 place 1 laps -1 gear 1 speed 0.00 | car 1 place 2 laps -1 gear 1 speed 0.00 | "
         "car 2 place 3 laps -1 gear 1 speed 0.00 | car 3 place 4 laps 0 gear 1 speed 0.00"},
        {10, 0x256caf2e530f027eull,
         "car 0 place 4 laps -1 gear 1 speed 39.83 | car 1 place 3 laps -1 gear 1 speed 41.30 | "
         "car 2 place 2 laps -1 gear 1 speed 42.88 | car 3 place 1 laps 0 gear 1 speed 38.54"},
        {100, 0x8b3be55d69564bb5ull,
         "car 0 place 4 laps 0 gear 3 speed 88.21 | car 1 place 3 laps 0 gear 4 speed 164.45 | "
         "car 2 place 2 laps 0 gear 4 speed 152.61 | car 3 place 1 laps 0 gear 4 speed 120.11"},
        {500, 0xb29146b02df8cbedull,
         "car 0 place 4 laps 0 gear 4 speed 154.94 | car 1 place 1 laps 0 gear 4 speed 122.33 | "
         "car 2 place 2 laps 0 gear 4 speed 133.78 | car 3 place 3 laps 0 gear 4 speed 150.62"},
    };
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].fields, want[i].fields) << "tick " << got[i].tick;
        EXPECT_EQ(got[i].hash, want[i].hash) << "tick " << got[i].tick << std::hex << " hash 0x" << got[i].hash;
    }
}

namespace {

// Row `i` of the race's animated scenery made a row of the test's own.
void anim_row(int i, const char *name, int flags, double period, double start, double trigger, int path, int lap) {
    const GuestAddr a = t2_animation(i);
    t2_guest_put_string(a + T2ANIM_NAME.off, name, 12);
    t2_set(a, T2ANIM_FLAGS, flags);
    t2_set(a, T2ANIM_PERIOD, period);
    t2_set(a, T2ANIM_START, start);
    t2_set(a, T2ANIM_TRIGGER, trigger);
    t2_set(a, T2ANIM_PATH, path);
    t2_set(a, T2ANIM_LAP, lap);
    t2_set(a, T2ANIM_SOUND, 0);
}

int loaded_path() {
    for (int p = 0; p < T2_ANIM_PATHS; p++)
        if (t2_anim_paths()[p].loaded) return p;
    return -1;
}

}  // namespace

// The animated scenery on the generated race's rows: a free-running row
// follows its path by the clock; a path number that names no path (also a
// negative one from a damaged file) leaves the object at the origin; a row
// for another lap stands.
TEST_F(T2RaceRunTest, AnimatedRowsFollowTheirPaths) {
    ASSERT_TRUE(race(1));
    ASSERT_GE(t2r_animation_rows(), 3);
    const int path = loaded_path();
    ASSERT_GE(path, 0);
    sw("GV_T2ANIMALL", "1");
    t2_wr_f32(T2_RACE_CLOCK_ADDR, 2.5);
    anim_row(0, "wheel", 0, 2.0, 0.0, -1.0, path, 0);
    anim_row(1, "lost", 0, 2.0, 0.0, -1.0, -7, 0);
    anim_row(2, "lap2", 1, 2.0, 1.0, -1.0, path, 2);
    t2r_run_animations();
    float pos[3], dir[3];
    t2_anim_path_eval(path, 0.25f, pos, dir);
    const GuestAddr a = t2_animation(0), b = t2_animation(1), c = t2_animation(2);
    EXPECT_EQ(t2_get(a, T2ANIM_RUNNING), 1);
    EXPECT_EQ(t2_get(a, T2ANIM_X), (int32_t)pos[0]);
    EXPECT_EQ(t2_get(a, T2ANIM_HEIGHT), (int32_t)pos[2]);
    EXPECT_EQ(t2_get(a, T2ANIM_Z), (int32_t)pos[1]);
    EXPECT_EQ(t2_get(b, T2ANIM_RUNNING), 1);
    EXPECT_EQ(t2_get(b, T2ANIM_X), 0);
    EXPECT_EQ(t2_get(b, T2ANIM_Z), 0);
    anim_row(1, "lost", 0, 2.0, 0.0, -1.0, T2_ANIM_PATHS, 0);
    t2_set(b, T2ANIM_X, 99);
    t2r_run_animations();
    EXPECT_EQ(t2_get(b, T2ANIM_X), 0);
    // Lap 2 while the watched car is on its first: idle, its start cleared.
    EXPECT_EQ(t2_get(c, T2ANIM_RUNNING), 0);
    EXPECT_EQ(t2_get(c, T2ANIM_START), 0.0);
}

// A triggered row starts when the watched car comes within its distance on
// both axes, and shows its start position again at exactly one period.
TEST_F(T2RaceRunTest, ATriggeredRowStartsWhenTheCarComesNear) {
    ASSERT_TRUE(race(1));
    const int path = loaded_path();
    ASSERT_GE(path, 0);
    anim_row(0, "gate", 1, 2.0, 0.0, 3000.0, path, 0);
    const GuestAddr a = t2_animation(0);
    const int ax = t2_get(a, T2ANIM_X), az = t2_get(a, T2ANIM_Z);
    t2_set(state(0), T2STATE_X, ax + 3000);  // not within on x
    t2_set(state(0), T2STATE_Z, az);
    t2_wr_f32(T2_RACE_CLOCK_ADDR, 4.0);
    t2r_run_animations();
    EXPECT_EQ(t2_get(a, T2ANIM_START), 0.0);
    EXPECT_EQ(t2_get(a, T2ANIM_RUNNING), 0);
    t2_set(state(0), T2STATE_X, ax + 2999);
    t2r_run_animations();
    EXPECT_EQ(t2_get(a, T2ANIM_START), 4.0);
    EXPECT_EQ(t2_get(a, T2ANIM_RUNNING), 1);
    float pos[3], dir[3];
    t2_anim_path_eval(path, 0.0f, pos, dir);
    t2_wr_f32(T2_RACE_CLOCK_ADDR, 6.0);  // t = 1.0 exactly: back to 0
    t2r_run_animations();
    EXPECT_EQ(t2_get(a, T2ANIM_X), (int32_t)pos[0]);
    EXPECT_EQ(t2_get(a, T2ANIM_Z), (int32_t)pos[1]);
}
