// The loading screen: the track's picture with a text line, shown and held
// before the menu's race starts.
#include "frontend/loading.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "frontend/menu.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/keys.h"
#include "platform/mem.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "render/draw2d.h"
#include "render/frame.h"
#include "render/text.h"
#include "world/font.h"
#include "world/material.h"
#include "world/picture.h"

namespace {

int64_t now_ms() {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, so the hold keeps its length.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void menu_loading_turn(int cheat_bits) {
    const FrameExtent e = r_frame_extent();
    uint32_t *c = g_fb.colour;
    if (!c) return;
    const size_t w = (size_t)e.width, h = (size_t)e.height;
    // The inner loop stops at half the width because each swap settles two pixels; going the full
    // width would swap every pair back. In a row of 320, column 0 trades with 319 and column 159
    // with 160.
    if (cheat_bits & 16)
        for (size_t i = 0; i < h; i++)
            for (size_t j = 0; j < w / 2; j++) std::swap(c[i * w + j], c[i * w + w - 1 - j]);
    if (cheat_bits & 32)
        for (size_t i = 0; i < h / 2; i++)
            for (size_t j = 0; j < w; j++) std::swap(c[i * w + j], c[(h - 1 - i) * w + j]);
}

double menu_loading_hold_seconds() {
    if (!env_get("GV_LOADHOLD")) return 1.0;
    // A negative hold, or one that is no number, is none (noted at start-up).
    return env_switch_real("GV_LOADHOLD", 0.0);
}

int menu_loading_screen(int track) {
    SDL_Renderer *renderer = (SDL_Renderer *)app_slot_get(1);
    SDL_Texture *texture = renderer ? vid_frame_texture(g_geom.width, g_geom.height) : nullptr;
    if (!g_fb.colour || g_font.sets_loaded == 0) return 1;
    // One byte per pixel, as the picture is indexed: scale 2 gives 640 x 400, so 256000 bytes.
    const size_t size = (size_t)320 * 200 * g_geom.scale * g_geom.scale;
    uint8_t *picture = (uint8_t *)mem_alloc(size);
    char name[64];
    std::snprintf(name, sizeof name, "build/dec/GRAF/LOAD%dL.PCX", track);
    uint32_t palette[256];
    if (!picture || !pic_load_pcx_indexed(name, picture, palette)) {
        std::fprintf(stderr, "note: no picture at %s, no loading screen\n", pic_hires_name(name));
        if (picture) mem_free(picture);
        return 1;
    }
    trk_set_palette(palette);
    r_blit_screen_picture(picture, 0);
    mem_free(picture);
    if (env_get("GV_CHEAT")) menu_loading_turn(env_switch_int("GV_CHEAT", 0));
    if (const char *line = menu_text_line(47)) font_center_text(80, line, 3, 0);
    if (const char *shot = env_get("GV_LOAD_SHOT")) {
        if (vid_save_ppm(shot)) std::printf("saved %s\n", shot);
        std::fflush(stdout);
    }
    // This test waits until here so that GV_LOAD_SHOT can save the picture without a renderer.
    // With nothing to present to, the answer is still 1 and the race goes on.
    if (!renderer || !texture) return 1;
    const double hold_ms = menu_loading_hold_seconds() * 1000.0;
    const int64_t start = now_ms();
    // The test at the end means even a hold of 0 presents the picture once. Each pass empties the
    // key queue: only a quit event ends the hold early, and key presses are dropped.
    do {
        vid_present(renderer, texture);
        InpKeyEvent ev;
        while (inp_poll_key_event(&ev))
            if (ev.type == INP_EVENT_QUIT) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while ((double)(now_ms() - start) < hold_ms);
    return 1;
}
