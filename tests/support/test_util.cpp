/*
 * Gives the tests their temporary folders, generated game folders and program runs, and reads back
 * what a run leaves. A run passes from run_gravlin through run_headless, which settles the
 * environment, to run_program, which forks, collects both outputs through pipes under one deadline
 * and returns them with the exit status. The same code can give a child a read-only /tmp, and a
 * separate probe tells whether the machine allows that. The rest turns output into values to
 * check, such as pictures and memory figures.
 */
#include "test_util.h"

#include "mk_menu.h"
#include "mk_sequel_menu.h"

#include "platform/env.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

// mkdtemp writes the final name over the X's, so it needs a writable, zero-ended copy of the
// template. An unset or empty TMPDIR means /tmp.
TempDir::TempDir() {
    const char *base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/gvtest.XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path = buf.data();
}

TempDir::~TempDir() {
    // With the error code given, a failed removal is ignored instead of throwing out of a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string read_text(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

Bytes read_bytes(const std::string &path) {
    std::string s = read_text(path);
    return Bytes(s.begin(), s.end());
}

void write_text(const std::string &path, const std::string &text) {
    // A fatal assertion ends this helper alone: the test is marked failed, but its caller goes on.
    ASSERT_TRUE(mk_write_file(path, Bytes(text.begin(), text.end()))) << path;
}

bool file_exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    // "a\n\nb\n" gives "a", "" and "b": blank lines are kept, and a line end at the very end adds
    // no empty line.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::string read_and_close(FILE *f) {
    if (!f) return "(null)";
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

namespace {

// In a child: a mount namespace of its own (nothing it mounts is seen
// outside), /tmp bound read-only over itself, the `writable` folders bound
// over themselves first so that they stay writable.  0, or the errno of the
// step that failed.
int make_tmp_read_only(const std::vector<std::string> &writable) {
    // The order matters. The mounts become private before the first bind, or the binds could
    // spread to the parent namespace. The writable folders are bound after /tmp, so that they lie
    // on top of it. Read-only comes last and needs a remount, since Linux ignores that flag when a
    // bind is first made; without MS_REC it leaves the mounts below /tmp as they were.
    if (unshare(CLONE_NEWNS) != 0) return errno;
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    if (mount("/tmp", "/tmp", nullptr, MS_BIND | MS_REC, nullptr) != 0) return errno;
    for (const std::string &w : writable)
        if (mount(w.c_str(), w.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) return errno;
    if (mount(nullptr, "/tmp", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return errno;
    return 0;
}

}  // namespace

// The probe runs in a forked child, so the test's own process never changes its mounts. The child
// answers through its exit code: 0 for a /tmp that refuses files, 100 for one that still takes
// them, and otherwise the errno of the failed step, with values from 100 up sent as 99 to keep 100
// free.
std::string read_only_tmp_unavailable() {
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        if (int e = make_tmp_read_only({})) _exit(e < 100 ? e : 99);
        // Both ways a file can be made in /tmp must be refused.
        FILE *f = std::tmpfile();
        char name[] = "/tmp/gvprobe.XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) unlink(name);
        _exit(f || fd >= 0 ? 100 : 0);
    }
    int st = 0;
    if (waitpid(pid, &st, 0) != pid || !WIFEXITED(st)) return "the probe did not end";
    const int code = WEXITSTATUS(st);
    if (code == 0) return "";
    if (code == 100) return "/tmp stays writable in a mount namespace with /tmp bound read-only";
    return std::string("a mount namespace with /tmp read-only cannot be made: ") + std::strerror(code);
}

// The child sets up its folder, environment and descriptors and then becomes the program; the
// parent reads both pipes together, so that the child cannot block on one full pipe while the
// parent waits on the other. A status of 126 means the read-only /tmp could not be made, 127 that
// the folder change or the exec failed; a run killed at the deadline gives 128 + 9 = 137.
RunResult run_program(const std::string &program, const std::vector<std::string> &args, const RunOptions &opt) {
    RunResult r;
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        // Before the chdir: a folder bound over itself is entered anew.
        if (opt.read_only_tmp) {
            if (int e = make_tmp_read_only(opt.writable)) {
                dprintf(err_pipe[1], "[no read-only /tmp: %s]\n", std::strerror(e));
                _exit(126);
            }
        }
        if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) != 0) _exit(127);
        // Set before unset: a name in both lists ends up removed.
        for (const auto &[k, v] : opt.env) setenv(k.c_str(), v.c_str(), 1);
        for (const auto &k : opt.unset) unsetenv(k.c_str());
        // With stdout closed or on /dev/null nothing holds the pipe's writing end after the closes
        // below, so r.out stays empty.
        if (opt.close_stdout) {
            close(1);
        } else if (opt.stdout_devnull) {
            int fd = open("/dev/null", O_WRONLY);
            dup2(fd, 1);
            close(fd);
        } else {
            dup2(out_pipe[1], 1);
        }
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[0]);
        close(err_pipe[1]);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent must give up its writing ends, or the reads would never see the end of the
    // output.
    close(out_pipe[1]);
    close(err_pipe[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(opt.timeout_s);
    struct pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_fds = 2;
    bool killed = false;
    while (open_fds > 0) {
        // Worked out anew on each turn, so steady output cannot push the deadline back.
        int left_ms = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left_ms <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        int n = poll(fds, 2, left_ms);
        if (n < 0) break;
        for (int i = 0; i < 2; i++) {
            // A hang-up is read as well: data may still be waiting, and the read that returns 0 is
            // what closes the pipe.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            ssize_t got = read(fds[i].fd, buf, sizeof buf);
            if (got <= 0) {
                close(fds[i].fd);
                // poll skips a negative descriptor, so the other pipe can be waited for alone.
                fds[i].fd = -1;
                open_fds--;
            } else {
                (i == 0 ? r.out : r.err).append(buf, (size_t)got);
            }
        }
    }
    for (auto &f : fds)
        if (f.fd >= 0) close(f.fd);
    int st = 0;
    // Collects the child in every case, so none stays behind as a zombie.
    waitpid(pid, &st, 0);
    if (killed) r.err += "\n[killed: timeout]\n";
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

RunResult run_headless(const std::string &program, const std::vector<std::string> &args, const std::string &home,
                       RunOptions opt) {
    // emplace keeps a value the test has set itself, such as another video driver.
    opt.env.emplace("GRAVLIN_HOME", home);
    opt.env.emplace("SDL_VIDEODRIVER", "dummy");
    opt.env.emplace("SDL_AUDIODRIVER", "dummy");
    // A clean slate: no switch of the caller's environment leaks in.
    for (char **e = environ; *e; e++) {
        if (std::strncmp(*e, "GV_", 3) == 0 || std::strncmp(*e, "GRAVLIN_", 8) == 0) {
            std::string name(*e, std::strchr(*e, '=') - *e);
            // run_program unsets after it sets, so a switch the test gives must stay off this list
            // or it would be lost.
            if (!opt.env.count(name)) opt.unset.push_back(name);
        }
    }
    return run_program(program, args, opt);
}

RunResult run_gravlin(const std::vector<std::string> &args, const std::string &home, RunOptions opt) {
    return run_headless(GRAVLIN_BIN, args, home, std::move(opt));
}

std::string make_game_folder(const TempDir &dir, int game, bool packed, bool hires, const std::string &name) {
    std::string out = dir / name;
    std::string error;
    EXPECT_TRUE(mk_write_game(mk_build_game(game, hires), out, packed, &error)) << error;
    return out;
}

int game_file_count(int game, bool hires) {
    MkGame g = mk_build_game(game, hires);
    int n = 0;
    for (const auto &entry : g.containers)
        if (entry.second.checked) n += (int)entry.second.members.size();
    // Members of containers not marked as checked are left out of the count.
    return n;
}

ScopedEnv::ScopedEnv(const char *n, const char *value) : name(n) { env_set(n, value); }
// Removes the variable; a value it had before the scope is not put back.
ScopedEnv::~ScopedEnv() { env_unset(name.c_str()); }

std::string numbered(const char *prefix, long long n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

void remove_member(MkGame &g, const std::string &container, const std::string &member) {
    // An unknown container throws from at(); an unknown member falls through to the failure at the
    // end. The first member of that name is the one taken out.
    auto &ms = g.containers.at(container).members;
    for (size_t i = 0; i < ms.size(); i++)
        if (ms[i].name == member) {
            ms.erase(ms.begin() + (long)i);
            return;
        }
    ADD_FAILURE() << "no " << container << "/" << member;
}

Ppm parse_ppm(const Bytes &b) {
    Ppm p;
    // sscanf needs a zero-ended string, so it gets a copy of the first 32 bytes, enough for the
    // header. For "P6\n640 480\n255\n" n becomes 14, the place of the last line end. %n is not
    // counted in the result, and n stays 0 when "255" does not match.
    std::string head(b.begin(), b.begin() + (long)std::min<size_t>(b.size(), 32));
    int w = 0, h = 0, n = 0;
    // The header ends in one blank after "255": a "\n" in the format would
    // also take the first pixel's bytes when they read as blanks.
    if (std::sscanf(head.c_str(), "P6\n%d %d\n255%n", &w, &h, &n) < 2 || n == 0 || (size_t)n >= head.size() ||
        head[(size_t)n] != '\n')
        return p;
    n++;
    // The size must fit exactly: 15 + 640 * 480 * 3 = 921615 bytes for that header. A picture cut
    // short keeps width 0.
    if (b.size() != (size_t)n + (size_t)w * h * 3) return p;
    p.width = w;
    p.height = h;
    p.pixels.assign(b.begin() + n, b.end());
    return p;
}

Ppm read_ppm(const std::string &path) { return parse_ppm(read_bytes(path)); }

// The generated palettes are built once: the picture tests look up a colour per pixel.
uint32_t menu_palette_rgb(int index) {
    static const MkPalette8 pal = mk_palette8(mk_menu_palette());
    return (uint32_t)pal[3 * (size_t)index] << 16 | (uint32_t)pal[3 * (size_t)index + 1] << 8 | pal[3 * (size_t)index + 2];
}

uint32_t t2_menu_palette_rgb(int index) {
    static const MkPalette6 pal = mk_t2_menu_palette();
    uint32_t v = 0;
    for (int k = 0; k < 3; k++) {
        const uint32_t c = pal[3 * (size_t)index + (size_t)k];
        // Repeating the top bits at the bottom fills the whole 8-bit range: 63 becomes 252 | 3 =
        // 255, and 32 becomes 128 | 2 = 130.
        v = v << 8 | (c << 2 | c >> 4);
    }
    return v;
}

std::vector<long> held_per_cycle(const std::string &out) {
    std::vector<long> held;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        int cycle = 0;
        long mb = 0;
        // Cycles count from 0 and must match the place in the list. After 0 and 1, a line for
        // cycle 3 is stored as -1, and so are 4 and 5 after it.
        if (std::sscanf(line.c_str(), "cycle %d: %ld MB held", &cycle, &mb) == 2)
            held.push_back(cycle == (int)held.size() ? mb : -1);
    }
    return held;
}

void expect_flat_memory(const std::vector<long> &held, const std::string &out) {
    // Fatal, because held[5] is read below. The -1 of a cycle out of order then fails the check
    // that each value is above 0.
    ASSERT_GT(held.size(), 5u) << out;
    for (long mb : held) EXPECT_GT(mb, 0) << out;
    long low = held[5], high = held[5];
    for (size_t i = 5; i < held.size(); i++) {
        low = held[i] < low ? held[i] : low;
        high = held[i] > high ? held[i] : high;
    }
    EXPECT_LE(high - low, 4) << out;
    // Tighter than the spread, to catch a slow climb: from 100 to 104 MB passes the check above
    // and fails this one.
    EXPECT_LE(held.back(), held[5] + 3) << out;
}
