// A packed game on a machine whose temporary folder cannot be written (a
// read-only /tmp in a mount namespace of the run's own): every container
// member is read from memory, so the race runs as it does anywhere else.
#include <gtest/gtest.h>

#include <string>

#include "t2_menu_run.h"
#include "test_util.h"

namespace {

struct NoTemporaryFolderTest : ::testing::TestWithParam<int> {};

RunResult race(const std::string &data, int game, const std::string &home, const std::string &cwd, bool read_only,
               const std::string &writable) {
    mk_make_dirs(home);
    mk_make_dirs(cwd);
    RunOptions opt;
    opt.cwd = cwd;
    opt.env["GV_NOSOUND"] = "1";
    opt.env["TMPDIR"] = "/tmp";
    opt.read_only_tmp = read_only;
    opt.writable = {writable};
    return run_gravlin({"-data", data, "-game", std::to_string(game), "build/dec/MAP1", "1", "--shot", "x.ppm"}, home,
                       opt);
}

}  // namespace

// The race on a read-only /tmp says and draws what the same race says and
// draws with a writable one.
TEST_P(NoTemporaryFolderTest, APackedGameRacesWithoutAWritableTmp) {
    const std::string why = read_only_tmp_unavailable();
    if (!why.empty()) GTEST_SKIP() << "no run with a read-only /tmp on this machine (" << why << ")";
    const int game = GetParam();
    TempDir tmp;
    const std::string data = make_game_folder(tmp, game, true, false);
    const RunResult plain = race(data, game, tmp / "home1", tmp / "run1", false, tmp.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const RunResult r = race(data, game, tmp / "home2", tmp / "run2", true, tmp.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.err, "cannot open"), 0) << r.err;
    EXPECT_EQ(r.err, plain.err);
    EXPECT_EQ(r.out, plain.out);
    const Bytes picture = read_bytes(tmp / "run2/x.ppm");
    EXPECT_GT(parse_ppm(picture).width, 0);
    EXPECT_TRUE(picture == read_bytes(tmp / "run1/x.ppm")) << "the same picture";
}

INSTANTIATE_TEST_SUITE_P(BothGames, NoTemporaryFolderTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &p) { return numbered("Game", p.param); });
