// The audio device, its callback and the WAV capture.  The only file of the
// audio subsystem that talks to the media layer.
#include "audio/device.h"

#include <SDL.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/cdstream.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "platform/app.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/paths.h"

// Samples go to the capture file as they lie in memory.
static_assert(std::endian::native == std::endian::little, "the capture writes little-endian samples");

namespace {

struct SndDevice {
    SDL_AudioDeviceID device = 0;  // 0 = closed
    FILE *capture = nullptr;  // the capture's temporary, renamed into place at the shutdown
    PathWrite capture_file;
    uint64_t frames_written = 0;
    int32_t prev_left = 0, prev_right = 0;  // the callback's last internal frame
};

SndDevice g_dev;
std::atomic<uint64_t> g_callbacks{0};
// Scratch for one chunk of internal frames: the callback's, or the capture's
// (never both, since capture means no device).
int16_t g_chunk[SND_CHUNK_FRAMES * 2];

thread_local int t_lock_depth = 0;

void put_u16(uint8_t *p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
void put_u32(uint8_t *p, uint32_t v) {
    put_u16(p, v & 0xFFFF);
    put_u16(p + 2, v >> 16);
}

void write_wav_header(PathWrite *w, uint64_t frames) {
    uint64_t data = frames * 4;
    if (data > 0xFFFFFFFFull - 36) data = (0xFFFFFFFFull - 36) & ~3ull;
    uint8_t h[SND_WAV_HEADER_SIZE];
    std::memcpy(h, "RIFF", 4);
    put_u32(h + 4, (uint32_t)data + 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_u32(h + 16, 16);
    put_u16(h + 20, 1);
    put_u16(h + 22, 2);
    put_u32(h + 24, SND_MIX_RATE);
    put_u32(h + 28, SND_MIX_RATE * 4);
    put_u16(h + 32, 4);
    put_u16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put_u32(h + 40, (uint32_t)data);
    std::fseek(w->file, 0, SEEK_SET);
    path_write(w, h, sizeof h);
}

void SDLCALL device_callback(void *, Uint8 *stream, int len) {
    g_callbacks.fetch_add(1, std::memory_order_relaxed);
    if (len <= 0) return;
    int frames = len / 4;
    snd_device_fill(reinterpret_cast<int16_t *>(stream), frames);
    if (len > frames * 4) std::memset(stream + frames * 4, 0, (size_t)(len - frames * 4));
}

void open_device() {
    // The media layer's audio starts once and stays for the process; only
    // the device closes between runs.  Started and stopped each run, it
    // cost every run its driver's set-up and, before a start-up's first
    // picture when no device opens, a wait for the driver's device watch.
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "sound: %s\n", SDL_GetError());
        return;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = SND_DEVICE_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    want.callback = device_callback;
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id == 0) {
        std::fprintf(stderr, "sound: %s\n", SDL_GetError());
        return;
    }
    g_dev.device = id;
    SDL_PauseAudioDevice(id, 0);
}

}  // namespace

double snd_switch_number(const char *name, double fallback) {
    double x = env_switch_real(name, fallback);
    return std::isfinite(x) ? x : fallback;
}

SndLock::SndLock() : device(0) {
    if (t_lock_depth++ == 0 && g_dev.device) {
        device = g_dev.device;
        SDL_LockAudioDevice(device);
    }
}

SndLock::~SndLock() {
    t_lock_depth--;
    if (device) SDL_UnlockAudioDevice(device);
}

int snd_is_open() { return g_dev.device != 0 || g_dev.capture != nullptr; }
int snd_capture_on() { return g_dev.capture != nullptr; }
uint64_t snd_device_callbacks() { return g_callbacks.load(std::memory_order_relaxed); }

int snd_init(const char *sound_folder, const char *effects_list) {
    // The run loop closes the device at the end of every run, before the reset.
    app_at_run_end(snd_shutdown);
    if (snd_is_open()) snd_shutdown();
    snd_set_sound_folder(sound_folder);
    snd_clear_effects();
    float effects_base = (float)snd_switch_number("GV_SFXVOL", 1.0) * SND_FX_BASE_GAIN;
    float music = (float)snd_switch_number("GV_MUSICVOL", SND_MUSIC_BASE_GAIN);
    snd_set_base_gains(effects_base, music);
    mus_set_gain(music);
    // The voices were freed with the effect table.  A cut-off that is no
    // number turns the filter off, as 0 does.
    if (env_get("GV_SFXLP")) snd_set_lowpass(snd_switch_number("GV_SFXLP", 0.0));
    else snd_set_default_lowpass();
    snd_load_effect_list(effects_list);
    int count = snd_effect_count();
    if (env_get("GV_NOSOUND")) return count;
    const char *wav = env_get("GV_SNDWAV");
    if (wav && *wav) {
        // Written as every file is: whole at the end, or not at all (the
        // writer says why).
        FILE *f = path_begin_write(wav, &g_dev.capture_file);
        static const uint8_t zeros[SND_WAV_HEADER_SIZE] = {};
        if (f && std::fwrite(zeros, 1, sizeof zeros, f) == sizeof zeros) {
            g_dev.capture = f;
            g_dev.frames_written = 0;
        } else if (f) {
            path_end_write(&g_dev.capture_file);
        }
        return count;
    }
    open_device();
    return count;
}

void snd_shutdown() {
    if (g_dev.capture) {
        write_wav_header(&g_dev.capture_file, g_dev.frames_written);
        g_dev.capture = nullptr;
        path_end_write(&g_dev.capture_file);
    }
    if (g_dev.device) {
        SDL_CloseAudioDevice(g_dev.device);
        g_dev.device = 0;
    }
    cd_stop();
}

void snd_capture_advance(double seconds) {
    if (!g_dev.capture) return;
    int32_t total = f2i(std::round(seconds * SND_MIX_RATE));
    while (total > 0) {
        int n = total < SND_CHUNK_FRAMES ? total : SND_CHUNK_FRAMES;
        snd_mix(g_chunk, n, 1);
        g_dev.frames_written += path_write(&g_dev.capture_file, g_chunk, 4 * (size_t)n) / 4;
        total -= n;
    }
}

void snd_device_fill(int16_t *out, int frames) {
    float cd_gain = cd_gain_now();
    int done = 0;
    // Larger requests than one chunk are filled chunk by chunk.
    while (frames - done >= 2) {
        int n = (frames - done) / 2;
        if (n > SND_CHUNK_FRAMES) n = SND_CHUNK_FRAMES;
        snd_mix(g_chunk, n, 0);
        int16_t *o = out + 2 * done;
        for (int i = 0; i < n; i++) {
            int32_t l = g_chunk[2 * i], r = g_chunk[2 * i + 1];
            float ml = (float)((g_dev.prev_left + l) / 2), mr = (float)((g_dev.prev_right + r) / 2);
            cd_mix(&ml, &mr, cd_gain);
            o[4 * i] = snd_clamp_sample(ml);
            o[4 * i + 1] = snd_clamp_sample(mr);
            float fl = (float)l, fr = (float)r;
            cd_mix(&fl, &fr, cd_gain);
            o[4 * i + 2] = snd_clamp_sample(fl);
            o[4 * i + 3] = snd_clamp_sample(fr);
            g_dev.prev_left = l;
            g_dev.prev_right = r;
        }
        done += 2 * n;
    }
    if (done < frames) std::memset(out + 2 * done, 0, (size_t)(frames - done) * 4);
}

void snd_reset_run() {
    snd_shutdown();
    g_dev = SndDevice{};
    g_callbacks.store(0, std::memory_order_relaxed);
}
