// Key-down events for the front end, from the media layer's event queue.
#include "platform/keys.h"

#include <SDL.h>

#include "platform/input.h"

// Turns the media layer's events into plain structs, so that callers need none of its types. The
// three pollers draw on one queue through inp_poll_event_fps, so an event taken by one is gone for
// the others. Held keys come from the keyboard's state instead, which moves on only as events are
// pumped. Key symbols pass through untranslated, which is why these asserts tie the constants to
// the library's values.
static_assert(KEY_RETURN == (int32_t)SDLK_RETURN && KEY_ESCAPE == (int32_t)SDLK_ESCAPE && KEY_SPACE == (int32_t)SDLK_SPACE);
static_assert(KEY_F11 == (int32_t)SDLK_F11 && KEY_F12 == (int32_t)SDLK_F12 && KEY_KP_ENTER == (int32_t)SDLK_KP_ENTER);
static_assert(KEY_BACKSPACE == (int32_t)SDLK_BACKSPACE && KEY_TAB == (int32_t)SDLK_TAB && KEY_F1 == (int32_t)SDLK_F1);
// Checking F4 as KEY_F1 + 3 (0x4000003A + 3 = 0x4000003D) lets callers count up from KEY_F1.
static_assert(KEY_F9 == (int32_t)SDLK_F9 && KEY_HOME == (int32_t)SDLK_HOME && KEY_F1 + 3 == (int32_t)SDLK_F4);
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
        // Still returns 1, so a loop that drains the queue does not stop at an event it has no use
        // for.
        out->type = INP_EVENT_OTHER;
    }
    return 1;
}

int inp_poll_loop_event(InpLoopEvent *out) {
    SDL_Event e;
    if (!inp_poll_event_fps(&e)) return 0;
    *out = InpLoopEvent{INP_EVENT_OTHER, 0, 0, 0};
    if (e.type == SDL_QUIT) {
        out->type = INP_EVENT_QUIT;
    } else if (e.type == SDL_KEYDOWN) {
        out->type = INP_EVENT_KEY_DOWN;
        out->key = e.key.keysym.sym;
    } else if (e.type == SDL_MOUSEBUTTONDOWN) {
        out->type = INP_EVENT_MOUSE_BUTTON;
    } else if (e.type == SDL_MOUSEMOTION) {
        out->type = INP_EVENT_MOUSE_MOTION;
        // Movement since the previous motion event, so a frame that takes several must add them
        // up.
        out->dx = e.motion.xrel;
        out->dy = e.motion.yrel;
    }
    return 1;
}

int inp_poll_scan_event(InpScanEvent *out) {
    SDL_Event e;
    if (!inp_poll_event_fps(&e)) return 0;
    *out = InpScanEvent{INP_EVENT_OTHER, 0, 0, 0};
    if (e.type == SDL_QUIT) {
        out->type = INP_EVENT_QUIT;
    } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        out->type = e.type == SDL_KEYDOWN ? INP_EVENT_KEY_DOWN : INP_EVENT_KEY_UP;
        out->scancode = e.key.keysym.scancode;
        out->repeat = e.key.repeat != 0;
        // Asked before the next poll, since the answer is about the last event given.
        out->from_pad = inp_last_event_from_pad();
    }
    return 1;
}

void inp_held_keys(InpHeldKeys *out) {
    int n = 0;
    const uint8_t *k = SDL_GetKeyboardState(&n);
    // A missing state array or a scan code past its end counts as not held.
    auto down = [&](SDL_Scancode c) { return k && (int)c < n && k[c] != 0; };
    out->w = down(SDL_SCANCODE_W);
    out->a = down(SDL_SCANCODE_A);
    out->s = down(SDL_SCANCODE_S);
    out->d = down(SDL_SCANCODE_D);
    out->q = down(SDL_SCANCODE_Q);
    out->e = down(SDL_SCANCODE_E);
    out->left = down(SDL_SCANCODE_LEFT);
    out->right = down(SDL_SCANCODE_RIGHT);
    out->page_up = down(SDL_SCANCODE_PAGEUP);
    out->page_down = down(SDL_SCANCODE_PAGEDOWN);
    out->shift = down(SDL_SCANCODE_LSHIFT) || down(SDL_SCANCODE_RSHIFT);
    out->ctrl = down(SDL_SCANCODE_LCTRL) || down(SDL_SCANCODE_RCTRL);
    out->enter = down(SDL_SCANCODE_RETURN) || down(SDL_SCANCODE_KP_ENTER);
}

void inp_relative_mouse(int on) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

uint64_t clk_counter() { return SDL_GetPerformanceCounter(); }
uint64_t clk_frequency() { return SDL_GetPerformanceFrequency(); }
// Wraps after about 49 days; unsigned subtraction still gives the right interval, as 0x10 -
// 0xFFFFFFF0 = 32.
uint32_t clk_ms() { return SDL_GetTicks(); }
// A negative ms would become a huge wait: -1 turns into 4294967295.
void clk_sleep_ms(int ms) { SDL_Delay((uint32_t)ms); }
