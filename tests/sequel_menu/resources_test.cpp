// Page resources by code: what a page's lists load and let go, the files
// that fail, the pool when it runs out, and the room's shadows beside the
// plates.
#include <algorithm>
#include <set>

#include "menu_fixture.h"
#include "game/driver.h"
#include "mk_hud.h"
#include "sequel/menu/draw.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/menu_reset.h"
#include "sequel/menu/resources.h"
#include "sequel/menu/room.h"
#include "sequel/runtime/objects.h"
#include "sequel/runtime/sound.h"

namespace {

constexpr GuestAddr kList = 0x300000;  // a test's own resource list

// Fixture for loading and releasing by code. The tests write a small list into the guest memory,
// run the load through in_menu and then look at the flags, the object rows, the pool and the log.
struct Resources : MenuTest {
    // A list of codes to load (and nothing to let go).
    GuestAddr list(std::initializer_list<int32_t> codes) {
        // The list is always written to the same address, so a second call replaces the first one.
        // Load or release with it before building the next.
        GuestAddr a = kList;
        for (int32_t c : codes) {
            t2_wr_i32(a, c);
            a += 4;
        }
        // A list has three parts, each closed by -1: codes to load, codes to let go first, and
        // codes to let go when the page ends. All three ends are needed even if the parts are
        // empty, or the reader would run on into whatever words follow.
        for (int k = 0; k < 3; k++, a += 4) t2_wr_i32(a, -1);
        return kList;
    }
    // A folder of a few members only (the unpacked layout: one folder per container).
    void small_folder(const std::vector<std::pair<std::string, Bytes>> &members) {
        // The failed assertion only leaves this helper, not the test that called it.
        for (const auto &[rel, bytes] : members) ASSERT_TRUE(mk_write_file(tmp / ("small/" + rel), bytes));
        use_folder(tmp / "small");
    }
    // The first word of a menu object's entry is its row in the object registry. Entries are 8
    // bytes apart, hence the 8 * k in the tests.
    int row(GuestAddr entry) { return t2_rd_i32(entry); }
    std::string name_of(int row) { return t2_obj_registry()->name[row]; }
};

TEST_F(Resources, TheElevenListsFollowOneAnother) {
    const GuestAddr starts[] = {T2_RESLIST_TITLE_ADDR,         T2_RESLIST_MAIN_ROOM_ADDR,  T2_RESLIST_CAR_CHOICE_ADDR, T2_RESLIST_SETUP_VIEW_ADDR,
                                T2_RESLIST_NEXT_RACE_ADDR,     T2_RESLIST_FLYTHROUGH_ADDR, T2_RESLIST_PICTURE_PAGES_ADDR, T2_RESLIST_ARCADE_CAR_ADDR,
                                T2_RESLIST_SPLIT_CARS_ADDR,    T2_RESLIST_LEAGUE_START_ADDR, T2_RESLIST_LOADING_ADDR,
                                T2_RESOURCE_LISTS_ADDR + 4 * T2_RESOURCE_LIST_WORDS};
    // Each list is walked past its three ends and must arrive exactly at the start of the next.
    // The last start in the table is the end of the whole block, so a word too many or too few in
    // any list is found.
    for (size_t i = 0; i + 1 < std::size(starts); i++) {
        GuestAddr a = starts[i];
        for (int ends = 0; ends < 3; a += 4)
            if (t2_rd_i32(a) == -1) ends++;
        EXPECT_EQ(a, starts[i + 1]) << std::hex << starts[i];
    }
    // The loading page's: load 1 2 3 4, let go of nothing first, then ten codes.
    EXPECT_EQ(t2_rd_i32(T2_RESLIST_LOADING_ADDR + 16), -1);
    EXPECT_EQ(t2_rd_i32(T2_RESLIST_LOADING_ADDR + 20), -1);
    EXPECT_EQ(t2_rd_i32(T2_RESLIST_LOADING_ADDR + 24), 12);
}

TEST_F(Resources, FromTheTitleToTheMainRoom) {
    // The log lines are the evidence in this test: they tell whether a file was opened again,
    // which the loaded flags cannot show.
    ScopedEnv log("GV_T2MLOG", "1");
    picture("logol.bkk");
    testing::internal::CaptureStdout();
    int left = 0;
    in_menu([] { t2m_load_by_codes(T2_RESLIST_TITLE_ADDR); }, &left);
    const std::string title = testing::internal::GetCapturedStdout();
    ASSERT_EQ(left, 0) << title;
    for (int code : {12, 1, 2, 3, 7, 4, 8}) EXPECT_TRUE(t2m_resource_loaded(code)) << code;
    EXPECT_NE(title.find("menu: open build/dec/GRAF1/MENUL.FNT"), std::string::npos) << title;
    EXPECT_EQ(name_of(row(T2_MOBJ_LOGOS_ADDR + 8 * 3)), "a4log-00");
    EXPECT_EQ(name_of(row(T2_MOBJ_LETTERS_ADDR + 8 * 63)), "ALETTER");
    // The row is kept from before the page change, because the letters go with code 7 and the
    // registry must then have no record for it.
    const int letter = row(T2_MOBJ_LETTERS_ADDR);

    testing::internal::CaptureStdout();
    in_menu([] { t2m_load_by_codes(T2_RESLIST_MAIN_ROOM_ADDR); }, &left);
    const std::string room = testing::internal::GetCapturedStdout();
    ASSERT_EQ(left, 0) << room;
    EXPECT_FALSE(t2m_resource_loaded(7)) << "let go before the main room loads";
    EXPECT_EQ(t2_obj_record(letter), 0u);
    for (int code : {12, 1, 2, 3, 8, 5}) EXPECT_TRUE(t2m_resource_loaded(code)) << code;
    // Nothing that stayed loaded is opened again.
    EXPECT_EQ(room.find("MENUL.FNT"), std::string::npos) << room;
    EXPECT_EQ(room.find("MENUL.SPR"), std::string::npos) << room;
    EXPECT_EQ(room.find("STRINGS.TXT"), std::string::npos) << room;
    EXPECT_EQ(room.find("menu: sounds"), std::string::npos) << room;
    EXPECT_NE(room.find("menu: room MENU11/MAP1: 3 objects, backdrop yes\n"), std::string::npos) << room;
    EXPECT_TRUE(t2m_room_loaded());
    EXPECT_EQ(name_of(row(T2_MOBJ_SHADOWS_ADDR + 8 * 4)), "ashadow");
    // The page's words start again.
    EXPECT_EQ(t2_rd_f32(T2_STEP_SMOOTH_ADDR), (double)0.02f);
    EXPECT_EQ(t2_rd_i32(T2_MENU_CLOCK_ADDR), 0);
}

TEST_F(Resources, ThePageEndLetsGoOfItsThirdList) {
    const GuestAddr pic = picture("logol.bkk");
    ASSERT_EQ(in_menu([] { t2m_load_by_codes(T2_RESLIST_TITLE_ADDR); }), 0);
    ASSERT_NE(t2_get(pic, T2PIC_PIXELS_WORD), 0u);
    EXPECT_EQ(t2_rd_i32(pic + T2PIC_HEADER.off + 8), 320);
    // With 0 as second argument the release follows the list's third part, the page's end. That
    // part names 7, 4 and 8, so the fonts, sprites, texts and sounds stay for the next page.
    t2m_release_by_codes(T2_RESLIST_TITLE_ADDR, 0);
    for (int code : {7, 4, 8}) EXPECT_FALSE(t2m_resource_loaded(code)) << code;
    for (int code : {12, 1, 2, 3}) EXPECT_TRUE(t2m_resource_loaded(code)) << code;
    // Both the pixel address and the header are cleared, so nothing can draw from a block that has
    // gone back to the pool.
    EXPECT_EQ(t2_get(pic, T2PIC_PIXELS_WORD), 0u);
    EXPECT_EQ(t2_rd_i32(pic + T2PIC_HEADER.off + 8), 0);
}

TEST_F(Resources, WithoutSoundTheBankIsReadButNotPlayed) {
    ScopedEnv quiet("GV_NOSOUND", "1");
    ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({12})); }), 0);
    // Without sound the bank's description is still read, which gives sample 4 its own rate, but
    // the bank does not count as loaded.
    EXPECT_EQ(t2m_sound_bank_loaded(), 0);
    EXPECT_EQ(t2_snd_sample(4)->rate, 13000) << "sample 4's rate line was read";
    EXPECT_EQ(t2_snd_sample(5)->rate, 11025);
}

TEST_F(Resources, TheSoundBankLoadsAndGoes) {
    ScopedEnv log("GV_T2MLOG", "1");
    testing::internal::CaptureStdout();
    ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({12})); }), 0);
    EXPECT_EQ(t2m_sound_bank_loaded(), 1);
    // With 1 as second argument the release follows the first part, so it undoes exactly what the
    // list loaded. The test's own list has nothing in its third part, so 0 would let go of
    // nothing.
    t2m_release_by_codes(kList, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("menu: sounds build/dec/SOUND/MENU.DTR: "), std::string::npos) << out;
    EXPECT_NE(out.find("menu: sounds let go\n"), std::string::npos) << out;
    EXPECT_EQ(t2m_sound_bank_loaded(), 0);
}

TEST_F(Resources, AMissingFontOrSpriteSheetEndsTheMenuAsAFailure) {
    struct Case {
        const char *member;
        int code;
    } cases[] = {{"MENUL.FNT", 1}, {"MENUL.SPR", 2}};
    for (const Case &c : cases) {
        MkGame g = mk_build_game(2, false);
        remove_member(g, "GRAF1", c.member);
        std::string err;
        ASSERT_TRUE(mk_write_game(g, tmp / c.member, false, &err)) << err;
        use_folder(tmp / c.member);
        // The first case leaves the menu marked as failed, and that must not count for the second.
        // The code's loaded flag is zeroed as well, so that the load really tries to open the
        // file.
        t2m_menu_reset_all();
        t2_wr_i32(T2_RESOURCE_FLAGS_ADDR + 4 * (GuestAddr)c.code, 0);
        testing::internal::CaptureStderr();
        int left = 0;
        in_menu([&] { t2m_load_by_codes(list({c.code})); }, &left);
        const std::string err_text = testing::internal::GetCapturedStderr();
        // A missing file does not let the load return: left comes back as 1, where loads that run
        // through give 0, and the menu remembers the failure.
        EXPECT_EQ(left, 1) << c.member;
        EXPECT_NE(err_text.find("menu: a file could not be read (record 0x"), std::string::npos) << err_text;
        EXPECT_EQ(t2m_menu_failed(), 1) << c.member;
    }
}

TEST_F(Resources, AFontTableHoldsItsRoomAndTheFileStaysInStep) {
    // One font of 200 characters: the table keeps 160, and the bitmap's size
    // after the 200 is read where it stands.
    MkFontSet set;
    set.height = 2;
    set.first = 1;
    for (int i = 0; i < 200; i++) set.glyphs.push_back(MkGlyph{2, {1, 2, 3, 4}});
    small_folder({{"GRAF1/MENUL.FNT", mk_fnt_bytes({set}, 2)}});
    // The reader has to step over the 40 characters beyond the table's room without storing them.
    // Stopping after 160 would take character data for the bitmap's size, and storing all 200
    // would run over the next pool block.
    ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({1})); }), 0);
    EXPECT_EQ(t2_rd_u8(T2_MFNT_COUNT_ADDR), 1);
    EXPECT_EQ(t2_rd_i32(T2_MFNT_SIZE_ADDR), 200 * 2) << "the size word after all 200 characters";
    const GuestAddr tables = t2_rd_u32(T2_MFNT_TABLES_WORD);
    // The next block (the bitmap's) starts right after the 1280 bytes: its header is whole.
    EXPECT_EQ(t2_rd_u32(T2_MFNT_BITMAP_WORD), tables + T2_MFNT_TABLE_SIZE + T2_POOL_HEADER);
    // The pool's block size counts its header and is rounded up to a multiple of 16: 400 bytes of
    // bitmap give (400 + 31) & ~15 = 416.
    EXPECT_EQ(t2_get(tables + T2_MFNT_TABLE_SIZE, T2POOL_SIZE), (200 * 2 + 31) & ~15);
    EXPECT_EQ(t2_get(tables + T2_MFNT_TABLE_SIZE, T2POOL_FREE), 0);
}

TEST_F(Resources, AnExhaustedPoolIsSaidAndNothingGoesToAddressZero) {
    // A well-formed sheet: two headers of 20 bytes and 16 bytes of data make the 56 bytes that
    // follow the count and the size. Only the missing memory can stop it.
    Bytes spr;
    mk_put_u32(spr, 2);
    mk_put_u32(spr, 16);
    for (int i = 0; i < 56; i++) mk_put_u8(spr, 7);
    small_folder({{"GRAF1/MENUL.SPR", spr}});
    // Counts accesses outside the guest image. It is compared after the load, since writing
    // through an address of 0 could otherwise pass unnoticed.
    const int reports = g_t2mem.reports;
    testing::internal::CaptureStderr();
    int left = 1;
    // The pool is filled with blocks from 1 MB down to 16 bytes, each size until it fails. Going
    // down in halves also fills the gaps that the larger blocks leave.
    in_menu(
        [&] {
            // Nothing of the pool is left for the sheet.
            for (uint32_t n = 1u << 20; n >= 16; n /= 2)
                while (t2_pool_alloc(n)) {
                }
            t2m_load_by_codes(list({2}));
        },
        &left);
    const std::string err = testing::internal::GetCapturedStderr();
    // left was set to 1 beforehand, so the 0 comes from the load itself. Running out of memory is
    // reported but does not end the menu, unlike a missing file.
    EXPECT_EQ(left, 0);
    EXPECT_NE(err.find("menu: out of the block's memory ("), std::string::npos) << err;
    EXPECT_EQ(t2_rd_u32(T2_MSPR_HEADERS_WORD), 0u);
    EXPECT_EQ(g_t2mem.reports, reports) << "no read or write outside the image";
}

// A count or size that the file cannot back asks the pool for no more than
// the file holds, and the file is named.
TEST_F(Resources, CountsAndSizesAreHeldToTheFile) {
    Bytes spr;
    // At 20 bytes a header this count asks for 2684354560 bytes. The 40 bytes in the file hold two
    // headers, so the count becomes 2 and nothing is left for the 16 bytes of data.
    mk_put_u32(spr, 0x08000000u);  // headers of 2.5 GB
    mk_put_u32(spr, 16);
    for (int i = 0; i < 40; i++) mk_put_u8(spr, 7);
    // Three font headers of 32 bytes want 96 bytes. Of the 40 there, only one whole header can be
    // used, so the count becomes 1.
    Bytes fnt = {3};  // three fonts' headers
    for (int i = 0; i < 40; i++) mk_put_u8(fnt, 0);
    small_folder({{"GRAF1/MENUL.SPR", spr}, {"GRAF1/MENUL.FNT", fnt}});
    testing::internal::CaptureStderr();
    ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({1, 2})); }), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "menu: build/dec/GRAF1/MENUL.FNT is cut short: its font headers want 96 bytes, 40 are left\n"
              "menu: build/dec/GRAF1/MENUL.SPR is cut short: its sprite headers want 2684354560 bytes, 40 are left\n");
    EXPECT_EQ(t2_rd_u8(T2_MFNT_COUNT_ADDR), 1);
    EXPECT_EQ(t2_rd_i32(T2_MSPR_COUNT_ADDR), 2);
    EXPECT_EQ(t2_rd_i32(T2_MSPR_SIZE_ADDR), 0) << "no data after the headers";
    EXPECT_NE(t2_rd_u32(T2_MSPR_HEADERS_WORD), 0u);
    // Byte 39 is the last of the two headers kept, so the file was read up to its end.
    EXPECT_EQ(t2_rd_u8(t2_rd_u32(T2_MSPR_HEADERS_WORD) + 39), 7);
}

TEST_F(Resources, TheRoomsShadowsAndThePlatesKeepTheirOwnRows) {
    picture("leag_1l.bkk");
    ASSERT_EQ(in_menu([] { t2m_load_by_codes(T2_RESLIST_LEAGUE_START_ADDR); }), 0);
    // A set keeps each row once: if a shadow were given a plate's row, it would end up with fewer
    // than the twelve entries expected below.
    std::set<int> rows;
    for (int k = 0; k < 7; k++) {
        const int r = row(T2_MOBJ_PLATES_ADDR + 8 * (GuestAddr)k);
        // Plate k belongs to the track at position k of the track order, so its number comes from
        // the order table plus one, not from k.
        EXPECT_EQ(name_of(r), numbered("a", 1 + t2_rd_i32(T2_TRACK_ORDER_ADDR + 4 * (GuestAddr)k)) + "plate");
        rows.insert(r);
    }
    for (int k = 0; k < 5; k++) {
        const int r = row(T2_MOBJ_SHADOWS_ADDR + 8 * (GuestAddr)k);
        EXPECT_EQ(name_of(r), "ashadow");
        rows.insert(r);
    }
    EXPECT_EQ(rows.size(), 12u) << "twelve objects, twelve rows";
    // Letting go of the room leaves the plates.
    t2m_release_by_codes(list({5}), 1);
    for (int k = 0; k < 7; k++) EXPECT_NE(t2_obj_record(row(T2_MOBJ_PLATES_ADDR + 8 * (GuestAddr)k)), 0u) << k;
    EXPECT_EQ(t2_obj_record(row(T2_MOBJ_SHADOWS_ADDR)), 0u);
}

TEST_F(Resources, AMissingPaletteKeepsTheOldOne) {
    // A known pattern, so that a byte that was overwritten can be told from one that was kept:
    // byte 100 holds 100 % 64 = 36.
    for (GuestAddr i = 0; i < T2_PALETTE_SIZE; i++) t2_wr_u8(T2_MENU_PALETTE_ADDR + i, (uint8_t)(i % 64));
    // The container's name decides the folder and the palette's name the file: gfx\graf1.dat and
    // nosuch become GRAF1/NOSUCH.COL. The container must be selected before the palette is asked
    // for.
    t2m_select_container(str(0x301000, "gfx\\graf1.dat"));
    testing::internal::CaptureStderr();
    t2m_load_palette(str(0x301100, "nosuch"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "menu: no build/dec/GRAF1/NOSUCH.COL\n");
    EXPECT_EQ(t2_rd_u8(T2_MENU_PALETTE_ADDR + 100), 100 % 64);
}

TEST_F(Resources, AShortPaletteIsSaidAndTheRestStays) {
    small_folder({{"GRAF1/SHORT.COL", Bytes(100, 63)}});
    for (GuestAddr i = 0; i < T2_PALETTE_SIZE; i++) t2_wr_u8(T2_MENU_PALETTE_ADDR + i, (uint8_t)(i % 64));
    t2m_select_container(str(0x301000, "gfx\\graf1.dat"));
    testing::internal::CaptureStderr();
    t2m_load_palette(str(0x301100, "short"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "menu: build/dec/GRAF1/SHORT.COL is cut short (100 of 768 bytes); the rest of the palette stays as it "
              "was\n");
    // Bytes 0 to 99 come from the file, so byte 99 changes from 35 to 63, while byte 100 keeps its
    // old 36. The two checks stand on either side of the cut.
    EXPECT_EQ(t2_rd_u8(T2_MENU_PALETTE_ADDR + 99), 63);
    EXPECT_EQ(t2_rd_u8(T2_MENU_PALETTE_ADDR + 100), 100 % 64);
}

TEST_F(Resources, AListedObjectIsNotLetGo) {
    ScopedEnv log("GV_T2MLOG", "1");
    const GuestAddr a = 0x300100, b = 0x300108;
    ASSERT_EQ(t2_obj_register(str(0x301000, "one"), a), 0);
    ASSERT_EQ(t2_obj_register(str(0x301000, "two"), b), 0);
    // An object in the draw list is still going to be drawn, so its release must be refused and
    // logged. The second object is not listed and shows that an ordinary release works.
    t2m_drawlist_add(a);
    testing::internal::CaptureStdout();
    t2m_obj_release(a);
    t2m_obj_release(b);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(t2_obj_record(row(a)), 0u);
    EXPECT_EQ(t2_obj_record(row(b)), 0u);
    // The record's address is only known at run time, so it is written into the expected line.
    // Only the start of the output is compared, which leaves room for further log lines.
    const std::string expect = "menu: let go of object 0 (record 0x" + [&] {
        char t[16];
        std::snprintf(t, sizeof t, "%x", t2_obj_record(0));
        return std::string(t);
    }() + ", in the list at 0)\n";
    EXPECT_EQ(out.substr(0, expect.size()), expect) << out;
}

TEST_F(Resources, TheTextsKeepToTheirTable) {
    std::string text;
    // 600 lines are more than the table can take: it has 500 words, and the last is kept for the
    // closing -1. The last text to fit is therefore number 498.
    for (int n = 0; n < 600; n++) text += numbered("LINE ", n) + "\r\n";
    small_folder({{"LOCAL/STRINGS.TXT", Bytes(text.begin(), text.end())}});
    // A guard value in another table, which would be lost if the extra lines were written past the
    // end of this one.
    t2_wr_u32(T2_ATTRACT_TABLE_ADDR, 0x1234);
    ASSERT_EQ(in_menu([&] { t2m_load_by_codes(list({3})); }), 0);
    EXPECT_EQ(guest_text(t2_rd_u32(T2_STRINGS_TABLE_ADDR + 4 * 498)), "LINE 498");
    EXPECT_EQ(t2_rd_i32(T2_STRINGS_TABLE_ADDR + 4 * 499), -1) << "the table's last word";
    EXPECT_EQ(t2_rd_u32(T2_ATTRACT_TABLE_ADDR), 0x1234u) << "the attract texts' table untouched";
}

TEST_F(Resources, AFailingServiceEndsTheProgramWithAFailure) {
    ScopedEnv menu3d("GV_T2MENU3D", "1"), direct("GV_NOMENU", "1");
    // The folder exists but holds only an unrelated file, so it is the font of code 1 that cannot
    // be read.
    small_folder({{"GRAF1/OTHER.BIN", Bytes{1}}});
    in_menu([&] { t2m_load_by_codes(list({1})); });
    ASSERT_EQ(t2m_menu_failed(), 1);
    // The whole menu on that folder: its first picture's font is not there.
    testing::internal::CaptureStderr();
    // The failure has to come all the way out as the front end's result 1, not only as the menu's
    // own flag.
    EXPECT_EQ(drv_front_end_sequel(), 1);
    testing::internal::GetCapturedStderr();
}

TEST_F(Resources, TheBlockListsGiveBackWhatLiesInThePool) {
    // One word points to a real pool block and the other to an address outside the pool. The
    // release must pass over the second, which has no pool header to mark as free.
    const GuestAddr block = t2_pool_alloc(64);
    t2_wr_u32(T2_BLOCK_LISTS_ADDR + 4 * 7, block);
    t2_wr_u32(T2_BLOCK_LISTS_ADDR + 4 * 419, 0x120000);  // not in the pool
    t2m_release_block_lists();
    EXPECT_EQ(t2_get(block - T2_POOL_HEADER, T2POOL_FREE), 1);
    // Releasing frees the blocks but leaves the old addresses in the lists, so clearing has to
    // follow. In the other order the addresses would be gone before the blocks could be given
    // back.
    EXPECT_EQ(t2_rd_u32(T2_BLOCK_LISTS_ADDR + 4 * 7), block) << "the words stay";
    t2_clear_block_lists();
    EXPECT_EQ(t2_rd_u32(T2_BLOCK_LISTS_ADDR + 4 * 419), 0u);
}

}  // namespace
