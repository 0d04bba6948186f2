// CD-track streaming.
//
// Ogg Vorbis goes through stb_vorbis; MP3 and WAV through libsndfile (which
// reads MP3 with mpg123).  Each kind needs the same four operations: open
// with its channels and rate, read 16-bit frames, seek to the start, close.
// A decoder is opened on the main thread, outside the audio lock, and only
// swapped in under it.
#include "audio/cdstream.h"

#include <sndfile.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "audio/device.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/paths.h"

namespace {

struct CdDecoder {
    int kind = CD_NONE;
    stb_vorbis *vorbis = nullptr;
    SNDFILE *sndfile = nullptr;
    int channels = 0;
    int rate = 0;
};

struct CdStream {
    CdDecoder decoder;
    int32_t loop = 0;
    int32_t track = 0;
    int16_t frames[CD_BLOCK_FRAMES * 2] = {};  // left, right
    int32_t count = 0;
    int32_t index = 0;
    float fraction = 0.0f;
    float ratio = 0.0f;
    int32_t paused = 0;
};

struct CdRun {
    CdStream stream;
    float volume = 1.0f;  // kept across tracks
    float gain = CD_BASE_GAIN;
};

CdRun g_cd;
// Scratch for one decoded block, interleaved as the file has it.
int16_t g_decode[CD_DECODE_SAMPLES];

void close_decoder(CdDecoder &d) {
    if (d.vorbis) stb_vorbis_close(d.vorbis);
    if (d.sndfile) sf_close(d.sndfile);
    d = CdDecoder{};
}

bool sndfile_kind_matches(int kind, int format) {
    int major = format & SF_FORMAT_TYPEMASK;
    if (kind == CD_MP3) return major == SF_FORMAT_MPEG;
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_W64 || major == SF_FORMAT_RF64;
}

// Opens a track file by its extension; false when the kind is unknown or the
// decoder cannot open it.
bool open_decoder(const char *path, CdDecoder *d) {
    *d = CdDecoder{};
    const char *dot = std::strrchr(path, '.');
    if (!dot) return false;
    if (strcasecmp(dot, ".ogg") == 0) {
        int error = 0;
        stb_vorbis *v = stb_vorbis_open_filename(path, &error, nullptr);
        if (!v) return false;
        stb_vorbis_info info = stb_vorbis_get_info(v);
        d->kind = CD_OGG;
        d->vorbis = v;
        d->channels = info.channels;
        d->rate = (int)info.sample_rate;
        return true;
    }
    int kind = strcasecmp(dot, ".mp3") == 0 ? CD_MP3 : strcasecmp(dot, ".wav") == 0 ? CD_WAV : CD_NONE;
    if (kind == CD_NONE) return false;
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE *f = sf_open(path, SFM_READ, &info);
    if (!f) return false;
    if (!sndfile_kind_matches(kind, info.format)) {
        sf_close(f);
        return false;
    }
    d->kind = kind;
    d->sndfile = f;
    d->channels = info.channels;
    d->rate = info.samplerate;
    return true;
}

// Decodes the next block into the stream's frames; the number of frames.
int refill(CdStream &s) {
    CdDecoder &d = s.decoder;
    int got = 0;
    if (d.kind == CD_OGG) {
        int ch = d.channels == 1 ? 1 : 2;  // stb_vorbis mixes more channels down to two
        got = stb_vorbis_get_samples_short_interleaved(d.vorbis, ch, g_decode, CD_BLOCK_FRAMES * ch);
        if (got < 0) got = 0;
        for (int i = 0; i < got; i++) {
            s.frames[2 * i] = g_decode[i * ch];
            s.frames[2 * i + 1] = g_decode[i * ch + ch - 1];
        }
    } else if (d.sndfile) {
        int ch = d.channels;
        int want = CD_DECODE_SAMPLES / ch;
        if (want > CD_BLOCK_FRAMES) want = CD_BLOCK_FRAMES;
        sf_count_t n = want > 0 ? sf_readf_short(d.sndfile, g_decode, want) : 0;
        got = n > 0 ? (int)n : 0;
        for (int i = 0; i < got; i++) {
            s.frames[2 * i] = g_decode[i * ch];
            s.frames[2 * i + 1] = g_decode[i * ch + (ch > 1 ? 1 : 0)];
        }
    }
    s.count = got;
    s.index = 0;
    s.fraction = 0.0f;
    return got;
}

bool seek_start(CdDecoder &d) {
    if (d.kind == CD_OGG) return stb_vorbis_seek_start(d.vorbis) != 0;
    if (d.sndfile) return sf_seek(d.sndfile, 0, SEEK_SET) == 0;
    return false;
}

}  // namespace

void cd_reset_run() {
    close_decoder(g_cd.stream.decoder);
    g_cd = CdRun{};
}

void cd_stop() {
    close_decoder(g_cd.stream.decoder);
    g_cd.stream = CdStream{};
}

float cd_gain_now() { return g_cd.gain; }

int cd_find_track(int track, char *out, int size) {
    char folders[3][1100];
    std::snprintf(folders[0], sizeof folders[0], "%s/music", app_data_dir());
    std::snprintf(folders[1], sizeof folders[1], "%s", app_data_dir());
    std::snprintf(folders[2], sizeof folders[2], "%s/music", app_home_dir());
    static const char *const exts[] = {"ogg", "mp3", "wav"};
    for (const char *folder : folders) {
        for (const char *ext : exts) {
            char path[1200];
            std::snprintf(path, sizeof path, "%s/track_%02d.%s", folder, track, ext);
            if (!path_exists(path)) continue;
            if (out && size > 0) std::snprintf(out, (size_t)size, "%s", path);
            return 1;
        }
    }
    return 0;
}

int cd_open_track(int track, int loop, int output_rate) {
    // The file is found and its decoder opened outside the lock; only the
    // swap happens under it, and the messages come after it.
    char path[1200];
    bool found = cd_find_track(track, path, sizeof path) != 0;
    CdDecoder d;
    bool ok = found && open_decoder(path, &d);
    if (ok && (d.channels < 1 || d.rate < CD_MIN_RATE || d.rate > CD_MAX_RATE)) {
        close_decoder(d);
        ok = false;
    }
    {
        SndLock hold;
        cd_stop();
        if (ok) {
            CdStream &s = g_cd.stream;
            s.decoder = d;
            s.loop = loop;
            s.track = track;
            s.ratio = (float)d.rate / (float)output_rate;
        }
    }
    if (!found) {
        if (env_get("GV_MUSICLOG")) std::printf("cd: no file for track %d\n", track);
        return 0;
    }
    if (!ok) {
        std::fprintf(stderr, "cd: %s cannot be read\n", path);
        return 0;
    }
    if (env_get("GV_MUSICLOG"))
        std::printf("cd: track %d from %s (%d a second, %d side(s))%s\n", track, path, d.rate, d.channels,
                    loop ? ", round and round" : "");
    return 1;
}

int cd_play(int track, int loop) {
    // Set to a number, GV_CDVOL sets the gain; otherwise the gain stays.
    double factor = snd_switch_number("GV_CDVOL", g_cd.gain / CD_BASE_GAIN);
    {
        SndLock hold;
        g_cd.gain = (float)(factor * CD_BASE_GAIN);
    }
    if (track <= 0) {
        SndLock hold;
        cd_stop();
        return 0;
    }
    return cd_open_track(track, loop, snd_capture_on() ? 22050 : SND_DEVICE_RATE);
}

int cd_current_track() {
    SndLock hold;
    return g_cd.stream.decoder.kind != CD_NONE ? g_cd.stream.track : 0;
}

void cd_set_volume(float volume) {
    SndLock hold;
    g_cd.volume = !(volume >= 0.0f) ? 0.0f : volume > 1.0f ? 1.0f : volume;
}

void cd_set_paused(int paused) {
    SndLock hold;
    g_cd.stream.paused = paused != 0;
}

int cd_is_paused() {
    SndLock hold;
    return g_cd.stream.decoder.kind != CD_NONE && g_cd.stream.paused;
}

void cd_mix(float *left, float *right, float gain) {
    CdStream &s = g_cd.stream;
    if (s.decoder.kind == CD_NONE || s.paused) return;
    float need = s.ratio, sl = 0.0f, sr = 0.0f;
    while (need > 0.0f) {
        if (s.index >= s.count && refill(s) == 0) {
            if (!s.loop || !seek_start(s.decoder) || refill(s) == 0) {
                cd_stop();
                return;
            }
        }
        float take = 1.0f - s.fraction;
        if (need < take) take = need;
        sl += s.frames[2 * s.index] * take;
        sr += s.frames[2 * s.index + 1] * take;
        s.fraction += take;
        need -= take;
        if (s.fraction >= 0.9999f) {
            s.index++;
            s.fraction = 0.0f;
        }
    }
    float scale = gain * g_cd.volume / s.ratio;
    *left += sl * scale;
    *right += sr * scale;
}
