// mkgame's audio writers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "mk_audio.h"
#include "race/race_sound.h"

namespace {

// Writes exactly size bytes: a short name is padded with zeros, a long one is cut and then has no
// closing zero.
void put_name(Bytes &b, const std::string &name, size_t size) {
    for (size_t i = 0; i < size; i++) b.push_back(i < name.size() ? (uint8_t)name[i] : 0);
}

// Thirteen bytes in the bank's field order. The wave is left out because mk_bnk_record puts both
// waves after the two operators.
void put_operator(Bytes &b, const MkOplOperator &o) {
    for (uint8_t v : {o.ksl, o.mult, o.fb, o.ar, o.sl, o.eg, o.dr, o.rr, o.tl, o.am, o.vib, o.ksr, o.con}) b.push_back(v);
}

// A few voices of the demo bank: organ, bell, bass, strings-like pad.
MkInstrument demo_instrument(int i) {
    MkInstrument ins;
    ins.name = "INS" + std::to_string(i);
    switch (i % 4) {
    case 0:  // organ: additive, both operators sounding
        ins.mod = MkOplOperator{0, 2, 0, 15, 2, 1, 2, 6, 8, 0, 0, 0, 1, 0};
        ins.car = MkOplOperator{0, 1, 0, 15, 2, 1, 2, 6, 0, 0, 0, 0, 1, 0};
        break;
    case 1:  // bell: modulated, decaying
        ins.mod = MkOplOperator{1, 7, 3, 15, 5, 0, 4, 5, 20, 0, 0, 0, 0, 0};
        ins.car = MkOplOperator{0, 1, 3, 15, 6, 0, 3, 4, 0, 0, 0, 0, 0, 0};
        break;
    case 2:  // bass
        ins.mod = MkOplOperator{0, 0, 5, 15, 3, 1, 3, 7, 18, 0, 0, 0, 0, 1};
        ins.car = MkOplOperator{0, 0, 5, 14, 3, 1, 3, 7, 0, 0, 0, 0, 0, 0};
        break;
    default:  // pad with vibrato
        ins.mod = MkOplOperator{0, 1, 2, 8, 3, 1, 1, 5, 28, 0, 1, 0, 0, 0};
        ins.car = MkOplOperator{0, 1, 2, 7, 3, 1, 1, 5, 0, 0, 1, 0, 0, 0};
        break;
    }
    // Voices of the same kind differ by the modulator's level, which rises by one every four
    // numbers and starts again after 32. Voice 37 is a bell with 20 + (37 / 4) % 8 = 21. The cap
    // is the largest value the chip's six-bit level holds.
    ins.mod.tl = (uint8_t)std::min(63, ins.mod.tl + (i / 4) % 8);
    return ins;
}

// The sounding pitch is derived from the note that selects the drum: notes below 40 land on 24 to
// 31, the others on 60 to 83. Note 36 sounds as 24 + 36 % 8 = 28 and note 42 as 60 + 42 % 24 = 78.
MkInstrument demo_drum(int note) {
    MkInstrument ins;
    ins.name = "DRUM" + std::to_string(note);
    ins.percussive = 1;
    ins.mod = MkOplOperator{0, 0, 7, 15, 15, 0, 8, 8, 0, 0, 0, 0, 0, 0};
    ins.car = MkOplOperator{0, 0, 7, 15, 15, 0, 7, 8, 0, 0, 0, 0, 0, 0};
    // Low drums for the low notes, higher and noisier above.
    ins.drum_note = (uint8_t)(note < 40 ? 24 + note % 8 : 60 + note % 24);
    if (note >= 40) ins.mod.mult = 9;
    return ins;
}

// Two bars of twelve steps, 30 ticks a step; at 120 ticks a second a step lasts a quarter of a
// second and the song six seconds. The song number moves the root and picks the lead voice.
MkSongSpec demo_song(int song) {
    MkSongSpec s;
    s.ticks_per_second = 120;
    // Pairs of channel and program: the bass voice is on channel 1 and the pad on channel 2.
    // Channel 9, the usual MIDI drum channel, needs no program, as its notes select the drums.
    s.programs = {{0, song % 4}, {1, 2}, {2, 3}};
    // Semitones above the lead's base note, one for each step of a bar.
    static const int melody[] = {0, 4, 7, 12, 7, 4, 2, 5, 9, 12, 9, 5};
    int root = 48 + song * 2;
    for (int bar = 0; bar < 2; bar++) {
        for (int i = 0; i < 12; i++) {
            uint32_t t = (uint32_t)(bar * 12 + i) * 30;
            // 28 of the step's 30 ticks, so a note has ended before the next begins. The bass and
            // pad lengths below leave 5 ticks in the same way.
            s.notes.push_back(MkNote{t, 28, 0, root + 12 + melody[i], 100});
            // Steps 0 and 6 take the low root, steps 3 and 9 the fifth above it.
            if (i % 3 == 0) s.notes.push_back(MkNote{t, 85, 1, root - 12 + (i % 6 ? 7 : 0), 110});
            if (i % 6 == 0) s.notes.push_back(MkNote{t, 175, 2, root + melody[(i + 2) % 12], 70});
            // Steps 0, 4 and 8 strike drum 36, steps 2, 6 and 10 drum 42.
            if (i % 2 == 0) s.notes.push_back(MkNote{t, 10, 9, i % 4 ? 42 : 36, 100});
        }
    }
    return s;
}

}  // namespace

// A negative length gives an empty sound; cast to size_t unclamped it would ask for a huge buffer.
Bytes mk_raw_constant(int length, uint8_t value) { return Bytes((size_t)std::max(0, length), value); }

// Each period starts with period / 2 high samples and the rest are low, so period 7 gives three
// high and four low. A period of 1 or less gives low samples throughout.
Bytes mk_raw_square(int length, int period, uint8_t low, uint8_t high) {
    Bytes b;
    for (int i = 0; i < length; i++) b.push_back(period > 0 && (i % period) < period / 2 ? high : low);
    return b;
}

// A row reads like "sSKID x3000 d-1 d0 d0": the volume is hexadecimal, the loop fields decimal.
std::string mk_sfx_list_text(const std::vector<MkSfx> &effects, const std::string &comment) {
    std::string t = "SOUND_FX\r\n";
    char line[160];
    for (size_t i = 0; i < effects.size(); i++) {
        const MkSfx &e = effects[i];
        std::snprintf(line, sizeof line, "s%s x%x d%d d%d d%d\r\n", e.name.c_str(), e.volume, e.loops, e.loop_start,
                      e.loop_length);
        t += line;
        // The comment goes between the rows, after the first, so that a reader meets one inside
        // the list. It must bring its own comment mark, and an empty list drops it.
        if (i == 0 && !comment.empty()) t += comment + "\r\n";
    }
    return t + "END_LIST\r\n";
}

// A record is 30 bytes: two flags, 13 for each operator and the two waves. mk_bnk_bytes relies on
// this fixed size, since name entries refer to records by number.
Bytes mk_bnk_record(const MkInstrument &ins) {
    Bytes b;
    b.push_back(ins.percussive);
    b.push_back(ins.voice);
    put_operator(b, ins.mod);
    put_operator(b, ins.car);
    b.push_back(ins.mod.wave);
    b.push_back(ins.car.wave);
    return b;
}

// Builds the name table and the record table first, because the header needs their sizes for its
// offsets. A name entry is 12 bytes: record number, one byte that depends on the layout, and nine
// of name. With 128 instruments, no gap and the names first, the names start at 28 and the records
// at 28 + 128 * 12 = 1564.
Bytes mk_bnk_bytes(const std::vector<MkInstrument> &instruments, const MkBnkOptions &opt) {
    const size_t n = instruments.size();
    Bytes names, data;
    for (size_t i = 0; i < n; i++) {
        const MkInstrument &ins = instruments[i];
        if (opt.layout == MK_BNK_HMI) {
            // HMI's banks keep the drum's note where AdLib's keep the used flag.
            mk_put_u16(names, (uint32_t)i);
            names.push_back(ins.drum_note);
        } else {
            mk_put_u16(names, (uint32_t)i);
            names.push_back(1);
        }
        put_name(names, ins.name, 9);
        Bytes r = mk_bnk_record(ins);
        data.insert(data.end(), r.begin(), r.end());
    }
    // The fields below fill 20 bytes and zeros make up the rest of the 28. A gap adds further
    // zeros, which a reader passes by following the offsets.
    const uint32_t header = 28 + (uint32_t)std::max(0, opt.gap);
    bool data_first = opt.layout == MK_BNK_DATA_FIRST;
    uint32_t name_at = data_first ? header + (uint32_t)data.size() : header;
    uint32_t data_at = data_first ? header : header + (uint32_t)names.size();
    Bytes b;
    b.push_back(opt.layout == MK_BNK_HMI ? 0 : 1);  // version
    b.push_back(0);
    mk_put_text(b, "ADLIB-");
    // A negative opt.used asks for the default, two above the real count, so the two counts in the
    // header differ.
    mk_put_u16(b, (uint32_t)(opt.used >= 0 ? opt.used : (int)n + 2));
    mk_put_u16(b, (uint32_t)n);
    mk_put_u32(b, name_at);
    mk_put_u32(b, data_at);
    // Pads to the length the offsets were computed from; the first table must begin exactly here.
    b.resize(header, 0);
    const Bytes &first = data_first ? data : names;
    const Bytes &second = data_first ? names : data;
    b.insert(b.end(), first.begin(), first.end());
    b.insert(b.end(), second.begin(), second.end());
    return b;
}

// Seven bits a byte, lowest group first, with the high bit marking the last byte. This is the
// reverse of a standard MIDI file, where the highest group leads and the bit means that more
// follows. 300 becomes 0x2C, 0x82, and 0 still yields one byte, 0x80.
Bytes mk_hmp_delta(uint32_t value) {
    Bytes b;
    do {
        uint8_t group = value & 0x7F;
        value >>= 7;
        b.push_back(value ? group : (uint8_t)(group | 0x80));
    } while (value);
    return b;
}

Bytes mk_hmp_bytes(const MkHmpSong &song) {
    Bytes chunks;
    for (size_t n = 0; n < song.tracks.size(); n++) {
        const MkHmpTrack &t = song.tracks[n];
        Bytes d;
        uint32_t last = 0;
        for (const MkMidiEvent &e : t.events) {
            // Events are expected in tick order. One that lies before its predecessor is moved up
            // to it and gets delta 0; otherwise the unsigned difference would wrap to an enormous
            // delay.
            uint32_t tick = std::max(e.tick, last);
            Bytes delta = mk_hmp_delta(tick - last);
            d.insert(d.end(), delta.begin(), delta.end());
            d.insert(d.end(), e.bytes.begin(), e.bytes.end());
            last = tick;
        }
        if (t.end_marker) {
            d.push_back(0x80);  // delta 0
            // The standard MIDI end-of-track event.
            d.insert(d.end(), {0xFF, 0x2F, 0x00});
        }
        mk_put_u32(chunks, (uint32_t)n);
        // The chunk's length counts its own header of three 32-bit words, hence the 12.
        mk_put_u32(chunks, (uint32_t)d.size() + 12);
        mk_put_u32(chunks, t.channel);
        chunks.insert(chunks.end(), d.begin(), d.end());
    }
    Bytes b;
    mk_put_text(b, "HMIMIDIP013195");
    // Each resize fills with zeros up to the fixed offset of the next field: the length at 32, the
    // track count at 48, the tick rate at 56, the first chunk at 904.
    b.resize(32, 0);
    mk_put_u32(b, 904 + (uint32_t)chunks.size());  // file length
    b.resize(48, 0);
    // A track_count of zero or more replaces the real number, so that a header can disagree with
    // its chunks.
    mk_put_u32(b, (uint32_t)(song.track_count >= 0 ? song.track_count : (int)song.tracks.size()));
    b.resize(56, 0);
    mk_put_u32(b, (uint32_t)song.ticks_per_second);
    b.resize(904, 0);
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// Turns a flat list of notes into one track per channel, in the order in which the channels first
// appear, behind a first track without events. Programs and volume are placed at tick 0 ahead of
// the notes, so they hold from the first one.
MkHmpSong mk_song_from_notes(const MkSongSpec &spec) {
    MkHmpSong song;
    song.ticks_per_second = spec.ticks_per_second;
    song.tracks.push_back(MkHmpTrack{});  // timing only
    std::vector<int> order;
    for (const MkNote &n : spec.notes)
        if (std::find(order.begin(), order.end(), n.channel) == order.end()) order.push_back(n.channel);
    for (int ch : order) {
        MkHmpTrack t;
        t.channel = (uint32_t)ch;
        // The low four bits of a MIDI status byte carry the channel, while the track header keeps
        // the full number.
        uint8_t c = (uint8_t)(ch & 15);
        for (const auto &[pc, program] : spec.programs)
            if (pc == ch) t.events.push_back({0, {(uint8_t)(0xC0 | c), (uint8_t)program}});
        // Controller 7 is the channel's volume.
        t.events.push_back({0, {(uint8_t)(0xB0 | c), 7, (uint8_t)spec.volume}});
        struct Timed {
            uint32_t tick;
            int on;  // offs (0) sort before ons (1) at one tick
            uint8_t note, velocity;
        };
        std::vector<Timed> ev;
        for (const MkNote &n : spec.notes) {
            if (n.channel != ch) continue;
            ev.push_back({n.start, 1, (uint8_t)n.note, (uint8_t)n.velocity});
            ev.push_back({n.start + n.length, 0, (uint8_t)n.note, 0});
        }
        // When a note ends on the tick where the same pitch starts again, the off must come first
        // or it would silence the new note. The stable sort keeps the order of the spec for events
        // equal in both respects.
        std::stable_sort(ev.begin(), ev.end(),
                         [](const Timed &a, const Timed &b) { return a.tick != b.tick ? a.tick < b.tick : a.on < b.on; });
        for (const Timed &e : ev)
            t.events.push_back({e.tick, {(uint8_t)((e.on ? 0x90 : 0x80) | c), e.note, e.on ? e.velocity : (uint8_t)64}});
        song.tracks.push_back(t);
    }
    return song;
}

// The 44-byte header of 16-bit PCM. The data argument is in bytes, and the RIFF length leaves out
// its own first eight bytes, hence data + 36.
Bytes mk_wav_header(int channels, int rate, uint32_t data) {
    Bytes b;
    mk_put_text(b, "RIFF");
    mk_put_u32(b, data + 36);
    mk_put_text(b, "WAVEfmt ");
    mk_put_u32(b, 16);
    mk_put_u16(b, 1);
    mk_put_u16(b, (uint32_t)channels);
    mk_put_u32(b, (uint32_t)rate);
    // Bytes per second, then bytes per frame: 22050 Hz in stereo gives 88200 and 4.
    mk_put_u32(b, (uint32_t)(rate * channels * 2));
    mk_put_u16(b, (uint32_t)(channels * 2));
    mk_put_u16(b, 16);
    mk_put_text(b, "data");
    mk_put_u32(b, data);
    return b;
}

// The samples of all channels are interleaved in one list, so its size times two is the byte count
// whatever the number of channels.
Bytes mk_wav_bytes(int channels, int rate, const std::vector<int16_t> &samples) {
    Bytes b = mk_wav_header(channels, rate, (uint32_t)samples.size() * 2);
    for (int16_t s : samples) mk_put_u16(b, (uint16_t)s);
    return b;
}

// The optional parts change the shape of an entry. PLANE.RAW gives "sPLANE.RAW x21 x4000 x-1" with
// "d8000" on a line of its own, while an engine has no volume and its x-1 directly follows the
// sample number. The preamble must end its own line.
std::string mk_t2_sound_list_text(const std::vector<MkT2Sound> &sounds, const std::string &preamble) {
    std::string t = preamble + "SOUND_DATA\r\n";
    char line[160];
    for (const MkT2Sound &s : sounds) {
        std::snprintf(line, sizeof line, "  s%s x%x", s.file.c_str(), (unsigned)s.sample);
        t += line;
        if (s.volume >= 0) {
            std::snprintf(line, sizeof line, " x%x", (unsigned)s.volume);
            t += line;
        }
        t += s.loop ? " x-1\r\n" : "\r\n";
        if (s.rate != 0) {
            std::snprintf(line, sizeof line, "  d%d\r\n", s.rate);
            t += line;
        }
    }
    return t + "END_LIST\r\n";
}

const std::vector<MkT2Sound> &mk_t2_game_sounds() {
    // By the numbers the race plays: the engines of car numbers 0..3 and of
    // each team's fifth car (4..7), the skids on asphalt and grass (the
    // surfaces' skid words + 7), the knocks of a wall hit (12..14, light to
    // heavy), an obstacle struck (16), a landing (18), rolling on grass (19:
    // its rolling word + 18).
    static const std::vector<MkT2Sound> sounds = {
        {"ENGINE1.RAW", 0x00, -1, true, 0}, {"ENGINE2.RAW", 0x01, -1, true, 0}, {"ENGINE3.RAW", 0x02, -1, true, 0},
        {"ENGINE4.RAW", 0x03, -1, true, 0}, {"ENGINE5.RAW", 0x04, -1, true, 0}, {"ENGINE6.RAW", 0x05, -1, true, 0},
        {"ENGINE7.RAW", 0x06, -1, true, 0}, {"ENGINE8.RAW", 0x07, -1, true, 0}, {"SKID.RAW", 0x08, 0x5000, true, 0},
        {"GRAVEL.RAW", 0x09, 0x4000, true, 0}, {"KNOCK.RAW", 0x0C, 0x3000, false, 0},
        {"BANG.RAW", 0x0D, 0x5000, false, 0}, {"CRASH.RAW", 0x0E, 0x7000, false, 0},
        {"CONEHIT.RAW", 0x10, 0x4000, false, 0}, {"LANDING.RAW", 0x12, 0x4000, false, 0},
        {"GRASS.RAW", 0x13, 0x3000, true, 0},
    };
    return sounds;
}

const std::vector<MkT2Sound> &mk_t2_ambient_sounds() {
    // The animated scenery's sounds: the crowd at the grandstand and the
    // plane passing over.
    static const std::vector<MkT2Sound> sounds = {{"CROWD.RAW", 0x20, 0x3000, true, 0},
                                                  {"PLANE.RAW", 0x21, 0x4000, true, 8000}};
    return sounds;
}

void mk_add_t2_audio(MkGame &g) {
    // Without a SOUND container there is nowhere to put the lists or samples.
    if (!g.containers.count("SOUND")) return;
    g.put("SOUND", "GAME.DTR", mk_bytes(mk_t2_sound_list_text(mk_t2_game_sounds(), "* the race's sounds\r\n")));
    // One ambience list per track (AMBIENT0 for track 1).
    for (int t = 0; t < 7; t++)
        g.put("SOUND", "AMBIENT" + std::to_string(t) + ".DTR",
              mk_bytes(mk_t2_sound_list_text(mk_t2_ambient_sounds(), "* the track's scenery sounds\r\n")));
    // Short square waves, each of its own pitch.
    int i = 0;
    // The counter runs on through both lists, so no two sounds share a length or period: ENGINE1
    // has 800 samples of period 6, PLANE, the eighteenth, 2500 of period 40.
    for (const auto *list : {&mk_t2_game_sounds(), &mk_t2_ambient_sounds()}) {
        for (const MkT2Sound &s : *list) {
            std::string base = s.file.substr(0, s.file.rfind('.'));
            g.put("SOUND", base + ".RAW", mk_raw_square(800 + 100 * i, 6 + 2 * i, 80, 176));
            i++;
        }
    }
}

// The order matters: mk_add_race_sounds picks out rows 3 and 7, the two engine sounds, by
// position. A row inserted before them needs those numbers changed too.
const std::vector<MkSfx> &mk_race_base_sfx() {
    static const std::vector<MkSfx> rows = {
        {"SKID", 0x3000, -1, 0, 0},   {"BUMP", 0x5000, 0, 0, 0},   {"OPPENG", 0x4000, -1, 0, 0},
        {"ENGINE", 0x4000, -1, 0, 0}, {"SCRAPE", 0x4000, 0, 0, 0}, {"CONE", 0x5000, 0, 0, 0},
        {"GEAR", 0x3000, 0, 0, 0},    {"ENGINEIN", 0x4000, -1, 0, 0}, {"CRASH", 0x6000, 0, 0, 0},
        {"GATE", 0x5000, 0, 0, 0},
    };
    return rows;
}

const std::vector<MkSfx> &mk_track_sfx() {
    static const std::vector<MkSfx> rows = {
        {"TRKBIRD", 0x2000, 0, 0, 0}, {"TRKWIND", 0x2000, -1, 0, 0},
        {"TRKHORN", 0x3000, 0, 0, 0}, {"TRKVAN", 0x4000, -1, 0, 0},
    };
    return rows;
}

void mk_add_race_sounds(MkGame &g) {
    const std::vector<MkSfx> &base = mk_race_base_sfx();
    g.put("GEN", "SFXSBASE.DTR", mk_bytes(mk_sfx_list_text(base, "* the race's own effects")));
    for (size_t i = 0; i < base.size(); i++) {
        Bytes raw;
        // Both engine sounds loop, so they hold exactly 100 whole periods and the wave joins up
        // where it starts again.
        if (i == 3) raw = mk_raw_square(MK_ENGINE_PERIOD * 100, MK_ENGINE_PERIOD, 96, 160);
        else if (i == 7) raw = mk_raw_square(MK_ENGINE_SHADED_PERIOD * 100, MK_ENGINE_SHADED_PERIOD, 96, 160);
        else raw = mk_raw_square(600 + 100 * (int)i, 10 + 2 * (int)i, 100, 156);
        g.put("SOUND", base[i].name + ".RAW", raw);
    }
    // Tiny tones of their own pitch, so that each phrase can be told apart.
    int n = 0;
    for (const auto &event : SND_SPEECH_NAMES) {
        for (const char *name : event) {
            // An empty slot in the table is skipped and uses up no pitch.
            if (!name) continue;
            std::string upper = name;
            for (char &c : upper) c = (char)std::toupper((unsigned char)c);
            // The periods run from 6 to 25 and then start over.
            g.put("SOUND", upper + ".RAW", mk_raw_square(400, 6 + n % 20, 90, 166));
            n++;
        }
    }
    const std::vector<MkSfx> &track = mk_track_sfx();
    for (size_t i = 0; i < track.size(); i++)
        g.put("SOUND", track[i].name + ".RAW", mk_raw_square(500 + 50 * (int)i, 30 + 4 * (int)i, 110, 146));
    const std::string list = "* the track's own effects\r\n" + mk_sfx_list_text(track);
    for (int t = 1; t <= 6; t++) {
        for (const char *suffix : {"", "I"}) {
            std::string folder = "MAP" + std::to_string(t) + suffix;
            std::string member = "MAP" + std::to_string(t) + "DAT.DTR";
            // The list is added just where the track's data file is already present, so the tracks
            // must be built before the sounds.
            if (g.get(folder, member)) mk_append_text(g, folder, member, list);
        }
    }
}

// Game 2 gets its own lists and samples and stops at the second test; what follows is for game 1.
void mk_add_audio(MkGame &g) {
    if (g.game == 2) mk_add_t2_audio(g);
    if (g.game != 1) return;
    // The menu's nine effects: short clicks and tones of distinct pitch.
    std::vector<MkSfx> menu;
    for (int i = 0; i < 9; i++) {
        std::string name = "MENU" + std::to_string(i);
        menu.push_back(MkSfx{name, 0x6000, 0, 0, 0});
        g.put("SOUND", name + ".RAW", mk_raw_square(1200 + 200 * i, 8 + 2 * i, 96, 160));
    }
    mk_append_text(g, "GEN", "MENU.DTR", mk_sfx_list_text(menu, "; the menu's sounds"));

    std::vector<MkInstrument> melodic, drums;
    for (int i = 0; i < 128; i++) melodic.push_back(demo_instrument(i));
    // One drum for each of the 128 MIDI notes, stored at the note's own number, so that note 36
    // finds DRUM36.
    for (int i = 0; i < 128; i++) drums.push_back(demo_drum(i));
    g.put("MUSIC", "MELODIC.BNK", mk_bnk_bytes(melodic, {MK_BNK_HMI, 130, 0}));
    g.put("MUSIC", "DRUM.BNK", mk_bnk_bytes(drums, {MK_BNK_HMI, 130, 0}));
    for (int song = 1; song <= 7; song++)
        g.put("MUSIC", "MUSIC" + std::to_string(song) + ".HMP", mk_hmp_bytes(mk_song_from_notes(demo_song(song))));
    mk_add_race_sounds(g);
}
