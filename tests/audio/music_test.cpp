// The FM music player on the OPL3 emulator, watched through a recording
// stand-in for the register writes.
#include <cmath>
#include <cstring>

#include "audio/audio_reset.h"
#include "audio_fixture.h"
#include "platform/gamedir.h"

namespace {

// Equality leaves out the frame, so whole write lists can be compared by order and value alone.
// The frame is checked separately where timing matters, and is printed when a comparison fails.
struct Write {
    int reg, value;
    long frame;
    bool operator==(const Write &o) const { return reg == o.reg && value == o.value; }
};

std::ostream &operator<<(std::ostream &os, const Write &w) {
    char b[48];
    std::snprintf(b, sizeof b, "%02X=%02X@%ld", w.reg, w.value, w.frame);
    return os << b;
}

// The instrument of the write-sequence test, with every field distinct.
MkInstrument probe_instrument() {
    MkInstrument ins;
    ins.mod = MkOplOperator{1, 2, 3, 15, 4, 1, 5, 6, 20, 0, 1, 0, 1, 1};
    ins.car = MkOplOperator{2, 1, 0, 14, 3, 0, 2, 7, 10, 1, 0, 1, 0, 3};
    return ins;
}

// A plain sine: the carrier alone (the modulator at full attenuation).
MkInstrument sine_instrument() {
    MkInstrument ins;
    ins.mod = MkOplOperator{0, 1, 0, 15, 0, 1, 0, 5, 63, 0, 0, 0, 0, 0};
    ins.car = MkOplOperator{0, 1, 0, 15, 0, 1, 0, 5, 0, 0, 0, 0, 0, 0};
    return ins;
}

// Holds the recorded register writes and a count of rendered frames. The banks must be in place
// before load() is called, since a song does not load without both of them.
struct MusicTest : AudioTest {
    std::vector<Write> writes;
    long frame = 0;

    // The hook takes a plain function, so the fixture travels through the user pointer. Each write
    // is stamped with the frame being rendered at that moment.
    static void record(void *user, int reg, int value) {
        MusicTest *t = static_cast<MusicTest *>(user);
        t->writes.push_back({reg, value, t->frame});
    }
    void banks(const std::vector<MkInstrument> &melodic, const std::vector<MkInstrument> &drums = {},
               MkBnkOptions opt = {}) {
        // The melodic bank is written before the layout is changed, so the caller's layout applies
        // to it alone. The drum bank is in the HMI layout whatever was asked for, and reuses the
        // melodic instruments if none are given.
        put("MUSIC/MELODIC.BNK", mk_bnk_bytes(melodic, opt));
        opt.layout = MK_BNK_HMI;
        put("MUSIC/DRUM.BNK", mk_bnk_bytes(drums.empty() ? melodic : drums, opt));
    }
    int load(const Bytes &song, int number = 1) {
        put("MUSIC/MUSIC" + std::to_string(number) + ".HMP", song);
        int r = mus_load_song("build/dec/MUSIC", number);
        // The hook goes in after the load and the list is then emptied, so a test sees only what
        // playback writes and none of the chip's set-up.
        mus_opl_set_write_hook(record, this);
        writes.clear();
        return r;
    }
    int load(const MkSongSpec &spec) { return load(mk_hmp_bytes(mk_song_from_notes(spec))); }
    // A song that only sets the chip up: one empty track besides track 0.
    void set_up(const std::vector<MkInstrument> &melodic) {
        banks(melodic);
        MkHmpSong s;
        s.tracks.resize(2);
        s.tracks[1].channel = 15;  // stopping it touches channel 15 only
        ASSERT_EQ(load(mk_hmp_bytes(s)), 1);
        mus_stop();
        writes.clear();
    }
    // Renders n frames and keeps the left side. The frame count runs on from one call to the next
    // and no helper sets it back, so times taken in separate calls can be compared.
    std::vector<float> render(int n) {
        std::vector<float> out;
        for (int i = 0; i < n; i++, frame++) {
            float l = 0, r = 0;
            mus_render(&l, &r);
            out.push_back(l);
        }
        return out;
    }
    // Registers 0xB0 to 0xB8 belong to the nine voices, and bit 0x20 is the key. A pitch bend on a
    // sounding voice writes that bit too, so it would be counted here as well.
    std::vector<Write> key_ons() const {
        std::vector<Write> k;
        for (const Write &w : writes)
            if (w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20)) k.push_back(w);
        return k;
    }
};

std::vector<Write> seq(std::initializer_list<std::pair<int, int>> list) {
    std::vector<Write> w;
    for (auto [r, v] : list) w.push_back({r, v, 0});
    return w;
}

}  // namespace

// The table packs the block above a ten-bit F-number. For note 69 the block is (69 - 12) / 12 = 4,
// the formula gives 576.7, rounded to 577, and 577 | 4 << 10 is 4673, the value the other tests
// expect for this note.
TEST(MusicTable, FnumbersFollowTheirFormulaButForTwoNotes) {
    for (int note = 12; note <= 114; note++) {
        // The block field has three bits, so notes from 108 up stay in block 7 and their F-number
        // grows instead.
        int block = std::min((note - 12) / 12, 7);
        double f = 440.0 * std::pow(2.0, (note - 69) / 12.0) * 1048576.0 / 50000.0 / std::pow(2.0, block);
        // The formula would give 727 for note 109 and 915 for note 113. The loop ends at 114
        // because note 115 would come to 1028, which no longer fits in ten bits.
        int fnum = note == 109 ? 695 : note == 113 ? 916 : (int)std::floor(f + 0.5);
        EXPECT_EQ(mus_note_fnum(note), (uint32_t)(fnum | block << 10)) << note;
    }
    EXPECT_EQ(mus_note_fnum(115), 324u);
    EXPECT_EQ(mus_note_fnum(139), 686u);
    EXPECT_EQ(mus_note_fnum(150), 1294u);
    // Notes below the table and past 150, its last entry, have no pitch and give 0.
    for (int note : {-5, 0, 8, 9, 11, 151, 1000}) EXPECT_EQ(mus_note_fnum(note), 0u) << note;
}

TEST_F(MusicTest, BanksArePackedAndReadInEveryLayout) {
    std::vector<MkInstrument> ins(5, probe_instrument());
    // The drum note is the one thing that differs between the records. It is not part of the 30
    // bytes, so one expected record serves all five while the notes array still shows which record
    // was read.
    for (int i = 0; i < 5; i++) ins[(size_t)i].drum_note = (uint8_t)(40 + i);
    // The probe's register values, packed.
    const Bytes packed = {0, 0, 0x54, 2, 3, 0xF5, 0x46, 1, 5, 6, 20, 0x62, 1, 0, 7,
                          0x8A, 1, 0, 0xE2, 0x37, 0, 2, 7, 10, 0x91, 0, 1, 0, 1, 3};
    // The form a record keeps when it is not packed. Packing joins fields into register values:
    // the modulator's 1 and 20 become 1 << 6 | 20 = 0x54, and the carrier's 2 and 10 become 0x8A.
    const Bytes raw = mk_bnk_record(probe_instrument());
    struct Case {
        const char *what;
        MkBnkOptions opt;
        int records;
        int checked;  // records whose bytes are compared
        int packed_below;
        int drum_note_base;  // note of record 0; -1: the used flag (1)
    };
    // With the names last, five names of 12 bytes make 60 more bytes after the data, which read as
    // two extra 30-byte records: 7 are returned and 5 compared. In the last case the gap puts the
    // data 75 bytes before the 8192 limit, room for two whole records and half of a third.
    const Case cases[] = {
        {"AdLib layout, all packed", {MK_BNK_ADLIB, -1, 0}, 5, 5, 5, -1},
        {"HMI layout", {MK_BNK_HMI, -1, 0}, 5, 5, 5, 40},
        // Every whole record to the end is read: here the names too.
        {"records before names", {MK_BNK_DATA_FIRST, -1, 0}, 7, 5, 5, -1},
        {"records at used - 2 and above stay raw", {MK_BNK_HMI, 4, 0}, 5, 5, 2, 40},
        {"a negative used packs nothing", {MK_BNK_HMI, 0xFFFF, 0}, 5, 5, 0, 40},
        {"only whole records within 8192 bytes", {MK_BNK_ADLIB, -1, 8192 - 28 - 60 - 75}, 2, 2, 2, -1},
    };
    for (const Case &c : cases) {
        put("MUSIC/T.BNK", mk_bnk_bytes(ins, c.opt));
        BnkInstrument bank[128];
        uint8_t notes[128];
        // The filler shows that the loader itself clears the entries past the last record, which
        // are expected to be zero below.
        std::memset(bank, 0xEE, sizeof bank);
        ASSERT_EQ(mus_bank_load("build/dec/MUSIC/T.BNK", bank, notes), c.records) << c.what;
        for (int i = 0; i < 128; i++) {
            // Skips records made out of name bytes, whose contents are not of interest.
            if (i >= c.checked && i < c.records) continue;
            Bytes got(bank[i].b, bank[i].b + 30);
            Bytes want = i >= c.records ? Bytes(30, 0) : i < c.packed_below ? packed : raw;
            ASSERT_EQ(got, want) << c.what << " record " << i;
        }
        // The case with a gap loads only two records, so there is no note of record 4 to check.
        if (c.opt.gap == 0) {
            EXPECT_EQ(notes[0], c.drum_note_base < 0 ? 1 : c.drum_note_base) << c.what;
            EXPECT_EQ(notes[4], c.drum_note_base < 0 ? 1 : c.drum_note_base + 4) << c.what;
        }
    }
    // Not banks.
    Bytes good = mk_bnk_bytes(ins);
    Bytes bad_magic = good;
    bad_magic[6] = 'C';
    // The first is one byte short of the 28-byte header. A file of exactly 28 bytes is accepted
    // further down and gives 0 records, so -1 and 0 must stay distinct.
    const Bytes not_banks[] = {Bytes(good.begin(), good.begin() + 27), bad_magic, mk_bytes("nothing at all, really: no")};
    for (const Bytes &b : not_banks) {
        put("MUSIC/T.BNK", b);
        BnkInstrument bank[128];
        EXPECT_EQ(mus_bank_load("build/dec/MUSIC/T.BNK", bank, nullptr), -1);
    }
    BnkInstrument bank[128];
    EXPECT_EQ(mus_bank_load("build/dec/MUSIC/NONE.BNK", bank, nullptr), -1);
    // A header alone is a bank without records.
    put("MUSIC/T.BNK", Bytes(good.begin(), good.begin() + 28));
    EXPECT_EQ(mus_bank_load("build/dec/MUSIC/T.BNK", bank, nullptr), 0);
}

TEST_F(MusicTest, TheChipIsSetUpOnceAndANoteOnWritesItsInstrument) {
    banks({probe_instrument()});
    // Hooked before the load, unlike in load(), so that the chip's set-up writes are recorded too.
    mus_opl_set_write_hook(record, this);
    MkHmpSong empty;
    empty.tracks.resize(2);
    empty.tracks[1].channel = 15;  // stopping it touches channel 15 only
    put("MUSIC/MUSIC1.HMP", mk_hmp_bytes(empty));
    ASSERT_EQ(mus_load_song("build/dec/MUSIC", 1), 1);
    // Register 0x01 enables the waveform select, the nine zeros key off every voice, and 0xBD sets
    // both depth bits. The order is part of the check.
    EXPECT_EQ(writes, seq({{0x01, 0x20}, {0xB0, 0}, {0xB1, 0}, {0xB2, 0}, {0xB3, 0}, {0xB4, 0}, {0xB5, 0},
                           {0xB6, 0}, {0xB7, 0}, {0xB8, 0}, {0xBD, 0xC0}}));
    mus_stop();
    writes.clear();
    ASSERT_EQ(mus_load_song("build/dec/MUSIC", 1), 1);
    EXPECT_TRUE(writes.empty()) << "the chip is set up once per run";
    mus_stop();
    writes.clear();

    // The pitch 4673 is 0x1241: 0x41 goes to 0xA0, then 0x12 to 0xB0 without the key, then 0x32
    // with it. Velocity 64 raises the attenuation of the modulator from 20 to 28, written as 1 <<
    // 6 | 28 = 92, and of the carrier from 10 to 20, written as 2 << 6 | 20 = 148.
    mus_midi_event(0x90, 69, 64);
    // Fast release of what sounded (shadows 0), the instrument, the levels for
    // velocity 64 at volume 127 (additive: both operators), the pitch.
    std::vector<Write> want = seq({{0x83, 0x0F}, {0x80, 0x0F}, {0x83, 0x0F}, {0x80, 0x0F}, {0x83, 0x0F},
                                   {0x80, 0x0F}, {0x83, 0x0F}, {0x80, 0x0F}, {0x83, 0x0F}, {0x80, 0x0F},
                                   {0x20, 0x62}, {0x40, 0x54}, {0x60, 0xF5}, {0x80, 0x46}, {0xC0, 0x07},
                                   {0xE0, 0x01}, {0x23, 0x91}, {0x63, 0xE2}, {0x83, 0x37}, {0xE3, 0x03},
                                   {0x40, 92},   {0x43, 148},  {0xA0, 0x41}, {0xB0, 0x12}, {0xB0, 0x32}});
    EXPECT_EQ(writes, want);
    const OplVoice *v = mus_voice(0);
    EXPECT_EQ(v->note, 69);
    EXPECT_EQ(v->velocity, 64);
    EXPECT_EQ(v->fnum, 4673u);

    // Note off keys the voice off and frees it; the next start releases with
    // the loaded shadows.
    writes.clear();
    mus_midi_event(0x80, 69, 0);
    // The old high byte without bit 0x20: the pitch stays in place so the release does not change
    // its tone. Note 0 marks a free voice.
    EXPECT_EQ(writes, seq({{0xB0, 0x12}}));
    EXPECT_EQ(mus_voice(0)->note, 0);
    writes.clear();
    mus_midi_event(0x90, 60, 127);
    ASSERT_GE(writes.size(), 2u);
    // The release nibble is forced to 15 while the sustain nibble of the loaded instrument is
    // kept: 0x37 becomes 0x3F and 0x46 becomes 0x4F.
    EXPECT_EQ(writes[0], (Write{0x83, 0x3F, 0}));
    EXPECT_EQ(writes[1], (Write{0x80, 0x4F, 0}));

    // A note on with velocity 0 is a note off; CC 123 keys off the channel.
    mus_midi_event(0x90, 62, 100);
    writes.clear();
    mus_midi_event(0x90, 60, 0);
    EXPECT_EQ(mus_voice(0)->note, 0);
    EXPECT_EQ(mus_voice(1)->note, 62);
    mus_midi_event(0xB0, 123, 0);
    EXPECT_EQ(mus_voice(1)->note, 0);
    // One key-off for the note on with velocity 0 and one for CC 123, which leaves the already
    // free voice 0 alone.
    EXPECT_EQ(writes.size(), 2u);
}

TEST_F(MusicTest, VoicesAreStolenOnlyFromChannelsThatNeverBent) {
    set_up({probe_instrument()});
    // Fills all nine voices from channel 0, so the next note has to steal one.
    for (int i = 0; i < 9; i++) mus_midi_event(0x90, 50 + i, 100);
    for (int i = 0; i < 9; i++) EXPECT_EQ(mus_voice(i)->note, 50 + i);
    writes.clear();
    mus_midi_event(0x91, 70, 100);
    EXPECT_EQ(writes.front(), (Write{0xB0, (int)(mus_note_fnum(50) >> 8), 0})) << "voice 0 keyed off first";
    EXPECT_EQ(mus_voice(0)->channel, 1);
    EXPECT_EQ(mus_voice(0)->note, 70);
    EXPECT_EQ(mus_dropped_notes(), 0);

    // Once channels 0 and 1 have bent, nothing can be stolen.
    mus_midi_event(0xE0, 0, 64);
    mus_midi_event(0xE1, 0, 64);
    writes.clear();
    mus_midi_event(0x92, 71, 100);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(mus_dropped_notes(), 1);
    // Channel 9 has no pitch bend at all.
    mus_midi_event(0xE9, 0, 0);
    EXPECT_EQ(mus_channel(9)->bend_seen, 0);
}

TEST_F(MusicTest, AfterTheFirstLoopExtraNotesAreDropped) {
    banks({probe_instrument()});
    MkSongSpec spec;
    // Ten notes at once on nine voices: the tenth has to steal a voice or be dropped.
    for (int i = 0; i < 10; i++) spec.notes.push_back(MkNote{0, 20, 0, 50 + i, 100});
    spec.notes.push_back(MkNote{30, 1, 0, 40, 100});  // the song runs on a little
    sw("GV_MUSICLOG", "1");
    ASSERT_EQ(load(spec), 1);
    testing::internal::CaptureStderr();
    // A tick is 22050 / 120 = 183.75 frames, so 32 ticks take 5880 frames. The loop has been
    // passed by then, and the bend made at the song's end is what stops the tenth note from
    // stealing in the second pass.
    render(6000);  // one pass: 32 ticks
    EXPECT_EQ(mus_loop_count(), 1);
    EXPECT_EQ(mus_dropped_notes(), 0) << "the first pass steals";
    EXPECT_EQ(mus_channel(0)->bend_seen, 1) << "all notes off bends to the centre";
    // Brings the total to 11850 frames, just past the 11760 that 64 ticks take.
    render(5850);  // to tick 64, the end of the second
    EXPECT_EQ(mus_loop_count(), 2);
    EXPECT_EQ(mus_dropped_notes(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "music: round the song 1 times, 0 notes without a voice\n"
              "music: round the song 2 times, 1 notes without a voice\n");
}

TEST_F(MusicTest, PitchBends) {
    set_up({probe_instrument()});
    mus_midi_event(0x90, 69, 100);
    struct Case {
        int bend, note, range;
        uint32_t want;
    };
    // The F-number moves toward that of the note at the end of the range. For bend 127 on note 69
    // the distance is 4743 - 4673 = 70, of which 70 * 984 / 1000 = 68 whole steps are added,
    // giving 4741.
    const Case cases[] = {
        {64, 69, 2, 4673},   // the centre changes nothing
        {127, 69, 2, 4741},  // 984/1000 of the way to note 71 (4743)
        {0, 69, 2, 4612},    // and down to note 67 (4610)
        {0, 60, 2, 4403},    // the lower note in a lower block
        {127, 71, 2, 5482},  // the upper note in a higher block (5483)
        {96, 69, 12, 5553},  // half an octave up, in block 5
        {127, 69, 13, 4673},  // ranges above 12 bend nothing
        {0, 11, 2, 0},
        {64, 12, 2, 343},
        {127, 149, 2, 1222},  // past note 150 when bent: the note itself
    };
    for (const Case &c : cases) {
        // Controller 102 sets the channel's bend range in semitones, so it must be sent before
        // each row is worked out.
        mus_midi_event(0xB0, 102, c.range);
        EXPECT_EQ(mus_bend_fnum(c.bend, c.note, 0), c.want) << c.bend << " " << c.note << " " << c.range;
    }
    // The bend event rewrites the sounding voice's pitch.
    mus_midi_event(0xB0, 121, 0);  // range back to 2
    EXPECT_EQ(mus_channel(0)->bend_range, 2);
    writes.clear();
    mus_midi_event(0xE0, 0, 127);
    // 4741 is 0x1285, so the writes are 0x85 and 0x32. The key bit stays set, which changes the
    // pitch without ending the note.
    EXPECT_EQ(writes, seq({{0xA0, 4741 & 0xFF}, {0xB0, (4741 >> 8) | 0x20}}));
    EXPECT_EQ(mus_channel(0)->bend_seen, 1);
    // A note on a bent channel starts bent.
    writes.clear();
    // Note 69 still holds voice 0, so this one takes voice 1 and its pitch goes to registers 0xA1
    // and 0xB1.
    mus_midi_event(0x90, 71, 100);
    ASSERT_GE(writes.size(), 2u);
    uint32_t bent = mus_bend_fnum(127, 71, 1);
    EXPECT_EQ(writes[writes.size() - 2], (Write{0xA1, (int)(bent & 0xFF), 0}));
    EXPECT_EQ(writes.back(), (Write{0xB1, (int)((bent >> 8) | 0x20), 0}));
}

TEST_F(MusicTest, TheMusicLevelScalesTheSongsVolume) {
    banks({probe_instrument()});
    MkSongSpec spec;
    // Both notes last 500 ticks, so both tracks are still running when the level changes and each
    // can send its volume again.
    spec.notes = {MkNote{0, 500, 0, 60, 100}, MkNote{0, 500, 3, 64, 100}};
    ASSERT_EQ(load(spec), 1);
    EXPECT_EQ(mus_level(), 96);
    render(400);
    EXPECT_EQ(mus_channel(0)->volume, 94) << "CC 7 of 127 at level 96";
    EXPECT_EQ(mus_channel(0)->song_volume, 127);
    mus_set_level(0.5f);
    EXPECT_EQ(mus_level(), 48);
    EXPECT_EQ(mus_channel(0)->volume, 47) << "re-sent by every running track";
    EXPECT_EQ(mus_channel(3)->volume, 47);
    // A level of 1.0 stands for 96, so 5.0 would be 480 and is held at 127. NAN compares false
    // with everything and has to end up as 0 all the same.
    for (auto [x, level] : std::vector<std::pair<float, int>>{{5.0f, 127}, {-1.0f, 0}, {NAN, 0}, {1.0f, 96}}) {
        mus_set_level(x);
        EXPECT_EQ(mus_level(), level) << x;
    }
}

TEST_F(MusicTest, TicksTimingAndTrackZero) {
    banks({probe_instrument()});
    MkHmpSong s;
    s.ticks_per_second = 0;  // 120
    s.tracks.resize(2);
    // Track 0 is read for its timing, never sent.
    s.tracks[0].events = {{0, {0x90, 40, 100}}, {10, {0xB0, 7, 127}}, {150, {0x90, 41, 100}}};
    s.tracks[1].channel = 2;
    s.tracks[1].events = {{0, {0x92, 60, 100}}, {120, {0x92, 62, 100}}};
    ASSERT_EQ(load(mk_hmp_bytes(s)), 1);
    // 26000 frames end within tick 141 and the 2500 below end within tick 155. A length of 151
    // falls between the two, whereas a length taken from track 1, whose last event is at 120,
    // would already have looped here.
    render(26000);  // to tick 141
    std::vector<Write> on = key_ons();
    ASSERT_EQ(on.size(), 2u) << "only track 1's notes";
    EXPECT_EQ(on[0].reg, 0xB0);
    EXPECT_EQ(on[1].reg, 0xB1);
    // The first tick falls at 183.75 frames, so either neighbouring frame is accepted.
    EXPECT_GE(on[0].frame, 183);  // the first tick: 22050 / 120 frames in
    EXPECT_LE(on[0].frame, 184);
    EXPECT_NEAR(on[1].frame - on[0].frame, 22050, 1) << "a delta of 120 ticks is a second";
    EXPECT_EQ(mus_channel(0)->volume, 127) << "track 0's CC 7 was not sent";
    EXPECT_EQ(mus_loop_count(), 0);
    render(2500);
    EXPECT_EQ(mus_loop_count(), 1) << "track 0's last delta set the length: 151 ticks";
}

TEST_F(MusicTest, BrokenSongsPlayWhatComesBeforeTheBreak) {
    banks({probe_instrument()});
    // Builds one empty track 0 and then a track for each byte list, on channels 0, 1 and so on.
    // The bytes go in as a single event at delta 0 with no end marker added, so each list has to
    // supply its own if it wants one. Within the bytes a delta ends at the byte with its top bit
    // set, so 0x80 is a delta of 0.
    auto song = [](std::vector<std::vector<uint8_t>> track_events) {
        MkHmpSong s;
        s.tracks.resize(1);
        uint32_t ch = 0;
        for (auto &bytes : track_events) {
            MkHmpTrack t;
            t.channel = ch++;
            t.events = {{0, bytes}};
            t.end_marker = false;
            s.tracks.push_back(t);
        }
        return s;
    };
    struct Case {
        const char *what;
        Bytes song;
        std::vector<int> notes;  // notes keyed on, in order
    };
    std::vector<Case> cases;
    {
        // A chunk that claims more bytes than the file holds ends the list.
        Bytes b = mk_hmp_bytes(song({{0x90, 60, 100, 0x80, 0xFF, 0x2F, 0}, {0x91, 61, 100, 0x80, 0xFF, 0x2F, 0}}));
        // The song header is 904 bytes. Track 0's chunk is a 12-byte head with a delta and an end
        // marker, 16 in all; track 1's is the head, a delta and the 7 bytes given, 20 in all. The
        // chunk length starts at byte 4 of the head, low byte first.
        size_t third = 904 + 16 + 20;  // after track 0's chunk and track 1's
        b[third + 4] = 0xFF;
        b[third + 5] = 0xFF;
        cases.push_back({"a chunk past the end", b, {60}});
    }
    {
        Bytes b = mk_hmp_bytes(song({{0x90, 60, 100, 0x80, 0xFF, 0x2F, 0}, {0x91, 61, 100, 0x80, 0xFF, 0x2F, 0}}));
        size_t third = 904 + 16 + 20;
        // One less than the 12 bytes of the head itself.
        b[third + 4] = 11;
        b[third + 5] = b[third + 6] = b[third + 7] = 0;
        cases.push_back({"a chunk shorter than its head", b, {60}});
    }
    // A data byte where a status byte is due ends the track, so note 63 must not sound either,
    // although its own message is whole.
    cases.push_back({"running status ends the track",
                     mk_hmp_bytes(song({{0x90, 60, 100, 0x80, 62, 100, 0x80, 0x90, 63, 100}})), {60}});
    cases.push_back({"a meta event past the track's end",
                     mk_hmp_bytes(song({{0x90, 60, 100, 0x80, 0xFF, 0x01, 0x8F, 0x7F, 0x90, 61, 100}})), {60}});
    cases.push_back({"a delta that never ends", mk_hmp_bytes(song({{0x90, 60, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0}})), {60}});
    cases.push_back({"a message cut short", mk_hmp_bytes(song({{0x90, 60, 100, 0x80, 0x91}})), {60}});
    {
        MkHmpSong s = song({{0x90, 60, 100, 0x80, 0xFF, 0x2F, 0}});
        s.track_count = 900;  // more than the chunks and than 32
        cases.push_back({"a track count past the chunks", mk_hmp_bytes(s), {60}});
    }
    for (const Case &c : cases) {
        audio_reset_all();
        banks({probe_instrument()});
        ASSERT_EQ(load(c.song), 1) << c.what;
        // More than the 183.75 frames of one tick and less than two.
        render(200);  // one tick
        // Each key-on follows its F-number's low byte.
        std::vector<int> got, want;
        // A note on ends with the low byte, the high byte without the key and the high byte with
        // it, so the low byte lies two writes before the key-on. Note 60 is 4439, or 0x1157, and
        // is recognised by 0x57.
        for (size_t i = 2; i < writes.size(); i++)
            if (writes[i].reg >= 0xB0 && writes[i].reg <= 0xB8 && (writes[i].value & 0x20) &&
                writes[i - 2].reg == writes[i].reg - 0x10)
                got.push_back(writes[i - 2].value);
        for (int n : c.notes) want.push_back((int)(mus_note_fnum(n) & 0xFF));
        EXPECT_EQ(got, want) << c.what;
    }
    // No track at all: nothing plays.
    audio_reset_all();
    banks({probe_instrument()});
    Bytes b = mk_hmp_bytes(song({{0x90, 60, 100}}));
    // Makes track 0's chunk shorter than its head, so the list ends before its first track and the
    // load itself fails.
    b[904 + 4] = 3;
    EXPECT_EQ(load(b), 0);
    EXPECT_EQ(mus_is_playing(), 0);
}

TEST_F(MusicTest, MissingAndDamagedFilesGiveTheirMessage) {
    MkSongSpec spec;
    spec.notes = {MkNote{0, 10, 0, 60, 100}};
    Bytes good = mk_hmp_bytes(mk_song_from_notes(spec));
    put("MUSIC/MUSIC1.HMP", good);
    // Checks that the load returns 0 and hands back the exact text written to stderr.
    auto err_of = [&](int song) {
        testing::internal::CaptureStderr();
        int r = mus_load_song("build/dec/MUSIC", song);
        std::string e = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, 0) << e;
        return e;
    };
    // The song is already in the folder, so the message can only come from the banks, and each
    // step below removes one cause of failure.
    EXPECT_EQ(err_of(1), "music: no instrument banks in build/dec/MUSIC\n");
    put("MUSIC/MELODIC.BNK", mk_bnk_bytes({probe_instrument()}));
    EXPECT_EQ(err_of(1), "music: no instrument banks in build/dec/MUSIC\n") << "the drums too";
    put("MUSIC/DRUM.BNK", mk_bytes("ADLIB"));
    EXPECT_EQ(err_of(1), "music: no instrument banks in build/dec/MUSIC\n") << "a bank that is no bank";
    put("MUSIC/DRUM.BNK", mk_bnk_bytes({probe_instrument()}));

    EXPECT_EQ(err_of(5), "music: no build/dec/MUSIC/MUSIC5.HMP\n");
    // One byte short of the 904-byte header.
    put("MUSIC/MUSIC2.HMP", Bytes(good.begin(), good.begin() + 903));
    EXPECT_EQ(err_of(2), "music: build/dec/MUSIC/MUSIC2.HMP is not an HMP song\n");
    Bytes other = good;
    other[13] = '6';
    put("MUSIC/MUSIC3.HMP", other);
    EXPECT_EQ(err_of(3), "music: build/dec/MUSIC/MUSIC3.HMP is not an HMP song\n");
    // The failed loads before this must not keep a good song from loading.
    EXPECT_EQ(mus_load_song("build/dec/MUSIC", 1), 1);
}

TEST_F(MusicTest, ABankWithFewerInstrumentsThanTheSongUsesIsSilentThere) {
    banks({sine_instrument()}, {sine_instrument()});
    MkSongSpec spec;
    // Program 100 lies far beyond a bank of one instrument.
    spec.programs = {{0, 100}};
    spec.notes = {MkNote{0, 2000, 0, 69, 127}, MkNote{0, 2000, 9, 80, 127}};
    ASSERT_EQ(load(spec), 1);
    std::vector<float> out = render(22050);
    // The notes are keyed on as usual. The silence comes from the empty instrument, since the
    // loader zeroes the entries past a bank's end.
    EXPECT_EQ(key_ons().size(), 2u);
    for (float v : out) ASSERT_LE(std::fabs(v), 2.0f) << "instruments past the bank are silent";
}

TEST_F(MusicTest, ARenderedNoteHasItsPitch) {
    // Through the whole mix and the capture file.
    banks({sine_instrument()});
    MkSongSpec spec;
    spec.notes = {MkNote{0, 1200, 0, 69, 127}};
    put("MUSIC/MUSIC4.HMP", mk_hmp_bytes(mk_song_from_notes(spec)));
    EXPECT_EQ(mus_play("build/dec/MUSIC", 4), 0) << "no sound open";
    open_capture();
    ASSERT_EQ(mus_play("build/dec/MUSIC", 4), 1);
    snd_set_volumes(1.0f, 127.0f / 96.0f);  // level 127: CC 7 of 127 goes out as 125
    // 50 steps of 0.02 seconds make one second: 22050 frames of two 16-bit samples after a 44-byte
    // header.
    for (int i = 0; i < 50; i++) snd_capture_advance(0.02);
    snd_shutdown();
    Bytes file = read_bytes(capture_path());
    ASSERT_EQ(file.size(), 44u + 22050 * 4);
    std::vector<int16_t> s = samples_of(file, 44);
    std::vector<float> l;
    float peak = 0;
    // Skips the first 2205 frames, a tenth of a second, to leave out the start of the note.
    // Samples alternate between left and right.
    for (size_t i = 2 * 2205; i + 1 < s.size(); i += 2) {
        ASSERT_EQ(s[i], s[i + 1]) << "the music is the same on both sides";
        l.push_back(s[i]);
        peak = std::max(peak, std::fabs((float)s[i]));
    }
    EXPECT_GT(peak, 1000.0f);
    // F-number 577 in block 4 on the chip's 49716-Hz clock.
    EXPECT_NEAR(rising_crossings_hz(l, 22050), 577.0 * 49716.0 / 65536.0, 0.3);
}

TEST_F(MusicTest, TheGeneratedGameFolderPlaysItsMusicAndEffects) {
    std::string dir = make_game_folder(tmp, 1, true, false, "packed");
    std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", dir.c_str());
    app_set_data_folders();
    ASSERT_EQ(rec->packed, 1);
    // Set before snd_init() so that the output goes to the capture file.
    sw("GV_SNDWAV", capture_path());
    EXPECT_EQ(snd_init("build/dec/SOUND", "build/dec/GEN/MENU.DTR"), 9);
    for (int i = 0; i < 9; i++) EXPECT_GT(snd_effect(i)->length, 0) << i;
    // Each song replaces the one before it, and counting down leaves song 1 playing for the rest
    // of the test.
    for (int song = 7; song >= 1; song--) ASSERT_EQ(mus_play("build/dec/MUSIC", song), 1) << song;
    snd_set_volumes(1.0f, 1.0f);
    EXPECT_GE(snd_play(3), 32);
    for (int i = 0; i < 100; i++) snd_capture_advance(0.02);
    snd_shutdown();
    Bytes file = read_bytes(capture_path());
    ASSERT_EQ(file.size(), 44u + 44100 * 4);
    // Starts half a second in, at 11025 frames of 4 bytes. That leaves 33075 frames, or 66150
    // samples, of which more than 10000 must be loud.
    std::vector<int16_t> s = samples_of(file, 44 + 4 * 11025);
    int loud = 0;
    for (int16_t v : s) loud += std::abs(v) > 500;
    EXPECT_GT(loud, 10000) << "the song plays after the effect has ended";
}
