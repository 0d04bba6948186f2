// The real binary's runs in the tests get the media layer's dummy drivers
// from the fixture, whatever the environment the tests run in holds: no
// window opens and no sound plays on the machine that runs the suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_util.h"

namespace {

// The caller's media variables for one scope, put back at its end.
struct CallerMediaEnv {
    std::string old_video, old_audio;
    bool had_video, had_audio;
    CallerMediaEnv(const char *video, const char *audio) {
        const char *v = std::getenv("SDL_VIDEODRIVER"), *a = std::getenv("SDL_AUDIODRIVER");
        had_video = v != nullptr;
        had_audio = a != nullptr;
        old_video = v ? v : "";
        old_audio = a ? a : "";
        set("SDL_VIDEODRIVER", video);
        set("SDL_AUDIODRIVER", audio);
    }
    ~CallerMediaEnv() {
        set("SDL_VIDEODRIVER", had_video ? old_video.c_str() : nullptr);
        set("SDL_AUDIODRIVER", had_audio ? old_audio.c_str() : nullptr);
    }
    static void set(const char *name, const char *value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
};

}  // namespace

TEST(HeadlessRuns, TheChildGetsBothDummyDriversWhateverTheCallerHas) {
    TempDir tmp;
    const char *callers[][2] = {{"x11", "pulseaudio"}, {nullptr, nullptr}, {"dummy", "alsa"}};
    for (const auto &caller : callers) {
        CallerMediaEnv scoped(caller[0], caller[1]);
        RunResult r = run_headless("/usr/bin/env", {}, tmp / "home");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = lines_of(r.out);
        auto has = [&](const std::string &line) {
            for (const std::string &l : lines)
                if (l == line) return true;
            return false;
        };
        const std::string what = std::string("caller: ") + (caller[0] ? caller[0] : "(none)") + " / " +
                                 (caller[1] ? caller[1] : "(none)") + "\n" + r.out;
        EXPECT_TRUE(has("SDL_VIDEODRIVER=dummy")) << what;
        EXPECT_TRUE(has("SDL_AUDIODRIVER=dummy")) << what;
    }
}
