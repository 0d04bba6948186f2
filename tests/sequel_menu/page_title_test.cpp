// The title page: the team chosen with Left and Right, the logo places, the
// name entry with typed letters, the idle timer, the way out; the letter
// drum's turn, radius, facing and tilt.
#include <array>
#include <cmath>

#include "page_fixture.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_title.h"
#include "sequel/menu/resources.h"
#include "sequel/runtime/objects.h"

namespace {

struct TitlePage : PageTest {
    std::string initials() { return guest_text(T2_CHOICE_RECORD_ADDR + T2CHOICE_NAME.off); }
    // The room paths' first camera point: z = 2500 + 10 x team number in
    // the generated rooms.
    int32_t room_paths_z() { return t2_rd_i32(T2_ROOM_PATHS_ADDR + T2ROOM_FIRST.off + 8); }
    std::array<int32_t, 3> place(int l) {
        const GuestAddr p = T2_LOGO_PLACES_ADDR + 12 * (GuestAddr)l;
        return {t2_rd_i32(p), t2_rd_i32(p + 4), t2_rd_i32(p + 8)};
    }
};

TEST_F(TitlePage, LeftAndRightWrapTheTeamAndEscapeLeavesTheGame) {
    struct Case {
        int team, key, expected;
    };
    for (const Case c : {Case{3, kRight, 0}, Case{0, kLeft, 3}, Case{1, kRight, 2}}) {
        SCOPED_TRACE(c.team);
        set_choice(T2CHOICE_TEAM, c.team);
        ScopedEnv script("GV_T2MKEYS", keys({c.key, kEsc}).c_str());
        ASSERT_TRUE(run_page(t2m_page_title));
        EXPECT_EQ(choice(T2CHOICE_TEAM), c.expected);
        EXPECT_EQ(next(), 0);
        EXPECT_EQ(t2_rd_i32(T2_MENU_ON_ADDR), 0);
        // The new team's logo heads for the front place.
        EXPECT_EQ(place(c.expected), (std::array<int32_t, 3>{0, 300, 3500}));
        // The room paths of the team are loaded on the way out.
        EXPECT_EQ(room_paths_z(), 2500 + 10 * (c.expected + 1));
        t2_wr_i32(T2_MENU_ON_ADDR, 1);
    }
}

TEST_F(TitlePage, TheTeamsLogoHeadsForTheFrontPlaceAndTurnsFaster) {
    set_choice(T2CHOICE_TEAM, 2);
    // Stopped by a shot at frame 40, before the page lets its logos go.
    ScopedEnv shot("GV_T2MSHOT", ("40," + tmp / "logos.ppm").c_str());
    ASSERT_FALSE(run_page(t2m_page_title));
    EXPECT_EQ(place(2), (std::array<int32_t, 3>{0, 300, 3500}));
    EXPECT_EQ(place(3), (std::array<int32_t, 3>{-3000, 0, 1000}));
    EXPECT_EQ(place(0), (std::array<int32_t, 3>{0, 2000, 1000}));
    int32_t turned[4];
    for (int l = 0; l < 4; l++) {
        const GuestAddr r = t2_obj_record(t2_rd_i32(T2_MOBJ_LOGOS_ADDR + 8 * (GuestAddr)l));
        ASSERT_NE(r, 0u);
        turned[l] = (t2_get(r, T2OBJREC_ANGLES, 1) - 512) & 2047;
    }
    // About 1.3 s at 1024 and 256 units a second, each frame's turn
    // truncated (34 and 8 units at 1/30 s).
    EXPECT_GT(turned[2], 3.5 * turned[0]);
    EXPECT_LT(turned[2], 4.5 * turned[0]);
    EXPECT_GT(turned[0], 200);
    EXPECT_EQ(turned[0], turned[1]);
    EXPECT_EQ(turned[0], turned[3]);
}

TEST_F(TitlePage, TypedLettersFillTheInitialsOnReleaseAndEnterGoesToTheRoom) {
    t2_guest_put_string(T2_CHOICE_RECORD_ADDR + T2CHOICE_NAME.off, "JRV", 4);
    // Enter opens the name entry; B, C, D, E typed (each down one frame):
    // the cursor stays on the third, which E replaces; Enter leaves.
    ScopedEnv script("GV_T2MKEYS", "2:1c,4:30,7:2e,10:20,13:12,16:1c");
    ASSERT_TRUE(run_page(t2m_page_title));
    EXPECT_EQ(initials(), "BCE");
    EXPECT_EQ(next(), T2PAGE_MAIN_ROOM);
    EXPECT_EQ(t2_rd_i32(T2_EDITING_ADDR), 1);
}

TEST_F(TitlePage, EscapeInTheNameEntryKeepsTheInitialsAndTheIdleTimerStartsTheAttractRace) {
    t2_guest_put_string(T2_CHOICE_RECORD_ADDR + T2CHOICE_NAME.off, "JRV", 4);
    // In and out of the name entry, then no key: 30 s at 1/30 s a frame.
    ScopedEnv script("GV_T2MKEYS", "2:1c,4:1");
    ScopedEnv shot("GV_T2MSHOT", ("3000," + (tmp / "idle.ppm")).c_str());
    ASSERT_TRUE(run_page(t2m_page_title));
    EXPECT_EQ(next(), T2PAGE_ATTRACT);
    EXPECT_EQ(initials(), "JRV");
    EXPECT_EQ(t2_rd_i32(T2_EDITING_ADDR), 0);
    // The menu clock counts from the page's load: 30 s of frames (the step
    // eases from 0.02 s to 1/30 s), and the fade from white to black.
    const double frames = t2_rd_i32(T2_MENU_CLOCK_ADDR) / (100.0 / 30.0);
    EXPECT_GT(frames, 900);
    EXPECT_LT(frames, 940);
}

TEST_F(TitlePage, ItsPictureShowsTheLogosAndTheTeamsName) {
    const ShotStats s = page_shot(t2m_page_title, 20, "title.ppm");
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.5);
}

// --- The letter drum, on the title page's letters ---

struct Drum : TitlePage {
    GuestAddr record(int k) {
        return t2_obj_record(t2_rd_i32(T2_MOBJ_LETTERS_ADDR + 8 * (GuestAddr)k));
    }
    GuestAddr letter(int k) { return T2_DRUM_LETTERS_ADDR + T2_DRUM_LETTER_SIZE * (GuestAddr)k; }
    void SetUp() override {
        TitlePage::SetUp();
        t2m_page_picture_name("logo%c.bkk");
        ASSERT_EQ(in_menu([] { t2m_load_by_codes(T2_RESLIST_TITLE_ADDR); }), 0);
        for (int k = 0; k < 64; k++) t2m_letter_pick(letter(k), k);
        for (int k = 0; k < 26; k++) {
            t2_set(letter(k), T2DRUM_CODE, 'A' + k);
            t2_set(letter(k), T2DRUM_SHAPE, k);
            t2_set(letter(k), T2DRUM_TILT_DIR, 1);
            t2_set(letter(k), T2DRUM_FLY_IN, 1.0);
        }
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.05);
    }
};

TEST_F(Drum, FromZToAGoesOneStepForward) {
    t2m_letter_drum(letter(0), 0, 25, 0.5f, 0);
    const GuestAddr r = record(0);
    ASSERT_NE(r, 0u);
    const double f = (double)0.9f;  // 1 - 2 x 0.05, as stored
    const int32_t radius = (int32_t)(f * f * 5000.0 + 3500.0);
    // Half way between Z (one letter back) and A: the ring stands turned
    // by half a letter, not by twelve and a half.
    const double t = (double)(float)(-2 * M_PI / 26) * 0.5;
    EXPECT_NEAR(t2_get(r, T2OBJREC_X), radius * std::sin(t), 2);
    EXPECT_NEAR(t2_get(r, T2OBJREC_Z), radius * std::cos(t), 2);
    EXPECT_EQ(t2_get(r, T2OBJREC_HEIGHT), 0);
    EXPECT_EQ(t2_get(r, T2OBJREC_LOOK_FLAGS), 550);
    EXPECT_NEAR(t2_get(letter(0), T2DRUM_FLY_IN), 0.9, 1e-6);
}

TEST_F(Drum, SettledLettersFaceOutOfTheRingAndTiltToTheirEnds) {
    struct Case {
        int k, dir;
        float tilt;
        int32_t facing;  // 2048 units
        float tilt_after;
    };
    // B one letter round: facing 2 pi / 26 x 1024 / pi = 78.77 -> 78.
    const Case cases[] = {{0, 0, 0.0f, 0, (float)(-0.1 * M_PI)},
                          {1, 1, 2.8f, 78, (float)(0.9 * M_PI)},
                          {2, 1, 0.0f, 157, (float)(4 * M_PI * 0.05)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.k);
        t2_set(letter(c.k), T2DRUM_TILT_DIR, c.dir);
        t2_set(letter(c.k), T2DRUM_TILT, c.tilt);
        t2m_letter_drum(letter(c.k), 0, 0, 1.0f, 0);
        EXPECT_EQ(t2_get(record(c.k), T2OBJREC_ANGLES, 1), c.facing);
        EXPECT_EQ(t2_get(record(c.k), T2OBJREC_ANGLES, 0), (int32_t)(c.tilt * 1024 / M_PI) & 2047);
        EXPECT_NEAR(t2_get(letter(c.k), T2DRUM_TILT), c.tilt_after, 1e-6);
        EXPECT_EQ(t2_get(record(c.k), T2OBJREC_LOOK_FLAGS), 2520 * c.k + 550);
    }
}

TEST_F(Drum, ADelayedLetterWaitsAndAnUnshownOneIsHidden) {
    t2_set(letter(3), T2DRUM_DELAY, 0.08f);
    t2m_letter_drum(letter(3), 0, 0, 1.0f, 0);
    EXPECT_EQ(t2_get(record(3), T2OBJREC_LOOK_FLAGS), 0) << "still waiting";
    t2m_letter_drum(letter(3), 0, 0, 1.0f, 0);
    EXPECT_EQ(t2_get(record(3), T2OBJREC_LOOK_FLAGS), 2520 * 3 + 550);
    // Shown now: its list entry is the record itself.
    const int slot = t2_get(t2_obj_row(t2_rd_i32(T2_MOBJ_LETTERS_ADDR + 24)), T2OBJ_DRAW_SLOT);
    EXPECT_EQ(t2_rd_u32(t2_draw_list_entry(slot)), record(3));
    t2_set(letter(3), T2DRUM_SHAPE, -1);
    t2m_letter_drum(letter(3), 0, 0, 1.0f, 0);
    EXPECT_EQ(t2_rd_u32(t2_draw_list_entry(slot)), record(3) ^ 0xC0000000u);
}

TEST_F(Drum, TheSecondDrumIsLiftedAndShifted) {
    t2m_letter_drum(letter(0), 0, 0, 1.0f, 7);
    const GuestAddr r = record(0);
    const int32_t radius = (int32_t)((double)0.9f * (double)0.9f * 5000.0 + 3500.0);
    EXPECT_EQ(t2_get(r, T2OBJREC_X), 7);
    EXPECT_EQ(t2_get(r, T2OBJREC_HEIGHT), 207);
    EXPECT_EQ(t2_get(r, T2OBJREC_Z), radius + 7);
}

TEST_F(Drum, MarkRecordsStandsOnlyTheChosenLetterOfItsDrum) {
    for (int k = 26; k < 52; k++) t2_set(letter(k), T2DRUM_CODE, 'A' + k - 26);
    for (int k = 0; k < 52; k++) t2_set(letter(k), T2DRUM_TILT_DIR, 0);
    t2m_mark_records('C', 0, 26);
    for (int k = 0; k < 26; k++) EXPECT_EQ(t2_get(letter(k), T2DRUM_TILT_DIR), k == 2 ? 0 : 1) << k;
    for (int k = 26; k < 52; k++) EXPECT_EQ(t2_get(letter(k), T2DRUM_TILT_DIR), 0) << k;
    t2m_mark_records('C', 5, 5);  // a >= b: nothing
    EXPECT_EQ(t2_get(letter(5), T2DRUM_TILT_DIR), 1);
}

}  // namespace
