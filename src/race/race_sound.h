// The sound of a race of the first game: the player's engine and skid, the
// nearest opponents' engines and the moving scenery's loops with distance,
// stereo position and Doppler shift, the announcer's speech with a queue
// that keeps phrases apart, and the race's FM song.
//
// Effect numbers of a race: the rows of GEN/SFXSBASE.DTR from 0, then the
// speech samples, then the rows of the track's own list.
#pragma once

#include <cstdint>

#include "audio/song_table.h"

// Base rows the race plays by number.
enum SndRaceEffect {
    SND_FX_SKID = 0,
    SND_FX_BUMP = 1,
    SND_FX_OPPONENT = 2,
    SND_FX_ENGINE = 3,
    SND_FX_CONE = 5,
    SND_FX_ENGINE_SHADED = 7,  // inside markers whose shade value is 1
    SND_FX_GATE = 9,
};

constexpr int SND_SPEECH_EVENTS = 27;
constexpr int SND_SPEECH_SAMPLES = 3;  // per event, at most
constexpr int SND_SPEECH_QUEUE = 8;
constexpr int SND_SCENERY_VOICES = 8;
constexpr int SND_OPPONENT_VOICES = 9;
constexpr int SND_NEAREST_OPPONENTS = 3;
constexpr float SND_SCENERY_RANGE = 40000.0f;
constexpr float SND_OPPONENT_RANGE = 35000.0f;
constexpr float SND_DOPPLER_SCALE = 1.6666666f;  // 50 steps a second over 30

// Announcer events, as the race queues them.
enum SndSpeech {
    SPEECH_THREE = 0,
    SPEECH_TWO = 1,
    SPEECH_ONE = 2,
    SPEECH_GO = 3,
    SPEECH_CHECKPOINT = 4,
    SPEECH_LAP = 5,
    SPEECH_LAP_RECORD = 7,
    SPEECH_BEATEN = 8,
    SPEECH_CRASH = 9,
    SPEECH_SLIDE = 10,
    SPEECH_WIN = 11,
    SPEECH_LOSE = 12,
    SPEECH_LAST_PLACE = 13,
    SPEECH_WELL_DONE = 14,
    SPEECH_CAR_CONTACT = 15,
    SPEECH_WRONG_WAY = 16,
    SPEECH_STANDING = 17,
    SPEECH_CONES = 19,
    SPEECH_BEND = 20,
    SPEECH_LEAD = 21,
    SPEECH_HURRY = 22,
    SPEECH_LAPPED = 23,
    SPEECH_LEAD_LOST = 24,
    SPEECH_NO_TIME = 25,
    SPEECH_ALL_DOWN = 26,
};

// The samples of each event, registered in this order (null where an event
// has fewer than three).
inline constexpr const char *SND_SPEECH_NAMES[SND_SPEECH_EVENTS][SND_SPEECH_SAMPLES] = {
    {"three", nullptr, nullptr},
    {"two", nullptr, nullptr},
    {"one", nullptr, nullptr},
    {"go", nullptr, nullptr},
    {"check0", "check1", "check2"},
    {"lap0", "lap1", "lap2"},
    {nullptr, nullptr, nullptr},
    {"newlap0", "newlap1", "newlap2"},
    {"beat0", "beat1", nullptr},
    {"crash0", "crash1", "crash2"},
    {"skid0", "skid1", nullptr},
    {"win0", "win1", "win2"},
    {"lose0", "lose1", "lose2"},
    {"bad0", "bad1", "bad2"},
    {"well0", "well1", nullptr},
    {"hitcar0", "hitcar1", nullptr},
    {"back0", "back1", nullptr},
    {"stop0", "stop1", nullptr},
    {nullptr, nullptr, nullptr},
    {"cones0", "cones1", "cones2"},
    {"bend0", "bend1", "bend2"},
    {"lead0", "lead1", "lead2"},
    {"hurry0", "hurry1", "hurry2"},
    {"lapped0", nullptr, nullptr},
    {"loslea0", "loslea1", "loslea2"},
    {"notime0", "notime1", nullptr},
    {"all0", "all1", "all2"},
};

struct SpeechEvent {
    int32_t event;    // 0..26
    int32_t variant;  // 0..2 that sample; 3 the event's next sample in rotation
    float delay;      // seconds of quiet needed before it may start
};

struct SpeechQueue {
    int32_t count = 0;
    SpeechEvent entry[SND_SPEECH_QUEUE] = {};
    float quiet = 0;       // seconds since the last phrase ended
    int32_t playing = -1;  // the handle of the phrase playing, -1 none
};

struct RaceSoundState {
    float listener_x = 0, listener_y = 0, listener_heading = 0;
    int32_t cut = 0;             // the listener jumped (or was not known)
    int32_t listener_known = 0;
    int32_t scenery_voice[SND_SCENERY_VOICES];
    float scenery_distance[SND_SCENERY_VOICES] = {};
    int32_t opponent_voice[SND_OPPONENT_VOICES];
    float opponent_distance[SND_OPPONENT_VOICES] = {};
    int32_t base_count = 0;      // rows of the base list
    int32_t track_first = 0;     // the first effect of the track's list
    int32_t lead = 0;
    int32_t race_end = 0;
    SpeechQueue queue;
    float timer[SND_SPEECH_EVENTS] = {};  // -1 = said, waiting to be re-armed
    int32_t last_variant[SND_SPEECH_EVENTS] = {};
    int32_t speech_effect[SND_SPEECH_EVENTS][SND_SPEECH_SAMPLES];  // -1 none
    int32_t engine = -1;         // the player's engine voice, -1 for none
    int32_t skid = -1;
    int32_t countdown_step = -1;
    float doppler_scale = SND_DOPPLER_SCALE;
    int32_t doppler_calls = 0;   // for GV_DOPPLERLOG's every tenth call

    RaceSoundState() {
        for (int32_t &v : scenery_voice) v = -1;
        for (int32_t &v : opponent_voice) v = -1;
        for (auto &event : speech_effect)
            for (int32_t &e : event) e = -1;
    }
};
using RaceSoundRun = RaceSoundState;
extern RaceSoundState g_race_sound;

// Sets up the race's sound when a race is loaded.
void snd_race_setup(const char *track_folder, int track);
// One 0.02 s step's sound: engines, skids, the countdown, the announcer,
// the queue, Doppler, and the capture's advance.
void snd_race_tick();

// Queues a phrase of the announcer: `variant` 0..2 a sample, 3 the next in
// rotation; it may start after `delay` seconds of quiet.
void snd_queue_speech(int event, int variant, float delay);
// The race start, restart or replay: every race voice stopped, the engine
// started again, the announcer's timers and queue cleared.
void snd_race_start();
// The moving scenery's and the opponents' voices for the listener at (x, y).
void snd_update_doppler(float x, float y, int race_over);
// The stereo position (-1 left .. +1 right) of a point for the listener.
float snd_pan_for_point(float x, float y);

// Seams for tests: the start of a voice (snd_play when null) and the source
// of the speech's random variants (0..2 after % 3; a random one when null).
void snd_race_set_play(int (*play)(int effect));
void snd_race_set_random(int (*source)());

// The heading the race's sound is heard with (the intro's camera).
void snd_race_set_listener(float heading);
// The player's engine voice stopped (the intro's race has no player).
void snd_race_stop_engine();

void snd_race_reset_run();

// The song table's entry of a track's song (audio/song_table.h):
// (track - 1) mod 6 + 2.
int snd_track_song_entry(int track);
