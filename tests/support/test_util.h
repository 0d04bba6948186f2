// Shared test helpers: temporary folders, files, and running the real binary.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mkgame.h"

// A fresh folder under the system's temporary folder, removed at the end.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string operator/(const std::string &rel) const { return path + "/" + rel; }
};

// A run-time switch set for one scope, removed at its end.
struct ScopedEnv {
    std::string name;
    ScopedEnv(const char *n, const char *value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
};

// prefix followed by n in decimal.  Write this instead of "x" +
// std::to_string(n): GCC 12 at -O3 gives a false -Wrestrict on that form.
std::string numbered(const char *prefix, long long n);

std::string read_text(const std::string &path);
Bytes read_bytes(const std::string &path);
void write_text(const std::string &path, const std::string &text);
bool file_exists(const std::string &path);
// A run of indices, both ends included.
struct Span {
    int from, to;
};
// The runs of indices below n where `lit` holds, in order (the lines of a
// picture's text, a glyph's columns).
template <typename F>
std::vector<Span> runs_of(int n, F lit) {
    std::vector<Span> out;
    for (int i = 0; i < n; i++) {
        if (!lit(i)) continue;
        if (!out.empty() && out.back().to == i - 1) out.back().to = i;
        else out.push_back({i, i});
    }
    return out;
}
// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string &text);
// The rest of an open file, which is then closed; "(null)" for no file.
std::string read_and_close(FILE *f);

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

// How long a test waits for what must come (a program's run, another
// thread's work) before it calls it a hang: far beyond what a loaded machine
// needs, short of the suite's own limit for a test (600 s, and 1200 s for the
// sanitizer builds, whose runs are several times slower), so that the test
// still reports what it waited for (a run's output is kept).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int HANG_GUARD_S = 1100;
#else
constexpr int HANG_GUARD_S = 500;
#endif
constexpr int RUN_TIMEOUT_S = HANG_GUARD_S;

struct RunOptions {
    std::string cwd;                            // empty = the current folder
    std::map<std::string, std::string> env;     // added to a clean environment
    std::vector<std::string> unset;             // removed from it
    bool close_stdout = false;                  // fd 1 closed, as under a launcher
    bool stdout_devnull = false;                // fd 1 on /dev/null
    int timeout_s = RUN_TIMEOUT_S;
    // A machine without a writable temporary folder: the program runs in a
    // mount namespace of its own where /tmp is read-only, but for the
    // folders in `writable` (the test's own, below it).  See
    // read_only_tmp_unavailable.
    bool read_only_tmp = false;
    std::vector<std::string> writable;
};

// Why a program cannot be run with a read-only /tmp on this machine (no
// right to make a mount namespace, or /tmp stays writable in one), or ""
// when it can.
std::string read_only_tmp_unavailable();

// Runs a program with arguments; stdout and stderr are captured through pipes.
RunResult run_program(const std::string &program, const std::vector<std::string> &args,
                      const RunOptions &opt = {});
// Runs a program (build/gravlin, or a script that starts it) with
// GRAVLIN_HOME and the dummy SDL drivers set and no GV_ or GRAVLIN_ variable
// of the caller's.
RunResult run_headless(const std::string &program, const std::vector<std::string> &args, const std::string &home,
                       RunOptions opt = {});
// Runs build/gravlin so.
RunResult run_gravlin(const std::vector<std::string> &args, const std::string &home, RunOptions opt = {});

// The number of container members in the generator's folder for a game
// (what the data check counts as "files" in the packed layout).
int game_file_count(int game, bool hires = true);

// Writes a game folder made by the generator.
std::string make_game_folder(const TempDir &dir, int game = 1, bool packed = true, bool hires = true,
                             const std::string &name = "game");

// Takes a member out of a generated container (a test of a missing file);
// a member that is not there fails the test.
void remove_member(MkGame &g, const std::string &container, const std::string &member);

// A binary PPM picture as the program writes it; width 0 when the bytes are
// not one (or not all of one).
struct Ppm {
    int width = 0, height = 0;
    Bytes pixels;
    uint32_t rgb(int x, int y) const {
        size_t i = ((size_t)y * width + x) * 3;
        return (uint32_t)pixels[i] << 16 | (uint32_t)pixels[i + 1] << 8 | pixels[i + 2];
    }
};
Ppm parse_ppm(const Bytes &b);
Ppm read_ppm(const std::string &path);

// The 0xRRGGBB of an entry of the generated menu palette.
uint32_t menu_palette_rgb(int index);
// A colour of the generated sequel menu's palette as the menu shows it:
// each 6-bit component v as (v << 2) | (v >> 4).
uint32_t t2_menu_palette_rgb(int index);

// The memory cycle test's "cycle %d: %ld MB held" lines, in order (-1 for
// a cycle out of order); and the check that, after the first five cycles
// (the caches and the window settle), the memory held stays within a few MB.
std::vector<long> held_per_cycle(const std::string &out);
void expect_flat_memory(const std::vector<long> &held, const std::string &out);

// The frequency of a signal from its rising zero crossings, interpolated
// between samples; 0 when there are fewer than two.
inline double rising_crossings_hz(const std::vector<float> &x, double rate) {
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = 1; i < x.size(); i++) {
        if (x[i - 1] < 0 && x[i] >= 0) {
            double t = (double)(i - 1) + (double)(-x[i - 1]) / (double)(x[i] - x[i - 1]);
            if (first < 0) first = t;
            last = t;
            count++;
        }
    }
    return count >= 2 ? (count - 1) * rate / (last - first) : 0.0;
}
