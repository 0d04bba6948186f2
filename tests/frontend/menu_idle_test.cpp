// The menu's idle exit to the intro, its window title and its scripted keys,
// run in-process on a test clock: every reading of the clock moves it on by
// a step, so no test waits.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../platform/record_fixture.h"
#include "frontend/menu.h"
#include "platform/env.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace {

constexpr int64_t kFrameMs = 100;   // the longest frame step the menu takes
constexpr int64_t kGiveUpMs = 120000;  // a quit event ends a menu that never leaves

int64_t g_now = 0;
int64_t g_step_ms = kFrameMs;  // how far each reading moves the clock
// Some readings move it 1.3 s instead, as when a loaded machine stops the
// program for a while: reading n (counted from 1) does when n, or n modulo
// g_stall_period when that is not 0, is one of g_stalls.
constexpr int64_t kStallMs = 1300;
std::vector<int> g_stalls;
int g_stall_period = 0;
int g_readings = 0;
int64_t g_key_at = -1;  // a key-down event at this time (-1: none)
int64_t g_quit_at = kGiveUpMs;  // a quit event then ends the menu
bool g_quit_sent = false;

void push(SDL_EventType type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

int64_t test_clock() {
    g_readings++;
    const int n = g_stall_period > 0 ? g_readings % g_stall_period : g_readings;
    g_now += std::find(g_stalls.begin(), g_stalls.end(), n) != g_stalls.end() ? kStallMs : g_step_ms;
    if (g_key_at >= 0 && g_now >= g_key_at) {
        g_key_at = -1;
        push(SDL_KEYDOWN, SDLK_DOWN);
    }
    if (g_now >= g_quit_at && !g_quit_sent) {
        g_quit_sent = true;
        push(SDL_QUIT, 0);
    }
    return g_now;
}

const char *const k_switches[] = {"GV_FROM_RACE_OPTS", "GV_LAPS",      "GV_DIFF",       "GV_NOSPEECH",    "GV_NOMUSIC",
                                  "GV_MODE",           "GV_GHOST",     "GV_CHEAT",      "GV_CHAMP",       "GV_KEEP_DIFF",
                                  "GV_KEEP_LAPS",      "GV_KEEP_CHEAT", "GV_REPLAYFILE", "GV_CHAMP_RESULT", "GV_NOINTRO",
                                  "GV_MENU_KEYS",      "GV_MENU_GOTO", "GV_MENU_CURSOR", "GV_INTRO_DONE"};

struct MenuIdleTest : RecordTest {
    void SetUp() override {
        RecordTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        for (const char *s : k_switches) env_unset(s);
        use_game(make_game_folder(tmp, 1, true, false));
    }
    void TearDown() override {
        vid_close_for_test();
        for (const char *s : k_switches) env_unset(s);
        RecordTest::TearDown();
    }
};

TEST_F(MenuIdleTest, IdleLeavesForTheIntroUnlessNoIntroIsSet) {
    const struct {
        const char *no_intro;
        int64_t key_at;
        int result;
        int64_t from_ms, to_ms;  // when the menu returns
    } cases[] = {
        // 30 s on the letter screen, then half a second of fading out.
        {nullptr, -1, 2, 30000, 31500},
        // A key at 20 s starts the 30 s again.
        {nullptr, 20000, 2, 50000, 51500},
        // GV_NOINTRO keeps the menu until the window closes.
        {"1", -1, 0, kGiveUpMs, kGiveUpMs + 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from_ms);
        run_reset_all();
        menu_use_clock(test_clock);
        g_now = 0;
        g_step_ms = kFrameMs;
        g_key_at = c.key_at;
        g_quit_at = kGiveUpMs;
        g_quit_sent = false;
        if (c.no_intro)
            env_set("GV_NOINTRO", c.no_intro);
        else
            env_unset("GV_NOINTRO");
        int track = -1, car = -1;
        EXPECT_EQ(menu_run(&track, &car), c.result);
        EXPECT_GE(g_now, c.from_ms);
        EXPECT_LT(g_now, c.to_ms);
        EXPECT_EQ(track, 1) << "the outputs are written on every result";
        EXPECT_EQ(car, 0);
    }
}

TEST_F(MenuIdleTest, TheMenuTitlesTheWindowThatTheRaceBeforeItTitled) {
    run_reset_all();
    menu_use_clock(test_clock);
    g_now = 0;
    g_step_ms = kFrameMs;
    g_key_at = -1;
    g_quit_at = 1000;
    g_quit_sent = false;
    // The window outlives the runs: the race before the menu left its title on it.
    SDL_Renderer *renderer = nullptr;
    SDL_Window *window = vid_open_window(&renderer);
    ASSERT_NE(window, nullptr);
    vid_set_title("Gravlin   DRIVE     0 km/h   gear 0   t=199");
    int track = -1, car = -1;
    EXPECT_EQ(menu_run(&track, &car), 0) << "the quit event ends it";
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Gravlin");
}

// A script's letters each go to the screen they were meant for, however
// the frames come.  On a loaded machine a letter falls due while the first
// screen is not set up yet, while the screen it leaves fades out, or while
// the row's camera still moves from the letter before: the program stopped
// for longer than 1.2 s in between, and the menu's own time, whose frame
// step is at most 0.1 s, hardly moved.  On a quick machine no letter comes
// sooner than 1.2 s after the one before.
TEST_F(MenuIdleTest, ScriptedKeysWaitForAScreenThatCanTakeThem) {
    const struct {
        const char *keys;
        int track;            // what the script chooses
        int64_t step_ms;      // the clock's move at a reading
        std::vector<int> stalls;
        int period;
    } cases[] = {
        // Arcade race, the initials, the first track, the first car.
        {"EEEE", 1, 10, {}, 0},
        {"EEEE", 1, 20, {2}, 0},         // a stall before the first frame's letter
        {"EEEE", 1, 20, {0, 6}, 60},     // stalls soon after each letter
        // Two steps right along the track row, then the track and the car.
        {"EERREE", 3, 10, {}, 0},
        {"EERREE", 3, 20, {0, 6}, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << " at " << c.step_ms << " ms a reading, stalls "
                                        << testing::PrintToString(c.stalls) << " of " << c.period);
        run_reset_all();
        menu_use_clock(test_clock);
        g_now = 0;
        g_step_ms = c.step_ms;
        g_stalls = c.stalls;
        g_stall_period = c.period;
        g_readings = 0;
        g_key_at = -1;
        g_quit_at = kGiveUpMs;
        g_quit_sent = false;
        env_set("GV_MENU_KEYS", c.keys);
        int track = -1, car = -1;
        EXPECT_EQ(menu_run(&track, &car), 1) << "a race chosen";
        EXPECT_EQ(track, c.track);
        EXPECT_EQ(car, 0);
        EXPECT_GT(g_now, (int64_t)std::strlen(c.keys) * 1200) << "a letter no sooner than 1.2 s after the last";
        EXPECT_FALSE(g_quit_sent);
        env_unset("GV_MENU_KEYS");
    }
    g_stalls.clear();
}

}  // namespace

namespace {

void push_key(SDL_Keycode key, SDL_Scancode code, int repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    e.key.repeat = (Uint8)repeat;
    SDL_PushEvent(&e);
}
void push_return(int repeat) { push_key(SDLK_RETURN, SDL_SCANCODE_RETURN, repeat); }
void push_escape() { push_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0); }

// Keys that reach one frame at g_frame_keys_at: Returns (a repeat with
// g_returns_repeat), then an Escape when g_then_escape.
int64_t g_frame_keys_at = -1;
int g_returns = 0, g_returns_repeat = 0;
bool g_then_escape = false;

int64_t frame_keys_clock() {
    const int64_t now = test_clock();
    if (g_frame_keys_at >= 0 && now >= g_frame_keys_at) {
        g_frame_keys_at = -1;
        for (int i = 0; i < g_returns; i++) push_return(g_returns_repeat);
        if (g_then_escape) push_escape();
    }
    return now;
}

}  // namespace

// A key press acts on the page it was pressed on, and only there.  On the
// first page Return goes to the initials (no idle exit there); Escape on
// the initials comes back.  Returns waiting when the run before ended (the
// press landed on the change from that run's page, as when the intro ends)
// act on nothing: the menu stands idle and leaves for the intro.  Held from
// before (a repeat with no press of its own on the page) Return acts on
// nothing either.  Return and Escape in one frame: Return changes the page,
// and the Escape, pressed on the page it left, is dropped, so the menu
// waits on the initials until the window closes.  The menu takes its keys
// from its first frame on, as the page is drawn, while it still fades in
// from black and its letters fly in: a Return pressed then (as right after
// the intro) goes to the initials as any other.
TEST_F(MenuIdleTest, APressActsOnlyOnThePageItWasPressedOn) {
    const struct {
        const char *what;
        int before_run, at_ms, returns, repeat;
        bool escape;
        int result;
    } cases[] = {
        {"waiting from the run before", 4, -1, 0, 0, false, 2},
        {"held from the page before", 0, 2000, 1, 1, false, 2},
        {"Return and Escape in one frame", 0, 2000, 1, 0, true, 0},
        {"one Return, pressed on the page", 0, 2000, 1, 0, false, 0},
        {"one Return at the first frame", 0, 0, 1, 0, false, 0},
        {"one Return while the page fades in", 0, 500, 1, 0, false, 0},
    };
    SDL_Renderer *renderer = nullptr;
    ASSERT_NE(vid_open_window(&renderer), nullptr) << "the window the runs share";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.before_run; i++) push_return(0);
        run_reset_all();  // the run boundary
        menu_use_clock(frame_keys_clock);
        g_now = 0;
        g_step_ms = kFrameMs;
        g_readings = 0;
        g_key_at = -1;
        g_quit_at = 40000;  // after the idle exit's 30 s
        g_quit_sent = false;
        g_frame_keys_at = c.at_ms;
        g_returns = c.returns;
        g_returns_repeat = c.repeat;
        g_then_escape = c.escape;
        int track = -1, car = -1;
        EXPECT_EQ(menu_run(&track, &car), c.result) << "2: idle, nothing acted; 0: the window closed on the initials";
    }
}

// The resolution item restarts the run, which comes back to the options
// page with the cursor on that item: one Right or Left there changes the
// resolution again, not the page's first item (the detail).
TEST_F(MenuIdleTest, TheResolutionsRestartComesBackOnItsItem) {
    auto menu_run_with = [](const char *keys) {
        run_reset_all();  // the run boundary: only the switches carry over
        menu_use_clock(test_clock);
        g_now = 0;
        g_step_ms = kFrameMs;
        g_readings = 0;
        g_key_at = -1;
        g_quit_at = kGiveUpMs;
        g_quit_sent = false;
        env_set("GV_MENU_KEYS", keys);
        int track = -1, car = -1;
        try {
            menu_run(&track, &car);
        } catch (const AppRestartJump &) {
            return true;
        }
        return false;
    };
    env_set("GV_MENU_GOTO", "1");
    ASSERT_TRUE(menu_run_with("DR")) << "down to the resolution, Right: the run restarts";
    EXPECT_STREQ(env_get("GV_MENU_GOTO"), "1") << "to the options page";
    EXPECT_EQ(env_get("GV_MENU_KEYS"), nullptr);
    EXPECT_TRUE(menu_run_with("R")) << "the next run's Right changes the resolution back";
    EXPECT_STREQ(env_get("GV_MENU_GOTO"), "1");
    // Without the restart's cursor the options page lights its first item.
    env_unset("GV_MENU_CURSOR");
    EXPECT_FALSE(menu_run_with("R")) << "a Right on the detail";
}
