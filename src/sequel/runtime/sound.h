// The sequel's sounds: 128 samples read from the game's sound lists, 64
// numbered slots over the mixer's voices (a slot is one continuing sound),
// the master effects level with its fade, the 3D placement of a slot's
// sound, the race record's two volume words and the race's CD track.
// Main thread only; every mixer call takes the audio lock itself.
#pragma once

#include <cstdint>

#include "sequel/runtime/guest_map.h"

constexpr int T2_SND_SAMPLES = 128;
constexpr int T2_SND_SLOTS = 64;
constexpr int32_t T2_SND_MAX_LEVEL = 0x7FFF;
constexpr int T2_SND_BASE_RATE = 11025;
constexpr int T2_SND_LINE_MAX = 255;
constexpr float T2_SND_DEFAULT_GAIN = 0.5f;

// The 3D request is T2_SOUND3D_ADDR, the volume words the race record's
// T2RACE_FX_VOLUME and T2RACE_CD_VOLUME (guest_map.h).

struct T2SoundSample {
    int32_t effect;  // the mixer's effect index, -1 = none
    int32_t rate;    // Hz
    int32_t volume;  // 1..0x7FFF
    int32_t loop;    // 1 = endless
};
static_assert(sizeof(T2SoundSample) == 16);

struct T2SoundSlot {
    int32_t voice;          // handle, negative = none
    int32_t sample;
    int32_t volume;         // 0..0x7FFF
    float last_distance;    // -1.0 = not yet placed
};
static_assert(sizeof(T2SoundSlot) == 16);

// One line of a sound list, as the reader takes it (tests and the fuzzer).
struct T2SoundLine {
    enum Kind { OTHER, SAMPLE, RATE, END } kind = OTHER;
    char name[32] = {};  // cut at its last '.'
    int32_t sample = -1;
    int32_t volume = 0;  // 1..0x7FFF
    int32_t loop = 0;
    int32_t rate = 0;
};
// Parses one line of the list's body (after "SOUND_DATA").
T2SoundLine t2_snd_parse_line(const char *line);

// Reads one sound list into the sample table; a missing file leaves it.
int t2_snd_load_list(const char *path);
void t2_snd_race_setup(int track);
void t2_snd_slot_start(int sample, int slot, int rate, int quiet, int restart);
void t2_snd_slot_ensure(int sample, int slot);
void t2_snd_slot_volume(int slot, int v);
void t2_snd_set_master(int v);
void t2_snd_slot_position();
// Fills the 3D request (listener at `camera`'s eye, facing its yaw; the
// source at x, z) and places slot `slot` by it.
void t2_snd_slot_position_at(int slot, GuestAddr camera, int32_t x, int32_t z, int32_t range, double pitch);
void t2_fx_volume_fade(float x, int fade);
int t2_volume_get(int fx);
void t2_volume_set(int fx, int v);
// The race's CD track (the race set-up sets it; 0 or less = none).
void t2_snd_set_cd_track(int track);
void t2_cd_track_update();

// The tables, for the race's routines and the tests.
T2SoundSample *t2_snd_sample(int n);  // null outside 0..127
T2SoundSlot *t2_snd_slot(int n);      // null outside 0..63
// The slot's voice stopped, when it has one; the slot then has none.
void t2_snd_slot_stop(int slot);
// After a cut: every slot is placed afresh at its next 3D placement.
void t2_snd_forget_distances();
// A bank let go: no sample has a mixer effect; no slot has a voice (their
// voices are the mixer's to clear with the effects).
void t2_snd_forget_effects();
void t2_snd_forget_voices();
int32_t t2_snd_master();
float t2_snd_gain();
// The menu's sound gain (GV_T2SNDGAIN): the share of the slots' levels.
void t2_snd_set_gain(float gain);
int t2_snd_sounds_on();
// 1 when the sounds are on and sample n is loaded: what the race's routines
// test before they start a sample.
int t2_snd_sample_ready(int n);

void t2_sound_reset_run();
