// The menu's material cache, its rooms and the drawing of rooms and objects.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "mk_hud.h"
#include "mk_menu.h"
#include "render/render.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/room.h"
#include "sequel/race/geometry.h"
#include "sequel/runtime/guest.h"
#include "sequel/runtime/guest_math.h"
#include "world/material.h"

namespace {

constexpr double kTurn = T2_2PI;  // the routines' own f32 pi

struct Room : MenuTest {
    T2mDrawItem item(const char *container, const char *name, const char *materials, int32_t x, int32_t y, int32_t z) {
        T2mDrawItem it{};
        std::snprintf(it.container, sizeof it.container, "%s", container);
        std::snprintf(it.name, sizeof it.name, "%s", name);
        std::snprintf(it.materials, sizeof it.materials, "%s", materials);
        it.x = x;
        it.y = y;
        it.z = z;
        return it;
    }
    size_t pixels() { return (size_t)g_geom.width * (size_t)g_geom.height; }
    void clear(uint32_t argb, int16_t index) {
        for (size_t i = 0; i < pixels(); i++) {
            g_fb.colour[i] = argb;
            g_fb.palette_index[i] = index;
        }
    }
    size_t count_ids(int lo, int hi) {
        size_t n = 0;
        for (size_t i = 0; i < pixels(); i++) n += g_fb.object_id[i] >= lo && g_fb.object_id[i] < hi;
        return n;
    }
    // Looking at the room's middle from 2400 in front and 600 up.
    T2mView front() { return T2mView{0, 0, 0, 0, 600, 2400}; }
};

TEST_F(Room, TheRotationTheRendererGets) {
    // Rows for world x, world y (the guest's z) and height: the table's rows
    // 0, 2 and 1; an object stands upright, b turns it about the vertical.
    struct Case {
        int32_t a, b, c;
        float m[9];
    } cases[] = {
        {0, 0, 0, {1, 0, 0, 0, 0, 1, 0, 1, 0}},
        {512, 0, 0, {1, 0, 0, 0, -1, 0, 0, 0, 1}},     // a quarter turn of a: the nose up
        {0, 512, 0, {0, 0, 1, -1, 0, 0, 0, 1, 0}},     // of b, the turn seen from above
        {0, 0, 512, {0, 1, 0, 0, 0, 1, -1, 0, 0}},     // of c
    };
    for (const Case &c : cases) {
        float m[9];
        t2m_object_rotation(c.a, c.b, c.c, 0, m);
        for (int k = 0; k < 9; k++) EXPECT_NEAR(m[k], c.m[k], 1e-6) << c.a << " " << c.b << " " << c.c << " [" << k << "]";
    }
    // A mixed turn by the formula, and its transpose.
    const double a = 100 * kTurn / 2048, b = 300 * kTurn / 2048, cc = 700 * kTurn / 2048;
    const double r1[3] = {-(std::cos(b) * std::sin(cc) + std::sin(a) * std::sin(b) * std::cos(cc)),
                          std::cos(a) * std::cos(cc),
                          std::sin(a) * std::cos(b) * std::cos(cc) - std::sin(b) * std::sin(cc)};
    float m[9], t[9];
    t2m_object_rotation(100, 300, 700, 0, m);
    t2m_object_rotation(100, 300, 700, 1, t);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(m[6 + k], r1[k], 1e-6) << "the height row is the table's row 1";
    EXPECT_NEAR(m[3], -std::cos(a) * std::sin(b), 1e-6);
    // The transpose's rows are the table's columns 0, 2 and 1.
    EXPECT_NEAR(t[1], r1[0], 1e-6);
    EXPECT_NEAR(t[2], -std::cos(a) * std::sin(b), 1e-6);
}

TEST_F(Room, TheCameraOfAView) {
    const T2mView v{1536, 512, 256, 10, 20, 30};
    const CameraPose p = t2m_view_pose(&v);
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.y, 30.0f) << "the view's z";
    EXPECT_EQ(p.height, 20.0f);
    EXPECT_NEAR(p.yaw, 0.0, 1e-6) << "a quarter turn less";
    EXPECT_NEAR(p.pitch, -kTurn / 4, 1e-6) << "three quarters, wrapped";
    EXPECT_NEAR(p.roll, -kTurn / 8, 1e-6);
    const T2mView zero{};
    EXPECT_NEAR(t2m_view_pose(&zero).yaw, -kTurn / 4, 1e-6);
    ScopedEnv cam("GV_T2MCAM", "0.5,0.25,1");
    const CameraPose q = t2m_view_pose(&v);
    EXPECT_NEAR(q.yaw, 0.5, 1e-6);
    EXPECT_NEAR(q.pitch, -kTurn / 4 + 0.25, 1e-6);
    EXPECT_NEAR(q.roll, 1 - kTurn / 8, 1e-6);
}

// A view's yaw is a heading: 0 looks toward -z, 512 toward +x; the menu's
// world is seen unmirrored, +x to the left when looking toward -z.  The
// angles the pages compute for an eye and the point it looks at put that
// point on the view's axis.
TEST_F(Room, AViewLooksAlongItsHeading) {
    struct Case {
        int32_t yaw;
        float ahead[3], right[3];  // guest points (x, height, z) from the eye
    } cases[] = {
        {0, {0, 0, -1000}, {-300, 0, -1000}},
        {512, {1000, 0, 0}, {1000, 0, -300}},
        {1024, {0, 0, 1000}, {300, 0, 1000}},
        {1536, {-1000, 0, 0}, {-1000, 0, 300}},
    };
    auto seen = [](const T2mView &v, const float g[3], float out[3]) {
        const CameraPose pose = t2m_view_pose(&v);
        r_set_camera(&pose);
        const float host[3] = {v.x + g[0], v.z + g[2], v.y + g[1]};
        r_world_to_camera(host, out);
    };
    for (const Case &c : cases) {
        const T2mView v{0, c.yaw, 0, 100, 200, 300};
        float out[3];
        seen(v, c.ahead, out);
        EXPECT_NEAR(out[0], 0, 0.5) << c.yaw;
        EXPECT_NEAR(out[1], 0, 0.5) << c.yaw;
        EXPECT_NEAR(out[2], 1000, 0.5) << c.yaw;
        seen(v, c.right, out);
        EXPECT_NEAR(out[0], 300, 0.5) << c.yaw << ": to the right";
        const float behind[3] = {-c.ahead[0], 0, -c.ahead[2]};
        seen(v, behind, out);
        EXPECT_LT(out[2], 0) << c.yaw;
    }
    // The eye and the point it looks at, as the pages give them.
    const int32_t eyes[][3] = {{1104, 3300, -1428}, {0, 600, 4000}, {-700, 360, 0}, {500, 100, 300}};
    const int32_t targets[][3] = {{1116, 75, 588}, {0, 0, 2800}, {-1600, 200, 0}, {-900, 900, -2500}};
    for (int k = 0; k < 4; k++) {
        const GuestAddr eye = 0x300000, target = eye + 12, angles = eye + 24;  // free guest memory
        for (GuestAddr i = 0; i < 3; i++) {
            t2_wr_i32(eye + 4 * i, eyes[k][i]);
            t2_wr_i32(target + 4 * i, targets[k][i]);
        }
        t2g_angles_between(angles, target, eye);
        const T2mView v{t2_angle_2048(t2_rd_f32(angles)), t2_angle_2048(t2_rd_f32(angles + 4)), 0,
                        eyes[k][0], eyes[k][1], eyes[k][2]};
        const float g[3] = {(float)(targets[k][0] - eyes[k][0]), (float)(targets[k][1] - eyes[k][1]),
                            (float)(targets[k][2] - eyes[k][2])};
        float out[3];
        seen(v, g, out);
        const float d = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        EXPECT_GT(out[2], 0.99f * d) << k;
        EXPECT_LT(std::fabs(out[0]), 0.01f * d) << k;
        EXPECT_LT(std::fabs(out[1]), 0.01f * d) << k;
    }
}

TEST_F(Room, TheLibraryCacheHolds48) {
    for (int i = 0; i < 50; i++) t2m_mlb_use("NOWHERE", numbered("lib", i).c_str(), 0);
    EXPECT_EQ(t2m_mlb_count(), T2M_MLB_CACHE);
    EXPECT_EQ(t2m_mlb_slot("NOWHERE", "lib0"), -1) << "a library that did not load";
    EXPECT_EQ(t2m_mlb_slot("NOWHERE", "lib48"), -2) << "not cached";
}

TEST_F(Room, LibrariesLoadAtTheFirstFreeSlotOnce) {
    t2m_room_load("MENU11", "MAP1");
    const int after_room = mat_count;
    ASSERT_GT(after_room, 0);
    EXPECT_EQ(t2m_mlb_slot("MENU11", "MAP1"), 0);
    t2m_mlb_use("CARS101", "auto2", 9);
    EXPECT_EQ(t2m_mlb_slot("CARS101", "auto2"), after_room);
    t2m_mlb_use("CARS101", "auto2", 9);
    EXPECT_EQ(mat_count, after_room + 3) << "the same library is not loaded twice";
    t2m_mlb_use("ENVM11", "env", T2M_MLB_ENVIRONMENT);
    EXPECT_EQ(t2m_env_slot(), after_room + 3);
    EXPECT_EQ(g_rset.r_env_material, after_room + 3);
    // A new room keeps the environment map.
    t2m_room_load("MENU11", "MAP1");
    EXPECT_EQ(t2m_mlb_count(), 2);
    EXPECT_EQ(t2m_env_slot(), after_room);
    t2m_mlb_forget("ENVM11", "env");
    EXPECT_EQ(t2m_env_slot(), -1);
}

TEST_F(Room, TheObjectCacheHolds160Models) {
    std::vector<T2mDrawItem> items;
    for (int i = 0; i < 161; i++) items.push_back(item("NOWHERE", numbered("obj", i).c_str(), "", 0, 0, 0));
    testing::internal::CaptureStderr();
    const T2mView v = front();
    t2m_room_render(items.data(), 161, &v, 0);
    t2m_room_render(items.data(), 161, &v, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t2m_room_cached_models(), T2M_ROOM_OBJECTS);
    size_t lines = 0;
    for (size_t at = err.find("menu: no "); at != std::string::npos; at = err.find("menu: no ", at + 1)) lines++;
    EXPECT_EQ(lines, 160u) << "each missing model once; the 161st not looked for";
}

TEST_F(Room, TheRoomAndItsObjectsAreDrawn) {
    ASSERT_EQ(in_menu([] { t2m_render_palette_from_menu(); }), 0);
    t2m_room_load("MENU11", "MAP1");
    ASSERT_TRUE(t2m_room_loaded());
    ASSERT_TRUE(t2m_backdrop_loaded());
    const int pieces = t2m_room_pieces();
    ASSERT_EQ(pieces, 3);
    t2m_mlb_use("CARS101", "auto1", 9);
    const T2mDrawItem car = item("CARS101", "auto1", "CARS101/auto1", 0, 200, 0);
    const T2mView v = front();
    clear(0xFF010203u, 7);
    t2m_room_render(&car, 1, &v, 1);
    EXPECT_GT(count_ids(0, pieces), 0u) << "the room's pieces";
    EXPECT_GT(count_ids(pieces, pieces + 1), 0u) << "the car, its id after the pieces'";
    EXPECT_EQ(g_fb.palette_index[0], -1) << "with the room, the index buffer is cleared";
    EXPECT_NE(g_fb.colour[0], 0xFF010203u) << "the backdrop";
    EXPECT_EQ(g_geom.view_height, 200) << "given back";
    // Without the room: the car over what the frame held.
    clear(0xFF010203u, 7);
    t2m_room_render(&car, 1, &v, 0);
    EXPECT_GT(count_ids(0, 1), 0u) << "the car is the first object drawn";
    EXPECT_EQ(count_ids(1, 32767), 0u) << "and no piece";
    EXPECT_EQ(g_fb.colour[0], 0xFF010203u);
    EXPECT_EQ(g_fb.palette_index[0], 7);
    // With the backdrop marked.
    ScopedEnv mark("GV_SKYMARK", "1");
    t2m_room_render(&car, 1, &v, 1);
    EXPECT_EQ(g_fb.colour[0], 0xFFFF00FFu);
}

// The letter drum's model draws letter shape s for its frame word
// 2520 s + 550: the same picture as the model with a library that holds
// only the letter 'A' + s (a one-frame material shows that frame whatever
// the word), and another picture for every other shape.
TEST_F(Room, TheDrumsFrameWordsShowTheirLetters) {
    ASSERT_EQ(in_menu([] { t2m_render_palette_from_menu(); }), 0);
    const Bytes *letter = nullptr;
    const MkGame g = mk_build_game(2, false);
    letter = g.get("LOGO1", "ALETTER.3DX");
    ASSERT_NE(letter, nullptr);
    const int shapes[] = {0, 1, 12, 25};
    for (int s : shapes) {
        const std::string dir = menu_test_folder() + "/DRUMTEST";
        mk_write_file(dir + "/ALETTER.3DX", *letter);
        mk_write_file(dir + "/L" + std::to_string(s) + ".MLB", mk_letters_mlb_bytes('A' + s, 1));
    }
    const T2mView v = front();
    auto draw = [&](const char *container, const std::string &library, int32_t frame) {
        t2m_mlb_use(container, library.c_str(), 1);
        T2mDrawItem it = item(container, "aletter", (std::string(container) + "/" + library).c_str(), 0, 600, 0);
        it.frame = frame;
        clear(0xFF000000u, 0);
        t2m_room_render(&it, 1, &v, 0);
        return std::vector<int16_t>(g_fb.palette_index, g_fb.palette_index + pixels());
    };
    std::vector<std::vector<int16_t>> seen;
    for (int s : shapes) {
        SCOPED_TRACE(testing::Message() << "shape " << s);
        const std::vector<int16_t> drum = draw("LOGO1", "LOGO", 2520 * s + 550);
        EXPECT_EQ(drum, draw("DRUMTEST", "L" + std::to_string(s), 0));
        for (const auto &other : seen) EXPECT_NE(drum, other);
        seen.push_back(drum);
    }
}

// The drum's chosen letter as the title page's camera sees it: standing at
// the ring's front place (tilt -0.1 pi, facing 0), it shows its glyph
// upright and unmirrored, dot for dot.  'F' tells all four ways apart.
TEST_F(Room, TheDrumsStandingLetterReadsUpright) {
    ASSERT_EQ(in_menu([] { t2m_render_palette_from_menu(); }), 0);
    t2m_mlb_use("LOGO1", "LOGO", 1);
    T2mDrawItem it = item("LOGO1", "aletter", "LOGO1/LOGO", 0, 0, 3500);
    it.a = -102 & 2047;  // truncate(-0.1 pi x 1024 / pi)
    it.frame = 2520 * ('F' - 'A') + 550;
    const T2mView title{0, 0, 0, 0, 500, 5520};
    clear(0xFF000000u, -1);
    t2m_room_render(&it, 1, &title, 0);
    const int w = g_geom.width, h = g_geom.height;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (g_fb.palette_index[(size_t)y * w + x] == MK_MENU_LETTER_COLOUR) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    ASSERT_GT(x1 - x0, 20) << "the letter is drawn, large";
    ASSERT_GT(y1 - y0, 20);
    // Each of the face's 5 x 7 dots sampled at its middle.
    const char *const *rows = mk_face_rows('F');
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 5; c++) {
            const int x = x0 + (2 * c + 1) * (x1 - x0 + 1) / 10, y = y0 + (2 * r + 1) * (y1 - y0 + 1) / 14;
            const bool lit = g_fb.palette_index[(size_t)y * w + x] == MK_MENU_LETTER_COLOUR;
            EXPECT_EQ(lit, rows[r][c] == '1') << "dot " << c << ", " << r;
        }
}

TEST_F(Room, AMissingRoomOrBackdropIsSaid) {
    ScopedEnv log("GV_T2MLOG", "1");
    testing::internal::CaptureStdout();
    t2m_room_load("MENU91", "MAP9");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("menu: room MENU91/MAP9: 0 objects, backdrop no\n"), std::string::npos) << out;
    EXPECT_FALSE(t2m_room_loaded());
    // Drawing goes on without it.
    const T2mView v = front();
    t2m_room_render(nullptr, 0, &v, 1);
    EXPECT_EQ(count_ids(0, 32767), 0u);
}

TEST_F(Room, AModelNamedLikeAPathIsNotOpened) {
    const T2mDrawItem bad = item("MENU11", "../MENU11/ASHADOW", "", 0, 0, 0);
    testing::internal::CaptureStderr();
    const T2mView v = front();
    t2m_room_render(&bad, 1, &v, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is refused"), std::string::npos) << err;
    EXPECT_EQ(count_ids(0, 32767), 0u);
}

}  // namespace
