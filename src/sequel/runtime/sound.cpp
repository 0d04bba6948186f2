// The sequel's samples and sound slots over the mixer.
#include "sequel/runtime/sound.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/cdstream.h"
#include "audio/device.h"
#include "audio/mixer.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_math.h"

namespace {

// The sample table says what can be played and the slot table what is playing; a slot names its
// sample by number and its voice by the mixer's handle. Levels are kept per slot, so a new master
// level can be applied again without knowing how each was set.
struct T2SoundState {
    T2SoundSample samples[T2_SND_SAMPLES];
    T2SoundSlot slots[T2_SND_SLOTS];
    int32_t master = T2_SND_MAX_LEVEL;
    float gain = T2_SND_DEFAULT_GAIN;
    int sounds_on = 1;
    int cd_track = 0;
    uint32_t placements = 0;  // for the log's every 71st line
    T2SoundState() { clear(); }
    // Touches the two tables only: the master level, gain, sound switch and CD track keep their
    // values, which t2_snd_race_setup relies on for the gain.
    void clear() {
        for (T2SoundSample &s : samples) s = T2SoundSample{-1, T2_SND_BASE_RATE, T2_SND_MAX_LEVEL, 0};
        for (T2SoundSlot &s : slots) s = T2SoundSlot{-1, -1, 0, -1.0f};
    }
};

T2SoundState g_t2snd;

int32_t clamp_level(int64_t v) { return v < 0 ? 0 : v > T2_SND_MAX_LEVEL ? T2_SND_MAX_LEVEL : (int32_t)v; }

bool slot_ok(int slot) { return slot >= 0 && slot < T2_SND_SLOTS; }
bool sample_ok(int sample) { return sample >= 0 && sample < T2_SND_SAMPLES; }

// The voice's volume from the slot's level, the gain and the master level.
void apply_volume(const T2SoundSlot &s) {
    // A full slot level at full master and gain 0.5 gives 0.5; halving either level gives about
    // 0.25.
    double v = (double)s.volume * g_t2snd.gain / T2_SND_MAX_LEVEL * g_t2snd.master / T2_SND_MAX_LEVEL;
    snd_set_volume(s.voice, (float)v);
}

// The mixer's pitch word for a rate in Hz.
int32_t pitch_of(double rate) { return f2i(rate * 65536.0 / T2_SND_BASE_RATE); }

const char *skip_blanks(const char *p) {
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

void set_sounds_on() {
    g_t2snd.sounds_on = env_get("GV_NOSOUND") ? 0 : 1;
}

}  // namespace

// "sCRASH.WAV x1A x4000" gives the name CRASH, sample 26, volume 16384 and no loop. "d22050" gives
// a rate line. What fits no form stays OTHER, which the list reader passes over.
T2SoundLine t2_snd_parse_line(const char *line) {
    T2SoundLine out;
    const char *p = skip_blanks(line);
    if (std::strncmp(p, "END_LIST", 8) == 0) {
        out.kind = T2SoundLine::END;
        return out;
    }
    char name[32] = {};
    unsigned number = 0;
    if (std::sscanf(p, "s%31s x%x", name, &number) == 2) {
        if (number > 127) return out;  // counts for nothing, nor does its rate line
        out.kind = T2SoundLine::SAMPLE;
        if (char *dot = std::strrchr(name, '.')) *dot = 0;
        std::memcpy(out.name, name, sizeof out.name);
        out.sample = (int32_t)number;
        // The volume is the number after the line's last 'x' (so a line
        // without one takes its sample number); outside 1..0x7FFF it is full.
        const char *x = std::strrchr(p, 'x');
        long v = std::strtol(x + 1, nullptr, 16);
        out.volume = v >= 1 && v <= T2_SND_MAX_LEVEL ? (int32_t)v : T2_SND_MAX_LEVEL;
        out.loop = std::strstr(p, "x-1") ? 1 : 0;
        return out;
    }
    int rate = 0;
    if (std::sscanf(p, "d%d", &rate) == 1) {
        out.kind = T2SoundLine::RATE;
        out.rate = rate;
    }
    return out;
}

// Lists add to the table: a later list replaces only the samples it numbers again. Lines before
// SOUND_DATA are skipped, and the result is 0 whether or not the file was found.
int t2_snd_load_list(const char *path) {
    set_sounds_on();
    FILE *f = path ? path_fopen(path, "rb") : nullptr;
    if (!f) return 0;
    char line[T2_SND_LINE_MAX + 1];
    bool in_list = false;
    int last_sample = -1;  // the sample line just before, for a rate line
    while (std::fgets(line, sizeof line, f)) {
        if (!in_list) {
            in_list = std::strncmp(skip_blanks(line), "SOUND_DATA", 10) == 0;
            continue;
        }
        T2SoundLine l = t2_snd_parse_line(line);
        if (l.kind == T2SoundLine::END) break;
        // Turning the line into OTHER also drops the rate line that follows, since last_sample is
        // then cleared.
        if (l.kind == T2SoundLine::SAMPLE && !t2_name_is_safe(l.name)) l.kind = T2SoundLine::OTHER;
        if (l.kind == T2SoundLine::SAMPLE) {
            T2SoundSample &s = g_t2snd.samples[l.sample];
            // The base rate holds unless the very next line is a rate line.
            s.rate = T2_SND_BASE_RATE;
            s.volume = l.volume;
            s.loop = l.loop;
            s.effect = snd_effect_register(l.name, 1.0f, l.loop ? -1 : 0, 0, 0);
            last_sample = l.sample;
            continue;
        }
        if (l.kind == T2SoundLine::RATE && last_sample >= 0 && l.rate > 0) g_t2snd.samples[last_sample].rate = l.rate;
        // Any line that is not a sample breaks the pairing, so a second rate line or one after a
        // blank line changes nothing.
        last_sample = -1;
    }
    std::fclose(f);
    return 0;
}

void t2_snd_race_setup(int track) {
    // The tables are cleared before the lists are read, or the new effects would be lost. The
    // ambient lists count from 0, so track 1 reads AMBIENT0.DTR.
    g_t2snd.clear();
    snd_init("build/dec/SOUND", "build/dec/SOUND/none");
    t2_snd_load_list("build/dec/SOUND/GAME.DTR");
    char name[64];
    std::snprintf(name, sizeof name, "build/dec/SOUND/AMBIENT%d.DTR", track - 1);
    t2_snd_load_list(name);
    g_t2snd.master = T2_SND_MAX_LEVEL;
    set_sounds_on();
    if (env_get("GV_T2SNDGAIN")) g_t2snd.gain = (float)snd_switch_number("GV_T2SNDGAIN", T2_SND_DEFAULT_GAIN);
}

// Rate 0 means the sample's own rate. `quiet` equal to 1 starts the voice at level 0, to be raised
// by a later volume or placement call; any other value uses the sample's volume.
void t2_snd_slot_start(int sample, int slot, int rate, int quiet, int restart) {
    if (env_get("GV_SNDLOG"))
        std::printf("sound: slot %d starts sample 0x%x rate %d volume %d\n", slot, (unsigned)sample, rate, quiet);
    if (!slot_ok(slot) || !sample_ok(sample)) return;
    T2SoundSlot &s = g_t2snd.slots[slot];
    const T2SoundSample &smp = g_t2snd.samples[sample];
    if (s.voice >= 0 && snd_is_playing(s.voice)) {
        // A voice of another sample runs out by itself; an endless one
        // never would, and nothing could reach it once the slot forgets it.
        const T2SoundSample *old = sample_ok(s.sample) ? &g_t2snd.samples[s.sample] : nullptr;
        bool same = s.sample == sample;
        if ((restart && same) || (!same && old && old->loop)) snd_stop(s.voice);
    }
    s.voice = snd_play(smp.effect);
    s.sample = sample;
    // The new sound has no earlier distance, so its first placement gets no pitch shift from
    // movement.
    s.last_distance = -1.0f;
    if (rate == 0) rate = smp.rate;
    if (snd_is_playing(s.voice)) snd_set_pitch(s.voice, pitch_of((double)rate));
    t2_snd_slot_volume(slot, quiet == 1 ? 0 : smp.volume);
}

void t2_snd_slot_stop(int slot) {
    if (!slot_ok(slot)) return;
    T2SoundSlot &s = g_t2snd.slots[slot];
    if (s.voice >= 0) {
        snd_stop(s.voice);
        s.voice = -1;
    }
}

// Without this, the jump in distance at a cut would be heard as a sudden change of pitch.
void t2_snd_forget_distances() {
    for (T2SoundSlot &s : g_t2snd.slots) s.last_distance = -1.0f;
}

void t2_snd_forget_effects() {
    for (T2SoundSample &s : g_t2snd.samples) s.effect = -1;
}

void t2_snd_forget_voices() {
    for (T2SoundSlot &s : g_t2snd.slots) s.voice = -1;
}

// Can be called repeatedly: a slot already playing the sample is left alone. Another sample is
// stopped first, even if the new one is not loaded, and the new one starts silent.
void t2_snd_slot_ensure(int sample, int slot) {
    if (!slot_ok(slot) || !g_t2snd.sounds_on) return;
    T2SoundSlot &s = g_t2snd.slots[slot];
    bool playing = s.voice >= 0 && snd_is_playing(s.voice);
    if (playing && s.sample == sample) return;
    if (playing) {
        snd_stop(s.voice);
        s.voice = -1;
    }
    if (sample_ok(sample) && g_t2snd.samples[sample].effect >= 0) t2_snd_slot_start(sample, slot, 0, 1, 1);
}

// A slot without a playing voice keeps its old level; the call is not remembered for the next
// start.
void t2_snd_slot_volume(int slot, int v) {
    if (!slot_ok(slot)) return;
    T2SoundSlot &s = g_t2snd.slots[slot];
    if (s.voice < 0 || !snd_is_playing(s.voice)) return;
    s.volume = clamp_level(v);
    apply_volume(s);
}

// Works from the stored slot levels, so lowering and raising the master loses nothing.
void t2_snd_set_master(int v) {
    g_t2snd.master = clamp_level(v);
    for (const T2SoundSlot &s : g_t2snd.slots)
        if (s.voice >= 0 && snd_is_playing(s.voice)) apply_volume(s);
}

void t2_snd_slot_position() {
    const GuestAddr r = T2_SOUND3D_ADDR;
    int slot = t2_get(r, T2SND3D_SLOT);
    if (!g_t2snd.sounds_on || !slot_ok(slot)) return;
    T2SoundSlot &s = g_t2snd.slots[slot];
    if (s.voice < 0 || !snd_is_playing(s.voice)) return;
    double lx = t2_get(r, T2SND3D_LISTENER_X), lz = t2_get(r, T2SND3D_LISTENER_Z);
    double h = t2_get(r, T2SND3D_LISTENER_HEADING);
    double sx = t2_get(r, T2SND3D_SOURCE_X), sz = t2_get(r, T2SND3D_SOURCE_Z);
    int32_t range_word = t2_get(r, T2SND3D_RANGE);
    double p = t2_get(r, T2SND3D_PITCH);
    float d = (float)std::sqrt((sx - lx) * (sx - lx) + (sz - lz) * (sz - lz));
    // An unplaced slot takes the present distance as its last, which makes the shift below zero.
    if (s.last_distance == -1.0f) s.last_distance = d;
    const T2SoundSample *smp = sample_ok(s.sample) ? &g_t2snd.samples[s.sample] : nullptr;
    // These values stand when the source is at or beyond the range: silent, base rate, centred.
    int32_t rate = T2_SND_BASE_RATE, volume = 0, pan = 0x8000;
    double range = (double)(float)range_word;
    // A distance is never negative, so passing this test also means the range is above 0 and can
    // be divided by.
    if (smp && range > (double)d) {
        // The pitch counts squared: 11025 Hz at pitch 2 gives 44100.
        int32_t j = f2i((double)smp->rate * p * p);
        // Closing in raises the rate, moving away lowers it. From 1000 to 900 in a range of 5000,
        // u is 0.02 and the rate rises by a tenth. The shift depends on the movement between two
        // calls, not on time.
        double u = ((double)s.last_distance - d) / range;
        rate = f2i((double)j + (double)j * u * 5.0);
        // Moving away by a fifth of the range or more in one call brings the rate to 0 or below;
        // the sample's own rate then stands in.
        if (rate < 1) rate = smp->rate;
        double near = (range - d) / range;
        // The level falls with the square of the closeness: at half the range a quarter is left.
        volume = f2i((double)smp->volume * near * near);
        // q is the offset between listener and source along an axis turned by the heading. It
        // cannot exceed the distance, so q / range stays between -1 and 1.
        double q = (lz - sz) * std::sin(h) + (lx - sx) * std::cos(h);
        pan = f2i(32768.0 - 32767.0 * std::cos((1.0 - q / range) * 1.87));
    }
    if (env_get("GV_SNDLOG") && g_t2snd.placements % 71 == 0)
        std::printf("sound: slot %d (sample 0x%x) heard at distance %.0f of %d, pitch %.3f -> rate %d volume %d pan %d\n",
                    slot, (unsigned)s.sample, (double)d, range_word, p, rate, volume, pan);
    g_t2snd.placements++;
    snd_set_pitch(s.voice, pitch_of((double)rate));
    t2_snd_slot_volume(slot, volume);
    snd_set_pan(s.voice, (float)(((double)pan - 0x8000) / 32768.0));
    // Stored out of range as well, so a source coming into range is compared with its latest place
    // and not an old one.
    s.last_distance = d;
}

void t2_fx_volume_fade(float x, int fade) {
    if (fade == 0) {
        t2_snd_set_master(t2_get(T2_RACE_RECORD_ADDR, T2RACE_FX_VOLUME));
        return;
    }
    int64_t m = (int64_t)g_t2snd.master - f2i((double)x * 32767.0);
    t2_snd_set_master(m < 0 ? 0 : (int)m);
}

int t2_volume_get(int fx) { return t2_get(T2_RACE_RECORD_ADDR, fx ? T2RACE_FX_VOLUME : T2RACE_CD_VOLUME); }

// Only the record's word changes; the master level follows when t2_fx_volume_fade is called with
// `fade` 0.
void t2_volume_set(int fx, int v) {
    t2_set(T2_RACE_RECORD_ADDR, fx ? T2RACE_FX_VOLUME : T2RACE_CD_VOLUME, clamp_level(v));
}

void t2_snd_set_cd_track(int track) { g_t2snd.cd_track = track; }

void t2_cd_track_update() {
    if (g_t2snd.cd_track > 0) {
        // The test keeps repeated calls from starting the running track again.
        if (cd_current_track() != g_t2snd.cd_track) cd_play(g_t2snd.cd_track, 1);
    } else {
        cd_play(0, 0);
    }
}

T2SoundSample *t2_snd_sample(int n) { return sample_ok(n) ? &g_t2snd.samples[n] : nullptr; }
T2SoundSlot *t2_snd_slot(int n) { return slot_ok(n) ? &g_t2snd.slots[n] : nullptr; }
int32_t t2_snd_master() { return g_t2snd.master; }
float t2_snd_gain() { return g_t2snd.gain; }
void t2_snd_set_gain(float gain) { g_t2snd.gain = gain; }
int t2_snd_sounds_on() { return g_t2snd.sounds_on; }
int t2_snd_sample_ready(int n) { return g_t2snd.sounds_on && sample_ok(n) && g_t2snd.samples[n].effect >= 0; }

// Voice handles are dropped without a call to the mixer, and the gain returns to its default.
void t2_sound_reset_run() { g_t2snd = T2SoundState{}; }

// Every word t2_snd_slot_position reads is written first, so nothing of an earlier request
// remains. The slot must already have a playing voice, or the placement does nothing.
void t2_snd_slot_position_at(int slot, GuestAddr camera, int32_t x, int32_t z, int32_t range, double pitch) {
    const GuestAddr r = T2_SOUND3D_ADDR;
    t2_set(r, T2SND3D_SLOT, slot);
    t2_set(r, T2SND3D_LISTENER_X, t2_get(camera, T2CAM_EYE_X));
    t2_set(r, T2SND3D_LISTENER_Z, t2_get(camera, T2CAM_EYE_Z));
    t2_set(r, T2SND3D_LISTENER_HEADING, t2_get(camera, T2CAM_YAW) - T2_PI);
    t2_set(r, T2SND3D_SOURCE_X, x);
    t2_set(r, T2SND3D_SOURCE_Z, z);
    t2_set(r, T2SND3D_RANGE, range);
    t2_set(r, T2SND3D_PITCH, pitch);
    t2_snd_slot_position();
}
