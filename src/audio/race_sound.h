// The sound of a race of the first game: engines, skids, speech and the song.
#pragma once

#include <cstdint>

struct RaceSoundRun {
    int32_t engine = -1;  // the player's engine voice, -1 for none
    int32_t skid = -1;
    float listener_heading = 0;  // of the stereo pan; the intro sets its camera's yaw
};
extern RaceSoundRun g_race_sound;

void snd_race_setup(const char *track_folder, int track);
// One race step's sound: engines, skids, the countdown, the announcer.
void snd_race_tick();

// Queues a phrase of the announcer: `variant` 0..2 a sample, 3 the next in
// rotation; it may start after `delay` seconds of quiet.
void snd_queue_speech(int event, int variant, float delay);
// The race start: every race voice stopped, the engine started again.
void snd_race_start();
// The moving scenery's and the opponents' voices for a listener at (x, y).
void snd_update_doppler(float x, float y, int race_over);

void snd_race_reset_run();

// The song table of GEN/MENU.DTR's CD_TRACKS section (read at the first call
// of a run): entry i & 7; 0 the intro race, 1 the menu, 2..7 tracks 1..6.
int dtr_cd_tracks(int i);
void snd_song_table_reset_run();
