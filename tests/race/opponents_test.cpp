// The opponents: loading, the drive along the splines, knocks, crashes and
// the position swaps with the player.
#include <cmath>
#include <limits>

#include "platform/env.h"
#include "race/car.h"
#include "race/moving.h"
#include "race/opponents.h"
#include "race/rules.h"
#include "render/scene_render.h"
#include "sim_fixture.h"
#include "world/spline.h"

namespace {

// In order: target speed, acceleration, deceleration, catch-up and steering gain. The speeds
// expected below follow from it: one step of 0.02 s gains 2000 * 0.02 = 40 or loses 5000 * 0.02 =
// 100.
const char *kRow = "f10000.0 f2000.0 f5000.0 f500.0 f0.0001";

// The line before the section makes the reader look for the OPPONENTS heading instead of taking
// the file's first line for it.
std::string rows(int n) {
    std::vector<std::string> r;
    for (int i = 0; i < n; i++) r.push_back(kRow);
    return "* a comment before\r\n" + mk_dtr_section("OPPONENTS", r);
}

}  // namespace

// Works on a folder of its own for the map's spline file and its table of numbers. Opponent i
// drives spline i with row i of the table, so a test shapes the field by how many of each it
// writes.
struct OppTest : SimTest {
    std::string folder;
    void SetUp() override {
        SimTest::SetUp();
        folder = tmp.path;
    }
    void write_splines(int n) {
        std::vector<MkSpline> s;
        // Each lap is larger than the one before, 5000, 5500 and so on, so no two opponents share
        // a path.
        for (int i = 0; i < n; i++) s.push_back(square_lap(0, 0, 5000 + 500 * i));
        put("MAP1OPP.SPL", mk_spl_bytes(s));
    }
    std::string load() {
        return printed([&] { opp_load(nullptr, folder.c_str(), 1); }).out;
    }
    // Loads `n` opponents on square laps, the clock past the countdown.
    void race_with(int n) {
        // One spline more than opponents, because one is kept for the player's place on the grid.
        // The race clock is not touched here: a test that needs the opponents to drive sets it to
        // 6 or steps it there.
        write_splines(n + 1);
        put_text("MAP1B.DTR", rows(n));
        load();
        // ASSERT_EQ can only be used in a function that returns void, so the helper returns
        // nothing and the tests read g_opp.
        ASSERT_EQ(g_opp.count, n);
    }
};

TEST_F(OppTest, CountsAndTheGridSplineByMode) {
    // In a race the count is the smallest of the splines less one, the rows and 9, and the
    // player's grid spline is the one after the opponents'. Three splines and five rows give 2 and
    // 2; twelve of both give 9 and 9. The other modes have no opponents and put the player on
    // spline 1, while GV_NOOPP and a single spline leave spline 0.
    struct Case {
        int splines, rows, mode;
        const char *noopp;
        int count, grid;
    } cases[] = {
        {3, 5, RACE_MODE_RACE, nullptr, 2, 2},   {3, 1, RACE_MODE_RACE, nullptr, 1, 1},
        {3, 5, RACE_MODE_ATTACK, nullptr, 0, 1}, {3, 5, RACE_MODE_CONES, nullptr, 0, 1},
        {3, 5, RACE_MODE_SLALOM, nullptr, 0, 1}, {3, 5, RACE_MODE_RACE, "1", 0, 0},
        {1, 5, RACE_MODE_RACE, nullptr, 0, 0},   {12, 12, RACE_MODE_RACE, nullptr, 9, 9},
    };
    for (const Case &c : cases) {
        // All cases share one test, so each begins by clearing what the last one loaded and then
        // sets the scene pointer to the fixture's scene again.
        run_reset_all();
        scene_current = sc;
        write_splines(c.splines);
        put_text("MAP1B.DTR", rows(c.rows));
        g_drv.race_mode = c.mode;
        if (c.noopp) env_set("GV_NOOPP", c.noopp);
        std::string out = load();
        env_unset("GV_NOOPP");
        EXPECT_EQ(g_opp.count, c.count) << c.splines << " " << c.rows << " mode " << c.mode;
        EXPECT_EQ(g_opp.player_grid_spline, c.grid) << c.splines << " " << c.rows << " mode " << c.mode;
        char line[96];
        // The line reports what was read, capped at 10 splines and 9 rows, and not what the files
        // hold.
        std::snprintf(line, sizeof line, "opponents: %d (of %d splines, %d rows of numbers)\n", c.count,
                      c.splines < 10 ? c.splines : 10, c.rows < 9 ? c.rows : 9);
        EXPECT_EQ(out, line);
        EXPECT_EQ(g_opp.player_position, c.count + 1);
    }
}

TEST_F(OppTest, TheStartPutsEachOnItsSplinesStartNode) {
    // Three splines for two opponents: the out-of-range start is on the third, which neither of
    // them drives.
    std::vector<MkSpline> s = {square_lap(0, 0, 5000), square_lap(0, 0, 6000), square_lap(0, 0, 7000)};
    s[1].start = 3;
    s[2].start = 99;  // out of range: node 0
    put("MAP1OPP.SPL", mk_spl_bytes(s));
    put_text("MAP1B.DTR", rows(5));
    env_set("GV_GRIDDUMP", "1");
    std::string out = load();
    env_unset("GV_GRIDDUMP");
    ASSERT_EQ(g_opp.count, 2);
    EXPECT_EQ(g_opp.opp[0].node, 0);
    EXPECT_EQ(g_opp.opp[1].node, 3);
    for (int i = 0; i < 2; i++) {
        const Opponent &o = g_opp.opp[i];
        EXPECT_EQ(o.position, i + 1);
        EXPECT_EQ(o.speed, 0.0f);
        SplinePoint p;
        // The place is evaluated anew from the spline, so this checks that loading has already
        // posed the car, before any tick.
        spl_eval_at(&g_opp.spline[i], o.node, 0, 0.0f, &p, nullptr);
        EXPECT_FLOAT_EQ(o.x, p.x);
        EXPECT_FLOAT_EQ(o.y, p.y);
        ASSERT_NE(o.drawable, nullptr);
        EXPECT_FLOAT_EQ(o.drawable->x, o.x);
        EXPECT_FLOAT_EQ(o.drawable->radius, 1200.0f);
        // The drawable points into g_opp.motion at the opponent's own index, so a change to that
        // entry is seen by the drawn car without a copy.
        EXPECT_EQ(o.drawable->motion, &g_opp.motion[i]);
    }
    char line[128];
    // Built from the opponent's own state, so the test ties the dump to its format and not to
    // fixed coordinates.
    std::snprintf(line, sizeof line, "  grid 1  model AUTO00  at %.0f, %.0f, 0  heading %.2f\n", g_opp.opp[1].x,
                  g_opp.opp[1].y, g_opp.opp[1].heading);
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_NE(out.find("\n  player  model AUTO00  at 0, 0\n"), std::string::npos) << out;
}

TEST_F(OppTest, DamagedSplineFilesEndAtTheFirstBadBlock) {
    struct Case {
        const char *what;
        int count_word, cut;
        int splines;
    } cases[] = {
        {"a block of one node", 1, 0, 1},
        {"a block of 97 nodes", 97, 0, 1},
        {"a block of no nodes", 0, 0, 1},
        {"the last block cut short", -1, 20, 2},
    };
    for (const Case &c : cases) {
        std::vector<MkSpline> s = {square_lap(0, 0, 5000), square_lap(0, 0, 6000), square_lap(0, 0, 7000)};
        // The first three cases damage the middle block's count. The third block is intact, yet
        // the answer is 1: reading stops at a bad block and does not search for the next good one.
        // In the last case the counts are good and the missing 20 bytes cost only the third block.
        s[1].count_word = c.count_word;
        Bytes b = mk_spl_bytes(s);
        b.resize(b.size() - (size_t)c.cut);
        put("MAP1OPP.SPL", b);
        SplineBlock blocks[OPP_SPLINES_MAX];
        int n = opp_read_splines((tmp / "MAP1OPP.SPL").c_str(), blocks, OPP_SPLINES_MAX);
        EXPECT_EQ(n, c.splines) << c.what;
    }
    // With no file there is nothing to store, so the array is not needed.
    EXPECT_EQ(opp_read_splines((tmp / "none.SPL").c_str(), nullptr, OPP_SPLINES_MAX), 0);
}

TEST_F(OppTest, DamagedTablesGiveTheRowsThatRead) {
    // A row counts only between the heading and END_LIST or the end of the file, and it needs five
    // reals. Leading tabs and spaces, a sixth number and a missing last line break do no harm;
    // four numbers, or whole numbers marked d, make it no row. The heading must match in full, so
    // OPPONENT opens nothing.
    struct Case {
        const char *text;
        int rows;
    } cases[] = {
        {"f1.0 f2.0 f3.0 f4.0 f5.0\r\nOPPONENTS\r\nf1.0 f2.0 f3.0 f4.0 f5.0\r\nEND_LIST\r\n", 1},
        {"OPPONENTS\r\n\tf1 f2 f3 f4 f5\r\nf1 f2 f3 f4\r\nd1 d2 d3 d4 d5\r\n  f1 f2 f3 f4 f5 f6\r\n", 2},
        {"OPPONENTS\r\nf1 f2 f3 f4 f5\r\nEND_LIST\r\nf1 f2 f3 f4 f5\r\n", 1},
        {"OPPONENTS\r\nf1 f2 f3 f4 f5", 1},
        {"OPPONENT\r\nf1 f2 f3 f4 f5\r\n", 0},
        {"", 0},
    };
    for (const Case &c : cases) {
        put_text("T.DTR", c.text);
        OpponentProfile p[OPP_MAX];
        EXPECT_EQ(opp_read_profiles((tmp / "T.DTR").c_str(), p, OPP_MAX), c.rows) << c.text;
    }
    // A line past 255 characters is cut, and its rest is no row of its own.
    put_text("T.DTR", "OPPONENTS\r\nf1 f2 f3 f4 f5" + std::string(260, ' ') + "f9 f9 f9 f9 f9\r\n");
    OpponentProfile p[OPP_MAX];
    EXPECT_EQ(opp_read_profiles((tmp / "T.DTR").c_str(), p, OPP_MAX), 1);
    EXPECT_FLOAT_EQ(p[0].steering_gain, 5.0f);
    put_text("T.DTR", rows(12));
    // Twelve rows fill only the nine profiles. The last one is then checked field by field, which
    // also pins the order of the numbers in a row.
    EXPECT_EQ(opp_read_profiles((tmp / "T.DTR").c_str(), p, OPP_MAX), 9);
    EXPECT_FLOAT_EQ(p[8].target_speed, 10000.0f);
    EXPECT_FLOAT_EQ(p[8].acceleration, 2000.0f);
    EXPECT_FLOAT_EQ(p[8].deceleration, 5000.0f);
    EXPECT_FLOAT_EQ(p[8].catch_up, 500.0f);
    EXPECT_FLOAT_EQ(p[8].steering_gain, 0.0001f);
}

TEST_F(OppTest, NoSpeedBeforeTheCountdownEnds) {
    race_with(2);
    // The tick comes before the clock's step, so the last of these ticks still sees 298 steps.
    for (int i = 0; i < 299; i++) {
        opp_tick();
        clock_steps(1);
    }
    EXPECT_EQ(g_opp.opp[0].speed, 0.0f);
    // Summed in f32 the clock reaches 6 s only after the 300th step.
    EXPECT_LT(g_race_loop.race_clock, 6.0f);
    clock_steps(1);
    EXPECT_LT(g_race_loop.race_clock, 6.0f);
    opp_tick();
    EXPECT_EQ(g_opp.opp[0].speed, 0.0f);
    clock_steps(1);
    opp_tick();
    // The first tick past 6 s adds exactly one step of acceleration, 40: nothing was saved up
    // during the countdown.
    EXPECT_FLOAT_EQ(g_opp.opp[0].speed, 2000.0f * 0.02f);
}

TEST_F(OppTest, SpeedApproachesTheTargetWithTheCatchUpWhileThePlayerLeads) {
    race_with(2);
    // Exactly 6 already counts as the end of the countdown.
    g_race_loop.race_clock = 6.0f;
    Opponent &o = g_opp.opp[1];  // position 2
    g_opp.player_position = 3;
    // One step would give 10030, so the target has to cap it. With the player in front the target
    // becomes 10500 and the same 40 is added in full; from 12000, above even that, the speed falls
    // by 100.
    o.speed = 9990.0f;
    opp_tick();
    EXPECT_FLOAT_EQ(o.speed, 10000.0f) << "not above the target";
    g_opp.player_position = 1;
    opp_tick();
    EXPECT_FLOAT_EQ(o.speed, 10040.0f) << "the player ahead: the target gains the catch-up";
    o.speed = 12000.0f;
    opp_tick();
    EXPECT_FLOAT_EQ(o.speed, 12000.0f - 100.0f);
}

TEST_F(OppTest, TheKnockOffsetReturnsOnlyAfterThreeSeconds) {
    race_with(1);
    Opponent &o = g_opp.opp[0];
    o.offset_x = 300.0f;
    o.offset_timer = 0.0f;
    o.knock_speed = 0.0f;
    int steps = 0;
    // Stops at the first tick that changes the offset, so the value checked below has been
    // multiplied by the decay factor exactly once.
    while (o.offset_x == 300.0f && steps < 1000) {
        opp_tick();
        steps++;
    }
    // 0.02 summed in f32 passes 3 s at the 150th or 151st step.
    EXPECT_GE(steps, 150);
    EXPECT_LE(steps, 151);
    EXPECT_FLOAT_EQ(o.offset_x, 300.0f * race_decay_factor(96));
    // Multiplying alone only comes closer to 0, so reaching it exactly shows that a small rest is
    // set to 0.
    for (int i = 0; i < 2000 && o.offset_x != 0.0f; i++) opp_tick();
    EXPECT_EQ(o.offset_x, 0.0f);
    EXPECT_EQ(o.offset_y, 0.0f);
    // A new knock starts the three seconds again.
    o.offset_x = 300.0f;
    o.offset_timer = 0.0f;
    // 140 steps are 2.8 s, just short of the return. The knock that follows moves the car 1000 *
    // 0.02 = 20, from 300 to 320, and its own speed then decays.
    for (int i = 0; i < 140; i++) opp_tick();
    o.knock_speed = 1000.0f;
    o.knock_dir_x = 1.0f;
    o.knock_dir_y = 0.0f;
    opp_tick();
    EXPECT_FLOAT_EQ(o.offset_x, 320.0f);
    EXPECT_FLOAT_EQ(o.knock_speed, 1000.0f * race_decay_factor(79));
    float x = o.offset_x;
    for (int i = 0; i < 100 && o.knock_speed > 0.0f; i++) {
        opp_tick();
        x = o.offset_x;
    }
    EXPECT_EQ(o.knock_speed, 0.0f) << "below 10 the knock ends";
    // Another 2.8 s without a return. Together with the 140 steps before the knock this is far
    // more than three seconds, so the offset could not have held if the knock had not restarted
    // the timer.
    for (int i = 0; i < 140; i++) opp_tick();
    EXPECT_EQ(o.offset_x, x);
}

TEST_F(OppTest, ASharpLossOfSpeedCrashesTheWayTheBitOfThePlaceSays) {
    race_with(1);
    Opponent &o = g_opp.opp[0];
    opp_pose_and_crash(&o, 0);
    // The sum of the whole parts of x and y decides the kind of crash: value 4 set means a spin,
    // clear a tumble. A sum of 5000 has it clear and tumbles, and 5004 spins. Adding 4 always
    // flips that bit, so the two turns cover both kinds wherever the lap puts the car.
    int64_t n = (int64_t)std::trunc(o.x) + (int64_t)std::trunc(o.y);
    for (int k = 0; k < 2; k++) {
        o.crash_state = OPP_CRASH_NONE;
        o.offset_x = 4.0f * (float)k;  // bit 2 of the sum flips
        o.previous_speed = 9000.0f;
        // A loss of 5001 in one step, just over the limit of 5000.
        o.speed = 3999.0f;
        opp_pose_and_crash(&o, 0);
        bool spin = ((n + 4 * k) & 4) != 0;
        EXPECT_EQ(o.crash_state, spin ? OPP_CRASH_SPIN : OPP_CRASH_TUMBLE) << k;
    }
    o.crash_state = OPP_CRASH_NONE;
    o.previous_speed = 9000.0f;
    o.speed = 4000.0f;
    opp_pose_and_crash(&o, 0);
    EXPECT_EQ(o.crash_state, OPP_CRASH_NONE) << "a loss of exactly 5000 is no crash";
    env_set("GV_NOCRASH", "1");
    o.previous_speed = 9000.0f;
    o.speed = 0.0f;
    opp_pose_and_crash(&o, 0);
    env_unset("GV_NOCRASH");
    EXPECT_EQ(o.crash_state, OPP_CRASH_NONE);
}

TEST_F(OppTest, SpinsAndTumblesEnd) {
    race_with(1);
    Opponent &o = g_opp.opp[0];
    o.crash_state = OPP_CRASH_SPIN;
    o.spin_rate = 24.0f;
    int steps = 0;
    // The bound makes a crash that never ends fail the test instead of hanging it, here and in the
    // loops below.
    while (o.crash_state != OPP_CRASH_NONE && steps < 1000) {
        opp_pose_and_crash(&o, 0);
        steps++;
    }
    EXPECT_LT(steps, 1000);
    EXPECT_EQ(o.spin_angle, 0.0f);
    // A tumble: four landings, each bouncing back at 0.4 of the fall.
    o.crash_state = OPP_CRASH_TUMBLE;
    o.vertical_speed = 3000.0f;
    o.nose_rate = o.spin_rate = 12.0f;
    o.bounces = 0;
    int landings = 0;
    float shown_max = 0.0f;
    for (steps = 0; o.crash_state != OPP_CRASH_NONE && steps < 1000; steps++) {
        int before = o.bounces;
        opp_pose_and_crash(&o, 0);
        // The hop shows only in the drawn height; o.height stays the ground's, so the difference
        // is what the tumble adds.
        shown_max = std::fmax(shown_max, o.drawable->height - o.height);
        if (o.bounces != before) {
            landings++;
            EXPECT_EQ(o.height_offset, 0.0f);
            // The roll changes sides at each landing: -0.6 when the count before it was even, 0.6
            // when it was odd.
            EXPECT_FLOAT_EQ(o.roll_rate, before & 1 ? 0.6f : -0.6f);
        }
    }
    EXPECT_EQ(landings, 4);
    EXPECT_GT(shown_max, 700.0f) << "the drawn car rises in the tumble";
    // Non-finite rates end a tumble too.
    o.crash_state = OPP_CRASH_TUMBLE;
    o.bounces = 0;
    // NaN compares false with everything, so a test for reaching the ground may never fire. The
    // tumble needs another way out, and it must come within ten calls.
    o.vertical_speed = std::numeric_limits<float>::quiet_NaN();
    for (steps = 0; o.crash_state != OPP_CRASH_NONE && steps < 10; steps++) opp_pose_and_crash(&o, 0);
    EXPECT_EQ(o.crash_state, OPP_CRASH_NONE);
}

TEST_F(OppTest, TheForcedCrashFiresOnceAndOnlyForAnOpponent) {
    race_with(2);
    // The value holds the opponent's index, the time in seconds and the kind. Kind 4 is a spin;
    // another number or none is a tumble. With two opponents, 2 and -1 name nobody, and text that
    // is no number does nothing.
    struct Case {
        const char *value;
        int who, kind;
    } cases[] = {{"1,2.5,4", 1, OPP_CRASH_SPIN}, {"0,2.5", 0, OPP_CRASH_TUMBLE}, {"1,2.5,7", 1, OPP_CRASH_TUMBLE},
                 {"2,2.5,4", -1, 0},             {"-1,2.5,4", -1, 0},           {"junk", -1, 0}};
    for (const Case &c : cases) {
        // The done mark outlasts a crash, so it is cleared for each case, or only the first would
        // fire.
        g_opp.forced_crash_done = 0;
        env_set("GV_OPPCRASH", c.value);
        for (int i = 0; i < 2; i++) g_opp.opp[i].crash_state = OPP_CRASH_NONE;
        g_race_loop.race_clock = 2.4f;
        opp_tick();
        EXPECT_EQ(g_opp.opp[0].crash_state + g_opp.opp[1].crash_state, 0) << "not before its time";
        g_race_loop.race_clock = 2.5f;
        opp_tick();
        for (int i = 0; i < 2; i++)
            EXPECT_EQ(g_opp.opp[i].crash_state, i == c.who ? c.kind : OPP_CRASH_NONE) << c.value << " " << i;
        if (c.who >= 0) {
            // Clears the crash and ticks again with the time still reached: only the done mark now
            // keeps it from firing a second time.
            g_opp.opp[c.who].crash_state = OPP_CRASH_NONE;
            opp_tick();
            EXPECT_EQ(g_opp.opp[c.who].crash_state, OPP_CRASH_NONE) << "once per run";
        }
    }
    env_unset("GV_OPPCRASH");
}

TEST_F(OppTest, AtMostOneSwapWithThePlayerPerStep) {
    race_with(3);
    g_race_state.timing = 1;
    g_race_state.progress = 50.0f;  // ahead of every opponent, yet last
    EXPECT_EQ(g_opp.player_position, 4);
    opp_tick();
    EXPECT_EQ(g_opp.player_position, 4) << "no swap before the countdown ends";
    // The swap exchanges two places in one go: the player takes place 1 from opponent 0, who gets
    // the player's 4, and places 2 and 3 stay. The places therefore remain a permutation of 1 to
    // 4.
    g_race_loop.race_clock = 6.0f;
    opp_tick();
    EXPECT_EQ(g_opp.player_position, 1);
    EXPECT_EQ(g_opp.opp[0].position, 4);
    EXPECT_EQ(g_opp.opp[1].position, 2);
    EXPECT_EQ(g_opp.opp[2].position, 3);
    // Behind them all again: the first in order that is behind the player
    // in places swaps, and that settles it.
    g_race_state.progress = -50.0f;
    // The first step swaps the player back with opponent 0; the second shows that the order is now
    // stable and does not flip to and fro.
    for (int step = 0; step < 2; step++) {
        opp_tick();
        EXPECT_EQ(g_opp.player_position, 4);
        EXPECT_EQ(g_opp.opp[0].position, 1);
        EXPECT_EQ(g_opp.opp[1].position, 2);
        EXPECT_EQ(g_opp.opp[2].position, 3);
    }
    g_race_state.timing = 0;
    g_race_state.progress = 50.0f;
    opp_tick();
    EXPECT_EQ(g_opp.player_position, 4) << "not before the player's timing starts";
}

TEST_F(OppTest, MarkersWrapRoundTheLapAndCountLaps) {
    race_with(1);
    Opponent &o = g_opp.opp[0];
    TrackMarks &m = g_marks;
    m.marker_count = 3;
    // Three corners of the lap, far enough apart that a car standing on one is not near another.
    const float places[3][2] = {{0, -5000}, {5000, 0}, {0, 5000}};
    for (int i = 0; i < 3; i++) m.marker[i] = {600, 1, 1.0f, places[i][0], places[i][1], 0, 0};
    g_race_loop.race_clock = 6.0f;
    auto visit = [&](int k) {
        o.x = places[k][0];
        o.y = places[k][1];
        // Stand still on the marker: the tick counts it before moving on.
        o.speed = 0.0f;
        // With a target of 0 the car does not pick up speed either. The player is in last place,
        // so no catch-up is added to it.
        g_opp.profile[0].target_speed = 0.0f;
        opp_tick();
    };
    visit(2);
    EXPECT_EQ(o.marker, 2) << "marker 0's before is the last one";
    EXPECT_EQ(o.markers_passed, 0) << "marker 1 is not passed";
    visit(0);
    // Marker 0 may be counted first, as it opens the lap; 1 and 2 then follow in order. Standing
    // on marker 2 before that counted nothing.
    EXPECT_EQ(o.markers_passed, 1);
    visit(1);
    visit(2);
    EXPECT_EQ(o.markers_passed, 3);
    EXPECT_EQ(o.lap, 0);
    visit(0);
    // The lap goes up on the return to marker 0 with all three passed, not at the last marker. The
    // same visit opens the new lap: the marks are cleared and marker 0 is counted at once, which
    // leaves 1 and not 0.
    EXPECT_EQ(o.lap, 1);
    EXPECT_EQ(o.markers_passed, 1);
    EXPECT_EQ(o.passed[0], 1);
    EXPECT_EQ(o.passed[1] + o.passed[2], 0);
    EXPECT_EQ(g_opp.motion[0].env_phase, 0) << "marker 0 has no shade";
}

TEST_F(OppTest, NonFiniteValuesEndEveryLoop) {
    race_with(1);
    Opponent &o = g_opp.opp[0];
    // Past the countdown, so that the ticks run the driving code with these values as well.
    g_race_loop.race_clock = 7.0f;
    const float bad[] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float v : bad) {
        o.heading = v;
        o.previous_heading = 0.0f;
        o.speed = v;
        o.knock_speed = v;
        o.offset_x = v;
        // The main check is that these calls return at all: turning a heading back into range by
        // repeated subtraction, for example, would never end on infinity.
        for (int i = 0; i < 5; i++) opp_tick();
        EXPECT_GE(o.node, 0);
        EXPECT_LT(o.node, g_opp.spline[0].count);
        // A NaN would fail this too, since it is not less than or equal to 1, so the wheel has to
        // come out finite.
        EXPECT_LE(std::fabs(o.wheel_turn), 1.0f);
        o = Opponent{o.node, 0, 0.0f};
        o.drawable = g_opp.opp[0].drawable;
    }
}
