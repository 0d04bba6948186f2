// The plain menu's league: the conditions of its races, the switches of the
// next race, the report's points and order, what a win opens, and the two
// home files (the openings and the car set-ups) with damaged contents and
// writes that fail.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "menu_fixture.h"
#include "mk_sequel_menu.h"
#include "sequel/menu/plain_league.h"

namespace {

// The league record lives in one slot for the whole process and the next race's switches live in
// the environment. Both outlast a test, so they are cleared before each one; otherwise a win or a
// switch from an earlier test, or from the shell, would be taken over.
struct PlainLeague : MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        forget_league();
        for (const char *s : {"GV_T2REPORTTEST", "GV_TRACK", "GV_COND", "GV_DIFF", "GV_CAR", "GV_TEAM", "GV_T2SEED",
                              "GV_T2LEAGUE", "GV_T2GAME"})
            env_unset(s);
    }
    void TearDown() override {
        forget_league();
        env_unset("GV_T2REPORTTEST");
        MenuTest::TearDown();
    }
    // Slot 7 empty again, as in a new process.
    static void forget_league() {
        // Freeing alone would leave the old pointer in the slot, and the next t2m_league_get would
        // return it. A T2League pointer taken before this call is dead after it.
        mem_free(app_slot_get(SLOT_T2_LEAGUE));
        app_slot_set(SLOT_T2_LEAGUE, nullptr);
    }
    std::string home(const char *name) { return tmp / (std::string("home/") + name); }
    static std::string sw(const char *name) {
        const char *v = env_get(name);
        return v ? v : "(unset)";
    }
};

// Worked out by hand (in 32-bit unsigned arithmetic) from the generator's rule.
TEST_F(PlainLeague, ConditionsOfEachRaceByLeagueAndSeed) {
    struct Case {
        int league;
        uint32_t seed;
        int conditions[6];
        uint32_t seeds[6];
    };
    // Once no special race is left, the seed of race r is seed x (r + 1) modulo 2^32: for seed 99
    // the fifth race has 495, and for 0x80000001 the fourth has 4, the higher bits being lost.
    // Until then the values come from the generator. Only as many entries of a row are compared as
    // the league has races.
    const Case cases[] = {
        {1, 1, {1, 0, 0, 0, 0}, {2524885223u, 2, 3, 4, 5}},
        {1, 0x1234567, {2, 0, 0, 0, 0}, {2084668349u, 38177486u, 57266229u, 76354972u, 95443715u}},
        {2, 99, {0, 0, 1, 2, 0, 0}, {1873839200u, 3747666055u, 1326525614u, 3200352469u, 495, 594}},
        {3, 5, {2, 0, 1, 0, 0, 0}, {2701728395u, 2445230203u, 3667839132u, 20, 25, 30}},
        {3, 0x80000001u, {1, 1, 0, 0, 0, 0}, {377401575u, 2207042835u, 2147483651u, 4, 2147483653u, 6}},
    };
    for (const Case &c : cases) {
        int32_t left = c.league < 2 ? c.league : 2;
        for (int r = 0; r < k_t2m_league_rows[c.league].races; r++) {
            SCOPED_TRACE(testing::Message() << "league " << c.league << " seed " << c.seed << " race " << r);
            // The pick comes first: it lowers `left` through the pointer when it gives a special
            // race, and the two seed functions return the seed that belongs to the last pick.
            EXPECT_EQ(t2m_league_pick_condition(c.league, r, &left, c.seed), c.conditions[r]);
            EXPECT_EQ(t2m_league_race_seed(), c.seeds[r]);
            EXPECT_EQ(t2m_league_random_seed(), c.seeds[r]);
        }
        EXPECT_EQ(left, 0);
    }
}

// The rows above fix a few exact results; this test checks the rule over 2000 odd seeds for four
// leagues: league 0 has no special race, league 1 has one, leagues 2 and 3 have two. A change to
// the picker's chances that lets it run out of races before it has placed them fails here.
TEST_F(PlainLeague, EveryLeagueHasItsSpecialRacesWhateverTheSeed) {
    for (int league = 0; league < 4; league++) {
        const int want = league < 2 ? league : 2;
        for (uint32_t seed = 1; seed < 4000; seed += 2) {
            int32_t left = want;
            int specials = 0, last_special = -1;
            for (int r = 0; r < k_t2m_league_rows[league].races; r++) {
                const int c = t2m_league_pick_condition(league, r, &left, seed);
                ASSERT_GE(c, 0);
                ASSERT_LE(c, 2);
                const int track = t2m_track_of_position(r);
                // Track 5 is fog, track 1 either, the others night.
                if (c != 0 && track == 5) {
                    ASSERT_EQ(c, 2);
                }
                if (c != 0 && track != 1 && track != 5) {
                    ASSERT_EQ(c, 1);
                }
                if (c != 0) specials++, last_special = r;
            }
            ASSERT_EQ(specials, want) << "league " << league << " seed " << seed;
            // League 1's special race comes at the latest on its fourth race
            // (its slack leaves the fifth without one).
            if (league == 1) {
                ASSERT_LE(last_special, 3) << seed;
            }
        }
    }
}

TEST_F(PlainLeague, TheNextRacesSwitches) {
    T2League l{};
    // The arguments are league 1, team 2, car 3 and seed 1, so the first race repeats the first
    // row of the conditions test: condition 1 and seed 2524885223. Setting the switches is also
    // what makes the pick, so specials_left drops from 1 to 0.
    t2m_league_start(&l, 1, 2, 3, 1);
    EXPECT_EQ(l.specials_left, 1);
    EXPECT_EQ(t2m_set_race_env(&l), 1);  // race 0: track order[0] + 1
    EXPECT_EQ(sw("GV_TRACK"), "1");
    EXPECT_EQ(sw("GV_COND"), "1");
    EXPECT_EQ(sw("GV_DIFF"), "1");  // league 1's level
    EXPECT_EQ(sw("GV_CAR"), "3");
    EXPECT_EQ(sw("GV_TEAM"), "2");
    EXPECT_EQ(sw("GV_T2SEED"), "2524885223");  // "%u", above the int range
    EXPECT_EQ(sw("GV_T2LEAGUE"), "1");
    EXPECT_EQ(sw("GV_T2GAME"), "2");
    EXPECT_EQ(l.specials_left, 0);
    const int tracks[8] = {1, 3, 4, 5, 6, 2, 7, 1};
    for (int r = 0; r < 8; r++) {
        l.races_run = r;
        EXPECT_EQ(t2m_set_race_env(&l), tracks[r]) << r;
    }
    // A made-up report can leave any race count: the track stays one of the seven.
    l.races_run = -5;
    // The index is wrapped upwards: -5 + 7 = 2, and entry 2 of the table above is track 4. A plain
    // remainder in C++ would stay negative and point before the start of the order.
    EXPECT_EQ(t2m_set_race_env(&l), 4);
}

TEST_F(PlainLeague, PointsByPlaceOnlyForCarSlotsOfTheTable) {
    T2League l{};
    t2m_league_start(&l, 0, 1, 0, 1);
    // First place goes to car 2 and earns 10. Cars -1 and 7 are outside the four slots and are
    // passed over. Car 0 is fourth and stays at 0. The count of 9 must not give points for more
    // than the four places.
    const int32_t slots[4] = {2, -1, 7, 0};  // damaged rows: no points, no write outside
    for (int p = 0; p < 4; p++) l.results[p].car = slots[p];
    l.result_count = 9;
    l.results_ready = 1;
    t2m_league_add_points(&l);
    EXPECT_EQ(l.points[0], 0);
    EXPECT_EQ(l.points[2], 10);
    EXPECT_EQ(l.points[1] + l.points[3], 0);
    EXPECT_EQ(l.races_run, 1);
    EXPECT_EQ(l.results_ready, 0);
    EXPECT_EQ(l.highest_league, 0) << "the words after the table untouched";
    // A negative count stands for no places at all. The first call has also set results_ready back
    // to 0, so this one has nothing to add and car 2 keeps its 10.
    l.result_count = -3;
    t2m_league_add_points(&l);
    EXPECT_EQ(l.points[2], 10);
}

// The report's swaps: an earlier slot stays first on equal points unless a
// later slot with more points swapped it back.
TEST_F(PlainLeague, TheOrderOfTheReportsSwaps) {
    struct Case {
        int32_t points[4];
        int32_t order[4];
    };
    // A place is compared with those after it and swapped at once. With {3, 3, 13, 0}, slot 2
    // changes places with slot 0, which so lands behind slot 1: {2, 1, 0, 3}. A stable sort would
    // give {2, 0, 1, 3}, so it is no replacement.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 1, 2, 3}},
        {{6, 10, 10, 3}, {1, 2, 0, 3}},
        {{10, 16, 16, 16}, {1, 2, 3, 0}},
        {{3, 3, 13, 0}, {2, 1, 0, 3}},
        {{5, 5, 5, 0}, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        T2League l{};
        std::memcpy(l.points, c.points, sizeof l.points);
        int32_t order[4];
        t2m_league_order(&l, order);
        EXPECT_EQ(std::vector<int32_t>(order, order + 4), std::vector<int32_t>(c.order, c.order + 4))
            << c.points[0] << " " << c.points[1] << " " << c.points[2] << " " << c.points[3];
    }
}

TEST_F(PlainLeague, AWinOpensWhatItsLeagueGives) {
    struct Case {
        int league;
        int32_t highest, tracks, fifth[4];
        int team;
        int32_t want_highest, want_tracks, want_fifth[4];
    };
    // A win of league n opens league and track level n + 1, up to 3, and never lowers what is
    // open. League 3 gives the team's fifth car as well; with all four of them the track level
    // goes to 4. Team 7 counts as 3, so the index stays inside the four flags.
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0, 0}, 1, 1, 1, {0, 0, 0, 0}},
        {1, 3, 3, {0, 0, 0, 0}, 0, 3, 3, {0, 0, 0, 0}},  // nothing lower than what is open
        {2, 2, 1, {0, 0, 0, 0}, 0, 3, 3, {0, 0, 0, 0}},
        {3, 3, 3, {0, 1, 0, 0}, 2, 3, 3, {0, 1, 1, 0}},
        // The last fifth car of the four opens the tracks' last level.
        {3, 3, 3, {1, 1, 0, 1}, 2, 3, 4, {1, 1, 1, 1}},
        {3, 3, 3, {1, 1, 1, 0}, 7, 3, 4, {1, 1, 1, 1}},  // team 7 is team 3
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.league);
        // t2m_league_finish adds to what the file holds. The second row leaves league 3 and tracks
        // 3 there, which would give the third row its expected values even if its own win opened
        // nothing.
        std::remove(home("gravlin.t2champ").c_str());  // each case's own openings
        T2League l{};
        l.highest_league = c.highest;
        l.tracks_level = c.tracks;
        std::memcpy(l.fifth, c.fifth, sizeof l.fifth);
        t2m_league_start(&l, c.league, c.team, 0, 1);
        const int32_t won[4] = {0, 1, 2, 3};
        ASSERT_EQ(t2m_league_finish(&l, won), 1);
        EXPECT_EQ(l.highest_league, c.want_highest);
        EXPECT_EQ(l.tracks_level, c.want_tracks);
        EXPECT_EQ(std::vector<int32_t>(l.fifth, l.fifth + 4), std::vector<int32_t>(c.want_fifth, c.want_fifth + 4));
        char line[128];
        std::snprintf(line, sizeof line, "league %d tracks %d fifth %d %d %d %d\n", c.want_highest, c.want_tracks,
                      c.want_fifth[0], c.want_fifth[1], c.want_fifth[2], c.want_fifth[3]);
        EXPECT_EQ(read_text(home("gravlin.t2champ")), line);
    }
    // A loss opens nothing and writes nothing.
    std::remove(home("gravlin.t2champ").c_str());
    T2League l{};
    t2m_league_start(&l, 0, 0, 0, 1);
    // The first entry is the car slot in first place. The player is slot 0, so a 1 there is a
    // loss, even with the player second.
    const int32_t lost[4] = {1, 0, 2, 3};
    EXPECT_EQ(t2m_league_finish(&l, lost), 0);
    EXPECT_EQ(l.highest_league, 0);
    EXPECT_FALSE(file_exists(home("gravlin.t2champ")));
}

// Another copy of the program in this home opened more since this one read
// the openings: a win adds what it opens to those, never writes them over.
TEST_F(PlainLeague, AWinKeepsWhatAnotherCopyOpenedSince) {
    struct Case {
        const char *what;
        const char *theirs;  // the file when the league ends
        int league, team;
        const char *want;
    } cases[] = {
        {"a higher league and tracks, a fifth car", "league 3 tracks 2 fifth 0 0 1 0\n", 0, 1,
         "league 3 tracks 2 fifth 0 0 1 0\n"},
        {"three fifth cars and this copy's fourth", "league 3 tracks 3 fifth 1 1 0 1\n", 3, 2,
         "league 3 tracks 4 fifth 1 1 1 1\n"},
        {"less than this copy's", "league 0 tracks 0 fifth 0 0 0 0\n", 1, 0, "league 2 tracks 2 fifth 0 0 0 0\n"},
        {"a damaged file", "league", 1, 0, "league 2 tracks 2 fifth 0 0 0 0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forget_league();
        std::remove(home("gravlin.t2champ").c_str());
        std::remove(home("gravlin.t2champ.damaged").c_str());
        T2League *l = t2m_league_get();  // no file yet: nothing open
        ASSERT_NE(l, nullptr);
        // The file changes after the record was read, so the win has to read it again before
        // saving. In the second row the file has cars 0, 1 and 3 and the win adds car 2; all four
        // are there only once the two are joined, so the check for track level 4 has to follow the
        // joining.
        write_text(home("gravlin.t2champ"), c.theirs);
        t2m_league_start(l, c.league, c.team, 0, 1);
        const int32_t won[4] = {0, 1, 2, 3};
        testing::internal::CaptureStderr();
        ASSERT_EQ(t2m_league_finish(l, won), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        // A damaged one is kept aside: the openings in memory stand, and
        // what the win opens is added to them.
        EXPECT_EQ(err, std::strcmp(c.theirs, "league") == 0
                           ? "menu: " + home("gravlin.t2champ") +
                                 " is damaged; the openings in memory stand; it is kept as gravlin.t2champ.damaged\n"
                           : "");
        EXPECT_EQ(read_text(home("gravlin.t2champ")), c.want);
        char line[128];
        t2m_champ_format(l, line, sizeof line);
        EXPECT_EQ(std::string(line), c.want) << "the record as the file";
    }
}

TEST_F(PlainLeague, TheReportTestNineIsAWinOfLeagueZeroAndWritesTheFile) {
    T2League *l = t2m_league_get();
    ASSERT_NE(l, nullptr);
    env_set("GV_T2REPORTTEST", "9");
    // Report 9 stands just before the end of league 0: three races run and the fourth's results
    // waiting. The calls after it are in the order they need: points first, then the order made
    // from them, then the finish that reads the order.
    t2m_league_report_test(l, 9);
    EXPECT_EQ(l->active, 1);
    EXPECT_EQ(l->races_run, 3);
    t2m_league_add_points(l);
    EXPECT_EQ(l->races_run, 4);  // league 0's four races: over
    int32_t order[4];
    t2m_league_order(l, order);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(l->points[0], 10);
    EXPECT_EQ(t2m_league_finish(l, order), 1);
    EXPECT_EQ(read_text(home("gravlin.t2champ")), "league 1 tracks 1 fifth 0 0 0 0\n");

    // Any other n: the player last after n - 1 races, and the next race's
    // condition the same in every run.
    t2m_league_report_test(l, 2);
    t2m_league_add_points(l);
    t2m_league_order(l, order);
    EXPECT_EQ(order[3], 0);
    EXPECT_EQ(l->races_run, 2);
    EXPECT_EQ(t2m_set_race_env(l), 4);
    const std::string seed = sw("GV_T2SEED");
    // With GV_T2REPORTTEST set above, two calls must give the same seed. If they differed, the
    // second report below would put another value into GV_T2SEED than the first.
    EXPECT_EQ(t2m_league_new_seed(), t2m_league_new_seed());
    t2m_league_report_test(l, 2);
    t2m_league_add_points(l);
    t2m_set_race_env(l);
    EXPECT_EQ(sw("GV_T2SEED"), seed);
}

TEST_F(PlainLeague, TheOpeningsFile) {
    struct Case {
        const char *text;
        int whole;
        int32_t highest, tracks, fifth[4];
    };
    // A number out of range becomes 0 without spoiling the others: league goes up to 3 and tracks
    // up to 4, so 7 and 5 both end as 0, and so does 99999999999, too big for 32 bits. The result
    // is 1 as long as the words and all six numbers are there; the line end is optional.
    const Case cases[] = {
        {"league 2 tracks 3 fifth 1 0 0 1\n", 1, 2, 3, {1, 0, 0, 1}},
        {"league 7 tracks 4 fifth 0 0 0 0\n", 1, 0, 4, {0, 0, 0, 0}},
        {"league -1 tracks 5 fifth 2 0 -4 0", 1, 0, 0, {2, 0, -4, 0}},  // the fifth flags as read
        {"league 3 tracks 2 fifth 1 1\n", 0, 0, 0, {0, 0, 0, 0}},        // short: all six zero
        {"league 99999999999 tracks 1 fifth 0 0 0 0", 1, 0, 1, {0, 0, 0, 0}},
        {"LEAGUE 1 tracks 1 fifth 0 0 0 0", 0, 0, 0, {0, 0, 0, 0}},
        {"", 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        T2League l{};
        // A value is left in the record before the call, so that the texts that do not parse must
        // set it back to 0 and not merely leave the record alone.
        l.fifth[1] = 5;
        EXPECT_EQ(t2m_champ_parse(c.text, std::strlen(c.text), &l), c.whole) << c.text;
        EXPECT_EQ(l.highest_league, c.highest) << c.text;
        EXPECT_EQ(l.tracks_level, c.tracks) << c.text;
        EXPECT_EQ(std::vector<int32_t>(l.fifth, l.fifth + 4), std::vector<int32_t>(c.fifth, c.fifth + 4)) << c.text;
    }
}

TEST_F(PlainLeague, TheRecordReadsTheGeneratorsFileOnceAProcess) {
    const int fifth[4] = {0, 1, 0, 1};
    ASSERT_TRUE(mk_write_file(home("gravlin.t2champ"), mk_t2_champ_bytes(2, 3, fifth)));
    T2League *l = t2m_league_get();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->highest_league, 2);
    EXPECT_EQ(l->tracks_level, 3);
    EXPECT_EQ(l->fifth[1] + l->fifth[3], 2);
    EXPECT_EQ(l->active, 0);
    // Kept in slot 7: a later file is not read again.
    ASSERT_TRUE(mk_write_file(home("gravlin.t2champ"), mk_t2_champ_bytes(0, 0, fifth)));
    EXPECT_EQ(t2m_league_get(), l);
    EXPECT_EQ(l->highest_league, 2);
}

TEST_F(PlainLeague, ADamagedOpeningsFileIsSaidAndOpensNothing) {
    ASSERT_TRUE(mk_write_file(home("gravlin.t2champ"), mk_bytes("league 3 tracks")));
    testing::internal::CaptureStderr();
    T2League *l = t2m_league_get();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->highest_league, 0);
    EXPECT_EQ(err, "menu: " + home("gravlin.t2champ") +
                       " is damaged; no league or track beyond the first is open; it is kept as gravlin.t2champ.damaged\n");
    EXPECT_EQ(read_text(home("gravlin.t2champ.damaged")), "league 3 tracks") << "the file is kept as it was";
    EXPECT_FALSE(file_exists(home("gravlin.t2champ")));
}

TEST_F(PlainLeague, AFailedWriteIsSaid) {
    T2League l{};
    l.highest_league = 2;
    // The save works first, so the failure after the change of home is due to the path alone. A
    // plain file stands where a directory is needed, which the system refuses whatever rights the
    // user has.
    ASSERT_EQ(t2m_champ_save(&l), 1);
    ASSERT_TRUE(mk_write_file(tmp / "blocked", Bytes{1}));
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "blocked/home").c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2m_champ_save(&l), 0);
    T2SetupTable t;
    t2m_setups_default(&t);
    EXPECT_EQ(t2m_setups_save(&t), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "gravlin: cannot write " + (tmp / "blocked/home/gravlin.t2champ") +
                       " (not a directory)\ngravlin: cannot write " + (tmp / "blocked/home/gravlin.t2setup") +
                       " (not a directory)\n");
}

// --- The set-ups ---

TEST_F(PlainLeague, SetUpWordsAreBoundedAsTheyAreRead) {
    struct Case {
        const char *line;
        int32_t want[6];
        int bounded;
    };
    // Word 2, the tyre type, may be 0 to 2 and falls back to 0; the other five may be 0 to 4 and
    // fall back to 2. In "-1 -7 -1 0 5 -2" the fourth word alone is in range, which makes five
    // replacements. 2147483648 is one more than a 32-bit int holds and is replaced as well.
    const Case cases[] = {
        {"1 2 1 3 4 0", {1, 2, 1, 3, 4, 0}, 0},
        {"4 4 2 4 4 4", {4, 4, 2, 4, 4, 4}, 0},
        {"9 2 5 2 2 2", {2, 2, 0, 2, 2, 2}, 2},   // handling 9 -> 2, tyre type 5 -> 0
        {"-1 -7 -1 0 5 -2", {2, 2, 0, 0, 2, 2}, 5},
        {"3 3 3 3 3 3", {3, 3, 0, 3, 3, 3}, 1},
        {"2147483648 0 0 0 0 0", {2, 0, 0, 0, 0, 0}, 1},
    };
    for (const Case &c : cases) {
        T2SetupTable t;
        int bounded = -1;
        EXPECT_EQ(t2m_setups_parse(c.line, std::strlen(c.line), &t, &bounded), 1) << c.line;
        EXPECT_EQ(bounded, c.bounded) << c.line;
        EXPECT_EQ(std::vector<int32_t>(t.row[0][0][0].word, t.row[0][0][0].word + 6), std::vector<int32_t>(c.want, c.want + 6))
            << c.line;
        // The table is not initialised before the call, so the parser must fill the rows that the
        // text does not reach with the default.
        EXPECT_EQ(std::memcmp(&t.row[0][0][1], &k_t2m_setup_default, sizeof k_t2m_setup_default), 0);
    }
}

// Rows are six numbers one after the other, as "%d" reads them: a line end
// is a blank like any other, and the first row that does not give six
// numbers ends the reading.
TEST_F(PlainLeague, ARowOfFewerThanSixNumbersEndsTheReading) {
    struct Case {
        const char *what, *text;
        int rows, line;  // rows read; the line the row that did not read begins on
    } cases[] = {
        {"a short line", "1 1 1 1 1 1\n3 3 2 3 3 3\n4 4 0\n", 2, 3},
        {"a short line and more after it", "1 1 1 1 1 1\n3 3 2 3 3 3\n4 4 0\n0 0 0 0 0 0\n", 3, 4},
        {"two rows on one line", "1 1 1 1 1 1 3 3 2 3 3 3\nx\n", 2, 2},
        {"a row over two lines", "1 1 1\n1 1 1\n3 3 2\r\n3 3 3\n\n\n", 2, 7},
        {"a word in a row", "1 1 1 1 1 1\n3 3 2 3 3 3\n4 4 x 4 4 4\n", 2, 3},
    };
    for (const Case &c : cases) {
        const std::string text = c.text;
        T2SetupTable t;
        int bounded = 0, line = 0;
        EXPECT_EQ(t2m_setups_parse(text.data(), text.size(), &t, &bounded, nullptr, &line), c.rows) << c.what;
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_EQ(t.row[0][0][0].word[0], 1) << c.what;
        EXPECT_EQ(t.row[0][0][1].word[0], 3) << c.what;
        EXPECT_EQ(t.row[0][0][1].word[5], 3) << c.what;
        // A row that breaks off leaves nothing behind: after "4 4 x" its first word is the default
        // 2 and not the 4 already read.
        EXPECT_EQ(t.row[0][0][2].word[0], c.rows > 2 ? 4 : 2) << c.what << ": its default when not read";
        EXPECT_EQ(std::memcmp(&t.row[0][0][3], &k_t2m_setup_default, sizeof k_t2m_setup_default), 0) << c.what;
    }

    // Through the file: a clear line, the rows before it kept.
    const std::string text = cases[1].text;
    T2SetupTable t;
    ASSERT_TRUE(mk_write_file(home("gravlin.t2setup"), mk_bytes(text)));
    testing::internal::CaptureStderr();
    t2m_setups_load(&t);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "menu: " + home("gravlin.t2setup") +
                       ": set-up 4 (line 4) is not six numbers; it and the set-ups after it keep their defaults; it "
                       "is kept as gravlin.t2setup.damaged\n");
    EXPECT_EQ(t.row[0][0][2].word[1], 4);
    // The damaged file kept as it was; the rows read saved in its place, so
    // that the next start reads them without a word.
    EXPECT_EQ(read_text(home("gravlin.t2setup.damaged")), text);
    T2SetupTable again;
    testing::internal::CaptureStderr();
    t2m_setups_load(&again);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::memcmp(&again, &t, sizeof t), 0);
}

TEST_F(PlainLeague, FilesLargerThanTheirRowsAreReadAsFarAsTheRowsGo) {
    std::vector<MkT2SetupRow> rows(MK_T2_SETUP_ROWS);
    // The values are inside the allowed ranges, so no word is replaced, and they differ from one
    // row to the next, so a shifted row is noticed: row 7 is 2 3 0 0 1 2.
    for (int i = 0; i < MK_T2_SETUP_ROWS; i++)
        for (int w = 0; w < 6; w++) rows[(size_t)i].word[w] = (i + w) % (w == 2 ? 3 : 5);
    const Bytes whole = mk_t2_setup_bytes(rows);
    struct Case {
        const char *what;
        Bytes bytes;
        bool noted;
    };
    Bytes more_rows = whole, blanks = whole, junk = whole;
    for (int i = 0; i < 20000; i++) more_rows.insert(more_rows.end(), {'1', ' ', '1', ' ', '1', '\n'});
    blanks.resize(blanks.size() + 70000, ' ');  // past the bound of what is read
    junk.insert(junk.end(), {'x', '\n'});
    const Case cases[] = {{"more rows", more_rows, true}, {"blanks past the bound", blanks, true},
                          {"a word after the rows", junk, true}, {"a blank line after them", whole, false}};
    for (const Case &c : cases) {
        Bytes b = c.bytes;
        // One blank line after the rows is no surplus and must give no message, unlike the blanks
        // that run past what is read.
        if (!c.noted) b.push_back('\n');
        ASSERT_TRUE(mk_write_file(home("gravlin.t2setup"), b));
        T2SetupTable t;
        testing::internal::CaptureStderr();
        t2m_setups_load(&t);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string note = "menu: " + home("gravlin.t2setup") +
                                 numbered(" holds more than its 64 set-ups (", (long long)b.size()) +
                                 " bytes); the rest is ignored\n";
        EXPECT_EQ(err, c.noted ? note : "") << c.what;
        const T2SetupChoice *r = &t.row[0][0][0];
        for (int i = 0; i < MK_T2_SETUP_ROWS; i++)
            for (int w = 0; w < 6; w++) ASSERT_EQ(r[i].word[w], rows[(size_t)i].word[w]) << c.what << " row " << i;
        // Surplus text is ignored and not treated as damage, so the file is not moved aside.
        EXPECT_FALSE(file_exists(home("gravlin.t2setup.damaged"))) << c.what;
    }
    // The openings' line, followed by far more than is read.
    const int fifth[4] = {1, 0, 1, 0};
    Bytes champ = mk_t2_champ_bytes(3, 2, fifth);
    const size_t line = champ.size();
    champ.resize(line + 100000, 'z');
    ASSERT_TRUE(mk_write_file(home("gravlin.t2champ"), champ));
    testing::internal::CaptureStderr();
    T2League *l = t2m_league_get();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "menu: " + home("gravlin.t2champ") + numbered(" holds more than its line (", (long long)champ.size()) +
                  " bytes); the rest is ignored\n");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->highest_league, 3);
    EXPECT_EQ(l->tracks_level, 2);
    EXPECT_EQ(l->fifth[2], 1);
}

TEST_F(PlainLeague, UnreadableFilesAreKeptAside) {
    // Opening a pipe for reading normally waits until somebody opens it for writing. The loaders
    // have to see that it is not a file before they read it that way; if that check goes, this
    // test can hang.
    ASSERT_EQ(mkfifo(home("gravlin.t2setup").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(home("gravlin.t2champ").c_str(), 0644), 0);
    T2SetupTable t;
    testing::internal::CaptureStderr();
    t2m_setups_load(&t);
    T2League *l = t2m_league_get();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "menu: " + home("gravlin.t2setup") +
                  " cannot be read (it is not a file); the set-ups keep their defaults; it is kept as "
                  "gravlin.t2setup.damaged\n"
                  "menu: " + home("gravlin.t2champ") +
                  " cannot be read (it is not a file); no league or track beyond the first is open; it is kept as "
                  "gravlin.t2champ.damaged\n");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->highest_league, 0);
    EXPECT_EQ(std::memcmp(&t.row[3][3][3], &k_t2m_setup_default, sizeof k_t2m_setup_default), 0);
    // It is still a pipe under the new name: moving aside must rename, as a copy would have to
    // read it.
    EXPECT_TRUE(std::filesystem::is_fifo(home("gravlin.t2setup.damaged")));
    EXPECT_TRUE(std::filesystem::is_fifo(home("gravlin.t2champ.damaged")));
}

TEST_F(PlainLeague, TheGeneratorsSetUpsReadBackRowByRow) {
    std::vector<MkT2SetupRow> rows(MK_T2_SETUP_ROWS);
    for (int i = 0; i < MK_T2_SETUP_ROWS; i++)
        for (int w = 0; w < 6; w++) rows[(size_t)i].word[w] = (i + w) % (w == 2 ? 3 : 5);
    ASSERT_TRUE(mk_write_file(home("gravlin.t2setup"), mk_t2_setup_bytes(rows)));
    T2SetupTable t;
    testing::internal::CaptureStderr();
    t2m_setups_load(&t);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Line 16 team + 4 car + set-up - 1.
    for (int team = 0; team < 4; team++)
        for (int car = 0; car < 4; car++)
            for (int s = 1; s <= 4; s++)
                for (int w = 0; w < 6; w++)
                    ASSERT_EQ(t.row[team][car][s - 1].word[w], rows[(size_t)(16 * team + 4 * car + s - 1)].word[w]);
    // Written back, the same text.
    ASSERT_EQ(t2m_setups_save(&t), 1);
    EXPECT_EQ(read_bytes(home("gravlin.t2setup")), mk_t2_setup_bytes(rows));
}

TEST_F(PlainLeague, WithoutASetUpFileTheDefaultsQuietly) {
    T2SetupTable t;
    // 4 is a permitted value and not the default, so a load that returned early without filling
    // the table would leave it there and be noticed. Having no file is the normal state of a new
    // home, hence no message.
    t.row[3][3][3].word[0] = 4;
    testing::internal::CaptureStderr();
    t2m_setups_load(&t);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::memcmp(&t.row[3][3][3], &k_t2m_setup_default, sizeof k_t2m_setup_default), 0);
}

}  // namespace
