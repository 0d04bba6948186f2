// The track choice pages: the open positions by the tracks-open level, a
// stored position beyond them, the 3D page's slide that refuses a second
// move, each page's exits, the 2D strip's offsets and cursor, and their
// pictures.
#include <cstdio>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "sequel/menu/page_track_choice.h"
#include "sequel/runtime/guest_math.h"

namespace {

struct TrackChoice : PageTest {
    static std::string spaced(const std::vector<int> &codes, int gap) { return keys(codes, 2, gap); }
    // With n 0 the list holds nothing but `then`. The rows below with no presses rely on it: they
    // name kEnter, but the script is a single Escape, so they show the correction of the stored
    // position on entry and no move.
    static std::vector<int> repeat(int code, int n, int then) {
        std::vector<int> v((size_t)n, code);
        v.push_back(then);
        return v;
    }
    int32_t position() { return choice(T2CHOICE_POSITION); }
};

// A 3D slide takes a quarter of a second: its keys are 16 frames apart.
constexpr int kSlideGap = 16;

TEST_F(TrackChoice, OnlyTheOpenPositionsCanBeChosen) {
    struct Case {
        const char *what;
        int32_t level, start;
        int key, presses;
        int32_t expected;
    };
    // The press counts overshoot, so that the limit shows and not the number of presses: at level
    // 4 eight Rights from 0 make six moves and the last two do nothing; at level 40, read as 0,
    // the third of five Rights already has no effect.
    const Case cases[] = {
        {"level 0 stops at position 2", 0, 0, kRight, 5, 2},
        {"level 0, Right at 2 does nothing", 0, 2, kRight, 1, 2},
        {"level 4 reaches position 6", 4, 0, kRight, 8, 6},
        {"Left stops at 0", 4, 3, kLeft, 5, 0},
        {"a stored position beyond the open ones becomes 0", 0, 5, kEnter, 0, 0},
        {"a negative stored position becomes 0", 4, -3, kEnter, 0, 0},
        {"a level beyond 4 counts as 0", 40, 0, kRight, 5, 2},
        {"a negative level counts as 0", -1, 0, kRight, 5, 2},
    };
    for (void (*page)() : {t2m_page_track_choice_3d, t2m_page_track_choice_2d}) {
        const bool in_3d = page == t2m_page_track_choice_3d;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(in_3d ? "3D: " : "2D: ") + c.what);
            set_choice(T2CHOICE_TRACKS_OPEN, c.level);
            set_choice(T2CHOICE_POSITION, c.start);
            t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_ARCADE);
            // The 3D page refuses a move during its slide, so its keys need the wide gap; two
            // apart, some presses would be lost and the position would stop short. The 2D page
            // takes them two apart.
            ScopedEnv script("GV_T2MKEYS", spaced(repeat(c.key, c.presses, kEsc), in_3d ? kSlideGap : 2).c_str());
            ASSERT_TRUE(run_page(page));
            EXPECT_EQ(position(), c.expected);
            EXPECT_EQ(next(), T2PAGE_MAIN_ROOM);
            EXPECT_EQ(choice(T2CHOICE_TRACKS_OPEN), c.level) << "the level itself is left";
        }
    }
}

// Two Rights and an Escape are sent. With a gap of 2 the second Right meets the running slide and
// is refused, so the position ends at 1; with 16 both count and it ends at 2. The page must still
// end in the first case, where Escape follows the first move by four frames.
TEST_F(TrackChoice, TheThreeDPageRefusesAMoveUntilTheSlideHasFinished) {
    set_choice(T2CHOICE_TRACKS_OPEN, 4);
    struct Case {
        int gap;
        int32_t expected;
    };
    // Two frames (1/15 s) after a move the slide is under way; sixteen
    // frames (over half a second) after it, it has finished.
    for (const Case c : {Case{2, 1}, Case{kSlideGap, 2}}) {
        SCOPED_TRACE(c.gap);
        set_choice(T2CHOICE_POSITION, 0);
        ScopedEnv script("GV_T2MKEYS", spaced({kRight, kRight, kEsc}, c.gap).c_str());
        ASSERT_TRUE(run_page(t2m_page_track_choice_3d));
        EXPECT_EQ(position(), c.expected);
    }
}

// One key starts a slide and the run goes on until the picture, well after the slide is over. The
// picture ends the menu, which is why run_page returns false here, and the objects stay in the
// guest image to be read as that last frame left them.
TEST_F(TrackChoice, TheOldMapSlidesOutAndTheNewOneIntoTheCentre) {
    set_choice(T2CHOICE_TRACKS_OPEN, 4);
    struct Case {
        int key;
        int32_t from, to;
        int32_t out[3];
    };
    const Case cases[] = {{kRight, 2, 3, {-15360, -2560, 0}}, {kLeft, 2, 1, {-12800, -51200, -12800}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        set_choice(T2CHOICE_POSITION, c.from);
        ScopedEnv script("GV_T2MKEYS", keys({c.key}).c_str());
        ScopedEnv shot("GV_T2MSHOT", ("40," + tmp / "slide.ppm").c_str());
        ASSERT_FALSE(run_page(t2m_page_track_choice_3d));
        EXPECT_EQ(position(), c.to);
        // The table has one entry every 8 bytes, so map 3 is at offset 24. Its word is turned into
        // the guest address of the object's record, which must not be 0 before anything is read
        // through it.
        auto record = [](int k) { return t2_obj_record(t2_rd_i32(T2_MOBJ_MAPS_ADDR + 8 * (GuestAddr)k)); };
        const GuestAddr old_map = record(c.from), new_map = record(c.to);
        ASSERT_NE(old_map, 0u);
        ASSERT_NE(new_map, 0u);
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(t2_rd_i32(old_map + T2OBJREC_X.off + 4 * (GuestAddr)k), c.out[k]) << k;
            EXPECT_EQ(t2_rd_i32(new_map + T2OBJREC_X.off + 4 * (GuestAddr)k), 0) << k;
        }
        // The other maps are hidden, the two of the slide shown.
        for (int k = 0; k < T2_MENU_TRACKS; k++) {
            const GuestAddr row = t2_obj_row(t2_rd_i32(T2_MOBJ_MAPS_ADDR + 8 * (GuestAddr)k));
            // A shown map has its own record in the draw list entry of its row; a hidden one has
            // something else there. After Right from 2 the comparison must hold for maps 2 and 3
            // and fail for the others.
            const uint32_t e = t2_rd_u32(t2_draw_list_entry(t2_get(row, T2OBJ_DRAW_SLOT)));
            EXPECT_EQ(e == record(k), k == c.from || k == c.to) << k;
        }
    }
}

TEST_F(TrackChoice, TheThreeDPagesExits) {
    // A time to beat from an earlier race is gone on entry.
    for (uint32_t off = T2RACE_BEST_LAP.off; off <= T2RACE_SPLITS.off + 16; off += 4)
        t2_wr_f32(t2_race_addr(off), 61.5f);
    t2_wr_i32(T2_SETUP_RETURN_ADDR, 1);
    {
        ScopedEnv script("GV_T2MKEYS", keys({kEnter}).c_str());
        ASSERT_TRUE(run_page(t2m_page_track_choice_3d));
    }
    EXPECT_EQ(next(), T2PAGE_CAR_CHOICE);
    EXPECT_EQ(t2_rd_i32(T2_SETUP_RETURN_ADDR), 0);
    EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 1.0f) << "faded out";
    for (uint32_t off = T2RACE_BEST_LAP.off; off <= T2RACE_SPLITS.off + 16; off += 4)
        EXPECT_EQ(t2_rd_u32(t2_race_addr(off)), T2_EMPTY_TIME_BITS) << off;
    EXPECT_EQ(t2_get(T2_RACE_RECORD_ADDR, T2RACE_BEST_RACE), 0.0f) << "the race time is not the page's";

    ScopedEnv script("GV_T2MKEYS", keys({kEsc}).c_str());
    // The run above left the fade at 1, so a result below 0.2 also shows that the fade starts
    // afresh for a new run.
    ASSERT_TRUE(run_page(t2m_page_track_choice_3d));
    EXPECT_EQ(next(), T2PAGE_MAIN_ROOM);
    EXPECT_LT(t2_rd_f32(T2_PAGE_FADE_ADDR), 0.2f) << "at once, with one step of fade";
}

TEST_F(TrackChoice, TheTwoDPagesExitsByGame) {
    struct Case {
        int32_t game;
        int key;
        int32_t page, start;
        float fade;
    };
    const Case cases[] = {
        {T2GAME_ARCADE, kEnter, T2PAGE_ARCADE_CAR, T2START_NONE, 1.0f},
        {T2GAME_SPLIT, kEnter, 0, T2START_RACE, 1.0f},  // the race starts, no car page
        {T2GAME_ARCADE, kEsc, T2PAGE_MAIN_ROOM, T2START_NONE, 0.0f},
        {T2GAME_SPLIT, kEsc, T2PAGE_MAIN_ROOM, T2START_NONE, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.game * 100 + c.key);
        t2_wr_i32(T2_GAME_TYPE_ADDR, c.game);
        // The split row leaves T2START_RACE in this word. Without setting it back, the Escape rows
        // after it would find a start that their own run did not ask for.
        t2_wr_i32(T2_START_WORD_ADDR, T2START_NONE);
        ScopedEnv script("GV_T2MKEYS", keys({c.key}).c_str());
        ASSERT_TRUE(run_page(t2m_page_track_choice_2d));
        EXPECT_EQ(next(), c.page);
        EXPECT_EQ(t2_rd_i32(T2_START_WORD_ADDR), c.start);
        EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), c.fade);
    }
}

// The plates are 105 apart and have three places, at 8, 113 and 218. In the rows offset + 105 x
// first is 8, the left place: for p 3 of 6 that is -202 + 210. The cursor stands 6 to the left of
// the chosen plate, at 2, 107 or 212.
TEST_F(TrackChoice, TheStripPutsTheChosenPlateUnderTheCursor) {
    struct Case {
        int32_t p, m;
        T2mStripTarget expected;
    };
    const Case cases[] = {
        {0, 6, {8, 0, 2}},   {6, 6, {218 - 630, 4, 212}}, {1, 6, {8, 0, 107}}, {3, 6, {113 - 315, 2, 107}},
        {5, 6, {-412, 4, 107}}, {0, 2, {8, 0, 2}},         {1, 2, {8, 0, 107}}, {2, 2, {8, 0, 212}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.p * 10 + c.m);
        const T2mStripTarget t = t2m_track_strip_target(c.p, c.m);
        EXPECT_EQ(t.offset, c.expected.offset);
        EXPECT_EQ(t.first, c.expected.first);
        EXPECT_EQ(t.cursor, c.expected.cursor);
        // The chosen plate's x: 8 + 105 x 0, 113 - 105 p + 105 p, -412 + 630.
        const int plate_x = t.offset + 105 * c.p;
        EXPECT_EQ(plate_x, c.p == 0 ? 8 : c.p == c.m ? 218 : 113);
    }
}

TEST_F(TrackChoice, TheStripAndTheCursorReachTheirPlaces) {
    set_choice(T2CHOICE_TRACKS_OPEN, 4);
    struct Case {
        int presses;
        float offset, cursor;
    };
    // The page's strip offset and cursor x are the first words of its
    // scratch frame, which stay in the image after it.
    const GuestAddr frame = t2_scratch_top();
    for (const Case c : {Case{0, 8.0f, 2.0f}, Case{6, -412.0f, 212.0f}, Case{3, -202.0f, 107.0f}}) {
        SCOPED_TRACE(c.presses);
        set_choice(T2CHOICE_POSITION, 0);
        std::vector<int> script_keys((size_t)c.presses, kRight);
        // Thirty frames after the last move, then Escape.
        std::string s = spaced(script_keys, 2);
        char tail[32];
        // An entry is a number, a colon and the key in hexadecimal, and commas join the entries.
        // Without presses there is nothing to join, so the comma is left out and the entry begins
        // with 62; after three presses it begins with 2 + 6 + 60 = 68.
        std::snprintf(tail, sizeof tail, "%s%d:%x", s.empty() ? "" : ",", 2 + 2 * c.presses + 60, kEsc);
        ScopedEnv script("GV_T2MKEYS", (s + tail).c_str());
        ASSERT_TRUE(run_page(t2m_page_track_choice_2d));
        EXPECT_EQ(position(), c.presses);
        EXPECT_EQ(t2_rd_f32(frame), c.offset);
        EXPECT_EQ(t2_rd_f32(frame + 4), c.cursor);
    }
}

// One picture a test: a shot ends the menu, as in a real run.
struct TrackChoicePicture : TrackChoice {
    void SetUp() override {
        TrackChoice::SetUp();
        set_choice(T2CHOICE_TRACKS_OPEN, 4);
        // Position 3 of 0 to 6 has a neighbour on both sides, so the 2D strip shows it in the
        // middle place with plates 2 and 4 beside it.
        set_choice(T2CHOICE_POSITION, 3);
    }
};

TEST_F(TrackChoicePicture, TheThreeDPageShowsTheMapAndThePanel) {
    const ShotStats s = page_shot(t2m_page_track_choice_3d, 20, "tracks3d.ppm");
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 10);
    EXPECT_GT(s.lit, 0.6);
}

TEST_F(TrackChoicePicture, TheThreeDPageAtHighResolution) {
    high_res();
    const ShotStats s = page_shot(t2m_page_track_choice_3d, 20, "tracks3d_h.ppm");
    ASSERT_EQ(s.width, 640);
    EXPECT_GT(s.colours, 10);
    EXPECT_GT(s.lit, 0.6);
}

TEST_F(TrackChoicePicture, TheTwoDPageShowsTheStrip) {
    const ShotStats s = page_shot(t2m_page_track_choice_2d, 20, "tracks2d.ppm");
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 10);
    EXPECT_GT(s.lit, 0.6);
}

}  // namespace

namespace {

TEST_F(TrackChoice, AFirstStartAskedForThePageOpensOnIt) {
    ScopedEnv go("GV_T2MGOTO", "268447");
    ScopedEnv shot("GV_T2MSHOT", ("5," + tmp / "first.ppm").c_str());
    // This test enters the menu's main loop without run_page, because the start page is to come
    // from GV_T2MGOTO and not from the caller. No key is scripted, so the picture is what ends the
    // loop.
    t2m_draw_reset_run();
    t2m_menu_main();
    EXPECT_EQ(guest_text(T2_PICTURE_NAME_ADDR), "bkg_1L.bkk");
    EXPECT_EQ(env_get("GV_T2MGOTO"), nullptr) << "only the first start";
    EXPECT_EQ(shot_stats(tmp / "first.ppm").width, 320);
}

}  // namespace
