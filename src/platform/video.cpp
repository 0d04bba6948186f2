// The window, the frame texture, presentation and PPM pictures.
#include "platform/video.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/app.h"
#include "platform/env.h"
#include "platform/keys.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/fps_overlay.h"

FrameBuffers g_fb;

namespace {

// What a GV_VIDLOG line tells: the window's size, the size the renderer
// draws for and where in it the picture lands, in pixels.
struct Presentation {
    int window_w = 0, window_h = 0, drawn_w = 0, drawn_h = 0, pic_w = 0, pic_h = 0, pic_x = 0, pic_y = 0;
    bool operator==(const Presentation &) const = default;
};

// GV_VIDLOG's lines of a run: the first presented frame, the frame after
// each full-screen toggle, and each one that presents otherwise than the
// last said.
struct VidRun {
    bool shown_said = false;
    const char *toggle_said = nullptr;  // what the last toggle did, until a frame shows it
    Presentation last_said;
};

VidRun g_vid;

}  // namespace

void vid_reset_run() {
    g_fb = FrameBuffers{};
    g_vid = VidRun{};
}

void vid_alloc_frame_buffers() {
    if (!g_fb.colour) g_fb.colour = (uint32_t *)mem_calloc(FRAME_MAX_PIXELS, sizeof(uint32_t));
    if (!g_fb.depth) g_fb.depth = (float *)mem_calloc(FRAME_MAX_PIXELS, sizeof(float));
    if (!g_fb.object_id) g_fb.object_id = (int16_t *)mem_calloc(FRAME_MAX_PIXELS, sizeof(int16_t));
    if (!g_fb.palette_index) g_fb.palette_index = (int16_t *)mem_calloc(FRAME_MAX_PIXELS, sizeof(int16_t));
}

void vid_alloc_colour_buffer() {
    if (!g_fb.colour) g_fb.colour = (uint32_t *)mem_alloc((size_t)FRAME_MAX_PIXELS * sizeof(uint32_t));
}

namespace {

// An accelerated renderer with vertical sync first; a machine without one
// (no GPU, or the dummy driver of headless runs) gets SDL's software one.
SDL_Renderer *make_renderer(SDL_Window *window) {
    SDL_Renderer *r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    bool software = false;
    if (!r) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
        software = r != nullptr;
    }
    if (!r) {
        std::fprintf(stderr, "no %s: %s\n", "renderer", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) {
        std::printf("display: %s%s, vsync %s\n", info.name, software ? " (no accelerated renderer)" : "",
                    (info.flags & SDL_RENDERER_PRESENTVSYNC) ? "on" : "NOT given by the driver");
    }
    SDL_RenderSetLogicalSize(r, VID_LOGICAL_WIDTH, VID_LOGICAL_HEIGHT);
    return r;
}

bool frame_ready(int width, int height) {
    return g_fb.colour && width > 0 && height > 0 && (long long)width * height <= FRAME_MAX_PIXELS;
}

}  // namespace

SDL_Window *vid_open_window(SDL_Renderer **renderer) {
    // Video already started: the window is made (or could not be) for good.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (renderer) *renderer = (SDL_Renderer *)app_slot_get(SLOT_RENDERER);
        return (SDL_Window *)app_slot_get(SLOT_WINDOW);
    }
    if (renderer) *renderer = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return nullptr;
    }
    // Made hidden and shown once its renderer is there: a renderer of
    // another kind than the window makes the media layer build the window
    // anew, and a shown window is hidden and shown again for it, each time
    // waiting for the window manager (seconds on a busy desktop).
    SDL_Window *w = SDL_CreateWindow("Gravlin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, VID_LOGICAL_WIDTH,
                                     VID_LOGICAL_HEIGHT, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    SDL_Renderer *r = nullptr;
    if (!w) {
        std::fprintf(stderr, "no %s: %s\n", "window", SDL_GetError());
    } else {
        r = make_renderer(w);
        SDL_ShowWindow(w);
    }
    app_slot_set(SLOT_WINDOW, w);
    app_slot_set(SLOT_RENDERER, r);
    if (renderer) *renderer = r;
    return w;
}

SDL_Texture *vid_frame_texture(int width, int height) {
    SDL_Renderer *r = (SDL_Renderer *)app_slot_get(SLOT_RENDERER);
    if (!r) return nullptr;
    SDL_Texture *t = (SDL_Texture *)app_slot_get(SLOT_FRAME_TEXTURE);
    if (t) {
        int w = 0, h = 0;
        if (SDL_QueryTexture(t, nullptr, nullptr, &w, &h) == 0 && w == width && h == height) return t;
        SDL_DestroyTexture(t);
    }
    t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    app_slot_set(SLOT_FRAME_TEXTURE, t);
    return t;
}

void vid_present(SDL_Renderer *renderer, SDL_Texture *texture) {
    if (!renderer || !texture) return;
    r_draw_fps();
    vid_upload_frame(texture);
    vid_show_frame(renderer, texture);
}

// Without a display nothing of the window is ever seen: the frame is not
// copied to it (the copy, scaled to the window, would cost more than the
// picture's drawing).
void vid_upload_frame(SDL_Texture *texture) {
    if (!vid_frames_paced()) return;
    int w = 0, h = 0;
    // The frame's rows are the texture's width apart.
    if (texture && SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) == 0 && frame_ready(w, h))
        SDL_UpdateTexture(texture, nullptr, g_fb.colour, w * 4);
}

namespace {

// The window under X: its server and its window there; false elsewhere.
bool window_x11(SDL_Window *w, Display **display, Window *window) {
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(w, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
    *display = wm.info.x11.display;
    *window = wm.info.x11.window;
    return true;
}

// The window's size as the display server has it, for GV_VIDLOG to set
// beside the size the renderer draws for: the media layer keeps a size of
// its own, which it takes itself when its own full screen is asked for or
// left, and a picture drawn for that size is cut or shrunk in the window
// when nothing on the server follows.  Under X the server is asked;
// elsewhere the media layer's size is what the window system last said.
void window_size_shown(SDL_Window *w, int *width, int *height) {
    SDL_GetWindowSize(w, width, height);
    Display *d = nullptr;
    Window xw = 0;
    if (!window_x11(w, &d, &xw)) return;
    Window root = 0;
    int x = 0, y = 0;
    unsigned int ww = 0, wh = 0, border = 0, depth = 0;
    if (XGetGeometry(d, xw, &root, &x, &y, &ww, &wh, &border, &depth) && ww > 0 && wh > 0) {
        *width = (int)ww;
        *height = (int)wh;
    }
}

// The root window of the window's screen: the window manager's word is there.
Window x_root_of(Display *d, Window w) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned int ww = 0, wh = 0, border = 0, depth = 0;
    if (XGetGeometry(d, w, &root, &x, &y, &ww, &wh, &border, &depth) && root) return root;
    return DefaultRootWindow(d);
}

// Xlib ends the process on an error it is not told to expect: a window that
// a property names may be gone by the time it is read (a window manager that
// quit leaves its check window's id behind).
struct XErrorCatch {
    bool caught = false;
};
XErrorCatch g_x_error;

int catch_x_error(Display *, XErrorEvent *) {
    g_x_error.caught = true;
    return 0;
}

// The atoms (or windows: both are 32-bit items) of a window's property of
// type `type`; empty when it has none, or the window is gone.
std::vector<unsigned long> x_property(Display *d, Window w, const char *name, Atom type) {
    std::vector<unsigned long> items;
    XSync(d, False);
    g_x_error.caught = false;
    int (*before)(Display *, XErrorEvent *) = XSetErrorHandler(catch_x_error);
    Atom got_type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &got_type, &format,
                                          &count, &left, &data);
    XSync(d, False);
    XSetErrorHandler(before);
    if (status == Success && !g_x_error.caught && data && got_type == type && format == 32) {
        // Xlib hands 32-bit items out as longs.
        const unsigned long *values = reinterpret_cast<const unsigned long *>(data);
        items.assign(values, values + count);
    }
    if (data) XFree(data);
    return items;
}

bool x_property_has(Display *d, Window w, const char *name, Atom type, unsigned long item) {
    for (unsigned long v : x_property(d, w, name, type))
        if (v == item) return true;
    return false;
}

// Whether a window manager runs that can grant full screen: one that says
// so on the root window the way every current one does (its check window
// still there and naming itself, and full screen among what it supports).
// Without one (no window manager, or an older kind without that word) the
// request would never be answered, however long one waited; with one, it is
// its own to answer, at its own pace.
bool x_wm_does_full_screen(Display *d, Window root) {
    const std::vector<unsigned long> check = x_property(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty() || !check[0]) return false;
    if (!x_property_has(d, (Window)check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, check[0])) return false;
    return x_property_has(d, root, "_NET_SUPPORTED", XA_ATOM, XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
}

// Whether a window manager runs at all: it is the one client that has the
// mapping and placing of the root window's children redirected to itself,
// and the root window's event masks of all clients show whether one has
// (asking for the redirection to see it refused would, for that moment,
// put other programs' windows in this one's hands).
bool x_wm_runs(Display *d, Window root) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, root, &a)) return true;  // not known: left to whatever runs
    return (a.all_event_masks & SubstructureRedirectMask) != 0;
}

// Asks the window manager to put the window in full screen or take it out.
void x_ask_full_screen(Display *d, Window root, Window w, bool on) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;  // add, remove
    e.xclient.data.l[1] = (long)XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    e.xclient.data.l[2] = 0;
    e.xclient.data.l[3] = 1;  // asked by the program itself
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
}

// The name under which the window keeps whether full screen was asked for:
// it lasts as long as the window does, across runs.
constexpr const char *FULL_SCREEN_ASKED = "gravlin.full_screen_asked";

// With no window manager to grant full screen the program makes the window
// cover the screen itself, and keeps its own place and size to give back;
// the record lives in its slot as long as the window does, across runs.
struct WindowPlace {
    int32_t covering;
    int32_t x, y, width, height;
};

WindowPlace *window_place() {
    auto *p = (WindowPlace *)app_slot_get(SLOT_WINDOW_PLACE);
    if (!p) {
        p = (WindowPlace *)mem_calloc_keep(1, sizeof(WindowPlace));
        app_slot_set(SLOT_WINDOW_PLACE, p);
    }
    return p;
}

// The window over the whole of the screen it is on, raised above the rest;
// its place and size before are kept.  Without a window manager the server
// moves and sizes it at once, and the renderer takes the new size with it.
bool cover_screen(SDL_Window *w) {
    WindowPlace *place = window_place();
    SDL_Rect screen{};
    const int display = SDL_GetWindowDisplayIndex(w);
    if (!place || display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) return false;
    SDL_GetWindowPosition(w, &place->x, &place->y);
    SDL_GetWindowSize(w, &place->width, &place->height);
    place->covering = 1;
    SDL_SetWindowPosition(w, screen.x, screen.y);
    SDL_SetWindowSize(w, screen.w, screen.h);
    SDL_RaiseWindow(w);
    return true;
}

// The window's own place and size given back; false when it was not
// covering the screen.
bool uncover_screen(SDL_Window *w) {
    auto *place = (WindowPlace *)app_slot_get(SLOT_WINDOW_PLACE);
    if (!place || !place->covering) return false;
    place->covering = 0;
    SDL_SetWindowSize(w, place->width, place->height);
    SDL_SetWindowPosition(w, place->x, place->y);
    return true;
}

Presentation presentation_now(SDL_Window *w, SDL_Renderer *renderer) {
    Presentation p;
    window_size_shown(w, &p.window_w, &p.window_h);
    SDL_GetRendererOutputSize(renderer, &p.drawn_w, &p.drawn_h);
    SDL_Rect vp{};
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetViewport(renderer, &vp);
    SDL_RenderGetScale(renderer, &sx, &sy);
    p.pic_w = (int)std::lround(vp.w * sx);
    p.pic_h = (int)std::lround(vp.h * sy);
    p.pic_x = (int)std::lround(vp.x * sx);
    p.pic_y = (int)std::lround(vp.y * sy);
    return p;
}

void say_presentation(const char *what, const Presentation &p) {
    std::printf("display: %s: window %dx%d, drawn for %dx%d, picture %dx%d at %d,%d\n", what, p.window_w, p.window_h,
                p.drawn_w, p.drawn_h, p.pic_w, p.pic_h, p.pic_x, p.pic_y);
}

}  // namespace

// GV_VIDLOG: the first presented frame, the first after each full-screen
// toggle, and every later one where the window, the size drawn for or the
// picture's place changed (a window manager's answer comes when it comes).
void vid_show_frame(SDL_Renderer *renderer, SDL_Texture *texture) {
    if (!renderer || !texture) return;
    if (vid_frames_paced()) {
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
    if (!env_get("GV_VIDLOG")) return;
    SDL_Window *w = (SDL_Window *)app_slot_get(SLOT_WINDOW);
    if (!w) return;
    const Presentation now = presentation_now(w, renderer);
    if (!g_vid.shown_said) say_presentation("shown", now);
    if (g_vid.toggle_said)
        say_presentation(g_vid.toggle_said, now);
    else if (g_vid.shown_said && !(now == g_vid.last_said))
        say_presentation("resized", now);
    g_vid.last_said = now;
    g_vid.shown_said = true;
    g_vid.toggle_said = nullptr;
}

// Full screen is the window manager's to grant, when it will.  Under X the
// request goes to it directly, and the window keeps the size the server
// gives it, whenever that comes: the media layer's own full screen takes the
// screen's size for the window at once, waits a tenth of a second, and
// keeps that size when nothing follows, so that the picture was drawn for a
// size the window did not have (and a window manager slow to answer was
// taken for one that would not).  With no window manager at all (X started
// with the game alone) nobody would answer, and the program sizes and
// places the window over the screen itself.  Under one that cannot grant
// it, the request is not made (it would never be answered), and the player
// is told so once.  Leaving gives the window its own size back: the program
// itself when it covered the screen, else the window manager; one that
// never granted full screen has nothing to give back.
void vid_toggle_fullscreen() {
    SDL_Window *w = (SDL_Window *)app_slot_get(SLOT_WINDOW);
    if (!w) return;
    Display *d = nullptr;
    Window xw = 0;
    if (!window_x11(w, &d, &xw)) {
        const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        g_vid.toggle_said = full ? "full screen off" : "full screen on";
        return;
    }
    if (uncover_screen(w)) {
        g_vid.toggle_said = "full screen off";
        return;
    }
    const Window root = x_root_of(d, xw);
    // Full when asked for and not left since, or when the window manager
    // put the window there itself.
    const bool full = SDL_GetWindowData(w, FULL_SCREEN_ASKED) != nullptr ||
                      x_property_has(d, xw, "_NET_WM_STATE", XA_ATOM,
                                     XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False));
    if (full) {
        x_ask_full_screen(d, root, xw, false);
        SDL_SetWindowData(w, FULL_SCREEN_ASKED, nullptr);
        g_vid.toggle_said = "full screen off";
        return;
    }
    if (!x_wm_runs(d, root) && cover_screen(w)) {
        g_vid.toggle_said = "full screen on";
        return;
    }
    if (!x_wm_does_full_screen(d, root)) {
        g_vid.toggle_said = "full screen not granted";
        if (app_tell_once("full screen not granted"))
            std::fprintf(stderr,
                         "gravlin: full screen is not granted by the window manager; the window stays as it is\n");
        return;
    }
    x_ask_full_screen(d, root, xw, true);
    SDL_SetWindowData(w, FULL_SCREEN_ASKED, w);
    g_vid.toggle_said = "full screen on";
}

void vid_set_title(const char *title) {
    if (auto *w = (SDL_Window *)app_slot_get(SLOT_WINDOW)) SDL_SetWindowTitle(w, title);
}

namespace {

// The frame as a PPM picture; empty when there is no frame to take.
std::vector<uint8_t> ppm_bytes() {
    const int w = g_geom.width, h = g_geom.height;
    std::vector<uint8_t> out;
    if (!frame_ready(w, h)) return out;
    char head[48];
    const int n = std::snprintf(head, sizeof head, "P6\n%d %d\n255\n", w, h);
    out.reserve((size_t)n + (size_t)w * (size_t)h * 3);
    out.insert(out.end(), head, head + n);
    for (int y = 0; y < h; y++) {
        const uint32_t *src = g_fb.colour + (size_t)y * (size_t)w;
        for (int x = 0; x < w; x++) {
            out.push_back((uint8_t)(src[x] >> 16));
            out.push_back((uint8_t)(src[x] >> 8));
            out.push_back((uint8_t)src[x]);
        }
    }
    return out;
}

int no_picture(const char *shown) {
    std::fprintf(stderr, "gravlin: cannot write %s (there is no picture yet)\n", shown);
    return 0;
}

}  // namespace

// A picture is written whole or not at all, as a save is (paths.h); a cut
// picture is no picture.
int vid_save_ppm(const char *name) {
    const std::vector<uint8_t> ppm = ppm_bytes();
    if (ppm.empty()) return no_picture(name);
    return path_write_atomic(name, ppm.data(), ppm.size());
}

int vid_save_ppm_of(uint32_t *colour, const char *name) {
    uint32_t *shown = g_fb.colour;
    g_fb.colour = colour;
    const int saved = vid_save_ppm(name);
    g_fb.colour = shown;
    return saved;
}

int vid_save_ppm_file(const char *path) {
    const std::vector<uint8_t> ppm = ppm_bytes();
    if (ppm.empty() || !path || !*path) return no_picture(path && *path ? path : "(no name)");
    return path_write_file_atomic(path, ppm.data(), ppm.size());
}

void vid_pump_events() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_PumpEvents();
}

const char *vid_current_driver() {
    const char *d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

namespace {
int g_paced_for_test = -1;  // a test's say; kept outside the per-run state
}  // namespace

void vid_pace_frames_for_test(int paced) { g_paced_for_test = paced; }

int vid_frames_paced() {
    if (g_paced_for_test >= 0) return g_paced_for_test;
    const char *d = SDL_GetCurrentVideoDriver();
    return d && std::strcmp(d, "dummy") != 0 && std::strcmp(d, "offscreen") != 0 ? 1 : 0;
}

void vid_close_for_test() {
    if (auto *t = (SDL_Texture *)app_slot_get(SLOT_FRAME_TEXTURE)) SDL_DestroyTexture(t);
    if (auto *r = (SDL_Renderer *)app_slot_get(SLOT_RENDERER)) SDL_DestroyRenderer(r);
    if (auto *w = (SDL_Window *)app_slot_get(SLOT_WINDOW)) SDL_DestroyWindow(w);
    app_slot_set(SLOT_FRAME_TEXTURE, nullptr);
    app_slot_set(SLOT_RENDERER, nullptr);
    app_slot_set(SLOT_WINDOW, nullptr);
    if (auto *place = (WindowPlace *)app_slot_get(SLOT_WINDOW_PLACE)) place->covering = 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
