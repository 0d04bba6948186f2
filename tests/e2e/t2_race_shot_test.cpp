// Pictures of a sequel race on the generated track (GV_T2RUN with "--shot"):
// the race camera, the cockpit, a trackside camera and a chase camera behind
// the player's car, checked by what covers the parts of the picture where
// the sky, the road, the car and the HUD must be; the cameras round the car
// and on an animated object; and a race driven by the robot to the finish,
// whose end screen enters the records file.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "mk_cars.h"
#include "mk_world.h"
#include "t2_race_folder_fixture.h"
#include "test_util.h"

namespace {

enum Kind { SKY, GREY, YELLOW, RED, GREEN, OTHER, KINDS };

Kind kind_of(uint32_t rgb) {
    const int r = (int)(rgb >> 16 & 255), g = (int)(rgb >> 8 & 255), b = (int)(rgb & 255);
    if (b > r + 40 && b > g + 10) return SKY;
    if (std::abs(r - g) < 20 && std::abs(g - b) < 20 && r >= 40 && r <= 150) return GREY;
    if (r > 180 && g > 150 && b < 110) return YELLOW;
    if (r > 140 && g < 90 && b < 90) return RED;
    if (g > r + 30 && g > b + 30) return GREEN;
    return OTHER;
}

// The share of a kind of pixel in columns [x0, x1) and rows [y0, y1).
double share(const Ppm &p, Kind k, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += kind_of(p.rgb(x, y)) == k;
    return (double)n / ((x1 - x0) * (y1 - y0));
}

struct T2RaceShotTest : T2RaceFolderTest {
    RunResult shot(std::map<std::string, std::string> env, const std::string &file = "a.ppm") {
        return race_run(std::move(env), {"--shot", file});
    }
};

TEST_F(T2RaceShotTest, TheRaceCamerasSeeTheRoadTheCarsAndTheHud) {
    struct Case {
        const char *what;
        std::map<std::string, std::string> env;
    };
    // After 100 ticks (the countdown and two seconds of the race) on full throttle.
    const Case cases[] = {
        {"the race's own camera", {{"GV_T2RUN", "100"}}},
        {"the cockpit", {{"GV_T2RUN", "100"}, {"GV_VIEW", "1"}}},
        {"a trackside camera", {{"GV_T2RUN", "100"}, {"GV_VIEW", "4"}}},
        {"behind the player's car", {{"GV_T2RUN", "100"}, {"GV_T2LOOK", "0"}}},
        {"GV_T2LOOK below 0 is a car all the same", {{"GV_T2RUN", "100"}, {"GV_T2LOOK", "-4"}}},
        {"GV_VIEW below 0 is a camera all the same", {{"GV_T2RUN", "100"}, {"GV_VIEW", "-4"}}},
    };
    Ppm pictures[6];
    for (int i = 0; i < 6; i++) {
        const Case &c = cases[i];
        RunResult r = shot(c.env);
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
        EXPECT_NE(r.out.find("t2: car at "), std::string::npos) << c.what;
        pictures[i] = read_ppm(cwd + "/a.ppm");
        ASSERT_EQ(pictures[i].width, 320) << c.what;
        EXPECT_GT(share(pictures[i], SKY, 0, 0, 320, 40), 0.75) << c.what << ": the sky above";
    }
    const Ppm &race = pictures[0], &cockpit = pictures[1], &trackside = pictures[2], &chase = pictures[3];
    // The HUD's yellow texts at the top left, in all but the trackside view.
    EXPECT_GT(share(race, YELLOW, 0, 0, 60, 50), 0.02);
    EXPECT_GT(share(cockpit, YELLOW, 0, 0, 60, 50), 0.02);
    EXPECT_GT(share(chase, YELLOW, 0, 0, 60, 50), 0.02);
    EXPECT_EQ(share(trackside, YELLOW, 0, 0, 60, 50), 0.0);
    // The road ahead from the car's nose, the cockpit's panel below, the
    // red car itself from behind; grass and road beside the trackside camera.
    EXPECT_GT(share(race, GREY, 120, 150, 200, 170), 0.7);
    EXPECT_GT(share(cockpit, GREY, 0, 170, 320, 200), 0.9);
    EXPECT_GT(share(chase, RED, 100, 120, 220, 180), 0.6) << "the tail, the tyres beside it";
    EXPECT_GT(share(trackside, GREEN, 0, 170, 320, 200), 0.5);
    EXPECT_GT(share(trackside, GREY, 100, 120, 220, 180), 0.1);
    // Index -4 of four cars is car 0; of five cameras camera 1.
    EXPECT_EQ(pictures[4].pixels, chase.pixels);
    EXPECT_EQ(pictures[5].pixels, cockpit.pixels);
}

// The player's car with its parts where they were but nothing to draw: one
// small face of each block far under the road.
Bytes faceless_car() {
    Mk3dx o;
    for (int k = 0; k < MK_T2_CAR_BLOCK_COUNT; k++) {
        MkBlock b;
        b.name = MK_T2_CAR_BLOCKS[k];
        b.has_part = true;
        b.radius = 100;
        mk_t2_car_block_pivot(k, b.pivot);
        b.vertices = {{0, -3000, 0}, {10, -3000, 0}, {10, -3000, 10}};
        MkFace f;
        f.sides = 3;
        f.refs[0] = 0;
        f.refs[1] = 1;
        f.refs[2] = 2;
        b.faces = {f};
        o.blocks.push_back(b);
    }
    return mk_3dx_bytes(o);
}

// The driver's view (the third camera of the keys F1..F4) looks over its own
// car's nose: the pixels the car covers (where the picture differs from the
// same race with a car that draws nothing) lie in the picture's lowest
// third and cover less of it than a third; the road and the cars ahead
// fill the rest.
TEST_F(T2RaceShotTest, TheDriversViewLooksOverItsOwnCarsNose) {
    TempDir other;
    const std::string unseen = make_game_folder(other, 2, false, false, "g2");
    for (int k = 1; k <= 5; k++) mk_write_file(unseen + "/CARS101/AUTO" + std::to_string(k) + ".3DX", faceless_car());
    const std::map<std::string, std::string> env = {{"GV_T2RUN", "100"}, {"GV_VIEW", "2"}, {"GV_NOHUD", "1"}};
    RunResult r = shot(env);
    ASSERT_EQ(r.status, 0) << r.err;
    const Ppm seen = read_ppm(cwd + "/a.ppm");
    RunOptions opt;
    opt.cwd = cwd;
    opt.env = env;
    opt.env["GV_NOSOUND"] = "1";
    r = run_gravlin({"-data", unseen, "-game", "2", "build/dec/MAP1", "1", "--shot", "b.ppm"}, home, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    const Ppm without = read_ppm(cwd + "/b.ppm");
    ASSERT_EQ(seen.width, 320);
    ASSERT_EQ(without.width, 320);
    int car = 0, top = 200;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            if (seen.rgb(x, y) != without.rgb(x, y)) {
                car++;
                if (y < top) top = y;
            }
    EXPECT_GT(car, 320 * 200 / 50) << "the nose is in sight";
    EXPECT_LT(car, 320 * 200 * 3 / 10);
    EXPECT_GE(top, 130) << "nothing of the car in the upper two thirds";
    EXPECT_GT(share(seen, GREY, 110, 105, 170, 135), 0.6) << "the road ahead";
}

TEST_F(T2RaceShotTest, TheOrbitAndTheAnimationCameras) {
    // Round the car by 90 degrees: its red side across the middle, and no HUD.
    RunResult r = shot({{"GV_T2RUN", "100"}, {"GV_T2ORBIT", "90,1500,200"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const Ppm side = read_ppm(cwd + "/a.ppm");
    ASSERT_EQ(side.width, 320);
    EXPECT_GT(share(side, RED, 90, 113, 210, 126), 0.5) << "the low hull between the wheels";
    EXPECT_EQ(share(side, YELLOW, 0, 0, 60, 50), 0.0) << "no HUD round the car";

    // The generated track's balloon, the one animation running at tick 100:
    // red and yellow in the middle of the sky.
    r = shot({{"GV_T2RUN", "100"}, {"GV_T2ANIMLOOK", "0"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("animation 0 \"BALLOON\" at "), std::string::npos) << r.out;
    const Ppm balloon = read_ppm(cwd + "/a.ppm");
    ASSERT_EQ(balloon.width, 320);
    EXPECT_GT(share(balloon, RED, 132, 16, 188, 104) + share(balloon, YELLOW, 132, 16, 188, 104), 0.8);
    EXPECT_GT(share(balloon, SKY, 0, 16, 100, 104), 0.8) << "the sky beside it";
    // One that is not running lists those that are; the race's camera stays.
    r = shot({{"GV_T2RUN", "100"}, {"GV_T2ANIMLOOK", "39"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("animation 39 is not to be seen now; those that are: 0 BALLOON\n"), std::string::npos)
        << r.out;
    EXPECT_GT(share(read_ppm(cwd + "/a.ppm"), GREY, 120, 150, 200, 170), 0.7) << "the road ahead";
}

TEST_F(T2RaceShotTest, TheRobotDrivesToTheFinishAndTheEndScreenKeepsTheRecord) {
    // A lap takes about 1200 ticks; the end test's clock of 5 s shows the records page.
    RunResult r = shot({{"GV_LAPS", "1"}, {"GV_T2ROBOT", "100000"}, {"GV_T2RUN", "1400"}, {"GV_T2ENDTEST", "5"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("t2: the player's car has done a lap at frame "), std::string::npos) << r.out;
    const Bytes records = read_bytes(home + "/gravlin.t2records");
    ASSERT_EQ(records.size(), 8u + 31500u);
    EXPECT_EQ(std::string(records.begin(), records.begin() + 8), std::string("GV2REC1\0", 8));
    const Ppm end = read_ppm(cwd + "/a.ppm");
    ASSERT_EQ(end.width, 320);
    // The records' rows in the middle and the choice row along the bottom
    // (replay, race again, leave), in yellow over the view.
    EXPECT_GT(share(end, YELLOW, 60, 75, 220, 135), 0.04);
    EXPECT_GT(share(end, YELLOW, 0, 180, 320, 195), 0.03);
}

TEST_F(T2RaceShotTest, TheSpriteSheet) {
    RunResult r = shot({{"GV_T2RUN", "1"}, {"GV_T2SPRITES", "-3"}}, "s.ppm");
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult r0 = shot({{"GV_T2RUN", "1"}, {"GV_T2SPRITES", "0"}}, "s0.ppm");
    ASSERT_EQ(r0.status, 0) << r0.err;
    const Ppm a = read_ppm(cwd + "/s.ppm"), b = read_ppm(cwd + "/s0.ppm");
    ASSERT_EQ(a.width, 320);
    EXPECT_EQ(a.pixels, b.pixels) << "a sheet from below 0 starts at sprite 0";
    EXPECT_LT(share(a, SKY, 0, 0, 320, 40), 0.75) << "the sprites cover the sky";
}

TEST_F(T2RaceShotTest, TheTickLogsAndTheModelLines) {
    RunResult r = shot({{"GV_T2RUN", "3"}, {"GV_T2LOG", "1"}, {"GV_T2FEELLOG", "1"}, {"GV_T2WHEELS", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 4; i++)
        EXPECT_NE(r.out.find(numbered("t2 model ", i) + ": wheelbase "), std::string::npos) << i << "\n" << r.out;
    int ticks = 0, feels = 0;
    for (size_t at = 0; at < r.out.size();) {
        size_t end = r.out.find('\n', at);
        if (end == std::string::npos) end = r.out.size();
        const std::string line = r.out.substr(at, end - at);
        if (line.rfind("f ", 0) == 0) {
            EXPECT_EQ(line.rfind(numbered("f ", ticks) + " touch ", 0), 0u) << line;
            int bars = 0;
            for (char c : line) bars += c == '|';
            EXPECT_EQ(bars, 4) << "a part per car: " << line;
            ticks++;
        }
        feels += line.rfind("feel knock ", 0) == 0;
        at = end + 1;
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(feels, 3);
}

TEST_F(T2RaceShotTest, WithoutItsCarOrItsTrackDataTheRaceIsNotSetUpButTheRunEndsCleanly) {
    TempDir broken;
    const std::string data = make_game_folder(broken, 2, false, false, "g2");
    std::remove((data + "/CARS101/AUTO2.3DX").c_str());
    RunOptions opt;
    opt.cwd = cwd;
    opt.env = {{"GV_T2RUN", "3"}, {"GV_NOSOUND", "1"}};
    RunResult r = run_gravlin({"-data", data, "-game", "2", "build/dec/MAP1", "1", "--shot", "a.ppm"}, home, opt);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("note: no car at build/dec/CARS101/AUTO2.3DX\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("t2: car at"), std::string::npos) << "no race: no picture test";
    EXPECT_EQ(read_ppm(cwd + "/a.ppm").width, 320) << "the track's picture all the same";

    std::remove((data + "/MAP1/MAP1DAT.DTR").c_str());
    mk_write_file(data + "/CARS101/AUTO2.3DX", read_bytes(folder() + "/CARS101/AUTO2.3DX"));
    r = run_gravlin({"-data", data, "-game", "2", "build/dec/MAP1", "1", "--shot", "a.ppm"}, home, opt);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tarvok 2: the race did not start\n"), std::string::npos) << r.err;
}

}  // namespace
