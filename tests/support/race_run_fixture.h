// A generated first-game folder and race runs of the real binary on its
// track 1, each from a working folder of its own (the demo and shot
// pictures land there), for the race's end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "test_util.h"

struct RaceRunTest : ::testing::Test {
    TempDir tmp;
    std::string data, cwd, home;
    void SetUp() override {
        data = make_game_folder(tmp, 1, true, false, "g");
        cwd = tmp / "cwd";
        home = tmp / "home";
        mk_make_dirs(cwd);
        mk_make_dirs(home);
    }
    // A race on build/dec/MAP1 (or `folder`) with the switches given.
    RunResult race(std::map<std::string, std::string> env, const std::string &folder = "build/dec/MAP1",
                   std::vector<std::string> extra = {}) {
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = std::move(env);
        std::vector<std::string> args = {"-data", data, folder, "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_gravlin(args, home, opt);
    }
    static bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }
};
