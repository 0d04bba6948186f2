// Key-down events for the front end's pages, without the media layer's
// types: the keys the menus act on, a window-close event, and the window's
// full-screen toggle.
#pragma once

#include <cstdint>

// Key codes: the media layer's own values (letters and digits are their
// lower-case character codes).
constexpr int32_t KEY_RETURN = '\r';
constexpr int32_t KEY_ESCAPE = 27;
constexpr int32_t KEY_SPACE = ' ';
constexpr int32_t KEY_F11 = 0x40000044;
constexpr int32_t KEY_F12 = 0x40000045;
constexpr int32_t KEY_RIGHT = 0x4000004F;
constexpr int32_t KEY_LEFT = 0x40000050;
constexpr int32_t KEY_DOWN = 0x40000051;
constexpr int32_t KEY_UP = 0x40000052;
constexpr int32_t KEY_KP_ENTER = 0x40000058;

enum InpKeyEventType { INP_EVENT_NONE = 0, INP_EVENT_KEY_DOWN = 1, INP_EVENT_QUIT = 2, INP_EVENT_OTHER = 3 };

struct InpKeyEvent {
    int32_t type;
    int32_t key;
};

// The next event of the queue (the controller's and F5 handled); 0 when empty.
int inp_poll_key_event(InpKeyEvent *out);
// Flips the window between windowed and desktop full screen.
void vid_toggle_fullscreen();
