// The mixer with 32 voices, and the FM player on a 9-voice song, on one core.
// The "realtime" counter is seconds of sound made per second: the multiple
// of real time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/device.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "mk_audio.h"
#include "platform/env.h"
#include "platform/mem.h"

namespace {

constexpr int kFrames = 4096;

// A fresh folder for the bench's files, removed when it goes.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        char templ[] = "/tmp/gvbench.XXXXXX";
        const char *d = mkdtemp(templ);
        path = d ? d : "";
    }
    ~ScratchFolder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

void report(benchmark::State &state) {
    state.counters["realtime"] =
        benchmark::Counter((double)state.iterations() * kFrames / SND_MIX_RATE, benchmark::Counter::kIsRate);
}

void BM_Mixer32Voices(benchmark::State &state) {
    run_reset_all();
    ScratchFolder scratch;
    const std::string &dir = scratch.path;
    if (dir.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    for (int i = 0; i < 8; i++)
        mk_write_file(dir + "/FX" + std::to_string(i) + ".RAW", mk_raw_square(20000 + 1000 * i, 6 + 3 * i, 60, 200));
    env_set("GV_SNDWAV", "/dev/null");
    snd_init(dir.c_str(), "none");
    for (int i = 0; i < 8; i++) snd_effect_register(("FX" + std::to_string(i)).c_str(), 0.8f, -1, 100, 5000);
    for (int v = 0; v < SND_VOICES; v++) {
        int h = snd_play(v % 8);
        snd_set_pitch(h, 30000 + 4000 * v);
        snd_set_volume(h, 0.2f + 0.02f * (float)v);
        snd_set_pan(h, -1.0f + (float)v / 16.0f);
    }
    std::vector<int16_t> out(2 * kFrames);
    for (auto _ : state) {
        snd_mix(out.data(), kFrames, 1);
        benchmark::DoNotOptimize(out.data());
    }
    report(state);
    snd_shutdown();
    env_unset("GV_SNDWAV");
    mem_reset_globals();
}
BENCHMARK(BM_Mixer32Voices)->Unit(benchmark::kMicrosecond);

void BM_FmSong9Voices(benchmark::State &state) {
    run_reset_all();
    ScratchFolder scratch;
    const std::string &dir = scratch.path;
    if (dir.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::vector<MkInstrument> bank(4);
    for (int i = 0; i < 4; i++) {
        bank[(size_t)i].mod = MkOplOperator{0, (uint8_t)(1 + i), (uint8_t)(2 + i), 15, 3, 1, 2, 5, 24, 0, 1, 0, 0, 0};
        bank[(size_t)i].car = MkOplOperator{0, 1, 0, 15, 3, 1, 2, 5, 0, 1, 0, 0, 0, (uint8_t)(i % 4)};
    }
    mk_write_file(dir + "/MELODIC.BNK", mk_bnk_bytes(bank));
    mk_write_file(dir + "/DRUM.BNK", mk_bnk_bytes(bank, {MK_BNK_HMI, -1, 0}));
    // Nine voices always sounding: three channels of three-note chords that
    // change every half second, for a minute.
    MkSongSpec spec;
    spec.programs = {{0, 0}, {1, 1}, {2, 2}};
    for (uint32_t t = 0; t < 120 * 60; t += 60)
        for (int ch = 0; ch < 3; ch++)
            for (int k = 0; k < 3; k++)
                spec.notes.push_back(MkNote{t, 58, ch, 40 + 12 * ch + 4 * k + (int)(t / 60) % 5, 100});
    mk_write_file(dir + "/MUSIC1.HMP", mk_hmp_bytes(mk_song_from_notes(spec)));
    if (!mus_load_song(dir.c_str(), 1)) {
        state.SkipWithError("the song did not load");
        return;
    }
    for (auto _ : state) {
        float l = 0, r = 0, sum = 0;
        for (int i = 0; i < kFrames; i++) {
            mus_render(&l, &r);
            sum += l;
        }
        benchmark::DoNotOptimize(sum);
    }
    report(state);
    mem_reset_globals();
}
BENCHMARK(BM_FmSong9Voices)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
