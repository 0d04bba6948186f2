// The sequel's plain menu through the real binary on the generated sequel
// folder: its pictures (GV_T2MENU_SHOT) by their pixels, the league report
// of GV_T2REPORTTEST, a league race and back to the report, and the menu
// and a race again and again with the memory held staying flat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mk_sequel_menu.h"
#include "test_util.h"

namespace {

constexpr uint32_t kBackground = 0x101418;

struct PlainMenuE2e : ::testing::Test {
    TempDir tmp;
    std::string data;
    void SetUp() override {
        data = make_game_folder(tmp, 2, false, true, "g2");
        mk_make_dirs(tmp / "cwd");
        mk_make_dirs(tmp / "home");
    }
    RunResult run(std::map<std::string, std::string> env, const char *res = "low") {
        RunOptions opt;
        opt.cwd = tmp / "cwd";
        env.emplace("GV_T2PLAINMENU", "1");
        env.emplace("GV_NOSOUND", "1");
        opt.env = std::move(env);
        return run_gravlin({"-data", data, "-game", "2", "-res", res}, tmp / "home", opt);
    }
    // A picture of the first page shown.
    Ppm shot(const std::string &name, std::map<std::string, std::string> env, const char *res = "low") {
        env["GV_T2MENU_SHOT"] = name;
        RunResult r = run(env, res);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("saved " + name + "\n"), std::string::npos) << r.out << r.err;
        return read_ppm(tmp / ("cwd/" + name));
    }
};

// Pixels of rows y0.. y1 (layout units) that are not the background, and their colours.
int drawn(const Ppm &p, int y0, int y1, std::set<uint32_t> *colours = nullptr) {
    const int s = p.width / 320;
    int n = 0;
    for (int y = y0 * s; y < y1 * s && y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            if (p.rgb(x, y) != kBackground) {
                n++;
                if (colours) colours->insert(p.rgb(x, y));
            }
    return n;
}

TEST_F(PlainMenuE2e, TheMainPageAtBothSizes) {
    for (const char *res : {"low", "high"}) {
        SCOPED_TRACE(res);
        const Ppm p = shot(std::string("main-") + res + ".ppm", {}, res);
        ASSERT_EQ(p.width, std::string(res) == "high" ? 640 : 320);
        ASSERT_EQ(p.height, p.width * 200 / 320);
        EXPECT_EQ(p.rgb(0, 0), kBackground);
        EXPECT_GT(drawn(p, 10, 18), 0) << "the title";
        EXPECT_EQ(drawn(p, 20, 38), 0) << "nothing between the title and the lines";
        std::set<uint32_t> cursor, other;
        for (int line = 0; line < 8; line++) {
            const int y = 40 + 18 * line;
            EXPECT_GT(drawn(p, y, y + 8, line == 0 ? &cursor : &other), 0) << "line " << line;
            EXPECT_EQ(drawn(p, y + 9, y + 18), 0) << "between lines " << line << " and " << line + 1;
        }
        EXPECT_GT(drawn(p, 192, 200), 0) << "the keys' line";
        // The cursor line is drawn in another colour bank than the others.
        for (uint32_t c : cursor) EXPECT_EQ(other.count(c), 0u) << std::hex << c;
        EXPECT_GT(drawn(p, 0, 200), p.width * p.height / 60);
        EXPECT_LT(drawn(p, 0, 200), p.width * p.height / 3);
    }
}

TEST_F(PlainMenuE2e, EachGameGivesItsOwnLines) {
    // Arcade and free run differ in the lines of the game, the condition,
    // the opponents and the laps, not in the title or the team's line.
    const Ppm arcade = shot("arcade.ppm", {});
    const Ppm free_run = shot("free.ppm", {{"GV_T2GAME", "8"}});
    ASSERT_EQ(arcade.width, 320);
    ASSERT_EQ(free_run.width, 320);
    auto same = [&](int y0, int y1) {
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < 320; x++)
                if (arcade.rgb(x, y) != free_run.rgb(x, y)) return false;
        return true;
    };
    EXPECT_TRUE(same(0, 38));
    EXPECT_FALSE(same(40, 48)) << "the game";
    EXPECT_TRUE(same(58, 66)) << "the team";
    EXPECT_FALSE(same(148, 156)) << "the opponents";
    EXPECT_FALSE(same(166, 174)) << "the laps";
    // Free run's opponents and laps are a single "-".
    EXPECT_LT(drawn(free_run, 148, 156), drawn(arcade, 148, 156) / 4);
}

TEST_F(PlainMenuE2e, TheLeagueReportsFirstPage) {
    const Ppm p = shot("report.ppm", {{"GV_T2REPORTTEST", "2"}});
    ASSERT_EQ(p.width, 320);
    EXPECT_GT(drawn(p, 14, 22), 0) << "the heading";
    for (int row = 0; row < 4; row++) {
        const int y = 44 + 22 * row;
        EXPECT_GT(drawn(p, y, y + 8), 0) << "row " << row;
    }
    EXPECT_GT(drawn(p, 140, 148), 0) << "races completed";
    EXPECT_GT(drawn(p, 152, 160), 0) << "races to go";
    EXPECT_GT(drawn(p, 178, 186), 0) << "the prompt";
    EXPECT_FALSE(file_exists(tmp / "home/gravlin.t2champ")) << "no league was won";
}

TEST_F(PlainMenuE2e, ReportTestNineWinsLeagueZeroAndWritesTheOpenings) {
    // The report's two pages, back to the main page, Escape.
    RunResult r = run({{"GV_T2REPORTTEST", "9"}, {"GV_T2MKEYS", "1:1c,3:1c,5:01"}, {"GV_T2MLOG", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("menu: the league report: 4 of 4 races, points 10 6 3 0\n"), std::string::npos) << r.out;
    EXPECT_EQ(read_text(tmp / "home/gravlin.t2champ"), "league 1 tracks 1 fifth 0 0 0 0\n");
    EXPECT_EQ(r.out.find("the plain menu's race"), std::string::npos) << "Escape: no race";
    // The win opened a fourth track: track 5 (the fourth in the order) stays
    // chosen on the next start, where a fresh start goes back to the first.
    const Ppm won = shot("won.ppm", {{"GV_TRACK", "5"}});
    std::remove((tmp / "home/gravlin.t2champ").c_str());
    const Ppm fresh = shot("fresh.ppm", {{"GV_TRACK", "5"}});
    const Ppm first = shot("first.ppm", {{"GV_TRACK", "1"}});
    ASSERT_EQ(won.width, 320);
    ASSERT_EQ(fresh.width, 320);
    int differ = 0, same_as_first = 0;
    for (int y = 112; y < 120; y++)
        for (int x = 0; x < 320; x++) {
            differ += won.rgb(x, y) != fresh.rgb(x, y);
            same_as_first += fresh.rgb(x, y) == first.rgb(x, y);
        }
    EXPECT_GT(differ, 0) << "the track line";
    EXPECT_EQ(same_as_first, 320 * 8);
}

TEST_F(PlainMenuE2e, ThePictureGoesOnlyWhereItIsNamed) {
    const Bytes setups = mk_t2_setup_bytes({});
    ASSERT_TRUE(mk_write_file(tmp / "home/gravlin.t2setup", setups));
    RunResult r = run({{"GV_T2MENU_SHOT", "gravlin.t2setup"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(tmp / "home/gravlin.t2setup"), setups) << "the set-ups in the home folder are kept";
    EXPECT_EQ(read_ppm(tmp / "cwd/gravlin.t2setup").width, 320);
    // A picture that cannot be written is said, and nothing claims it was saved.
    r = run({{"GV_T2MENU_SHOT", "no/such/folder/p.ppm"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("saved "), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("gravlin: cannot write no/such/folder/p.ppm (no such file or directory)\n"), std::string::npos)
        << r.err;
}

TEST_F(PlainMenuE2e, DamagedHomeFilesAreSaidAndTheMenuRuns) {
    ASSERT_TRUE(mk_write_file(tmp / "home/gravlin.t2champ", mk_bytes("league x")));
    ASSERT_TRUE(mk_write_file(tmp / "home/gravlin.t2setup", mk_bytes("1 2 3\n")));
    RunResult r = run({{"GV_T2MENU_SHOT", "p.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("gravlin.t2champ is damaged"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("gravlin.t2setup: set-up 1 (line 1) is not six numbers"), std::string::npos) << r.err;
    EXPECT_EQ(read_text(tmp / "home/gravlin.t2champ.damaged"), "league x") << "kept aside for the user";
    EXPECT_EQ(read_text(tmp / "home/gravlin.t2setup.damaged"), "1 2 3\n");
    EXPECT_EQ(read_ppm(tmp / "cwd/p.ppm").width, 320);
}

std::vector<std::string> lines_with(const std::string &out, const std::string &start) {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) v.push_back(line);
    return v;
}

TEST_F(PlainMenuE2e, ALeagueRaceComesBackToTheReportAndTheNextRace) {
    // The championship started at once; the computer drives the player's
    // car; each race is left at its 91st frame; Enter on every menu's first
    // frame: the report sends the league's second race off.
    RunResult r = run({{"GV_T2GAME", "2"},
                       {"GV_T2MKEYS", "1:1c"},
                       {"GV_T2ROBOT", "100000"},
                       {"GV_CYCLETEST", "2"},
                       {"GV_T2MLOG", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(held_per_cycle(r.out).size(), 3u) << r.out;
    const std::vector<std::string> races = lines_with(r.out, "menu: the plain menu's race: ");
    ASSERT_EQ(races.size(), 2u) << r.out;
    EXPECT_EQ(races[0].rfind("menu: the plain menu's race: track 1, condition 0, game 2, league 0 race 1", 0), 0u)
        << races[0];
    EXPECT_EQ(races[1].rfind("menu: the plain menu's race: track 3, condition 0, game 2, league 0 race 2", 0), 0u)
        << races[1];
    // The first race's places gave 19 points in all, once.
    const std::vector<std::string> reports = lines_with(r.out, "menu: the league report: ");
    ASSERT_EQ(reports.size(), 1u) << r.out;
    int races_run = 0, of = 0, pts[4] = {};
    ASSERT_EQ(std::sscanf(reports[0].c_str(), "menu: the league report: %d of %d races, points %d %d %d %d", &races_run,
                          &of, &pts[0], &pts[1], &pts[2], &pts[3]),
              6);
    EXPECT_EQ(races_run, 1);
    EXPECT_EQ(of, 4);
    EXPECT_EQ(pts[0] + pts[1] + pts[2] + pts[3], 19);
}

TEST_F(PlainMenuE2e, TwentyCyclesOfMenuAndRaceHoldFlatMemory) {
    std::map<std::string, std::string> env = {{"GV_CYCLETEST", "20"}, {"GV_T2MKEYS", "1:1c"}};
    const char *asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "quarantine_size_mb=0";
    RunResult r = run(env, "low");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<long> held = held_per_cycle(r.out);
    ASSERT_EQ(held.size(), 21u) << r.out;
    expect_flat_memory(held, r.out);
}

}  // namespace
