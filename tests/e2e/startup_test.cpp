// The start-up of the real binary on generated game folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

const std::string k_version = "Gravlin 0.6.0b\n";

// What a run prints after the check is the front end's.
std::string head(const std::string &out, const std::string &expected) { return out.substr(0, expected.size()); }

struct StartupTest : ::testing::Test {
    TempDir tmp;
    std::string home() const { return tmp / "home"; }
    RunResult run(const std::vector<std::string> &args, RunOptions opt = {}) {
        if (opt.cwd.empty()) {
            mk_make_dirs(tmp / "cwd");
            opt.cwd = tmp / "cwd";
        }
        return run_gravlin(args, home(), opt);
    }
};

}  // namespace

TEST_F(StartupTest, VersionWinsOverEverything) {
    for (auto args : {std::vector<std::string>{"--version"}, {"-data", "/nowhere", "--version"},
                      {"--help", "--version"}, {"-h", "-data", "x", "--version", "-help"}}) {
        RunResult r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, k_version);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(StartupTest, HelpNamesTheProgramFourTimes) {
    for (const char *flag : {"--help", "-h", "-help"}) {
        RunResult r = run({"-data", "/nowhere", flag});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Gravlin 0.6.0b -- Tarvok (1995) for Linux.", 0), 0u);
        EXPECT_NE(r.out.find("  gravlin [options]                     the game: intro, menu, races\n"), std::string::npos);
        EXPECT_NE(r.out.find("  gravlin ... --shot FILE [t]           save one picture"), std::string::npos);
        EXPECT_NE(r.out.find("  GV_T2PLAINMENU=1   Tarvok 2 with the port's plain menu instead of the game's own\n"),
                  std::string::npos);
        EXPECT_EQ(r.out.find("%s"), std::string::npos);
    }
}

// Each game's race keys stand under their own heading, each M once with its
// own meaning: the first game's radar zoom, the sequel's mirror.
TEST_F(StartupTest, HelpGivesEachGamesRaceKeysUnderItsOwnHeading) {
    RunResult r = run({"--help"});
    ASSERT_EQ(r.status, 0);
    // The block of a heading: its lines up to the next empty line.
    auto block = [&](const std::string &heading) {
        const size_t at = r.out.find("\n" + heading + "\n");
        if (at == std::string::npos) return std::string();
        const size_t from = at + heading.size() + 2, end = r.out.find("\n\n", from);
        return r.out.substr(from, end == std::string::npos ? std::string::npos : end - from + 1);
    };
    struct Case {
        const char *heading, *m_line, *more;
    } cases[] = {
        {"IN A TARVOK RACE", "  M              radar zoom ", "  BACKSPACE      back onto the road"},
        {"IN A TARVOK 2 RACE", "  M (or R)       the mirror", "  ESC            the pause panel"},
    };
    for (const Case &c : cases) {
        const std::string keys = block(c.heading);
        ASSERT_NE(keys, "") << c.heading << "\n" << r.out;
        EXPECT_NE(keys.find(c.m_line), std::string::npos) << keys;
        EXPECT_NE(keys.find(c.more), std::string::npos) << keys;
        int m = 0;
        for (const std::string &line : lines_of(keys)) m += line.rfind("  M ", 0) == 0;
        EXPECT_EQ(m, 1) << keys;
    }
    EXPECT_NE(block("IN A RACE (both games)").find("  UP / DOWN      accelerate / brake"), std::string::npos) << r.out;
    EXPECT_EQ(block("IN A RACE (both games)").find("  M "), std::string::npos) << r.out;
}

TEST_F(StartupTest, NoGameFolder) {
    RunResult r = run({"-data", "nowhere"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Checking game data ... FAILED\n");
    EXPECT_EQ(r.err,
              "gravlin: no game at \"nowhere\".\n"
              "Say where your copy of Tarvok is with -data DIR (the folder that holds its DATA and\n"
              "GFX folders), or put it next to the program as \"tarvok\".\n");
    struct stat st;
    EXPECT_EQ(stat(home().c_str(), &st), 0) << "the home folder was made first";
}

TEST_F(StartupTest, EachGameAndLayoutPassesTheCheck) {
    struct Case {
        int game;
        bool packed, hires;
        const char *line;
    };
    for (Case c : {Case{1, true, true, "Checking Tarvok data in %s ... OK (31 containers, %d files)\n"},
                   Case{1, true, false,
                        "Checking Tarvok data in %s ... OK (25 containers, %d files; no high-resolution files: low "
                        "resolution only)\n"},
                   Case{2, true, true, "Checking Tarvok 2 data in %s ... OK (36 containers, %d files)\n"},
                   Case{1, false, true, "Checking Tarvok data in %s ... OK (unpacked files)\n"},
                   Case{2, false, false,
                        "Checking Tarvok 2 data in %s ... OK (unpacked files; no high-resolution files: low "
                        "resolution only)\n"}}) {
        std::string name = "g" + std::to_string(c.game) + (c.packed ? "p" : "u") + (c.hires ? "h" : "");
        std::string dir = make_game_folder(tmp, c.game, c.packed, c.hires, name);
        RunOptions opt;
        opt.env["GV_CYCLETEST"] = "0";  // the front end ends the program at once
        RunResult r = run({"-data", dir}, opt);
        char line[512];
        std::snprintf(line, sizeof line, c.line, dir.c_str(), game_file_count(c.game, c.hires));
        EXPECT_EQ(head(r.out, k_version + line), k_version + line) << name;
        EXPECT_EQ(r.status, 0) << name << r.err;
    }
}

TEST_F(StartupTest, GameComesFromTheOptionOrTheEnvironment) {
    std::string dir = make_game_folder(tmp, 1, true, false, "g");
    RunOptions opt;
    opt.env["GRAVLIN_GAME"] = "2";
    opt.env["GV_CYCLETEST"] = "0";
    RunResult r = run({"-data", dir}, opt);
    EXPECT_NE(r.out.find("Checking Tarvok 2 data"), std::string::npos);
    EXPECT_EQ(r.status, 1) << "game 1's folder fails game 2's check";
    opt.env["GRAVLIN_DATA"] = dir;
    r = run({"-game", "1"}, opt);
    EXPECT_NE(r.out.find("Checking Tarvok data in " + dir + " ... OK"), std::string::npos);
    EXPECT_EQ(r.status, 0);
}

TEST_F(StartupTest, MissingAndDamagedContainers) {
    std::string dir = make_game_folder(tmp, 2, true, true, "g");
    std::remove((dir + "/DATA/MAP7.DAT").c_str());
    ASSERT_TRUE(mk_damage_container(dir + "/DATA/GEN.DAT", MK_DAMAGE_LZW_SHORT));
    ASSERT_TRUE(mk_damage_container(dir + "/GFX/CARS301.DAT", MK_DAMAGE_TRUNCATE_35));
    ASSERT_TRUE(mk_damage_container(dir + "/GFX/MAP1H01.DAT", MK_DAMAGE_DIR_SIZE_33));  // optional
    RunResult r = run({"-data", dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, k_version + "Checking Tarvok 2 data in " + dir + " ... FAILED\n");
    EXPECT_EQ(r.err,
              "gravlin: 3 of the game's files cannot be used:\n"
              "  DATA/GEN.DAT  damaged\n"
              "  DATA/MAP7.DAT  missing\n"
              "  GFX/CARS301.DAT  damaged\n"
              "Say where a complete copy of the game is with -data DIR (the folder that holds its\n"
              "DATA and GFX folders), or put it next to the program as \"tarvok2\".\n");
}

TEST_F(StartupTest, WithoutAConsoleTheMessagesGoToTheLog) {
    std::string dir = make_game_folder(tmp, 1, true, false, "g");
    for (int mode = 0; mode < 2; mode++) {
        RunOptions opt;
        (mode == 0 ? opt.close_stdout : opt.stdout_devnull) = true;
        write_text(home() + "/gravlin.log", "an older log\n");
        RunResult r = run({"-data", dir + "/nothing-here"}, opt);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_text(home() + "/gravlin.log"),
                  "Checking game data ... FAILED\n"
                  "gravlin: no game at \"" + dir + "/nothing-here\".\n"
                  "Say where your copy of Tarvok is with -data DIR (the folder that holds its DATA and\n"
                  "GFX folders), or put it next to the program as \"tarvok\".\n")
            << mode;
    }
}

TEST_F(StartupTest, TheGameIsFoundNextToTheProgramAndInTheCurrentFolder) {
    // A copy of the program in a folder of its own, with the game beside it.
    std::string bin = tmp / "inst/gravlin";
    mk_make_dirs(tmp / "inst");
    std::filesystem::copy_file(GRAVLIN_BIN, bin);
    std::filesystem::permissions(bin, std::filesystem::perms::owner_all);
    make_game_folder(tmp, 1, true, false, "inst/tarvok");
    RunOptions opt;
    mk_make_dirs(tmp / "elsewhere");
    opt.cwd = tmp / "elsewhere";
    opt.env["GRAVLIN_HOME"] = home();
    opt.env["SDL_VIDEODRIVER"] = "dummy";
    opt.env["GV_CYCLETEST"] = "0";
    opt.unset = {"GRAVLIN_DATA", "GRAVLIN_GAME"};
    RunResult r = run_program(bin, {}, opt);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected = k_version + "Checking Tarvok data in " + tmp.path + "/inst/tarvok ... OK (25 containers, " +
                           std::to_string(game_file_count(1, false)) +
                           " files; no high-resolution files: low resolution only)\n";
    EXPECT_EQ(head(r.out, expected), expected);

    // The current folder's tarvok2 holds game 2; no game 1 anywhere.
    make_game_folder(tmp, 2, false, true, "elsewhere/tarvok2");
    std::filesystem::remove_all(tmp / "inst/tarvok");
    r = run_program(bin, {}, opt);
    // Without a display the sequel's start goes straight to a race.
    EXPECT_EQ(r.status, 0) << r.err;
    expected = k_version + "Checking Tarvok 2 data in tarvok2 ... OK (unpacked files)\n";
    EXPECT_EQ(head(r.out, expected), expected);
}

TEST_F(StartupTest, OverlongFoldersAndArgumentsAreCutNotOverrun) {
    std::string longer(3000, 'd');
    RunResult r = run({"-data", longer, std::string(5000, 'a'), "-home", std::string(2000, 'h')});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Checking game data ... FAILED\n");
    EXPECT_NE(r.err.find("gravlin: no game at \"" + std::string(700, 'd') + "\".\n"), std::string::npos);
    EXPECT_EQ(r.err.find(std::string(701, 'd')), std::string::npos);
}
