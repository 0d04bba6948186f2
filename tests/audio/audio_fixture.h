// The audio tests' fixture: an application record pointed at a loose game
// folder in a temporary directory, switches that are removed again, and
// readers of what the sound wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/cdstream.h"
#include "audio/device.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "mk_audio.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "test_util.h"

struct AudioTest : ::testing::Test {
    TempDir tmp;
    AppRecord *rec = nullptr;
    std::vector<std::string> switches;  // GV_ switches set by the test
    // The media layer's variables set by the test, with their values before.
    std::vector<std::pair<std::string, std::string>> media_env;
    std::vector<bool> media_was_set;

    void SetUp() override {
        rec = app_make_record_for_test();
        std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "home").c_str());
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", (tmp / "game").c_str());
        mk_make_dirs(tmp / "home");
        mk_make_dirs(tmp / "game");
        rec->game = 1;
        run_reset_all();
    }
    void TearDown() override {
        snd_shutdown();
        for (const std::string &s : switches) env_unset(s.c_str());
        for (size_t i = media_env.size(); i-- > 0;) {
            if (media_was_set[i]) setenv(media_env[i].first.c_str(), media_env[i].second.c_str(), 1);
            else unsetenv(media_env[i].first.c_str());
        }
        mem_reset_globals();
        app_free_record_for_test();
    }

    void sw(const char *name, const std::string &value) {
        env_set(name, value.c_str());
        switches.push_back(name);
    }
    void media(const char *name, const std::string &value) {
        const char *old = std::getenv(name);
        media_env.emplace_back(name, old ? old : "");
        media_was_set.push_back(old != nullptr);
        setenv(name, value.c_str(), 1);
    }
    // A file of the loose game folder, by its path below it.
    void put(const std::string &rel, const Bytes &bytes) { ASSERT_TRUE(mk_write_file(tmp / ("game/" + rel), bytes)); }
    void put_text(const std::string &rel, const std::string &text) { put(rel, Bytes(text.begin(), text.end())); }

    std::string capture_path() const { return tmp / "capture.wav"; }
    // Opens the sound in capture mode with an effect list (or none).
    int open_capture(const char *list = "build/dec/GEN/NONE.DTR") {
        sw("GV_SNDWAV", capture_path());
        return snd_init("build/dec/SOUND", list);
    }
    // Registers an effect from bytes written as SOUND/<name>.RAW.
    int effect(const std::string &name, const Bytes &raw, float volume = 1.0f, int loops = 0, int loop_start = 0,
               int loop_length = 0) {
        put("SOUND/" + name + ".RAW", raw);
        return snd_effect_register(name.c_str(), volume, loops, loop_start, loop_length);
    }
    // snd_init with a list of one effect "A" (a constant sample) of `loops`.
    int init_one_effect(int loops) {
        put("SOUND/A.RAW", mk_raw_constant(400, 160));
        put_text("GEN/L.DTR", mk_sfx_list_text({MkSfx{"A", 0x7fff, loops, 0, 0}}));
        return snd_init("build/dec/SOUND", "build/dec/GEN/L.DTR");
    }
    std::vector<int16_t> mix(int frames) {
        std::vector<int16_t> out((size_t)frames * 2);
        snd_mix(out.data(), frames, 0);
        return out;
    }
};

// The left samples of interleaved stereo.
inline std::vector<int> left_of(const std::vector<int16_t> &s) {
    std::vector<int> l;
    for (size_t i = 0; i < s.size(); i += 2) l.push_back(s[i]);
    return l;
}

// The 16-bit samples of a file's bytes from `from` on.
inline std::vector<int16_t> samples_of(const Bytes &b, size_t from) {
    std::vector<int16_t> s;
    for (size_t i = from; i + 1 < b.size(); i += 2) s.push_back((int16_t)(b[i] | b[i + 1] << 8));
    return s;
}

// True when a program is on the PATH.
inline bool have_tool(const std::string &name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}
