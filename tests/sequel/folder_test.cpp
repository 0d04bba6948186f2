// The generator's sequel folder read back by the runtime's readers, in both
// layouts.
#include <string>

#include "mk_sequel.h"
#include "mk_sequel_menu.h"
#include "platform/gamedir.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"
#include "sequel/runtime/text.h"
#include "sequel_fixture.h"

namespace {

// Reads a generated sequel folder back through the runtime's own table, string list and picture
// readers, with the layout, packed or unpacked, as the test parameter. SetUp runs the base fixture
// first, then writes the game into g2, points data_dir there and calls app_set_data_folders, after
// which the packed flag must match the parameter. The tests then compare guest memory with known
// generator values.
struct SequelFolder : SequelFolderTest, testing::WithParamInterface<bool> {
    void SetUp() override {
        SequelFolderTest::SetUp();
        std::string err;
        ASSERT_TRUE(mk_write_game(mk_build_game(2, false), tmp / "g2", GetParam(), &err)) << err;
        std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", (tmp / "g2").c_str());
        app_set_data_folders();
        ASSERT_EQ(rec->packed, GetParam() ? 1 : 0);
    }
};

TEST_P(SequelFolder, TablesReadBack) {
    struct Case {
        T2DtrTable table;
        int rows;
    } cases[] = {{T2_DTR_CAR_PARAMS, 20}, {T2_DTR_CRUSCOTTI, 8}, {T2_DTR_SKILLS, 3},    {T2_DTR_CD_TRACKS, 7},
                 {T2_DTR_DAMAGES, 3},     {T2_DTR_TRACK_DATA, 1}, {T2_DTR_OSTACLES, 3}, {T2_DTR_ANIMATIONS, 3}};
    for (const Case &c : cases) EXPECT_EQ(t2_dtr_load_table(c.table, 4), c.rows) << T2_DTR_SECTIONS[c.table].section;
    // CAR_PARAMS row 19 (ZEUS, car 5), word 1 (a float) and word 21; the
    // next table untouched.
    EXPECT_EQ(t2_rd_f32(0x11C600 + 88 * 19 + 4), (double)8300.0f);
    EXPECT_EQ(t2_rd_i32(0x11C600 + 88 * 19 + 84), 460);
    // Twenty rows of 88 bytes from 0x11C600 end at 0x11CCE0, where the next table begins. The
    // expected value is rounded to float before it is widened, as 0.6 itself would not compare
    // equal.
    EXPECT_EQ(t2_rd_f32(0x11CCE0), (double)0.6f);
    EXPECT_EQ(t2_rd_f32(0x11F0F4 + 28 * 2 + 24), (double)1.3f);
    EXPECT_EQ(t2_rd_i32(0x11F0D8 + 24), 8);
    EXPECT_EQ(t2_rd_i32(0x1240F8), -45000);          // track 4's first word
    EXPECT_EQ(t2_rd_i32(0x124130 + 36), 1);          // surface row 1
    EXPECT_EQ(t2_rd_i32(0x124130 + 36 * 2), 2);      // surface row 2, the kerbs
    EXPECT_EQ(t2_rd_i32(0x124130 + 36 * 3), -1);     // an empty surface row
    EXPECT_EQ(guest_text(0x126BE4 + 36), "TYRES");
    EXPECT_EQ(guest_text(0x126D5C), "BALLOON");
    EXPECT_EQ(t2_rd_i32(0x126D5C + 76 + 36), 33);
}

TEST_P(SequelFolder, StringListsAndPictures) {
    menu_pool();
    GuestAddr out = 0x300000;
    ASSERT_NE(t2_load_string_list(str(0x301000, "strings"), out), 0u);
    // Every line but the comments, in order, then the end mark.
    uint32_t k = 0;
    for (const std::string &line : mk_t2_string_lines()) {
        if (line[0] == '*') continue;
        EXPECT_EQ(guest_text(t2_rd_u32(out + 4 * k)), line) << k;
        k++;
    }
    // Without this an empty list would pass, as the loop above would have compared nothing.
    EXPECT_GT(k, 1u);
    EXPECT_EQ(t2_rd_i32(out + 4 * k), -1);
}

TEST_P(SequelFolder, APictureFromTheGenerator) {
    Bytes pixels(6 * 4, 7), palette(768, 3);
    // A loose container folder: the unpacked layout serves it.
    if (GetParam()) return;
    mk_write_file(tmp / "g2/TEST/P.BKK", mk_v652_bytes(6, 4, pixels, palette));
    t2_pool_setup();
    struct Ctx {
        SequelFolder *t;
    } ctx{this};
    t2_menu_run(
        [](void *p) {
            SequelFolder *t = ((Ctx *)p)->t;
            t2_load_picture(0x302000, t->str(0x301000, "x:\\test.dat"), t->str(0x301100, "p.bkk"));
        },
        &ctx, nullptr);
    // The header copy starts at +8 of the picture record: its word at 8 is the width 6, the one at
    // 16 the size 6 x 4 = 24. The last pixel, 23, and the last palette byte, 767, show that both
    // blocks are filled to their ends.
    EXPECT_EQ(t2_rd_u32(0x302000 + 8 + 8), 6u);
    EXPECT_EQ(t2_rd_u32(0x302000 + 8 + 16), 24u);
    EXPECT_EQ(t2_rd_u8(t2_rd_u32(0x302000) + 23), 7);
    EXPECT_EQ(t2_rd_u8(t2_rd_u32(0x302004) + 767), 3);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SequelFolder, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &i) { return i.param ? "Packed" : "Unpacked"; });

}  // namespace
