// The sequel's physics test run by the real binary on the generated sequel
// folder: a script of steps drives four cars, its "F" lines are the
// sequel's golden, two runs print the same bytes and write the same trace,
// and the tick runs, the drop test and the bad inputs behave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mk_t2_track.h"
#include "sequel/runtime/guest_map.h"
#include "test_util.h"

namespace {

constexpr int kCarBytes = 3264;

struct T2PhysE2e : ::testing::Test {
    TempDir tmp;
    std::string data, cwd, home;
    void SetUp() override {
        data = make_game_folder(tmp, 2, false, false, "g2");
        cwd = tmp / "cwd";
        home = tmp / "home";
        mk_make_dirs(cwd);
        mk_make_dirs(home);
    }
    RunResult phys(std::map<std::string, std::string> env) {
        env["GV_NOSOUND"] = "1";
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = std::move(env);
        return run_gravlin({"-data", data, "-game", "2", "build/dec/MAP1", "1"}, home, opt);
    }
    // A script of `ticks` steps: away on the throttle, a swerve left then
    // right, a brake, then a long left turn.
    void write_script(const std::string &name, int ticks) {
        std::string s;
        for (int t = 0; t < ticks; t++) {
            const int brake = t >= 120 && t < 130, left = (t >= 30 && t < 42) || (t >= 150 && t < 190),
                      right = t >= 60 && t < 75;
            s += "0.06215 0.0565 " + std::to_string(!brake) + " " + std::to_string(brake) + " " +
                 std::to_string(left) + " " + std::to_string(right) + "\n";
        }
        write_text(cwd + "/" + name, s);
    }
    static std::vector<std::string> lines_from(const std::string &text, const std::string &start) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            if (l.rfind(start, 0) == 0) out.push_back(l);
        return out;
    }
};

// The car's state lines ("t2 TICK at X Z ... heading H ... speed V").
struct CarLine {
    int tick;
    double x, z, heading, speed;
};
std::vector<CarLine> car_lines(const std::string &out) {
    std::vector<CarLine> rows;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        CarLine c{};
        if (std::sscanf(l.c_str(), "t2 %d at %lf %lf height %*d heading %lf tilt %*f %*f speed %lf", &c.tick, &c.x, &c.z,
                        &c.heading, &c.speed) == 5)
            rows.push_back(c);
    }
    return rows;
}

uint64_t fnv1a(const std::string &s) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

}  // namespace

// The golden: the "F" lines of a 200-step script with four cars.  Rebuilt
// only on purpose, with the reason in the commit message; the lines quoted
// say where a change shows first.
TEST_F(T2PhysE2e, ScriptLinesAreTheGolden) {
    write_script("s.txt", 200);
    RunResult r = phys({{"GV_T2PHYS", "1"}, {"GV_T2SCRIPT", "s.txt"}, {"GV_T2CARS", "4"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> f = lines_from(r.out, "F ");
    ASSERT_EQ(f.size(), 200u) << r.out;
    std::string all;
    for (const std::string &l : f) all += l + "\n";
    EXPECT_EQ(f[0], "F 0 | -6000 -55000 0 1.5708 0.00 0.00000 -0.00000 | -4000 -57000 0 1.5708 0.00 0.00000 -0.00000 | "
                    "-2000 -55000 0 1.5708 0.00 0.00000 -0.00000 | 0 -57000 0 1.5708 0.00 0.00000 -0.00000");
    EXPECT_EQ(f[94], "F 94 | 41231 -61671 0 1.7124 58.16 -0.00697 0.00089 | 63966 -55949 0 1.5888 160.75 0.00000 "
                     "-0.00000 | 70035 -55739 -1 1.6625 167.25 0.00000 0.00357 | 74945 -55204 0 1.7761 141.74 0.00000 "
                     "0.00179");
    EXPECT_EQ(f[194], "F 194 | 94406 -31735 0 3.3019 74.82 -0.02235 -0.00816 | 98669 17497 0 3.1161 166.28 0.00000 "
                      "-0.00000 | 100852 20913 0 -3.1110 169.90 0.00363 -0.00082 | 99912 18207 0 -3.1392 145.68 0.00104 "
                      "0.00357");
    EXPECT_EQ(fnv1a(all), 0xf0f97627bd5ceb36ull) << std::hex << "0x" << fnv1a(all);
}

// Two runs of one script: the same bytes on standard output and in the
// trace file, which holds every step's four car records.
TEST_F(T2PhysE2e, TwoRunsOfOneScriptAreByteIdentical) {
    write_script("s.txt", 120);
    std::map<std::string, std::string> env = {
        {"GV_T2PHYS", "1"}, {"GV_T2SCRIPT", "s.txt"}, {"GV_T2CARS", "4"}, {"GV_T2TRACEFILE", "one.bin"}};
    RunResult a = phys(env);
    ASSERT_EQ(a.status, 0) << a.err;
    env["GV_T2TRACEFILE"] = "two.bin";
    RunResult b = phys(env);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    const Bytes one = read_bytes(cwd + "/one.bin"), two = read_bytes(cwd + "/two.bin");
    EXPECT_EQ(one.size(), (size_t)120 * 4 * kCarBytes);
    EXPECT_TRUE(one == two);
}

// GV_T2PHYS=0 runs tick 0 alone: one state line per car, one step.
TEST_F(T2PhysE2e, PhysZeroRunsOneTick) {
    RunResult r = phys({{"GV_T2PHYS", "0"}, {"GV_T2CARS", "2"}, {"GV_T2LOG", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_from(r.out, "t2 ").size(), 1u) << r.out;
    EXPECT_EQ(lines_from(r.out, "   car 1 ").size(), 1u) << r.out;
    const std::vector<std::string> steps = lines_from(r.out, "f ");
    ASSERT_EQ(steps.size(), 1u) << r.out;
    EXPECT_EQ(steps[0].rfind("f 0 touch 0 | ", 0), 0u) << steps[0];
}

// GV_T2AIR without values: car 0 dropped from 2000 units at (0, 0) and
// car 1 from 2000 at (150, 1700); both come down.
TEST_F(T2PhysE2e, TheDefaultDrop) {
    RunResult r = phys({{"GV_T2PHYS", "60"}, {"GV_T2CARS", "2"}, {"GV_T2AIR", ""}, {"GV_T2EVERY", "60"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> first = lines_from(r.out, "t2 "), second = lines_from(r.out, "   car 1 ");
    ASSERT_EQ(first.size(), 2u) << r.out;
    ASSERT_EQ(second.size(), 2u) << r.out;
    EXPECT_EQ(first[0].rfind("t2    0  at       0       0  height   2000  ", 0), 0u) << first[0];
    EXPECT_EQ(second[0].rfind("   car 1  at     150    1700  height   2000  ", 0), 0u) << second[0];
    int h0 = 0, h1 = 0;
    ASSERT_EQ(std::sscanf(first[1].c_str(), "t2 %*d at %*d %*d height %d", &h0), 1) << first[1];
    ASSERT_EQ(std::sscanf(second[1].c_str(), " car 1 at %*d %*d height %d", &h1), 1) << second[1];
    EXPECT_LT(h0, 500);
    EXPECT_LT(h1, 500);
}

// A key plan with a damaged piece: the pieces before it are driven and the
// rest is named on standard error.
TEST_F(T2PhysE2e, AKeyPlanStopsAtItsFirstBadPiece) {
    RunResult r = phys({{"GV_T2PHYS", "5"}, {"GV_T2PLAN", "A:1,AL:x,B:1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tarvok 2: GV_T2PLAN is read only up to \"AL:x,B:1\""), std::string::npos) << r.err;
}

// A damaged script stops at its bad line with a one-line message and a
// failing status; the steps before it ran.
TEST_F(T2PhysE2e, ADamagedScriptStopsAtItsBadLine) {
    const struct {
        const char *line;
    } bad[] = {{"0.06 0.05 1 0 0"}, {"0 0.05 1 0 0 0"}, {"nan 0.05 1 0 0 0"}, {"0.06 7 1 0 0 0"}, {"words"}};
    for (const auto &c : bad) {
        write_text(cwd + "/bad.txt", std::string("0.06215 0.0565 1 0 0 0\n\n") + c.line + "\n0.06215 0.0565 1 0 0 0\n");
        RunResult r = phys({{"GV_T2PHYS", "1"}, {"GV_T2SCRIPT", "bad.txt"}});
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(lines_from(r.out, "F ").size(), 1u) << c.line;
        EXPECT_NE(r.err.find("tarvok 2: line 3 of the script bad.txt is not"), std::string::npos) << r.err;
    }
    RunResult none = phys({{"GV_T2PHYS", "1"}, {"GV_T2SCRIPT", "missing.txt"}});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("tarvok 2: no script missing.txt"), std::string::npos) << none.err;
}

// A trace file name that could leave the current folder is refused once;
// the race runs on.
TEST_F(T2PhysE2e, AnUnsafeTraceNameIsRefused) {
    RunResult r = phys({{"GV_T2PHYS", "3"}, {"GV_T2TRACEFILE", "../trace.bin"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(file_exists(tmp / "trace.bin"));
    const std::string note = "tarvok 2: the trace file \"../trace.bin\" is refused";
    const size_t at = r.err.find(note);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(note, at + 1), std::string::npos) << r.err;
    EXPECT_EQ(lines_from(r.out, "t2 ").size(), 1u);
}

// GV_T2DUMP writes the image to the file named, in the current folder; a
// name that could leave it is refused and a write that fails says so, and
// the test runs on in both.
TEST_F(T2PhysE2e, TheImageDumpGoesOnlyWhereItIsNamedAndAFailedWriteIsReported) {
    struct Case {
        const char *name, *note;
        const char *written;  // the file that must exist afterwards, or null
    };
    const Case cases[] = {
        {"image.bin", nullptr, "image.bin"},
        {"../image.bin", "tarvok 2: the dump \"../image.bin\" is refused: a name inside the current folder\n", nullptr},
        {"/tmp/gravlin-dump-refused.bin", "tarvok 2: the dump \"/tmp/gravlin-dump-refused.bin\" is refused", nullptr},
        {"no/such/folder/image.bin", "tarvok 2: the image could not be written to no/such/folder/image.bin\n", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = phys({{"GV_T2PHYS", "0"}, {"GV_T2DUMP", c.name}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(lines_from(r.out, "t2 ").size(), 1u) << "the tick ran: " << r.out;
        if (c.note) {
            EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
        }
        if (c.written) {
            // The whole image, then the random seed, the main camera and the hook log's state.
            EXPECT_EQ(read_bytes(cwd + "/" + c.written).size(), 8388608u + 12u);
            EXPECT_EQ(r.err.find("tarvok 2: the "), std::string::npos) << r.err;
        }
    }
    EXPECT_FALSE(file_exists(tmp / "image.bin"));
    EXPECT_FALSE(file_exists("/tmp/gravlin-dump-refused.bin"));
}

namespace {

// One car record of a trace file: the fields the race's end is judged by.
struct TraceCar {
    int x, z, height, flags, place, highest_lap, wheels_down;
    float race_time, top_speed;
};
TraceCar trace_car(const Bytes &trace, size_t step, int car) {
    const size_t at = (step * 4 + (size_t)car) * kCarBytes;
    auto i32 = [&](uint32_t off) {
        int32_t v;
        std::memcpy(&v, trace.data() + at + off, 4);
        return (int)v;
    };
    auto f32 = [&](uint32_t off) {
        float v;
        std::memcpy(&v, trace.data() + at + off, 4);
        return v;
    };
    TraceCar c{};
    c.x = i32(T2CAR_STATE.off + T2STATE_X.off);
    c.z = i32(T2CAR_STATE.off + T2STATE_Z.off);
    c.height = i32(T2CAR_STATE.off + T2STATE_HEIGHT.off);
    c.flags = trace[at + T2CAR_FLAGS.off];
    c.place = i32(T2CAR_PLACE.off);
    c.highest_lap = i32(T2CAR_HIGHEST_LAP.off);
    for (int w = 0; w < 4; w++)
        c.wheels_down +=
            i32(T2CAR_STATE.off + T2STATE_WHEELS.off + (uint32_t)w * T2_WHEEL_SIZE + T2WHEEL_GROUND_FOUND.off) == 1;
    c.race_time = f32(T2CAR_RACE_TIME.off);
    c.top_speed = f32(T2CAR_TOP_SPEED.off);
    return c;
}

}  // namespace

// The computer drives all four cars, the player's under GV_T2ROBOT, for
// three laps: every car finishes in a place of its own, the places follow
// the race times, each race time is the clock at the car's finish, its mean
// speed lies between a crawl and the car's top speed, no car stands still
// on the way and no wheel leaves the ground.  The trace file holds every
// step's four car records.
TEST_F(T2PhysE2e, FourComputerCarsRaceThreeLapsToTheFinish) {
    constexpr int kTicks = 4000;
    const double step = 1.1 / 17.7;  // the physics test's step at the default tick rate
    RunResult r = phys({{"GV_T2PHYS", std::to_string(kTicks)},
                        {"GV_T2CARS", "4"},
                        {"GV_T2ROBOT", "100000"},
                        {"GV_T2EVERY", "1000"},
                        {"GV_T2TRACEFILE", "race.bin"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_from(r.out, "t2: the player's car has done a lap at frame ").size(), 1u) << r.out;
    const Bytes trace = read_bytes(cwd + "/race.bin");
    ASSERT_EQ(trace.size(), (size_t)(kTicks + 1) * 4 * kCarBytes);

    // A car moving on less than this in five seconds is stuck.
    constexpr int kWindow = 80;
    constexpr double kStuck = 1500.0;
    const double per_kmh = 400000.0 / 3600.0;  // km/h to world units a second
    std::vector<int> by_place(5, -1);
    std::vector<float> times(4);
    for (int c = 0; c < 4; c++) {
        size_t finish = 0;
        double driven = 0.0, worst_window = 1e30;
        int off_ground = 0, highest = 0;
        for (size_t s = 0; s <= (size_t)kTicks; s++) {
            const TraceCar now = trace_car(trace, s, c);
            ASSERT_LT(std::abs(now.height), 500) << "car " << c << " step " << s;
            off_ground += 4 - now.wheels_down;
            if (s > 0) {
                const TraceCar before = trace_car(trace, s - 1, c);
                driven += std::hypot((double)now.x - before.x, (double)now.z - before.z);
            }
            if (s >= (size_t)2 * kWindow) {
                const TraceCar then = trace_car(trace, s - kWindow, c);
                worst_window = std::min(worst_window, std::hypot((double)now.x - then.x, (double)now.z - then.z));
            }
            highest = std::max(highest, now.highest_lap);
            if (now.flags & T2CAR_FLAG_DONE) {
                finish = s;
                break;
            }
        }
        ASSERT_GT(finish, 0u) << "car " << c << " never finished";
        EXPECT_EQ(off_ground, 0) << "car " << c;
        EXPECT_GT(worst_window, kStuck) << "car " << c << " stood still on the way";
        const TraceCar end = trace_car(trace, kTicks, c);
        EXPECT_EQ(end.highest_lap, 3) << c;
        ASSERT_GE(end.place, 1) << c;
        ASSERT_LE(end.place, 4) << c;
        EXPECT_EQ(by_place[end.place], -1) << "two cars in place " << end.place;
        by_place[end.place] = c;
        times[c] = end.race_time;
        ASSERT_TRUE(std::isfinite(end.race_time)) << c;
        EXPECT_NEAR(end.race_time, (double)(finish + 1) * step, 2 * step) << c;
        const double mean = driven / end.race_time;
        EXPECT_GT(mean, 30.0 * per_kmh) << c;
        EXPECT_LT(mean, end.top_speed * per_kmh) << c;
    }
    for (int p = 1; p < 4; p++) {
        if (by_place[p] < 0 || by_place[p + 1] < 0) continue;
        EXPECT_LE(times[by_place[p]], times[by_place[p + 1]]) << p;
    }
}

// A car that runs wide into a wall of the generated track is not held
// there: for each kind of wall (along a straight and round a bend, outside
// and inside), met head-on and at a glancing angle from 1500 away, and for
// a car that runs straight on at a bend, the car on the throttle alone
// keeps moving after it meets the wall, and steered away from the wall
// with the throttle it is 1500 clear of it within 3 s.
TEST_F(T2PhysE2e, ACarDrivesAwayFromEveryKindOfWall) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kStep = 1.1 / 17.7;
    constexpr int kThree = 48;  // 3 s of ticks
    const double bend = MK_T2_CORNER_X, bend_middle = bend + kPi * MK_T2_RADIUS / 4;
    const double near_outer = -(MK_T2_WALL_OFFSET - 1500), near_inner = MK_T2_WALL_OFFSET - 1500;
    struct Case {
        const char *name;
        double s, offset;  // the start: along the lap from the start line, and to the left of the centre line
        double turn;       // the heading there, from the travel's
        int side;          // the wall met: -1 the outer one (right of the travel), +1 the inner one
        double approach;   // seconds on the throttle before the car steers away
    } cases[] = {
        {"straight, outside, head-on", 40000, near_outer, -kPi / 2, -1, 1.25},
        {"straight, outside, glancing", 40000, near_outer, -kPi / 2 + 0.5, -1, 1.25},
        {"straight, inside, head-on", 40000, near_inner, kPi / 2, 1, 1.25},
        {"straight, inside, glancing", 40000, near_inner, kPi / 2 - 0.5, 1, 1.25},
        {"bend, outside, head-on", bend_middle, near_outer, -kPi / 2, -1, 1.25},
        {"bend, outside, glancing", bend_middle, near_outer, -kPi / 2 + 0.5, -1, 1.25},
        {"bend, inside, head-on", bend_middle, near_inner, kPi / 2, 1, 1.25},
        {"bend, inside, glancing", bend_middle, near_inner, kPi / 2 - 0.5, 1, 1.25},
        {"straight on at a bend", bend - 20000, 0, 0, -1, 3.6},
        {"straight on at a bend, drifting out", bend - 20000, 0, -0.12, -1, 3.6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MkT2Pose road = mk_t2_centre(c.s);
        const auto at = mk_t2_beside(c.s, c.offset);
        char place[64];
        std::snprintf(place, sizeof place, "%d,%d,%.4f", (int)at[0], (int)at[1],
                      std::fmod(road.heading + c.turn + 2 * kPi, 2 * kPi));
        const int steer = (int)std::ceil(c.approach / kStep - 1e-9), last = steer + kThree;
        auto clear = [&](const CarLine &l) { return MK_T2_WALL_OFFSET - c.side * mk_t2_offset(l.x, l.z); };
        auto run = [&](const std::string &plan) {
            RunResult r = phys({{"GV_T2PHYS", std::to_string(last)}, {"GV_T2EVERY", "1"}, {"GV_T2AT", place}, {"GV_T2PLAN", plan}});
            EXPECT_EQ(r.status, 0) << r.err;
            std::vector<CarLine> rows = car_lines(r.out);
            EXPECT_EQ(rows.size(), (size_t)last + 1) << r.out;
            return rows;
        };

        // On the throttle alone: at the wall by the time the steering would
        // begin, and never held there afterwards.
        const std::vector<CarLine> on = run("A:" + std::to_string(last * kStep + 1));
        if (on.size() != (size_t)last + 1) continue;
        double nearest = 1e9;
        for (int t = 0; t <= steer; t++) nearest = std::min(nearest, clear(on[(size_t)t]));
        EXPECT_LT(nearest, 700) << "the car meets the wall";
        double path = 0;
        for (int t = steer + 1; t <= last; t++)
            path += std::hypot(on[(size_t)t].x - on[(size_t)t - 1].x, on[(size_t)t].z - on[(size_t)t - 1].z);
        EXPECT_GT(path, 2500) << "3 s along the wall";
        EXPECT_GT(on.back().speed, 20) << "still moving";

        // Steered away: the key that turns the car's heading toward the
        // road (away from the wall across the track) when the steering
        // begins; left turns it toward (cos h, sin h).
        const CarLine &met = on[(size_t)steer];
        const double nx = -c.side * (mk_t2_offset(met.x + 10, met.z) - mk_t2_offset(met.x - 10, met.z)),
                     nz = -c.side * (mk_t2_offset(met.x, met.z + 10) - mk_t2_offset(met.x, met.z - 10));
        const bool left = std::cos(met.heading) * nx + std::sin(met.heading) * nz > 0;
        char plan[64];
        std::snprintf(plan, sizeof plan, "A:%.4f,%s:4", c.approach, left ? "AL" : "AR");
        const std::vector<CarLine> away = run(plan);
        if (away.size() != (size_t)last + 1) continue;
        bool gone = false;
        for (int t = steer; t <= last && !gone; t++) gone = clear(away[(size_t)t]) > 1500 && away[(size_t)t].speed > 10;
        EXPECT_TRUE(gone) << "steered " << (left ? "left" : "right") << " from " << place;
    }
}
