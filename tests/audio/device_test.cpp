// The device callback, the WAV capture, and the device itself on SDL's
// dummy and disk drivers.
#include <chrono>
#include <cstring>
#include <thread>

#include "audio_fixture.h"
#include "platform/bytes.h"

namespace {

struct DeviceTest : AudioTest {
    void SetUp() override {
        AudioTest::SetUp();
        sw("GV_SFXLP", "0");
    }
    // Waits until the device has made `n` callbacks (bounded by the hang
    // guard only: the disk driver makes them as fast as it can).
    bool await_callbacks(uint64_t n) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(HANG_GUARD_S);
        while (snd_device_callbacks() < n && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return snd_device_callbacks() >= n;
    }
    // The disk driver writes what the callback made, as fast as it can.
    void use_disk_driver() {
        media("SDL_AUDIODRIVER", "disk");
        media("SDL_DISKAUDIOFILE", tmp / "device.raw");
        media("SDL_DISKAUDIODELAY", "0");
    }
};

// The capture's header: stereo 16-bit at 22050 Hz.
Bytes expected_header(uint32_t frames) { return mk_wav_header(2, 22050, frames * 4); }

}  // namespace

TEST_F(DeviceTest, OneSecondOfCaptureIsTheExactFile) {
    open_capture();
    ASSERT_EQ(snd_capture_on(), 1);
    ASSERT_EQ(snd_is_open(), 1);
    snd_play(effect("T", mk_raw_constant(30000, 138)));
    for (int step = 0; step < 50; step++) snd_capture_advance(0.02);
    // Written whole at the end or not at all: a run that dies before it
    // leaves no half capture under the name.
    EXPECT_FALSE(file_exists(capture_path()));
    snd_shutdown();
    Bytes file = read_bytes(capture_path());
    ASSERT_EQ(file.size(), 88244u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 44), expected_header(22050));
    ByteSpan head{file.data(), 44};
    EXPECT_EQ(rd_u32(head, 4), 88236u);
    EXPECT_EQ(rd_u32(head, 28), 88200u) << "bytes a second";
    EXPECT_EQ(rd_u32(head, 40), 88200u);
    std::vector<int16_t> s = samples_of(file, 44);
    EXPECT_EQ(s[0], 1920);
    EXPECT_EQ(s[1], 1920);
    EXPECT_EQ(s[2 * 22049], 1920);
    EXPECT_EQ(snd_is_open(), 0);

    // A second shutdown changes nothing.
    snd_shutdown();
    EXPECT_EQ(read_bytes(capture_path()), file);
}

TEST_F(DeviceTest, TinyAdvancesWriteNothingAndSilenceIsSilent) {
    open_capture();
    snd_capture_advance(0.00002);  // 0.441 frames round to none
    snd_capture_advance(-1.0);
    snd_capture_advance(0.0);
    snd_shutdown();
    Bytes file = read_bytes(capture_path());
    EXPECT_EQ(file, expected_header(0));

    open_capture();
    for (int i = 0; i < 7; i++) snd_capture_advance(1.0 / 17.7);  // 1246 frames a tick
    snd_shutdown();
    file = read_bytes(capture_path());
    ASSERT_EQ(file.size(), 44u + 7 * 1246 * 4);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 44), expected_header(7 * 1246));
    for (int16_t v : samples_of(file, 44)) ASSERT_EQ(v, 0);
}

TEST_F(DeviceTest, CaptureFileThatCannotBeWritten) {
    sw("GV_SNDWAV", tmp / "no/such/folder/x.wav");
    testing::internal::CaptureStderr();
    snd_init("build/dec/SOUND", "build/dec/GEN/NONE.DTR");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: cannot write " + tmp / "no/such/folder/x.wav" + " (no such file or directory)\n");
    EXPECT_EQ(snd_is_open(), 0) << "no capture and no device";
    snd_capture_advance(1.0);
    snd_shutdown();
}

TEST_F(DeviceTest, CallbackDoublesFramesWithTheMidpoint) {
    open_capture();
    snd_play(effect("S", Bytes{129, 130}));  // internal frames 192, 192, 384, 384, then 0
    std::vector<int16_t> out(24);
    snd_device_fill(out.data(), 12);
    EXPECT_EQ(left_of(out), (std::vector<int>{96, 192, 192, 192, 288, 384, 384, 384, 192, 0, 0, 0}));
    EXPECT_EQ(out, [&] {
        std::vector<int16_t> r(out);
        for (size_t i = 0; i < r.size(); i += 2) r[i + 1] = r[i];
        return r;
    }()) << "both sides alike";

    // Integer halves truncate toward zero; an odd frame at the end is silent.
    snd_play(effect("N", Bytes{127}));
    std::vector<int16_t> odd(6, 999);
    snd_device_fill(odd.data(), 3);
    EXPECT_EQ(left_of(odd), (std::vector<int>{-96, -192, 0}));
}

TEST_F(DeviceTest, LargeRequestsAreFilledChunkByChunk) {
    open_capture();
    snd_play(effect("C", mk_raw_constant(20000, 200)));
    std::vector<int16_t> out(2 * 10000, 1);
    snd_device_fill(out.data(), 10000);  // 5000 internal frames: more than one chunk
    EXPECT_EQ(out[0], 6912);
    for (size_t i = 2; i < out.size(); i++) ASSERT_EQ(out[i], 13824) << i;
}

TEST_F(DeviceTest, CdStreamIsAddedAtTheDeviceRateAndInTheCapture) {
    std::vector<int16_t> cd(44100, 1000);
    put("music/track_01.wav", mk_wav_bytes(1, 44100, cd));
    open_capture();
    snd_play(effect("C", mk_raw_constant(20000, 200)));
    ASSERT_EQ(cd_open_track(1, 0, SND_DEVICE_RATE), 1);
    std::vector<int16_t> out(8);
    snd_device_fill(out.data(), 4);
    EXPECT_EQ(left_of(out), (std::vector<int>{6912 + 500, 13824 + 500, 13824 + 500, 13824 + 500}))
        << "the CD gain 0.5 on each output frame";
    snd_shutdown();

    // In capture the stream runs at 22050 and is mixed before the clamp.
    put("music/track_02.wav", mk_wav_bytes(1, 22050, std::vector<int16_t>(22050, 30000)));
    sw("GV_CDVOL", "2");
    open_capture();
    snd_play(effect("C", mk_raw_constant(20000, 200)));
    ASSERT_EQ(cd_play(2, 0), 1);
    snd_capture_advance(0.01);
    snd_shutdown();
    std::vector<int16_t> s = samples_of(read_bytes(capture_path()), 44);
    ASSERT_EQ(s.size(), 2u * 221);
    for (int16_t v : s) ASSERT_EQ(v, 32767) << "13824 + 30000, clamped";
}

TEST_F(DeviceTest, TheDeviceOnTheDummyDriver) {
    media("SDL_AUDIODRIVER", "dummy");
    EXPECT_EQ(init_one_effect(-1), 1);
    ASSERT_EQ(snd_is_open(), 1);
    EXPECT_EQ(snd_capture_on(), 0);
    int h = snd_play(0);
    EXPECT_GE(h, 32);
    snd_set_pitch(h, 70000);
    snd_set_volumes(0.5f, 1.0f);
    EXPECT_EQ(snd_is_playing(h), 1);
    snd_capture_advance(1.0);  // no capture: nothing
    snd_shutdown();
    EXPECT_EQ(snd_is_open(), 0);
    snd_shutdown();
}

TEST_F(DeviceTest, NoDeviceMeansSilenceAndAMessage) {
    media("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    snd_init("build/dec/SOUND", "build/dec/GEN/NONE.DTR");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("sound: ", 0), 0u) << err;
    EXPECT_EQ(err.back(), '\n');
    EXPECT_EQ(snd_is_open(), 0);
    snd_shutdown();
}

TEST_F(DeviceTest, TheDeviceOnTheDiskDriverPlaysTheMix) {
    use_disk_driver();
    snd_init("build/dec/SOUND", "build/dec/GEN/NONE.DTR");
    ASSERT_EQ(snd_is_open(), 1);
    ASSERT_TRUE(await_callbacks(2));
    int h = snd_play(effect("C", mk_raw_constant(64, 200), 1.0f, -1));
    ASSERT_GE(h, 32);
    uint64_t at = snd_device_callbacks();
    ASSERT_TRUE(await_callbacks(at + 4));
    snd_shutdown();
    std::vector<int16_t> s = samples_of(read_bytes(tmp / "device.raw"), 0);
    ASSERT_GE(s.size(), 2u * 1024 * 4);
    // Silence until the effect started, one midpoint, then the effect.
    size_t i = 0;
    while (i < s.size() && s[i] == 0) i++;
    ASSERT_LT(i + 4, s.size());
    EXPECT_EQ(i % 2, 0u);
    EXPECT_EQ(s[i], 6912);
    EXPECT_EQ(s[i + 1], 6912);
    for (size_t k = i + 2; k < s.size(); k++) ASSERT_EQ(s[k], 13824) << k;
}

TEST_F(DeviceTest, EndOfSongReportFromTheAudioThread) {
    use_disk_driver();
    sw("GV_MUSICLOG", "1");
    std::vector<MkInstrument> bank(4);
    put("MUSIC/MELODIC.BNK", mk_bnk_bytes(bank));
    put("MUSIC/DRUM.BNK", mk_bnk_bytes(bank));
    MkSongSpec spec;
    spec.ticks_per_second = 2000;
    spec.notes = {MkNote{0, 10, 0, 60, 100}};
    put("MUSIC/MUSIC1.HMP", mk_hmp_bytes(mk_song_from_notes(spec)));
    snd_init("build/dec/SOUND", "build/dec/GEN/NONE.DTR");
    ASSERT_EQ(snd_is_open(), 1);
    testing::internal::CaptureStderr();
    ASSERT_EQ(mus_play("build/dec/MUSIC", 1), 1);
    // Meanwhile the main thread writes and reads switches, in both lock
    // orders it may use: the switch lock alone, and audio then switch.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(HANG_GUARD_S);
    long loops = 0;
    for (int i = 0; loops < 3 && std::chrono::steady_clock::now() < deadline; i++) {
        env_set("GV_AUDIOTEST_OTHER", std::to_string(i).c_str());
        SndLock hold;
        env_get("GV_MUSICLOG");
        loops = mus_loop_count();
    }
    snd_shutdown();
    env_unset("GV_AUDIOTEST_OTHER");
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_GE(loops, 3);
    EXPECT_EQ(err.rfind("music: round the song 1 times, 0 notes without a voice\n"
                        "music: round the song 2 times, 0 notes without a voice\n"
                        "music: round the song 3 times, 0 notes without a voice\n",
                        0),
              0u)
        << err;
}
