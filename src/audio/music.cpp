// The FM music player.
//
// The song runs in ticks inside mus_render, on the audio thread; the main
// thread's calls change the song only under the audio lock.  Files are read
// outside it: the callback touches the banks and the song only while a song
// plays, and a load stops the song first.
#include "audio/music.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <adplug/nukedopl.h>
}

#include "audio/device.h"
#include "platform/arith.h"
#include "platform/bytes.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/paths.h"

namespace {

// Turns HMP song data into register writes for an emulated OPL2 and draws the chip's output one
// sample at a time. mus_load_song fills the banks once, sets the chip up, copies the song and
// builds its track table; mus_render then counts time and calls run_tick, which feeds due events
// through run_event to mus_midi_event. From there the note, volume and bend functions reach the
// chip through mus_opl_write. They share g_mus, so a voice's channel, velocity and shadow
// registers must be set before a step that reads them.
constexpr size_t kMaxSongBytes = 16u << 20;
constexpr int kDrumChannel = 9;

// Operator offsets (modulator, carrier) of the nine voices.
constexpr uint8_t k_ops[MUS_VOICES][2] = {{0, 3},   {1, 4},   {2, 5},   {8, 11}, {9, 12},
                                          {10, 13}, {16, 19}, {17, 20}, {18, 21}};

// Attenuation (0.75 dB steps) by level / 2.
constexpr uint8_t k_level[64] = {63, 58, 53, 48, 44, 41, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28,
                                 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 14, 13,
                                 13, 12, 12, 11, 11, 10, 10, 9,  9,  8,  8,  7,  7,  6,  6,  6,
                                 5,  5,  5,  4,  4,  4,  4,  3,  3,  3,  2,  2,  2,  1,  1,  0};

// F-number | block << 10 for notes 12..150 (entry i is note i + 12).  The
// first 103 follow the equal-tempered formula for a 50000-Hz clock, but for
// notes 109 and 113; the rest are the game's own values (the notes below
// note 12 in block 0 for pitch bends, then values past block 7).
constexpr uint16_t k_fnum[139] = {
    343,  363,  385,  408,  432,  458,  485,  514,  544,  577,  611,  647,  1367, 1387, 1409, 1432, 1456, 1482,
    1509, 1538, 1568, 1601, 1635, 1671, 2391, 2411, 2433, 2456, 2480, 2506, 2533, 2562, 2592, 2625, 2659, 2695,
    3415, 3435, 3457, 3480, 3504, 3530, 3557, 3586, 3616, 3649, 3683, 3719, 4439, 4459, 4481, 4504, 4528, 4554,
    4581, 4610, 4640, 4673, 4707, 4743, 5463, 5483, 5505, 5528, 5552, 5578, 5605, 5634, 5664, 5697, 5731, 5767,
    6487, 6507, 6529, 6552, 6576, 6602, 6629, 6658, 6688, 6721, 6755, 6791, 7511, 7531, 7553, 7576, 7600, 7626,
    7653, 7682, 7712, 7745, 7779, 7815, 7854, 7863, 7938, 7984, 8032, 8084, 8138, 324,  306,  289,  272,  257,
    248,  229,  216,  204,  193,  182,  172,  161,  144,  153,  134,  129,  124,  115,  108,  102,  96,   91,
    86,   686,  726,  770,  816,  864,  916,  990,  1028, 1088, 1154, 1222, 1294};

struct MusState {
    BnkInstrument melodic[MUS_BANK_RECORDS] = {};
    BnkInstrument drums[MUS_BANK_RECORDS] = {};  // by MIDI note
    // The pitch each drum key sounds at; the key itself only picks the instrument.
    uint8_t drum_notes[MUS_BANK_RECORDS] = {};
    int banks_loaded = 0;
    int chip_set_up = 0;  // the run's first song set the chip up
    int chip_reset = 0;

    // Track positions are offsets into this buffer, so it and the track table are replaced
    // together under the lock.
    uint8_t *song = nullptr;  // tracked memory
    int track_count = 0;
    int ticks_per_second = MUS_DEFAULT_TICKS;
    // The fraction of a tick carried from one sample to the next.
    float accumulator = 0.0f;
    int playing = 0;
    long loops = 0;
    long dropped = 0;
    HmpTrack tracks[MUS_MAX_TRACKS] = {};

    OplVoice voices[MUS_VOICES] = {};
    MidiChannel channels[MUS_CHANNELS] = {};
    // Volume changes scale from these levels and not from the last value written, so they do not
    // add up.
    uint8_t shadow40[32] = {};  // per operator, as loaded from the instrument
    uint8_t shadow80[32] = {};

    float gain = 0.6f;
    int level = 96;

    MusOplWriteHook hook = nullptr;
    void *hook_user = nullptr;
    opl3_chip chip = {};
};

MusState g_mus;

// The packing of records below used - 2 into register values.
void bnk_pack(uint8_t *r) {
    uint8_t o[BNK_RECORD_SIZE];
    std::memcpy(o, r, sizeof o);
    // Each result lands in the byte that note_on sends to the chip, so a record may be packed only
    // once. For example attack 15 in byte 5 and decay 4 in byte 8 become 0xF4 in byte 5.
    r[11] = (uint8_t)(o[11] << 7 | o[12] << 6 | o[7] << 5 | o[13] << 4 | o[3]);
    r[2] = (uint8_t)(o[2] << 6 | o[10]);
    r[5] = (uint8_t)(o[5] << 4 | o[8]);
    r[6] = (uint8_t)(o[6] << 4 | o[9]);
    r[14] = (uint8_t)(o[4] << 1 | o[14]);
    r[24] = (uint8_t)(o[24] << 7 | o[25] << 6 | o[20] << 5 | o[26] << 4 | o[16]);
    r[15] = (uint8_t)(o[15] << 6 | o[23]);
    r[18] = (uint8_t)(o[18] << 4 | o[21]);
    r[19] = (uint8_t)(o[19] << 4 | o[22]);
}

// Clears only the key-on bit: block and high F-number bits stay, so the release fades at the same
// pitch.
void key_off(int v) { mus_opl_write(0xB0 + v, g_mus.voices[v].b0 & ~0x20); }

// Retunes a sounding voice. The key-on bit stays set, so the envelope does not start again. 1387
// (0x56B) goes out as 0x6B and 0x25.
void write_fnum(int v, uint32_t value) {
    OplVoice &o = g_mus.voices[v];
    o.fnum = value;
    o.b0 = (uint8_t)((value >> 8) | 0x20);
    mus_opl_write(0xA0 + v, (int)(value & 0xFF));
    mus_opl_write(0xB0 + v, o.b0);
}

// Takes the first free voice or steals one, loads the instrument, then sets volume and pitch and
// keys the voice on. The note indexes the drum tables directly and must be 0..127, which
// mus_midi_event ensures by masking.
void note_on(int ch, int note, int velocity) {
    MusState &m = g_mus;
    int v = -1;
    for (int i = 0; i < MUS_VOICES && v < 0; i++)
        if (m.voices[i].note == 0) v = i;
    if (v < 0) {
        // Steal from the first channel that never bent its pitch.
        for (int c = 0; c < MUS_CHANNELS && v < 0; c++) {
            // A bend marks its channel for good, so voices of bent channels are kept and a new
            // note may be dropped instead.
            if (m.channels[c].bend_seen) continue;
            for (int i = 0; i < MUS_VOICES && v < 0; i++)
                if (m.voices[i].channel == c) v = i;
        }
        if (v < 0) {
            m.dropped++;
            return;
        }
        if (m.voices[v].note) key_off(v);
    }
    OplVoice &o = m.voices[v];
    int mod = k_ops[v][0], car = k_ops[v][1];
    o.channel = ch;
    for (int i = 0; i < 5; i++) {  // release what sounded, fast
        // Keeps the old sustain level and sets the release rate to 15, the fastest. shadow80 must
        // still describe the previous instrument here, so it is updated only afterwards.
        mus_opl_write(0x80 + car, m.shadow80[car] | 0x0F);
        mus_opl_write(0x80 + mod, m.shadow80[mod] | 0x0F);
    }
    const uint8_t *r = ch == kDrumChannel ? m.drums[note].b : m.melodic[m.channels[ch].program & 127].b;
    m.shadow80[car] = r[19];
    m.shadow80[mod] = r[6];
    m.shadow40[mod] = r[2];
    m.shadow40[car] = r[15];
    mus_opl_write(0x20 + mod, r[11]);
    mus_opl_write(0x40 + mod, r[2]);
    mus_opl_write(0x60 + mod, r[5]);
    mus_opl_write(0x80 + mod, r[6]);
    mus_opl_write(0xC0 + v, r[14]);
    mus_opl_write(0xE0 + mod, r[28]);
    mus_opl_write(0x20 + car, r[24]);
    mus_opl_write(0x60 + car, r[18]);
    mus_opl_write(0x80 + car, r[19]);
    mus_opl_write(0xE0 + car, r[29]);
    // The carrier's 0x40 register has not been written yet: mus_voice_set_volume does it, and
    // needs the velocity, the channel and shadow40 in place.
    o.velocity = velocity;
    mus_voice_set_volume(v, m.channels[ch].volume);
    int sounding = ch == kDrumChannel ? m.drum_notes[note] : note;
    uint32_t value = mus_note_fnum(sounding);
    o.fnum = value;
    o.b0 = (uint8_t)((value >> 8) | 0x20);
    mus_opl_write(0xA0 + v, (int)(value & 0xFF));
    // The envelope starts on the change of the key-on bit from 0 to 1, so a voice that is still
    // keyed must be keyed off first.
    mus_opl_write(0xB0 + v, o.b0 & ~0x20);
    mus_opl_write(0xB0 + v, o.b0);
    // The MIDI note is stored, not the drum's pitch, because note_off looks for it.
    o.note = note;
    // A note that starts while its channel is bent must take the bend at once; the next bend event
    // may come much later or not at all.
    if (ch != kDrumChannel && m.channels[ch].bend_seen) write_fnum(v, mus_bend_fnum(m.channels[ch].bend, note, v));
}

// Frees every voice that holds this note on this channel. The voice counts as free while its
// release still sounds, so note_on may take it at once.
void note_off(int ch, int note) {
    for (int v = 0; v < MUS_VOICES; v++) {
        OplVoice &o = g_mus.voices[v];
        if (o.note == note && o.channel == ch && o.note) {
            key_off(v);
            o.note = 0;
        }
    }
}

// The format's own delta times: 7 bits a byte, least significant group
// first, the last byte with its top bit set.  Bits past 32 are dropped.
bool read_delta(HmpTrack &t, uint32_t *out) {
    // For example 0x10 0x81 gives 0x10 + (1 << 7) = 144. Data that ends before a byte with the top
    // bit set fails and leaves the output alone.
    uint32_t v = 0;
    for (int shift = 0;; shift += 7) {
        if (t.pos >= t.end) return false;
        uint8_t b = g_mus.song[t.pos++];
        if (shift < 32) v |= (uint32_t)(b & 0x7F) << shift;
        if (b & 0x80) break;
    }
    *out = v;
    return true;
}

// A standard MIDI variable-length number (most significant group first);
// at most four bytes.
bool read_midi_length(HmpTrack &t, uint32_t *out) {
    // Here the top bit means that more bytes follow, the reverse of read_delta: 0x81 0x00 gives
    // 128. A fourth byte that still has it set fails.
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) {
        if (t.pos >= t.end) return false;
        uint8_t b = g_mus.song[t.pos++];
        v = v << 7 | (b & 0x7F);
        if (!(b & 0x80)) {
            *out = v;
            return true;
        }
    }
    return false;
}

void read_next_delay(HmpTrack &t) {
    uint32_t d = 0;
    if (read_delta(t, &d)) t.delay += d;
    else t.finished = 1;
}

// One event of track `n`; the track is finished when it ends or breaks.
void run_event(int n) {
    HmpTrack &t = g_mus.tracks[n];
    const uint8_t *s = g_mus.song;
    if (t.pos >= t.end) {
        t.finished = 1;
        return;
    }
    uint8_t status = s[t.pos++];
    if (status < 0x80) {  // no running status in this format
        t.finished = 1;
        return;
    }
    if (status == 0xFF) {
        uint32_t len = 0;
        if (t.pos >= t.end) {
            t.finished = 1;
            return;
        }
        uint8_t type = s[t.pos++];
        // The length is compared with the bytes left, not added to the position first, so a huge
        // value cannot wrap around. Type 0x2F is the end of the track.
        if (!read_midi_length(t, &len) || type == 0x2F || len > t.end - t.pos) {
            t.finished = 1;
            return;
        }
        t.pos += len;
        return;
    }
    // Program change and channel pressure carry one data byte, the others two. Bytes cut off by
    // the end of the track stay 0.
    int count = status >= 0xC0 && status <= 0xDF ? 1 : 2;
    uint8_t d[2] = {0, 0};
    for (int i = 0; i < count && t.pos < t.end; i++) d[i] = s[t.pos++];
    // The event's bytes are consumed before this return, so the track's delays stay in step and
    // still hold back the loop in run_tick.
    if (n == 0) return;  // track 0 gives the timing only
    if ((status & 0xF0) == 0xB0 && (d[0] & 0x7F) == 7) {
        int value = d[1] & 0x7F;
        // The unscaled value is kept so that mus_set_level can scale it afresh. At level 96 a song
        // volume of 100 becomes 99 after the first shift and 74 after the second.
        g_mus.channels[status & 15].song_volume = value;
        d[1] = (uint8_t)(((value * 127) >> 7) * g_mus.level >> 7);
    }
    mus_midi_event(status, d[0], d[1]);
}

// Runs every event that is due, then takes one tick off each waiting track. A delay of 2 read
// after an event is counted down in this tick and the next, so the following event runs two ticks
// later; a delay of 0 runs in the same tick.
void run_tick() {
    MusState &m = g_mus;
    bool waiting = false;
    for (int n = 0; n < m.track_count; n++) {
        HmpTrack &t = m.tracks[n];
        while (!t.finished) {
            if (t.delay > 0) {
                t.delay--;
                waiting = true;
                break;
            }
            run_event(n);
            if (!t.finished) read_next_delay(t);
        }
    }
    // The song starts again only when no track has a delay left to wait for, so the longest track
    // sets the length of the loop.
    if (waiting) return;
    mus_all_notes_off();
    mus_tracks_rewind();
    m.loops++;
    // Audio lock (held by the callback), then the switch lock.
    if (env_get("GV_MUSICLOG"))
        std::fprintf(stderr, "music: round the song %ld times, %ld notes without a voice\n", m.loops, m.dropped);
}

// Done once a run. Later songs start with the programs and bend marks that the earlier ones left
// in the channels.
void chip_set_up() {
    MusState &m = g_mus;
    mus_opl_reset();
    for (OplVoice &v : m.voices) v = OplVoice{0, 0, 127, 0, 0};
    for (MidiChannel &c : m.channels) c = MidiChannel{};
    // On an OPL2 this bit lets the 0xE0 registers choose the wave form.
    mus_opl_write(0x01, 0x20);
    for (int v = 0; v < MUS_VOICES; v++) mus_opl_write(0xB0 + v, 0);
    // Deep tremolo and vibrato, with the rhythm mode off so that all nine voices stay melodic.
    mus_opl_write(0xBD, 0xC0);
    m.chip_set_up = 1;
}

// The caller holds the audio lock. Rendering goes on after this, so released notes fade out
// instead of being cut.
void stop_song() {
    if (g_mus.playing) mus_all_notes_off();
    g_mus.playing = 0;
}

}  // namespace

void mus_reset_run() { g_mus = MusState{}; }

void mus_opl_set_write_hook(MusOplWriteHook hook, void *user) {
    SndLock lock;
    g_mus.hook = hook;
    g_mus.hook_user = user;
}

void mus_opl_reset() {
    OPL3_Reset(&g_mus.chip, 44100);
    g_mus.chip_reset = 1;
}

void mus_opl_write(int reg, int value) {
    // A write before any reset sets the chip up by itself, which also lets mus_render begin to
    // sample.
    if (!g_mus.chip_reset) mus_opl_reset();
    if (g_mus.hook) g_mus.hook(g_mus.hook_user, reg & 0xFF, value & 0xFF);
    OPL3_WriteRegBuffered(&g_mus.chip, (Bit16u)(reg & 0xFF), (Bit8u)value);
}

// The chip runs at 44100 Hz, so each call takes two frames to cover one 22050-Hz sample.
float mus_opl_sample() {
    if (!g_mus.chip_reset) return 0.0f;
    Bit16s a[2], b[2];
    OPL3_GenerateResampled(&g_mus.chip, a);
    OPL3_GenerateResampled(&g_mus.chip, b);
    return ((float)a[0] + (float)b[0]) * 0.5f;
}

uint32_t mus_note_fnum(int note) {
    if (note < 12 || note > 150) return 0;  // notes 0..8 have no F-number either
    // Note 69 reads 4673, which is block 4 and F-number 577: 577 * 50000 / 65536 is about 440 Hz.
    return k_fnum[note - 12];
}

// Moves in a straight line from the note's F-number towards that of the note a full bend range
// away, in thousandths. The range comes from the voice's channel, which must be set before the
// call.
uint32_t mus_bend_fnum(int bend, int note, int voice) {
    int r = g_mus.channels[g_mus.voices[voice].channel & 15].bend_range;
    // If either end of the range leaves the table, or the range is over an octave, the note stays
    // unbent.
    if (note <= 11 || note - r < 0 || note + r > 150 || r > 12) return mus_note_fnum(note);
    uint32_t b = k_fnum[note - 12];
    uint32_t ub = (uint32_t)bend;
    if (bend < 64) {
        uint32_t c = b - mus_note_fnum(note - r);
        if (c > 719) c = (b - k_fnum[102 + r]) & 0x3FF;  // the lower note lies in a lower block
        // Bend 63 takes off nothing and bend 0 takes off 984 thousandths, so the lower note is not
        // quite reached.
        return b - c * ((63000u - ub * 1000u) >> 6) / 1000u;
    }
    uint32_t u = mus_note_fnum(note + r);
    uint32_t d = u - b;
    // Inside a regular block F-numbers differ by at most 304, while a step into the next block
    // adds at least 720. For note 71 with range 2, 5483 - 4743 = 740, so the note is rewritten as
    // 5120 + 324 = 5444 and the distance becomes 39. Bend 96 then adds 19 and gives 5463, the
    // value of note 72.
    if (d > 719) {  // the upper note lies in a higher block: b one block up
        b = ((b & 0x1C00) + 0x400) | k_fnum[114 - (note - 12) % 12];
        d = u - b;
    }
    return b + d * ((ub * 1000u - 64000u) >> 6) / 1000u;
}

// Multiplies the two loudnesses, 64 less each attenuation. With an instrument attenuation of 10,
// level 127 leaves 10 and level 64 (table value 13) gives 20. The result never exceeds 63, so the
// key scaling bits above it stay intact.
void mus_opl_set_level(int op, int level) {
    if (level < 0) level = 0;
    if (level > 127) level = 127;
    int a = k_level[level / 2];
    int t = g_mus.shadow40[op & 31] & 63;
    int k = g_mus.shadow40[op & 31] & 0xC0;
    mus_opl_write(0x40 + op, k | (((4096 - (64 - a) * (64 - t)) * 2) >> 7));
}

void mus_voice_set_volume(int voice, int volume) {
    const OplVoice &o = g_mus.voices[voice];
    // 127 is stretched to 128 so that full volume leaves the velocity unchanged; velocity 100 at
    // volume 64 gives 50.
    int level = (o.velocity * (volume * 128 / 127)) >> 7;
    // The melodic record of the channel's program decides, for drums too.
    const uint8_t *r = g_mus.melodic[g_mus.channels[o.channel & 15].program & 127].b;
    // With this bit set both operators are heard directly, so both follow the volume. Otherwise
    // the modulator shapes the tone, and scaling it would change the timbre.
    if (r[14] & 1) mus_opl_set_level(k_ops[voice][0], level);
    mus_opl_set_level(k_ops[voice][1], level);
}

// Applies one channel message. Volume and bend reach notes already sounding, while a new program
// is loaded only by the next note_on; unknown messages and controllers do nothing.
void mus_midi_event(int status, int data1, int data2) {
    MusState &m = g_mus;
    int ch = status & 15;
    int d1 = data1 & 0x7F, d2 = data2 & 0x7F;
    MidiChannel &c = m.channels[ch];
    switch (status & 0xF0) {
    case 0xB0:
        if (d1 == 7) {
            c.volume = d2;
            for (int v = 0; v < MUS_VOICES; v++)
                if (m.voices[v].note && m.voices[v].channel == ch) mus_voice_set_volume(v, d2);
        } else if (d1 == 102) {
            c.bend_range = d2;
        } else if (d1 == 121) {
            c.volume = 127;
            c.bend = 64;
            c.bend_range = 2;
        } else if (d1 == 123) {
            for (int v = 0; v < MUS_VOICES; v++) {
                if (m.voices[v].note && m.voices[v].channel == ch) {
                    key_off(v);
                    m.voices[v].note = 0;
                }
            }
        }
        break;
    case 0xC0:
        c.program = d1;
        break;
    case 0xE0:
        // Drums keep their pitch, and their channel never gets the bend mark, so its voices can
        // always be stolen.
        if (ch == kDrumChannel) break;
        c.bend = d2;
        c.bend_seen = 1;
        for (int v = 0; v < MUS_VOICES; v++)
            if (m.voices[v].note && m.voices[v].channel == ch) write_fnum(v, mus_bend_fnum(d2, m.voices[v].note, v));
        break;
    case 0x90:
        // By MIDI convention a note-on with velocity 0 is a note-off.
        if (d2 > 0) note_on(ch, d1, d2);
        else note_off(ch, d1);
        break;
    case 0x80:
        note_off(ch, d1);
        break;
    default:
        break;
    }
}

// Starts at track 1 because track 0 sends no notes. The order matters: controller 121 puts the
// volume back to 127, so the volume of 0 must come last, and a channel then stays silent until a
// new volume arrives.
void mus_all_notes_off() {
    for (int n = 1; n < g_mus.track_count; n++) {
        int ch = g_mus.tracks[n].channel & 15;
        mus_midi_event(0xB0 | ch, 123, 0);
        mus_midi_event(0xB0 | ch, 121, 0);
        // The centred bend also marks a melodic channel as bent, so note_on no longer steals from
        // it afterwards.
        mus_midi_event(0xE0 | ch, 64, 64);
        mus_midi_event(0xB0 | ch, 7, 0);
    }
}

void mus_tracks_rewind() {
    for (int n = 0; n < g_mus.track_count; n++) {
        HmpTrack &t = g_mus.tracks[n];
        t.pos = t.start;
        t.finished = 0;
        t.delay = 0;
        // Must follow the clearing of the finished flag, since a track without a readable first
        // delay is finished here at once.
        read_next_delay(t);
    }
}

int mus_bank_load(const char *path, BnkInstrument *bank, uint8_t *drum_notes) {
    FILE *f = path ? path_fopen(path, "rb") : nullptr;
    if (!f) return -1;
    uint8_t buf[BNK_READ_MAX];
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    if (n < (size_t)BNK_MIN_SIZE || std::memcmp(buf + 2, "ADLI", 4) != 0 || std::memcmp(buf + 6, "B-", 2) != 0)
        return -1;
    ByteSpan s{buf, n};
    int used = rd_i16(s, 8);
    uint32_t names = rd_u16(s, 12);
    uint32_t records = rd_u16(s, 16);
    int count = 0;
    if (records < n) {
        // Only whole records inside the bytes read count. A bank whose records start past them
        // loads as 0 records, all silent, which is not a failure.
        size_t fit = (n - records) / BNK_RECORD_SIZE;
        count = fit < (size_t)MUS_BANK_RECORDS ? (int)fit : MUS_BANK_RECORDS;
    }
    for (int i = 0; i < MUS_BANK_RECORDS; i++) {
        BnkInstrument &r = bank[i];
        if (i >= count) {
            r = BnkInstrument{};  // beyond the bank: a silent instrument
            continue;
        }
        std::memcpy(r.b, buf + records + (size_t)i * BNK_RECORD_SIZE, BNK_RECORD_SIZE);
        if (i < used - 2) bnk_pack(r.b);
    }
    if (drum_notes) {
        for (int i = 0; i < MUS_BANK_RECORDS; i++) {
            // Computed in 64 bits and checked against the bytes read; a name record beyond them
            // gives note 0, which has no pitch.
            uint64_t at = names + (uint64_t)i * 12 + 2;
            drum_notes[i] = at < n ? buf[at] : 0;
        }
    }
    return count;
}

// Stops the old song under the lock, reads files without it, then swaps the new song in under it.
// Returns 1 only when the song plays; after a failure the old one stays stopped.
int mus_load_song(const char *folder, int song) {
    MusState &m = g_mus;
    {
        SndLock hold;
        stop_song();
    }
    if (!folder) folder = "";
    if (!m.banks_loaded) {
        char melodic[700], drums[700];
        std::snprintf(melodic, sizeof melodic, "%s/MELODIC.BNK", folder);
        std::snprintf(drums, sizeof drums, "%s/DRUM.BNK", folder);
        // Both banks are read into local copies first, so a missing second file leaves nothing
        // half loaded and the next call tries again.
        std::vector<BnkInstrument> mel(MUS_BANK_RECORDS), drm(MUS_BANK_RECORDS);
        uint8_t notes[MUS_BANK_RECORDS];
        if (mus_bank_load(melodic, mel.data(), nullptr) < 0 || mus_bank_load(drums, drm.data(), notes) < 0) {
            std::fprintf(stderr, "music: no instrument banks in %s\n", folder);
            return 0;
        }
        SndLock hold;
        std::memcpy(m.melodic, mel.data(), sizeof m.melodic);
        std::memcpy(m.drums, drm.data(), sizeof m.drums);
        std::memcpy(m.drum_notes, notes, sizeof m.drum_notes);
        m.banks_loaded = 1;
    }
    {
        SndLock hold;
        if (!m.chip_set_up) chip_set_up();
    }
    char name[700];
    std::snprintf(name, sizeof name, "%s/MUSIC%d.HMP", folder, song);
    FILE *f = path_fopen(name, "rb");
    if (!f) {
        std::fprintf(stderr, "music: no %s\n", name);
        return 0;
    }
    std::vector<uint8_t> bytes;
    int whole = file_read_all(f, &bytes, kMaxSongBytes);
    std::fclose(f);
    if (!whole || bytes.size() < (size_t)HMP_HEADER_SIZE || std::memcmp(bytes.data(), "HMIMIDIP013195", 14) != 0) {
        std::fprintf(stderr, "music: %s is not an HMP song\n", name);
        return 0;
    }
    uint8_t *data = (uint8_t *)mem_alloc(bytes.size());
    if (!data) return 0;
    std::memcpy(data, bytes.data(), bytes.size());

    SndLock hold;
    // The callback cannot be reading the old song here: it was stopped above and the lock is held
    // until the return.
    mem_free(m.song);
    m.song = data;
    ByteSpan s{data, bytes.size()};
    int wanted = rd_u16(s, 48);
    if (wanted > MUS_MAX_TRACKS) wanted = MUS_MAX_TRACKS;
    int rate = rd_u16(s, 56);
    m.ticks_per_second = rate ? rate : MUS_DEFAULT_TICKS;
    m.track_count = 0;
    uint64_t at = HMP_HEADER_SIZE;
    while (m.track_count < wanted && s.has(at, HMP_CHUNK_HEAD)) {
        uint32_t length = rd_u32(s, at + 4);
        // The length includes the chunk's head, so a smaller one would put the end before the
        // start, and 0 would never advance. A bad chunk ends the list but keeps the tracks before
        // it. A first chunk of length 112 at 904 has data from 916 to 1016.
        if (length < (uint32_t)HMP_CHUNK_HEAD || !s.has(at, length)) break;
        HmpTrack &t = m.tracks[m.track_count++];
        t = HmpTrack{};
        t.start = (uint32_t)(at + HMP_CHUNK_HEAD);
        t.end = (uint32_t)(at + length);
        t.channel = (int32_t)(rd_u32(s, at + 8) & 0xFF);
        at += length;
    }
    if (m.track_count == 0) {
        m.playing = 0;
        return 0;
    }
    mus_tracks_rewind();
    m.playing = 1;
    m.accumulator = 0.0f;
    m.loops = 0;
    return 1;
}

int mus_play(const char *folder, int song) {
    if (!snd_is_open()) return 0;
    if (song <= 0) {
        mus_stop();
        return 0;
    }
    return mus_load_song(folder, song);
}

void mus_stop() {
    SndLock hold;
    stop_song();
}

void mus_set_gain(float gain) {
    SndLock hold;
    g_mus.gain = gain;
}

void mus_set_level(float x) {
    SndLock hold;
    // 1.0 gives 96, and from about 1.32 upwards the result is held at 127.
    int level = f2i(std::round(x * 96.0f));
    if (level < 0) level = 0;
    if (level > 127) level = 127;
    if (level == g_mus.level) return;
    g_mus.level = level;
    if (!g_mus.playing) return;
    for (int n = 0; n < g_mus.track_count; n++) {
        const HmpTrack &t = g_mus.tracks[n];
        if (t.finished) continue;
        int ch = t.channel & 15;
        // The same scaling as in run_event, from the song's own volume, so repeated changes lose
        // nothing to rounding.
        int value = ((g_mus.channels[ch].song_volume * 127) >> 7) * level >> 7;
        mus_midi_event(0xB0 | ch, 7, value);
    }
}

void mus_render(float *left, float *right) {
    MusState &m = g_mus;
    if (!m.chip_reset) {
        *left = *right = 0.0f;
        return;
    }
    if (m.playing) {
        // At 120 ticks a second each sample adds about 0.0054, one tick in some 184 samples. Rates
        // above 22050 need several ticks in one sample, hence the loop.
        m.accumulator += (float)m.ticks_per_second / 22050.0f;
        while (m.accumulator >= 1.0f) {
            m.accumulator -= 1.0f;
            run_tick();
        }
    }
    // Sampled after the ticks, so that their register writes come first, and also while no song
    // plays.
    float s = mus_opl_sample() * MUS_OUTPUT_SCALE * m.gain;
    *left = *right = s;
}

int mus_is_playing() { return g_mus.playing; }
long mus_loop_count() { return g_mus.loops; }
long mus_dropped_notes() { return g_mus.dropped; }
int mus_level() { return g_mus.level; }
const OplVoice *mus_voice(int voice) { return voice >= 0 && voice < MUS_VOICES ? &g_mus.voices[voice] : nullptr; }
const MidiChannel *mus_channel(int channel) {
    return channel >= 0 && channel < MUS_CHANNELS ? &g_mus.channels[channel] : nullptr;
}
