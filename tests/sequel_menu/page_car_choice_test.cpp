// The car choice page: the car's wrap with and without the fifth car, the
// three stages and every way out, the fifth car skipping the set-up list
// (and racing on the default set-up), the words used as indices, the
// figures and the top speed of the panel, and the page's pictures.
#include <algorithm>
#include <cmath>
#include <vector>

#include "page_fixture.h"
#include "audio/device.h"
#include "sequel/menu/car_panel.h"
#include "sequel/menu/menu_main.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_car_choice.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/objects.h"

namespace {

struct CarChoicePage : PageTest {
    void SetUp() override {
        PageTest::SetUp();
        t2_rate_tables_init();  // the smoothing's rate rows, as the menu's fresh image has them
        str(0x300000, "p_1.mcm");
        t2m_load_room_paths(0x300000);
        t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_LEAGUE);
    }
    GuestAddr team_word(int t, uint32_t off) {
        return T2_CHOICE_RECORD_ADDR + T2CHOICE_TEAMS.off + T2_TEAM_RECORD_SIZE * (uint32_t)t + off;
    }
    int32_t car() { return t2_rd_i32(team_word(0, T2TEAM_CAR.off)); }
    void set_car(int32_t c) { t2_wr_i32(team_word(0, T2TEAM_CAR.off), c); }
    void set_fifth(int32_t f) { t2_wr_i32(team_word(0, T2TEAM_LEAGUE_WON.off), f); }
    int32_t stage() { return t2_rd_i32(T2_SETUP_RETURN_ADDR); }
};

TEST_F(CarChoicePage, LeftAndRightWrapOverFourCarsOrFive) {
    struct Case {
        int fifth, start, key, expected;
    };
    const Case cases[] = {{0, 0, kLeft, 3}, {0, 3, kRight, 0}, {0, 1, kRight, 2}, {1, 0, kLeft, 4},
                          {1, 4, kRight, 0}, {1, 3, kRight, 4}, {1, 4, kLeft, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "fifth " << c.fifth << " car " << c.start);
        set_fifth(c.fifth);
        set_car(c.start);
        ScopedEnv script("GV_T2MKEYS", keys({c.key, kEsc}).c_str());
        ASSERT_TRUE(run_page(t2m_page_car_choice));
        EXPECT_EQ(car(), c.expected);
        EXPECT_EQ(next(), T2PAGE_NEXT_RACE) << "Escape on the car goes back";
        EXPECT_EQ(t2_rd_i32(T2_START_WORD_ADDR), 0);
    }
}

TEST_F(CarChoicePage, TheStagesLeadToTheRaceTheSetUpViewOrBack) {
    struct Case {
        const char *what;
        int32_t type, car, fifth, line, stage;  // as the page opens
        std::initializer_list<int> keys;
        int32_t start, slot, next, type_after, stage_after;
    };
    const int32_t L = T2GAME_LEAGUE, T = T2GAME_TIME_ATTACK, F = T2GAME_FREE_RUN;
    const Case cases[] = {
        {"league, default set-up", L, 1, 0, 0, 0, {kEnter, kEnter}, 1, -1, 0, L, 1},
        {"league, saved set-up 2", L, 1, 0, 0, 0, {kEnter, kDown, kDown, kDown, kUp, kEnter, kEnter}, 1, 1, 0, L, 2},
        {"league, edit set-up 2", L, 2, 0, 2, 0, {kEnter, kEnter, kRight, kEnter}, 0, 1, T2PAGE_SETUP_VIEW, L, 2},
        {"league, back from the options", L, 1, 0, 1, 0, {kEnter, kEnter, kEsc, kEsc, kEsc}, 0, -1, T2PAGE_NEXT_RACE,
         L, 0},
        {"league, back from the set-up view", L, 1, 0, 0, 1, {kEnter}, 1, -1, 0, L, 1},
        {"time attack", T, 0, 0, 0, 0, {kEnter, kEnter, kEnter}, 1, -1, 0, T, 2},
        {"free run", T, 0, 0, 0, 0, {kEnter, kEnter, kRight, kEnter}, 1, -1, 0, F, 2},
        {"free run, no third option", T, 0, 0, 0, 0, {kEnter, kEnter, kRight, kRight, kEnter}, 1, -1, 0, F, 2},
        {"free run on set-up 4", T, 3, 0, 4, 0, {kEnter, kEnter, kRight, kEnter}, 1, 3, 0, F, 2},
        {"edit set-up 3", T, 3, 0, 3, 0, {kEnter, kEnter, kRight, kRight, kEnter}, 0, 2, T2PAGE_SETUP_VIEW, T, 2},
        {"track choice, back", T, 0, 0, 0, 0, {kEnter, kEsc, kEsc}, 0, -1, T2PAGE_TRACKS_3D, T, 0},
        // The fifth car skips the set-up list: in the league Enter starts at
        // once, and on the default set-up whatever the line says.
        {"fifth car, league", L, 4, 1, 3, 0, {kEnter}, 1, -1, 0, L, 0},
        {"fifth car, time attack", T, 4, 1, 2, 0, {kEnter, kEnter}, 1, -1, 0, T, 2},
        {"fifth car, free run", T, 4, 1, 2, 0, {kEnter, kRight, kRight, kEnter}, 1, -1, 0, F, 2},
        {"fifth car, back to the car", T, 4, 1, 0, 0, {kEnter, kEsc, kEsc}, 0, -1, T2PAGE_TRACKS_3D, T, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        t2_wr_i32(T2_GAME_TYPE_ADDR, c.type);
        set_fifth(c.fifth);
        set_car(c.car);
        t2_wr_i32(T2_CAR_SETUP_CURSOR_ADDR, c.line);
        t2_wr_i32(T2_SETUP_RETURN_ADDR, c.stage);
        t2_wr_i32(T2_START_WORD_ADDR, 0);
        t2_wr_i32(T2_SETUP_SLOT_ADDR, 7);
        ScopedEnv script("GV_T2MKEYS", keys(c.keys).c_str());
        ASSERT_TRUE(run_page(t2m_page_car_choice));
        EXPECT_EQ(t2_rd_i32(T2_START_WORD_ADDR), c.start);
        EXPECT_EQ(t2_rd_i32(T2_SETUP_SLOT_ADDR), c.slot);
        EXPECT_EQ(next(), c.next);
        EXPECT_EQ(t2_rd_i32(T2_GAME_TYPE_ADDR), c.type_after);
        EXPECT_EQ(stage(), c.stage_after);
        EXPECT_EQ(car(), c.car);
        EXPECT_GE(t2m_page_fade(), 1.0f) << "faded out";
    }
}

TEST_F(CarChoicePage, WordsUsedAsIndicesAreCheckedFirst) {
    struct Case {
        int32_t team, car, fifth, line, stage;
        int32_t team_after, car_after, line_after, stage_after;
    };
    const Case cases[] = {
        {9, 2, 0, 0, 0, 0, 2, 0, 0},     // team 9: team 0
        {0, 4, 0, 0, 0, 0, 0, 0, 0},     // the fifth car while it is closed
        {0, -1, 1, 0, 0, 0, 0, 0, 0},
        {0, 2, 0, 77, 0, 0, 2, 0, 0},    // a set-up line past the five
        {0, 2, 0, 1, -3, 0, 2, 1, 0},    // a stage that is none
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.team << " " << c.car << " " << c.line << " " << c.stage);
        set_choice(T2CHOICE_TEAM, c.team);
        set_fifth(c.fifth);
        set_car(c.car);
        t2_wr_i32(T2_CAR_SETUP_CURSOR_ADDR, c.line);
        t2_wr_i32(T2_SETUP_RETURN_ADDR, c.stage);
        testing::internal::CaptureStderr();
        ScopedEnv script("GV_T2MKEYS", keys({kEsc}).c_str());
        ASSERT_TRUE(run_page(t2m_page_car_choice));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("tarvok 2: the "), std::string::npos) << err;
        EXPECT_NE(err.find(" is out of range; "), std::string::npos) << err;
        EXPECT_EQ(choice(T2CHOICE_TEAM), c.team_after);
        EXPECT_EQ(car(), c.car_after);
        EXPECT_EQ(t2_rd_i32(T2_CAR_SETUP_CURSOR_ADDR), c.line_after);
        EXPECT_EQ(stage(), c.stage_after);
        EXPECT_EQ(next(), T2PAGE_NEXT_RACE);
    }
}

TEST_F(CarChoicePage, TheCarsStandOnTheRoomsStandsAndTheCameraCirclesTheChosenOne) {
    set_fifth(0);
    set_car(2);
    ScopedEnv shot("GV_T2MSHOT", ("20," + tmp / "stands.ppm").c_str());
    ASSERT_FALSE(run_page(t2m_page_car_choice));
    for (int k = 0; k < 5; k++) {
        SCOPED_TRACE(k);
        const GuestAddr car = t2_obj_record(t2_rd_i32(T2_MOBJ_CARS_ADDR + 8 * (GuestAddr)k));
        const GuestAddr shadow = t2_obj_record(t2_rd_i32(T2_MOBJ_SHADOWS_ADDR + 8 * (GuestAddr)k));
        ASSERT_NE(car, 0u);
        ASSERT_NE(shadow, 0u);
        const GuestAddr stand = T2_CAR_STANDS_ADDR + 12 * (GuestAddr)k;
        for (GuestAddr a = 0; a < 3; a++) EXPECT_EQ(t2_rd_i32(car + T2OBJREC_X.off + 4 * a), t2_rd_i32(stand + 4 * a));
        // The shadow: 30 below, 30 units from the car away from the camera.
        EXPECT_EQ(t2_get(shadow, T2OBJREC_HEIGHT), t2_rd_i32(stand + 4) - 30);
        const double dx = t2_get(shadow, T2OBJREC_X) - t2_rd_i32(stand),
                     dz = t2_get(shadow, T2OBJREC_Z) - t2_rd_i32(stand + 8);
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 30.0, 1.5);
    }
    // Cars 0..3 shown, the fifth hidden.
    int shown = 0;
    for (int w = 0; w < 200; w++) {
        const uint32_t e = t2_rd_u32(T2_DRAW_LIST_ADDR + 4 * (GuestAddr)w);
        if (e == 0) break;
        if (e != 0xFFFFFFFFu && (e & 0xC0000000u) != 0xC0000000u) shown++;
    }
    EXPECT_EQ(shown, 8);
    // The camera keeps about 900 units from the chosen car's stand (the orbit
    // turns round it) at bob height over it.
    const GuestAddr stand = T2_CAR_STANDS_ADDR + 24;
    const double dx = t2_get(T2_MENU_VIEW_ADDR, T2VIEW_X) - t2_rd_i32(stand),
                 dz = t2_get(T2_MENU_VIEW_ADDR, T2VIEW_Z) - t2_rd_i32(stand + 8);
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 900.0, 60.0);
    const int32_t over = t2_get(T2_MENU_VIEW_ADDR, T2VIEW_Y) - t2_rd_i32(stand + 4);
    EXPECT_GE(over, 170);
    EXPECT_LE(over, 550);
    EXPECT_GT(t2_rd_f32(T2_ORBIT_TURN_ADDR), 0.0f);
}

TEST_F(CarChoicePage, AShadowUnderTheCameraStaysUnderItsCar) {
    // Stand 4 where the camera starts (900 along x from car 0's stand): the
    // way from that car to the camera has no direction.
    const GuestAddr stand0 = T2_CAR_STANDS_ADDR, stand4 = T2_CAR_STANDS_ADDR + 4 * 12;
    t2_wr_i32(stand4, t2_rd_i32(stand0) + 900);
    t2_wr_i32(stand4 + 4, t2_rd_i32(stand0 + 4));
    t2_wr_i32(stand4 + 8, t2_rd_i32(stand0 + 8));
    set_car(0);
    ScopedEnv shot("GV_T2MSHOT", ("1," + tmp / "under.ppm").c_str());
    ASSERT_FALSE(run_page(t2m_page_car_choice));
    const GuestAddr shadow = t2_obj_record(t2_rd_i32(T2_MOBJ_SHADOWS_ADDR + 8 * 4));
    ASSERT_NE(shadow, 0u);
    EXPECT_EQ(t2_get(shadow, T2OBJREC_X), t2_rd_i32(stand4));
    EXPECT_EQ(t2_get(shadow, T2OBJREC_HEIGHT), t2_rd_i32(stand4 + 4) - 30);
    EXPECT_EQ(t2_get(shadow, T2OBJREC_Z), t2_rd_i32(stand4 + 8));
}

TEST_F(CarChoicePage, ItsPicturesShowTheRoomAndTheSetUpList) {
    set_car(1);
    const ShotStats room = page_shot(t2m_page_car_choice, 30, "car.ppm");
    ASSERT_EQ(room.width, 320);
    EXPECT_GT(room.colours, 8);
    EXPECT_GT(room.lit, 0.5);
    // On the set-up list the middle of the screen is shaded: below the
    // lines, the median brightness inside the shaded box is well under that
    // of the rows just below the box.
    auto median = [](const Ppm &p, int y0, int y1) {
        std::vector<int> v;
        for (int y = y0; y < y1; y++)
            for (int x = 104; x < 216; x++) {
                const uint32_t c = p.rgb(x, y);
                v.push_back((int)((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)));
            }
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    {
        ScopedEnv script("GV_T2MKEYS", keys({kEnter}).c_str());
        const ShotStats list = page_shot(t2m_page_car_choice, 30, "list.ppm");
        EXPECT_GT(list.colours, 8);
    }
    EXPECT_EQ(stage(), 1);
    const Ppm list = read_ppm(tmp / "list.ppm");
    EXPECT_LT(median(list, 138, 150), 0.75 * median(list, 154, 164));
}

TEST_F(CarChoicePage, ItsPictureAt640x400) {
    high_res();
    const ShotStats s = page_shot(t2m_page_car_choice, 20, "car_h.ppm");
    ASSERT_EQ(s.width, 640);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.5);
}

// --- The panel's figures ---

TEST(CarPanel, TheTopSpeedIsTakenInDoubleThenTruncated) {
    struct Case {
        double top;
        int miles;
        int32_t shown;
    };
    // 1000 x 1.188 with 1.188 held in single precision would be 1187.99996:
    // shown as 1187.
    const Case cases[] = {{1000.0, 0, 1188}, {1000.0, 1, 742}, {250.5, 0, 297}, {250.5, 1, 185}, {0.0, 0, 0}};
    for (const Case &c : cases) EXPECT_EQ(t2m_top_speed_shown(c.top, c.miles), c.shown) << c.top << " " << c.miles;
    EXPECT_EQ((int32_t)(1000.0 * (double)1.188f), 1187) << "the product the test guards against";
}

struct CarFigures : CarChoicePage {};

TEST_F(CarFigures, TheChosenCarsRowWithTheStandardSetUp) {
    // Row 5 t + c of CAR_PARAMS, told apart by its drive shares.
    for (int row = 0; row < T2_CAR_PARAMS_ROWS; row++) {
        const GuestAddr r = t2_car_params_row(row);
        t2_wr_f32(r + (T2CAR_TOP_SPEED.off - T2CAR_PARAMS.off), 900.0);
        for (int w = 0; w < 4; w++) t2_wr_f32(r + (T2CAR_DRIVE_SHARE.off - T2CAR_PARAMS.off) + 4 * w, 0.01 * row);
    }
    struct Case {
        int32_t team, car;
        float share2, share3;
        int sprite;
    };
    const Case cases[] = {{2, 3, 0.9f, 0.1f, 107}, {1, 4, 0.1f, 0.95f, 108}, {3, 0, 0.9f, 0.9f, 108},
                          {0, 1, 0.5f, 0.5f, 109}, {0, 2, 0.79f, 0.79f, 109}, {2, 4, 0.81f, 0.5f, 107}};
    const GuestAddr car = t2_car_addr(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.team << " " << c.car);
        const GuestAddr r = t2_car_params_row(5 * c.team + c.car);
        t2_wr_f32(r + (T2CAR_DRIVE_SHARE.off - T2CAR_PARAMS.off) + 8, c.share2);
        t2_wr_f32(r + (T2CAR_DRIVE_SHARE.off - T2CAR_PARAMS.off) + 12, c.share3);
        T2mTeamCar tc;
        tc.team = c.team;
        tc.car = c.car;
        t2m_car_figures(tc, 0x300100);
        EXPECT_EQ(t2_get(car, T2CAR_DRIVE_SHARE, 0), (float)(0.01 * (5 * c.team + c.car)));
        EXPECT_EQ(t2_get(car, T2CAR_CONTROLS_WORD), T2_CONTROLS_ADDR);
        EXPECT_EQ(t2m_drive_sprite(), c.sprite);
        const int32_t words[6] = {2, 2, 0, 2, 2, 2};
        for (int w = 0; w < 6; w++) EXPECT_EQ(t2_rd_i32(0x300100 + 4 * (GuestAddr)w), words[w]);
        // The standard set-up takes the top speed up by a tenth or so, every
        // frame again from the row's own value.
        EXPECT_GT(t2_get(car, T2CAR_TOP_SPEED), 950.0f);
        EXPECT_LT(t2_get(car, T2CAR_TOP_SPEED), 1050.0f);
        t2m_car_figures(tc, 0x300100);
        const float once = t2_get(car, T2CAR_TOP_SPEED);
        t2m_car_figures(tc, 0x300100);
        EXPECT_EQ(t2_get(car, T2CAR_TOP_SPEED), once);
    }
}

// --- A first start that GV_T2MGOTO sends to a page ---

struct GotoPage : MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        t2m_write_static_tables();
    }
};

TEST_F(GotoPage, AFirstStartOpensThePageItNames) {
    struct Case {
        const char *code;
        int32_t type, slot;
    };
    // The arcade car page makes the game the arcade one; the car choice
    // opens on the default set-up.
    for (const Case c : {Case{"264807", T2GAME_ARCADE, 0}, Case{"248760", T2GAME_LEAGUE, -1}}) {
        SCOPED_TRACE(c.code);
        ScopedEnv go("GV_T2MGOTO", c.code);
        ScopedEnv shot("GV_T2MSHOT", ("5," + tmp / "goto.ppm").c_str());
        t2m_draw_reset_run();
        t2m_set_entry_reason(T2M_ENTRY_FIRST);
        t2m_menu_main();
        EXPECT_EQ(env_get("GV_T2MGOTO"), nullptr);
        EXPECT_EQ(t2_rd_i32(T2_GAME_TYPE_ADDR), c.type);
        EXPECT_EQ(t2_rd_i32(T2_SETUP_SLOT_ADDR), c.slot);
        EXPECT_EQ(t2_rd_i32(T2_ROOM_STATION_ADDR), 0) << "not the settings station";
        EXPECT_NE(t2_rd_i32(T2_CAR_STANDS_ADDR + 8 * 12), 0) << "the team's room paths are loaded";
        EXPECT_EQ(read_ppm(tmp / "goto.ppm").width, 320);
        snd_shutdown();
    }
}

TEST_F(GotoPage, AValueThatNamesNoPageIsLeftAlone) {
    // The attract set-up is no page to open, nor is a code of no page.
    for (const char *v : {"248236", "12345", "options2", ""}) {
        SCOPED_TRACE(v);
        ScopedEnv go("GV_T2MGOTO", v);
        ScopedEnv shot("GV_T2MSHOT", ("3," + tmp / "attract.ppm").c_str());
        t2m_draw_reset_run();
        t2m_set_entry_reason(T2M_ENTRY_FIRST);
        bool restarted = false;
        try {
            t2m_menu_main();
        } catch (const AppRestartJump &) {
            restarted = true;  // the attract race handed over
        }
        EXPECT_TRUE(restarted);
        ASSERT_NE(env_get("GV_T2MGOTO"), nullptr);
        EXPECT_STREQ(env_get("GV_T2MGOTO"), v);
        snd_shutdown();
        for (int slot : {(int)SLOT_T2_MENU_SNAPSHOT, (int)SLOT_T2_RACE_RESULT}) {
            mem_free(app_slot_get(slot));
            app_slot_set(slot, nullptr);
        }
        for (const char *name : {"GV_TRACK", "GV_COND", "GV_DIFF", "GV_LAPS", "GV_T2SEED", "GV_T2GAME", "GV_TEAM",
                                 "GV_CAR", "GV_T2AUTO", "GV_T2NAME", "GV_T2ENTRIES", "GV_FROM_MENU"})
            env_unset(name);
    }
}

}  // namespace
