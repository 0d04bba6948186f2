// Sequel races the computer drives, run by the real binary's physics test
// on the generated sequel folder: four cars race apart to the finish (none
// locked to another), judged by the trace file's car records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
    return trace[(step * kCars + (size_t)car) * T2_CAR_SIZE + T2CAR_FLAGS];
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
                race_time[c] = trace_f32(trace, s, c, T2CAR_RACE_TIME);
            }
        }
        if (*std::min_element(finish.begin(), finish.end()) == 0) touching += touch;
    }
    for (int c = 0; c < kCars; c++) {
        ASSERT_GT(finish[c], 0u) << "car " << c << " never finished";
        EXPECT_EQ(trace_i32(trace, kTicks - 1, c, T2CAR_HIGHEST_LAP), 2) << c;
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
