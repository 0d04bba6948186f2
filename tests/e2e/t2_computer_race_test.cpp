// Sequel races run by the real binary's physics test on the generated
// sequel folder: four computer-driven cars race apart to the finish (none
// locked to another), judged by the trace file's car records; and a race
// at the lowest tick rate moves as one at the default rate does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sequel/runtime/guest_map.h"
#include "t2_race_folder_fixture.h"
#include "test_util.h"

namespace {

constexpr int kCars = 4;

int32_t trace_i32(const Bytes &trace, size_t step, int car, uint32_t off) {
    int32_t v;
    std::memcpy(&v, trace.data() + (step * kCars + (size_t)car) * T2_CAR_SIZE + off, 4);
    return v;
}
float trace_f32(const Bytes &trace, size_t step, int car, uint32_t off) {
    float v;
    std::memcpy(&v, trace.data() + (step * kCars + (size_t)car) * T2_CAR_SIZE + off, 4);
    return v;
}
uint8_t trace_flags(const Bytes &trace, size_t step, int car) {
    return trace[(step * kCars + (size_t)car) * T2_CAR_SIZE + T2CAR_FLAGS.off];
}

}  // namespace

// The robot drives the player's car, the computer the other three, two
// laps: every car finishes, each some ticks apart from the others, the last
// within 1.35 times the first's race time, and cars touch in few ticks.
// (Cars that lean on the car beside them drive on side by side at a crawl,
// touching every tick, and cross the line in the same tick.)
TEST_F(T2RaceFolderTest, FourComputerCarsRaceApartToTheFinish) {
    constexpr int kTicks = 4000;
    RunResult r = race_run({{"GV_T2PHYS", std::to_string(kTicks - 1)},
                            {"GV_T2CARS", "4"},
                            {"GV_T2ROBOT", "100000"},
                            {"GV_LAPS", "2"},
                            {"GV_T2EVERY", "0"},
                            {"GV_T2TRACEFILE", "race.bin"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes trace = read_bytes(cwd + "/race.bin");
    ASSERT_EQ(trace.size(), (size_t)kTicks * kCars * T2_CAR_SIZE);

    std::vector<size_t> finish(kCars, 0);
    std::vector<float> race_time(kCars, 0.0f);
    size_t touching = 0;
    for (size_t s = 0; s < (size_t)kTicks; s++) {
        bool touch = false;
        for (int c = 0; c < kCars; c++) {
            const uint8_t flags = trace_flags(trace, s, c);
            touch = touch || (flags & T2CAR_FLAG_COLLIDED) != 0;
            if (!finish[c] && (flags & T2CAR_FLAG_DONE)) {
                finish[c] = s;
                race_time[c] = trace_f32(trace, s, c, T2CAR_RACE_TIME.off);
            }
        }
        if (*std::min_element(finish.begin(), finish.end()) == 0) touching += touch;
    }
    for (int c = 0; c < kCars; c++) {
        ASSERT_GT(finish[c], 0u) << "car " << c << " never finished";
        EXPECT_EQ(trace_i32(trace, kTicks - 1, c, T2CAR_HIGHEST_LAP.off), 2) << c;
    }
    std::vector<size_t> order = finish;
    std::sort(order.begin(), order.end());
    for (int p = 1; p < kCars; p++)
        EXPECT_GE(order[p] - order[p - 1], 3u) << "two cars cross the line together at tick " << order[p];
    const float first = *std::min_element(race_time.begin(), race_time.end());
    const float last = *std::max_element(race_time.begin(), race_time.end());
    EXPECT_LT(last, 1.35f * first) << first << " s to " << last << " s";
    EXPECT_LT(touching, order.back() / 10) << "cars touch in " << touching << " of " << order.back() << " ticks";
}

// At 5 ticks a second (the lowest rate the host allows, a step of 0.22 s)
// and at 6.2 the player's car on the throttle covers in its first 6 s of
// race almost the way it covers at the default 17.7; and the robot drives
// a lap at 5.  (A step that long once kept no sideways grip in the tyres,
// and with it no drive: the car stood with its engine racing.)
TEST_F(T2RaceFolderTest, ARaceAtFiveTicksASecondMoves) {
    auto way_in_six_seconds = [&](const char *rate) {
        RunResult r = race_run({{"GV_T2HZ", rate}, {"GV_T2PHYS", "100"}, {"GV_T2EVERY", "1"}, {"GV_T2KEYS", "A"}});
        EXPECT_EQ(r.status, 0) << r.err;
        const double step = 1.1 / std::atof(rate);
        const int at = (int)std::ceil(6.0 / step);
        int x0 = 0, z0 = 0;
        for (const std::string &line : lines_of(r.out)) {
            int tick, x, z;
            if (std::sscanf(line.c_str(), "t2 %d at %d %d", &tick, &x, &z) != 3) continue;
            if (tick == 0) {
                x0 = x;
                z0 = z;
            }
            if (tick == at) return std::hypot((double)x - x0, (double)z - z0);
        }
        ADD_FAILURE() << "no state line of tick " << at << " at " << rate << " ticks a second";
        return 0.0;
    };
    const double usual = way_in_six_seconds("17.7");
    EXPECT_GT(usual, 50000.0);
    for (const char *rate : {"5", "6.2"}) EXPECT_GT(way_in_six_seconds(rate), 0.85 * usual) << rate;

    RunResult robot = race_run({{"GV_T2HZ", "5"}, {"GV_T2PHYS", "500"}, {"GV_T2EVERY", "0"}, {"GV_T2ROBOT", "100000"}});
    ASSERT_EQ(robot.status, 0) << robot.err;
    EXPECT_NE(robot.out.find("t2: the player's car has done a lap at frame "), std::string::npos) << robot.out;
}
