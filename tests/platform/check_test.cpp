/*
 * Checks the start-up's look at a game's containers, on folders generated for each test. A test
 * builds a folder, removes or spoils files in it, makes it the current game with use_game and only
 * then runs pak_check_lists, whose result holds the counts and the report text. The reports are
 * compared whole, so their order and spacing count as well.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/paths.h"
#include "record_fixture.h"

using CheckTest = RecordTest;

TEST_F(CheckTest, GeneratedFoldersPassForBothGamesAndLayouts) {
    // The picture containers of the high resolution are extra: 31 against 25 for the first game
    // and 36 against 29 for the second. Folders without them still pass, with hires_ok at 0.
    struct Case {
        int game;
        bool packed, hires;
        int containers, hires_ok;
    };
    for (Case c : {Case{1, true, true, 31, 1}, Case{1, true, false, 25, 0}, Case{2, true, true, 36, 1},
                   Case{2, true, false, 29, 0}, Case{1, false, true, 31, 1}, Case{2, false, false, 29, 0}}) {
        // The name spells out the case, "g1ph" for instance, so that no two cases share a folder.
        std::string dir = make_game_folder(tmp, c.game, c.packed, c.hires,
                                           numbered("g", c.game) + (c.packed ? "p" : "u") + (c.hires ? "h" : ""));
        use_game(dir, c.game);
        DataCheckResult r;
        pak_check_lists(c.game, &r);
        EXPECT_EQ(r.failures, 0) << dir << r.report;
        EXPECT_EQ(r.containers, c.containers) << dir;
        if (c.packed) {
            EXPECT_EQ(r.files, game_file_count(c.game, c.hires)) << dir;
        }
        EXPECT_EQ(r.hires_ok, c.hires_ok) << dir;
    }
}

TEST_F(CheckTest, EveryKindOfDamageIsFound) {
    std::string dir = make_game_folder(tmp, 1, true, true, "g");
    // Kept in memory so that each round spoils the sound bytes afresh and damages never add up.
    Bytes good = read_bytes(dir + "/DATA/GEN.DAT");
    for (MkDamage d : {MK_DAMAGE_TRUNCATE_35, MK_DAMAGE_DIR_SIZE_33, MK_DAMAGE_DIR_SIZE_ZERO, MK_DAMAGE_DIR_SIZE_HUGE,
                       MK_DAMAGE_NEGATIVE_OFFSET, MK_DAMAGE_NEGATIVE_STORED, MK_DAMAGE_PAST_DIRECTORY,
                       MK_DAMAGE_UNPACKED_HUGE, MK_DAMAGE_LZW_SHORT, MK_DAMAGE_PLAIN_SIZE}) {
        Bytes bad = mk_damage_bytes(good, d);
        ASSERT_FALSE(bad.empty()) << d;
        ASSERT_TRUE(mk_write_file(dir + "/DATA/GEN.DAT", bad));
        use_game(dir);
        DataCheckResult r;
        pak_check_lists(1, &r);
        // Exactly one, so a spoilt container must not make the others fail.
        EXPECT_EQ(r.failures, 1) << d;
        EXPECT_EQ(std::string(r.report), "\n  DATA/GEN.DAT  damaged") << d;
    }
}

TEST_F(CheckTest, SmallestContainerIsSoundAndEmpty) {
    Bytes smallest(32, 0);
    smallest[0] = 0x3A;
    mk_put_i32(smallest, 32);
    // Begins at -1 so that the 0 expected below has to come from the call.
    int files = -1;
    EXPECT_EQ(pak_container_sound(smallest.data(), (int64_t)smallest.size(), &files), 1);
    EXPECT_EQ(files, 0);
}

TEST_F(CheckTest, MissingContainersAreListedInOrderAndCounted) {
    std::string dir = make_game_folder(tmp, 1, true, true, "g");
    std::remove((dir + "/DATA/MAP3I.DAT").c_str());
    std::remove((dir + "/GFX/MENU.DAT").c_str());
    std::remove((dir + "/GFX/MAP4H.DAT").c_str());  // optional: not reported
    use_game(dir);
    DataCheckResult r;
    pak_check_lists(1, &r);
    // Three files are gone but two failures count, because the high resolution container is
    // optional; its absence shows only in hires_ok.
    EXPECT_EQ(r.failures, 2);
    EXPECT_EQ(std::string(r.report), "\n  DATA/MAP3I.DAT  missing\n  GFX/MENU.DAT  missing");
    EXPECT_EQ(r.hires_ok, 0);
}

TEST_F(CheckTest, AFolderOfNeitherGameReportsEveryContainerMissing) {
    mk_make_dirs(tmp / "empty");
    use_game(tmp / "empty");
    DataCheckResult r;
    pak_check_lists(1, &r);
    // The number of containers the first game needs without the high resolution ones.
    EXPECT_EQ(r.failures, 25);
    EXPECT_EQ(std::string(r.report).substr(0, 34), "\n  DATA/GEN (unpacked folder)  mis");
    // However many containers are missing, the report stays within a fixed length.
    EXPECT_LE(std::string(r.report).size(), 1200u);
}

TEST_F(CheckTest, AContainerThatIsNoRegularFileIsDamagedAndNeverRead) {
    // A FIFO would block the start-up for ever; a link to /dev/zero would be
    // read without end.  Both are containers that cannot be opened.
    std::string dir = make_game_folder(tmp, 1, true, true, "g");
    // The name must be free first: mkfifo and symlink both fail on one that exists.
    ASSERT_EQ(std::remove((dir + "/DATA/SOUND.DAT").c_str()), 0);
    ASSERT_EQ(mkfifo((dir + "/DATA/SOUND.DAT").c_str(), 0644), 0);
    ASSERT_EQ(std::remove((dir + "/GFX/MENU.DAT").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "/GFX/MENU.DAT").c_str()), 0);
    use_game(dir);
    DataCheckResult r;
    pak_check_lists(1, &r);
    EXPECT_EQ(r.failures, 2);
    EXPECT_EQ(std::string(r.report), "\n  DATA/SOUND.DAT  damaged\n  GFX/MENU.DAT  damaged");
    // The member reader and the game's own loose files refuse them too.
    EXPECT_EQ(path_fopen("build/dec/SOUND/ANY.RAW", "rb"), nullptr);
    EXPECT_EQ(path_fopen("build/dec/MENU/ANY.PCX", "rb"), nullptr);
    // From here the same kind of path is looked up as a loose file and no longer as a member of a
    // container.
    rec->packed = 0;
    EXPECT_EQ(path_fopen("build/dec/DATA/SOUND.DAT", "rb"), nullptr);
    EXPECT_EQ(path_fopen("build/dec/GFX/MENU.DAT", "r"), nullptr);
    // The counter-check: an ordinary file opens by the same route, so the refusals above come from
    // the kind of file and not from the path.
    FILE *regular = path_fopen("build/dec/DATA/GEN.DAT", "rb");
    EXPECT_NE(regular, nullptr);
    if (regular) std::fclose(regular);
}
