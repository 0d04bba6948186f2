// The props of a race run of the real binary: the loading line by mode and
// switch, the prop dump, and the missing files.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mk_props.h"
#include "test_util.h"

namespace {

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

std::string props_line(int props) { return "props: " + std::to_string(props) + " of 3 kinds\n"; }

struct PropsShotTest : ::testing::Test {
    TempDir tmp;
    std::string dir, cwd;
    void SetUp() override {
        dir = make_game_folder(tmp, 1, true, false, "g");
        cwd = tmp / "cwd";
        mk_make_dirs(cwd);
    }
    RunResult shot(std::map<std::string, std::string> env = {}, const std::string &data = "",
                   const char *folder = "build/dec/MAP1") {
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = std::move(env);
        return run_gravlin({"-data", data.empty() ? dir : data, folder, "1", "--shot", "p.ppm"}, tmp / "home", opt);
    }
    template <typename Fn>
    std::string folder(const std::string &name, Fn change) {
        MkGame g = mk_build_game(1, false);
        change(g);
        std::string out = tmp / name;
        std::string error;
        EXPECT_TRUE(mk_write_game(g, out, true, &error)) << error;
        return out;
    }
};

void remove_member(MkGame &g, const std::string &container, const std::string &member) {
    auto &ms = g.containers.at(container).members;
    for (size_t i = 0; i < ms.size(); i++)
        if (ms[i].name == member) {
            ms.erase(ms.begin() + (long)i);
            return;
        }
    ADD_FAILURE() << "no " << container << "/" << member;
}

}  // namespace

TEST_F(PropsShotTest, TheLoadingLineByModeAndSwitch) {
    struct Case {
        std::map<std::string, std::string> env;
        int props;
    };
    const Case cases[] = {
        {{}, MK_T1_OST_COLUMN0},
        {{{"GV_PROPS", "4"}}, MK_T1_OST_PROPS},
        {{{"GV_PROPS", "-2"}}, MK_T1_OST_PROPS},  // column 1
        {{{"GV_CHEAT", "1"}}, MK_T1_OST_PROPS},
        {{{"GV_MODE", "cones"}}, MK_T1_CONES},
        {{{"GV_MODE", "slalom"}}, MK_T1_SLALOM_PROPS},
        {{{"GV_MODE", "cones"}, {"GV_PROPFILE", "OST"}}, MK_T1_OST_COLUMN0},
    };
    for (const Case &c : cases) {
        RunResult r = shot(c.env);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, props_line(c.props))) << r.out;
    }
    RunResult r = shot({{"GV_NOPROPS", "1"}});
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(contains(r.out, "props:"));
    // The reversed track has its own splines: the same props.
    r = shot({}, "", "build/dec/MAP1I");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, props_line(MK_T1_OST_COLUMN0))) << r.out;
}

TEST_F(PropsShotTest, ThePropDump) {
    RunResult r = shot({{"GV_PROPDUMP", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first prop of MAP1OST.SPL: a cone beside the bottom row's road.
    EXPECT_TRUE(contains(r.out, props_line(MK_T1_OST_COLUMN0) +
                                    "  prop  0  kind 0  at 4000, -9600, 0  stands on piece V0 (run 0), material 0 256x64\n"))
        << r.out;
    size_t lines = 0;
    for (size_t p = r.out.find("  prop "); p != std::string::npos; p = r.out.find("  prop ", p + 1)) lines++;
    EXPECT_EQ(lines, (size_t)MK_T1_OST_COLUMN0);
}

TEST_F(PropsShotTest, MissingFilesGiveNoProps) {
    // No table: the spline is read, no kind loads.
    std::string no_table = folder("no_table", [](MkGame &g) { remove_member(g, "MAP1", "MAP1DAT.DTR"); });
    RunResult r = shot({}, no_table);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "props: 0 of 0 kinds\n")) << r.out;
    // No spline: no props and no line.
    std::string no_spline = folder("no_spline", [](MkGame &g) { remove_member(g, "MAP1", "MAP1OST.SPL"); });
    r = shot({}, no_spline);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.out, "props:")) << r.out;
    // No model of a kind: its props are left out.
    std::string no_model = folder("no_model", [](MkGame &g) { remove_member(g, "MAP1L", "BARREL.3DX"); });
    r = shot({}, no_model);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, props_line(2))) << r.out;
    // A damaged spline (cut in its first node) is no spline.
    std::string cut = folder("cut", [](MkGame &g) {
        Bytes b = *g.get("MAP1", "MAP1OST.SPL");
        b.resize(20);
        g.put("MAP1", "MAP1OST.SPL", b);
    });
    r = shot({}, cut);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.out, "props:")) << r.out;
}
