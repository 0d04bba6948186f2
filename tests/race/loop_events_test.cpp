// The race loop's window events, run in-process on a generated folder: the
// events are pushed from inside the race's own steps, so the frames they
// reach are known.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "../platform/record_fixture.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "frontend/intro.h"
#include "frontend/menu.h"
#include "game/loop_step.h"
#include "platform/env.h"
#include "platform/video.h"
#include "race/devview.h"

namespace {

int g_step = 0;
int g_key_step[2] = {-1, -1};  // a key at these steps
SDL_Keycode g_key = SDLK_F12;
int g_quit_step = -1;

void push_key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

int pushing_stage(const LapPath *path) {
    int r = loop_stages_default().stage[LOOP_STAGES - 1](path);
    g_step++;
    for (int at : g_key_step)
        if (g_step == at) push_key(g_key);
    if (g_step == g_quit_step) {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    return r;
}

struct LoopEventsTest : RecordTest {
    std::string cwd, old_cwd;
    void SetUp() override {
        RecordTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        use_game(make_game_folder(tmp, 1, true, false));
        cwd = tmp / "cwd";
        mk_make_dirs(cwd);
        char here[4096];
        old_cwd = getcwd(here, sizeof here) ? here : ".";
        ASSERT_EQ(chdir(cwd.c_str()), 0);
        g_step = 0;
        g_key_step[0] = g_key_step[1] = g_quit_step = -1;
        g_key = SDLK_F12;
    }
    void TearDown() override {
        loop_stages_restore();
        env_unset("GV_DRIVE_DEMO");
        vid_close_for_test();
        EXPECT_EQ(chdir(old_cwd.c_str()), 0);
        RecordTest::TearDown();
    }
    // A race on track 1 with the pushing stage in place; what it printed.
    std::string race(int *status) {
        g_loop_stages.stage[LOOP_STAGES - 1] = pushing_stage;
        char prog[] = "gravlin", folder[] = "build/dec/MAP1", number[] = "1";
        char *argv[] = {prog, folder, number, nullptr};
        ::testing::internal::CaptureStdout();
        *status = drv_main(3, argv);
        return ::testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(LoopEventsTest, ClosingTheWindowEndsTheRaceAndTheProgram) {
    // One step a frame, and no end of its own before the window closes.
    env_set("GV_DRIVE_DEMO", "100000");
    g_quit_step = 40;
    int status = -1;
    std::string out = race(&status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_race_loop.quit, 1);
    EXPECT_EQ(g_step, 40) << "the frame after the close runs no step";
    EXPECT_EQ(app_restart_requested(), 0) << "no restart: the program ends";
    EXPECT_EQ(out.find("drive   1.0s"), std::string::npos) << "the demo did not reach frame 50";
}

// The dummy driver shows nothing, so nothing paces the frames: without a
// demo switch each frame still counts as one step of 0.02 s, however quick
// or slow the machine.
TEST_F(LoopEventsTest, WithoutADisplayEachFrameIsOneStep) {
    g_quit_step = 40;
    int status = -1;
    std::string out = race(&status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(g_race_loop.quit, 1);
    EXPECT_EQ(g_step, 40);
    EXPECT_EQ(g_race_loop.frame, 40) << "a frame for each step";
    EXPECT_FLOAT_EQ(g_race_loop.race_clock, 0.8f);
}

TEST_F(LoopEventsTest, F12SavesNumberedPicturesWithTheirReports) {
    env_set("GV_DRIVE_DEMO", "100000");
    g_key_step[0] = 20;
    g_key_step[1] = 30;
    g_quit_step = 31;
    int status = -1;
    std::string out = race(&status);
    EXPECT_EQ(status, 0);
    for (const char *name : {"shot_000", "shot_001"}) {
        std::string line = std::string("saved ") + name + ".ppm  (t=";
        EXPECT_NE(out.find(line), std::string::npos) << out;
        Ppm p = read_ppm(cwd + "/" + name + ".ppm");
        ASSERT_EQ(p.width, 320) << name;
        bool drawn = false;
        for (uint8_t v : p.pixels) drawn = drawn || v != 0;
        EXPECT_TRUE(drawn) << name << " holds the frame drawn before the key";
        EXPECT_TRUE(file_exists(cwd + "/" + name + ".txt")) << "the picture's report";
    }
    EXPECT_FALSE(file_exists(cwd + "/shot_002.ppm"));
}

TEST_F(LoopEventsTest, TheDeveloperKeysNeedTheDeveloperFlag) {
    env_set("GV_DRIVE_DEMO", "100000");
    g_key = SDLK_TAB;
    for (int developer = 0; developer < 2; developer++) {
        rec->developer = developer;
        g_step = 0;
        g_key_step[0] = 10;
        g_quit_step = 10;  // in the same frame, after the key
        int status = -1;
        race(&status);
        EXPECT_EQ(status, 0);
        // TAB from DRIVE asks for RIDE; the frame's close leaves it unapplied.
        EXPECT_EQ(g_view.mode_request, developer ? VIEW_RIDE : -1) << developer;
        EXPECT_EQ(g_view.mode, VIEW_DRIVE);
        vid_close_for_test();
        run_reset_all();
    }
}

namespace {

// The menu's clock for the run after the intro: 100 ms a reading, and a
// closed window at 40 s, after the idle exit's 30 s.
int64_t g_menu_now = 0;
int64_t menu_clock() {
    g_menu_now += 100;
    if (g_menu_now == 40000) {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    return g_menu_now;
}

// The intro's own stage, then Return: at step 10, which ends the intro, and
// at every step of its fade, the last of them on the step the intro ends.
int intro_stage(const LapPath *path) {
    int r = loop_stages_default().stage[0](path);
    g_step++;
    if (g_step == 10 || (g_intro.state & INTRO_LEAVE) || g_intro.state == INTRO_OVER) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_RETURN;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        SDL_PushEvent(&e);
    }
    return r;
}

}  // namespace

// The Return that ends the intro, or one pressed while it fades out (the
// last on the step it ends, too late for the intro to read), acts on the
// intro alone: the menu after it stands on its first page until its idle
// exit, instead of going on into an arcade race's initials.
TEST_F(LoopEventsTest, AReturnThatEndsTheIntroIsNotTheMenus) {
    env_set("GV_INTRO", "1");
    g_loop_stages.stage[0] = intro_stage;
    char prog[] = "gravlin", folder[] = "build/dec/MAP1", number[] = "1";
    char *argv[] = {prog, folder, number, nullptr};
    ::testing::internal::CaptureStdout();
    const int status = drv_main(3, argv);
    ::testing::internal::GetCapturedStdout();
    env_unset("GV_INTRO");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_intro.state, INTRO_OVER);
    ASSERT_GT(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 0) << "a press the intro did not read";

    loop_stages_restore();
    run_reset_all();  // the run boundary
    menu_use_clock(menu_clock);
    int track = -1, car = -1;
    EXPECT_EQ(menu_run(&track, &car), 2) << "the idle exit: no key acted on the menu";
    EXPECT_LT(g_menu_now, 40000);
}
