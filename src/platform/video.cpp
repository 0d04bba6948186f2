// The window, the frame texture, presentation and PPM pictures.
#include "platform/video.h"

#include <SDL.h>
#include <SDL_syswm.h>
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

// GV_VIDLOG's lines of a run: the first presented frame, and the frame
// after each full-screen toggle.
struct VidRun {
    bool shown_said = false;
    const char *toggle_said = nullptr;  // what the last toggle did, until a frame shows it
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

// The window's size as the display server has it.  The media layer keeps a
// size of its own, which it sets itself when full screen is asked for or
// left; where no window manager acts on that request (a plain X server, or
// one that does not grant full screen) nothing tells it otherwise, and the
// renderer draws for a size the window does not have.  Under X the server
// is asked; elsewhere the media layer's size is what the window system
// last said.
void window_size_shown(SDL_Window *w, int *width, int *height) {
    SDL_GetWindowSize(w, width, height);
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(w, &wm) || wm.subsystem != SDL_SYSWM_X11) return;
    Window root = 0;
    int x = 0, y = 0;
    unsigned int ww = 0, wh = 0, border = 0, depth = 0;
    if (XGetGeometry(wm.info.x11.display, wm.info.x11.window, &root, &x, &y, &ww, &wh, &border, &depth) && ww > 0 &&
        wh > 0) {
        *width = (int)ww;
        *height = (int)wh;
    }
}

// GV_VIDLOG: the window's size, the size the renderer draws for and where
// in it the picture lands, in pixels.
void say_presentation(SDL_Renderer *renderer, const char *what) {
    SDL_Window *w = (SDL_Window *)app_slot_get(SLOT_WINDOW);
    if (!w || !renderer) return;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    window_size_shown(w, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    SDL_Rect vp{};
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetViewport(renderer, &vp);
    SDL_RenderGetScale(renderer, &sx, &sy);
    std::printf("display: %s: window %dx%d, drawn for %dx%d, picture %dx%d at %d,%d\n", what, ww, wh, ow, oh,
                (int)std::lround(vp.w * sx), (int)std::lround(vp.h * sy), (int)std::lround(vp.x * sx),
                (int)std::lround(vp.y * sy));
}

}  // namespace

void vid_show_frame(SDL_Renderer *renderer, SDL_Texture *texture) {
    if (!renderer || !texture) return;
    if (vid_frames_paced()) {
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer);
    if (!env_get("GV_VIDLOG")) return;
    if (!g_vid.shown_said) say_presentation(renderer, "shown");
    if (g_vid.toggle_said) say_presentation(renderer, g_vid.toggle_said);
    g_vid.shown_said = true;
    g_vid.toggle_said = nullptr;
}

// Full screen is the window manager's to grant.  The media layer takes the
// screen's size for the window at once and waits a moment for the window to
// follow; when it has not (no window manager, or one that does not grant
// it), the window is left as it was, and so is full screen, so that the
// picture is drawn for the window's own size.  Leaving full screen, the
// window manager gives the window its size back, and the media layer hears
// of it; one that never granted it was never asked to give it back.
void vid_toggle_fullscreen() {
    SDL_Window *w = (SDL_Window *)app_slot_get(SLOT_WINDOW);
    if (!w) return;
    const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (full) {
        SDL_SetWindowFullscreen(w, 0);
        g_vid.toggle_said = "full screen off";
        return;
    }
    int before_w = 0, before_h = 0;
    window_size_shown(w, &before_w, &before_h);
    SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    int shown_w = 0, shown_h = 0, taken_w = 0, taken_h = 0;
    window_size_shown(w, &shown_w, &shown_h);
    SDL_GetWindowSize(w, &taken_w, &taken_h);
    if (shown_w == before_w && shown_h == before_h && (taken_w != shown_w || taken_h != shown_h)) {
        SDL_SetWindowFullscreen(w, 0);
        // The size the media layer took back from full screen is the
        // screen's; the window's own makes the renderer draw for it again.
        SDL_SetWindowSize(w, before_w, before_h);
        g_vid.toggle_said = "full screen not granted";
        return;
    }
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
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
