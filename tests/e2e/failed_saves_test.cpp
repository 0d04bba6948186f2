// Saves of the real binary in a home folder that is full, read-only or not
// the user's: one line each with the file and the reason, the old file as it
// was.  The full and read-only folders are small file systems mounted in a
// mount namespace of the test's own (unshare), where the machine allows one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

const std::string k_old_cfg = "detail=hi\nresolution=high\ndifficulty=2\nlaps=1\nspeech=1\nmusic=1\n";

bool can_mount() {
    RunOptions opt;
    RunResult r = run_program("/usr/bin/unshare", {"-m", "/bin/sh", "-c", "mount -t tmpfs tmpfs /mnt"}, opt);
    return r.status == 0;
}

struct FailedSavesTest : ::testing::Test {
    TempDir tmp;
    std::string game, home;
    void SetUp() override {
        game = make_game_folder(tmp, 1, true, true, "game");
        home = tmp / "home";
        mk_make_dirs(home);
        mk_make_dirs(tmp / "cwd");
    }
    // A shell line run with the home ("$HOME_DIR"), the game ("$GAME_DIR"),
    // the program ("$GRAVLIN") and the old settings ("$OLD_CFG") named: it
    // prepares the home and starts the program.  A high-resolution start
    // saves the settings at once (the start guard); the menu's cycle test
    // ends the run.
    RunResult run_line(const std::string &line, bool own_mounts) {
        RunOptions opt;
        opt.cwd = tmp / "cwd";
        opt.env["GV_CYCLETEST"] = "0";
        opt.env["HOME_DIR"] = home;
        opt.env["GAME_DIR"] = game;
        opt.env["OLD_CFG"] = k_old_cfg;
        opt.env["GRAVLIN"] = GRAVLIN_BIN;
        if (own_mounts) return run_headless("/usr/bin/unshare", {"-m", "/bin/sh", "-c", line}, home, opt);
        return run_headless("/bin/sh", {"-c", line}, home, opt);
    }
    std::string said(const char *reason) const {
        return "gravlin: cannot write " + home + "/gravlin.cfg (" + reason + "); the old file stays as it was\n";
    }
};

}  // namespace

TEST_F(FailedSavesTest, AFullOrReadOnlyHomeSaysSoOnceAndKeepsTheOldFile) {
    if (!can_mount()) GTEST_SKIP() << "no mount namespace here";
    struct Case {
        const char *what, *prepare, *reason;
    } cases[] = {
        {"full",
         "mount -t tmpfs -o size=64k tmpfs \"$HOME_DIR\" && printf %s \"$OLD_CFG\" > \"$HOME_DIR/gravlin.cfg\" && "
         "{ dd if=/dev/zero of=\"$HOME_DIR/filler\" bs=4k 2>/dev/null; true; }",
         "no space left on device"},
        {"read-only",
         "mount -t tmpfs -o size=64k tmpfs \"$HOME_DIR\" && printf %s \"$OLD_CFG\" > \"$HOME_DIR/gravlin.cfg\" && "
         "mount -o remount,ro \"$HOME_DIR\"",
         "read-only file system"},
    };
    for (const Case &c : cases) {
        // The old file and the folder are looked at inside the namespace,
        // where the mount is, after the run: as they were, no temporary left.
        const std::string line = std::string(c.prepare) + " && ls \"$HOME_DIR\" > \"$HOME_DIR/../before\" && "
                                 "\"$GRAVLIN\" -data \"$GAME_DIR\" || exit 9; "
                                 "cmp -s \"$HOME_DIR/gravlin.cfg\" /dev/stdin <<EOF2 || exit 7\n" +
                                 k_old_cfg + "EOF2\nls \"$HOME_DIR\" | cmp -s - \"$HOME_DIR/../before\" || exit 8";
        RunResult r = run_line(line, true);
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(r.err, said(c.reason)) << c.what;
    }
}

TEST_F(FailedSavesTest, AHomeThatIsNotTheUsersSaysPermissionDenied) {
    // Another user's home folder: the program runs as an unprivileged user
    // (root may write anywhere).
    write_text(home + "/gravlin.cfg", k_old_cfg);
    std::filesystem::permissions(tmp.path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
    if (geteuid() != 0) GTEST_SKIP() << "needs to start the program as another user";
    RunResult r = run_line("exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$GRAVLIN\" -data \"$GAME_DIR\"",
                           false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, said("permission denied"));
    EXPECT_EQ(read_text(home + "/gravlin.cfg"), k_old_cfg);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home), std::filesystem::directory_iterator()), 1);
}
