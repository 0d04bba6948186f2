/*
 * Drives app_run_loop with a fake driver that logs what each run was handed, then checks how a
 * restart becomes the next run. A test sets g_script, which picks what a run does by its index
 * from 0; fake_driver stores the arguments, environment generation and tracked block count in
 * g_seen before calling it. The fixture clears g_seen but not g_script, so a test that runs the
 * loop must set its own script. The last two tests call the record's functions directly, without
 * the loop.
 */
#include <cfenv>
#include <cstring>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/paths.h"
#include "record_fixture.h"

namespace {

// What the fake driver saw in each run.
struct Seen {
    int argc;
    std::vector<std::string> argv;
    int env_generation;
    int tracked_blocks;
};
std::vector<Seen> g_seen;
int (*g_script)(int run, int argc, char **argv);

int fake_driver(int argc, char **argv) {
    Seen s{argc, {}, env_generation(), mem_tracked_count()};
    // A null entry is stored as text, because a std::string may not be built from a null pointer.
    for (int i = 0; i < argc; i++) s.argv.push_back(argv[i] ? argv[i] : "(null)");
    EXPECT_EQ(argv[argc], nullptr) << "the vector ends with NULL";
    // Logged before the script is called, since a script that restarts does not come back here;
    // the new size less one is this run's index.
    g_seen.push_back(s);
    return g_script((int)g_seen.size() - 1, argc, argv);
}

// Calls app_restart beneath depth + 1 frames of its own, so 20 gives 21. It relies on app_restart
// not returning: otherwise the recursion would go on from depth 0 to -1 and below.
[[noreturn]] void restart_from_depth(int depth) {
    if (depth == 0) app_restart(3, "build/dec/MAP2I", "2");
    restart_from_depth(depth - 1);
}

struct RunLoopTest : RecordTest {
    // The record's start_argv points into these arrays; as fixture members they outlive TearDown,
    // which ends the record.
    char prog[16] = "gravlin";
    char extra[16] = "--flag";
    void SetUp() override {
        // Comes first because it makes rec, which the lines below write through.
        RecordTest::SetUp();
        g_seen.clear();
        rec->start_argv[0] = prog;
        rec->start_argv[1] = extra;
        rec->start_argv[2] = nullptr;
        rec->start_argc = 2;
    }
};

}  // namespace

TEST_F(RunLoopTest, RestartsWithOneAndThreeArgumentsThenEnds) {
    g_script = [](int run, int, char **) -> int {
        // The request takes effect once the run returns. Run 2 requests nothing, so its 7 becomes
        // the loop's result.
        if (run == 0) app_request_restart(3, "build/dec/MAP3", "3");
        if (run == 1) app_request_restart(1, nullptr, nullptr);
        return run == 2 ? 7 : 0;
    };
    EXPECT_EQ(app_run_loop(fake_driver), 7);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].argv, (std::vector<std::string>{"gravlin", "--flag"}));
    EXPECT_EQ(g_seen[1].argv, (std::vector<std::string>{"gravlin", "build/dec/MAP3", "3"}));
    EXPECT_EQ(g_seen[2].argv, (std::vector<std::string>{"gravlin"}));
}

TEST_F(RunLoopTest, RestartFromDeepInsideARunLeavesAtOnce) {
    // Static, because a lambda that captures nothing, as a plain function pointer needs, cannot
    // use an ordinary local.
    static int after_jump;
    after_jump = 0;
    g_script = [](int run, int, char **) -> int {
        if (run == 0) {
            restart_from_depth(20);
            after_jump = 1;  // never reached
        }
        return 0;
    };
    EXPECT_EQ(app_run_loop(fake_driver), 0);
    EXPECT_EQ(after_jump, 0);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].argv, (std::vector<std::string>{"gravlin", "build/dec/MAP2I", "2"}));
}

TEST_F(RunLoopTest, EveryRunStartsInTheDefaultRoundingMode) {
    static int seen_round;
    g_script = [](int run, int, char **) -> int {
        if (run == 0) {
            std::fesetround(FE_UPWARD);
            restart_from_depth(3);
        }
        seen_round = std::fegetround();
        return 0;
    };
    app_run_loop(fake_driver);
    const int after = std::fegetround();
    // Restored before the assertions, so that a failure cannot leave upward rounding to later
    // tests.
    std::fesetround(FE_TONEAREST);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(seen_round, FE_TONEAREST);
    EXPECT_EQ(after, FE_TONEAREST);
}

TEST_F(RunLoopTest, PerRunStateStartsAfreshButTheRecordSurvives) {
    static int kept_object;
    g_script = [](int run, int, char **) -> int {
        if (run == 0) {
            env_set("GV_RUNLOOP_TEST", "1");  // generation grows
            EXPECT_GT(env_generation(), 1);
            // Left unfreed on purpose: the next run must still start with a tracked count of 0.
            for (int i = 0; i < 5; i++) mem_alloc(100);
            void *kept = mem_calloc_keep(1, 64);
            app_slot_set(SLOT_T2_RECORDS, kept);
            EXPECT_EQ(app_once(3), 1);
            app_restart(1, nullptr, nullptr);
        }
        // The switch survives in the environment, the cache does not.
        EXPECT_STREQ(env_get("GV_RUNLOOP_TEST"), "1");
        // The bit was taken in run 0, so 0 here shows that once bits outlast a restart.
        EXPECT_EQ(app_once(3), 0);
        EXPECT_NE(app_slot_get(SLOT_T2_RECORDS), nullptr);
        mem_free(app_slot_get(SLOT_T2_RECORDS));
        // Replaces the pointer just freed with a static's address, which the test looks for after
        // the loop ends.
        app_slot_set(SLOT_T2_RECORDS, &kept_object);
        return 0;
    };
    app_run_loop(fake_driver);
    env_unset("GV_RUNLOOP_TEST");
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].env_generation, 1);
    EXPECT_EQ(g_seen[1].tracked_blocks, 0);
    EXPECT_EQ(app_slot_get(SLOT_T2_RECORDS), &kept_object);
}

TEST_F(RunLoopTest, RestartVectorEdgeCases) {
    // argc 1: only argv[0].
    app_request_restart(1, nullptr, nullptr);
    EXPECT_EQ(app_run_argc(), 1);
    EXPECT_STREQ(app_run_argv()[0], "gravlin");
    EXPECT_EQ(app_run_argv()[1], nullptr);
    // A missing first argument with argc 3 is the empty text, never stale.
    app_request_restart(3, "old", "x");
    app_request_restart(3, nullptr, "y");
    EXPECT_STREQ(app_run_argv()[1], "");
    EXPECT_STREQ(app_run_argv()[2], "y");
    // The run's own arguments given back in: copied safely.
    app_request_restart(3, app_run_argv()[2], app_run_argv()[1]);
    EXPECT_STREQ(app_run_argv()[1], "y");
    EXPECT_STREQ(app_run_argv()[2], "");
    // Swapped, each text the other's source: both survive.
    app_request_restart(3, "1", "2");
    // Copying straight into place would fail here: with "1" and "2", writing "2" over the first
    // leaves no "1" for the second.
    app_request_restart(3, app_run_argv()[2], app_run_argv()[1]);
    EXPECT_STREQ(app_run_argv()[1], "2");
    EXPECT_STREQ(app_run_argv()[2], "1");
    // Counts beyond the vector are held to it.
    EXPECT_EQ(app_request_restart(9, "a", "b"), 1);
    EXPECT_EQ(app_run_argc(), 3);
    EXPECT_EQ(app_run_argv()[3], nullptr);
    // Texts are cut at 767 characters.
    std::string longer(900, 'x');
    app_request_restart(2, longer.c_str(), nullptr);
    EXPECT_EQ(std::strlen(app_run_argv()[1]), 767u);
    app_restart_clear();
    EXPECT_EQ(app_run_argc(), 2);  // the start-up vector again
    EXPECT_EQ(app_request_restart(0, nullptr, nullptr), 0);
}

TEST_F(RunLoopTest, SlotsAndOnceBitsWrap) {
    int a = 0;
    app_slot_set(17, &a);
    EXPECT_EQ(app_slot_get(1), &a);
    EXPECT_EQ(app_once(1), 1);
    // 129 & 127 is 1, the bit taken just above.
    EXPECT_EQ(app_once(129), 0);
    EXPECT_EQ(app_once(127), 1);
    EXPECT_EQ(app_once(-1), 0);  // -1 & 127 is 127
}
