// Logical file names and the opening of game and home files.
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/app.h"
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

FILE *path_fopen(const char *name, const char *mode) {
    if (!name || !mode) return nullptr;
    AppRecord *a = app_record();
    if (a && a->packed && mode[0] == 'r' && has_prefix(name, "build/dec/")) return pak_open_member(name + 10);
    const char *path = path_map(name);
    if (mode[0] == 'r' && !std::strchr(mode, '+')) return file_open_regular(path);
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

int file_read_all(FILE *f, std::vector<uint8_t> *out, size_t limit) {
    out->clear();
    if (!f) return 0;
    // A file known to be too large is refused before any of it is read.
    struct stat st;
    const bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    if (regular && (uint64_t)st.st_size > limit) return 0;
    // Room for the whole file at once: the buffer is neither regrown nor
    // copied while it fills.  The loop still reads to the end of the file.
    if (regular) out->reserve((size_t)st.st_size);
    uint8_t chunk[65536];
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
constexpr int kNotAFile = -1;  // a device or a FIFO in the file's place

// The failure's line, once a process for each file.
void tell_write_failure(const PathWrite &w) {
    if (!app_tell_once(("cannot write " + w.path).c_str())) return;
    struct stat st;
    const bool old = lstat(w.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    std::fprintf(stderr, "gravlin: cannot write %s (%s)%s\n", w.path.c_str(), path_write_reason(w.error),
                 old ? "; the old file stays as it was" : "");
}

void fail(PathWrite *w, int error) {
    if (!w->error) w->error = error ? error : EIO;
}

}  // namespace

const char *path_write_reason(int error) {
    if (error == kNotAFile) return "it is not a plain file";
    std::snprintf(g_reason, sizeof g_reason, "%s", std::strerror(error ? error : EIO));
    // The system's texts begin with a capital; inside a line they do not.
    if (g_reason[0] >= 'A' && g_reason[0] <= 'Z' && !(g_reason[1] >= 'A' && g_reason[1] <= 'Z'))
        g_reason[0] = (char)(g_reason[0] - 'A' + 'a');
    return g_reason;
}

FILE *path_begin_write_file(const char *path, PathWrite *w) {
    *w = PathWrite{};
    w->path = path ? path : "";
    w->temp = w->path + ".XXXXXX";
    // Only a plain file (or a link, which is replaced) is written over: a
    // device or a FIFO under a picture's name stays what it is.
    struct stat st;
    if (!w->path.empty() && lstat(w->path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        w->error = S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
        w->temp.clear();
        tell_write_failure(*w);
        return nullptr;
    }
    // mkstemp makes the file exclusively under a name of its own: nothing
    // already there (a link planted in advance) is ever opened.
    int fd = w->path.empty() ? (errno = ENOENT, -1) : mkstemp(w->temp.data());
    if (fd < 0) {
        fail(w, errno);
        w->temp.clear();
        tell_write_failure(*w);
        return nullptr;
    }
    fchmod(fd, 0644);
    w->file = fdopen(fd, "wb");
    if (!w->file) {
        fail(w, errno);
        close(fd);
        unlink(w->temp.c_str());
        w->temp.clear();
        tell_write_failure(*w);
    }
    return w->file;
}

FILE *path_begin_write(const char *name, PathWrite *w) {
    // A folder in the save's place, or a damaged file that could not be kept
    // aside: nothing is written, and that was told already.
    if (save_refused(name)) {
        *w = PathWrite{};
        return nullptr;
    }
    return path_begin_write_file(path_map(name), w);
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
    errno = 0;
    if (std::fclose(f) != 0) fail(w, errno);
    if (!w->error && std::rename(w->temp.c_str(), w->path.c_str()) != 0) fail(w, errno);
    if (w->error) {
        unlink(w->temp.c_str());
        tell_write_failure(*w);
        return 0;
    }
    return 1;
}

void path_drop_write(PathWrite *w) {
    if (!w->file) return;
    std::fclose(w->file);
    w->file = nullptr;
    unlink(w->temp.c_str());
}

namespace {

int write_whole(FILE *f, PathWrite *w, const void *data, size_t size) {
    if (!f) return 0;
    errno = 0;
    if (size && std::fwrite(data, 1, size, f) != size) fail(w, errno);
    return path_end_write(w);
}

}  // namespace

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
