// The sequel race's pause panel as a state machine of keys and frames (the
// entries, the CD player and its volume bars) and the attract presentation
// over an attract race (title sprites, pages, the fade to black).
#include <cstring>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/keys.h"
#include "presentation_fixture.h"
#include "sequel/race/pause.h"
#include "sequel/runtime/guest_map.h"
#include "sequel/runtime/sound.h"

namespace {

// Stands for Return being held down, which the panel polls each frame apart from the key events;
// t2r_pause_key does not change it, so a test that wants a volume control held sets it to 1
// itself.
int g_enter = 0;
int enter_held() { return g_enter; }

struct PauseTest : PresentationTest {
    // A reference to the global panel, so the fields a test sets here are the ones the key and
    // frame functions work on.
    T2PausePanel &p = g_t2_show.pause;
    void SetUp() override {
        PresentationTest::SetUp();
        g_enter = 0;
        t2r_pause_use_enter_held(enter_held);
    }
    void TearDown() override {
        // The hook goes before the base fixture's teardown, so no later test polls this file's
        // g_enter.
        t2r_pause_use_enter_held(nullptr);
        PresentationTest::TearDown();
    }
    // The panel as the driver opens it, with these entries.
    void open(std::vector<int> entries, int last_track = 0) {
        // Starting from a fresh panel clears the selection, CD state and control left by an
        // earlier open in the same test. The entries are stored without a bound check, so a list
        // must fit the panel's array.
        p = T2PausePanel{};
        for (int e : entries) p.entries[p.entry_count++] = e;
        p.first_track = 2;
        p.last_track = last_track;
        p.open = 1;
    }
    // The bars' palette indices along layout row 70, left to right.
    static std::vector<int> bars() {
        // Samples one pixel every 3 columns from x 85 and stops at the first negative index, which
        // marks a pixel not drawn. There is room for 40 samples, so a bar beyond the 31st would
        // show up. Bars left from an earlier frame would be counted too, hence clear_frame before
        // the first use.
        std::vector<int> out;
        for (int x = 85; x < 85 + 3 * 40; x += 3) {
            const int v = g_fb.palette_index[70 * g_geom.width + x];
            if (v < 0) break;
            out.push_back(v);
        }
        return out;
    }
};

TEST_F(PauseTest, EscInTheCdPlayerUnpausesTheRaceAtOnce) {
    // The record holds the volume to return to, the master the one in effect; both start at 20000
    // so that the fade and the return can each be seen.
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_FX_VOLUME, 20000);
    t2_snd_set_master(20000);
    open({T2_PAUSE_RESUME, T2_PAUSE_AGAIN, T2_PAUSE_CD, T2_PAUSE_QUIT}, 5);
    t2r_pause_panel(0.25f);
    EXPECT_LT(t2_snd_master(), 20000) << "the effects fade out while paused";
    EXPECT_EQ(t2r_pause_key(KEY_DOWN), 0);
    EXPECT_EQ(t2r_pause_key(KEY_DOWN), 0);
    EXPECT_EQ(t2r_pause_key(KEY_RETURN), 0);
    EXPECT_EQ(p.cd_panel, 1);
    EXPECT_EQ(p.control, 0);
    EXPECT_EQ(p.open, 1);
    // Moves off the first control, so that Esc is tried from inside the player's row.
    t2r_pause_key(KEY_RIGHT);
    EXPECT_EQ(p.control, 1);
    EXPECT_EQ(t2r_pause_key(KEY_ESCAPE), 0);
    EXPECT_EQ(p.open, 0) << "the race goes on, not back to the entries";
    EXPECT_EQ(p.cd_panel, 0);
    EXPECT_EQ(t2_snd_master(), 20000) << "the effects come back at the race's volume";
}

TEST_F(PauseTest, UpFromResumeSelectsQuitAndReturnOnItQuits) {
    open({T2_PAUSE_RESUME, T2_PAUSE_QUIT});
    t2r_pause_key(KEY_UP);
    EXPECT_EQ(p.selected, 1);
    t2r_pause_key(KEY_DOWN);
    EXPECT_EQ(p.selected, 0) << "round again";
    t2r_pause_key(KEY_UP);
    EXPECT_EQ(t2r_pause_key(KEY_KP_ENTER), 1);
    EXPECT_EQ(p.open, 0);
    EXPECT_EQ(t2r_pause_key(KEY_RETURN), 0) << "a closed panel takes no key";

    open({T2_PAUSE_RESUME, T2_PAUSE_QUIT});
    EXPECT_EQ(t2r_pause_key(KEY_RETURN), 0) << "resume";
    EXPECT_EQ(p.open, 0);
}

TEST_F(PauseTest, RaceAgainEndsThePauseAndRestartsTheTrack) {
    g_t2_host.track = 3;
    open({T2_PAUSE_RESUME, T2_PAUSE_AGAIN, T2_PAUSE_QUIT});
    t2r_pause_key(KEY_DOWN);
    // The restart leaves by an exception and never returns to the key handler, so the panel has to
    // be closed before the throw, as the next line checks.
    EXPECT_THROW(t2r_pause_key(KEY_RETURN), AppRestartJump);
    EXPECT_EQ(p.open, 0);
    ASSERT_EQ(rec->restart_argc, 3);
    EXPECT_STREQ(rec->restart_argv[1], "build/dec/MAP3");
    EXPECT_STREQ(rec->restart_argv[2], "3");
}

TEST_F(PauseTest, OneSecondOfVolumeUpReachesTheTopAndThirtyOneBars) {
    clear_frame();
    open({T2_PAUSE_RESUME, T2_PAUSE_CD, T2_PAUSE_QUIT}, 4);
    // Opened directly instead of by Return, with control 5, volume up, which acts for as long as
    // Return is held.
    p.cd_panel = 1;
    p.control = 5;
    t2r_pause_panel(0.02f);
    EXPECT_EQ(t2_volume_get(0), 0) << "nothing while Return is not held";
    EXPECT_TRUE(bars().empty());
    g_enter = 1;
    // 50 frames of 0.02 s at 48000 a second would add 48000, past the top of 32767, so this also
    // tests the clamp.
    for (int i = 0; i < 50; i++) t2r_pause_panel(0.02f);
    EXPECT_EQ(t2_volume_get(0), 0x7FFF) << "48000 a second, held at the top";
    std::vector<int> expected;
    // 32767 / 1024 gives 31 whole bars: ten of index 66, ten of 33 and the last eleven of 12.
    for (int i = 0; i < 31; i++) expected.push_back(i < 10 ? 66 : i < 20 ? 33 : 12);
    EXPECT_EQ(bars(), expected);

    // Half a second down, then the effects' row.
    p.control = 4;
    // 25 frames of 0.02 s take off 24000, leaving 8767.
    for (int i = 0; i < 25; i++) t2r_pause_panel(0.02f);
    EXPECT_EQ(t2_volume_get(0), 0x7FFF - 24000);
    // Released first, so that the key press alone switches the row and no held control moves a
    // volume.
    g_enter = 0;
    p.control = 6;
    t2r_pause_key(KEY_RETURN);
    EXPECT_EQ(p.volume_row, 1);
    EXPECT_GT(p.pressed_until, p.blink);
    // From control 6 back to 5, volume up, which now acts on row 1; row 0 must keep its 8767.
    t2r_pause_key(KEY_LEFT);
    g_enter = 1;
    t2r_pause_panel(0.5f);
    EXPECT_EQ(t2_volume_get(1), 24000);
    EXPECT_EQ(t2_volume_get(0), 0x7FFF - 24000);
}

TEST_F(PauseTest, TheControlsStopAtTheirEnds) {
    open({T2_PAUSE_CD});
    t2r_pause_key(KEY_RETURN);
    ASSERT_EQ(p.cd_panel, 1);
    t2r_pause_key(KEY_LEFT);
    EXPECT_EQ(p.control, 0);
    // Ten presses over controls 0 to 6 stay on 6: unlike the entries, the controls do not wrap
    // round.
    for (int i = 0; i < 10; i++) t2r_pause_key(KEY_RIGHT);
    EXPECT_EQ(p.control, 6);
}

TEST(VolumeBars, OnePer1024) {
    struct Case {
        int volume, bars;
    } cases[] = {{0, 0}, {1023, 0}, {1024, 1}, {0x7FFF, 31}, {-5, 0}, {1 << 30, 31}};
    for (const Case &c : cases) EXPECT_EQ(t2r_volume_bars(c.volume), c.bars) << c.volume;
}

// --- The attract presentation ---

struct AttractTest : PresentationTest {
    // Pixels of rows [y0, y1) in a colour other than the background's 0.
    static int lit(int y0, int y1) {
        // Counts indices above 0, which leaves out both the background and the negative ones of
        // undrawn pixels.
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < g_geom.width; x++) n += g_fb.palette_index[y * g_geom.width + x] > 0;
        return n;
    }
    void lines(const std::vector<std::string> &text) {
        int n = 0;
        for (const std::string &l : text) std::snprintf(g_t2_host.attract[n++], TXT_SLOT_SIZE, "%s", l.c_str());
        g_t2_host.attract_count = n;
    }
    // Frames of dt until the phase is `phase` (or `most` frames); the time taken.
    float run_to_phase(int phase, float dt, int most = 2000) {
        // Gives up after `most` frames and still returns a time, so callers check the phase where
        // it matters.
        float t = 0;
        for (int i = 0; i < most && g_t2attract.phase != phase; i++, t += dt) t2r_attract_text(dt);
        return t;
    }
    float run_to_leave(float dt, int most = 2000) {
        // attract_leave is 0 while the presentation runs, 1 once it is to end and 2 when it has
        // ended.
        float t = 0;
        for (int i = 0; i < most && g_t2_show.attract_leave != 2; i++, t += dt) t2r_attract_text(dt);
        return t;
    }
};

TEST_F(AttractTest, AThirdLineHashEndsThePresentationAfterTheTitles) {
    use_generated_hud();
    lines({"TITLE ONE", "TITLE TWO", "#", "NEVER SHOWN", "#"});
    run_to_phase(3, 0.05f);
    ASSERT_EQ(g_t2attract.phase, 3);
    EXPECT_EQ(g_t2_show.attract_leave, 0);
    run_to_phase(4, 0.05f);
    ASSERT_EQ(g_t2attract.phase, 4);
    t2r_attract_text(0.05f);
    EXPECT_EQ(g_t2attract.phase, 5) << "an empty first page";
    EXPECT_EQ(g_t2_show.attract_leave, 1);
    const float fade = run_to_leave(0.05f);
    // The time is counted in whole frames of 0.05 s, so the tolerance allows for one frame more or
    // less.
    EXPECT_NEAR(fade, 0.5f, 0.06f);
}

TEST_F(AttractTest, TheTitleSlidesInWithItsLineUnderIt) {
    use_generated_hud();
    lines({"TITLE ONE", "TITLE TWO", "PAGE"});
    clear_frame();
    t2r_attract_text(0.05f);
    EXPECT_EQ(g_t2attract.phase, 1);
    EXPECT_EQ(lit(160, 175), 0) << "no line while the sprite slides";
    float first_x = g_t2attract.sprite_x;
    EXPECT_GT(first_x, 320.0f);
    // Three seconds, enough for the sprite to come to rest while phase 1 still lasts.
    for (int i = 0; i < 60; i++) t2r_attract_text(0.05f);
    EXPECT_EQ(g_t2attract.phase, 1);
    EXPECT_LT(g_t2attract.sprite_x, first_x);
    clear_frame();
    t2r_attract_text(0.05f);
    EXPECT_GT(lit(160, 175), 0) << "the first line under the resting sprite";
}

TEST_F(AttractTest, AKeyWhileTheTitlesSlideEndsAtOnce) {
    use_generated_hud();
    lines({"TITLE ONE", "TITLE TWO", "PAGE", "#"});
    t2r_attract_text(0.05f);
    t2r_attract_text(0.05f);
    ASSERT_EQ(g_t2attract.phase, 1);
    // Set by hand in place of a key press; in phase 1 a single frame takes it to 2, without the
    // half-second fade.
    g_t2_show.attract_leave = 1;
    t2r_attract_text(0.05f);
    EXPECT_EQ(g_t2_show.attract_leave, 2);
}

TEST_F(AttractTest, AKeyDuringThePagesFadesOutInHalfASecond) {
    use_generated_hud();
    lines({"TITLE ONE", "TITLE TWO", "PAGE ONE", "MORE", "#", "PAGE TWO", "#"});
    run_to_phase(4, 0.05f);
    ASSERT_EQ(g_t2attract.phase, 4);
    clear_frame();
    t2r_attract_text(0.05f);
    EXPECT_GT(lit(100, 110), 0) << "the page's first line at row 100";
    EXPECT_GT(lit(116, 126), 0) << "its second at row 116";
    g_t2_show.attract_leave = 1;
    EXPECT_NEAR(run_to_leave(0.05f), 0.5f, 0.06f);
    t2r_attract_text(0.05f);
    uint32_t lit = 0;
    // ORs the colours together without their top byte, so one pixel that is not black makes the
    // result nonzero.
    for (int i = 0; i < g_geom.width * g_geom.height; i++) lit |= g_fb.colour[i] & 0xFFFFFFu;
    EXPECT_EQ(lit, 0u) << "faded to black";
}

TEST_F(AttractTest, PagesFollowEachOtherUntilTheTextsEnd) {
    use_generated_hud();
    lines({"TITLE ONE", "TITLE TWO", "PAGE ONE", "#", "PAGE TWO"});
    run_to_phase(4, 0.05f);
    EXPECT_EQ(g_t2attract.cursor, 2);
    // Four seconds a page, then a blank second.
    run_to_phase(5, 0.05f);
    EXPECT_EQ(g_t2_show.attract_leave, 1);
    EXPECT_EQ(g_t2attract.cursor, 6) << "past the second page, which ran to the end";
}

TEST_F(AttractTest, WithoutTitleSpritesTheWhiteFadeComesFirst) {
    lines({"A", "B", "PAGE", "#"});
    t2r_attract_text(0.05f);
    EXPECT_EQ(g_t2attract.phase, 3);
    const float t = run_to_phase(4, 0.05f);
    // 1 / 1.2 is about 0.83 s, or 17 frames of 0.05 s.
    EXPECT_NEAR(t, 1.0f / 1.2f, 0.06f);
}

}  // namespace
