// Linked into every test binary: the suite runs on the media layer's dummy
// drivers, so that it opens no window and plays no sound on the machine
// that runs it, and needs neither.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string variable(const char *name) {
    const char *v = std::getenv(name);
    return v ? v : "(not set)";
}

// When the tests are done: an audio driver that the media layer started is
// one that plays nothing (the disk driver writes a file that a test asked
// for), whatever a test set on the way.
struct NoSoundDevice : testing::Environment {
    void TearDown() override {
        if (!SDL_WasInit(SDL_INIT_AUDIO)) return;
        const char *d = SDL_GetCurrentAudioDriver();
        if (d && std::strcmp(d, "dummy") != 0 && std::strcmp(d, "disk") != 0)
            ADD_FAILURE() << "a test opened the sound device through the audio driver \"" << d << "\"";
    }
};

[[maybe_unused]] testing::Environment *const g_no_sound_device = testing::AddGlobalTestEnvironment(new NoSoundDevice);

}  // namespace

TEST(MediaDrivers, TheTestsRunOnTheDummyDrivers) {
    EXPECT_EQ(variable("SDL_VIDEODRIVER"), "dummy");
    EXPECT_EQ(variable("SDL_AUDIODRIVER"), "dummy");
}
