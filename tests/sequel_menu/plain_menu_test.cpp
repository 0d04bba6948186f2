// The plain menu's page: its texts, the start values from the switches, the
// limits, what Left and Right change in each game, the lines' texts, the
// switches a start publishes per game, and the customisation page.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "mk_sequel.h"
#include "platform/keys.h"
#include "sequel/menu/plain_menu.h"
#include "world/text.h"

namespace {

// Switches are process-wide environment variables, so what one page sets or one start publishes
// would still be there in the next test. Each name the page reads or writes has to stand here for
// clear() to remove it.
const char *const k_page_switches[] = {"GV_TRACK",  "GV_CAR",      "GV_COND",       "GV_DIFF",   "GV_LAPS",
                                       "GV_T2GAME", "GV_TEAM",     "GV_T2SETUPNO",  "GV_T2GHOST", "GV_UNLOCK",
                                       "GV_T2SETUP", "GV_T2SEED",  "GV_T2LEAGUE",   "GV_T2REPORTTEST"};

// Fixture for the page tests. The texts come from the string list once per test, while each page
// is built afresh from switches by page(), so a test states the whole input of its page in one
// map.
struct PlainMenu : MenuTest {
    T2PlainTexts texts{};
    void SetUp() override {
        MenuTest::SetUp();
        clear();
        char lines[T2M_PLAIN_LIST][T2M_PLAIN_TEXT] = {};
        const int n = txt_load_lines("build/dec/LOCAL/STRINGS.TXT", lines, T2M_PLAIN_LIST);
        // A fatal failure in SetUp keeps the test body from running, so a missing or short list
        // shows up here and not as dozens of wrong texts.
        ASSERT_GT(n, 40);
        t2m_plain_find_texts(lines, n, &texts);
    }
    void TearDown() override {
        // Starts publish switches of their own, beyond those a test set, so the whole list is
        // cleared again before the base fixture is torn down.
        clear();
        MenuTest::TearDown();
    }
    static void clear() {
        for (const char *s : k_page_switches) env_unset(s);
    }
    // Gives an absent switch a text of its own, so that the expectation maps can ask for absence
    // just as they ask for a value.
    static std::string sw(const char *name) {
        const char *v = env_get(name);
        return v ? v : "(unset)";
    }
    // A page from these switches, without a league state.
    static T2PlainPage page(const std::map<std::string, std::string> &set, const T2League *l = nullptr) {
        // Clearing comes first, so that a switch absent from the map is truly unset and its start
        // value is the default, not a leftover of the page built before.
        clear();
        for (auto &[k, v] : set) env_set(k.c_str(), v.c_str());
        T2PlainPage p;
        t2m_plain_start_values(&p, l);
        // The custom set-ups do not come from the switches. They are filled in separately, and
        // tests that need another one write it into p.setups afterwards.
        t2m_setups_default(&p.setups);
        return p;
    }
    std::string line(const T2PlainPage &p, int n) {
        char text[128];
        t2m_plain_line_text(&p, &texts, n, text, sizeof text);
        return text;
    }
    static void at_value(T2PlainPage &p, int value) {
        for (int l = 0; l < T2M_PLAIN_LINES; l++)
            if (k_t2m_plain_display[l] == value) p.cursor = l;
    }
};

TEST_F(PlainMenu, TextsFromTheListOrBuiltIn) {
    EXPECT_STREQ(texts.tracks[0], "ENGLAND");
    EXPECT_STREQ(texts.tracks[6], "ARIZONA");
    EXPECT_STREQ(texts.laps[3], "10 LAPS");
    EXPECT_STREQ(texts.levels[0], "ROOKIE") << "without the list's first character";
    EXPECT_STREQ(texts.teams[3], "ZEUS");
    EXPECT_STREQ(texts.setups[4], "Custom 4");
    EXPECT_STREQ(texts.custom_rows[7], "EXIT");
    EXPECT_STREQ(texts.tyres[2], "C - Snow");

    // A list whose groups are cut off at its end, and one without anchors.
    const char cut[][T2M_PLAIN_TEXT] = {"X", ":ROOK", "CONDOR", "ANGELS", "Standard", "1 LAP", "2 LAPS", "ENGLAND", "ICELAND"};
    T2PlainTexts t{};
    t2m_plain_find_texts(cut, 9, &t);
    // ENGLAND is entry 7 of 9, so only two entries remain for seven track names. The group is then
    // taken from the built-in names as a whole, not filled halfway.
    EXPECT_STREQ(t.tracks[0], "?") << "seven names do not fit after it";
    EXPECT_STREQ(t.teams[1], "ANGELS");
    // Standard is entry 4, so the set-up names 0 to 4 end exactly on entry 8, the last one. This
    // is the tightest case that still fits.
    EXPECT_STREQ(t.setups[0], "Standard");
    EXPECT_STREQ(t.laps[1], "2 LAPS");
    EXPECT_STREQ(t.levels[2], "PRO");
    const char laps[][T2M_PLAIN_TEXT] = {"1 LAP", "3 LAPS"};
    // The same t is used again on purpose: it still holds the names of the call before, so this
    // also shows that a group not found whole is written anew from the built-in names.
    t2m_plain_find_texts(laps, 2, &t);
    EXPECT_STREQ(t.laps[3], "10 LAPS") << "the built-in names name their laps";
    // With a count of 0 the entries in cut must not be looked at, although they are there.
    // Everything has to come from the built-in names.
    t2m_plain_find_texts(cut, 0, &t);
    EXPECT_STREQ(t.tracks[0], "?");
    EXPECT_STREQ(t.custom_title, "CAR CUSTOMIZATION");
    EXPECT_STREQ(t.prompt, "ACCELERATE TO CONTINUE");
    EXPECT_STREQ(t.lost[1], "NEXT TIME !");
}

TEST_F(PlainMenu, StartValuesFromTheSwitches) {
    struct Case {
        std::map<std::string, std::string> set;
        int32_t value[8];  // track position, car, condition, level, laps, game, team, set-up
        int ghost;
    };
    // The values are positions on the page, not the switches' numbers. GV_TRACK 2 is position 5,
    // GV_LAPS 10 is position 3, and the level runs against GV_DIFF: 0 gives level 2, 2 gives level
    // 0. GV_DIFF -2147483648 leaves remainder -2 by 3, brought round to 1, hence level 1. GV_CAR
    // -1 becomes 4 and GV_TEAM -6 becomes 2 in the same way, while GV_TRACK 9, GV_LAPS 4 and
    // GV_T2GAME 3 end at the values an unset switch gives.
    const Case cases[] = {
        {{}, {0, 1, 0, 0, 1, 0, 0, 0}, 1},
        {{{"GV_TRACK", "2"}, {"GV_CAR", "3"}, {"GV_COND", "2"}, {"GV_DIFF", "0"}, {"GV_LAPS", "10"},
          {"GV_T2GAME", "2"}, {"GV_TEAM", "3"}, {"GV_T2SETUPNO", "4"}, {"GV_T2GHOST", "0"}},
         {5, 3, 2, 2, 3, 3, 3, 4}, 0},
        // Out of range: brought round into range, not refused.
        {{{"GV_TRACK", "9"}, {"GV_CAR", "-1"}, {"GV_COND", "7"}, {"GV_DIFF", "5"}, {"GV_LAPS", "4"},
          {"GV_T2GAME", "3"}, {"GV_TEAM", "-6"}, {"GV_T2SETUPNO", "12"}, {"GV_T2GHOST", "3"}},
         {0, 4, 1, 0, 1, 0, 2, 2}, 1},
        {{{"GV_TRACK", "7"}, {"GV_T2GAME", "8"}, {"GV_DIFF", "-2147483648"}}, {6, 1, 0, 1, 1, 2, 0, 0}, 1},
    };
    for (const Case &c : cases) {
        const T2PlainPage p = page(c.set);
        // Compared as vectors so that a failure prints all eight values side by side.
        EXPECT_EQ(std::vector<int32_t>(p.value, p.value + 8), std::vector<int32_t>(c.value, c.value + 8))
            << testing::PrintToString(c.set);
        EXPECT_EQ(p.ghost, c.ghost);
        EXPECT_EQ(p.tracks_open, 7) << "no league state";
        EXPECT_EQ(p.highest, 3);
    }
}

TEST_F(PlainMenu, TheLeagueStateOpensTracksLeaguesAndTheFifthCar) {
    T2League l{};
    l.league = 2;
    l.fifth[1] = 1;
    struct Case {
        std::map<std::string, std::string> set;
        int32_t tracks_level, highest_league;
        int tracks_open, highest, fifth, league;
    };
    // Three tracks are open from the start and each tracks_level adds one, so level 2 gives 5 and
    // level 4 gives all 7. The fifth car belongs to a team: only fifth[1] is set, so it shows with
    // GV_TEAM 1 and not with the default team 0, unless GV_UNLOCK is 1. The page takes over league
    // 2 in each case, even where the highest open league is lower.
    const Case cases[] = {
        {{}, 0, 0, 3, 0, 0, 2},
        {{{"GV_TEAM", "1"}}, 2, 1, 5, 1, 1, 2},
        {{{"GV_UNLOCK", "1"}}, 0, 0, 3, 3, 1, 2},   // all leagues and the car, not the tracks
        {{{"GV_UNLOCK", "0"}}, 4, 2, 7, 2, 0, 2},
    };
    for (const Case &c : cases) {
        l.tracks_level = c.tracks_level;
        l.highest_league = c.highest_league;
        const T2PlainPage p = page(c.set, &l);
        EXPECT_EQ(p.tracks_open, c.tracks_open);
        EXPECT_EQ(p.highest, c.highest);
        EXPECT_EQ(p.fifth_car, c.fifth);
        EXPECT_EQ(p.league, c.league);
    }
}

TEST_F(PlainMenu, WithNoLeagueWonThreeTracksAndFourCars) {
    T2League l{};
    T2PlainPage p = page({{"GV_TRACK", "5"}, {"GV_CAR", "4"}}, &l);
    // The limits are a step of their own after the start values. A track or car that is not open
    // goes back to position 0 and not to the nearest open one.
    t2m_plain_limits(&p);
    EXPECT_EQ(p.value[T2PV_TRACK], 0) << "position 3 is not open";
    EXPECT_EQ(p.value[T2PV_CAR], 0) << "no bonus car";
    at_value(p, T2PV_TRACK);
    std::vector<int> tracks;
    // From 0, Right gives 1, 2 and then 0, because the wrap follows the number of open tracks, not
    // the seven names. The two Lefts below go from 1 over 0 to 2.
    for (int i = 0; i < 4; i++) {
        t2m_plain_change(&p, +1);
        tracks.push_back(p.value[T2PV_TRACK]);
    }
    EXPECT_EQ(tracks, (std::vector<int>{1, 2, 0, 1}));
    t2m_plain_change(&p, -1);
    t2m_plain_change(&p, -1);
    EXPECT_EQ(p.value[T2PV_TRACK], 2);
    at_value(p, T2PV_CAR);
    std::vector<int> cars;
    for (int i = 0; i < 5; i++) {
        t2m_plain_change(&p, -1);
        cars.push_back(p.value[T2PV_CAR]);
    }
    EXPECT_EQ(cars, (std::vector<int>{3, 2, 1, 0, 3}));
    // The cursor is still on the car line and the car is 3, where Right would wrap to 0. With the
    // fifth car open the same key must reach 4.
    p.fifth_car = 1;
    t2m_plain_change(&p, +1);
    EXPECT_EQ(p.value[T2PV_CAR], 4);
}

TEST_F(PlainMenu, TheCursorWrapsBothWays) {
    T2PlainPage p = page({});
    t2m_plain_cursor(&p, -1);
    EXPECT_EQ(p.cursor, 7);
    t2m_plain_cursor(&p, +1);
    EXPECT_EQ(p.cursor, 0);
}

TEST_F(PlainMenu, WhatLeftAndRightChangeInEachGame) {
    // For each game: does Right change the value of each value index?
    // (track, car, condition, level / ghost, laps, game, team, set-up)
    struct Case {
        const char *game;
        bool changes[8];
    };
    const Case cases[] = {
        {"1", {true, true, true, true, true, true, true, false}},   // arcade: the standard set-up only
        {"4", {true, true, false, true, false, true, true, true}},  // time attack: the ghost toggles
        {"8", {true, true, false, false, false, true, true, true}},
        {"2", {true, true, false, false, true, true, true, true}},  // championship: the league
    };
    for (const Case &c : cases) {
        for (int m = 0; m < 8; m++) {
            // A new page for each value index, so that a change made by one key press cannot hide
            // or cause another. With no league state all seven tracks and the leagues up to 3 are
            // open, so a line that may change has somewhere to go.
            T2PlainPage p = page({{"GV_T2GAME", c.game}});
            at_value(p, m);
            const T2PlainPage before = p;
            t2m_plain_change(&p, +1);
            // The ghost and the league are kept outside the value array but are changed on the
            // lines of the level and the track. Comparing the array alone would report those lines
            // as dead.
            const bool changed = std::memcmp(p.value, before.value, sizeof p.value) != 0 || p.ghost != before.ghost ||
                                 p.league != before.league;
            EXPECT_EQ(changed, c.changes[m]) << "game " << c.game << " value " << m;
        }
    }
    T2PlainPage p = page({{"GV_T2GAME", "4"}});
    at_value(p, T2PV_LEVEL);
    // In time attack the line of the level shows the ghost car instead. Both keys must toggle
    // p.ghost and leave the level beneath it alone, so that it is unchanged on returning to
    // arcade.
    t2m_plain_change(&p, -1);
    EXPECT_EQ(p.ghost, 0);
    EXPECT_EQ(line(p, 6), "GHOST CAR   OFF");
    t2m_plain_change(&p, +1);
    EXPECT_EQ(line(p, 6), "GHOST CAR   ON");
    EXPECT_EQ(p.value[T2PV_LEVEL], 0);
    // The league wraps within those open.
    T2League l{};
    // Highest league 1 means leagues 0 and 1 are open: Right gives 1 and then wraps to 0, and Left
    // from 0 wraps to 1.
    l.highest_league = 1;
    p = page({{"GV_T2GAME", "2"}}, &l);
    at_value(p, T2PV_TRACK);
    t2m_plain_change(&p, +1);
    EXPECT_EQ(p.league, 1);
    t2m_plain_change(&p, +1);
    EXPECT_EQ(p.league, 0);
    t2m_plain_change(&p, -1);
    EXPECT_EQ(p.league, 1);
}

TEST_F(PlainMenu, TheLinesOfEachGame) {
    struct Case {
        std::map<std::string, std::string> set;
        int cursor;
        std::vector<std::string> lines;
    };
    // A line shows what the game will use, not the stored value. Arcade says STANDARD although
    // set-up 2 is chosen, and time attack says DAY and 3 LAPS although the switches ask for
    // condition 2 and 10 laps. A line without use in a game shows a dash.
    const Case cases[] = {
        {{{"GV_TRACK", "3"}, {"GV_CAR", "2"}, {"GV_COND", "1"}, {"GV_T2SETUPNO", "2"}, {"GV_TEAM", "1"}},
         0,
         {"ARCADE", "TEAM   ANGELS", "CAR   3", "STANDARD", "TRACK   ITALY", "NIGHT", "OPPONENTS   ROOKIE", "3 LAPS"}},
        {{{"GV_T2GAME", "4"}, {"GV_T2SETUPNO", "2"}, {"GV_LAPS", "10"}, {"GV_COND", "2"}},
         3,
         {"TIME ATTACK", "TEAM   CONDOR", "CAR   2", "CUSTOM 2   ENTER CUSTOMIZE", "TRACK   ENGLAND", "DAY",
          "GHOST CAR   ON", "3 LAPS"}},
        {{{"GV_T2GAME", "8"}, {"GV_T2SETUPNO", "2"}},
         0,
         {"TIME ATTACK   FREE RUN", "TEAM   CONDOR", "CAR   2", "CUSTOM 2", "TRACK   ENGLAND", "DAY", "-", "-"}},
        {{{"GV_T2GAME", "2"}, {"GV_LAPS", "5"}, {"GV_DIFF", "0"}, {"GV_CAR", "4"}, {"GV_T2SETUPNO", "1"}},
         3,
         {"CHAMPIONSHIP", "TEAM   CONDOR", "CAR   5", "STANDARD", "LEAGUE 1   4 TRACKS", "-", "OPPONENTS   ROOKIE",
          "5 LAPS"}},  // the bonus car has only the standard set-up; league 0's level is rookie
    };
    for (const Case &c : cases) {
        T2PlainPage p = page(c.set);
        p.cursor = c.cursor;
        for (int n = 0; n < 8; n++) EXPECT_EQ(line(p, n), c.lines[(size_t)n]) << "line " << n;
    }
    T2PlainPage p = page({{"GV_T2GAME", "2"}});
    // The league is counted from 0 and shown from 1. The number of tracks and the opponents' level
    // both follow from it, not from GV_DIFF.
    p.league = 2;
    EXPECT_EQ(line(p, 4), "LEAGUE 3   6 TRACKS");
    EXPECT_EQ(line(p, 6), "OPPONENTS   PRO");
}

TEST_F(PlainMenu, TheSwitchesAStartPublishesPerGame) {
    struct Case {
        std::map<std::string, std::string> set;
        int track;
        std::map<std::string, std::string> want;
    };
    // The want maps name only the switches that matter in a case. Time attack publishes condition
    // 0 although 1 was chosen, and a custom set-up goes out both as its number and as six words.
    // The bonus car publishes no words, and neither does arcade, which drops the old ones.
    const Case cases[] = {
        {{{"GV_TRACK", "6"}, {"GV_CAR", "2"}, {"GV_COND", "2"}, {"GV_DIFF", "1"}, {"GV_LAPS", "5"},
          {"GV_TEAM", "2"}, {"GV_T2SETUPNO", "3"}, {"GV_T2SEED", "77"}, {"GV_T2SETUP", "1,1,1,1,1,1"}},
         6,
         {{"GV_TRACK", "6"}, {"GV_CAR", "2"}, {"GV_TEAM", "2"}, {"GV_COND", "2"}, {"GV_T2GAME", "1"},
          {"GV_T2GHOST", "1"}, {"GV_DIFF", "1"}, {"GV_LAPS", "5"}, {"GV_T2SETUPNO", "3"}, {"GV_T2SETUP", "(unset)"},
          {"GV_T2SEED", "(unset)"}}},
        {{{"GV_T2GAME", "4"}, {"GV_COND", "1"}, {"GV_T2GHOST", "0"}, {"GV_T2SETUPNO", "2"}, {"GV_CAR", "3"},
          {"GV_TEAM", "1"}},
         1,
         {{"GV_COND", "0"}, {"GV_T2GAME", "4"}, {"GV_T2GHOST", "0"}, {"GV_T2SETUPNO", "2"},
          {"GV_T2SETUP", "4,1,1,1,2,0"}}},
        {{{"GV_T2GAME", "8"}, {"GV_T2SETUPNO", "1"}, {"GV_CAR", "4"}, {"GV_UNLOCK", "1"}},
         1,
         {{"GV_CAR", "4"}, {"GV_T2GAME", "8"}, {"GV_T2SETUPNO", "1"}, {"GV_T2SETUP", "(unset)"}}},
        // No league state: the championship's track as a single race of game 2.
        {{{"GV_T2GAME", "2"}, {"GV_TRACK", "4"}}, 4, {{"GV_T2GAME", "2"}, {"GV_T2LEAGUE", "(unset)"}}},
    };
    for (const Case &c : cases) {
        T2PlainPage p = page(c.set);
        // A leftover seed and set-up have to be in place when the start runs. Otherwise their
        // absence afterwards would not show that the start removed them.
        for (auto &[k, v] : c.set)
            if (k == "GV_T2SEED" || k == "GV_T2SETUP") env_set(k.c_str(), v.c_str());
        // Team 1's car 3, custom set-up 2.
        p.setups.row[1][3][1] = T2SetupChoice{{4, 1, 1, 1, 2, 0}};
        p.cursor = 0;
        // Enter either opens the customisation page or starts the race. With the cursor on the
        // game line it must be a start, which the calls below rely on.
        ASSERT_EQ(t2m_plain_opens_custom(&p), 0);
        EXPECT_EQ(t2m_plain_start(&p, nullptr), c.track);
        for (auto &[k, v] : c.want) EXPECT_EQ(sw(k.c_str()), v) << k << " of " << testing::PrintToString(c.set);
    }
}

TEST_F(PlainMenu, AChampionshipStartStartsTheLeague) {
    T2League l{};
    l.highest_league = 3;
    l.fifth[0] = 5;
    T2PlainPage p = page({{"GV_T2GAME", "2"}, {"GV_TEAM", "2"}, {"GV_CAR", "1"}, {"GV_T2REPORTTEST", "1"}}, &l);
    p.league = 3;
    // Points and races left over from an earlier league. The start has to wipe them, or the new
    // league would begin with old results, but it must keep which leagues and cars have been
    // opened.
    l.points[2] = 40;
    l.races_run = 3;
    EXPECT_EQ(t2m_plain_start(&p, &l), 1);
    EXPECT_EQ(l.active, 1);
    EXPECT_EQ(l.league, 3);
    EXPECT_EQ(l.races_run, 0);
    EXPECT_EQ(l.points[2], 0);
    // The first race's condition is not fixed by the test, so the count is worked out from what
    // was published: 2 special conditions are left if the race is run at condition 0, 1 if it has
    // already used one.
    EXPECT_EQ(l.specials_left, 2 - (sw("GV_COND") != "0"));
    EXPECT_EQ(l.team, 2);
    EXPECT_EQ(l.car, 1);
    EXPECT_EQ(l.seed & 1u, 1u);
    EXPECT_EQ(l.fifth[0], 5) << "the openings untouched";
    EXPECT_EQ(sw("GV_T2LEAGUE"), "3");
    EXPECT_EQ(sw("GV_DIFF"), "1");
    EXPECT_EQ(sw("GV_T2GAME"), "2");
    EXPECT_NE(sw("GV_T2SEED"), "(unset)");
}

TEST_F(PlainMenu, EnterOnTheSetUpLineOpensTheCustomisationPage) {
    T2PlainPage p = page({{"GV_T2GAME", "4"}, {"GV_T2SETUPNO", "3"}, {"GV_TEAM", "2"}, {"GV_CAR", "1"}});
    at_value(p, T2PV_SETUP);
    EXPECT_EQ(t2m_plain_opens_custom(&p), 1);
    // Three things are needed to open the page: the cursor on the set-up line, a custom set-up,
    // and a game that allows one. The checks take away the second and then the third.
    p.value[T2PV_SETUP] = 0;
    EXPECT_EQ(t2m_plain_opens_custom(&p), 0) << "the standard set-up starts";
    p.value[T2PV_SETUP] = 3;
    p.value[T2PV_GAME] = T2PG_ARCADE;
    EXPECT_EQ(t2m_plain_opens_custom(&p), 0);
}

TEST_F(PlainMenu, TheCustomisationPagesRowsAndLimits) {
    T2PlainPage p = page({{"GV_T2GAME", "4"}, {"GV_T2SETUPNO", "3"}, {"GV_TEAM", "2"}, {"GV_CAR", "1"}});
    T2PlainCustom c;
    // Copies the chosen set-up into c.work. The keys change only this copy until SAVE writes it
    // back into p.setups.
    t2m_custom_open(&c, &p);
    auto row = [&](int r) {
        char text[128];
        t2m_custom_row_text(&c, &texts, r, text, sizeof text);
        return std::string(text);
    };
    // The digit is the word plus one and stands at its own place among five: the default 2 shows
    // as --3--, 0 as 1----, and 4 as ----5.
    EXPECT_EQ(row(0), "HANDLING   --3--");
    EXPECT_EQ(row(2), "TIRE TYPE   A - DRY");
    EXPECT_EQ(row(6), "SAVE");
    // Up at the top stays; Right four times on HANDLING stops at 4, Left
    // six times at 0; the tyre type stops at 2.
    t2m_custom_key(&c, &p, KEY_UP);
    EXPECT_EQ(c.row, 0);
    for (int i = 0; i < 4; i++) t2m_custom_key(&c, &p, KEY_RIGHT);
    EXPECT_EQ(row(0), "HANDLING   ----5");
    for (int i = 0; i < 6; i++) t2m_custom_key(&c, &p, KEY_LEFT);
    EXPECT_EQ(row(0), "HANDLING   1----");
    t2m_custom_key(&c, &p, KEY_DOWN);
    t2m_custom_key(&c, &p, KEY_DOWN);
    for (int i = 0; i < 5; i++) t2m_custom_key(&c, &p, KEY_RIGHT);
    EXPECT_EQ(row(2), "TIRE TYPE   C - SNOW");
    EXPECT_EQ(c.work.word[T2M_SETUP_TYRE], 2);
    t2m_custom_key(&c, &p, KEY_UP);
    // The rows do not follow the words: BRAKES is row 1 but word 5. Its default 2 goes down to 1.
    t2m_custom_key(&c, &p, KEY_LEFT);  // BRAKES, word 5
    EXPECT_EQ(c.work.word[5], 1);
    for (int i = 0; i < 9; i++) t2m_custom_key(&c, &p, KEY_DOWN);
    EXPECT_EQ(c.row, 7);
    // Escape leaves without saving; Enter on EXIT too; Enter on SAVE saves
    // into the row of team 2, car 1, custom set-up 3.
    EXPECT_EQ(t2m_custom_key(&c, &p, KEY_RETURN), 1);
    // HANDLING is already 0 in the working copy, so the 2 still found here shows that EXIT saved
    // nothing.
    EXPECT_EQ(p.setups.row[2][1][2].word[0], 2);
    EXPECT_EQ(t2m_custom_key(&c, &p, KEY_ESCAPE), 1);
    // The test goes on with the same c after it has reported leaving, since its changes are still
    // in the working copy. Up moves from EXIT to SAVE, where Space works like Enter and the result
    // is 2 instead of 1.
    t2m_custom_key(&c, &p, KEY_UP);
    EXPECT_EQ(t2m_custom_key(&c, &p, KEY_SPACE), 2);
    const T2SetupChoice want{{0, 2, 2, 2, 2, 1}};
    EXPECT_EQ(std::memcmp(&p.setups.row[2][1][2], &want, sizeof want), 0);
    // The neighbouring custom set-up 2 must keep its defaults, which would fail if the save were
    // off by one.
    EXPECT_EQ(std::memcmp(&p.setups.row[2][1][1], &k_t2m_setup_default, sizeof want), 0);
}

TEST_F(PlainMenu, UpperCopiesLastForFourMore) {
    // The returned texts live in buffers that later calls use again. A caller may hold a few at
    // once, as in one line made of several names, but must not keep them: b is checked after three
    // more copies.
    const char *a = t2m_upper_copy("Custom 1");
    const char *b = t2m_upper_copy("b - wet");
    EXPECT_STREQ(a, "CUSTOM 1");
    EXPECT_STREQ(b, "B - WET");
    t2m_upper_copy("x");
    t2m_upper_copy("y");
    // Only 39 characters come back, the fortieth byte being the closing zero. The long name must
    // not run into the buffer that b points to.
    EXPECT_STREQ(t2m_upper_copy("a very long name that goes on beyond the forty bytes"),
                 "A VERY LONG NAME THAT GOES ON BEYOND TH");
    EXPECT_STREQ(b, "B - WET");
}

}  // namespace
