// The menu's 3D arithmetic: layout, flips, camera moves, the wheel's bounces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frontend/menu3d.h"

namespace {

// Drives the menu's 3D state by layouts, steps and camera moves, and compares the numbers left in
// g_menu3d. The tests share that one global, so the fixture resets it before each of them, while
// the texts start empty. Layouts are made directly by menu_layout_letters or through enter,
// prepare and step, where prepare decides whether a new layout is due and step carries it out.
// Time passes only by the seconds given to the step calls, so 50 steps of 0.02 are one second on
// any machine.
constexpr float kPi = 3.14159265f;

struct Menu3DTest : ::testing::Test {
    MenuTexts texts{};
    void SetUp() override { menu3d_reset_run(); }
    void text(int line, const char *t) { std::snprintf(texts[line], TXT_SLOT_SIZE, "%s", t); }
    int active() const {
        int n = 0;
        for (const MenuLetter &l : g_menu3d.letters) n += l.active;
        return n;
    }
};

TEST_F(Menu3DTest, SixteenLettersSpanFromPlus4800ToMinus4800) {
    text(0, "ABCDEFGHIJKLMNOP");
    MenuItem item{0, 1, nullptr, 0};
    menu_layout_letters(&item, 1, 0, 1, texts);
    ASSERT_EQ(active(), 16);
    EXPECT_EQ(g_menu3d.letters[0].home_x, 4800.0f);
    EXPECT_EQ(g_menu3d.letters[15].home_x, -4800.0f);
    // Letters stand 640 apart, so the first is at 320 x (n - 1): 320 x 15 = 4800 for sixteen
    // letters and 0 for one.
    EXPECT_EQ(g_menu3d.letters[1].home_x - g_menu3d.letters[2].home_x, 640.0f);
    EXPECT_EQ(g_menu3d.letters[0].glyph, 'A' - 32);
    // One letter sits on x = 0's left half: the text is centred.
    text(0, "A");
    menu_layout_letters(&item, 1, 0, 1, texts);
    EXPECT_EQ(g_menu3d.letters[0].home_x, 0.0f);
}

// Seven items fill the height that the five-item formula gives six: from 384 x 6 - 992 = 1312 down
// by 5 x 768 = 3840, which six steps of 640 also cover.
TEST_F(Menu3DTest, HomeHeightsOfThePages) {
    // Five items: 384 x 5 - 992 - 768 i.
    EXPECT_EQ(menu_letter_home_height(0, 5), 928.0f);
    EXPECT_EQ(menu_letter_home_height(4, 5), 928.0f - 4 * 768.0f);
    // Seven items step evenly by 640 (real division of 10 i / 6).
    for (int i = 0; i < 7; i++) EXPECT_EQ(menu_letter_home_height(i, 7), 1312.0f - 640.0f * (float)i) << i;
}

TEST_F(Menu3DTest, TheScatterRowSetsTheStartAndTurnsEachLetter) {
    text(0, "AB");
    MenuItem item{0, 1, nullptr, 0};
    menu_layout_letters(&item, 1, 0, 1, texts);  // row 0: 200, 200, -4500, 1000, 1000
    const MenuLetter &a = g_menu3d.letters[0], &b = g_menu3d.letters[1];
    EXPECT_EQ(a.start_x, 200.0f);
    EXPECT_EQ(a.start_height, 200.0f);
    EXPECT_EQ(a.start_y, -4500.0f);
    EXPECT_EQ(a.spin_x, 1000.0f);
    // Turned by 0.09 rad, truncated: 200 x 0.9959527 - 200 x 0.08987855.
    EXPECT_EQ(b.start_x, 181.0f);
    // The height adds the two products instead: 199.19 + 17.98 = 217.17, cut to 217.
    EXPECT_EQ(b.start_height, 217.0f);
    EXPECT_EQ(a.progress, 1.0f);
    // A layout uses the current scatter row and moves on to the next, so setting scatter_row
    // beforehand chooses the row.
    EXPECT_EQ(g_menu3d.scatter_row, 1);
    // Row 3 has no start height: the letters start at their home height.
    g_menu3d.scatter_row = 3;
    menu_layout_letters(&item, 1, 0, 1, texts);
    EXPECT_EQ(g_menu3d.letters[0].start_height, g_menu3d.letters[0].home_height);
    EXPECT_EQ(g_menu3d.letters[0].start_x, 3000.0f);
}

TEST_F(Menu3DTest, TheSameTextsKeepTheLayoutAndAChangedValueReLaysIt) {
    text(0, "ONE");
    text(1, "TWO");
    text(2, "THREE");
    int32_t value = 0;
    MenuItem items[2] = {{0, 1, &value, 2}, {5, 1, nullptr, 0}};
    text(5, "BACK");
    menu_letters_enter();
    menu_letters_prepare(1, items, 2, 0, 0, texts);
    ASSERT_EQ(active(), 7);
    EXPECT_EQ(g_menu3d.scatter_row, 1);
    // 200 steps of 0.02 are 4 s, enough for the flight and the flips to end: the cursor's item at
    // pitch 0, the other at pi.
    for (int i = 0; i < 200; i++) menu_letters_step(0.02f, 1, items, 2, 0, texts);
    EXPECT_FLOAT_EQ(g_menu3d.letters[0].x, g_menu3d.letters[0].home_x) << "the flight ends at home";
    EXPECT_EQ(g_menu3d.letters[0].pitch, 0.0f);
    EXPECT_EQ(g_menu3d.letters[3].pitch, kPi);

    // A cursor move: the same texts, no new layout; only the flips change.
    menu_letters_prepare(1, items, 2, 1, 0, texts);
    EXPECT_EQ(g_menu3d.relayout_pending, 0);
    menu_letters_step(0.02f, 1, items, 2, 1, texts);
    EXPECT_EQ(g_menu3d.scatter_row, 1);
    EXPECT_GT(g_menu3d.letters[0].pitch, 0.0f);
    EXPECT_LT(g_menu3d.letters[3].pitch, kPi);

    // A value change: the letters turn toward pi and, once one passes pi/2,
    // the new texts are laid out at home at once.
    value = 1;
    menu_letters_prepare(1, items, 2, 0, 0, texts);
    EXPECT_EQ(g_menu3d.relayout_pending, 1);
    // The old glyphs stay until the turn hides the change, so a pending layout must not touch them
    // yet.
    EXPECT_EQ(g_menu3d.letters[0].glyph, 'O' - 32);
    int steps = 0;
    // The limit of 100 makes a layout that never comes fail the test instead of hanging it.
    while (g_menu3d.relayout_pending && steps < 100) {
        menu_letters_step(0.02f, 1, items, 2, 0, texts);
        steps++;
    }
    EXPECT_EQ(g_menu3d.relayout_pending, 0);
    EXPECT_LT(steps, 20);
    // A re-layout uses up a scatter row too, though its letters do not fly.
    EXPECT_EQ(g_menu3d.scatter_row, 2);
    EXPECT_EQ(g_menu3d.letters[0].glyph, 'T' - 32);
    EXPECT_EQ(g_menu3d.letters[0].progress, 0.0f) << "no flight after a re-layout";
    EXPECT_EQ(g_menu3d.letters[0].pitch, kPi / 2);
}

TEST_F(Menu3DTest, ARowMovesBlendIsFivePercentAfterOneSecond) {
    menu_camera_car_row(0);
    menu_camera_step(0.0f);
    menu_camera_row_move(-4000.0f);
    for (int i = 0; i < 50; i++) menu_camera_step(0.02f);
    EXPECT_NEAR(g_menu3d.cam.blend, 0.05f, 1e-5f);
    // A step of no time brings x up to date with the blend just reached.
    menu_camera_step(0.0f);
    // The distance left is the blend's fourth power times the move: 0.00000625 x 4000 = 0.025, so
    // x is about -3999.975.
    const float left = std::pow(0.05f, 4.0f) * 4000.0f;
    EXPECT_NEAR(g_menu3d.cam.x, -4000.0f + left, 0.01f);
    for (int i = 0; i < 10; i++) menu_camera_step(0.02f);
    EXPECT_EQ(g_menu3d.cam.blend, 0.0f);
    // A finished move leaves its goal as the start of the next one.
    EXPECT_EQ(g_menu3d.cam.start_x, -4000.0f);
    CameraPose p = menu_camera_pose();
    EXPECT_FLOAT_EQ(p.yaw, -kPi / 2);
    EXPECT_FLOAT_EQ(p.pitch, -kPi / 8);
}

// One letter is 0.2417 rad and the long way, 25 letters, would be 6.04. Only the distance is
// checked, not the direction.
TEST_F(Menu3DTest, TheWheelTurnsTheShortWayRound) {
    menu_camera_wheel(25);
    menu_camera_wheel_move(0);
    menu_camera_step(0.0f);
    // From letter 25 to 0 is one step of 2 pi / 26, not a whole turn back.
    EXPECT_NEAR(std::fabs(g_menu3d.cam.yaw - g_menu3d.cam.target_yaw), 2 * kPi / 26, 1e-4f);
}

TEST_F(Menu3DTest, WheelLetter25WaitsOneSecondThenBouncesToRest) {
    menu_wheel_enter(0);
    // A reference into the global state, so it shows each step's new values.
    const MenuLetter &l = g_menu3d.letters[25];
    EXPECT_FLOAT_EQ(l.delay, 1.0f);
    EXPECT_EQ(l.bounce_top, 3060.0f);
    EXPECT_EQ(g_menu3d.letters[24].bounce_top, 2560.0f);
    std::vector<float> tops = {l.bounce_top};
    for (int i = 0; i < 2000 && l.bounce_state != -1; i++) {
        menu_wheel_step(0.01f, 0);
        if (tops.back() != l.bounce_top) tops.push_back(l.bounce_top);
    }
    // Each top is 0.4 of the last with the fraction cut off: 1224 x 0.4 = 489.6 gives 489, then
    // 195. The next would be 78, below the resting height, so 160 takes its place.
    EXPECT_EQ(tops, (std::vector<float>{3060, 1224, 489, 195, 160}));
    EXPECT_EQ(l.bounce_state, -1);
    menu_wheel_step(0.01f, 0);
    EXPECT_EQ(l.height, 160.0f);
}

TEST_F(Menu3DTest, TheFacingLetterTurnsUp) {
    menu_wheel_enter(3);
    for (int i = 0; i < 300; i++) menu_wheel_step(0.01f, 3);
    // The facing letter rests at -pi/5 and the others' 0.7 pi is seen on its neighbour, 0.9 pi
    // away.
    EXPECT_FLOAT_EQ(g_menu3d.letters[3].pitch, -0.6283185f);
    EXPECT_FLOAT_EQ(g_menu3d.letters[4].pitch, 2.1991148f);
    EXPECT_EQ(g_menu3d.letters[3].not_selected, 0);
}

TEST_F(Menu3DTest, TitlesSlideInAndStop) {
    menu_title_enter(160, 120, 1);
    EXPECT_EQ(g_menu3d.title_x15, 100.0f - 400.0f);
    EXPECT_EQ(g_menu3d.title_x14, 80.0f - 800.0f);
    for (int i = 0; i < 200; i++) menu_title_slide(0.02f, 160, 120, 1);
    // Exact equality holds only if the slide stops on its goal instead of overshooting. The goals
    // centre widths 120 and 160 on x = 160: 160 - 60 = 100 and 160 - 80 = 80.
    EXPECT_EQ(g_menu3d.title_x15, 100.0f);
    EXPECT_EQ(g_menu3d.title_x14, 80.0f);
}

TEST_F(Menu3DTest, TextsOutsideThePrintableRangeEndTheRow) {
    // The literal is split because a hex escape takes every hex digit after it: C and D would
    // become part of the \x01.
    text(0, "AB\x01" "CD");
    MenuItem item{0, 1, nullptr, 0};
    menu_layout_letters(&item, 1, 0, 1, texts);
    EXPECT_EQ(active(), 2);
    // An item whose line + value is outside the table shows nothing.
    int32_t v = 100;
    MenuItem far{0, 1, &v, 200};
    menu_layout_letters(&far, 1, 0, 1, texts);
    // The count falls from 2 to 0, so a layout also switches off the letters of the one before.
    EXPECT_EQ(active(), 0);
}

}  // namespace
