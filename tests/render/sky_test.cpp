// The camera transform and the sky over a coded picture: every picture pixel
// says its own column (red) and row (green).
#include <algorithm>
#include <cmath>
#include <random>

#include "render_fixture.h"
#include "world/picture.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct SkyTest : RenderTest {
    RgbPicture pic{};
    std::vector<uint8_t> px;

    void SetUp() override {
        RenderTest::SetUp();
        set_frame(64, 40);
        coded(48, 30);
    }
    void coded(int w, int h) {
        px.assign((size_t)w * h * 3, 0);
        for (int r = 0; r < h; r++)
            for (int c = 0; c < w; c++) {
                uint8_t *p = &px[((size_t)r * w + c) * 3];
                p[0] = (uint8_t)c;
                p[1] = (uint8_t)r;
                p[2] = (uint8_t)(c >> 8);
            }
        pic.width = w;
        pic.height = h;
        pic.pixels = px.data();
    }
    static int col_of(uint32_t argb) { return (int)((argb >> 16) & 255) | (int)((argb & 255) << 8); }
    static int row_of(uint32_t argb) { return (int)((argb >> 8) & 255); }
    uint32_t pixel(int x, int y) const { return g_fb.colour[at(x, y)]; }
};

TEST_F(SkyTest, WorldToCameraOnKnownPoses) {
    struct Case {
        CameraPose pose;
        float point[3];
        float expect[3];
    };
    const Case cases[] = {
        // Looking along +x: a point ahead is at depth, one to the left (+y) is at negative x.
        {{0, 0, 0, 0, 0, 0}, {1000, 0, 0}, {0, 0, 1000}},
        {{0, 0, 0, 0, 0, 0}, {1000, 200, 0}, {-200, 0, 1000}},
        {{0, 0, 0, 0, 0, 0}, {1000, 0, 300}, {0, 300, 1000}},
        // Looking along +y from (10, 20, 30).
        {{10, 20, 30, kPi / 2, 0, 0}, {10, 520, 30}, {0, 0, 500}},
        // Pitched up by 90 degrees: height becomes depth.
        {{0, 0, 0, 0, kPi / 2, 0}, {0, 0, 700}, {0, 0, 700}},
        // Rolled by 90 degrees: up becomes right.
        {{0, 0, 0, 0, 0, kPi / 2}, {1000, 0, 300}, {300, 0, 1000}},
    };
    for (const Case &c : cases) {
        r_set_camera(&c.pose);
        float out[3];
        r_world_to_camera(c.point, out);
        for (int k = 0; k < 3; k++) EXPECT_NEAR(out[k], c.expect[k], 0.01f) << k;
    }
}

TEST_F(SkyTest, PictureRowHMinus22LiesOnTheHorizon) {
    g_geom.horizon = 26;
    r_draw_sky(0, 0, 0, &pic, 128);
    EXPECT_EQ(row_of(pixel(5, 26)), 30 - 22);
    EXPECT_EQ(row_of(pixel(5, 25)), 30 - 23);
    // Rows above the picture repeat its top row.
    EXPECT_EQ(row_of(pixel(5, 18)), 0);
    EXPECT_EQ(row_of(pixel(5, 0)), 0);
    EXPECT_EQ(row_of(pixel(5, 39)), 8 + 13);
}

TEST_F(SkyTest, BelowThePictureIsFogColour) {
    g_geom.horizon = 10;
    g_rset.fog_index = -1;
    r_draw_sky(0, 0, 0, &pic, 128);
    EXPECT_EQ(row_of(pixel(0, 10 + 21)), 29);
    EXPECT_EQ(pixel(0, 10 + 22), 0xFF23282Eu);
    g_rset.fog_index = 9;
    r_draw_sky(0, 0, 0, &pic, 128);
    EXPECT_EQ(pixel(0, 39), trk_palette.colour[9]);
}

TEST_F(SkyTest, ColumnsFollowTheHeadingAndWrap) {
    r_draw_sky(0, 0, 0, &pic, 128);
    for (int x = 0; x + 1 < W(); x++)
        EXPECT_EQ(col_of(pixel(x + 1, 20)), (col_of(pixel(x, 20)) + 1) % 48) << x;
    // The heading turns the picture: 64 heading steps are 32 picture columns.
    int before = col_of(pixel(10, 20));
    r_draw_sky(64.0f / 325.9493f, 0, 0, &pic, 128);
    EXPECT_EQ(col_of(pixel(10, 20)), ((before - 32) % 48 + 48) % 48);
}

// The whole row against the formula, with roll (negative column steps for
// some rows), for a picture width that is a power of two and one that is not.
TEST_F(SkyTest, RolledSkyMatchesTheFormulaForEitherPictureWidth) {
    for (int width : {48, 64}) {
        coded(width, 30);
        for (float roll : {0.4f, -2.5f, 3.0f}) {
            const float yaw = 1.1f, pitch = 0.2f, f = 128, h = g_geom.horizon;
            r_draw_sky(yaw, pitch, roll, &pic, f);
            const float Wf = (float)width, half = -(float)W() * 0.5f;
            float o = (2047.0f - 325.9493f * (yaw + kPi / 2)) * 0.5f;
            o = o - Wf * std::floor(o / Wf);
            const float U0 = o + (float)W() * 0.5f, V0 = 22.0f - 30.0f + h + f * std::sin(pitch);
            const int32_t du = (int32_t)(std::cos(roll) * 65536.0f), dv = (int32_t)(-std::sin(roll) * 65536.0f);
            for (int i = 0; i < H(); i += 7) {
                float r = h - (float)i;
                float u = U0 + std::cos(roll) * half - std::sin(roll) * r;
                u = u - Wf * std::floor(u / Wf);
                int64_t uf = (int64_t)(u * 65536.0f);
                int64_t vf = (int64_t)std::floor((h - (r * std::cos(roll) + std::sin(roll) * half) - V0) * 65536.0f);
                for (int x = 0; x < W(); x++, uf += du, vf += dv) {
                    int64_t row = vf >> 16, col = ((uf >> 16) % width + width) % width;
                    uint32_t got = pixel(x, i);
                    if (row >= 30) {
                        EXPECT_EQ(got, 0xFF23282Eu);
                    } else {
                        EXPECT_EQ(col_of(got), col) << width << " " << roll << " " << x << "," << i;
                        EXPECT_EQ(row_of(got), row < 0 ? 0 : row);
                    }
                }
            }
        }
    }
}

TEST_F(SkyTest, PitchedFarUpShowsTheTopRowAndFarDownTheFog) {
    r_draw_sky(0, 1.4f, 0, &pic, 128);
    for (int y = 0; y < H(); y++) EXPECT_EQ(row_of(pixel(3, y)), 0);
    r_draw_sky(0, -1.4f, 0, &pic, 128);
    for (int y = 0; y < H(); y++) EXPECT_EQ(pixel(3, y), 0xFF23282Eu);
}

TEST_F(SkyTest, WithoutAPictureTheFrameIsOneColour) {
    g_rset.fog_index = 4;
    g_geom.view_height = 20;
    r_draw_sky(0, 0, 0, nullptr, 128);
    for (int i = 0; i < W() * H(); i++) ASSERT_EQ(g_fb.colour[i], 0xFF161320u);
    rec->game = 2;  // the sequel takes the fog colour
    r_draw_sky(0, 0, 0, nullptr, 128);
    EXPECT_EQ(pixel(0, 39), trk_palette.colour[4]);
    g_rset.fog_index = -1;
    r_draw_sky(0, 0, 0, nullptr, 128);
    EXPECT_EQ(pixel(0, 39), 0xFF161320u);
}

TEST_F(SkyTest, RowsBelowTheViewKeepTheirContents) {
    g_geom.view_height = 20;
    clear_frame(0xFF010203u);
    r_draw_sky(0, 0, 0, &pic, 128);
    EXPECT_NE(pixel(0, 19), 0xFF010203u);
    EXPECT_EQ(pixel(0, 20), 0xFF010203u);
}

TEST_F(SkyTest, BeginFrameClearsTheBuffersAndMarksTheSkyWhenAsked) {
    for (int i = 0; i < W() * H(); i++) {
        g_fb.depth[i] = 1;
        g_fb.object_id[i] = 5;
        g_fb.palette_index[i] = 6;
    }
    env_set("GV_SKYMARK", "0");  // set at all is enough
    r_begin_frame(0, 0, 0, &pic, 128);
    env_unset("GV_SKYMARK");
    for (int i = 0; i < W() * H(); i++) {
        ASSERT_EQ(g_fb.colour[i], 0xFFFF00FFu);
        ASSERT_EQ(g_fb.depth[i], 0.0f);
        ASSERT_EQ(g_fb.object_id[i], -1);
        ASSERT_EQ(g_fb.palette_index[i], -1);
    }
    r_begin_frame(0, 0, 0, &pic, 128);
    EXPECT_NE(pixel(0, 0), 0xFFFF00FFu);
}

TEST_F(SkyTest, TheBackdropCopyIsMadeOncePerPicture) {
    int before = mem_tracked_count();
    r_cache_backdrop(&pic);
    r_cache_backdrop(&pic);
    EXPECT_EQ(mem_tracked_count(), before + 1);
    RgbPicture other = pic;
    std::vector<uint8_t> px2 = px;
    other.pixels = px2.data();
    r_cache_backdrop(&other);
    EXPECT_EQ(mem_tracked_count(), before + 2);
}

// Every vector path of the sky against the scalar loop, bit for bit:
// pictures of a power-of-two width and of others (narrower than a vector
// step too), frames whose width is no multiple of a step, both scales,
// rolls of every quarter (negative column steps, rows changing within a
// step, rows changing at every pixel), pitches above and below the
// picture, and a roll that is not a number.
TEST_F(SkyTest, EveryVectorPathDrawsTheScalarLoopsSky) {
    const int best = r_fill_set_path(1 << 20);
    if (best == R_FILL_SCALAR) GTEST_SKIP() << "no vector path on this processor";
    struct Frame {
        int width, height, scale, divisor;
    };
    const Frame frames[] = {{320, 200, 1, 1}, {640, 400, 2, 1}, {77, 31, 1, 1}, {64 + 13, 40, 2, 2}, {5, 7, 1, 1}};
    struct Picture {
        int width, height;
    };
    const Picture pictures[] = {{256, 64}, {48, 30}, {1000, 90}, {16, 4}, {15, 9}, {7, 3}, {1, 1}, {640, 1}};
    const float rolls[] = {0.0f, 1e-6f, 0.05f, -0.05f, 0.4f, -1.2f, 1.5707964f, 2.0f, -2.9f, 3.14159f, NAN};
    const float pitches[] = {0.0f, 0.3f, -0.25f, 1.4f, -1.4f};
    std::mt19937 rng(54);
    g_rset.fog_index = 9;
    for (const Frame &f : frames) {
        set_frame(f.width, f.height);
        g_geom.scale = f.scale;
        g_geom.vertical_divisor = f.divisor;
        for (const Picture &p : pictures) {
            coded(p.width, p.height);
            for (float roll : rolls)
                for (float pitch : pitches) {
                    const float yaw = (float)(rng() % 10000) / 1000.0f - 5.0f;
                    g_geom.horizon = (float)(rng() % (unsigned)(f.height + 1));
                    r_fill_set_path(R_FILL_SCALAR);
                    r_draw_sky(yaw, pitch, roll, &pic, 128);
                    const std::vector<uint32_t> scalar(g_fb.colour, g_fb.colour + W() * H());
                    for (int path = R_FILL_SCALAR + 1; path <= best; path++) {
                        clear_frame(0);
                        r_fill_set_path(path);
                        r_draw_sky(yaw, pitch, roll, &pic, 128);
                        ASSERT_TRUE(std::equal(scalar.begin(), scalar.end(), g_fb.colour))
                            << "path " << path << ", frame " << f.width << "x" << f.height << " scale " << f.scale
                            << ", picture " << p.width << "x" << p.height << ", roll " << roll << ", pitch " << pitch;
                    }
                }
        }
    }
    r_fill_set_path(1 << 20);
}

TEST_F(SkyTest, AHugeLensOrGeometryStaysInsideTheBuffers) {
    r_draw_sky(0, 0.5f, 0.3f, &pic, 1e20f);
    r_draw_sky(NAN, NAN, NAN, &pic, NAN);
    set_frame(5000, 3000);
    r_begin_frame(0, 0.1f, 0.2f, &pic, 128);
    EXPECT_EQ(g_fb.depth[FRAME_MAX_PIXELS - 1], 0.0f);
}

}  // namespace
