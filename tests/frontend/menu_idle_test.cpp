// The menu's idle exit to the intro and its window title, run in-process on a
// test clock: every reading of the clock moves it on by one frame, so no test
// waits.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "../platform/record_fixture.h"
#include "frontend/menu.h"
#include "platform/env.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace {

constexpr int64_t kFrameMs = 100;   // the longest frame step the menu takes
constexpr int64_t kGiveUpMs = 120000;  // a quit event ends a menu that never leaves

int64_t g_now = 0;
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
    g_now += kFrameMs;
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
                                  "GV_KEEP_LAPS",      "GV_KEEP_CHEAT", "GV_REPLAYFILE", "GV_CHAMP_RESULT", "GV_NOINTRO"};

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

}  // namespace
