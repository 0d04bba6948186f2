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
    setenv("GV_ENVTEST_B", "behind the cache", 1);
    EXPECT_STREQ(env_get("GV_ENVTEST_B"), "old") << "cached until a switch is written";
    int g = env_generation();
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
    for (int i = 1; names.size() < 5 && i < 5000000; i++) {
        std::string n = "GV_COLLIDE_" + std::to_string(i);
        if (env_slot_of(n.c_str()) == want) names.push_back(n);
    }
    ASSERT_EQ(names.size(), 5u);
    for (size_t i = 0; i < names.size(); i++) setenv(names[i].c_str(), std::to_string(i).c_str(), 1);
    env_set("GV_COLLIDE_BUMP", "1");
    for (int round = 0; round < 2; round++)
        for (size_t i = 0; i < names.size(); i++)
            EXPECT_STREQ(env_get(names[i].c_str()), std::to_string(i).c_str()) << names[i];
    // The fifth is not cached: a change behind the cache shows at once.
    setenv(names[4].c_str(), "changed", 1);
    EXPECT_STREQ(env_get(names[4].c_str()), "changed");
    for (auto &n : names) unsetenv(n.c_str());
    env_unset("GV_COLLIDE_BUMP");
}

TEST_F(EnvTest, TheSameTextInAnotherBufferGetsTheSameAnswer) {
    env_set("GV_ENVTEST_C", "c");
    char buf[32];
    std::strcpy(buf, "GV_ENVTEST_C");
    EXPECT_STREQ(env_get(buf), "c");
    std::strcpy(buf, "GV_ENVTEST_D");  // same buffer, other name
    EXPECT_EQ(env_get(buf), nullptr);
    env_unset("GV_ENVTEST_C");
}

TEST_F(EnvTest, ANewRunStartsAtGenerationOneAndSeesEarlierWrites) {
    env_set("GV_ENVTEST_E", "from the last run");
    EXPECT_GT(env_generation(), 1);
    mem_reset_globals();
    EXPECT_EQ(env_generation(), 1);
    EXPECT_STREQ(env_get("GV_ENVTEST_E"), "from the last run");
    env_unset("GV_ENVTEST_E");
}

// Only a whole number that fits an int is a number: a partly read, a
// wrapped or an empty one gives the fallback.
TEST(EnvNumbers, AWholeNumberOrTheFallback) {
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
