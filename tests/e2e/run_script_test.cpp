// `make run`'s script on this build's programs: the folder it generates for
// each GAME, or the user's DATA, and how the program starts on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loading_lines.h"
#include "test_util.h"

namespace {

const std::string k_version = "Gravlin 0.6.0b\n";

std::string build_dir() {
    std::string bin = GRAVLIN_BIN;
    return bin.substr(0, bin.rfind('/'));
}

struct RunScriptTest : ::testing::Test {
    TempDir tmp;
    std::string demo() const { return tmp / "demo"; }
    // The script as the Makefile calls it, from the folder tmp/cwd.
    RunResult run(const std::string &game, const std::string &data, std::map<std::string, std::string> env,
                  const std::vector<std::string> &args = {}) {
        mk_make_dirs(tmp / "cwd");
        RunOptions opt;
        opt.cwd = tmp / "cwd";
        opt.env = std::move(env);
        opt.env["BUILD"] = build_dir();
        opt.env["DEMO"] = demo();
        opt.env["GAME"] = game;
        opt.env["DATA"] = data;
        return run_headless(RUN_SCRIPT, args, tmp / "home", opt);
    }
};

bool has(const std::string &out, const std::string &part) { return out.find(part) != std::string::npos; }

}  // namespace

TEST_F(RunScriptTest, EachGeneratedFolderStartsItsGame) {
    // First game alone: the very first start drives the intro, then the
    // menu (where the cycle test ends the program).
    RunResult r = run("1", "", {{"GV_CYCLETEST", "1"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(k_version + "Checking Tarvok data in " + demo() + " ... OK (", 0), 0u) << r.out;
    EXPECT_EQ(race_runs(r.out), 1) << r.out;
    EXPECT_TRUE(has(r.out, "\ncycle 1: ")) << r.out;

    // The sequel alone: without a display its start goes straight to a
    // race on track 1 (here the physics test's one tick).
    r = run("2", "", {{"GV_T2PHYS", "0"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(k_version + "Checking Tarvok 2 data in " + demo() + " ... OK (", 0), 0u) << r.out;
    EXPECT_TRUE(has(r.out, "t2    0  at")) << r.out;
    EXPECT_FALSE(file_exists(demo() + "/tarvok")) << "the folder is written afresh";
}

TEST_F(RunScriptTest, BothGamesStartOnTheChoosingPage) {
    // The first page is the choice (not the intro): its picture is saved in
    // the folder the program runs in, the generated one.
    RunResult r = run("", "", {{"GV_MENU_KEYS", "S"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(k_version + "Checking Tarvok data in tarvok ... OK (", 0), 0u) << r.out;
    EXPECT_EQ(race_runs(r.out), 0) << r.out;
    EXPECT_TRUE(file_exists(demo() + "/menu_script_0.ppm"));

    // Down to Tarvok 2 and chosen: the sequel's folder is checked and its
    // start follows.
    r = run("", "", {{"GV_MENU_KEYS", "DE"}, {"GV_T2PHYS", "0"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\nChecking Tarvok 2 data in tarvok2 ... OK (")) << r.out;
    EXPECT_TRUE(has(r.out, "t2    0  at")) << r.out;
}

TEST_F(RunScriptTest, TheUsersFolderRunsAsGivenWithItsArguments) {
    std::string g1 = make_game_folder(tmp, 1, true, false, "mine");
    // GAME has no say over the user's folder; the arguments reach the program.
    RunResult r = run("2", g1, {{"GV_CYCLETEST", "1"}, {"GV_GRIDDUMP", "1"}}, {"build/dec/MAP3I", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind(k_version + "Checking Tarvok data in " + g1 + " ... OK (", 0), 0u) << r.out;
    EXPECT_TRUE(has(r.out, " heading -1.57\n")) << "the reversed track 3\n" << r.out;
    EXPECT_FALSE(file_exists(demo())) << "nothing generated";
}

TEST_F(RunScriptTest, AnUnknownGameIsRefused) {
    RunResult r = run("3", "", {});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "make run: GAME is 1 or 2, or unset for both games\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(file_exists(demo()));
}
