// The race frame loop's step: the scheduler of whole 0.02 s steps, the
// order of the step's stages, the crash tumble, the lap sample, the camera
// key, the recording of a step and its playback.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/driver.h"
#include "game/frame_loop.h"
#include "game/loop_step.h"
#include "platform/input.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/effects.h"
#include "race/replay.h"
#include "race/rules.h"
#include "sim_fixture.h"
#include "world/walls.h"

#include <SDL_scancode.h>

namespace {

// What the recording stand-ins saw: the stage, and the step's gear step.
std::vector<int> g_seen_stage;
std::vector<int> g_seen_gear;
int g_stop_at = -1;       // the stage that answers g_stop_answer
int g_stop_answer = LOOP_NEXT;

template <int I>
int recording_stage(const LapPath *) {
    g_seen_stage.push_back(I);
    if (I == 0) g_seen_gear.push_back(g_race_loop.controls.gear_step);
    return I == g_stop_at ? g_stop_answer : LOOP_NEXT;
}

template <int... I>
void put_recorders(std::integer_sequence<int, I...>) {
    ((g_loop_stages.stage[I] = recording_stage<I>), ...);
}

struct LoopTest : SimTest {
    std::unique_ptr<LapPath> path = std::make_unique<LapPath>();
    void SetUp() override {
        SimTest::SetUp();
        g_seen_stage.clear();
        g_seen_gear.clear();
        g_stop_at = -1;
        g_stop_answer = LOOP_NEXT;
    }
    void TearDown() override {
        loop_stages_restore();
        inp_use_key_state(nullptr, 0);
        SimTest::TearDown();
    }
    void record_stages() { put_recorders(std::make_integer_sequence<int, LOOP_STAGES>{}); }
    // A straight path along +x, points 100 apart.
    void line_path(int count) {
        path->count = count;
        for (int i = 0; i < count; i++) {
            path->point[i][0] = 100.0f * (float)i;
            path->point[i][1] = 0;
            path->point[i][2] = 0;
        }
    }
};

}  // namespace

TEST_F(LoopTest, AQuarterSecondFrameRunsFiveStepsNotTwelve) {
    record_stages();
    float dt = loop_frame_dt(0.25f, 0, 0, 0);
    EXPECT_FLOAT_EQ(dt, 0.1f);
    EXPECT_EQ(loop_run_steps(dt, 0, path.get()), 5);
    EXPECT_EQ(g_seen_gear.size(), 5u);
}

TEST_F(LoopTest, TheTestSwitchesSetTheFrameTime) {
    struct Case {
        float measured;
        int walk, drive, bench;
        float dt;
    } cases[] = {
        {0.05f, 0, 0, 0, 0.05f},       {0.5f, 0, 0, 0, 0.1f},       {0.5f, 1, 0, 0, 1.0f / 60.0f},
        {0.001f, 0, 1, 0, 0.02f},      {0.3f, 0, 1, 1, 0.0f},       {0.0f, 1, 1, 0, 0.02f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(loop_frame_dt(c.measured, c.walk, c.drive, c.bench), c.dt) << c.measured << " " << c.walk;
}

TEST_F(LoopTest, SmallFramesAddUpToWholeSteps) {
    record_stages();
    int steps = 0;
    for (int i = 0; i < 10; i++) steps += loop_run_steps(0.008f, 0, path.get());
    EXPECT_EQ(steps, 4) << "0.08 s of frames";
    EXPECT_NEAR(g_race_loop.accumulator, 0.0, 1e-5);
}

TEST_F(LoopTest, AGearStepOfAFrameWithoutStepsIsUsedOnceByTheNext) {
    record_stages();
    RaceLoopRun &L = g_race_loop;
    L.controls.gear_step = 1;  // pressed in a short frame
    EXPECT_EQ(loop_run_steps(0.01f, 0, path.get()), 0);
    EXPECT_EQ(L.pending_gear, 1);
    L.controls.gear_step = L.pending_gear;  // the next frame's input has none of its own
    EXPECT_EQ(loop_run_steps(0.04f, 0, path.get()), 2);
    EXPECT_EQ(g_seen_gear, (std::vector<int>{1, 0}));
    EXPECT_EQ(L.pending_gear, 0);
}

TEST_F(LoopTest, EveryStepOfAFrameStartsFromTheFramesInput) {
    record_stages();
    // A stage that takes the throttle away, as a finish or a tumble does.
    g_loop_stages.stage[6] = [](const LapPath *) {
        g_seen_stage.push_back(g_race_loop.controls.throttle == 0.75f && g_race_loop.step_flags ? 100 : -100);
        g_race_loop.controls.throttle = 0;
        g_race_loop.step_flags = 0;
        return (int)LOOP_NEXT;
    };
    g_race_loop.controls = CarControls{0.75f, 0.0f, 0.1f, 0};
    g_race_loop.step_flags = CAR_STEER_ANALOG;
    g_seen_stage.clear();
    loop_run_steps(0.06f, 0, path.get());
    int seen = 0, changed = 0;
    for (int v : g_seen_stage) {
        seen += v == 100;
        changed += v == -100;
    }
    EXPECT_EQ(seen, 3) << "each of the three steps saw the frame's input";
    EXPECT_EQ(changed, 0);
}

TEST_F(LoopTest, AFrameWithAPanelOpenRunsNoStepAndEmptiesTheAccumulator) {
    record_stages();
    g_race_loop.accumulator = 0.015f;
    EXPECT_EQ(loop_run_steps(0.1f, 1, path.get()), 0);
    EXPECT_TRUE(g_seen_stage.empty());
    EXPECT_EQ(g_race_loop.accumulator, 0.0f);
}

TEST_F(LoopTest, TheStagesRunInTheirOrder) {
    record_stages();
    EXPECT_EQ(loop_step(path.get()), LOOP_NEXT);
    std::vector<int> all;
    for (int i = 0; i < LOOP_STAGES; i++) all.push_back(i);
    EXPECT_EQ(g_seen_stage, all);

    // A stage that ends its step: the next step starts from the first stage.
    g_seen_stage.clear();
    g_stop_at = 0;
    g_stop_answer = LOOP_STEP_DONE;
    EXPECT_EQ(loop_run_steps(0.04f, 0, path.get()), 2);
    EXPECT_EQ(g_seen_stage, (std::vector<int>{0, 0}));

    // A stage that ends the frame's steps.
    g_seen_stage.clear();
    g_stop_at = 3;
    g_stop_answer = LOOP_FRAME_DONE;
    EXPECT_EQ(loop_run_steps(0.1f, 0, path.get()), 1);
    EXPECT_EQ(g_seen_stage, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(LoopTest, AnIntroStepRunsNothingButItsOwnTicks) {
    record_stages();
    g_loop_stages.stage[0] = loop_stages_default().stage[0];
    g_drv.intro = 1;
    g_race_loop.race_clock = 5.5f;
    loop_step(path.get());
    EXPECT_TRUE(g_seen_stage.empty()) << "only the intro's stage ran";
    EXPECT_NEAR(g_race_loop.race_clock, 5.52f, 1e-5);
}

TEST_F(LoopTest, TheCrashTumbleBouncesFourTimes) {
    CrashTumble t;
    t.active = 1;
    t.vertical_speed = 3000;
    t.nose_rate = 12;
    t.lean_rate = 12;
    CarControls in{1.0f, 0.0f, 0.5f, 0};
    // The steps of each landing, the vertical speed it leaves with, and the
    // lean rate it sets.  The first flight's height is 0 at step 51 only in
    // exact arithmetic: summed in f32 it is a hair above, so the car lands
    // at step 52 with 3240 downwards.
    struct Landing {
        int step;
        float vertical_speed, lean_rate;
    } want[] = {{52, 1296.0f, -0.6f}, {75, 585.6f, 0.6f}, {86, 293.76f, -0.6f}, {92, 170.5f, 0.6f}};
    int step = 0, landing = 0;
    while (t.active && step < 200) {
        step++;
        if (!car_tumble_step(&t, &in)) continue;
        ASSERT_LT(landing, 4);
        EXPECT_EQ(step, want[landing].step) << "landing " << landing + 1;
        EXPECT_NEAR(t.vertical_speed, want[landing].vertical_speed, 0.5f) << "landing " << landing + 1;
        EXPECT_FLOAT_EQ(t.lean_rate, want[landing].lean_rate);
        EXPECT_FLOAT_EQ(t.nose_rate, -1.0f);
        EXPECT_EQ(t.height_offset, 0.0f);
        EXPECT_EQ(t.bounces, landing + 1);
        landing++;
    }
    EXPECT_EQ(landing, 4);
    EXPECT_EQ(t.active, 0) << "the fourth landing ends it";
    EXPECT_EQ(in.throttle, 0.0f);
    EXPECT_EQ(in.steer, 0.0f);
    EXPECT_EQ(in.brake, 0.0f) << "the brake is left alone";
}

TEST_F(LoopTest, TheTumbleStageRaisesTheRumbleAndPuffsAtEachLanding) {
    CrashTumble &t = g_car_place.tumble;
    t = CrashTumble{};
    t.active = 1;
    t.bounces = 1;
    t.saved_camera = 3;
    t.vertical_speed = -10;  // lands in this step
    g_effects.rumble = RumbleState{};
    g_loop_stages.stage[8](path.get());
    EXPECT_EQ(t.bounces, 2);
    EXPECT_FLOAT_EQ(g_effects.rumble.pulse_low, 0.5f);
    EXPECT_FLOAT_EQ(g_effects.rumble.pulse_high, 0.3f);
    EXPECT_FLOAT_EQ(g_effects.rumble.pulse_hold, 0.15f);
    EXPECT_EQ(g_smoke.after_smoke, 3);
    EXPECT_EQ(g_smoke.spawn_timer, 1.0f);
    t.bounces = 3;
    t.vertical_speed = -10;
    g_cam.mode = 4;
    printed([&] { g_loop_stages.stage[8](path.get()); });
    EXPECT_EQ(t.active, 0);
    EXPECT_EQ(g_cam.mode, 3) << "the camera from before the crash";
}

TEST_F(LoopTest, TheLapSampleSearchesNearTheLastOneFirst) {
    line_path(400);
    struct Case {
        int last;
        float x, y;
        int want;
    } cases[] = {
        {100, 12000, 0, 120},    // within the window
        {100, 16000, 0, 140},    // the window's far end
        {100, 16100, 0, 140},    // past it, but within 6000 of its nearest
        {100, 39000, 0, 390},    // farther than 6000: every point
        {10, 39500, 0, 395},     // the window wraps round the end of the lap
        {395, 500, 0, 5},        // and round the start
        {100, 10050, 0, 100},    // halfway between 100 and 101: the first
        {100, 12000, 5900, 120}, // off the line but within 6000
        {100, 12000, 6100, 120}, // farther: the whole search finds the same point
    };
    for (const Case &c : cases) EXPECT_EQ(loop_lap_sample(path.get(), c.last, c.x, c.y), c.want) << c.x << ", " << c.y;
    // The window is searched first: a closer point outside it loses while
    // the window's nearest is within 6000.
    path->point[300][0] = 12000;
    path->point[300][1] = 10;
    EXPECT_EQ(loop_lap_sample(path.get(), 100, 12000, 5), 120);
    EXPECT_EQ(loop_lap_sample(path.get(), 300, 12000, 5), 300);
    LapPath empty{};
    EXPECT_EQ(loop_lap_sample(&empty, 5, 0, 0), 0);
}

TEST_F(LoopTest, TheCameraKeyNeverChoosesTheCockpitUpsideDown) {
    for (int mode = 0; mode < 4; mode++) {
        EXPECT_EQ(loop_next_camera(mode, 0), (mode + 1) % 4);
        EXPECT_NE(loop_next_camera(mode, CHEAT_MIRROR_Y), 1) << mode;
        EXPECT_NE(loop_next_camera(mode, CHEAT_MIRROR_Y | CHEAT_MIRROR_X), 1) << mode;
    }
    EXPECT_EQ(loop_next_camera(0, CHEAT_MIRROR_Y), 2);
    EXPECT_EQ(loop_next_camera(4, 0), 1) << "from the crash camera";
}

TEST_F(LoopTest, TheMirroredSteerIsRecordedNegated) {
    const KeyBinding *b = inp_bindings();
    inp_load_bindings(nullptr);
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    keys[b[INP_LEFT].primary] = 1;
    inp_use_key_state(keys, SDL_NUM_SCANCODES);
    ASSERT_NE(rep_buffer(), nullptr);
    float steers[2];
    for (int mirrored = 0; mirrored < 2; mirrored++) {
        g_drv.cheat_bits = mirrored ? CHEAT_MIRROR_X : 0;
        loop_drive_input(path.get());
        g_loop_stages.stage[2](path.get());
        steers[mirrored] = g_replay.steps[g_replay.count - 1].controls.steer;
    }
    EXPECT_GT(steers[0], 0.9f) << "left is positive";
    EXPECT_EQ(steers[1], -steers[0]);
}

TEST_F(LoopTest, TheStepAfterTheBufferIsFullIsNotKeptButItsPutBackHappens) {
    line_path(100);
    ASSERT_NE(rep_buffer(), nullptr);
    g_replay.count = REP_STEPS_MAX;
    g_cars.car.x = 5000;
    g_cars.car.y = 7000;
    g_race_loop.lap_sample = 30;
    g_race_loop.put_back = 1;
    EXPECT_EQ(g_loop_stages.stage[2](path.get()), LOOP_NEXT) << "the race goes on";
    EXPECT_EQ(g_replay.count, REP_STEPS_MAX);
    EXPECT_EQ(g_race_loop.put_back, 0);
    EXPECT_FLOAT_EQ(g_cars.car.x, 3000) << "on the road at the lap sample";
    EXPECT_FLOAT_EQ(g_cars.car.y, 0);

    // One step short of full: kept, with its put-back flag.
    g_replay.count = REP_STEPS_MAX - 1;
    g_race_loop.put_back = 1;
    g_race_loop.step_flags = CAR_STEER_ANALOG;
    g_loop_stages.stage[2](path.get());
    EXPECT_EQ(g_replay.count, REP_STEPS_MAX);
    EXPECT_EQ(g_replay.steps[REP_STEPS_MAX - 1].flags, (int)CAR_STEER_ANALOG | (int)REP_STEP_PUT_BACK);
}

TEST_F(LoopTest, APlaybackMeasuresItsStrayBeforeAPutBack) {
    line_path(100);
    ReplayStep *steps = rep_buffer();
    ASSERT_NE(steps, nullptr);
    // The recorded race stood at (5000, 7000) when it was put back.
    steps[0] = ReplayStep{{0.5f, 0.0f, -0.25f, 1}, 5000, 7000, (int)REP_STEP_PUT_BACK | (int)CAR_BRAKE_ANALOG};
    steps[1] = ReplayStep{{1.0f, 0.0f, 0.0f, 0}, 3003, 4, 0};
    RaceLoopRun &L = g_race_loop;
    L.playback = 1;
    L.playback_count = 2;
    L.lap_sample = 30;
    g_cars.car.x = 5000;
    g_cars.car.y = 7000;
    EXPECT_EQ(g_loop_stages.stage[2](path.get()), LOOP_NEXT);
    EXPECT_EQ(L.largest_stray, 0.0f);
    EXPECT_FLOAT_EQ(g_cars.car.x, 3000) << "put back";
    EXPECT_EQ(L.controls.steer, -0.25f);
    EXPECT_EQ(L.step_flags, CAR_BRAKE_ANALOG);
    EXPECT_EQ(L.playback_position, 1);
    g_loop_stages.stage[2](path.get());
    EXPECT_FLOAT_EQ(L.largest_stray, 5.0f);
    EXPECT_EQ(L.playback_position, 2);
}
