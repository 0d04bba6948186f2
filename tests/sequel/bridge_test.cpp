// The host bridge of the sequel's race: the readers that copy the race out
// of the memory image, and the setters that put the host's values in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/env.h"
#include "race_fixture.h"
#include "sequel/race/bridge.h"
#include "sequel/race/car_kinematics.h"
#include "sequel/runtime/objects.h"

namespace {

// Checks the calls that carry values between the race's guest memory and host structures, in both
// directions. A test writes words at the addresses the race uses, calls one t2r_ function and
// compares the host structure, or calls a setter and reads the guest words back. The fixtures
// build a race of four cars in single mode, with the main camera at kCamera, and the HUD fixture
// adds a watched car, places and teams. Some results depend on earlier calls, such as the knock
// that a read clears and the controls address the autopilot keeps, so the bridge is reset before
// each test.
constexpr GuestAddr kCamera = 0x310000, kMirror = 0x312000, kRecord = 0x320000;

struct BridgeTest : T2RaceTest {
    void SetUp() override {
        T2RaceTest::SetUp();
        // The bridge keeps values between calls, such as the fixed step, which this puts back to
        // -1; without the reset a test could see the one before it.
        t2r_bridge_reset_run();
        t2r_car_kinematics_reset_run();
        // The camera is reached through a pointer word, so tests can swap it or set it to 0
        // without touching the camera's own fields.
        t2_wr_u32(T2_MAIN_CAMERA_WORD, kCamera);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 4);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE);
        for (int i = 0; i < T2_CARS; i++) t2_set(car(i), T2CAR_INDEX, i);
    }
    void TearDown() override {
        // Done here and not at the end of a test, because a failed ASSERT leaves the test body
        // early and the log setting would leak into the next test.
        for (const char *s : {"GV_T2SPARKLOG"}) env_unset(s);
    }
    static GuestAddr car(int i) { return t2_car_addr(i); }
    static GuestAddr state(int i) { return t2_car_state(car(i)); }
    static GuestAddr wheel(int i, int k) { return t2_car_wheel(car(i), k); }
    // An object row whose record block lies at kRecord + 256 row.
    static GuestAddr object(int row) {
        // Row 12 gets its record at 0x320C00 and row 40 at 0x322800, so records of different rows
        // do not overlap. The row finds its record through the word set here.
        GuestAddr record = kRecord + 256u * (uint32_t)row;
        t2_set(t2_obj_row(row), T2OBJ_RECORD_WORD, record);
        return record;
    }
};

TEST_F(BridgeTest, TheMainViewIsTheCameraWithTheFarDistancesTurnedPositive) {
    t2_set(kCamera, T2CAM_EYE_X, 100);
    t2_set(kCamera, T2CAM_EYE_HEIGHT, -200);
    t2_set(kCamera, T2CAM_EYE_Z, 300);
    // The angles are fractions a float holds exactly, so they can be compared with plain equality.
    t2_set(kCamera, T2CAM_PITCH, 0.25);
    t2_set(kCamera, T2CAM_YAW, 1.5);
    t2_set(kCamera, T2CAM_ROLL, -0.125);
    t2_set(kCamera, T2CAM_MODE, 3);
    t2_set(kCamera, T2CAM_POINT, 7);
    t2_set(kCamera, T2CAM_LENS, 70);
    // The guest words hold the distances as negative numbers; the view gives -45000 as 45000 and
    // -4000 as 4000.
    t2_wr_i32(T2_FAR_DISTANCE_ADDR, -45000);
    t2_wr_i32(T2_FOG_DISTANCE_ADDR, -4000);
    T2CameraView v;
    ASSERT_EQ(t2r_read_view(&v), 1);
    EXPECT_EQ(v.x, 100);
    EXPECT_EQ(v.height, -200);
    EXPECT_EQ(v.z, 300);
    EXPECT_EQ(v.pitch, 0.25f);
    EXPECT_EQ(v.heading, 1.5f);
    EXPECT_EQ(v.roll, -0.125f);
    EXPECT_EQ(v.mode, 3);
    EXPECT_EQ(v.trackside_point, 7);
    EXPECT_EQ(v.lens, 70);
    EXPECT_EQ(v.fog_start, 4000);
    EXPECT_EQ(v.far_distance, 45000);

    // Without a main camera the reader returns 0 and also clears the view, so the 100 read before
    // is gone.
    t2_wr_u32(T2_MAIN_CAMERA_WORD, 0);
    EXPECT_EQ(t2r_read_view(&v), 0);
    EXPECT_EQ(v.x, 0);
}

// The reader has two ways to say no. With the view off, no mirror camera or a trackside main
// camera it leaves the output untouched; with an unusable lens it fills the output and still
// returns 0.
TEST_F(BridgeTest, TheSecondViewCountsOnlyWithAMirrorLensAndNotInTracksideMode) {
    struct Case {
        const char *what;
        int32_t on;
        GuestAddr mirror;
        int32_t main_mode, lens;
        int result;
        bool written;
    };
    // Lenses 35 and 100 are accepted while 0 and 400 are refused. The last column tells whether
    // the output is written, which does not follow from the result.
    const Case cases[] = {
        {"off", 0, kMirror, 2, 35, 0, false},
        {"no mirror camera", 1, 0, 2, 35, 0, false},
        {"main camera trackside", 1, kMirror, 1, 35, 0, false},
        {"lens 0 before the first step", 1, kMirror, 2, 0, 0, true},
        {"lens 35", 1, kMirror, 2, 35, 1, true},
        {"lens 100", 1, kMirror, 3, 100, 1, true},
        {"lens 400", 1, kMirror, 2, 400, 0, true},
    };
    for (const Case &c : cases) {
        t2r_set_second_view(c.on);
        t2_wr_u32(T2_SECOND_CAMERA_WORD, c.mirror);
        t2_set(kCamera, T2CAM_MODE, c.main_mode);
        t2_set(kMirror, T2CAM_LENS, c.lens);
        // The mirror's own mode 2 and point 9 must not come through: the second view reports mode
        // 5 and point -1 instead.
        t2_set(kMirror, T2CAM_MODE, 2);
        t2_set(kMirror, T2CAM_POINT, 9);
        t2_set(kMirror, T2CAM_EYE_X, 555);
        T2CameraView v;
        // Fills the view with a known pattern, so that an untouched x reads as 0x7F7F7F7F.
        std::memset(&v, 0x7F, sizeof v);
        EXPECT_EQ(t2r_read_second_view(&v), c.result) << c.what;
        if (c.written) {
            EXPECT_EQ(v.mode, 5) << c.what;
            EXPECT_EQ(v.trackside_point, -1) << c.what;
            EXPECT_EQ(v.x, 555) << c.what;
            EXPECT_EQ(v.lens, c.lens) << c.what;
        } else {
            EXPECT_EQ(v.x, 0x7F7F7F7F) << c.what;
        }
    }
    // Any nonzero setting is meant to end up as 1 in the guest word; 7 stands for the values other
    // than 1.
    t2r_set_second_view(7);
    EXPECT_EQ(t2_rd_i32(T2_SECOND_VIEW_ON_ADDR), 1);
}

TEST_F(BridgeTest, ACarSnapshotTakesEachFieldFromItsPlace) {
    const GuestAddr c = car(2), s = state(2);
    // The counter goes up with each write, so two fields read from each other's place cannot
    // compare equal by chance: x is 1001, height 1002, z 1003.
    int32_t v = 1000;
    // Every word the snapshot reads gets a value of its own.
    auto i32 = [&](GuestAddr a) {
        t2_wr_i32(a, ++v);
        return v;
    };
    auto f32 = [&](GuestAddr a) {
        // Eighths of small whole numbers are exact in a float: the fourth value, 1004, becomes
        // 125.5 and survives the round trip unchanged.
        float f = (float)(++v) / 8.0f;
        t2_wr_f32(a, f);
        return f;
    };
    const int32_t x = i32(s + T2STATE_X.off), h = i32(s + T2STATE_HEIGHT.off), z = i32(s + T2STATE_Z.off);
    const float pitch = f32(s + T2STATE_PITCH.off), heading = f32(s + T2STATE_HEADING.off),
                roll = f32(s + T2STATE_ROLL.off);
    const float speed = f32(s + T2STATE_SPEED.off), wheel_steer = f32(c + T2CAR_FRONT_WHEEL_ANGLE.off);
    const float engine = f32(c + T2CAR_ENGINE_SPEED.off);
    const int32_t gear = i32(c + T2CAR_GEAR.off);
    const float steer = f32(c + T2CAR_DRAWN_STEER.off), bp = f32(c + T2CAR_BODY_PITCH.off),
                br = f32(c + T2CAR_BODY_ROLL.off);
    const int32_t susp = i32(s + T2STATE_SUSPENSION.off);
    // These three are read as they stand and not overwritten, so the snapshot is compared with
    // what the fixture left there.
    const int32_t pf = t2_get(c, T2CAR_FAUTO_PART), pr = t2_get(c, T2CAR_RAUTO_PART), pt = t2_get(c, T2CAR_FAI_PART);
    const int32_t pb = i32(c + T2CAR_BODY_PART.off), gh = i32(s + T2STATE_GROUND.off);
    const float ss = f32(c + T2CAR_SLOPE_SIDE.off), sf = f32(c + T2CAR_SLOPE_FRONT.off);
    float spin[4];
    int32_t drop[4], parts[4][2], found[4], ground[4], surface[4];
    // Seven words per wheel, each with its own number, so a wheel index or a field taken from the
    // wrong place shows up.
    for (int j = 0; j < 4; j++) {
        const GuestAddr w = wheel(2, j);
        spin[j] = f32(w + T2WHEEL_SPIN.off);
        drop[j] = i32(w + T2WHEEL_DROP.off);
        parts[j][0] = i32(w + T2WHEEL_SPIN_PART.off);
        parts[j][1] = i32(w + T2WHEEL_FIXED_PART.off);
        found[j] = i32(w + T2WHEEL_GROUND_FOUND.off);
        ground[j] = i32(w + T2WHEEL_GROUND_HEIGHT.off);
        surface[j] = i32(w + T2WHEEL_SURFACE.off);
    }
    t2_set(c, T2CAR_BODY_ROW, 12);
    const GuestAddr rec = object(12);
    // With every bit set in the record, the result shows which bits the snapshot lets through:
    // 0xFE00 is left.
    t2_set(rec, T2OBJREC_LOOK_FLAGS, 0xFFFFFFFFu);
    t2_set(rec, T2OBJREC_LOOK_VALUE, 77);

    T2CarSnapshot o;
    ASSERT_EQ(t2r_car_snapshot(2, &o), 1);
    EXPECT_EQ(o.x, x);
    EXPECT_EQ(o.height, h);
    EXPECT_EQ(o.z, z);
    EXPECT_EQ(o.pitch, pitch);
    EXPECT_EQ(o.heading, heading);
    EXPECT_EQ(o.roll, roll);
    EXPECT_EQ(o.speed, speed);
    EXPECT_EQ(o.wheel_steer, wheel_steer);
    EXPECT_EQ(o.engine_speed, engine);
    EXPECT_EQ(o.gear, gear);
    EXPECT_EQ(o.steer, steer);
    EXPECT_EQ(o.body_pitch, bp);
    EXPECT_EQ(o.body_roll, br);
    EXPECT_EQ(o.suspension, susp);
    EXPECT_EQ(o.part_front, pf);
    EXPECT_EQ(o.part_rear, pr);
    EXPECT_EQ(o.part_top, pt);
    EXPECT_EQ(o.part_body, pb);
    EXPECT_EQ(o.ground_height, gh);
    EXPECT_EQ(o.slope_side, ss);
    EXPECT_EQ(o.slope_front, sf);
    for (int j = 0; j < 4; j++) {
        EXPECT_EQ(o.wheel_spin[j], spin[j]) << j;
        EXPECT_EQ(o.wheel_drop[j], drop[j]) << j;
        EXPECT_EQ(o.wheel_parts[j][0], parts[j][0]) << j;
        EXPECT_EQ(o.wheel_parts[j][1], parts[j][1]) << j;
        EXPECT_EQ(o.wheel_ground_found[j], found[j]) << j;
        EXPECT_EQ(o.wheel_ground_height[j], ground[j]) << j;
        EXPECT_EQ(o.wheel_surface[j], surface[j]) << j;
    }
    EXPECT_EQ(o.visible, 1);
    EXPECT_EQ(o.look_flags, 0xFE00u);
    EXPECT_EQ(o.look_value, 77);

    // A body object row outside the table shows no look.
    for (int32_t row : {200, -1}) {
        t2_set(c, T2CAR_BODY_ROW, row);
        ASSERT_EQ(t2r_car_snapshot(2, &o), 1);
        EXPECT_EQ(o.look_flags, 0u) << row;
        EXPECT_EQ(o.look_value, 0) << row;
    }
    // A car beyond the four is no car.
    EXPECT_EQ(t2r_car_snapshot(4, &o), 0);
    // A refused car index also clears the snapshot, which held x = 1001 from the call before.
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(t2r_car_snapshot(-1, &o), 0);
}

TEST_F(BridgeTest, OnlyTheTimeAttackGhostIsHiddenWhileItIsNotShown) {
    struct Case {
        uint32_t mode;
        int32_t ghost_car, shown;
        int car, visible;
    };
    // Hiding takes three things together: time attack mode, the ghost's own car and a shown word
    // of 0. Each of the other rows changes one of them and the car stays visible.
    const Case cases[] = {
        {T2MODE_TIME_ATTACK, 1, 0, 1, 0}, {T2MODE_TIME_ATTACK, 1, 1, 1, 1}, {T2MODE_TIME_ATTACK, 1, 0, 0, 1},
        {T2MODE_SINGLE | T2MODE_PLAYBACK, 1, 0, 1, 1},
    };
    for (const Case &c : cases) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        t2_wr_i32(T2_GHOST_CAR_ADDR, c.ghost_car);
        t2_wr_i32(T2_GHOST_SHOWN_ADDR, c.shown);
        T2CarSnapshot o;
        t2r_car_snapshot(c.car, &o);
        EXPECT_EQ(o.visible, c.visible) << c.mode << " car " << c.car << " shown " << c.shown;
    }
}

// Extends the bridge fixture with a race of three laps in which car 1 is both watched and the
// player's. Places run backwards, so car 0 is fourth and car 3 first, and the teams of cars 0 to 3
// are 2, 3, 0 and 1; index, place and team can thus be told apart in most checks.
struct HudRecordTest : BridgeTest {
    void SetUp() override {
        BridgeTest::SetUp();
        t2_wr_i32(T2_WATCHED_CAR_ADDR, 1);
        t2_wr_i32(T2_PLAYER_CAR_ADDR, 1);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, 3);
        for (int i = 0; i < 4; i++) {
            t2_set(car(i), T2CAR_PLACE, 4 - i);
            t2_set(t2_car_entry(i), T2ENTRY_TEAM, (i + 2) & 3);
            t2_set(t2_car_entry(i), T2ENTRY_CAR, i);
        }
    }
    T2HudRecord hud() {
        T2HudRecord h;
        // The pattern makes a field that the fill leaves out stand out, as with the unused fields,
        // which have to come back as 0.
        std::memset(&h, 0x55, sizeof h);
        t2r_fill_hud_record(&h);
        return h;
    }
};

// The lap shown is the highest lap plus one, held at the race's three: 0 gives 1, 2 gives 3, and 3
// and 4 stay at 3.
TEST_F(HudRecordTest, TheLapShownStartsAtOneAndStopsAtTheRacesLaps) {
    const int32_t highest[] = {0, 1, 2, 3, 4};
    const int32_t shown[] = {1, 2, 3, 3, 3};
    for (int k = 0; k < 5; k++) {
        t2_set(car(1), T2CAR_HIGHEST_LAP, highest[k]);
        EXPECT_EQ(hud().lap_shown, shown[k]) << highest[k];
    }
}

// Watching and playing are split here: car 1 is watched and car 2 is the player's. Until the
// player's car is done, the whole dashboard comes from car 1; afterwards place and times come from
// car 2 while gear, speed and model stay with car 1.
TEST_F(HudRecordTest, TheRecordTakesTheWatchedCarThePlayerAndTheTexts) {
    const GuestAddr w = car(1);
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 2);  // a replay watching car 1
    // Being set up is not being done, so this flag alone must leave player_done at 0.
    t2_set(car(2), T2CAR_FLAGS, T2CAR_FLAG_SET_UP);
    t2_set(w, T2CAR_GEAR, 3);
    t2_wr_f32(T2_RACE_CLOCK_ADDR, 12.5);
    t2_set(w, T2CAR_LAP_TIME, 4.25);
    t2_set(w, T2CAR_RACE_TIME, 9.75);
    t2_set(w, T2CAR_BEST_LAP, 33.5);
    t2_set(state(1), T2STATE_SPEED, 123.5);
    t2_set(w, T2CAR_ENGINE_SPEED, 3000);
    t2_set(w, T2CAR_MAX_ENGINE, 7000);
    t2_set(kCamera, T2CAM_MODE, 4);
    t2_wr_i32(T2_GHOST_SHOWN_ADDR, 1);
    // The length 11 covers the leading control byte, the nine characters and the closing zero; the
    // check below skips the control byte.
    t2_guest_put_string(T2_MESSAGE_TEXT_ADDR, "\x01+00:01:50", 11);
    t2_wr_f32(T2_MESSAGE_TIMER_ADDR, 2.5);
    const T2HudRecord h = hud();
    EXPECT_EQ(h.car_count, 4);
    EXPECT_EQ(h.place, 3);
    EXPECT_EQ(h.laps, 3);
    EXPECT_EQ(h.gear, 3);
    EXPECT_EQ(h.player_done, 0);
    EXPECT_EQ(h.unused_28, 0);
    EXPECT_EQ(h.unused_44, 0);
    EXPECT_EQ(h.unused_132, 0);
    EXPECT_EQ(h.clock, 12.5f);
    EXPECT_EQ(h.lap_time, 4.25f);
    EXPECT_EQ(h.race_time, 9.75f);
    EXPECT_EQ(h.best_lap, 33.5f);
    EXPECT_EQ(h.speed, 123.5f);
    // The division is worked in double and then narrowed once, as the expected value must match to
    // the last bit.
    EXPECT_EQ(h.engine_ratio, (float)(3000.0 / 7000.0));
    EXPECT_EQ(h.camera_mode, 4);
    EXPECT_EQ(h.mode_word, T2MODE_SINGLE);
    EXPECT_EQ(h.ghost_shown, 1);
    EXPECT_STREQ(h.message_text + 1, "+00:01:50");
    EXPECT_EQ(*h.message_timer, 2.5f);
    // The pointers are live: a later change shows.
    t2_wr_f32(T2_MESSAGE_TIMER_ADDR, 1.0);
    EXPECT_EQ(*h.message_timer, 1.0f);
    // The texts and timers are handed out as pointers into guest memory, so the addresses are
    // compared and not the contents. They stay usable only as long as that memory does.
    EXPECT_EQ((const void *)h.best_lap_text, (const void *)t2_guest_ptr(T2_BEST_LAP_TEXT_ADDR));
    EXPECT_EQ((const void *)h.best_race_text, (const void *)t2_guest_ptr(T2_BEST_RACE_TEXT_ADDR));
    EXPECT_EQ((const void *)h.best_lap_timer, (const void *)t2_guest_ptr(T2_BEST_LAP_TIMER_ADDR));
    EXPECT_EQ((const void *)h.split_texts, (const void *)t2_guest_ptr(T2_SPLIT_TEXTS_ADDR));
    EXPECT_EQ((const void *)h.split_difference_texts, (const void *)t2_guest_ptr(T2_SPLIT_DIFFS_ADDR));
    EXPECT_EQ(h.car_model, 1);
    EXPECT_EQ((const void *)h.dashboard_row, (const void *)t2_guest_ptr(t2_cruscotti_row(1)));
    for (int k = 0; k < 4; k++) EXPECT_EQ(h.teams[k], (k + 2) & 3) << k;

    // With a top engine speed of 0 the ratio is given as 0 and not as the result of a division by
    // zero.
    t2_set(w, T2CAR_MAX_ENGINE, 0);
    EXPECT_EQ(hud().engine_ratio, 0.0f);

    // The player's car done: the end screen tells its place and times; the
    // dashboard stays the watched car's.
    t2_set(car(2), T2CAR_FLAGS, T2CAR_FLAG_DONE | T2CAR_FLAG_SET_UP);
    t2_set(car(2), T2CAR_LAP_TIME, 5.5);
    t2_set(car(2), T2CAR_RACE_TIME, 61.25);
    t2_set(car(2), T2CAR_BEST_LAP, 30.0);
    const T2HudRecord done = hud();
    EXPECT_EQ(done.player_done, 1);
    // Car 2's place from the fixture, 4 - 2; the watched car's would be 3.
    EXPECT_EQ(done.place, 2);
    EXPECT_EQ(done.lap_time, 5.5f);
    EXPECT_EQ(done.race_time, 61.25f);
    EXPECT_EQ(done.best_lap, 30.0f);
    EXPECT_EQ(done.gear, 3);
    EXPECT_EQ(done.speed, 123.5f);
    EXPECT_EQ(done.car_model, 1);
}

TEST_F(HudRecordTest, TheWrongWayIsAForwardFactorOfExactlyMinusOne) {
    // The second factor is the float next to -1 on the side of zero. It must not count, so the
    // comparison has no tolerance.
    const float factors[] = {-1.0f, -0.99999994f, 1.0f};
    const int32_t want[] = {1, 0, 0};
    for (int k = 0; k < 3; k++) {
        t2_set(car(1), T2CAR_FORWARD, factors[k]);
        EXPECT_EQ(hud().wrong_way, want[k]) << factors[k];
    }
}

// The model number depends on the team for car 4: with team 3 it is 4 + 3 = 7, and the dashboard
// row follows the model, not the car number in the entry.
TEST_F(HudRecordTest, AFifthCarShowsItsTeamsOwnModel) {
    t2_set(t2_car_entry(1), T2ENTRY_CAR, 4);
    t2_set(t2_car_entry(1), T2ENTRY_TEAM, 3);
    const T2HudRecord h = hud();
    EXPECT_EQ(h.car_model, 7);
    EXPECT_EQ((const void *)h.dashboard_row, (const void *)t2_guest_ptr(t2_cruscotti_row(7)));
}

TEST_F(HudRecordTest, TheLeaderIsShownOnlyInASingleRace) {
    // Car 3 and car 0 both at place 1: the last one other than the watched car counts.
    t2_set(car(0), T2CAR_PLACE, 1);
    t2_set(car(3), T2CAR_PLACE, 1);
    struct Case {
        uint32_t mode;
        int32_t watched, leader;
    };
    // The leader is the last car at place 1 that is not the watched one: watching car 1 gives 3,
    // watching car 3 gives 0. Playback of a single race keeps it, while either link flag or
    // another mode gives -1.
    const Case cases[] = {
        {T2MODE_SINGLE, 1, 3},          {T2MODE_SINGLE, 3, 0},
        {T2MODE_SINGLE | T2MODE_PLAYBACK, 1, 3},
        {T2MODE_SINGLE | T2MODE_LINK2, 1, -1}, {T2MODE_SINGLE | T2MODE_LINK1, 1, -1},
        {T2MODE_FREE_RUN, 1, -1},       {T2MODE_TIME_ATTACK, 1, -1},
        {T2MODE_LEAGUE, 1, -1},
    };
    for (const Case &c : cases) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        t2_wr_i32(T2_WATCHED_CAR_ADDR, c.watched);
        EXPECT_EQ(hud().leader, c.leader) << c.mode << " watched " << c.watched;
    }
    // Only the race's cars count.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE);
    t2_wr_i32(T2_WATCHED_CAR_ADDR, 1);
    // With three cars in the race car 3 drops out of the search, and the leader falls back to car
    // 0.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 3);
    EXPECT_EQ(hud().leader, 0);
}

TEST_F(HudRecordTest, TheBendArrowShowsWhileItsTimerRuns) {
    t2_wr_i32(T2_ARROW_KIND_ADDR, 2);
    struct Case {
        float timer;
        uint8_t flags;
        int32_t cam_mode, arrow;
    };
    // Kind 2 is reported as arrow 29, and -1 stands for no arrow. The timer has to be above 0, the
    // camera not in mode 1 and the car not finished; the done flag alone does not hide the arrow.
    const Case cases[] = {
        {1.5f, 0, 2, 29}, {0.0f, 0, 2, -1}, {-0.5f, 0, 2, -1}, {1.5f, T2CAR_FLAG_FINISHED, 2, -1},
        {1.5f, T2CAR_FLAG_DONE, 2, 29}, {1.5f, 0, 1, -1},
    };
    for (const Case &c : cases) {
        t2_wr_f32(T2_ARROW_TIMER_ADDR, c.timer);
        t2_set(car(1), T2CAR_FLAGS, c.flags);
        t2_set(kCamera, T2CAM_MODE, c.cam_mode);
        EXPECT_EQ(hud().bend_arrow, c.arrow) << c.timer << " " << (int)c.flags << " " << c.cam_mode;
    }
}

// A gap is the watched car's distance minus the other car's, divided by 200000 and held between -1
// and 1. Car 0 gives 501000 / 200000, cut to 1; car 2 gives -50000 / 200000 = -0.25; car 3 gives
// about -6, cut to -1.
TEST_F(HudRecordTest, TheGapsAreClampedDistancesToTheWatchedCar) {
    const float dist[] = {-500000, 1000, 51000, 1200000};
    for (int k = 0; k < 4; k++) t2_set(car(k), T2CAR_DISTANCE, dist[k]);
    const T2HudRecord h = hud();
    EXPECT_EQ(h.gaps[0], 1.0f);
    EXPECT_EQ(h.gaps[1], 0.0f);
    EXPECT_EQ(h.gaps[2], (float)(-50000.0 / 200000.0));
    EXPECT_EQ(h.gaps[3], -1.0f);
    // Cars beyond the race's count get nothing.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 2);
    const T2HudRecord two = hud();
    EXPECT_EQ(two.gaps[2], 0.0f);
    EXPECT_EQ(two.teams[2], 0);
    // A count beyond four fills the host's four.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 9);
    EXPECT_EQ(hud().gaps[3], -1.0f);
}

// The rows come out by car and then by puff slot: slot 3 is reported as kind 1 and slot 9 as kind
// 2. A puff normally takes its position from its object's record, but in camera mode 3 a puff of
// the targeted car gives its relative position instead.
TEST_F(BridgeTest, PuffsAreListedCarByCarWithTheChaseViewsOwnRidingAlong) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 2);
    const GuestAddr rec = object(40);
    t2_set(rec, T2OBJREC_X, 11);
    t2_set(rec, T2OBJREC_HEIGHT, 12);
    t2_set(rec, T2OBJREC_Z, 13);
    t2_set(rec, T2OBJREC_LOOK_FLAGS, 999);
    for (int i = 0; i < 3; i++) {  // car 2 lies beyond the race's count
        for (int j : {3, 9}) {
            const GuestAddr p = t2_car_puff(car(i), j);
            t2_set(p, T2PUFF_ROW, 40);
            t2_set(p, T2PUFF_IN_USE, 1);
            // The relative x tells car and slot apart: car 1, slot 9 gives 109, the x expected in
            // the last row.
            t2_set(p, T2PUFF_RELATIVE, 0, 100 * i + j);
            t2_set(p, T2PUFF_RELATIVE, 1, -1);
            t2_set(p, T2PUFF_RELATIVE, 2, -2);
        }
    }
    t2_set(kCamera, T2CAM_MODE, 3);
    t2_set(kCamera, T2CAM_TARGET_WORD, car(1));
    T2PuffRow rows[8];
    // ASSERT stops the test on a wrong count, since the checks below read four rows that would
    // otherwise be unset.
    ASSERT_EQ(t2r_list_puffs(rows, 8), 4);
    const int32_t kinds[] = {1, 2, 1, 2}, cars[] = {0, 0, 1, 1};
    for (int r = 0; r < 4; r++) {
        EXPECT_EQ(rows[r].kind, kinds[r]) << r;
        EXPECT_EQ(rows[r].car, cars[r]) << r;
        EXPECT_EQ(rows[r].look, 999) << r;
    }
    EXPECT_EQ(rows[0].cockpit, 0);
    EXPECT_EQ(rows[0].x, 11);
    EXPECT_EQ(rows[0].height, 12);
    EXPECT_EQ(rows[0].z, 13);
    EXPECT_EQ(rows[3].cockpit, 1);
    EXPECT_EQ(rows[3].x, 109);
    EXPECT_EQ(rows[3].height, -1);
    EXPECT_EQ(rows[3].z, -2);
    // Another mode: no puff rides along.
    t2_set(kCamera, T2CAM_MODE, 2);
    ASSERT_EQ(t2r_list_puffs(rows, 8), 4);
    EXPECT_EQ(rows[3].cockpit, 0);
    EXPECT_EQ(rows[3].x, 11);
    // The list stops at max.
    EXPECT_EQ(t2r_list_puffs(rows, 3), 3);
    EXPECT_EQ(t2r_list_puffs(rows, 0), 0);
}

TEST_F(BridgeTest, ShownSparksAreListedAndLoggedOnRequest) {
    // Spark 4 belongs to the first set and spark 31 to the second. Spark 31 is shown but not
    // active and still has to be listed, so the shown word decides.
    for (int i : {4, 31}) {
        const GuestAddr s = t2_spark(i);
        t2_set(s, T2SPARK_SHOWN, 1);
        t2_set(s, T2SPARK_ACTIVE, i == 4);
        t2_set(s, T2OBST_X, 10.4 + i);
        t2_set(s, T2OBST_HEIGHT, -20);
        t2_set(s, T2OBST_Z, 30);
        t2_set(s, T2OBST_PITCH, 0.5);
        t2_set(s, T2OBST_HEADING, 1.5);
        t2_set(s, T2OBST_ROLL, 2.5);
        t2_set(s, T2OBST_VELOCITY, 0, 100);
        t2_set(s, T2OBST_VELOCITY, 1, 200.6);
        t2_set(s, T2OBST_VELOCITY, 2, -300);
        t2_set(s, T2SPARK_LIFE, 0.375);
        t2_set(s, T2OBST_OBJECT, 50 + i);
    }
    t2_set(t2_spark(7), T2SPARK_ACTIVE, 1);  // active but not shown
    T2SparkRow rows[60];
    // Captures the output to prove that listing prints nothing while the log variable is unset.
    testing::internal::CaptureStdout();
    ASSERT_EQ(t2r_list_sparks(rows, 60), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(rows[0].index, 4u);
    EXPECT_EQ(rows[0].second_set, 0u);
    EXPECT_EQ(rows[0].x, (float)14.4);
    EXPECT_EQ(rows[0].roll, 2.5f);
    EXPECT_EQ(rows[1].index, 31u);
    EXPECT_EQ(rows[1].second_set, 1u);
    EXPECT_EQ(t2r_list_sparks(rows, 1), 1);

    env_set("GV_T2SPARKLOG", "1");
    testing::internal::CaptureStdout();
    t2r_list_sparks(rows, 60);
    // The log rounds for reading: x 14.4 prints as 14, speed 200.6 as 201 and life 0.375 as 0.38.
    // The two flags at the end are shown and active, which gives 1 0 for spark 31.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  spark 4: at 14 -20 30 going 100 201 -300, left 0.38 s, object 54, flags 1 1\n"
              "  spark 31: at 41 -20 30 going 100 201 -300, left 0.38 s, object 81, flags 1 0\n");
}

TEST_F(BridgeTest, ObstaclesWithoutAMadeObjectAreSkippedAndTheCountIsBounded) {
    T2ObjectRegistry *reg = t2_obj_registry();
    // With three objects made, valid numbers run from 0 to 2. Of the obstacles' objects 2, -1, 3
    // and 1, the second and third are skipped, leaving obstacles 0 and 3.
    reg->count = 3;
    std::memcpy(reg->name[2], "barrel", 7);
    // The name fills its field with no closing zero, so whoever prints it has to stop after 16
    // characters.
    std::memcpy(reg->name[1], "cone0123456789ab", 16);  // all 16 characters used
    const int32_t objects[] = {2, -1, 3, 1};
    for (int i = 0; i < 4; i++) {
        const GuestAddr o = t2_obstacle(i);
        t2_set(o, T2OBST_OBJECT, objects[i]);
        t2_set(o, T2OBST_X, 100 * i);
        t2_set(o, T2OBST_HEIGHT, 5);
        t2_set(o, T2OBST_Z, -7);
        t2_set(o, T2OBST_PITCH, 0.125);
        t2_set(o, T2OBST_HEADING, 0.25);
        t2_set(o, T2OBST_ROLL, 0.5);
        t2_set(o, T2OBST_FLYING, i);
        t2_set(o, T2OBST_MOVED, 1);
    }
    t2_wr_i32(T2_OBSTACLE_COUNT_ADDR, 4);
    T2ObstacleRow rows[64];
    ASSERT_EQ(t2r_list_obstacles(rows, 64), 2);
    EXPECT_EQ(rows[0].index, 0u);
    // The row points at the registry's own name and holds no copy, so it changes with the
    // registry.
    EXPECT_EQ((const void *)rows[0].name, (const void *)reg->name[2]);
    EXPECT_EQ(rows[0].heading, 0.25f);
    EXPECT_EQ(rows[1].index, 3u);
    EXPECT_EQ(rows[1].x, 300.0f);
    EXPECT_EQ(rows[1].flying, 3);
    EXPECT_EQ(t2r_list_obstacles(rows, 1), 1);

    env_set("GV_T2SPARKLOG", "2");
    testing::internal::CaptureStdout();
    t2r_list_obstacles(rows, 64);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  obstacles in the game's list: 4; the first: object 2 shown 1 flying 0 at 0 5 -7 (objects made: 3)\n"
              "  obstacle 0 barrel at 0 5 -7 angles 0.125 0.250 0.500 flying 0\n"
              "  obstacle 3 cone0123456789ab at 300 5 -7 angles 0.125 0.250 0.500 flying 3\n");
    // Level 1 prints the summary line alone; level 2 adds a line for each listed obstacle.
    env_set("GV_T2SPARKLOG", "1");
    testing::internal::CaptureStdout();
    t2r_list_obstacles(rows, 64);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  obstacles in the game's list: 4; the first: object 2 shown 1 flying 0 at 0 5 -7 (objects made: 3)\n");
    env_unset("GV_T2SPARKLOG");

    // A count word beyond the table reads no further than its 64 rows: the
    // words after the table would otherwise give rows of their own.
    for (int i = 0; i < 70; i++) t2_set(t2_obstacle(i), T2OBST_OBJECT, 0);
    t2_wr_i32(T2_OBSTACLE_COUNT_ADDR, 100000);
    EXPECT_EQ(t2r_list_obstacles(rows, 64), 64);
    EXPECT_EQ(rows[63].index, 63u);
    // A negative count is taken as an empty list.
    t2_wr_i32(T2_OBSTACLE_COUNT_ADDR, -3);
    EXPECT_EQ(t2r_list_obstacles(rows, 64), 0);
}

// The largest knock of the player's car is kept until it is read: 3000 wins over the later 1000,
// and the second read gives 0. The 9000 goes to car 0 and must not show.
TEST_F(BridgeTest, TheFeedbackIsThePlayersCarAndTheLargestKnockOnce) {
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 1);
    const GuestAddr c = car(1), s = state(1);
    t2r_damage_hit(c, 0, 0, 0.0f, 3000.0f);
    t2r_damage_hit(c, 1, 0, 0.0f, 1000.0f);
    t2r_damage_hit(car(0), 1, 0, 0.0f, 9000.0f);  // another car's knock is not felt
    t2_set(c, T2CAR_GRIP, 0.875);
    t2_set(s, T2STATE_SPEED, 88.5);
    t2_set(s, T2STATE_X, -1234);
    t2_set(s, T2STATE_Z, 5678);
    // Surface kind 5 throws the second puff list's puffs, kind 6 the first.
    t2_set(t2_surface_row(5), T2SURF_PUFF_FLAGS, 2 | 4);
    t2_set(t2_surface_row(6), T2SURF_PUFF_FLAGS, 1);
    // Three wheels touch the ground. Wheel 0 counts as on grass through the flags of kind 5; wheel
    // 1 has the first list's flag, wheel 2 has kind 5 but no ground under it, and wheel 3 with
    // kind 64 counts as down but not as grass.
    const int32_t found[] = {1, 1, 0, 1}, kind[] = {5, 6, 5, 64};
    for (int j = 0; j < 4; j++) {
        t2_set(wheel(1, j), T2WHEEL_GROUND_FOUND, found[j]);
        t2_set(wheel(1, j), T2WHEEL_SURFACE, kind[j]);
    }
    T2Feedback f;
    t2r_read_feedback(&f);
    EXPECT_EQ(f.knock, 3000.0f);
    EXPECT_EQ(f.grip, 0.875f);
    EXPECT_EQ(f.speed, 88.5f);
    EXPECT_EQ(f.x, -1234);
    EXPECT_EQ(f.z, 5678);
    EXPECT_EQ(f.wheels_down, 3);
    EXPECT_EQ(f.wheels_on_grass, 1);
    EXPECT_EQ(f.finished_or_out, 0);
    t2r_read_feedback(&f);
    EXPECT_EQ(f.knock, 0.0f);
    // Either flag by itself is enough to report the car as finished or out.
    for (uint8_t fl : {T2CAR_FLAG_DONE, T2CAR_FLAG_FINISHED}) {
        t2_set(c, T2CAR_FLAGS, fl);
        t2r_read_feedback(&f);
        EXPECT_EQ(f.finished_or_out, 1) << (int)fl;
    }
}

TEST_F(BridgeTest, SmallReadersReadTheirWords) {
    t2_set(car(3), T2CAR_HIGHEST_LAP, 6);
    EXPECT_EQ(t2r_laps_done(3), 6);
    // Index 4 is beyond the four cars and gives 0.
    EXPECT_EQ(t2r_laps_done(4), 0);
    t2_wr_i32(T2_TOUCH_COUNT_ADDR, 1);
    EXPECT_EQ(t2r_touch_count(), 1);
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 1);
    EXPECT_EQ(t2r_player_car(), 1);
    t2_wr_f32(T2_SCROLL_FACTOR_ADDR, 0.03);
    EXPECT_EQ(t2r_scroll_factor(), 0.03f);
}

TEST_F(BridgeTest, TheControlsGoToThePlayersSlot) {
    for (int32_t player : {0, 1}) {
        t2_wr_i32(T2_PLAYER_CAR_ADDR, player);
        // The inputs are switches: a nonzero value, even -5, is stored as 1023 and zero as 0. The
        // alternating pattern shows a swapped control, and the opposite pattern below shows that
        // old values are cleared.
        t2r_set_controls(1, 0, -5, 0, 1, 0);
        const int32_t want[] = {1023, 0, 1023, 0, 1023, 0};
        for (int k = 0; k < 6; k++)
            EXPECT_EQ(t2_get(t2_controls_addr(player), T2CTRL_VALUES, k), want[k]) << player << " " << k;
        t2r_set_controls(0, 1, 0, 1, 0, 1);
        EXPECT_EQ(t2_get(t2_controls_addr(player), T2CTRL_VALUES, 0), 0);
        EXPECT_EQ(t2_get(t2_controls_addr(player), T2CTRL_VALUES, 5), 1023);
    }
    // A player's car without a controls slot of its own writes nothing (slot
    // 2 would be the pad axes' words).
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 2);
    t2r_set_controls(1, 1, 1, 1, 1, 1);
    EXPECT_EQ(t2_get(t2_controls_addr(2), T2CTRL_VALUES, 0), 0);
}

// Placing a car works out its corners from the track width and wheelbase and sets its height to 0.
// The previous state becomes a copy of the current one, so the car has not moved between the two.
TEST_F(BridgeTest, APlacedCarHasItsCornersAndNoMotion) {
    const GuestAddr c = car(2), s = state(2);
    t2_set(c, T2CAR_TRACK_WIDTH, 1600);
    t2_set(c, T2CAR_WHEELBASE, 2400);
    t2_set(s, T2STATE_HEIGHT, 999);
    // Leaves an old position in the previous state, which the placing has to overwrite.
    t2_set(t2_car_prev_state(c), T2STATE_X, 77);
    t2r_place_car(2, 1000, 2000, 0.0f);
    EXPECT_EQ(t2_get(s, T2STATE_X), 1000);
    EXPECT_EQ(t2_get(s, T2STATE_Z), 2000);
    EXPECT_EQ(t2_get(s, T2STATE_HEIGHT), 0);
    // Heading 0 points to -z; corners 0 front left, 1 rear left, 2 front right, 3 rear right.
    const float want[4][2] = {{1800, 800}, {1800, 3200}, {200, 800}, {200, 3200}};
    for (int k = 0; k < 4; k++) {
        // A corner is three floats: x at 0, height at 4 and z at 8.
        EXPECT_EQ((float)t2_rd_f32(t2_state_corner(s, k)), want[k][0]) << k;
        EXPECT_EQ((float)t2_rd_f32(t2_state_corner(s, k) + 8), want[k][1]) << k;
        EXPECT_EQ(t2_get(wheel(2, k), T2WHEEL_CORNER_X), (int32_t)want[k][0]) << k;
    }
    uint8_t cur[T2_CAR_STATE_SIZE], prev[T2_CAR_STATE_SIZE];
    t2_guest_read(s, cur, sizeof cur);
    t2_guest_read(t2_car_prev_state(c), prev, sizeof prev);
    EXPECT_EQ(std::memcmp(cur, prev, sizeof cur), 0);
    t2r_place_car(4, 1, 1, 0.0f);  // no such car: nothing moves
    EXPECT_EQ(t2_get(state(0), T2STATE_X), 0);
}

// The launch leaves the car's x and z alone and moves its previous state back by the way covered,
// speed 100 times 2.0 along the heading. Heights rise by 50 in the car, its corners and its
// wheels.
TEST_F(BridgeTest, AMovedCarIsLaunchedAlongItsHeading) {
    const GuestAddr c = car(1), s = state(1), prev = t2_car_prev_state(c);
    // The float nearest to a quarter turn lies slightly above it, so the sine is just under 1 and
    // the cosine a tiny negative number.
    const float heading = 1.5707964f;
    t2_set(s, T2STATE_HEADING, heading);
    t2_set(s, T2STATE_X, 5000);
    t2_set(s, T2STATE_Z, 6000);
    t2_set(s, T2STATE_HEIGHT, 10);
    for (int k = 0; k < 4; k++) {
        t2_wr_f32(t2_state_corner(s, k), 5000 + k);
        t2_wr_f32(t2_state_corner(s, k) + 4, 20);
        t2_wr_f32(t2_state_corner(s, k) + 8, 6000);
        t2_set(wheel(1, k), T2WHEEL_CORNER_HEIGHT, 30);
        t2_wr_f32(t2_state_corner_velocity(s, k) + 4, 7.5);
    }
    t2r_move_car(1, 50, 100.0f, 2.0f);
    // dx = 100 sin(h) 2, dz = -100 cos(h) 2, worked in double.
    const double dx = 200.0 * std::sin((double)heading), dz = -200.0 * std::cos((double)heading);
    EXPECT_EQ(t2_get(s, T2STATE_HEIGHT), 60);
    EXPECT_EQ(t2_get(prev, T2STATE_HEIGHT), 60);
    // The way is cut to a whole number before it is subtracted: 199.99 and more becomes 199,
    // giving 4801. The corners below are floats and keep the fraction.
    EXPECT_EQ(t2_get(prev, T2STATE_X), 5000 - 199);  // 200 sin(h) is just below 200
    EXPECT_EQ(t2_get(prev, T2STATE_Z), 6000);
    EXPECT_EQ(t2_get(s, T2STATE_X), 5000);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ((float)t2_rd_f32(t2_state_corner(s, k) + 4), 70.0f) << k;
        EXPECT_EQ(t2_get(wheel(1, k), T2WHEEL_CORNER_HEIGHT), 80) << k;
        EXPECT_EQ((float)t2_rd_f32(t2_state_corner(prev, k)), (float)(5000 + k - dx)) << k;
        EXPECT_EQ((float)t2_rd_f32(t2_state_corner(prev, k) + 8), (float)(6000 - dz)) << k;
        EXPECT_EQ((float)t2_rd_f32(t2_state_corner_velocity(s, k)), (float)(dx / 2)) << k;
        // The vertical velocity keeps its old 7.5; the launch sets the two horizontal parts, the
        // way divided by the time of 2.
        EXPECT_EQ((float)t2_rd_f32(t2_state_corner_velocity(s, k) + 4), 7.5f) << k;
        EXPECT_EQ((float)t2_rd_f32(t2_state_corner_velocity(s, k) + 8), (float)(dz / 2)) << k;
    }
}

TEST_F(BridgeTest, TheSmallSettersWriteTheirWords) {
    t2_wr_u32(T2_RACE_STATE_ADDR, T2_RACE_STATE_REPLAY);
    t2r_set_started();
    // The started bit is added to the state word, so a replay remains a replay.
    EXPECT_EQ(t2_rd_u32(T2_RACE_STATE_ADDR), T2_RACE_STATE_REPLAY | T2_RACE_STATE_STARTED);
    t2r_set_clock(42.25f);
    EXPECT_EQ((float)t2_rd_f32(T2_RACE_CLOCK_ADDR), 42.25f);
    // -1 is what the setting reads before a step is set and again after the bridge's reset.
    EXPECT_EQ(t2r_fixed_step_setting(), -1.0f);
    t2r_set_fixed_step(1.0f / 17.7f);
    EXPECT_EQ(t2r_fixed_step_setting(), 1.0f / 17.7f);
    t2r_bridge_reset_run();
    EXPECT_EQ(t2r_fixed_step_setting(), -1.0f);
}

// Taking over saves the car's controls address and puts 0 in its place; switching off writes the
// saved address back and forgets it.
TEST_F(BridgeTest, TheAutopilotTakesThePlayersControlsAndGivesThemBack) {
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 1);
    const GuestAddr word = car(1) + T2CAR_CONTROLS_WORD.off, controls = t2_controls_addr(1);
    t2r_set_autopilot(0);  // nothing saved: nothing changes
    EXPECT_EQ(t2_rd_u32(word), 0u);
    t2_wr_u32(word, controls);
    t2r_set_autopilot(1);
    EXPECT_EQ(t2_rd_u32(word), 0u);
    EXPECT_EQ(t2r_autopilot_saved(), controls);
    // The car's word is already 0 at this point. Saving it again would lose the address and leave
    // the player without controls.
    t2r_set_autopilot(1);  // again: the saved address stays
    EXPECT_EQ(t2r_autopilot_saved(), controls);
    t2r_set_autopilot(0);
    EXPECT_EQ(t2_rd_u32(word), controls);
    EXPECT_EQ(t2r_autopilot_saved(), 0u);
    // A car that is out gets its controls back even with the autopilot on.
    t2r_set_autopilot(1);
    t2_set(car(1), T2CAR_FLAGS, T2CAR_FLAG_FINISHED);
    t2r_set_autopilot(1);
    EXPECT_EQ(t2_rd_u32(word), controls);
    EXPECT_EQ(t2r_autopilot_saved(), 0u);
    t2r_set_autopilot(1);  // out: it is not taken again
    EXPECT_EQ(t2_rd_u32(word), controls);
}

TEST_F(BridgeTest, TheAttractRaceCutsOnceEveryTenSecondsHoweverSmallTheStep) {
    t2_wr_i32(T2_PLAYER_CAR_ADDR, 0);
    t2_set(car(0), T2CAR_CONTROLS_WORD, t2_controls_addr(0));
    // About 333 ticks fall within one second at this step, so a test for the whole second alone
    // would cut again and again.
    const double step = 0.003;
    t2_wr_f32(T2_STEP_RAW_ADDR, step);
    std::string cuts;
    float clock = 0.0f;
    // 8000 steps of 0.003 are about 24 seconds, enough to pass 10 and 20 but not 30.
    for (int k = 0; k < 8000; k++) {
        clock = (float)(clock + step);
        t2_wr_f32(T2_RACE_CLOCK_ADDR, clock);
        // Cleared before each tick, so that a set word below means a cut made by this very tick.
        t2_set(kCamera, T2CAM_ADVANCE, 0);
        t2r_attract_tick();
        if (t2_get(kCamera, T2CAM_ADVANCE)) cuts += std::to_string((int)clock) + " ";
    }
    EXPECT_EQ(cuts, "10 20 ");
    EXPECT_EQ(t2_get(car(0), T2CAR_CONTROLS_WORD), 0u);  // the computer drives
}

}  // namespace
