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
constexpr int32_t KEY_BACKSPACE = 8;
constexpr int32_t KEY_TAB = 9;
constexpr int32_t KEY_F1 = 0x4000003A;  // F2..F4 follow
constexpr int32_t KEY_F9 = 0x40000042;
constexpr int32_t KEY_HOME = 0x4000004A;

enum InpKeyEventType { INP_EVENT_NONE = 0, INP_EVENT_KEY_DOWN = 1, INP_EVENT_QUIT = 2, INP_EVENT_OTHER = 3 };

struct InpKeyEvent {
    int32_t type;
    int32_t key;
};

// The next event of the queue (the controller's and F5 handled); 0 when empty.
int inp_poll_key_event(InpKeyEvent *out);
// Flips the window between windowed and desktop full screen; with no window
// manager the window is made to cover the screen and given its place back,
// and full screen that a window manager does not grant leaves the window
// as it was (video.cpp).
void vid_toggle_fullscreen();

// The race loop's events: key-downs, a closed window, mouse buttons and the
// mouse's relative motion.
enum InpLoopEventType { INP_EVENT_MOUSE_BUTTON = 4, INP_EVENT_MOUSE_MOTION = 5 };
struct InpLoopEvent {
    int32_t type;  // InpKeyEventType or InpLoopEventType
    int32_t key;
    int32_t dx, dy;
};
int inp_poll_loop_event(InpLoopEvent *out);

// Keys by their place on the keyboard, going down and up (tables of held
// keys, as the sequel's menu keeps): the media layer's scan code.  A key
// press made from the controller has no release; `from_pad` says so.
constexpr int32_t INP_EVENT_KEY_UP = 6;
struct InpScanEvent {
    int32_t type;  // INP_EVENT_KEY_DOWN, INP_EVENT_KEY_UP, INP_EVENT_QUIT or INP_EVENT_OTHER
    int32_t scancode;
    int32_t repeat;    // a key-down of a key held down
    int32_t from_pad;
};
int inp_poll_scan_event(InpScanEvent *out);

// The keys the free cameras read while they are held.
struct InpHeldKeys {
    bool w, a, s, d, q, e;
    bool left, right, page_up, page_down;
    bool shift, ctrl;
    bool enter;  // Return or keypad Enter
};
void inp_held_keys(InpHeldKeys *out);
void inp_relative_mouse(int on);

// The media layer's high-resolution counter, its frequency, the millisecond
// clock and a sleep.
uint64_t clk_counter();
uint64_t clk_frequency();
uint32_t clk_ms();
void clk_sleep_ms(int ms);
