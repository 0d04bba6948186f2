// Race runs of the real binary through the frame loop: the walk and drive
// demos end by themselves with their lines and their picture.
#include <gtest/gtest.h>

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
