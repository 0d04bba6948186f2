// The race HUD and the CD panel on the loaded demo track, with the
// generated fonts and sprites: each text is checked against the same text
// drawn on its own through the font, each sprite by its fill colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../platform/record_fixture.h"
#include "game/driver.h"
#include "game/frame_loop.h"
#include "game/race_load.h"
#include "mk_hud.h"
#include "platform/env.h"
#include "platform/fps_overlay.h"
#include "platform/keys.h"
#include "platform/settings.h"
#include "race/camera.h"
#include "race/car.h"
#include "race/car_ground.h"
#include "race/hud.h"
#include "race/opponents.h"
#include "race/rules.h"
#include "render/fps.h"
#include "render/frame.h"
#include "render/text.h"
#include "world/font.h"
#include "world/material.h"
#include "world/scene.h"
#include "world/text.h"

namespace {

// A clock in milliseconds that moves only when a test writes to it, for the frame counter and the
// panel's blinking.
uint32_t g_now = 0;
uint32_t test_clock() { return g_now; }

// The fill colour of a generated sprite (its frame is 255).
int sprite_fill(int n) { return 1 + (n * 37) % 254; }

}  // namespace

// Loads a whole race once per test, then draws the HUD into the global frame buffers. A test sets
// the race globals, calls hud_draw and compares the frame with a reference drawn through the same
// font code, so the fonts themselves are not judged here.
struct HudTest : RecordTest {
    void SetUp() override {
        RecordTest::SetUp();
        use_game(make_game_folder(tmp, 1, true, false));
        g_drv.track_folder = "build/dec/MAP1";
        g_drv.track = 1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int r = race_load();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        // Checked after both captures have ended, so a failed load does not leave the streams
        // redirected.
        ASSERT_EQ(r, RACE_LOAD_GO_ON);
        // The tests use font sets 0 to 6, and the sprite numbers must exist before a header is
        // read.
        ASSERT_GE(g_font.sets_loaded, 7);
        ASSERT_GE(g_font.sprites_loaded, 63);
        // A quiet start: the countdown over, no opponents on the radar.
        g_race_loop.race_clock = 10.0f;
        g_opp.count = 0;
        clear();
    }
    void TearDown() override {
        // Runs for the CD panel tests too, which put the test clock in; null takes it out again
        // for the tests that follow.
        hud_use_clock(nullptr);
        env_unset("GV_NOMUSIC");
        RecordTest::TearDown();
    }
    // Marks each pixel as untouched: index -1 and opaque black. Drawing leaves an index of 0 or
    // more, which is how the checks below tell drawn from blank. The whole buffer is cleared, not
    // just the present frame size, so the geometry may change in between.
    static void clear() {
        for (int i = 0; i < FRAME_MAX_PIXELS; i++) {
            g_fb.palette_index[i] = -1;
            g_fb.colour[i] = 0xFF000000u;
        }
    }
    // The row length comes from the present geometry, so the same call works at double scale.
    static int idx(int x, int y) { return g_fb.palette_index[y * g_geom.width + x]; }
    static std::vector<int16_t> snapshot() {
        return std::vector<int16_t>(g_fb.palette_index, g_fb.palette_index + FRAME_MAX_PIXELS);
    }
    // Compares the frame pixels of rows [y0, y1) and columns [x0, x1)
    // with what `draw` alone puts there; the number of pixels it draws.
    template <class Draw>
    int same_as(int x0, int y0, int x1, int y1, Draw draw) {
        if (x1 > g_geom.width) x1 = g_geom.width;
        if (y1 > g_geom.height) y1 = g_geom.height;
        // The HUD's frame is saved, the reference drawn alone on a cleared frame, the two compared
        // and the saved frame put back. That lets several checks follow one hud_draw.
        std::vector<int16_t> hud = snapshot();
        std::vector<uint32_t> colours(g_fb.colour, g_fb.colour + FRAME_MAX_PIXELS);
        clear();
        draw();
        int drawn = 0, wrong = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                // Blank pixels are compared as well: anything extra the HUD put inside the
                // rectangle counts as wrong.
                int want = idx(x, y);
                // An empty reference would match an empty frame, so callers require this count to
                // be above 0.
                drawn += want >= 0;
                wrong += hud[(size_t)y * g_geom.width + x] != want;
            }
        std::memcpy(g_fb.palette_index, hud.data(), hud.size() * sizeof(int16_t));
        std::memcpy(g_fb.colour, colours.data(), colours.size() * sizeof(uint32_t));
        EXPECT_EQ(wrong, 0) << "pixels that differ";
        return drawn;
    }
    // A text of the HUD at layout (x, y): its set's height, 60 units wide.
    int text_is(int x, int y, const char *text, int set, int bank) {
        // x, y and the width of 60 are layout units and get scaled here; the set's height is in
        // frame pixels already. font_draw_text takes layout units and scales by itself.
        int s = g_geom.scale;
        return same_as(x * s, y * s, (x + 60) * s, y * s + g_font.sets[set].height,
                       [&] { font_draw_text(x, y, text, set, bank, 1); });
    }
    // A centred text at row y: the middle half of the width, clear of the
    // texts at the sides.
    int centred_is(int y, const char *text, int set) {
        return same_as(80, y, 240, y + g_font.sets[set].height, [&] { font_center_text_bank2(y, text, set); });
    }
    // Sprite n of the sheet drawn at layout (x, y) and nothing else over
    // its box: the number of its pixels.
    int sprite_is(int n, int x, int y) {
        const SpriteHeader &h = g_font.sprites[n];
        // The header's offsets are added because a sprite's box need not start at its drawing
        // point. Unlike the text call, font_draw_sprite is given frame pixels, hence x * s and y *
        // s.
        const int s = g_geom.scale, x0 = x * s + h.x_offset, y0 = y * s + h.y_offset;
        return same_as(x0, y0, x0 + h.width, y0 + h.height, [&] { font_draw_sprite(x * s, y * s, n); });
    }
    // The number of pixels of colour `index` in a rectangle.
    static int count_index(int x0, int y0, int x1, int y1, int index) {
        // With index -1 this counts the untouched pixels instead.
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += idx(x, y) == index;
        return n;
    }
    // Needles are lines of the colour buffer alone.
    static int count_colour(int x0, int y0, int x1, int y1, int index) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += g_fb.colour[y * g_geom.width + x] == trk_palette.colour[index];
        return n;
    }
};

// Hundredths are cut, not rounded: 83.456 is 1 minute, 23 seconds and 45, and 59.999 stays at 99
// instead of rolling over to a minute. 0.29 has to give 29 although the float lies just below it.
// Negative, not-a-number and huge values show as zero.
TEST(HudTime, MinutesSecondsAndCutHundredths) {
    struct Case {
        float seconds;
        const char *text;
    } cases[] = {
        {83.456f, "01:23:45"}, {59.999f, "00:59:99"}, {0.0f, "00:00:00"},   {0.29f, "00:00:29"},
        {600.0f, "10:00:00"},  {-3.0f, "00:00:00"},   {NAN, "00:00:00"},    {1e30f, "00:00:00"},
    };
    for (const Case &c : cases) {
        char out[32];
        hud_format_time(c.seconds, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.seconds;
    }
}

TEST(HudVolume, OneSegmentPer1024) {
    EXPECT_EQ(hud_volume_segments(0), 0);
    EXPECT_EQ(hud_volume_segments(1023), 0);
    EXPECT_EQ(hud_volume_segments(1024), 1);
    EXPECT_EQ(hud_volume_segments(24576), 24);
    // 32767 / 1024 is 31.99, so full volume shows 31 segments, not 32.
    EXPECT_EQ(hud_volume_segments(32767), 31);
}

TEST_F(HudTest, TheThreeTimesInFont3) {
    // Three different values, so a time drawn in the wrong row cannot pass.
    g_race_state.total_time = 83.456f;
    g_race_state.lap_time = 23.45f;
    g_race_state.lap_to_beat_shown = 61.0f;
    hud_draw(1);
    EXPECT_GT(text_is(8, 56, "01:23:45", 3, 2), 0);
    EXPECT_GT(text_is(8, 72, "00:23:45", 3, 2), 0);
    EXPECT_GT(text_is(8, 88, "01:01:00", 3, 2), 0);
}

TEST_F(HudTest, LapNumberHoldsAtTheLastLap) {
    struct Case {
        int laps_done, finished;
        // The lap shown is laps_done + 1 while racing. After the finish 3 laps done would give
        // "4:", so the number stays at "3:".
        const char *lap;
    } cases[] = {{0, 0, "1:"}, {2, 0, "3:"}, {3, 1, "3:"}};
    g_race_rules.laps = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lap);
        clear();
        g_race_state.laps_done = c.laps_done;
        g_race_state.finished = c.finished;
        hud_draw(!c.finished);
        // The count of laps in the small font at the lap text's width + 5.
        int w = font_draw_text(8, 11, c.lap, 1, 5, 0);
        // Both texts go into one reference, as their rectangles overlap; checked one by one, each
        // would find the other's pixels as errors.
        EXPECT_GT(same_as(8, 11, 80, 20 + g_font.sets[4].height,
                          [&] {
                              font_draw_text(8, 11, c.lap, 1, 5, 1);
                              font_draw_text(w + 5, 20, "3", 4, 5, 1);
                          }),
                  0);
    }
}

TEST_F(HudTest, TheFrameCounterLeavesTheLapsDigitsClear) {
    // The HUD, then a counter of three digits at the top left (888 frames
    // in a second): no pixel of the lap's text or the laps' under it.
    g_race_rules.laps = 10;
    // Lap "1:" and lap "10:", the short and the long form of the text next to the counter.
    for (int done : {0, 9}) {
        clear();
        // A flat background colour, so the pixels the counter changes stand out against the copy
        // taken below.
        for (int i = 0; i < FRAME_MAX_PIXELS; i++) g_fb.colour[i] = 0xFF405060u;
        g_race_state.laps_done = done;
        hud_draw(1);
        const std::vector<uint32_t> before(g_fb.colour, g_fb.colour + 320 * 200);
        env_set("GV_FPS", "1");
        r_fps_reset_run();
        r_fps_set_clock(test_clock);
        g_now = 0;
        // 887 frames at time 0 and one more at 1000 ms make 888 in the second.
        for (int k = 0; k < 887; k++) r_draw_fps();
        g_now = 1000;
        r_draw_fps();
        r_fps_set_clock(nullptr);
        env_unset("GV_FPS");
        int covered = 0, counter = 0;
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 60; x++) {
                const int i = y * 320 + x;
                if (g_fb.colour[i] == before[(size_t)i]) continue;
                counter++;
                // The counter writes colours and leaves the indices alone, so an index of 0 or
                // more still marks a pixel of the HUD.
                covered += idx(x, y) >= 0;
            }
        EXPECT_GT(counter, 0) << "the counter is drawn";
        EXPECT_EQ(covered, 0) << "pixels of lap " << done + 1 << " under the counter";
    }
}

TEST_F(HudTest, TimeLeftAndPosition) {
    // The part after the point is cut: 42.9 is shown as 42.
    g_race_rules.time_left = 42.9f;
    g_opp.player_position = 4;
    hud_draw(1);
    EXPECT_GT(centred_is(8, "42", 6), 0);
    EXPECT_GT(text_is(276, 11, "4", 1, 5), 0);
}

TEST_F(HudTest, DashboardSpeedIsNotKmh) {
    g_cam.mode = 2;
    g_cars.car.speed = 10000.0f;  // 161.9 km/h
    g_cars.car.gear = 3;
    // The dashboard shows 170 for a speed of 10000. If the km/h value were 170 too, the test could
    // not tell the two apart.
    ASSERT_NE((int)car_speed_kmh(&g_cars.car), 170);
    hud_draw(1);
    // The literal is split because a hex escape takes in all the hex digits that follow: "\x01170"
    // would be read as one character.
    EXPECT_GT(same_as(271, 187, 300, 200, [] { font_draw_text(271, 187, "\x01" "170", 2, 7, 1); }), 0);
    // The gear's text reaches the frame's edge.
    EXPECT_GT(same_as(304, 187, 320, 200, [] { font_draw_text(304, 187, "\x01" "3", 2, 1, 1); }), 0);
    // The rev needle from (271, 168) in colour 117.
    EXPECT_EQ(g_fb.colour[168 * 320 + 271], trk_palette.colour[117]);
}

TEST_F(HudTest, NoDialsWhenNotFull) {
    g_cam.mode = 2;
    // The needle is counted by its colour, which must differ from the cleared black or blank
    // pixels would count.
    ASSERT_NE(trk_palette.colour[117], 0xFF000000u);
    hud_draw(0);
    EXPECT_EQ(count_colour(250, 160, 320, 200, 117), 0);
    // Text of bank b is drawn in index b x 16 + 15, so 7 << 4 | 15 = 127 finds the digits of the
    // speed. The other tests look for their texts in the same way.
    EXPECT_EQ(count_index(250, 180, 320, 200, 7 << 4 | 15), 0);
}

TEST_F(HudTest, CockpitNeedlesAndGearSprite) {
    // The positions below come from the cockpit's values, so its data and picture have to be in
    // place first.
    ASSERT_EQ(g_cockpit.complete, 1);
    ASSERT_EQ(g_car_place.cockpit_loaded, 1);
    g_cam.mode = 1;
    ASSERT_TRUE(k_cam_rows[1].cockpit);
    g_cars.car.gear = 2;
    hud_draw(1);
    const int32_t *c = g_cockpit.value;
    // The gear is added to a base sprite number. Gear 2 has its position in values 14 and 15.
    int sprite = c[1] + 2, x = c[8 + 6], y = c[9 + 6];
    // Two pixels in from the corner, past the sprite's frame and onto its fill.
    EXPECT_EQ(idx(x + 2, y + 2), sprite_fill(sprite));
    // Values 2 and 3 hold the centre of the speed needle, 5 and 6 that of the rev needle.
    EXPECT_EQ(g_fb.colour[c[3] * 320 + c[2]], trk_palette.colour[255]) << "the speed needle's centre";
    EXPECT_EQ(g_fb.colour[c[6] * 320 + c[5]], trk_palette.colour[255]) << "the rev needle's centre";
    // No dashboard digits in the cockpit.
    EXPECT_EQ(count_index(250, 180, 320, 200, 7 << 4 | 15), 0);
}

TEST_F(HudTest, ReplayBlinksTheR) {
    struct Case {
        float clock;
        bool shown;
    } cases[] = {{0.5f, true}, {1.0f, false}, {3.0f, false}, {6.0f, true}, {9.0f, false}, {9.5f, true}};
    g_race_loop.playback = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clock);
        clear();
        g_race_loop.race_clock = c.clock;
        hud_draw(1);
        // 6 << 4 | 15 is the ink of bank 6, in which the R is drawn. Counting first covers the
        // hidden cases, where there is no text to compare with.
        int lit = count_index(0, 170, 40, 170 + g_font.sets[0].height, 6 << 4 | 15);
        EXPECT_EQ(lit > 0, c.shown);
        if (c.shown) {
            EXPECT_GT(text_is(8, 170, "R", 0, 6), 0);
        }
        // No times while a replay plays.
        EXPECT_EQ(count_index(0, 56, 100, 100, 2 << 4 | 15), 0);
    }
}

TEST_F(HudTest, RadarDarkensToTheNearestColour) {
    // Entry i is the grey i, so a darkened colour has an exact match and its number can be read
    // off directly.
    for (int i = 0; i < 256; i++) trk_palette.colour[i] = 0xFF000000u | (uint32_t)i * 0x010101u;
    for (int i = 0; i < FRAME_MAX_PIXELS; i++) g_fb.colour[i] = trk_palette.colour[200];
    // Without walls no dot can land on the pixel being checked.
    scene_current->wall_count = 0;
    hud_draw(1);
    EXPECT_EQ(g_fb.colour[130 * 320 + 10], trk_palette.colour[150]) << "3/4 of grey 200";
    EXPECT_EQ(g_fb.colour[120 * 320 + 10], trk_palette.colour[200]) << "above the radar";
    EXPECT_EQ(g_fb.colour[130 * 320 + 80], trk_palette.colour[200]) << "right of the radar";
    // A new palette clears the cache: the same grey now has another nearest entry.
    for (int i = 0; i < 256; i++) trk_palette.colour[i] = 0xFF000000u | (uint32_t)(i / 2 * 2) * 0x010101u;
    // The full brightness stays in the palette at entry 200.
    trk_palette.colour[200] = 0xFFC8C8C8u;
    for (int i = 0; i < FRAME_MAX_PIXELS; i++) g_fb.colour[i] = 0xFFC8C8C8u;
    hud_draw(1);
    // 0xC8 is 200, and three quarters of it is 150, or 0x96, which the coarser palette still
    // holds.
    EXPECT_EQ(g_fb.colour[130 * 320 + 10], 0xFF969696u);
}

TEST_F(HudTest, RadarOffAtZoomZero) {
    for (int i = 0; i < FRAME_MAX_PIXELS; i++) g_fb.colour[i] = 0xFFC8C8C8u;
    // Zoom 0 stops the whole radar: neither the darkening nor the player's marker is drawn.
    g_hud.radar_zoom = 0;
    hud_draw(1);
    EXPECT_EQ(g_fb.colour[130 * 320 + 10], 0xFFC8C8C8u);
    EXPECT_EQ(count_index(4, 124, 76, 196, sprite_fill(4)), 0);
}

TEST_F(HudTest, RadarWallDotsTurnWithTheHeading) {
    Scene &sc = *scene_current;
    sc.wall_count = 1;
    WallSegment &w = sc.walls[0];
    w.start_x = 5000.0f;
    w.start_y = 5000.0f;
    w.end_x = 5000.0f;
    w.end_y = 1000.0f;
    g_cars.car.x = 5000.0f;
    g_cars.car.y = 15000.0f;  // the wall's start 10000 ahead (-y)
    struct Case {
        float heading;
        // The wall's start lies 8 rows above (40, 160) at heading 0. After a quarter turn of the
        // car it lies 8 columns to the right of that point.
        int x, y;
    } cases[] = {{0.0f, 40, 152}, {3.14159265f / 2, 48, 160}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heading);
        clear();
        g_cars.car.heading = c.heading;
        hud_draw(1);
        EXPECT_EQ(idx(c.x, c.y), 255) << "the wall's start";
    }
    // Heading 0: the wall runs 4000 on toward -y, dots up to row 149.
    clear();
    g_cars.car.heading = 0.0f;
    hud_draw(1);
    // The wall's end is 14000 ahead and falls on row 149, so the dots fill the rows between it and
    // the start and stop there.
    for (int y = 149; y <= 152; y++) EXPECT_EQ(idx(40, y), 255) << y;
    EXPECT_EQ(idx(40, 148), -1);
}

TEST_F(HudTest, RadarTakesWallsThatStartWithin70000) {
    Scene &sc = *scene_current;
    sc.wall_count = 1;
    WallSegment &w = sc.walls[0];
    g_cars.car.x = 0.0f;
    g_cars.car.y = 0.0f;
    g_cars.car.heading = 0.0f;
    // From far ahead to just ahead: its dots cross the radar's upper half.
    w.start_x = w.end_x = 0.0f;
    // The near end is the same in both cases and well within reach, so the change shows that the
    // start alone decides.
    w.end_y = -1000.0f;
    struct Case {
        float start_y;
        bool drawn;
    } cases[] = {{-69999.0f, true}, {-70000.0f, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start_y);
        clear();
        w.start_y = c.start_y;
        hud_draw(1);
        EXPECT_EQ(count_index(40, 124, 41, 150, 255) > 0, c.drawn);
        // Row 124 is the radar's first. The far part of the wall would reach beyond it.
        EXPECT_EQ(idx(40, 123), -1) << "clipped to the radar";
    }
}

TEST_F(HudTest, RadarOpponentsAndPlayer) {
    scene_current->wall_count = 0;
    ASSERT_GT(OPP_MAX, 1);
    g_opp.count = 1;
    g_cars.car.x = 0.0f;
    g_cars.car.y = 0.0f;
    g_cars.car.heading = 0.0f;
    g_opp.opp[0].x = -10000.0f;  // to the left: x = 39 + 7.3
    g_opp.opp[0].y = 0.0f;
    // At heading 0 a smaller world x gives a larger column: -10000 comes to 39 + 7.3, cut to 46.
    // The added 2 steps over the sprite's frame to its fill.
    hud_draw(1);
    EXPECT_EQ(idx(46 + 2, 159 + 2), sprite_fill(5));
    EXPECT_EQ(idx(38 + 2, 158 + 2), sprite_fill(4));
    // The radar clips its sprites: an opponent far off stays off the frame's rest.
    clear();
    // Eight times as far gives about 39 + 58 = 97, past the radar's right edge at column 76, so no
    // pixel of the marker may show there.
    g_opp.opp[0].x = -80000.0f;
    hud_draw(1);
    EXPECT_EQ(count_index(76, 124, 160, 200, sprite_fill(5)), 0);
}

TEST_F(HudTest, RadarSpritesScaleAtHighResolution) {
    scene_current->wall_count = 0;
    // Switched by hand after the load. Width, height and scale have to change together, since idx
    // takes its row length from the width and the HUD its positions from the scale.
    g_geom.scale = 2;
    g_geom.width = 640;
    g_geom.height = 400;
    g_geom.view_height = 400;
    // The panels were loaded for the small frame.
    for (int32_t &loaded : g_font.panel_loaded) loaded = 0;
    clear();
    hud_draw(1);
    // The player's marker at (38, 158) layout units, inside the radar.
    EXPECT_EQ(idx(76 + 2, 316 + 2), sprite_fill(4));
}

TEST_F(HudTest, CountdownSpriteByClock) {
    struct Case {
        float clock;
        // Two seconds for each sprite: 5.9 / 2 is cut to 2 and 7.99 / 2 to 3. From 8 on nothing is
        // shown, which -1 stands for.
        int sprite;
    } cases[] = {{0.0f, 0}, {1.99f, 0}, {2.0f, 1}, {5.9f, 2}, {7.99f, 3}, {8.0f, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clock);
        clear();
        g_race_loop.race_clock = c.clock;
        hud_draw(1);
        if (c.sprite >= 0) EXPECT_GT(sprite_is(c.sprite, 120, 54), 0);
        else EXPECT_EQ(count_index(120, 54, 220, 80, -1), 100 * 26) << "no lights";
    }
}

// The countdown's four sprites read as start lights: four lamps, one, two,
// three of them lit red over the two-second steps, then all four green as
// the race starts (at 6 s).
TEST_F(HudTest, TheCountdownsLightsComeOnOneByOneThenGreen) {
    // Counts in the sprite sheet itself, not in the frame, so the picture is judged without any
    // drawing.
    auto pixels_of = [](int n, int colour) {
        const SpriteHeader &h = g_font.sprites[n];
        int k = 0;
        for (int i = 0; i < h.width * h.height; i++) k += g_font.sprite_pixels[h.offset + i] == colour;
        return k;
    };
    // One lamp lit (in the first) and one dark (in the third).
    const int lit = pixels_of(0, MK_LIGHT_RED), dark = pixels_of(2, MK_LIGHT_OFF);
    // With counts of 0 the products below would hold for an empty sprite too.
    ASSERT_GT(lit, 20);
    ASSERT_GT(dark, 20);
    for (int n = 0; n < 3; n++) {
        SCOPED_TRACE(n);
        // Sprite n has n + 1 lamps red and the rest dark: of four lamps, sprite 1 has two of each.
        EXPECT_EQ(pixels_of(n, MK_LIGHT_RED), (n + 1) * lit) << "lamps lit";
        EXPECT_EQ(pixels_of(n, MK_LIGHT_OFF), (MK_LIGHTS_LAMPS - 1 - n) * dark) << "lamps not lit yet";
        EXPECT_EQ(pixels_of(n, MK_LIGHT_GREEN), 0);
    }
    // Compared with the red count, because a lit lamp covers the same pixels in either colour.
    EXPECT_EQ(pixels_of(3, MK_LIGHT_GREEN), MK_LIGHTS_LAMPS * lit) << "all four green";
    EXPECT_EQ(pixels_of(3, MK_LIGHT_RED) + pixels_of(3, MK_LIGHT_OFF), 0);
}

TEST_F(HudTest, FinishPlaceIsKeptAndUsesTheOrdinalLines) {
    g_drv.race_mode = RACE_MODE_RACE;
    g_race_state.finished = 1;
    g_race_state.total_time = 83.456f;
    g_opp.player_position = 11;
    // The first draw after the finish stores the place. The number kept is 11, while the text on
    // the screen is the "10TH PLACE" line.
    hud_draw(0);
    EXPECT_EQ(g_hud.finish_place, 11);
    EXPECT_GT(centred_is(90, "10TH PLACE", 0), 0);
    EXPECT_GT(centred_is(120, "01:23:45", 0), 0);
    // Opponents passing after the finish do not change the place shown.
    clear();
    // The live position moves on, but the draw goes by the stored place.
    g_opp.player_position = 12;
    hud_draw(0);
    EXPECT_GT(centred_is(90, "10TH PLACE", 0), 0);
    // Row 62 belongs to the winner's text and must be free of bank 2 ink for any other place.
    EXPECT_EQ(count_index(80, 62, 240, 62 + g_font.sets[0].height, 2 << 4 | 15), 0);
}

TEST_F(HudTest, WinnerTextAtTheTop) {
    g_drv.race_mode = RACE_MODE_RACE;
    g_race_state.finished = 1;
    // Place 1 adds a line at row 62 above the usual place text.
    g_opp.player_position = 1;
    hud_draw(0);
    EXPECT_GT(centred_is(62, "YOU WIN!", 0), 0);
    EXPECT_GT(centred_is(90, "1ST PLACE", 0), 0);
}

TEST_F(HudTest, EndTextsOfTheModes) {
    struct Case {
        int mode, finished, timed_out, ghost_saved, success;
        // The text at row 90 depends on more than the mode: a time attack ends with "FINISHED" if
        // a ghost was saved and with "TIME ATTACK OVER" if not. Running out of time gives its own
        // text without the finished flag. A null at120 means that row stays empty.
        const char *at90, *at120;
    } cases[] = {
        {RACE_MODE_ATTACK, 1, 0, 0, 0, "TIME ATTACK OVER", nullptr},
        {RACE_MODE_ATTACK, 1, 0, 1, 0, "FINISHED", nullptr},
        {RACE_MODE_CONES, 1, 0, 0, 0, "FINISHED", nullptr},
        {RACE_MODE_SLALOM, 1, 0, 0, 1, "FINISHED", "WELL DONE"},
        {RACE_MODE_RACE, 0, 1, 0, 0, "OUT OF TIME", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at90);
        clear();
        // The whole state is written in each case, so a flag from the row before cannot pick the
        // text.
        g_drv.race_mode = c.mode;
        g_race_state.finished = c.finished;
        g_race_state.timed_out = c.timed_out;
        g_race_state.ghost_saved = c.ghost_saved;
        g_race_state.mode_success = c.success;
        hud_draw(0);
        EXPECT_GT(centred_is(90, c.at90, 0), 0);
        if (c.at120) {
            EXPECT_GT(centred_is(120, c.at120, 0), 0);
        } else {
            // Searched over the full width, as a stray text need not be centred.
            EXPECT_EQ(count_index(0, 120, 320, 128, 2 << 4 | 15), 0);
        }
    }
}

TEST_F(HudTest, TopBandMovesTheHudDown) {
    g_opp.player_position = 4;
    hud_draw(1);
    // The reference is the HUD in the plain frame of 200 rows.
    std::vector<int16_t> flat = snapshot();
    g_geom.tall_rows = 40;
    g_geom.top_offset = 20;
    g_geom.height = 240;
    clear();
    hud_draw(1);
    // Drawing the HUD may change the offset while it works, but must put it back for whatever
    // draws next.
    EXPECT_EQ(g_geom.top_offset, 20) << "the frame's own offset comes back";
    int same = 0, moved = 0;
    for (int y = 11; y < 11 + g_font.sets[1].height; y++)
        for (int x = 276; x < 300; x++) {
            int was = flat[(size_t)y * 320 + x];
            // Blank pixels are skipped, so the two counts compare the digit's own pixels: each
            // must be found 8 rows further down.
            if (was < 0) continue;
            same++;
            moved += idx(x, y + 8) == was;
        }
    EXPECT_GT(same, 0);
    EXPECT_EQ(moved, same);
}

// ---- The CD panel ----

struct CdPanelTest : HudTest {
    // The clock is put in and set before the panel opens, since the blinking of the song is timed
    // from the opening at 1000.
    void SetUp() override {
        HudTest::SetUp();
        hud_use_clock(test_clock);
        g_now = 1000;
        hud_cd_panel_open(3);
    }
};

TEST_F(CdPanelTest, OpensWithTheSongAndFullFade) {
    EXPECT_EQ(g_hud.cd.open, 1);
    EXPECT_EQ(g_hud.cd.song, 3);
    EXPECT_EQ(g_hud.cd.button, 0);
    EXPECT_EQ(g_hud.cd.channel, 0);
    EXPECT_FLOAT_EQ(g_hud.cd.fade, 1.0f);
    hud_cd_panel_open(9);
    // Song numbers run from 1 to 7. One outside falls back to 1 and is not pulled to the nearer
    // end.
    EXPECT_EQ(g_hud.cd.song, 1);
}

// Volume moves in steps of 1024 and stops at its ends: 5000 - 1024 = 3976, 1000 goes to 0 and not
// below, 32000 to 32767 instead of 33024. The songs stop at 1 and 7 and the buttons at 0 and 6,
// while the channel wraps from 2 to 0.
TEST_F(CdPanelTest, KeysAtTheirBounds) {
    struct Case {
        const char *what;
        int button, song, channel, volume;  // volume of the channel
        int key;
        int want_button, want_song, want_channel, want_volume;
    } cases[] = {
        {"previous song", 2, 4, 0, 0, KEY_RETURN, 2, 3, 0, 0},
        {"not below 1", 2, 1, 0, 0, KEY_RETURN, 2, 1, 0, 0},
        {"next song", 3, 4, 0, 0, KEY_KP_ENTER, 3, 5, 0, 0},
        {"not above 7", 3, 7, 0, 0, KEY_RETURN, 3, 7, 0, 0},
        {"quieter", 4, 1, 1, 5000, KEY_RETURN, 4, 1, 1, 3976},
        {"not below 0", 4, 1, 2, 1000, KEY_RETURN, 4, 1, 2, 0},
        {"louder", 5, 1, 0, 24576, KEY_RETURN, 5, 1, 0, 25600},
        {"not above 32767", 5, 1, 2, 32000, KEY_RETURN, 5, 1, 2, 32767},
        {"next channel", 6, 1, 1, 0, KEY_RETURN, 6, 1, 2, 0},
        {"channel wraps", 6, 1, 2, 0, KEY_RETURN, 6, 1, 0, 0},
        {"button 1 does nothing", 1, 4, 0, 0, KEY_RETURN, 1, 4, 0, 0},
        {"right", 3, 1, 0, 0, KEY_RIGHT, 4, 1, 0, 0},
        {"right stops at 6", 6, 1, 0, 0, KEY_RIGHT, 6, 1, 0, 0},
        {"left", 3, 1, 0, 0, KEY_LEFT, 2, 1, 0, 0},
        {"left stops at 0", 0, 1, 0, 0, KEY_LEFT, 0, 1, 0, 0},
    };
    // In the order of the channel numbers: 0 is cd, 1 fx and 2 mu.
    int32_t *volumes[3] = {&g_settings.volume_cd, &g_settings.volume_fx, &g_settings.volume_mu};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Opening again sets the flash back to 0, so the check at the end sees what this key did.
        hud_cd_panel_open(c.song);
        g_hud.cd.button = c.button;
        g_hud.cd.channel = c.channel;
        // All three get a known volume first, then the chosen channel gets the case's own.
        for (int32_t *v : volumes) *v = 24576;
        *volumes[c.channel] = c.volume;
        hud_cd_panel_key(c.key);
        EXPECT_EQ(g_hud.cd.open, 1);
        EXPECT_EQ(g_hud.cd.button, c.want_button);
        EXPECT_EQ(g_hud.cd.song, c.want_song);
        EXPECT_EQ(g_hud.cd.channel, c.want_channel);
        // Looks at the channel chosen before the key, so a change of channel is also shown to
        // leave its volume alone.
        EXPECT_EQ(*volumes[c.channel], c.want_volume);
        bool enter = c.key == KEY_RETURN || c.key == KEY_KP_ENTER;
        // Both enter keys start the press flash, even on a button that does nothing or is at its
        // limit; the arrows do not.
        EXPECT_FLOAT_EQ(g_hud.cd.flash, enter ? 0.01f : 0.0f);
    }
}

TEST_F(CdPanelTest, EscapeAndButton0CloseAndSave) {
    for (int via_button : {0, 1}) {
        SCOPED_TRACE(via_button);
        // Removed first, so the file read below must have been written by this closing of the
        // panel.
        std::remove((tmp / "home/gravlin.cfg").c_str());
        hud_cd_panel_open(2);
        // The song and the volume are set directly. Closing alone has to carry the song over to
        // current_song and the volume into the settings file.
        g_hud.cd.song = 5;
        g_settings.volume_fx = 7168;
        if (via_button) {
            g_hud.cd.button = 0;
            hud_cd_panel_key(KEY_RETURN);
        } else {
            hud_cd_panel_key(KEY_ESCAPE);
        }
        EXPECT_EQ(g_hud.cd.open, 0);
        EXPECT_EQ(g_hud.current_song, 5);
        std::string cfg = read_text(tmp / "home/gravlin.cfg");
        EXPECT_NE(cfg.find("7168"), std::string::npos) << cfg;
    }
}

TEST_F(CdPanelTest, FadeFallsOverOneAndAHalfSeconds) {
    hud_cd_panel_draw(0.75f);
    // 0.75 of 1.5 seconds leaves half.
    EXPECT_NEAR(g_hud.cd.fade, 0.5f, 1e-5);
    hud_cd_panel_draw(0.75f);
    EXPECT_EQ(g_hud.cd.fade, 0.0f);
    hud_cd_panel_draw(0.1f);
    // A further draw leaves the fade at exactly 0 and does not take it below.
    EXPECT_EQ(g_hud.cd.fade, 0.0f);
}

TEST_F(CdPanelTest, DarkensTheFrameTwice) {
    for (int i = 0; i < FRAME_MAX_PIXELS; i++) g_fb.colour[i] = 0xFF808080u;
    hud_cd_panel_draw(0.02f);
    // 128 -> 96 -> 72, where the panel's picture leaves the frame see-through.
    EXPECT_EQ(g_fb.colour[5 * 320 + 5], 0xFF484848u);
    // The opposite corner shows that the darkening covers the whole frame, not just the panel.
    EXPECT_EQ(g_fb.colour[199 * 320 + 319], 0xFF484848u);
}

TEST_F(CdPanelTest, SelectedSongBlinks) {
    struct Case {
        uint32_t at;
        bool shown;
    } cases[] = {{1000, true}, {1319, true}, {1320, false}, {1639, false}, {1640, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        clear();
        g_now = c.at;
        hud_cd_panel_draw(0.02f);
        // Songs stand 13 columns apart from column 64, so the third is at 90.
        int x = 64 + 13 * 2;  // song 3
        int lit = count_index(x, 78, x + 10, 78 + g_font.sets[5].height, 9 << 4 | 15);
        EXPECT_EQ(lit > 0, c.shown);
        // The other songs stay.
        EXPECT_GT(count_index(64, 78, 74, 78 + g_font.sets[5].height, 9 << 4 | 15), 0);
    }
}

TEST_F(CdPanelTest, ButtonSpriteAndItsPressFlash) {
    g_hud.cd.button = 2;
    hud_cd_panel_draw(0.02f);
    // The chosen button 2 uses sprite 9. While the press lasts, sprite 13 takes its place at the
    // same spot.
    EXPECT_GT(sprite_is(9, 113, 97), 0);
    hud_cd_panel_key(KEY_RETURN);
    clear();
    hud_cd_panel_draw(0.02f);
    EXPECT_GT(sprite_is(13, 113, 97), 0) << "pressed";
    // The flash advances by the time given to each draw: it starts at 0.01 and has 0.02 from the
    // draw above, so five draws of 0.1 take it to 0.53.
    for (int i = 0; i < 5; i++) hud_cd_panel_draw(0.1f);
    clear();
    hud_cd_panel_draw(0.02f);
    EXPECT_GT(sprite_is(9, 113, 97), 0) << "the flash ends after 0.5 s";
}

// The panel's picture carries every button: its face with a symbol on it
// and a label under it (the two volume buttons one between them), each
// label apart from the next.  The chosen button's sprite, drawn where the
// program draws it, frames that button's face and leaves it showing,
// touching no other face and no label; pressed, it lights the whole face.
TEST_F(CdPanelTest, EveryButtonIsDrawnLabelledAndMarked) {
    ASSERT_EQ(g_font.panel_loaded[FONT_PANEL_CD], 1);
    const int16_t *panel = g_font.panels[FONT_PANEL_CD];
    const int s = g_geom.scale, w = g_geom.width;
    // Reads the panel's picture, not the frame; a negative value is a see-through pixel.
    auto at = [&](int x, int y) { return panel[(size_t)y * w + x]; };
    struct Box {
        int x0, y0, x1, y1;  // pixels, the ends out
        bool has(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    };
    auto face = [&](int b) {
        // The layout table is in layout units, so the box is scaled once here and the tests below
        // work in pixels.
        const MkCdButton &k = k_mk_cd_buttons[b];
        return Box{k.x * s, k.y * s, (k.x + k.w) * s, (k.y + k.h) * s};
    };
    // The labels: runs of columns of the label's colour along their row,
    // inside the panel's frame, a run a word (letters stand a column apart).
    std::vector<Span> words;
    {
        std::vector<bool> lit(320 * s);
        for (int x = (MK_CD_PANEL_X + 1) * s; x < (MK_CD_PANEL_X + MK_CD_PANEL_W - 1) * s; x++)
            for (int y = MK_CD_LABEL_Y * s; y < (MK_CD_LABEL_Y + 5) * s; y++)
                if (at(x, y) == MK_CD_LABEL_COLOUR) lit[(size_t)x] = true;
        // A run that starts at most 2 layout units after the last one is a letter of the same word
        // and extends it; a wider gap starts a new word.
        for (const Span &r : runs_of(320 * s, [&](int x) { return lit[(size_t)x]; }))
            if (!words.empty() && r.from - words.back().to <= 2 * s) words.back().to = r.to;
            else words.push_back(r);
    }
    EXPECT_EQ(words.size(), 6u) << "PLAY, STOP, BACK, NEXT, VOLUME, CHANNEL";
    size_t word = 0;
    for (int b = 0; b < 7; b++) {
        SCOPED_TRACE("button " + std::to_string(b));
        const Box f = face(b);
        // The face: all drawn, a symbol on it (colours other than its own
        // inside its edges).
        int holes = 0, ink = 0;
        for (int y = f.y0; y < f.y1; y++)
            for (int x = f.x0; x < f.x1; x++) {
                holes += at(x, y) < 0;
                // The sample just inside the corner gives the face's own colour. A border of 2
                // units is left out, so that shading at the edges does not count as a symbol.
                ink += x >= f.x0 + 2 * s && x < f.x1 - 2 * s && y >= f.y0 + 2 * s && y < f.y1 - 2 * s &&
                       at(x, y) != at(f.x0 + s, f.y0 + s);
            }
        EXPECT_EQ(holes, 0);
        EXPECT_GT(ink, 10 * s * s) << "its symbol";
        // Its label: the next word, under this face (or under it and the next).
        if (k_mk_cd_buttons[b].label && word < words.size()) {
            // If the next button has no label of its own, this one is shared, and the word is
            // measured against both faces together.
            const Box last = b + 1 < 7 && !k_mk_cd_buttons[b + 1].label ? face(b + 1) : f;
            const Span l = words[word++];
            EXPECT_LT(l.from, last.x1);
            EXPECT_GE(l.to, f.x0);
            // Compares the two sums of the ends, which are twice the centres, and so needs no
            // halves. The span's end is inside the word, hence the + 1. A difference of 2 units in
            // the sums is a centre off by 1.
            EXPECT_LE(std::abs((l.from + l.to + 1) - (f.x0 + last.x1)), 2 * s) << "centred under it";
        }
        // The marker, as the program draws it.
        for (int pressed = 0; pressed < 2; pressed++) {
            SCOPED_TRACE(pressed ? "pressed" : "chosen");
            clear();
            g_hud.cd.button = b;
            // Set directly, so a press is shown without carrying out what the button does.
            g_hud.cd.flash = pressed ? 0.01f : 0.0f;
            hud_cd_panel_draw(0.02f);
            int inside = 0, near = 0, far = 0, others = 0, sides[4] = {};
            // Starts at row 90, below the song numbers and the volume bar, so what is counted is
            // the marker.
            for (int y = 90 * s; y < g_geom.height; y++)
                for (int x = 0; x < w; x++) {
                    if (idx(x, y) < 0) continue;
                    for (int o = 0; o < 7; o++) others += o != b && face(o).has(x, y);
                    // A pixel in the label rows counts as far even when it is within the 3 units
                    // round the face.
                    far += y >= MK_CD_LABEL_Y * s;
                    if (f.has(x, y)) inside++;
                    else if (Box{f.x0 - 3 * s, f.y0 - 3 * s, f.x1 + 3 * s, f.y1 + 3 * s}.has(x, y)) near++;
                    else far++;
                    // Each side needs a pixel of its own, so a marker drawn along one edge cannot
                    // pass as a frame.
                    sides[0] += x < f.x0, sides[1] += x >= f.x1, sides[2] += y < f.y0, sides[3] += y >= f.y1;
                }
            // Chosen, the marker has to leave the whole face open; pressed, it has to cover each
            // pixel of it.
            EXPECT_EQ(inside, pressed ? (f.x1 - f.x0) * (f.y1 - f.y0) : 0) << "the face shows, lit when pressed";
            EXPECT_GT(near, 0);
            for (int side : sides) EXPECT_GT(side, 0) << "round the face";
            EXPECT_EQ(far, 0) << "nothing off the face's frame, nor on the labels";
            EXPECT_EQ(others, 0) << "no other face";
        }
    }
}

TEST_F(CdPanelTest, VolumeBarSegmentsAndColours) {
    struct Case {
        int volume, segments;
    } cases[] = {{1023, 0}, {1024, 1}, {32767, 31}};
    // One colour for each ten segments: 0 to 9 in 22, 10 to 19 in 214, and from 20 on in 208.
    const int colours[4] = {22, 214, 208, 208};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.volume);
        clear();
        g_hud.cd.button = 4;
        g_hud.cd.channel = 1;
        g_settings.volume_fx = c.volume;
        hud_cd_panel_draw(0.02f);
        int segments = 0;
        for (int j = 0; j < 40; j++) {
            // Segments stand 3 columns apart, the first at 85. The loop runs on to 40, past the
            // longest bar, so a segment too many is counted as well.
            int x = 86 + 3 * j - 1;
            if (x >= 320 || idx(x, 69) < 0) continue;
            segments++;
            EXPECT_EQ(idx(x, 69), colours[j / 10 < 3 ? j / 10 : 3]) << j;
            // The bar is six rows high, from 69 to 74, and row 75 is clear.
            EXPECT_EQ(idx(x, 74), idx(x, 69));
            EXPECT_EQ(idx(x, 75), -1);
            EXPECT_EQ(idx(x + 1, 70), -1) << "one unit wide";
        }
        EXPECT_EQ(segments, c.segments);
        // The name beside the bar follows the channel: 1 is "FX".
        EXPECT_GT(same_as(64, 69, 84, 69 + g_font.sets[5].height, [] { font_draw_text(64, 69, "FX", 5, 3, 1); }), 0);
    }
}

TEST_F(CdPanelTest, NoBarOffTheVolumeButtons) {
    g_hud.cd.button = 6;
    hud_cd_panel_draw(0.02f);
    // Column 85 is where the first segment would stand, and 3 << 4 | 15 below is the ink of the
    // channel's name.
    EXPECT_EQ(idx(85, 69), -1);
    EXPECT_EQ(count_index(60, 69, 80, 69 + g_font.sets[5].height, 3 << 4 | 15), 0);
}

TEST_F(HudTest, FinishPlaceKeptWithoutTheHud) {
    g_opp.player_position = 3;
    // Called without any drawing, so the place is stored even if the HUD is never drawn.
    hud_keep_finish_place();
    EXPECT_EQ(g_hud.finish_place, 0) << "not before the finish";
    g_race_state.finished = 1;
    hud_keep_finish_place();
    g_opp.player_position = 5;
    // The first call after the finish stored 3; later calls leave it as it is.
    hud_keep_finish_place();
    EXPECT_EQ(g_hud.finish_place, 3);
}
