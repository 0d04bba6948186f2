/*
 * Runs the program as a child process whose output and error come back through two pipes, so that
 * a test can wait for a text, stop the child and collect its exit status. The reader drains both
 * pipes whichever text is awaited, since a full pipe would block the child. A negative status
 * means the child has not been waited for; signals go out only while that holds.
 */
#include "running_copy.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "test_util.h"

extern char **environ;

RunningCopy::RunningCopy(const std::vector<std::string> &args, const std::string &cwd, const std::string &home,
                         const std::map<std::string, std::string> &env) {
    int o[2], e[2];
    if (pipe(o) != 0 || pipe(e) != 0) return;
    pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(127);
        // A clean slate: no switch of the test's environment leaks in.
        std::vector<std::string> names;
        // Names are gathered first, because unsetenv changes the array this loop walks.
        for (char **v = environ; *v; v++)
            if (std::strncmp(*v, "GV_", 3) == 0 || std::strncmp(*v, "GRAVLIN_", 8) == 0)
                names.emplace_back(*v, std::strchr(*v, '=') - *v);
        for (const std::string &n : names) unsetenv(n.c_str());
        setenv("GRAVLIN_HOME", home.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Set last, so a test's own values win over the defaults above.
        for (const auto &[k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        dup2(o[1], 1);
        dup2(e[1], 2);
        for (int fd : {o[0], o[1], e[0], e[1]}) close(fd);
        std::vector<char *> argv{const_cast<char *>(GRAVLIN_BIN)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(GRAVLIN_BIN, argv.data());
        // Skips the exit handlers and stream buffers inherited from the test process.
        _exit(127);
    }
    // While the parent held a write end, its reads would never see the end of the output.
    close(o[1]);
    close(e[1]);
    out = o[0];
    err = e[0];
}

RunningCopy::~RunningCopy() {
    if (pid > 0 && status < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    for (int fd : {out, err})
        if (fd >= 0) close(fd);
}

bool RunningCopy::read_until(const char *text, bool in_err) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(HANG_GUARD_S);
    const std::string &seen = in_err ? err_text : out_text;
    // Without a text this reads until both pipes have ended, which counts as success; with one,
    // text read earlier counts too.
    while (!text || seen.find(text) == std::string::npos) {
        if (out < 0 && err < 0) return !text;
        const int left =
            (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return false;
        // poll passes over a negative descriptor, so a pipe that has ended needs no special case.
        pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
        if (poll(fds, 2, left) < 0) return false;
        for (int i = 0; i < 2; i++) {
            int &fd = i == 0 ? out : err;
            if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[65536];
            const ssize_t got = read(fd, buf, sizeof buf);
            if (got <= 0) {
                close(fd);
                fd = -1;
            } else {
                (i == 0 ? out_text : err_text).append(buf, (size_t)got);
            }
        }
    }
    return true;
}

// Never to a pid that is no child of ours: kill(-1, ...) would reach every process.
void RunningCopy::stop() { signal(SIGSTOP); }

void RunningCopy::signal(int sig) {
    if (pid > 0 && status < 0) kill(pid, sig);
}

int RunningCopy::finish() {
    if (pid <= 0) return status;
    // A stopped child could neither write on nor close its pipes.
    signal(SIGCONT);
    // Its output still open past the hang guard: it would never end.
    if (!read_until(nullptr)) kill(pid, SIGKILL);
    int st = 0;
    waitpid(pid, &st, 0);
    // A death by signal follows the shell's convention: SIGKILL, 9, gives 137.
    status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status;
}

// Non-blocking, so the open returns even before a writer has come.
int held_fifo_open(const std::string &fifo) { return open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

std::string held_fifo_line(int fd) {
    std::string line;
    while (fd >= 0 && line.find('\n') == std::string::npos) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, HANG_GUARD_S * 1000) <= 0) break;
        char buf[512];
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got <= 0) break;
        line.append(buf, (size_t)got);
    }
    // With no newline found, the whole partial text is returned.
    return line.substr(0, line.find('\n'));
}
