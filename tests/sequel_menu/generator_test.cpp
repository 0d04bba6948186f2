// The generator's menu files read back by the menu's own readers, in both
// layouts of the folder.
#include <vector>

#include "menu_fixture.h"
#include "mk_menu.h"
#include "mk_sequel_menu.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/resources.h"
#include "sequel/menu/room.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/sound.h"
#include "world/font.h"
#include "world/material.h"
#include "world/mesh.h"

namespace {

struct Generated : MenuTest, testing::WithParamInterface<bool> {
    void SetUp() override {
        MenuTest::SetUp();
        if (GetParam()) use_folder(make_game_folder(tmp, 2, true, true, "packed"));
    }
    GuestAddr list(std::initializer_list<int32_t> codes) {
        GuestAddr a = 0x300000;
        for (int32_t c : codes) {
            t2_wr_i32(a, c);
            a += 4;
        }
        for (int k = 0; k < 3; k++, a += 4) t2_wr_i32(a, -1);
        return 0x300000;
    }
    std::string name_of(GuestAddr entry) { return t2_obj_registry()->name[t2_rd_i32(entry)]; }
};

TEST_P(Generated, EveryPagePictureInBothResolutions) {
    const MkPalette6 pal = mk_menu_palette();
    const std::vector<std::string> &names = mk_t2_page_pictures();
    for (const char *r : {"L", "H"}) {
        for (const std::string &n : names) {
            const GuestAddr pic = picture(n + r + ".BKK");
            ASSERT_EQ(in_menu([&] { t2_load_picture(pic, str(0x301000, "gfx\\graf1.dat"), T2_PICTURE_NAME_ADDR); }), 0)
                << n << r;
            const int scale = r[0] == 'H' ? 2 : 1;
            EXPECT_EQ(t2_rd_i32(pic + T2PIC_HEADER + 8), 320 * scale) << n;
            EXPECT_EQ(t2_rd_i32(pic + T2PIC_HEADER + 12), 200 * scale) << n;
            EXPECT_EQ(t2_rd_u8(t2_rd_u32(pic + T2PIC_PALETTE_WORD) + 3 * 9), pal[3 * 9]);
            EXPECT_EQ(t2_rd_u8(t2_rd_u32(pic + T2PIC_PIXELS_WORD)), 9) << "the frame";
            t2m_picture_release(pic);
        }
    }
}

TEST_P(Generated, FontsSpritesTextsAndSounds) {
    ScopedEnv quiet("GV_NOSOUND", "1");
    ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({12, 1, 2, 3})); }), 0);
    EXPECT_EQ(t2_rd_u8(T2_MFNT_COUNT_ADDR), MK_T2_MENU_FONTS);
    EXPECT_EQ(t2_rd_i32(t2_rd_u32(T2_MFNT_HEADERS_WORD) + T2MFNT_CHARS), 96);
    EXPECT_EQ(t2_rd_i32(T2_MSPR_COUNT_ADDR), MK_T2_MENU_SPRITES);
    EXPECT_EQ(t2_rd_i32(t2_rd_u32(T2_MSPR_HEADERS_WORD) + 20 * 3 + T2MSPR_WIDTH), 20);
    for (int n : {0, 4, 160, MK_T2_STRING_LINES - 1})
        EXPECT_EQ(guest_text(t2_rd_u32(T2_STRINGS_TABLE_ADDR + 4 * (GuestAddr)n)), mk_t2_string_line(n)) << n;
    EXPECT_EQ(t2_rd_i32(T2_STRINGS_TABLE_ADDR + 4 * MK_T2_STRING_LINES), -1);
    EXPECT_EQ(t2_snd_sample(4)->rate, 13000);
    // The host's copy of the same font and sprites.
    t2m_menu_font_load();
    EXPECT_EQ(g_font.sets_loaded, MK_T2_MENU_FONTS);
    EXPECT_EQ(g_font.sprites_loaded, MK_T2_MENU_SPRITES);
}

TEST_P(Generated, TheTeamsRoomsCarsAndPaths) {
    for (int t = 0; t < 4; t++) {
        t2_wr_i32(T2_CHOICE_RECORD_ADDR + T2CHOICE_TEAM, t);
        ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({5, 6})); }), 0) << t;
        EXPECT_EQ(t2m_room_pieces(), 3) << t;
        EXPECT_TRUE(t2m_backdrop_loaded());
        EXPECT_EQ(name_of(T2_MOBJ_CARS_ADDR + 8 * 4), "auto5");
        // Each car's library (three materials) follows the room's and the one before.
        const std::string cars_container = numbered("CARS", t + 1).append("01");
        EXPECT_GT(t2m_mlb_slot(cars_container.c_str(), "auto1"), 0) << t;
        EXPECT_EQ(t2m_mlb_slot(cars_container.c_str(), "auto5"), t2m_mlb_slot(cars_container.c_str(), "auto1") + 4 * 3) << t;
        EXPECT_GE(t2m_env_slot(), 0) << "the environment map loaded";
        EXPECT_EQ(mat_table[t2m_env_slot()].routine, MAT_REFLECTIVE);
        EXPECT_EQ(t2_rd_u8(T2_ROOM_PALETTE_ADDR + 3 * 64 + 2), mk_menu_palette()[3 * 64 + 2]);
        const std::string container = numbered("MENU", t + 1).append("1"), cars = numbered("CARS", t + 1).append("01");
        Mesh m{};
        EXPECT_EQ(mesh_load_3dx(&m, ("build/dec/" + container + "/ASHADOW.3DX").c_str()), 0);
        for (int k = 1; k <= 5; k++)
            EXPECT_EQ(mesh_load_3dx(&m, ("build/dec/" + cars + "/AUTO" + std::to_string(k) + ".3DX").c_str()), 0) << k;
        ASSERT_EQ(in_menu([&] { t2m_load_room_paths(str(0x301000, numbered("p_", t + 1).append(".mcm"))); }), 0);
        EXPECT_EQ(t2_rd_i32(T2_ROOM_PATHS_ADDR), MK_T2_ROOM_PATH_POINTS);
        t2m_release_by_codes(list({5, 6}), 1);
    }
}

TEST_P(Generated, LogosLettersMapsAndPlates) {
    ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({7, 9, 10})); }), 0);
    EXPECT_EQ(name_of(T2_MOBJ_LOGOS2_ADDR + 8 * 3), "a4log-00");
    EXPECT_EQ(name_of(T2_MOBJ_MAPS_ADDR + 8 * 1), "amap3-vs") << "menu position 1 is track 3";
    EXPECT_EQ(name_of(T2_MOBJ_PLATES_ADDR + 8 * 6), "a7plate");
    EXPECT_EQ(t2_rd_u8(T2_MENU_PALETTE_ADDR + 3 * 20), mk_menu_palette()[3 * 20]) << "PLATES.COL";
    Mesh m{};
    for (const char *path : {"build/dec/LOGO1/ALETTER.3DX", "build/dec/LOGO1/A1LOG-00.3DX", "build/dec/LOGO1/A4LOG-00.3DX",
                             "build/dec/MAPS1/AMAP7-VS.3DX", "build/dec/PLATES1/A7PLATE.3DX"})
        EXPECT_EQ(mesh_load_3dx(&m, path), 0) << path;
    for (const char *lib : {"LOGO1/LOGO", "MAPS1/MAPS", "PLATES1/PLATES"})
        EXPECT_EQ(mat_load_library(("build/dec/" + std::string(lib) + ".MLB").c_str(), 0), 1) << lib;
}

INSTANTIATE_TEST_SUITE_P(Layouts, Generated, testing::Bool());

}  // namespace
