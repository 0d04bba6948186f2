// Key-down events for the front end, from the media layer's event queue.
#include "platform/keys.h"

#include <SDL.h>

#include "platform/app.h"
#include "platform/input.h"

static_assert(KEY_RETURN == (int32_t)SDLK_RETURN && KEY_ESCAPE == (int32_t)SDLK_ESCAPE && KEY_SPACE == (int32_t)SDLK_SPACE);
static_assert(KEY_F11 == (int32_t)SDLK_F11 && KEY_F12 == (int32_t)SDLK_F12 && KEY_KP_ENTER == (int32_t)SDLK_KP_ENTER);
static_assert(KEY_RIGHT == (int32_t)SDLK_RIGHT && KEY_LEFT == (int32_t)SDLK_LEFT && KEY_DOWN == (int32_t)SDLK_DOWN && KEY_UP == (int32_t)SDLK_UP);

int inp_poll_key_event(InpKeyEvent *out) {
    SDL_Event e;
    if (!inp_poll_event_fps(&e)) return 0;
    out->key = 0;
    if (e.type == SDL_QUIT) {
        out->type = INP_EVENT_QUIT;
    } else if (e.type == SDL_KEYDOWN) {
        out->type = INP_EVENT_KEY_DOWN;
        out->key = e.key.keysym.sym;
    } else {
        out->type = INP_EVENT_OTHER;
    }
    return 1;
}

void vid_toggle_fullscreen() {
    SDL_Window *w = (SDL_Window *)app_slot_get(SLOT_WINDOW);
    if (!w) return;
    const bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}
