// mkgame's audio: raw effect samples and their SOUND_FX lists, AdLib
// instrument banks, HMP songs and CD-track WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mkgame.h"

// --- Effect samples (unsigned 8-bit mono, 11025 Hz, no header) ---
Bytes mk_raw_constant(int length, uint8_t value);
// A square wave of `period` bytes between low and high, starting high.
Bytes mk_raw_square(int length, int period, uint8_t low, uint8_t high);

struct MkSfx {
    std::string name;
    uint32_t volume = 0x7FFF;  // written as "x%x"; 0x7fff is 1.0
    int loops = 0, loop_start = 0, loop_length = 0;
};
// "SOUND_FX" then one "s<name> x<vol> d<loops> d<start> d<length>" line per
// effect and "END_LIST".  `comment` (when not empty) goes in as a line of
// its own after the first effect, as the game's lists carry notes.
std::string mk_sfx_list_text(const std::vector<MkSfx> &effects, const std::string &comment = "");

// --- The sequel's sound lists ---
struct MkT2Sound {
    std::string file;     // with its extension, as the lists name them
    int sample = 0;       // written "x%x"
    int volume = -1;      // a second "x%x"; -1 = none (the sample number counts)
    bool loop = false;    // " x-1" at the end
    int rate = 0;         // a "d%d" line after it; 0 = none
};
// "SOUND_DATA", a sample line (and a rate line) per sound, "END_LIST";
// `preamble` goes before "SOUND_DATA".
std::string mk_t2_sound_list_text(const std::vector<MkT2Sound> &sounds, const std::string &preamble = "");
// The demo's race sounds (SOUND/GAME.DTR) and track 1's ambience (AMBIENT0.DTR).
const std::vector<MkT2Sound> &mk_t2_game_sounds();
const std::vector<MkT2Sound> &mk_t2_ambient_sounds();
// The two lists and their samples in SOUND.
void mk_add_t2_audio(MkGame &g);

// --- Instrument banks ---
struct MkOplOperator {
    uint8_t ksl = 0, mult = 1, fb = 0, ar = 15, sl = 0, eg = 1, dr = 0, rr = 5, tl = 0, am = 0, vib = 0, ksr = 0,
            con = 0;
    uint8_t wave = 0;
};
struct MkInstrument {
    std::string name;
    uint8_t percussive = 0, voice = 0;
    MkOplOperator mod, car;
    uint8_t drum_note = 0;  // HMI layout: byte 2 of the name record
};
// The 30-byte record of an instrument, fields as stored (unpacked).
Bytes mk_bnk_record(const MkInstrument &ins);

enum MkBnkLayout {
    MK_BNK_ADLIB,       // AdLib's own: version 1.0, names (index, used flag, name) then data
    MK_BNK_HMI,         // version 0.0, 128 names and records, the name's flag byte the drum note
    MK_BNK_DATA_FIRST,  // the records before the names (the offsets say where)
};
struct MkBnkOptions {
    MkBnkLayout layout = MK_BNK_ADLIB;
    int used = -1;        // the "used" field; -1 = the count of instruments + 2 (all packed)
    int gap = 0;          // zero bytes between the header's end and the first table
};
Bytes mk_bnk_bytes(const std::vector<MkInstrument> &instruments, const MkBnkOptions &opt = {});

// --- HMP songs ---
struct MkMidiEvent {
    uint32_t tick;               // absolute
    std::vector<uint8_t> bytes;  // a status and its data, or FF type length data
};
struct MkHmpTrack {
    uint32_t channel = 0;
    std::vector<MkMidiEvent> events;  // in order; the end of track is added
    bool end_marker = true;
};
struct MkHmpSong {
    int ticks_per_second = 120;
    std::vector<MkHmpTrack> tracks;  // tracks[0] is the timing track
    int track_count = -1;            // the header's count; -1 = the tracks written
};
// Header of 904 bytes ("HMIMIDIP013195"), then one chunk per track: number,
// length with the 12-byte head, channel, then delta-event pairs with the
// format's own delta times (least significant 7 bits first, top bit on the
// last byte).
Bytes mk_hmp_bytes(const MkHmpSong &song);
// The format's delta time bytes of one value.
Bytes mk_hmp_delta(uint32_t value);

struct MkNote {
    uint32_t start = 0, length = 0;  // ticks
    int channel = 0, note = 60, velocity = 100;
};
struct MkSongSpec {
    int ticks_per_second = 120;
    std::vector<std::pair<int, int>> programs;  // channel, program: set at tick 0
    std::vector<MkNote> notes;
    int volume = 127;  // CC 7 of every channel at tick 0
};
// A song from a list of notes: an empty timing track 0, then one track per
// channel in order of first use (programs, volume, notes; offs before ons).
MkHmpSong mk_song_from_notes(const MkSongSpec &spec);

// --- CD tracks ---
// The 44-byte header of a canonical PCM WAV file of 16-bit samples.
Bytes mk_wav_header(int channels, int rate, uint32_t data_bytes);
// A canonical PCM WAV file of 16-bit samples (interleaved).
Bytes mk_wav_bytes(int channels, int rate, const std::vector<int16_t> &samples);

// --- The first game's race sounds ---
// GEN/SFXSBASE.DTR's rows: 0 skid, 1 bump, 2 opponent engine, 3 engine,
// 4 wall scrape, 5 cone, 6 gear, 7 engine inside shaded markers, 8 crash,
// 9 slalom gate.  The engines are square waves whose periods are easy to
// measure in a capture; every other sample is a short tone of its own pitch.
constexpr int MK_ENGINE_PERIOD = 32;         // bytes, row 3
constexpr int MK_ENGINE_SHADED_PERIOD = 24;  // row 7
const std::vector<MkSfx> &mk_race_base_sfx();
// Each track's SOUND_FX list in MAP%dDAT.DTR; row 3 is the van's loop.
const std::vector<MkSfx> &mk_track_sfx();
// The two lists, their samples and a short tone for every speech sample.
void mk_add_race_sounds(MkGame &g);

// The first game's sounds and music: the menu's effects (SOUND/*.RAW and a
// SOUND_FX list in GEN/MENU.DTR), MUSIC/MELODIC.BNK, MUSIC/DRUM.BNK and
// MUSIC/MUSIC1..7.HMP, and the race sounds above.
void mk_add_audio(MkGame &g);
