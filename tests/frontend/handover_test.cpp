// The menu's hand-over switches and the read-back at the next menu start.
#include <gtest/gtest.h>

#include <string>

#include "../platform/record_fixture.h"
#include "frontend/menu.h"
#include "platform/env.h"
#include "platform/settings.h"

namespace {

// Checks the options' way out of the menu and back: menu_hand_over turns a MenuLeaving into these
// switches, and menu_read_back_options turns them into MenuOptions again. A championship race or a
// replay runs on its own values, with the user's set aside in the GV_KEEP_ switches;
// menu_read_back_champ or menu_read_back_replay puts those back before the options are read.
// Switches outlast a test, so the fixture clears this list before and after each one; a switch
// missing from it could carry over.
const char *const k_switches[] = {"GV_FROM_RACE_OPTS", "GV_LAPS",      "GV_DIFF",     "GV_NOSPEECH",  "GV_NOMUSIC",
                                  "GV_MODE",           "GV_GHOST",     "GV_CHEAT",    "GV_CHAMP",     "GV_KEEP_DIFF",
                                  "GV_KEEP_LAPS",      "GV_KEEP_CHEAT", "GV_REPLAYFILE", "GV_CHAMP_RESULT"};

std::string sw(const char *name) {
    // Null becomes "(unset)", so that a check can tell a switch that is not there from an empty
    // one.
    const char *v = env_get(name);
    return v ? v : "(unset)";
}

struct HandOverTest : RecordTest {
    void SetUp() override {
        RecordTest::SetUp();
        for (const char *s : k_switches) env_unset(s);
    }
    void TearDown() override {
        for (const char *s : k_switches) env_unset(s);
        RecordTest::TearDown();
    }
    std::string cfg() { return read_text(tmp / "home/gravlin.cfg"); }
};

TEST_F(HandOverTest, DifficultyThreeLeavesAsFourAndComesBackAsThree) {
    // The laps option is an index, while GV_LAPS holds the laps themselves: options 0 to 3 stand
    // for 3, 5, 10 and 25. Difficulty 3 goes out as 4, so the way back has to undo that.
    const struct {
        int difficulty, laps;
        const char *diff_text, *laps_text;
    } cases[] = {{0, 0, "0", "3"}, {1, 1, "1", "5"}, {2, 2, "2", "10"}, {3, 3, "4", "25"}};
    for (const auto &c : cases) {
        MenuLeaving l;
        l.options.difficulty = c.difficulty;
        l.options.laps = c.laps;
        menu_hand_over(l, 1);
        EXPECT_EQ(sw("GV_DIFF"), c.diff_text);
        EXPECT_EQ(sw("GV_LAPS"), c.laps_text);
        MenuOptions back = menu_read_back_options();
        EXPECT_EQ(back.difficulty, c.difficulty);
        EXPECT_EQ(back.laps, c.laps);
    }
}

TEST_F(HandOverTest, QuittingWritesEverySwitchAndSavesTheSettings) {
    MenuLeaving l;
    l.options = MenuOptions{3, 0, 2, 1, 0, 0};
    l.mode = MENU_MODE_ATTACK;
    l.ghost = 1;
    l.cheat_bits = 48;
    menu_hand_over(l, 0);
    EXPECT_EQ(sw("GV_FROM_RACE_OPTS"), "1");
    EXPECT_EQ(sw("GV_LAPS"), "5");
    EXPECT_EQ(sw("GV_DIFF"), "2");
    EXPECT_EQ(sw("GV_NOSPEECH"), "1");
    EXPECT_EQ(sw("GV_NOMUSIC"), "1");
    EXPECT_EQ(sw("GV_MODE"), "attack");
    EXPECT_EQ(sw("GV_GHOST"), "1");
    EXPECT_EQ(sw("GV_CHEAT"), "48");
    EXPECT_EQ(sw("GV_REPLAYFILE"), "(unset)");
    // The 65 characters are exactly these six lines; whatever follows them in the file is not
    // compared. The file keeps laps as option 1, where GV_LAPS has 5.
    EXPECT_EQ(cfg().substr(0, 65), "detail=ultra\nresolution=low\ndifficulty=2\nlaps=1\nspeech=0\nmusic=0\n");
    // The next menu reads speech and music from the switches.
    g_settings = Settings{};
    MenuOptions back = menu_read_back_options();
    EXPECT_EQ(back.speech, 0);
    EXPECT_EQ(back.music, 0);
}

TEST_F(HandOverTest, ModesSetAndClearTheirSwitches) {
    const struct {
        int mode, ghost;
        const char *mode_text, *ghost_text;
    } cases[] = {{MENU_MODE_CONES, 1, "cones", "(unset)"},
                 {MENU_MODE_SLALOM, 0, "slalom", "(unset)"},
                 {MENU_MODE_ATTACK, 0, "attack", "(unset)"},
                 {MENU_MODE_ARCADE, 1, "(unset)", "(unset)"}};
    for (const auto &c : cases) {
        // Set beforehand so that "(unset)" proves the switch was cleared: cones and arcade ask for
        // a ghost and still leave without one. The arcade case comes after an attack case, so it
        // has a GV_MODE to clear as well.
        env_set("GV_GHOST", "1");
        MenuLeaving l;
        l.mode = c.mode;
        l.ghost = c.ghost;
        l.save_settings = 0;
        menu_hand_over(l, 1);
        EXPECT_EQ(sw("GV_MODE"), c.mode_text) << c.mode;
        EXPECT_EQ(sw("GV_GHOST"), c.ghost_text) << c.mode;
    }
}

TEST_F(HandOverTest, AChampionshipRaceRunsWithTheLeaguesValuesAndTheOptionsSurviveIt) {
    MenuLeaving l;
    l.options.difficulty = 1;
    l.options.laps = 2;
    l.mode = MENU_MODE_CHAMP;
    menu_hand_over(l, 1);
    EXPECT_EQ(sw("GV_CHAMP"), "1");
    EXPECT_EQ(sw("GV_LAPS"), "3");
    EXPECT_EQ(sw("GV_DIFF"), "0") << "the league's text";
    EXPECT_EQ(sw("GV_KEEP_DIFF"), "1");
    // The user's laps are kept as a number of laps, 10 for option 2, and not as the option.
    EXPECT_EQ(sw("GV_KEEP_LAPS"), "10");
    // Back at the menu: the user's own options.
    EXPECT_EQ(menu_read_back_champ(), 1);
    EXPECT_EQ(sw("GV_CHAMP"), "(unset)");
    MenuOptions back = menu_read_back_options();
    EXPECT_EQ(back.difficulty, 1);
    EXPECT_EQ(back.laps, 2);
    // Quitting in championship mode writes no championship switches.
    menu_hand_over(l, 0);
    EXPECT_EQ(sw("GV_CHAMP"), "(unset)");
    EXPECT_EQ(sw("GV_KEEP_DIFF"), "(unset)");
}

TEST_F(HandOverTest, AReplayRunsWithItsHeadersValuesAndThePutsTheUsersBack) {
    env_set("GV_CHAMP", "1");
    MenuReplayChoice r{};
    r.difficulty = 2;
    // The replay gives a number of laps, while l.options.laps below is an index: 25 goes out as it
    // is, and the user's 0 is kept as 3, just as difficulty 3 is kept as 4.
    r.laps = 25;
    r.cheat_bits = 16;
    std::snprintf(r.name, sizeof r.name, "gravlin.replays/replay23.rpl");
    MenuLeaving l;
    l.options.difficulty = 3;
    l.options.laps = 0;
    l.cheat_bits = 4;
    l.mode = MENU_MODE_ARCADE;
    l.replay = &r;
    l.save_settings = 0;
    menu_hand_over(l, 1);
    EXPECT_EQ(sw("GV_CHAMP"), "(unset)") << "a replay unsets the championship";
    EXPECT_EQ(sw("GV_DIFF"), "2");
    EXPECT_EQ(sw("GV_LAPS"), "25");
    EXPECT_EQ(sw("GV_CHEAT"), "16");
    EXPECT_EQ(sw("GV_KEEP_DIFF"), "4");
    EXPECT_EQ(sw("GV_KEEP_LAPS"), "3");
    EXPECT_EQ(sw("GV_KEEP_CHEAT"), "4");
    EXPECT_EQ(sw("GV_REPLAYFILE"), "gravlin.replays/replay23.rpl");
    menu_read_back_replay();
    EXPECT_EQ(sw("GV_REPLAYFILE"), "(unset)");
    EXPECT_EQ(sw("GV_KEEP_CHEAT"), "(unset)");
    EXPECT_EQ(sw("GV_CHEAT"), "4");
    MenuOptions back = menu_read_back_options();
    EXPECT_EQ(back.difficulty, 3);
    EXPECT_EQ(back.laps, 0);
}

TEST_F(HandOverTest, SwitchValuesReadBackInRange) {
    // A difficulty out of range goes to the nearest end, 9 to 3 and -5 to 0. Laps must match one
    // of the four counts in full: 7 gives option 0, and so does "5x", although it starts with a
    // valid 5.
    const struct {
        const char *diff, *laps;
        int difficulty, laps_option;
    } cases[] = {{"9", "7", 3, 0}, {"-5", "25", 0, 3}, {"4", "abc", 3, 0}, {"2", "10", 2, 2}, {"1", "5x", 1, 0}};
    for (const auto &c : cases) {
        env_set("GV_DIFF", c.diff);
        env_set("GV_LAPS", c.laps);
        MenuOptions o = menu_read_back_options();
        EXPECT_EQ(o.difficulty, c.difficulty) << c.diff;
        EXPECT_EQ(o.laps, c.laps_option) << c.laps;
    }
    // Without the menu's mark a set GV_NOMUSIC still turns the music off.
    env_set("GV_NOMUSIC", "1");
    EXPECT_EQ(menu_read_back_options().music, 0);
    EXPECT_EQ(menu_read_back_options().speech, 1);
}

}  // namespace
