// The standings page: points by place, a race the player did not finish,
// equal points, the grid slots of the next race, the end of a league won or
// lost with what a win opens, a race counted once however often the page
// opens, places and entries outside the tables, and the page's picture.
#include <array>

#include "page_fixture.h"
#include "sequel/menu/page_standings.h"
#include "sequel/runtime/guest_math.h"

namespace {

struct Standings : PageTest {
    void SetUp() override {
        PageTest::SetUp();
        t2m_standings_reset_run();
        set_choice(T2CHOICE_TEAM, 1);
        set_choice(T2CHOICE_LEAGUE, 0);
        set_choice(T2CHOICE_RACES_RUN, 1);
        set_choice(T2CHOICE_LEAGUE_OPEN, 0);
        set_choice(T2CHOICE_TRACKS_OPEN, 0);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 4);
        const char *names[4] = {"JRV", "AAA", "BBB", "CCC"};
        for (int k = 0; k < 4; k++) {
            t2_set(t2_car_entry(k), T2ENTRY_TEAM, (1 + k) & 3);
            t2_set(t2_car_entry(k), T2ENTRY_CAR, k);
            t2_guest_put_string(t2_car_entry(k) + T2ENTRY_INITIALS.off, names[k], 4);
            set_points(k, 0);
            set_team_flag(k, 0);
        }
        t2_wr_i32(T2_EDITING_ADDR, 0);
    }
    void set_points(int k, int32_t p) { t2_set(standing_row(k), T2STAND_POINTS, p); }
    int32_t points(int k) { return t2_get(standing_row(k), T2STAND_POINTS); }
    int32_t row_team(int k) { return t2_get(standing_row(k), T2STAND_TEAM); }
    std::string row_initials(int k) { return guest_text(t2_addr(standing_row(k), T2STAND_INITIALS)); }
    void set_team_flag(int t, int32_t v) {
        t2_set(team_record(t), T2TEAM_LEAGUE_WON, v);
    }
    int32_t team_flag(int t) {
        return t2_get(team_record(t), T2TEAM_LEAGUE_WON);
    }
    // A finished race: entry order[p - 1] at place p.
    void finished_race(std::array<int, 4> order) {
        t2_set(t2_car_addr(0), T2CAR_FLAGS, T2CAR_FLAG_FINISHED | T2CAR_FLAG_DONE);
        t2_set(T2_RESULTS_ADDR, T2RESULTS_COUNT, 4);
        for (int p = 1; p <= 4; p++) {
            const int k = order[(size_t)p - 1];
            t2_set(T2_RESULTS_ADDR, T2RESULTS_TEAM, p - 1, (1 + k) & 3);
            t2_set(T2_RESULTS_ADDR, T2RESULTS_CAR, p - 1, k);
            t2_set(T2_RESULTS_ADDR, T2RESULTS_INDEX, p - 1, k);
            t2_set(T2_RESULTS_ADDR, T2RESULTS_TIME, p - 1, 100.0f + (float)p);
        }
    }
    // A race the player did not finish: car k at place places[k].
    void unfinished_race(std::array<int32_t, 4> places) {
        t2_set(t2_car_addr(0), T2CAR_FLAGS, T2CAR_FLAG_DONE);
        t2_guest_memset(T2_RESULTS_ADDR, T2_RESULTS_SIZE, 0);
        for (int k = 0; k < 4; k++) {
            t2_set(t2_car_addr(k), T2CAR_PLACE, places[(size_t)k]);
            t2_set(t2_car_addr(k), T2CAR_RACE_TIME, 200.0f + (float)k);
        }
    }
    std::array<int32_t, 4> all_points() { return {points(0), points(1), points(2), points(3)}; }
    std::array<int32_t, 4> grid() {
        std::array<int32_t, 4> g{};
        for (int k = 0; k < 4; k++) g[(size_t)k] = t2_get(t2_car_entry(k), T2ENTRY_GRID);
        return g;
    }
};

TEST_F(Standings, PointsByPlaceAndTheRowsTeamsAndInitials) {
    finished_race({2, 0, 3, 1});
    ScopedEnv k("GV_T2MKEYS", keys({kEnter}).c_str());
    ASSERT_TRUE(run_page(t2m_page_standings));
    EXPECT_EQ(all_points(), (std::array<int32_t, 4>{6, 0, 10, 3}));
    for (int r = 0; r < 4; r++) {
        EXPECT_EQ(row_team(r), (1 + r) & 3);
        EXPECT_EQ(row_initials(r), r == 0 ? "JRV" : std::string(3, (char)('A' + r - 1)));
    }
    // Races are left: Enter goes on to the next race, the leader from the last grid slot.
    EXPECT_EQ(next(), T2PAGE_NEXT_RACE);
    EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 1.0f);
    EXPECT_EQ(grid(), (std::array<int32_t, 4>{2, 0, 3, 1}));
}

TEST_F(Standings, ARaceThePlayerDidNotFinish) {
    struct Case {
        std::array<int32_t, 4> places;     // by car
        std::array<int32_t, 4> index;      // the results' entry by place
        std::array<int32_t, 4> points;     // by entry
        bool moved;
    };
    const Case cases[] = {
        // The player was second: the last car moves up into second, the player goes last.
        {{2, 1, 4, 3}, {1, 2, 3, 0}, {0, 10, 6, 3}, true},
        // The player was first.
        {{1, 3, 2, 4}, {3, 2, 1, 0}, {0, 3, 6, 10}, true},
        // Already last: nothing moves.
        {{4, 1, 2, 3}, {1, 2, 3, 0}, {0, 10, 6, 3}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "player's place " << c.places[0]);
        t2m_standings_reset_run();
        for (int k = 0; k < 4; k++) set_points(k, 0);
        unfinished_race(c.places);
        EXPECT_EQ(t2m_standings_add_points(), 1);
        EXPECT_EQ(t2_get(T2_RESULTS_ADDR, T2RESULTS_COUNT), 4);
        for (int p = 1; p <= 4; p++) {
            const int32_t k = c.index[(size_t)p - 1];
            EXPECT_EQ(t2_get(T2_RESULTS_ADDR, T2RESULTS_INDEX, p - 1), k) << p;
            EXPECT_EQ(t2_get(T2_RESULTS_ADDR, T2RESULTS_TEAM, p - 1), (1 + k) & 3) << p;
            EXPECT_EQ(t2_get(T2_RESULTS_ADDR, T2RESULTS_CAR, p - 1), k) << p;
            const float time = p == 4 && c.moved ? 3599.999f : 200.0f + (float)k;
            EXPECT_EQ(t2_get(T2_RESULTS_ADDR, T2RESULTS_TIME, p - 1), time) << p;
        }
        EXPECT_EQ(all_points(), c.points);
    }
}

TEST_F(Standings, EqualPointsKeepTheEntriesOrderOnTheGrid) {
    struct Case {
        std::array<int32_t, 4> points;
        std::array<int32_t, 4> grid;
    };
    const Case cases[] = {
        {{6, 10, 6, 3}, {2, 3, 1, 0}},
        {{5, 5, 5, 5}, {3, 2, 1, 0}},
        {{0, 3, 3, 12}, {0, 2, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.points[0]);
        for (int k = 0; k < 4; k++) set_points(k, c.points[(size_t)k]);
        t2_set(T2_RESULTS_ADDR, T2RESULTS_COUNT, 0);  // no places: no points
        t2_set(t2_car_addr(0), T2CAR_FLAGS, T2CAR_FLAG_FINISHED);
        t2m_standings_reset_run();
        ScopedEnv k("GV_T2MKEYS", keys({kEnter}).c_str());
        ASSERT_TRUE(run_page(t2m_page_standings));
        EXPECT_EQ(all_points(), c.points);
        EXPECT_EQ(grid(), c.grid);
    }
}

TEST_F(Standings, TheEndOfALeagueWonOrLost) {
    struct Case {
        int32_t league;
        bool player_leads;
        int32_t other_flags;  // teams 0, 2, 3's flags (the player's team is 1)
        int32_t league_open, tracks_open;
        int32_t expect_league_open, expect_tracks_open, expect_flag, expect_state, expect_next;
    };
    const Case cases[] = {
        {0, true, 0, 0, 0, 1, 1, 0, 1, T2PAGE_LEAGUE_SCENE},
        {0, false, 0, 0, 0, 0, 0, 0, 2, T2PAGE_LEAGUE_CHOICE},
        // A win never lowers what is open.
        {1, true, 0, 3, 3, 3, 3, 0, 1, T2PAGE_LEAGUE_SCENE},
        {2, true, 0, 1, 1, 3, 3, 0, 1, T2PAGE_LEAGUE_SCENE},
        // The fourth league gives the team's flag; all four flags open every track.
        {3, true, 0, 3, 3, 3, 3, 1, 1, T2PAGE_LEAGUE_SCENE},
        {3, true, 1, 3, 3, 3, 4, 1, 1, T2PAGE_LEAGUE_SCENE},
        {3, false, 1, 3, 3, 3, 3, 0, 2, T2PAGE_LEAGUE_CHOICE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "league " << c.league << " leads " << c.player_leads);
        t2m_standings_reset_run();
        set_choice(T2CHOICE_LEAGUE, c.league);
        const int32_t races = t2_rd_i32(T2_LEAGUE_TABLE_ADDR + T2_LEAGUE_ROW_SIZE * (GuestAddr)c.league);
        set_choice(T2CHOICE_RACES_RUN, races);
        set_choice(T2CHOICE_LEAGUE_OPEN, c.league_open);
        set_choice(T2CHOICE_TRACKS_OPEN, c.tracks_open);
        for (int t : {0, 2, 3}) set_team_flag(t, c.other_flags);
        set_team_flag(1, 0);
        for (int k = 0; k < 4; k++) set_points(k, 0);
        set_points(c.player_leads ? 0 : 2, 30);
        set_points(c.player_leads ? 2 : 0, 20);
        t2_set(T2_RESULTS_ADDR, T2RESULTS_COUNT, 0);
        t2_set(t2_car_addr(0), T2CAR_FLAGS, T2CAR_FLAG_FINISHED);
        t2_wr_i32(T2_EDITING_ADDR, 0);
        // Enter on the table tells the end; the second leaves.
        ScopedEnv k("GV_T2MKEYS", keys({kEnter, kEnter}).c_str());
        ASSERT_TRUE(run_page(t2m_page_standings));
        EXPECT_EQ(choice(T2CHOICE_LEAGUE_OPEN), c.expect_league_open);
        EXPECT_EQ(choice(T2CHOICE_TRACKS_OPEN), c.expect_tracks_open);
        EXPECT_EQ(team_flag(1), c.expect_flag);
        EXPECT_EQ(t2_rd_i32(T2_EDITING_ADDR), c.expect_state) << "the state word stays";
        EXPECT_EQ(next(), c.expect_next);
    }
}

TEST_F(Standings, ARaceIsCountedOnceHoweverOftenThePageOpens) {
    finished_race({0, 1, 2, 3});
    for (int pass = 0; pass < 3; pass++) {
        testing::internal::CaptureStderr();
        ScopedEnv k("GV_T2MKEYS", keys({kEnter}).c_str());
        ASSERT_TRUE(run_page(t2m_page_standings));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(all_points(), (std::array<int32_t, 4>{10, 6, 3, 0})) << "pass " << pass;
        if (pass > 0) {
            EXPECT_NE(err.find("tarvok 2: the league's race 1 is counted already"), std::string::npos) << err;
        }
    }
    // The next race of the league counts again.
    set_choice(T2CHOICE_RACES_RUN, 2);
    EXPECT_EQ(t2m_standings_add_points(), 1);
    EXPECT_EQ(all_points(), (std::array<int32_t, 4>{20, 12, 6, 0}));
}

TEST_F(Standings, PlacesAndEntriesOutsideTheTablesAreRefused) {
    // A car without a place: nothing is written before the results' places.
    unfinished_race({2, 1, 3, 0});
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2m_standings_add_points(), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tarvok 2: car 3's place 0 is out of range; it gets no points"), std::string::npos) << err;
    EXPECT_EQ(t2_get(T2_RESULTS_ADDR, T2RESULTS_COUNT), 4);
    EXPECT_EQ(t2_get(T2_RESULTS_ADDR, T2RESULTS_INDEX, 1 - 1), 1);
    EXPECT_EQ(t2_get(T2_RESULTS_ADDR, T2RESULTS_INDEX, 3 - 1), 2);
    EXPECT_EQ(t2_get(T2_RESULTS_ADDR, T2RESULTS_INDEX, 4 - 1), 0) << "the player last";
    // Place 2 took place 4's zeros, which name entry 0: the player gets second place's points.
    EXPECT_EQ(all_points(), (std::array<int32_t, 4>{6, 10, 3, 0}));

    // A finished race whose results name an entry the race has not, or more places than four.
    t2m_standings_reset_run();
    for (int k = 0; k < 4; k++) set_points(k, 0);
    finished_race({0, 1, 2, 3});
    t2_set(T2_RESULTS_ADDR, T2RESULTS_INDEX, 2 - 1, 6);
    t2_set(T2_RESULTS_ADDR, T2RESULTS_COUNT, 9);
    const int32_t after = t2_rd_i32(T2_RESULTS_ADDR + T2_RESULTS_SIZE);
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2m_standings_add_points(), 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("place 2 names car entry 6, which the race has not"), std::string::npos) << err;
    EXPECT_NE(err.find("the results' car count 9 is out of range; 4 is taken"), std::string::npos) << err;
    EXPECT_EQ(all_points(), (std::array<int32_t, 4>{10, 0, 3, 0}));
    EXPECT_EQ(t2_rd_i32(T2_RESULTS_ADDR + T2_RESULTS_SIZE), after);
}

TEST_F(Standings, ThePicturesOfTheTableAndTheEnd) {
    finished_race({0, 1, 2, 3});
    const ShotStats table = page_shot(t2m_page_standings, 5, "table.ppm");
    EXPECT_EQ(table.width, 320);
    EXPECT_GT(table.colours, 8);
    EXPECT_GT(table.lit, 0.5);
    // After the last race: the table, then the won message over the same picture.
    set_choice(T2CHOICE_RACES_RUN, 4);
    next_pass();
    t2m_standings_reset_run();
    const ShotStats last = page_shot(t2m_page_standings, 5, "last.ppm");
    ScopedEnv k("GV_T2MKEYS", keys({kEnter}).c_str());
    next_pass();
    t2m_standings_reset_run();
    const ShotStats won = page_shot(t2m_page_standings, 6, "won.ppm");
    EXPECT_EQ(won.width, 320);
    EXPECT_NE(read_ppm(tmp / "won.ppm").pixels, read_ppm(tmp / "last.ppm").pixels);
    EXPECT_NE(read_ppm(tmp / "last.ppm").pixels, read_ppm(tmp / "table.ppm").pixels);
    EXPECT_EQ(t2_rd_i32(T2_EDITING_ADDR), 1);
    EXPECT_GT(last.lit, 0.5);
}

}  // namespace
