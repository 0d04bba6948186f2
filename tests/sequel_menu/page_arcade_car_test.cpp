// The arcade car and gearbox page: the carousel's four or five places, the
// car's wrap, a second turn refused while the carousel still turns, the
// gearbox stage's keys, the race start and the way back, and the pictures.
#include <cmath>
#include <numbers>

#include "page_fixture.h"
#include "sequel/menu/page_arcade_car.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/objects.h"

namespace {

struct ArcadeCarPage : PageTest {
    // The smoothing's rate rows, as the menu's fresh image has them.
    void SetUp() override {
        PageTest::SetUp();
        t2_rate_tables_init();
    }
    GuestAddr team_word(uint32_t off) { return T2_CHOICE_RECORD_ADDR + T2CHOICE_TEAMS.off + off; }
    int32_t car() { return t2_rd_i32(team_word(T2TEAM_CAR.off)); }
    void set_car(int32_t c) { t2_wr_i32(team_word(T2TEAM_CAR.off), c); }
    // A 1 here gives the carousel its fifth place; with 0 it has four.
    void set_fifth(int32_t f) { t2_wr_i32(team_word(T2TEAM_LEAGUE_WON.off), f); }
    GuestAddr place(int k) { return T2_CAROUSEL_PLACES_ADDR + 12 * (GuestAddr)k; }
    // The arguments are x and then z, so angle 0 points along +z to the front place and +x lies a
    // quarter turn on.
    double angle_of(int k) { return std::atan2((double)t2_rd_i32(place(k)), (double)t2_rd_i32(place(k) + 8)); }
    // Measured in the x and z plane; the height is left out.
    double radius_of(int k) {
        const double x = t2_rd_i32(place(k)), z = t2_rd_i32(place(k) + 8);
        return std::sqrt(x * x + z * z);
    }
};

TEST_F(ArcadeCarPage, TheCarouselHoldsFourPlacesOrFiveAndTheChosenCarStandsInFront) {
    struct Case {
        int fifth, car;
    };
    for (const Case c : {Case{0, 0}, Case{0, 2}, Case{1, 0}, Case{1, 4}}) {
        SCOPED_TRACE(testing::Message() << "fifth " << c.fifth << " car " << c.car);
        set_fifth(c.fifth);
        set_car(c.car);
        // Set to another game type first, so that finding the arcade type afterwards proves the
        // page wrote it.
        t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_LEAGUE);
        ScopedEnv script("GV_T2MKEYS", keys({kEsc}).c_str());
        ASSERT_TRUE(run_page(t2m_page_arcade_car));
        EXPECT_EQ(t2_rd_i32(T2_GAME_TYPE_ADDR), T2GAME_ARCADE);
        EXPECT_EQ(next(), T2PAGE_TRACKS_2D);
        const int n = 4 + c.fifth;
        // The chosen car owns the front place, 2800 from the middle on +z.
        EXPECT_EQ(t2_rd_i32(place(c.car)), 0);
        EXPECT_EQ(t2_rd_i32(place(c.car) + 4), 0);
        EXPECT_EQ(t2_rd_i32(place(c.car) + 8), 2800);
        for (int k = 0; k < n; k++) {
            SCOPED_TRACE(k);
            if (k != c.car) {
                // The other places lie on a circle of 3000, so the front one is 200 nearer the
                // middle. The 1.5 allows for coordinates being whole numbers.
                EXPECT_NEAR(radius_of(k), 3000.0, 1.5);
            }
            // Each place a turn of 2 pi / n from the one before it.
            double d = angle_of((k + 1) % n) - angle_of(k);
            while (d <= -std::numbers::pi) d += 2 * std::numbers::pi;
            while (d > std::numbers::pi) d -= 2 * std::numbers::pi;
            // With four places the turn is 1.571, with five 1.257, and the last place is compared
            // with place 0. The sign is dropped because either direction will do. One unit at
            // radius 3000 moves an angle by about 0.0003, which the tolerance covers.
            EXPECT_NEAR(std::fabs(d), 2 * std::numbers::pi / n, 1e-3);
        }
    }
}

// A script entry is a time and a hexadecimal key code: 4b is left, 4d right and 1 Escape. A right
// at 2 takes car 0 to car 1; another at 4 finds the carousel turning and is dropped, not kept for
// later, since the car is still 1 at 60. Given at 50 instead, it leads to car 2.
TEST_F(ArcadeCarPage, LeftAndRightWrapAndASecondTurnWaitsForTheCarousel) {
    struct Case {
        const char *what;
        int fifth, start;
        const char *script;
        int expected;
    };
    const Case cases[] = {
        {"left from the first", 0, 0, "2:4b,60:1", 3},
        {"right from the last", 0, 3, "2:4d,60:1", 0},
        {"left to the fifth", 1, 0, "2:4b,60:1", 4},
        {"right from the fifth", 1, 4, "2:4d,60:1", 0},
        {"a second right while turning", 0, 0, "2:4d,4:4d,60:1", 1},
        {"a second right once settled", 0, 0, "2:4d,50:4d,90:1", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_fifth(c.fifth);
        set_car(c.start);
        ScopedEnv script("GV_T2MKEYS", c.script);
        ASSERT_TRUE(run_page(t2m_page_arcade_car));
        EXPECT_EQ(car(), c.expected);
        // The chosen car is at the front again.
        EXPECT_EQ(t2_rd_i32(place(c.expected) + 8), 2800);
        EXPECT_EQ(next(), T2PAGE_TRACKS_2D);
    }
}

// Enter goes from the carousel to the gearbox and a second Enter starts the race. The first Escape
// leads back to the carousel and the next one leaves, hence the two at the end of three scripts.
// Unlike the cars, the gearbox choice does not wrap: left on 0 stays 0, and a second right stays
// at 1.
TEST_F(ArcadeCarPage, TheGearboxStage) {
    struct Case {
        const char *what;
        int32_t gearbox;
        std::initializer_list<int> keys;
        int32_t gearbox_after, start, next;
    };
    const Case cases[] = {
        {"left on automatic stays", 0, {kEnter, kLeft, kEsc, kEsc}, 0, 0, T2PAGE_TRACKS_2D},
        {"right picks manual, Escape keeps it", 0, {kEnter, kRight, kRight, kEsc, kEsc}, 1, 0, T2PAGE_TRACKS_2D},
        {"left picks automatic", 1, {kEnter, kLeft, kEsc, kEsc}, 0, 0, T2PAGE_TRACKS_2D},
        {"Enter starts the race", 1, {kEnter, kEnter}, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_choice(T2CHOICE_GEARBOX, c.gearbox);
        set_car(1);
        // Cleared for each case, so a 1 found afterwards was set by this run.
        t2_wr_i32(T2_START_WORD_ADDR, 0);
        ScopedEnv script("GV_T2MKEYS", keys(c.keys).c_str());
        ASSERT_TRUE(run_page(t2m_page_arcade_car));
        EXPECT_EQ(choice(T2CHOICE_GEARBOX), c.gearbox_after);
        EXPECT_EQ(t2_rd_i32(T2_START_WORD_ADDR), c.start);
        EXPECT_EQ(next(), c.next);
        // Left and right in the gearbox stage must not turn the carousel behind it.
        EXPECT_EQ(car(), 1);
        if (c.start) {
            EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 1.0f) << "faded out";
            EXPECT_EQ(t2_rd_i32(T2_GAME_TYPE_ADDR), T2GAME_ARCADE);
        } else {
            EXPECT_EQ(t2_rd_i32(T2_EDITING_ADDR), 0) << "back on the carousel before leaving";
        }
    }
}

TEST_F(ArcadeCarPage, InTheGearboxStageTheChosenCarComesNearerAndTheOthersSinkAway) {
    set_car(0);
    ScopedEnv script("GV_T2MKEYS", keys({kEnter}).c_str());
    ScopedEnv shot("GV_T2MSHOT", ("90," + tmp / "gears.ppm").c_str());
    // The script has no key that leaves the page, so the run ends with the shot and run_page
    // returns false; the records then still hold the gearbox stage's positions.
    ASSERT_FALSE(run_page(t2m_page_arcade_car));
    const GuestAddr chosen = t2_obj_record(t2_rd_i32(T2_MOBJ_CARS_ADDR));
    // Car 2 of four stands opposite car 0, at x 0 and z about -3000, so the 4000 further back puts
    // it near -7000.
    const GuestAddr other = t2_obj_record(t2_rd_i32(T2_MOBJ_CARS_ADDR + 8 * 2));
    ASSERT_NE(chosen, 0u);
    ASSERT_NE(other, 0u);
    EXPECT_NEAR(t2_get(chosen, T2OBJREC_HEIGHT), 200, 20);  // truncated steps stop short
    // The front place is at z 2800, so the chosen car has come forward by 200.
    EXPECT_NEAR(t2_get(chosen, T2OBJREC_Z), 3000, 20);
    EXPECT_NEAR(t2_get(other, T2OBJREC_HEIGHT), -1200, 30);
    EXPECT_NEAR(t2_get(other, T2OBJREC_X), 0, 30);
    EXPECT_NEAR(t2_get(other, T2OBJREC_Z), t2_rd_i32(place(2) + 8) - 4000, 60);
    EXPECT_EQ(t2_rd_i32(T2_EDITING_ADDR), 1);
}

// One size a test: a shot leaves the page's picture loaded.
TEST_F(ArcadeCarPage, ItsPictureAt320x200) {
    const ShotStats s = page_shot(t2m_page_arcade_car, 20, "arcade.ppm");
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.9) << "the page picture under the cars";
}

TEST_F(ArcadeCarPage, ItsPictureAt640x400) {
    // Set before the page runs, so that it draws at 640 x 400; the width of the shot confirms it.
    high_res();
    const ShotStats s = page_shot(t2m_page_arcade_car, 20, "arcade_h.ppm");
    ASSERT_EQ(s.width, 640);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.9) << "the page picture under the cars";
}

}  // namespace
