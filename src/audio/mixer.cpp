// Effect samples, voices and the mixer.
//
// Voices are shared with the audio thread: every operation here that touches
// them or the effect table holds the audio lock (SndLock) for its whole work;
// snd_mix itself takes none, since the callback already runs under it.
#include "audio/mixer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/cdstream.h"
#include "audio/device.h"
#include "audio/music.h"
#include "platform/arith.h"
#include "platform/mem.h"
#include "platform/paths.h"

namespace {

// A biquad low-pass, transposed direct form II.  Off = a pass-through.
struct Biquad {
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1[2] = {0.0f, 0.0f};
    float z2[2] = {0.0f, 0.0f};
};

struct SndMixer {
    SfxEffect effects[SND_MAX_EFFECTS] = {};
    int effect_count = 0;
    SfxVoice voices[SND_VOICES] = {};
    int32_t starts = 0;  // the n of the last handle made
    float held_left = 0.0f, held_right = 0.0f;
    uint32_t frame = 0;  // parity decides when the effects are summed
    float effects_base_gain = SND_FX_BASE_GAIN;
    float effects_gain = SND_FX_BASE_GAIN;
    float music_base_gain = SND_MUSIC_BASE_GAIN;
    Biquad filter;
    char folder[SND_FOLDER_MAX] = {};
};

SndMixer g_mix;

// What each sample byte of a voice adds to the left and the right sums at
// its volumes and pan: the very products the mixer would work out frame by
// frame, made once while those stay as they are (kept by the bits of the
// three values it was made for).
struct VoiceTable {
    uint32_t key[3] = {};
    bool made = false;
    float left[256], right[256];
};
VoiceTable g_tables[SND_VOICES];

// Handles wrap before their n would overflow an i32.
constexpr int32_t kMaxStarts = (INT32_MAX - SND_VOICES) / SND_VOICES;
constexpr size_t kMaxSampleBytes = 64u << 20;

SfxVoice *voice_of(int handle) {
    if (handle <= 0) return nullptr;
    SfxVoice &v = g_mix.voices[handle & (SND_VOICES - 1)];
    return v.handle == handle && v.effect ? &v : nullptr;
}

void free_voice(SfxVoice &v) { v = SfxVoice{}; }

const char *skip_blanks(const char *p) {
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

}  // namespace

void snd_mixer_reset_run() {
    g_mix = SndMixer{};
    for (VoiceTable &t : g_tables) t.made = false;
}

void snd_set_sound_folder(const char *folder) {
    std::snprintf(g_mix.folder, sizeof g_mix.folder, "%s", folder ? folder : "");
}

void snd_set_base_gains(float effects_base, float music_base) {
    SndLock hold;
    g_mix.effects_base_gain = effects_base;
    g_mix.effects_gain = effects_base;
    g_mix.music_base_gain = music_base;
}

void snd_set_lowpass(double f) {
    Biquad q;
    if (f > 0.0 && f < SND_LOWPASS_MAX_HZ) {
        double w = 2.0 * 3.14159265358979323846 * f / SND_MIX_RATE;
        double alpha = std::sin(w) / 1.4142135;
        double c = std::cos(w);
        q.b0 = q.b2 = (float)((1.0 - c) / 2.0 / (1.0 + alpha));
        q.b1 = (float)((1.0 - c) / (1.0 + alpha));
        q.a1 = (float)(-2.0 * c / (1.0 + alpha));
        q.a2 = (float)((1.0 - alpha) / (1.0 + alpha));
    }
    SndLock hold;
    g_mix.filter = q;
}

void snd_set_default_lowpass() {
    Biquad q;
    q.b0 = q.b2 = 0.12434141f;
    q.b1 = 0.24868283f;
    q.a1 = -0.78545576f;
    q.a2 = 0.28282145f;
    SndLock hold;
    g_mix.filter = q;
}

uint8_t *snd_load_raw(const char *name, int32_t *length) {
    if (length) *length = 0;
    if (!name || !path_name_is_safe(name)) return nullptr;
    char upper[SND_NAME_MAX + 1];
    size_t n = 0;
    for (; name[n] && n < SND_NAME_MAX; n++) upper[n] = (char)std::toupper((unsigned char)name[n]);
    upper[n] = 0;
    char path[SND_FOLDER_MAX + SND_NAME_MAX + 8];
    std::snprintf(path, sizeof path, "%s/%s.RAW", g_mix.folder, upper);
    std::vector<uint8_t> bytes;
    if (!path_read_all(path, &bytes, kMaxSampleBytes) || bytes.empty()) return nullptr;
    uint8_t *data = (uint8_t *)mem_alloc(bytes.size());
    if (!data) return nullptr;
    std::memcpy(data, bytes.data(), bytes.size());
    if (length) *length = (int32_t)bytes.size();
    return data;
}

int snd_effect_register(const char *name, float volume, int loops, int loop_start, int loop_length) {
    if (!name) return -1;
    {
        SndLock hold;
        if (g_mix.effect_count >= SND_MAX_EFFECTS) return -1;
    }
    // The file is read outside the lock; the table changes under it.
    int32_t length = 0;
    uint8_t *data = snd_load_raw(name, &length);
    if (!data) std::fprintf(stderr, "sound: no sample %s\n", name);
    SndLock hold;
    int index = g_mix.effect_count++;
    SfxEffect &e = g_mix.effects[index];
    e = SfxEffect{};
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.data = data;
    e.length = length;
    e.volume = volume;
    e.loops = loops;
    // A repeat never starts before the sample.
    e.loop_start = loop_start < 0 ? 0 : loop_start;
    e.loop_length = loop_length;
    return index;
}

int snd_load_effect_list(const char *name) {
    int before = snd_effect_count();
    FILE *f = name ? path_fopen(name, "rb") : nullptr;
    if (!f) return before;
    char line[256];
    bool in_list = false;
    while (std::fgets(line, sizeof line, f)) {
        const char *p = skip_blanks(line);
        if (!in_list) {
            in_list = std::strncmp(p, "SOUND_FX", 8) == 0;
            continue;
        }
        if (std::strncmp(p, "END_LIST", 8) == 0) break;
        char effect[SND_NAME_MAX + 1];
        unsigned volume = 0;
        int loops = 0, loop_start = 0, loop_length = 0;
        if (std::sscanf(p, "s%31s x%x d%d d%d d%d", effect, &volume, &loops, &loop_start, &loop_length) != 5) continue;
        snd_effect_register(effect, (float)(volume & 0xFFFFu) / 32767.0f, loops, loop_start, loop_length);
    }
    std::fclose(f);
    return before;
}

void snd_clear_effects() {
    SndLock hold;
    for (SfxVoice &v : g_mix.voices) free_voice(v);
    for (int i = 0; i < g_mix.effect_count; i++) mem_free(g_mix.effects[i].data);
    for (SfxEffect &e : g_mix.effects) e = SfxEffect{};
    g_mix.effect_count = 0;
}

int snd_effect_count() {
    SndLock hold;
    return g_mix.effect_count;
}

int snd_play(int effect) {
    // With no device and no capture nothing would ever advance or free a voice.
    if (!snd_is_open()) return -1;
    SndLock hold;
    if (effect < 0 || effect >= g_mix.effect_count || !g_mix.effects[effect].data) return -1;
    for (int i = 0; i < SND_VOICES; i++) {
        SfxVoice &v = g_mix.voices[i];
        if (v.effect) continue;
        if (g_mix.starts >= kMaxStarts) g_mix.starts = 0;
        g_mix.starts++;
        v.effect = &g_mix.effects[effect];
        v.position = 0.0;
        v.step = 0.5;
        v.loops_left = v.effect->loops;
        v.volume = 1.0f;
        v.pan = 0.0f;
        v.handle = i + SND_VOICES * g_mix.starts;
        return v.handle;
    }
    return -1;
}

int snd_stop(int handle) {
    SndLock hold;
    if (SfxVoice *v = voice_of(handle)) free_voice(*v);
    return -1;
}

int snd_is_playing(int handle) {
    SndLock hold;
    return voice_of(handle) ? 1 : 0;
}

void snd_set_pitch(int handle, int32_t rate) {
    SndLock hold;
    SfxVoice *v = voice_of(handle);
    if (!v) return;
    if (rate <= 0) rate = 1;
    v->step = (double)rate / 65536.0 * 11025.0 / 22050.0;
}

void snd_set_volume(int handle, float volume) {
    SndLock hold;
    // A NaN is the lowest volume, never a NaN in the mix.
    if (SfxVoice *v = voice_of(handle)) v->volume = std::isnan(volume) ? 0.0f : clamp_to(volume, 0.0f, 1.0f);
}

void snd_set_pan(int handle, float pan) {
    SndLock hold;
    if (SfxVoice *v = voice_of(handle)) v->pan = std::isnan(pan) ? -1.0f : clamp_to(pan, -1.0f, 1.0f);
}

void snd_switch_sample(int handle, int effect) {
    SndLock hold;
    SfxVoice *v = voice_of(handle);
    if (!v || effect < 0 || effect >= g_mix.effect_count || !g_mix.effects[effect].data) return;
    const SfxEffect *e = &g_mix.effects[effect];
    if (v->effect == e) return;
    v->effect = e;
    v->position = 0.0;
    v->loops_left = e->loops;
}

int snd_play_or_keep(int effect, int handle) {
    {
        SndLock hold;
        SfxVoice *v = voice_of(handle);
        if (v && effect >= 0 && effect < g_mix.effect_count && v->effect == &g_mix.effects[effect]) return handle;
    }
    return snd_play(effect);
}

void snd_set_volumes(float effects_factor, float music_level) {
    SndLock hold;
    g_mix.effects_gain = effects_factor * g_mix.effects_base_gain;
    mus_set_gain(g_mix.music_base_gain);
    mus_set_level(music_level);
}

const SfxEffect *snd_effect(int index) {
    return index >= 0 && index < g_mix.effect_count ? &g_mix.effects[index] : nullptr;
}

const SfxVoice *snd_voice(int index) { return index >= 0 && index < SND_VOICES ? &g_mix.voices[index] : nullptr; }

float snd_effects_gain() { return g_mix.effects_gain; }

namespace {


const VoiceTable &voice_table(int index, const SfxVoice &v) {
    VoiceTable &t = g_tables[index];
    const float ev = v.effect->volume, p = v.pan;
    uint32_t key[3];
    std::memcpy(&key[0], &ev, 4);
    std::memcpy(&key[1], &v.volume, 4);
    std::memcpy(&key[2], &p, 4);
    if (t.made && std::memcmp(key, t.key, sizeof key) == 0) return t;
    const float share = p > 0.0f ? 1.0f - p : 1.0f + p;  // the quieter side's part
    for (int b = 0; b < 256; b++) {
        const float s = (float)(b - 128) * ev * v.volume;
        t.left[b] = p > 0.0f ? share * s : s;
        t.right[b] = p > 0.0f ? s : s * share;
    }
    std::memcpy(t.key, key, sizeof key);
    t.made = true;
    return t;
}

// One voice as the mixer runs it through a stretch of frames.
struct VoiceRun {
    SfxVoice *voice;
    const uint8_t *data;
    const float *to_left, *to_right;
    double end_at, restart_at, advance, position;
    bool ended;
};

VoiceRun voice_run(SfxVoice &v) {
    const SfxEffect *e = v.effect;
    int64_t end = e->length;
    if (e->loops != 0 && e->loop_length > 0 && (int64_t)e->loop_start + e->loop_length < e->length)
        end = (int64_t)e->loop_start + e->loop_length;
    // A repeat that would start at or past the end plays from the start.
    int64_t restart = e->loop_length > 0 ? e->loop_start : 0;
    if (restart >= end) restart = 0;
    const VoiceTable &t = voice_table((int)(&v - g_mix.voices), v);
    return VoiceRun{&v, e->data, t.left, t.right, (double)end, (double)restart, 2.0 * v.step, v.position, false};
}

// The voice's sample at its position, added to the frame's sums.
inline void add_sample(const VoiceRun &r, float *left, float *right) {
    const uint8_t b = r.data[(int64_t)r.position];
    *left += r.to_left[b];
    *right += r.to_right[b];
}

// At its end the voice starts its next repeat (true), or it has none left.
inline bool repeat(VoiceRun &r) {
    SfxVoice &v = *r.voice;
    if (v.loops_left == 0) return false;
    if (v.loops_left > 0) v.loops_left--;
    r.position = r.position - r.end_at + r.restart_at;
    if (r.position >= r.end_at) r.position = r.restart_at;
    return true;
}

// Frames k0..n-1 of one voice, with its repeats and its end.
void run_voice(VoiceRun &r, float *left, float *right, int k0, int n) {
    for (int k = k0; k < n; k++) {
        if (r.position >= r.end_at && !repeat(r)) {
            r.ended = true;
            return;
        }
        add_sample(r, left + k, right + k);
        r.position += r.advance;
    }
}

void finish_voice(VoiceRun &r) {
    if (r.ended)
        free_voice(*r.voice);
    else
        r.voice->position = r.position;
}

// G voices side by side, repeating as they go, while none ends (their
// positions step together, each frame adding them in their order); from the
// first end on, each alone in order, so that every frame still adds them in
// order.
template <int G>
void run_group(VoiceRun *g, float *left, float *right, int n) {
    int k = 0;
    for (; k < n; k++) {
        bool playing = true;
        for (int j = 0; j < G; j++)
            if (g[j].position >= g[j].end_at && !repeat(g[j])) playing = false;
        if (!playing) break;
        for (int j = 0; j < G; j++) add_sample(g[j], left + k, right + k);
        for (int j = 0; j < G; j++) g[j].position += g[j].advance;
    }
    for (int j = 0; j < G; j++) {
        run_voice(g[j], left, right, k, n);
        finish_voice(g[j]);
    }
}

}  // namespace

// The effect sums of `n` 11025-Hz frames in a row, voice after voice (four
// at a time while none reaches its end, so that their positions step side
// by side) rather than 32 voices for each frame.  Every frame's sums still
// take the voices in their order, each adding what it would add frame by
// frame, so they are the same floats.  Frees voices that end.
static void sum_effects(float *left, float *right, int n) {
    for (int k = 0; k < n; k++) left[k] = right[k] = 0.0f;
    constexpr int kGroup = 4;
    VoiceRun group[kGroup];
    int held = 0;
    for (SfxVoice &v : g_mix.voices) {
        if (!v.effect) continue;
        group[held++] = voice_run(v);
        if (held == kGroup) {
            run_group<kGroup>(group, left, right, n);
            held = 0;
        }
    }
    switch (held) {
    case 3: run_group<3>(group, left, right, n); break;
    case 2: run_group<2>(group, left, right, n); break;
    case 1: run_group<1>(group, left, right, n); break;
    default: break;
    }
}

void snd_mix(int16_t *out, int frames, int with_cd) {
    // The effects are summed ahead for a stretch of frames at a time (they
    // depend on nothing the music or the CD stream does).
    constexpr int kStretch = 256;
    float sum_left[kStretch], sum_right[kStretch];
    Biquad &q = g_mix.filter;
    float cd_gain = with_cd ? cd_gain_now() : 0.0f;
    for (int i = 0; i < frames;) {
        int m = frames - i < 2 * kStretch ? frames - i : 2 * kStretch;
        const int first = (int)(g_mix.frame & 1u);  // the stretch's first even frame
        sum_effects(sum_left, sum_right, m > first ? (m - first + 1) / 2 : 0);
        int next_sum = 0;
        for (; m > 0; m--, i++) {
            if ((g_mix.frame & 1u) == 0) {
                g_mix.held_left = sum_left[next_sum];
                g_mix.held_right = sum_right[next_sum];
                next_sum++;
            }
            g_mix.frame++;
            float x[2] = {g_mix.held_left * g_mix.effects_gain, g_mix.held_right * g_mix.effects_gain};
            float y[2];
            for (int c = 0; c < 2; c++) {
                y[c] = q.b0 * x[c] + q.z1[c];
                q.z1[c] = q.b1 * x[c] - q.a1 * y[c] + q.z2[c];
                q.z2[c] = q.b2 * x[c] - q.a2 * y[c];
            }
            float ml = 0.0f, mr = 0.0f;
            mus_render(&ml, &mr);
            float l = y[0] + ml, r = y[1] + mr;
            if (with_cd) cd_mix(&l, &r, cd_gain);
            out[2 * i] = snd_clamp_sample(l);
            out[2 * i + 1] = snd_clamp_sample(r);
        }
    }
}
