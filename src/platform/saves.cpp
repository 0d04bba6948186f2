// The program's saves in the home folder: reading one, keeping a damaged one
// aside, and refusing to write where that would lose something.
#include "platform/saves.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/env.h"
#include "platform/input.h"
#include "platform/paths.h"

namespace {

struct SavesRun {
    char text[APP_TOLD_NAME_MAX + 160] = {};  // save_keep_damaged's answer
    int merge_holds = 0;                      // SaveMergeLocks alive
    int merge_fd = -1;                        // the home folder, locked while one is
};
SavesRun g_saves;

bool same_name(const char *a, const char *b) { return std::strncmp(a, b, APP_TOLD_NAME_MAX - 1) == 0; }

// "gravlin: PATH is a folder, ..." once a process for each save.
void tell_folder(const char *name, const char *path) {
    AppRecord *a = app_record();
    if (a) {
        for (int i = 0; i < APP_TOLD_FOLDERS; i++) {
            char *told = a->told_folders[i];
            if (told[0] && same_name(told, name)) return;
            if (!told[0]) {
                std::snprintf(told, APP_TOLD_NAME_MAX, "%s", name);
                break;
            }
        }
    }
    std::fprintf(stderr, "gravlin: %s is a folder, not a file; it cannot be saved\n", path);
}

// The refused save's entry of the record, or null.
char *refused_entry(const char *name) {
    AppRecord *a = app_record();
    if (!a) return nullptr;
    for (char *entry : a->refused_saves)
        if (entry[0] && same_name(entry, name)) return entry;
    return nullptr;
}

// Refused while the process lasts: a later run's writer finds it so even
// when no loader of that run has looked at the file (a block kept across
// runs is saved without being read again).
void refuse(const char *name) {
    AppRecord *a = app_record();
    if (!a || refused_entry(name)) return;
    for (char *entry : a->refused_saves)
        if (!entry[0]) {
            std::snprintf(entry, APP_TOLD_NAME_MAX, "%s", name);
            return;
        }
}

// The last part of a logical name ("REPLAYS/MAP1.ATK" gives "MAP1.ATK").
const char *last_part(const char *name) {
    const char *slash = std::strrchr(name, '/');
    return slash ? slash + 1 : name;
}

}  // namespace

void saves_reset_run() { g_saves = SavesRun{}; }

namespace {

SaveId id_of(const struct stat &st) {
    SaveId id;
    id.dev = (uint64_t)st.st_dev;
    id.ino = (uint64_t)st.st_ino;
    id.known = 1;
    return id;
}

bool same_file(const SaveId &a, const SaveId &b) { return a.known && b.known && a.dev == b.dev && a.ino == b.ino; }

// What stands in a save's place, looked at and opened without following a
// link; `*f` the save opened for reading when it is one and `f` is given,
// `*id` the file opened (or, when it cannot be, the one looked at).
SaveFound look(const char *name, uint64_t *size, int *error, FILE **f, SaveId *id) {
    if (size) *size = 0;
    if (error) *error = 0;
    if (f) *f = nullptr;
    if (id) *id = SaveId{};
    if (!name) return SAVE_MISSING;
    std::string leaf;
    int linked = 0;
    const int dir = path_open_folder(name, &leaf, 1, &linked);
    if (dir < 0) {
        // No folder (or a link in its place, said): no save in it.
        if (linked || errno == ENOENT || errno == ENOTDIR) return SAVE_MISSING;
        if (error) *error = errno;
        return SAVE_UNREADABLE;
    }
    SaveFound found = SAVE_READ;
    struct stat st;
    if (path_look_at(dir, leaf.c_str(), name, &st) != 0) {
        // A link is "not there" (said): the next save replaces it.
        found = errno == ENOENT || errno == ENOTDIR ? SAVE_MISSING : SAVE_UNREADABLE;
        if (found == SAVE_UNREADABLE && error) *error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        tell_folder(name, path_map(name));
        found = SAVE_FOLDER;
    } else {
        if (size) *size = (uint64_t)st.st_size;
        if (id) *id = id_of(st);
        if (!S_ISREG(st.st_mode)) {
            found = SAVE_UNREADABLE;  // a FIFO or a device: no save
        } else {
            errno = 0;
            FILE *opened = path_open_regular_at(dir, leaf.c_str(), name);
            if (!opened) {
                if (error) *error = errno;
                found = SAVE_UNREADABLE;
            } else {
                // The file opened is the one read, whatever the name held
                // a moment before.
                struct stat mine;
                if (id && fstat(fileno(opened), &mine) == 0) *id = id_of(mine);
                if (f)
                    *f = opened;
                else
                    std::fclose(opened);
            }
        }
    }
    close(dir);
    return found;
}

}  // namespace

SaveFound save_look(const char *name, uint64_t *size, int *error, SaveId *id) {
    return look(name, size, error, nullptr, id);
}

SaveId save_id_of(FILE *f) {
    struct stat st;
    return f && fstat(fileno(f), &st) == 0 ? id_of(st) : SaveId{};
}

void save_read(const char *name, size_t limit, SaveRead *out) {
    out->bytes.clear();
    FILE *f = nullptr;
    out->found = look(name, &out->size, &out->error, &f, &out->id);
    if (out->found != SAVE_READ) return;
    out->bytes.resize(out->size < limit ? (size_t)out->size : limit);
    size_t got = 0;
    errno = 0;
    while (got < out->bytes.size()) {
        const size_t n = std::fread(out->bytes.data() + got, 1, out->bytes.size() - got, f);
        if (n == 0) break;
        got += n;
    }
    out->bytes.resize(got);
    // A file that grew since its size was taken: still only the bound is
    // read, and one byte more tells that there was more.
    if (got == limit && !std::ferror(f) && std::fgetc(f) != EOF && out->size <= limit) out->size = (uint64_t)limit + 1;
    if (out->size < got) out->size = got;
    if (std::ferror(f)) {
        out->found = SAVE_UNREADABLE;
        out->error = errno ? errno : EIO;
        out->bytes.clear();
    }
    std::fclose(f);
}

const char *save_error_text(int error) { return error ? std::strerror(error) : "it is not a file"; }

const char *save_unreadable_reason(const SaveRead &r) { return save_error_text(r.error); }

namespace {

// Moves `from` to `to` in `dir` only when nothing stands at `to` (a link or
// a kept copy of another copy of the program included): 0, or -1 and errno
// (EEXIST when something does).  A file system without the exclusive rename
// gets a new name linked and the old one removed, as exclusive; one without
// links either (vfat) a plain rename once nothing is seen at `to`, which is
// as near as such a file system comes.
int rename_exclusive(int dir, const char *from, const char *to) {
    if (renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (linkat(dir, from, dir, to, 0) == 0) {
        unlinkat(dir, from, 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return -1;
    struct stat st;
    if (fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT) return -1;
    return renameat(dir, from, dir, to);
}

// What `leaf` of `dir` is now, a link not followed.
SaveId id_at(int dir, const char *leaf) {
    struct stat st;
    return fstatat(dir, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0 ? id_of(st) : SaveId{};
}

const char *cannot_keep(const char *name, const char *why) {
    refuse(name);
    std::snprintf(g_saves.text, sizeof g_saves.text, "it cannot be kept aside (%s), so it is not written over", why);
    return g_saves.text;
}

}  // namespace

const char *save_keep_damaged(const char *name, const SaveId &read, int tries) {
    SavesRun &s = g_saves;
    path_hold_at("keep", name);
    // No merging save of another copy comes in between the look and the
    // move, nor sees the name empty while a file moved is put back.
    SaveMergeLock lock;
    // Within the save's folder, never through a link in its place.
    std::string leaf;
    const int dir = path_open_folder(name, &leaf, 0);
    if (dir < 0) return cannot_keep(name, std::strerror(errno));
    // What the loader reads next stands in its place: a refusal for the
    // one read goes with it.
    auto replaced = [&]() -> const char * {
        close(dir);
        if (tries >= SAVE_KEEP_TRIES) return cannot_keep(name, "it is replaced as it is read");
        if (char *entry = refused_entry(name)) entry[0] = 0;
        return nullptr;
    };
    // Another file in its place, or none: another copy of the program kept
    // the one read aside already, and what stands there now is its own.
    if (!same_file(id_at(dir, leaf.c_str()), read)) return replaced();
    // The first free one of NAME.damaged, NAME.damaged.2, ...: no kept copy
    // is ever replaced.  No bound: a bound would have to drop an old copy,
    // or refuse the saves.
    int moved = -1, why = 0, number = 1;
    std::string kept;
    for (; number < INT_MAX; number++) {
        kept = leaf + ".damaged" + (number > 1 ? "." + std::to_string(number) : "");
        moved = rename_exclusive(dir, leaf.c_str(), kept.c_str());
        why = errno;
        if (moved == 0 || why != EEXIST) break;
    }
    if (moved != 0 && why == ENOENT) return replaced();  // gone since the look
    if (moved != 0) {
        close(dir);
        return cannot_keep(name, std::strerror(why));
    }
    // A save that holds no merge lock put its file in the name since the
    // look: that one goes back (unless yet another stands there by now,
    // which then stands, the one moved kept beside it).
    if (!same_file(id_at(dir, kept.c_str()), read)) {
        rename_exclusive(dir, kept.c_str(), leaf.c_str());
        return replaced();
    }
    close(dir);
    // Aside now: its place may be written again.
    if (char *entry = refused_entry(name)) entry[0] = 0;
    if (number > 1)
        std::snprintf(s.text, sizeof s.text, "it is kept as %s.damaged.%d", last_part(name), number);
    else
        std::snprintf(s.text, sizeof s.text, "it is kept as %s.damaged", last_part(name));
    return s.text;
}

int save_refused(const char *name) {
    if (!name) return 0;
    if (refused_entry(name)) return 1;
    // A folder, not a link to one (a link is replaced by the save).
    std::string leaf;
    const int dir = path_open_folder(name, &leaf, 0);
    if (dir < 0) return 0;  // the writer says why it cannot write there
    struct stat st;
    const bool folder = fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    close(dir);
    if (folder) tell_folder(name, path_map(name));
    return folder ? 1 : 0;
}

namespace {

// Skips `n` or more digits (at least one); null when there are none.
const char *digits(const char *p) {
    if (*p < '0' || *p > '9') return nullptr;
    while (*p >= '0' && *p <= '9') p++;
    return p;
}

// The save's name of a temporary, ending at `end` (the dot before the six
// characters), matched against the saves each folder keeps.
bool is_save_name(const char *folder, const char *p, const char *end) {
    const std::string name(p, end);
    auto is = [&](const char *s) { return name == s; };
    if (!*folder) {
        for (const char *s : {"gravlin.cfg", "gravlin.records", "gravlin.champ", "gravlin.t2records",
                              "gravlin.t2choice", "gravlin.t2setup", "gravlin.t2champ", "gravlin.log"})
            if (is(s)) return true;
        return false;
    }
    const char *q = name.c_str();
    if (std::strcmp(folder, "gravlin.replays") == 0) {  // replay<track><n>.rpl
        if (std::strncmp(q, "replay", 6) != 0 || !(q = digits(q + 6))) return false;
        return std::strcmp(q, ".rpl") == 0;
    }
    if (std::strcmp(folder, "gravlin.ghosts") == 0) {  // MAP<n>[I].ATK, t2attack<n>.rpl
        if (std::strncmp(q, "MAP", 3) == 0 && (q = digits(q + 3))) {
            if (*q == 'I') q++;
            return std::strcmp(q, ".ATK") == 0;
        }
        q = name.c_str();
        return std::strncmp(q, "t2attack", 8) == 0 && (q = digits(q + 8)) && std::strcmp(q, ".rpl") == 0;
    }
    if (std::strcmp(folder, "gravlin.t2replays") == 0) {  // TEMP.RPL (the kept ones are renamed from it)
        return is("TEMP.RPL");
    }
    return false;
}

bool unique_part(const char *p) {
    for (int i = 0; i < 6; i++, p++) {
        const char c = *p;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return *p == 0;
}

// Removes the temporary `name` of `dir` when no process writes it: only
// while it is locked here (a writer holds its lock from just after making
// it until it is renamed), and only when the name still names the file
// locked.  One that cannot be opened or locked stays.
void remove_unlocked(int dir, const char *name) {
    struct stat st, named;
    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
    const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino)
        unlinkat(dir, name, 0);
    close(fd);
}

void remove_in(int home, const char *folder) {
    const int fd = *folder ? openat(home, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                           : openat(home, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent *e = readdir(dir))
        if (save_is_stale_temporary(folder, e->d_name)) stale.push_back(e->d_name);
    for (const std::string &name : stale) remove_unlocked(fd, name.c_str());
    closedir(dir);
}

}  // namespace

int save_is_stale_temporary(const char *folder, const char *name) {
    if (!folder || !name) return 0;
    // The fixed name an earlier version wrote the choices through.
    if (!*folder && std::strcmp(name, "gravlin.t2choice.tmp") == 0) return 1;
    const size_t n = std::strlen(name);
    if (n < 8 || name[n - 7] != '.' || !unique_part(name + n - 6)) return 0;
    return is_save_name(folder, name, name + n - 7) ? 1 : 0;
}

void saves_remove_stale_temporaries() {
    AppRecord *a = app_record();
    if (!a) return;
    const int home = open(a->home_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home < 0) return;
    for (const char *folder : {"", "gravlin.replays", "gravlin.ghosts", "gravlin.t2replays"}) remove_in(home, folder);
    close(home);
}

namespace {

// How long a merge waits for another copy's: a save under the lock reads
// and writes a few small files, each synced, which even a slow disk or a
// network home does in a few seconds; one that holds it far longer is
// stopped (a debugger, SIGSTOP, a hung mount) and may never let go.
constexpr double kMergeWaitBound = 30.0;
// A wait said once it lasts this long, and how often the lock is tried
// and a quit looked for meanwhile.
constexpr double kMergeWaitNotice = 1.0;
constexpr long kMergeWaitStepNs = 50 * 1000 * 1000;

double seconds_now() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// Takes the lock on `fd`, waiting while another copy holds it, but not
// past the bound nor once the program is asked to end; then the save goes
// on without it, reading and merging the file as it stands, and that is
// said.  False when it is not taken.
bool take_merge_lock(int fd, const char *home) {
    const double bound = env_switch_real("GV_SAVEWAIT", kMergeWaitBound);
    const double start = seconds_now();
    bool told = false;
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;  // no locks there
        const double waited = seconds_now() - start;
        if (!told && waited >= kMergeWaitNotice) {
            told = true;
            std::fprintf(stderr, "gravlin: waiting for another copy of the program to finish saving in %s\n", home);
        }
        if (inp_quit_asked()) {
            std::fprintf(stderr,
                         "gravlin: asked to quit; this save goes on without waiting for another copy of the program "
                         "to finish saving in %s\n",
                         home);
            return false;
        }
        if (waited >= bound) {
            std::fprintf(stderr,
                         "gravlin: another copy of the program is still saving in %s (it may be stopped); this save "
                         "goes on without waiting any longer\n",
                         home);
            return false;
        }
        // A signal cuts the step short.
        const struct timespec step = {0, kMergeWaitStepNs};
        nanosleep(&step, nullptr);
    }
}

}  // namespace

SaveMergeLock::SaveMergeLock() {
    SavesRun &s = g_saves;
    if (s.merge_holds++ > 0) return;
    AppRecord *a = app_record();
    // A folder opened for reading takes a flock (one opened O_PATH does not).
    s.merge_fd = a ? open(a->home_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (s.merge_fd < 0) return;
    if (!take_merge_lock(s.merge_fd, a->home_dir)) {
        // The merge still reads the file again.
        close(s.merge_fd);
        s.merge_fd = -1;
    }
}

SaveMergeLock::~SaveMergeLock() {
    SavesRun &s = g_saves;
    if (s.merge_holds <= 0 || --s.merge_holds > 0) return;
    if (s.merge_fd >= 0) close(s.merge_fd);  // the lock goes with the descriptor
    s.merge_fd = -1;
}
