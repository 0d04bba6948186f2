/*
 * Runs helper programs beside a test, among them an X server, and reads their output line by line.
 * Child forks the program with its standard output on a pipe, and a LineReader takes lines from
 * that pipe under a deadline. PlainXServer builds on this, with a second pipe on which the server
 * reports its display number.
 */
#include "x_server.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>

#include "test_util.h"

using Clock = std::chrono::steady_clock;

std::string find_in_path(const char *name) {
    const char *path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(at, end - at) + "/" + name;
        // An empty entry in PATH is passed over, not taken as the current folder.
        if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

// One deadline for the reader's whole life, not a new one for each line.
LineReader::LineReader() : deadline(Clock::now() + std::chrono::seconds(HANG_GUARD_S)) {}

// Lines already in the buffer are handed out first, even after the pipe has ended or the deadline
// has passed. A last piece without a line end is not returned, but it stays in all.
bool LineReader::next(std::string *line) {
    for (;;) {
        const size_t nl = buffer.find('\n');
        if (nl != std::string::npos) {
            *line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return true;
        }
        const long left = (long)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (fd < 0 || left <= 0) return false;
        struct pollfd p = {fd, POLLIN, 0};
        // A timeout or an interrupted poll goes round again; the check of the time left ends the
        // loop.
        if (poll(&p, 1, (int)left) <= 0) continue;
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) {
            close(fd);
            fd = -1;
            continue;
        }
        buffer.append(chunk, (size_t)got);
        all.append(chunk, (size_t)got);
    }
}

bool LineReader::next_starting(const std::string &prefix, std::string *line) {
    while (next(line))
        if (line->rfind(prefix, 0) == 0) return true;
    return false;
}

// finish() sets pid to -1, so a child already collected is not signalled again under a number that
// may by then belong to another process.
Child::~Child() {
    if (pid > 0) {
        kill(pid, stop_signal);
        waitpid(pid, nullptr, 0);
    }
    if (out.fd >= 0) close(out.fd);
}

bool Child::start(const std::vector<std::string> &argv, const std::vector<std::pair<std::string, std::string>> &env,
                  const std::vector<std::string> &unset, const std::string &err, int keep_fd) {
    int p[2];
    if (pipe(p) != 0) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // It ends with the test, even one stopped by the test runner.
        prctl(PR_SET_PDEATHSIG, stop_signal);
        for (const auto &[k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        for (const auto &k : unset) unsetenv(k.c_str());
        dup2(p[1], 1);
        const int e = open(err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (e >= 0) dup2(e, 2);
        // Keeps the test's other pipes out of the child: a writing end inherited here would hold
        // back the end of output for its reader.
        for (int fd = 3; fd < 1024; fd++)
            if (fd != keep_fd) close(fd);
        std::vector<char *> args;
        for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(p[1]);
    out.fd = p[0];
    return true;
}

// WUNTRACED lets waitpid return once the child has stopped, so the caller does not go on while the
// signal is merely sent.
bool Child::pause() { return kill(pid, SIGSTOP) == 0 && waitpid(pid, nullptr, WUNTRACED) == pid; }

bool Child::resume() { return kill(pid, SIGCONT) == 0; }

int Child::finish() {
    std::string line;
    // Empties the pipe before waiting, since a child blocked on a full pipe would not end.
    while (out.next(&line)) {
    }
    int st = 0;
    if (waitpid(pid, &st, 0) != pid) return -1;
    pid = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

bool PlainXServer::start(const std::string &xvfb) {
    server.stop_signal = SIGTERM;  // it removes its lock and socket
    int p[2];
    if (pipe(p) != 0) return false;
    // A forked child keeps descriptor numbers, so the number in the argument is valid there as
    // long as keep_fd spares it from the closing.
    const bool started = server.start({xvfb, "-displayfd", std::to_string(p[1]), "-screen", "0", "1280x1024x24",
                                       "-nolisten", "tcp"},
                                      {}, {}, "", p[1]);
    // With this copy closed, a server that ends without writing ends the pipe, and next() returns
    // false at once instead of waiting for the deadline.
    close(p[1]);
    if (!started) {
        close(p[0]);
        return false;
    }
    // The server writes its display number there once it takes clients.
    LineReader number;
    number.fd = p[0];
    std::string line;
    const bool said = number.next(&line);
    // next() has already closed the descriptor and set it to -1 if the pipe ended.
    if (number.fd >= 0) close(number.fd);
    if (!said || line.empty()) return false;
    display = ":" + line;
    return true;
}
