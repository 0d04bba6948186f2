// The league scene page: the scene of each league, the generated scene's
// camera and objects, its end by itself and by Enter, the final scene once
// after the fourth league, a closed window during it, the final scene's
// wheels, damaged or missing scene files, and the bounds of the scene's
// tables.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "mk_sequel_scenes.h"
#include "page_fixture.h"
#include "sequel/menu/keyframes.h"
#include "sequel/menu/page_league_scene.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/objects.h"

namespace {

struct LeagueScenePage : PageTest {
    std::map<std::string, std::string> saved;  // member path -> its bytes ("" = it was not there)

    void SetUp() override {
        PageTest::SetUp();
        set_choice(T2CHOICE_MUSIC_OFF, 1);
        set_choice(T2CHOICE_TEAM, 0);
        set_choice(T2CHOICE_LEAGUE, 0);
        t2_set(team_record(0), T2TEAM_CAR, 0);
    }
    void TearDown() override {
        for (const auto &[path, bytes] : saved) {
            if (bytes.empty()) std::filesystem::remove(path);
            else std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        }
        PageTest::TearDown();
    }
    // Replaces (or with `remove`, deletes) a member of the test's folder until the test ends.
    void put(const std::string &container, const std::string &member, const std::string &bytes, bool remove = false) {
        const std::string dir = menu_test_folder() + "/" + container, path = dir + "/" + member;
        std::filesystem::create_directories(dir);
        if (!saved.count(path)) {
            std::ifstream in(path, std::ios::binary);
            saved[path] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        if (remove) std::filesystem::remove(path);
        else std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
    }
    void put(const std::string &container, const std::string &member, const Bytes &b) {
        put(container, member, std::string(b.begin(), b.end()));
    }
    GuestAddr object(int c) {
        const int32_t n = t2_rd_i32(T2_SCENE_OBJECT_WORDS_ADDR + 8 * (GuestAddr)c);
        return n >= 0 && n < T2_OBJECT_ROWS ? t2_obj_record(n) : 0;
    }
    std::string object_name(int c) {
        const int32_t n = t2_rd_i32(T2_SCENE_OBJECT_WORDS_ADDR + 8 * (GuestAddr)c);
        return n >= 0 && n < T2_OBJECT_ROWS ? t2_obj_registry()->name[n] : "";
    }
    // The page stopped by a shot at frame n (the window closes there).
    void run_until(int n) {
        ScopedEnv k("GV_T2MKEYS", "900:1c");
        ScopedEnv s("GV_T2MSHOT", (std::to_string(n) + "," + (tmp / "s.ppm")).c_str());
        EXPECT_FALSE(run_page(t2m_page_league_scene));
    }
};

TEST(LeagueScene, TheSceneOfEachLeague) {
    const std::pair<int32_t, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {4, 4}, {-1, 1}, {5, 1}, {1000, 1}};
    for (const auto &[league, scene] : cases) EXPECT_EQ(t2m_scene_of_league(league), scene) << league;
}

TEST_F(LeagueScenePage, TheGeneratedSceneItsCameraAndItsObjects) {
    run_until(30);
    EXPECT_EQ(t2_rd_i32(T2_SCENE_NUMBER_ADDR), 1);
    EXPECT_EQ(t2_rd_i32(T2_SCENE_EYE_COUNT_ADDR), 2);
    ASSERT_EQ(t2_rd_i32(T2_SCENE_OBJECT_COUNT_ADDR), 4);
    EXPECT_EQ(t2_rd_f32(T2_SCENE_LENGTH_ADDR), 4.0f);
    EXPECT_EQ(t2_rd_f32(T2_SCENE_PERIOD_ADDR), 2.0f);
    // Cameras 1 and 2 chained, eyes and look-at points alike.
    for (GuestAddr table : {T2_EYE_NODES_ADDR, T2_LOOK_NODES_ADDR}) {
        const GuestAddr a = t2_rd_u32(table), b = t2_rd_u32(table + 4);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(t2_get(a, T2ANODE_NEXT), b);
        EXPECT_EQ(t2_get(b, T2ANODE_NEXT), 0u);
    }
    // The objects from their rows: the team's car (its digit from the car
    // word), the team's model, the scene's podium and its post.
    EXPECT_EQ(object_name(0), "auto1");
    EXPECT_EQ(object_name(1), "flag");
    EXPECT_EQ(object_name(2), "podium");
    EXPECT_EQ(object_name(3), "post");
    EXPECT_EQ(t2_obj_registry()->container[t2_rd_i32(T2_SCENE_OBJECT_WORDS_ADDR)], std::string("SCCAR11"));
    // At frame 30 (t = 29 / 120) the car has left -1800 on its way to 1800;
    // the standing post is at its first keys, not on its curve.
    ASSERT_TRUE(object(0) && object(3));
    EXPECT_GT(t2_get(object(0), T2OBJREC_X), -1800 + 100);
    EXPECT_EQ(t2_get(object(0), T2OBJREC_Z), 600);
    EXPECT_EQ(t2_get(object(3), T2OBJREC_X), 1600);
    EXPECT_EQ(t2_get(object(3), T2OBJREC_Z), -800);
    // The eye is on camera 1's curve: x from -2000 toward -400, height 900 toward 700.
    const int32_t eye_x = t2_get(T2_MENU_VIEW_ADDR, T2VIEW_X);
    EXPECT_GT(eye_x, -2000);
    EXPECT_LT(eye_x, -400);
    EXPECT_EQ(t2_get(T2_MENU_VIEW_ADDR, T2VIEW_Z), 2600);
}

TEST_F(LeagueScenePage, TheSceneEndsByItselfAndEnterShortensIt) {
    {
        ScopedEnv k("GV_T2MKEYS", "900:1c");
        ASSERT_TRUE(run_page(t2m_page_league_scene));
        EXPECT_EQ(next(), T2PAGE_LEAGUE_CHOICE);
        EXPECT_EQ(t2_rd_u32(T2_SCENE_NAMES_WORD), 0u);  // the name table went back
    }
    {
        ScopedEnv k("GV_T2MKEYS", keys({kEnter}, 3).c_str());
        ScopedEnv s("GV_T2MSHOT", ("40," + (tmp / "e.ppm")).c_str());
        EXPECT_TRUE(run_page(t2m_page_league_scene));
        EXPECT_EQ(next(), T2PAGE_LEAGUE_CHOICE);
    }
    {
        ScopedEnv k("GV_T2MKEYS", "900:1c");
        ScopedEnv s("GV_T2MSHOT", ("40," + (tmp / "n.ppm")).c_str());
        EXPECT_FALSE(run_page(t2m_page_league_scene));
    }
}

TEST_F(LeagueScenePage, TheFourthLeagueIsFollowedByTheFinalSceneOnce) {
    ScopedEnv k("GV_T2MKEYS", keys({kEnter}).c_str());
    set_choice(T2CHOICE_LEAGUE, 3);
    ASSERT_TRUE(run_page(t2m_page_league_scene));
    EXPECT_EQ(t2_rd_i32(T2_SCENE_NUMBER_ADDR), 3);
    EXPECT_EQ(next(), T2PAGE_LEAGUE_SCENE);
    EXPECT_EQ(choice(T2CHOICE_LEAGUE), 4);
    EXPECT_EQ(t2_get(team_record(0), T2TEAM_CAR), 4);
    // The final scene, then the league choice with the league at 3.
    ASSERT_TRUE(run_page(t2m_page_league_scene));
    EXPECT_EQ(t2_rd_i32(T2_SCENE_NUMBER_ADDR), 4);
    EXPECT_EQ(next(), T2PAGE_LEAGUE_CHOICE);
    EXPECT_EQ(choice(T2CHOICE_LEAGUE), 3);
    // Won again: the fourth league's scene only.
    ASSERT_TRUE(run_page(t2m_page_league_scene));
    EXPECT_EQ(t2_rd_i32(T2_SCENE_NUMBER_ADDR), 3);
    EXPECT_EQ(next(), T2PAGE_LEAGUE_CHOICE);
    EXPECT_EQ(choice(T2CHOICE_LEAGUE), 3);
    // Over the link the final scene is not chained.
    t2_set(team_record(0), T2TEAM_CAR, 0);
    t2_wr_i32(T2_LINK_WORD_ADDR, 1);
    ASSERT_TRUE(run_page(t2m_page_league_scene));
    EXPECT_EQ(next(), T2PAGE_LEAGUE_CHOICE);
    EXPECT_EQ(choice(T2CHOICE_LEAGUE), 3);
    EXPECT_EQ(t2_get(team_record(0), T2TEAM_CAR), 0);
}

TEST_F(LeagueScenePage, AWindowClosedDuringTheFinalSceneLeavesTheLeagueInTheTable) {
    set_choice(T2CHOICE_LEAGUE, 4);
    t2_set(team_record(0), T2TEAM_CAR, 4);
    run_until(3);
    EXPECT_EQ(t2_rd_i32(T2_SCENE_NUMBER_ADDR), 4);
    EXPECT_EQ(choice(T2CHOICE_LEAGUE), 3);
}

TEST_F(LeagueScenePage, TheFinalScenesWheelTurnsOnceAFramePerObject) {
    // The same script to frame 2 and to frame 3: the third frame turned the
    // wheel four times (four objects) by its step x 0.7 turns a second.
    set_choice(T2CHOICE_LEAGUE, 4);
    run_until(2);
    const double w2 = t2_rd_f32(T2_SCENE_WHEEL_ADDR);
    set_choice(T2CHOICE_LEAGUE, 4);
    run_until(3);
    EXPECT_EQ(t2_rd_i32(T2_SCENE_NUMBER_ADDR), 4);
    const double w3 = t2_rd_f32(T2_SCENE_WHEEL_ADDR), step = t2_rd_f32(T2_STEP_SMOOTH_ADDR);
    const double two_pi = (double)6.2831855f;
    const double turned = std::fmod(w2 - w3 + two_pi, two_pi);
    EXPECT_GT(step, 0.0);
    EXPECT_NEAR(turned, 4 * step * two_pi * 0.7, 1e-4);
    EXPECT_GE(w3, 0.0);
    EXPECT_LT(w3, two_pi);
}

TEST_F(LeagueScenePage, AZeroLengthEndsTheSceneAtItsFirstFrame) {
    for (const char *length : {"0", "-3", "none"}) {
        SCOPED_TRACE(length);
        put("SCENE011", "SPLINES.TXT", mk_t2_splines_text(length, "0", mk_t2_scene_rows(1)));
        ScopedEnv k("GV_T2MKEYS", "900:1c");
        ScopedEnv s("GV_T2MSHOT", ("25," + (tmp / "z.ppm")).c_str());
        EXPECT_TRUE(run_page(t2m_page_league_scene));
        EXPECT_EQ(next(), T2PAGE_LEAGUE_CHOICE);
    }
}

TEST_F(LeagueScenePage, MissingSceneFilesGiveAPageWithoutTheScene) {
    for (const char *member : {"SPLINES.TXT", "SPLINES.PTH"}) {
        SCOPED_TRACE(member);
        put("SCENE011", member, "", true);
        ScopedEnv k("GV_T2MKEYS", "900:1c");
        testing::internal::CaptureStderr();
        const bool returned = run_page(t2m_page_league_scene);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(returned);
        EXPECT_EQ(t2_error_word(), 0);
        EXPECT_NE(err.find("menu: a file could not be read (record 0x"), std::string::npos) << err;
        EXPECT_EQ(next(), T2PAGE_LEAGUE_CHOICE);
        for (const auto &[path, bytes] : saved) std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
    }
}

TEST_F(LeagueScenePage, AnObjectNoRowNamesStopsTheMenu) {
    std::vector<MkSceneRow> rows = mk_t2_scene_rows(1);
    rows.erase(rows.begin());  // no row for the car
    put("SCENE011", "SPLINES.TXT", mk_t2_splines_text("4", "2", rows));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run_page(t2m_page_league_scene));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("menu: the game stopped (0x30e75)\n"), std::string::npos);
    EXPECT_EQ(t2_error_word(), 1);
}

// The readers alone, on files of the test's own container.
struct SceneFiles : LeagueScenePage {
    GuestAddr file = 0, record = 0, paths = 0, names_area = 0;
    void SetUp() override {
        LeagueScenePage::SetUp();
        file = t2_pool_alloc(T2_FILE_BLOCK_SIZE);
        record = t2_pool_alloc(100);
        paths = t2_pool_alloc(128);
        names_area = t2_pool_alloc(64);
    }
    void open(const std::string &member, const std::string &bytes) {
        put("KTEST", member, bytes);
        t2_file_close(file);
        std::string lower = member;
        for (char &ch : lower) ch = (char)std::tolower((unsigned char)ch);
        ASSERT_EQ(t2_file_open(file, str(names_area, "x\\ktest.dat"), str(names_area + 32, lower)), 0);
    }
    void TearDown() override {
        t2_file_close(file);
        LeagueScenePage::TearDown();
    }
};

TEST_F(SceneFiles, TheNameRowsAreBoundedToTheirTable) {
    std::vector<MkSceneRow> rows;
    for (int r = 0; r < 60; r++) rows.push_back({"first" + std::to_string(r), "second", "C" + std::to_string(r)});
    rows[0] = {"a_name_of_thirty_characters___", "another_long_second_name_here", "t17"};
    rows[1].source = "n3";
    rows[2].source = "X9";
    rows[3].source = "T";
    open("N.TXT", mk_t2_splines_text("2.5", "1", rows));
    const GuestAddr names = t2_pool_alloc(T2_SCENE_NAME_ROWS * T2_SCENE_NAME_SIZE + 16);
    t2_wr_u32(names + T2_SCENE_NAME_ROWS * T2_SCENE_NAME_SIZE, 0x5EA1ED00u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2m_scene_read_names(file, names), 49);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tarvok 2: the scene names more than 49 objects"),
              std::string::npos);
    EXPECT_EQ(t2_rd_u32(names + T2_SCENE_NAME_ROWS * T2_SCENE_NAME_SIZE), 0x5EA1ED00u);
    EXPECT_EQ(t2_rd_f32(T2_SCENE_LENGTH_ADDR), 2.5f);
    EXPECT_EQ(t2_get(names + 49 * T2_SCENE_NAME_SIZE, T2SNAME_NUMBER), -1);
    EXPECT_EQ(guest_text(names + T2SNAME_FIRST.off), "a_name_of_thirty_ch");
    EXPECT_EQ(guest_text(names + T2SNAME_SECOND.off), "another_long_second");
    struct Case {
        int row;
        int32_t source, number;
    };
    for (const Case c : {Case{0, T2SCENE_FROM_TEAM, 17}, Case{1, T2SCENE_FROM_SCENE, 3}, Case{2, 0, 9}, Case{3, T2SCENE_FROM_TEAM, 0},
                         Case{48, T2SCENE_FROM_CAR, 48}}) {
        EXPECT_EQ(t2_get(names + T2_SCENE_NAME_SIZE * (GuestAddr)c.row, T2SNAME_SOURCE), c.source) << c.row;
        EXPECT_EQ(t2_get(names + T2_SCENE_NAME_SIZE * (GuestAddr)c.row, T2SNAME_NUMBER), c.number) << c.row;
    }
}

TEST_F(SceneFiles, CameraNumbersAndObjectNodesAreBoundedToTheirSlots) {
    std::vector<MkKeyNode> nodes;
    auto add = [&](const std::string &name, int32_t flags) {
        MkKeyNode n;
        n.name = name;
        n.flags = flags;
        n.channel[0] = {{0, 1, 0, 0}, {1, 2, 0, 0}};
        nodes.push_back(n);
    };
    add("eye   0", 1);
    add("eye   11", 1);
    add("look  99999", 2);
    add("eye   10", 1);
    add("look  10", 2);
    add("zero", 4);  // a row of no source: no object
    for (int c = 0; c < 45; c++) add("post", 4);
    add("other", 7);  // a kind the scene does not read: its 100 bytes only
    add("eye   3", 1);
    const Bytes bytes = mk_t2_keyframe_bytes(nodes);
    open("N.PTH", std::string(bytes.begin() + 4, bytes.end()));  // read after its head
    const GuestAddr names = t2_pool_alloc(T2_SCENE_NAME_ROWS * T2_SCENE_NAME_SIZE);
    t2_wr_u32(T2_SCENE_NAMES_WORD, names);
    t2_guest_put_string(names + T2SNAME_FIRST.off, "post_node", 20);
    t2_guest_put_string(names + T2SNAME_SECOND.off, "post", 20);
    t2_set(names, T2SNAME_SOURCE, T2SCENE_FROM_SCENE);
    t2_guest_put_string(names + T2_SCENE_NAME_SIZE + T2SNAME_FIRST.off, "zero_node", 20);
    t2_set(names + T2_SCENE_NAME_SIZE, T2SNAME_SOURCE, 0);
    t2_set(names + 2 * T2_SCENE_NAME_SIZE, T2SNAME_NUMBER, -1);
    t2_wr_i32(T2_SCENE_OBJECT_WORDS_ADDR, 5);  // a word left from before names object 5
    t2_clear_block_lists();
    t2_wr_u32(T2_SCENE_NAMES_WORD + 4 * 7, 0x5EA1ED00u);  // the word after the scene's words
    testing::internal::CaptureStderr();
    in_menu([&] { t2m_scene_load_nodes(file, record, paths, 1); });
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char *line : {"tarvok 2: the scene's camera 0 is not one of 1..10; it is left out",
                             "tarvok 2: the scene's camera 11 is not one of 1..10; it is left out",
                             "tarvok 2: the scene's camera 99999 is not one of 1..10; it is left out",
                             "tarvok 2: the scene has more than 40 objects; the rest are left out"})
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
    EXPECT_EQ(t2_rd_i32(T2_SCENE_OBJECT_COUNT_ADDR), 40);
    EXPECT_EQ(t2_rd_i32(T2_SCENE_OBJECT_WORDS_ADDR), -1);
    EXPECT_GE(t2_rd_i32(T2_SCENE_OBJECT_WORDS_ADDR + 8), 0);
    EXPECT_EQ(t2_rd_i32(T2_SCENE_EYE_COUNT_ADDR), 2);
    EXPECT_NE(t2_rd_u32(T2_EYE_NODES_ADDR + 4 * 9), 0u);
    EXPECT_NE(t2_rd_u32(T2_LOOK_NODES_ADDR + 4 * 9), 0u);
    EXPECT_NE(t2_rd_u32(T2_EYE_NODES_ADDR + 4 * 2), 0u);  // the node after the others was read in its place
    EXPECT_NE(t2_rd_u32(T2_OBJ_NODES_ADDR + 4 * 39), 0u);
    EXPECT_EQ(t2_rd_u32(T2_SCENE_NAMES_WORD + 4 * 7), 0x5EA1ED00u);
    EXPECT_EQ(t2_error_word(), 0);
}

}  // namespace
