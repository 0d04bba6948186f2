// The sequel race's host set-up: the entries chosen from the switches, the
// team names of the string list, the HUD's text lines, the master levels,
// and the whole set-up on the generated folder (its cars, shadows and effect
// objects, a full pool, a missing car, GV_NOSMOKE).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/gamedir.h"
#include "race/effects.h"
#include "race/run_state.h"
#include "render/render.h"
#include "render/scene_render.h"
#include "sequel/race/host_setup.h"
#include "sequel/race/setup.h"
#include "sequel/race/ticks.h"
#include "race_run_fixture.h"

namespace {

using Four = std::array<int, 4>;

// One row of the entry table: the switches go in, and the number of entries, the teams and the
// cars come out. The arrays hold all four slots even where the count is lower, so a row also fixes
// what the unused slots receive.
struct EntryCase {
    const char *what;
    T2EntrySwitches sw;
    int count;
    Four teams, cars;
};

// Without entries from the menu, the rows follow a pattern. The player's car wraps to 0..4 (7
// gives 2, -13 gives 2, -1 gives 4), and opponent i drives (car + i) % 4: car 4 gives 4, 1, 2, 3.
// Teams count on from GV_TEAM modulo 4, so -1 gives 3, 0, 1, 2.
TEST(T2EntriesTest, TheSwitchesGiveTheEntries) {
    // Builds the switches of one row. A nullptr stands for a switch that is not set, which differs
    // from one set to "0". The pointers are kept as given, so the arguments must outlive the
    // table; string literals do.
    const auto sw = [](const char *car, const char *cars, const char *team, int kind = 0, const char *league = nullptr,
                       const char *entries = nullptr, int from_menu = 0) {
        T2EntrySwitches s;
        s.car = car;
        s.cars = cars;
        s.team = team;
        s.game_kind = kind;
        s.league = league;
        s.entries = entries;
        s.from_menu = from_menu;
        return s;
    };
    // The menu's string is a count followed by a team and a car for each entry. It is laid over
    // the ordinary choice: with car 3 the cars are 3, 0, 1, 2, and "2 1 4 0 0" replaces the first
    // two, giving teams 1, 0, 2, 3 and cars 4, 0, 1, 2. One bad value drops the whole string: in
    // "2 1 4 0 5" the good first pair is not used either.
    const EntryCase cases[] = {
        {"defaults", sw(nullptr, nullptr, nullptr), 4, {0, 1, 2, 3}, {1, 2, 3, 0}},
        {"GV_CAR=-1", sw("-1", nullptr, nullptr), 4, {0, 1, 2, 3}, {4, 1, 2, 3}},
        {"GV_CAR=7", sw("7", nullptr, nullptr), 4, {0, 1, 2, 3}, {2, 3, 0, 1}},
        {"GV_CAR=-13", sw("-13", nullptr, nullptr), 4, {0, 1, 2, 3}, {2, 3, 0, 1}},
        {"GV_T2CARS=2", sw(nullptr, "2", nullptr), 2, {0, 1, 2, 3}, {1, 2, 3, 0}},
        {"GV_T2CARS=0 gives 4", sw(nullptr, "0", nullptr), 4, {0, 1, 2, 3}, {1, 2, 3, 0}},
        {"GV_T2CARS=5 gives 4", sw(nullptr, "5", nullptr), 4, {0, 1, 2, 3}, {1, 2, 3, 0}},
        {"GV_TEAM=2", sw(nullptr, nullptr, "2"), 4, {2, 3, 0, 1}, {1, 2, 3, 0}},
        {"GV_TEAM=-1", sw(nullptr, nullptr, "-1"), 4, {3, 0, 1, 2}, {1, 2, 3, 0}},
        {"a league has four", sw(nullptr, "1", nullptr, 2), 4, {0, 1, 2, 3}, {1, 2, 3, 0}},
        {"league 3: the opponents drive car 4", sw("0", "1", nullptr, 2, "3"), 4, {0, 1, 2, 3}, {0, 4, 4, 4}},
        {"time attack has two", sw(nullptr, "4", nullptr, 4), 2, {0, 1, 2, 3}, {1, 2, 3, 0}},
        {"free run has one", sw(nullptr, "3", nullptr, 8), 1, {0, 1, 2, 3}, {1, 2, 3, 0}},
        {"an attract race keeps GV_T2CARS", sw(nullptr, "3", nullptr, 128 | 1), 3, {0, 1, 2, 3}, {1, 2, 3, 0}},
        {"the menu's entries", sw("3", nullptr, nullptr, 0, nullptr, "2 1 4 0 0", 1), 2, {1, 0, 2, 3}, {4, 0, 1, 2}},
        {"entries only from the menu", sw(nullptr, nullptr, nullptr, 0, nullptr, "2 1 4 0 0", 0), 4, {0, 1, 2, 3},
         {1, 2, 3, 0}},
        {"a car 5 refuses them all", sw(nullptr, nullptr, nullptr, 0, nullptr, "2 1 4 0 5", 1), 4, {0, 1, 2, 3},
         {1, 2, 3, 0}},
        {"a team 4 refuses them all", sw(nullptr, nullptr, nullptr, 0, nullptr, "1 4 0", 1), 4, {0, 1, 2, 3},
         {1, 2, 3, 0}},
        {"too few pairs", sw(nullptr, "2", nullptr, 0, nullptr, "3 1 4 0 0", 1), 2, {0, 1, 2, 3}, {1, 2, 3, 0}},
        {"a count of 0", sw(nullptr, nullptr, nullptr, 0, nullptr, "0", 1), 4, {0, 1, 2, 3}, {1, 2, 3, 0}},
        {"a count of 5", sw(nullptr, nullptr, nullptr, 0, nullptr, "5 0 0 1 1 2 2 3 3 0 1", 1), 4, {0, 1, 2, 3},
         {1, 2, 3, 0}},
        {"no number", sw(nullptr, nullptr, nullptr, 0, nullptr, "x", 1), 4, {0, 1, 2, 3}, {1, 2, 3, 0}},
        {"the menu's entries over the league's", sw(nullptr, nullptr, nullptr, 2, "3", "1 3 2", 1), 1, {3, 1, 2, 3},
         {2, 4, 4, 4}},
    };
    for (const EntryCase &c : cases) {
        // No row expects a 9, so a slot the function leaves unwritten fails the comparison,
        // including slots past the returned count.
        int teams[4] = {9, 9, 9, 9}, cars[4] = {9, 9, 9, 9};
        const int n = t2r_choose_entries(c.sw, teams, cars);
        EXPECT_EQ(n, c.count) << c.what;
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Four{teams[0], teams[1], teams[2], teams[3]}), c.teams) << c.what;
        EXPECT_EQ((Four{cars[0], cars[1], cars[2], cars[3]}), c.cars) << c.what;
    }
}

// Text lines in the layout the string list has in memory: rows of TXT_SLOT_SIZE characters, one
// directly after another.
struct Lines {
    std::vector<std::array<char, TXT_SLOT_SIZE>> rows;
    explicit Lines(std::initializer_list<const char *> texts) {
        for (const char *t : texts) {
            // The row starts zero-filled, and snprintf cuts a long text to the row and ends it
            // with a zero, so every row is a terminated string.
            std::array<char, TXT_SLOT_SIZE> row{};
            std::snprintf(row.data(), row.size(), "%s", t);
            rows.push_back(row);
        }
    }
    // Returns a pointer to the first row, typed as a pointer to character arrays. The vector keeps
    // its rows contiguous, so stepping the pointer moves one text on. It holds only while this
    // object lives and its rows do not grow.
    const char (*data() const)[TXT_SLOT_SIZE] { return reinterpret_cast<const char (*)[TXT_SLOT_SIZE]>(rows.data()); }
    int count() const { return (int)rows.size(); }
};

// A match needs three more lines after it: CONDOR at index 1 of 6 has them (1 + 3 < 6), at index 2
// of 5 it does not. The whole line must equal CONDOR. The result is a flag and not the index, as
// the row with CONDOR at index 0 shows by expecting 1.
TEST(T2TeamNamesTest, TheFirstCondorAndTheThreeAfterIt) {
    struct Case {
        const char *what;
        Lines lines;
        int found;
        std::array<const char *, 4> names;
    };
    const Case cases[] = {
        {"found", Lines{"START", "CONDOR", "HAWKS", "OWLS", "BEARS", "END"}, 1, {"CONDOR", "HAWKS", "OWLS", "BEARS"}},
        {"the first of two", Lines{"CONDOR", "A", "B", "C", "CONDOR", "X", "Y", "Z"}, 1, {"CONDOR", "A", "B", "C"}},
        {"cut to 15 characters", Lines{"CONDOR", "A TEAM OF SIXTEEN!", "B", "C"}, 1,
         {"CONDOR", "A TEAM OF SIXTE", "B", "C"}},
        {"among the last three only", Lines{"A", "B", "CONDOR", "X", "Y"}, 0, {"CONDOR", "ANGELS", "WASP", "ZEUS"}},
        {"no CONDOR", Lines{"A", "B", "C", "D", "E"}, 0, {"CONDOR", "ANGELS", "WASP", "ZEUS"}},
        {"three lines are too few", Lines{"CONDOR", "B", "C"}, 0, {"CONDOR", "ANGELS", "WASP", "ZEUS"}},
        {"a line that only begins so", Lines{"CONDORS", "B", "C", "D"}, 0, {"CONDOR", "ANGELS", "WASP", "ZEUS"}},
    };
    for (const Case &c : cases) {
        // Filled afresh for each case, so the rows that find nothing also prove that the names
        // already there are left as they were.
        char names[4][T2_TEAM_NAME_SIZE] = {"CONDOR", "ANGELS", "WASP", "ZEUS"};
        EXPECT_EQ(t2r_team_names(c.lines.data(), c.lines.count(), names), c.found) << c.what;
        for (int i = 0; i < 4; i++) EXPECT_STREQ(names[i], c.names[i]) << c.what << " " << i;
    }
}

// Full volume is 24576. The effects level is fx / 24576, as 6144 gives 0.25; the music level
// multiplies the cd and music shares, as 12288 and 24576 give 0.5 * 1.0. Results stay within 0..1,
// so 32767 gives 1.0 and a negative volume 0.0.
TEST(T2MasterLevelsTest, TheSettingsVolumesWithinTheMixersRange) {
    struct Case {
        int fx, cd, music;
        float effects, music_level;
    };
    const Case cases[] = {
        {24576, 24576, 24576, 1.0f, 1.0f},
        {12288, 24576, 12288, 0.5f, 0.5f},
        {6144, 12288, 24576, 0.25f, 0.5f},
        {32767, 32767, 32767, 1.0f, 1.0f},  // the settings allow a third above full
        {32767, 24576, 12288, 1.0f, 0.5f},
        {-100, -24576, 24576, 0.0f, 0.0f},
        {0, 24576, 0, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        // -1 lies outside the range of results, so an output that is never written shows up.
        float effects = -1, music = -1;
        t2r_master_levels(c.fx, c.cd, c.music, &effects, &music);
        EXPECT_FLOAT_EQ(effects, c.effects) << c.fx;
        EXPECT_FLOAT_EQ(music, c.music_level) << c.cd << " " << c.music;
    }
}

struct T2HudTextsTest : SequelFolderTest {};

TEST_F(T2HudTextsTest, CommentsLeftOutLinesCutAndAtMostTheSlots) {
    std::string text = "* a comment\r\nFIRST\r\n*another\nSECOND LINE\n\n";
    text += std::string(39, 'a') + "bcdef\n";       // 44 characters: 39 kept
    text += std::string(200, 'x') + "TAIL\n";       // longer than a line: the rest is no text of its own
    text += "AFTER\n";
    // Six texts come before these, so T57 lands in slot 6 + 57 = 63. With 76 texts in the file,
    // the reader has to stop at the slots it was given.
    for (int i = 0; i < 70; i++) text += numbered("T", i) + "\n";
    put("LOCAL/GAME.TXT", text);
    char slots[T2_HUD_TEXTS][TXT_SLOT_SIZE] = {};
    const int n = t2r_read_hud_texts("build/dec/LOCAL/GAME.TXT", slots, T2_HUD_TEXTS);
    EXPECT_EQ(n, T2_HUD_TEXTS);
    EXPECT_STREQ(slots[0], "FIRST");
    EXPECT_STREQ(slots[1], "SECOND LINE");
    EXPECT_STREQ(slots[2], "") << "an empty line is a text";
    EXPECT_EQ(std::string(slots[3]), std::string(39, 'a'));
    EXPECT_EQ(std::string(slots[4]), std::string(39, 'x'));
    EXPECT_STREQ(slots[5], "AFTER");
    EXPECT_STREQ(slots[6], "T0");
    EXPECT_STREQ(slots[63], "T57");

    // A line holding nothing but the star still counts as a comment, so one text is left.
    put("LOCAL/GAME.TXT", "ONLY\n*\n");
    EXPECT_EQ(t2r_read_hud_texts("build/dec/LOCAL/GAME.TXT", slots, T2_HUD_TEXTS), 1);
    EXPECT_EQ(t2r_read_hud_texts("build/dec/LOCAL/NONE.TXT", slots, T2_HUD_TEXTS), 0) << "no file: no texts";
}

// The whole set-up on the generated folder.
struct T2HostSetupTest : T2RaceRunTest {
    // The resets come before the scene is loaded, and the scene is made current before the ground
    // grid is built. A failed load ends the set-up at the assertion, and the test body is then not
    // run.
    void SetUp() override {
        T2RaceRunTest::SetUp();
        sw("GV_T2CARS", "4");
        run_reset_all();
        t2_guest_reset();
        scene = (Scene *)mem_calloc(1, sizeof(Scene));
        ASSERT_GT(scene_load(scene, "build/dec/MAP1L01", 1), 0);
        scene_current = scene;
        trk_build_ground_grid();
    }
    void TearDown() override {
        // The pool is global and its count outlives a test; the full-pool test leaves it at
        // R_POOL_SIZE. Zeroing it here keeps that from reaching the next test.
        g_pool.count = 0;
        T2RaceRunTest::TearDown();
    }
    // The set-up's lines about cars and the race on standard error.
    std::string set_up() {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        t2r_host_setup(1, "build/dec/MAP1L01");
        // The text is dropped, but the call is still needed: it ends the capture, and a second
        // capture cannot start while one is open. One test calls this function several times.
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        std::string kept;
        for (size_t at = 0; at < err.size();) {
            size_t end = err.find('\n', at);
            // The end lies past the newline, so kept lines include theirs and the loop always
            // advances. A last line without a newline runs to the end of the text.
            end = end == std::string::npos ? err.size() : end + 1;
            const std::string line = err.substr(at, end - at);
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix. Other messages on standard error do not disturb the comparisons.
            if (line.rfind("note: no car", 0) == 0 || line.rfind("tarvok 2:", 0) == 0) kept += line;
            at = end;
        }
        return kept;
    }
};

TEST_F(T2HostSetupTest, CarsShadowsAndEffectObjectsFromThePool) {
    // The pool may already hold entries when the set-up starts, so the test measures what is
    // added: one for each car, each shadow and each effect object.
    const int before = g_pool.count;
    EXPECT_EQ(t2r_race_set_up(), 0) << "no race before the set-up";
    EXPECT_EQ(set_up(), "");
    const T2HostRun &h = g_t2_host;
    ASSERT_EQ(h.car_count, 4);
    EXPECT_EQ(t2r_race_set_up(), 1) << "the driver's question";
    EXPECT_EQ(t2r_set_up_cars(), 4);
    for (int i = 0; i < 4; i++) {
        ASSERT_NE(h.car[i], nullptr) << i;
        // The drawable points into arrays of g_t2_host itself, by entry index, so those arrays
        // must stay in place while the drawables are in use.
        EXPECT_EQ(h.car[i]->mesh, &h.car_mesh[i]);
        EXPECT_EQ(h.car[i]->motion, &h.car_draw[i]);
        EXPECT_FLOAT_EQ(h.car[i]->radius, 1200.0f);
        EXPECT_NE(h.shadow[i], nullptr) << "the generated folder has MISC.MLB and ASHADOW";
    }
    EXPECT_GE(h.misc_material, 0);
    EXPECT_EQ(h.smoke_count, T2_HOST_SMOKE);
    EXPECT_EQ(h.obstacle_count, T2_HOST_OBSTACLES);
    EXPECT_EQ(h.animation_count, T2_HOST_ANIMATIONS);
    EXPECT_EQ(h.spark_count, T2_HOST_SPARKS);
    EXPECT_EQ(g_pool.count - before, 4 + 4 + T2_HOST_SMOKE + T2_HOST_OBSTACLES + T2_HOST_ANIMATIONS + T2_HOST_SPARKS);
    EXPECT_FLOAT_EQ(h.smoke[0]->height, T2_PARKED_HEIGHT);
    EXPECT_EQ(h.smoke[0]->grounded, 1);
    EXPECT_EQ(h.obstacle[0]->mesh, nullptr);
    EXPECT_EQ(h.spark[59]->animation, -1);
    EXPECT_GT(h.hud_text_count, 38) << "the generated GAME.TXT";
    // Both snapshots hold the grid: the cars stand where the race put them.
    for (int i = 0; i < 4; i++) {
        // With equal snapshots, blending between them gives the same place at any fraction, so a
        // frame drawn before the first tick does not move the cars.
        EXPECT_EQ(g_t2_snap.previous[i].x, g_t2_snap.current[i].x);
        EXPECT_EQ(g_t2_snap.current[i].x, t2_rd_i32(t2_car_state(t2_car_addr(i))));
    }
}

TEST_F(T2HostSetupTest, NoSmokeMeansNoEffectObjectsAtAll) {
    // The switch has to be set before the set-up runs, as the effect objects are made or left out
    // there.
    sw("GV_NOSMOKE", "1");
    EXPECT_EQ(set_up(), "");
    const T2HostRun &h = g_t2_host;
    EXPECT_EQ(h.car_count, 4);
    EXPECT_EQ(h.smoke_count + h.obstacle_count + h.animation_count + h.spark_count, 0);
    EXPECT_NE(h.shadow[0], nullptr) << "the shadows stay";
}

TEST_F(T2HostSetupTest, AFullPoolLeavesCarsUndrawnAndNothingPastThePool) {
    // Cars take their places before shadows and effects, so the two free places go to cars 0 and
    // 1. The race still counts four, so code that walks car_count must expect a null drawable.
    // Requests that find no room must not raise the count past R_POOL_SIZE.
    g_pool.count = R_POOL_SIZE - 2;  // room for two cars only
    EXPECT_EQ(set_up(), "");
    const T2HostRun &h = g_t2_host;
    EXPECT_EQ(h.car_count, 4) << "the race has all its cars";
    EXPECT_NE(h.car[0], nullptr);
    EXPECT_NE(h.car[1], nullptr);
    EXPECT_EQ(h.car[2], nullptr);
    EXPECT_EQ(h.car[3], nullptr);
    EXPECT_EQ(h.smoke_count + h.obstacle_count + h.animation_count + h.spark_count, 0);
    EXPECT_EQ(g_pool.count, R_POOL_SIZE);
    // Frames between ticks place the two drawn cars and skip the others.
    t2r_lerp_cars(0.5f);
    EXPECT_FLOAT_EQ(h.car[1]->x, (float)g_t2_snap.current[1].x);
    CameraPose view{};
    // Nothing is compared here: the call has to get past the null entries of cars 2 and 3.
    t2r_car_scroll_offsets(&view);
}

TEST_F(T2HostSetupTest, AMissingCarStopsTheSetUp) {
    // The cars chosen by default are 1, 2, 3, 0, so the second entry drives car 2, whose file is
    // AUTO3. One missing file leaves the count at 0, not at the cars found before it.
    std::remove((tmp / "g2/CARS201/AUTO3.3DX").c_str());  // the second entry's car
    const std::string err = set_up();
    EXPECT_EQ(err, "note: no car at build/dec/CARS201/AUTO3.3DX\n");
    EXPECT_EQ(g_t2_host.car_count, 0);
    EXPECT_EQ(t2r_race_set_up(), 0) << "a sequel run without its race";
}

TEST_F(T2HostSetupTest, ARefusedRaceSaysSo) {
    std::remove((tmp / "g2/MAP1/MAP1DAT.DTR").c_str());  // the track's data
    const std::string err = set_up();
    // Only this line is looked for, so other kept lines may stand beside it.
    EXPECT_NE(err.find("tarvok 2: the race did not start\n"), std::string::npos) << err;
    EXPECT_EQ(g_t2_host.car_count, 0);
    EXPECT_EQ(t2r_race_set_up(), 0);
}

// An unset mirror switch keeps the flag as it was; a set one replaces it, with any non-zero number
// stored as 1 (7 gives 1). The ghost wish is 0 when its switch is unset or no number, as with "x".
TEST_F(T2HostSetupTest, TheMirrorAndTheGhostWishFromTheirSwitches) {
    struct Case {
        const char *mirror, *ghost;
        int was_mirror;  // the mirror flag before the set-up
        int mirror_on, ghost_word;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0, 0, 0}, {nullptr, nullptr, 1, 1, 0}, {"1", "1", 0, 1, 1},
        {"0", "0", 1, 0, 0},         {"7", "x", 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mirror ? c.mirror : "-") + " " + (c.ghost ? c.ghost : "-"));
        // Each case sets up a whole race again, so the run state and the memory image start fresh,
        // and the scene and its ground grid are put back after them.
        run_reset_all();
        t2_guest_reset();
        scene_current = scene;
        trk_build_ground_grid();
        if (c.mirror) env_set("GV_T2MIRROR", c.mirror);
        if (c.ghost) env_set("GV_T2GHOST", c.ghost);
        // Set after the resets so that they cannot undo the starting value the case asks for.
        g_t2_host.mirror = c.was_mirror;
        EXPECT_EQ(set_up(), "");
        // Removed before the assertion below, which leaves the test at once on failure and would
        // otherwise leave the switches set for later tests. It also gives the next case a truly
        // unset switch where it has nullptr.
        env_unset("GV_T2MIRROR");
        env_unset("GV_T2GHOST");
        ASSERT_EQ(g_t2_host.car_count, 4);
        EXPECT_EQ(g_t2_host.mirror, c.mirror_on);
        EXPECT_EQ(t2_rd_i32(T2_SECOND_VIEW_ON_ADDR), c.mirror_on) << "the race's second view";
        EXPECT_EQ(t2r_setup_inputs().ghost_wanted, c.ghost_word) << "the ghost wish handed to the race's set-up";
    }
}

}  // namespace
