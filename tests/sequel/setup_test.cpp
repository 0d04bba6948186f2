// The sequel race's whole set-up, run in-process on the generator's sequel
// folder (and on copies of it with one file changed), as the race's host
// set-up runs it.  Expected values come from the generator's own tables or
// are worked out by hand.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mk_sequel.h"
#include "mk_t2_track.h"
#include "mk_world.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/gamedir.h"
#include "platform/mem.h"
#include "sequel/race/effects.h"
#include "sequel/race/race_files.h"
#include "sequel/race/records.h"
#include "sequel/race/setup.h"
#include "sequel/race/slots.h"
#include "sequel/race/t2r.h"
#include "sequel/runtime/guest_math.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/sound.h"
#include "sequel_fixture.h"
#include "world/ground.h"
#include "world/scene.h"

namespace {

const MkGame &game2() {
    static const MkGame g = mk_build_game(2, false);
    return g;
}

uint32_t bits(GuestAddr a) { return t2_rd_f32_bits(a); }
double f32(GuestAddr a) { return t2_rd_f32(a); }
int32_t race(uint32_t field) { return t2_rd_i32(t2_race_addr(field)); }

struct RaceSetupTest : SequelFolderTest {
    std::vector<std::string> switches;
    Scene *scene = nullptr;
    void *snapshot = nullptr;
    int teams[4] = {0, 1, 2, 3}, numbers[4] = {1, 2, 3, 0};
    std::string err_text;

    void SetUp() override {
        SequelFolderTest::SetUp();
        std::string err;
        ASSERT_TRUE(mk_write_game(game2(), tmp / "g2", false, &err)) << err;
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", (tmp / "g2").c_str());
        app_set_data_folders();
        env_set("GV_NOSOUND", "1");
        switches.push_back("GV_NOSOUND");
    }
    void TearDown() override {
        for (const std::string &s : switches) env_unset(s.c_str());
        scene_current = nullptr;
        app_slot_set(SLOT_T2_MENU_SNAPSHOT, nullptr);
        std::free(snapshot);
        // The kept records the races made live for the process; a test's go with it.
        for (int slot : {SLOT_T2_FREE_LAPS, SLOT_T2_RECORDS, SLOT_T2_REPLAY}) {
            mem_free(app_slot_get(slot));
            app_slot_set(slot, nullptr);
        }
        SequelFolderTest::TearDown();
    }
    void sw(const char *name, const std::string &value) {
        env_set(name, value.c_str());
        switches.push_back(name);
    }
    void rewrite() {
        std::string err;
        ASSERT_TRUE(mk_write_game(game2(), tmp / "g2", false, &err)) << err;
    }
    void file(const std::string &rel, const Bytes &b) { ASSERT_TRUE(mk_write_file(tmp / ("g2/" + rel), b)); }
    void text(const std::string &rel, const std::string &t) { file(rel, mk_bytes(t)); }
    void remove(const std::string &rel) { std::filesystem::remove(tmp / ("g2/" + rel)); }
    // The track's scene, for the ground under the cars and the obstacles.
    void load_scene() {
        scene = (Scene *)mem_calloc(1, sizeof(Scene));
        ASSERT_GT(scene_load(scene, "build/dec/MAP1L01", 1), 0);
        scene_current = scene;
        trk_build_ground_grid();
    }
    int run(int cars = 4, int track = 1, int condition = 0) {
        testing::internal::CaptureStderr();
        int ok = t2r_guest_setup(track, condition, cars, teams, numbers);
        err_text = testing::internal::GetCapturedStderr();
        return ok;
    }
    bool said(const std::string &line) { return err_text.find(line) != std::string::npos; }
    // The menu's snapshot in slot 9 with a copy of the race record as the
    // menu would leave it.
    GuestAddr menu_record() {
        std::free(snapshot);  // a test may set up more than one race
        snapshot = std::calloc(1, T2_MENU_SNAPSHOT_SIZE);
        int32_t one = 1;
        std::memcpy(snapshot, &one, 4);
        app_slot_set(SLOT_T2_MENU_SNAPSHOT, snapshot);
        return T2_RACE_RECORD_ADDR;
    }
    void menu_i32(uint32_t field, int32_t v) {
        std::memcpy((uint8_t *)snapshot + T2_SNAPSHOT_IMAGE + (T2_RACE_RECORD_ADDR + field - T2_IMAGE_BASE), &v, 4);
    }
    std::string guest_str(GuestAddr a) { return guest_text(a); }
};

// --- A race as the host sets it up without the menu ---

TEST_F(RaceSetupTest, AFreshSingleRace) {
    load_scene();
    ASSERT_EQ(run(), 1) << err_text;
    // The race record's defaults.
    EXPECT_EQ(race(T2RACE_CARS.off), 4);
    EXPECT_EQ(race(T2RACE_TRACK.off), 0);
    EXPECT_EQ(race(T2RACE_DETAIL.off), 2);
    EXPECT_EQ(race(T2RACE_MODE.off), 1);
    EXPECT_EQ(race(T2RACE_LAPS.off), 3);
    EXPECT_EQ(race(T2RACE_LEVEL.off), 1);
    EXPECT_EQ(race(T2RACE_DAMAGE.off), 1);
    EXPECT_EQ(race(T2RACE_MUSIC.off), 1);
    EXPECT_EQ(race(T2RACE_FX_VOLUME.off), 0x7FFF);
    EXPECT_EQ(race(T2RACE_CD_VOLUME.off), 0x7FFF);
    EXPECT_EQ(bits(t2_race_addr(T2RACE_BEST_RACE.off)), T2_EMPTY_TIME_BITS);  // the default records
    EXPECT_EQ(bits(t2_race_addr(T2RACE_BEST_LAP.off)), T2_EMPTY_TIME_BITS);
    EXPECT_EQ(guest_str(T2_BEST_LAP_TEXT_ADDR), "\x01--:--:--");
    EXPECT_EQ(guest_str(T2_BEST_RACE_TEXT_ADDR), "\x01--:--:--");
    EXPECT_EQ(t2_rd_i32(T2_LAPS_INDEX_ADDR), 1);
    EXPECT_EQ(f32(T2_STEER_DIVISOR_ADDR), (double)0.8f);
    for (int i = 0; i < T2_SPLITS; i++) {
        EXPECT_EQ(bits(t2_race_addr(T2RACE_SPLITS.off) + 4 * i), T2_EMPTY_TIME_BITS);
        EXPECT_EQ(guest_str(T2_SPLIT_TEXTS_ADDR + 11 * i), "\x01--:--:--");
        EXPECT_EQ(guest_str(T2_SPLIT_DIFFS_ADDR + 11 * i), "\x01 --:--:--");
    }
    // The entries.
    for (int i = 0; i < 4; i++) {
        GuestAddr e = t2_car_entry(i);
        EXPECT_EQ(t2_get(e, T2ENTRY_TEAM), teams[i]);
        EXPECT_EQ(t2_get(e, T2ENTRY_CAR), numbers[i]);
        EXPECT_EQ(guest_str(e + T2ENTRY_INITIALS.off), i == 0 ? "JRV" : "CPU");
        EXPECT_EQ(t2_get(e, T2ENTRY_AUTO), i == 0 ? 1 : 0);
    }
    // The player's set-up words (the computer cars' are chosen by the car set-up).
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(t2_get(t2_car_entry(0), T2ENTRY_SETUP, k), T2_SETUP_CHOICE_DEFAULTS[k]);
    // The paths.
    GuestAddr table = t2_rd_u32(T2_OPP_SPLINES_WORD);
    const std::vector<MkSpline> opp = mk_t2_opp_paths();
    for (int i = 0; i < T2_OPP_SPLINES; i++)
        EXPECT_EQ(t2_get(t2_spline(table, i), T2SPLINE_COUNT), i < (int)opp.size() ? (int)opp[i].nodes.size() : 0);
    GuestAddr dir = t2_rd_u32(T2_DIR_SPLINE_WORD);
    ASSERT_NE(dir, 0u);
    EXPECT_EQ(t2_get(dir, T2SPLINE_COUNT), (int32_t)mk_t2_dir_path().nodes.size());
    EXPECT_EQ(t2_rd_i32(T2_NEXT_BEND_ADDR), 0);
    EXPECT_EQ(f32(T2_ARROW_TIMER_ADDR), 0.0);
    // A single race records: the frame buffer and the race state's bit.
    EXPECT_EQ(t2_rd_u32(T2_RACE_STATE_ADDR), T2_RACE_STATE_REPLAY);
    EXPECT_EQ(t2_rd_u32(T2_GHOST_RACE_STATE_ADDR), T2_RACE_STATE_REPLAY);
    EXPECT_EQ(t2_rd_i32(T2_RECORDING_ADDR), 1);
    EXPECT_EQ(t2_rd_i32(T2_PLAYING_ADDR), 0);
    EXPECT_EQ(t2_rd_i32(T2_REPLAY_CAPACITY_ADDR), 14000);
    EXPECT_EQ(t2_rd_i32(T2_SAVE_PENDING_ADDR), 1);
    GuestAddr frames = t2_rd_u32(T2_PLAYBACK_BUFFER_WORD);
    EXPECT_NE(frames, 0u);
    EXPECT_EQ(t2_rd_u32(T2_RECORD_BUFFER_WORD), frames + 224000);
    // Cameras: the main one on the player's car in mode 2 with the track's
    // trackside points, the second view a mirror.
    GuestAddr cam = t2_main_camera(), second = t2_second_camera();
    ASSERT_NE(cam, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(t2_rd_u32(T2_PLAYER2_CAMERA_WORD), 0u);
    EXPECT_EQ(t2_get(cam, T2CAM_TARGET_WORD), T2_CARS_ADDR);
    EXPECT_EQ(t2_get(cam, T2CAM_FLAGS), 9u);
    EXPECT_EQ(t2_get(cam, T2CAM_MODE), 2);
    EXPECT_EQ(t2_get(cam, T2CAM_POINT), -1);
    EXPECT_EQ(t2_get(cam, T2CAM_LAST_MODE), -1);
    EXPECT_EQ(t2_get(cam, T2CAM_POINT_COUNT), (int32_t)mk_t2_cameras().size());
    EXPECT_EQ(t2_get(second, T2CAM_TARGET_WORD), T2_CARS_ADDR);
    EXPECT_EQ(t2_get(second, T2CAM_FLAGS), 1u);
    EXPECT_EQ(t2_get(second, T2CAM_MODE), 5);
    EXPECT_EQ(t2_rd_i32(T2_PLAYER_CAR_ADDR), 0);
    EXPECT_EQ(t2_rd_i32(T2_WATCHED_CAR_ADDR), 0);
    // The player's keys.
    const int32_t codes[6] = {0x48, 0x50, 0x4B, 0x4D, 0x36, 0x1D};
    for (int k = 0; k < 6; k++) {
        GuestAddr b = t2_binding_addr(t2_controls_addr(0), k);
        const int32_t want[7] = {1, 0, 1, 0, k < 2 ? 1 : 0, 1, codes[k]};
        for (int w = 0; w < 7; w++) EXPECT_EQ(t2_rd_i32(b + 4 * w), want[w]) << k << " " << w;
    }
    // Steps and rates.
    EXPECT_EQ(f32(T2_STEP_SMOOTH_ADDR), (double)0.02f);
    EXPECT_EQ(f32(T2_STEP_RAW_ADDR), (double)0.02f);
    EXPECT_EQ(t2_rd_u32(T2_RATE_ROW_WORD), T2_RATE_ROW_50);
}

TEST_F(RaceSetupTest, EveryCarReadyOnTheGround) {
    load_scene();
    ASSERT_EQ(run(), 1) << err_text;
    for (int i = 0; i < 4; i++) {
        GuestAddr car = t2_car_addr(i);
        EXPECT_EQ(t2_get_bits(car, T2CAR_BEST_LAP), T2_EMPTY_TIME_BITS);
        for (int k = 0; k < T2_SPLITS; k++) EXPECT_EQ(bits(car + T2CAR_SPLITS.off + 4 * k), T2_EMPTY_TIME_BITS);
        EXPECT_EQ(t2_get(car, T2CAR_FLAGS), 0x80);
        EXPECT_EQ(t2_get(car, T2CAR_PLACE), 4 - i);
        EXPECT_EQ(t2_get(car, T2CAR_DRAW_STATE_WORD), car + T2CAR_STATE.off);
        EXPECT_EQ(f32(car + T2CAR_STATE.off + T2STATE_CONTACT.off), 1.0);
        EXPECT_EQ(f32(car + T2CAR_PREV_STATE.off + T2STATE_CONTACT.off), 1.0);
        EXPECT_EQ(t2_get(car, T2CAR_CONTROLS_WORD), i == 0 ? t2_controls_addr(0) : 0u);
        for (int w = 0; w < 4; w++) EXPECT_EQ(t2_get(t2_car_wheel(car, w), T2WHEEL_GROUND_FOUND), 1) << i << " " << w;
        // Its puffs were registered before it was set up, and kept.
        for (int j = 0; j < T2_PUFFS; j++) {
            GuestAddr puff = t2_car_puff(car, j);
            EXPECT_EQ(t2_get(puff, T2PUFF_ROW), 16 * i + j);
            EXPECT_EQ(t2_get(puff, T2PUFF_IN_USE), 0);
        }
    }
    const T2ObjectRegistry *reg = t2_obj_registry();
    EXPECT_STREQ(reg->name[0], "asmoke");
    EXPECT_STREQ(reg->name[8], "a2smoke");
    EXPECT_STREQ(reg->name[63], "a2smoke");
}

TEST_F(RaceSetupTest, SparksObstaclesAndAnimations) {
    load_scene();
    ASSERT_EQ(run(), 1) << err_text;
    const T2ObjectRegistry *reg = t2_obj_registry();
    for (int i = 0; i < T2_SPARKS; i++) {
        int32_t row = t2_get(t2_spark(i), T2OBST_OBJECT);
        ASSERT_GE(row, 0);
        EXPECT_STREQ(reg->name[row], i < 30 ? "aztri" : "az1tri");
    }
    EXPECT_EQ(guest_str(T2_NAME_AZ1TRI_ADDR), "az1tri");
    // Obstacles: one per place, of the OSTACLES row the place names.
    const MkSpline places = mk_t2_ost_path();
    ASSERT_EQ(t2_rd_i32(T2_OBSTACLE_COUNT_ADDR), (int32_t)places.nodes.size());
    EXPECT_EQ(t2_rd_i32(T2_OSTACLES_COUNT_ADDR), 3);
    EXPECT_EQ(t2_rd_i32(T2_OST_LOADED_ADDR), 1);
    for (size_t i = 0; i < places.nodes.size(); i++) {
        GuestAddr o = t2_obstacle((int)i);
        int32_t row = t2_get(o, T2OBST_OBJECT);
        EXPECT_STREQ(reg->name[row], MK_T2_OBSTACLE_NAMES[places.nodes[i].height]) << i;
        EXPECT_EQ(f32(o + T2OBST_X.off), (double)places.nodes[i].x);
        EXPECT_EQ(f32(o + T2OBST_Z.off), (double)places.nodes[i].y);
        EXPECT_EQ(f32(o + T2OBST_HEIGHT.off), 0.0);  // the generated ground is flat at 0
        EXPECT_EQ(t2_get(o, T2OBST_MOVED), 1);
        // Flat ground: the normal points up, both tilts are pi/2 + pi/2.
        EXPECT_NEAR(f32(o + T2OBST_PITCH.off), T2_PI, 1e-6);
        EXPECT_NEAR(f32(o + T2OBST_ROLL.off), T2_PI, 1e-6);
    }
    // Animations: the rows placed at their paths' first keys.
    EXPECT_EQ(t2_rd_i32(T2_ANIMATIONS_ON_ADDR), 1);
    ASSERT_EQ(t2r_animation_rows(), 3);
    const std::vector<MkAnimNode> nodes = mk_t2_anim_nodes();
    for (int i = 0; i < 3; i++) {
        GuestAddr a = t2_animation(i);
        int path = t2_get(a, T2ANIM_PATH);
        const MkAnimNode *n = nullptr;
        for (const MkAnimNode &m : nodes)
            if (t2r_anim_path_number((uint8_t)m.path) == path) n = &m;
        ASSERT_NE(n, nullptr) << i;
        EXPECT_EQ(t2_get(a, T2ANIM_X), (int32_t)n->channel[0][0].value) << i;
        EXPECT_EQ(t2_get(a, T2ANIM_Z), (int32_t)n->channel[1][0].value) << i;
        EXPECT_EQ(t2_get(a, T2ANIM_HEIGHT), (int32_t)n->channel[2][0].value) << i;
        EXPECT_EQ(t2_get(a, T2ANIM_RUNNING), 0);
        EXPECT_EQ(t2_get(a, T2ANIM_SOUND_ON), 0);
    }
}

// The golden: the four car records after a whole set-up on the generated
// folder.  Rebuilt only on purpose, with the reason in the commit message.
TEST_F(RaceSetupTest, GoldenCarRecords) {
    load_scene();
    ASSERT_EQ(run(), 1) << err_text;
    uint64_t h = 1469598103934665603ull;
    for (GuestAddr a = T2_CARS_ADDR; a < T2_CARS_ADDR + 4 * T2_CAR_SIZE; a++) {
        h ^= t2_rd_u8(a);
        h *= 1099511628211ull;
    }
    EXPECT_EQ(h, 0x9577a2733ca9c57dull) << std::hex << h;
}

// --- The edge cases of the steps ---

TEST_F(RaceSetupTest, LapsIndex) {
    struct Case {
        int laps;
        uint32_t mode;
        int index, laps_after;
    } cases[] = {{1, 1, 0, 1}, {3, 1, 1, 3}, {5, 2, 2, 5}, {10, 1, 3, 10}, {7, 1, 1, 7}, {0, 1, 1, 0}, {5, 4, 1, 3}};
    for (const Case &c : cases) {
        t2r_setup_inputs().laps = c.laps;
        t2r_setup_inputs().mode = c.mode;
        ASSERT_EQ(run(c.mode == 4 ? 2 : 4), 1) << err_text;
        EXPECT_EQ(t2_rd_i32(T2_LAPS_INDEX_ADDR), c.index) << c.laps << " laps, mode " << c.mode;
        EXPECT_EQ(race(T2RACE_LAPS.off), c.laps_after) << c.laps;
    }
}

TEST_F(RaceSetupTest, TimesToBeatFromTheRecords) {
    // Slot 6's block with a first row in the tables this race reads.
    T2RecordsBlock *block = t2_records_load();
    ASSERT_NE(block, nullptr);
    auto put = [&](uint32_t table, float t) { std::memcpy(block->bytes + table, &t, 4); };
    put(t2_records_race_offset(1, 0, 1), 100.0f);       // single race, track 1, 3 laps
    put(t2_records_race_offset(1, 0, 2), 200.0f);       // 5 laps
    put(t2_records_best_lap_offset(1, 0), 33.5f);
    put(t2_records_race_offset(2, 0, 1), 95.25f);       // time attack
    put(t2_records_best_lap_offset(2, 0), 31.0f);
    t2r_setup_inputs().laps = 7;  // none of 1, 3, 5, 10: the 3-lap tables
    ASSERT_EQ(run(), 1) << err_text;
    EXPECT_EQ(f32(t2_race_addr(T2RACE_BEST_RACE.off)), 100.0);
    EXPECT_EQ(f32(t2_race_addr(T2RACE_BEST_LAP.off)), 33.5);
    EXPECT_EQ(guest_str(T2_BEST_RACE_TEXT_ADDR), "\x01" "01:40:00");
    EXPECT_EQ(guest_str(T2_BEST_LAP_TEXT_ADDR), "\x01" "00:33:50");
    EXPECT_EQ(t2_rd_f32(t2_records_race_table(1, 0, 2)), 200.0);  // the block is in the image
    t2r_setup_inputs().mode = T2MODE_TIME_ATTACK;
    ASSERT_EQ(run(2), 1) << err_text;
    EXPECT_EQ(f32(t2_race_addr(T2RACE_BEST_RACE.off)), 95.25);
    EXPECT_EQ(f32(t2_race_addr(T2RACE_BEST_LAP.off)), 31.0);
    // Free run keeps no records: the times stay empty.
    t2r_setup_inputs().mode = T2MODE_FREE_RUN;
    ASSERT_EQ(run(1), 1) << err_text;
    EXPECT_EQ(bits(t2_race_addr(T2RACE_BEST_RACE.off)), T2_EMPTY_TIME_BITS);
}

TEST_F(RaceSetupTest, ATrackPastTheSeventhKeepsNoRecords) {
    std::filesystem::copy(tmp / "g2/MAP1", tmp / "g2/MAP8");
    for (const char *f : {"MAP1DAT.DTR", "MAP1OPP.SPL", "MAP1DIR.SPL", "MAP1OST.SPL", "MAP1.PTH"})
        std::filesystem::rename(tmp / ("g2/MAP8/" + std::string(f)),
                                tmp / ("g2/MAP8/" + std::string(f).replace(3, 1, "8")));
    T2RecordsBlock *block = t2_records_load();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(run(4, 8), 1) << err_text;
    EXPECT_TRUE(said("tarvok 2: track 8 has no records tables; the race keeps no records\n")) << err_text;
    EXPECT_EQ(bits(t2_race_addr(T2RACE_BEST_RACE.off)), T2_EMPTY_TIME_BITS);
    EXPECT_EQ(race(T2RACE_TRACK.off), 7);
}

TEST_F(RaceSetupTest, Initials) {
    struct Case {
        const char *name;
        const char *want;
    } cases[] = {{nullptr, "JRV"}, {"AB", "JRV"}, {"XYZ", "XYZ"}, {"ABCD", "JRV"}, {"", "JRV"}};
    for (const Case &c : cases) {
        t2r_setup_reset_run();
        if (c.name)
            sw("GV_T2NAME", c.name);
        else
            env_unset("GV_T2NAME");
        ASSERT_EQ(run(), 1) << err_text;
        EXPECT_EQ(guest_str(t2_car_entry(0) + T2ENTRY_INITIALS.off), c.want) << (c.name ? c.name : "unset");
        EXPECT_EQ(guest_str(t2_car_entry(3) + T2ENTRY_INITIALS.off), "CPU");
    }
}

TEST_F(RaceSetupTest, TheSetupSwitch) {
    struct Case {
        uint32_t mode;
        const char *value;
        int32_t want[6];
        bool refused;
    } cases[] = {
        {T2MODE_TIME_ATTACK, "1,0,-1,3,4,0", {1, 0, -1, 3, 4, 0}, false},
        {T2MODE_LEAGUE, "0,4,2,0,4,1", {0, 4, 2, 0, 4, 1}, false},
        {T2MODE_SINGLE, "1,0,-1,3,4,0", {2, 2, -1, 2, 2, 2}, false},       // not read in a single race
        {T2MODE_TIME_ATTACK, "1,0,3,3,4,0", {2, 2, -1, 2, 2, 2}, true},    // no tyre type 3
        {T2MODE_TIME_ATTACK, "1,0,-2,3,4,0", {2, 2, -1, 2, 2, 2}, true},
        {T2MODE_FREE_RUN, "5,0,0,0,0,0", {2, 2, -1, 2, 2, 2}, true},       // no rate entry beyond 4
        {T2MODE_FREE_RUN, "0,0,0,0,0,-1", {2, 2, -1, 2, 2, 2}, true},
        {T2MODE_TIME_ATTACK, "1,0,1,3,4", {2, 2, -1, 2, 2, 2}, false},     // five words: none
    };
    for (const Case &c : cases) {
        t2r_setup_inputs().mode = c.mode;
        sw("GV_T2SETUP", c.value);
        ASSERT_EQ(run(c.mode == T2MODE_FREE_RUN ? 1 : 2), 1) << err_text;
        for (int k = 0; k < 6; k++)
            EXPECT_EQ(t2_get(t2_car_entry(0), T2ENTRY_SETUP, k), c.want[k]) << c.value << " word " << k;
        EXPECT_EQ(said("tarvok 2: GV_T2SETUP \"" + std::string(c.value) +
                       "\" is refused: each word is 0..4, the tyre type -1..2\n"),
                  c.refused)
            << c.value;
    }
}

TEST_F(RaceSetupTest, TheModeSwitch) {
    struct Case {
        const char *value;
        uint32_t mode;
        int laps, camera;
        uint32_t state;
    } cases[] = {{"0x80", 0x80, 0, 1, 0}, {"010", 8, 1, 2, 0}, {"2", 2, 3, 2, T2_RACE_STATE_REPLAY},
                 {"0x40", 0x40, 3, 2, 0}};
    for (const Case &c : cases) {
        sw("GV_T2MODE", c.value);
        ASSERT_EQ(run(c.mode == 8 ? 1 : 4), 1) << err_text;
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE), c.mode) << c.value;
        EXPECT_EQ(race(T2RACE_LAPS.off), c.laps) << c.value;
        EXPECT_EQ(t2_get(t2_main_camera(), T2CAM_MODE), c.camera) << c.value;
        EXPECT_EQ(t2_rd_u32(T2_RACE_STATE_ADDR), c.state) << c.value;
    }
}

TEST_F(RaceSetupTest, AReplayOfAnotherCarIsNotPlayed) {
    T2ReplayBuffer *buffer = t2r_replay_buffer(true);
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 32 * 10; i++) buffer->frame_bytes[i] = (uint8_t)(i * 7);
    struct Case {
        int32_t loaded, frames, car;
        bool played;
    } cases[] = {{1, 10, 0, true}, {1, 10, 1, false}, {1, 1, 0, false}, {0, 10, 0, false}, {1, 20000, 0, true}};
    for (const Case &c : cases) {
        buffer->loaded = c.loaded;
        buffer->frames = c.frames;
        buffer->car = c.car;
        ASSERT_EQ(run(), 1) << err_text;
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE), c.played ? 0x101u : 0x1u) << c.car << " " << c.frames;
        EXPECT_EQ(t2_rd_i32(T2_PLAYING_ADDR), c.played ? 1 : 0);
        EXPECT_EQ(t2_rd_i32(T2_SAVE_PENDING_ADDR), c.played ? 0 : 1);
        EXPECT_EQ(t2_rd_i32(T2_PLAY_FRAMES_ADDR), c.played ? (c.frames > 14000 ? 14000 : c.frames) : 0);
        EXPECT_EQ(t2_get(t2_main_camera(), T2CAM_MODE), c.played ? 1 : 2);
        EXPECT_EQ(t2_rd_u32(T2_RACE_STATE_ADDR), T2_RACE_STATE_REPLAY);
        EXPECT_EQ(buffer->loaded, 0);
        if (c.played) {
            GuestAddr frames = t2_rd_u32(T2_PLAYBACK_BUFFER_WORD);
            for (int i = 0; i < 32 * 10; i++) ASSERT_EQ(t2_rd_u8(frames + i), (uint8_t)(i * 7));
        }
    }
}

TEST_F(RaceSetupTest, TimeAttackAgainstTheGhost) {
    T2SetupInputs &in = t2r_setup_inputs();
    in.mode = T2MODE_TIME_ATTACK;
    in.ghost_present = 1;
    in.ghost_wanted = 1;
    Bytes frames(32 * 5);
    for (size_t i = 0; i < frames.size(); i++) frames[i] = (uint8_t)(i + 1);
    in.ghost_frames = 5;
    in.ghost_frame_bytes = frames.data();
    const int32_t entry[3] = {2, 4, 0x00434241};  // team 2, car 4, "ABC"
    std::memcpy(in.ghost_entry, entry, sizeof entry);
    for (int i = 0; i < 168; i++) in.ghost_bindings[i] = (uint8_t)(200 - i);
    teams[1] = 2;
    numbers[1] = 4;
    ASSERT_EQ(run(2), 1) << err_text;
    EXPECT_EQ(race(T2RACE_LAPS.off), 3);
    EXPECT_EQ(race(T2RACE_GHOST.off), 1);
    EXPECT_EQ(t2_rd_i32(T2_GHOST_SHOWN_ADDR), 1);
    EXPECT_EQ(t2_rd_i32(T2_GHOST_CAR_ADDR), 1);
    EXPECT_EQ(t2_rd_i32(T2_PLAYING_ADDR), 1);
    EXPECT_EQ(t2_rd_i32(T2_PLAY_FRAMES_ADDR), 5);
    EXPECT_EQ(t2_rd_i32(T2_SAVE_PENDING_ADDR), 1);
    EXPECT_EQ(t2_rd_u32(T2_RACE_STATE_ADDR), T2_RACE_STATE_REPLAY);
    EXPECT_EQ(guest_str(t2_car_entry(1) + T2ENTRY_INITIALS.off), "ABC");  // the whole entry, after the initials
    EXPECT_EQ(t2_get(t2_car_entry(1), T2ENTRY_CAR), 4);
    for (int i = 0; i < 168; i++) ASSERT_EQ(t2_rd_u8(t2_controls_addr(1) + i), (uint8_t)(200 - i));
    GuestAddr played = t2_rd_u32(T2_PLAYBACK_BUFFER_WORD);
    for (size_t i = 0; i < frames.size(); i++) ASSERT_EQ(t2_rd_u8(played + (GuestAddr)i), frames[i]);
    // A ghost of more frames than half the buffer holds is not played.
    in.ghost_frames = 7001;
    ASSERT_EQ(run(2), 1) << err_text;
    EXPECT_TRUE(said("tarvok 2: a ghost of 7001 frames is not played\n")) << err_text;
    EXPECT_EQ(t2_rd_i32(T2_PLAYING_ADDR), 0);
    EXPECT_EQ(t2_rd_i32(T2_PLAY_FRAMES_ADDR), 0);
    // Without the wish the ghost is not shown.
    in.ghost_frames = 5;
    in.ghost_wanted = 0;
    ASSERT_EQ(run(2), 1) << err_text;
    EXPECT_EQ(t2_rd_i32(T2_GHOST_SHOWN_ADDR), 0);
    EXPECT_EQ(t2_rd_i32(T2_PLAYING_ADDR), 0);
}

TEST_F(RaceSetupTest, FreeRunLapsOfTheSameTrack) {
    T2FreeRunLaps *kept = t2r_free_run_laps(true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->track, -1);
    t2r_setup_inputs().mode = T2MODE_FREE_RUN;
    const float laps[5] = {61.5f, 62.25f, 63.0f, 64.0f, 65.0f};
    for (int track : {1, 2}) {
        kept->track = 1;
        std::memcpy(kept->laps, laps, sizeof laps);
        kept->best_lap = 60.75f;
        ASSERT_EQ(run(1, track), 1) << err_text;
        bool same = track == 1;
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(bits(t2_race_addr(T2RACE_SPLITS.off) + 4 * i),
                      same ? std::bit_cast<uint32_t>(laps[i]) : T2_EMPTY_TIME_BITS);
        EXPECT_EQ(guest_str(T2_BEST_LAP_TEXT_ADDR), same ? "\x01" "01:00:75" : "\x01--:--:--");
        EXPECT_EQ(guest_str(T2_SPLIT_DIFFS_ADDR), same ? "\x01 01:01:50" : "\x01 --:--:--");
        EXPECT_EQ(kept->track, track);
        EXPECT_EQ(race(T2RACE_LAPS.off), 1);
        EXPECT_EQ(t2_rd_u32(T2_RACE_STATE_ADDR), 0u);  // free run records nothing
    }
}

TEST_F(RaceSetupTest, TheGhostLog) {
    sw("GV_T2GHOSTLOG", "1");
    t2r_setup_inputs().mode = T2MODE_TIME_ATTACK;
    testing::internal::CaptureStdout();
    ASSERT_EQ(run(2), 1) << err_text;
    std::string out = testing::internal::GetCapturedStdout(), want;
    for (int i = 0; i < 2; i++) {
        GuestAddr car = t2_car_addr(i), st = car + T2CAR_STATE.off;
        char line[200];
        std::snprintf(line, sizeof line, "ghost: set up, mode 4: car %d at %d %d, heading %.3f, controls 0x%x, slot %d\n", i,
                      t2_get(st, T2STATE_X), t2_get(st, T2STATE_Z), t2_get(st, T2STATE_HEADING),
                      t2_controls_addr(i), 1 - i);
        want += line;
    }
    EXPECT_EQ(out, want);
}

// --- The menu's record ---

TEST_F(RaceSetupTest, TheMenusRecord) {
    menu_record();
    menu_i32(T2RACE_CARS.off, 4);
    menu_i32(T2RACE_CONDITION.off, 0);
    menu_i32(T2RACE_DETAIL.off, 1);
    for (int i = 0; i < 4; i++) {
        menu_i32(T2RACE_ENTRIES.off + 44 * i + T2ENTRY_TEAM.off, teams[i]);
        menu_i32(T2RACE_ENTRIES.off + 44 * i + T2ENTRY_CAR.off, numbers[i]);
        for (int k = 0; k < 6; k++) menu_i32(T2RACE_ENTRIES.off + 44 * i + T2ENTRY_SETUP.off + 4 * k, k % 5);
    }
    menu_i32(T2RACE_MODE.off, 0x55);
    menu_i32(T2RACE_BEST_RACE.off, 77);
    menu_i32(T2RACE_LAPS.off, 5);
    menu_i32(T2RACE_DAMAGE.off, 0);
    menu_i32(T2RACE_FX_VOLUME.off, 1000);
    menu_i32(T2RACE_CD_VOLUME.off, 2000);
    menu_i32(T2RACE_MUSIC.off, 0);
    menu_i32(T2RACE_VIEW.off, 3);
    // Without GV_FROM_MENU the snapshot is not looked at.
    ASSERT_EQ(run(), 1) << err_text;
    EXPECT_EQ(race(T2RACE_DETAIL.off), 2);
    sw("GV_FROM_MENU", "1");
    sw("GV_T2MLOG", "1");
    testing::internal::CaptureStdout();
    ASSERT_EQ(run(), 1) << err_text;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "race: the menu's record: 4 cars, damage 0, detail 1, set-up 0 1 2 3 4 0, view 3\n");
    EXPECT_EQ(race(T2RACE_DETAIL.off), 1);
    EXPECT_EQ(race(T2RACE_DAMAGE.off), 0);
    EXPECT_EQ(race(T2RACE_FX_VOLUME.off), 1000);
    EXPECT_EQ(race(T2RACE_CD_VOLUME.off), 2000);
    EXPECT_EQ(t2_snd_master(), 1000);
    EXPECT_EQ(race(T2RACE_MODE.off), 1);                              // not the menu's
    EXPECT_EQ(race(T2RACE_LAPS.off), 3);
    EXPECT_EQ(f32(t2_race_addr(T2RACE_BEST_RACE.off)), 0.0);  // from the menu's records (empty here), not its 77
    EXPECT_EQ(t2_get(t2_car_entry(0), T2ENTRY_SETUP, 3), 3);  // the menu's set-up
    EXPECT_EQ(t2_get(t2_main_camera(), T2CAM_MODE), 3);       // the menu's view
    // Detail 1: no puffs, no animations.
    EXPECT_EQ(t2_rd_i32(T2_ANIMATIONS_ON_ADDR), 0);
    EXPECT_EQ(t2r_animation_rows(), 0);
    EXPECT_EQ(std::string(t2_obj_registry()->name[0]), "ashadow");
}

TEST_F(RaceSetupTest, AMenuRecordOfOtherCarsIsMended) {
    menu_record();
    menu_i32(T2RACE_CARS.off, 3);
    menu_i32(T2RACE_TRACK.off, 5);
    menu_i32(T2RACE_DETAIL.off, 2);
    for (int i = 0; i < 4; i++) {
        menu_i32(T2RACE_ENTRIES.off + 44 * i + T2ENTRY_TEAM.off, i == 2 ? 9 : teams[i]);
        menu_i32(T2RACE_ENTRIES.off + 44 * i + T2ENTRY_CAR.off, numbers[i]);
    }
    sw("GV_FROM_MENU", "1");
    ASSERT_EQ(run(), 1) << err_text;
    EXPECT_TRUE(said("tarvok 2: the menu's record is for 3 cars on track 6; the race has 4 on track 1\n")) << err_text;
    EXPECT_TRUE(said("tarvok 2: the menu's entry 2 is team 9 car 3; it races as team 2 car 3\n")) << err_text;
    EXPECT_EQ(race(T2RACE_CARS.off), 4);
    EXPECT_EQ(race(T2RACE_TRACK.off), 0);
    EXPECT_EQ(t2_get(t2_car_entry(2), T2ENTRY_TEAM), 2);
    // A snapshot the menu did not finish writing is not taken.
    int32_t zero = 0;
    std::memcpy(snapshot, &zero, 4);
    ASSERT_EQ(run(), 1) << err_text;
    EXPECT_FALSE(said("the menu's record")) << err_text;
}

TEST_F(RaceSetupTest, ATwoPlayerRaceFromTheMenuTakesTheSecondPlayersKeys) {
    struct Case {
        uint32_t mode;
        bool taken;
    };
    for (const Case c : {Case{T2MODE_SPLIT, true}, Case{T2MODE_SINGLE, false}}) {
        SCOPED_TRACE(c.mode);
        menu_record();
        menu_i32(T2RACE_CARS.off, 2);
        menu_i32(T2RACE_MODE.off, (int32_t)c.mode);
        for (int i = 0; i < 2; i++) {
            menu_i32(T2RACE_ENTRIES.off + 44 * i + T2ENTRY_TEAM.off, teams[i]);
            menu_i32(T2RACE_ENTRIES.off + 44 * i + T2ENTRY_CAR.off, numbers[i]);
        }
        // The menu's controls block of player 2: keyboard bindings of E, D, S, F, W, Q.
        const int32_t codes[6] = {0x12, 0x20, 0x1F, 0x21, 0x11, 0x10};
        uint8_t *image = (uint8_t *)snapshot + T2_SNAPSHOT_IMAGE;
        for (int k = 0; k < 6; k++) {
            const int32_t words[7] = {1, 0, 1, 0, 0, 1, codes[k]};
            std::memcpy(image + (t2_binding_addr(t2_controls_addr(1), k) - T2_IMAGE_BASE), words, sizeof words);
        }
        sw("GV_FROM_MENU", "1");
        t2r_setup_inputs().mode = c.mode;
        ASSERT_EQ(run(2), 1) << err_text;
        for (int k = 0; k < 6; k++)
            EXPECT_EQ(t2_get(t2_binding_addr(t2_controls_addr(1), k), T2BIND_CODE), c.taken ? codes[k] : 0);
        // The second car drives from the second controls block.
        if (c.taken) {
            EXPECT_EQ(t2_get(t2_car_addr(1), T2CAR_CONTROLS_WORD), t2_controls_addr(1));
            EXPECT_EQ(t2r_second_player_key(2), 0x1F);
        } else {
            EXPECT_EQ(t2r_second_player_key(2), 0);
        }
    }
}

TEST_F(RaceSetupTest, TheMenusRecords) {
    menu_record();
    menu_i32(T2RACE_CARS.off, 4);
    menu_i32(T2RACE_DETAIL.off, 2);
    for (int i = 0; i < 4; i++) {
        menu_i32(T2RACE_ENTRIES.off + 44 * i + T2ENTRY_TEAM.off, teams[i]);
        menu_i32(T2RACE_ENTRIES.off + 44 * i + T2ENTRY_CAR.off, numbers[i]);
    }
    float best = 88.5f;
    std::memcpy((uint8_t *)snapshot + T2_SNAPSHOT_IMAGE + (t2_records_race_table(1, 0, 1) - T2_IMAGE_BASE), &best, 4);
    T2RecordsBlock *block = t2_records_load();
    ASSERT_NE(block, nullptr);
    sw("GV_FROM_MENU", "1");
    ASSERT_EQ(run(), 1) << err_text;
    EXPECT_EQ(f32(t2_race_addr(T2RACE_BEST_RACE.off)), 88.5);
    float kept;
    std::memcpy(&kept, block->bytes + t2_records_race_offset(1, 0, 1), 4);
    EXPECT_EQ(kept, 88.5f);  // back into the slot's block
}

// --- Files that refuse the race or a feature ---

TEST_F(RaceSetupTest, NoRaceWithout) {
    struct Case {
        const char *remove;
        const char *line;
    } cases[] = {
        {"GAME/CARS.DTR", "tarvok 2: no car parameters for team 0 car 1 in build/dec/GAME/CARS.DTR\n"},
        {"MAP1/MAP1OPP.SPL", "tarvok 2: no computer cars' path in build/dec/MAP1/MAP1OPP.SPL\n"},
        {"MAP1/MAP1DAT.DTR", "tarvok 2: no build/dec/MAP1/MAP1DAT.DTR\n"},
    };
    for (const Case &c : cases) {
        rewrite();
        remove(c.remove);
        EXPECT_EQ(run(), 0) << c.remove;
        EXPECT_TRUE(said(c.line)) << c.remove << ": " << err_text;
    }
}

// A CAR_PARAMS row of 22 words with the given top speed.
std::string car_row(float top) {
    char t[200];
    std::snprintf(t, sizeof t,
                  " f%.1f f7000.0 d0 d4 f0.5 f1.0 f1.0 f1 f1 f1 f1 f0 f1 f0 f1 f1.0 f0.5 d50 d300 d200 d0 d0\r\n", top);
    return t;
}

TEST_F(RaceSetupTest, CarParametersMustCoverEveryCar) {
    // Ten rows: team 2 car 3 is row 13.
    std::string t = "CAR_PARAMS\r\n";
    for (int r = 0; r < 10; r++) t += car_row(200.0f);
    text("GAME/CARS.DTR", t + "END_LIST\r\n");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(said("tarvok 2: no car parameters for team 2 car 3 in build/dec/GAME/CARS.DTR\n")) << err_text;
    // A top speed of 0 is no car either.
    t = "CAR_PARAMS\r\n";
    for (int r = 0; r < 20; r++) t += car_row(r == 7 ? 0.0f : 200.0f);
    text("GAME/CARS.DTR", t + "END_LIST\r\n");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(said("tarvok 2: no car parameters for team 1 car 2 in build/dec/GAME/CARS.DTR\n")) << err_text;
}

TEST_F(RaceSetupTest, TheArguments) {
    EXPECT_EQ(run(0), 0);
    EXPECT_TRUE(said("tarvok 2: a race of 0 cars cannot be set up\n"));
    EXPECT_EQ(run(5), 0);
    teams[1] = 4;
    EXPECT_EQ(run(2), 0);
    EXPECT_TRUE(said("tarvok 2: entry 1, team 4 car 2, cannot race\n")) << err_text;
    teams[1] = 1;
    t2r_setup_inputs().player_entry = 2;
    EXPECT_EQ(run(2), 0);
    EXPECT_TRUE(said("tarvok 2: the player's car 2 is not among the race's 2\n")) << err_text;
}

TEST_F(RaceSetupTest, ASurfaceKindOutsideTheTable) {
    std::string t = mk_t2_track_dtr_text(1);
    // The second surface row becomes kind 64, the third kind 5.
    size_t at = t.find("  d1 f0.55");
    ASSERT_NE(at, std::string::npos);
    t.replace(at, 4, "  d64");
    at = t.find("  d-1 f0.0");
    t.replace(at, 5, "  d5 ");
    text("MAP1/MAP1DAT.DTR", t);
    ASSERT_EQ(run(), 1) << err_text;
    EXPECT_TRUE(said("tarvok 2: the track's surface row 1 is of kind 64, outside 0..63; it is dropped\n")) << err_text;
    EXPECT_EQ(t2_get(t2_surface_row(5), T2SURF_KIND), 5);
    EXPECT_EQ(t2_get(t2_surface_row(1), T2SURF_KIND), 0);  // never written
    EXPECT_EQ(t2_rd_u32(T2_DRAW_LIST_ADDR), 0u);             // what lies past the table
}

TEST_F(RaceSetupTest, AnObstaclePlaceOfNoRow) {
    MkSpline places = mk_t2_ost_path();
    places.nodes[4].height = 3;  // the track has rows 0..2
    file("MAP1/MAP1OST.SPL", mk_spl_bytes({places}));
    ASSERT_EQ(run(), 1) << err_text;
    EXPECT_TRUE(said("tarvok 2: obstacle place 4 names OSTACLES row 3 of 3; the race has no obstacles\n")) << err_text;
    EXPECT_EQ(t2_rd_i32(T2_OBSTACLE_COUNT_ADDR), 0);
    sw("GV_NOPROPS", "1");
    ASSERT_EQ(run(), 1) << err_text;
    EXPECT_EQ(t2_rd_i32(T2_OST_LOADED_ADDR), 0);
}

TEST_F(RaceSetupTest, OptionalFilesMissing) {
    for (const char *f : {"MAP1/MAP1DIR.SPL", "MAP1/MAP1OST.SPL", "MAP1/MAP1.PTH", "MAP1/CAMERAS1.MCM"}) remove(f);
    ASSERT_EQ(run(), 1) << err_text;
    EXPECT_EQ(t2_rd_u32(T2_DIR_SPLINE_WORD), 0u);
    EXPECT_EQ(f32(T2_ARROW_TIMER_ADDR), 0.0);
    EXPECT_EQ(t2_rd_i32(T2_OBSTACLE_COUNT_ADDR), 0);
    EXPECT_EQ(t2_get(t2_main_camera(), T2CAM_POINT_COUNT), 0);
    // The animation rows stand at the origin without their paths.
    ASSERT_EQ(t2r_animation_rows(), 3);
    for (int i = 0; i < 3; i++)
        for (uint32_t w : {T2ANIM_X.off, T2ANIM_HEIGHT.off, T2ANIM_Z.off}) EXPECT_EQ(t2_rd_i32(t2_animation(i) + w), 0);
    sw("GV_NOANIMS", "1");
    ASSERT_EQ(run(), 1) << err_text;
    EXPECT_EQ(t2r_animation_rows(), 0);
    EXPECT_EQ(t2_rd_i32(T2_ANIMATIONS_ON_ADDR), 0);
}

// --- The computer cars' path distances ---

TEST_F(RaceSetupTest, PathDistancesGrowInStepsOfAHundred) {
    ASSERT_EQ(run(), 1) << err_text;
    GuestAddr path = t2_rd_u32(T2_OPP_SPLINES_WORD);
    int32_t n = t2_get(path, T2SPLINE_COUNT);
    int32_t last = 0;
    for (int i = 0; i < n; i++) {
        int32_t d = t2_get(t2_spline_node(path, i), T2NODE_LENGTH);
        EXPECT_EQ(d % 100, 0) << i;
        EXPECT_GT(d, last) << i;
        last = d;
    }
    // About a lap: the walk measures along the halves' chords, a little
    // short of the curve.
    EXPECT_NEAR(last, mk_t2_lap_length(), 0.005 * mk_t2_lap_length());
}

// One point whose next point is itself and whose control positions lie a
// few units off it: the follower swings between them, many halves a step,
// for ever without changing its point.
MkSpline one_point_off_its_place() {
    MkSpline p;
    MkSplineNode n;
    n.x = 1000, n.y = 1000;
    n.in_x = 1003, n.in_y = 1000;
    n.out_x = 1000, n.out_y = 1004;
    n.next = 0;
    p.nodes.push_back(n);
    return p;
}

// The distance a "does not come round" note says the walk stopped after.
double walk_stopped_after(const std::string &line) {
    double units = -1;
    size_t at = line.find("its distances stop after ");
    if (at != std::string::npos) std::sscanf(line.c_str() + at, "its distances stop after %lf units", &units);
    return units;
}

TEST_F(RaceSetupTest, APathThatNeverComesRound) {
    struct Case {
        const char *what;
        MkSpline path;
        double lap;  // the control polygon's length
    } cases[] = {
        // Point 2 leads back to point 1: the follower never sees point 0 again.
        {"a loop past the start", mk_closed_spline({{0, 0, 0}, {4000, 0, 0}, {4000, 4000, 0}}), 0},
        // One point, all its control points in one place: the follower stays.
        {"one point in one place", mk_closed_spline({{1000, 1000, 0}}), 0},
        {"one point off its place", one_point_off_its_place(), 2 * std::hypot(3.0, 4.0)},
    };
    cases[0].path.nodes[2].next = 1;
    {
        const MkSpline &p = cases[0].path;
        auto leg = [&](int a, int b) {
            return std::hypot(p.nodes[b].in_x - p.nodes[a].out_x, p.nodes[b].in_y - p.nodes[a].out_y);
        };
        for (int k = 0; k < 3; k++)
            cases[0].lap += std::hypot(p.nodes[k].out_x - p.nodes[k].in_x, p.nodes[k].out_y - p.nodes[k].in_y);
        cases[0].lap += leg(0, 1) + leg(1, 2) + leg(2, 1);
    }
    const GuestAddr table = 0x300000;
    T2FpuScope fpu;
    for (const Case &c : cases) {
        file("MAP1/LOOP.SPL", mk_spl_bytes({c.path}));
        t2_guest_reset();
        ASSERT_EQ(t2r_read_paths("build/dec/MAP1/LOOP.SPL", table, 16, true), 1) << c.what;
        testing::internal::CaptureStderr();
        EXPECT_EQ(t2r_path_distances(t2_spline(table, 0)), 0) << c.what;
        const std::string line = testing::internal::GetCapturedStderr();
        const std::string head = "tarvok 2: a computer cars' path (" + std::to_string(c.path.nodes.size()) +
                                 " points) does not come round to its start; its distances stop after ";
        EXPECT_EQ(line.substr(0, head.size()), head) << c.what;
        const double walked = walk_stopped_after(line);
        if (c.lap == 0) {
            EXPECT_EQ(walked, 100) << c.what << ": " << line;
        } else {
            // A lap's chance and a little more, then it gives up.
            EXPECT_GE(walked, c.lap) << c.what << ": " << line;
            EXPECT_LE(walked, 10 * c.lap + 2000) << c.what << ": " << line;
        }
        // The loop's first point got its distance as the follower left it.
        EXPECT_EQ(t2_get(t2_spline_node(t2_spline(table, 0), 0), T2NODE_LENGTH) > 0, c.path.nodes.size() == 3)
            << c.what;
    }
}

// Paths that do come round, smooth, long or turning back on themselves,
// are walked to their end: the bound on the walk cuts none of them short.
TEST_F(RaceSetupTest, PathsThatComeRoundAreWalkedWhole) {
    std::vector<std::array<int32_t, 3>> circle;
    const double radius = 1000000;
    for (int k = 0; k < 1000; k++)
        circle.push_back({(int32_t)std::lround(radius * std::cos(k * 2 * M_PI / 1000)),
                          (int32_t)std::lround(radius * std::sin(k * 2 * M_PI / 1000)), 0});
    std::vector<std::array<int32_t, 3>> corners;  // a square 80000 across, a point every 4000
    for (int side = 0; side < 4; side++)
        for (int k = 0; k < 20; k++) {
            const int32_t along = -40000 + 4000 * k;
            const std::array<int32_t, 3> at[4] = {{along, -40000, 0}, {40000, along, 0}, {-along, 40000, 0}, {-40000, -along, 0}};
            corners.push_back(at[side]);
        }
    struct Case {
        const char *what;
        MkSpline path;
        double length;
    } cases[] = {
        {"the generator's lap", mk_t2_opp_paths()[0], mk_t2_lap_length()},
        {"a circle two million across", mk_closed_spline(circle), 2 * M_PI * radius},
        // Control positions on the points: every half starts at a standstill
        // and the walk jumps on and back, well past the curve's length.
        {"control positions on the points", mk_closed_spline(corners), 0},
        {"there and back", mk_closed_spline({{0, 0, 0}, {90000, 0, 0}}), 0},
    };
    for (MkSplineNode &n : cases[2].path.nodes) n.in_x = n.out_x = n.x, n.in_y = n.out_y = n.y;
    const GuestAddr table = 0x300000;
    T2FpuScope fpu;
    for (const Case &c : cases) {
        file("MAP1/LOOP.SPL", mk_spl_bytes({c.path}));
        t2_guest_reset();
        ASSERT_EQ(t2r_read_paths("build/dec/MAP1/LOOP.SPL", table, 16, true), 1) << c.what;
        testing::internal::CaptureStderr();
        EXPECT_EQ(t2r_path_distances(t2_spline(table, 0)), 1) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        GuestAddr path = t2_spline(table, 0);
        int32_t last = t2_get(t2_spline_node(path, (int)c.path.nodes.size() - 1), T2NODE_LENGTH);
        if (c.length > 0) {
            EXPECT_NEAR(last, c.length, 0.01 * c.length) << c.what;
        }
    }
}

// The generator's three paths and thirteen that never come round: the
// set-up gives up on each of the thirteen within a few of its laps (not
// after 131,072 steps each, as an unbounded walk with a fixed cap did), and
// the three keep their distances.
TEST_F(RaceSetupTest, OnePointPathsSetUpFast) {
    std::vector<MkSpline> paths = mk_t2_opp_paths();
    ASSERT_EQ(paths.size(), 3u);
    for (int i = 0; i < 13; i++) paths.push_back(one_point_off_its_place());
    file("MAP1/MAP1OPP.SPL", mk_spl_bytes(paths));
    ASSERT_EQ(run(), 1) << err_text;
    const std::string head = "tarvok 2: a computer cars' path (1 points) does not come round to its start";
    int notes = 0;
    double walked = 0;
    for (size_t at = err_text.find(head); at != std::string::npos; at = err_text.find(head, at + 1)) {
        notes++;
        walked += walk_stopped_after(err_text.substr(at, err_text.find('\n', at) - at));
    }
    EXPECT_EQ(notes, 13) << err_text;
    EXPECT_GT(walked, 0);
    EXPECT_LE(walked, 13 * 20000.0) << err_text;  // 200 steps of the walk each at most
    GuestAddr table = t2_rd_u32(T2_OPP_SPLINES_WORD);
    for (int i = 0; i < 3; i++) {
        GuestAddr path = t2_spline(table, i);
        EXPECT_EQ(t2_get(path, T2SPLINE_COUNT), MK_T2_PATH_POINTS) << i;
        int32_t last = t2_get(t2_spline_node(path, MK_T2_PATH_POINTS - 1), T2NODE_LENGTH);
        EXPECT_NEAR(last, mk_t2_lap_length(), 0.05 * mk_t2_lap_length()) << i;
    }
    EXPECT_EQ(t2_get(t2_spline(table, 15), T2SPLINE_COUNT), 1);
}

// A way out to a loop of three points whose halves all start in one place:
// every move of the walk there crosses the most halves a move may, and
// goes round the loop without coming back to point 0.
MkSpline out_to_a_loop_in_one_place(int32_t far) {
    MkSpline p;
    MkSplineNode start;
    start.in_x = -10, start.out_x = 10, start.next = 1;
    p.nodes.push_back(start);
    for (int32_t k = 1; k <= 3; k++) {
        MkSplineNode n;
        n.x = far, n.in_x = far + 2, n.out_x = far, n.out_y = 4;
        n.next = k == 3 ? 1 : k + 1;
        p.nodes.push_back(n);
    }
    return p;
}

// Sixteen such paths: the walk gives up on each within a few moves of
// reaching its loop (not after its step bound, each step crossing a whole
// lap's halves, which took minutes), and the set-up goes on.
TEST_F(RaceSetupTest, PathsRoundHalvesInOnePlaceSetUpFast) {
    constexpr int32_t kFar = 20000;
    file("MAP1/MAP1OPP.SPL", mk_spl_bytes(std::vector<MkSpline>(16, out_to_a_loop_in_one_place(kFar))));
    ASSERT_EQ(run(), 1) << err_text;
    const std::string head = "tarvok 2: a computer cars' path (4 points) does not come round to its start";
    int notes = 0;
    for (size_t at = err_text.find(head); at != std::string::npos; at = err_text.find(head, at + 1)) {
        notes++;
        const double walked = walk_stopped_after(err_text.substr(at, err_text.find('\n', at) - at));
        EXPECT_GE(walked, kFar) << "it reached the loop";
        EXPECT_LE(walked, 2 * kFar) << err_text;  // the step bound alone: eight times that
    }
    EXPECT_EQ(notes, 16) << err_text;
}

// --- The camera reset ---

TEST_F(RaceSetupTest, TheCameraReset) {
    ASSERT_EQ(run(), 1) << err_text;
    GuestAddr cam = t2_main_camera();
    struct Case {
        uint32_t flags;
        int32_t held;
        bool reset;
    } cases[] = {{9, -1, true}, {9, 4, true}, {2, -1, true}, {2, 4, false}, {0x0B, 0, false}};
    for (const Case &c : cases) {
        t2_set(cam, T2CAM_FLAGS, c.flags);
        t2_set(cam, T2CAM_LAST_MODE, c.held);
        t2_set(cam, T2CAM_MODE, 2);
        t2_set(cam, T2CAM_POINT, 7);
        t2_set(cam, T2CAM_NO_OFFSET, 1);
        t2r_camera_reset(4);
        EXPECT_EQ(t2_get(cam, T2CAM_MODE), c.reset ? 4 : 2) << c.flags << " " << c.held;
        EXPECT_EQ(t2_get(cam, T2CAM_POINT), c.reset ? -1 : 7);
        EXPECT_EQ(t2_get(cam, T2CAM_NO_OFFSET), c.reset ? 0 : 1);
    }
}

}  // namespace

