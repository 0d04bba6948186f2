// Key bindings, driving input, and the game controller through SDL's virtual
// joysticks (no device needed).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mk_settings.h"
#include "platform/env.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "record_fixture.h"

namespace {

// A game controller made of a virtual joystick.
struct VirtualPad {
    int device = -1;
    // Open handle of the virtual device, null while detached; detach uses it to tell whether there
    // is anything to do.
    SDL_Joystick *joy = nullptr;
    // Low and high motor levels in the order SDL delivered them.
    std::vector<std::pair<int, int>> rumbles;

    // SDL hands back the userdata pointer given in attach, so the pad must stay at the same
    // address while it is attached.
    static int SDLCALL rumble(void *self, Uint16 low, Uint16 high) {
        ((VirtualPad *)self)->rumbles.push_back({low, high});
        return 0;
    }
    // A failed ASSERT here returns from attach only; the calling test carries on.
    void attach() {
        SDL_VirtualJoystickDesc d;
        // Zeroing leaves the callbacks that are not set below as null, which SDL takes as not
        // provided.
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "virtual pad";
        d.userdata = this;
        d.Rumble = rumble;
        device = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(device, 0) << SDL_GetError();
        joy = SDL_JoystickOpen(device);
        ASSERT_NE(joy, nullptr);
        // Triggers rest at the bottom of their raw range.
        SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        // Values set on a virtual joystick are not seen until SDL updates, so the setters below
        // end with the same call.
        SDL_GameControllerUpdate();
    }
    void detach() {
        if (!joy) return;
        // The instance id is read before the close, because the handle is gone after it. Device
        // indexes shift as devices come and go, so the loop looks the device up again by this id.
        SDL_JoystickID id = SDL_JoystickInstanceID(joy);
        SDL_JoystickClose(joy);
        joy = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    void button(SDL_GameControllerButton b, int down) {
        SDL_JoystickSetVirtualButton(joy, b, (Uint8)down);
        SDL_GameControllerUpdate();
    }
    void axis(SDL_GameControllerAxis a, int v) {
        SDL_JoystickSetVirtualAxis(joy, a, (Sint16)v);
        SDL_GameControllerUpdate();
    }
    // A trigger reads 0..32767 from a raw -32768..32767: find the raw value
    // that reads exactly `value`.
    void trigger(SDL_GameControllerAxis a, int value) {
        // SDL finds a controller by instance id only once it has been opened. The code under test
        // must therefore have opened the pad before trigger is called.
        SDL_GameController *gc = SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(joy));
        ASSERT_NE(gc, nullptr);
        // The first guess inverts the scaling: 16400 gives raw 32, and 3267 gives -26234. Rounding
        // in SDL can leave the reading slightly off, so the loop moves raw by one step at a time
        // towards the value.
        int raw = value * 2 - 32768;
        for (int step = 0; step < 8; step++) {
            axis(a, raw);
            int got = SDL_GameControllerGetAxis(gc, a);
            if (got == value) return;
            raw += got < value ? 1 : -1;
        }
        FAIL() << "no raw value reads " << value;
    }
};

struct InputTest : RecordTest {
    // Stands in for the keyboard: SetUp hands this array to the input code, and a test presses a
    // key by writing 1 at its scancode.
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    static uint32_t clock_ms;
    // The time source is a plain function, so it and the time it returns are static. Time stands
    // still unless a test moves clock_ms.
    static uint32_t clock() { return clock_ms; }

    void SetUp() override {
        RecordTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // Events left in the queue by an earlier test would otherwise be taken for this one's.
        flush();
        env_unset("GV_PADTEST");
        env_unset("GV_PADTEST6");
        env_unset("GV_FPS");
        inp_use_key_state(keys, SDL_NUM_SCANCODES);
        clock_ms = 1000;
        inp_use_clock(clock);
    }
    void TearDown() override {
        // The input code is reset while the controller subsystem is still running, and the base
        // fixture goes last, the reverse of SetUp.
        inp_reset_run();
        flush();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        env_unset("GV_PADTEST");
        env_unset("GV_PADTEST6");
        env_unset("GV_FPS");
        RecordTest::TearDown();
    }
    static void flush() {
        // Pumping first brings waiting device events into the queue, so that the flush removes
        // them as well.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Writes a game with just the control files given and loads it; a null pointer means that the
    // file is absent.
    void game_with(const Bytes *controls, const Bytes *defctrl) {
        MkGame g = mk_build_game(1, false);
        g.loose.clear();
        if (controls) g.loose["CONFIG/CONTROLS.CFG"] = *controls;
        if (defctrl) g.loose["CONFIG/DEFCTRL.CFG"] = *defctrl;
        // The counter gives a new folder per call, so control files from an earlier call in the
        // same test cannot be picked up.
        std::string dir = tmp / numbered("g", folders++);
        std::string error;
        ASSERT_TRUE(mk_write_game(g, dir, true, &error)) << error;
        use_game(dir);
    }
    DriveInput read() {
        DriveInput d;
        // One call counts as one frame: gear steps are found by comparing with the previous read,
        // so an extra read would swallow a step.
        inp_read_controls(&d);
        return d;
    }
    // The key presses that the queue gives now.
    std::vector<SDL_Keycode> presses() {
        std::vector<SDL_Keycode> out;
        SDL_Event e;
        // Polling also opens and closes controllers as they come and go, so some tests call this
        // just for that effect and drop the result.
        while (inp_poll_event(&e))
            if (e.type == SDL_KEYDOWN) out.push_back(e.key.keysym.sym);
        return out;
    }
    int folders = 0;
};
uint32_t InputTest::clock_ms = 0;

std::vector<KeyBinding> bindings() {
    const KeyBinding *b = inp_bindings();
    return std::vector<KeyBinding>(b, b + INP_ACTIONS);
}

// The order is that of the actions: accelerate, brake, left, right, gear up, gear down. The second
// key of a pair works like the first.
const std::vector<KeyBinding> k_defaults = {
    {SDL_SCANCODE_UP, SDL_SCANCODE_KP_8},      {SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2},
    {SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4},    {SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6},
    {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},    {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL},
};

}  // namespace

// This and PrintTo stand outside the unnamed namespace, next to the global KeyBinding, because
// argument-dependent lookup from inside the standard library and GoogleTest searches there.
bool operator==(const KeyBinding &a, const KeyBinding &b) { return a.primary == b.primary && a.second == b.second; }
void PrintTo(const KeyBinding &b, std::ostream *os) { *os << "{" << b.primary << ", " << b.second << "}"; }

TEST_F(InputTest, TheSetOneCodesAreThePcKeys) {
    struct Case {
        int code;
        const char *name;
    };
    const Case cases[] = {
        {1, "Escape"},    {2, "1"},         {11, "0"},        {12, "-"},        {14, "Backspace"},
        {15, "Tab"},      {16, "Q"},        {25, "P"},        {28, "Return"},   {29, "Left Ctrl"},
        {30, "A"},        {39, ";"},        {41, "`"},        {42, "Left Shift"}, {43, "\\"},
        {44, "Z"},        {50, "M"},        {53, "/"},        {54, "Right Shift"}, {55, "Keypad *"},
        {56, "Left Alt"}, {57, "Space"},    {58, "CapsLock"}, {59, "F1"},       {68, "F10"},
        {71, "Home"},     {72, "Up"},       {73, "PageUp"},   {74, "Keypad -"}, {75, "Left"},
        {76, "Keypad 5"}, {77, "Right"},    {78, "Keypad +"}, {79, "End"},      {80, "Down"},
        {81, "PageDown"}, {82, "Insert"},   {83, "Delete"},   {87, "F11"},      {88, "F12"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(SDL_GetScancodeName((SDL_Scancode)inp_set1_to_scancode(c.code)), c.name) << c.code;
    // Gaps in the table, negative codes and codes past its end all give 0, which SDL uses for an
    // unknown key.
    for (int code : {0, 69, 70, 84, 85, 86, 89, -1, 1000}) EXPECT_EQ(inp_set1_to_scancode(code), 0) << code;
    // Sweeps the whole span, so a code missing from the list above still may not map to a scancode
    // that SDL has no name for.
    for (int code = 1; code <= 88; code++) {
        int sc = inp_set1_to_scancode(code);
        if (sc) {
            EXPECT_STRNE(SDL_GetScancodeName((SDL_Scancode)sc), "") << code;
        }
    }
    // Some codes stand for two keys, the main one and its keypad twin: 28 is Return and also
    // keypad Enter. A result of 0 means there is no twin.
    EXPECT_EQ(inp_set1_second_key(28), SDL_SCANCODE_KP_ENTER);
    EXPECT_EQ(inp_set1_second_key(83), SDL_SCANCODE_KP_PERIOD);
    EXPECT_EQ(inp_set1_second_key(82), SDL_SCANCODE_KP_0);
    EXPECT_EQ(inp_set1_second_key(16), 0);
}

TEST_F(InputTest, WithoutControlFilesTheGamesOwnKeys) {
    game_with(nullptr, nullptr);
    inp_load_bindings(nullptr);
    EXPECT_EQ(bindings(), k_defaults);
    EXPECT_STREQ(inp_binding_name(INP_GEAR_UP), "Left Alt");
}

TEST_F(InputTest, BindingsFromTheControlFiles) {
    // Accelerate on A, brake on Space; a joystick record and out-of-range
    // codes keep the game's keys.
    MkControlRecord recs[6] = {mk_key_record(30),        mk_key_record(57),  mk_joystick_record(3),
                               mk_key_record(89),        mk_key_record(69), mk_key_record(0)};
    Bytes controls = mk_controls_cfg(recs);
    // Six quite different codes, so that a binding taken from the wrong file would show.
    Bytes other = mk_controls_cfg_keys({16, 17, 18, 19, 20, 21});
    std::vector<KeyBinding> from_file = k_defaults;
    from_file[0] = {SDL_SCANCODE_A, 0};
    from_file[1] = {SDL_SCANCODE_SPACE, 0};

    game_with(&controls, &other);
    inp_load_bindings(nullptr);
    EXPECT_EQ(bindings(), from_file) << "CONTROLS.CFG wins over DEFCTRL.CFG";

    game_with(nullptr, &controls);
    inp_load_bindings(nullptr);
    EXPECT_EQ(bindings(), from_file) << "DEFCTRL.CFG when there is no CONTROLS.CFG";

    // One byte short of the 168 needed. The file is refused, yet DEFCTRL.CFG is not tried in its
    // place: the expected keys are the built-in ones, not those in other.
    Bytes shorter(controls.begin(), controls.end() - 1);
    game_with(&shorter, &other);
    testing::internal::CaptureStderr();
    inp_load_bindings(nullptr);
    // The second load is there to show that the note is not repeated.
    inp_load_bindings(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "note: the game's CONFIG/CONTROLS.CFG is cut short (167 of 168 bytes); its keys are not read\n")
        << "said once";
    EXPECT_EQ(bindings(), k_defaults) << "a short CONTROLS.CFG is no file";

    Bytes longer = controls;
    longer.resize(200, 0x55);
    game_with(&longer, nullptr);
    inp_load_bindings(nullptr);
    EXPECT_EQ(bindings(), from_file) << "the first 168 bytes of a longer one";

    // Numbers 1, 3 and 6 must all be 1.
    MkControlRecord almost = mk_key_record(30);
    // Index 5 is the sixth number. With it at 0 the record does not count as a key, so accelerate
    // stays on Up instead of moving to A.
    almost.words[5] = 0;
    MkControlRecord recs2[6] = {almost, mk_key_record(80), mk_key_record(75), mk_key_record(77), mk_key_record(29),
                                mk_key_record(28)};
    Bytes c2 = mk_controls_cfg(recs2);
    game_with(&c2, nullptr);
    inp_load_bindings(nullptr);
    // Codes 80, 75 and 77 are the arrows, and their keypad twins bring back the default pairs, so
    // only the two gear entries differ: 29 gives both Ctrl keys and 28 gives Return with keypad
    // Enter.
    std::vector<KeyBinding> expect2 = k_defaults;
    expect2[4] = {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL};
    expect2[5] = {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER};
    EXPECT_EQ(bindings(), expect2);
}

TEST_F(InputTest, KeyNamesOfTheSettingsFile) {
    Bytes controls = mk_controls_cfg_keys({30, 80, 75, 77, 56, 29});
    game_with(&controls, nullptr);
    // An empty or null name leaves the key from the control file, and so does an unknown one after
    // a message. A valid name replaces the whole pair: "Space" takes the brake off both Down and
    // keypad 2.
    const char *names[6] = {"", "Space", "No Such Key", "", "Keypad 0", nullptr};
    testing::internal::CaptureStderr();
    inp_load_bindings(names);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gravlin.cfg: no key is called \"No Such Key\"\n");
    std::vector<KeyBinding> expect = k_defaults;
    expect[0] = {SDL_SCANCODE_A, 0};
    expect[1] = {SDL_SCANCODE_SPACE, 0};
    expect[4] = {SDL_SCANCODE_KP_0, 0};
    EXPECT_EQ(bindings(), expect);

    // Through gravlin.cfg, as every run reads it.
    write_text(tmp / "home/gravlin.cfg", "key_right=D\r\nkey_left=Nope\n");
    testing::internal::CaptureStderr();
    cfg_load_and_pick_resolution();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gravlin.cfg: no key is called \"Nope\"\n");
    // The line in the file ends in \r\n, so this also shows that the \r is not taken as part of
    // the key name.
    EXPECT_EQ(inp_bindings()[INP_RIGHT].primary, SDL_SCANCODE_D);
    EXPECT_EQ(inp_bindings()[INP_LEFT].primary, SDL_SCANCODE_LEFT);
}

TEST_F(InputTest, KeysDrive) {
    game_with(nullptr, nullptr);
    DriveInput d = read();  // loads the bindings itself
    EXPECT_EQ(d.throttle, 0.0f);
    EXPECT_EQ(d.brake, 0.0f);
    EXPECT_EQ(d.steer, 0.0f);

    keys[SDL_SCANCODE_UP] = 1;
    keys[SDL_SCANCODE_KP_2] = 1;  // the brake's second key
    keys[SDL_SCANCODE_LEFT] = 1;
    d = read();
    EXPECT_EQ(d.throttle, 1.0f);
    EXPECT_EQ(d.brake, 1.0f);
    // A key brakes fully but does not count as analog, unlike a trigger past its dead zone.
    EXPECT_EQ(d.brake_analog, 0);
    EXPECT_EQ(d.steer, 1023.0f / 1024.0f) << "positive steers left";
    EXPECT_EQ(d.analog_steer, 0);

    keys[SDL_SCANCODE_KP_6] = 1;  // left and right together
    EXPECT_EQ(read().steer, 0.0f);
    keys[SDL_SCANCODE_LEFT] = 0;
    EXPECT_EQ(read().steer, -1023.0f / 1024.0f);
}

TEST_F(InputTest, GearStepsOnTheFrameTheKeyGoesDown) {
    game_with(nullptr, nullptr);
    std::vector<int> steps;
    // Sets the complete keyboard for one frame and reads it once; keys not listed are up.
    auto frame = [&](std::initializer_list<SDL_Scancode> down) {
        std::memset(keys, 0, sizeof keys);
        for (SDL_Scancode s : down) keys[s] = 1;
        DriveInput d = read();
        steps.push_back(d.gear_step);
        return d;
    };
    frame({SDL_SCANCODE_LALT});
    frame({SDL_SCANCODE_LALT});
    DriveInput held = frame({SDL_SCANCODE_LALT});
    EXPECT_EQ(held.gear_up_held, 1);
    frame({});
    frame({SDL_SCANCODE_RCTRL});
    frame({SDL_SCANCODE_RCTRL, SDL_SCANCODE_A});  // A is the extra gear-up key
    frame({});
    frame({SDL_SCANCODE_Z, SDL_SCANCODE_RALT});   // both start together: up wins
    // Z has been down since the frame before, so letting go of the gear-up key must not bring out
    // a late step down.
    frame({SDL_SCANCODE_Z});
    EXPECT_EQ(steps, (std::vector<int>{1, 0, 0, 0, -1, 1, 0, 1, 0}));
}

TEST_F(InputTest, BindingGearUpToATurnsOffTheExtraA) {
    game_with(nullptr, nullptr);
    const char *names[6] = {"", "", "", "", "", "A"};  // gear down on A
    inp_load_bindings(names);
    keys[SDL_SCANCODE_A] = 1;
    DriveInput d = read();
    // Up wins when both directions start together, so an A that still shifted up as well would
    // give 1 here.
    EXPECT_EQ(d.gear_step, -1);
    EXPECT_EQ(d.gear_up_held, 0);
    keys[SDL_SCANCODE_A] = 0;
    keys[SDL_SCANCODE_Z] = 1;
    d = read();
    EXPECT_EQ(d.gear_down_held, 1) << "Z still works";
}

TEST_F(InputTest, ThePadTestSwitchStandsForTheAxes) {
    game_with(nullptr, nullptr);
    struct Case {
        const char *value;
        float steer, throttle, brake;
        int analog, brake_analog;
    };
    // The three numbers are steering, throttle and brake. Readings up to 32767 are scaled to 1023
    // and cut to whole numbers: 3267 gives 101, which is dead, 3268 gives 102, and 16384 gives
    // 511. Steering is then divided by 1024 with its sign turned, the pedals by 1023. Too large a
    // number is held at the end of the range; a negative or missing pedal gives 0.
    const Case cases[] = {
        {"3267,0,0", 0.0f, 0.0f, 0.0f, 0, 0},                 // 101 of 1023: dead
        {"3268,0,0", -102.0f / 1024.0f, 0.0f, 0.0f, 1, 0},   // 102
        {"-32767,32767,16384", 1023.0f / 1024.0f, 1.0f, 511.0f / 1023.0f, 1, 1},
        {"-3267,3267,3267", 0.0f, 0.0f, 0.0f, 1, 0},         // the stick's memory stays
        {"99999999999,-5,", -1023.0f / 1024.0f, 0.0f, 0.0f, 1, 0},
        {"", 0.0f, 0.0f, 0.0f, 1, 0},
    };
    // The rows depend on their order: once the stick has steered, analog_steer stays 1 through
    // later rows where it is centred.
    for (const Case &c : cases) {
        env_set("GV_PADTEST", c.value);
        DriveInput d = read();
        EXPECT_EQ(d.steer, c.steer) << c.value;
        EXPECT_EQ(d.throttle, c.throttle) << c.value;
        EXPECT_EQ(d.brake, c.brake) << c.value;
        EXPECT_EQ(d.analog_steer, c.analog) << c.value;
        EXPECT_EQ(d.brake_analog, c.brake_analog) << c.value;
    }
    // A steering key clears the stick's memory.
    env_set("GV_PADTEST", "0,0,0");
    keys[SDL_SCANCODE_RIGHT] = 1;
    EXPECT_EQ(read().analog_steer, 0);
    // With the key released the flag is still 0, so the key really cleared the memory and did not
    // just hide it.
    keys[SDL_SCANCODE_RIGHT] = 0;
    EXPECT_EQ(read().analog_steer, 0);
    // Keys win over the triggers.
    env_set("GV_PADTEST", "0,5000,5000");
    keys[SDL_SCANCODE_DOWN] = 1;
    DriveInput d = read();
    EXPECT_EQ(d.brake, 1.0f);
    EXPECT_EQ(d.brake_analog, 0);
    // Only the brake is taken over by its key; the throttle still follows the trigger, where 5000
    // * 1023 / 32767 is cut to 156.
    EXPECT_EQ(d.throttle, 156.0f / 1023.0f);
}

TEST_F(InputTest, AControllerDrives) {
    game_with(nullptr, nullptr);
    VirtualPad pad;
    pad.attach();
    inp_pad_open();
    ASSERT_TRUE(inp_pad_is_open());
    pad.button(SDL_CONTROLLER_BUTTON_A, 1);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    DriveInput d = read();
    EXPECT_EQ(d.throttle, 1.0f);
    EXPECT_EQ(d.steer, -1023.0f / 1024.0f);
    pad.button(SDL_CONTROLLER_BUTTON_A, 0);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
    // Pushing left gives a negative axis but positive steering: 16384 scales to 511, so 511 / 1024
    // is expected.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -16384);
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 3267);
    d = read();
    EXPECT_EQ(d.steer, 511.0f / 1024.0f);
    EXPECT_EQ(d.analog_steer, 1);
    EXPECT_EQ(d.throttle, 1.0f);
    EXPECT_EQ(d.brake, 0.0f) << "inside the dead zone";
    pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    EXPECT_EQ(read().gear_step, 1);
    pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0);
    pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    // B brakes fully on its own, while the left trigger is still inside its dead zone.
    pad.button(SDL_CONTROLLER_BUTTON_B, 1);
    d = read();
    EXPECT_EQ(d.gear_step, -1);
    EXPECT_EQ(d.brake, 1.0f);
    // The switch replaces the controller's axes, not its buttons.
    env_set("GV_PADTEST", "0,0,0");
    // Stick and right trigger are still held here, so the zeros can only come from the switch; the
    // brake stays at 1 because B is a button.
    d = read();
    EXPECT_EQ(d.steer, 0.0f);
    EXPECT_EQ(d.throttle, 0.0f);
    EXPECT_EQ(d.brake, 1.0f);
    pad.detach();
}

TEST_F(InputTest, TheSequelsSixPadBits) {
    int out[6];
    EXPECT_EQ(inp_pad_buttons6(out), 0) << "no controller, no script";

    // Pairs of frame:bits, where a call counts as one frame and "x:9" is passed over. Frame 1
    // comes before any pair and gives 0, frames 2 and 3 give 5, frame 4 gives 0, and from frame 5
    // on the value is 2.
    env_set("GV_PADTEST6", "2:5,4:0,x:9,6:63,5:2");
    std::vector<int> seen;
    for (int frame = 1; frame <= 7; frame++) {
        ASSERT_EQ(inp_pad_buttons6(out), 1);
        int bits = 0;
        // Packs the six outputs into one number, output 0 as the lowest bit, so 5 means outputs 0
        // and 2.
        for (int i = 0; i < 6; i++) bits |= out[i] << i;
        seen.push_back(bits);
    }
    // The last pair in the list whose frame has come: 5:2 outranks 6:63.
    EXPECT_EQ(seen, (std::vector<int>{0, 5, 5, 0, 2, 2, 2}));
    env_unset("GV_PADTEST6");

    VirtualPad pad;
    pad.attach();
    auto bits = [&] {
        EXPECT_EQ(inp_pad_buttons6(out), 1);
        int b = 0;
        for (int i = 0; i < 6; i++) b |= out[i] << i;
        return b;
    };
    // This call has to come before the first trigger below, which needs an opened controller.
    EXPECT_EQ(bits(), 0) << "the controller is opened on the way";
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16399);
    EXPECT_EQ(bits(), 0);
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16400);
    EXPECT_EQ(bits(), 1);
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -16001);
    // Bits 0 and 1 are the right and left trigger, 2 and 3 the stick left and right, 4 and 5 the
    // left and right shoulder. The trigger counts from 16400 on, the stick beyond 16000 either
    // way.
    EXPECT_EQ(bits(), 2 | 4);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 16000);
    pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    EXPECT_EQ(bits(), 2 | 16 | 32);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 16001);
    EXPECT_EQ(bits(), 2 | 8 | 16 | 32);
    pad.detach();
}

TEST_F(InputTest, RumbleLevelsAndResends) {
    VirtualPad pad;
    pad.attach();
    int sent[2];
    inp_pad_rumble(1.0f, 1.0f);
    EXPECT_EQ(inp_rumble_sends(sent), 0) << "no controller open: nothing";
    // -1 means that no level is on record, which is different from a level of 0 that was sent.
    EXPECT_EQ(sent[0], -1);
    inp_pad_open();

    // The sends column is a running total, so a row that sends nothing repeats the number above
    // it.
    struct Step {
        uint32_t at;
        float low, high;
        int sends, sent_low, sent_high;
    };
    // Levels are held to 0..1, scaled to 65535 and stripped of their low 11 bits: 0.5 gives 32767
    // and then 30720, 2.0 gives 0xF800. The same nonzero pair is sent again after 300 ms, so 1299
    // is one millisecond early after the send at 1000.
    const Step steps[] = {
        {1000, 0.5f, 2.0f, 1, 32767 & ~0x7FF, 0xF800},
        {1299, 0.5f, 2.0f, 1, 30720, 0xF800},           // too soon
        {1300, 0.5f, 1.0f, 2, 30720, 0xF800},           // 300 ms: again
        {1310, 0.25f, 1.0f, 3, 16383 & ~0x7FF, 0xF800}, // a new level goes at once
        {1320, 0.0f, -1.0f, 4, 0, 0},
        {5000, 0.0f, 0.0f, 4, 0, 0},                    // level 0: sent once only
        {5001, 0.02f, 0.0f, 4, 0, 0},                   // 1310 raw, 0 sent: the same, and quiet
        {9000, 0.02f, 0.03f, 4, 0, 0},
        {9001, 0.04f, 0.0f, 5, 2048, 0},                // 2621 raw
        {9301, 0.04f, 0.0f, 6, 2048, 0},
    };
    for (const Step &s : steps) {
        clock_ms = s.at;
        inp_pad_rumble(s.low, s.high);
        EXPECT_EQ(inp_rumble_sends(sent), s.sends) << s.at;
        EXPECT_EQ(sent[0], s.sent_low) << s.at;
        EXPECT_EQ(sent[1], s.sent_high) << s.at;
    }
    // The controller itself got the values (it passes on changes only).
    ASSERT_GE(pad.rumbles.size(), 3u);
    EXPECT_EQ(pad.rumbles[0], std::make_pair(30720, 0xF800));
    EXPECT_EQ(pad.rumbles[1], std::make_pair(16384 - 2048, 0xF800));
    pad.detach();
    presses();  // the removal closes it
    EXPECT_FALSE(inp_pad_is_open());
    inp_pad_rumble(0.5f, 0.5f);
    // The total stays at 6 because the call found no controller to send to.
    EXPECT_EQ(inp_rumble_sends(sent), 6);
    EXPECT_EQ(sent[0], -1) << "without a controller the levels are forgotten";
}

TEST_F(InputTest, TheControllerMovesTheMenus) {
    VirtualPad pad;
    pad.attach();
    // Throws away the event that announces the controller, so the poll has to find it without one.
    flush();
    EXPECT_TRUE(presses().empty());
    ASSERT_TRUE(inp_pad_is_open());

    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_EQ(presses(), std::vector<SDL_Keycode>{SDLK_RIGHT}) << "one press while held";
    // At 16000 the stick counts as back at rest, and 16001 is already a new push. The step from
    // 20000 to 30000 above never came back, so it gave a single press.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 16000);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 16001);
    EXPECT_EQ(presses(), std::vector<SDL_Keycode>{SDLK_RIGHT}) << "again after coming back";
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -20000);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 20000);
    // The right stick has no part in the menus, so no key is expected for it.
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000);
    EXPECT_EQ(presses(), (std::vector<SDL_Keycode>{SDLK_LEFT, SDLK_UP, SDLK_DOWN}));

    auto tap = [&](SDL_GameControllerButton b) {
        pad.button(b, 1);
        pad.button(b, 0);
    };
    for (auto b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
                   SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_DPAD_UP,
                   SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                   SDL_CONTROLLER_BUTTON_GUIDE})
        tap(b);
    // Eleven taps give eight keys: X, Y and the guide button do nothing in the menus.
    EXPECT_EQ(presses(), (std::vector<SDL_Keycode>{SDLK_RETURN, SDLK_ESCAPE, SDLK_ESCAPE, SDLK_RETURN, SDLK_UP,
                                                   SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}));

    inp_set_menu_mode(0);  // in a race
    for (auto b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
                   SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_DPAD_UP})
        tap(b);
    // The stick was left pushed down, so it goes back to the middle first; otherwise the next push
    // would not be a new one and its silence would prove nothing.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
    // No arrow key appears: outside the menus neither the D-pad nor the stick makes key presses.
    EXPECT_EQ(presses(), (std::vector<SDL_Keycode>{SDLK_m, SDLK_c, SDLK_ESCAPE, SDLK_RETURN}));

    // A made key press looks like the keyboard's.
    tap(SDL_CONTROLLER_BUTTON_START);
    SDL_Event e;
    bool got = false;
    while (inp_poll_event(&e)) {
        if (e.type != SDL_KEYDOWN) continue;
        got = true;
        EXPECT_EQ(e.key.state, SDL_PRESSED);
        EXPECT_EQ(e.key.repeat, 0);
        EXPECT_EQ(e.key.keysym.mod, KMOD_NONE);
        EXPECT_EQ(e.key.keysym.scancode, SDL_SCANCODE_RETURN);
    }
    EXPECT_TRUE(got);
    pad.detach();
}

TEST_F(InputTest, ControllersComeAndGo) {
    VirtualPad first, second;
    // Polling with no device attached must leave the controller closed.
    presses();
    EXPECT_FALSE(inp_pad_is_open());
    first.attach();
    presses();
    ASSERT_TRUE(inp_pad_is_open()) << "opened when it was added";
    second.attach();
    presses();
    first.button(SDL_CONTROLLER_BUTTON_A, 1);
    EXPECT_EQ(read().throttle, 1.0f) << "the first one stays the one";
    first.detach();
    // This poll takes the removal and closes the first pad. The read after it sees no controller
    // yet, although the second one is attached.
    presses();
    EXPECT_EQ(read().throttle, 0.0f);
    // The next poll finds the one that is left.
    presses();
    ASSERT_TRUE(inp_pad_is_open());
    second.button(SDL_CONTROLLER_BUTTON_A, 1);
    EXPECT_EQ(read().throttle, 1.0f);
    second.detach();
    presses();
    // One poll handles the removal and the next looks for another controller; with none left, it
    // stays closed.
    presses();
    EXPECT_FALSE(inp_pad_is_open());
}

TEST_F(InputTest, F5FlipsTheFrameRateDisplay) {
    inp_pad_open();  // starts the event queue
    auto push_key = [](SDL_EventType type, SDL_Keycode key, int repeat) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        e.key.repeat = (Uint8)repeat;
        // SDL copies the event into its queue, so a local one is enough.
        SDL_PushEvent(&e);
    };
    push_key(SDL_KEYDOWN, SDLK_F5, 0);
    push_key(SDL_KEYDOWN, SDLK_F5, 1);  // a repeat flips nothing
    push_key(SDL_KEYUP, SDLK_F5, 0);
    push_key(SDL_KEYDOWN, SDLK_q, 0);
    SDL_Event e;
    // The first event handed out is Q: the press of F5, its repeat and its release are all kept
    // from the caller.
    ASSERT_EQ(inp_poll_event_fps(&e), 1);
    EXPECT_EQ(e.key.keysym.sym, SDLK_q);
    // SetUp left the variable unset, so one flip turns it on; had the repeat counted too, it would
    // be off again.
    EXPECT_STREQ(env_get("GV_FPS"), "1");
    EXPECT_EQ(inp_poll_event_fps(&e), 0);
    push_key(SDL_KEYDOWN, SDLK_F5, 0);
    EXPECT_EQ(inp_poll_event_fps(&e), 0);
    // The second flip removes the variable instead of setting it to "0".
    EXPECT_EQ(env_get("GV_FPS"), nullptr);
}
