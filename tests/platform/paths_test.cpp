#include <sys/stat.h>

#include <string>

#include "platform/paths.h"
#include "record_fixture.h"

struct PathsTest : RecordTest {
    std::string data;
    void SetUp() override {
        RecordTest::SetUp();
        data = tmp / "game";
        mk_make_dirs(data);
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", data.c_str());
    }
};

TEST_F(PathsTest, TheRulesInOrder) {
    std::string home = rec->home_dir;
    struct Case {
        const char *name;
        std::string want;
    };
    std::vector<Case> cases = {
        {"build/dec/MAP1/MAP1.UNR", data + "/MAP1/MAP1.UNR"},
        {"build/dec", data},
        {"build/decX", "build/decX"},
        {"gravlin.cfg", home + "/gravlin.cfg"},
        {"gravlin.replays/R1", home + "/gravlin.replays/R1"},
        {"T2REPLAYS/TEMP.RPL", home + "/gravlin.t2replays/TEMP.RPL"},
        {"REPLAYS/t2attack1.rpl", home + "/gravlin.ghosts/t2attack1.rpl"},
        {"/etc/hostname", "/etc/hostname"},
        {"Gravlin.cfg", "Gravlin.cfg"},
    };
    for (const auto &c : cases) EXPECT_EQ(std::string(path_map(c.name)), c.want) << c.name;
    struct stat st;
    EXPECT_EQ(stat((home + "/gravlin.t2replays").c_str(), &st), 0);
    EXPECT_EQ(stat((home + "/gravlin.ghosts").c_str(), &st), 0);
    const char *same = "unchanged/name";
    EXPECT_EQ(path_map(same), same) << "the very pointer";
    EXPECT_EQ(path_map(nullptr), nullptr);
}

TEST_F(PathsTest, TheNinthCallReusesTheFirstBuffer) {
    const char *first = path_map("gravlin.a");
    for (int i = 0; i < 7; i++) path_map("gravlin.b");
    EXPECT_STREQ(first, (std::string(rec->home_dir) + "/gravlin.a").c_str());
    const char *ninth = path_map("gravlin.c");
    EXPECT_EQ(ninth, first);
}

TEST_F(PathsTest, PackedAndUnpackedOpensOfOneName) {
    mk_make_dirs(data + "/DATA");
    mk_make_dirs(data + "/GFX");
    mk_write_file(data + "/DATA/MAP1.DAT", mk_container_bytes({{"X.TXT", mk_bytes("from the container"), false}}));
    mk_write_file(data + "/MAP1/X.TXT", mk_bytes("loose"));
    app_set_data_folders();
    ASSERT_EQ(rec->packed, 1);
    EXPECT_EQ(read_and_close(path_fopen("build/dec/MAP1/X.TXT", "rb")), "from the container");
    EXPECT_EQ(read_and_close(path_fopen("build/dec/MAP1/Y.TXT", "rb")), "(null)") << "no fall-back to loose files";
    EXPECT_EQ(path_exists("build/dec/MAP1/X.TXT"), 1);

    // Writing never touches a container: it lands in the game's folder.
    FILE *w = path_fopen("build/dec/MAP1/NEW.TXT", "wb");
    ASSERT_NE(w, nullptr);
    std::fputs("written", w);
    std::fclose(w);
    EXPECT_EQ(read_text(data + "/MAP1/NEW.TXT"), "written");

    std::remove((data + "/GFX/").c_str());
    rmdir((data + "/GFX").c_str());
    app_set_data_folders();
    ASSERT_EQ(rec->packed, 0);
    EXPECT_EQ(read_and_close(path_fopen("build/dec/MAP1/X.TXT", "rb")), "loose");
}

TEST_F(PathsTest, FoldersDoNotOpenAsFiles) {
    mk_make_dirs(data + "/MAP1");
    EXPECT_EQ(path_exists("build/dec/MAP1"), 0);
    EXPECT_EQ(path_exists("build/dec"), 0);
}

TEST_F(PathsTest, GameConfigIgnoresCase) {
    mk_write_file(data + "/config/Controls.Cfg", mk_bytes("c"));
    EXPECT_EQ(read_and_close(cfg_open_game_config("CONTROLS.CFG")), "c");
    EXPECT_EQ(cfg_open_game_config("DEFCTRL.CFG"), nullptr);
}

TEST_F(PathsTest, AtomicWriteReplacesTheOldFileWhole) {
    ASSERT_EQ(path_write_atomic("gravlin.test", "first", 5), 1);
    ASSERT_EQ(path_write_atomic("gravlin.test", "second!", 7), 1);
    EXPECT_EQ(read_text(std::string(rec->home_dir) + "/gravlin.test"), "second!");
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "no/such").c_str());
    EXPECT_EQ(path_write_atomic("gravlin.test", "x", 1), 0);
}

TEST(PathNames, UnsafeNamesAreRefused) {
    for (const char *bad : {"../x", "a/../b", "/abs", "a\\b", ".."}) EXPECT_EQ(path_name_is_safe(bad), 0) << bad;
    for (const char *good : {"MAP1.UNR", "a/b", "x.y.z"}) EXPECT_EQ(path_name_is_safe(good), 1) << good;
}
