// Effects, voices and the mixer, through snd_mix in capture mode.
#include <cmath>

#include "audio_fixture.h"

namespace {

struct MixerTest : AudioTest {
    void SetUp() override {
        // The base SetUp has to run first, as it makes the record and resets the run. The filter
        // switch comes after it but before the test opens the sound.
        AudioTest::SetUp();
        sw("GV_SFXLP", "0");  // no filter: exact samples
    }
};

// The left samples on the even frames, where the effects are summed.
std::vector<int> even_left(const std::vector<int16_t> &s) {
    // Four values are two stereo frames, so this keeps frames 0, 2, 4 and so on. The mix has to
    // begin on an even frame of the mixer's running count.
    std::vector<int> l;
    for (size_t i = 0; i < s.size(); i += 4) l.push_back(s[i]);
    return l;
}

}  // namespace

TEST_F(MixerTest, ThirtyThreeStartsAndStaleHandles) {
    open_capture();
    int e = effect("HUM", mk_raw_constant(8, 200), 1.0f, -1);
    ASSERT_EQ(e, 0);
    std::vector<int> handles;
    for (int i = 0; i < SND_VOICES; i++) {
        int h = snd_play(e);
        // n counts the starts: the first handle is 32, the second 1 + 64 = 65. The low five bits
        // name the voice, and no handle is below 32.
        EXPECT_EQ(h, i + SND_VOICES * (i + 1)) << "voice index + 32 x n";
        handles.push_back(h);
    }
    EXPECT_EQ(snd_play(e), -1) << "the 33rd start finds no voice";

    int old = handles[5];
    // The result is -1 for a live handle here and for a stale one below, so it does not tell
    // whether a voice was stopped.
    EXPECT_EQ(snd_stop(old), -1);
    EXPECT_EQ(snd_is_playing(old), 0);
    int fresh = snd_play(e);
    // The refused start used up no number, so this is start 33: 5 + 32 x 33 = 1061, where the old
    // handle was 197.
    EXPECT_EQ(fresh, 5 + SND_VOICES * 33) << "the freed voice, under a new handle";
    EXPECT_EQ(fresh & 31, old & 31);

    // The old handle controls nothing any more.
    snd_set_volume(old, 0.25f);
    snd_set_pan(old, -1.0f);
    snd_set_pitch(old, 1);
    EXPECT_EQ(snd_stop(old), -1);
    EXPECT_EQ(snd_is_playing(fresh), 1);
    EXPECT_EQ(snd_voice(5)->volume, 1.0f);
    EXPECT_EQ(snd_voice(5)->pan, 0.0f);
    EXPECT_EQ(snd_voice(5)->step, 0.5);
    // 5 and 31 are voice indexes but not handles, so they must not reach a voice that is playing.
    for (int bad : {0, -1, 5, 31}) {
        EXPECT_EQ(snd_is_playing(bad), 0) << bad;
        snd_set_volume(bad, 0.0f);
    }
    EXPECT_EQ(snd_voice(5)->volume, 1.0f);
    EXPECT_EQ(snd_play(1), -1) << "outside the table";
    EXPECT_EQ(snd_play(-1), -1);
}

// Byte 255 gives 127 x 192 = 24384, and two such voices reach 48768, which is clamped to 32767.
// Pan lowers only the side it moves away from: at -0.25 the right side has 1920 x 0.75 = 1440.
// Volume 0x4000 is a little over half, so byte 127 gives about -96.003, and rounding down would
// make it -97.
TEST_F(MixerTest, OutputIsTheSampleTimesVolumesAndGainPannedAndClamped) {
    open_capture();
    struct Case {
        const char *what;
        uint8_t byte;
        unsigned volume_hex;
        int voices;
        float voice_volume, pan;
        int left, right;
    };
    // trunc(clamp((b - 128) x effect volume x voice volume x 192)).
    const Case cases[] = {
        {"full scale", 255, 0x7fff, 1, 1.0f, 0.0f, 24384, 24384},
        {"negative", 0, 0x7fff, 1, 1.0f, 0.0f, -24576, -24576},
        {"centre is silence", 128, 0x7fff, 1, 1.0f, 0.0f, 0, 0},
        {"pan right half", 138, 0x7fff, 1, 1.0f, 0.5f, 960, 1920},
        {"pan left quarter", 138, 0x7fff, 1, 1.0f, -0.25f, 1920, 1440},
        {"voice volume", 138, 0x7fff, 1, 0.5f, 0.0f, 960, 960},
        {"voice volume clamped to 1", 138, 0x7fff, 1, 3.0f, 0.0f, 1920, 1920},
        {"pan clamped to -1", 138, 0x7fff, 1, 1.0f, -7.0f, 1920, 0},
        {"volume ffff is about 2", 138, 0xffff, 1, 1.0f, 0.0f, 3840, 3840},
        {"only the low 16 bits", 138, 0x17fff, 1, 1.0f, 0.0f, 1920, 1920},
        {"two voices clip high", 255, 0x7fff, 2, 1.0f, 0.0f, 32767, 32767},
        {"two voices clip low", 0, 0x7fff, 2, 1.0f, 0.0f, -32768, -32768},
        {"truncated toward zero", 129, 0x4000, 1, 1.0f, 0.0f, 96, 96},
        {"negative truncated toward zero", 127, 0x4000, 1, 1.0f, 0.0f, -96, -96},
    };
    for (const Case &c : cases) {
        // The voices of the case before loop for ever, so clearing the table has to end them too.
        // It also brings the next effect back to index 0.
        snd_clear_effects();
        put("SOUND/TONE.RAW", mk_raw_constant(16, c.byte));
        put_text("GEN/T.DTR", mk_sfx_list_text({MkSfx{"TONE", c.volume_hex, -1, 0, 0}}));
        ASSERT_EQ(snd_load_effect_list("build/dec/GEN/T.DTR"), 0) << c.what;
        for (int v = 0; v < c.voices; v++) {
            int h = snd_play(0);
            snd_set_volume(h, c.voice_volume);
            snd_set_pan(h, c.pan);
        }
        std::vector<int16_t> out = mix(4);
        for (int f = 0; f < 4; f++) {
            EXPECT_EQ(out[2 * f], c.left) << c.what << " frame " << f;
            EXPECT_EQ(out[2 * f + 1], c.right) << c.what << " frame " << f;
        }
    }
}

TEST_F(MixerTest, EffectsAreSummedOnEvenFramesOnly) {
    open_capture();
    int e = effect("STEPS", Bytes{129, 130, 131, 132});
    snd_play(e);
    std::vector<int> l = left_of(mix(10));
    // Byte 129 is 1 above the centre, so it gives 192, held for the odd frame after it. Four bytes
    // last eight frames, then silence.
    EXPECT_EQ(l, (std::vector<int>{192, 192, 384, 384, 576, 576, 768, 768, 0, 0}));
    // The parity runs on across calls: one frame now, then the rest.
    snd_play(e);
    EXPECT_EQ(left_of(mix(1)), (std::vector<int>{192}));
    // The first of these frames is odd and repeats 192; a parity started afresh on each call would
    // give 384, 384, 576.
    EXPECT_EQ(left_of(mix(3)), (std::vector<int>{192, 384, 384}));
}

TEST_F(MixerTest, LoopsAndTheirBounds) {
    open_capture();
    const Bytes ramp{138, 148, 158, 168, 178, 188};  // 10..60 above the centre
    struct Case {
        const char *what;
        int loops, loop_start, loop_length;
        std::vector<int> bytes;  // indexes played, in order, before the voice ends
    };
    // With loops 1, start 2 and length 2 the voice plays 0 to 3, goes back to 2 and plays 2, 3. A
    // region that runs past the sample is cut at its end: start 3 and length 100 leave 3 to 5.
    const Case cases[] = {
        {"once", 0, 0, 0, {0, 1, 2, 3, 4, 5}},
        {"two more passes", 2, 0, 0, {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}},
        {"a loop region", 1, 2, 2, {0, 1, 2, 3, 2, 3}},
        {"a region ignored when playing once", 0, 2, 2, {0, 1, 2, 3, 4, 5}},
        {"a region to the end is the whole sample", 1, 2, 4, {0, 1, 2, 3, 4, 5, 2, 3, 4, 5}},
        {"a negative loop start starts at 0", 1, -5, 2, {0, 1, 0, 1}},
        {"a region past the sample repeats from its start", 1, 3, 100, {0, 1, 2, 3, 4, 5, 3, 4, 5}},
        {"a loop start past the sample repeats from 0", 1, 10, 3, {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}},
        {"a loop length of 0 is the whole sample", 1, 3, 0, {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        snd_clear_effects();
        int e = effect("RAMP", ramp, 1.0f, c.loops, c.loop_start, c.loop_length);
        int h = snd_play(e);
        std::vector<int> want;
        for (int i : c.bytes) want.push_back((ramp[(size_t)i] - 128) * 192);
        want.push_back(0);  // then the voice is free
        // Each byte lasts two frames at the sample's own pitch, and the 0 added to want gives the
        // mixer the one more sum on which it finds the end and frees the voice.
        std::vector<int> got = even_left(mix(2 * (int)want.size()));
        EXPECT_EQ(got, want) << c.what;
        EXPECT_EQ(snd_is_playing(h), 0) << c.what;
    }
    // Endless: still playing after many passes, until stopped.
    snd_clear_effects();
    int e = effect("RAMP", ramp, 1.0f, -1);
    int h = snd_play(e);
    mix(5000);
    EXPECT_EQ(snd_is_playing(h), 1);
    snd_stop(h);
    EXPECT_EQ(even_left(mix(4)), (std::vector<int>{0, 0}));
}

TEST_F(MixerTest, PitchSetsTheStep) {
    open_capture();
    int e = effect("LONG", mk_raw_constant(100, 200));
    int h = snd_play(e);
    snd_set_pitch(h, 131072);  // 22050 Hz: one byte per mixed frame
    // The step is rate / 65536 x 0.5, so 131072 gives 1.0 and 65536, the sample's own pitch, gives
    // 0.5.
    EXPECT_EQ(snd_voice(h & 31)->step, 1.0);
    mix(100);
    // The 50 sums move the position 2 bytes each, to exactly 100. The end is noticed only by the
    // next sum, so the voice stays busy until more frames are mixed.
    EXPECT_EQ(snd_is_playing(h), 1);
    mix(2);
    EXPECT_EQ(snd_is_playing(h), 0) << "100 bytes in 100 frames";

    h = snd_play(e);  // the sample's own rate: two frames a byte
    mix(200);
    EXPECT_EQ(snd_is_playing(h), 1);
    mix(2);
    EXPECT_EQ(snd_is_playing(h), 0);

    h = snd_play(e);
    // A step of 0 would hold the voice on one byte for ever, and a negative one would run out of
    // the front of the sample.
    for (int rate : {0, -65536}) {
        snd_set_pitch(h, rate);
        EXPECT_EQ(snd_voice(h & 31)->step, 1.0 / 65536.0 * 0.5) << "counts as 1";
    }
    // The position jumps by about 32768 bytes after the first sum, far past the 100, and the next
    // sum frees the voice since this effect plays once.
    snd_set_pitch(h, INT32_MAX);  // a huge step wraps within the sample
    mix(50);
    EXPECT_EQ(snd_is_playing(h), 0);
}

TEST_F(MixerTest, SwitchSampleAndPlayOrKeep) {
    open_capture();
    int a = effect("A", mk_raw_constant(40, 138), 1.0f, -1);
    int b = effect("B", mk_raw_constant(40, 148), 1.0f, 2);
    int missing = snd_effect_register("NOTHERE", 1.0f, 0, 0, 0);
    int h = snd_play(a);
    snd_set_pitch(h, 131072);
    snd_set_volume(h, 0.5f);
    // Four sums at step 1.0 bring the position to 8, so the 0.0 expected after the switch shows a
    // real restart.
    mix(7);
    EXPECT_EQ(snd_play_or_keep(a, h), h) << "the same effect keeps its voice";

    snd_switch_sample(h, missing);
    snd_switch_sample(h, 99);
    EXPECT_EQ(snd_voice(h & 31)->effect, snd_effect(a)) << "nothing for a bad index or a missing sample";

    snd_switch_sample(h, b);
    const SfxVoice *v = snd_voice(h & 31);
    EXPECT_EQ(v->effect, snd_effect(b));
    EXPECT_EQ(v->position, 0.0);
    EXPECT_EQ(v->loops_left, 2) << "the new effect's loops";
    EXPECT_EQ(v->step, 1.0) << "pitch, volume and pan stay";
    EXPECT_EQ(v->volume, 0.5f);

    int other = snd_play_or_keep(a, h);
    EXPECT_NE(other, h) << "another effect plays: a new start";
    EXPECT_EQ(snd_is_playing(h), 1);
    snd_stop(other);
    int again = snd_play_or_keep(a, other);
    EXPECT_NE(again, other) << "a stale handle starts again";
    EXPECT_EQ(snd_is_playing(again), 1);
}

TEST_F(MixerTest, EffectListsAndMissingSamples) {
    put("SOUND/ENGINE.RAW", mk_raw_constant(10, 140));
    put("SOUND/VERYLONGEFFECTNAME20.RAW", mk_raw_constant(10, 150));
    put("SOUND/SKID.RAW", mk_raw_constant(10, 160));
    // A line gives name, hex volume, loops, loop start and loop length. Four effects result: the
    // note, the short line and the lines outside SOUND_FX to END_LIST take no index.
    put_text("GEN/LIST.DTR",
             "sBEFORE x7fff d0 d0 d0\n"         // before the section: not read
             "  \tSOUND_FX  list of the race\n"
             "sengine x7fff d-1 d0 d0\n"
             "; a note about the next ones\n"
             "sNOTHERE x4000 d0 d0 d0\n"
             "sBROKEN x12 d1 d2\n"             // four fields only
             "\tsVeryLongEffectName20 xffff d3 d4 d5\n"
             "sSKID x7fff d0 d0 d0\n"
             " END_LIST\n"
             "sAFTER x7fff d0 d0 d0\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(open_capture("build/dec/GEN/LIST.DTR"), 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sound: no sample NOTHERE\n");

    ASSERT_NE(snd_effect(0), nullptr);
    EXPECT_STREQ(snd_effect(0)->name, "engine");
    EXPECT_EQ(snd_effect(0)->length, 10) << "the file in capitals";
    EXPECT_EQ(snd_effect(0)->loops, -1);
    EXPECT_EQ(snd_effect(0)->volume, 1.0f);
    // A missing sample keeps its index, so the effects listed after it do not move up.
    EXPECT_EQ(snd_effect(1)->data, nullptr);
    EXPECT_EQ(snd_play(1), -1) << "a missing sample never plays";
    EXPECT_STREQ(snd_effect(2)->name, "VeryLongEffectN") << "cut to 15 characters";
    EXPECT_EQ(snd_effect(2)->length, 10) << "the file by the whole name";
    EXPECT_NEAR(snd_effect(2)->volume, 2.0f, 0.001f);
    EXPECT_EQ(snd_effect(2)->loop_length, 5);
    EXPECT_STREQ(snd_effect(3)->name, "SKID");

    // A second list appends; the index returned is the count before it.
    EXPECT_EQ(snd_load_effect_list("build/dec/GEN/LIST.DTR"), 4);
    EXPECT_EQ(snd_effect_count(), 8);
    EXPECT_EQ(snd_load_effect_list("build/dec/GEN/MISSING.DTR"), 8);

    // Names that would leave the sound folder open nothing.
    put("x.RAW", mk_raw_constant(4, 130));
    testing::internal::CaptureStderr();
    // The file lies in the game folder, where ../x from SOUND would lead, so the null data comes
    // from refusing the name and not from an absent file.
    int bad = snd_effect_register("../x", 1.0f, 0, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sound: no sample ../x\n");
    EXPECT_EQ(snd_effect(bad)->data, nullptr);

    // The table holds 96.
    while (snd_effect_count() < SND_MAX_EFFECTS) snd_effect_register("SKID", 1.0f, 0, 0, 0);
    EXPECT_EQ(snd_effect_register("SKID", 1.0f, 0, 0, 0), -1);

    snd_clear_effects();
    EXPECT_EQ(snd_effect_count(), 0);
    EXPECT_EQ(snd_play(0), -1);
}

TEST_F(MixerTest, WithoutSoundEffectsAreRegisteredButNeverPlay) {
    sw("GV_NOSOUND", "1");
    // snd_init returns the number of effects, not whether the sound opened: 1 here with the sound
    // closed.
    EXPECT_EQ(init_one_effect(0), 1);
    EXPECT_EQ(snd_is_open(), 0);
    EXPECT_NE(snd_effect(0)->data, nullptr) << "the sample is loaded";
    EXPECT_EQ(snd_play(0), -1) << "nothing would ever free the voice";
    EXPECT_EQ(mus_play("build/dec/MUSIC", 1), 0);
}

TEST_F(MixerTest, LowPassFilter) {
    // A square at a quarter of 22050 Hz (+, +, -, - at 22050) is a pure tone
    // there, so the RMS ratio is the filter's gain at that frequency.
    auto rms = [&](const char *cutoff) -> double {
        // The sound is closed before the switch changes and opened after it, so each measurement
        // starts with its own cut-off.
        snd_shutdown();
        if (cutoff) sw("GV_SFXLP", cutoff);
        else env_unset("GV_SFXLP");
        open_capture();
        snd_play(effect("SQ", mk_raw_square(4000, 2, 78, 178), 1.0f, -1));
        std::vector<int16_t> out = mix(4000);
        double sum = 0;
        // The first 2000 frames are left out while the filter settles; the rest are 500 whole
        // periods of four frames.
        for (size_t i = 2000; i < 4000; i++) sum += (double)out[2 * i] * out[2 * i];
        return std::sqrt(sum / 2000);
    };
    double off = rms("0"), top = rms("9922.5"), def = rms(nullptr), same = rms("3200"), low = rms("500");
    EXPECT_EQ(off, 50 * 192.0) << "no filter: the square itself";
    EXPECT_EQ(top, off) << "0.45 x 22050 and above turn the filter off";
    // |H(j)| = b1 / |1 - a2 - j a1| for the default coefficients.
    EXPECT_NEAR(def / off, 0.24868283 / std::hypot(1 - 0.28282145, 0.78545576), 0.002);
    EXPECT_NEAR(same / def, 1.0, 0.001) << "the cookbook formula at 3200 Hz";
    EXPECT_LT(low / off, 0.01);

    // A constant goes through the default filter at its own level.
    snd_shutdown();
    env_unset("GV_SFXLP");
    open_capture();
    snd_play(effect("DC", mk_raw_constant(3000, 178), 1.0f, -1));
    std::vector<int16_t> out = mix(3000);
    EXPECT_NEAR(out[2 * 2999], 50 * 192, 2);
    EXPECT_LT(out[0], 50 * 192 / 2) << "and rises to it";
}

TEST_F(MixerTest, VolumesAndTheirSwitches) {
    sw("GV_SFXVOL", "0.5");
    sw("GV_MUSICVOL", "0.25");
    open_capture();
    EXPECT_EQ(snd_effects_gain(), 96.0f);
    int h = snd_play(effect("T", mk_raw_constant(8, 138)));
    EXPECT_EQ(left_of(mix(2))[0], 960);
    snd_set_volumes(0.5f, 1.0f);
    EXPECT_EQ(snd_effects_gain(), 48.0f) << "the factor times the base gain";
    EXPECT_EQ(mus_level(), 96);
    // The new gain reaches a voice that is already playing: 10 x 48 = 480.
    EXPECT_EQ(left_of(mix(2))[0], 480);
    EXPECT_EQ(snd_is_playing(h), 1);
}

namespace {

// The mixer as the format reads plainly: frame by frame, the 32 voices
// summed in their order on even frames, on its own copies of the voices.
struct PlainMixer {
    SfxVoice voices[SND_VOICES] = {};
    // The count, the held sums and the filter memory run on from call to call and are never copied
    // from the real mixer, so a drift in one call can show in the later ones.
    uint32_t frame = 0;
    float held_left = 0.0f, held_right = 0.0f;
    float z1[2] = {0.0f, 0.0f}, z2[2] = {0.0f, 0.0f};

    void sum(float gain) {
        float l = 0.0f, r = 0.0f;
        for (SfxVoice &v : voices) {
            const SfxEffect *e = v.effect;
            if (!e) continue;
            int64_t end = e->length;
            // Only a repeating voice stops at a region's end, and only when that lies inside the
            // sample. 64 bits keep start + length from overflowing.
            if (e->loops != 0 && e->loop_length > 0 && (int64_t)e->loop_start + e->loop_length < e->length)
                end = (int64_t)e->loop_start + e->loop_length;
            // Checked before the read, so the byte index stays below the end.
            if (v.position >= (double)end) {
                if (v.loops_left == 0) {
                    v = SfxVoice{};
                    continue;
                }
                // A negative count is left alone, which makes the loop endless.
                if (v.loops_left > 0) v.loops_left--;
                int64_t restart = e->loop_length > 0 ? e->loop_start : 0;
                if (restart >= end) restart = 0;
                // The overshoot carries over: with end 30 and restart 10, position 31.5 becomes
                // 11.5. When a step is longer than the region, as with 55 becoming 35, the
                // position falls back to 10.
                v.position = v.position - (double)end + (double)restart;
                if (v.position >= (double)end) v.position = (double)restart;
            }
            float s = (float)((int)e->data[(int64_t)v.position] - 128) * e->volume * v.volume;
            if (v.pan > 0.0f) {
                l += (1.0f - v.pan) * s;
                r += s;
            } else {
                l += s;
                r += s * (1.0f + v.pan);
            }
            // Sums happen on every second frame, so one sum moves two frames' worth.
            v.position += 2.0 * v.step;
        }
        held_left = l * gain;
        held_right = r * gain;
    }
    std::vector<int16_t> mix(int frames, float gain) {
        const float b0 = 0.12434141f, b1 = 0.24868283f, b2 = 0.12434141f, a1 = -0.78545576f, a2 = 0.28282145f;
        std::vector<int16_t> out;
        for (int i = 0; i < frames; i++) {
            if ((frame++ & 1u) == 0) sum(gain);
            const float x[2] = {held_left, held_right};
            for (int c = 0; c < 2; c++) {
                const float y = b0 * x[c] + z1[c];
                // z1 has to take the old z2 before the next line replaces it.
                z1[c] = b1 * x[c] - a1 * y + z2[c];
                z2[c] = b2 * x[c] - a2 * y;
                out.push_back(snd_clamp_sample(y + 0.0f));
            }
        }
        return out;
    }
};

}  // namespace

// The mixer works a stretch of frames voice by voice, four voices side by
// side, from a table of each voice's products kept while its volumes and
// pan stay; the plain mixer frame by frame.  With all 32 voices busy on
// samples that end, repeat a region, repeat past their end or play on for
// ever, at pitches from a crawl to several sample bytes a frame, every
// volume and pan, in calls of odd and even lengths with voices restarted
// and their volumes and pans changed between them, both give the same
// 16-bit samples and leave the voices the same.
TEST_F(MixerTest, TheMixerIsThePlainMixerSampleForSample) {
    env_unset("GV_SFXLP");  // the default low-pass, as a race plays
    // The plain mixer knows effects only, so music must not be in the output.
    sw("GV_NOMUSIC", "1");
    open_capture();
    // A fixed seed makes each run draw the same cases, so a failing call can be repeated.
    uint32_t seed = 12345;
    auto rnd = [&] { return seed = seed * 1664525u + 1013904223u; };
    struct Kind {
        int length, loops, loop_start, loop_length;
    };
    const Kind kinds[] = {{1, 0, 0, 0},    {3, 2, 0, 0},    {50, -1, 10, 20}, {400, 1, 390, 30},
                          {700, -1, 0, 0}, {90, 3, 95, 4},  {5000, 0, 0, 0},  {64, -1, -3, 7},
                          {2, -1, 1, 1},   {300, 5, 100, 0}};
    int n = 0;
    for (const Kind &k : kinds) {
        Bytes raw((size_t)k.length);
        for (auto &b : raw) b = (uint8_t)(rnd() >> 24);
        const float volume = (float)(rnd() % 0x10000) / 32767.0f;
        ASSERT_EQ(effect(numbered("FX", n), raw, volume, k.loops, k.loop_start, k.loop_length), n);
        n++;
    }
    const float pans[] = {-1.0f, -0.75f, -0.3f, 0.0f, 0.25f, 0.5f, 0.9f, 1.0f};
    const float volumes[] = {0.0f, 0.1f, 0.33f, 0.5f, 0.8f, 1.0f};
    const int32_t rates[] = {1, 300, 9000, 32768, 65536, 70001, 131072, 200000, 400000, 1000000};
    auto start_voices = [&] {
        int h;
        // Runs until no voice is free; handles start at 32, so only the refusal's -1 ends the
        // loop.
        while ((h = snd_play((int)(rnd() % (uint32_t)n))) > 0) {
            snd_set_pitch(h, rates[rnd() % 10]);
            snd_set_volume(h, volumes[rnd() % 6]);
            snd_set_pan(h, pans[rnd() % 8]);
        }
    };
    PlainMixer plain;
    // An odd length flips the parity, so a later call can begin on a held frame.
    const int lengths[] = {1, 2, 3, 7, 64, 511, 512, 513, 1000, 1024, 1999, 4096};
    for (int call = 0; call < 120; call++) {
        start_voices();
        for (int v = 0; v < SND_VOICES; v++) {
            if (rnd() % 8 == 0) snd_set_pan(snd_voice(v)->handle, pans[rnd() % 8]);
            if (rnd() % 8 == 0) snd_set_volume(snd_voice(v)->handle, volumes[rnd() % 6]);
        }
        // Copied after the changes and before either side mixes, so both start from the same
        // voices.
        for (int v = 0; v < SND_VOICES; v++) plain.voices[v] = *snd_voice(v);
        const int frames = lengths[rnd() % 12];
        std::vector<int16_t> want = plain.mix(frames, snd_effects_gain());
        ASSERT_EQ(mix(frames), want) << "call " << call << ", " << frames << " frames";
        for (int v = 0; v < SND_VOICES; v++) {
            const SfxVoice &got = *snd_voice(v), &w = plain.voices[v];
            ASSERT_EQ(got.effect, w.effect) << "call " << call << ", voice " << v;
            ASSERT_EQ(got.position, w.position) << "call " << call << ", voice " << v;
            ASSERT_EQ(got.loops_left, w.loops_left) << "call " << call << ", voice " << v;
            ASSERT_EQ(got.handle, w.handle) << "call " << call << ", voice " << v;
        }
    }
}
