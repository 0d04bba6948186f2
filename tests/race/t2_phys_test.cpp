// The sequel physics test's own inputs: the key plan, the key letters, the
// script's step lines and the car numbers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/t2_phys.h"

namespace {

std::string keys_at(const T2KeyPlan &plan, double t) { return t2_key_plan_keys(plan, t); }

}  // namespace

// Pieces start one after the other; the last one started holds, also past
// its own time; before the first or without pieces there are no keys.
TEST(T2KeyPlan, PiecesFollowEachOtherAndTheLastHolds) {
    const T2KeyPlan plan = t2_key_plan_parse("A:1.5,AL:0.5,B:2");
    ASSERT_EQ(plan.count, 3);
    EXPECT_EQ(plan.stopped_at, -1);
    const struct {
        double t;
        const char *keys;
    } cases[] = {{0.0, "A"}, {1.49, "A"}, {1.5, "AL"}, {1.99, "AL"}, {2.0, "B"}, {4.0, "B"}, {1e6, "B"}};
    for (const auto &c : cases) EXPECT_EQ(keys_at(plan, c.t), c.keys) << c.t;
    EXPECT_EQ(keys_at(t2_key_plan_parse(""), 0.0), "");
    EXPECT_EQ(keys_at(t2_key_plan_parse(nullptr), 3.0), "");
}

// Reading stops at the first piece that is not "KEYS:seconds"; what came
// before it is kept, and where it stopped is known.
TEST(T2KeyPlan, ABadPieceStopsTheReading) {
    const struct {
        const char *text;
        int count, stopped_at;
    } cases[] = {
        {"A:1,AL:x,B:1", 1, 4},  // no seconds
        {"A:1,:2", 1, 4},        // no keys
        {"A:1,LR", 1, 4},        // no colon before the end
        {"A:1,,B:1", 2, -1},     // a second comma is read as a key (none of the four)
        {"A:1B:2", 2, -1},       // no comma needed: the count read moves on
        {"ABCDEFGHIJKLMNOP:1", 0, 0},  // more than 15 key letters
    };
    for (const auto &c : cases) {
        const T2KeyPlan plan = t2_key_plan_parse(c.text);
        EXPECT_EQ(plan.count, c.count) << c.text;
        EXPECT_EQ(plan.stopped_at, c.stopped_at) << c.text;
    }
    EXPECT_EQ(keys_at(t2_key_plan_parse("A:1,AL:x,B:1"), 5.0), "A");
}

// A plan longer than the table is read up to the table's end.
TEST(T2KeyPlan, ALongPlanStopsAtTheTablesEnd) {
    std::string text;
    for (int i = 0; i <= T2_PLAN_PIECES; i++) text += i % 2 ? "L:0.1," : "R:0.1,";
    const T2KeyPlan plan = t2_key_plan_parse(text.c_str());
    EXPECT_EQ(plan.count, T2_PLAN_PIECES);
    EXPECT_EQ(plan.stopped_at, T2_PLAN_PIECES * 6);
}

TEST(T2KeyPlan, KeyLetters) {
    const struct {
        const char *text;
        int a, b, l, r;
    } cases[] = {{"A", 1, 0, 0, 0}, {"BLR", 0, 1, 1, 1}, {"LA", 1, 0, 1, 0}, {"alr", 0, 0, 0, 0}, {"", 0, 0, 0, 0}};
    for (const auto &c : cases) {
        const T2Keys k = t2_keys_of(c.text);
        EXPECT_EQ(k.accelerate, c.a) << c.text;
        EXPECT_EQ(k.brake, c.b) << c.text;
        EXPECT_EQ(k.left, c.l) << c.text;
        EXPECT_EQ(k.right, c.r) << c.text;
    }
}

TEST(T2PhysCars, CarNumbers) {
    const struct {
        const char *sw;
        int want[4];
    } cases[] = {{nullptr, {1, 2, 3, 0}}, {"0", {0, 1, 2, 3}}, {"2", {2, 3, 0, 1}}, {"4", {4, 1, 2, 3}},
                 {"7", {2, 3, 0, 1}},     {"-1", {4, 1, 2, 3}},   {"2x", {0, 1, 2, 3}}};
    for (const auto &c : cases) {
        int got[4];
        t2_phys_car_numbers(c.sw, got);
        for (int i = 0; i < 4; i++) EXPECT_EQ(got[i], c.want[i]) << (c.sw ? c.sw : "none") << " car " << i;
    }
}

// The script's lines: blank lines skipped, a bad line stops with its
// number, the end of the file ends.
TEST(T2Script, StepsBlankLinesAndTheFirstBadLine) {
    const char text[] = "0.06 0.05 1 0 0 0\n\n  \t\n0.05 -1 0 1 1 0\n0 0.05 1 0 0 0\n0.06 0.05 1 0 0 0\n";
    FILE *f = fmemopen((void *)text, std::strlen(text), "r");
    ASSERT_NE(f, nullptr);
    int line = 0;
    T2ScriptStep s{};
    ASSERT_EQ(t2_script_next(f, &line, &s), 1);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(s.dt, 0.06f);
    EXPECT_EQ(s.fixed, 0.05f);
    EXPECT_EQ(s.accelerate, 1);
    ASSERT_EQ(t2_script_next(f, &line, &s), 1);
    EXPECT_EQ(line, 4);
    EXPECT_EQ(s.fixed, -1.0f);
    EXPECT_EQ(s.brake + s.left, 2);
    EXPECT_EQ(t2_script_next(f, &line, &s), -1);
    EXPECT_EQ(line, 5);
    std::fclose(f);

    const char last[] = "0.06 0.05 1 0 0 0";  // no new line at the end
    f = fmemopen((void *)last, std::strlen(last), "r");
    line = 0;
    EXPECT_EQ(t2_script_next(f, &line, &s), 1);
    EXPECT_EQ(t2_script_next(f, &line, &s), 0);
    std::fclose(f);
}

TEST(T2Script, LinesThatAreNoStep) {
    const std::string too_long = "0.06 0.05 1 0 0 0" + std::string(300, ' ') + "\n";
    const char *bad[] = {"0.06 0.05 1 0 0\n", "nan 0.05 1 0 0 0\n", "1.5 0.05 1 0 0 0\n", "-0.1 0.05 1 0 0 0\n",
                         "0.06 -2 1 0 0 0\n",  "0.06 nan 1 0 0 0\n",  "x\n",                 too_long.c_str()};
    for (const char *text : bad) {
        FILE *f = fmemopen((void *)text, std::strlen(text), "r");
        ASSERT_NE(f, nullptr);
        int line = 0;
        T2ScriptStep s{};
        EXPECT_EQ(t2_script_next(f, &line, &s), -1) << text;
        EXPECT_EQ(line, 1) << text;
        std::fclose(f);
    }
}
