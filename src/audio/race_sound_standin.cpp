// Stand-in until the race sounds are built: a silent race.
#include "audio/race_sound.h"

RaceSoundRun g_race_sound;

void snd_race_setup(const char *track_folder, int track) {
    (void)track_folder;
    (void)track;
}

void snd_queue_speech(int event, int variant, float delay) {
    (void)event;
    (void)variant;
    (void)delay;
}

void snd_race_tick() {}

void snd_race_start() {}

void snd_update_doppler(float x, float y, int race_over) {
    (void)x;
    (void)y;
    (void)race_over;
}

void snd_race_reset_run() { g_race_sound = RaceSoundRun{}; }
