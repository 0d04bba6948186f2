// CD-track streaming through each decoder.
#include <cmath>
#include <filesystem>

#include "audio_fixture.h"

namespace {

// Left and right hold just the frames of the latest run, while the stream keeps its place between
// runs, so a test can go on through a track in steps and look at each step from index 0.
struct CdTest : AudioTest {
    std::vector<float> left, right;
    // n output frames of the stream alone, at gain 1.
    void run(int n) {
        left.clear();
        right.clear();
        for (int i = 0; i < n; i++) {
            float l = 0, r = 0;
            cd_mix(&l, &r, 1.0f);
            left.push_back(l);
            right.push_back(r);
        }
    }
    // Runs a tool in the temporary folder; false when it fails.
    bool tool(const std::string &command) {
        return std::system(("cd '" + tmp.path + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
    }
    // A 440-Hz stereo tone of `seconds` at 44100 Hz as tone.wav, made by sox.
    void make_tone(double seconds) {
        ASSERT_TRUE(tool("sox -n -r 44100 -c 2 -b 16 -e signed-integer tone.wav synth " + std::to_string(seconds) +
                         " sine 440 gain -3"));
    }
};

// Samples come out interleaved, frame by frame: with 10 channels, channel 1 of frame 2 is element
// 21. The plain function pointer takes only lambdas without captures, and the values have to fit
// in 16 bits.
std::vector<int16_t> ramp(int frames, int channels, int (*value)(int frame, int channel)) {
    std::vector<int16_t> s;
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++) s.push_back((int16_t)value(i, c));
    return s;
}

}  // namespace

// The files hold a single x, so the search goes by place and name and does not decode. The
// expected order is game/music, game, home/music, with ogg, mp3, wav within a folder.
TEST_F(CdTest, FoldersAreTriedBeforeExtensions) {
    struct Case {
        const char *what;
        std::vector<std::string> files;  // below the temporary folder
        std::string want;                // empty: none
    };
    const Case cases[] = {
        {"the music folder's mp3 before the game folder's ogg",
         {"game/track_03.ogg", "game/music/track_03.mp3"}, "game/music/track_03.mp3"},
        {"the music folder's wav before the game folder's ogg", {"game/track_03.ogg", "game/music/track_03.wav"},
         "game/music/track_03.wav"},
        {"ogg, mp3, wav within one folder", {"game/track_03.wav", "game/track_03.mp3", "game/track_03.ogg"},
         "game/track_03.ogg"},
        {"mp3 before wav", {"game/track_03.wav", "game/track_03.mp3"}, "game/track_03.mp3"},
        {"the game folder before the home's music", {"home/music/track_03.ogg", "game/track_03.wav"},
         "game/track_03.wav"},
        {"the home's music folder last", {"home/music/track_03.wav", "home/track_03.ogg"}, "home/music/track_03.wav"},
        {"another track's file is no match", {"game/track_04.ogg", "game/track_3.ogg"}, ""},
    };
    for (const Case &c : cases) {
        // Each case starts without the files of the one before, or an earlier, better match would
        // win. A loose file that a new case adds has to join the list below.
        for (const char *d : {"game/music", "home/music"}) std::filesystem::remove_all(tmp / d);
        for (const char *f : {"game/track_03.ogg", "game/track_03.mp3", "game/track_03.wav", "game/track_04.ogg",
                              "game/track_3.ogg", "home/track_03.ogg"})
            std::filesystem::remove(tmp / f);
        for (const std::string &f : c.files) mk_write_file(tmp / f, mk_bytes("x"));
        char path[1200] = "";
        int found = cd_find_track(3, path, sizeof path);
        EXPECT_EQ(found, c.want.empty() ? 0 : 1) << c.what;
        if (found) {
            EXPECT_EQ(std::string(path), tmp / c.want) << c.what;
        }
    }
    // A folder of that name is no file.
    std::filesystem::remove_all(tmp / "home/music");
    // By folder and extension this entry would come first, so the search has to look at what kind
    // of entry it found and go on to the wav in the game folder.
    mk_make_dirs(tmp / "game/music/track_05.ogg");
    mk_write_file(tmp / "game/track_05.wav", mk_bytes("x"));
    char path[1200];
    ASSERT_EQ(cd_find_track(5, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), tmp / "game/track_05.wav");
}

// The source moves 22050 / 44100 = 0.5 frames per output frame, so output frames 0 and 1 both give
// source frame 0 (-3000) and frames 198 and 199 give frame 99 (6900).
TEST_F(CdTest, MonoAtHalfTheRateHoldsEachFrameForTwo) {
    put("music/track_01.wav", mk_wav_bytes(1, 22050, ramp(100, 1, [](int i, int) { return 100 * i - 3000; })));
    ASSERT_EQ(cd_open_track(1, 0, 44100), 1);
    run(200);
    for (int i = 0; i < 200; i++) {
        ASSERT_EQ(left[(size_t)i], 100.0f * (i / 2) - 3000) << i;
        ASSERT_EQ(right[(size_t)i], left[(size_t)i]) << i;
    }
    run(1);
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_EQ(cd_current_track(), 0) << "the end without a loop";
}

// Each side is constant, so a mean over neighbouring source frames has to keep its level, and
// mixing up the sides would show at once.
TEST_F(CdTest, HigherRatesAverageTheSourceFrames) {
    put("music/track_02.wav", mk_wav_bytes(2, 48000, ramp(48000, 2, [](int, int c) { return c ? -2000 : 1000; })));
    ASSERT_EQ(cd_open_track(2, 0, 44100), 1);
    // 44000 output frames take about 47891 of the 48000 source frames, so the track must still be
    // open here; 200 more go past its end.
    run(44000);
    for (size_t i = 0; i < left.size(); i++) {
        ASSERT_NEAR(left[i], 1000.0f, 0.5f) << i;
        ASSERT_NEAR(right[i], -2000.0f, 1.0f) << i;
    }
    EXPECT_EQ(cd_current_track(), 2);
    run(200);  // 48000 / (48000 / 44100) = 44100 output frames in all
    EXPECT_EQ(cd_current_track(), 0);
}

TEST_F(CdTest, ALoopingTrackStartsAgainWithoutAGap) {
    // 7 and 30000 share no factor, so no two of the 22050 frames have the same value, and a frame
    // lost or doubled at the seam fails the exact comparison.
    auto value = [](int i, int) { return (i * 7) % 30000 - 15000; };
    put("music/track_04.wav", mk_wav_bytes(1, 22050, ramp(22050, 1, value)));
    ASSERT_EQ(cd_open_track(4, 1, 22050), 1);
    run(22050 * 2 + 10);
    for (size_t i = 0; i < left.size(); i++) ASSERT_EQ(left[i], (float)value((int)(i % 22050), 0)) << i;
    EXPECT_EQ(cd_current_track(), 4);
    cd_play(0, 0);
    EXPECT_EQ(cd_current_track(), 0) << "track 0 stops the stream";
}

TEST_F(CdTest, PausingKeepsThePlace) {
    // Frame i holds i + 1, so a sample names its own place and is never 0, the value of silence.
    put("music/track_06.wav", mk_wav_bytes(1, 22050, ramp(1000, 1, [](int i, int) { return i + 1; })));
    ASSERT_EQ(cd_open_track(6, 0, 22050), 1);
    run(100);
    cd_set_paused(1);
    EXPECT_EQ(cd_is_paused(), 1);
    EXPECT_EQ(cd_current_track(), 6) << "still the track while paused";
    run(50);
    for (float v : left) ASSERT_EQ(v, 0.0f);
    cd_set_paused(0);
    EXPECT_EQ(cd_is_paused(), 0);
    run(1);
    EXPECT_EQ(left[0], 101.0f) << "on from where it stopped";

    // The CD volume scales the stream and is clamped.
    cd_set_volume(0.5f);
    // Each run(1) takes one more frame: 102 x 0.5 = 51, then 103 with the volume 7 clamped to 1,
    // then 104 x 0 = 0, where an unclamped -1 would give -104.
    run(1);
    EXPECT_EQ(left[0], 51.0f);
    cd_set_volume(7.0f);
    run(1);
    EXPECT_EQ(left[0], 103.0f);
    cd_set_volume(-1.0f);
    run(1);
    EXPECT_EQ(left[0], 0.0f);
    cd_stop();
    EXPECT_EQ(cd_is_paused(), 0);
}

TEST_F(CdTest, TenChannelsPlayTheFirstTwo) {
    // Channel 0 stays within 0 to 999 and channel 1 within 3000 to 3999, so a sample taken from
    // another channel is seen at once. The largest value, 27999, still fits in 16 bits.
    auto value = [](int i, int c) { return c * 3000 + i % 1000; };
    put("music/track_07.wav", mk_wav_bytes(10, 22050, ramp(10000, 10, value)));
    ASSERT_EQ(cd_open_track(7, 0, 22050), 1);
    run(10000);  // across blocks of 3276 frames
    for (int i = 0; i < 10000; i++) {
        ASSERT_EQ(left[(size_t)i], (float)value(i, 0)) << i;
        ASSERT_EQ(right[(size_t)i], (float)value(i, 1)) << i;
    }
}

TEST_F(CdTest, EachDecoderStartsLoopsAndEnds) {
    if (!have_tool("sox")) GTEST_SKIP() << "sox is not installed";
    make_tone(1.0);
    struct Kind {
        const char *ext, *tool, *command;  // run in the game folder
    };
    const Kind kinds[] = {{"wav", "sox", "cp ../tone.wav music/track_%02d.wav"},
                          {"ogg", "oggenc", "oggenc -Q ../tone.wav -o music/track_%02d.ogg"},
                          {"mp3", "lame", "lame --quiet ../tone.wav music/track_%02d.mp3"}};
    mk_make_dirs(tmp / "game/music");
    sw("GV_MUSICLOG", "1");
    int track = 10;
    for (const Kind &k : kinds) {
        // The number goes up before the tool check, so wav, ogg and mp3 keep tracks 11, 12 and 13
        // when a tool is missing, and no two kinds compete for one track number.
        track++;
        if (!have_tool(k.tool)) {
            std::printf("%s is not installed: the %s track is not tried\n", k.tool, k.ext);
            continue;
        }
        char command[200];
        std::snprintf(command, sizeof command, k.command, track);
        ASSERT_TRUE(tool(std::string("cd game && ") + command)) << command;

        testing::internal::CaptureStdout();
        ASSERT_EQ(cd_play(track, 1), 1) << k.ext;
        char want[1400];
        std::snprintf(want, sizeof want,
                      "cd: track %d from %s/music/track_%02d.%s (44100 a second, 2 side(s)), round and round\n", track,
                      (tmp / "game").c_str(), track, k.ext);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), want);

        run(44100 * 2);  // twice round a one-second track
        // The windows lie inside the first and second round, away from the seam near frame 44100,
        // where an encoder's padding may put silence or shift the tone.
        std::vector<float> first(left.begin() + 5000, left.begin() + 35000);
        std::vector<float> second(left.begin() + 50000, left.begin() + 80000);
        std::vector<float> first_right(right.begin() + 5000, right.begin() + 35000);
        EXPECT_NEAR(rising_crossings_hz(first, 44100), 440.0, 0.5) << k.ext;
        EXPECT_NEAR(rising_crossings_hz(first_right, 44100), 440.0, 0.5) << k.ext;
        EXPECT_NEAR(rising_crossings_hz(second, 44100), 440.0, 0.5) << k.ext << " after the loop";
        EXPECT_EQ(cd_current_track(), track) << k.ext;

        ASSERT_EQ(cd_play(track, 0), 1);
        run(50000);  // more than the track and any decoder padding
        EXPECT_EQ(cd_current_track(), 0) << k.ext << " ends without a loop";
        EXPECT_EQ(left.back(), 0.0f);
    }
}

TEST_F(CdTest, MissingAndDamagedFilesGiveTheirMessageAndSilence) {
    sw("GV_MUSICLOG", "1");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cd_play(9, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "cd: no file for track 9\n");
    env_unset("GV_MUSICLOG");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cd_play(9, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "only with GV_MUSICLOG";

    std::vector<int16_t> sound(2000, 1234);
    Bytes rate500 = mk_wav_bytes(1, 500, sound);
    Bytes huge_rate = mk_wav_bytes(1, 1000000000, sound);
    Bytes cut = mk_wav_bytes(1, 22050, sound);
    cut.resize(30);
    Bytes noise;
    for (int i = 0; i < 5000; i++) noise.push_back((uint8_t)(i * 7919 >> 3));
    struct Case {
        const char *file;
        Bytes bytes;
    };
    const Case cases[] = {
        {"track_21.ogg", noise},
        {"track_22.mp3", Bytes(5000, 0)},
        {"track_23.wav", noise},
        {"track_24.wav", rate500},
        {"track_25.wav", huge_rate},
        {"track_26.mp3", mk_wav_bytes(1, 22050, sound)},  // a WAV file named .mp3
        {"track_27.wav", cut},
    };
    int track = 20;
    for (const Case &c : cases) {
        // The count has to stay in step with the numbers in the file names, 21 to 27, so a new
        // case takes the next number at the end.
        track++;
        put(std::string("music/") + c.file, c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(cd_play(track, 1), 0) << c.file;
        // The decoders may say more about the file first.
        std::string err = testing::internal::GetCapturedStderr();
        std::string want = "cd: " + tmp / "game/music/" + c.file + " cannot be read\n";
        // Only the end of the text is compared. The size check comes first because the unsigned
        // subtraction would wrap when err is the shorter one.
        EXPECT_TRUE(err.size() >= want.size() && err.compare(err.size() - want.size(), want.size(), want) == 0)
            << err;
        EXPECT_EQ(cd_current_track(), 0);
        run(100);
        for (float v : left) ASSERT_EQ(v, 0.0f) << c.file;
    }

    // A file that stops short plays what it holds and ends, also when looping.
    Bytes whole = mk_wav_bytes(1, 22050, std::vector<int16_t>(20000, 500));
    // The header still promises 20000 frames, but only 5000 follow it, which make 10000 output
    // frames: index 9999 is the last with sound.
    put("music/track_30.wav", Bytes(whole.begin(), whole.begin() + 44 + 2 * 5000));
    ASSERT_EQ(cd_play(30, 0), 1);
    run(11000);  // 22050 Hz on the device rate: each frame twice
    EXPECT_EQ(left[9999], 500.0f);
    EXPECT_EQ(left[10000], 0.0f);
    EXPECT_EQ(cd_current_track(), 0);
}

TEST_F(CdTest, TheCdGainIsReadAtEachPlay) {
    put("music/track_01.wav", mk_wav_bytes(1, 22050, std::vector<int16_t>(100, 1000)));
    EXPECT_EQ(cd_gain_now(), 0.5f);
    // The switch is a factor on the 0.5 seen above: 0.5 x 0.5 = 0.25. Later plays keep this value
    // until they read a usable number.
    sw("GV_CDVOL", "0.5");
    ASSERT_EQ(cd_play(1, 0), 1);
    EXPECT_EQ(cd_gain_now(), 0.25f);
    env_unset("GV_CDVOL");
    cd_play(1, 0);
    EXPECT_EQ(cd_gain_now(), 0.25f) << "kept while the switch is unset";
    sw("GV_CDVOL", "nan");
    cd_play(1, 0);
    EXPECT_EQ(cd_gain_now(), 0.25f) << "not a number: ignored";
}
