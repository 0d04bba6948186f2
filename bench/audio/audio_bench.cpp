// The mixer with 32 voices, and the FM player on a 9-voice song, on one core.
// The "realtime" counter is seconds of sound made per second: the multiple
// of real time.  And one race step's sound (snd_race_tick) with every voice
// in use, as the race's main thread runs it 50 times a second: with the
// device (on SDL's dummy driver, whose thread mixes beside it) and with the
// WAV capture (which mixes the step's 441 frames itself).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/device.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "game/frame_loop.h"
#include "mk_audio.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "race/car.h"
#include "race/collisions.h"
#include "race/effects.h"
#include "race/moving.h"
#include "race/opponents.h"
#include "race/race_sound.h"
#include "race/rules.h"
#include "world/scene.h"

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

// A race under way with all 32 voices busy: the engine, the skid, the three
// nearest of nine opponents, eight looping scenery objects, and fillers;
// a full road-point list for the wrong-way search and a car contact that
// keeps the announcer's queue busy.
void BM_RaceTickAllVoices(benchmark::State &state, bool capture) {
    run_reset_all();
    ScratchFolder scratch;
    const std::string &dir = scratch.path;
    MkGame g;
    for (const char *c : {"GEN", "SOUND", "MAP1"}) g.containers[c].list = MK_DATA;
    g.put("MAP1", "MAP1DAT.DTR", Bytes{});
    mk_add_race_sounds(g);
    std::string error;
    if (dir.empty() || !mk_write_game(g, dir, false, &error)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    AppRecord *rec = app_make_record_for_test();
    std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", dir.c_str());
    rec->game = 1;
    if (capture) env_set("GV_SNDWAV", "/dev/null");
    else setenv("SDL_AUDIODRIVER", "dummy", 0);
    env_set("GV_NOMUSIC", "1");
    snd_race_setup("build/dec/MAP1", 1);
    if (!snd_is_open()) {
        state.SkipWithError("no sound device");
        return;
    }
    snd_race_start();

    static Scene scene;
    scene.road_count = SCENE_MAX_ROAD_POINTS;
    for (int i = 0; i < SCENE_MAX_ROAD_POINTS; i++)
        scene.road[i] = RoadPoint{(float)i * 0.001f, (float)(i % 128) * 400.0f, (float)(i / 128) * 400.0f, 0};
    scene_current = &scene;
    g_cars.car.x = 20000.0f;
    g_cars.car.y = 9000.0f;
    g_cars.car.speed = 9000.0f;
    g_cars.car.revs = 4000.0f;
    g_cars.car.spec.grip = 1.0f;
    g_smoke.smoking = 1;
    g_collide.contact_level = 0.9f;
    g_race_state.started = 1;
    g_race_loop.race_clock = 10.0f;
    g_opp.count = OPP_MAX;
    for (int i = 0; i < OPP_MAX; i++) {
        g_opp.opp[i].x = 20000.0f + 2000.0f * (float)i;
        g_opp.opp[i].y = 9000.0f - 1500.0f * (float)i;
        g_opp.opp[i].speed = 8000.0f + 300.0f * (float)i;
    }
    static Drawable objects[MOVING_MAX];
    g_moving.count = MOVING_MAX;
    for (int i = 0; i < MOVING_MAX; i++) {
        objects[i].x = 18000.0f + 900.0f * (float)i;
        objects[i].y = 12000.0f;
        g_moving.object[i].object = &objects[i];
        g_moving.object[i].sound = 3;
    }
    snd_race_tick();
    const int filler = g_race_sound.track_first + 1;  // a looping wind
    while (snd_play(filler) > 0) {
    }
    int busy = 0;
    for (int v = 0; v < SND_VOICES; v++) busy += snd_voice(v)->effect != nullptr;
    state.counters["voices"] = busy;
    float step = 0;
    for (auto _ : state) {
        g_race_loop.race_clock += 0.02f;
        // The listener and the objects move a little, as in a race.
        step += 1.0f;
        g_cars.car.x = 20000.0f + 40.0f * (float)((int)step % 100);
        for (int i = 0; i < MOVING_MAX; i++) objects[i].x += 5.0f;
        snd_race_tick();
    }
    scene_current = nullptr;
    snd_shutdown();
    env_unset("GV_SNDWAV");
    env_unset("GV_NOMUSIC");
    mem_reset_globals();
    app_free_record_for_test();
}
BENCHMARK_CAPTURE(BM_RaceTickAllVoices, device, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RaceTickAllVoices, capture, true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
