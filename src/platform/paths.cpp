// Logical file names and the opening of game and home files.
#include "platform/paths.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/app.h"
#include "platform/env.h"
#include "platform/gamedir.h"
#include "platform/pak.h"
#include "platform/saves.h"

namespace {

constexpr int kBuffers = 8;
constexpr int kPathMax = 1024;

struct PathsRun {
    char buffers[kBuffers][kPathMax] = {};
    int next = 0;
};
PathsRun g_paths;

char *next_buffer() {
    char *b = g_paths.buffers[g_paths.next];
    g_paths.next = (g_paths.next + 1) % kBuffers;
    return b;
}

int has_prefix(const char *s, const char *prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

}  // namespace

void paths_reset_run() { g_paths = PathsRun{}; }

const char *path_map(const char *name) {
    AppRecord *a = app_record();
    if (!a || !name) return name;
    if (has_prefix(name, "build/dec/")) {
        char *b = next_buffer();
        std::snprintf(b, kPathMax, "%s/%s", a->data_dir, name + 10);
        return b;
    }
    if (std::strcmp(name, "build/dec") == 0) {
        char *b = next_buffer();
        std::snprintf(b, kPathMax, "%s", a->data_dir);
        return b;
    }
    if (has_prefix(name, "gravlin.")) {
        char *b = next_buffer();
        std::snprintf(b, kPathMax, "%s/%s", a->home_dir, name);
        return b;
    }
    const char *folder = nullptr;
    const char *rest = nullptr;
    if (has_prefix(name, "T2REPLAYS/")) {
        folder = "gravlin.t2replays";
        rest = name + 10;
    } else if (has_prefix(name, "REPLAYS/")) {
        folder = "gravlin.ghosts";
        rest = name + 8;
    }
    if (folder) {
        char *b = next_buffer();
        std::snprintf(b, kPathMax, "%s/%s", a->home_dir, folder);
        mkdir(b, 0755);
        std::snprintf(b, kPathMax, "%s/%s/%s", a->home_dir, folder, rest);
        return b;
    }
    return name;
}

FILE *file_open_regular(const char *path) {
    if (!path) return nullptr;
    // Non-blocking, so that a FIFO is refused instead of waiting for a writer.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE *f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

namespace {

// A logical name's place below the home folder ("gravlin.cfg",
// "gravlin.ghosts/MAP1.ATK"); empty for a name outside it.
std::string home_part(const char *name) {
    if (!name || !app_record()) return {};
    if (has_prefix(name, "gravlin.")) return name;
    if (has_prefix(name, "T2REPLAYS/")) return std::string("gravlin.t2replays/") + (name + 10);
    if (has_prefix(name, "REPLAYS/")) return std::string("gravlin.ghosts/") + (name + 8);
    return {};
}

// The folder of a path as it stands (named by the user: a link in it is
// theirs to follow), and its last part.
int open_folder_of(const std::string &path, std::string *leaf) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        *leaf = path;
        return open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    *leaf = path.substr(slash + 1);
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

int path_open_folder(const char *name, std::string *leaf, int tell, int *linked) {
    if (linked) *linked = 0;
    leaf->clear();
    const std::string part = home_part(name);
    if (part.empty()) {
        if (!name) {
            errno = ENOENT;
            return -1;
        }
        return open_folder_of(path_map(name), leaf);
    }
    // The home folder itself is the one the user chose, a link or not;
    // below it nothing is followed.
    const std::string home = app_record()->home_dir;
    int dir = open(home.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t from = 0;
    for (size_t slash; dir >= 0 && (slash = part.find('/', from)) != std::string::npos; from = slash + 1) {
        const std::string folder = part.substr(from, slash - from);
        const int next = openat(dir, folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int why = errno;
        struct stat st;
        if (next < 0 && fstatat(dir, folder.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            why = ELOOP;
            if (linked) *linked = 1;
            const std::string path = home + "/" + part.substr(0, slash);
            if (tell && app_tell_once(("linked folder " + path).c_str()))
                std::fprintf(stderr,
                             "gravlin: %s is a symbolic link, not a folder; nothing is read from it or saved into it\n",
                             path.c_str());
        }
        close(dir);
        dir = next;
        errno = why;
    }
    if (dir >= 0) *leaf = part.substr(from);
    return dir;
}

int path_look_at(int dir, const char *leaf, const char *name, struct stat *st) {
    if (fstatat(dir, leaf, st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    if (!S_ISLNK(st->st_mode)) return 0;
    const std::string path = path_map(name);
    if (app_tell_once(("link " + path).c_str()))
        std::fprintf(stderr, "gravlin: %s is a symbolic link, not a file; it is not read, and a save replaces the link "
                             "with a file\n",
                     path.c_str());
    errno = ENOENT;
    return -1;
}

FILE *path_open_regular_at(int dir, const char *leaf, const char *name) {
    struct stat st;
    if (path_look_at(dir, leaf, name, &st) != 0) return nullptr;
    if (!S_ISREG(st.st_mode)) {
        errno = 0;
        return nullptr;
    }
    // No link (one put there since the look is not followed either), and
    // non-blocking, so that a FIFO is refused instead of waiting for a writer.
    int fd = openat(dir, leaf, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        errno = 0;
        return nullptr;
    }
    FILE *f = fdopen(fd, "rb");
    if (!f) close(fd);
    return f;
}

FILE *path_fopen(const char *name, const char *mode) {
    if (!name || !mode) return nullptr;
    AppRecord *a = app_record();
    if (a && a->packed && mode[0] == 'r' && has_prefix(name, "build/dec/")) return pak_open_member(name + 10);
    const bool read = mode[0] == 'r' && !std::strchr(mode, '+');
    if (read && !home_part(name).empty()) {
        path_map(name);  // its save folder made when missing, as a write would
        std::string leaf;
        const int dir = path_open_folder(name, &leaf, 1);
        if (dir < 0) return nullptr;
        FILE *f = path_open_regular_at(dir, leaf.c_str(), name);
        const int why = errno;
        close(dir);
        errno = why;
        return f;
    }
    const char *path = path_map(name);
    if (read) return file_open_regular(path);
    return std::fopen(path, mode);
}

int path_exists(const char *name) {
    FILE *f = path_fopen(name, "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

FILE *cfg_open_game_config(const char *name) {
    AppRecord *a = app_record();
    if (!a || !name) return nullptr;
    char folder[1100], path[1200];
    if (!path_find_nocase(a->data_dir, "CONFIG", folder, sizeof folder)) return nullptr;
    if (!path_find_nocase(folder, name, path, sizeof path)) return nullptr;
    return file_open_regular(path);
}

int path_name_is_safe(const char *name) {
    if (!name || name[0] == '/') return 0;
    if (std::strchr(name, '\\')) return 0;
    if (std::strstr(name, "..")) return 0;
    return 1;
}

namespace {

// The bytes of a file from its current place to its end when they can be
// known before reading: a regular file's by its size, a container member's
// (a stream over memory, without a descriptor) by a seek to its end and
// back; -1 for a pipe or a device.
int64_t bytes_left(FILE *f) {
    const long at = std::ftell(f);
    const int fd = fileno(f);
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
        if (at < 0) return st.st_size;
        return at < st.st_size ? st.st_size - at : 0;
    }
    if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f);
    if (std::fseek(f, at, SEEK_SET) != 0) return -1;
    return end >= at ? end - at : -1;
}

}  // namespace

int file_read_all(FILE *f, std::vector<uint8_t> *out, size_t limit) {
    out->clear();
    if (!f) return 0;
    // A stream without a descriptor is measured by a seek, and a seek drops
    // what ungetc pushed back, which a file's reader keeps: its first bytes
    // (a pushed-back one among them) are read before it.
    uint8_t chunk[65536];
    size_t head = 0;
    if (fileno(f) < 0) {
        head = std::fread(chunk, 1, sizeof chunk, f);
        if (head > limit) return 0;
    }
    // A file known to be too large is refused before any of it is read.
    const int64_t known = bytes_left(f);
    if (known >= 0 && (uint64_t)known > limit - head) return 0;
    // Room for the whole file at once, read straight into it: the buffer is
    // neither regrown nor copied while it fills.  The loop still reads to
    // the end of the file (one that grows meanwhile, or of no known size).
    if (known > 0 || head > 0) {
        const size_t whole = head + (size_t)(known > 0 ? known : 0);
        out->resize(whole);
        std::memcpy(out->data(), chunk, head);
        out->resize(head + std::fread(out->data() + head, 1, whole - head, f));
        if (out->size() < whole) return !std::ferror(f);
    }
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n == 0) break;
        if (out->size() + n > limit) return 0;
        out->insert(out->end(), chunk, chunk + n);
    }
    return !std::ferror(f);
}

int path_read_all(const char *name, std::vector<uint8_t> *out, size_t limit) {
    FILE *f = path_fopen(name, "rb");
    if (!f) {
        out->clear();
        return 0;
    }
    int ok = file_read_all(f, out, limit);
    std::fclose(f);
    return ok;
}

namespace {

// "No space left on device" as a line says it: "no space left on device".
thread_local char g_reason[128];
constexpr int kNotAFile = -1;      // a device or a FIFO in the file's place
constexpr int kLinkedFolder = -2;  // the save's folder is a symbolic link
constexpr int kReadOnly = -3;      // the user made the file read-only (told in its own line)

// The failure's line, once a process for each file.
void tell_write_failure(const PathWrite &w) {
    if (w.error == kReadOnly) {
        if (app_tell_once(("read-only " + w.path).c_str()))
            std::fprintf(stderr, "gravlin: %s is read-only; it is not saved\n", w.path.c_str());
        return;
    }
    if (!app_tell_once(("cannot write " + w.path).c_str())) return;
    struct stat st;
    const bool old = w.dir >= 0 && fstatat(w.dir, w.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    std::fprintf(stderr, "gravlin: cannot write %s (%s)%s\n", w.path.c_str(), path_write_reason(w.error),
                 old ? "; the old file stays as it was" : "");
}

void fail(PathWrite *w, int error) {
    if (!w->error) w->error = error ? error : EIO;
}

void close_folder(PathWrite *w) {
    if (w->dir >= 0) close(w->dir);
    w->dir = -1;
}

// GV_HOLDSAVE=POINT,FIFO (tests of two copies in one home): the first save
// of the process that reaches POINT ("made": its temporary just made, not
// yet locked; "written": its bytes written and synced, the temporary locked,
// not yet renamed; "keep": a damaged save about to be kept aside) writes
// the line `line_of` makes, and a line end, into the FIFO (opening it waits
// for the test to read) and waits there until the test closes its end.
// Nothing is held when the FIFO cannot be opened.
template <class Line>
void hold_with(const char *point, Line line_of) {
    const char *v = env_get("GV_HOLDSAVE");
    const size_t n = std::strlen(point);
    if (!v || std::strncmp(v, point, n) != 0 || v[n] != ',' || !app_tell_once("GV_HOLDSAVE")) return;
    const int fd = open(v + n + 1, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const std::string line = line_of() + "\n";
    if (write(fd, line.data(), line.size()) == (ssize_t)line.size()) {
        // A pipe's writing end reports an error once no reader is left.
        struct pollfd p = {fd, 0, 0};
        while (poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
    }
    close(fd);
}

// A write's line: its temporary's path.
void hold_at(const char *point, const PathWrite &w) {
    hold_with(point, [&w] { return w.path.substr(0, w.path.size() - w.leaf.size()) + w.temp; });
}

// A temporary of a unique name ("NAME.XXXXXX", six letters or digits), made
// exclusively in the file's folder with `mode` (the umask applies): nothing
// already there (a link planted in advance) is ever opened.  It is locked
// (flock) for as long as it is written: another copy's start removes only
// the temporaries it can lock (saves_remove_stale_temporaries).  A start
// may lock and remove the new one before this lock is taken; so, once
// locked, its name must still name this very file, or another is made.
int make_temporary(PathWrite *w, mode_t mode) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local unsigned counter = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        uint8_t bits[6];
        if (getrandom(bits, sizeof bits, GRND_NONBLOCK) != (ssize_t)sizeof bits) {
            // No randomness to be had: the clock, the process and a count.
            struct timespec t;
            clock_gettime(CLOCK_REALTIME, &t);
            uint64_t x = (uint64_t)t.tv_nsec ^ ((uint64_t)getpid() << 32);
            x ^= (uint64_t)++counter * 0x9E3779B97F4A7C15ull;
            for (uint8_t &b : bits) b = (uint8_t)(x >>= 8);
        }
        w->temp = w->leaf + ".";
        for (uint8_t b : bits) w->temp += kLetters[b % (sizeof kLetters - 1)];
        const int fd = openat(w->dir, w->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        hold_at("made", *w);
        // A file system without locks: no start can lock it either, so none
        // removes it.  Locked by a start that is removing it: another name.
        const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!locked && errno == EWOULDBLOCK) {
            close(fd);
            continue;
        }
        struct stat mine, named;
        if (fstat(fd, &mine) == 0 && fstatat(w->dir, w->temp.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
            return fd;
        close(fd);  // removed (or replaced) before it was locked
    }
    errno = EEXIST;
    return -1;
}

// Why a write of `leaf` in `dir` is refused before its temporary is made,
// or 0.  Only a plain file (or a link, which is replaced) is written over:
// a device or a FIFO under a picture's name stays what it is.  A file the
// user made read-only is theirs to keep as it is; its mode bits decide
// (root could write it all the same).  `*replaces` is set for a plain file
// there, whose mode `st` gives.
int refusal_at(int dir, const std::string &leaf, struct stat *st, bool *replaces) {
    const bool there = !leaf.empty() && fstatat(dir, leaf.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
    *replaces = there && S_ISREG(st->st_mode);
    if (there && !*replaces && !S_ISLNK(st->st_mode)) return S_ISDIR(st->st_mode) ? EISDIR : kNotAFile;
    if (*replaces && !(st->st_mode & S_IWUSR)) return kReadOnly;
    return 0;
}

// Begins the write in the folder `w->dir` (or fails with `folder_error`);
// the failure is said when `tell` is set.
FILE *begin_in_folder(PathWrite *w, int folder_error, bool tell = true) {
    auto refuse = [w, tell](int error) {
        fail(w, error);
        w->temp.clear();
        if (tell) tell_write_failure(*w);
        close_folder(w);
        return nullptr;
    };
    if (w->dir < 0) return refuse(folder_error);
    struct stat st;
    bool replaces = false;
    if (const int why = refusal_at(w->dir, w->leaf, &st, &replaces)) return refuse(why);
    // A new file takes the mode the umask gives; one that replaces a file
    // takes that file's permission bits.
    const int fd = w->leaf.empty() ? (errno = ENOENT, -1) : make_temporary(w, replaces ? 0600 : 0666);
    if (fd < 0) return refuse(errno);
    if (replaces) fchmod(fd, st.st_mode & 0777);
    w->file = fdopen(fd, "wb");
    if (!w->file) {
        const int why = errno;
        unlinkat(w->dir, w->temp.c_str(), 0);
        close(fd);
        return refuse(why);
    }
    return w->file;
}

}  // namespace

const char *path_write_reason(int error) {
    if (error == kNotAFile) return "it is not a plain file";
    if (error == kReadOnly) return "it is read-only";
    if (error == kLinkedFolder) return "its folder is a symbolic link, which is not followed";
    std::snprintf(g_reason, sizeof g_reason, "%s", std::strerror(error ? error : EIO));
    // The system's texts begin with a capital; inside a line they do not.
    if (g_reason[0] >= 'A' && g_reason[0] <= 'Z' && !(g_reason[1] >= 'A' && g_reason[1] <= 'Z'))
        g_reason[0] = (char)(g_reason[0] - 'A' + 'a');
    return g_reason;
}

void path_tell_failed_write(const char *path, int error) {
    if (!path || !app_tell_once((std::string("cannot write ") + path).c_str())) return;
    std::fprintf(stderr, "gravlin: cannot write %s (%s)\n", path, path_write_reason(error));
}

void file_close_at(FILE *f, long size) {
    if (!f) return;
    // Cut after the close, so that nothing the stream still holds lands
    // past the cut.
    const int fd = size >= 0 ? dup(fileno(f)) : -1;
    std::fclose(f);
    if (fd < 0) return;
    if (ftruncate(fd, size) != 0) {
        // Nothing more to do: the line about the failed write is said.
    }
    close(fd);
}

void path_hold_at(const char *point, const char *name) {
    hold_with(point, [name] { return std::string(path_map(name)); });
}

FILE *path_begin_write_file(const char *path, PathWrite *w) {
    *w = PathWrite{};
    w->path = path ? path : "";
    w->dir = open_folder_of(w->path, &w->leaf);
    return begin_in_folder(w, errno);
}

FILE *path_begin_write(const char *name, PathWrite *w) {
    *w = PathWrite{};
    // A folder in the save's place, or a damaged file that could not be kept
    // aside: nothing is written, and that was told already.
    if (save_refused(name)) return nullptr;
    w->path = path_map(name);  // its save folder made when missing
    int linked = 0;
    w->dir = path_open_folder(name, &w->leaf, 0, &linked);
    return begin_in_folder(w, linked ? kLinkedFolder : errno);
}

int path_write_refused(const char *name) {
    if (save_refused(name)) return 1;
    path_map(name);  // its save folder made when missing, as the write makes it
    std::string leaf;
    const int dir = path_open_folder(name, &leaf, 0);
    if (dir < 0) return 1;
    struct stat st;
    bool replaces = false;
    const int why = leaf.empty() ? ENOENT : refusal_at(dir, leaf, &st, &replaces);
    close(dir);
    return why != 0;
}

SaveId path_file_id(const char *name) {
    SaveId id;
    std::string leaf;
    const int dir = path_open_folder(name, &leaf, 0);
    struct stat st;
    if (dir >= 0 && !leaf.empty() && fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode)) {
        id.dev = (uint64_t)st.st_dev;
        id.ino = (uint64_t)st.st_ino;
        id.known = 1;
    }
    if (dir >= 0) close(dir);
    return id;
}

int path_move_same(const char *name, const SaveId &id, const char *to) {
    if (!id.known) return 0;
    std::string leaf, to_leaf;
    const int dir = path_open_folder(name, &leaf, 0);
    const int to_dir = dir >= 0 && to ? path_open_folder(to, &to_leaf, 0) : -1;
    struct stat st;
    int done = dir >= 0 && (!to || to_dir >= 0) && !leaf.empty() &&
               fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
               (uint64_t)st.st_dev == id.dev && (uint64_t)st.st_ino == id.ino;
    if (done)
        done = to ? renameat(dir, leaf.c_str(), to_dir, to_leaf.c_str()) == 0 : unlinkat(dir, leaf.c_str(), 0) == 0;
    if (dir >= 0) close(dir);
    if (to_dir >= 0) close(to_dir);
    return done;
}

int path_end_write(PathWrite *w) {
    if (!w->file) return 0;
    FILE *f = w->file;
    w->file = nullptr;
    // A write that failed earlier left its reason in errno, unless a later
    // call changed it: the flush's own reason comes first.
    const int earlier = std::ferror(f) ? errno : 0;
    errno = 0;
    if (std::fflush(f) != 0) fail(w, errno);
    if (std::ferror(f)) fail(w, earlier);
    if (!w->error && fsync(fileno(f)) != 0) fail(w, errno);
    if (!w->error) hold_at("written", *w);
    // Renamed (or removed) while the temporary is still open and so locked:
    // no start removes it in between.  Within the folder opened at the
    // start: a link put in a folder's place since then takes nothing there.
    if (!w->error && renameat(w->dir, w->temp.c_str(), w->dir, w->leaf.c_str()) != 0) fail(w, errno);
    if (w->error) unlinkat(w->dir, w->temp.c_str(), 0);
    // Flushed and synced: closing it can lose nothing more.
    std::fclose(f);
    if (w->error) {
        tell_write_failure(*w);
        close_folder(w);
        return 0;
    }
    close_folder(w);
    return 1;
}

size_t path_write(PathWrite *w, const void *data, size_t size) {
    if (!w->file) return 0;
    errno = 0;
    const size_t put = size ? std::fwrite(data, 1, size, w->file) : 0;
    if (put != size) fail(w, errno);
    return put;
}

void path_drop_write(PathWrite *w) {
    if (!w->file) return;
    unlinkat(w->dir, w->temp.c_str(), 0);
    std::fclose(w->file);
    w->file = nullptr;
    close_folder(w);
}

int path_open_new_file(const char *name, int *error) {
    PathWrite w;
    *error = 0;
    w.path = path_map(name);
    w.dir = path_open_folder(name, &w.leaf, 0);
    FILE *f = begin_in_folder(&w, errno, false);
    if (!f) {
        *error = w.error;
        return -1;
    }
    // The stream's descriptor, kept: a stream would buffer.  Renamed while
    // it is locked, as path_end_write does.
    const int fd = dup(fileno(f));
    if (fd < 0 || renameat(w.dir, w.temp.c_str(), w.dir, w.leaf.c_str()) != 0) {
        *error = errno ? errno : EIO;
        unlinkat(w.dir, w.temp.c_str(), 0);
        if (fd >= 0) close(fd);
        std::fclose(f);
        close_folder(&w);
        return -1;
    }
    flock(fd, LOCK_UN);
    std::fclose(f);
    close_folder(&w);
    return fd;
}

namespace {

int write_whole(FILE *f, PathWrite *w, const void *data, size_t size) {
    if (!f) return 0;
    errno = 0;
    if (size && std::fwrite(data, 1, size, f) != size) fail(w, errno);
    return path_end_write(w);
}

}  // namespace

int path_rename(const char *from, const char *to) {
    std::string from_leaf, to_leaf;
    const int from_dir = path_open_folder(from, &from_leaf, 0);
    const int to_dir = from_dir >= 0 ? path_open_folder(to, &to_leaf, 0) : -1;
    const int done = to_dir >= 0 && renameat(from_dir, from_leaf.c_str(), to_dir, to_leaf.c_str()) == 0;
    const int why = errno;
    if (from_dir >= 0) close(from_dir);
    if (to_dir >= 0) close(to_dir);
    errno = why;
    return done;
}

int path_write_atomic(const char *name, const void *data, size_t size) {
    PathWrite w;
    FILE *f = path_begin_write(name, &w);
    return write_whole(f, &w, data, size);
}

int path_write_file_atomic(const char *path, const void *data, size_t size) {
    PathWrite w;
    FILE *f = path_begin_write_file(path, &w);
    return write_whole(f, &w, data, size);
}
