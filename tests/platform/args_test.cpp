#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/app.h"
#include "test_util.h"

namespace {

// An argument list in the form main gets it: writable texts and an array of pointers to them that
// ends with a null pointer. The pointers lead into this object's own strings, so the strings must
// not change after construction, and the object must outlive the StartOptions filled from it. A
// copy would still point into the first object, so use it in place.
struct Args {
    std::vector<std::string> text;
    std::vector<char *> ptrs;
    explicit Args(std::vector<std::string> t) : text(std::move(t)) {
        // Taken only once the vector has its final size and place; adding a string later could
        // move the others and leave these pointers dangling.
        for (auto &s : text) ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
    }
    // Counts the texts and not the closing null pointer, as main's argc does.
    int argc() const { return (int)text.size(); }
    char **argv() { return ptrs.data(); }
};

// Copies the arguments the parser left over into strings, so that a test compares texts and not
// addresses. The program's name is the first of them.
std::vector<std::string> kept(const StartOptions &o) {
    std::vector<std::string> out;
    for (int i = 0; i < o.kept_argc; i++) out.push_back(o.kept_argv[i]);
    return out;
}

// The environment the home tests see. A variable set to an empty text is found and gives "", while
// one that is not in the map gives a null pointer; the home rule has to treat both as unset. The
// pointer returned is good only until the map is assigned again.
std::map<std::string, std::string> g_env;
const char *fake_env(const char *name) {
    auto it = g_env.find(name);
    return it == g_env.end() ? nullptr : it->second.c_str();
}

}  // namespace

TEST(Args, OptionsTakeEffectAndOthersAreKept) {
    // Options stand before, between and after the plain arguments here. Each takes its value out
    // of the list, so of the eleven arguments only the program's name, the folder and "1" are
    // left.
    Args a({"gravlin", "-d", "-data", "/g", "build/dec/MAP1", "-home", "/h", "1", "-game", "2", "-res", "high"});
    StartOptions o;
    app_parse_args(a.argc(), a.argv(), &o);
    EXPECT_EQ(o.developer, 1);
    EXPECT_STREQ(o.data, "/g");
    EXPECT_STREQ(o.home, "/h");
    EXPECT_EQ(o.game, 2);
    EXPECT_STREQ(o.res, "high");
    EXPECT_EQ(kept(o), (std::vector<std::string>{"gravlin", "build/dec/MAP1", "1"}));
    // The shortened list must end with a null pointer too, since it is passed on in the shape of
    // an argv.
    EXPECT_EQ(o.kept_argv[o.kept_argc], nullptr);
}

// Covers values that are refused and options at the end of the line with no value. A refused value
// is still used up: in "-res medium x" the pair is noted as ignored and only "x" is kept, so
// "medium" can't be mistaken for a track folder.
TEST(Args, ValueOptionsEdgeCases) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> kept;
        const char *res;
        // 0 when no game was chosen, which is also what a refused value such as "3" or "2x" leaves
        // behind.
        int game;
        const char *missing;                              // the option without its value
        std::vector<std::string> ignored;                 // option and value, in turn
    };
    // "-game 2x -game 0" shows that the whole value must be a number the option takes, and that
    // each refused pair is noted in the order given. A "--shot" without its file is dropped from
    // the kept list, but with a file both stay, for the race arguments' check to read.
    std::vector<Case> cases = {
        {{"g", "-res", "medium", "x"}, {"g", "x"}, nullptr, 0, nullptr, {"-res", "medium"}},
        {{"g", "x", "-res"}, {"g", "x"}, nullptr, 0, "-res", {}},
        {{"g", "-game", "3"}, {"g"}, nullptr, 0, nullptr, {"-game", "3"}},
        {{"g", "-game", "2x", "-game", "0"}, {"g"}, nullptr, 0, nullptr, {"-game", "2x", "-game", "0"}},
        {{"g", "-game"}, {"g"}, nullptr, 0, "-game", {}},
        {{"g", "-home"}, {"g"}, nullptr, 0, "-home", {}},
        {{"g", "build/dec/MAP1", "1", "--shot"}, {"g", "build/dec/MAP1", "1"}, nullptr, 0, "--shot", {}},
        {{"g", "build/dec/MAP1", "1", "--shot", "x.ppm"}, {"g", "build/dec/MAP1", "1", "--shot", "x.ppm"}, nullptr, 0,
         nullptr, {}},
        // Matched exactly: "-D" is no option of the program (see below).
        {{"g", "-D", "-d"}, {"g"}, nullptr, 0, nullptr, {}},
        {{"g", "-res", "low", "-game", "1"}, {"g"}, "low", 1, nullptr, {}},
    };
    for (auto &c : cases) {
        Args a(c.args);
        StartOptions o;
        app_parse_args(a.argc(), a.argv(), &o);
        EXPECT_EQ(kept(o), c.kept) << c.args.size();
        // A null pointer and an empty text compare as equal here; the next test tells them apart
        // with "(none)".
        EXPECT_EQ(o.res ? std::string(o.res) : "", c.res ? std::string(c.res) : "");
        EXPECT_EQ(o.game, c.game);
        EXPECT_EQ(o.missing ? std::string(o.missing) : "", c.missing ? std::string(c.missing) : "");
        std::vector<std::string> ignored;
        // Lays the pairs out flat, option then value, to match the way the rows are written.
        for (int i = 0; i < o.ignored_count; i++) ignored.insert(ignored.end(), {o.ignored[i][0], o.ignored[i][1]});
        EXPECT_EQ(ignored, c.ignored);
    }
}

// A value that begins with "-" is another option, not a folder or a file
// (a folder of that name is written ./-name); an argument that begins with
// "-", is no number and no option is an unknown option, never a track folder.
TEST(Args, OptionsAreNeverTakenAsValuesOrFolders) {
    // The four texts are null where the parser should leave them unset. For unknown options the
    // first one counts: "-x -y" after a track reports "-x".
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> kept;
        const char *missing, *unknown, *home, *data;
        int game;
    };
    // In "-home -game 1" the first option is reported as missing its value, and "-game" is still
    // read as an option and takes the 1. In "-game -1 -home h -2" the "-1" is used up as the value
    // of "-game", though it picks no game, so it is the "-2", standing where a folder belongs,
    // that is reported as unknown.
    std::vector<Case> cases = {
        {{"g", "-home", "-game", "1"}, {"g"}, "-home", nullptr, nullptr, nullptr, 1},
        {{"g", "-home", "-data", "G1"}, {"g"}, "-home", nullptr, nullptr, "G1", 0},
        {{"g", "-data", "-home", "h"}, {"g"}, "-data", nullptr, "h", nullptr, 0},
        {{"g", "-home", "-x"}, {"g"}, "-home", "-x", nullptr, nullptr, 0},
        {{"g", "-data", "-"}, {"g"}, "-data", "-", nullptr, nullptr, 0},
        {{"g", "-home", "./-game", "-data", "./-data"}, {"g"}, nullptr, nullptr, "./-game", "./-data", 0},
        {{"g", "-game", "-d"}, {"g"}, "-game", nullptr, nullptr, nullptr, 0},
        {{"g", "-res", "-home", "h"}, {"g"}, "-res", nullptr, "h", nullptr, 0},
        {{"g", "--bogus"}, {"g"}, nullptr, "--bogus", nullptr, nullptr, 0},
        {{"g", "build/dec/MAP1", "1", "-x", "-y"}, {"g", "build/dec/MAP1", "1"}, nullptr, "-x", nullptr, nullptr, 0},
        // In the track folder's place a number that begins with "-" is no
        // folder either, after options or not.
        {{"g", "-5"}, {"g"}, nullptr, "-5", nullptr, nullptr, 0},
        {{"g", "-1e3", "1"}, {"g", "1"}, nullptr, "-1e3", nullptr, nullptr, 0},
        {{"g", "-data", "G1", "-5"}, {"g"}, nullptr, "-5", nullptr, "G1", 0},
        {{"g", "-d", "-0.5", "build/dec/MAP1", "1"}, {"g", "build/dec/MAP1", "1"}, nullptr, "-0.5", nullptr, nullptr, 0},
        {{"g", "-game", "-1", "-home", "h", "-2"}, {"g"}, nullptr, "-2", "h", nullptr, 0},
        // Numbers that begin with "-" are values elsewhere: an option's value
        // (one -game does not take, noted), a track number, a lap sample, a
        // camera height, a record run.
        {{"g", "-game", "-1", "build/dec/MAP1"}, {"g", "build/dec/MAP1"}, nullptr, nullptr, nullptr, nullptr, 0},
        {{"g", "build/dec/MAP1", "-1"}, {"g", "build/dec/MAP1", "-1"}, nullptr, nullptr, nullptr, nullptr, 0},
        {{"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "-0.5", "-300"},
         {"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "-0.5", "-300"}, nullptr, nullptr, nullptr, nullptr, 0},
        {{"g", "-d", "build/dec/MAP1", "1", "--shot", "s.ppm", "-1e3", "-300", "-1"},
         {"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "-1e3", "-300", "-1"}, nullptr, nullptr, nullptr, nullptr, 0},
        // "--shot" in the folder's place is said by the race arguments' check.
        {{"g", "--shot", "s.ppm", "-1"}, {"g", "--shot", "s.ppm", "-1"}, nullptr, nullptr, nullptr, nullptr, 0},
        // A picture's name: neither empty nor another option.
        {{"g", "build/dec/MAP1", "1", "--shot", ""}, {"g", "build/dec/MAP1", "1"}, "--shot", nullptr, nullptr, nullptr, 0},
        {{"g", "build/dec/MAP1", "1", "--shot", "-d"}, {"g", "build/dec/MAP1", "1"}, "--shot", nullptr, nullptr, nullptr,
         0},
        {{"g", "build/dec/MAP1", "1", "--shot", "./-d"}, {"g", "build/dec/MAP1", "1", "--shot", "./-d"}, nullptr, nullptr,
         nullptr, nullptr, 0},
    };
    for (auto &c : cases) {
        Args a(c.args);
        StartOptions o;
        app_parse_args(a.argc(), a.argv(), &o);
        // Names the failing row by its first arguments. Each row must have at least one argument
        // after the program's name, or args[1] would be read past the end.
        const std::string what = c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : "");
        EXPECT_EQ(kept(o), c.kept) << what;
        // Makes a null pointer printable and keeps it distinct from an option that was given an
        // empty value.
        auto text = [](const char *v) { return v ? std::string(v) : std::string("(none)"); };
        EXPECT_EQ(text(o.missing), text(c.missing)) << what;
        EXPECT_EQ(text(o.unknown), text(c.unknown)) << what;
        EXPECT_EQ(text(o.home), text(c.home)) << what;
        EXPECT_EQ(text(o.data), text(c.data)) << what;
        EXPECT_EQ(o.game, c.game) << what;
    }
}

// The race arguments: a track folder and number the game has, the same
// track twice, "--shot" in its place with values it takes, and nothing else.
TEST(Args, RaceArgumentsAreChecked) {
    // The end of the message for a refused folder, shared by the rows of the first game. It is
    // compared letter by letter, so a change of wording in the program has to be made here as
    // well.
    const std::string t1_folder =
        "is not one of Tarvok's; it takes build/dec/MAPn, or build/dec/MAPnI the other way, n 1 to 6";
    // The second game has a seventh track but no folders ending in "I", so its rows need an ending
    // of their own.
    const std::string t2_folder =
        "is not one of Tarvok 2's; it takes build/dec/MAPn, n 1 to 7 (Tarvok 2 has no reversed tracks)";
    // The rows also fix which complaint comes first when several would fit. "MAP7 7" in the first
    // game is wrong in both parts, and the number is the one named; "MAP7" alone has no number, so
    // the folder is named. A "--shot" in the number's place gets its own message and is not called
    // a bad number. Spaces around a number are accepted, as " 3 " shows, but letters after it are
    // not.
    struct Case {
        std::vector<std::string> args;
        int game;
        // What the check should write, in full.
        std::string line;  // empty: sound
    } cases[] = {
        {{"g"}, 1, ""},
        {{"g", "build/dec/MAP6I", "6"}, 1, ""},
        {{"g", "build/dec/MAP7", "7"}, 2, ""},
        {{"g", "build/dec/MAP3", " 3 "}, 1, ""},
        {{"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "0.5"}, 1, ""},
        {{"g", "build/dec/MAP2I", "2", "--shot", "s.ppm", "-1e3", "-300", "3"}, 1, ""},
        {{"g", "build/dec/MAP7", "7"}, 1,
         "the track number \"7\" is not one of Tarvok's tracks; it takes 1 to 6 (build/dec/MAPn n)"},
        {{"g", "build/dec/MAP8", "8"}, 2,
         "the track number \"8\" is not one of Tarvok 2's tracks; it takes 1 to 7 (build/dec/MAPn n)"},
        {{"g", "build/dec/MAP1", "0"}, 1,
         "the track number \"0\" is not one of Tarvok's tracks; it takes 1 to 6 (build/dec/MAPn n)"},
        {{"g", "build/dec/MAP1", "-1"}, 2,
         "the track number \"-1\" is not one of Tarvok 2's tracks; it takes 1 to 7 (build/dec/MAPn n)"},
        {{"g", "build/dec/MAP1", "99999999999"}, 1,
         "the track number \"99999999999\" is not one of Tarvok's tracks; it takes 1 to 6 (build/dec/MAPn n)"},
        {{"g", "build/dec/MAP1", "1x"}, 1,
         "the track number \"1x\" is not one of Tarvok's tracks; it takes 1 to 6 (build/dec/MAPn n)"},
        {{"g", "build/dec/MAP1", "--shot", "s.ppm"}, 1,
         "--shot comes after a race's track folder and number: build/dec/MAPn n --shot FILE [t]"},
        {{"g", "--shot", "s.ppm"}, 1,
         "--shot comes after a race's track folder and number: build/dec/MAPn n --shot FILE [t]"},
        // The folder: of the form its files are named by, a track the game
        // has, driven a way the game has.
        {{"g", "build/dec/MAP1I", "1"}, 2, "the track folder \"build/dec/MAP1I\" " + t2_folder},
        {{"g", "tracks/one", "1"}, 1, "the track folder \"tracks/one\" " + t1_folder},
        {{"g", "build/dec/MAP01", "1"}, 1, "the track folder \"build/dec/MAP01\" " + t1_folder},
        {{"g", "build/dec/MAP1i", "1"}, 1, "the track folder \"build/dec/MAP1i\" " + t1_folder},
        {{"g", "build/dec/MAP1L", "1"}, 1, "the track folder \"build/dec/MAP1L\" " + t1_folder},
        {{"g", "build/dec/MAP7"}, 1, "the track folder \"build/dec/MAP7\" " + t1_folder},
        {{"g", "build/dec/MAP99999999999", "1"}, 1, "the track folder \"build/dec/MAP99999999999\" " + t1_folder},
        // Its number after it, and the same track in both.
        {{"g", "build/dec/MAP1"}, 1,
         "the track folder \"build/dec/MAP1\" needs its track number after it: build/dec/MAP1 1"},
        {{"g", "build/dec/MAP4I"}, 1,
         "the track folder \"build/dec/MAP4I\" needs its track number after it: build/dec/MAP4I 4"},
        {{"g", "build/dec/MAP2", "1"}, 2,
         "the track folder \"build/dec/MAP2\" is not track 1's; it takes build/dec/MAP1 (build/dec/MAPn n, the same n "
         "twice)"},
        {{"g", "build/dec/MAP3I", "5"}, 1,
         "the track folder \"build/dec/MAP3I\" is not track 5's; it takes build/dec/MAP5I (build/dec/MAPn n, the "
         "same n twice)"},
        // After them only a picture, with numbers for its values.
        {{"g", "build/dec/MAP1", "1", "2"}, 1,
         "nothing takes \"2\" after the race's track folder and number; a race takes build/dec/MAPn n [--shot "
         "FILE [t]]"},
        {{"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "abc"}, 1,
         "the lap sample \"abc\" is not a number; it takes a sample of the lap, a number (--shot FILE t)"},
        {{"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "12x"}, 2,
         "the lap sample \"12x\" is not a number; it takes a sample of the lap, a number (--shot FILE t)"},
        {{"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "1e999"}, 1,
         "the lap sample \"1e999\" is too large; it takes a sample of the lap, a number (--shot FILE t)"},
        // Past a float's range, which the driver takes them as.
        {{"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "-1e300"}, 1,
         "the lap sample \"-1e300\" is too large; it takes a sample of the lap, a number (--shot FILE t)"},
        {{"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "0", "1e39"}, 2,
         "the camera height \"1e39\" is too large; it takes a number (--shot FILE t height)"},
        {{"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "3e38", "-3e38"}, 1, ""},
        {{"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "0", "high"}, 1,
         "the camera height \"high\" is not a number; it takes a number (--shot FILE t height)"},
        {{"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "0", "600", "4"}, 1,
         "the record run \"4\" is none of 0 to 3; it takes 0 or 1 (that run's pieces), 2 (no scene) or 3 (all)"},
        {{"g", "build/dec/MAP1", "1", "--shot", "s.ppm", "0", "600", "1", "x"}, 1,
         "nothing takes \"x\" after a picture's record run; --shot takes FILE [t [height [run]]]"},
    };
    for (const Case &c : cases) {
        Args a(c.args);
        // Starts empty, so that accepted arguments compare equal to an empty expected line. An
        // expected line must stay under 256 characters to be able to match.
        char line[256] = "";
        // The check gets the row's arguments directly, not through app_parse_args, so rows are
        // written as the parser would leave them: no "-d", "-home" or other start option among
        // them.
        const int refused = app_check_race_args(a.argc(), a.argv(), c.game, line, sizeof line);
        // 1 means refused. The line is printed on failure because it tells more about the row than
        // its number of arguments.
        EXPECT_EQ(refused, c.line.empty() ? 0 : 1) << c.args.size() << " " << line;
        EXPECT_EQ(line, c.line);
    }
    // The same limits that the messages above give as "1 to 6" and "1 to 7".
    EXPECT_EQ(app_game_tracks(1), 6);
    EXPECT_EQ(app_game_tracks(2), 7);
}

// Gives 22 arguments: the name, "a0" to "a19" and "-d". The limit of 15 counts the program's name,
// which leaves room for "a0" to "a13", so index 14 holds "a13".
TEST(Args, AtMostFifteenAreKeptAndLaterOptionsAreNotSeen) {
    std::vector<std::string> t = {"gravlin"};
    for (int i = 0; i < 20; i++) t.push_back(numbered("a", i));
    t.push_back("-d");
    Args a(t);
    StartOptions o;
    app_parse_args(a.argc(), a.argv(), &o);
    EXPECT_EQ(o.kept_argc, 15);
    EXPECT_EQ(std::string(o.kept_argv[14]), "a13");
    // Parsing ends once the list is full, so the "-d" behind the surplus arguments has no effect.
    EXPECT_EQ(o.developer, 0);
}

// The rows set out an order of preference: the option, then GRAVLIN_HOME, then the current folder
// if saves are already there, then XDG_CONFIG_HOME, then HOME, and the current folder when nothing
// is set. The first two are used as they stand; XDG_CONFIG_HOME gets "/gravlin" added and HOME
// gets "/.config/gravlin". APPDATA changes nothing in the row that has it.
TEST(Home, TheHomeFolderRule) {
    struct Case {
        const char *option;
        std::map<std::string, std::string> env;
        // When 1, the current folder wins over XDG_CONFIG_HOME and HOME, but not over a folder
        // that was named outright.
        int saves_here;
        const char *want;
    };
    std::vector<Case> cases = {
        {"/opt", {{"GRAVLIN_HOME", "/gh"}}, 1, "/opt"},
        {nullptr, {{"GRAVLIN_HOME", "/gh"}, {"HOME", "/u"}}, 1, "/gh"},
        {nullptr, {{"HOME", "/u"}}, 1, "."},
        {nullptr, {{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/u"}}, 0, "/x/gravlin"},
        {nullptr, {{"XDG_CONFIG_HOME", ""}, {"HOME", "/u"}}, 0, "/u/.config/gravlin"},
        {nullptr, {{"APPDATA", "C:\\x"}, {"HOME", "/u"}}, 0, "/u/.config/gravlin"},
        {nullptr, {}, 0, "."},
        // Empty values are unset, never the root folder.
        {"", {{"GRAVLIN_HOME", "/gh"}}, 0, "/gh"},
        {"", {{"GRAVLIN_HOME", ""}, {"HOME", "/u"}}, 0, "/u/.config/gravlin"},
        {nullptr, {{"GRAVLIN_HOME", ""}}, 1, "."},
    };
    for (auto &c : cases) {
        // Replaces the whole map, so a variable of the row before can't decide this one.
        g_env = c.env;
        char out[768];
        EXPECT_EQ(app_choose_home(c.option, fake_env, c.saves_here, out, sizeof out), 1);
        EXPECT_STREQ(out, c.want);
    }
}

// A folder that does not fit is refused, never cut to another one.
TEST(Home, AFolderThatDoesNotFitIsRefusedWhole) {
    // 760 characters and the 8 of "/gravlin" make 768, which would fill the buffer and leave no
    // byte for the closing zero.
    g_env = {{"XDG_CONFIG_HOME", std::string(760, 'x')}};
    char out[768];
    EXPECT_EQ(app_choose_home(nullptr, fake_env, 0, out, sizeof out), 0) << "760 + \"/gravlin\" is 768";
    // A refusal leaves an empty text, so a caller can't go on with part of a path.
    EXPECT_STREQ(out, "");
    // The longest folder that fits: 767 characters and the closing zero fill the 768 bytes
    // exactly. As an option it gets nothing added.
    const std::string fits(767, 'h');
    EXPECT_EQ(app_choose_home(fits.c_str(), fake_env, 0, out, sizeof out), 1);
    EXPECT_EQ(out, fits);
}

// A text of 60 characters comes back whole, and a longer one as its first 60 and three dots. That
// is 63 characters and a closing zero, so the buffer needs 64 bytes. A null pointer gives an empty
// text.
TEST(Echo, LongValuesAreCutForALine) {
    char out[APP_ECHO_MAX];
    EXPECT_STREQ(app_echo(std::string(60, 'a').c_str(), out), std::string(60, 'a').c_str());
    EXPECT_STREQ(app_echo(std::string(10000, 'b').c_str(), out), (std::string(60, 'b') + "...").c_str());
    EXPECT_STREQ(app_echo(nullptr, out), "");
}
