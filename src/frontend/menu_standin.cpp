// Stand-in for the first game's menu until it is built: it opens the window,
// shows one black frame and says so; the user "quits".
#include <cstdio>

#include "frontend/menu.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "render/frame.h"

int menu_run(int *track, int *car) {
    *track = 1;
    *car = 0;
    SDL_Renderer *renderer = nullptr;
    if (vid_open_window(&renderer) && r_alloc_frame_buffers()) {
        if (SDL_Texture *texture = vid_frame_texture(g_geom.width, g_geom.height)) {
            vid_present(renderer, texture);
            cfg_drop_start_guard();
        }
    }
    std::fprintf(stderr, "menu: the menu is not built yet\n");
    return 0;
}
