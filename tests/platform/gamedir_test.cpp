/*
 * Checks how a game folder is found, which game it is taken to hold, and which data folders are
 * recorded once it is in use. The tests build small folder trees under the fixture's temporary
 * folder and hand them to the detection, the name lookup and the chooser. The search also depends
 * on the current folder, so that test enters its tree through a guard that goes back afterwards.
 * The last test loads a packed and then an unpacked game and reads the recorded paths.
 */
#include <unistd.h>

#include <string>

#include "platform/paths.h"
#include "record_fixture.h"

namespace {

// Runs the body with the current folder set to `dir`.
struct InDir {
    char old[4096];
    explicit InDir(const std::string &dir) {
        // An empty string marks that the old folder is unknown; the destructor then stays where it
        // is.
        if (!getcwd(old, sizeof old)) old[0] = 0;
        // ADD_FAILURE is used because the fatal ASSERT macros return from the function, which a
        // constructor does not allow.
        if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "chdir " << dir;
    }
    ~InDir() {
        if (old[0] && chdir(old) != 0) ADD_FAILURE() << "chdir back";
    }
};

}  // namespace

using GameDirTest = RecordTest;

TEST_F(GameDirTest, DetectionByTheFilesEachGameHas) {
    struct Case {
        const char *what;
        std::vector<std::string> dirs, files;
        int game;
    };
    // Game 2 has the MAP1L entry of game 1 as well as its own MAP1L01, so MAP1L alone does not
    // settle the question and MAP1L01 has to outweigh it.
    std::vector<Case> cases = {
        {"packed game 1", {"GFX"}, {"GFX/MAP1L.DAT"}, 1},
        {"packed game 2", {"GFX"}, {"GFX/MAP1L01.DAT", "GFX/MAP1L.DAT"}, 2},
        {"lower case", {"gfx"}, {"gfx/map1l.dat"}, 1},
        {"unpacked game 1", {"MAP1L"}, {}, 1},
        {"unpacked game 2", {"MAP1L01", "MAP1L"}, {}, 2},
        {"GFX without either, unpacked folder beside it", {"GFX", "MAP1L"}, {}, 1},
        {"a file named MAP1L is no folder", {}, {"MAP1L"}, 0},
        {"empty", {}, {}, 0},
    };
    int n = 0;
    for (const auto &c : cases) {
        std::string root = tmp / ("case" + std::to_string(n++));
        mk_make_dirs(root);
        // Folders are made before files, since most of the files go inside them.
        for (const auto &d : c.dirs) mk_make_dirs(root + "/" + d);
        for (const auto &f : c.files) mk_write_file(root + "/" + f, {});
        EXPECT_EQ(app_detect_game(root.c_str()), c.game) << c.what;
    }
}

TEST_F(GameDirTest, FindNoCaseGivesTheNameAsSpelledOnDisk) {
    mk_make_dirs(tmp / "Data");
    char out[256];
    ASSERT_EQ(path_find_nocase(tmp.path.c_str(), "DATA", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), tmp / "Data");
    // A leading part of a name is no match, and a folder that does not exist gives 0 just like a
    // missing entry.
    EXPECT_EQ(path_find_nocase(tmp.path.c_str(), "DAT", out, sizeof out), 0);
    EXPECT_EQ(path_find_nocase((tmp / "none").c_str(), "X", out, sizeof out), 0);
}

TEST_F(GameDirTest, GivenFolderIsUsedAsItStands) {
    std::string g2 = make_game_folder(tmp, 2, true, false, "g2");
    GameChoice c;
    app_choose_game_folder(g2.c_str(), 0, "/nowhere", &c);
    EXPECT_EQ(c.game, 2);
    EXPECT_EQ(std::string(c.folder), g2);
    app_choose_game_folder(g2.c_str(), 1, "/nowhere", &c);
    EXPECT_EQ(c.game, 1) << "a requested game is not detected";
    // Where nothing can be detected, in a missing folder or an empty one, the choice falls back to
    // game 1.
    app_choose_game_folder((tmp / "none").c_str(), 0, "/nowhere", &c);
    EXPECT_EQ(c.game, 1);
    mk_make_dirs(tmp / "empty");
    app_choose_game_folder((tmp / "empty").c_str(), 0, "/nowhere", &c);
    EXPECT_EQ(c.game, 1);
}

TEST_F(GameDirTest, SearchTakesEachGameFromItsOwnFolders) {
    // The both column is 1 when the two games were found and none was asked for; asking for game 2
    // leaves it 0 even with both present.
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, int>> folders;  // name, game held
        int requested;
        const char *folder;
        int game, both;
    };
    std::vector<Case> cases = {
        {"nothing found", {}, 0, "tarvok", 1, 0},
        {"nothing found, game 2 asked", {}, 2, "tarvok2", 2, 0},
        {"tarvok holding game 2 is not game 1", {{"tarvok", 2}}, 0, "tarvok", 1, 0},
        {"tarvok2 alone starts game 2", {{"tarvok2", 2}}, 0, "tarvok2", 2, 0},
        {"both found", {{"tarvok", 1}, {"tarvok2", 2}}, 0, "tarvok", 1, 1},
        {"both found, game 2 asked", {{"tarvok", 1}, {"tarvok2", 2}}, 2, "tarvok2", 2, 0},
        {"build/dec after tarvok", {{"build/dec", 1}}, 0, "build/dec", 1, 0},
        {"the program's folder", {{"exe/tarvok", 1}}, 0, "EXE/tarvok", 1, 0},
        {"data folder last", {{"data", 1}, {"exe/data2", 2}}, 0, "data", 1, 1},
    };
    int n = 0;
    for (const auto &c : cases) {
        std::string root = tmp / numbered("s", n++);
        mk_make_dirs(root + "/exe");
        for (const auto &[name, game] : c.folders) {
            std::string error;
            ASSERT_TRUE(mk_write_game(mk_build_game(game, false), root + "/" + name, true, &error));
        }
        // The expected names are relative, such as "tarvok", so the search has to run from inside
        // this case's tree. The guard leaves it again before the next case.
        InDir here(root);
        GameChoice ch;
        app_choose_game_folder(nullptr, c.requested, (root + "/exe").c_str(), &ch);
        std::string want = c.folder;
        // "EXE/" in the table stands for the program's folder, whose full path differs per case:
        // "EXE/tarvok" becomes root + "/exe/tarvok", with substr(4) dropping the mark.
        if (want.rfind("EXE/", 0) == 0) want = root + "/exe/" + want.substr(4);
        EXPECT_EQ(std::string(ch.folder), want) << c.what;
        EXPECT_EQ(ch.game, c.game) << c.what;
        EXPECT_EQ(ch.both_games, c.both) << c.what;
    }
}

TEST_F(GameDirTest, DataFoldersOfBothLayouts) {
    std::string packed = make_game_folder(tmp, 1, true, true, "p");
    mk_make_dirs(packed + "/anims");
    use_game(packed);
    EXPECT_EQ(rec->packed, 1);
    EXPECT_EQ(std::string(rec->dir_gfx), packed + "/GFX");
    EXPECT_EQ(std::string(rec->dir_anims), packed + "/anims");
    // Loading an unpacked game second also shows that the anims path of the packed one does not
    // linger: it must be empty afterwards.
    std::string unpacked = make_game_folder(tmp, 1, false, true, "u");
    use_game(unpacked);
    EXPECT_EQ(rec->packed, 0);
    EXPECT_EQ(rec->dir_data[0], 0);
    EXPECT_EQ(rec->dir_anims[0], 0);
}
