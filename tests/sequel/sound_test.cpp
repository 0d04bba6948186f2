// The sequel's sound lists, slots, master level and 3D placement, over the
// real mixer in capture mode.
#include <cmath>
#include <cstring>

#include "audio/cdstream.h"
#include "audio/device.h"
#include "audio/mixer.h"
#include "hooks_fixture.h"
#include "mk_audio.h"
#include "sequel/runtime/sound.h"

namespace {

// The tests run the sequel's sound code against a game folder built under the temporary directory,
// with the mixer writing to a capture file. For most of them race() writes the samples and
// GAME.DTR and then runs the race setup, after which a test starts slots by sample number. Results
// are read twice: from the slot record, which keeps guest-style integers, and from the mixer voice
// behind it, which holds step, volume and pan as floats. 3D placement takes no arguments, so
// request() must fill the guest record before t2_snd_slot_position() is called.
struct SoundTest : T2HostTest {
    void SetUp() override {
        T2HostTest::SetUp();
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", (tmp / "game").c_str());
        mk_make_dirs(tmp / "game/SOUND");
        sw("GV_SNDWAV", tmp / "capture.wav");
    }
    // Sound is shut down before the base fixture is torn down, the reverse of the order in
    // SetUp().
    void TearDown() override {
        snd_shutdown();
        T2HostTest::TearDown();
    }
    void put(const std::string &rel, const std::string &text) {
        ASSERT_TRUE(mk_write_file(tmp / ("game/" + rel), Bytes(text.begin(), text.end())));
    }
    void sample(const std::string &name, int length = 4000) {
        ASSERT_TRUE(mk_write_file(tmp / ("game/SOUND/" + name + ".RAW"), mk_raw_constant(length, 160)));
    }
    // A race's sounds: GAME.DTR with the given samples, each with a file.
    void race(const std::vector<MkT2Sound> &sounds, int track = 1) {
        // sample() appends ".RAW" itself, so the last extension is cut off first: "ENG.RAW" is
        // passed as "ENG".
        for (const MkT2Sound &s : sounds) sample(s.file.substr(0, s.file.rfind('.')));
        put("SOUND/GAME.DTR", mk_t2_sound_list_text(sounds));
        t2_snd_race_setup(track);
    }
    // A slot keeps a handle, not a mixer index; the handle modulo SND_VOICES gives the index. The
    // playing check comes first because a finished voice's handle stays in the slot. Null means a
    // bad slot or a silent one, and most callers dereference without checking.
    const SfxVoice *voice(int slot) {
        const T2SoundSlot *s = t2_snd_slot(slot);
        return s && snd_is_playing(s->voice) ? snd_voice(s->voice % SND_VOICES) : nullptr;
    }
    // Fills the eight 4-byte fields in the order the placement code reads them: slot, listener x
    // and z, heading, source x and z, range, pitch. Heading and pitch are floats, the rest
    // integers.
    void request(int slot, int lx, int lz, float heading, int sx, int sz, int range, float pitch) {
        GuestAddr r = T2_SOUND3D_ADDR;
        t2_wr_i32(r, slot);
        t2_wr_i32(r + 4, lx);
        t2_wr_i32(r + 8, lz);
        t2_wr_f32(r + 12, heading);
        t2_wr_i32(r + 16, sx);
        t2_wr_i32(r + 20, sz);
        t2_wr_i32(r + 24, range);
        t2_wr_f32(r + 28, pitch);
    }
};

TEST(SoundLineTest, SampleAndRateLines) {
    struct Case {
        const char *line;
        T2SoundLine::Kind kind;
        const char *name;
        int sample, volume, loop, rate;
    };
    // Sample numbers and volumes are hexadecimal, rates decimal. A volume of x-1 means looping at
    // full level, and x8000 comes back as 0x7FFF. ZERO has no volume, so it would take its sample
    // number, but 0 turns into 0x7FFF. Sample numbers end at 0x7F, which makes the x80 line OTHER.
    const Case cases[] = {
        {"sENGINE.RAW x10", T2SoundLine::SAMPLE, "ENGINE", 16, 16, 0, 0},  // no volume: the sample number
        {"  \tsLOOP.RAW x20 x-1\r\n", T2SoundLine::SAMPLE, "LOOP", 32, 0x7FFF, 1, 0},
        {"sA.B.RAW x05 x1234", T2SoundLine::SAMPLE, "A.B", 5, 0x1234, 0, 0},
        {"sNOEXT x7f x7FFF", T2SoundLine::SAMPLE, "NOEXT", 127, 0x7FFF, 0, 0},
        {"sBIG.RAW x05 x8000", T2SoundLine::SAMPLE, "BIG", 5, 0x7FFF, 0, 0},
        {"sZERO.RAW x0", T2SoundLine::SAMPLE, "ZERO", 0, 0x7FFF, 0, 0},
        {"sHIGH.RAW x80 x100", T2SoundLine::OTHER, "", -1, 0, 0, 0},
        {"sNOVOL.RAW", T2SoundLine::OTHER, "", -1, 0, 0, 0},
        {"d22050", T2SoundLine::RATE, "", -1, 0, 0, 22050},
        {"   d-5", T2SoundLine::RATE, "", -1, 0, 0, -5},
        {"END_LIST", T2SoundLine::END, "", -1, 0, 0, 0},
        {"* a comment", T2SoundLine::OTHER, "", -1, 0, 0, 0},
        {"", T2SoundLine::OTHER, "", -1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        T2SoundLine l = t2_snd_parse_line(c.line);
        EXPECT_EQ(l.kind, c.kind) << c.line;
        EXPECT_STREQ(l.name, c.name) << c.line;
        EXPECT_EQ(l.sample, c.sample) << c.line;
        EXPECT_EQ(l.volume, c.volume) << c.line;
        EXPECT_EQ(l.loop, c.loop) << c.line;
        EXPECT_EQ(l.rate, c.rate) << c.line;
    }
}

TEST_F(SoundTest, ListRules) {
    sample("A");
    sample("B");
    sample("C");
    put("SOUND/L.DTR",
        "sA.RAW x01 x100\r\n"  // before the list: nothing
        "SOUND_DATA\r\n"
        "  sA.RAW x02 x200\r\n"
        "  d8000\r\n"
        "  sB.RAW x03 x-1\r\n"
        "* a note\r\n"
        "  d9000\r\n"      // not directly after its sample line
        "  sX.RAW x90\r\n"
        "  d7000\r\n"      // belongs to the ignored line
        "  sC.RAW x04\r\n"
        "  d0\r\n"
        "END_LIST\r\n"
        "  sA.RAW x05\r\n");
    // The return value is 0 for a missing list too, so only the table checks below show that the
    // list was read.
    ASSERT_EQ(t2_snd_load_list("build/dec/SOUND/L.DTR"), 0);
    // An effect of -1 marks a table entry with no sound loaded.
    EXPECT_EQ(t2_snd_sample(1)->effect, -1);
    EXPECT_EQ(t2_snd_sample(5)->effect, -1);
    struct Want {
        int n, volume, loop, rate;
    };
    // Sample 3 keeps the default 11025 because a note separates it from d9000, and d7000 must not
    // reach back to it either. Sample 4 has no volume, so it gets 4, and its d0 also leaves 11025.
    for (Want w : {Want{2, 0x200, 0, 8000}, Want{3, 0x7FFF, 1, 11025}, Want{4, 4, 0, 11025}}) {
        const T2SoundSample *s = t2_snd_sample(w.n);
        EXPECT_EQ(s->volume, w.volume) << w.n;
        EXPECT_EQ(s->loop, w.loop) << w.n;
        EXPECT_EQ(s->rate, w.rate) << w.n;
        ASSERT_GE(s->effect, 0) << w.n;
        EXPECT_EQ(snd_effect(s->effect)->loops, w.loop ? -1 : 0);
        // The list's volume stays in the sample table; the mixer effect itself is left at unity
        // and the level is applied per voice.
        EXPECT_EQ(snd_effect(s->effect)->volume, 1.0f);
    }
    EXPECT_STREQ(snd_effect(t2_snd_sample(3)->effect)->name, "B");
    // A name that would leave the sound folder counts for nothing.
    put("SOUND/BAD.DTR", "SOUND_DATA\r\n  s../../HOME.RAW x06\r\n  sSUB/A.RAW x07\r\n  sB\\C.RAW x08\r\nEND_LIST\r\n");
    Printed p = printed([] { t2_snd_load_list("build/dec/SOUND/BAD.DTR"); });
    EXPECT_EQ(p.err,
              "tarvok 2: the file name \"../../HOME\" is refused\n"
              "tarvok 2: the file name \"SUB/A\" is refused\n"
              "tarvok 2: the file name \"B\\C\" is refused\n");
    for (int n : {6, 7, 8}) EXPECT_EQ(t2_snd_sample(n)->effect, -1) << n;
    // A missing list leaves the table.
    EXPECT_EQ(t2_snd_load_list("build/dec/SOUND/NONE.DTR"), 0);
    // Sample 2 still has its value from L.DTR, so neither the refused names nor the missing file
    // cleared earlier entries.
    EXPECT_EQ(t2_snd_sample(2)->volume, 0x200);
}

TEST_F(SoundTest, GeneratorsListsReadBack) {
    std::string folder = make_game_folder(tmp, 2, true, false, "t2");
    use_game(folder, 2);
    t2_snd_race_setup(1);
    for (const auto *list : {&mk_t2_game_sounds(), &mk_t2_ambient_sounds()}) {
        for (const MkT2Sound &m : *list) {
            const T2SoundSample *s = t2_snd_sample(m.sample);
            // Repeats the parser's rule: looping wins over any volume, and a negative volume
            // stands for none given, which yields the sample number.
            int volume = m.loop ? 0x7FFF : m.volume >= 0 ? m.volume : m.sample;
            EXPECT_EQ(s->volume, volume) << m.file;
            EXPECT_EQ(s->loop, m.loop ? 1 : 0) << m.file;
            EXPECT_EQ(s->rate, m.rate > 0 ? m.rate : 11025) << m.file;
            ASSERT_GE(s->effect, 0) << m.file;
            EXPECT_NE(snd_effect(s->effect)->data, nullptr) << m.file;
        }
    }
    EXPECT_EQ(t2_snd_master(), 0x7FFF);
    EXPECT_EQ(t2_snd_gain(), 0.5f);
    EXPECT_EQ(t2_snd_sounds_on(), 1);
}

TEST_F(SoundTest, StartSetsPitchAndLevel) {
    sw("GV_T2SNDGAIN", "0.8");
    race({{"ENG.RAW", 1, 0x4000, false, 22050}});
    sw("GV_SNDLOG", "1");
    // The arguments are sample, slot, rate, quiet and restart. Rate 0 selects the sample's own
    // rate, and the log prints the arguments as passed, hence "volume 0" for a voice that is
    // audible.
    Printed p = printed([] { t2_snd_slot_start(1, 7, 0, 0, 0); });
    EXPECT_EQ(p.out, "sound: slot 7 starts sample 0x1 rate 0 volume 0\n");
    const SfxVoice *v = voice(7);
    ASSERT_NE(v, nullptr);
    // The step is a 16.16 ratio to 11025 Hz, scaled to the 22050 Hz output: 22050 / 11025 = 2,
    // times 0.5, gives 1.0.
    EXPECT_DOUBLE_EQ(v->step, 131072.0 / 65536.0 * 11025.0 / 22050.0) << "22050 Hz";
    EXPECT_FLOAT_EQ(v->volume, (float)(0x4000 * 0.8 / 0x7FFF));
    // Gain and master level go into the mixer voice only; the slot keeps the unscaled list volume.
    EXPECT_EQ(t2_snd_slot(7)->volume, 0x4000);
    // -1 means not placed yet, so the first placement has no earlier distance to derive a pitch
    // shift from.
    EXPECT_EQ(t2_snd_slot(7)->last_distance, -1.0f);
    // An own rate, and quiet.
    t2_snd_slot_start(1, 8, 5512, 1, 0);
    // The integer division matters: 5512 * 65536 / 11025 truncates to 32765, not quite half of
    // 65536.
    EXPECT_DOUBLE_EQ(voice(8)->step, (double)(5512 * 65536 / 11025) / 65536.0 * 0.5);
    EXPECT_EQ(voice(8)->volume, 0.0f);
    // The master level scales every playing slot.
    t2_snd_set_master(0x4000);
    EXPECT_FLOAT_EQ(voice(7)->volume, (float)(0x4000 * 0.8 / 0x7FFF * 0x4000 / 0x7FFF));
    t2_snd_set_master(99999);
    EXPECT_EQ(t2_snd_master(), 0x7FFF);
    // Out-of-range slots and samples are ignored.
    t2_snd_slot_start(1, 64, 0, 0, 0);
    t2_snd_slot_start(128, 3, 0, 0, 0);
    t2_snd_slot_start(-1, 3, 0, 0, 0);
    EXPECT_EQ(t2_snd_slot(3)->voice, -1);
}

TEST_F(SoundTest, RestartEnsureAndTheLoopingOrphan) {
    race({{"A.RAW", 1, 0x1000, true, 0}, {"B.RAW", 2, 0x2000, false, 0}, {"C.RAW", 3, 0x3000, false, 0}});
    t2_snd_slot_start(1, 0, 0, 0, 0);
    int first = t2_snd_slot(0)->voice;
    t2_snd_slot_start(1, 0, 0, 0, 1);  // restart: the old voice of the same sample stops
    EXPECT_FALSE(snd_is_playing(first));
    int second = t2_snd_slot(0)->voice;
    EXPECT_TRUE(snd_is_playing(second));

    // Ensure keeps a voice that plays its sample, else starts it silent.
    t2_snd_slot_ensure(1, 0);
    EXPECT_EQ(t2_snd_slot(0)->voice, second);
    t2_snd_slot_ensure(2, 0);
    EXPECT_FALSE(snd_is_playing(second));
    EXPECT_EQ(t2_snd_slot(0)->sample, 2);
    EXPECT_EQ(t2_snd_slot(0)->volume, 0);
    EXPECT_TRUE(snd_is_playing(t2_snd_slot(0)->voice));
    t2_snd_slot_ensure(2, 64);  // ignored

    // A one-shot of another sample is left to run out by itself; an endless
    // one would never end and nothing could reach it again: it is stopped.
    int oneshot = t2_snd_slot(0)->voice;
    t2_snd_slot_start(3, 0, 0, 0, 0);
    EXPECT_TRUE(snd_is_playing(oneshot));
    t2_snd_slot_start(1, 5, 0, 0, 0);
    int endless = t2_snd_slot(5)->voice;
    t2_snd_slot_start(3, 5, 0, 0, 0);
    EXPECT_FALSE(snd_is_playing(endless));
}

TEST_F(SoundTest, DeadVoiceChangesNothing) {
    race({{"A.RAW", 1, 0x1000, false, 0}});
    t2_snd_slot_start(1, 2, 0, 0, 0);
    // Stopping the voice directly in the mixer leaves the slot with a stale handle, which volume
    // and placement calls must detect.
    snd_stop(t2_snd_slot(2)->voice);
    t2_snd_slot_volume(2, 0x500);
    EXPECT_EQ(t2_snd_slot(2)->volume, 0x1000);
    t2_snd_slot_volume(70, 1);
    request(2, 0, 0, 0, 10, 0, 1000, 1.0f);
    t2_snd_slot_position();
    EXPECT_EQ(t2_snd_slot(2)->last_distance, -1.0f);
}

TEST_F(SoundTest, PlacementRatePanAndRange) {
    race({{"E.RAW", 1, 0x7000, true, 22050}});
    t2_snd_slot_start(1, 4, 0, 0, 0);
    // First placement: u = 0, so the rate is trunc(22050 x 1.2^2).
    request(4, 100, 200, 0.0f, 100 + 600, 200, 1000, 1.2f);
    t2_snd_slot_position();
    // 1.2f is slightly above 1.2, so the product is about 31752.003 and truncates to 31752.
    int j = (int)(22050 * (double)1.2f * (double)1.2f);
    EXPECT_DOUBLE_EQ(voice(4)->step, (double)(int)((double)j * 65536 / 11025) / 65536.0 * 0.5);
    double near = (1000.0 - 600.0) / 1000.0;
    // The level falls with the square of nearness: 0.4 squared is 0.16, and 0.16 * 32767 truncates
    // to 5242.
    EXPECT_EQ(t2_snd_slot(4)->volume, (int)(0x7FFF * near * near)) << "a looping line is at full volume";
    // To the listener's right (heading 0, source at +x): q = -600.
    int pan = (int)(32768 - 32767 * std::cos((1 + 0.6) * 1.87));
    EXPECT_FLOAT_EQ(voice(4)->pan, (float)((pan - 0x8000) / 32768.0));
    EXPECT_GT(voice(4)->pan, 0.0f);
    EXPECT_EQ(t2_snd_slot(4)->last_distance, 600.0f);

    // 100 nearer: u = 0.1, rate j + j x 0.1 x 5.
    request(4, 100, 200, 0.0f, 100 + 500, 200, 1000, 1.2f);
    t2_snd_slot_position();
    // The shift compares with the 600 stored by the previous placement, so the two must run in
    // this order. The rate becomes 31752 * 1.5 = 47628.
    int rate = (int)(j + j * 0.1 * 5);
    EXPECT_DOUBLE_EQ(voice(4)->step, (double)(int)((double)rate * 65536 / 11025) / 65536.0 * 0.5);

    // Exactly at the range: out, 11025 Hz, centred, silent.
    request(4, 0, 0, 0.0f, 600, 800, 1000, 1.2f);
    t2_snd_slot_position();
    EXPECT_DOUBLE_EQ(voice(4)->step, 0.5);
    EXPECT_EQ(voice(4)->pan, 0.0f);
    EXPECT_EQ(voice(4)->volume, 0.0f);
    EXPECT_EQ(t2_snd_slot(4)->volume, 0);
    EXPECT_EQ(t2_snd_slot(4)->last_distance, 1000.0f);
}

TEST_F(SoundTest, PlacementLogEvery71st) {
    race({{"E.RAW", 1, 0x7000, true, 0}});
    t2_snd_slot_start(1, 4, 0, 0, 0);
    sw("GV_SNDLOG", "1");
    request(4, 0, 0, 0.0f, 0, 2000, 1000, 1.0f);
    Printed p = printed([] {
        // Calls 1 and 72 print, so 72 is the smallest count that shows the interval. The request
        // stays in guest memory and serves every call.
        for (int i = 0; i < 72; i++) t2_snd_slot_position();
    });
    const std::string line = "sound: slot 4 (sample 0x1) heard at distance 2000 of 1000, pitch 1.000 -> rate 11025 volume 0 pan 32768\n";
    EXPECT_EQ(p.out, line + line);
}

TEST_F(SoundTest, MasterFadeAndVolumeWords) {
    race({});
    t2_fx_volume_fade(0.1f, 1);
    // The step is a tenth of 0x7FFF truncated to 3276, and 32767 - 3276 = 29491.
    EXPECT_EQ(t2_snd_master(), 29491);
    // The fade is linear and nears zero after about ten steps; the remaining calls check that it
    // stops there instead of going negative.
    for (int i = 0; i < 20; i++) t2_fx_volume_fade(0.1f, 1);
    EXPECT_EQ(t2_snd_master(), 0);
    t2_volume_set(1, 40000);
    EXPECT_EQ(t2_volume_get(1), 0x7FFF);
    t2_volume_set(0, -5);
    EXPECT_EQ(t2_volume_get(0), 0);
    t2_volume_set(1, 1234);
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_FX_VOLUME), 1234);
    // With 0 as the last argument the master level returns to the stored volume of 1234, not to
    // 0x7FFF.
    t2_fx_volume_fade(0.5f, 0);
    EXPECT_EQ(t2_snd_master(), 1234);
}

TEST_F(SoundTest, NoSoundSwitch) {
    // The switch is set before race() so that it is in force during the setup.
    sw("GV_NOSOUND", "1");
    race({{"A.RAW", 1, 0x1000, true, 0}});
    EXPECT_EQ(t2_snd_sounds_on(), 0);
    t2_snd_slot_ensure(1, 0);
    EXPECT_EQ(t2_snd_slot(0)->voice, -1);
}

}  // namespace

namespace {

TEST_F(SoundTest, RaceCdTrackPlaysLoopingOrStops) {
    // 4410 stereo frames of interleaved samples, a tenth of a second at 44100 Hz.
    std::vector<int16_t> tone(4410 * 2, 1000);
    ASSERT_TRUE(mk_write_file(tmp / "game/music/track_03.wav", mk_wav_bytes(2, 44100, tone)));
    race({});
    t2_cd_track_update();
    EXPECT_EQ(cd_current_track(), 0);
    t2_snd_set_cd_track(3);
    t2_cd_track_update();
    EXPECT_EQ(cd_current_track(), 3);
    t2_cd_track_update();  // already playing: kept
    EXPECT_EQ(cd_current_track(), 3);
    // Track 0 means no music, so the next update stops the one playing.
    t2_snd_set_cd_track(0);
    t2_cd_track_update();
    EXPECT_EQ(cd_current_track(), 0);
}

}  // namespace
