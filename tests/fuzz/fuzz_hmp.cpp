// An HMP song (MUSIC/MUSIC1.HMP) loaded as the
// music player loads a song, then the song played for a while on the FM
// chip.
#include "audio/music.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("MUSIC/MUSIC1.HMP", data, size);
    if (!mus_load_song("build/dec/MUSIC", 1)) return 0;
    float left = 0, right = 0;
    for (int i = 0; i < 4000 && mus_is_playing(); i++) mus_render(&left, &right);
    mus_stop();
    return 0;
}
