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
    // Lets it go on to its end; its exit status.
    int finish();
};
