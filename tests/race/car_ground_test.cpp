// The player car on a small flat fixture: one ground square of 4000 x 4000
// about the origin, four walls 40 beyond its edges, and road points down
// its middle heading along -y.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "../world/world_fixture.h"
#include "game/race_load.h"
#include "platform/env.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/effects.h"
#include "race/rules.h"
#include "render/scene_render.h"
#include "test_mesh.h"
#include "world/spline.h"
#include "world/walls.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalf = 2000.0f;  // the ground square's half size
constexpr float kWallGap = 40.0f; // the walls stand this far beyond the ground
constexpr float kFront = 468.0f, kRear = 468.0f, kHalfWidth = 226.0f;
constexpr float kTop = 21000.0f;

// Slot 0 of the ratios belongs to neutral, so gear n reads gear_ratio[n]. Five gears are in use
// here, and slot 6 is filled but lies above gear_count.
CarSpec spec(const char *name, int variant = 0) {
    CarSpec s{};
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.variant = variant;
    s.top_speed = kTop;
    s.max_revs = 9000.0f;
    s.grip = 1.0f;
    s.torque = 40000.0f;
    s.gear_count = 5;
    const float ratios[] = {0, 180, 120, 90, 65, 50, 45};
    for (int i = 0; i <= 6; i++) s.gear_ratio[i] = ratios[i];
    return s;
}

}  // namespace

struct CarGroundTest : HandSceneTest {
    TestMesh ground;
    // car_select and car_put_on_path are handed this as a raw pointer, so the fixture owns the
    // path for the length of a test.
    std::unique_ptr<LapPath> path = std::make_unique<LapPath>();
    // An alias of the global car that the code under test works on, so a write through it is what
    // car_wall_contacts and car_ground_sample see.
    PlayerCar &car = g_cars.car;

    // Builds the scene before anything that reads it: trk_wall_sides needs the walls in place, and
    // car_select needs the road points, the path, the loaded model and the car table. Each test
    // therefore starts with row 0 selected and the car standing on the road.
    void SetUp() override {
        HandSceneTest::SetUp();
        ground.ground_face({{-kHalf, 0, -kHalf}, {kHalf, 0, -kHalf}, {kHalf, 0, kHalf}, {-kHalf, 0, kHalf}}, {0, -1, 0});
        place(ground.build(3000), 0, 0, 0);
        // Walls: east, west, north, south; each runs along (sin a, cos a).
        const float e = kHalf + kWallGap;
        // The order fixes the indices: the tests reach the east wall as sc->walls[0] and its side
        // as trk_wall_side[0]. With e = 2040, direction 0 runs along y and pi / 2 along x.
        wall(0.0f, e, 0);
        wall(kPi, -e, 0);
        wall(kPi / 2, 0, e);
        wall(-kPi / 2, 0, -e);
        for (int i = 0; i < 9; i++) road(0, -1600.0f + 400.0f * (float)i, 0.0f);
        // The samples run from y = 1900 down to y = -2000 in steps of 100, so the path heads along
        // -y, which is heading 0. Sample 2 is at y = 1700, and the nearest road point to it is the
        // one at 1600.
        for (int i = 0; i < 40; i++) {
            path->point[i][0] = 0;
            path->point[i][1] = 1900.0f - 100.0f * (float)i;
            path->point[i][2] = 0;
        }
        path->count = 40;
        Mesh &m = g_race_load.car_mesh[0];
        m.front_axle = kFront;
        m.rear_axle = kRear;
        m.half_track = kHalfWidth;
        m.wheelbase = 0;  // the default 935
        g_race_load.car_loaded[0] = 1;
        g_cars.table[0] = spec("AUTO00");
        g_cars.table[1] = spec("AUTO03", 1);  // model 3 is not loaded: model 0
        g_cars.count = 2;
        quiet([&] {
            trk_wall_sides();
            car_select(path.get(), 0);
        });
    }
    // Appends a wall of length 2000 centred on its reference point, so it covers only the middle
    // half of a ground edge. The slot is cleared first so that no old field survives in it.
    void wall(float direction, float rx, float ry) {
        WallSegment &w = sc->walls[sc->wall_count++];
        w = WallSegment{};
        w.direction = direction;
        w.ref_x = rx;
        w.ref_y = ry;
        float dx = sinf(direction) * 1000.0f, dy = cosf(direction) * 1000.0f;
        w.start_x = rx - dx;
        w.start_y = ry - dy;
        w.end_x = rx + dx;
        w.end_y = ry + dy;
    }
    void road(float x, float y, float direction) {
        RoadPoint &r = sc->road[sc->road_count++];
        r.x = x;
        r.y = y;
        r.direction = direction;
    }
    // Runs the call with its printing captured and returns standard output followed by standard
    // error, so a test can search one string for a message from either.
    static std::string quiet(const std::function<void()> &call) {
        Printed p = printed(call);
        return p.out + p.err;
    }
    // The car at (x, y) with a heading and speed, nothing else moving.
    void put(float x, float y, float heading, float speed = 0) {
        // car_setup_params writes to the car that holds this spec, so a copy is passed to keep
        // source and target apart. Position, heading and speed follow the setup, which would
        // otherwise be free to overwrite them.
        CarSpec s = car.spec;
        car_setup_params(&car, &s, 935.0f);
        car.x = x;
        car.y = y;
        car.heading = heading;
        car.speed = speed;
    }
};

TEST_F(CarGroundTest, SelectPicksTheRowModuloTheCountAndPrintsIt) {
    EXPECT_EQ(g_cars.selected, 0);
    ASSERT_NE(g_car_place.body, nullptr);
    EXPECT_EQ(g_car_place.body->radius, 1200.0f);
    EXPECT_EQ(g_car_place.body->mesh, &g_race_load.car_mesh[0]);
    EXPECT_EQ(g_car_place.shadow, nullptr) << "no shadow model loaded";
    EXPECT_FLOAT_EQ(car.wheelbase, 935.0f) << "the model gives no wheelbase";
    // Put on lap-path sample 2, then onto the nearest road point with the path's direction.
    EXPECT_EQ(g_car_place.lap_sample, 2);
    EXPECT_FLOAT_EQ(car.x, 0);
    EXPECT_FLOAT_EQ(car.y, 1600);
    EXPECT_FLOAT_EQ(car.heading, 0) << "the road point's heading agrees with the path";
    EXPECT_FLOAT_EQ(car.grip_scale, 0) << "no grip until the next marker";
    // The corners reach 250 beyond the front axle and 150 beyond the rear one: 468 + 250 = 718 and
    // 468 + 150 = 618. Indices 0 and 1 are the right side, 2 and 3 the left, with the front corner
    // first in each pair.
    const float corners[4][2] = {{226, 718}, {226, -618}, {-226, 718}, {-226, -618}};
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(g_car_place.corner[i][0], corners[i][0]) << i;
        EXPECT_FLOAT_EQ(g_car_place.corner[i][1], corners[i][1]) << i;
    }

    Drawable *body = g_car_place.body;
    // A position that is neither a path sample nor a road point, so the later check can tell a car
    // left in place from one put back on the path.
    car.x = 123;
    std::string out = quiet([&] { car_select(path.get(), -1); });
    EXPECT_EQ(g_cars.selected, 1) << "-1 is the last row";
    EXPECT_NE(out.find("car 1: AUTO03  top speed 340 km/h, 5 gears, manual (A / Z), grip 1.00\n"), std::string::npos)
        << out;
    EXPECT_EQ(g_car_place.body, body) << "the render object is kept";
    EXPECT_EQ(body->mesh_number, 0) << "model 3 is not loaded";
    EXPECT_FLOAT_EQ(car.x, 123) << "a new car stays where the old one was";
    EXPECT_EQ(body->animation & 1, 1) << "the row's variant";
    EXPECT_NE(out.find("note: no picture at"), std::string::npos) << "no cockpit picture";
}

// The digits start after four characters. A number whose model is not loaded, a negative one, or a
// name too short to hold one falls back to model 0, so the result can be used as an index into the
// loaded models.
TEST_F(CarGroundTest, ModelNumberFromTheFifthCharacter) {
    // Only the flag is set and no mesh is built, which is enough for the lookup.
    g_race_load.car_loaded[5] = 1;
    struct Case {
        const char *name;
        int model;
    } cases[] = {{"AUTO05", 5}, {"AUTO5", 5}, {"AUTO07", 0}, {"AUTO03", 0}, {"AUTO-1", 0}, {"CAR", 0}, {"", 0}};
    for (const Case &c : cases) EXPECT_EQ(car_model_of(c.name), c.model) << c.name;
}

TEST_F(CarGroundTest, PutOnPathTurnsTheRoadHeadingToThePathsWay) {
    for (RoadPoint &r : sc->road) r.direction = kPi;  // against the path
    // Sample numbers wrap at the path's count of 40: 42 becomes 2, and -1 below becomes 39.
    car_put_on_path(path.get(), 40 + 2);
    EXPECT_EQ(g_car_place.lap_sample, 2);
    // The road says pi and the path runs along 0, so half a turn is added. The sum is left at a
    // full turn and not brought back to 0, which is why 2 pi is expected.
    EXPECT_NEAR(car.heading, 2 * kPi, 1e-5);
    car_put_on_path(path.get(), -1);
    EXPECT_EQ(g_car_place.lap_sample, 39) << "the last sample";
}

// Two circles of one radius cover the car's length, one touching the front edge and one the rear.
// The radius is a quarter of the length, 1336 / 4 = 334, so the centres sit 718 - 334 = 384 ahead
// and 618 - 334 = 284 behind.
TEST_F(CarGroundTest, CollisionCircles) {
    float cx[2], cy[2], r;
    car_collision_circles(468, 468, 100, 200, 0, cx, cy, &r);
    EXPECT_FLOAT_EQ(r, (718.0f + 618.0f) * 0.25f);
    EXPECT_FLOAT_EQ(cx[0], 100);
    EXPECT_FLOAT_EQ(cy[0], 200 - (718 - r)) << "heading 0 looks along -y";
    EXPECT_FLOAT_EQ(cy[1], 200 + (618 - r));
    // With no axle extents the fixed overhangs of 250 and 150 remain, so the radius is 400 / 4 =
    // 100. Heading pi / 2 looks along +x, which puts the front centre at 250 - 100 = 150 and the
    // rear one at -(150 - 100) = -50.
    car_collision_circles(0, 0, 0, 0, kPi / 2, cx, cy, &r);
    EXPECT_FLOAT_EQ(r, 100);
    EXPECT_NEAR(cx[0], 150, 1e-3);
    EXPECT_NEAR(cx[1], -50, 1e-3);
    EXPECT_NEAR(cy[0], 0, 1e-3);
}

// The push of corner 0 out beyond the east wall, by its distance d inside the wall.
TEST_F(CarGroundTest, WallPushByDistance) {
    struct Case {
        float wall_x;  // the east wall
        float push;    // expected push along x
    } cases[] = {{2040, -20}, {2030, -30}, {2025, -35}, {2059, -1}, {2060, 0}, {2100, 0}};
    for (const Case &k : cases) {
        WallSegment &w = sc->walls[0];
        // Reference, start and end move together so that the wall stays parallel to y. The sides
        // are then worked out again, as they belong to the wall's former place.
        w.ref_x = w.start_x = w.end_x = k.wall_x;
        quiet(trk_wall_sides);
        ASSERT_EQ(trk_wall_side[0], -1.0f);
        // Corners 0 and 1 (the right side) sit at x = 2030, off the ground.
        put(2030 - kHalfWidth, 0, 0, 5000);
        // contacts lives in g_car_place and counts on from hit to hit, so it is cleared for each
        // case. Two corners pushed in one call still count as one.
        g_car_place.contacts = 0;
        car_wall_contacts();
        EXPECT_NEAR(car.x, 2030 - kHalfWidth + k.push, 1e-3) << "wall at " << k.wall_x;
        EXPECT_FLOAT_EQ(car.y, 0);
        EXPECT_EQ(g_car_place.contacts, k.push != 0 ? 1 : 0) << k.wall_x;
    }
}

TEST_F(CarGroundTest, NoCornerOutNoPush) {
    put(0, 0, 0.7f, 20000);
    car_wall_contacts();
    EXPECT_FLOAT_EQ(car.x, 0);
    EXPECT_EQ(g_car_place.contacts, 0);
    scene_current = nullptr;
    // The position is far off the ground square, where the corners would count as out if there
    // were a scene to ask.
    put(5000, 5000, 0, 20000);
    car_wall_contacts();
    EXPECT_FLOAT_EQ(car.x, 5000) << "without a scene no corner is ever out";
}

TEST_F(CarGroundTest, TwoCornersOnTwoWallsTakeXAndYApart) {
    // Corner 1 at (2030, 2030) is equally far from the two walls' usual reference points, (2040,
    // 0) and (0, 2040). Moving the east one to y = 200 brings it to about 1830 against 2030, so
    // the choice no longer hangs on rounding.
    sc->walls[0].ref_y = 200;  // the east wall's reference is nearer the rear right corner than the north wall's
    quiet(trk_wall_sides);
    // Heading 0: corners 0, 1 at x = 2030 (east), corners 1, 3 at y = 2030 (north).
    put(2030 - kHalfWidth, 2030 - 618, 0, 3000);
    std::string out;
    {
        ScopedEnv dump("GV_HITDUMP", "1");
        out = quiet(car_wall_contacts);
    }
    EXPECT_NEAR(car.x, 2030 - kHalfWidth - 20, 1e-3) << "x from the east wall";
    EXPECT_NEAR(car.y, 2030 - 618 - 20, 1e-3) << "y from the north wall";
    // The digits stand for corners 0 to 3; only corner 2, the front left, is still on the ground.
    // The position is the one after the push, 1804 - 20 and 1412 - 20, and the speed the one
    // before the loss, 340 x 3000 / 21000 = 48.6.
    EXPECT_NE(out.find("hit t=2 at (1784, 1392) corners out 1101  push (-20, -20)  49 km/h\n"), std::string::npos) << out;
    // The wall angle is the north wall's (corner 3 won last): across the heading, the speed falls by 90 %.
    EXPECT_NEAR(car.speed, 300, 0.1);
    EXPECT_NEAR(car.knock_dir_x, -0.7071068f, 1e-5);
    EXPECT_NEAR(car.knock_dir_y, -0.7071068f, 1e-5);
    EXPECT_FLOAT_EQ(car.knock_speed, 5000) << "2 x 3000 + 2000, limited";
    EXPECT_FLOAT_EQ(car.yaw_rate, -5) << "corner 0 out, corner 2 not: side -1";
}

TEST_F(CarGroundTest, AWallAlongTheRoadNeverCrashes) {
    put(2030 - kHalfWidth, 0, 0, kTop);
    std::string out = quiet(car_wall_contacts);
    EXPECT_EQ(g_car_place.tumble.active, 0);
    EXPECT_EQ(out.find("crash"), std::string::npos);
    EXPECT_FLOAT_EQ(car.speed, kTop) << "a glancing touch along the wall keeps the speed";
    // The speed along the wall adds nothing to the knock, so only the fixed 2000 is left even at
    // top speed.
    EXPECT_FLOAT_EQ(car.knock_speed, 2000);
    EXPECT_FLOAT_EQ(car.knock_dir_x, -1);
    EXPECT_GT(g_effects.rumble.pulse_low, 0.19f) << "every wall hit rumbles";
}

// The first two speeds, 6090 and 6510, lie on either side of the limit of 0.3 x 21000 = 6300.
TEST_F(CarGroundTest, AcrossTheRoadAboveThreeTenthsOfTopSpeedCrashes) {
    // Heading pi/2 drives along +x into the east wall, across the road's heading 0.
    struct Case {
        float speed;
        int crashes;
    } cases[] = {{0.29f * kTop, 0}, {0.31f * kTop, 1}, {kTop, 1}};
    for (const Case &k : cases) {
        // A tumble left active by the previous case would keep the next crash from starting, and a
        // crash leaves the camera in mode 4, so both are set back before each hit.
        g_car_place.tumble = CrashTumble{};
        g_cam.mode = 2;
        g_race_state.total_time = 12.5f;
        // At heading pi / 2 the front edge reaches 718 along +x, which puts the two front corners
        // at x = 2030, 30 beyond the ground.
        put(2030 - 718, 300, kPi / 2, k.speed);
        std::string out = quiet(car_wall_contacts);
        EXPECT_EQ(g_car_place.tumble.active, k.crashes) << k.speed;
        if (k.crashes) {
            // The crash's own loss replaces that of a plain wall hit. If both applied, only 6 % of
            // the speed would be left.
            EXPECT_NEAR(car.speed, 0.6f * k.speed, 0.01) << "60 % of the speed";
            EXPECT_FLOAT_EQ(car.heading, 0) << "lined up with the nearest road point";
            EXPECT_EQ(g_cam.mode, 4);
            EXPECT_EQ(g_car_place.tumble.saved_camera, 2);
            EXPECT_FLOAT_EQ(g_car_place.tumble.vertical_speed, 3000);
            EXPECT_FLOAT_EQ(g_car_place.tumble.nose_rate, 12);
            EXPECT_FLOAT_EQ(g_effects.rumble.pulse_low, 1);
            EXPECT_FLOAT_EQ(g_effects.rumble.pulse_hold, 0.4f);
            char line[96];
            // The message gives the speed of the impact, before the cut to 60 %: 6510 prints as
            // 105 km/h.
            std::snprintf(line, sizeof line, "crash at %.0f km/h, total time 12.50\n", 340.0 * k.speed / 21000.0);
            EXPECT_NE(out.find(line), std::string::npos) << out;
            EXPECT_NE(out.find("camera: crash\n"), std::string::npos);
        } else {
            EXPECT_NEAR(car.speed, 0.1f * k.speed, 0.5) << "a hit across the wall keeps 10 %";
            EXPECT_EQ(out.find("crash"), std::string::npos);
        }
    }
}

TEST_F(CarGroundTest, NoCrashSwitchAndTheTumbleKeepTheCar) {
    {
        ScopedEnv off("GV_NOCRASH", "1");
        put(2030 - 718, 300, kPi / 2, kTop);
        quiet(car_wall_contacts);
        EXPECT_EQ(g_car_place.tumble.active, 0);
        EXPECT_NEAR(car.speed, 0.1f * kTop, 1) << "a plain wall hit instead";
    }
    // During a tumble the walls push but do nothing more.
    g_car_place.tumble.active = 1;
    put(2030 - 718, 300, kPi / 2, kTop);
    quiet(car_wall_contacts);
    EXPECT_FLOAT_EQ(car.speed, kTop);
    // One contact from the hit above and one from this call: the counter goes on during a tumble
    // although speed and heading are left alone.
    EXPECT_EQ(g_car_place.contacts, 2);
    quiet(car_crash_start);
    EXPECT_FLOAT_EQ(car.speed, kTop) << "a second crash does not start";
}

TEST_F(CarGroundTest, FlatGroundGivesItsHeightAndNoTilt) {
    sc->pieces[0].height = 40;
    scene_changed();
    put(0, 0, 0.3f);
    // A wrong height to start from, so that 40 can only come from the sample.
    car.height = 500;
    car_ground_sample();
    EXPECT_FLOAT_EQ(car.height, 40);
    EXPECT_FLOAT_EQ(car.pitch, 0);
    EXPECT_FLOAT_EQ(car.roll, 0);
    EXPECT_EQ(car.front_on_grass, 0);
    EXPECT_EQ(g_car_place.ground.set_up, 1);
    // Off the ground the kept heights stay.
    put(9000, 9000, 0);
    car_ground_sample();
    EXPECT_FLOAT_EQ(car.height, 40);
}

TEST_F(CarGroundTest, TheFrontHigherThanTheRearRaisesTheNose) {
    // A second square north of the first, 100 lower: at heading 0 the front is toward -y.
    TestMesh low;
    low.ground_face({{-kHalf, 0, -kHalf}, {kHalf, 0, -kHalf}, {kHalf, 0, kHalf}, {-kHalf, 0, kHalf}}, {0, -1, 0});
    // This square covers y from 2000 to 6000 and meets the first one at its edge, so the car
    // standing at y = 2200 has its axles on different heights.
    place(low.build(3000), 0, 2 * kHalf, -100);
    put(0, kHalf + 200, 0);  // front wheels at y = 1732 (height 0), rear at 2668 (-100)
    car_ground_sample();
    // The car's height is the mean of the four wheels, (0 + 0 - 100 - 100) / 4. The pitch below
    // divides by the 936 between the axles, front plus rear extent, and not by the default
    // wheelbase of 935; a raised nose is positive.
    EXPECT_FLOAT_EQ(car.height, -50);
    EXPECT_NEAR(car.pitch, atanf(100.0f / 936.0f), 1e-6);
    EXPECT_FLOAT_EQ(car.roll, 0);
    EXPECT_NEAR(g_car_place.ground.plain_nose, car.pitch, 1e-6);
}

TEST_F(CarGroundTest, GrassJittersEachWheelByAtMostFifteen) {
    // The letter 'e' in the mesh's name code is what makes its faces count as grass.
    ground.mesh.name_code = 'e';
    int seen_jitter = 0;
    for (int i = 0; i < 40; i++) {
        put(-900.0f + 37.3f * (float)i, 11.0f * (float)i, 0.1f * (float)i);
        car_ground_sample();
        EXPECT_EQ(car.front_on_grass, 1);
        for (int w = 0; w < 4; w++) EXPECT_EQ(car.wheel_on_grass[w], 1);
        EXPECT_LE(fabsf(car.height), 15.0f);
        // The worst case is the front axle at +15 and the rear one at -15, a difference of 30 over
        // 936.
        EXPECT_LE(fabsf(car.pitch), atanf(30.0f / 936.0f) + 1e-6f);
        seen_jitter += car.height != 0.0f;
    }
    EXPECT_GT(seen_jitter, 10) << "the jitter comes from the position";
    // One position worked out: the wheels at heading 0 from (1000, 0).
    put(1000, 0, 0);
    car_ground_sample();
    float sum = 0;
    for (float side : {226.0f, -226.0f})
        for (float ahead : {468.0f, -468.0f}) {
            // The jitter is taken from the sum of the wheel's whole coordinates: the low four bits
            // give its size, and bit 1 makes it negative. The four wheels give n = 758, 1694, 306
            // and 1242, so j is 6, 14, 2 and 10, each with bit 1 set. The sum is -32 and the car's
            // height -8.
            int n = (int)(0 - ahead) + (int)(1000 + side);
            float j = (float)(n & 15);
            sum += (n & 2) ? -j : j;
        }
    EXPECT_FLOAT_EQ(car.height, sum / 4);
}

TEST_F(CarGroundTest, GroundDumpEveryFifthCall) {
    ScopedEnv dump("GV_GROUNDDUMP", "1");
    put(0, 0, 0);
    std::string out = quiet([] {
        for (int i = 0; i < 10; i++) car_ground_sample();
    });
    size_t n = 0;
    for (size_t at = out.find("  ground at "); at != std::string::npos; at = out.find("  ground at ", at + 1)) n++;
    // Any ten calls in a row hold two fifth calls, so the count does not depend on where the
    // counter stood before.
    EXPECT_EQ(n, 2u);
    EXPECT_NE(out.find("  ground at 0, 0    0 km/h  wheels      0      0      0      0  car     0.0  nose  +0.0  lean  +0.0 "
                       "deg\n"),
              std::string::npos)
        << out;
}

// Bit 8192 is set up to and including speed 4000, and bit 16384 while the brake is at 0. The
// marker's shade goes into the environment phase: 1 gives 0x8000 and 5 gives 0xFF00. Marker 7 is
// beyond the count of 3 and gives 0.
TEST_F(CarGroundTest, RenderObjectFlagsShadeAndTumble) {
    g_marks.marker_count = 3;
    g_marks.marker[1].shade = 1;
    g_marks.marker[2].shade = 5;
    struct Case {
        int marker;
        float speed, brake;
        int animation, env_phase;
    } cases[] = {{0, 3000, 0, 8192 | 16384, 0}, {1, 4001, 0, 16384, 0x8000}, {2, 5000, 0.5f, 0, 0xFF00},
                 {7, 4000, 1, 8192, 0}};
    for (const Case &k : cases) {
        put(10, 20, 0.5f, k.speed);
        car.brake = k.brake;
        g_race_state.current_marker = k.marker;
        car_to_drawable();
        EXPECT_EQ(g_car_place.body->animation, k.animation) << k.marker;
        EXPECT_EQ(g_car_place.motion.env_phase, k.env_phase) << k.marker;
    }
    put(10, 20, 0.5f);
    car.pitch = 0.1f;
    car.roll = 0.2f;
    car.height = 7;
    car.body_spin = 0.25f;
    g_car_place.tumble.active = 1;
    g_car_place.tumble.height_offset = 100;
    g_car_place.tumble.nose_offset = 1;
    g_car_place.tumble.lean_offset = 2;
    car_to_drawable();
    const Drawable &d = *g_car_place.body;
    EXPECT_FLOAT_EQ(d.height, 107);
    EXPECT_FLOAT_EQ(d.heading, 0.75f);
    // Pitch and roll change sign on their way to the drawable before the tumble's offsets are
    // added: 1 - 0.1 and 2 - 0.2. Height and heading are plain sums, 7 + 100 and 0.5 + 0.25.
    EXPECT_FLOAT_EQ(d.pitch, 0.9f);
    EXPECT_FLOAT_EQ(d.roll, 1.8f);
    EXPECT_EQ(d.motion, &g_car_place.motion);
}

TEST_F(CarGroundTest, AModelWithoutLengthKeepsTheNoseLevel) {
    // Wheels all on one line across (front and rear extents 0): no 0 / 0.
    Mesh &m = g_race_load.car_mesh[0];
    m.front_axle = m.rear_axle = 0;
    // The car is selected again because its corners and axle extents were taken from the model at
    // the earlier selection.
    quiet([&] { car_select(path.get(), 0); });
    put(0, 0, 0);
    car_ground_sample();
    EXPECT_EQ(car.pitch, 0.0f);
    EXPECT_EQ(g_car_place.ground.plain_nose, 0.0f);
    EXPECT_TRUE(std::isfinite(car.height));
    // A full-throttle step must also give finite numbers; the wheelbase it steers by is still the
    // default, not the zero extents.
    CarControls in{1, 0, 0, 0};
    car_step(&car, &in);
    EXPECT_TRUE(std::isfinite(car.x) && std::isfinite(car.y));
}
