// Key bindings, the game controller and one frame's driving input.
#include "platform/input.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/app.h"
#include "platform/arith.h"
#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/fps_overlay.h"
#include "platform/paths.h"

namespace {

// PC keyboard set-1 codes 1..88 to USB usage codes (the media layer's scan
// codes); 0 where the set-1 key has none (Num Lock, Scroll Lock, 84..86).
const uint8_t k_set1_to_usb[89] = {
    0,                                                    // 0
    41,                                                   // 1 Esc
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39,               // 2..11 digits 1..9, 0
    45, 46, 42, 43,                                       // 12 - 13 = 14 Backspace 15 Tab
    20, 26, 8,  21, 23, 28, 24, 12, 18, 19,               // 16..25 Q W E R T Y U I O P
    47, 48, 40, 224,                                      // 26 [ 27 ] 28 Enter 29 left Ctrl
    4,  22, 7,  9,  10, 11, 13, 14, 15,                   // 30..38 A S D F G H J K L
    51, 52, 53, 225, 49,                                  // 39 ; 40 ' 41 ` 42 left Shift 43 backslash
    29, 27, 6,  25, 5,  17, 16,                           // 44..50 Z X C V B N M
    54, 55, 56, 229,                                      // 51 , 52 . 53 / 54 right Shift
    85, 226, 44, 57,                                      // 55 keypad * 56 left Alt 57 Space 58 Caps Lock
    58, 59, 60, 61, 62, 63, 64, 65, 66, 67,               // 59..68 F1..F10
    0,  0,                                                // 69 Num Lock 70 Scroll Lock
    74, 82, 75, 86, 80, 93, 79, 87, 77, 81, 78, 73, 76,   // 71..83 grey keys and keypad * - 5 +
    0,  0,  0,                                            // 84..86
    68, 69,                                               // 87 F11 88 F12
};

// The keys the game takes as a second one for some set-1 codes.
struct SecondKey {
    uint8_t set1;
    uint8_t scancode;
};
const SecondKey k_second_keys[] = {
    {29, 228}, {56, 230}, {28, 88}, {71, 95}, {72, 96}, {73, 97}, {75, 92},
    {77, 94},  {79, 89},  {80, 90}, {81, 91}, {82, 98}, {83, 99},
};

// Default keys, set-1: up, down, left, right arrows, left Alt, left Ctrl.
const int k_default_set1[INP_ACTIONS] = {72, 80, 75, 77, 56, 29};

struct InputRun {
    KeyBinding bindings[INP_ACTIONS] = {};
    int loaded = 0;
    SDL_GameController *pad = nullptr;
    int menu_mode = 1;
    int stick_dir[2] = {0, 0};  // last direction of the left stick's x and y
    int stick_steering = 0;     // the steering last came from the stick
    int prev_gear_up = 0, prev_gear_down = 0;
    int rumble_sent[2] = {-1, -1};
    uint32_t rumble_time = 0;
    int rumble_count = 0;
    int padtest6_frame = 0;
    const uint8_t *key_state = nullptr;  // tests: instead of the media layer's
    int key_count = 0;
    uint32_t (*now_ms)() = nullptr;
    int last_from_pad = 0;  // the last event given was a key press made from the controller
    // Keys pressed anew since the page changed (by scan code): only their
    // repeats act; a key held since before the change is not pressed again.
    uint8_t fresh[SDL_NUM_SCANCODES] = {};
};
InputRun g_inp;

uint32_t now_ms() { return g_inp.now_ms ? g_inp.now_ms() : SDL_GetTicks(); }

// A raw axis value as 0..1023 units, 0 inside the dead zone.
int axis_units(long long raw) {
    int v = clamp_to((int)(raw * 1023 / 32767), -1023, 1023);
    return (v >= -INP_STICK_DEAD_ZONE && v <= INP_STICK_DEAD_ZONE) ? 0 : v;
}

// Up to n comma-separated integers ("%d,%d,%d"); a number too big for an
// int saturates.  Those not given stay as they are.
void parse_ints(const char *text, long long *out, int n) {
    const char *p = text;
    for (int i = 0; i < n; i++) {
        char *end = nullptr;
        long long v = std::strtoll(p, &end, 10);
        if (end == p) return;
        out[i] = v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v;
        if (*end != ',') return;
        p = end + 1;
    }
}

bool key_down(const uint8_t *keys, int count, int scancode) {
    return scancode > 0 && scancode < count && keys[scancode];
}

// The game's control file, whole: CONTROLS.CFG, or DEFCTRL.CFG when that
// cannot be opened.  A short CONTROLS.CFG counts as no file at all.
bool read_control_file(uint8_t (&out)[INP_CONTROL_FILE_SIZE]) {
    const char *name = "CONTROLS.CFG";
    FILE *f = cfg_open_game_config(name);
    if (!f) f = cfg_open_game_config(name = "DEFCTRL.CFG");
    if (!f) return false;
    const size_t got = std::fread(out, 1, sizeof out, f);
    std::fclose(f);
    const bool whole = got == sizeof out;
    if (!whole && app_once(ONCE_CONTROLS_CUT))
        std::fprintf(stderr, "note: the game's CONFIG/%s is cut short (%zu of %zu bytes); its keys are not read\n", name,
                     got, sizeof out);
    return whole;
}

int pad_button(SDL_GameControllerButton b) { return g_inp.pad && SDL_GameControllerGetButton(g_inp.pad, b); }
int pad_axis(SDL_GameControllerAxis a) { return g_inp.pad ? SDL_GameControllerGetAxis(g_inp.pad, a) : 0; }

void pad_close() {
    if (g_inp.pad) SDL_GameControllerClose(g_inp.pad);
    g_inp.pad = nullptr;
}

// A key press made from the controller.
void make_key_event(SDL_Event *e, SDL_Keycode key) {
    std::memset(e, 0, sizeof *e);
    e->type = SDL_KEYDOWN;
    e->key.timestamp = SDL_GetTicks();
    e->key.state = SDL_PRESSED;
    e->key.repeat = 0;
    e->key.keysym.sym = key;
    e->key.keysym.scancode = SDL_GetScancodeFromKey(key);
    // Before video is started the media layer has no key map: the keys made
    // here have fixed places.
    if (e->key.keysym.scancode == SDL_SCANCODE_UNKNOWN) {
        switch (key) {
        case SDLK_RETURN: e->key.keysym.scancode = SDL_SCANCODE_RETURN; break;
        case SDLK_ESCAPE: e->key.keysym.scancode = SDL_SCANCODE_ESCAPE; break;
        case SDLK_UP: e->key.keysym.scancode = SDL_SCANCODE_UP; break;
        case SDLK_DOWN: e->key.keysym.scancode = SDL_SCANCODE_DOWN; break;
        case SDLK_LEFT: e->key.keysym.scancode = SDL_SCANCODE_LEFT; break;
        case SDLK_RIGHT: e->key.keysym.scancode = SDL_SCANCODE_RIGHT; break;
        case SDLK_m: e->key.keysym.scancode = SDL_SCANCODE_M; break;
        case SDLK_c: e->key.keysym.scancode = SDL_SCANCODE_C; break;
        default: break;
        }
    }
    e->key.keysym.mod = KMOD_NONE;
}

// Turns one controller event into a key press (1) or swallows it (0);
// -1 for an event that is no controller's.
int pad_event(SDL_Event *e) {
    switch (e->type) {
    case SDL_CONTROLLERAXISMOTION: {
        int axis = e->caxis.axis;
        if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return 0;
        int v = e->caxis.value;
        int dir = v > INP_STICK_MENU_THRESHOLD ? 1 : v < -INP_STICK_MENU_THRESHOLD ? -1 : 0;
        int k = axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1;
        int was = g_inp.stick_dir[k];
        g_inp.stick_dir[k] = dir;
        if (!g_inp.menu_mode || dir == 0 || dir == was) return 0;
        SDL_Keycode key = k == 0 ? (dir > 0 ? SDLK_RIGHT : SDLK_LEFT) : (dir > 0 ? SDLK_DOWN : SDLK_UP);
        make_key_event(e, key);
        return 1;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
        SDL_Keycode key = SDLK_UNKNOWN;
        switch (e->cbutton.button) {
        case SDL_CONTROLLER_BUTTON_BACK: key = SDLK_ESCAPE; break;
        case SDL_CONTROLLER_BUTTON_START: key = SDLK_RETURN; break;
        case SDL_CONTROLLER_BUTTON_X: key = g_inp.menu_mode ? SDLK_UNKNOWN : SDLK_m; break;
        case SDL_CONTROLLER_BUTTON_Y: key = g_inp.menu_mode ? SDLK_UNKNOWN : SDLK_c; break;
        case SDL_CONTROLLER_BUTTON_A: key = g_inp.menu_mode ? SDLK_RETURN : SDLK_UNKNOWN; break;
        case SDL_CONTROLLER_BUTTON_B: key = g_inp.menu_mode ? SDLK_ESCAPE : SDLK_UNKNOWN; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: key = g_inp.menu_mode ? SDLK_UP : SDLK_UNKNOWN; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: key = g_inp.menu_mode ? SDLK_DOWN : SDLK_UNKNOWN; break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: key = g_inp.menu_mode ? SDLK_LEFT : SDLK_UNKNOWN; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: key = g_inp.menu_mode ? SDLK_RIGHT : SDLK_UNKNOWN; break;
        default: break;
        }
        if (key == SDLK_UNKNOWN) return 0;
        make_key_event(e, key);
        return 1;
    }
    case SDL_CONTROLLERBUTTONUP:
        return 0;
    case SDL_CONTROLLERDEVICEADDED:
        // An added device comes by its index, a removed one by its instance.
        if (!g_inp.pad) g_inp.pad = SDL_GameControllerOpen(e->cdevice.which);
        return 0;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (g_inp.pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_inp.pad)) == e->cdevice.which)
            pad_close();
        return 0;
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE:
        return 0;
    default:
        return -1;
    }
}

}  // namespace

void inp_reset_run() {
    // The controller is reopened by every run.
    pad_close();
    g_inp = InputRun{};
    // Every run begins a page of its own: a press still waiting from the run
    // before was made on that run's page.
    inp_page_changed();
}

void inp_page_changed() {
    std::memset(g_inp.fresh, 0, sizeof g_inp.fresh);
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_PumpEvents();
    SDL_FlushEvent(SDL_KEYDOWN);
    // The controller's presses too; its stick's moves still set where the
    // stick stands, without a press.
    SDL_FlushEvent(SDL_CONTROLLERBUTTONDOWN);
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERAXISMOTION) == 1) {
        const bool menu = g_inp.menu_mode;
        g_inp.menu_mode = 0;
        pad_event(&e);
        g_inp.menu_mode = menu;
    }
}

void inp_use_key_state(const uint8_t *state, int count) {
    g_inp.key_state = state;
    g_inp.key_count = state ? count : 0;
}

void inp_use_clock(uint32_t (*clock)()) { g_inp.now_ms = clock; }

int inp_set1_to_scancode(int code) { return code >= 1 && code <= 88 ? k_set1_to_usb[code] : 0; }

int inp_scancode_to_set1(int scancode) {
    if (scancode <= 0) return 0;
    for (int code = 1; code <= 88; code++)
        if (k_set1_to_usb[code] == scancode) return code;
    return 0;
}

int inp_set1_down(int code) {
    int count = g_inp.key_count;
    const uint8_t *keys = g_inp.key_state;
    if (!keys) keys = SDL_GetKeyboardState(&count);
    const int s = inp_set1_to_scancode(code);
    return key_down(keys, count, s) || key_down(keys, count, inp_set1_second_key(code)) ? 1 : 0;
}

int inp_set1_second_key(int code) {
    for (const SecondKey &k : k_second_keys)
        if (k.set1 == code) return k.scancode;
    return 0;
}

void inp_load_bindings(const char *const *key_names) {
    uint8_t file[INP_CONTROL_FILE_SIZE];
    bool have_file = read_control_file(file);
    ByteSpan span{file, sizeof file};
    for (int i = 0; i < INP_ACTIONS; i++) {
        KeyBinding &b = g_inp.bindings[i];
        b.primary = inp_set1_to_scancode(k_default_set1[i]);
        b.second = inp_set1_second_key(k_default_set1[i]);
        if (have_file) {
            uint64_t rec = 28u * (uint64_t)i;
            // A keyboard key: numbers 1, 3 and 6 of the record are 1, number 7 its code.
            bool keyboard = rd_i32(span, rec) == 1 && rd_i32(span, rec + 8) == 1 && rd_i32(span, rec + 20) == 1;
            int code = rd_i32(span, rec + 24);
            if (keyboard && code >= 1 && code <= 88 && inp_set1_to_scancode(code)) {
                b.primary = inp_set1_to_scancode(code);
                b.second = inp_set1_second_key(code);
            }
        }
        if (key_names && key_names[i] && key_names[i][0]) {
            SDL_Scancode sc = SDL_GetScancodeFromName(key_names[i]);
            if (sc != SDL_SCANCODE_UNKNOWN) {
                b.primary = sc;
                b.second = 0;
            } else {
                std::fprintf(stderr, "gravlin.cfg: no key is called \"%s\"\n", key_names[i]);
            }
        }
    }
    g_inp.loaded = 1;
}

const KeyBinding *inp_bindings() { return g_inp.bindings; }

const char *inp_binding_name(int action) {
    if (action < 0 || action >= INP_ACTIONS) return "";
    return SDL_GetScancodeName((SDL_Scancode)g_inp.bindings[action].primary);
}

void inp_read_controls(DriveInput *out) {
    if (!g_inp.loaded) inp_load_bindings(nullptr);
    int count = g_inp.key_count;
    const uint8_t *keys = g_inp.key_state;
    if (!keys) keys = SDL_GetKeyboardState(&count);

    int held[INP_ACTIONS];
    bool a_bound = false, z_bound = false;
    for (int i = 0; i < INP_ACTIONS; i++) {
        const KeyBinding &b = g_inp.bindings[i];
        held[i] = key_down(keys, count, b.primary) || key_down(keys, count, b.second);
        a_bound = a_bound || b.primary == SDL_SCANCODE_A;
        z_bound = z_bound || b.primary == SDL_SCANCODE_Z;
    }
    if (!a_bound && key_down(keys, count, SDL_SCANCODE_A)) held[INP_GEAR_UP] = 1;
    if (!z_bound && key_down(keys, count, SDL_SCANCODE_Z)) held[INP_GEAR_DOWN] = 1;

    int stick = 0, right_trigger = 0, left_trigger = 0;
    if (g_inp.pad) {
        held[INP_ACCELERATE] |= pad_button(SDL_CONTROLLER_BUTTON_A);
        held[INP_BRAKE] |= pad_button(SDL_CONTROLLER_BUTTON_B);
        held[INP_LEFT] |= pad_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        held[INP_RIGHT] |= pad_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        held[INP_GEAR_UP] |= pad_button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        held[INP_GEAR_DOWN] |= pad_button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        stick = axis_units(pad_axis(SDL_CONTROLLER_AXIS_LEFTX));
        right_trigger = axis_units(pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        left_trigger = axis_units(pad_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    }
    if (const char *test = env_get("GV_PADTEST")) {
        // Raw axis values from the switch, with or without a controller.
        long long raw[3] = {0, 0, 0};
        parse_ints(test, raw, 3);
        stick = axis_units(raw[0]);
        right_trigger = axis_units(raw[1]);
        left_trigger = axis_units(raw[2]);
    }

    DriveInput d{};
    d.throttle = held[INP_ACCELERATE] ? 1.0f : (float)right_trigger / 1023.0f;
    if (held[INP_BRAKE]) {
        d.brake = 1.0f;
        d.brake_analog = 0;
    } else {
        d.brake = (float)left_trigger / 1023.0f;
        d.brake_analog = left_trigger > 0;
    }
    if (held[INP_LEFT] || held[INP_RIGHT]) {
        g_inp.stick_steering = 0;
        d.analog_steer = 0;
        d.steer = (float)((held[INP_LEFT] - held[INP_RIGHT]) * 1023) / 1024.0f;
    } else if (stick != 0) {
        g_inp.stick_steering = 1;
        d.analog_steer = 1;
        d.steer = (float)-stick / 1024.0f;
    } else {
        d.steer = 0.0f;
        d.analog_steer = g_inp.stick_steering;
    }
    int up = held[INP_GEAR_UP], down = held[INP_GEAR_DOWN];
    d.gear_step = (up && !g_inp.prev_gear_up) ? 1 : (down && !g_inp.prev_gear_down) ? -1 : 0;
    d.gear_up_held = up;
    d.gear_down_held = down;
    g_inp.prev_gear_up = up;
    g_inp.prev_gear_down = down;
    *out = d;
}

void inp_pad_open() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
    if (g_inp.pad) return;
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n && !g_inp.pad; i++)
        if (SDL_IsGameController(i)) g_inp.pad = SDL_GameControllerOpen(i);
}

int inp_pad_is_open() { return g_inp.pad != nullptr; }

int inp_pad_buttons6(int out[6]) {
    if (const char *script = env_get("GV_PADTEST6")) {
        // "frame:bits" pairs; the last pair whose frame has come applies.
        int frame = ++g_inp.padtest6_frame;
        int bits = 0;
        const char *p = script;
        while (*p) {
            long long f = 0, b = 0;
            char *end = nullptr;
            f = std::strtoll(p, &end, 10);
            bool pair = end != p && *end == ':';
            if (pair) {
                const char *q = end + 1;
                b = std::strtoll(q, &end, 10);
                pair = end != q;
            }
            if (pair && f <= frame) bits = (int)(b & 0x3F);
            const char *comma = std::strchr(p, ',');
            if (!comma) break;
            p = comma + 1;
        }
        for (int i = 0; i < 6; i++) out[i] = (bits >> i) & 1;
        return 1;
    }
    if (!g_inp.pad) inp_pad_open();
    if (!g_inp.pad) return 0;
    SDL_GameControllerUpdate();
    // A trigger counts from a raw value of 16400 on.
    auto pulled = [](int raw) { return (long long)raw * 1023 > 0xFFFDFF; };
    int x = pad_axis(SDL_CONTROLLER_AXIS_LEFTX);
    out[0] = pad_button(SDL_CONTROLLER_BUTTON_A) || pulled(pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    out[1] = pad_button(SDL_CONTROLLER_BUTTON_B) || pulled(pad_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    out[2] = pad_button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -INP_STICK_MENU_THRESHOLD;
    out[3] = pad_button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > INP_STICK_MENU_THRESHOLD;
    out[4] = pad_button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    out[5] = pad_button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    return 1;
}

void inp_pad_rumble(float low, float high) {
    if (!g_inp.pad) {
        g_inp.rumble_sent[0] = g_inp.rumble_sent[1] = -1;
        return;
    }
    float levels[2] = {low, high};
    int raw[2], sent[2];
    for (int i = 0; i < 2; i++) {
        float l = levels[i];
        if (!(l > 0.0f)) {
            raw[i] = sent[i] = 0;
        } else if (l >= 1.0f) {
            raw[i] = 65535;
            sent[i] = 0xF800;
        } else {
            raw[i] = (int)(l * 65535.0f);
            sent[i] = raw[i] & ~0x7FF;
        }
    }
    uint32_t now = now_ms();
    bool same = sent[0] == g_inp.rumble_sent[0] && sent[1] == g_inp.rumble_sent[1];
    bool quiet = raw[0] < 2048 && raw[1] < 2048;
    if (same && (quiet || now - g_inp.rumble_time < 300)) return;
    SDL_GameControllerRumble(g_inp.pad, (Uint16)sent[0], (Uint16)sent[1], 1000);
    g_inp.rumble_sent[0] = sent[0];
    g_inp.rumble_sent[1] = sent[1];
    g_inp.rumble_time = now;
    g_inp.rumble_count++;
}

int inp_rumble_sends(int sent[2]) {
    sent[0] = g_inp.rumble_sent[0];
    sent[1] = g_inp.rumble_sent[1];
    return g_inp.rumble_count;
}

void inp_set_menu_mode(int on) { g_inp.menu_mode = on != 0; }

int inp_last_event_from_pad() { return g_inp.last_from_pad; }

int inp_poll_event(SDL_Event *event) {
    if (app_take_quit_signal()) {
        *event = SDL_Event{};
        event->type = SDL_QUIT;
        event->quit.timestamp = SDL_GetTicks();
        g_inp.last_from_pad = 0;
        return 1;
    }
    if (!g_inp.pad) inp_pad_open();
    while (SDL_PollEvent(event)) {
        if (event->type == SDL_QUIT) app_note_quit();
        int r = pad_event(event);
        g_inp.last_from_pad = r == 1;
        if (r == 0) continue;
        if (r == -1 && event->type == SDL_KEYDOWN) {
            const int code = event->key.keysym.scancode;
            const bool known = code >= 0 && code < SDL_NUM_SCANCODES;
            if (event->key.repeat && !(known && g_inp.fresh[code])) continue;  // held since before the page
            if (known) g_inp.fresh[code] = 1;
        }
        return 1;
    }
    return 0;
}

int inp_quit_asked() {
    if (app_quit_asked()) return 1;
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) ? 1 : 0;
}

int inp_poll_event_fps(SDL_Event *event) {
    while (inp_poll_event(event)) {
        bool f5 = (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) && event->key.keysym.sym == SDLK_F5;
        if (!f5) return 1;
        if (event->type == SDL_KEYDOWN && !event->key.repeat) {
            if (r_fps_toggle()) env_set("GV_FPS", "1");
            else env_unset("GV_FPS");
        }
    }
    return 0;
}
