// The sound of a race of the first game: engines, skids, speech and the song.
#pragma once

#include <cstdint>

struct RaceSoundRun {
    int32_t engine = -1;  // the player's engine voice, -1 for none
    int32_t skid = -1;
};
extern RaceSoundRun g_race_sound;

void snd_race_setup(const char *track_folder, int track);
// Queues speech event `event` (0..26) in `variant` after `delay` seconds.
void snd_queue_speech(int event, int variant, float delay);

void snd_race_reset_run();
