// Two copies of the program in one home: a start never removes a save that
// another copy is writing, and a merge waits for another copy's no longer
// than the program is asked to; a signal ends the program only once the
// save it came in is done.  A copy is held inside its save (GV_HOLDSAVE,
// paths.h) while the test acts; the test waits on the FIFO and on the
// copies' output, never for time.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "running_copy.h"
#include "test_util.h"

namespace {

const std::string k_old_cfg = "detail=hi\nresolution=high\ndifficulty=2\nlaps=1\nspeech=1\nmusic=1\n";

std::vector<std::string> names_in(const std::string &folder) {
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

struct SharedHomeTest : ::testing::Test {
    TempDir tmp;
    std::string game, home, fifo;
    void SetUp() override {
        game = make_game_folder(tmp, 1, true, true, "game");
        home = tmp / "home";
        fifo = tmp / "held";
        mk_make_dirs(home);
        mk_make_dirs(tmp / "cwd-a");
        mk_make_dirs(tmp / "cwd-b");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // The settings ask for high resolution: the start saves them at
        // once (the start guard); the menu's cycle test ends the run.
        write_text(home + "/gravlin.cfg", k_old_cfg);
    }
    RunResult start(const std::string &cwd, std::map<std::string, std::string> env) {
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = std::move(env);
        opt.env["GV_CYCLETEST"] = "0";
        return run_gravlin({"-data", game}, home, opt);
    }

    // Starts the first copy held at `point` of its first save, the second
    // copy while it is held, and then lets the first go on.  The temporary
    // the first was writing, and whether it was there after the second.
    struct Runs {
        RunResult held, second;
        std::string temp;
        bool temp_after_second = false;
    };
    // The FIFO's reading end (held_fifo_open), before the held copy starts.
    int open_fifo() {
        const int fd = held_fifo_open(fifo);
        EXPECT_GE(fd, 0);
        return fd;
    }
    std::unique_ptr<RunningCopy> start_running(const std::string &cwd, std::map<std::string, std::string> env) {
        return std::make_unique<RunningCopy>(std::vector<std::string>{"-data", game}, cwd, home, env);
    }

    Runs two_copies(const char *point) {
        Runs runs;
        const int fd = open_fifo();
        auto first = std::async(std::launch::async, [&] {
            RunResult r = start(tmp / "cwd-a", {{"GV_HOLDSAVE", std::string(point) + "," + fifo}});
            const int wake = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (wake >= 0) close(wake);
            return r;
        });
        runs.temp = held_fifo_line(fd);
        if (!runs.temp.empty()) {
            EXPECT_TRUE(file_exists(runs.temp)) << runs.temp;
            runs.second = start(tmp / "cwd-b", {});
            runs.temp_after_second = file_exists(runs.temp);
        }
        close(fd);  // the held copy goes on
        runs.held = first.get();
        return runs;
    }
};

// Where the first copy is held, and whether its temporary outlives the
// second copy's start there.
struct Hold {
    const char *name;
    const char *point;
    bool temp_stays;
    const char *why;
};
const Hold k_holds[] = {
    // Locked while it is written: no start removes it.
    {"AStartLeavesASaveInProgressAlone", "written", true,
     "the second start removed the first copy's save in progress"},
    // The window between making a temporary and locking it: a start that
    // removes it then takes nothing from the save, which makes another.
    {"ATemporaryRemovedBeforeItIsLockedIsMadeAgain", "made", false,
     "not yet locked: the second start takes it for a crash's"},
};

void PrintTo(const Hold &h, std::ostream *os) { *os << h.point; }

struct SharedHomeHold : SharedHomeTest, ::testing::WithParamInterface<Hold> {};

TEST_P(SharedHomeHold, TheSaveIsMadeWhicheverCopyStartsMeanwhile) {
    const Hold &h = GetParam();
    const Runs runs = two_copies(h.point);
    ASSERT_EQ(runs.temp.rfind(home + "/gravlin.cfg.", 0), 0u) << runs.temp << runs.held.err;
    EXPECT_EQ(runs.temp_after_second, h.temp_stays) << h.why;
    EXPECT_EQ(runs.second.status, 0) << runs.second.err;
    EXPECT_EQ(runs.held.status, 0) << runs.held.err;
    EXPECT_EQ(runs.held.err, "");
    EXPECT_EQ(runs.second.err, "");
    EXPECT_NE(read_text(home + "/gravlin.cfg").find("volume_cd="), std::string::npos) << "saved by the program";
    EXPECT_EQ(names_in(home), std::vector<std::string>{"gravlin.cfg"}) << "no temporary left";
}

INSTANTIATE_TEST_SUITE_P(SharedHome, SharedHomeHold, ::testing::ValuesIn(k_holds),
                         [](const ::testing::TestParamInfo<Hold> &i) { return std::string(i.param.name); });

// The lines of the program's own ("gravlin: ..."), without the others.
std::string program_lines(const std::string &err) {
    std::string out;
    for (const std::string &line : lines_of(err))
        if (line.rfind("gravlin: ", 0) == 0) out += line + "\n";
    return out;
}

// A signal that comes while the start's first save is written (the start
// guard of high resolution, before the window is there) ends the program
// as at any other time, from the menu: the save is finished, nothing is
// left of its temporary, and the exit is a clean one.
TEST_F(SharedHomeTest, ASignalDuringTheStartsFirstSaveEndsTheProgramOnceTheSaveIsDone) {
    const struct {
        const char *point;
        int sig;
    } cases[] = {{"made", SIGINT}, {"written", SIGTERM}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.point);
        std::filesystem::remove_all(home);
        mk_make_dirs(home);
        write_text(home + "/gravlin.cfg", k_old_cfg);
        const int fd = open_fifo();
        // The menu, which only a quit ends.
        auto copy = start_running(tmp / "cwd-a", {{"GV_HOLDSAVE", std::string(c.point) + "," + fifo},
                                                  {"GV_NOINTRO", "1"}, {"GV_NOSOUND", "1"}});
        const std::string temp = held_fifo_line(fd);
        ASSERT_EQ(temp.rfind(home + "/gravlin.cfg.", 0), 0u) << temp << copy->err_text;
        copy->signal(c.sig);
        close(fd);  // the held copy goes on
        EXPECT_EQ(copy->finish(), 0) << copy->err_text;
        EXPECT_EQ(program_lines(copy->err_text), "");
        EXPECT_FALSE(file_exists(temp));
        EXPECT_NE(read_text(home + "/gravlin.cfg").find("volume_cd="), std::string::npos) << "saved by the program";
        EXPECT_EQ(names_in(home), std::vector<std::string>{"gravlin.cfg"}) << "no temporary left";
    }
}

// A copy whose merge waits for another copy's says so once it has waited a
// second, and goes on without the lock, reading and merging the file as it
// stands, when it is asked to end (SIGTERM, SIGINT) or when the other has
// held the lock past the bound (stopped, here held in its save for as long
// as the test likes).  Both copies start at the attract race: the records
// are saved first (its track), inside the merge's lock, and the race runs
// until the program is asked to end.
TEST_F(SharedHomeTest, AMergeWaitingForAnotherCopyEndsWhenAskedToOrPastItsBound) {
    const std::string waiting = "gravlin: waiting for another copy of the program to finish saving in " + home + "\n";
    const struct Case {
        const char *name;
        int sig;              // sent once the copy says it waits; 0: none
        const char *bound;    // GV_SAVEWAIT of the waiting copy
        std::string said;     // after the waiting line
    } cases[] = {
        {"SIGTERM", SIGTERM, "100000",
         "gravlin: asked to quit; this save goes on without waiting for another copy of the program to finish saving "
         "in " + home + "\n"},
        {"SIGINT", SIGINT, "100000",
         "gravlin: asked to quit; this save goes on without waiting for another copy of the program to finish saving "
         "in " + home + "\n"},
        {"past the bound", 0, "1",
         "gravlin: another copy of the program is still saving in " + home +
             " (it may be stopped); this save goes on without waiting any longer\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home);
        mk_make_dirs(home);
        const int fd = open_fifo();
        auto held = start_running(tmp / "cwd-a", {{"GV_HOLDSAVE", "written," + fifo}, {"GV_NOSOUND", "1"}});
        const std::string temp = held_fifo_line(fd);
        ASSERT_EQ(temp.rfind(home + "/gravlin.records.", 0), 0u) << temp << held->err_text;

        auto waits = start_running(tmp / "cwd-b", {{"GV_SAVEWAIT", c.bound}, {"GV_NOSOUND", "1"}});
        ASSERT_TRUE(waits->read_until(waiting.c_str(), true)) << waits->err_text;
        if (c.sig) waits->signal(c.sig);
        else ASSERT_TRUE(waits->read_until("without waiting any longer\n", true)) << waits->err_text;
        // Its save done, its race runs: now it is asked to end.
        if (!c.sig) waits->signal(SIGTERM);
        EXPECT_EQ(waits->finish(), 0) << waits->err_text;
        EXPECT_EQ(program_lines(waits->err_text), waiting + c.said);
        EXPECT_TRUE(file_exists(home + "/gravlin.records")) << "saved by the copy that waited";
        EXPECT_TRUE(file_exists(temp)) << "the held copy's save still held";

        held->signal(SIGTERM);
        close(fd);  // the held copy goes on
        EXPECT_EQ(held->finish(), 0) << held->err_text;
        EXPECT_EQ(program_lines(held->err_text), "");
        EXPECT_FALSE(file_exists(temp));
        for (const std::string &name : names_in(home))
            EXPECT_TRUE(name == "gravlin.records" || name == "gravlin.cfg") << name << ": no temporary left";
    }
}

}  // namespace
