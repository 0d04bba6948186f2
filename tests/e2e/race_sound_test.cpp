// The sound of a whole race of the real binary, captured to a WAV file: a
// drive demo on the generated track, its header and length, the engine's
// pitch measured from the samples against the revs the demo prints, the
// fade-in, and the announcer's and the Doppler voices' log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "mk_audio.h"
#include "mkgame.h"
#include "platform/bytes.h"
#include "race/race_sound.h"
#include "test_util.h"

namespace {

constexpr int kFramesPerStep = 441;  // 0.02 s at 22050 Hz
constexpr int kDemoFrames = 600;

struct DriveLine {
    int frame;
    double revs;
};

struct RaceSoundE2E : ::testing::Test {
    TempDir tmp;
    std::string cwd;
    void SetUp() override {
        cwd = tmp / "cwd";
        mk_make_dirs(cwd);
    }
    // The generated game; with `engine_only` every sample but the player's
    // engines is silence, so the capture holds the engine alone.
    std::string folder(bool engine_only) {
        MkGame g = mk_build_game(1, false);
        if (engine_only) {
            for (MkMember &m : g.containers.at("SOUND").members) {
                if (m.name == "ENGINE.RAW" || m.name == "ENGINEIN.RAW") continue;
                m.data.assign(m.data.size(), 128);
            }
        }
        std::string out = tmp / "game";
        std::string error;
        EXPECT_TRUE(mk_write_game(g, out, true, &error)) << error;
        return out;
    }
    RunResult demo(const std::string &data, std::map<std::string, std::string> env) {
        RunOptions opt;
        opt.cwd = cwd;
        opt.env = std::move(env);
        opt.env["GV_DRIVE_DEMO"] = std::to_string(kDemoFrames);
        opt.env["GV_SNDWAV"] = tmp / "race.wav";
        return run_gravlin({"-data", data, "build/dec/MAP1", "1"}, tmp / "home", opt);
    }
};

std::vector<DriveLine> drive_lines(const std::string &out) {
    std::vector<DriveLine> lines;
    std::regex re(R"(drive +(\d+\.\d)s  t= *\d+ +\d+ km/h  gear \d  +(\d+) rpm)");
    for (std::sregex_iterator i(out.begin(), out.end(), re), end; i != end; ++i)
        lines.push_back({(int)std::lround(std::stod((*i)[1].str()) * 50), std::stod((*i)[2].str())});
    return lines;
}

// The left channel of one race step's stretch of the capture.
std::vector<float> step_left(const std::vector<int16_t> &s, int step) {
    std::vector<float> l;
    for (int i = 0; i < kFramesPerStep; i++) l.push_back((float)s[2 * ((size_t)step * kFramesPerStep + i)]);
    return l;
}

float peak(const std::vector<float> &x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// The race clock of the step in which (int)clock first reaches `seconds`,
// summed in f32 as the driver sums it.
float clock_reaching(int seconds) {
    float clock = 0.0f;
    do clock += 0.02f;
    while ((int)clock < seconds);
    return clock;
}

}  // namespace

TEST_F(RaceSoundE2E, CaptureOfADriveDemoHoldsTheEngineAtItsPitch) {
    std::string data = folder(true);
    RunResult r = demo(data, {{"GV_NOMUSIC", "1"}, {"GV_NOSPEECH", "1"}, {"GV_NOOPPSOUND", "1"}, {"GV_SFXLP", "0"}});
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes wav = read_bytes(tmp / "race.wav");
    ASSERT_GT(wav.size(), 44u);
    const uint64_t frames = (wav.size() - 44) / 4;
    ASSERT_EQ((wav.size() - 44) % 4, 0u);
    EXPECT_EQ(Bytes(wav.begin(), wav.begin() + 44), mk_wav_header(2, 22050, (uint32_t)frames * 4));
    // One step a frame, frames 0 to N.
    EXPECT_EQ(frames, (uint64_t)kFramesPerStep * (kDemoFrames + 1));

    std::vector<int16_t> s;
    for (size_t i = 44; i + 1 < wav.size(); i += 2) s.push_back((int16_t)(wav[i] | wav[i + 1] << 8));

    // The engine plays a square wave of MK_ENGINE_PERIOD bytes at
    // (14 x revs + 32768) / 65536 of 11025 bytes a second.
    std::vector<DriveLine> lines = drive_lines(r.out);
    ASSERT_GE(lines.size(), 10u) << r.out;
    double lowest = 1e9, highest = 0;
    for (const DriveLine &d : lines) {
        if (d.frame < 30 || d.frame >= kDemoFrames) continue;
        double want = 11025.0 * (14.0 * d.revs + 32768.0) / 65536.0 / MK_ENGINE_PERIOD;
        double got = rising_crossings_hz(step_left(s, d.frame), 22050.0);
        EXPECT_NEAR(got / want, 1.0, 0.03) << "frame " << d.frame << " at " << d.revs << " rpm";
        lowest = std::min(lowest, got);
        highest = std::max(highest, got);
    }
    EXPECT_GT(highest, 1.5 * lowest) << "the revs did not change enough to tell";

    // The fade-in: silent in the first step, then 0.04 more of the level a
    // step, full from the 25th.
    const float full = peak(step_left(s, 40));
    ASSERT_GT(full, 1000.0f);
    for (int step = 0; step <= 30; step++)
        EXPECT_NEAR(peak(step_left(s, step)) / full, std::min(1.0, 0.04 * step), 0.01) << "step " << step;
}

TEST_F(RaceSoundE2E, AnnouncerAndDopplerLogLines) {
    std::string data = folder(false);
    RunResult r = demo(data, {{"GV_NOMUSIC", "1"}, {"GV_SNDLOG", "1"}, {"GV_DOPPLERLOG", "1"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("music: track 1 plays MUSIC5.HMP\n"), std::string::npos) << r.out;

    // The countdown's words with variant 0, at 0, 2, 4 and 6 s of the clock.
    std::string countdown;
    const char *words[] = {"three", "two", "one", "go"};
    for (int k = 0; k < 4; k++) {
        char line[80];
        std::snprintf(line, sizeof line, "voice  %6.2fs  event %2d  %s\n", (double)clock_reaching(2 * k), k, words[k]);
        countdown += line;
    }
    std::regex voice(R"(voice +(\d+\.\d\d)s  event +(\d+)  ([a-z0-9-]+)(  \(no sample\))?\n)");
    std::string said;
    int lines = 0;
    for (std::sregex_iterator i(r.out.begin(), r.out.end(), voice), end; i != end; ++i) {
        int event = std::stoi((*i)[2].str());
        ASSERT_LT(event, SND_SPEECH_EVENTS);
        std::string name = (*i)[3].str();
        bool known = false;
        for (const char *n : SND_SPEECH_NAMES[event]) known = known || (n && name == n);
        EXPECT_TRUE(known) << (*i)[0].str();
        EXPECT_FALSE((*i)[4].matched) << "every sample is there: " << (*i)[0].str();
        if (lines++ < 4) said += (*i)[0].str();
    }
    EXPECT_EQ(said, countdown) << r.out;

    std::regex doppler(
        R"(doppler +(\d+\.\d\d)s  nearest car (\d)  +(\d+) units  engine +(\d+)  shift +([+-]\d+) \(([+-]\d+\.\d)%\)(  CUT)?\n)");
    std::vector<std::smatch> d;
    for (std::sregex_iterator i(r.out.begin(), r.out.end(), doppler), end; i != end; ++i) d.push_back(*i);
    ASSERT_GE(d.size(), 20u) << r.out;
    EXPECT_TRUE(d[0][7].matched) << "the first call is a cut";
    EXPECT_EQ(d[0][5].str(), "+0");
    for (size_t k = 1; k < d.size(); k++) {
        EXPECT_LT(std::stoi(d[k][3].str()), 35000) << d[k][0].str();
        // Every tenth step, 0.2 s of the race clock apart.
        EXPECT_NEAR(std::stod(d[k][1].str()) - std::stod(d[k - 1][1].str()), 0.2, 0.011) << d[k][0].str();
    }
    // On the grid the opponents stand: their engine base is 13568.
    EXPECT_EQ(std::stoi(d[1][4].str()), 13568) << d[1][0].str();
}
