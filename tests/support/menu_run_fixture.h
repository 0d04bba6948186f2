// A generated first-game folder (with the high-resolution files) and runs of
// the real binary on it from a working folder of its own, for the menu's
// end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "test_util.h"

struct MenuRunTest : ::testing::Test {
    TempDir tmp;
    std::string dir;
    void SetUp() override {
        dir = make_game_folder(tmp, 1, true, false, "g");
        mk_make_dirs(tmp / "cwd");
        mk_make_dirs(tmp / "home");
    }
    // `game` names another game folder than the generated one.
    RunResult run_menu(std::vector<std::string> args, std::map<std::string, std::string> env,
                       const std::string &game = "") {
        RunOptions opt;
        opt.cwd = tmp / "cwd";
        opt.env = std::move(env);
        args.insert(args.begin(), {"-data", game.empty() ? dir : game});
        return run_gravlin(args, tmp / "home", opt);
    }
};
