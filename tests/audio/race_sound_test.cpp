// The race's sound on a fake race: the announcer's queue and rules, the
// engine, the result phrase, the Doppler voices, the pan and the songs.
// Voices are started through a recording seam over the real mixer, which
// runs in capture mode.
#include <cmath>
#include <memory>

#include "audio_fixture.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/collisions.h"
#include "race/moving.h"
#include "race/opponents.h"
#include "race/race_sound.h"
#include "race/rules.h"
#include "world/scene.h"
#include "world/spline.h"

namespace {

// One sound start: the effect number asked for and the race clock at that moment, so tests can
// measure gaps between phrases in race time.
struct Played {
    int effect;
    float clock;
};
// Global because the play hook is a plain function with no context. Emptied in SetUp and again at
// the end of start_race.
std::vector<Played> g_played;

// Notes the start, then passes it on to the real mixer, so the handle returned names a real voice
// that voice_of and snd_is_playing can look at.
int record_play(int effect) {
    g_played.push_back({effect, g_race_loop.race_clock});
    return snd_play(effect);
}
// Replaces the random source, so a choice of sample comes out the same in each run.
int always_zero() { return 0; }

constexpr float kPi = 3.14159265f;

struct RaceSoundTest : AudioTest {
    std::unique_ptr<Scene> scene;
    Drawable scenery[2] = {};

    void SetUp() override {
        AudioTest::SetUp();
        g_played.clear();
        sw("GV_NOMUSIC", "1");
        sw("GV_SNDWAV", capture_path());
        sw("GV_SFXLP", "0");
    }
    void TearDown() override {
        // The scene belongs to this fixture and is destroyed with it, so the global pointer must
        // be cleared first or it would dangle into the next test.
        scene_current = nullptr;
        AudioTest::TearDown();
    }

    // The base list and its samples, every speech sample but those of
    // `missing_event`, and track 1's list.
    void write_sounds(int missing_event = SPEECH_WELL_DONE, size_t base_rows = 10) {
        // Fewer base_rows shortens the list alone. The samples of all its rows are still written
        // below, so a sound that stays silent is silent because of its missing row, not a missing
        // file.
        std::vector<MkSfx> base(mk_race_base_sfx().begin(), mk_race_base_sfx().begin() + (long)base_rows);
        put_text("GEN/SFXSBASE.DTR", mk_sfx_list_text(base));
        for (const MkSfx &e : mk_race_base_sfx()) put("SOUND/" + e.name + ".RAW", mk_raw_square(2000, 20, 100, 156));
        for (int e = 0; e < SND_SPEECH_EVENTS; e++) {
            for (const char *name : SND_SPEECH_NAMES[e]) {
                // A null name is an unused sample slot of the event.
                if (!name || e == missing_event) continue;
                std::string upper = name;
                for (char &c : upper) c = (char)std::toupper((unsigned char)c);
                // Shorter than one step: a phrase ends in the step after it starts.
                put("SOUND/" + upper + ".RAW", mk_raw_square(100, 10, 100, 156));
            }
        }
        put_text("MAP1/MAP1DAT.DTR", mk_sfx_list_text(mk_track_sfx()));
        for (const MkSfx &e : mk_track_sfx()) put("SOUND/" + e.name + ".RAW", mk_raw_square(1000, 30, 110, 146));
    }

    // A race after its countdown: the player second of no opponents (no
    // lead, not last), moving, plenty of time.
    void start_race(int missing_event = SPEECH_WELL_DONE) {
        write_sounds(missing_event);
        snd_race_setup("build/dec/MAP1", 1);
        // The hooks go in before snd_race_start, so the sounds it starts pass through the
        // recording too. The clear at the end then drops them, and tests count from an empty
        // record.
        snd_race_set_play(record_play);
        snd_race_set_random(always_zero);
        g_drv.race_mode = RACE_MODE_RACE;
        g_opp.player_position = 2;
        g_opp.count = 0;
        g_cars.car.speed = 5000.0f;
        g_cars.car.spec.grip = 1.0f;
        snd_race_start();
        g_race_loop.race_clock = 8.0f;
        g_race_state.started = 1;
        // Marks the countdown as already spoken, to agree with a clock of 8 s. The countdown test
        // sets this back to -1 together with the clock.
        g_race_sound.countdown_step = 3;
        g_played.clear();
    }

    void tick(int steps = 1) {
        for (int i = 0; i < steps; i++) {
            // One step is 0.02 s, so 50 steps make a second. The clock moves before the tick:
            // after start_race the first tick sees 8.02, not 8.00.
            g_race_loop.race_clock += 0.02f;
            // Derived from the clock on each step, so a test that winds the clock back below 6 s
            // is in the countdown again without setting the flag itself.
            g_race_state.started = g_race_loop.race_clock >= 6.0f;
            snd_race_tick();
        }
    }

    // The events whose samples were played, in order.
    std::vector<int> spoken() const {
        std::vector<int> events;
        // Plays that are not speech, such as the engine, match no slot of the table and drop out
        // here.
        for (const Played &p : g_played)
            for (int e = 0; e < SND_SPEECH_EVENTS; e++)
                for (int k = 0; k < SND_SPEECH_SAMPLES; k++)
                    if (g_race_sound.speech_effect[e][k] == p.effect) events.push_back(e);
        return events;
    }
    // The clock times at which any sample of the event was started. Its size is thus how often the
    // event was spoken.
    std::vector<float> spoken_at(int event) const {
        std::vector<float> at;
        for (const Played &p : g_played)
            for (int k = 0; k < SND_SPEECH_SAMPLES; k++)
                if (g_race_sound.speech_effect[event][k] == p.effect) at.push_back(p.clock);
        return at;
    }
    bool queued(int event) const {
        // Entries from count on are leftovers and must not be read as queued.
        for (int i = 0; i < g_race_sound.queue.count; i++)
            if (g_race_sound.queue.entry[i].event == event) return true;
        return false;
    }

    // A road of one point at the origin in direction `direction`.
    void road(float direction) {
        // A second call frees the previous scene, so scene_current has to be set again below
        // before the next tick. With a single point, its direction is the road's direction
        // wherever the car is.
        scene = std::make_unique<Scene>();
        scene->road_count = 1;
        scene->road[0] = RoadPoint{direction, 0.0f, 0.0f, 0};
        scene_current = scene.get();
    }
};

// The low bits of a handle are the voice's slot, which needs SND_VOICES to be a power of two. Zero
// and negative handles mean no voice and give null.
const SfxVoice *voice_of(int handle) { return handle > 0 ? snd_voice(handle & (SND_VOICES - 1)) : nullptr; }

}  // namespace

// Effect numbers follow the order of registering: the base rows take 0 to 9, speech 10 to 67 and
// the track's four rows 68 to 71. A sample slot that holds nothing is -1.
TEST_F(RaceSoundTest, SetUpRegistersBaseRowsThenSpeechThenTheTrackList) {
    write_sounds();
    snd_race_setup("build/dec/MAP1", 1);
    const RaceSoundState &s = g_race_sound;
    EXPECT_EQ(s.base_count, 10);
    EXPECT_EQ(s.speech_effect[SPEECH_THREE][0], 10);
    EXPECT_EQ(s.speech_effect[SPEECH_THREE][1], -1);
    EXPECT_EQ(s.speech_effect[SPEECH_CHECKPOINT][0], 14);
    EXPECT_EQ(s.speech_effect[6][0], -1);
    EXPECT_EQ(s.speech_effect[SPEECH_ALL_DOWN][2], 67);
    EXPECT_EQ(s.track_first, 68);
    EXPECT_EQ(snd_effect_count(), 72);
    EXPECT_STREQ(snd_effect(67)->name, "all2");
    EXPECT_STREQ(snd_effect(71)->name, "TRKVAN");
}

TEST_F(RaceSoundTest, QueueDropsTheNinthAndADuplicate) {
    start_race();
    // Events 4 to 11 fill the eight places. Event 6 among them has no sample, so the queue does
    // not look for samples when it accepts an event.
    for (int e = 4; e < 12; e++) snd_queue_speech(e, 3, 0.7f);
    EXPECT_EQ(g_race_sound.queue.count, 8);
    snd_queue_speech(20, 3, 0.7f);
    EXPECT_EQ(g_race_sound.queue.count, 8);
    EXPECT_FALSE(queued(20));

    // Shrinks the queue to its first entry, event 4. With seven places free, the refusals that
    // follow cannot come from a full queue. The repeat is refused although its other arguments
    // differ.
    g_race_sound.queue.count = 1;
    snd_queue_speech(4, 0, 0.0f);
    EXPECT_EQ(g_race_sound.queue.count, 1) << "event 4 is already queued";
    for (int bad : {-1, 27}) snd_queue_speech(bad, 0, 0.0f);
    EXPECT_EQ(g_race_sound.queue.count, 1);

    // The switch acts on queueing: event 5 is valid, not queued and has room, yet is not taken.
    sw("GV_NOSPEECH", "1");
    snd_queue_speech(5, 0, 0.0f);
    EXPECT_EQ(g_race_sound.queue.count, 1);
}

TEST_F(RaceSoundTest, ShorterDelayPlaysFirstOnceItsQuietHasPassed) {
    start_race();
    g_race_sound.queue.quiet = 0.0f;
    // The lap is queued first and has the longer delay, so the order of playing shows that the
    // delay decides and not the arrival.
    snd_queue_speech(SPEECH_LAP, 3, 0.7f);
    snd_queue_speech(SPEECH_CHECKPOINT, 3, 0.2f);
    const float start = g_race_loop.race_clock;
    // 60 steps are 1.2 s, enough for both phrases, which need about 0.2 + 0.02 + 0.7 = 0.92 s.
    tick(60);
    ASSERT_EQ(spoken(), (std::vector<int>{SPEECH_CHECKPOINT, SPEECH_LAP}));
    // 0.2 s of quiet is ten steps; the phrase then ends in the next step and
    // the lap waits for 0.7 s of quiet after it.
    EXPECT_NEAR(g_played[0].clock - start, 0.2f, 0.021f);
    // The tolerance is two steps, since both the end of the first phrase and the start of the
    // second fall on whole steps.
    EXPECT_NEAR(g_played[1].clock - g_played[0].clock, 0.02f + 0.7f, 0.041f);
}

TEST_F(RaceSoundTest, EventWithoutSamplesIsLoggedAndRemovedAtOnce) {
    start_race(SPEECH_WELL_DONE);
    sw("GV_SNDLOG", "1");
    g_race_sound.queue.quiet = 0.0f;
    // Both events have no delay, and the one without samples goes first. It uses up the step at
    // 8.02 and the lap follows at 8.04, so a missing phrase costs one step and does not block the
    // queue.
    snd_queue_speech(SPEECH_WELL_DONE, 3, 0.0f);
    snd_queue_speech(SPEECH_LAP, 0, 0.0f);
    testing::internal::CaptureStdout();
    tick(2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("voice    8.02s  event 14  -  (no sample)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("voice    8.04s  event  5  lap0\n"), std::string::npos) << out;
    EXPECT_EQ(spoken(), (std::vector<int>{SPEECH_LAP}));
}

TEST_F(RaceSoundTest, RotationSkipsMissingSamplesAndKeepsItsPlace) {
    // Event 10 has two samples (skid0, skid1): from last variant 0 the
    // rotation says skid1, then skid0 (the missing third is passed over).
    start_race();
    g_race_sound.queue.quiet = 1.0f;
    std::vector<int> samples;
    for (int i = 0; i < 3; i++) {
        snd_queue_speech(SPEECH_SLIDE, 3, 0.0f);
        // Three steps let the phrase start and end, so the next one is queued with nothing
        // playing.
        tick(3);
        samples.push_back(g_played.back().effect);
    }
    const int *fx = g_race_sound.speech_effect[SPEECH_SLIDE];
    EXPECT_EQ(samples, (std::vector<int>{fx[1], fx[0], fx[1]}));
}

TEST_F(RaceSoundTest, StandingStillAsksAtEightAndSixteenSeconds) {
    start_race();
    // Back to the moment the race starts, so the standing time is counted from 6 s.
    g_race_loop.race_clock = 6.0f;
    g_cars.car.speed = 0.0f;
    // 1000 steps are 20 s, up to a clock of 26. The two questions fall at 14 and 22, and any
    // repeat in between would break the count.
    tick(1000);
    std::vector<float> at = spoken_at(SPEECH_STANDING);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], 6.0f + 8.0f, 0.05f);
    EXPECT_NEAR(at[1], 6.0f + 16.0f, 0.05f);
}

TEST_F(RaceSoundTest, WrongWayOnlyAgainstTheRoad) {
    struct Case {
        const char *what;
        float road, heading;
        bool wrong;
    };
    const Case cases[] = {
        {"along the road", 0.5f, 0.5f, false},
        {"against the road", 0.5f, 0.5f + kPi, true},
        {"against, a little off", 0.5f, 0.5f + kPi - 0.6f, true},
        {"across the road", 0.5f, 0.5f + kPi / 2, false},
        // The driver turns a reversed track's road directions by pi; its
        // right way is then the turned direction, whatever its winding.
        {"reversed track, driven its way", 3.0f + kPi, 3.0f + kPi, false},
        {"reversed track, heading wrapped", 3.0f + kPi, 3.0f + kPi - 2 * kPi, false},
        {"reversed track, heading many turns on", 3.0f + kPi, 3.0f + kPi + 8 * kPi, false},
        {"reversed track, against it", 3.0f + kPi, 3.0f, true},
    };
    for (const Case &c : cases) {
        start_race();
        road(c.road);
        g_cars.car.heading = c.heading;
        // Six seconds, one more than the five the car must go the wrong way before it is told.
        // Headings are compared as angles on a circle, so whole turns such as 8 pi must not
        // matter. Being off by pi - 0.6 still counts as wrong, by pi / 2 does not.
        tick(6 * 50);
        std::vector<float> at = spoken_at(SPEECH_WRONG_WAY);
        EXPECT_EQ(!at.empty(), c.wrong) << c.what;
        if (c.wrong) {
            EXPECT_NEAR(at[0] - 8.0f, 5.0f, 0.05f) << c.what;
        }
    }
}

TEST_F(RaceSoundTest, LatchedRulesSpeakOnceUntilTheirConditionEnds) {
    start_race();
    g_race_rules.time_left = 4.0f;
    // The time stays low for two seconds, a hundred steps, but the phrase comes once. It can come
    // again after time_left has gone back up, as the next lines do.
    tick(100);
    EXPECT_EQ(spoken_at(SPEECH_HURRY).size(), 1u);
    g_race_rules.time_left = 9.0f;  // a checkpoint added time
    tick(5);
    g_race_rules.time_left = 4.0f;
    tick(50);
    EXPECT_EQ(spoken_at(SPEECH_HURRY).size(), 2u);

    // The lead: after 5 s first, then lost for 5 s.
    g_race_rules.time_left = 20.0f;
    g_opp.player_position = 1;
    // 260 steps are 5.2 s, just over the 5 s for which the lead must be held, or later be lost.
    tick(260);
    EXPECT_EQ(spoken_at(SPEECH_LEAD).size(), 1u);
    EXPECT_EQ(g_race_sound.lead, 1);
    g_opp.player_position = 3;
    g_opp.count = 5;
    tick(260);
    EXPECT_EQ(spoken_at(SPEECH_LEAD_LOST).size(), 1u);
    EXPECT_EQ(g_race_sound.lead, 0);
    tick(260);
    EXPECT_EQ(spoken_at(SPEECH_LEAD_LOST).size(), 1u) << "the lead was not held again";
}

TEST_F(RaceSoundTest, EnginePitchFollowsTheRevsAndTheShadedMarkers) {
    start_race();
    g_cars.car.revs = 3000.0f;
    tick();
    const SfxVoice *v = voice_of(g_race_sound.engine);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->effect, snd_effect(SND_FX_ENGINE));
    // At 3000 revs this is 14 x 3000 + 32768 = 74768, or 1.1409 in units of 65536, and half of
    // that, 0.5704, is the voice's step.
    EXPECT_NEAR(v->step, (14.0 * 3000 + 32768) / 65536.0 * 0.5, 1e-12);

    g_marks.marker_count = 2;
    g_marks.marker[1].shade = 1;
    g_race_state.current_marker = 1;
    tick();
    // The voice is looked up again from the handle, because a change of effect may put the engine
    // on another voice. Shade 1 alone changes it here: shade 2 gives the plain engine back.
    EXPECT_EQ(voice_of(g_race_sound.engine)->effect, snd_effect(SND_FX_ENGINE_SHADED));
    g_marks.marker[1].shade = 2;
    tick();
    EXPECT_EQ(voice_of(g_race_sound.engine)->effect, snd_effect(SND_FX_ENGINE));
}

TEST_F(RaceSoundTest, ShortBaseListPlaysNoSpeechAsAnEngine) {
    // With two base rows the speech samples start at number 2, so the engine's fixed number would
    // name a phrase. The number must therefore be checked against base_count and not against the
    // count of all effects.
    write_sounds(SPEECH_WELL_DONE, 2);
    snd_race_setup("build/dec/MAP1", 1);
    snd_race_set_play(record_play);
    snd_race_start();
    EXPECT_EQ(g_race_sound.base_count, 2);
    EXPECT_EQ(g_race_sound.engine, -1);
    EXPECT_TRUE(g_played.empty());
}

TEST_F(RaceSoundTest, MissingBaseListGivesANoteAndSilence) {
    testing::internal::CaptureStderr();
    // No file has been written, so the list cannot be found. Its folder GEN is looked for beside
    // the map's folder, not inside it.
    snd_race_setup("build/dec/MAP1", 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("note: no sound effects in build/dec/GEN/SFXSBASE.DTR\n"), std::string::npos) << err;
    snd_race_start();
    tick(10);
    EXPECT_EQ(g_race_sound.engine, -1);
}

TEST_F(RaceSoundTest, ResultPhraseIsSaidOnceEvenOverAPhrasePlaying) {
    struct Case {
        const char *what;
        int mode, position, ghost_saved, timeout;
        int event;
    };
    const Case cases[] = {
        {"won", RACE_MODE_RACE, 1, 0, 0, SPEECH_WIN},
        {"lost", RACE_MODE_RACE, 2, 0, 0, SPEECH_LOSE},
        {"time ran out", RACE_MODE_RACE, 1, 0, 1, SPEECH_NO_TIME},
        {"attack, new best", RACE_MODE_ATTACK, 4, 1, 0, SPEECH_WIN},
        {"attack, slower", RACE_MODE_ATTACK, 1, 0, 0, SPEECH_LOSE},
    };
    for (const Case &c : cases) {
        start_race();
        g_drv.race_mode = c.mode;
        // A long phrase that is still playing when the race ends.
        put("SOUND/LONG.RAW", mk_raw_square(20000, 10, 100, 156));
        // Puts a crash phrase at the head of the queue as if it were being spoken. It is started
        // with snd_play directly, past the recording, so spoken() holds the result phrase alone.
        g_race_sound.queue.entry[0] = SpeechEvent{SPEECH_CRASH, 0, 0.0f};
        g_race_sound.queue.count = 1;
        g_race_sound.queue.playing = snd_play(snd_effect_register("LONG", 1.0f, 0, 0, 0));
        g_opp.player_position = c.position;
        g_race_state.ghost_saved = c.ghost_saved;
        g_race_state.finished = !c.timeout;
        g_race_loop.timeout_stop = c.timeout;
        // Two seconds in the ended state, in which the result must be said exactly once. A timeout
        // outranks first place, and in attack mode the saved ghost decides and the position is
        // ignored: fourth with a new best wins.
        tick(100);
        EXPECT_EQ(spoken(), (std::vector<int>{c.event})) << c.what;
        EXPECT_EQ(g_race_sound.engine, -1) << c.what;
        // start_race does not clear these two flags, so without this the next case would begin
        // with a race already over.
        g_race_state.finished = 0;
        g_race_loop.timeout_stop = 0;
    }
}

TEST_F(RaceSoundTest, OnlyTheThreeNearestOpponentsWithinRangeAreHeard) {
    start_race();
    struct Case {
        float distance;
        bool heard;
    };
    // In index order; the fourth nearest (4000) and those out of range are silent.
    const Case cases[] = {{3000, true}, {35000, false}, {1000, true}, {4000, false},
                          {2000, true}, {34999, false}, {36000, false}};
    g_opp.count = 7;
    for (int i = 0; i < 7; i++) {
        g_opp.opp[i].x = cases[i].distance;
        g_opp.opp[i].y = 0.0f;
    }
    // The first two arguments are the listener's place, here the origin, so each x is the
    // distance. 1000, 2000 and 3000 are the three nearest; 4000 is well within range and still
    // silent.
    snd_update_doppler(0.0f, 0.0f, 0);
    for (int i = 0; i < 7; i++) EXPECT_EQ(snd_is_playing(g_race_sound.opponent_voice[i]) != 0, cases[i].heard) << i;

    // Nearer ones come: the far one falls silent.
    g_opp.opp[5].x = 10.0f;
    // The three nearest are now 10, 1000 and 2000, which leaves out opponent 0 at 3000.
    snd_update_doppler(0.0f, 0.0f, 0);
    EXPECT_TRUE(snd_is_playing(g_race_sound.opponent_voice[5]));
    EXPECT_FALSE(snd_is_playing(g_race_sound.opponent_voice[0]));

    // A race that is over, or the switch, silences them all.
    snd_update_doppler(0.0f, 0.0f, 1);
    for (int i = 0; i < 7; i++) EXPECT_FALSE(snd_is_playing(g_race_sound.opponent_voice[i])) << i;
    sw("GV_NOOPPSOUND", "1");
    // The race counts as running again, so the switch alone keeps the voices silent.
    snd_update_doppler(0.0f, 0.0f, 0);
    for (int i = 0; i < 7; i++) EXPECT_FALSE(snd_is_playing(g_race_sound.opponent_voice[i])) << i;
}

TEST_F(RaceSoundTest, OpponentPitchAndVolumeWithDoppler) {
    start_race();
    g_opp.count = 1;
    g_opp.opp[0].x = 17500.0f;
    g_opp.opp[0].speed = 10000.0f;
    snd_update_doppler(0.0f, 0.0f, 0);  // the first call is a cut: no shift
    const SfxVoice *v = voice_of(g_race_sound.opponent_voice[0]);
    ASSERT_NE(v, nullptr);
    // 17500 is half the range of 35000, and half way out a quarter of the loudness is left.
    EXPECT_FLOAT_EQ(v->volume, 0.25f * 0.71877193f);
    EXPECT_NEAR(v->step * 2.0 * 65536.0, 10000.0 * 2.4 + 13568.0, 1.0);
    // 100 units nearer in one step: 100 x 9 x 50/30 higher.
    g_opp.opp[0].x = 17400.0f;
    snd_update_doppler(0.0f, 0.0f, 0);
    EXPECT_NEAR(v->step * 2.0 * 65536.0, 10000.0 * 2.4 + 13568.0 + 1500.0, 1.0);
    // GV_DOPPLER_FPS sets the scale to 50 over its number.
    sw("GV_DOPPLER_FPS", "50");
    g_opp.opp[0].x = 17300.0f;
    snd_update_doppler(0.0f, 0.0f, 0);
    // 100 x 9 x 50/50 = 900. The 1500 of the step before is gone: the shift comes from the last
    // step's change of distance and does not add up.
    EXPECT_NEAR(v->step * 2.0 * 65536.0, 10000.0 * 2.4 + 13568.0 + 900.0, 1.0);
}

TEST_F(RaceSoundTest, SceneryLoopsUseTheTrackListAndCheckTheSoundNumber) {
    start_race();
    struct Case {
        int sound;
        float distance;
        int effect;  // -1 silent
    };
    const int first = g_race_sound.track_first;
    // The sound number counts from the track's first effect, and its list has four rows: 3 is the
    // last valid number, 4 and -1 lie just outside. The range ends before 40000, so 39999 is heard
    // and 40000 is not.
    const Case cases[] = {{3, 20000, first + 3}, {0, 39999, first}, {1, 40000, -1},
                          {4, 100, -1},        {-1, 100, -1},      {1000000, 100, -1}};
    for (const Case &c : cases) {
        g_moving.count = 1;
        g_moving.object[0] = MovingObject{};
        g_moving.object[0].sound = c.sound;
        g_moving.object[0].object = &scenery[0];
        scenery[0].x = c.distance;
        // Stops the voice of the case before, so that what is found after the update was started
        // by this case.
        g_race_sound.scenery_voice[0] = snd_stop(g_race_sound.scenery_voice[0]);
        snd_update_doppler(0.0f, 0.0f, 0);
        const SfxVoice *v = voice_of(g_race_sound.scenery_voice[0]);
        EXPECT_EQ(v ? v->effect : nullptr, c.effect >= 0 ? snd_effect(c.effect) : nullptr) << c.sound;
        if (c.distance == 20000 && v) {
            EXPECT_FLOAT_EQ(v->volume, 0.25f);
        }
    }
}

TEST_F(RaceSoundTest, PanWeighsTheOffsetAlongTheHeading) {
    struct Case {
        const char *what;
        float x, y;
        float pan;
    };
    // Heading 0: forward is (sin, -cos) = (0, -1), the side (cos, sin) = (1, 0).
    // The formula weighs the point's offset along the forward vector.
    const Case cases[] = {
        {"ahead", 0, -1000, 1.0f},   {"behind", 0, 1000, -1.0f},  {"right side", 1000, 0, 0.0f},
        {"left side", -1000, 0, 0.0f}, {"half ahead", 1000, -1000, std::sqrt(0.70710678f)},
        {"too near", 0.5f, 0, 0.0f},
    };
    g_race_sound.listener_heading = 0.0f;
    // Half ahead, the forward part of the offset is 1000 / 1414 = 0.7071, and its root 0.8409 is
    // the pan; behind, the sign is kept. A point closer than one unit gives 0, as half a unit does
    // here.
    for (const Case &c : cases) EXPECT_NEAR(snd_pan_for_point(c.x, c.y), c.pan, 1e-5) << c.what;
    // Turned a quarter right, "ahead" is +x.
    g_race_sound.listener_heading = kPi / 2;
    EXPECT_NEAR(snd_pan_for_point(1000, 0), 1.0f, 1e-5);
    EXPECT_NEAR(snd_pan_for_point(-1000, 0), -1.0f, 1e-5);
}

TEST_F(RaceSoundTest, SongsOfTheIntroTheMenuAndTheTracks) {
    write_sounds();
    put_text("GEN/MENU.DTR", "  CD_TRACKS\r\nd11\r\nd12\r\nd13\r\nd14\r\nd15\r\nd16\r\nd17\r\nd18\r\nEND_LIST\r\n");
    // Tracks repeat in sixes: 1 and 7 share entry 2, 6 and 12 share entry 7. Entries count from 0,
    // so entry 2 of the list is d13 and entry 7 is d18.
    EXPECT_EQ(snd_track_song_entry(1), 2);
    EXPECT_EQ(snd_track_song_entry(7), 2);
    EXPECT_EQ(snd_track_song_entry(6), 7);
    EXPECT_EQ(snd_track_song_entry(12), 7);
    sw("GV_SNDLOG", "1");
    // Runs the set-up again and returns what it prints. The song is chosen and logged even though
    // the fixture has switched music off.
    auto song_line = [&](int track) {
        testing::internal::CaptureStdout();
        snd_race_setup("build/dec/MAP1", track);
        return testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(song_line(1), "music: track 1 plays MUSIC13.HMP\n");
    EXPECT_EQ(song_line(7), "music: track 7 plays MUSIC13.HMP\n");
    EXPECT_EQ(song_line(6), "music: track 6 plays MUSIC18.HMP\n");
    sw("GV_INTRO", "1");
    EXPECT_EQ(song_line(3), "music: track 3 plays MUSIC11.HMP\n");
    // GV_INTRO is still set, so this shows that GV_MUSIC outranks it. Its number names the song
    // itself and not a list entry: entry 4 would be d15.
    sw("GV_MUSIC", "4");
    EXPECT_EQ(song_line(3), "music: track 3 plays MUSIC4.HMP\n");
}

TEST_F(RaceSoundTest, CountdownSaysThreeTwoOneGo) {
    start_race();
    // One step before zero, so the first tick falls on 0.00. The 400 steps then run to about 7.98,
    // past GO at 6 s.
    g_race_loop.race_clock = -0.02f;
    g_race_sound.countdown_step = -1;
    g_race_sound.queue.quiet = 0.0f;
    tick(400);
    EXPECT_EQ(spoken(), (std::vector<int>{SPEECH_THREE, SPEECH_TWO, SPEECH_ONE, SPEECH_GO}));
    EXPECT_NEAR(spoken_at(SPEECH_TWO)[0], 2.0f, 0.03f);
    EXPECT_NEAR(spoken_at(SPEECH_GO)[0], 6.0f, 0.03f);
}
