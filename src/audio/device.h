// The audio device, its callback and the WAV capture that replaces it.
//
// Normally the output is the media layer's device at 44100 Hz, fed from the
// media layer's audio thread.  With GV_SNDWAV the mix goes to a WAV file
// instead and the game's own loop advances it by simulated time, on the main
// thread; then no lock is taken.
//
// Lock order: the audio lock first, then the switch lock (env.h), never the
// other way round.  Nothing in the switch module takes the audio lock.
#pragma once

#include <cstdint>

constexpr int SND_DEVICE_RATE = 44100;
constexpr int SND_CHUNK_FRAMES = 4096;  // internal frames rendered at a time
constexpr int SND_WAV_HEADER_SIZE = 44;

// Sets up the sound of a run; returns the number of effects registered.
int snd_init(const char *sound_folder, const char *effects_list);
// Finishes the capture file, closes the device and the CD stream.  Safe to
// call when nothing is open, and at process exit.
void snd_shutdown();
int snd_is_open();
int snd_capture_on();
// Capture mode only: renders round(seconds x 22050) frames of the whole mix.
void snd_capture_advance(double seconds);

// The callback's work: `frames` output frames at 44100 Hz (left, right),
// each internal frame doubled with the midpoint before it, plus the CD.
void snd_device_fill(int16_t *out, int frames);
// Callbacks made by the device in this run (diagnostics and tests).
uint64_t snd_device_callbacks();

// The audio lock: the device's own lock while it is open, nothing otherwise.
// Every sound operation of the main thread holds it while it changes state
// the callback reads.  It may be taken again by the thread that holds it.
struct SndLock {
    uint32_t device;
    SndLock();
    ~SndLock();
    SndLock(const SndLock &) = delete;
    SndLock &operator=(const SndLock &) = delete;
};

// A switch of the sound as a number: the fallback when it is unset or no
// finite number.
double snd_switch_number(const char *name, double fallback);

// The device back to its start-up state (closes what is open); the rest of
// the audio subsystem has its own resets (audio/audio_reset.h).
void snd_reset_run();
