// One run of build/gravlin going on beside the test (several may share one
// home): its output read as it comes, waited for on its pipes, never for
// time; stopped, let go on or signalled at the test's say.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct RunningCopy {
    pid_t pid = -1;
    int out = -1, err = -1;
    std::string out_text, err_text;
    int status = -1;  // exit status, or 128 + signal, once it has ended

    // Started in `cwd` with GRAVLIN_HOME `home`, the dummy media drivers,
    // no GV_ or GRAVLIN_ switch of the test's and the `env` given.
    RunningCopy(const std::vector<std::string> &args, const std::string &cwd, const std::string &home,
                const std::map<std::string, std::string> &env);
    ~RunningCopy();  // one still running is killed
    RunningCopy(const RunningCopy &) = delete;
    RunningCopy &operator=(const RunningCopy &) = delete;

    // Reads what comes until standard output (`in_err`: standard error)
    // holds `text` (true), or the output ends (false; without a text: to
    // the end of the output).  Past the hang guard it gives up (false).
    bool read_until(const char *text, bool in_err = false);
    void stop();
    void signal(int sig);
    // Lets it go on to its end; its exit status (killed, 137, when its
    // output is still open past the hang guard).
    int finish();
};

// The FIFO a copy held inside a save (GV_HOLDSAVE, paths.h) writes its line
// into: its reading end, opened before the copy starts (not blocking, not
// inherited), so that the copy's open never waits and a copy that ends
// without holding anything still wakes the test; -1 when it cannot be.
int held_fifo_open(const std::string &fifo);
// The held copy's line without its line end: the temporary's path, or the
// damaged save's; "" when the copy ended first (or past the hang guard).
std::string held_fifo_line(int fd);
