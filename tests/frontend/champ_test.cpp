// The championship: the stage table, race results and the stage page's
// steps, and the file "gravlin.champ".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../platform/record_fixture.h"
#include "frontend/champ.h"
#include "platform/env.h"
#include "race/records.h"

namespace {

// Plays the championship through its one shared state, g_champ, without running a race.
// menu_champ_act steps the page the stage stands on; when it returns 1 a race is due, and race()
// supplies the answer, "place,time,timed out", in GV_CHAMP_RESULT for menu_champ_take_result to
// record. The answer moves the stage from the race to its standings, and the next menu_champ_act
// decides there whether the championship goes on. A switch left set would reach the next test, so
// it is cleared on both sides of each one.
struct ChampTest : RecordTest {
    void SetUp() override {
        RecordTest::SetUp();
        env_unset("GV_CHAMP_RESULT");
    }
    void TearDown() override {
        env_unset("GV_CHAMP_RESULT");
        RecordTest::TearDown();
    }
    std::string file() { return tmp / "home/gravlin.champ"; }
    // One race of the championship: the race's answer taken back.
    void race(const char *result) {
        env_set("GV_CHAMP_RESULT", result);
        menu_champ_take_result();
    }
};

TEST(ChampStageTest, StagesDecodeAsTheTableGivesThem) {
    // The numbers follow the order of the fields compared below, kind to pass_mark. A league takes
    // 13 stages: 25 is 13 * 1 + 12, the end page of league 1, while 4 is the race of slot 2 and 11
    // the standings of slot 5. League 3 has no end page: 13 * 3 + 12 = 51 is the win.
    const struct {
        int stage;
        ChampStage want;
    } cases[] = {
        {0, {0, 0, 0, 10, 1, 0, 3, 42}},    {1, {3, 0, 0, 6, 2, 0, 3, 42}},    {4, {0, 0, 2, 17, 5, 5, 3, 42}},
        {11, {3, 0, 5, 6, 12, 0, 3, 42}},   {12, {1, 0, 6, 14, 13, 0, 2, 42}}, {13, {0, 1, 0, 11, 14, 1, 3, 46}},
        {25, {1, 1, 6, 15, 26, 1, 2, 46}},  {38, {1, 2, 6, 16, 39, 7, 2, 50}}, {39, {0, 3, 0, 13, 40, 3, 3, 54}},
        {50, {3, 3, 5, 9, 51, 3, 3, 54}},   {51, {2, 0, 0, 18, 0, 6, 2, 0}},   {52, {2, 0, 0, 19, 0, 4, 2, 0}},
        {1000, {2, 0, 0, 19, 0, 4, 2, 0}},
        // Negative stages (GV_CHAMP_STAGE=-1) have no row: they read as over.
        {-1, {2, 0, 0, 19, 0, 4, 2, 0}},    {-13, {2, 0, 0, 19, 0, 4, 2, 0}},
    };
    for (const auto &c : cases) {
        ChampStage d;
        menu_champ_stage(&d, c.stage);
        const ChampStage &w = c.want;
        EXPECT_EQ((std::vector<int>{d.kind, d.league, d.slot, d.text, d.next, d.picture, d.font, d.pass_mark}),
                  (std::vector<int>{w.kind, w.league, w.slot, w.text, w.next, w.picture, w.font, w.pass_mark}))
            << "stage " << c.stage;
    }
}

TEST(ChampStageTest, PlacesGiveNineSevenFive) {
    // Indexed by place + 1, so want[0] is for place -1 and place 1 finds the 9.
    const int want[] = {0, 0, 9, 7, 5, 0, 0};
    for (int place = -1; place <= 5; place++) EXPECT_EQ(menu_champ_place_points(place), want[place + 1]) << place;
}

TEST(ChampStageTest, TimesShowAsMinutesSecondsHundredths) {
    char buf[32];
    menu_champ_time_text(151.37f, buf, sizeof buf);
    // The literal is split because a hex escape takes in all the hex digits that follow it, here
    // the "02" too. The hundredths are cut, not rounded: 151.36999 less 120 leaves 31.36999, shown
    // as 31.36.
    EXPECT_STREQ(buf, "\x01" "02.31.36") << "the f32 value of 151.37 is 151.36999...";
    menu_champ_time_text(59.999f, buf, sizeof buf);
    EXPECT_STREQ(buf, "\x01" "00.59.99");
}

TEST_F(ChampTest, SixWinsPassEveryLeagueUpToTheWin) {
    menu_champ_new();
    menu_champ_choose_car(3);
    for (int league = 0; league < 4; league++) {
        for (int race_no = 0; race_no < 6; race_no++) {
            // Each race takes two steps: this one asks for the race, and the one after race()
            // works through the standings.
            MenuChampAction a = menu_champ_act();
            ASSERT_EQ(a.result, 1) << league << " " << race_no;
            EXPECT_EQ(a.track_index, race_no);
            EXPECT_EQ(a.car_index, 3);
            race("1,60.5,0");
            EXPECT_EQ(g_champ.state, 0);
            EXPECT_EQ(menu_champ_act().result, 0);  // the standings
        }
        // The sixth standings are at 13 * league + 11, so the step from them lands on 12, 25 or
        // 38, or on 51 after league 3.
        EXPECT_EQ(g_champ.stage, league < 3 ? 13 * league + 12 : 51) << "after the last standings";
        if (league < 3) {
            EXPECT_EQ(g_champ.position[0], -1) << "the positions are cleared";
            menu_champ_act();  // the league end
            EXPECT_EQ(g_records.unlock_level, league + 1);
            EXPECT_EQ(g_champ.stage, 13 * (league + 1));
        }
    }
    EXPECT_EQ(g_champ.stage, 51);
    EXPECT_EQ(menu_champ_act().result, 2);
    EXPECT_EQ(g_records.unlock_level, 9);
    EXPECT_EQ(g_records.all_unlocked, 1);
    menu_champ_load();
    EXPECT_EQ(g_champ.stage, 51) << "the win stays in the file";
}

TEST_F(ChampTest, RaceResultsEndOrContinueTheChampionship) {
    // The points so far are added to the most that the remaining slots can bring, 9 each, so 45
    // after the first race. State 2 marks a sum below the pass mark, state 1 a race timed out. A
    // fourth place shows only in the step: 0 + 45 still reaches 42, so its state is 0. A
    // championship that has ended resumes at the lost race, one that goes on at the standings just
    // passed.
    const struct {
        int stage;
        const char *result;
        int state_after_race;
        int stage_after_step, resume_after_step;
    } cases[] = {
        {0, "3,70,0", 0, 2, 1},     // 5 + 45 = 50 >= 42 goes on
        {0, "4,70,0", 0, 52, 0},    // a fourth place ends it whatever the points
        {39, "2,70,0", 2, 52, 39},  // league 3 wants wins (7 + 45 < 54)
        {39, "1,70,0", 0, 41, 40},
        {0, "1,70,1", 1, 52, 0},    // timed out: over, resume on that race
        {10, "4,70,0", 2, 52, 10},  // slot 5 at 0 points: 0 + 0 < 42
    };
    for (const auto &c : cases) {
        menu_champ_test_start(c.stage);
        // menu_champ_test_start gives slot 0 a second place with 7 points; left there, they would
        // join the sum of the case at stage 10.
        g_champ.position[0] = -1;
        g_champ.points[0] = 0;
        menu_champ_save();
        race(c.result);
        EXPECT_EQ(g_champ.state, c.state_after_race) << c.stage << " " << c.result;
        EXPECT_EQ(g_champ.stage, c.stage + 1);
        menu_champ_act();
        EXPECT_EQ(g_champ.stage, c.stage_after_step) << c.stage << " " << c.result;
        EXPECT_EQ(g_champ.resume_stage, c.resume_after_step) << c.stage << " " << c.result;
    }
}

// The race at stage 2 fills slot 1. Its 9 points are stored even though it timed out; it is the
// state that keeps them out of the total, so clearing it brings 7 to 7 + 9 = 16.
TEST_F(ChampTest, ATimedOutRaceIsLeftOutOfTheTotal) {
    menu_champ_test_start(2);  // slot 0: second place, 7 points
    menu_champ_save();
    race("1,80,1");
    EXPECT_EQ(g_champ.points[1], 9);
    EXPECT_EQ(menu_champ_points(), 7);
    g_champ.state = 0;
    EXPECT_EQ(menu_champ_points(), 16);
}

TEST_F(ChampTest, AResultOnAPageThatIsNoRaceOrUnreadableIsIgnored) {
    for (const char *bad : {"1,60", "x", ""}) {
        menu_champ_test_start(0);
        menu_champ_save();
        race(bad);
        EXPECT_EQ(g_champ.stage, 0) << bad;
    }
    // Standings, a league end, the win and the over page take no answer. Slot 1 is checked because
    // the test start has already filled slot 0.
    for (int stage : {1, 12, 51, 52}) {
        menu_champ_test_start(stage);
        menu_champ_save();
        race("1,60,0");
        EXPECT_EQ(g_champ.stage, stage);
        EXPECT_EQ(g_champ.position[1], -1);
    }
}

TEST_F(ChampTest, TheFileRoundTripsInItsTextFormat) {
    menu_champ_test_start(5);
    g_champ.resume_stage = 4;
    g_champ.car = 3;
    g_champ.state = 1;
    g_champ.position[1] = 1;
    g_champ.points[1] = 9;
    g_champ.time[1] = 61.5f;
    ASSERT_EQ(menu_champ_save(), 1);
    // The first line is stage, resume stage, car and state; the six below are place, points and
    // time of each slot, with place -1 for a slot not raced. Slot 0 comes from the test start.
    EXPECT_EQ(read_text(file()),
              "5 4 3 1\n2 7 151.369995\n1 9 61.500000\n-1 0 0.000000\n-1 0 0.000000\n-1 0 0.000000\n-1 0 0.000000\n");
    // Cleared so that the values checked next must come from the file.
    g_champ = ChampionshipState{};
    EXPECT_EQ(menu_champ_load(), 1);
    EXPECT_EQ(g_champ.stage, 5);
    EXPECT_EQ(g_champ.resume_stage, 4);
    EXPECT_EQ(g_champ.car, 3);
    EXPECT_EQ(g_champ.position[1], 1);
    EXPECT_FLOAT_EQ(g_champ.time[0], 151.37f);
    EXPECT_FALSE(file_exists(file() + ".tmp")) << "no temporary file is left";
}

TEST_F(ChampTest, DamagedFilesReadAsANewChampionshipWithANote) {
    const std::string six = "-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n";
    // In order: an empty file, a first line cut short, missing slot lines, a stage above 52, a
    // stage below 0, a resume stage out of range, words for numbers, and a time that is no number.
    const char *const damaged[] = {"", "1 2 3", "3 2 0 0\n1 9 5.0\n", "53 0 0 0\n", "-1 0 0 0\n", "0 99 0 0\n",
                                   "x y z w\n", "5 4 0 0\n1 9 zz\n"};
    for (const char *text : damaged) {
        std::string t = text;
        // These three get six good slot lines, so that the number out of range is the one thing
        // wrong with them.
        if (t == "53 0 0 0\n" || t == "-1 0 0 0\n" || t == "0 99 0 0\n") t += six;
        std::remove((file() + ".damaged").c_str());  // the last case's kept copy
        write_text(file(), t);
        g_champ.stage = 7;
        testing::internal::CaptureStderr();
        EXPECT_EQ(menu_champ_load(), 0) << t;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("gravlin.champ is damaged, a new championship; it is kept as gravlin.champ.damaged\n"),
                  std::string::npos)
            << t;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(read_text(file() + ".damaged"), t) << "the damaged file is kept";
        EXPECT_FALSE(file_exists(file()));
        EXPECT_EQ(g_champ.stage, 0) << t;
        EXPECT_EQ(g_champ.position[0], -1) << t;
    }
    std::remove(file().c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(menu_champ_load(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a missing file is a new championship, silently";
    write_text(file(), "52 52 0 0\n" + six);
    EXPECT_EQ(menu_champ_load(), 1) << "52 is the highest stage the file may hold";
}

TEST_F(ChampTest, AFileLargerThanItsLinesIsReadWithANote) {
    const std::string whole = "5 4 3 1\n2 7 151.369995\n1 9 61.500000\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n";
    struct Case {
        std::string text;
        bool noted;
    } cases[] = {
        {whole + "\n  \n", false},
        {whole + "9 9 9\n", true},
        // Past what is read: the lines at its start are read all the same.
        {whole + std::string(70000, ' '), true},
    };
    // Blank space after the slot lines goes unremarked while the whole file fits in what is read;
    // a seventh line is noted. The 70000 spaces are noted although blank, because they run past
    // that limit.
    for (const Case &c : cases) {
        write_text(file(), c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(menu_champ_load(), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string note = numbered(("note: " + file() + " holds more than a championship (").c_str(),
                                          (long long)c.text.size()) +
                                 " bytes); the rest is ignored\n";
        EXPECT_EQ(err, c.noted ? note : "");
        EXPECT_EQ(g_champ.stage, 5);
        EXPECT_FLOAT_EQ(g_champ.time[0], 151.37f);
        EXPECT_FALSE(file_exists(file() + ".damaged"));
    }
}

TEST_F(ChampTest, ASaveThatCannotBeWrittenSaysSo) {
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "no/such/home").c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(menu_champ_save(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);
}

TEST_F(ChampTest, NumbersFromTheFileStayInsideTheTables) {
    // A car from the file outside the menu's 16 rows races with car 0.
    for (const char *car : {"99", "-4", "16"}) {
        write_text(file(), std::string("0 0 ") + car + " 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n");
        // Unlike a stage out of range, such a car does not make the file damaged: the load returns
        // 1, and the step and menu_champ_car both give car 0.
        ASSERT_EQ(menu_champ_load(), 1);
        EXPECT_EQ(menu_champ_act().car_index, 0) << car;
        EXPECT_EQ(menu_champ_car(), 0) << car;
    }
    // A negative test stage acts as "over": back to page 0.
    menu_champ_test_start(-3);
    EXPECT_EQ(menu_champ_act().result, 2);
    // The league end's slot (6) is no race slot: a timed-out state there
    // leaves every slot in the total.
    menu_champ_test_start(12);
    g_champ.state = 1;
    for (int i = 0; i < 6; i++) g_champ.position[i] = 1, g_champ.points[i] = 9;
    EXPECT_EQ(menu_champ_points(), 54);
}

}  // namespace
