// Replays and ghosts checked against the races that made them, in-process
// on the generated folder: a race recorded and played back in the next run
// repeats its cars byte for byte, and a time-attack ghost saved by one run
// drives, in the next, exactly as the player drove.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/t2_race.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "race/run_state.h"
#include "race_run_fixture.h"
#include "sequel/race/host.h"
#include "sequel/race/replays.h"
#include "sequel/race/results.h"
#include "sequel/race/slots.h"
#include "sequel/race/t2r.h"
#include "sequel/race/ticks.h"
#include "test_util.h"
#include "world/font.h"

namespace {

// The player's keys at a tick: away on the throttle, a swerve each way, a
// brake.
struct Keys {
    int accelerate, brake, left, right;
};
Keys keys_at(int tick) {
    Keys k{1, 0, 0, 0};
    if (tick < 0) return k;
    if (tick >= 20 && tick < 32) k.left = 1;
    if (tick >= 50 && tick < 60) k.right = 1;
    if (tick >= 90 && tick < 98) k = Keys{0, 1, 0, 0};
    return k;
}

using CarBytes = std::vector<uint8_t>;

CarBytes car_bytes(int car) {
    CarBytes b(T2_CAR_SIZE);
    t2_guest_read(t2_car_addr(car), b.data(), T2_CAR_SIZE);
    return b;
}

// The bytes of a car record that follow the camera rather than the race:
// the puffs carried in the chase view's own frame, and the view marker.
bool camera_byte(uint32_t off) {
    return (off >= T2CAR_PUFFS.off && off < T2CAR_PUFFS.off + T2_PUFFS * T2_PUFF_SIZE) || (off >= 3188 && off < 3192);
}

// The bytes in which a ghost differs from the car it replays: the view
// marker, and the count of obstacles hit (only the player's car meets the
// obstacles).
bool ghost_byte(uint32_t off) {
    return (off >= 3188 && off < 3192) || (off >= T2CAR_OBSTACLES_HIT.off && off < T2CAR_OBSTACLES_HIT.off + 4);
}

// The first byte two car records differ in, outside the masked bytes; -1
// when none.
int first_difference(const CarBytes &a, const CarBytes &b, bool (*masked)(uint32_t) = camera_byte) {
    for (uint32_t i = 0; i < T2_CAR_SIZE; i++)
        if (!masked(i) && a[i] != b[i]) return (int)i;
    return -1;
}

struct ReplayRunTest : T2RaceRunTest {
    void TearDown() override {
        mem_free(app_slot_get(SLOT_T2_RACE_RESULT));
        app_slot_set(SLOT_T2_RACE_RESULT, nullptr);
        app_slot_set(SLOT_T2_MENU_SNAPSHOT, nullptr);  // a test's own
        T2RaceRunTest::TearDown();
    }
};

constexpr int kTicks = 160;
// A time attack's start comes at 3 s of its clock: 54 ticks.
constexpr int kGhostTicks = 240, kStartTicks = 60;

}  // namespace

TEST_F(ReplayRunTest, ARacePlayedBackRepeatsItsCarsTickByTick) {
    static_assert(T2CAR_PUFFS.off == 552 && T2_PUFFS * T2_PUFF_SIZE == 640);
    ASSERT_TRUE(race(4));
    t2r_set_started();
    ASSERT_EQ(t2r_replay_offered(), 1);
    std::vector<std::vector<CarBytes>> recorded;
    for (int tick = 1; tick <= kTicks; tick++) {
        const Keys k = keys_at(tick);
        T2RaceRunTest::tick(k.accelerate, k.brake, k.left, k.right);
        recorded.push_back({car_bytes(0), car_bytes(1), car_bytes(2), car_bytes(3)});
    }
    ASSERT_EQ(t2_rd_i32(T2_RECORDED_FRAMES_ADDR), kTicks);
    // The end of the race: the records step writes the replay; the user
    // chooses to watch it.
    testing::internal::CaptureStderr();
    t2r_records_update();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(file_exists(path_map("T2REPLAYS/TEMP.RPL")));
    t2r_replay_set_loaded(1);

    // The next run plays the buffer back: the player's keys do nothing.
    fresh_run();
    ASSERT_TRUE(race(4));
    ASSERT_EQ(t2r_is_playback(), 1);
    ASSERT_EQ(t2r_replay_offered(), 1);
    t2r_set_started();
    for (int tick = 1; tick < kTicks; tick++) {
        T2RaceRunTest::tick(0, 1, 0, 1);
        for (int c = 0; c < 4; c++) {
            const int at = first_difference(recorded[(size_t)tick - 1][(size_t)c], car_bytes(c));
            ASSERT_EQ(at, -1) << "tick " << tick << " car " << c << " byte +" << at;
        }
    }
    // The last recorded frame is not played: the played car is done.
    T2RaceRunTest::tick();
    EXPECT_TRUE(t2_get(car(0), T2CAR_FLAGS) & T2CAR_FLAG_DONE);
    EXPECT_EQ(t2r_records_update(), -1);
}

TEST_F(ReplayRunTest, TheReplayFileReadBackPlaysTheSameRace) {
    ASSERT_TRUE(race(4));
    t2r_set_started();
    std::vector<CarBytes> player;
    for (int tick = 1; tick <= kTicks; tick++) {
        const Keys k = keys_at(tick);
        T2RaceRunTest::tick(k.accelerate, k.brake, k.left, k.right);
        player.push_back(car_bytes(0));
    }
    t2r_replay_write();
    // Another run forgets the buffer; the file brings the race back.
    fresh_run();
    std::memset(t2r_replay_buffer(true), 0, sizeof(T2ReplayBuffer));
    testing::internal::CaptureStderr();
    ASSERT_EQ(t2r_replay_reload_last(), 1) << testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(race(4));
    ASSERT_EQ(t2r_is_playback(), 1);
    t2r_set_started();
    for (int tick = 1; tick < kTicks; tick++) {
        T2RaceRunTest::tick();
        const int at = first_difference(player[(size_t)tick - 1], car_bytes(0));
        ASSERT_EQ(at, -1) << "tick " << tick << " byte +" << at;
    }
}

TEST_F(ReplayRunTest, AGhostSavedByOneRunDrivesAsThePlayerDroveInTheNext) {
    sw("GV_T2GHOSTLOG", "2");  // keep the run whatever its place
    t2r_setup_inputs().mode = T2MODE_TIME_ATTACK;
    testing::internal::CaptureStdout();
    EXPECT_EQ(t2r_ghost_load(1, teams, numbers), 0);
    // The race starts by its own clock, the ghost's world with it (a start
    // by hand would start only the player's).
    ASSERT_TRUE(race(2));
    std::vector<CarBytes> player;
    for (int tick = 1; tick <= kGhostTicks; tick++) {
        const Keys k = keys_at(tick - kStartTicks);
        T2RaceRunTest::tick(k.accelerate, k.brake, k.left, k.right);
        player.push_back(car_bytes(0));
    }
    t2r_ghost_save();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(log.find("ghost: kept " + std::to_string(kGhostTicks) + " frames"), std::string::npos) << log;

    // The next time attack: the ghost takes car 0, the player car 1.
    fresh_run();
    t2r_setup_inputs().mode = T2MODE_TIME_ATTACK;
    t2r_setup_inputs().ghost_wanted = 1;
    ASSERT_EQ(t2r_ghost_load(1, teams, numbers), 1);
    EXPECT_EQ(t2r_ghost_state().slot, 0);
    ASSERT_TRUE(race(2));
    ASSERT_EQ(t2_rd_i32(T2_GHOST_CAR_ADDR), 0);
    ASSERT_EQ(t2_rd_i32(T2_PLAYER_CAR_ADDR), 1);
    int checked = 0;
    for (int tick = 1; tick < kGhostTicks; tick++) {
        T2RaceRunTest::tick();
        // The ghost has driven as many of the player's steps as it played.
        const int played = t2_rd_i32(T2_PLAY_INDEX_ADDR);
        if (played < 1 || played > kGhostTicks) continue;
        const CarBytes now = car_bytes(0);
        const CarBytes &then = player[(size_t)played - 1];
        const int at = first_difference(then, now, ghost_byte);
        ASSERT_EQ(at, -1) << "tick " << tick << " after " << played << " ghost frames, byte +" << at;
        checked++;
    }
    EXPECT_GT(checked, kGhostTicks / 2);
}

// The running rows of the animated scenery the set-up loaded, as drawing
// takes them.
TEST_F(ReplayRunTest, TheRunningAnimationsAreListedInTableOrder) {
    ASSERT_TRUE(race(4));
    const int loaded = t2r_animation_rows();
    ASSERT_GE(loaded, 2);
    ASSERT_LT(loaded, T2_ANIMATIONS);
    for (int i = 0; i < T2_ANIMATIONS; i++) t2_set(t2_animation(i), T2ANIM_RUNNING, 0);
    // The first and the last loaded row run, and a row past them.
    for (int i : {0, loaded - 1, loaded}) t2_set(t2_animation(i), T2ANIM_RUNNING, 1);
    const GuestAddr a = t2_animation(loaded - 1);
    t2_set(a, T2ANIM_X, -1500);
    t2_set(a, T2ANIM_HEIGHT, 250);
    t2_set(a, T2ANIM_Z, 7000);
    t2_set(a, T2ANIM_HEADING, 1.25);
    t2_set(a, T2ANIM_PITCH, -0.5);
    t2_set(a, T2ANIM_FLAGS, 4 | 1);
    t2_set(t2_animation(0), T2ANIM_FLAGS, 2 | 1);
    T2AnimationRow rows[40];
    ASSERT_EQ(t2r_list_animations(rows, 40), 2);
    EXPECT_EQ(rows[0].row, 0);
    EXPECT_EQ(rows[0].flag, 0);
    EXPECT_EQ((const void *)rows[0].name, (const void *)t2_guest_ptr(t2_animation(0)));
    EXPECT_EQ(rows[1].row, loaded - 1);
    EXPECT_EQ(rows[1].x, -1500.0f);
    EXPECT_EQ(rows[1].height, 250.0f);
    EXPECT_EQ(rows[1].z, 7000.0f);
    EXPECT_EQ(rows[1].heading, 1.25f);
    EXPECT_EQ(rows[1].pitch, -0.5f);
    EXPECT_EQ(rows[1].flag, 1);
    EXPECT_EQ(t2r_list_animations(rows, 1), 1);
    EXPECT_EQ(t2r_list_animations(rows, 0), 0);
}

namespace {

// The summary the end screen draws and the results it lists.
struct EndScreen {
    int place = 0, done = 0, finished_rows = 0;
    float race_time = 0;
    std::vector<T2ResultRow> rows;
};
EndScreen end_screen() {
    EndScreen e;
    T2HudRecord hud{};
    t2r_fill_hud_record(&hud);
    e.place = hud.place;
    e.done = hud.player_done;
    e.race_time = hud.race_time;
    T2ResultRow rows[4] = {};
    const int n = t2r_results_table(rows);
    e.rows.assign(rows, rows + n);
    for (const T2ResultRow &r : e.rows) e.finished_rows += r.finished;
    return e;
}

}  // namespace

// Esc in a replay skips to its end: the end screen then shows what watching
// the replay to the end shows (the player's place and time at the line and
// the other cars where the replay leaves them), not the race at the key.
TEST_F(ReplayRunTest, EscInAReplaySkipsToTheEndThatWatchingItReaches) {
    // One lap, four cars, the player's car on the path driver; recorded
    // until a moment after the player's finish.
    auto start = [&] {
        t2r_setup_inputs().laps = 1;
        ASSERT_TRUE(race(4));
        g_t2_host.car_count = 4;
        t2r_set_started();
        t2r_set_autopilot(1);
    };
    auto host_tick = [] {
        t2r_set_controls(0, 0, 0, 0, 0, 0);
        t2r_tick();
    };
    start();
    int finish = 0;
    while (!t2r_player_finished() && finish < 3000) host_tick(), finish++;
    ASSERT_TRUE(t2r_player_finished());
    for (int i = 0; i < 40; i++) host_tick();
    testing::internal::CaptureStderr();
    t2r_records_update();
    testing::internal::GetCapturedStderr();
    t2r_replay_set_loaded(1);

    // Watched to the line.
    fresh_run();
    start();
    ASSERT_EQ(t2r_is_playback(), 1);
    int watched = 0;
    while (!t2r_player_finished() && watched < 3000) host_tick(), watched++;
    ASSERT_TRUE(t2r_player_finished());
    EXPECT_EQ(watched, finish) << "the replay repeats the race";
    const EndScreen seen = end_screen();
    std::vector<CarBytes> cars;
    for (int c = 0; c < 4; c++) cars.push_back(car_bytes(c));

    // Skipped with Esc a third of the way.
    t2r_replay_set_loaded(1);
    fresh_run();
    start();
    ASSERT_EQ(t2r_is_playback(), 1);
    for (int i = 0; i < finish / 3; i++) host_tick();
    const float time_at_key = end_screen().race_time;
    ASSERT_FALSE(t2r_player_finished());
    EXPECT_EQ(t2_race_key(KEY_ESCAPE), 1);
    EXPECT_TRUE(t2r_player_finished());
    const EndScreen skipped = end_screen();
    EXPECT_EQ(skipped.done, 1);
    EXPECT_EQ(skipped.place, seen.place);
    EXPECT_EQ(skipped.race_time, seen.race_time);
    EXPECT_GT(skipped.race_time, time_at_key) << "the time at the line, not at the key";
    ASSERT_EQ(skipped.rows.size(), seen.rows.size());
    EXPECT_GE(seen.finished_rows, 1) << "the player's row at least";
    EXPECT_EQ(skipped.finished_rows, seen.finished_rows);
    for (size_t k = 0; k < seen.rows.size(); k++) {
        EXPECT_EQ(skipped.rows[k].car, seen.rows[k].car) << k;
        EXPECT_EQ(skipped.rows[k].race_time, seen.rows[k].race_time) << k;
    }
    for (int c = 0; c < 4; c++) {
        const int at = first_difference(cars[(size_t)c], car_bytes(c));
        EXPECT_EQ(at, -1) << "car " << c << " byte +" << at;
    }
}

// A replay watching another car (F11) ends on the player's own race: the
// summary's place and time are the player's, whether the replay is watched
// to the line or skipped with Esc.
TEST_F(ReplayRunTest, TheEndOfAReplayWatchingAnotherCarTellsThePlayersRace) {
    auto start = [&] {
        t2r_setup_inputs().laps = 1;
        ASSERT_TRUE(race(4));
        g_t2_host.car_count = 4;
        t2r_set_started();
        t2r_set_autopilot(1);
    };
    auto host_tick = [] {
        t2r_set_controls(0, 0, 0, 0, 0, 0);
        t2r_tick();
    };
    start();
    int finish = 0;
    while (!t2r_player_finished() && finish < 3000) host_tick(), finish++;
    ASSERT_TRUE(t2r_player_finished());
    const EndScreen raced = end_screen();
    for (int i = 0; i < 40; i++) host_tick();
    testing::internal::CaptureStderr();
    t2r_records_update();
    testing::internal::GetCapturedStderr();
    const int player = t2r_player_car();

    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped with Esc" : "watched to the line");
        t2r_replay_set_loaded(1);
        fresh_run();
        start();
        ASSERT_EQ(t2r_is_playback(), 1);
        for (int i = 0; i < finish / 3; i++) host_tick();
        EXPECT_EQ(t2_race_key(KEY_F11), 1);
        ASSERT_NE(t2_rd_i32(T2_WATCHED_CAR_ADDR), player) << "another car watched";
        const EndScreen watching = end_screen();
        if (skip) {
            EXPECT_EQ(t2_race_key(KEY_ESCAPE), 1);
        } else {
            for (int i = finish / 3; i < 3000 && !t2r_player_finished(); i++) host_tick();
        }
        ASSERT_TRUE(t2r_player_finished());
        EXPECT_NE(t2_rd_i32(T2_WATCHED_CAR_ADDR), player) << "the replay still watches the other car";
        const EndScreen shown = end_screen();
        EXPECT_EQ(shown.done, 1);
        EXPECT_EQ(shown.place, raced.place);
        EXPECT_EQ(shown.race_time, raced.race_time);
        EXPECT_NE(watching.race_time, shown.race_time) << "the watched car's own time before the end";
    }
}

// A choice on the end screen's first frame of keys, before its records page
// was drawn, keeps the race's time in the records all the same.
TEST_F(ReplayRunTest, AChoiceOnTheEndScreensFirstFrameKeepsTheRecord) {
    t2r_setup_inputs().laps = 1;
    ASSERT_TRUE(race(4));
    g_t2_host.car_count = 4;
    t2r_set_started();
    t2r_set_autopilot(1);
    for (int i = 0; i < 3000 && !t2r_player_finished(); i++) {
        t2r_set_controls(0, 0, 0, 0, 0, 0);
        t2r_tick();
    }
    ASSERT_TRUE(t2r_player_finished());
    t2r_set_autopilot(1);  // the car is out: the robot gives it back to its player
    const float time = (float)t2_get(t2_car_addr(t2r_player_car()), T2CAR_RACE_TIME);
    g_font.sets_loaded = g_font.sprites_loaded = 1;  // the end screen is drawn
    g_t2_show.end_clock = 4.0f;
    g_t2_show.end_row = 2;  // leave
    g_race_loop.running = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_race_key(KEY_RETURN), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_race_loop.running, 0);
    const Bytes file = read_bytes(tmp / "home/gravlin.t2records");
    ASSERT_EQ(file.size(), 8u + T2_RECORDS_BLOCK_SIZE);
    float first;
    std::memcpy(&first, file.data() + 8 + t2_records_race_offset(1, 0, 0), 4);
    EXPECT_EQ(first, time) << "the single race's one-lap table of track 1";
}

// The track run again from the end screen of a race the menu handed over
// starts from the records that race entered, not from the menu's records of
// the hand-over: the next race's save keeps both races' rows.
TEST_F(ReplayRunTest, ARaceRunAgainFromTheMenuKeepsTheRowOfTheRaceBefore) {
    auto start = [&] {
        t2r_setup_inputs().laps = 1;
        ASSERT_TRUE(race(4));
        g_t2_host.car_count = 4;
        t2r_set_started();
        t2r_set_autopilot(1);
    };
    auto finish_and_enter = [] {
        for (int i = 0; i < 3000 && !t2r_player_finished(); i++) {
            t2r_set_controls(0, 0, 0, 0, 0, 0);
            t2r_tick();
        }
        EXPECT_TRUE(t2r_player_finished());
        t2r_set_autopilot(1);  // the car is out: the robot gives it back
        testing::internal::CaptureStderr();
        t2r_records_update();
        testing::internal::GetCapturedStderr();
        return (float)t2_get(t2_car_addr(t2r_player_car()), T2CAR_RACE_TIME);
    };
    // The menu's snapshot of a hand-over: this race's record, empty tables.
    start();
    std::vector<uint8_t> snapshot(T2_MENU_SNAPSHOT_SIZE);
    const int32_t valid = 1;
    std::memcpy(snapshot.data() + T2_SNAPSHOT_VALID, &valid, 4);
    t2_guest_read(T2_IMAGE_BASE, snapshot.data() + T2_SNAPSHOT_IMAGE, T2_IMAGE_SIZE);
    app_slot_set(SLOT_T2_MENU_SNAPSHOT, snapshot.data());
    sw("GV_FROM_MENU", "1");

    fresh_run();
    start();
    const float first = finish_and_enter();
    t2r_keep_result();  // the end screen's choice: race again

    fresh_run();
    start();
    EXPECT_EQ((float)t2_get(T2_RACE_RECORD_ADDR, T2RACE_BEST_RACE), first) << "the time to beat is the race before's";
    const float second = finish_and_enter();
    app_slot_set(SLOT_T2_MENU_SNAPSHOT, nullptr);

    const Bytes file = read_bytes(tmp / "home/gravlin.t2records");
    ASSERT_EQ(file.size(), 8u + T2_RECORDS_BLOCK_SIZE);
    float rows[2];
    std::memcpy(rows, file.data() + 8 + t2_records_race_offset(1, 0, 0), sizeof rows);
    EXPECT_EQ(rows[0], std::min(first, second));
    EXPECT_EQ(rows[1], std::max(first, second)) << "the first race's row is kept";
}
