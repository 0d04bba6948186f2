// The generator's menu files, read back by the readers the menu uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../platform/record_fixture.h"
#include "mk_menu.h"
#include "platform/settings.h"
#include "race/car.h"
#include "race/race_sound.h"
#include "render/frame.h"
#include "world/font.h"
#include "world/material.h"
#include "world/mesh.h"
#include "world/picture.h"
#include "world/text.h"

namespace {

struct MenuFilesTest : RecordTest {
    void SetUp() override {
        RecordTest::SetUp();
        use_game(make_game_folder(tmp, 1, true, false));
    }
};

TEST_F(MenuFilesTest, TextFilesHaveTheirLines) {
    static char lines[96][TXT_SLOT_SIZE];
    EXPECT_EQ(txt_load_lines("build/dec/LOCAL/MENU.TXT", lines, 60), 60);
    const std::vector<std::string> texts = mk_menu_texts();
    for (int i = 0; i < 60; i++) EXPECT_EQ(lines[i], texts[(size_t)i]) << i;
    // Twelve tracks of four lines, the name first.
    EXPECT_EQ(txt_load_lines("build/dec/LOCAL/TRACKDAT.TXT", lines, 96), 48);
    const std::vector<std::string> tracks = mk_track_names();
    ASSERT_EQ(tracks.size(), 12u);
    for (int k = 0; k < 12; k++) EXPECT_EQ(lines[4 * k], tracks[(size_t)k]) << k;
    // The records list names the six forward tracks as the track row does.
    for (int k = 0; k < 6; k++) EXPECT_EQ(texts[(size_t)(31 + k)], tracks[(size_t)k]) << k;
    EXPECT_EQ(txt_load_lines("build/dec/LOCAL/CARDAT.TXT", lines, 96), 6 * 7);
    CarSpec specs[16];
    EXPECT_EQ(car_read_cars_dtr(specs, 16, "build/dec/GEN/CARS.DTR"), 7);
    for (int k = 0; k < 7; k++) {
        EXPECT_EQ(std::atoi(specs[k].name + 4), k) << "a digit at the fifth character";
        // The car row's gearbox text is the gearbox the race drives.
        EXPECT_EQ(std::atoi(lines[6 * k + 1]), specs[k].automatic) << k;
        EXPECT_GT(std::atoi(lines[6 * k + 2]), 0) << "a top speed, " << k;
    }
    int hashes = 0;
    int n = txt_load_lines("build/dec/LOCAL/CHAMP.TXT", lines, 96);
    for (int i = 0; i < n; i++) hashes += lines[i][0] == '#';
    EXPECT_EQ(hashes, 20);
}

TEST_F(MenuFilesTest, TheSongTableComesFromMenuDtr) {
    const int want[8] = {1, 2, 5, 3, 4, 6, 7, 1};
    for (int i = 0; i < 8; i++) EXPECT_EQ(dtr_cd_tracks(i), want[i]);
    DtrRows rows;
    EXPECT_GE(dtr_read_rows("build/dec/GEN/MENU.DTR", "CD_TRACKS", &rows), 8);
}

TEST_F(MenuFilesTest, FontsSpritesPicturesAndModelsLoad) {
    font_set_file_names("build/dec/GRAF/MENUL.FNT", "build/dec/GRAF/MENUL.SPR");
    font_load_assets();
    EXPECT_EQ(g_font.sets_loaded, 4);
    EXPECT_GE(g_font.sprites_loaded, 16);
    // The small sets' glyphs 8 rows (7 and the shadow), the titles' twice
    // that; sets 0 and 1 a blank row more under them, sets 2 and 3 two
    // blank rows over them.
    EXPECT_EQ(g_font.sets[0].height, 9);
    EXPECT_EQ(g_font.sets[1].height, 9);
    EXPECT_EQ(g_font.sets[2].height, 10);
    EXPECT_EQ(g_font.sets[3].height, 18);
    static uint8_t pixels[320 * 200];
    uint32_t palette[256];
    for (const char *name : {"MENU1L", "MENU2L", "MENU3L", "MENU4L", "LOAD1L", "LOAD6L"}) {
        std::string path = std::string("build/dec/GRAF/") + name + ".PCX";
        EXPECT_EQ(pic_load_pcx_indexed(path.c_str(), pixels, palette), 1) << name;
    }
    ASSERT_EQ(pic_load_pcx_indexed("build/dec/GRAF/MENU1L.PCX", pixels, palette), 1);
    EXPECT_EQ(pixels[100 * 320 + 160], MK_MENU_BACKGROUND_BASE[0] + 16);
    ASSERT_EQ(mat_load_library("build/dec/MENU/MENU.MLB", 0), 1);
    EXPECT_EQ(mat_table[0].routine, MAT_CUTOUT);
    EXPECT_EQ(mat_table[0].frame_count, MK_MENU_LETTER_FRAMES);
    EXPECT_EQ(mat_table[2].routine, MAT_FLAT);
    // Frame 'A' - 32 holds A's glyph.
    const Bytes a = mk_menu_glyph('A');
    EXPECT_EQ(std::memcmp(mat_table[0].frame['A' - 32], a.data(), a.size()), 0);
    static Mesh m;
    EXPECT_EQ(mesh_load_3dx(&m, "build/dec/MENU/ALETTER.3DX"), 0);
    EXPECT_GE(m.face_count, 2) << "its two sides at least";
    for (const char *name : {"AAUTO00", "AAUTO06", "AMAP1", "AMAP6"}) {
        std::memset(&m, 0, sizeof m);
        std::string path = std::string("build/dec/MENU/") + name + ".3DX";
        EXPECT_EQ(mesh_load_3dx(&m, path.c_str()), 0) << name;
        EXPECT_GT(m.face_count, 0) << name;
    }
}

}  // namespace
