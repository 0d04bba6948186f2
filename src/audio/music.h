// The FM music player: the game's HMP songs on its own AdLib instrument
// banks, played on the OPL3 emulator in its OPL2 register set (first bank,
// nine two-operator voices), one mono sample per 22050-Hz mixer frame.
#pragma once

#include <cstdint>

constexpr int MUS_VOICES = 9;
constexpr int MUS_CHANNELS = 16;
constexpr int MUS_MAX_TRACKS = 32;
constexpr int MUS_BANK_RECORDS = 128;
constexpr int BNK_RECORD_SIZE = 30;
constexpr int BNK_READ_MAX = 8192;
constexpr int BNK_MIN_SIZE = 28;
constexpr int HMP_HEADER_SIZE = 904;
constexpr int HMP_CHUNK_HEAD = 12;
constexpr int MUS_DEFAULT_TICKS = 120;
constexpr float MUS_OUTPUT_SCALE = 2.6f;

// One instrument record of a bank: [0] percussive flag, [1] voice number,
// [2..14] modulator (ksl, mult, fb, ar, sl, eg, dr, rr, tl, am, vib, ksr,
// con), [15..27] carrier, [28] [29] wave selects.  Records below used - 2
// are packed in place into register values when loaded.
struct BnkInstrument {
    uint8_t b[BNK_RECORD_SIZE];
};
static_assert(sizeof(BnkInstrument) == 30);

struct HmpTrack {
    uint32_t pos;    // next byte in the song
    uint32_t end;    // one past the track's data
    uint32_t start;  // first byte of its data
    uint32_t delay;  // ticks still to wait
    int32_t finished;
    int32_t channel;
};

struct OplVoice {
    int32_t note;      // MIDI note; 0 = free
    int32_t channel;   // MIDI channel
    int32_t velocity;
    uint32_t fnum;     // F-number | block << 10
    uint8_t b0;        // the 0xB0 byte with key-on
};

struct MidiChannel {
    int32_t volume = 127;     // CC 7
    int32_t bend_range = 2;   // CC 102, semitones
    int32_t bend = 64;        // 7 bits, 64 = centre
    int32_t bend_seen = 0;
    int32_t program = 0;
    int32_t song_volume = 127;  // the song's own last CC 7
};

// Main thread (under the audio lock, taken here).
int mus_play(const char *folder, int song);
int mus_load_song(const char *folder, int song);
void mus_stop();
void mus_set_gain(float gain);
void mus_set_level(float x);

// Audio thread, or the main thread in capture mode: one sample to both sides.
void mus_render(float *left, float *right);

// The player's steps, also used by the tests.
void mus_midi_event(int status, int data1, int data2);
uint32_t mus_note_fnum(int note);
uint32_t mus_bend_fnum(int bend, int note, int voice);
void mus_voice_set_volume(int voice, int volume);
void mus_opl_set_level(int op, int level);
void mus_all_notes_off();
void mus_tracks_rewind();
// Reads a bank (the first 8192 bytes of a logical name); the records
// loaded, or -1 when the file is missing or no bank.  `drum_notes` (128
// entries, may be null) gets byte 2 of each name record.
int mus_bank_load(const char *path, BnkInstrument *bank, uint8_t *drum_notes);

// The emulator: reset for 44100 Hz, buffered writes to the first register
// bank, and one sample (the mean of two resampled frames' left sides).
void mus_opl_reset();
void mus_opl_write(int reg, int value);
float mus_opl_sample();

// A recording stand-in sees every register write (tests); null for none.
using MusOplWriteHook = void (*)(void *user, int reg, int value);
void mus_opl_set_write_hook(MusOplWriteHook hook, void *user);

// Views for diagnostics and tests.
int mus_is_playing();
long mus_loop_count();
long mus_dropped_notes();
int mus_level();
const OplVoice *mus_voice(int voice);
const MidiChannel *mus_channel(int channel);

void mus_reset_run();
