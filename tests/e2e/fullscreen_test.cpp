// Full screen asked for and left again on an X server of the test's own
// (Xvfb): with no window manager (the program covers the screen with the
// window itself, in one run and into the next), under one that cannot grant
// full screen (twm), and under one that grants it (openbox), at once or
// late.  After every F11 the window's size and place are read from the
// server, and the picture is drawn for the window it is shown in and fits
// it; a window manager's late answer is followed whenever it comes.  The
// real binary runs on the x11 driver; the test presses the keys and closes
// the window through the X server, and reads what the presentation computed
// from the program's GV_VIDLOG lines as they come.  Nothing waits on time:
// a late answer is made late by stopping the window manager until the
// program has said what it did with the key, the menu is held inside a save
// while a key is pressed, and every wait is for a line, a FIFO or an X
// event.
#include <gtest/gtest.h>

#include "test_util.h"
#include "x_server.h"

// After the test headers: Xlib's macros (None, Bool, Status) would stand
// in their way.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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

// The window titled "Gravlin" among the children of `under`, or a level
// further down (under a window manager, it is in the manager's frame).
Window find_window(Display *d, Window under, int levels = 2) {
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned int n = 0;
    if (levels <= 0 || !XQueryTree(d, under, &root, &parent, &children, &n)) return 0;
    for (unsigned int i = 0; i < n && !found; i++) {
        char *name = nullptr;
        if (XFetchName(d, children[i], &name) && name) {
            if (std::strcmp(name, "Gravlin") == 0) found = children[i];
            XFree(name);
        }
    }
    for (unsigned int i = 0; i < n && !found; i++) found = find_window(d, children[i], levels - 1);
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

// The window's place on the screen and its size, as the server has them.
struct Place {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Place &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Place &p) {
    return os << p.width << "x" << p.height << " at " << p.x << "," << p.y;
}

Place window_place(Display *d, Window w) {
    Place p;
    window_size(d, w, &p.width, &p.height);
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child);
    return p;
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

// Waits for the next X event that `wanted` accepts, until the hang guard.
template <typename Wanted>
bool next_x_event(Display *d, const Clock::time_point &deadline, Wanted wanted) {
    for (;;) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (wanted(e)) return true;
        }
        const long left = (long)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, (int)left);
    }
}

Clock::time_point hang_guard() { return Clock::now() + std::chrono::seconds(HANG_GUARD_S); }

bool has_property(Display *d, Window w, const char *name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1, False, AnyPropertyType, &type,
                                          &format, &count, &left, &data);
    if (data) XFree(data);
    return status == Success && type != 0;
}

// Until the root window carries `name` (a window manager says what it can
// once it has started).
bool wait_root_property(Display *d, const char *name) {
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, PropertyChangeMask);
    XSync(d, False);
    const Atom atom = XInternAtom(d, name, False);
    if (has_property(d, root, name)) return true;
    return next_x_event(d, hang_guard(), [&](const XEvent &e) {
        return e.type == PropertyNotify && e.xproperty.window == root && e.xproperty.atom == atom &&
               has_property(d, root, name);
    });
}

Window parent_of(Display *d, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    return parent;
}

// Until a window manager has taken the window in (put it in a frame of its
// own).  The window's structure events are selected first.
bool wait_managed(Display *d, Window w) {
    if (parent_of(d, w) != DefaultRootWindow(d)) return true;
    return next_x_event(d, hang_guard(), [&](const XEvent &e) {
        return e.type == ReparentNotify && e.xreparent.window == w && e.xreparent.parent != DefaultRootWindow(d);
    });
}

// Until the window has the size `width` x `height` on the server.
bool wait_size(Display *d, Window w, int width, int height) {
    int ww = 0, wh = 0;
    window_size(d, w, &ww, &wh);
    if (ww == width && wh == height) return true;
    return next_x_event(d, hang_guard(), [&](const XEvent &e) {
        return e.type == ConfigureNotify && e.xconfigure.window == w && e.xconfigure.width == width &&
               e.xconfigure.height == height;
    });
}

// Until the window manager has the window in full screen, or out of it, by
// its word on the window.
bool wait_wm_state(Display *d, Window w, bool full) {
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    auto says_full = [&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char *data = nullptr;
        bool found = false;
        if (XGetWindowProperty(d, w, state, 0, 64, False, XA_ATOM, &type, &format, &count, &left, &data) == Success &&
            data && format == 32)
            for (unsigned long i = 0; i < count; i++) found = found || ((const unsigned long *)data)[i] == fullscreen;
        if (data) XFree(data);
        return found;
    };
    if (says_full() == full) return true;
    return next_x_event(d, hang_guard(), [&](const XEvent &e) {
        return e.type == PropertyNotify && e.xproperty.window == w && e.xproperty.atom == state && says_full() == full;
    });
}

// Until the window manager has dealt with everything asked of it so far, so
// that stopping it then leaves nothing half done: it answers a request for
// the frame of a window of the test's own (never shown) after what came
// before, by setting a property there that the test has just removed.
bool wait_wm_idle(Display *d, Window probe) {
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    XDeleteProperty(d, probe, extents);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = probe;
    e.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    e.xclient.format = 32;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    return next_x_event(d, hang_guard(), [&](const XEvent &ev) {
        return ev.type == PropertyNotify && ev.xproperty.window == probe && ev.xproperty.atom == extents &&
               ev.xproperty.state == PropertyNewValue;
    });
}

// What the root window says of a window manager, set by the test itself
// with none running: full screen supported, by a check window that is
// there, or by one that is gone (a window manager that has quit).
enum class WmWord { none, live, gone };

void say_full_screen_supported(Display *d, WmWord word) {
    if (word == WmWord::none) return;
    const Window root = DefaultRootWindow(d);
    const Window check = XCreateSimpleWindow(d, root, -1, -1, 1, 1, 0, 0, 0);
    const Atom check_atom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const long check_id = (long)check;
    XChangeProperty(d, check, check_atom, XA_WINDOW, 32, PropModeReplace, (const unsigned char *)&check_id, 1);
    XChangeProperty(d, root, check_atom, XA_WINDOW, 32, PropModeReplace, (const unsigned char *)&check_id, 1);
    const long supported[] = {(long)check_atom, (long)XInternAtom(d, "_NET_WM_STATE", False),
                              (long)XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False)};
    XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    (const unsigned char *)supported, 3);
    if (word == WmWord::gone) XDestroyWindow(d, check);
    XSync(d, False);
}

struct DisplayClose {
    void operator()(Display *d) const { XCloseDisplay(d); }
};

// One X server of the test's own, perhaps a window manager on it, and the
// program on its first page, its window found and its size events heard.
struct Desktop {
    TempDir tmp;
    PlainXServer x;
    std::unique_ptr<Display, DisplayClose> display;
    Child wm;
    Child gravlin;
    Window window = 0;
    Display *d() const { return display.get(); }

    // The program's next GV_VIDLOG line.
    bool next_presented(std::string *line, Presented *p) {
        while (gravlin.out.next_starting("display: ", line))
            if (parse_presented(*line, p)) return true;
        return false;
    }
};

// Starts it all; a failed expectation (or a missing program: skipped) says
// so itself.  `wm` is the window manager's path, or "" for none; `env`
// holds switches of the program's run besides the test's own.
void start_desktop(Desktop *s, const std::string &xvfb, const std::string &wm, WmWord word,
                   const std::vector<std::pair<std::string, std::string>> &env = {}) {
    ASSERT_TRUE(s->x.start(xvfb)) << "Xvfb gave no display number";
    mk_make_dirs(s->tmp / "wm");
    s->display.reset(XOpenDisplay(s->x.display.c_str()));
    ASSERT_NE(s->d(), nullptr) << s->x.display;
    say_full_screen_supported(s->d(), word);
    if (!wm.empty()) {
        // Its settings are the system's, not those of whoever runs the
        // test, and it joins no desktop session.
        const bool openbox = wm.find("openbox") != std::string::npos;
        std::vector<std::string> argv{wm};
        if (openbox) argv.emplace_back("--sm-disable");
        ASSERT_TRUE(s->wm.start(argv,
                                {{"DISPLAY", s->x.display},
                                 {"HOME", s->tmp / "wm"},
                                 {"XDG_CONFIG_HOME", s->tmp / "wm/config"},
                                 {"XDG_CACHE_HOME", s->tmp / "wm/cache"},
                                 {"XDG_DATA_HOME", s->tmp / "wm/data"}},
                                {"SESSION_MANAGER"}, ""));
        // One that grants full screen says so on the root window once it
        // runs; it then takes in the program's window as it appears.
        if (openbox) {
            ASSERT_TRUE(wait_root_property(s->d(), "_NET_SUPPORTING_WM_CHECK")) << wm << " never started";
        }
    }

    const std::string game = make_game_folder(s->tmp, 1, true, false, "g");
    mk_make_dirs(s->tmp / "cwd");
    std::vector<std::string> unset;
    for (char **e = environ; *e; e++)
        if (std::strncmp(*e, "GV_", 3) == 0 || std::strncmp(*e, "GRAVLIN_", 8) == 0)
            unset.emplace_back(*e, std::strchr(*e, '=') - *e);
    // The media layer's x11 driver talks to D-Bus, whose library keeps a
    // block to the end of the process: not this program's leak, for the
    // sanitizer build's leak check.
    write_text(s->tmp / "lsan.supp", "leak:libdbus-1.so\n");
    std::vector<std::pair<std::string, std::string>> run_env{
        {"GRAVLIN_HOME", s->tmp / "home"},
        {"SDL_VIDEODRIVER", "x11"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"DISPLAY", s->x.display},
        {"GV_NOINTRO", "1"},
        {"GV_VIDLOG", "1"},
        {"LSAN_OPTIONS", "suppressions=" + (s->tmp / "lsan.supp")}};
    run_env.insert(run_env.end(), env.begin(), env.end());
    ASSERT_TRUE(s->gravlin.start({GRAVLIN_BIN, "-data", game}, run_env, unset, s->tmp / "err.txt"));
    std::string line;
    Presented p;
    ASSERT_TRUE(s->gravlin.out.next_starting("display: shown:", &line))
        << s->gravlin.out.all << read_text(s->tmp / "err.txt");
    ASSERT_TRUE(parse_presented(line, &p)) << line;
    expect_fits(p, 960, 720, line);
    s->window = find_window(s->d(), DefaultRootWindow(s->d()));
    ASSERT_NE(s->window, 0u) << "no window titled Gravlin on " << s->x.display;
    XSelectInput(s->d(), s->window, StructureNotifyMask | PropertyChangeMask);
    XSync(s->d(), False);
    if (!wm.empty()) {
        ASSERT_TRUE(wait_managed(s->d(), s->window)) << wm << " never took the window in";
    }
}

void close_desktop(Desktop *s) {
    close_window(s->d(), s->window);
    EXPECT_EQ(s->gravlin.finish(), 0) << s->gravlin.out.all << read_text(s->tmp / "err.txt");
}

// A window manager's path, or "" when the test cannot have one.
std::string wm_binary(const char *name) { return name ? find_in_path(name) : ""; }

// What the program says once on its console where a window manager runs
// that cannot grant full screen.
const char *const NOT_GRANTED_LINE =
    "gravlin: full screen is not granted by the window manager; the window stays as it is\n";

size_t count_of(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
    return n;
}

// Where no window manager grants full screen: with none running at all the
// window covers the screen (sized and placed there by the program) and
// goes back to its own size and place; under one that cannot grant it, the
// window keeps its size through every F11, and the player is told once.
struct NoGrantCase {
    const char *name;
    const char *wm;  // its program, or null for none
    WmWord word;     // what the root window says of full screen besides
    bool covers;     // the program covers the screen itself
};

void PrintTo(const NoGrantCase &c, std::ostream *os) { *os << c.name; }

class FullScreenNotGranted : public testing::TestWithParam<NoGrantCase> {};

TEST_P(FullScreenNotGranted, TheWindowCoversTheScreenOnlyWhereNoWindowManagerRuns) {
    const NoGrantCase &c = GetParam();
    const std::string xvfb = find_in_path("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "no Xvfb (Debian's xvfb package) to give an X server";
    const std::string wm = wm_binary(c.wm);
    if (c.wm && wm.empty()) GTEST_SKIP() << "no " << c.wm << " (Debian's " << c.wm << " package) to manage the window";
    Desktop s;
    start_desktop(&s, xvfb, wm, c.word);
    if (HasFatalFailure()) return;
    const Place own = window_place(s.d(), s.window);
    const Place screen{0, 0, 1280, 1024};

    std::string line;
    Presented p;
    for (int toggle = 0; toggle < 4; toggle++) {
        SCOPED_TRACE(testing::Message() << "F11 number " << toggle + 1);
        const bool on = c.covers && toggle % 2 == 0;
        send_key(s.d(), s.window, XK_F11);
        ASSERT_TRUE(s.gravlin.out.next_starting("display: full screen", &line)) << s.gravlin.out.all;
        ASSERT_TRUE(parse_presented(line, &p)) << line;
        EXPECT_EQ(p.what, !c.covers ? "full screen not granted" : on ? "full screen on" : "full screen off") << line;
        const Place now = window_place(s.d(), s.window);
        if (c.covers) {
            EXPECT_EQ(now, on ? screen : own);
        }
        EXPECT_EQ(now.width, on ? 1280 : 960);
        EXPECT_EQ(now.height, on ? 1024 : 720);
        expect_fits(p, now.width, now.height, line);
    }
    close_desktop(&s);
    EXPECT_EQ(count_of(read_text(s.tmp / "err.txt"), NOT_GRANTED_LINE), c.covers ? 0u : 1u)
        << read_text(s.tmp / "err.txt");
}

INSTANTIATE_TEST_SUITE_P(
    FullScreen, FullScreenNotGranted,
    testing::Values(NoGrantCase{"NoWindowManager", nullptr, WmWord::none, true},
                    // An older kind of window manager, which knows nothing of full screen.
                    NoGrantCase{"Twm", "twm", WmWord::none, false},
                    // A window manager's word left by one that has quit.
                    NoGrantCase{"CheckWindowGone", nullptr, WmWord::gone, true},
                    // The whole word, its check window there, and none running to answer.
                    NoGrantCase{"WordWithNoneRunning", nullptr, WmWord::live, true}),
    [](const testing::TestParamInfo<NoGrantCase> &param) { return std::string(param.param.name); });

// With no window manager, full screen taken in the menu holds in the race
// the menu starts: the race's first picture is drawn for the screen, and
// F11 there gives the window its own size and place back.  The menu's key
// script saves a picture before it goes on to the race, and the test holds
// it inside that save while it presses F11: the key is then taken in by
// the menu's next frame, long before the script's next keys can leave.
TEST(FullScreen, FullScreenWithoutAWindowManagerHoldsIntoTheNextRun) {
    const std::string xvfb = find_in_path("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "no Xvfb (Debian's xvfb package) to give an X server";
    Desktop s;
    const std::string fifo = s.tmp / "held";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Open before the program starts, not blocking, so that its open never
    // waits and a program that ends without holding still wakes the test.
    const int held = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    start_desktop(&s, xvfb, "", WmWord::none,
                  {{"GV_MENU_KEYS", "SEEEE"}, {"GV_HOLDSAVE", "made," + fifo}, {"GV_LOADHOLD", "0"}});
    if (HasFatalFailure()) {
        close(held);
        return;
    }
    const Place own = window_place(s.d(), s.window);
    const Place screen{0, 0, 1280, 1024};

    // The menu held inside the script's save: its temporary's path.
    LineReader hold;
    hold.fd = held;
    std::string line;
    ASSERT_TRUE(hold.next(&line)) << s.gravlin.out.all << read_text(s.tmp / "err.txt");
    EXPECT_NE(line.find("menu_script_0.ppm."), std::string::npos) << line;
    send_key(s.d(), s.window, XK_F11);
    XSync(s.d(), False);
    close(hold.fd);  // the menu goes on
    hold.fd = -1;

    Presented p;
    ASSERT_TRUE(s.gravlin.out.next_starting("display: full screen", &line)) << s.gravlin.out.all;
    ASSERT_TRUE(parse_presented(line, &p)) << line;
    EXPECT_EQ(p.what, "full screen on") << line;
    EXPECT_EQ(window_place(s.d(), s.window), screen);
    expect_fits(p, 1280, 1024, line);

    // The race's first picture: its own run, in the menu's window (the one
    // window of the process) as the menu left it.
    ASSERT_TRUE(s.gravlin.out.next_starting("display: shown:", &line)) << s.gravlin.out.all;
    ASSERT_TRUE(parse_presented(line, &p)) << line;
    EXPECT_EQ(window_place(s.d(), s.window), screen);
    expect_fits(p, 1280, 1024, line);

    send_key(s.d(), s.window, XK_F11);
    ASSERT_TRUE(s.gravlin.out.next_starting("display: full screen", &line)) << s.gravlin.out.all;
    ASSERT_TRUE(parse_presented(line, &p)) << line;
    EXPECT_EQ(p.what, "full screen off") << line;
    EXPECT_EQ(window_place(s.d(), s.window), own);
    expect_fits(p, own.width, own.height, line);
    close_desktop(&s);
}

// Under a window manager that grants full screen, at once or late (stopped
// until the program has said what it did with the key): the window takes
// the screen and gives it back, and the picture follows it each time.
TEST(FullScreen, ThePictureFollowsAWindowManagerThatGrantsFullScreenEarlyOrLate) {
    const std::string xvfb = find_in_path("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "no Xvfb (Debian's xvfb package) to give an X server";
    const std::string wm = find_in_path("openbox");
    if (wm.empty()) GTEST_SKIP() << "no openbox (Debian's openbox package) to grant full screen";
    Desktop s;
    start_desktop(&s, xvfb, wm, WmWord::none);
    if (HasFatalFailure()) return;
    const Window probe = XCreateSimpleWindow(s.d(), DefaultRootWindow(s.d()), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(s.d(), probe, PropertyChangeMask);

    struct Step {
        bool on;    // asks for full screen, or leaves it
        bool late;  // the window manager answers only once the program has said its line
    };
    const Step steps[] = {{true, false}, {false, false}, {true, true}, {false, true}, {true, true}, {false, false},
                          {true, false}, {false, true}};
    std::string line;
    Presented p;
    int before_w = 960, before_h = 720;
    for (size_t n = 0; n < std::size(steps); n++) {
        const Step &step = steps[n];
        SCOPED_TRACE(testing::Message() << "F11 number " << n + 1 << (step.late ? ", answered late" : ""));
        if (step.late) {
            ASSERT_TRUE(wait_wm_idle(s.d(), probe)) << "openbox does not answer";
            ASSERT_TRUE(s.wm.pause()) << "openbox could not be stopped";
        }
        send_key(s.d(), s.window, XK_F11);
        ASSERT_TRUE(s.gravlin.out.next_starting("display: full screen", &line)) << s.gravlin.out.all;
        ASSERT_TRUE(parse_presented(line, &p)) << line;
        ASSERT_EQ(p.what, step.on ? "full screen on" : "full screen off") << line;
        if (step.late) {
            // Nothing has answered yet: the window and the picture are as they were.
            int ww = 0, wh = 0;
            window_size(s.d(), s.window, &ww, &wh);
            EXPECT_EQ(ww, before_w);
            EXPECT_EQ(wh, before_h);
            expect_fits(p, before_w, before_h, line);
            ASSERT_TRUE(s.wm.resume());
        }
        const int want_w = step.on ? 1280 : 960, want_h = step.on ? 1024 : 720;
        ASSERT_TRUE(wait_size(s.d(), s.window, want_w, want_h)) << "the window never became " << want_w << "x"
                                                                  << want_h;
        ASSERT_TRUE(wait_wm_state(s.d(), s.window, step.on)) << "openbox never said the window is "
                                                             << (step.on ? "in" : "out of") << " full screen";
        // The frames presented while the window changed size may be drawn
        // for the size it had; the program follows it, and says so.
        while (!(p.window_w == want_w && p.window_h == want_h && p.drawn_w == want_w && p.drawn_h == want_h))
            ASSERT_TRUE(s.next_presented(&line, &p)) << "the picture never followed the window to " << want_w << "x"
                                                      << want_h << "\n"
                                                      << s.gravlin.out.all;
        expect_fits(p, want_w, want_h, line);
        before_w = want_w;
        before_h = want_h;
    }
    close_desktop(&s);
}

}  // namespace
