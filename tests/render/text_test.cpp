#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <string>

#include "../platform/record_fixture.h"
#include "mk_hud.h"
#include "platform/env.h"
#include "platform/settings.h"
#include "render/draw2d.h"
#include "render/frame.h"
#include "render/text.h"
#include "world/font.h"
#include "world/material.h"

namespace {

uint32_t g_now = 0;
uint32_t test_clock() { return g_now; }

// One set: 'A' 3 wide, 'B' 4 wide, 'C' 1 wide, height 2, every pixel of
// shade 1 + column + 4 x row, except B's pixel (1, 1) which is transparent.
std::vector<MkFontSet> test_font() {
    MkFontSet s;
    s.height = 2;
    s.first = 'A';
    for (int w : {3, 4, 1}) {
        MkGlyph g;
        g.width = w;
        for (int row = 0; row < 2; row++)
            for (int col = 0; col < w; col++) g.nibbles.push_back((uint8_t)(1 + col + 4 * row));
        s.glyphs.push_back(g);
    }
    s.glyphs[1].nibbles[1 * 4 + 1] = 0;
    return {s};
}

}  // namespace

struct TextTest : RecordTest {
    void SetUp() override {
        RecordTest::SetUp();
        ASSERT_TRUE(r_alloc_frame_buffers());
        clear();
        for (int i = 0; i < 256; i++) trk_palette.colour[i] = 0xFF000000u | (uint32_t)i * 0x010101u;
        Bytes fnt = mk_fnt_bytes(test_font(), 1);
        ASSERT_EQ(font_parse_fnt(ByteSpan{fnt.data(), fnt.size()}, 1, 1, &g_font), 1);
        env_unset("GV_FPS");
    }
    void TearDown() override {
        r_fps_set_clock(nullptr);
        env_unset("GV_FPS");
        RecordTest::TearDown();
    }
    void clear() {
        for (int i = 0; i < FRAME_MAX_PIXELS; i++) {
            g_fb.palette_index[i] = -1;
            g_fb.colour[i] = 0xFF000000u;
        }
    }
    int idx(int x, int y) const { return g_fb.palette_index[y * g_geom.width + x]; }
    void use_sprites(const std::vector<MkSprite> &sprites) {
        Bytes spr = mk_spr_bytes(sprites);
        ASSERT_EQ(font_parse_spr(ByteSpan{spr.data(), spr.size()}, &g_font), (int)sprites.size());
    }
    // The first column of row y that holds a pixel, -1 when none.
    int first_column(int y) const {
        for (int x = 0; x < g_geom.width; x++)
            if (idx(x, y) >= 0) return x;
        return -1;
    }
};

TEST_F(TextTest, WidthsBySpacingMode) {
    struct Case {
        const char *text;
        int spacing, scale, width;
    } cases[] = {
        {"", FONT_SPACING_DEFAULT, 1, 0},
        {"\x01\x02\x03\x04", FONT_SPACING_DEFAULT, 1, 0},
        {"A", FONT_SPACING_DEFAULT, 1, 5},           // 3 + s + m
        {"AB", FONT_SPACING_DEFAULT, 1, 11},
        {"AxB", FONT_SPACING_DEFAULT, 1, 11},        // bytes outside the font are skipped
        {"\x03" "AB", FONT_SPACING_DEFAULT, 1, 9},   // margin off: w + s
        {"\x03" "A\x04" "B", FONT_SPACING_DEFAULT, 1, 10},
        {"\x01" "ABC", FONT_SPACING_DEFAULT, 1, 18},  // fixed pitch: cell = 2 + widest 4
        {"\x01" "A\x02" "B", FONT_SPACING_DEFAULT, 1, 12},
        {"AB", 2, 1, 11},                            // w + spacing
        {"AB", 0, 1, 7},
        {"AB", -1, 1, 5},
        {"\x01" "AB", 0, 1, 8},                      // cell = 0 + 4
        {"AB", FONT_SPACING_DEFAULT, 2, 8},          // 3 + 4 + 4 + 4 = 15 pixels, rounded up
        {"A", 3, 2, 5},                              // 3 + 6 = 9 pixels
    };
    for (const Case &c : cases) {
        g_geom.scale = c.scale;
        g_text.font_spacing = c.spacing;
        EXPECT_EQ(font_draw_text(0, 0, c.text, 0, 0, 0), c.width) << c.text << " spacing " << c.spacing;
    }
    g_text.font_spacing = FONT_SPACING_DEFAULT;
    EXPECT_EQ(font_draw_text(0, 0, "AB", 1, 0, 0), 0) << "no such set";
    EXPECT_EQ(font_draw_text(0, 0, "AB", -1, 0, 0), 0);
    EXPECT_EQ(font_draw_text(0, 0, nullptr, 0, 0, 0), 0);
}

TEST_F(TextTest, GlyphPixelsGoThroughTheBank) {
    EXPECT_EQ(font_draw_text(10, 20, "AB", 0, 3, 1), 11);
    // A at 10 + m = 11: shades 1, 2, 3; B at 11 + 3 + 1 + 1 = 16.
    EXPECT_EQ(idx(10, 20), -1);
    EXPECT_EQ(idx(11, 20), 0x31);
    EXPECT_EQ(idx(13, 21), 0x37);
    EXPECT_EQ(idx(14, 20), -1);
    EXPECT_EQ(idx(16, 20), 0x31);
    EXPECT_EQ(idx(19, 21), 0x38);
    EXPECT_EQ(idx(17, 21), -1) << "shade 0 is transparent";
    EXPECT_EQ(g_fb.colour[20 * 320 + 11], 0xFF313131u) << "the palette's colour of index 0x31";
}

TEST_F(TextTest, MeasuringDrawsNothing) {
    font_draw_text(10, 20, "AB", 0, 3, 0);
    for (int y = 0; y < 200; y++) ASSERT_EQ(first_column(y), -1);
}

TEST_F(TextTest, FixedPitchCentresNarrowGlyphsInTheCell) {
    // cell 6; C (width 1) at pen + m + (6 - 1 - 1) / 2 = pen + 3.
    font_draw_text(0, 0, "\x01" "CA", 0, 0, 1);
    EXPECT_EQ(first_column(0), 3);
    EXPECT_EQ(idx(3, 0), 1);
    // A (width 3) in the second cell: 6 + 1 + (6 - 1 - 3) / 2 = 8.
    EXPECT_EQ(idx(8, 0), 1);
    EXPECT_EQ(idx(7, 0), -1);
}

TEST_F(TextTest, HalfHeightKeepsTheUpperOfTwoRows) {
    g_geom.scale = 2;
    g_geom.width = 640;
    g_geom.height = 200;
    g_geom.vertical_divisor = 2;
    g_geom.clip_x1 = 640;
    // Pixel coordinates: y = 1, so glyph row 1 lands on y 2 (even, drawn)...
    g_text.font_pixel_coords = 1;
    font_draw_text(0, 0, "B", 0, 0, 1);  // rows 0, 1 at y 0, 1: row 1 is odd and lies under a lit pixel
    // Row 0 and row 1 both map to frame row 0; column 1 of row 1 is
    // transparent anyway, the others are lit above and so not drawn: row 0
    // of the glyph shows.
    EXPECT_EQ(idx(1, 0), 1) << "x = m + 0 with s = 1";
    EXPECT_EQ(idx(4, 0), 4);
    clear();
    font_draw_text(0, 1, "B", 0, 0, 1);  // rows at y 1, 2: frame rows 0 and 1
    EXPECT_EQ(idx(1, 0), 1);
    EXPECT_EQ(idx(1, 1), 5) << "row 1 at even y 2 is drawn";
}

TEST_F(TextTest, TextKeepsToTheClipRectangle) {
    g_geom.clip_x0 = 12;
    font_draw_text(10, 0, "A", 0, 0, 1);
    EXPECT_EQ(idx(11, 0), -1);
    EXPECT_EQ(idx(12, 0), 2);
}

TEST_F(TextTest, CentringFunctions) {
    // "AB" is 11 wide: (320 - 11) / 2 = 154, drawn at 154 + m.
    font_center_text(5, "AB", 0, 2);
    EXPECT_EQ(first_column(5), 155);
    EXPECT_EQ(idx(155, 5), 0x21);
    clear();
    font_center_text_bank2(5, "AB", 0);
    EXPECT_EQ(idx(155, 5), 0x21);
    clear();
    font_center_text(5, "AB", 1, 2);  // no such set: nothing
    EXPECT_EQ(first_column(5), -1);

    // The line: spacing 2, bank 1, and the spacing is restored.
    clear();
    font_center_line(7, "AB");
    EXPECT_EQ(first_column(7), 154) << "given spacing draws at the pen";
    EXPECT_EQ(idx(154, 7), 0x11);
    EXPECT_EQ(g_text.font_spacing, FONT_SPACING_DEFAULT);

    clear();
    font_center_text_spaced(9, "AB", 0, 4, 0);  // width 7: (320 - 7) >> 1 = 156
    EXPECT_EQ(first_column(9), 156);
    EXPECT_EQ(idx(156, 9), 0x41);
    EXPECT_EQ(g_text.font_spacing, FONT_SPACING_DEFAULT);
    font_center_text_spaced(9, "AB", 5, 4, 0);
    EXPECT_EQ(g_text.font_spacing, FONT_SPACING_DEFAULT) << "also when nothing is drawn";
}

TEST_F(TextTest, CentringRoundsNegativeDifferencesTheTwoWays) {
    // 65 B and a C: 65 x 6 + 3 = 393 wide both by default and with spacing 2.
    std::string odd = std::string(65, 'B') + "C";
    EXPECT_EQ(font_draw_text(0, 0, odd.c_str(), 0, 0, 0), 393);
    // / 2: (320 - 393) / 2 = -36, so the glyphs start at -35 + 6k: B 6 at 1.
    font_center_text(0, odd.c_str(), 0, 0);
    EXPECT_EQ(idx(0, 0), -1);
    EXPECT_EQ(idx(1, 0), 0x01);
    // >> 1: -37, drawn at the pen: B 6 covers -1..2, column 1 at x 0.
    clear();
    font_center_line(0, odd.c_str());
    EXPECT_EQ(idx(0, 0), 0x12);
}

TEST_F(TextTest, SpritesAndTheirOffsets) {
    MkSprite a;
    a.width = 2;
    a.height = 2;
    a.x_offset = -1;
    a.y_offset = 3;
    a.pixels = {5, 0, 7, 8};
    use_sprites({a});
    font_draw_sprite(10, 10, 0);
    EXPECT_EQ(idx(9, 13), 5);
    EXPECT_EQ(idx(10, 13), -1);
    EXPECT_EQ(idx(9, 14), 7);
    EXPECT_EQ(idx(10, 14), 8);
    clear();
    font_draw_sprite(10, 10, 1);
    font_draw_sprite(10, 10, -1);
    for (int y = 0; y < 200; y++) ASSERT_EQ(first_column(y), -1);
}

TEST_F(TextTest, HalfHeightSprites) {
    g_geom.vertical_divisor = 2;
    MkSprite a;
    a.width = 2;
    a.height = 2;
    a.pixels = {5, 0, 7, 8};
    use_sprites({a});
    font_draw_sprite(0, 0, 0);  // rows 0 and 1 meet in frame row 0
    EXPECT_EQ(idx(0, 0), 5) << "the upper pixel wins";
    EXPECT_EQ(idx(1, 0), 8) << "nothing above: the lower one is drawn";
}

TEST_F(TextTest, CentredSprite) {
    MkSprite a;
    a.width = 10;
    a.height = 1;
    a.x_offset = 4;
    a.pixels.assign(10, 9);
    use_sprites({a});
    font_center_sprite(3, 0);
    // ((320 - 4 - 10) / 2 - 4 / 2) = 151, plus the x offset 4.
    EXPECT_EQ(first_column(3), 155);
    g_geom.scale = 2;
    g_geom.width = 640;
    g_geom.clip_x1 = 640;
    g_geom.height = 400;
    g_geom.clip_y1 = 400;
    clear();
    font_center_sprite(3, 0);
    // xo 2, w 5: ((320 - 2 - 5) / 2 - 1) x 2 = 310, + 4 = 314 at row 6.
    EXPECT_EQ(first_column(6), 314);
}

TEST_F(TextTest, FpsMeasuresEvenWhileOff) {
    r_fps_set_clock(test_clock);
    g_now = 1000;
    r_draw_fps();  // the window starts here, with this frame counted
    for (int i = 1; i <= 49; i++) {
        g_now = 1000 + 10 * (uint32_t)i;
        r_draw_fps();
    }
    EXPECT_EQ(g_fps.rate, 0) << "490 ms: not yet";
    g_now = 1500;
    r_draw_fps();  // 51 frames in 500 ms
    EXPECT_EQ(g_fps.rate, 102);
    EXPECT_EQ(g_fps.frames, 0);
    EXPECT_EQ(g_fps.on, 0);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 40; x++) ASSERT_EQ(g_fb.colour[y * 320 + x], 0xFF000000u);
}

TEST_F(TextTest, FpsDigitsAndTheClamp) {
    env_set("GV_FPS", "1");
    r_fps_set_clock(test_clock);
    g_now = 0;
    r_draw_fps();
    EXPECT_EQ(g_fps.on, 1);
    g_fps.rate = 1234567;
    g_now = 100;
    r_draw_fps();
    // Six nines: digit k's first dot at x = 2 + 8k; 9's rows: 111 101 111 001 111.
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(g_fb.colour[2 * 320 + 2 + 8 * k], 0xFFFFFF00u) << k;
        EXPECT_EQ(g_fb.colour[4 * 320 + 4 + 8 * k], 0xFF000000u) << "the middle of 1 0 1 is the outline";
    }
    EXPECT_EQ(g_fb.colour[2 * 320 + 2 + 8 * 6], 0xFF000000u) << "no seventh digit";
    EXPECT_EQ(g_fb.colour[1 * 320 + 1], 0xFF000000u);
    // The yellow dot at (2, 2) with its outline from (1, 1): the pixel there
    // was painted black by the outline pass.
    g_fb.colour[0] = 0xFF123456u;
    r_draw_fps();
    EXPECT_EQ(g_fb.colour[0], 0xFF123456u) << "the outline starts one pixel out, at (1, 1)";
}

TEST_F(TextTest, FpsToggleFlipsTheDecidedState) {
    env_set("GV_FPS", "1");
    EXPECT_EQ(r_fps_toggle(), 0) << "decided from GV_FPS first";
    EXPECT_EQ(r_fps_toggle(), 1);
    EXPECT_EQ(g_fps.on, 1);
    EXPECT_EQ(r_fps_toggle(), 0);
    EXPECT_EQ(g_fps.on, 0);
}

TEST_F(TextTest, FpsAtScaleTwo) {
    env_set("GV_FPS", "1");
    g_geom.scale = 2;
    g_geom.width = 640;
    g_geom.height = 400;
    r_fps_set_clock(test_clock);
    g_now = 0;
    r_draw_fps();  // rate 0: one digit 0
    // Dot (0, 0) covers x 4..7, y 4..7; its outline 3..8.
    EXPECT_EQ(g_fb.colour[4 * 640 + 4], 0xFFFFFF00u);
    EXPECT_EQ(g_fb.colour[7 * 640 + 7], 0xFFFFFF00u);
    EXPECT_EQ(g_fb.colour[3 * 640 + 3], 0xFF000000u);
    // Digit 0, row 1 is 1 0 1: the middle dot (x 8..11, y 8..11) is outline only at its edges.
    EXPECT_EQ(g_fb.colour[9 * 640 + 9], 0xFF000000u);
}

namespace {

void patch_i32(Bytes &b, size_t at, int32_t v) {
    for (int k = 0; k < 4; k++) b[at + k] = (uint8_t)((uint32_t)v >> (8 * k));
}

}  // namespace

TEST_F(TextTest, DamagedFontsDrawNothingOutsideTheirData) {
    // A first code near INT32_MIN: "code - first" would wrap into the range.
    std::vector<MkFontSet> far = test_font();
    far[0].first = INT32_MIN + 5;
    Bytes fnt = mk_fnt_bytes(far, 1);
    ASSERT_EQ(font_parse_fnt(ByteSpan{fnt.data(), fnt.size()}, 1, 1, &g_font), 1);
    EXPECT_EQ(font_draw_text(10, 10, "ABC", 0, 0, 1), 0) << "no byte is a glyph of this set";
    for (int y = 0; y < 200; y++) ASSERT_EQ(first_column(y), -1);

    // A glyph width near INT32_MAX: (width + 1) / 2 would wrap negative and
    // the glyph would "fit"; the pen and the cell would overflow.
    for (int32_t width : {INT32_MAX, INT32_MAX - 1}) {
        fnt = mk_fnt_bytes(test_font(), 1);
        patch_i32(fnt, 1 + 12, width);  // glyph A's width, after the count and one set header
        ASSERT_EQ(font_parse_fnt(ByteSpan{fnt.data(), fnt.size()}, 1, 1, &g_font), 1);
        clear();
        EXPECT_EQ(font_draw_text(0, 0, "BAB", 0, 0, 1), INT32_MAX) << "a width past the int range is held";
        EXPECT_EQ(font_draw_text(0, 10, "\x01" "BA", 0, 0, 1), INT32_MAX);
        g_text.font_spacing = INT32_MAX;
        font_draw_text(INT32_MAX, 20, "BAB", 0, 0, 1);
        g_text.font_spacing = FONT_SPACING_DEFAULT;
        // Only the first B is drawn: A does not fit its data, and every
        // position after it lies past the frame.
        EXPECT_EQ(idx(1, 0), 1);
        EXPECT_EQ(idx(4, 1), 8);
        for (int y = 2; y < 200; y++) ASSERT_EQ(first_column(y), -1) << y;
    }
}

TEST_F(TextTest, DamagedSpritesDrawOnlyWhatReachesTheFrame) {
    // A tall sprite is walked only where it can reach the frame; what shows
    // is the same.
    MkSprite tall;
    tall.width = 1;
    tall.height = 200000;
    tall.pixels.assign(200000, 0);
    for (int i = 0; i < 200000; i++) tall.pixels[i] = (uint8_t)(1 + i % 200);
    MkSprite far;
    far.width = 1;
    far.height = 1;
    far.x_offset = INT32_MAX;
    far.y_offset = INT32_MIN;
    far.pixels = {9};
    use_sprites({tall, far});
    font_draw_sprite(5, -100000, 0);
    for (int y = 0; y < 200; y++) ASSERT_EQ(idx(5, y), 1 + (100000 + y) % 200) << y;
    clear();
    g_geom.vertical_divisor = 2;
    font_draw_sprite(5, -100000, 0);
    EXPECT_EQ(idx(5, 0), 1) << "frame row 0 holds sprite rows 100000 and 100001: the upper wins";
    EXPECT_EQ(idx(5, 199), 1 + (100000 + 398) % 200);
    g_geom.vertical_divisor = 1;
    clear();
    // Offsets that overflow an int put the sprite off every frame.
    font_draw_sprite(INT32_MAX, INT32_MAX, 1);
    font_draw_sprite(-5, 5, 1);
    font_center_sprite(INT32_MAX, 1);
    for (int y = 0; y < 200; y++) ASSERT_EQ(first_column(y), -1);
}

// Sprites and glyphs are written a row at a time: every pixel lands where
// the palette pixel writer would put it, whatever the clip rectangle, the
// top offset, the half-height mode or the frame edges cut off.
TEST_F(TextTest, RowsLandWhereThePixelWriterPutsThem) {
    MkSprite s;
    s.width = 13;
    s.height = 11;
    for (int i = 0; i < s.width * s.height; i++) s.pixels.push_back((uint8_t)((i * 37 + 11) % 7 == 0 ? 0 : (i * 53) & 255));
    use_sprites({s});
    struct Case {
        int clip_x0, clip_y0, clip_x1, clip_y1, top, divisor, x, y;
    };
    const Case cases[] = {
        {0, 0, 320, 200, 0, 1, 100, 50},     // inside
        {0, 0, 320, 200, 0, 1, -6, -4},      // over the top left corner
        {0, 0, 320, 200, 0, 1, 314, 195},    // over the bottom right corner
        {40, 30, 50, 36, 0, 1, 37, 27},      // a small clip rectangle inside the sprite
        {0, 8, 320, 200, 8, 1, 20, -3},      // a top offset
        {0, 0, 320, 100, 0, 2, 30, 5},       // half height, an odd first row
        {0, 0, 320, 100, 0, 2, 30, -7},      // half height, over the top
        {10, 10, 300, 90, 3, 2, 5, 170},     // half height, offset, over the bottom
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " divisor " << c.divisor);
        g_geom.clip_x0 = c.clip_x0;
        g_geom.clip_y0 = c.clip_y0;
        g_geom.clip_x1 = c.clip_x1;
        g_geom.clip_y1 = c.clip_y1;
        g_geom.top_offset = c.top;
        g_geom.vertical_divisor = c.divisor;
        // The reference: each pixel through the pixel writer.
        clear();
        for (int i = 0; i < s.height; i++)
            for (int j = 0; j < s.width; j++) {
                const uint8_t v = s.pixels[(size_t)(i * s.width + j)];
                if (!v) continue;
                if (c.divisor == 2 && i > 0 && ((c.y + i) & 1) && s.pixels[(size_t)((i - 1) * s.width + j)]) continue;
                r_put_pixel_index(c.x + j, c.y + i, v);
            }
        std::vector<int16_t> want(g_fb.palette_index, g_fb.palette_index + FRAME_MAX_PIXELS);
        std::vector<uint32_t> want_colour(g_fb.colour, g_fb.colour + FRAME_MAX_PIXELS);
        clear();
        font_draw_sprite(c.x, c.y, 0);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), g_fb.palette_index));
        EXPECT_TRUE(std::equal(want_colour.begin(), want_colour.end(), g_fb.colour));
        // Glyph 'A' (3 x 2, shade 1 + column + 4 x row, drawn one pixel
        // right of the pen) by the same rule.
        clear();
        for (int row = 0; row < 2; row++)
            for (int col = 0; col < 3; col++) {
                if (c.divisor == 2 && row > 0 && ((c.y + row) & 1)) continue;  // the pixel above is lit
                r_put_pixel_index(c.x + 1 + col, c.y + row, 3 << 4 | (1 + col + 4 * row));
            }
        want.assign(g_fb.palette_index, g_fb.palette_index + FRAME_MAX_PIXELS);
        clear();
        font_draw_text(c.x, c.y, "A", 0, 3, 1);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), g_fb.palette_index));
    }
}
