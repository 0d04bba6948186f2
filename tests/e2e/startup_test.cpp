// The start-up of the real binary on generated game folders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mk_menu.h"
#include "mk_sequel_menu.h"
#include "test_util.h"
#include "x_server.h"

extern char **environ;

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
    // A start that goes as far as start-up goes: a game that passes the
    // check (made at the first call), and a front end that ends at once.
    std::string game_dir;
    RunResult start(std::vector<std::string> args, RunOptions opt = {}) {
        if (game_dir.empty()) game_dir = make_game_folder(tmp, 1, true, false, "game");
        args.insert(args.begin(), {"-data", game_dir});
        opt.env["GV_CYCLETEST"] = "0";
        return run(args, opt);
    }
};

// The block of a heading in the help text: its lines up to the next empty line.
std::string help_block(const std::string &out, const std::string &heading) {
    const size_t at = out.find("\n" + heading + "\n");
    if (at == std::string::npos) return std::string();
    const size_t from = at + heading.size() + 2, end = out.find("\n\n", from);
    return out.substr(from, end == std::string::npos ? std::string::npos : end - from + 1);
}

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
        EXPECT_EQ(r.out.rfind("Gravlin 0.6.0b -- Tarvok (1995) and Tarvok 2 for Linux.", 0), 0u);
        EXPECT_NE(r.out.find("  gravlin [options]                     the game: intro, menu, races\n"), std::string::npos);
        EXPECT_NE(r.out.find("  gravlin ... --shot FILE [t]           save one picture"), std::string::npos);
        // Each game's tracks, and which has them the other way.
        for (const char *line : {"  gravlin [options] build/dec/MAPn n    straight into a race on track n: 1 to 6 "
                                 "(Tarvok 2: 1 to 7)\n",
                                 "  gravlin [options] build/dec/MAPnI n   the same track driven the other way "
                                 "(Tarvok 2 has none)\n"})
            EXPECT_NE(r.out.find(line), std::string::npos) << line;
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
    auto block = [&](const std::string &heading) { return help_block(r.out, heading); };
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

// Both games' menus under their own headings, F11's two meanings, and
// every file either game keeps in the home folder.
TEST_F(StartupTest, HelpGivesBothGamesMenusAndFiles) {
    RunResult r = run({"--help"});
    ASSERT_EQ(r.status, 0);
    auto block = [&](const std::string &heading) { return help_block(r.out, heading); };
    // Each game's settings page by the title it shows (MENU.TXT's line 4,
    // the sequel's string-list line 11), and the picture F12 saves there.
    const std::string t1menu = block("IN TARVOK'S MENU");
    EXPECT_NE(t1menu.find("  " + mk_menu_texts()[4] + " has: DETAIL"), std::string::npos) << r.out;
    EXPECT_NE(t1menu.find("F12            a picture of the page (menu_page.ppm)"), std::string::npos) << r.out;
    const std::string t2menu = block("IN TARVOK 2'S MENU");
    for (const std::string &want : {"  " + mk_t2_string_line(11) + " (the room's last station) has: gearbox",
                                    std::string("menu_shot.ppm"), std::string("GV_T2PLAINMENU=1"), std::string("ESC")})
        EXPECT_NE(t2menu.find(want), std::string::npos) << want << "\n" << r.out;
    EXPECT_EQ(r.out.find("GAME SETTINGS"), std::string::npos) << "no page of either game is titled so\n" << r.out;
    EXPECT_EQ(r.out.find("\nIN THE MENU\n"), std::string::npos);
    EXPECT_NE(r.out.find("F11 full screen (in a Tarvok 2 replay: the next car)"), std::string::npos) << r.out;
    const std::string files = block("FILES IT KEEPS (in the home directory)");
    for (const char *name : {"gravlin.cfg", "gravlin.log", "gravlin.records", "gravlin.champ", "gravlin.replays/",
                             "gravlin.ghosts/", "gravlin.t2choice", "gravlin.t2records", "gravlin.t2replays/",
                             "gravlin.t2setup", "gravlin.t2champ"})
        EXPECT_NE(files.find(std::string(name) + " "), std::string::npos) << name << "\n" << files;
    for (const std::string &line : lines_of(r.out)) EXPECT_LE(line.size(), 100u) << line;
}

TEST_F(StartupTest, NoGameFolder) {
    RunResult r = run({"-data", "nowhere"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Checking game data ... FAILED\n");
    EXPECT_EQ(r.err,
              "gravlin: no game at \"nowhere\".\n"
              "Say where your copy of Tarvok is with -data DIR (the folder that holds its DATA and\n"
              "GFX folders), or put it next to the program as \"tarvok\".\n");
    EXPECT_FALSE(std::filesystem::exists(home())) << "a refused start makes nothing";
}

// A start refused for its game (none at the folder, a folder that holds the
// other game, containers missing) or for its words makes nothing: no home
// folder, no log, with a console or without one; a log of an earlier start
// stays as it was.  The lines are those the start says on standard error.
TEST_F(StartupTest, ARefusedStartMakesNothing) {
    const std::string g1 = make_game_folder(tmp, 1, true, false, "g1");
    const std::string damaged = make_game_folder(tmp, 1, true, false, "damaged");
    ASSERT_TRUE(mk_damage_container(damaged + "/GFX/MAP2L.DAT", MK_DAMAGE_TRUNCATE_35));
    write_text(tmp / "a-file", "not a folder");
    const std::string no_game = "gravlin: no game at \"";
    struct Case {
        std::vector<std::string> args;
        std::string err_start;
    } cases[] = {
        {{"-data", tmp / "MISSING", "build/dec/MAP1", "1"}, no_game + tmp.path + "/MISSING\".\n"},
        {{"-data", tmp / "a-file", "build/dec/MAP1", "1"}, no_game + tmp.path + "/a-file\".\n"},
        {{"-data", "", "build/dec/MAP1", "1"}, no_game + "\".\n"},
        {{"-game", "2", "-data", g1, "build/dec/MAP1", "1"}, "gravlin: 20 of the game's files cannot be used:\n"},
        {{"-data", damaged}, "gravlin: 1 of the game's files cannot be used:\n  GFX/MAP2L.DAT  damaged\n"},
        {{"-data", g1, "build/dec/MAP9", "1"}, "gravlin: the track folder \"build/dec/MAP9\" is not one of Tarvok's"},
        {{"-data", g1, "build/dec/MAP2", "1"}, "gravlin: the track folder \"build/dec/MAP2\" is not track 1's"},
    };
    for (int console = 0; console < 2; console++) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.err_start + (console ? "with a console" : "without a console"));
            RunOptions opt;
            opt.stdout_devnull = !console;
            RunResult r = run(c.args, opt);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << r.err;
            EXPECT_FALSE(std::filesystem::exists(home())) << "no home folder";
        }
    }
    // Into a home there already: nothing is written, nothing removed.
    mk_make_dirs(home());
    write_text(home() + "/gravlin.log", "an older log\n");
    write_text(home() + "/gravlin.cfg.a1B2c3", "left by a crash");
    for (const Case &c : cases) {
        RunOptions opt;
        opt.stdout_devnull = true;
        EXPECT_EQ(run(c.args, opt).status, 1) << c.err_start;
    }
    EXPECT_EQ(read_text(home() + "/gravlin.log"), "an older log\n");
    EXPECT_EQ(read_text(home() + "/gravlin.cfg.a1B2c3"), "left by a crash");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home()), std::filesystem::directory_iterator()), 2);
}

// A start refused without a console shows its message box (here on an X
// server of the test's own) until its button is pressed; the box handles
// no quit, so a signal ends the program there, in the box's own process
// too, as it did before the program took them.  The signal may come before
// the box is up: then the program ends without it.
TEST_F(StartupTest, ARefusedStartsMessageBoxEndsAtASignal) {
    const std::string xvfb = find_in_path("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "no Xvfb (Debian's xvfb package) to give an X server";
    PlainXServer x;
    ASSERT_TRUE(x.start(xvfb)) << "Xvfb gave no display number";
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    const std::string missing = tmp / "MISSING", home_dir = home();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);  // with the box's own process, ended together at the end
        std::vector<std::string> names;
        for (char **v = environ; *v; v++)
            if (std::strncmp(*v, "GV_", 3) == 0 || std::strncmp(*v, "GRAVLIN_", 8) == 0 ||
                std::strncmp(*v, "SDL_", 4) == 0)
                names.emplace_back(*v, std::strchr(*v, '=') - *v);
        for (const std::string &n : names) unsetenv(n.c_str());
        setenv("DISPLAY", x.display.c_str(), 1);
        setenv("GRAVLIN_HOME", home_dir.c_str(), 1);
        // Standard output no console: the box is shown.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(err[1], 2);
        execl(GRAVLIN_BIN, GRAVLIN_BIN, "-data", missing.c_str(), (char *)nullptr);
        _exit(127);
    }
    close(err[1]);
    LineReader said;
    said.fd = err[0];
    std::string line;
    EXPECT_TRUE(said.next_starting("gravlin: no game at", &line)) << said.all;
    kill(pid, SIGTERM);
    // Its end waited for on its process (the box's process keeps the pipe).
    const int done = (int)syscall(SYS_pidfd_open, pid, 0);
    ASSERT_GE(done, 0);
    struct pollfd p = {done, POLLIN, 0};
    const bool ended = poll(&p, 1, HANG_GUARD_S * 1000) == 1;
    close(done);
    kill(-pid, SIGKILL);  // the box's process, or the program still waiting
    int st = 0;
    waitpid(pid, &st, 0);
    if (said.fd >= 0) close(said.fd);
    ASSERT_TRUE(ended) << "the signal went unheard while the box waited";
    EXPECT_TRUE((WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM) || (WIFEXITED(st) && WEXITSTATUS(st) == 1))
        << (WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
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

// GRAVLIN_GAME is taken as -game is: "1" or "2"; any other value is noted
// and the game is found as without it (a half-read "2x" is no game 2).
TEST_F(StartupTest, GravlinGameTakesOneOrTwoAndNotesAnythingElse) {
    const std::string dir = make_game_folder(tmp, 1, true, false, "g");
    for (const char *value : {"2x", "3", " 2", "0", ""}) {
        RunOptions opt;
        opt.env["GRAVLIN_GAME"] = value;
        opt.env["GV_CYCLETEST"] = "0";
        RunResult r = run({"-data", dir}, opt);
        EXPECT_EQ(r.status, 0) << value << r.err;
        EXPECT_NE(r.out.find("Checking Tarvok data in " + dir + " ... OK"), std::string::npos) << value << r.out;
        const std::string note = *value ? "gravlin: note: GRAVLIN_GAME=\"" + std::string(value) +
                                              "\" is ignored; it takes 1 or 2 (Tarvok, Tarvok 2)\n"
                                        : "";
        EXPECT_EQ(r.err.substr(0, note.size()), note) << r.err;
        EXPECT_EQ(r.err.find("GRAVLIN_GAME", note.size()), std::string::npos) << "said once: " << r.err;
    }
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
    for (int mode = 0; mode < 2; mode++) {
        RunOptions opt;
        (mode == 0 ? opt.close_stdout : opt.stdout_devnull) = true;
        write_text(home() + "/gravlin.log", "an older log\n");
        RunResult r = start({"-res", "bogus"}, opt);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::string log = read_text(home() + "/gravlin.log");
        const std::string expected = "gravlin: note: -res \"bogus\" is ignored; it takes low or high\n" + k_version +
                                     "Checking Tarvok data in " + game_dir + " ... OK (";
        EXPECT_EQ(head(log, expected), expected) << mode << "\n" << log;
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
    opt.env["SDL_AUDIODRIVER"] = "dummy";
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

// A folder that does not fit is refused with a line naming it, before
// anything is made: never cut to another folder and written there.
TEST_F(StartupTest, OverlongFoldersAreRefusedNeverCut) {
    // A path of `total` characters in folders of at most 200 (a name's
    // limit is 255), all but the last one made.
    auto nested = [&](size_t total, char fill) {
        std::string p = tmp.path;
        while (p.size() + 1 + 200 < total) {
            if (p.size() > tmp.path.size()) mk_make_dirs(p);
            p += "/" + std::string(200, fill);
        }
        if (p.size() > tmp.path.size()) mk_make_dirs(p);
        return p + "/" + std::string(total - p.size() - 1, fill);
    };
    const std::string deep = nested(800, 'h');
    const std::string cut = "\"" + deep.substr(0, 60) + "...\" is too long (";
    struct Case {
        std::vector<std::string> args;
        std::string home;  // GRAVLIN_HOME; empty counts as unset
        std::map<std::string, std::string> env;
        std::string line;
    } cases[] = {
        {{"-home", deep}, home(), {}, "gravlin: the home folder " + cut + "800 characters; at most 767)\n"},
        {{}, deep, {}, "gravlin: the home folder " + cut + "800 characters; at most 767)\n"},
        {{}, "", {{"XDG_CONFIG_HOME", deep.substr(0, 765)}}, "gravlin: the home folder " + cut + "773 characters; at most 767)\n"},
        {{"-data", std::string(3000, 'd'), std::string(5000, 'a')}, home(), {},
         "gravlin: the game folder \"" + std::string(60, 'd') + "...\" is too long (3000 characters; at most 700)\n"},
    };
    mk_make_dirs(tmp / "cwd");
    for (const Case &c : cases) {
        RunOptions opt;
        opt.env = c.env;
        opt.cwd = tmp / "cwd";
        RunResult r = run_gravlin(c.args, c.home, opt);
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.line);
    }
    // Nothing was made under a cut name.
    const std::string last_folder = deep.substr(0, deep.rfind('/'));
    EXPECT_TRUE(std::filesystem::is_empty(last_folder)) << "no " << deep.substr(0, 767);

    // A home of 767 characters fits, and is used as it stands.
    const std::string fits = nested(767, 'k');
    RunResult r = start({"-home", fits});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(fits));
}

// An option without its value ends the start with a line; a value an option
// does not take is said in a note and the start goes on.
TEST_F(StartupTest, OptionsWithoutTheirValueOrWithOneTheyDoNotTake) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err_start;
    } cases[] = {
        {{"-home"}, 1, "gravlin: -home needs a value: the folder for settings and saves (-home DIR)\n"},
        {{"-data"}, 1, "gravlin: -data needs a value: the game's folder (-data DIR)\n"},
        {{"-d", "-game"}, 1, "gravlin: -game needs a value: 1 or 2 (Tarvok, Tarvok 2)\n"},
        {{"-res"}, 1, "gravlin: -res needs a value: low or high\n"},
        {{"build/dec/MAP1", "1", "--shot"}, 1, "gravlin: --shot needs a value: a picture's file name (--shot FILE [t])\n"},
        {{"-game", "3", "-data", "nowhere"}, 1, "gravlin: note: -game \"3\" is ignored; it takes 1 or 2 (Tarvok, Tarvok 2)\ngravlin: no game at"},
        {{"-game", "abc", "-data", "nowhere"}, 1, "gravlin: note: -game \"abc\" is ignored; it takes 1 or 2 (Tarvok, Tarvok 2)\ngravlin: no game at"},
        {{"-game", "-1", "-data", "nowhere"}, 1, "gravlin: note: -game \"-1\" is ignored; it takes 1 or 2 (Tarvok, Tarvok 2)\ngravlin: no game at"},
        {{"-res", "bogus", "-data", "nowhere"}, 1, "gravlin: note: -res \"bogus\" is ignored; it takes low or high\ngravlin: no game at"},
        {{"-res", std::string(500, 'r'), "-data", "nowhere"}, 1, "gravlin: note: -res \"" + std::string(60, 'r') + "...\" is ignored; it takes low or high\ngravlin: no game at"},
    };
    for (const Case &c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_EQ(r.err.substr(0, c.err_start.size()), c.err_start) << r.err;
        if (c.err_start.find("note") == std::string::npos) {
            EXPECT_EQ(r.err, c.err_start);
            EXPECT_EQ(r.out, "") << "nothing before the line";
            EXPECT_FALSE(std::filesystem::exists(home())) << "nothing made";
        }
    }
}

// An option is never another option's value, an unknown option or a number
// that begins with "-" is never a track folder, a track the game does not
// have and an empty picture name are refused: one line each, exit 1, before
// anything is made.
TEST_F(StartupTest, OptionsValuesAndRaceArgumentsThatCannotBeAreRefused) {
    // A real game, so that nothing but the refusal stops the start.
    const std::string g1 = make_game_folder(tmp, 1, true, false, "G1");
    const std::string g2 = make_game_folder(tmp, 2, false, false, "G2");
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"-home", "-game", "1"}, "gravlin: -home needs a value: the folder for settings and saves (-home DIR)\n"},
        {{"-home", "-data", "G1"}, "gravlin: -home needs a value: the folder for settings and saves (-home DIR)\n"},
        {{"-data", "-home", "h"}, "gravlin: -data needs a value: the game's folder (-data DIR)\n"},
        {{"-game", "-data", "G1"}, "gravlin: -game needs a value: 1 or 2 (Tarvok, Tarvok 2)\n"},
        {{"-res", "-d"}, "gravlin: -res needs a value: low or high\n"},
        {{"--bogus"}, "gravlin: unknown option --bogus; gravlin --help lists the options\n"},
        {{"-data", "nowhere", "build/dec/MAP1", "1", "-x"}, "gravlin: unknown option -x; gravlin --help lists the options\n"},
        {{"-data", g1, "-5"}, "gravlin: unknown option -5; gravlin --help lists the options\n"},
        {{"-data", g1, "-1e3", "1"}, "gravlin: unknown option -1e3; gravlin --help lists the options\n"},
        {{"-game", "-1", "-data", g1, "-d", "-0.5", "1", "--shot", "s.ppm"},
         "gravlin: unknown option -0.5; gravlin --help lists the options\n"},
        {{"-data", "nowhere", "build/dec/MAP1", "99999999999"},
         "gravlin: the track number \"99999999999\" is not one of Tarvok's tracks; it takes 1 to 6 (build/dec/MAPn n)\n"},
        {{"-data", "nowhere", "build/dec/MAP1I", "0"},
         "gravlin: the track number \"0\" is not one of Tarvok's tracks; it takes 1 to 6 (build/dec/MAPn n)\n"},
        {{"-game", "2", "-data", "nowhere", "build/dec/MAP8", "8"},
         "gravlin: the track number \"8\" is not one of Tarvok 2's tracks; it takes 1 to 7 (build/dec/MAPn n)\n"},
        {{"-data", "nowhere", "build/dec/MAP1", "1", "--shot", ""},
         "gravlin: --shot needs a value: a picture's file name (--shot FILE [t])\n"},
        {{"-data", "nowhere", "build/dec/MAP1", "1", "--shot", "-d"},
         "gravlin: --shot needs a value: a picture's file name (--shot FILE [t])\n"},
        {{"-data", "nowhere", "build/dec/MAP1", "--shot", "s.ppm"},
         "gravlin: --shot comes after a race's track folder and number: build/dec/MAPn n --shot FILE [t]\n"},
        // Words that would be taken for another track, track 1, or nothing.
        {{"-data", g1, "build/dec/MAP2", "1"},
         "gravlin: the track folder \"build/dec/MAP2\" is not track 1's; it takes build/dec/MAP1 (build/dec/MAPn n, "
         "the same n twice)\n"},
        {{"-data", g2, "build/dec/MAP1I", "1"},
         "gravlin: the track folder \"build/dec/MAP1I\" is not one of Tarvok 2's; it takes build/dec/MAPn, n 1 to 7 "
         "(Tarvok 2 has no reversed tracks)\n"},
        {{"-data", g1, "build/dec/MAP1"},
         "gravlin: the track folder \"build/dec/MAP1\" needs its track number after it: build/dec/MAP1 1\n"},
        {{"-data", g1, "build/dec/MAP1", "1", "fast"},
         "gravlin: nothing takes \"fast\" after the race's track folder and number; a race takes build/dec/MAPn n "
         "[--shot FILE [t]]\n"},
        {{"-data", g1, "build/dec/MAP1", "1", "--shot", "x.ppm", "abc"},
         "gravlin: the lap sample \"abc\" is not a number; it takes a sample of the lap, a number (--shot FILE t)\n"},
    };
    for (const Case &c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(r.out, "") << "nothing before the line";
        EXPECT_FALSE(std::filesystem::exists(home())) << "nothing made: " << c.line;
        EXPECT_TRUE(std::filesystem::is_empty(tmp / "cwd")) << "no folder of an option's name: " << c.line;
    }
}

// What worked keeps working: a folder whose name begins with "-" written
// ./-name, a number that begins with "-" as a value, GRAVLIN_GAME.
TEST_F(StartupTest, FoldersNamedWithADashAndNegativeValuesStillWork) {
    RunResult r = start({"-home", "./-h", "-game", "-1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.rfind("gravlin: note: -game \"-1\" is ignored; it takes 1 or 2 (Tarvok, Tarvok 2)\n", 0), 0u)
        << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "cwd/-h"));
    const std::string dir = game_dir;
    RunOptions opt;
    opt.env["GRAVLIN_GAME"] = "1";
    opt.env["GV_CYCLETEST"] = "0";
    r = run({"-data", dir, "-d"}, opt);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("gravlin:"), std::string::npos) << r.err;
    // After the folder, numbers that begin with "-" are the race's values:
    // the picture's lap sample and camera height.
    r = run({"-game", "-1", "-data", dir, "build/dec/MAP1", "1", "--shot", "s.ppm", "-0.5", "-300"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("gravlin: note: -game \"-1\" is ignored; it takes 1 or 2 (Tarvok, Tarvok 2)\n", 0), 0u) << r.err;
    EXPECT_EQ(read_ppm(tmp / "cwd/s.ppm").width, 320) << "the picture saved";
}

// Switches set to a value they do not take: a note each, and the start goes on.
TEST_F(StartupTest, SwitchValuesTheyDoNotTakeAreNoted) {
    struct Case {
        const char *name, *value, *note;
    } cases[] = {
        {"GV_RES", "huge", "gravlin: note: GV_RES=\"huge\" is not low or high; low resolution is taken\n"},
        {"GV_DETAIL", "abc", "gravlin: note: GV_DETAIL=\"abc\" is not a number; the settings' detail is taken\n"},
        {"GV_DETAIL", "6", "gravlin: note: GV_DETAIL=\"6\" is outside 0..3; its two lowest bits, 2, are taken\n"},
        {"GV_LAPS", "0", "gravlin: note: GV_LAPS=\"0\" is not above 0; the race's own laps are taken\n"},
        {"GV_LAPS", "3x", "gravlin: note: GV_LAPS=\"3x\" is not a number; the race's own laps are taken\n"},
        {"GV_DIFF", "9", "gravlin: note: GV_DIFF=\"9\" is outside 0..4; the nearest difficulty is taken\n"},
        {"GV_DIFF", "hard", "gravlin: note: GV_DIFF=\"hard\" is not a number; the usual difficulty is taken\n"},
        {"GV_MODE", "drift", "gravlin: note: GV_MODE=\"drift\" is not cones, slalom or attack; an ordinary race is run\n"},
        {"GV_T2RUN", "-2147483649", "gravlin: note: GV_T2RUN=\"-2147483649\" is not a number of ticks; no tick is run\n"},
        {"GV_T2RUN", "-5", "gravlin: note: GV_T2RUN=\"-5\" is below 0; no tick is run\n"},
        // Every other numeric switch the same way.
        {"GV_DRIVE_DEMO", "-1", "gravlin: note: GV_DRIVE_DEMO=\"-1\" is below 0; no drive demo is run\n"},
        {"GV_DRIVE_DEMO", "x", "gravlin: note: GV_DRIVE_DEMO=\"x\" is not a number of frames; no drive demo is run\n"},
        {"GV_DEMO", "-40", "gravlin: note: GV_DEMO=\"-40\" is below 0; no walk demo is run\n"},
        {"GV_T2CARS", "9", "gravlin: note: GV_T2CARS=\"9\" is outside 1..4; the race's own number of cars is taken\n"},
        {"GV_T2REPLAYTEST", "0", "gravlin: note: GV_T2REPLAYTEST=\"0\" is not above 0; no replay test is run\n"},
        {"GV_EYE", "1.5", "gravlin: note: GV_EYE=\"1.5\" is outside 0..1; the usual eye height, 0.65, is taken\n"},
        {"GV_FOCAL", "wide", "gravlin: note: GV_FOCAL=\"wide\" is not a number; the usual lens is taken\n"},
        // A number too near 0 to hold is one, read as 0.
        {"GV_FOCAL", "1e-320",
         "gravlin: note: GV_FOCAL=\"1e-320\" underflows to 0, which is not above 0; the usual lens is taken\n"},
        {"GV_T2HZ", "99", "gravlin: note: GV_T2HZ=\"99\" is outside 5..50; the nearest rate is taken\n"},
        {"GV_T2SEED", "4294967296",
         "gravlin: note: GV_T2SEED=\"4294967296\" is outside 0..4294967295; the race's own seed is taken\n"},
        {"GV_TIMER", "0", "gravlin: note: GV_TIMER=\"0\" is not above 0; the race's own time is taken\n"},
        {"GV_SFXVOL", "-2", "gravlin: note: GV_SFXVOL=\"-2\" is below 0; the usual level is taken\n"},
        {"GV_CDTEST", "-3", "gravlin: note: GV_CDTEST=\"-3\" is outside 0..6; it is taken modulo 7\n"},
        {"GV_TRACK", "9", "gravlin: note: GV_TRACK=\"9\" is outside 1..7; track 1 is taken\n"},
        {"GV_VIEW", "4", "gravlin: note: GV_VIEW=\"4\" is outside 0..3; it is taken modulo 4\n"},
        {"GV_LANES", "5", "gravlin: note: GV_LANES=\"5\" is not 2, 3, 4 or 8; 4 lanes are taken\n"},
        {"GV_HEADING", "west", "gravlin: note: GV_HEADING=\"west\" is not a number; the path's heading is kept\n"},
        // Those whose readers parsed them on their own.
        {"GV_LOADHOLD", "-1", "gravlin: note: GV_LOADHOLD=\"-1\" is below 0; the loading screen is not held\n"},
        {"GV_LOADHOLD", "1s",
         "gravlin: note: GV_LOADHOLD=\"1s\" is not a number of seconds; the loading screen is not held\n"},
        {"GV_T2MSTEP", "0", "gravlin: note: GV_T2MSTEP=\"0\" is not above 0; the step is 1/30 s\n"},
        {"GV_T2MENU3D", "yes", "gravlin: note: GV_T2MENU3D=\"yes\" is not a number; it counts as 0\n"},
        {"GV_T2LOOK", "car2", "gravlin: note: GV_T2LOOK=\"car2\" is not a number; car 0 is watched\n"},
        {"GV_T2SPRITES", "-3", "gravlin: note: GV_T2SPRITES=\"-3\" is below 0; the sprites from 0 are drawn\n"},
        {"GV_T2PUFFTEST", "2x", "gravlin: note: GV_T2PUFFTEST=\"2x\" is not a number; the first smoke mesh is taken\n"},
        {"GV_T2FLAT", "sand", "gravlin: note: GV_T2FLAT=\"sand\" is not a number; surface 0 is taken\n"},
    };
    for (const Case &c : cases) {
        RunOptions opt;
        opt.env[c.name] = c.value;
        RunResult r = run({"-data", "nowhere"}, opt);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.substr(0, std::strlen(c.note)), c.note) << r.err;
    }
    // Values they take say nothing.
    RunOptions opt;
    opt.env = {{"GV_RES", "low"},      {"GV_DETAIL", "3"},    {"GV_LAPS", "25"},         {"GV_DIFF", "4"},
               {"GV_MODE", "attack"},  {"GV_T2RUN", "0"},     {"GV_DRIVE_DEMO", "250"},  {"GV_T2CARS", "4"},
               {"GV_EYE", "0.5"},      {"GV_T2HZ", "17.7"},   {"GV_T2SEED", "4294967295"}, {"GV_HEADING", "-90"},
               {"GV_VIEW", "3"},       {"GV_LANES", "8"},     {"GV_SFXVOL", "0"},        {"GV_CHEAT", "48"},
               {"GV_LOADHOLD", "0"},   {"GV_T2MSTEP", "0.02"}, {"GV_T2MENU3D", "0"},     {"GV_T2LOOK", "-4"},
               {"GV_T2SPRITES", "0"},  {"GV_T2PUFFTEST", "2"}, {"GV_T2FLAT", "3"},     {"GV_YAW", "1e-320"}};
    RunResult r = run({"-data", "nowhere"}, opt);
    EXPECT_EQ(r.err.find("note"), std::string::npos) << r.err;
}

// The log is a new file at every start: a link in its place is replaced,
// and the file it pointed to stays as it was.
TEST_F(StartupTest, TheLogIsNeverWrittenThroughALink) {
    mk_make_dirs(home());
    const std::string outside = tmp / "outside.txt";
    write_text(outside, "someone else's file\n");
    ASSERT_EQ(symlink(outside.c_str(), (home() + "/gravlin.log").c_str()), 0);
    const std::string hard = tmp / "hard.txt";
    RunOptions opt;
    opt.stdout_devnull = true;
    RunResult r = start({}, opt);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_text(outside), "someone else's file\n");
    struct stat st;
    ASSERT_EQ(lstat((home() + "/gravlin.log").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_text(home() + "/gravlin.log").rfind(k_version, 0), 0u);

    // A second name of a file elsewhere (a hard link) is replaced too.
    std::filesystem::remove(home() + "/gravlin.log");
    ASSERT_EQ(link(outside.c_str(), (home() + "/gravlin.log").c_str()), 0);
    r = start({}, opt);
    EXPECT_EQ(read_text(outside), "someone else's file\n");
    EXPECT_EQ(read_text(home() + "/gravlin.log").rfind(k_version, 0), 0u);
}

// The new log keeps the old one's mode; a log the user made read-only is
// left as it is, and the messages have no log (said on the standard error
// the program was given).
TEST_F(StartupTest, TheLogKeepsItsModeAndAReadOnlyOneStays) {
    mk_make_dirs(home());
    const std::string log = home() + "/gravlin.log";
    for (const mode_t mode : {0640, 0444}) {
        write_text(log, "an older log\n");
        ASSERT_EQ(chmod(log.c_str(), mode), 0);
        RunOptions opt;
        opt.stdout_devnull = true;
        const RunResult r = start({}, opt);
        EXPECT_EQ(r.status, 0);
        struct stat st;
        ASSERT_EQ(stat(log.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        if (mode == 0444) {
            EXPECT_EQ(read_text(log), "an older log\n");
            EXPECT_EQ(r.err.rfind("gravlin: cannot write " + log + " (it is read-only); the messages have no log\n", 0),
                      0u)
                << r.err;
        } else {
            EXPECT_EQ(read_text(log).rfind(k_version, 0), 0u);
            EXPECT_EQ(r.err, "");
        }
        chmod(log.c_str(), 0644);
    }
}

// What saves cut short by a crash left is removed at the start: the
// program's own temporaries, regular files, nothing else.
TEST_F(StartupTest, StaleTemporariesOfSavesAreRemovedAndNothingElse) {
    for (const char *folder : {"", "gravlin.replays/", "gravlin.ghosts/", "gravlin.t2replays/"})
        mk_make_dirs(home() + "/" + folder);
    const std::string outside = tmp / "outside.txt";
    write_text(outside, "x");
    const std::vector<std::string> stale = {
        "gravlin.cfg.a1B2c3", "gravlin.records.ZZZZZZ", "gravlin.champ.000000", "gravlin.t2records.q9Xw2e",
        "gravlin.t2choice.abcdef", "gravlin.t2choice.tmp", "gravlin.t2setup.Ab12Cd", "gravlin.t2champ.xYz123",
        "gravlin.log.Qq1Qq1", "gravlin.replays/replay11.rpl.AbCdEf", "gravlin.ghosts/MAP3I.ATK.k2k2k2",
        "gravlin.ghosts/t2attack4.rpl.Z0Z0Z0", "gravlin.t2replays/TEMP.RPL.a0a0a0"};
    const std::vector<std::string> kept = {
        "gravlin.cfg", "gravlin.cfg.damaged", "gravlin.cfg.abc", "gravlin.cfg.abcdefg", "gravlin.cfg.abc-de",
        "gravlin.other.abcdef", "notes.txt.abcdef", "gravlin.replays/replay11.rpl", "gravlin.replays/x.rpl.abcdef",
        "gravlin.ghosts/MAP1.ATK", "gravlin.t2replays/REP1234.RPL", "gravlin.t2replays/REP1234.RPL.abcdef"};
    // The settings the start reads are sound ones, kept as they are.
    auto kept_text = [](const std::string &n) { return n == "gravlin.cfg" ? "detail=hi\n" : "keep"; };
    for (const auto &n : stale) write_text(home() + "/" + n, "left by a crash");
    for (const auto &n : kept) write_text(home() + "/" + n, kept_text(n));
    // Links and folders of a temporary's name are not the program's files.
    ASSERT_EQ(symlink(outside.c_str(), (home() + "/gravlin.records.LINK00").c_str()), 0);
    mk_make_dirs(home() + "/gravlin.champ.DIR000");
    RunResult r = start({});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto &n : stale) EXPECT_FALSE(std::filesystem::exists(home() + "/" + n)) << n;
    for (const auto &n : kept) EXPECT_EQ(read_text(home() + "/" + n), kept_text(n)) << n;
    EXPECT_TRUE(std::filesystem::is_symlink(home() + "/gravlin.records.LINK00"));
    EXPECT_TRUE(std::filesystem::is_directory(home() + "/gravlin.champ.DIR000"));
    EXPECT_EQ(read_text(outside), "x");
}
