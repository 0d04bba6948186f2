// The championship pages and the loading screen through the real binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loading_lines.h"
#include "mk_menu.h"
#include "menu_run_fixture.h"
#include "test_util.h"

namespace {

// The generated backgrounds: a 32-step vertical ramp from `base`.
uint32_t ramp(int base, int y) { return menu_palette_rgb(base + (y * 32) / 200); }

const std::string kSixEmpty = "-1 0 0.000000\n-1 0 0.000000\n-1 0 0.000000\n-1 0 0.000000\n-1 0 0.000000\n";

struct ChampLoadingTest : MenuRunTest {
    RunResult run(std::map<std::string, std::string> env) { return run_menu({}, std::move(env)); }
    Ppm page6(std::map<std::string, std::string> env, const std::string &name) {
        env["GV_MENU_PAGE"] = "6";
        env["GV_MENU_SHOT"] = "0,0," + name;
        RunResult r = run(env);
        EXPECT_EQ(r.status, 0) << r.err;
        return read_ppm(tmp / ("cwd/" + name));
    }
    Ppm loading(const std::string &cheat, const std::string &name) {
        std::map<std::string, std::string> env = {
            {"GV_MENU_KEYS", "EEEE"}, {"GV_DRIVE_DEMO", "1"}, {"GV_LOADHOLD", "0"}, {"GV_LOAD_SHOT", name}};
        if (!cheat.empty()) env["GV_CHEAT"] = cheat;
        RunResult r = run(env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("saved " + name + "\n"), std::string::npos) << r.out;
        return read_ppm(tmp / ("cwd/" + name));
    }
};

TEST_F(ChampLoadingTest, ARaceResultIsTakenBackIntoTheFileAndTheStandings) {
    write_text(tmp / "home/gravlin.champ", "0 0 2 0\n-1 0 0.000000\n" + kSixEmpty);
    Ppm p = page6({{"GV_CHAMP", "1"}, {"GV_CHAMP_RESULT", "2,151.37,0"}}, "standings.ppm");
    EXPECT_EQ(read_text(tmp / "home/gravlin.champ"), "1 0 2 0\n2 7 151.369995\n" + kSixEmpty);
    ASSERT_EQ(p.width, 320);
    // League 0's picture, darkened under the table.
    EXPECT_EQ(p.rgb(6, 20), ramp(mk_champ_background_base(0), 20));
    EXPECT_NE(p.rgb(20, 40), ramp(mk_champ_background_base(0), 40));
}

TEST_F(ChampLoadingTest, TestStagesShowTheirPpms) {
    const struct {
        const char *stage;
        int picture;
    } cases[] = {{"0", 0}, {"38", 7}, {"51", 6}, {"-1", 4}, {"99", 4}};
    for (const auto &c : cases) {
        Ppm p = page6({{"GV_CHAMP_STAGE", c.stage}}, std::string("stage") + c.stage + ".ppm");
        ASSERT_EQ(p.width, 320) << c.stage;
        EXPECT_EQ(p.rgb(6, 150), ramp(mk_champ_background_base(c.picture), 150)) << c.stage;
    }
    EXPECT_FALSE(file_exists(tmp / "home/gravlin.champ")) << "a test stage saves nothing";
}

TEST_F(ChampLoadingTest, TheStagePagesLinesStandApart) {
    // A stage page stacks its text's lines by its font's height (3 on the
    // races' pages, 2 on the others): every line that says something is a
    // run of its own of rows drawn over the picture, a row clear of the
    // next (two lines of a text that touch would read as one run).
    const struct {
        const char *stage;
        int lines;  // of the stage's text that are not empty
    } cases[] = {{"0", 5}, {"2", 3}, {"12", 3}, {"51", 3}, {"52", 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("stage ") + c.stage);
        const Ppm p = page6({{"GV_CHAMP_STAGE", c.stage}}, std::string("lines") + c.stage + ".ppm");
        ASSERT_EQ(p.width, 320);
        // From row 30 to above the key prompt at row 190; the picture
        // inside its frame is one colour a row.
        const int top = 30;
        const std::vector<Span> runs = runs_of(185 - top, [&](int i) {
            for (int x = 2; x < 318; x++)
                if (p.rgb(x, top + i) != p.rgb(2, top + i)) return true;
            return false;
        });
        EXPECT_EQ((int)runs.size(), c.lines);
    }
}

TEST_F(ChampLoadingTest, TheLoadingScreenIsSavedAndTurnedWithItsTextUpright) {
    const Ppm plain = loading("", "load.ppm");
    const Ppm turned = loading("48", "turned.ppm");
    ASSERT_EQ(plain.width, 320);
    ASSERT_EQ(turned.width, 320);
    const int base = MK_LOAD_BACKGROUND_BASE + 2;  // track 1
    EXPECT_EQ(plain.rgb(6, 150), ramp(base, 150));
    // Away from the text, the turned picture is the plain one by 180 degrees.
    for (int y : {4, 40, 140, 190})
        for (int x : {4, 100, 300}) EXPECT_EQ(turned.rgb(x, y), plain.rgb(319 - x, 199 - y)) << x << "," << y;
    // The text stands where it stood: its pixels differ from the row's
    // background at the same places.
    int text_pixels = 0;
    for (int y = 70; y < 110; y++)
        for (int x = 0; x < 320; x++) {
            const bool in_plain = plain.rgb(x, y) != plain.rgb(6, y);
            const bool in_turned = turned.rgb(x, y) != turned.rgb(6, y);
            EXPECT_EQ(in_plain, in_turned) << x << "," << y;
            text_pixels += in_plain;
            if (in_plain != in_turned) return;
        }
    EXPECT_GT(text_pixels, 50) << "MENU line 47 is drawn";
}

}  // namespace
