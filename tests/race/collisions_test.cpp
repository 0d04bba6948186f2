// Car-to-car collisions: the player against an opponent, giving way, and
// two opponents touching.
#include <cmath>

#include "race/car.h"
#include "race/car_ground.h"
#include "race/collisions.h"
#include "race/opponents.h"
#include "sim_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;

}  // namespace

// The player heads along +x (heading pi/2); opponents are placed by hand.
// Car circles: extents 468 give radius (718 + 618) / 4 = 334, circle 0 at 384
// ahead, circle 1 at 284 behind.
struct CollideTest : SimTest {
    Drawable player_body{}, opp_body[3]{};
    void SetUp() override {
        SimTest::SetUp();
        g_car_place.body = &player_body;
        PlayerCar &c = g_cars.car;
        c.x = 0;
        c.y = 0;
        c.height = 0;
        c.heading = kPi / 2;
        c.speed = 10000.0f;
        g_opp.count = 0;
        g_race_loop.race_clock = 10.0f;
    }
    Opponent &add(float x, float y, float heading, float speed) {
        Opponent &o = g_opp.opp[g_opp.count];
        o = Opponent{};
        o.drawable = &opp_body[g_opp.count];
        o.x = x;
        o.y = y;
        o.heading = heading;
        o.speed = speed;
        g_opp.count++;
        return o;
    }
};

TEST_F(CollideTest, CarsFifteenHundredApartAreNeverTested) {
    Mesh big{};
    big.front_axle = big.rear_axle = 5000.0f;  // circles that would overlap from far away
    player_body.mesh = &big;
    Opponent &o = add(1500.0f, 0.0f, kPi / 2, 8000.0f);
    o.drawable->mesh = &big;
    race_car_collisions();
    race_car_collisions();
    EXPECT_EQ(g_collide.contact, 0);
    EXPECT_EQ(g_cars.car.speed, 10000.0f);
    EXPECT_EQ(o.offset_x, 0.0f);
    // So too 600 apart in height.
    o.x = 1000.0f;
    o.height = 600.0f;
    race_car_collisions();
    EXPECT_EQ(g_collide.contact, 0);
}

TEST_F(CollideTest, BumpingAnOpponentFromBehindCostsAboutFivePerCent) {
    Opponent &o = add(900.0f, 0.0f, kPi / 2, 8000.0f);  // ahead, a little into the player's front circle
    int contacts = g_car_place.contacts;
    race_car_collisions();
    EXPECT_EQ(g_collide.contact, 1);
    EXPECT_FLOAT_EQ(g_cars.car.speed, 10000.0f * 0.9509559f);
    EXPECT_FLOAT_EQ(o.knock_speed, 5000.0f) << "half the player's speed";
    EXPECT_FLOAT_EQ(g_cars.car.knock_speed, 2100.0f);
    EXPECT_EQ(g_car_place.contacts, contacts + 1);
    EXPECT_FLOAT_EQ(o.speed, 8000.0f);
    // The opponent is pushed ahead through its offset only; it is not moved.
    EXPECT_GT(o.offset_x, 0.0f);
    EXPECT_EQ(o.x, 900.0f);
    EXPECT_EQ(o.offset_timer, 0.0f);
    EXPECT_FLOAT_EQ(o.knock_dir_x, 1.0f);
    EXPECT_FLOAT_EQ(g_cars.car.knock_dir_x, -1.0f);
    // The contact level follows one step late.
    EXPECT_EQ(g_collide.contact_level, 0.0f);
    o.x = 5000.0f;
    race_car_collisions();
    EXPECT_FLOAT_EQ(g_collide.contact_level, 1.0f - race_decay_factor(50));
}

TEST_F(CollideTest, AnOpponentRammingThePlayerLosesThirtyPerCent) {
    Opponent &o = add(-900.0f, 0.0f, kPi / 2, 12000.0f);  // behind the player
    race_car_collisions();
    EXPECT_FLOAT_EQ(o.speed, 12000.0f * 0.7f);
    EXPECT_EQ(g_cars.car.speed, 10000.0f);
    EXPECT_EQ(o.knock_speed, 0.0f);
    EXPECT_LT(o.offset_x, 0.0f) << "pushed back";
}

TEST_F(CollideTest, APushOffTheRoadMovesThePlayerInstead) {
    // Ground ends at x = 20000: an opponent just beyond the edge side by side.
    g_cars.car.x = 19000.0f;
    g_cars.car.heading = 0.0f;  // along -y
    Opponent &o = add(19600.0f, 0.0f, 0.0f, 10000.0f);
    o.x = 19600.0f;
    float before = g_cars.car.x;
    race_car_collisions();
    EXPECT_EQ(g_collide.contact, 1);
    EXPECT_EQ(o.offset_x, 0.0f);
    EXPECT_EQ(o.speed, 10000.0f);
    EXPECT_LT(g_cars.car.x, before) << "the player gives way toward the road";
    EXPECT_FLOAT_EQ(g_cars.car.x, before - 2 * (2 * 334.0f - 600.0f));
}

TEST_F(CollideTest, OnlyTheFasterOfTwoOpponentsSlows) {
    player_body.mesh = nullptr;
    g_cars.car.x = -10000.0f;  // out of the way
    struct Case {
        float a, b, want_a, want_b;
    } cases[] = {{9000, 7000, 8000, 7000}, {7000, 9000, 7000, 8000}, {8000, 8000, 8000, 8000}};
    for (const Case &c : cases) {
        g_opp.count = 0;
        Opponent &a = add(0, 0, kPi / 2, c.a);
        // Nose to tail: only a's rear circle touches b's front one (each
        // touching pair takes the mean once more).
        Opponent &b = add(-700, 0, kPi / 2, c.b);
        race_car_collisions();
        EXPECT_FLOAT_EQ(a.speed, c.want_a) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(b.speed, c.want_b) << c.a << " " << c.b;
        EXPECT_EQ(a.offset_x, 0.0f) << "only the later one is pushed";
        EXPECT_NEAR(b.offset_x, -(668.0f - 32.0f), 0.01f);
        EXPECT_NEAR(b.offset_y, 0.0f, 0.01f);
    }
}

TEST_F(CollideTest, AFasterOpponentSwervesAroundThePlayer) {
    // 1400 behind, not touching: its look-ahead point lies on the player.
    Opponent &o = add(-1400.0f, 50.0f, kPi / 2, 12000.0f);
    race_car_collisions();
    EXPECT_EQ(g_collide.contact, 0);
    EXPECT_EQ(o.speed, 12000.0f);
    EXPECT_NE(o.offset_y, 0.0f);
    EXPECT_GT(o.offset_y, 0.0f) << "away from the player's centre line";
    Opponent slow = o;
    slow.offset_y = 0.0f;
    slow.speed = 9000.0f;
    g_opp.opp[0] = slow;
    race_car_collisions();
    EXPECT_EQ(g_opp.opp[0].offset_y, 0.0f) << "a slower one does not";
}

TEST_F(CollideTest, TheBumpSoundWaitsAThirtiethOfASecond) {
    Opponent &o = add(900.0f, 0.0f, kPi / 2, 8000.0f);
    const float clocks[] = {10.0f, 10.02f, 10.04f, 3.0f};
    const float last[] = {10.0f, 10.0f, 10.04f, 3.0f};  // a restarted clock counts as long ago
    for (int i = 0; i < 4; i++) {
        g_race_loop.race_clock = clocks[i];
        o.x = 900.0f;
        race_car_collisions();
        EXPECT_FLOAT_EQ(g_collide.last_bump, last[i]) << i;
    }
}

TEST_F(CollideTest, NothingWithoutThePlayersRenderObject) {
    g_car_place.body = nullptr;
    Opponent &o = add(900.0f, 0.0f, kPi / 2, 8000.0f);
    race_car_collisions();
    EXPECT_EQ(g_collide.contact, 0);
    EXPECT_EQ(o.offset_x, 0.0f);
}
