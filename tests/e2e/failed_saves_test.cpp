// Saves of the real binary in a home folder that is full, read-only or not
// the user's: one line each with the file and the reason, the old file as it
// was.  The full and read-only folders are small file systems mounted in a
// mount namespace of the test's own (unshare), where the machine allows one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mk_t2records.h"
#include "sequel/race/replays.h"
#include "sequel/runtime/guest_map.h"
#include "t2_menu_run.h"
#include "t2_record_rows.h"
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

// The settings keep the mode the user gave them; new ones take the mode
// the umask gives; read-only ones are not saved over, said once.  The mode
// bits decide, as root and as any user.
TEST_F(FailedSavesTest, TheSettingsKeepTheirModeAndReadOnlyOnesStayAsTheyAre) {
    const std::string cfg = home + "/gravlin.cfg";
    auto mode_of = [&]() {
        struct stat st;
        return stat(cfg.c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : -1;
    };
    struct Case {
        const char *what, *umask;
        std::string old;  // the settings before (a foreign file is kept aside and a new one saved)
        int old_mode, mode;
        bool saved;
    } cases[] = {
        {"kept 600", "022", k_old_cfg, 0600, 0600, true},
        {"kept 660", "077", k_old_cfg, 0660, 0660, true},
        {"new under umask 077", "077", "[display]\n", 0644, 0600, true},
        {"new under umask 002", "002", "[display]\n", 0600, 0664, true},
        {"read-only 444", "022", k_old_cfg, 0444, 0444, false},
        {"read-only 400", "022", k_old_cfg, 0400, 0400, false},
    };
    for (const Case &c : cases) {
        std::filesystem::remove_all(home);
        mk_make_dirs(home);
        write_text(cfg, c.old);
        ASSERT_EQ(chmod(cfg.c_str(), (mode_t)c.old_mode), 0);
        RunResult r = run_line(std::string("umask ") + c.umask + "; exec \"$GRAVLIN\" -data \"$GAME_DIR\"", false);
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(mode_of(), c.mode) << c.what;
        if (c.saved) {
            EXPECT_NE(read_text(cfg).find("volume_cd="), std::string::npos) << c.what;
            EXPECT_EQ(r.err.find("cannot write"), std::string::npos) << c.what << r.err;
        } else {
            EXPECT_EQ(read_text(cfg), c.old) << c.what;
            EXPECT_EQ(r.err, "gravlin: " + cfg + " is read-only; it is not saved\n") << c.what;
        }
        chmod(cfg.c_str(), 0644);
    }
}

// Under a file-size limit (ulimit -f) every write that goes past it fails
// with "file too large" and is said as any failed write is: the game is not
// killed (SIGXFSZ), and no temporary is left beside a picture, a capture or
// a dump.  A trace written as it goes ends with its last whole step.  The
// games are unpacked: nothing read is written anywhere.
TEST(FileSizeLimit, EachWriteBeyondItIsSaidAndLeavesNoTemporary) {
    if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit here";
    TempDir tmp;
    const std::string g1 = make_game_folder(tmp, 1, false, false, "g1"), g2 = make_game_folder(tmp, 2, false, false, "g2");
    constexpr long kLimit = 20480;
    constexpr long kStep = 4 * 3264;  // a trace step: four car records
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::vector<std::string> said;
        int status;
        const char *kept;  // a file written as it goes, cut back to whole steps
    } cases[] = {
        {"picture", {"-data", g1, "build/dec/MAP1", "1", "--shot", "s.ppm"}, {}, {"cannot write s.ppm (file too large)"}, 1,
         nullptr},
        {"capture",
         {"-data", g1, "build/dec/MAP1", "1"},
         {{"GV_DRIVE_DEMO", "100"}, {"GV_SNDWAV", "race.wav"}},
         {"cannot write demo.ppm (file too large)", "cannot write race.wav (file too large)"},
         0,
         nullptr},
        {"image dump",
         {"-data", g2, "-game", "2"},
         {{"GV_T2PHYS", "0"}, {"GV_T2DUMP", "image.bin"}},
         {"cannot write image.bin (file too large)"},
         0,
         nullptr},
        {"trace",
         {"-data", g2, "-game", "2"},
         {{"GV_T2PHYS", "20"}, {"GV_T2CARS", "4"}, {"GV_T2TRACEFILE", "trace.bin"}},
         {"cannot write trace.bin (file too large)"},
         0,
         "trace.bin"},
    };
    for (const Case &c : cases) {
        const std::string cwd = tmp / (std::string("cwd-") + c.what);
        mk_make_dirs(cwd);
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = c.env;
        std::vector<std::string> args = {numbered("--fsize=", kLimit), GRAVLIN_BIN};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = run_headless("/usr/bin/prlimit", args, tmp / "home", opt);
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        for (const std::string &line : c.said) EXPECT_EQ(count_of(r.err, "gravlin: " + line + "\n"), 1) << c.what << "\n" << r.err;
        EXPECT_EQ(count_of(r.err, "cannot write"), (int)c.said.size()) << c.what << "\n" << r.err;
        std::vector<std::string> left;
        for (const auto &e : std::filesystem::directory_iterator(cwd)) left.push_back(e.path().filename());
        if (c.kept) {
            ASSERT_EQ(left, std::vector<std::string>{c.kept}) << c.what;
            const long size = (long)std::filesystem::file_size(cwd + "/" + c.kept);
            EXPECT_EQ(size, kLimit / kStep * kStep) << c.what << ": the steps that fit, whole";
        } else {
            EXPECT_TRUE(left.empty()) << c.what << ": " << (left.empty() ? "" : left[0]);
        }
    }
}

// A record race whose records file is not saved leaves no replay that no
// row names.  Each game's race is a record on the generated track: the
// first game's three laps driven by the demo, the sequel's one lap by its
// robot (a single race of track 1: the table of REP010x).
namespace {

struct RecordRace {
    int game;
    std::string data;
    const char *records, *replays;  // the records file and the replays' folder in the home
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
};

RecordRace record_race(const TempDir &tmp, int game) {
    const std::string data = make_game_folder(tmp, game, false, false, game == 1 ? "g1" : "g2");
    if (game == 1)
        return {1, data, "gravlin.records", "gravlin.replays", {"-data", data, "build/dec/MAP1", "1"},
                {{"GV_DRIVE_DEMO", "6000"}, {"GV_RECORDTEST", "1"}, {"GV_NOSOUND", "1"}}};
    return {2,
            data,
            "gravlin.t2records",
            "gravlin.t2replays",
            {"-data", data, "-game", "2", "build/dec/MAP1", "1"},
            {{"GV_LAPS", "1"}, {"GV_T2CARS", "1"}, {"GV_T2ROBOT", "100000"}, {"GV_DRIVE_DEMO", "2600"},
             {"GV_NOSOUND", "1"}}};
}

RunResult run_race(const RecordRace &race, const std::string &home, const std::string &cwd, long fsize = 0) {
    RunOptions opt;
    opt.cwd = cwd;
    opt.env = race.env;
    mk_make_dirs(cwd);
    if (!fsize) return run_gravlin(race.args, home, opt);
    std::vector<std::string> args = {numbered("--fsize=", fsize), GRAVLIN_BIN};
    args.insert(args.end(), race.args.begin(), race.args.end());
    return run_headless("/usr/bin/prlimit", args, home, opt);
}

// The files of a folder and their bytes (none when it is not there).
std::map<std::string, Bytes> files_in(const std::string &folder) {
    std::map<std::string, Bytes> out;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(folder, ec))
        out[e.path().filename()] = read_bytes(e.path());
    return out;
}

// The first game's records file as the defaults write it.
std::string default_records_text() {
    std::string text = "PYD 0 0 0 0\n";
    for (int i = 0; i < 30; i++) text += "180.0000 PYD 900.0000 PYD 0\n";
    return text;
}

}  // namespace

// A read-only records file is not saved (said once), so the race's replay
// is not made at all: the sequel's stays the last race's (TEMP.RPL).  The
// same race with the file writable keeps its replay under the name its
// row gives.
TEST(UnsavedRecords, AReadOnlyRecordsFileGetsNoReplayMadeForItsRecord) {
    TempDir tmp;
    for (int game : {1, 2}) {
        const RecordRace race = record_race(tmp, game);
        const Bytes old = game == 1 ? mk_bytes(default_records_text()) : mk_t2records_file(mk_t2records_block());
        for (bool read_only : {false, true}) {
            SCOPED_TRACE(std::string("game ") + std::to_string(game) + (read_only ? ", read-only" : ", writable"));
            const std::string home = tmp / ("home" + std::to_string(game) + (read_only ? "ro" : "rw"));
            mk_make_dirs(home);
            const std::string records = home + "/" + race.records;
            ASSERT_TRUE(mk_write_file(records, old));
            if (read_only) {
                ASSERT_EQ(chmod(records.c_str(), 0444), 0);
            }
            const RunResult r = run_race(race, home, home + "-cwd");
            ASSERT_EQ(r.status, 0) << r.err;
            const std::map<std::string, Bytes> replays = files_in(home + "/" + race.replays);
            std::vector<std::string> names;
            for (const auto &[name, bytes] : replays) names.push_back(name);
            if (read_only) {
                EXPECT_EQ(count_of(r.err, "gravlin: " + records + " is read-only; it is not saved\n"), 1) << r.err;
                EXPECT_EQ(read_bytes(records), old);
                EXPECT_EQ(names, game == 1 ? std::vector<std::string>{} : std::vector<std::string>{"TEMP.RPL"});
            } else {
                EXPECT_EQ(r.err.find("gravlin: "), std::string::npos) << r.err;
                EXPECT_NE(read_bytes(records), old) << "the record entered";
                EXPECT_EQ(names, std::vector<std::string>{game == 1 ? "replay11.rpl" : "REP010B.RPL"});
            }
        }
    }
}

// Under a file-size limit that lets the sequel's replay through but not
// its records file, the record's replay goes back to being the last race's
// (TEMP.RPL) and the replays the old file names stay as they were: among
// them the one of the row this record would push out of the full table,
// whose id the record does not take.  Without the limit the record takes
// an id no row held (16, "Q"), and the pushed-out row's replay stays until
// a later record takes its id.
TEST(UnsavedRecords, ARecordsFileTooLargeToWriteLeavesTheReplaysItNamesAsTheyWere) {
    if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit here";
    TempDir tmp;
    const RecordRace race = record_race(tmp, 2);
    constexpr long kLimit = 30000;  // above the race's replay, below the records' 31508 bytes
    const int table = (int)(t2_records_race_offset(1, 0, 0) / T2_RECORDS_TABLE_SIZE);
    Bytes block = mk_t2records_block();
    std::map<std::string, Bytes> named;
    for (int r = 0; r < MK_T2_RECORD_ROWS; r++) {
        MkT2RecordRow row;
        row.time = 500.0f + (float)r;  // far slower than the robot
        row.replay = r + 1;
        mk_t2records_set(block, table, r, row);
        named[std::string("REP010") + (char)('A' + r + 1) + ".RPL"] = mk_bytes("row " + std::to_string(r + 1));
    }
    const Bytes old = mk_t2records_file(block);
    for (long limit : {kLimit, 0L}) {
        SCOPED_TRACE(limit ? "limited" : "unlimited");
        const std::string home = tmp / (limit ? "home-limited" : "home");
        mk_make_dirs(home + "/gravlin.t2replays");
        ASSERT_TRUE(mk_write_file(home + "/gravlin.t2records", old));
        for (const auto &[name, bytes] : named) ASSERT_TRUE(mk_write_file(home + "/gravlin.t2replays/" + name, bytes));
        const RunResult r = run_race(race, home, home + "-cwd", limit);
        ASSERT_EQ(r.status, 0) << r.err;
        std::map<std::string, Bytes> replays = files_in(home + "/gravlin.t2replays");
        const std::string made = limit ? "TEMP.RPL" : "REP010Q.RPL";
        EXPECT_GT(replays[made].size(), (size_t)T2_REPLAY_HEADER_SIZE) << "the race's replay";
        replays.erase(made);
        EXPECT_EQ(replays, named) << "the replays the old file names, as they were";
        if (limit) {
            EXPECT_EQ(count_of(r.err, "gravlin: cannot write " + home +
                                          "/gravlin.t2records (file too large); the old file stays as it was\n"),
                      1)
                << r.err;
            EXPECT_EQ(read_bytes(home + "/gravlin.t2records"), old);
        } else {
            const std::vector<TimedRow> rows = timed_rows(read_bytes(home + "/gravlin.t2records"));
            ASSERT_EQ(rows.size(), (size_t)MK_T2_RECORD_ROWS);
            EXPECT_EQ(rows[0].replay, 16);
            EXPECT_LT(rows[0].time, 500.0f);
        }
    }
}
