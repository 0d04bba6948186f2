// The saves of the home folder: reading one to a bound, keeping a damaged
// one aside, and refusing a save where a folder or a damaged file stands.
#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/saves.h"
#include "record_fixture.h"

namespace {

struct SavesTest : RecordTest {
    std::string home(const std::string &rel) { return tmp / ("home/" + rel); }
};

// A file or folder outside the home with an old time of its own: a write
// into it, even one undone, would change it.
constexpr time_t kOldTime = 1000000000;
void make_old(const std::string &path) {
    const struct timespec t[2] = {{kOldTime, 0}, {kOldTime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << path;
}
time_t mtime_of(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}
std::vector<std::string> names_in(const std::string &folder) {
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}
bool is_link(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Keeps a save aside as a loader does that has just read it.
const char *keep(const char *name) {
    SaveId id;
    save_look(name, nullptr, nullptr, &id);
    return save_keep_damaged(name, id, 1);
}

// Each save's logical name and its place in the home folder.
struct SaveName {
    const char *name, *place;
};
const SaveName k_save_names[] = {{"gravlin.test", "gravlin.test"},
                                 {"gravlin.replays/replay11.rpl", "gravlin.replays/replay11.rpl"},
                                 {"REPLAYS/MAP1.ATK", "gravlin.ghosts/MAP1.ATK"},
                                 {"T2REPLAYS/TEMP.RPL", "gravlin.t2replays/TEMP.RPL"}};

}  // namespace

TEST_F(SavesTest, ASaveIsReadWholeOrToItsBound) {
    SaveRead r;
    save_read("gravlin.test", 64, &r);
    EXPECT_EQ(r.found, SAVE_MISSING);

    write_text(home("gravlin.test"), std::string(100, 'a') + "b");
    save_read("gravlin.test", 1000, &r);
    EXPECT_EQ(r.found, SAVE_READ);
    EXPECT_EQ(r.bytes.size(), 101u);
    EXPECT_FALSE(r.over_limit());

    // Larger than the bound: its start is read, never the whole refused.
    save_read("gravlin.test", 10, &r);
    EXPECT_EQ(r.found, SAVE_READ);
    EXPECT_EQ(r.bytes, Bytes(10, 'a'));
    EXPECT_EQ(r.size, 101u);
    EXPECT_TRUE(r.over_limit());
}

TEST_F(SavesTest, WhatIsNoFileToReadIsUnreadableAndAFolderIsAFolder) {
    ASSERT_EQ(mkfifo(home("gravlin.fifo").c_str(), 0644), 0);
    SaveRead r;
    save_read("gravlin.fifo", 64, &r);  // a FIFO would block a plain open
    EXPECT_EQ(r.found, SAVE_UNREADABLE);
    EXPECT_STREQ(save_unreadable_reason(r), "it is not a file");

    ASSERT_TRUE(std::filesystem::create_directory(home("gravlin.dir")));
    testing::internal::CaptureStderr();
    save_read("gravlin.dir", 64, &r);
    EXPECT_EQ(r.found, SAVE_FOLDER);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: " + home("gravlin.dir") + " is a folder, not a file; it cannot be saved\n");
}

// A damaged save goes to the first free kept name; whatever stands at a
// kept name (an earlier copy, another copy's, a link, a folder) stays.
TEST_F(SavesTest, ADamagedSaveIsKeptUnderTheFirstFreeNameAndNoKeptCopyIsReplaced) {
    const std::string outside = tmp / "outside";
    write_text(outside, "not ours");
    enum Kind { File, Link, Folder };
    struct There {
        const char *suffix;
        Kind kind;
    };
    struct Case {
        std::vector<There> there;
        const char *kept;  // the suffix it is kept under
    } cases[] = {
        {{}, ".damaged"},
        {{{".damaged", File}}, ".damaged.2"},
        {{{".damaged", File}, {".damaged.2", File}}, ".damaged.3"},
        {{{".damaged.2", File}}, ".damaged"},
        {{{".damaged", File}, {".damaged.3", File}}, ".damaged.2"},
        {{{".damaged", Link}}, ".damaged.2"},
        {{{".damaged", Folder}, {".damaged.2", Link}}, ".damaged.3"},
    };
    for (const Case &c : cases) {
        std::filesystem::remove_all(home(""));
        mk_make_dirs(home(""));
        std::string what;
        for (const There &t : c.there) {
            const std::string at = home(std::string("gravlin.test") + t.suffix);
            what += std::string(" ") + t.suffix;
            if (t.kind == File) write_text(at, std::string("kept earlier as") + t.suffix);
            if (t.kind == Link) {
                ASSERT_EQ(symlink(outside.c_str(), at.c_str()), 0);
            }
            if (t.kind == Folder) mk_make_dirs(at + "/inside");
        }
        write_text(home("gravlin.test"), "damaged now");
        EXPECT_EQ(std::string(keep("gravlin.test")), std::string("it is kept as gravlin.test") + c.kept)
            << what;
        EXPECT_EQ(read_text(home(std::string("gravlin.test") + c.kept)), "damaged now") << what;
        EXPECT_FALSE(file_exists(home("gravlin.test"))) << what;
        for (const There &t : c.there) {
            const std::string at = home(std::string("gravlin.test") + t.suffix);
            if (t.kind == File) {
                EXPECT_EQ(read_text(at), std::string("kept earlier as") + t.suffix) << what;
            } else if (t.kind == Link) {
                EXPECT_TRUE(is_link(at)) << what;
            } else {
                EXPECT_TRUE(std::filesystem::is_directory(at + "/inside")) << what;
            }
        }
        EXPECT_EQ(read_text(outside), "not ours");
        EXPECT_EQ(save_refused("gravlin.test"), 0) << what;
    }

    // One damaged save after another: each kept, and saved over in between.
    std::filesystem::remove_all(home(""));
    mk_make_dirs(home(""));
    for (int n = 1; n <= 3; n++) {
        write_text(home("gravlin.test"), numbered("damaged ", n));
        const std::string suffix = n == 1 ? ".damaged" : numbered(".damaged.", n);
        EXPECT_EQ(std::string(keep("gravlin.test")), "it is kept as gravlin.test" + suffix);
        EXPECT_EQ(path_write_atomic("gravlin.test", "fresh", 5), 1);
    }
    EXPECT_EQ(names_in(home("")), (std::vector<std::string>{"gravlin.test", "gravlin.test.damaged",
                                                            "gravlin.test.damaged.2", "gravlin.test.damaged.3"}));
    for (int n = 1; n <= 3; n++)
        EXPECT_EQ(read_text(home(n == 1 ? "gravlin.test.damaged" : numbered("gravlin.test.damaged.", n))),
                  numbered("damaged ", n));

    // However many were kept before, none goes: the next takes the next name.
    std::filesystem::remove_all(home(""));
    mk_make_dirs(home(""));
    write_text(home("gravlin.test.damaged"), "kept 1");
    for (int n = 2; n <= 120; n++) write_text(home(numbered("gravlin.test.damaged.", n)), numbered("kept ", n));
    write_text(home("gravlin.test"), "damaged now");
    EXPECT_STREQ(keep("gravlin.test"), "it is kept as gravlin.test.damaged.121");
    EXPECT_EQ(read_text(home("gravlin.test.damaged.121")), "damaged now");
    EXPECT_EQ(read_text(home("gravlin.test.damaged.99")), "kept 99");
    EXPECT_EQ(read_text(home("gravlin.test.damaged")), "kept 1");

    // A name in a folder of the home folder keeps its last part.
    std::filesystem::create_directory(home("gravlin.ghosts"));
    write_text(home("gravlin.ghosts/MAP1.ATK.damaged"), "older ghost");
    write_text(home("gravlin.ghosts/MAP1.ATK"), "ghost");
    EXPECT_STREQ(keep("REPLAYS/MAP1.ATK"), "it is kept as MAP1.ATK.damaged.2");
    EXPECT_EQ(read_text(home("gravlin.ghosts/MAP1.ATK.damaged.2")), "ghost");
    EXPECT_EQ(read_text(home("gravlin.ghosts/MAP1.ATK.damaged")), "older ghost");
}

TEST_F(SavesTest, ADamagedSaveThatCannotBeKeptAsideIsNotWrittenOver) {
    // A name with no room for a kept one beside it (as long as the folder
    // takes): no rename can keep it, so its saves are refused and it stays.
    const std::string name = "gravlin." + std::string(240, 'x');
    write_text(home(name), "the user's");
    EXPECT_EQ(std::string(keep(name.c_str())),
              "it cannot be kept aside (File name too long), so it is not written over");
    EXPECT_EQ(save_refused(name.c_str()), 1);
    EXPECT_EQ(path_write_atomic(name.c_str(), "defaults", 8), 0);
    EXPECT_EQ(read_text(home(name)), "the user's");
    // Nor in a later run, whose writer may save what an earlier run loaded
    // without looking at the file again.
    saves_reset_run();
    EXPECT_EQ(save_refused(name.c_str()), 1);
    EXPECT_EQ(path_write_atomic(name.c_str(), "defaults", 8), 0);
    EXPECT_EQ(read_text(home(name)), "the user's");

    // Refused while its folder could not be opened; once a load keeps it
    // aside, its place is written again.
    const std::string real_home = rec->home_dir;
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", home("none").c_str());
    EXPECT_STREQ(keep("gravlin.test"),
                 "it cannot be kept aside (No such file or directory), so it is not written over");
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", real_home.c_str());
    EXPECT_EQ(save_refused("gravlin.test"), 1);
    write_text(home("gravlin.test"), "damaged");
    EXPECT_STREQ(keep("gravlin.test"), "it is kept as gravlin.test.damaged");
    EXPECT_EQ(save_refused("gravlin.test"), 0);
    EXPECT_EQ(path_write_atomic("gravlin.test", "defaults", 8), 1);
    EXPECT_EQ(read_text(home("gravlin.test.damaged")), "damaged");

}

// Only the very file a loader read is kept aside: when another copy of the
// program kept it aside first and another stands in its place, or none,
// nothing is moved and the loader reads again.  The same file changed in
// its place is still the one read.
TEST_F(SavesTest, OnlyTheVeryFileReadIsKeptAside) {
    enum Since { Replaced, Gone, Linked, Rewritten };
    struct Case {
        const char *what;
        Since since;
        bool kept;
    } cases[] = {
        {"another file in its place", Replaced, false},
        {"none in its place", Gone, false},
        {"a link in its place", Linked, false},
        {"the same file written over", Rewritten, true},
    };
    const std::string path = home("gravlin.test"), outside = tmp / "outside";
    write_text(outside, "not ours");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(home(""));
        mk_make_dirs(home(""));
        write_text(path, "damaged");
        SaveRead r;
        save_read("gravlin.test", 64, &r);
        ASSERT_TRUE(r.id.known);
        // Another copy kept the file read aside (so that no new file takes
        // its inode), and saved in its place.
        if (c.since != Rewritten) std::filesystem::rename(path, path + ".damaged");
        if (c.since == Replaced) {
            ASSERT_EQ(path_write_atomic("gravlin.test", "theirs", 6), 1);
        }
        if (c.since == Linked) {
            ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0);
        }
        if (c.since == Rewritten) write_text(path, "damaged again");
        const char *kept = save_keep_damaged("gravlin.test", r.id, 1);
        if (c.kept) {
            EXPECT_STREQ(kept, "it is kept as gravlin.test.damaged");
            EXPECT_EQ(names_in(home("")), std::vector<std::string>{"gravlin.test.damaged"});
            continue;
        }
        EXPECT_EQ(kept, nullptr);
        EXPECT_FALSE(file_exists(path + ".damaged.2")) << "nothing moved";
        EXPECT_EQ(read_text(path + ".damaged"), "damaged");
        if (c.since == Replaced) {
            EXPECT_EQ(read_text(path), "theirs");
        }
        if (c.since == Linked) {
            EXPECT_TRUE(is_link(path));
        }
        EXPECT_EQ(read_text(outside), "not ours");
        // Its saves are not refused for that: what stands there is read next.
        EXPECT_EQ(save_refused("gravlin.test"), 0);
        EXPECT_EQ(path_write_atomic("gravlin.test", "defaults", 8), 1);
    }

    // A file replaced each time it is read: the loader's last try keeps
    // nothing aside and refuses the saves, so that its reading ends.
    std::filesystem::remove_all(home(""));
    mk_make_dirs(home(""));
    write_text(path, "damaged");
    SaveRead r;
    save_read("gravlin.test", 64, &r);
    std::filesystem::rename(path, path + ".damaged");
    write_text(path, "damaged too");
    EXPECT_STREQ(save_keep_damaged("gravlin.test", r.id, SAVE_KEEP_TRIES),
                 "it cannot be kept aside (it is replaced as it is read), so it is not written over");
    EXPECT_EQ(save_refused("gravlin.test"), 1);
    EXPECT_EQ(path_write_atomic("gravlin.test", "defaults", 8), 0);
    EXPECT_EQ(read_text(path), "damaged too");
}

// A start removes what saves cut short left, but never a temporary that
// is being written (its writer holds a lock on it), here or in another
// copy of the program.
TEST_F(SavesTest, AStartRemovesNoTemporaryThatIsBeingWritten) {
    write_text(home("gravlin.cfg.Ab12Cd"), "left by a crash");
    PathWrite w;
    FILE *f = path_begin_write("gravlin.cfg", &w);
    ASSERT_NE(f, nullptr);
    std::fputs("saved", f);
    const std::string temp = home(w.temp);
    saves_remove_stale_temporaries();
    EXPECT_TRUE(file_exists(temp)) << "the save in progress stays";
    EXPECT_FALSE(file_exists(home("gravlin.cfg.Ab12Cd")));
    EXPECT_EQ(path_end_write(&w), 1);
    EXPECT_EQ(read_text(home("gravlin.cfg")), "saved");
    EXPECT_EQ(names_in(home("")), std::vector<std::string>{"gravlin.cfg"});
}

TEST_F(SavesTest, AFolderInASavesPlaceIsToldOnceAProcessAndNeverWritten) {
    ASSERT_TRUE(std::filesystem::create_directories(home("gravlin.test/inside")));
    testing::internal::CaptureStderr();
    for (int run = 0; run < 2; run++) {
        EXPECT_EQ(path_write_atomic("gravlin.test", "x", 1), 0);
        EXPECT_EQ(save_refused("gravlin.test"), 1);
        EXPECT_EQ(save_look("gravlin.test"), SAVE_FOLDER);
        saves_reset_run();  // a new run: still told only once
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: " + home("gravlin.test") + " is a folder, not a file; it cannot be saved\n");
    EXPECT_TRUE(std::filesystem::is_directory(home("gravlin.test/inside")));
    // Another save's folder is told too.
    ASSERT_TRUE(std::filesystem::create_directory(home("gravlin.other")));
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_refused("gravlin.other"), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("gravlin.other is a folder"), std::string::npos);
}

// A link in a save's place is not read (it is "not there", said once), and
// the next save puts a file in its place: whatever it named stays as it was.
TEST_F(SavesTest, ALinkInASavesPlaceIsNotReadAndTheNextSaveReplacesIt) {
    mk_make_dirs(tmp / "outside");
    const std::string file = tmp / "outside/theirs", folder = tmp / "outside/folder";
    write_text(file, "someone else's");
    mk_make_dirs(folder);
    make_old(file);
    make_old(folder);
    struct Target {
        const char *what;
        std::string at;
    } targets[] = {{"a file", file}, {"a folder", folder}, {"nothing", tmp / "outside/none"}};
    for (const SaveName &n : k_save_names) {
        for (const Target &t : targets) {
            const std::string place = home(n.place);
            mk_make_dirs(std::filesystem::path(place).parent_path());
            ASSERT_EQ(symlink(t.at.c_str(), place.c_str()), 0) << place;
            std::memset(rec->told_once, 0, sizeof rec->told_once);  // a new process: nothing told yet
            testing::internal::CaptureStderr();
            SaveRead r;
            for (int look = 0; look < 2; look++) {
                save_read(n.name, 1000, &r);
                EXPECT_EQ(r.found, SAVE_MISSING) << n.name << " to " << t.what;
                EXPECT_TRUE(r.bytes.empty());
                EXPECT_EQ(save_look(n.name), SAVE_MISSING);
                EXPECT_EQ(path_fopen(n.name, "rb"), nullptr);
                EXPECT_EQ(save_refused(n.name), 0) << "a link is no folder";
            }
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "gravlin: " + place +
                          " is a symbolic link, not a file; it is not read, and a save replaces the link with a file\n")
                << n.name << " to " << t.what;
            ASSERT_EQ(path_write_atomic(n.name, "saved", 5), 1) << n.name << " to " << t.what;
            EXPECT_FALSE(is_link(place));
            EXPECT_EQ(read_text(place), "saved");
            EXPECT_EQ(read_text(file), "someone else's");
            EXPECT_EQ(names_in(tmp / "outside"), (std::vector<std::string>{"folder", "theirs"}));
            EXPECT_TRUE(std::filesystem::is_empty(folder));
            EXPECT_EQ(mtime_of(file), kOldTime);
            EXPECT_EQ(mtime_of(folder), kOldTime);
            std::filesystem::remove(place);
        }
    }
}

// A save folder that is a link to a folder elsewhere: nothing is read from
// it, nothing saved, moved or renamed in it, and each is said.
TEST_F(SavesTest, ASaveFolderThatIsALinkIsNeitherReadNorWritten) {
    for (const SaveName &n : k_save_names) {
        const std::string place = n.place;
        const size_t slash = place.find('/');
        if (slash == std::string::npos) continue;
        const std::string folder = home(place.substr(0, slash)), leaf = place.substr(slash + 1);
        const std::string outside = tmp / ("outside-" + place.substr(0, slash));
        mk_make_dirs(outside);
        write_text(outside + "/" + leaf, "theirs");
        make_old(outside + "/" + leaf);
        make_old(outside);
        ASSERT_EQ(symlink(outside.c_str(), folder.c_str()), 0);

        testing::internal::CaptureStderr();
        SaveRead r;
        save_read(n.name, 1000, &r);
        EXPECT_EQ(r.found, SAVE_MISSING) << n.name;
        EXPECT_EQ(path_fopen(n.name, "rb"), nullptr);
        EXPECT_EQ(path_exists(n.name), 0);
        EXPECT_EQ(path_write_atomic(n.name, "saved", 5), 0);
        keep(n.name);
        EXPECT_EQ(path_rename(n.name, (std::string(n.name) + ".kept").c_str()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "gravlin: " + folder + " is a symbolic link, not a folder; nothing is read from it or saved into it\n"
                  "gravlin: cannot write " + home(place) + " (its folder is a symbolic link, which is not followed)\n")
            << n.name;
        EXPECT_TRUE(is_link(folder));
        EXPECT_EQ(names_in(outside), std::vector<std::string>{leaf});
        EXPECT_EQ(read_text(outside + "/" + leaf), "theirs");
        EXPECT_EQ(mtime_of(outside + "/" + leaf), kOldTime);
        EXPECT_EQ(mtime_of(outside), kOldTime) << "nothing made in it, not even for a moment";
    }
}

namespace {

// Whether another process could take the home folder's merge lock now,
// without waiting: a child tries it and answers by its exit status.
bool another_process_could_lock(const std::string &home) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

}  // namespace

// A merge of a save (read again, merged, written) holds the home folder's
// lock, so that another copy of the program waits for it; holds nest, the
// outermost one lets go.
TEST_F(SavesTest, AMergeHoldsTheHomesLockUntilItsOutermostHoldEnds) {
    const std::string folder = tmp / "home";
    EXPECT_TRUE(another_process_could_lock(folder));
    {
        SaveMergeLock outer;
        EXPECT_FALSE(another_process_could_lock(folder));
        {
            SaveMergeLock inner;
            EXPECT_FALSE(another_process_could_lock(folder));
        }
        EXPECT_FALSE(another_process_could_lock(folder)) << "the outer hold still holds it";
    }
    EXPECT_TRUE(another_process_could_lock(folder));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{}) << "no file made for it";
}

// A merge that waits for another copy's lock ends at once when the window
// is closed (the media layer's quit in the queue): the save goes on without
// the lock, and the quit stays in the queue for the program's loop to end on.
// A hold inside it (a damaged file kept aside while it merges) goes on
// without the lock too, neither waiting nor saying so again.
TEST_F(SavesTest, AMergeWaitingForAnotherCopysLockEndsWhenTheWindowIsClosed) {
    const std::string folder = tmp / "home";
    // Another opening of the folder holds a lock of its own, as another copy's does.
    const int other = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    testing::internal::CaptureStderr();
    {
        SaveMergeLock lock;
        SaveMergeLock inner;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: asked to quit; this save goes on without waiting for another copy of the program to finish "
              "saving in " + folder + "\n");
    EXPECT_TRUE(SDL_HasEvent(SDL_QUIT)) << "the quit is left for the loop";
    SDL_FlushEvent(SDL_QUIT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    close(other);
}
