// Key bindings, the game controller and one frame's driving input.
//
// The six driving keys are the game's own (CONFIG/CONTROLS.CFG, in the PC
// keyboard's set-1 scan codes), each of which gravlin.cfg may override with
// a key name.  One controller at most is open; it also drives the menus by
// turning its buttons and left stick into key presses.  Main thread only;
// everything here is per-run state.
#pragma once

#include <cstdint>

union SDL_Event;

enum InputAction {
    INP_ACCELERATE,
    INP_BRAKE,
    INP_LEFT,
    INP_RIGHT,
    INP_GEAR_UP,
    INP_GEAR_DOWN,
    INP_ACTIONS
};

struct KeyBinding {
    int32_t primary;  // the media layer's scan code
    int32_t second;   // another key that does the same, 0 for none
};

struct DriveInput {
    float throttle;          // 1 while accelerate is held, else the right trigger 0..1
    float brake;             // 1 while brake is held, else the left trigger 0..1
    float steer;             // positive = left
    int32_t analog_steer;    // the steering comes, or last came, from the stick
    int32_t brake_analog;    // the brake comes from the trigger and is above 0
    int32_t gear_step;       // +1 / -1 on the frame gear up / down goes down
    int32_t gear_up_held;
    int32_t gear_down_held;
};

// The game's control file: six records of seven little-endian i32.
constexpr int INP_CONTROL_FILE_SIZE = 168;
constexpr int INP_STICK_DEAD_ZONE = 101;  // of 1023
constexpr int INP_STICK_MENU_THRESHOLD = 16000;

// Builds the six bindings; `key_names` is six texts (empty = keep the game's
// key) or null.
void inp_load_bindings(const char *const *key_names);
const KeyBinding *inp_bindings();
// The media layer's name of the action's primary key.
const char *inp_binding_name(int action);
// The media layer's scan code of a PC set-1 code 1..88, 0 for none; and the
// second key the game gives that code, 0 for none.
int inp_set1_to_scancode(int code);
int inp_set1_second_key(int code);
// The PC set-1 code 1..88 of a media-layer scan code (the lowest such code),
// 0 for none; and whether the key of a set-1 code is down now.
int inp_scancode_to_set1(int scancode);
int inp_set1_down(int code);

// One frame's driving input; loads the default bindings when none are.
void inp_read_controls(DriveInput *out);

void inp_pad_open();
// 1 while a controller is open.
int inp_pad_is_open();
// The sequel's six pad actions; 0 when there is no controller and no script.
int inp_pad_buttons6(int out[6]);
void inp_pad_rumble(float low, float high);
void inp_set_menu_mode(int on);

// The next event of the queue with the controller's handled; 0 when empty.
// A key's repeats are given only while it is held from a press made since
// the last page change.  A SIGINT or SIGTERM that came (app.h) is a quit
// (SDL_QUIT), ahead of the queue.
int inp_poll_event(SDL_Event *event);
// 1 when the program is asked to end: a signal came, a quit was taken, or
// one waits in the queue (the window closed).  The queue is pumped, and
// nothing is taken from it.  Main thread only.
int inp_quit_asked();
// The page the keys act on changes (every run starts one): the presses still
// waiting were made on the page left and are dropped, and a key held now
// acts on the next page only when pressed again.
void inp_page_changed();
// The same with F5 (the frames-per-second display) handled and swallowed.
int inp_poll_event_fps(SDL_Event *event);
// 1 when the last event given was a key press made from the controller (it
// has no release).
int inp_last_event_from_pad();

// Tests: a keyboard state to read instead of the media layer's (null = the
// media layer's), and the millisecond clock of the rumble's re-sends.
void inp_use_key_state(const uint8_t *state, int count);
void inp_use_clock(uint32_t (*now_ms)());
// Tests: how often the controller was told to rumble in this run; `sent` gets
// the last two motor values (-1 before the first).
int inp_rumble_sends(int sent[2]);

void inp_reset_run();
