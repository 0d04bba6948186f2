// Full screen asked for and left again on a plain X server (Xvfb, no window
// manager, which grants no full screen): after every F11 the picture is
// drawn for the window it is shown in and fits it.  The real binary runs on
// the x11 driver; the test presses the keys and closes the window through
// the X server, and reads what the presentation computed from the
// program's GV_VIDLOG lines as they come.
#include <gtest/gtest.h>

#include "test_util.h"

// After the test headers: Xlib's macros (None, Bool, Status) would stand
// in their way.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string find_in_path(const char *name) {
    const char *path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(at, end - at) + "/" + name;
        if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

// Reads a pipe line by line until the deadline; "" at its end or the deadline.
struct LineReader {
    int fd = -1;
    std::string buffer, all;
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(HANG_GUARD_S);
    bool next(std::string *line) {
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
    // The next line that begins with `prefix`.
    bool next_starting(const std::string &prefix, std::string *line) {
        while (next(line))
            if (line->rfind(prefix, 0) == 0) return true;
        return false;
    }
};

// A child process with its standard output on a pipe; stopped with
// `stop_signal` and reaped if the test ends first.
struct Child {
    pid_t pid = -1;
    int stop_signal = SIGKILL;
    LineReader out;
    ~Child() {
        if (pid > 0) {
            kill(pid, stop_signal);
            waitpid(pid, nullptr, 0);
        }
        if (out.fd >= 0) close(out.fd);
    }
    // Starts argv[0] with the variables of `env` set and those of `unset`
    // removed; standard error to the file `err` (or /dev/null); `keep_fd`
    // stays open in the child.
    bool start(const std::vector<std::string> &argv, const std::vector<std::pair<std::string, std::string>> &env,
               const std::vector<std::string> &unset, const std::string &err, int keep_fd = -1) {
        int p[2];
        if (pipe(p) != 0) return false;
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            for (const auto &[k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            for (const auto &k : unset) unsetenv(k.c_str());
            dup2(p[1], 1);
            const int e = open(err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (e >= 0) dup2(e, 2);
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
    // The exit status once it ends (the rest of its output read), or -1.
    int finish() {
        std::string line;
        while (out.next(&line)) {
        }
        int st = 0;
        if (waitpid(pid, &st, 0) != pid) return -1;
        pid = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
};

// A plain X server of the test's own, on the first free display number.
struct PlainXServer {
    Child server;
    std::string display;
    bool start(const std::string &xvfb) {
        server.stop_signal = SIGTERM;  // it removes its lock and socket
        int p[2];
        if (pipe(p) != 0) return false;
        const bool started = server.start({xvfb, "-displayfd", std::to_string(p[1]), "-screen", "0", "1280x1024x24",
                                           "-nolisten", "tcp"},
                                          {}, {}, "", p[1]);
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
        if (number.fd >= 0) close(number.fd);
        if (!said || line.empty()) return false;
        display = ":" + line;
        return true;
    }
};

// A GV_VIDLOG line: "display: WHAT: window WxH, drawn for WxH, picture WxH at X,Y".
struct Presented {
    std::string what;
    int window_w = 0, window_h = 0, drawn_w = 0, drawn_h = 0, pic_w = 0, pic_h = 0, pic_x = 0, pic_y = 0;
};

bool parse_presented(const std::string &line, Presented *p) {
    const size_t colon = line.find(": window ");
    if (line.rfind("display: ", 0) != 0 || colon == std::string::npos) return false;
    p->what = line.substr(9, colon - 9);
    return std::sscanf(line.c_str() + colon, ": window %dx%d, drawn for %dx%d, picture %dx%d at %d,%d", &p->window_w,
                       &p->window_h, &p->drawn_w, &p->drawn_h, &p->pic_w, &p->pic_h, &p->pic_x, &p->pic_y) == 8;
}

// The picture is drawn for the window's own size, lies inside it and fills
// it across or down, at the frame's 4 : 3.
void expect_fits(const Presented &p, int window_w, int window_h, const std::string &line) {
    EXPECT_EQ(p.window_w, window_w) << line;
    EXPECT_EQ(p.window_h, window_h) << line;
    EXPECT_EQ(p.drawn_w, p.window_w) << line;
    EXPECT_EQ(p.drawn_h, p.window_h) << line;
    EXPECT_GE(p.pic_x, 0) << line;
    EXPECT_GE(p.pic_y, 0) << line;
    EXPECT_LE(p.pic_x + p.pic_w, p.window_w) << line;
    EXPECT_LE(p.pic_y + p.pic_h, p.window_h) << line;
    EXPECT_TRUE(p.pic_w >= p.window_w - 1 || p.pic_h >= p.window_h - 1) << line;
    EXPECT_NEAR(p.pic_w * 3, p.pic_h * 4, 8) << line;
}

// The top-level window titled "Gravlin".
Window find_window(Display *d) {
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned int n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
    for (unsigned int i = 0; i < n && !found; i++) {
        char *name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (std::strcmp(name, "Gravlin") == 0) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

void window_size(Display *d, Window w, int *width, int *height) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned int ww = 0, wh = 0, border = 0, depth = 0;
    XGetGeometry(d, w, &root, &x, &y, &ww, &wh, &border, &depth);
    *width = (int)ww;
    *height = (int)wh;
}

void send_key(Display *d, Window w, KeySym sym) {
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = d;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.subwindow = 0;
        e.xkey.time = CurrentTime;
        e.xkey.same_screen = True;
        e.xkey.keycode = XKeysymToKeycode(d, sym);
        XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(d);
}

void close_window(Display *d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

}  // namespace

TEST(FullScreen, ThePictureFitsTheWindowAfterEveryToggleWithoutAWindowManager) {
    const std::string xvfb = find_in_path("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "no Xvfb (Debian's xvfb package) to give a plain X server";
    TempDir tmp;
    PlainXServer x;
    ASSERT_TRUE(x.start(xvfb)) << "Xvfb gave no display number";
    Display *d = XOpenDisplay(x.display.c_str());
    ASSERT_NE(d, nullptr) << x.display;

    const std::string game = make_game_folder(tmp, 1, true, false, "g");
    mk_make_dirs(tmp / "cwd");
    std::vector<std::string> unset;
    for (char **e = environ; *e; e++)
        if (std::strncmp(*e, "GV_", 3) == 0 || std::strncmp(*e, "GRAVLIN_", 8) == 0)
            unset.emplace_back(*e, std::strchr(*e, '=') - *e);
    // The media layer's x11 driver talks to D-Bus, whose library keeps a
    // block to the end of the process: not this program's leak, for the
    // sanitizer build's leak check.
    write_text(tmp / "lsan.supp", "leak:libdbus-1.so\n");
    Child gravlin;
    ASSERT_TRUE(gravlin.start({GRAVLIN_BIN, "-data", game},
                              {{"GRAVLIN_HOME", tmp / "home"},
                               {"SDL_VIDEODRIVER", "x11"},
                               {"SDL_AUDIODRIVER", "dummy"},
                               {"DISPLAY", x.display},
                               {"GV_NOINTRO", "1"},
                               {"GV_VIDLOG", "1"},
                               {"LSAN_OPTIONS", "suppressions=" + (tmp / "lsan.supp")}},
                              unset, tmp / "err.txt"));

    std::string line;
    Presented p;
    ASSERT_TRUE(gravlin.out.next_starting("display: shown:", &line)) << gravlin.out.all << read_text(tmp / "err.txt");
    ASSERT_TRUE(parse_presented(line, &p)) << line;
    expect_fits(p, 960, 720, line);
    const Window w = find_window(d);
    ASSERT_NE(w, 0u) << "no window titled Gravlin on " << x.display;

    // Asked for four times: each time the window stays as it is, and so
    // does the picture.
    for (int toggle = 1; toggle <= 4; toggle++) {
        SCOPED_TRACE(testing::Message() << "F11 number " << toggle);
        send_key(d, w, XK_F11);
        ASSERT_TRUE(gravlin.out.next_starting("display: full screen", &line)) << gravlin.out.all;
        ASSERT_TRUE(parse_presented(line, &p)) << line;
        EXPECT_EQ(p.what, "full screen not granted") << line;
        int ww = 0, wh = 0;
        window_size(d, w, &ww, &wh);
        EXPECT_EQ(ww, 960);
        EXPECT_EQ(wh, 720);
        expect_fits(p, ww, wh, line);
    }
    close_window(d, w);
    EXPECT_EQ(gravlin.finish(), 0) << gravlin.out.all << read_text(tmp / "err.txt");
    XCloseDisplay(d);
}
