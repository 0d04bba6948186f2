// Race runs of the real binary through the frame loop: the walk and drive
// demos end by themselves with their lines and their picture.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "race_run_fixture.h"

namespace {

using RaceLoopE2e = RaceRunTest;

// The whole matches of a pattern, in order.
std::vector<std::smatch> matches(const std::string &text, const std::regex &re) {
    std::vector<std::smatch> out;
    for (std::sregex_iterator i(text.begin(), text.end(), re), end; i != end; ++i) out.push_back(*i);
    return out;
}

bool picture_has_colour(const Ppm &p) {
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            if (p.rgb(x, y) != 0) return true;
    return false;
}

}  // namespace

TEST_F(RaceLoopE2e, DriveDemoPrintsItsLinesAndLeavesItsPicture) {
    RunResult r = race({{"GV_DRIVE_DEMO", "400"}});
    ASSERT_EQ(r.status, 0) << r.err;
    std::regex drive(R"(drive +(\d+\.\d)s  t= *(\d+) +(\d+) km/h  gear \d  +\d+ rpm  steer +[+-]\d+\.\d deg  z +-?\d+  )"
                     R"(pitch [+-]\d+\.\d  hits \d+( SPIN| skid)?\n        marker \d+  slip \d+\.\d\d   car is -?\d+ inside )"
                     R"(the nearest wall \(least so far -?\d+\)\n)");
    auto lines = matches(r.out, drive);
    // Every 50th frame from frame 0 to frame 400, one step a frame.
    ASSERT_EQ(lines.size(), 9u) << r.out;
    for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(lines[i][1].str(), numbered("", (long long)i) + ".0");
    // The car stands through the countdown and is driven off after it.
    EXPECT_EQ(std::stoi(lines[5][3].str()), 0);
    EXPECT_GT(std::stoi(lines[8][3].str()), 0);
    Ppm p = read_ppm(cwd + "/demo.ppm");
    ASSERT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 200);
    EXPECT_TRUE(picture_has_colour(p));
    // A demo ends the program: no restart into the front end.
    EXPECT_FALSE(has(r.out, "menu")) << r.out;
}

TEST_F(RaceLoopE2e, WalkDemoJumpsHalfWayAndSavesItsLastFrame) {
    RunResult r = race({{"GV_DEMO", "40"}});
    ASSERT_EQ(r.status, 0) << r.err;
    std::regex demo(R"(demo frame +(\d+)  t= *\d+  feet +(-?\d+)  ground +-?\d+( \(none\))?  eyes +[+-]\d+ above feet\n)");
    auto lines = matches(r.out, demo);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0][1].str(), "0");
    EXPECT_EQ(lines[1][1].str(), "20");
    EXPECT_EQ(lines[2][1].str(), "40");
    // The jump starts in frame 20: the feet leave the flat ground then.
    float ground_feet = std::stof(lines[0][2].str());
    EXPECT_GT(std::stof(lines[1][2].str()), ground_feet + 10);
    EXPECT_GT(std::stof(lines[2][2].str()), ground_feet + 10);
    Ppm p = read_ppm(cwd + "/demo.ppm");
    ASSERT_EQ(p.width, 320);
    EXPECT_TRUE(picture_has_colour(p));
}

namespace {

// The "drive" lines of a run by their time ("8.0"), each with its marker line.
std::map<std::string, std::string> drive_lines(const std::string &out) {
    std::map<std::string, std::string> lines;
    std::regex drive(R"(drive +(\d+\.\d)s  ([^\n]*)\n)");
    for (const std::smatch &m : matches(out, drive)) lines[m[1].str()] = m[2].str();
    return lines;
}

float field(const std::string &line, const std::string &before) {
    size_t at = line.find(before);
    return at == std::string::npos ? -99999.0f : std::stof(line.substr(at + before.size()));
}

uint64_t brightness(const Ppm &p) {
    uint64_t sum = 0;
    for (uint8_t v : p.pixels) sum += v;
    return sum;
}

}  // namespace

TEST_F(RaceLoopE2e, TheOpponentsDumpEvery250thFrame) {
    RunResult r = race({{"GV_DRIVE_DEMO", "500"}, {"GV_OPPDUMP", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    std::regex opp(R"(\n +(\d+\.\d)s  player POS (\d)  ( \[\d: P\d lap \d+ at \d+\.\d\d +\d+km/h\]){3}\n)");
    auto lines = matches(r.out, opp);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0][1].str(), "0.0");
    EXPECT_EQ(lines[1][1].str(), "5.0") << "frame 250, the race clock at 5 s";
    EXPECT_EQ(lines[2][1].str(), "10.0");
}

TEST_F(RaceLoopE2e, ForcedInputFromALapSampleOn) {
    RunResult plain = race({{"GV_DRIVE_DEMO", "450"}});
    RunResult ram = race({{"GV_DRIVE_DEMO", "450"}, {"GV_RAM", "201,60,1.0"}});
    ASSERT_EQ(ram.status, 0) << ram.err;
    auto a = drive_lines(plain.out), b = drive_lines(ram.out);
    ASSERT_TRUE(a.count("8.0") && b.count("8.0")) << ram.out;
    EXPECT_EQ(a["7.0"], b["7.0"]) << "nothing is forced before the car reaches sample 201";
    EXPECT_NEAR(field(a["8.0"], "steer "), 0.0f, 1.0f);
    EXPECT_GT(field(b["8.0"], "steer "), 5.0f) << "full steer to the left";
}

TEST_F(RaceLoopE2e, TheCameraSwitches) {
    // GV_VIEW picks the race camera at the first frame (modulo 4), without
    // a swoop: the picture is the one of that camera.
    auto picture = [&](std::map<std::string, std::string> env) {
        env["GV_DRIVE_DEMO"] = "30";
        RunResult r = race(env);
        EXPECT_EQ(r.status, 0) << r.err;
        return read_ppm(cwd + "/demo.ppm").pixels;
    };
    const Bytes near_chase = picture({});
    EXPECT_EQ(picture({{"GV_VIEW", "2"}}), near_chase) << "the near chase camera is the first one";
    EXPECT_EQ(picture({{"GV_VIEW", "6"}}), near_chase);
    const Bytes far_chase = picture({{"GV_VIEW", "3"}});
    EXPECT_NE(far_chase, near_chase);
    EXPECT_EQ(picture({{"GV_VIEW", "-1"}}), far_chase);

    // GV_VIEWCHANGE switches at its frame, counted from 0.
    RunResult r = race({{"GV_DRIVE_DEMO", "150"}, {"GV_VIEWCHANGE", "100,0"}});
    size_t one = r.out.find("drive   1.0s"), change = r.out.find("camera: "), two = r.out.find("drive   2.0s");
    ASSERT_NE(change, std::string::npos) << r.out;
    EXPECT_LT(one, change);
    EXPECT_LT(change, two) << "before the lines of frame 100";
}

TEST_F(RaceLoopE2e, AForcedCrashTumblesAndGivesTheCameraBack) {
    RunResult r = race({{"GV_DRIVE_DEMO", "550"}, {"GV_CRASHAT", "8"}});
    ASSERT_EQ(r.status, 0) << r.err;
    size_t crash = r.out.find("camera: crash\ncrash at ");
    ASSERT_NE(crash, std::string::npos) << r.out;
    EXPECT_LT(r.out.find("drive   7.0s"), crash);
    EXPECT_LT(crash, r.out.find("drive   8.0s")) << "in the step the clock reaches 8 s";
    // Four landings in 92 steps: the saved camera comes back at 9.84 s.
    size_t back = r.out.find("camera: near chase\n", crash);
    ASSERT_NE(back, std::string::npos) << r.out;
    EXPECT_LT(r.out.find("drive   9.0s"), back);
    EXPECT_LT(back, r.out.find("drive  10.0s"));
    EXPECT_EQ(r.out.find("crash at ", crash + 20), std::string::npos) << "once a run";
}

TEST_F(RaceLoopE2e, TheBenchDrawsOneFrameAgainAndAgain) {
    RunResult bench = race({{"GV_DRIVE_DEMO", "20"}, {"GV_BENCH", "1"}});
    ASSERT_EQ(bench.status, 0) << bench.err;
    auto lines = drive_lines(bench.out);
    ASSERT_TRUE(lines.count("0.0") && lines.count("0.4")) << bench.out;
    EXPECT_EQ(lines["0.0"], lines["0.4"]) << "no step ran";
    EXPECT_EQ(field(lines["0.4"], "gear 0  "), 0.0f) << "the engine never revved";
    const Ppm still = read_ppm(cwd + "/demo.ppm");
    RunResult demo = race({{"GV_DRIVE_DEMO", "20"}});
    EXPECT_GT(field(drive_lines(demo.out)["0.4"], "gear 0  "), 0.0f);
    // Without its fade-in the bench's picture is brighter than a demo's
    // still fading in (a quarter at frame 5).
    race({{"GV_DRIVE_DEMO", "5"}});
    EXPECT_GT(brightness(still), brightness(read_ppm(cwd + "/demo.ppm")) * 3);
}

TEST_F(RaceLoopE2e, TheCdTestOpensThePanelAfterSevenSeconds) {
    RunResult r = race({{"GV_DRIVE_DEMO", "500"}, {"GV_CDTEST", "3"}});
    ASSERT_EQ(r.status, 0) << r.err;
    auto lines = drive_lines(r.out);
    ASSERT_TRUE(lines.count("10.0")) << r.out;
    EXPECT_NE(lines["6.0"], lines["7.0"]) << "the race runs up to 7 s";
    // Past 7 s the panel is open: no step runs, the car stands where it was.
    EXPECT_EQ(lines["8.0"], lines["10.0"]);
    EXPECT_GT(field(lines["8.0"], "t= "), 0.0f);
}

TEST_F(RaceLoopE2e, AZeroDriveDemoIsNoDemo) {
    // Not a demo: the frame time is measured, no drive lines, no picture; the
    // cycle test's frame limit ends the race.
    RunResult r = race({{"GV_DRIVE_DEMO", "0"}, {"GV_CYCLETEST", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(has(r.out, "drive ")) << r.out;
    EXPECT_FALSE(file_exists(cwd + "/demo.ppm"));
}

TEST_F(RaceLoopE2e, TheCheatBitsMirrorAndFlipTheView) {
    auto picture = [&](const char *cheats) {
        // Without the HUD, which is drawn over the turned view.
        RunResult r = race({{"GV_DRIVE_DEMO", "1"}, {"GV_CHEAT", cheats}, {"GV_NOHUD", "1"}});
        EXPECT_EQ(r.status, 0) << r.err;
        return read_ppm(cwd + "/demo.ppm");
    };
    const Ppm plain = picture("0"), mirrored = picture("16"), flipped = picture("32"), both = picture("48");
    ASSERT_EQ(plain.width, 320);
    // The overlays are drawn over the turned view, so most pixels, not all, match.
    auto share = [&](const Ppm &p, bool mirror, bool flip) {
        int same = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                same += p.rgb(x, y) == plain.rgb(mirror ? 319 - x : x, flip ? 199 - y : y);
        return same / (320.0 * 200.0);
    };
    EXPECT_GT(share(mirrored, true, false), 0.9);
    EXPECT_GT(share(flipped, false, true), 0.9);
    EXPECT_GT(share(both, true, true), 0.9);
    EXPECT_LT(share(flipped, false, false), 0.9) << "the view is not symmetric upside down";
}
