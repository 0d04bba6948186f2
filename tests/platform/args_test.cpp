#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/app.h"
#include "test_util.h"

namespace {

struct Args {
    std::vector<std::string> text;
    std::vector<char *> ptrs;
    explicit Args(std::vector<std::string> t) : text(std::move(t)) {
        for (auto &s : text) ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
    }
    int argc() const { return (int)text.size(); }
    char **argv() { return ptrs.data(); }
};

std::vector<std::string> kept(const StartOptions &o) {
    std::vector<std::string> out;
    for (int i = 0; i < o.kept_argc; i++) out.push_back(o.kept_argv[i]);
    return out;
}

std::map<std::string, std::string> g_env;
const char *fake_env(const char *name) {
    auto it = g_env.find(name);
    return it == g_env.end() ? nullptr : it->second.c_str();
}

}  // namespace

TEST(Args, OptionsTakeEffectAndOthersAreKept) {
    Args a({"gravlin", "-d", "-data", "/g", "build/dec/MAP1", "-home", "/h", "1", "-game", "2", "-res", "high"});
    StartOptions o;
    app_parse_args(a.argc(), a.argv(), &o);
    EXPECT_EQ(o.developer, 1);
    EXPECT_STREQ(o.data, "/g");
    EXPECT_STREQ(o.home, "/h");
    EXPECT_EQ(o.game, 2);
    EXPECT_STREQ(o.res, "high");
    EXPECT_EQ(kept(o), (std::vector<std::string>{"gravlin", "build/dec/MAP1", "1"}));
    EXPECT_EQ(o.kept_argv[o.kept_argc], nullptr);
}

TEST(Args, ValueOptionsEdgeCases) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> kept;
        const char *res;
        int game;
        const char *missing;                              // the option without its value
        std::vector<std::string> ignored;                 // option and value, in turn
    };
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
        {{"g", "-D", "-Data", "d"}, {"g", "-D", "-Data", "d"}, nullptr, 0, nullptr, {}},
        {{"g", "-res", "low", "-game", "1"}, {"g"}, "low", 1, nullptr, {}},
    };
    for (auto &c : cases) {
        Args a(c.args);
        StartOptions o;
        app_parse_args(a.argc(), a.argv(), &o);
        EXPECT_EQ(kept(o), c.kept) << c.args.size();
        EXPECT_EQ(o.res ? std::string(o.res) : "", c.res ? std::string(c.res) : "");
        EXPECT_EQ(o.game, c.game);
        EXPECT_EQ(o.missing ? std::string(o.missing) : "", c.missing ? std::string(c.missing) : "");
        std::vector<std::string> ignored;
        for (int i = 0; i < o.ignored_count; i++) ignored.insert(ignored.end(), {o.ignored[i][0], o.ignored[i][1]});
        EXPECT_EQ(ignored, c.ignored);
    }
}

TEST(Args, AtMostFifteenAreKeptAndLaterOptionsAreNotSeen) {
    std::vector<std::string> t = {"gravlin"};
    for (int i = 0; i < 20; i++) t.push_back(numbered("a", i));
    t.push_back("-d");
    Args a(t);
    StartOptions o;
    app_parse_args(a.argc(), a.argv(), &o);
    EXPECT_EQ(o.kept_argc, 15);
    EXPECT_EQ(std::string(o.kept_argv[14]), "a13");
    EXPECT_EQ(o.developer, 0);
}

TEST(Home, TheHomeFolderRule) {
    struct Case {
        const char *option;
        std::map<std::string, std::string> env;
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
        g_env = c.env;
        char out[768];
        EXPECT_EQ(app_choose_home(c.option, fake_env, c.saves_here, out, sizeof out), 1);
        EXPECT_STREQ(out, c.want);
    }
}

// A folder that does not fit is refused, never cut to another one.
TEST(Home, AFolderThatDoesNotFitIsRefusedWhole) {
    g_env = {{"XDG_CONFIG_HOME", std::string(760, 'x')}};
    char out[768];
    EXPECT_EQ(app_choose_home(nullptr, fake_env, 0, out, sizeof out), 0) << "760 + \"/gravlin\" is 768";
    EXPECT_STREQ(out, "");
    const std::string fits(767, 'h');
    EXPECT_EQ(app_choose_home(fits.c_str(), fake_env, 0, out, sizeof out), 1);
    EXPECT_EQ(out, fits);
}

TEST(Echo, LongValuesAreCutForALine) {
    char out[APP_ECHO_MAX];
    EXPECT_STREQ(app_echo(std::string(60, 'a').c_str(), out), std::string(60, 'a').c_str());
    EXPECT_STREQ(app_echo(std::string(10000, 'b').c_str(), out), (std::string(60, 'b') + "...").c_str());
    EXPECT_STREQ(app_echo(nullptr, out), "");
}
