// A "--shot" race run of the real binary loads the opponents and the moving
// scenery of the generated track, with their lines and the grid dump.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "mkgame.h"
#include "test_util.h"

namespace {

// A plain substring search: a part that ends in \n also pins the end of its output line, while a
// shorter one leaves the rest of the line unchecked.
bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

struct SimShotTest : ::testing::Test {
    TempDir tmp;
    std::string cwd;
    void SetUp() override {
        cwd = tmp / "cwd";
        mk_make_dirs(cwd);
    }
    // `change` edits the built game in memory before it is written, so the run finds the altered
    // members on disk. It is a plain function pointer, so a lambda passed here cannot capture. A
    // failed write is reported, but the path is still returned, as ASSERT cannot be used in a
    // function that returns a value.
    std::string folder(const std::string &name, void (*change)(MkGame &) = nullptr) {
        MkGame g = mk_build_game(1, false);
        if (change) change(g);
        std::string out = tmp / name;
        std::string error;
        EXPECT_TRUE(mk_write_game(g, out, true, &error)) << error;
        return out;
    }
    RunResult shot(const std::string &data, const std::string &track_folder = "build/dec/MAP1",
                   std::map<std::string, std::string> env = {}) {
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = std::move(env);
        return run_gravlin({"-data", data, track_folder, "1", "--shot", "p.ppm"}, tmp / "home", opt);
    }
};

}  // namespace

TEST_F(SimShotTest, TheDemoTrackLoadsItsOpponentsAndScenery) {
    std::string data = folder("g");
    for (const char *track : {"build/dec/MAP1", "build/dec/MAP1I"}) {
        RunResult r = shot(data, track, {{"GV_GRIDDUMP", "1"}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has(r.out, "opponents: 3 (of 4 splines, 5 rows of numbers)\n")) << r.out;
        EXPECT_TRUE(has(r.out, "moving scenery: 2 of 2 rows, 2 splines\n")) << r.out;
        std::regex grid(R"(  grid (\d)  model AUTO0\d  at -?\d+, -?\d+, -?\d+  heading -?\d+\.\d\d\n)");
        int lines = 0;
        // `lines` is both the count and the next expected grid number, so the entries must come as
        // 0, 1, 2 in that order.
        for (std::sregex_iterator i(r.out.begin(), r.out.end(), grid), end; i != end; ++i) {
            EXPECT_EQ((*i)[1].str(), std::to_string(lines));
            lines++;
        }
        EXPECT_EQ(lines, 3) << r.out;
        // The leading \n ties the match to the start of a line; the player's entry has two
        // coordinates and no heading, so the pattern above does not count it.
        EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(\n  player  model AUTO0\d  at -?\d+, -?\d+\n)"))) << r.out;
    }
}

TEST_F(SimShotTest, ModesAndSwitchesWithoutOpponentsOrScenery) {
    std::string data = folder("g");
    // A null `moving` means that the scenery line must be missing altogether, not that it reports
    // zero.
    struct Case {
        const char *name, *value, *opponents, *moving;
    } cases[] = {
        {"GV_MODE", "attack", "opponents: 0 (of 4 splines, 5 rows of numbers)\n", "moving scenery: 2 of"},
        {"GV_MODE", "cones", "opponents: 0 (of", "moving scenery: 2 of"},
        {"GV_MODE", "slalom", "opponents: 0 (of", "moving scenery: 2 of"},
        {"GV_NOOPP", "1", "opponents: 0 (of 4 splines, 5 rows of numbers)\n", "moving scenery: 2 of"},
        {"GV_NOANIMS", "1", "opponents: 3 (of", nullptr},
        {"GV_DETAIL", "0", "opponents: 3 (of", nullptr},
    };
    // All cases share one game folder and differ only in the environment.
    for (const Case &c : cases) {
        RunResult r = shot(data, "build/dec/MAP1", {{c.name, c.value}, {"GV_GRIDDUMP", "1"}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has(r.out, c.opponents)) << c.name << "=" << c.value << "\n" << r.out;
        if (c.moving) {
            EXPECT_TRUE(has(r.out, c.moving)) << c.name << "=" << c.value << "\n" << r.out;
        } else {
            EXPECT_FALSE(has(r.out, "moving scenery:")) << c.name << "=" << c.value;
        }
        // ": 0 " is found in "opponents: 0 (of" but not in "opponents: 3 (of". The dump is
        // switched on in every case, so a missing grid 0 comes from the empty field.
        if (has(c.opponents, ": 0 ")) {
            EXPECT_FALSE(has(r.out, "  grid 0")) << c.name;
        }
    }
}

TEST_F(SimShotTest, MissingOptionalFilesGiveEmptyCounts) {
    std::string data = folder("g", [](MkGame &g) {
        remove_member(g, "MAP1", "MAP1B.DTR");
        remove_member(g, "MAP1", "MAP1ANM.SPL");
        remove_member(g, "MAP1", "MAP1DAT.DTR");
    });
    RunResult r = shot(data);
    ASSERT_EQ(r.status, 0) << r.err;
    // The four splines are still counted because only the table of numbers was removed for the
    // opponents.
    EXPECT_TRUE(has(r.out, "opponents: 0 (of 4 splines, 0 rows of numbers)\n")) << r.out;
    EXPECT_TRUE(has(r.out, "moving scenery: 0 of 0 rows, 0 splines\n")) << r.out;
}

TEST_F(SimShotTest, DamagedFilesGiveWhatCouldBeRead) {
    std::string data = folder("g", [](MkGame &g) {
        // The opponents' table cut inside its third row, the scenery's splines
        // inside their second block.
        Bytes dtr = *g.get("MAP1", "MAP1B.DTR");
        std::string text(dtr.begin(), dtr.end());
        size_t rows = text.find("OPPONENTS");
        // From the inside out, the searches find the end of the heading line, of the first row and
        // of the second; each + 2 steps over a \r\n. Keeping third + 12 bytes leaves that last
        // \r\n and ten characters of the third row.
        size_t third = text.find("\r\n", text.find("\r\n", text.find("\r\n", rows) + 2) + 2);
        g.put("MAP1", "MAP1B.DTR", mk_bytes(text.substr(0, third + 12)));
        Bytes spl = *g.get("MAP1", "MAP1ANM.SPL");
        spl.resize(spl.size() - 40);
        g.put("MAP1", "MAP1ANM.SPL", spl);
    });
    RunResult r = shot(data);
    ASSERT_EQ(r.status, 0) << r.err;
    // The cut third row is not counted, and the two whole rows before it still give two opponents.
    EXPECT_TRUE(has(r.out, "opponents: 2 (of 4 splines, 2 rows of numbers)\n")) << r.out;
    // Both scenery rows are still read, but with one spline left only one of them loads.
    EXPECT_TRUE(has(r.out, "moving scenery: 1 of 2 rows, 1 splines\n")) << r.out;
}
