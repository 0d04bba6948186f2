// The race's sound: set-up, the per-step tick, the announcer and its queue,
// and the Doppler voices of the opponents and the moving scenery.
//
// Everything runs on the main thread, once per 0.02 s step; the voices it
// changes go through the mixer's calls, which take the audio lock.
#include "race/race_sound.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "audio/device.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "platform/app.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/settings.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/collisions.h"
#include "race/effects.h"
#include "race/moving.h"
#include "race/opponents.h"
#include "race/props.h"
#include "race/rules.h"
#include "race/run_state.h"
#include "world/scene.h"
#include "world/spline.h"

// Race conditions become sounds in two ways, both through the handles and timers kept here.
// Continuous voices (engine, skid, scenery, opponents) are adjusted in each step from speeds and
// distances. Spoken phrases pass through a queue: timed rules and the countdown add events, and
// the queue plays them one at a time with pauses between. snd_race_setup must run before
// snd_race_start, since it fills in the effect numbers the start uses; after that snd_race_tick
// drives the rest. When the race ends, the engine gives way to a single result phrase.
RaceSoundState g_race_sound;

// Voices are indexed directly by object and opponent number, so a smaller voice array would leave
// some of them without a slot.
static_assert(SND_SCENERY_VOICES >= MOVING_MAX, "a voice for every moving object");
static_assert(SND_OPPONENT_VOICES >= OPP_MAX, "a voice for every opponent");

namespace {

constexpr float kStep = 0.02f;
constexpr float kPi = 3.14159265358979f;
constexpr float kVolumeUnit = 24576.0f;  // a settings volume of 1.0
constexpr float kPhraseGap = 0.7f;       // the announcer's own phrases
constexpr float kOpponentLevel = 0.71877193f;
constexpr int kMarkerBend = 4;

// The seams.  The random source is the process's, not a run's: it only
// picks which of an event's samples is said first.
int (*g_play)(int) = nullptr;
int (*g_random)() = nullptr;

// A function set through snd_race_set_play takes the place of the mixer for every sound started in
// this file; stopping, pitch and volume still go to the mixer.
int play(int effect) { return g_play ? g_play(effect) : snd_play(effect); }

std::minstd_rand g_engine{std::random_device{}()};

int random_variant() {
    int r = g_random ? g_random() : (int)(g_engine() >> 4);
    return ((r % 3) + 3) % 3;
}

bool sound_log() { return env_get("GV_SNDLOG") != nullptr; }

// A base row, when the base list has it: a short or damaged list must not
// make the engine play whatever effect follows it.
int base_effect(int row) { return row >= 0 && row < g_race_sound.base_count ? row : -1; }

bool sample_exists(int effect) {
    const SfxEffect *e = snd_effect(effect);
    return e && e->data;
}

float distance(float x0, float y0, float x1, float y1) {
    float dx = x1 - x0, dy = y1 - y0;
    return std::sqrt(dx * dx + dy * dy);
}

// Shifts the rest down, so the waiting events keep their order; an empty queue is left alone.
void remove_first() {
    SpeechQueue &q = g_race_sound.queue;
    if (q.count <= 0) return;
    for (int i = 1; i < q.count; i++) q.entry[i - 1] = q.entry[i];
    q.count--;
}

// One announcer rule: while `holds` the event's timer runs, and after
// `seconds` of it the event is queued.  A latched rule then stays silent
// (timer -1) until the condition ends, or for the whole race when
// `whole_race`; an unlatched one starts counting again from 0.  True when
// the event was queued.
bool rule(int event, bool holds, float seconds, bool latched, bool whole_race = false) {
    // Ordinary rules fall back to 0 as soon as the condition fails, so the time must be unbroken.
    // With whole_race nothing is cleared, and the -1 lasts until snd_race_start. A limit of 0
    // fires in the first step that holds; 5 seconds takes about 250 steps.
    float &t = g_race_sound.timer[event];
    if (!holds) {
        if (!whole_race) t = 0.0f;
        return false;
    }
    if (t < 0.0f) return false;
    t += kStep;
    if (t < seconds) return false;
    // The timer moves on whatever the queue did with the event, so a latched rule doesn't try
    // again when the queue was full.
    snd_queue_speech(event, 3, kPhraseGap);
    t = latched ? -1.0f : 0.0f;
    return true;
}

// The car faces against the road at the road point nearest to it.
bool wrong_way(const PlayerCar &car) {
    const Scene *s = scene_current;
    if (!s || s->road_count <= 0) return false;
    int n = s->road_count < SCENE_MAX_ROAD_POINTS ? s->road_count : SCENE_MAX_ROAD_POINTS;
    int best = 0;
    float best_d2 = INFINITY;
    for (int i = 0; i < n; i++) {
        float dx = s->road[i].x - car.x, dy = s->road[i].y - car.y;
        float d2 = dx * dx + dy * dy;
        if (d2 < best_d2) {
            best_d2 = d2;
            best = i;
        }
    }
    // remainder() wraps any angle into -pi..pi in one step; NaN stays NaN.
    float d = (float)std::remainder((double)car.heading - ((double)s->road[best].direction + kPi), 2.0 * kPi);
    return std::fabs(d) < kPi / 4.0f;
}

// Null when there are no markers or the index is outside the list or the array; callers must test
// it.
const Marker *current_marker() {
    int m = g_race_state.current_marker;
    if (g_marks.marker_count <= 0 || m < 0 || m >= g_marks.marker_count || m >= MRK_MAX) return nullptr;
    return &g_marks.marker[m];
}

void announcer() {
    const PlayerCar &car = g_cars.car;
    const int mode = g_drv.race_mode;
    const int position = g_opp.player_position;
    bool against = wrong_way(car);
    rule(SPEECH_WRONG_WAY, against, 5.0f, false);
    rule(SPEECH_STANDING, car.speed < 1000.0f, 8.0f, false);
    if (mode == RACE_MODE_RACE || mode == RACE_MODE_ATTACK)
        rule(SPEECH_HURRY, g_race_rules.time_left <= 5.0f, 0.0f, true);
    // In race mode, five seconds in first place set the lead flag, and only then can losing the
    // lead be announced. That rule clears the flag again, so the next loss needs a new lead first.
    if (mode == RACE_MODE_RACE && rule(SPEECH_LEAD, position == 1, 5.0f, true)) g_race_sound.lead = 1;
    if (g_race_sound.lead) {
        if (rule(SPEECH_LEAD_LOST, position > 1, 5.0f, true)) g_race_sound.lead = 0;
    } else if (position == 1) {
        g_race_sound.timer[SPEECH_LEAD_LOST] = 0.0f;
    }
    if (mode == RACE_MODE_CONES) {
        // The count test matters: with no props, 0 >= 0 would announce success at once.
        rule(SPEECH_ALL_DOWN, g_props.count > 0 && g_props.knocked >= g_props.count, 0.0f, true, true);
        rule(SPEECH_CONES, g_race_state.timing != 0, 0.0f, true, true);
    }
    if (mode == RACE_MODE_SLALOM) {
        // In slalom the same phrase means the opposite for the props: all gates passed and not one
        // prop knocked.
        bool all = g_marks.gate_count > 0 && g_race_rules.gates_passed >= g_marks.gate_count && g_props.knocked == 0;
        rule(SPEECH_ALL_DOWN, all, 0.0f, true, true);
    }
    const Marker *mk = current_marker();
    rule(SPEECH_BEND, !against && mk && (mk->flags & kMarkerBend), 0.0f, true);
    // The time allowed grows with the car's grip: a grip of 1.0 allows 2.9 seconds of sliding, 0.5
    // allows 1.45.
    rule(SPEECH_SLIDE, f2i(car.slide_drift) != 0, 2.9f * car.spec.grip, true);
    // Last place means a position beyond the number of opponents, taken as at least 2: with five
    // opponents it is position 6, while with one opponent position 2 is not enough.
    int opponents = g_opp.count > 2 ? g_opp.count : 2;
    rule(SPEECH_LAST_PLACE, position > opponents, 8.0f, true);
    if (mode == RACE_MODE_RACE) rule(SPEECH_LAPPED, g_opp.lapped != 0, 2.0f, true);
    // No timer here: a strong contact asks in each step, and the queue's duplicate test keeps it
    // to one entry.
    if (g_collide.contact_level > 0.8f) snd_queue_speech(SPEECH_CAR_CONTACT, 3, kPhraseGap);
}

void engine_and_skid() {
    RaceSoundState &s = g_race_sound;
    const Marker *mk = current_marker();
    int effect = base_effect(mk && mk->shade == 1 ? SND_FX_ENGINE_SHADED : SND_FX_ENGINE);
    // Changes the sample of the running engine voice instead of starting a new one, so s.engine
    // keeps its handle. Without the base row the current sample stays.
    if (effect >= 0) snd_switch_sample(s.engine, effect);
    // Rises in a straight line with the revs: 2000 gives 28000 + 32768 = 60768.
    snd_set_pitch(s.engine, f2i(14.0f * g_cars.car.revs + 32768.0f));
    if (g_smoke.smoking && !g_car_place.tumble.active) {
        // The skid is started again whenever its voice has ended, for as long as the tyres smoke
        // and the car isn't tumbling.
        if (!snd_is_playing(s.skid)) {
            int skid = base_effect(SND_FX_SKID);
            s.skid = skid >= 0 ? play(skid) : -1;
        }
    } else {
        s.skid = snd_stop(s.skid);
    }
}

void result_phrase() {
    RaceSoundState &s = g_race_sound;
    // Set first and tested by snd_race_tick, so the result is queued once and not in each step
    // after the finish.
    s.race_end = 1;
    s.engine = snd_stop(s.engine);
    s.skid = snd_stop(s.skid);
    // A phrase still playing would, when it ends, take the result with it
    // off the front of the queue.
    s.queue.playing = snd_stop(s.queue.playing);
    // Emptied before the result is queued; a full queue would turn it away.
    s.queue.count = 0;
    int event;
    // Running out of time outranks the mode. Otherwise time attack is judged by whether a ghost
    // was saved, and the other modes by the player's position.
    if (g_race_loop.timeout_stop) event = SPEECH_NO_TIME;
    else if (g_drv.race_mode == RACE_MODE_ATTACK) event = g_race_state.ghost_saved ? SPEECH_WIN : SPEECH_LOSE;
    else event = g_opp.player_position == 1 ? SPEECH_WIN : SPEECH_LOSE;
    snd_queue_speech(event, 3, 0.0f);
}

// The sample of the front entry, or -1; its name for the log.
int choose_sample(const SpeechEvent &e, const char **name) {
    RaceSoundState &s = g_race_sound;
    int sample = -1;
    // A variant in range is taken as it is; any other value asks for rotation. Rotation starts
    // after the sample used last and skips missing ones: with three samples and last at 2, it
    // tries 0, 1, 2. When none exists the result is -1.
    if (e.variant >= 0 && e.variant < SND_SPEECH_SAMPLES) {
        sample = e.variant;
    } else {
        int &last = s.last_variant[e.event];
        for (int tries = 0; tries < SND_SPEECH_SAMPLES; tries++) {
            last = (last + 1) % SND_SPEECH_SAMPLES;
            if (sample_exists(s.speech_effect[e.event][last])) {
                sample = last;
                break;
            }
        }
    }
    const char *n = sample >= 0 ? SND_SPEECH_NAMES[e.event][sample] : nullptr;
    *name = n ? n : "-";
    return sample >= 0 ? s.speech_effect[e.event][sample] : -1;
}

void serve_queue() {
    SpeechQueue &q = g_race_sound.queue;
    // The phrase being spoken stays at the front until its voice ends, which also stops the same
    // event from being queued again meanwhile. The pause is counted from that moment.
    if (q.playing != -1) {
        if (!snd_is_playing(q.playing)) {
            q.playing = -1;
            remove_first();
            q.quiet = 0.0f;
        }
        return;
    }
    q.quiet += kStep;
    if (q.count <= 0) return;
    // The entry with the shortest delay goes first, the earlier one on a tie. It is swapped to the
    // front because remove_first can only drop that place.
    int soonest = 0;
    for (int i = 1; i < q.count; i++)
        if (q.entry[i].delay < q.entry[soonest].delay) soonest = i;
    SpeechEvent front = q.entry[soonest];
    q.entry[soonest] = q.entry[0];
    q.entry[0] = front;
    // An announcer phrase with its 0.7 s gap waits about 35 quiet steps; a delay of 0 can start at
    // once.
    if (front.delay > q.quiet) return;
    const char *name = "-";
    int effect = choose_sample(front, &name);
    int handle = effect >= 0 ? play(effect) : -1;
    if (sound_log())
        std::printf("voice  %6.2fs  event %2d  %s%s\n", (double)g_race_loop.race_clock, front.event, name,
                    handle > 0 ? "" : "  (no sample)");
    if (handle > 0) {
        q.playing = handle;
    } else {
        // A phrase that can't be played is dropped, so it doesn't block those behind it, and the
        // pause starts over.
        remove_first();
        q.quiet = 0.0f;
    }
}

}  // namespace

void snd_race_set_play(int (*fn)(int)) { g_play = fn; }
void snd_race_set_random(int (*source)()) { g_random = source; }

// Six entries repeat, starting at 2: track 1 gives 2, track 6 gives 7, track 7 gives 2 again, and
// track 0 wraps to 7.
int snd_track_song_entry(int track) { return ((track - 1) % 6 + 6) % 6 + 2; }

void snd_race_setup(const char *track_folder, int track) {
    RaceSoundState &s = g_race_sound;
    const char *base = "build/dec/GEN/SFXSBASE.DTR";
    // The base list must be loaded first: base_effect uses its row numbers directly as effect
    // numbers. Speech and the track's own list follow, and track_first marks where the latter
    // begins.
    s.base_count = snd_init("build/dec/SOUND", base);
    if (s.base_count == 0) std::fprintf(stderr, "note: no sound effects in %s\n", base);
    for (int e = 0; e < SND_SPEECH_EVENTS; e++)
        for (int k = 0; k < SND_SPEECH_SAMPLES; k++)
            s.speech_effect[e][k] = SND_SPEECH_NAMES[e][k] ? snd_effect_register(SND_SPEECH_NAMES[e][k], 1.0f, 0, 0, 0) : -1;
    char list[640];
    std::snprintf(list, sizeof list, "%s/MAP%dDAT.DTR", track_folder ? track_folder : "", track);
    s.track_first = snd_load_effect_list(list);

    int song;
    // GV_MUSIC names the song itself; the intro and the track only choose an entry in the CD track
    // table.
    if (env_get("GV_MUSIC")) song = env_int("GV_MUSIC", 0);
    else if (env_get("GV_INTRO")) song = dtr_cd_tracks(0);
    else song = dtr_cd_tracks(snd_track_song_entry(track));
    // Silent at first: the race's fade-in raises both levels.
    const Settings &c = g_settings;
    const float fade = 0.0f;
    float effects = (float)c.volume_fx / kVolumeUnit * fade;
    float music = (float)c.volume_cd / kVolumeUnit * ((float)c.volume_mu / kVolumeUnit) * fade;
    snd_set_volumes(effects, music);
    if (!env_get("GV_NOMUSIC")) mus_play("build/dec/MUSIC", song);
    snd_set_volumes(effects, music);
    if (sound_log()) std::printf("music: track %d plays MUSIC%d.HMP\n", track, song);
    // Registered once per process, so setting up another race doesn't add a second shutdown call.
    if (app_once(ONCE_SND_ATEXIT)) std::atexit(snd_shutdown);
}

void snd_race_start() {
    RaceSoundState &s = g_race_sound;
    s.engine = snd_stop(s.engine);
    s.skid = snd_stop(s.skid);
    // Stopped together with the queue's clearing; a handle left here would make serve_queue remove
    // the new race's first entry when the old phrase ended.
    s.queue.playing = snd_stop(s.queue.playing);
    for (int i = 0; i < SND_SCENERY_VOICES; i++) {
        s.scenery_voice[i] = snd_stop(s.scenery_voice[i]);
        s.scenery_distance[i] = 0.0f;
    }
    for (int i = 0; i < SND_OPPONENT_VOICES; i++) {
        s.opponent_voice[i] = snd_stop(s.opponent_voice[i]);
        s.opponent_distance[i] = 0.0f;
    }
    for (int e = 0; e < SND_SPEECH_EVENTS; e++) {
        s.timer[e] = 0.0f;
        s.last_variant[e] = random_variant();
    }
    int engine = base_effect(SND_FX_ENGINE);
    s.engine = engine >= 0 ? play(engine) : -1;
    // -1 matches no countdown step, so step 0 counts as new and its phrase is queued.
    s.countdown_step = -1;
    s.race_end = 0;
    s.queue.count = 0;
    s.lead = 0;
    // Starts with the pause already served, so the first phrase needn't wait for it.
    s.queue.quiet = kPhraseGap;
}

// Requests are dropped silently for an unknown event, a full queue, GV_NOSPEECH or an event
// already waiting; in the last case the first request's delay stands.
void snd_queue_speech(int event, int variant, float delay) {
    SpeechQueue &q = g_race_sound.queue;
    if (event < 0 || event >= SND_SPEECH_EVENTS || q.count >= SND_SPEECH_QUEUE || env_get("GV_NOSPEECH")) return;
    for (int i = 0; i < q.count; i++)
        if (q.entry[i].event == event) return;
    q.entry[q.count++] = SpeechEvent{event, variant, delay};
}

void snd_race_tick() {
    RaceSoundState &s = g_race_sound;
    const bool race_over = g_race_state.finished || g_race_loop.timeout_stop;
    if (race_over) {
        if (!s.race_end) result_phrase();
    } else {
        engine_and_skid();
        int clock = f2i(g_race_loop.race_clock);
        // The step doubles as the event number: clock values 0 and 1 give event 0, 2 and 3 give 1,
        // and 6 and 7 give 3, the last one. Each is queued once, with the fixed variant 0.
        int step = clock / 2;
        if (step != s.countdown_step && clock <= 7) {
            s.countdown_step = step;
            snd_queue_speech(step, 0, 0.0f);
        }
        if (g_race_state.started) announcer();
    }
    // Served after the rules, so a phrase queued in this step can also start in it.
    serve_queue();
    const PlayerCar &car = g_cars.car;
    // Must be set before the Doppler update, whose panning reads it.
    s.listener_heading = car.heading;
    snd_update_doppler(car.x, car.y, race_over ? 1 : 0);
    snd_capture_advance(kStep);
}

float snd_pan_for_point(float x, float y) {
    const RaceSoundState &s = g_race_sound;
    float dx = x - s.listener_x, dy = y - s.listener_y;
    float d = std::sqrt(dx * dx + dy * dy);
    // Closer than one unit the direction means little and the division could fail, so the sound is
    // centred; NaN ends here too.
    if (!(d >= 1.0f)) return 0.0f;
    float a = (dx * std::sin(s.listener_heading) - dy * std::cos(s.listener_heading)) / d;
    // The root widens small values and keeps the sign: 0.25 becomes 0.5 and -0.25 becomes -0.5,
    // still within -1 to 1.
    return a >= 0.0f ? std::sqrt(a) : -std::sqrt(-a);
}

void snd_update_doppler(float x, float y, int race_over) {
    RaceSoundState &s = g_race_sound;
    if (env_get("GV_DOPPLER_FPS")) {
        double fps = snd_switch_number("GV_DOPPLER_FPS", 0.0);
        // The shift comes from the distance covered in one step, so the scale adapts it to another
        // rate: 25 fps gives 2.
        if (fps > 1.0) s.doppler_scale = (float)(50.0 / fps);
    }
    // A jump of over 1000 units in one call, or the first call, would look like enormous speed.
    // The flag makes the loops below forget the old distances, so no shift is heard. It must be
    // worked out before the listener is overwritten.
    s.cut = !s.listener_known || distance(s.listener_x, s.listener_y, x, y) > 1000.0f;
    s.listener_x = x;
    s.listener_y = y;
    s.listener_known = 1;

    // Moving scenery: its sound number counts in the track's list.
    const int effects = snd_effect_count();
    for (int i = 0; i < SND_SCENERY_VOICES; i++) {
        const MovingObject *m = i < g_moving.count ? &g_moving.object[i] : nullptr;
        int effect = -1;
        // With track_first 40 and 50 effects in all, sounds 0 to 9 map to effects 40 to 49.
        // Anything else leaves -1, and the voice is stopped.
        if (m && m->object && m->sound >= 0 && m->sound < effects - s.track_first) effect = s.track_first + m->sound;
        float o = effect >= 0 ? distance(x, y, m->object->x, m->object->y) : 0.0f;
        if (effect < 0 || !(o < SND_SCENERY_RANGE)) {
            s.scenery_voice[i] = snd_stop(s.scenery_voice[i]);
            continue;
        }
        int &voice = s.scenery_voice[i];
        if (!snd_is_playing(voice)) {
            voice = play(effect);
            // A new voice has no earlier distance, so it starts without a shift.
            s.scenery_distance[i] = o;
        }
        float level = (SND_SCENERY_RANGE - o) / SND_SCENERY_RANGE;
        // Squared, so the sound fades quickly: at half the range the volume is a quarter.
        snd_set_volume(voice, level * level);
        snd_set_pan(voice, snd_pan_for_point(m->object->x, m->object->y));
        if (s.cut) s.scenery_distance[i] = o;
        // Coming nearer raises the pitch: 20 units in a step at scale 1 adds 180 to 65536.
        snd_set_pitch(voice, f2i((s.scenery_distance[i] - o) * s.doppler_scale * 9.0f + 65536.0f));
        s.scenery_distance[i] = o;
    }

    // Opponents: the three nearest within range, nearest first.
    const int count = g_opp.count < SND_OPPONENT_VOICES ? (g_opp.count > 0 ? g_opp.count : 0) : SND_OPPONENT_VOICES;
    float dist[SND_OPPONENT_VOICES] = {};
    int nearest[SND_NEAREST_OPPONENTS];
    int heard = 0;
    const bool silent = race_over || env_get("GV_NOOPPSOUND") != nullptr;
    for (int i = 0; i < count; i++) {
        dist[i] = distance(x, y, g_opp.opp[i].x, g_opp.opp[i].y);
        if (silent || !(dist[i] < SND_OPPONENT_RANGE)) continue;
        // Insertion into a short sorted list: with distances 400, 900 and 1500 held, 600 takes the
        // second place, 900 moves down and 1500 drops out. On equal distances the lower number
        // stays ahead.
        int at = heard;
        while (at > 0 && dist[i] < dist[nearest[at - 1]]) at--;
        if (at >= SND_NEAREST_OPPONENTS) continue;
        for (int k = (heard < SND_NEAREST_OPPONENTS ? heard : SND_NEAREST_OPPONENTS - 1); k > at; k--)
            nearest[k] = nearest[k - 1];
        nearest[at] = i;
        if (heard < SND_NEAREST_OPPONENTS) heard++;
    }
    const float clock = g_race_loop.race_clock;
    const bool moving = g_race_state.started || g_drv.intro;
    bool audible[SND_OPPONENT_VOICES] = {};
    float log_shift = 0.0f;
    for (int k = 0; k < heard; k++) {
        int i = nearest[k];
        audible[i] = true;
        const Opponent &o = g_opp.opp[i];
        int &voice = s.opponent_voice[i];
        if (!snd_is_playing(voice)) {
            int effect = base_effect(SND_FX_OPPONENT);
            voice = effect >= 0 ? play(effect) : -1;
            s.opponent_distance[i] = dist[i];
        }
        if (s.cut) s.opponent_distance[i] = dist[i];
        float level = (SND_OPPONENT_RANGE - dist[i]) / SND_OPPONENT_RANGE;
        snd_set_volume(voice, level * level * kOpponentLevel);
        snd_set_pan(voice, snd_pan_for_point(o.x, o.y));
        // Before the start the cars stand still, so their engines are revved by a sine of the
        // clock instead, each at its own rate; opponent 0 stays at 0.
        float base = moving ? o.speed : std::sin((float)i * 0.5f * clock) * 15000.0f;
        float shift = (s.opponent_distance[i] - dist[i]) * 9.0f * s.doppler_scale;
        // A speed of 10000 gives 24000 + 13568 = 37568 before the Doppler shift.
        snd_set_pitch(voice, f2i(base * 2.4f + 13568.0f + shift));
        if (k == 0) log_shift = shift;
    }
    for (int i = 0; i < SND_OPPONENT_VOICES; i++) {
        // Cars that have left the nearest few lose their voice. Distances are stored for silent
        // cars as well, so they are never out of date when one is heard again.
        if (!audible[i]) s.opponent_voice[i] = snd_stop(s.opponent_voice[i]);
        if (i < count) s.opponent_distance[i] = dist[i];
    }

    if (env_get("GV_DOPPLERLOG") && s.doppler_calls % 10 == 0 && heard > 0) {
        int i = nearest[0];
        float engine = g_opp.opp[i].speed * 2.4f + 13568.0f;
        double percent = engine != 0.0f ? (double)log_shift / (double)engine * 100.0 : 0.0;
        std::printf("doppler %6.2fs  nearest car %d  %6.0f units  engine %6.0f  shift %+6.0f (%+.1f%%)%s\n",
                    (double)clock, i, (double)dist[i], (double)engine, (double)log_shift, percent,
                    s.cut ? "  CUT" : "");
    }
    s.doppler_calls++;
}

// Forgets the voice handles without stopping the voices, and clears the play and random functions,
// so those must be set after this call.
void snd_race_reset_run() {
    g_race_sound = RaceSoundState{};
    g_play = nullptr;
    g_random = nullptr;
}

// Lasts until the next snd_race_tick, which writes the car's heading over it.
void snd_race_set_listener(float heading) { g_race_sound.listener_heading = heading; }
// The tick only adjusts the engine voice and doesn't start one, so the engine stays silent until
// snd_race_start.
void snd_race_stop_engine() { g_race_sound.engine = snd_stop(g_race_sound.engine); }
