// End-to-end runs of a sequel race on the generated sequel folder (low
// resolution, unpacked): the folder is made once for the whole test binary,
// each test gets its own working and home folders.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test_util.h"

struct T2RaceFolderTest : ::testing::Test {
    static std::string &folder() {
        static TempDir dir;
        static std::string data = make_game_folder(dir, 2, false, false, "g2");
        return data;
    }
    TempDir tmp;
    std::string cwd = tmp / "cwd", home = tmp / "home";
    void SetUp() override {
        mk_make_dirs(cwd);
        mk_make_dirs(home);
    }
    // gravlin -data FOLDER -game 2 build/dec/MAP1 1 [more], without sound.
    RunResult race_run(std::map<std::string, std::string> env, const std::vector<std::string> &more = {}) {
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = std::move(env);
        opt.env["GV_NOSOUND"] = "1";
        std::vector<std::string> args = {"-data", folder(), "-game", "2", "build/dec/MAP1", "1"};
        args.insert(args.end(), more.begin(), more.end());
        return run_gravlin(args, home, opt);
    }
};
