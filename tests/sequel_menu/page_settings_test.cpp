// The settings page: each line's values, the cursor's ends, the records
// line, Escape, the resolution line's request and the choices it saves, and
// the page's picture.
#include <cstdlib>
#include <filesystem>

#include "page_fixture.h"
#include "sequel/menu/choices.h"
#include "sequel/menu/page_settings.h"
#include "world/font.h"

namespace {

struct SettingsPage : PageTest {
    void SetUp() override {
        PageTest::SetUp();
        for (uint32_t off = T2CHOICE_GEARBOX_TRACK.off; off <= T2CHOICE_MUSIC_OFF.off; off += 4)
            t2_wr_i32(T2_CHOICE_RECORD_ADDR + off, 0);
        set_choice(T2CHOICE_MUSIC_OFF, 1);  // no CD track wanted in the tests
    }
    // Downs to the line, Enter n times, then Escape.
    std::string script(int downs, int enters) {
        std::string s;
        char buf[32];
        int f = 2;
        auto add = [&](int code) {
            std::snprintf(buf, sizeof buf, "%s%d:%x", s.empty() ? "" : ",", f, code);
            s += buf;
            f += 2;
        };
        for (int k = 0; k < downs; k++) add(kDown);
        for (int k = 0; k < enters; k++) add(kEnter);
        add(kEsc);
        return s;
    }
};

TEST_F(SettingsPage, EnterStepsEachLineRoundItsValues) {
    struct Case {
        int line;
        T2Field<int32_t> choice;
        int enters;
        int32_t expected;
    };
    const Case cases[] = {
        {0, T2CHOICE_GEARBOX_TRACK, 1, 1}, {0, T2CHOICE_GEARBOX_TRACK, 2, 0}, {2, T2CHOICE_DETAIL, 2, 2},
        {2, T2CHOICE_DETAIL, 3, 0},        {3, T2CHOICE_LAPS, 3, 3},          {3, T2CHOICE_LAPS, 4, 0},
        {4, T2CHOICE_LEVEL, 2, 2},         {4, T2CHOICE_LEVEL, 3, 0},         {5, T2CHOICE_LINK_OPTION, 1, 1},
        {6, T2CHOICE_GHOST_OFF, 2, 0},     {7, T2CHOICE_DAMAGE, 1, 1},        {8, T2CHOICE_MUSIC_OFF, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " x" << c.enters);
        const int32_t before = choice(c.choice);
        ScopedEnv keys_env("GV_T2MKEYS", script(c.line, c.enters).c_str());
        ASSERT_TRUE(run_page(t2m_page_settings));
        EXPECT_EQ(choice(c.choice), c.expected);
        EXPECT_EQ(next(), T2PAGE_MAIN_ROOM);
        set_choice(c.choice, before);
    }
}

TEST_F(SettingsPage, TheCursorStopsAtBothEndsAndTheLastLineOpensTheRecords) {
    // Up on line 0 stays there: Enter steps the gearbox.
    {
        ScopedEnv k("GV_T2MKEYS", keys({kUp, kEnter, kEsc}).c_str());
        ASSERT_TRUE(run_page(t2m_page_settings));
        EXPECT_EQ(choice(T2CHOICE_GEARBOX_TRACK), 1);
    }
    // Down on line 9 stays there: Enter fades out to the records page.
    t2m_set_settings_start_line(9);
    ScopedEnv k("GV_T2MKEYS", keys({kDown, kEnter}).c_str());
    ASSERT_TRUE(run_page(t2m_page_settings));
    EXPECT_EQ(next(), T2PAGE_RECORDS);
    EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 1.0f);
    EXPECT_EQ(choice(T2CHOICE_MUSIC_OFF), 1);
}

TEST_F(SettingsPage, TheResolutionLineSavesTheChoicesAndLeavesTheRunWithARequest) {
    struct Case {
        bool high;
        int request;
    };
    for (const Case c : {Case{false, 2}, Case{true, 1}}) {
        SCOPED_TRACE(c.high);
        if (c.high) high_res();
        std::filesystem::remove(tmp / "home/gravlin.t2choice");
        set_choice(T2CHOICE_LAPS, 2);
        t2m_set_settings_start_line(T2M_SETTINGS_RESOLUTION_LINE);
        t2_set_error_word(5);
        ScopedEnv k("GV_T2MKEYS", keys({kEnter}).c_str());
        int left = 0;
        t2m_draw_reset_run();
        EXPECT_EQ(in_menu(t2m_page_settings, &left), 0);
        EXPECT_EQ(left, 1) << "the run is left";
        EXPECT_EQ(t2m_take_resolution_request(), c.request);
        EXPECT_EQ(t2m_take_resolution_request(), 0) << "taken once";
        EXPECT_TRUE(std::filesystem::exists(tmp / "home/gravlin.t2choice"));
        // The saved laps come back.
        set_choice(T2CHOICE_LAPS, 0);
        t2m_load_choices();
        EXPECT_EQ(choice(T2CHOICE_LAPS), 2);
    }
}

TEST_F(SettingsPage, TheStartLineIsUsedOnce) {
    t2m_set_settings_start_line(T2M_SETTINGS_RESOLUTION_LINE);
    ScopedEnv k("GV_T2MKEYS", keys({kEsc}).c_str());
    ASSERT_TRUE(run_page(t2m_page_settings));
    // The next opening starts on line 0: Enter steps the gearbox.
    ScopedEnv k2("GV_T2MKEYS", keys({kEnter, kEsc}, 20).c_str());
    ASSERT_TRUE(run_page(t2m_page_settings));
    EXPECT_EQ(choice(T2CHOICE_GEARBOX_TRACK), 1);
    EXPECT_EQ(t2m_take_resolution_request(), 0);
}

TEST_F(SettingsPage, AValueOutOfItsRangeStepsBackToTheFirst) {
    set_choice(T2CHOICE_LAPS, 9);
    ScopedEnv k("GV_T2MKEYS", script(3, 1).c_str());
    ASSERT_TRUE(run_page(t2m_page_settings));
    EXPECT_EQ(choice(T2CHOICE_LAPS), 0);
}

TEST_F(SettingsPage, ItsPictureShowsTheLines) {
    const ShotStats s = page_shot(t2m_page_settings, 5, "settings.ppm");
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 4);
    EXPECT_GT(s.lit, 0.3);
}

// Each line's label is the options' own text of the string list, drawn at
// x 10: the lit columns of a line's band end where that text ends, not
// where the line of another page would (48..55 are the set-up rows' last,
// the league start's heading, the leave-the-league question and the track
// panel's labels).
TEST_F(SettingsPage, TheLabelsAreTheOptionsOwnLines) {
    const std::string path = tmp / "labels.ppm";
    {
        ScopedEnv shot("GV_T2MSHOT", ("5," + path).c_str());
        EXPECT_FALSE(run_page(t2m_page_settings));
    }
    const Ppm p = read_ppm(path);
    ASSERT_EQ(p.width, 320);
    auto text = [&](int n) { return guest_text(t2m_string_line(n)); };
    auto width = [&](int n) { return t2m_text_width(text(n).c_str(), 2, 2); };
    const double h = g_font.sets[3].height * 1.2;
    int y = 48, told = 0;
    for (int k = 0; k < T2M_SETTINGS_LINES; y = (int)(y + h), k++) {
        if (k == T2M_SETTINGS_RESOLUTION_LINE) continue;
        const int label = k == 9 ? 120 : k == 0 ? 112 : 111 + k;
        // The last column of the band that differs from the row's picture.
        int right = -1;
        for (int row = y; row < y + g_font.sets[2].height; row++)
            for (int x = 10; x < 200; x++)
                if (p.rgb(x, row) != p.rgb(5, row) && x > right) right = x;
        SCOPED_TRACE(testing::Message() << "line " << k << ": " << text(label));
        EXPECT_NEAR(right, 10 + width(label) - 1, 3);
        told += k < 9 && std::abs(width(label) - width(48 + k - (k > 1))) > 3;
    }
    EXPECT_GE(told, 5) << "lines whose label tells the options' line from the other pages' one";
}

}  // namespace
