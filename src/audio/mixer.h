// Effect samples, voices and the mixer: the game's raw 8-bit samples played
// on 32 voices through handles, mixed at 22050 Hz stereo with the FM music
// and (when capturing) the CD stream.
#pragma once

#include <cstdint>

constexpr int SND_MAX_EFFECTS = 96;
constexpr int SND_VOICES = 32;
constexpr int SND_MIX_RATE = 22050;
constexpr int SND_FOLDER_MAX = 512;
constexpr int SND_NAME_MAX = 31;       // a sample's file name, without ".RAW"
constexpr float SND_FX_BASE_GAIN = 192.0f;
constexpr float SND_MUSIC_BASE_GAIN = 0.6f;
constexpr double SND_LOWPASS_DEFAULT_HZ = 3200.0;
constexpr double SND_LOWPASS_MAX_HZ = 9922.5;  // 0.45 x 22050: at or above, no filter

struct SfxEffect {
    char name[16];      // as registered, cut to 15 characters
    uint8_t *data;      // the sample (tracked memory); null when the file was missing
    int32_t length;     // frames (bytes)
    float volume;       // the effect's own volume, 0 to about 2
    int32_t loops;      // 0 once; n > 0 n more passes; negative endless
    int32_t loop_start; // frame where a repeat starts
    int32_t loop_length;// frames repeated; 0 or less = the whole sample
};

struct SfxVoice {
    const SfxEffect *effect;  // null = free
    double position;          // current frame in the sample
    double step;              // frames per mixed 22050-Hz frame (0.5 = the sample's own rate)
    int32_t loops_left;       // negative = endless
    float volume;             // 0..1
    float pan;                // -1 left .. +1 right
    int32_t handle;           // the handle that owns the voice
};

// Effects.  Each takes the audio lock while the device is open.
int snd_effect_register(const char *name, float volume, int loops, int loop_start, int loop_length);
uint8_t *snd_load_raw(const char *name, int32_t *length);
int snd_load_effect_list(const char *name);
void snd_clear_effects();
int snd_effect_count();

// Voices, through handles (voice index + 32 x n).  A handle of 0 or less, or
// one that no longer owns its voice, is ignored.
int snd_play(int effect);
int snd_stop(int handle);
int snd_is_playing(int handle);
void snd_set_pitch(int handle, int32_t rate);
void snd_set_volume(int handle, float volume);
void snd_set_pan(int handle, float pan);
void snd_switch_sample(int handle, int effect);
int snd_play_or_keep(int effect, int handle);
void snd_set_volumes(float effects_factor, float music_level);

// Renders `frames` stereo frames (left, right) at 22050 Hz.  Runs in the
// audio callback, or on the main thread in capture mode; takes no lock.
void snd_mix(int16_t *out, int frames, int with_cd);

// A mixed value as a 16-bit sample: clamped, truncated toward zero; NaN is 0.
inline int16_t snd_clamp_sample(float v) {
    if (v >= 32767.0f) return 32767;
    if (v > -32768.0f) return (int16_t)(int32_t)v;
    return v != v ? 0 : -32768;
}

// The run's sound set-up, done by snd_init (the device).
void snd_set_sound_folder(const char *folder);
void snd_set_base_gains(float effects_base, float music_base);
// The effects' low-pass: a cut-off at or below 0, or at or above
// SND_LOWPASS_MAX_HZ, turns it off.
void snd_set_lowpass(double cutoff_hz);
void snd_set_default_lowpass();

// Read-only views for diagnostics and tests.
const SfxEffect *snd_effect(int index);
const SfxVoice *snd_voice(int index);
float snd_effects_gain();

void snd_mixer_reset_run();
