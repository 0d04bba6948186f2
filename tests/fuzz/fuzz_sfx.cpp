// The SOUND_FX list of effects (GEN/MENU.DTR), read as the sound's start-up
// reads it (into a WAV capture instead of a sound card), every effect
// played, and a little mixed.
#include <cstdlib>
#include <string>

#include "audio/device.h"
#include "audio/mixer.h"
#include "fuzz_support.h"
#include "platform/env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("GEN/MENU.DTR", data, size);
    static std::string wav;
    if (wav.empty()) wav = fuzz_home() + "/fuzz.wav";
    env_set("GV_SNDWAV", wav.c_str());
    snd_init("build/dec/SOUND", "build/dec/GEN/MENU.DTR");
    for (int i = 0; i < snd_effect_count() && i < 64; i++) snd_play(i);
    static int16_t out[2 * 2048];
    snd_mix(out, 2048, 0);
    snd_shutdown();
    env_unset("GV_SNDWAV");
    return 0;
}
