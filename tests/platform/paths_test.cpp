/*
 * Checks how the game's file names become real paths and how files are opened and saved through
 * them. path_map sends a name to the data folder, to the home folder or nowhere else, by its
 * prefix; path_fopen then reads from a container or a loose file, as rec->packed says. A save goes
 * to a temporary file beside its target and takes the target's place when it is whole, so a
 * failure leaves the old file. The tests share the folders held in the application record, which
 * they change to provoke failures, along with process-wide settings such as the umask and the file
 * size limit, which have to be put back.
 */
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "record_fixture.h"

// Points the record at an empty game folder by writing data_dir directly. That does not work out
// rec->packed, so a test that depends on it calls app_set_data_folders after making its folders.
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
    // "build/decX" stays as it is because the prefix has to end at a slash or at the end of the
    // name, and "Gravlin.cfg" because the match heeds case. The two replay folders go to different
    // places under home, so T2REPLAYS/ and REPLAYS/ must not be confused.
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
    // The folders have to exist once the names are mapped, so that a file can be made in them
    // straight away.
    struct stat st;
    EXPECT_EQ(stat((home + "/gravlin.t2replays").c_str(), &st), 0);
    EXPECT_EQ(stat((home + "/gravlin.ghosts").c_str(), &st), 0);
    const char *same = "unchanged/name";
    // A name that no rule touches comes back as the caller's own pointer, not as a copy in one of
    // the shared buffers; it lives as long as the argument does.
    EXPECT_EQ(path_map(same), same) << "the very pointer";
    EXPECT_EQ(path_map(nullptr), nullptr);
}

// Mapped names are built in eight buffers used in turn. The first call and the seven in the loop
// fill them, and "gravlin.a" is still whole; the ninth writes over it. A caller that keeps a
// result for longer has to copy it.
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
    // The container and the loose file hold the same name with different text, so the text read
    // tells which one was opened.
    mk_write_file(data + "/DATA/MAP1.DAT", mk_container_bytes({{"X.TXT", mk_bytes("from the container"), false}}));
    mk_write_file(data + "/MAP1/X.TXT", mk_bytes("loose"));
    app_set_data_folders();
    // With both DATA and GFX present the game counts as packed; further down, taking GFX away is
    // enough to make it 0.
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
    // The folders are looked at again by this call. The same name that gave the container's text
    // now gives the loose file's, although MAP1.DAT is still in DATA.
    app_set_data_folders();
    ASSERT_EQ(rec->packed, 0);
    EXPECT_EQ(read_and_close(path_fopen("build/dec/MAP1/X.TXT", "rb")), "loose");
}

// On Linux, fopen with "rb" succeeds on a folder and just the reading fails, so a successful open
// alone does not prove that there is a file.
TEST_F(PathsTest, FoldersDoNotOpenAsFiles) {
    mk_make_dirs(data + "/MAP1");
    EXPECT_EQ(path_exists("build/dec/MAP1"), 0);
    EXPECT_EQ(path_exists("build/dec"), 0);
}

// The file is looked up in the config folder of the game's data by a name in any case; one that is
// not there gives null.
TEST_F(PathsTest, GameConfigIgnoresCase) {
    mk_write_file(data + "/config/Controls.Cfg", mk_bytes("c"));
    EXPECT_EQ(read_and_close(cfg_open_game_config("CONTROLS.CFG")), "c");
    EXPECT_EQ(cfg_open_game_config("DEFCTRL.CFG"), nullptr);
}

TEST_F(PathsTest, AtomicWriteReplacesTheOldFileWhole) {
    ASSERT_EQ(path_write_atomic("gravlin.test", "first", 5), 1);
    ASSERT_EQ(path_write_atomic("gravlin.test", "second!", 7), 1);
    EXPECT_EQ(read_text(std::string(rec->home_dir) + "/gravlin.test"), "second!");
    // Neither "no" nor "such" exists under tmp, so there is no folder to hold the temporary and
    // the write reports 0.
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "no/such").c_str());
    EXPECT_EQ(path_write_atomic("gravlin.test", "x", 1), 0);
}

namespace {

// Sorted, because a folder is listed in no fixed order and the tests compare whole lists.
std::vector<std::string> names_in(const std::string &folder) {
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// A link in the save's place, or at a name a fixed temporary would take, is
// never written through: the link is replaced and its target stays.
TEST_F(PathsTest, AtomicWriteNeverWritesThroughALink) {
    const std::string home = rec->home_dir, outside = tmp / "outside";
    write_text(outside, "not ours");
    // The three links stand at the target, at a plain ".tmp" name, and at the mkstemp pattern
    // taken literally. A writer that opened one of them would change the file outside.
    for (const char *link : {"gravlin.test", "gravlin.test.tmp", "gravlin.test.XXXXXX"})
        ASSERT_EQ(symlink(outside.c_str(), (home + "/" + link).c_str()), 0);
    ASSERT_EQ(path_write_atomic("gravlin.test", "saved", 5), 1);
    EXPECT_EQ(read_text(outside), "not ours");
    struct stat st;
    // lstat looks at the name itself; stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(lstat((home + "/gravlin.test").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link itself was replaced";
    EXPECT_EQ(read_text(home + "/gravlin.test"), "saved");
    // Each write made its own temporary and left none behind.
    EXPECT_EQ(names_in(home), (std::vector<std::string>{"gravlin.test", "gravlin.test.XXXXXX", "gravlin.test.tmp"}));
}

TEST_F(PathsTest, AFailedWriteIsSaidOnceWithItsReasonAndTheOldFileStays) {
    const std::string home = rec->home_dir;
    write_text(home + "/gravlin.test", "old");
    // The write stops short: the file size limit (as a full disk would).
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with EFBIG, the "file too large" in the message.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // The soft limit alone is lowered, so the process may raise it again without special rights.
    // The 10000 bytes go well over it.
    small.rlim_cur = 1000;  // room for the captured line itself
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(10000, 'n');
    testing::internal::CaptureStderr();
    const int first = path_write_atomic("gravlin.test", big.data(), big.size());
    const int second = path_write_atomic("gravlin.test", big.data(), big.size());
    const std::string err = testing::internal::GetCapturedStderr();
    // Limit and handler are put back before the first check, so that the report of a failed check
    // is not cut off by the limit as well.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    // Two writes failed but one line is expected: the second failure on the same file is silent.
    EXPECT_EQ(err, "gravlin: cannot write " + home + "/gravlin.test (file too large); the old file stays as it was\n");
    EXPECT_EQ(read_text(home + "/gravlin.test"), "old");
    EXPECT_EQ(names_in(home), std::vector<std::string>{"gravlin.test"}) << "no temporary left";

    // A folder that cannot be made: another file, its own line; no old file.
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (home + "/gravlin.test/x").c_str());
    // The home folder now lies below gravlin.test, which is a regular file, so the system answers
    // "not a directory". The line has no words about an old file because there is none.
    testing::internal::CaptureStderr();
    EXPECT_EQ(path_write_atomic("gravlin.cfg", "x", 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: cannot write " + home + "/gravlin.test/x/gravlin.cfg (not a directory)\n");
}

// The C library begins these texts with a capital; here the first letter is lowered, since the
// reason stands in brackets within a line.
TEST(PathWriteReason, TheSystemsReasonInsideALine) {
    EXPECT_STREQ(path_write_reason(ENOSPC), "no space left on device");
    EXPECT_STREQ(path_write_reason(EROFS), "read-only file system");
    EXPECT_STREQ(path_write_reason(EACCES), "permission denied");
}

TEST(PathNames, UnsafeNamesAreRefused) {
    // A ".." is refused as a whole part of the path, wherever it stands; single dots inside a
    // name, as in x.y.z, are fine.
    for (const char *bad : {"../x", "a/../b", "/abs", "a\\b", ".."}) EXPECT_EQ(path_name_is_safe(bad), 0) << bad;
    for (const char *good : {"MAP1.UNR", "a/b", "x.y.z"}) EXPECT_EQ(path_name_is_safe(good), 1) << good;
}

// A save's folder is opened when the write begins: a link put in its place
// while the save is written takes nothing.
TEST_F(PathsTest, AWriteEndsInTheFolderItBeganIn) {
    const std::string home = rec->home_dir, outside = tmp / "outside";
    mk_make_dirs(outside);
    // Carries the write from path_begin_write to path_end_write. The test does not close f itself;
    // the text still in its buffer has to reach the file in the second call.
    PathWrite w;
    FILE *f = path_begin_write("REPLAYS/MAP1.ATK", &w);
    ASSERT_NE(f, nullptr);
    std::fputs("ghost", f);
    // An open folder stays the same folder when it is renamed, so a write that holds it open ends
    // in "moved". One that looked the path up again would follow the new link to outside.
    ASSERT_EQ(std::rename((home + "/gravlin.ghosts").c_str(), (home + "/moved").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (home + "/gravlin.ghosts").c_str()), 0);
    EXPECT_EQ(path_end_write(&w), 1);
    EXPECT_EQ(read_text(home + "/moved/MAP1.ATK"), "ghost");
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

namespace {

// The mode bits of the name itself, a link not followed, without the file type; 0 if there is
// nothing there.
mode_t mode_of(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The process's umask for one scope.
struct ScopedUmask {
    mode_t old;
    // umask can be read just by setting it: the call returns the old mask, which the destructor
    // puts back, also when a failed ASSERT leaves the scope early.
    explicit ScopedUmask(mode_t mask) : old(umask(mask)) {}
    ~ScopedUmask() { umask(old); }
};

}  // namespace

// A file that replaces another keeps its mode, whatever the umask; a new
// one (a link's place included) takes the mode the umask gives; one the
// user made read-only is not replaced, and that is said once.  The mode
// bits decide, so that it holds for root too.
TEST_F(PathsTest, AWriteKeepsTheModeOfTheFileItReplacesAndLeavesAReadOnlyOne) {
    const std::string home = rec->home_dir, outside = tmp / "outside";
    write_text(outside, "not ours");
    chmod(outside.c_str(), 0600);
    enum Old { None, File, Link };
    // A new file gets 0666 without the mask's bits: 022 gives 0644, 077 gives 0600, 002 gives
    // 0664. An old file's mode wins over that: 0666 stays 0666 under 022. Read-only means that the
    // owner's write bit, 0200, is missing, so 0464 is refused although its group may write.
    struct Case {
        Old old;
        mode_t old_mode, mask;
        mode_t want;  // 0: not saved, said to be read-only
    } cases[] = {
        {None, 0, 022, 0644}, {None, 0, 077, 0600}, {None, 0, 002, 0664},    {Link, 0, 022, 0644},
        {File, 0600, 022, 0600}, {File, 0640, 077, 0640}, {File, 0666, 022, 0666}, {File, 0755, 077, 0755},
        {File, 0444, 022, 0}, {File, 0400, 0, 0},   {File, 0464, 022, 0},
    };
    // Both ways to save follow the same rules: a name that is mapped into the home folder, and,
    // where name is null, a path used as given.
    const struct {
        const char *name;
        std::string path;
    } writers[] = {{"gravlin.test", home + "/gravlin.test"}, {nullptr, tmp / "picture.ppm"}};
    for (const auto &w : writers) {
        for (const Case &c : cases) {
            std::memset(rec->told_once, 0, sizeof rec->told_once);  // a new process: nothing told yet
            // Removes a link itself and not its target, and does not mind if nothing is there.
            std::filesystem::remove(w.path);
            if (c.old == File) {
                write_text(w.path, "old");
                // The mode is set by chmod because the mode given when a file is created is cut by
                // the umask; chmod sets it exactly.
                ASSERT_EQ(chmod(w.path.c_str(), c.old_mode), 0);
            }
            if (c.old == Link) {
                ASSERT_EQ(symlink(outside.c_str(), w.path.c_str()), 0);
            }
            char what_text[160];
            std::snprintf(what_text, sizeof what_text, "%s, old mode %o, umask %03o", w.path.c_str(),
                          (unsigned)c.old_mode, (unsigned)c.mask);
            const std::string what = what_text;
            testing::internal::CaptureStderr();
            int saved[2];
            {
                // The mask holds for the two saves alone. The second save replaces what the first
                // one made, so the mode has to survive that too, and a refusal has to be said once
                // for both.
                ScopedUmask mask(c.mask);
                for (int &s : saved)
                    s = w.name ? path_write_atomic(w.name, "new", 3) : path_write_file_atomic(w.path.c_str(), "new", 3);
            }
            const std::string err = testing::internal::GetCapturedStderr();
            if (c.want) {
                EXPECT_EQ(saved[0] + saved[1], 2) << what;
                EXPECT_EQ(err, "") << what;
                EXPECT_EQ(read_text(w.path), "new") << what;
                EXPECT_EQ(mode_of(w.path), c.want) << what;
            } else {
                EXPECT_EQ(saved[0] + saved[1], 0) << what;
                EXPECT_EQ(err, "gravlin: " + w.path + " is read-only; it is not saved\n") << what;
                EXPECT_EQ(read_text(w.path), "old") << what;
                EXPECT_EQ(mode_of(w.path), c.old_mode) << what;
            }
            // Checked in each case, but it matters for Link: writing or changing the mode through
            // the link would show here.
            EXPECT_EQ(read_text(outside), "not ours");
            EXPECT_EQ(mode_of(outside), 0600u);
            chmod(w.path.c_str(), 0644);
        }
    }
    // The last case is a refused one, so the old file is still in place and should be the single
    // name in the folder.
    EXPECT_EQ(names_in(home), std::vector<std::string>{"gravlin.test"}) << "no temporary left";
}
