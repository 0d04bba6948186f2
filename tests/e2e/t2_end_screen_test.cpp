// The sequel race's end screens in the real binary's pictures of the
// generated sequel folder: GV_T2ENDTEST=0 shows the summary first, 5 the
// records page at once; both are compared with the same picture without
// the HUD, region by region.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "test_util.h"

namespace {

struct Rect {
    int x0, y0, x1, y1;
};

// Pixels of a rectangle (layout units of 320 x 200) that differ.
int changed(const Ppm &a, const Ppm &b, Rect r) {
    const int s = a.width / 320;
    int n = 0;
    for (int y = r.y0 * s; y < r.y1 * s; y++)
        for (int x = r.x0 * s; x < r.x1 * s; x++) n += a.rgb(x, y) != b.rgb(x, y);
    return n;
}

struct T2EndScreenTest : ::testing::Test {
    TempDir tmp;
    std::string data;
    void SetUp() override { data = make_game_folder(tmp, 2, false, true); }
    Ppm shot(const std::string &name, std::map<std::string, std::string> env, const char *res = "low") {
        RunOptions opt;
        opt.cwd = tmp / ("cwd-" + name);
        mk_make_dirs(opt.cwd);
        env["GV_T2RUN"] = "3";
        opt.env = env;
        RunResult r = run_gravlin({"-data", data, "-game", "2", "-res", res, "build/dec/MAP1", "1", "--shot", "p.ppm"},
                                  tmp / "home", opt);
        EXPECT_EQ(r.status, 0) << r.err;
        Ppm p = read_ppm(opt.cwd + "/p.ppm");
        EXPECT_GT(p.width, 0) << name << "\n" << r.out << r.err;
        return p;
    }
};

TEST_F(T2EndScreenTest, ZeroShowsTheSummaryAndFiveTheRecordsPage) {
    for (const char *res : {"low", "high"}) {
        SCOPED_TRACE(res);
        const Ppm bare = shot(std::string("bare-") + res, {{"GV_NOHUD", "1"}}, res);
        const Ppm summary = shot(std::string("summary-") + res, {{"GV_T2ENDTEST", "0"}}, res);
        const Ppm records = shot(std::string("records-") + res, {{"GV_T2ENDTEST", "5"}}, res);
        EXPECT_EQ(bare.width, std::string(res) == "high" ? 640 : 320);
        if (bare.width == 0 || summary.width != bare.width || records.width != bare.width) return;
        // Left of the dashboard, which both draw over the view.
        const Rect title{0, 0, 320, 40}, place{0, 95, 236, 110}, choice{0, 182, 236, 198}, box{30, 78, 236, 142};
        EXPECT_GT(changed(summary, bare, place), 0) << "the place line";
        EXPECT_EQ(changed(summary, bare, title), 0) << "no title over the summary";
        EXPECT_EQ(changed(summary, bare, choice), 0) << "no choice row yet";
        EXPECT_GT(changed(records, bare, title), 0) << "the track's title";
        EXPECT_GT(changed(records, bare, choice), 0) << "the choice row";
        EXPECT_GT(changed(records, bare, box), 0) << "the records' box";
    }
}

}  // namespace
