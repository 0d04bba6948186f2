// The audio reset table: every module of src/audio with per-run state lists
// its reset here (scripts/check-resets keeps this).  The device goes first,
// so that nothing plays while the rest is put back.
#include "audio/audio_reset.h"

#include "audio/cdstream.h"
#include "audio/device.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "audio/song_table.h"

static void (*const k_resets[])() = {
    snd_reset_run, snd_mixer_reset_run, cd_reset_run, mus_reset_run, snd_song_table_reset_run,
};

void audio_reset_all() {
    for (auto reset : k_resets) reset();
}
