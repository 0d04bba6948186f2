// CD-track streaming: the user's track files ("track_%02d.ogg", ".mp3",
// ".wav") decoded a block at a time and resampled to the output with a box
// filter, one output frame per cd_mix.
#pragma once

#include <cstdint>

constexpr int CD_BLOCK_FRAMES = 4096;
constexpr int CD_DECODE_SAMPLES = 32768;
constexpr int CD_MIN_RATE = 1000;
// Above this a file is refused: each output frame would need so many source
// frames that the audio thread could stall.
constexpr int CD_MAX_RATE = 384000;
constexpr float CD_BASE_GAIN = 0.5f;

enum CdKind { CD_NONE = 0, CD_OGG = 1, CD_MP3 = 2, CD_WAV = 3 };

// Main thread; each takes the audio lock while the device is open.
int cd_play(int track, int loop);
int cd_current_track();
void cd_set_volume(float volume);
void cd_set_paused(int paused);
int cd_is_paused();

// The file of a track: "<game>/music", "<game>", "<home>/music", and in each
// the extensions ogg, mp3, wav.  1 with the path, 0 when there is none.
int cd_find_track(int track, char *out, int size);
int cd_open_track(int track, int loop, int output_rate);
// Closes the decoder and clears the stream.  The caller holds the lock.
void cd_stop();

// One output frame of the stream added to left and right, scaled by gain x
// the CD volume.  Audio thread (or the capture mix); takes no lock.
void cd_mix(float *left, float *right, float gain);
// The CD gain of the run: 0.5, or GV_CDVOL x 0.5 as read by the last cd_play.
float cd_gain_now();

void cd_reset_run();
