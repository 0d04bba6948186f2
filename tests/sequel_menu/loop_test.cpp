// The menu's spine: the snapshot across the run boundary, the entry reasons
// and the first page after a race, the attract order, the race record per
// game type and the hand-over's switches and restart.
#include <cstring>

#include "menu_fixture.h"
#include "sequel/menu/choices.h"
#include "sequel/menu/handover.h"
#include "sequel/menu/menu_main.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/menu_reset.h"
#include "sequel/menu/snapshot.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/objects.h"

namespace {

const char *const kPublished[] = {"GV_TRACK", "GV_COND",  "GV_DIFF",   "GV_LAPS",  "GV_T2SEED",   "GV_T2GAME",
                                  "GV_TEAM",  "GV_CAR",   "GV_T2AUTO", "GV_T2NAME", "GV_T2ENTRIES", "GV_FROM_MENU",
                                  "GV_T2MENU3D", "GV_T2MGOTO"};

GuestAddr team_record(int t) { return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)t; }
GuestAddr race(uint32_t field) { return t2_race_addr(field); }
GuestAddr entry(int i, uint32_t field) { return t2_car_entry(i) + field; }

struct LoopTest : MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        t2m_write_static_tables();
        t2m_choice_defaults();
    }
    void TearDown() override {
        for (int slot : {(int)SLOT_T2_MENU_SNAPSHOT, (int)SLOT_T2_RACE_RESULT}) {
            mem_free(app_slot_get(slot));
            app_slot_set(slot, nullptr);
        }
        for (const char *name : kPublished) env_unset(name);
        MenuTest::TearDown();
    }
    std::string env(const char *name) {
        const char *v = env_get(name);
        return v ? v : "(unset)";
    }
    // Runs the hand-over of the record as it stands; true when it restarted.
    bool hand_over() {
        try {
            t2m_race_handover();
        } catch (const AppRestartJump &) {
            return true;
        }
        return false;
    }
    // A kept race result in slot 10 whose record says `cars` cars.
    uint8_t *race_result(int32_t cars) {
        auto *r = (uint8_t *)mem_calloc_keep(1, T2_RACE_RESULT_SIZE);
        app_slot_set(SLOT_T2_RACE_RESULT, r);
        int32_t one = 1;
        std::memcpy(r + T2RESULT_VALID, &one, 4);
        std::memcpy(r + T2RESULT_RACE + T2RACE_CARS.off, &cars, 4);
        return r;
    }
};

TEST_F(LoopTest, SnapshotBringsBackTheImageAndTheBookkeeping) {
    t2_wr_i32(0x200000, 0x12345678);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, 5);
    T2ObjectRegistry *reg = t2_obj_registry();
    reg->count = 7;
    std::strcpy(reg->name[3], "auto1");
    std::strcpy(reg->materials[199], "cars101/auto1");
    t2_obj_set_current("menu11", "map1");
    t2_set_menu_rate_row(0x150000);
    t2m_set_view(T2_MENU_VIEW_ADDR);
    g_t2mem.pages[4].tag = 0x20000;
    g_t2mem.pages[4].data[4095] = 0xAB;
    const GuestAddr pool_start = g_t2mem.pool_start, block_top = g_t2mem.block_top;
    ASSERT_EQ(t2m_snapshot_write(0x160000), 1);

    t2_guest_reset();
    reg->count = 0;
    reg->name[3][0] = reg->materials[199][0] = 0;
    t2_obj_set_current("", "");
    t2_set_menu_rate_row(0);
    t2m_set_view(0);
    g_t2mem.pages[4] = {};
    g_t2mem.pool_start = 0;

    GuestAddr picture = 0;
    ASSERT_EQ(t2m_snapshot_restore(&picture), 1);
    EXPECT_EQ(t2_rd_i32(0x200000), 0x12345678);
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK), 5);
    EXPECT_EQ(reg->count, 7);
    EXPECT_STREQ(reg->name[3], "auto1");
    EXPECT_STREQ(reg->materials[199], "cars101/auto1");
    EXPECT_STREQ(t2_obj_current_container(), "menu11");
    EXPECT_STREQ(t2_obj_current_materials(), "menu11/map1");
    EXPECT_EQ(t2_menu_rate_row(), 0x150000u);
    EXPECT_EQ(t2m_current_view(), T2_MENU_VIEW_ADDR);
    EXPECT_EQ(g_t2mem.pages[4].tag, 0x20000u);
    EXPECT_EQ(g_t2mem.pages[4].data[4095], 0xAB);
    EXPECT_EQ(g_t2mem.pool_start, pool_start);
    EXPECT_EQ(g_t2mem.block_top, block_top);
    EXPECT_EQ(picture, 0x160000u);
    // The race reads the same snapshot; once restored it is spent.
    EXPECT_EQ(t2m_snapshot_restore(&picture), 0);
}

TEST_F(LoopTest, SnapshotOfAnotherScreenSizeIsNotTrusted) {
    ASSERT_EQ(t2m_snapshot_write(0), 1);
    high_res();
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2m_snapshot_restore(nullptr), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("another screen size"), std::string::npos);
}

TEST_F(LoopTest, RaceResultReplacesTheSnapshotsRecordOnlyWhenValid) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 4);
    uint8_t *r = race_result(2);
    int32_t zero = 0;
    std::memcpy(r, &zero, 4);  // an invalid result: the snapshot's record stays
    EXPECT_EQ(t2m_result_restore(), 0);
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS), 4);
    int32_t one = 1;
    std::memcpy(r, &one, 4);
    const float best = 61.25f;
    std::memcpy(r + T2RESULT_RECORDS, &best, 4);
    EXPECT_EQ(t2m_result_restore(), 1);
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS), 2);
    EXPECT_EQ(t2_rd_f32(T2_RECORDS_ADDR), 61.25);
    EXPECT_EQ(t2m_result_restore(), 0);  // read once
}

// A menu run over a snapshot: the entry reason and the first page after the
// race.  The page is stopped by a shot on its third frame (the window
// closes, the menu ends).
TEST_F(LoopTest, FirstPageAfterTheRaceByGameType) {
    struct Case {
        int32_t type;
        uint32_t mode;
        int reason;
        int32_t page;
        int32_t type_after;
    } cases[] = {
        {T2GAME_LEAGUE, T2MODE_LEAGUE, T2M_ENTRY_RACE, T2PAGE_STANDINGS, 0},
        {T2GAME_ARCADE, T2MODE_SINGLE, T2M_ENTRY_RACE, T2PAGE_FLYTHROUGH, 1},
        {T2GAME_TIME_ATTACK, T2MODE_TIME_ATTACK, T2M_ENTRY_RACE, T2PAGE_CAR_CHOICE, 2},
        {T2GAME_SPLIT, T2MODE_SPLIT, T2M_ENTRY_RACE, T2PAGE_SPLIT_NAMES, 3},
        {T2GAME_FREE_RUN, T2MODE_FREE_RUN, T2M_ENTRY_RACE, T2PAGE_CAR_CHOICE, 2},
        {T2GAME_REPLAY, T2MODE_SINGLE, T2M_ENTRY_REPLAY, T2PAGE_RECORDS, 0},
        {T2GAME_ARCADE, T2MODE_ATTRACT, T2M_ENTRY_ATTRACT, T2PAGE_TITLE, 1},
    };
    ScopedEnv shot("GV_T2MSHOT", ("3," + tmp / "first.ppm").c_str());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        t2_wr_i32(T2_MENU_ON_ADDR, 1);
        t2_wr_i32(T2_GAME_TYPE_ADDR, c.type);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_RACES_RUN, 2);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_VIEW, 4);
        t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_MUSIC_OFF, 1);
        t2m_save_choices();
        ASSERT_EQ(t2m_snapshot_write(0), 1);
        t2m_menu_reset_all();  // the next run
        t2_guest_reset();
        testing::internal::CaptureStderr();
        t2m_menu_main();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(t2m_last_page(), c.page);
        EXPECT_EQ(t2_rd_i32(T2_GAME_TYPE_ADDR), c.type_after);
        EXPECT_EQ(t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_RACES_RUN), c.type == T2GAME_LEAGUE && c.reason == T2M_ENTRY_RACE ? 3 : 2);
        if (c.reason == T2M_ENTRY_RACE) {
            EXPECT_EQ(t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_VIEW), 4);
        }
        EXPECT_EQ(t2_menu_is_live(), 0);
        EXPECT_EQ(t2m_entry_reason(), T2M_ENTRY_FIRST);
    }
}

TEST_F(LoopTest, UnknownPageCodeEndsThePageLoopWithItsLine) {
    t2_wr_i32(T2_PAGE_NEXT_ADDR, 0x1234);
    testing::internal::CaptureStderr();
    t2m_run_pages();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarvok 2: the menu called 0x1234, which is not converted\n");
    EXPECT_EQ(t2_rd_i32(T2_PAGE_NEXT_ADDR), 0);
}

// The first menu of a process: a fresh image, the blank loading picture, the
// attract race handed over at once on the track of the attract order.
TEST_F(LoopTest, FirstStartHandsTheAttractRaceOverAndTheCounterFollowsTheOrder) {
    const int32_t expected[8] = {1, 3, 4, 5, 6, 2, 1, 3};
    for (int k = 0; k < 7; k++) {
        SCOPED_TRACE(k);
        t2m_menu_reset_all();
        const uint32_t mxcsr = t2_fpu_mxcsr();
        bool restarted = false;
        testing::internal::CaptureStderr();
        try {
            t2m_menu_main();
        } catch (const AppRestartJump &) {
            restarted = true;
        }
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(restarted);
        EXPECT_EQ(t2_menu_is_live(), 0);  // an app_restart out of the menu leaves it
        EXPECT_EQ(t2_fpu_mxcsr(), mxcsr);
        EXPECT_EQ(env("GV_TRACK"), numbered("", expected[k]));
        EXPECT_EQ(env("GV_T2GAME"), "128");
        EXPECT_EQ(env("GV_T2ENTRIES"), "4 0 0 1 1 2 2 3 3");
        EXPECT_EQ(env("GV_FROM_MENU"), "1");
        EXPECT_STREQ(rec->restart_text[0], numbered("build/dec/MAP", expected[k]).c_str());
        // The next menu run: back from the attract race, the counter one on,
        // the title page, left with Escape (the menu ends).
        t2m_menu_reset_all();
        t2_guest_reset();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        {
            ScopedEnv log("GV_T2MLOG", "1"), keys("GV_T2MKEYS", "2:1");
            t2m_menu_main();
        }
        const std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(t2m_last_page(), T2PAGE_TITLE);
        EXPECT_EQ(t2_rd_i32(T2_MENU_ON_ADDR), 0);
        EXPECT_NE(out.find(numbered("menu: the attract race over, the next on track ", expected[k + 1])),
                  std::string::npos) << out;
        // The title page would go to the attract race again after 30 s idle;
        // here the next run starts afresh from the choices file.
        t2m_menu_reset_all();
        t2_wr_i32(T2_MENU_ON_ADDR, 1);
        ASSERT_EQ(t2m_snapshot_write(0), 1);
        auto *snap = (uint8_t *)app_slot_get(SLOT_T2_MENU_SNAPSHOT);
        std::memset(snap, 0, 4);  // the next run starts afresh, with the choices file
        t2_guest_reset();
    }
}

TEST_F(LoopTest, EntriesSetUpDefaults) {
    t2_entries_setup_defaults();
    for (int i = 0; i < T2_CARS; i++)
        for (int k = 0; k < T2_SETUP_WORDS; k++)
            EXPECT_EQ(t2_rd_i32(entry(i, T2ENTRY_SETUP.off) + 4 * (GuestAddr)k), k == 2 ? -1 : 2);
}

// The race record per game type from one synthetic choice record.
TEST_F(LoopTest, RaceRecordPerGameType) {
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM, 2);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM2, 1);
    t2_guest_write(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME), "ABC", 4);
    t2_guest_write(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME2), "XYZ", 4);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_GEARBOX, 1);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_GEARBOX2, 0);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_CAR1, 3);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_CAR2, 1);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_POSITION, 1);  // track 2
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_GEARBOX_TRACK, 0);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LAPS, 2);       // 5 laps
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEVEL, 0);      // level 2
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_GHOST_OFF, 0);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_VIEW, 3);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_MUSIC_OFF, 1);
    const GuestAddr team = team_record(2);
    t2_set(team, T2TEAM_CAR, 1);
    for (int k = 0; k < T2_SETUP_WORDS; k++)
        t2_wr_i32(team + T2TEAM_SETUPS.off + 96 + 24 * 3 + 4 * (GuestAddr)k, 10 + k);
    t2_wr_i32(T2_SETUP_SLOT_ADDR, 3);
    t2_wr_f32(t2_records_race_table(1, 2, 2), 77.5);
    t2_wr_f32(t2_records_best_lap_table(2, 2), 15.25);
    t2_wr_i32(T2_BINDINGS_P1_ADDR, 0x11);
    t2_wr_i32(T2_BINDINGS_P2_ADDR, 0x22);
    struct Case {
        int32_t type;
        uint32_t mode;
        int32_t cars, laps, car0, car1, team1, auto0, auto1, setup0;
        const char *initials1;
        int32_t controls1;
    } cases[] = {
        {T2GAME_ARCADE, T2MODE_SINGLE, 4, 5, 1, 2, 3, 0, 1, 2, "CPU", 0},
        {T2GAME_TIME_ATTACK, T2MODE_TIME_ATTACK, 2, 3, 1, 2, 3, 1, 1, 10, "", 0x11},
        {T2GAME_FREE_RUN, T2MODE_FREE_RUN, 1, 1, 1, 2, 3, 1, 1, 10, "", 0},
        {T2GAME_SPLIT, T2MODE_SPLIT, 2, 5, 3, 1, 1, 0, 1, 2, "XYZ", 0x22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        t2_guest_fill(T2_RACE_RECORD_ADDR, T2_RACE_RECORD_SIZE, 0);
        t2_guest_fill(t2_controls_addr(1), 4, 0);
        t2_wr_i32(T2_GAME_TYPE_ADDR, c.type);
        t2m_build_race();
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE), c.mode);
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_CARS), c.cars);
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_LAPS), c.laps);
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK), 2);
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_VIEW), 3);
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_MUSIC), 0);
        EXPECT_EQ(t2_get(t2_car_entry(0), T2ENTRY_TEAM), 2);
        EXPECT_EQ(t2_get(t2_car_entry(0), T2ENTRY_CAR), c.car0);
        EXPECT_EQ(t2_get(t2_car_entry(1), T2ENTRY_CAR), c.car1);
        EXPECT_EQ(t2_get(t2_car_entry(1), T2ENTRY_TEAM), c.team1);
        EXPECT_EQ(t2_get(t2_car_entry(0), T2ENTRY_AUTO), c.auto0);
        EXPECT_EQ(t2_get(t2_car_entry(1), T2ENTRY_AUTO), c.type == T2GAME_SPLIT ? c.auto1 : 0);
        EXPECT_EQ(t2_rd_i32(entry(0, T2ENTRY_SETUP.off)), c.setup0);
        EXPECT_EQ(guest_text(entry(1, T2ENTRY_INITIALS.off)), c.initials1);
        EXPECT_EQ(guest_text(entry(0, T2ENTRY_INITIALS.off)), c.type == T2GAME_FREE_RUN ? "" : "ABC");
        EXPECT_EQ(t2_rd_i32(t2_controls_addr(0)), c.type == T2GAME_SPLIT || c.type <= 4 ? 0x11 : 0);
        EXPECT_EQ(t2_rd_i32(t2_controls_addr(1)), c.controls1);
    }
    // The arcade game's records and level.
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_ARCADE);
    t2m_build_race();
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_BEST_RACE), 77.5);
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_LEVEL), 2);
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_TIME_ATTACK);
    t2m_build_race();
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_BEST_LAP), 15.25);
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_GHOST), 1);
}

// The fifth car has no saved set-ups, and choice words out of range are
// taken as their defaults rather than reading neighbouring tables.
TEST_F(LoopTest, ChoiceWordsAreCheckedBeforeUse) {
    const GuestAddr team = team_record(0);
    t2_set(team, T2TEAM_CAR, 4);
    t2_wr_i32(T2_SETUP_SLOT_ADDR, 2);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_POSITION, 9);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LAPS, -3);
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_TIME_ATTACK);
    testing::internal::CaptureStderr();
    t2m_build_race();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("track position 9 is out of range"), std::string::npos) << err;
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_TRACK), 0);
    for (int k = 0; k < T2_SETUP_WORDS; k++)
        EXPECT_EQ(t2_rd_i32(entry(0, T2ENTRY_SETUP.off) + 4 * (GuestAddr)k), T2_SETUP_CHOICE_DEFAULTS[k]);
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_ARCADE);
    testing::internal::CaptureStderr();
    t2m_build_race();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_LAPS), 3);  // the laps choice's default
    // A track outside 0..6 is published as track 1.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, 40);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(hand_over());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(env("GV_TRACK"), "1");
}

TEST_F(LoopTest, LeagueRaceConditionsAndTheFourthLeague) {
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM, 1);
    t2_set(team_record(1), T2TEAM_CAR, 2);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE_CARS, 4);
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_LEAGUE);
    t2_wr_u32(T2_LEAGUE_SEED_ADDR, 7);
    struct Case {
        int32_t league, races, specials;
        int32_t condition, specials_after;
        uint32_t seed;
    } cases[] = {
        // No specials: the seed is (races + 1) x the league seed.
        {0, 0, 0, 0, 0, 7},
        // s = 14 x 1103515245 + 12345 = 0x98D87A2F (32-bit): bit 0x200000 clear, so special;
        // track order[1] = 2, kind 0: night.
        {1, 1, 1, 1, 0, 0x98D87A2Fu},
        // League 2 (6 races, slack 1), race 3: s = 0x31B0C425 has the bit, but the two races still
        // to run are not more than the two specials; track order[3] = 4, kind 1: fog.
        {2, 3, 2, 2, 1, 0x31B0C425u},
        // The fourth league, race 0: s = 0xCC6C5534 has the bit and six races are still to run: no special.
        {3, 0, 1, 0, 1, 0xCC6C5534u},
        // League 0, race 0 on track 0 (kind -1), forced: s = 0xCC6C5534, then 0x264E4F5D: condition 1.
        {0, 0, 3, 1, 2, 0x264E4F5Du},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.league);
        t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE, c.league);
        t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_RACES_RUN, c.races);
        t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_SPECIALS, c.specials);
        t2m_build_race();
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_MODE), T2MODE_LEAGUE);
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_CONDITION), c.condition);
        EXPECT_EQ(t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_SPECIALS), c.specials_after);
        EXPECT_EQ(t2m_random_seed(), c.seed);
        EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_LEVEL),
                  t2_rd_i32(T2_LEAGUE_TABLE_ADDR + 28 * (GuestAddr)c.league + 16));
        for (int k = 1; k <= 3; k++) {
            EXPECT_EQ(t2_get(t2_car_entry(k), T2ENTRY_TEAM), (1 + k) & 3);
            EXPECT_EQ(t2_get(t2_car_entry(k), T2ENTRY_CAR), c.league == 3 ? 4 : (2 + k) & 3);
        }
    }
}

TEST_F(LoopTest, HandOverPublishesTheRaceAndKeepsTheState) {
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_ARCADE);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LAPS, 2);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_POSITION, 2);  // track 3
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_DAMAGE, 1);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_DETAIL, 2);
    t2_guest_write(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME), "JRV", 4);
    t2_set(team_record(0), T2TEAM_CAR, 0);
    t2m_build_race();
    ScopedEnv laps("GV_T2MTESTLAPS", "2");
    ScopedEnv log("GV_T2MLOG", "1");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(hand_over());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "menu: the race: track 4, condition 0, level 1, laps 5, mode 0x1, team 0 car 0, automatic 1, JRV\n"
              "menu: the race's cars: 4 0 0 1 1 2 2 3 3; damage 1, 0x130d64 1, detail 2, 0x130c64 1\n");
    EXPECT_EQ(env("GV_LAPS"), "2");  // the record keeps its 5
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_LAPS), 5);
    EXPECT_EQ(env("GV_TRACK"), "4");
    EXPECT_EQ(env("GV_DIFF"), "1");
    EXPECT_EQ(env("GV_T2SEED"), "1");
    EXPECT_EQ(env("GV_T2NAME"), "JRV");
    EXPECT_EQ(env("GV_T2AUTO"), "1");
    EXPECT_EQ(rec->restart_argc, 3);
    EXPECT_STREQ(rec->restart_text[0], "build/dec/MAP4");
    EXPECT_STREQ(rec->restart_text[1], "4");
    EXPECT_TRUE(file_exists((tmp / "home") + "/gravlin.t2choice"));
    // The race reads its record out of the snapshot.
    const uint8_t *kept = t2r_snapshot_guest_bytes(race(T2RACE_LAPS.off), 4);
    ASSERT_NE(kept, nullptr);
    int32_t kept_laps;
    std::memcpy(&kept_laps, kept, 4);
    EXPECT_EQ(kept_laps, 5);
}

TEST_F(LoopTest, ResolutionRequestIsTakenOnce) {
    t2m_set_resolution_request(2);
    EXPECT_EQ(t2m_take_resolution_request(), 2);
    EXPECT_EQ(t2m_take_resolution_request(), 0);
}

// A first start after a resolution change: the settings page at once, its
// cursor on the resolution line (Enter there asks for the other one).
TEST_F(LoopTest, FirstStartWithGotoOptionsOpensTheSettingsOnLineOne) {
    ScopedEnv go("GV_T2MGOTO", "options"), keys("GV_T2MKEYS", "2:1c");
    testing::internal::CaptureStderr();
    t2m_menu_main();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(t2m_last_page(), T2PAGE_SETTINGS);
    EXPECT_EQ(t2m_take_resolution_request(), 2);
    EXPECT_EQ(t2m_settings_start_line(), 0);  // used once
    EXPECT_EQ(t2_rd_i32(T2_ROOM_STATION_ADDR), 4);
    EXPECT_EQ(env_get("GV_T2MGOTO"), nullptr);
    EXPECT_EQ(t2_menu_is_live(), 0);
}

}  // namespace
