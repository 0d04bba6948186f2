// The colour tables and the 2D primitives over a small palette and frame.
#include <cmath>

#include "render/draw2d.h"
#include "render_fixture.h"

namespace {

struct Draw2DTest : RenderTest {
    void SetUp() override {
        RenderTest::SetUp();
        // A palette of 6-bit colours as the game's files give them.
        for (int j = 0; j < 256; j++) {
            uint32_t r = (uint32_t)(j & 63), g = (uint32_t)((j * 5) & 63), b = (uint32_t)((j >> 2) & 63);
            trk_palette.colour[j] = 0xFF000000u | r << 18 | g << 10 | b << 2;
        }
        set_geometry(320, 200, 1, 1, 0);
        clear_frame();
    }
    static void set_geometry(int w, int h, int scale, int divisor, int tall) {
        g_geom.width = w;
        g_geom.height = h + tall;
        g_geom.view_height = h + tall;
        g_geom.scale = scale;
        g_geom.vertical_divisor = divisor;
        g_geom.tall_rows = tall;
        g_geom.top_offset = tall / 2;
        g_geom.horizon = (float)(h + tall) * 0.65f;
        g_geom.clip_x0 = 0;
        g_geom.clip_x1 = w;
        g_geom.clip_y0 = 0;
        g_geom.clip_y1 = h + tall;
    }
};

TEST_F(Draw2DTest, BlendTableWithoutAFirstColourRampsOnlyTowardBlack) {
    const int none[3] = {-1, -1, -1}, c2[3] = {255, 0, 0};
    r_build_blend_table(none, c2);
    EXPECT_EQ(g_blend.row_count, 112);
    for (int row = 0; row < R_BLEND_ROWS; row++) {
        bool identity = true;
        for (int j = 0; j < 256; j++) identity = identity && g_blend.rows[row][j] == j;
        // Row 32 is the start of the black ramp: each entry's nearest, itself here.
        EXPECT_EQ(identity, row < 33 || row > 47) << row;
    }
    // The last row of the black ramp sends every entry to the palette's black.
    EXPECT_EQ(g_blend.rows[47][200], 0);
}

TEST_F(Draw2DTest, EveryRampStartsAtTheEntryItselfUnlessAnEarlierDuplicate) {
    trk_palette.colour[70] = trk_palette.colour[3];  // a duplicate of entry 3
    const int c1[3] = {0, 255, 0}, c2[3] = {0, 0, 255};
    r_build_blend_table(c1, c2);
    for (int first : {0, 32, 48, 80, 96}) {
        EXPECT_EQ(g_blend.rows[first][10], 10) << first;
        EXPECT_EQ(g_blend.rows[first][70], 3) << first;
    }
    // The white ramp ends on the entry nearest to white, for every entry.
    int whitest = 0, best = 1 << 30;
    for (int e = 0; e < 256; e++) {
        uint32_t c = trk_palette.colour[e];
        int dr = 63 - (int)((c >> 18) & 63), dg = 63 - (int)((c >> 10) & 63), db = 63 - (int)((c >> 2) & 63);
        if (dr * dr + dg * dg + db * db < best) {
            best = dr * dr + dg * dg + db * db;
            whitest = e;
        }
    }
    for (int j = 0; j < 256; j++) EXPECT_EQ(g_blend.rows[111][j], whitest) << j;
}

// The nearest-entry search against a plain one over a palette of few
// colours in a scattered order: every distance ties with others, in every
// position of a group of four, and the first of the equals must win.
TEST_F(Draw2DTest, EveryRowPicksTheFirstOfTheNearestEntries) {
    uint32_t seed = 12345;
    for (int j = 0; j < 256; j++) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t k = (seed >> 16) % 7;
        const uint32_t r = (k * 9) & 63, g = (k * 23) & 63, b = (k * 41) & 63;
        trk_palette.colour[j] = 0xFF000000u | r << 18 | g << 10 | b << 2;
    }
    const int c1[3] = {40, 200, 120}, c2[3] = {250, 16, 90};
    r_build_blend_table(c1, c2);
    auto ch = [](int e, int shift) { return (float)((trk_palette.colour[e] >> shift) & 63); };
    auto plain = [&](float r, float g, float b) {
        float best_d = 5000000.0f;
        int best = 0;
        for (int e = 0; e < 256; e++) {
            float dr = ch(e, 18) - r, dg = ch(e, 10) - g, db = ch(e, 2) - b;
            float dist = dr * dr + dg * dg + db * db;
            if (dist < best_d) {
                best_d = dist;
                best = e;
            }
        }
        return best;
    };
    struct Ramp {
        int first, count;
        float r, g, b;
        int brighten;
    };
    const Ramp ramps[] = {{0, 32, 10, 50, 30, 0}, {32, 16, 0, 0, 0, 0}, {48, 32, 62, 4, 22, 0},
                          {80, 16, 0, 0, 0, 1},   {96, 16, 63, 63, 63, 0}};
    for (const Ramp &q : ramps) {
        for (int i = 0; i < q.count; i++) {
            const float f = (float)i / 15.0f + 1.0f, d = (float)i / (float)(q.count - 1);
            const float t[3] = {q.r, q.g, q.b};
            for (int j = 0; j < 256; j++) {
                float c[3];
                const float own[3] = {ch(j, 18), ch(j, 10), ch(j, 2)};
                for (int k = 0; k < 3; k++)
                    c[k] = q.brighten ? std::fmin(own[k] * f, 63.0f) : own[k] + (t[k] - own[k]) * d;
                ASSERT_EQ(g_blend.rows[q.first + i][j], plain(c[0], c[1], c[2])) << q.first + i << " " << j;
            }
        }
    }
}

TEST_F(Draw2DTest, ARampOfOneRowDoesNotDivideByZero) {
    r_blend_rows(5, 1, 63, 0, 0, 0);
    for (int j = 0; j < 64; j++) EXPECT_EQ(g_blend.rows[5][j], j);
    r_blend_rows(110, 10, 0, 0, 0, 0);  // rows past the table are not written
}

TEST_F(Draw2DTest, DimRemapIsRebuiltOnlyWhenThePaletteChanges) {
    r_build_dim_remap();
    ASSERT_TRUE(g_dim.built);
    uint8_t row0 = g_dim.rows[0][200];
    // A darker entry, never the entry itself for a colour that is not black.
    EXPECT_NE(row0, 200);
    g_dim.rows[0][200] = 1;
    r_build_dim_remap();
    EXPECT_EQ(g_dim.rows[0][200], 1);  // same palette: kept
    trk_palette.colour[0] ^= 4;
    r_build_dim_remap();
    EXPECT_EQ(g_dim.rows[0][200], row0);
}

TEST_F(Draw2DTest, DimRectStartsAtAMultipleOfFourAndUsesTheCache) {
    for (int i = 0; i < 320 * 200; i++) g_fb.colour[i] = trk_palette.colour[150];
    r_dim_rect(6, 10, 3, 2);
    uint32_t dim = trk_palette.colour[g_dim.rows[0][150]];
    for (int x = 0; x < 16; x++) EXPECT_EQ(g_fb.colour[at(x, 10)] == dim, x >= 4 && x < 7) << x;
    EXPECT_EQ(g_fb.colour[at(5, 12)], trk_palette.colour[150]);
    // The cache slot of that colour now holds its index.
    uint32_t key = trk_palette.colour[150];
    const DimCacheSlot &slot = g_draw2d.dim_cache[(uint32_t)(key * 0x9E3779B1u) >> 24];
    EXPECT_TRUE(slot.used && slot.key == key && slot.index == 150);
}

TEST_F(Draw2DTest, TwoColoursOfOneCacheSlotEvictEachOther) {
    // Find two palette colours whose keys share a slot.
    int a = -1, b = -1;
    for (int i = 0; i < 256 && b < 0; i++)
        for (int j = i + 1; j < 256; j++) {
            uint32_t ki = trk_palette.colour[i], kj = trk_palette.colour[j];
            if (ki != kj && (uint32_t)(ki * 0x9E3779B1u) >> 24 == (uint32_t)(kj * 0x9E3779B1u) >> 24) {
                a = i;
                b = j;
                break;
            }
        }
    ASSERT_GE(b, 0);
    uint32_t slot_of = (uint32_t)(trk_palette.colour[a] * 0x9E3779B1u) >> 24;
    g_fb.colour[0] = trk_palette.colour[a];
    r_dim_rect(0, 0, 1, 1);
    EXPECT_EQ(g_draw2d.dim_cache[slot_of].index, a);
    g_fb.colour[0] = trk_palette.colour[b];
    r_dim_rect(0, 0, 1, 1);
    EXPECT_EQ(g_draw2d.dim_cache[slot_of].index, b);
    EXPECT_EQ(g_fb.colour[0], trk_palette.colour[g_dim.rows[0][b]]);
}

TEST_F(Draw2DTest, DarkenAndFade) {
    for (int i = 0; i < 320 * 200; i++) g_fb.colour[i] = 0x00FF8004u;
    r_darken_rect(1, 1, 2, 2);
    EXPECT_EQ(g_fb.colour[at(1, 1)], 0xFFBF6003u);
    EXPECT_EQ(g_fb.colour[at(3, 1)], 0x00FF8004u);
    EXPECT_EQ(g_fb.colour[at(1, 3)], 0x00FF8004u);
    r_fade_frame(0xFF000000u, 0.5f);
    EXPECT_EQ(g_fb.colour[at(1, 1)], 0xFF5F3001u);
    EXPECT_EQ(g_fb.colour[at(10, 10)], 0xFF7F4002u);
    // Negative rectangles and sizes stay inside the frame.
    r_darken_rect(-50, -50, 400, 400);
    r_dim_rect(-50, -50, 400, 400);
    r_darken_rect(300, 190, 100000, 100000);
}

TEST_F(Draw2DTest, LinesAndTheHalfHeightRule) {
    r_draw_line(2, 3, 6, 5, 0xFF0000FFu);
    for (auto p : {std::pair{2, 3}, {3, 3}, {4, 4}, {5, 4}, {6, 5}}) EXPECT_EQ(g_fb.colour[at(p.first, p.second)], 0xFF0000FFu);
    r_draw_line(9, 9, 9, 9, 0xFF00FF00u);
    EXPECT_EQ(g_fb.colour[at(9, 9)], 0xFF00FF00u);
    set_geometry(640, 200, 2, 2, 0);
    clear_frame(0);
    r_draw_line(0, 0, 0, 3, 0xFFFFFFFFu);
    EXPECT_EQ(g_fb.colour[at(0, 0)], 0xFFFFFFFFu);
    EXPECT_EQ(g_fb.colour[at(0, 1)], 0xFFFFFFFFu);
    EXPECT_EQ(g_fb.colour[at(0, 2)], 0u);
    // A very long line is walked only where it can reach the frame.
    r_draw_line(-100000, 6, 2000000000, 6, 0xFF0000FFu);
    EXPECT_EQ(g_fb.colour[at(0, 3)], 0xFF0000FFu);
    EXPECT_EQ(g_fb.colour[at(639, 3)], 0xFF0000FFu);
    r_draw_line(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0xFFFFFFFFu);
}

TEST_F(Draw2DTest, PixelsFollowTheClipRectangle) {
    r_put_pixel_index(5, 5, 300);
    EXPECT_EQ(g_fb.palette_index[at(5, 5)], 300 & 255);
    EXPECT_EQ(g_fb.colour[at(5, 5)], trk_palette.colour[300 & 255]);
    g_draw2d.clip_slots[1][0] = 10;
    g_draw2d.clip_slots[1][1] = 20;
    g_draw2d.clip_slots[1][2] = 100;
    g_draw2d.clip_slots[1][3] = 150;
    r_select_clip_rect(1);
    EXPECT_EQ(g_geom.clip_x0, 10);
    EXPECT_EQ(g_geom.clip_y1, 150);
    clear_frame();
    r_put_pixel_index(9, 30, 7);
    r_put_pixel_index(10, 30, 7);
    EXPECT_EQ(g_fb.palette_index[at(9, 30)], -1);
    EXPECT_EQ(g_fb.palette_index[at(10, 30)], 7);
    // Tall test mode at 320: rows move down by the top offset.
    set_geometry(320, 200, 1, 1, 40);
    r_select_clip_rect(1);
    EXPECT_EQ(g_geom.clip_y0, 40);
    EXPECT_EQ(g_geom.clip_y1, 170);
    // Wide test mode: columns doubled, rows as they are.
    set_geometry(640, 200, 2, 2, 0);
    r_select_clip_rect(1);
    EXPECT_EQ(g_geom.clip_x0, 20);
    EXPECT_EQ(g_geom.clip_x1, 200);
    EXPECT_EQ(g_geom.clip_y0, 20);
    // At 640 x 400 the slot is taken as it is, then cut to the frame.
    set_geometry(640, 400, 2, 1, 0);
    g_draw2d.clip_slots[0][2] = 900;
    r_select_clip_rect(0);
    EXPECT_EQ(g_geom.clip_x1, 640);
    EXPECT_EQ(g_geom.clip_y1, 200);
    r_select_clip_rect(7);  // no such slot: nothing changes
    EXPECT_EQ(g_geom.clip_x1, 640);
    // A clip rectangle past the frame never lets a pixel out of it.
    g_geom.clip_x1 = 5000;
    g_geom.clip_y1 = 5000;
    r_put_pixel_index(639, 439, 1);
    r_put_pixel_index(700, 10, 1);
}

TEST_F(Draw2DTest, NeedlesPointAlongTheirAngle) {
    clear_frame(0);
    r_draw_needle(100, 100, 20, 2.0f, 5);  // a = 0: straight up
    EXPECT_EQ(g_fb.colour[at(100, 80)], trk_palette.colour[5]);
    EXPECT_EQ(g_fb.colour[at(100, 90)], trk_palette.colour[5]);
    clear_frame(0);
    Needle n{200, 200, 40, 1.0f, 0.0f};
    r_draw_needle_lerp(&n, 1.0f);  // a = 0: pointing right, in half units at 320
    EXPECT_EQ(g_fb.colour[at(120, 100)], trk_palette.colour[12]);
    EXPECT_EQ(g_fb.colour[at(110, 100)], trk_palette.colour[12]);
    set_geometry(640, 400, 2, 1, 0);
    clear_frame(0);
    r_draw_needle_lerp(&n, 1.0f);
    EXPECT_EQ(g_fb.colour[at(240, 200)], trk_palette.colour[12]);
}

TEST_F(Draw2DTest, ScreenPictureBetweenBlackBars) {
    set_geometry(320, 200, 1, 1, 40);
    std::vector<uint8_t> pic(64000);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) pic[y * 320 + x] = (uint8_t)(y + x);
    r_blit_screen_picture(pic.data(), 1);
    EXPECT_EQ(g_fb.colour[at(5, 0)], 0xFF000000u);
    EXPECT_EQ(g_fb.colour[at(5, 19)], 0xFF000000u);
    EXPECT_EQ(g_fb.colour[at(5, 20)], trk_palette.colour[5]);
    EXPECT_EQ(g_fb.palette_index[at(5, 20)], 5);
    EXPECT_EQ(g_fb.colour[at(5, 219)], trk_palette.colour[(199 + 5) & 255]);
    EXPECT_EQ(g_fb.colour[at(5, 220)], 0xFF000000u);
    EXPECT_EQ(g_fb.object_id[at(5, 5)], -1);
    // The wide test mode reads every second picture row.
    set_geometry(640, 200, 2, 2, 0);
    std::vector<uint8_t> big(256000);
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++) big[y * 640 + x] = (uint8_t)y;
    r_blit_screen_picture(big.data(), 0);
    EXPECT_EQ(g_fb.colour[at(0, 100)], trk_palette.colour[200]);
}

TEST_F(Draw2DTest, OverlayRunListsAreCachedPerPictureAndGeneration) {
    std::vector<int16_t> pic(64000, -1), other(64000, -1);
    for (int x = 10; x < 20; x++) pic[5 * 320 + x] = 7;
    pic[6 * 320 + 0] = 9;
    other[0] = 3;
    r_blit_overlay(pic.data());
    EXPECT_EQ(g_draw2d.overlay[0].run_count, 2);
    EXPECT_EQ(g_fb.colour[at(12, 5)], trk_palette.colour[7]);
    EXPECT_EQ(g_fb.colour[at(0, 6)], trk_palette.colour[9]);
    EXPECT_EQ(g_fb.colour[at(20, 5)], 0xFF102030u);
    // Changed in place without a new generation: the old runs stay.
    pic[100] = 4;
    r_blit_overlay(pic.data());
    EXPECT_EQ(g_draw2d.overlay[0].run_count, 2);
    g_draw2d.r_overlay_generation++;
    r_blit_overlay(pic.data());
    EXPECT_EQ(g_draw2d.overlay[0].run_count, 3);
    // Another picture takes the next slot.
    r_blit_overlay(other.data());
    EXPECT_EQ(g_draw2d.overlay[1].picture, other.data());
    EXPECT_EQ(g_draw2d.overlay[0].picture, pic.data());
}

TEST_F(Draw2DTest, OverlayInHalfHeightSkipsOddRowsUnderOpaquePixels) {
    set_geometry(640, 200, 2, 2, 0);
    std::vector<int16_t> pic(256000, -1);
    pic[0 * 640 + 3] = 1;  // row 0: drawn at row 0
    pic[1 * 640 + 3] = 2;  // row 1 below an opaque pixel: left out
    pic[1 * 640 + 4] = 5;  // row 1 below a transparent one: drawn at row 0
    r_blit_overlay(pic.data());
    EXPECT_EQ(g_fb.colour[at(3, 0)], trk_palette.colour[1]);
    EXPECT_EQ(g_fb.colour[at(4, 0)], trk_palette.colour[5]);
    EXPECT_EQ(g_draw2d.overlay[0].run_count, 2);
}

TEST_F(Draw2DTest, OverlayWiderThanTheFrameStaysInsideIt) {
    std::vector<int16_t> pic(256000, 2);  // a 640 x 400 picture
    set_geometry(640, 400, 2, 1, 0);
    r_blit_overlay(pic.data());
    set_geometry(64, 40, 2, 1, 0);  // a geometry the picture does not fit
    g_draw2d.r_overlay_generation++;
    r_blit_overlay(pic.data());
    EXPECT_EQ(g_fb.colour[at(63, 39)], trk_palette.colour[2]);
}

}  // namespace
