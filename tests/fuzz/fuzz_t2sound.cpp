// The sequel's sound list as the race reads it (SOUND/GAME.DTR), then every
// sample it named started on a slot, placed in space and faded.
#include "audio/mixer.h"
#include "fuzz_support.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_begin(2);
    fuzz_put("SOUND/GAME.DTR", data, size);
    t2_guest_reset();
    snd_set_sound_folder("build/dec/SOUND");  // where the menu's bank and the race look
    t2_snd_load_list("build/dec/SOUND/GAME.DTR");
    for (int n = 0; n < T2_SND_SAMPLES; n++) {
        if (t2_snd_sample(n)->effect < 0) continue;
        int slot = n % T2_SND_SLOTS;
        t2_snd_slot_ensure(n, slot);
        t2_snd_slot_start(n, slot, 0, 0, 1);
        t2_wr_i32(T2_SOUND3D_ADDR, slot);
        t2_wr_i32(T2_SOUND3D_ADDR + 16, 100 * n);
        t2_wr_i32(T2_SOUND3D_ADDR + 24, 5000);
        t2_wr_f32(T2_SOUND3D_ADDR + 28, 1.0);
        t2_snd_slot_position();
    }
    t2_fx_volume_fade(0.1f, 1);
    return 0;
}
