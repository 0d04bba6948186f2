// An X server of the test's own (Xvfb) and the processes a test runs
// beside it: their output read line by line, waited for on pipes until the
// hang guard, never for time.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

// The program of that name on PATH, or "".
std::string find_in_path(const char *name);

// Reads a pipe line by line until the deadline; "" at its end or the deadline.
struct LineReader {
    int fd = -1;
    std::string buffer, all;
    std::chrono::steady_clock::time_point deadline;
    LineReader();
    bool next(std::string *line);
    // The next line that begins with `prefix`.
    bool next_starting(const std::string &prefix, std::string *line);
};

// A child process with its standard output on a pipe; stopped with
// `stop_signal` and reaped if the test ends first.
struct Child {
    pid_t pid = -1;
    int stop_signal = SIGKILL;
    LineReader out;
    Child() = default;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child();
    // Starts argv[0] with the variables of `env` set and those of `unset`
    // removed; standard error to the file `err` (or /dev/null); `keep_fd`
    // stays open in the child.
    bool start(const std::vector<std::string> &argv, const std::vector<std::pair<std::string, std::string>> &env,
               const std::vector<std::string> &unset, const std::string &err, int keep_fd = -1);
    // Stops it (SIGSTOP) and returns once it is stopped, or continues it.
    bool pause();
    bool resume();
    // The exit status once it ends (the rest of its output read), or -1.
    int finish();
};

// A plain X server of the test's own, on the first free display number.
struct PlainXServer {
    Child server;
    std::string display;
    bool start(const std::string &xvfb);
};
