// A race on every generated folder (both games, packed and unpacked, with
// and without the high-resolution files) finds every file its track names:
// the run says no "note:" line about the game's files.  (A note about the
// home's own saves, a file named "gravlin.", is no news about the folder.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace {

struct WholeFolderTest : ::testing::Test {
    TempDir tmp;
};

// The "note:" lines of a run's messages, but those about the home's saves.
std::string folder_notes(const std::string &err) {
    std::string out;
    for (const std::string &line : lines_of(err))
        if (line.rfind("note:", 0) == 0 && line.find(" gravlin.") == std::string::npos) out += line + "\n";
    return out;
}

TEST_F(WholeFolderTest, ARaceOnEveryGeneratedFolderSaysNoNote) {
    int n = 0;
    for (int game : {1, 2})
        for (bool packed : {true, false})
            for (bool hires : {false, true}) {
                const std::string data =
                    make_game_folder(tmp, game, packed, hires, numbered("g", game * 10 + packed * 2 + hires));
                // The first game's tracks forward and reversed (each has its own
                // folder of files); the sequel's first and last.
                const std::vector<std::vector<std::string>> races =
                    game == 1 ? std::vector<std::vector<std::string>>{{"build/dec/MAP1", "1"},
                                                                      {"build/dec/MAP4I", "4"},
                                                                      {"build/dec/MAP6", "6"}}
                              : std::vector<std::vector<std::string>>{{"build/dec/MAP1", "1"}, {"build/dec/MAP7", "7"}};
                for (std::vector<std::string> args : races) {
                    for (const char *res : hires ? std::vector<const char *>{"low", "high"} : std::vector<const char *>{"low"}) {
                        SCOPED_TRACE("game " + std::to_string(game) + (packed ? ", packed" : ", unpacked") +
                                     (hires ? ", with the H files" : "") + ", " + args[0] + ", " + res);
                        RunOptions opt;
                        opt.cwd = tmp / numbered("cwd", n);
                        mk_make_dirs(opt.cwd);
                        opt.env["GV_NOSOUND"] = "1";
                        std::vector<std::string> all = {"-data", data, "-game", std::to_string(game), "-res", res};
                        all.insert(all.end(), args.begin(), args.end());
                        all.insert(all.end(), {"--shot", "p.ppm"});
                        const RunResult r = run_gravlin(all, tmp / numbered("home", n++), opt);
                        EXPECT_EQ(r.status, 0) << r.err;
                        EXPECT_EQ(folder_notes(r.err), "") << r.err;
                        EXPECT_EQ(folder_notes(r.out), "") << r.out;
                    }
                }
            }
}

}  // namespace
