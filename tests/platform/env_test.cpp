/*
 * Checks the cached reading of environment variables and the number readers built on top of it.
 * The cache tests write through env_set and env_unset, after which stored answers are read again,
 * and use plain setenv where a change has to go past the cache unnoticed. The number tests run
 * tables of text through the two parsers, then through the switch readers, which add a permitted
 * range for the names they know. The environment belongs to the whole process, so a test that sets
 * a variable also unsets it before it ends.
 */
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/env.h"
#include "record_fixture.h"

using EnvTest = RecordTest;

TEST_F(EnvTest, SetAndUnsetAreSeenAtOnce) {
    env_unset("GV_ENVTEST_A");
    EXPECT_EQ(env_get("GV_ENVTEST_A"), nullptr);
    env_set("GV_ENVTEST_A", "12");
    EXPECT_STREQ(env_get("GV_ENVTEST_A"), "12");
    EXPECT_EQ(env_int("GV_ENVTEST_A", -1), 12);
    env_unset("GV_ENVTEST_A");
    EXPECT_EQ(env_get("GV_ENVTEST_A"), nullptr);
    EXPECT_EQ(std::getenv("GV_ENVTEST_A"), nullptr) << "removed, not set empty";
    EXPECT_EQ(env_int("GV_ENVTEST_A", -1), -1);
}

TEST_F(EnvTest, AnyWriteMakesEveryNameReadAfresh) {
    setenv("GV_ENVTEST_B", "old", 1);
    EXPECT_STREQ(env_get("GV_ENVTEST_B"), "old");
    // Plain setenv leaves the generation alone, so the answer stored by the lookup above still
    // counts as current.
    setenv("GV_ENVTEST_B", "behind the cache", 1);
    EXPECT_STREQ(env_get("GV_ENVTEST_B"), "old") << "cached until a switch is written";
    int g = env_generation();
    // The write is to an unrelated name on purpose: it renews the answers for other names too, not
    // just for the one written.
    env_set("GV_ENVTEST_OTHER", "x");
    EXPECT_EQ(env_generation(), g + 1);
    EXPECT_STREQ(env_get("GV_ENVTEST_B"), "behind the cache");
    env_unset("GV_ENVTEST_B");
    env_unset("GV_ENVTEST_OTHER");
}

TEST_F(EnvTest, FiveCollidingNamesAreAllAnsweredRight) {
    // Find five names whose slots are the same, so every probe is taken.
    std::vector<std::string> names;
    unsigned want = env_slot_of("GV_COLLIDE_0");
    names.push_back("GV_COLLIDE_0");
    // The limit ends the search if too few names share the slot; the size check after the loop
    // then fails the test instead of letting it hang.
    for (int i = 1; names.size() < 5 && i < 5000000; i++) {
        std::string n = "GV_COLLIDE_" + std::to_string(i);
        if (env_slot_of(n.c_str()) == want) names.push_back(n);
    }
    ASSERT_EQ(names.size(), 5u);
    // These values go in behind the cache; the env_set that follows makes the lookups below read
    // them afresh.
    for (size_t i = 0; i < names.size(); i++) setenv(names[i].c_str(), std::to_string(i).c_str(), 1);
    env_set("GV_COLLIDE_BUMP", "1");
    // The first round may fill the cache and the second may be answered from it, so both ways must
    // give the same text.
    for (int round = 0; round < 2; round++)
        for (size_t i = 0; i < names.size(); i++)
            EXPECT_STREQ(env_get(names[i].c_str()), std::to_string(i).c_str()) << names[i];
    // The fifth is not cached: a change behind the cache shows at once.
    setenv(names[4].c_str(), "changed", 1);
    EXPECT_STREQ(env_get(names[4].c_str()), "changed");
    // unsetenv does not renew the cache, so the env_unset after it has to come last, or later
    // lookups could still see these values.
    for (auto &n : names) unsetenv(n.c_str());
    env_unset("GV_COLLIDE_BUMP");
}

TEST_F(EnvTest, TheSameTextInAnotherBufferGetsTheSameAnswer) {
    env_set("GV_ENVTEST_C", "c");
    char buf[32];
    std::strcpy(buf, "GV_ENVTEST_C");
    EXPECT_STREQ(env_get(buf), "c");
    // A cache that compared name pointers instead of the text would answer "c" here.
    std::strcpy(buf, "GV_ENVTEST_D");  // same buffer, other name
    EXPECT_EQ(env_get(buf), nullptr);
    env_unset("GV_ENVTEST_C");
}

TEST_F(EnvTest, ANewRunStartsAtGenerationOneAndSeesEarlierWrites) {
    env_set("GV_ENVTEST_E", "from the last run");
    EXPECT_GT(env_generation(), 1);
    // The reset puts the generation back to 1, but the variable lives in the process environment
    // and outlasts it.
    mem_reset_globals();
    EXPECT_EQ(env_generation(), 1);
    EXPECT_STREQ(env_get("GV_ENVTEST_E"), "from the last run");
    env_unset("GV_ENVTEST_E");
}

// Only a whole number that fits an int is a number: a partly read, a
// wrapped or an empty one gives the fallback.
TEST(EnvNumbers, AWholeNumberOrTheFallback) {
    // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int. For a refused text the value column is not looked at.
    struct Case {
        const char *text;
        int ok, value;
    } cases[] = {
        {"12", 1, 12},          {" -7 ", 1, -7},        {"+3", 1, 3},          {"2147483647", 1, 2147483647},
        {"-2147483648", 1, -2147483647 - 1},            {"-2147483649", 0, 0}, {"2147483648", 0, 0},
        {"99999999999999999999", 0, 0},                 {"12x", 0, 0},         {"abc", 0, 0},
        {"", 0, 0},             {"1.5", 0, 0},          {"0x10", 0, 0},
    };
    for (const Case &c : cases) {
        int v = 0;
        EXPECT_EQ(env_parse_int(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(env_parse_int(nullptr, nullptr), 0);
}

// A real number is the whole text read as a finite number; one too near 0
// for a double is 0.
TEST(EnvNumbers, ARealNumberOrNothing) {
    struct Case {
        const char *text;
        int ok;
        double value;
    } cases[] = {
        {"0.65", 1, 0.65}, {" -2.5 ", 1, -2.5}, {"1e3", 1, 1000.0}, {"7", 1, 7.0},  {"2x", 0, 0},
        {"nan", 0, 0},     {"-inf", 0, 0},      {"1e999", 0, 0},    {"", 0, 0},     {"abc", 0, 0},
        // Too near 0 to hold: a number all the same, read as 0.
        {"1e-320", 1, 0.0}, {"-1e-400", 1, 0.0}, {"3e-308", 1, 3e-308},
    };
    for (const Case &c : cases) {
        // Starting at -1 makes the cases that read as 0 prove that the parser really wrote a
        // result.
        double v = -1;
        EXPECT_EQ(env_parse_real(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            // The comparison allows 4 representable steps. The subnormal 1e-320 lies about 2024
            // steps from 0, so handing it back unchanged would fail, while -0 counts as equal to
            // 0.
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(env_parse_real(nullptr, nullptr), 0);
}

// A numeric switch is taken only inside its range: outside, or no number,
// the reader's default (the start-up said so).
TEST(EnvNumbers, ASwitchOutsideItsRangeGivesTheDefault) {
    // Neighbouring rows pin the edges of a range: GV_T2CARS takes 4 but not 5, GV_T2HZ takes 50
    // but not 51, and GV_T2SEED stops at 4294967295.
    struct Case {
        const char *name, *value;
        double fallback, want;
    } cases[] = {
        {"GV_DRIVE_DEMO", "-1", 0, 0},          {"GV_DRIVE_DEMO", "250", 0, 250},
        {"GV_DRIVE_DEMO", "2147483648", 0, 0},  {"GV_DEMO", "x", 0, 0},
        {"GV_T2CARS", "5", 1, 1},               {"GV_T2CARS", "4", 1, 4},
        {"GV_T2CARS", "0", 1, 1},               {"GV_EYE", "0.5", 0.65, 0.5},
        {"GV_EYE", "1.5", 0.65, 0.65},          {"GV_EYE", "-0.1", 0.65, 0.65},
        {"GV_FOCAL", "0", 128, 128},            {"GV_FOCAL", "90", 128, 90},
        {"GV_TIMER", "0", 60, 60},              {"GV_TIMER", "0.5", 60, 0.5},
        {"GV_T2SEED", "4294967295", 9, 4294967295.0}, {"GV_T2SEED", "4294967296", 9, 9},
        {"GV_T2SEED", "-1", 9, 9},              {"GV_HEADING", "-720", 5, -720},
        {"GV_HEADING", "west", 5, 5},           {"GV_SFXVOL", "-1", 1, 1},
        {"GV_T2HZ", "50", 17.7, 50},            {"GV_T2HZ", "51", 17.7, 17.7},
        {"GV_T2REPLAYTEST", "0", 0, 0},         {"GV_T2REPLAYTEST", "1", 0, 1},
    };
    for (const Case &c : cases) {
        env_set(c.name, c.value);
        EXPECT_DOUBLE_EQ(env_switch_real(c.name, c.fallback), c.want) << c.name << "=" << c.value;
        env_unset(c.name);
        EXPECT_DOUBLE_EQ(env_switch_real(c.name, c.fallback), c.fallback) << c.name << " unset";
    }
    // The integer reader obeys the same range as the real one, and a refused value can be asked
    // about with a null output pointer.
    env_set("GV_DRIVE_DEMO", "-1");
    EXPECT_EQ(env_switch_int("GV_DRIVE_DEMO", 0), 0);
    EXPECT_EQ(env_switch_number("GV_DRIVE_DEMO", nullptr), 0);
    env_set("GV_DRIVE_DEMO", "12");
    EXPECT_EQ(env_switch_int("GV_DRIVE_DEMO", 0), 12);
    env_unset("GV_DRIVE_DEMO");
    // A name the table does not hold takes any number.
    env_set("GV_ENVTEST_F", "-3.5");
    double v = 0;
    EXPECT_EQ(env_switch_number("GV_ENVTEST_F", &v), 1);
    EXPECT_DOUBLE_EQ(v, -3.5);
    // A return of 0 means that the name has no range, which is why -3.5 was accepted above.
    EXPECT_EQ(env_switch_range("GV_ENVTEST_F", &v, &v), 0);
    env_unset("GV_ENVTEST_F");
}

// GV_VIEW: a camera of the game's, its value taken modulo their number.
TEST(EnvNumbers, TheViewSwitchWrapsIntoTheCameras) {
    // In C, -1 % 4 is -1, so a negative value needs lifting into the range: -1 gives 3 with four
    // views and 4 with five. Text that is no number gives view 0.
    struct Case {
        const char *value;
        int views, want;
    } cases[] = {{"2", 4, 2}, {"5", 4, 1}, {"-1", 4, 3}, {"-1", 5, 4}, {"abc", 5, 0}, {"7", 5, 2}};
    for (const Case &c : cases) {
        env_set("GV_VIEW", c.value);
        EXPECT_EQ(env_view_switch(c.views), c.want) << c.value;
    }
    env_unset("GV_VIEW");
    EXPECT_EQ(env_view_switch(4), 0);
}
