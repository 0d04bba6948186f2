// The song table (the CD_TRACKS section of GEN/MENU.DTR) read as the menu
// reads it on its first song, then each song it names loaded and played a
// little.
#include "audio/music.h"
#include "fuzz_support.h"
#include "race/race_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(1);
    fuzz_put("GEN/MENU.DTR", data, size);
    for (int i = 0; i < 8; i++) {
        if (!mus_load_song("build/dec/MUSIC", dtr_cd_tracks(i))) continue;
        float left = 0, right = 0;
        for (int k = 0; k < 200 && mus_is_playing(); k++) mus_render(&left, &right);
        mus_stop();
    }
    return 0;
}
