// Guest files, the choice file, string lists and V652 pictures.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "mkgame.h"
#include "platform/env.h"
#include "sequel/runtime/exits.h"
#include "sequel/runtime/files.h"
#include "sequel_fixture.h"

namespace {

// Drives the guest file calls, the saved choice file and the loaders built on them, using small
// files made in a temporary folder. An open fills a guest control block, which reads and the close
// then take by address: length at +8, position at +12, and at +172 a state that turns from 0 to 4
// at the end of the data. The choice file goes by slot numbers instead, and its bytes reach the
// disk at the close. Picture loads run inside t2_menu_run, because a failed one leaves the menu
// instead of returning.
constexpr GuestAddr kCtl = 0x300000;
constexpr GuestAddr kPath = 0x301000;
constexpr GuestAddr kName = 0x301100;
constexpr GuestAddr kDst = 0x302000;

struct FilesTest : SequelFolderTest {
    int open(const std::string &path, const std::string &name, GuestAddr ctl = kCtl) {
        return t2_file_open(ctl, str(kPath, path), str(kName, name));
    }
};

TEST_F(FilesTest, ContainerNames) {
    // The container is the last part of the path after a slash, backslash or colon, cut at its dot
    // and upper-cased: d:/x/y/menu1.spr gives MENU1. At most 15 characters are kept, which with
    // the terminator fill the 16 bytes of out.
    struct Case {
        const char *path, *want;
    } cases[] = {
        {"C:\\tarvok2\\gfx\\cars121.dat", "CARS121"},
        {"d:/x/y/menu1.spr", "MENU1"},
        {"local", "LOCAL"},
        {"a:b", "B"},
        {"dir\\.hidden", ""},
        {"dir\\", ""},
        {"abcdefghijklmnopqrst.dat", "ABCDEFGHIJKLMNO"},
    };
    for (const Case &c : cases) {
        char out[16];
        t2_guest_name_to_container(str(kPath, c.path), out);
        EXPECT_STREQ(out, c.want) << c.path;
    }
}

TEST_F(FilesTest, OpenReadsTheWholeMember) {
    put("CARS121/AUTO1.3DX", "0123456789");
    env_set("GV_T2MLOG", "1");
    testing::internal::CaptureStdout();
    ASSERT_EQ(open("C:\\game\\gfx\\cars121.dat", "auto1.3dx"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "menu: open build/dec/CARS121/AUTO1.3DX (C:\\game\\gfx\\cars121.dat, auto1.3dx)\n");
    env_unset("GV_T2MLOG");
    EXPECT_EQ(t2_rd_i32(kCtl + 8), 10);
    EXPECT_EQ(t2_rd_i32(kCtl + 12), 0);
    EXPECT_EQ(t2_rd_i32(kCtl + 172), 0);
    EXPECT_EQ(t2_file_read(kCtl, kDst, 4), 4);
    EXPECT_EQ(t2_rd_u32(kDst), 0x33323130u);
    EXPECT_EQ(t2_rd_i32(kCtl + 12), 4);
    EXPECT_EQ(t2_file_read(kCtl, kDst, 100), 6);
    EXPECT_EQ(t2_file_read(kCtl, kDst, 100), 0);
    EXPECT_EQ(t2_file_read(kCtl, kDst, -1), 0);
    t2_file_close(kCtl);
    EXPECT_EQ(t2_file_read(kCtl, kDst, 4), 0);
    t2_file_close(kCtl);  // nothing
}

TEST_F(FilesTest, MissingAndRefusedNames) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(open("x\\local.dat", "none.txt"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "menu: no build/dec/LOCAL/NONE.TXT\n");
    // This file lies one level above LOCAL's members, so a name that climbed out with .. would aim
    // at something real. The exact text compared below shows a refusal, not a failed lookup.
    put("SECRET.TXT", "no");
    for (const char *bad : {"../SECRET.TXT", "..", "a/b", "a\\b"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(open("x\\local.dat", bad), 1) << bad;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("tarvok 2: the file name \"") + bad + "\" is refused\n");
    }
}

TEST_F(FilesTest, SlotsAreReusedAndTheNinthFails) {
    put("LOCAL/A.TXT", "first");
    put("LOCAL/B.TXT", "second!");
    ASSERT_EQ(open("local", "a.txt"), 0);
    ASSERT_EQ(open("local", "b.txt"), 0);  // the same block: its slot again
    EXPECT_EQ(t2_rd_i32(kCtl + 8), 7);
    // Blocks lie 0x200 apart, past the state word at +172. With kCtl still open these seven fill
    // all eight slots, so the next block gets 1 and no message.
    for (int i = 1; i < 8; i++) ASSERT_EQ(open("local", "a.txt", kCtl + 0x200 * i), 0) << i;
    testing::internal::CaptureStderr();
    EXPECT_EQ(open("local", "a.txt", kCtl + 0x200 * 8), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    t2_file_close(kCtl + 0x200);
    EXPECT_EQ(open("local", "a.txt", kCtl + 0x200 * 8), 0);
}

TEST_F(FilesTest, WordsAndLines) {
    put("LOCAL/W.TXT", "a  b\r\n\tc");
    ASSERT_EQ(open("local", "w.txt"), 0);
    // Mode 0 gives words: a run of spaces, tabs and line ends counts as one gap, so neither the
    // double space nor the CR, LF and tab yield an empty word.
    for (const char *w : {"a", "b", "c"}) {
        EXPECT_EQ(t2_file_read_line(kCtl, kDst, 0), 0);
        EXPECT_EQ(guest_text(kDst), w);
    }
    EXPECT_EQ(t2_rd_i32(kCtl + 172), 4);  // as soon as c was returned
    EXPECT_EQ(t2_file_read_line(kCtl, kDst, 0), -1);

    put("LOCAL/L.TXT", "one\r\n\r\nlast");
    ASSERT_EQ(open("local", "l.txt"), 0);
    EXPECT_EQ(t2_file_read_line(kCtl, kDst, 1), 0);
    EXPECT_EQ(guest_text(kDst), "one");
    // In mode 1 an empty line is a result of its own: 0 with empty text, not the -1 of the end.
    EXPECT_EQ(t2_file_read_line(kCtl, kDst, 1), 0);
    EXPECT_EQ(guest_text(kDst), "");
    EXPECT_EQ(t2_rd_i32(kCtl + 172), 0);
    EXPECT_EQ(t2_file_read_line(kCtl, kDst, 1), 0);
    EXPECT_EQ(guest_text(kDst), "last");
    EXPECT_EQ(t2_rd_i32(kCtl + 172), 4);
    EXPECT_EQ(t2_rd_i32(kCtl + 12), 11);
    EXPECT_EQ(t2_file_read_line(kCtl, kDst, 1), -1);
    EXPECT_EQ(t2_file_read_line(kCtl + 4, kDst, 1), -1);  // not open
}

TEST_F(FilesTest, ALongLineNeverPassesItsRoom) {
    put("LOCAL/L.TXT", std::string(5000, 'x') + "\nnext\n");
    ASSERT_EQ(open("local", "l.txt"), 0);
    // The fill marks bytes that no read may touch. With the default room a line takes 255
    // characters and a terminator, kDst to kDst + 255, so the byte at +256 must still be 0xEE.
    t2_guest_fill(kDst, 0x2000, 0xEE);
    EXPECT_EQ(t2_file_read_line(kCtl, kDst, 1), 0);
    EXPECT_EQ(guest_text(kDst), std::string(255, 'x'));
    EXPECT_EQ(t2_rd_u8(kDst + 256), 0xEE);
    // The other 4745 x's were dropped rather than left for this call, which starts on the next
    // line. Room 3 means two characters and a terminator.
    EXPECT_EQ(t2_file_read_line(kCtl, kDst, 1, 3), 0);
    EXPECT_EQ(guest_text(kDst), "ne");
    EXPECT_EQ(t2_rd_u8(kDst + 3), 'x');  // from the line before, untouched
}

TEST_F(FilesTest, ChoiceFile) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_file_open_choice(str(kPath, "c:\\config\\other.dat"), str(kName, "rb")), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarvok 2: the menu opened \"c:\\config\\other.dat\", which the port does not keep\n");
    EXPECT_EQ(t2_file_open_choice(str(kPath, "\\config\\CHOICE.DAT"), str(kName, "rb")), 0);  // not there yet
    int w = t2_file_open_choice(str(kPath, "%s\\config\\choice.dat"), str(kName, "wb"));
    ASSERT_EQ(w, 1);
    EXPECT_EQ(t2_choice_read(w, nullptr, 0), 0u);
    char none[4];
    EXPECT_EQ(t2_choice_read(w, none, sizeof none), 0u) << "a slot opened for writing is not read";
    EXPECT_EQ(t2_choice_write(w, "kept", 4), 4u);
    EXPECT_FALSE(file_exists(tmp / "home/gravlin.t2choice"));  // written beside it until closed
    EXPECT_EQ(t2_choice_close(w), 1);
    EXPECT_EQ(read_text(tmp / "home/gravlin.t2choice"), "kept");
    int slots[4];
    // Slot 1 was freed by the close above, so four opens take 1 to 4 and a fifth gets 0. Several
    // readers may hold the file at once.
    for (int i = 0; i < 4; i++) slots[i] = t2_file_open_choice(str(kPath, "choice.dat"), str(kName, "rb"));
    EXPECT_EQ(slots[0], 1);
    EXPECT_EQ(slots[3], 4);
    EXPECT_EQ(t2_file_open_choice(str(kPath, "choice.dat"), str(kName, "rb")), 0);  // no slot free
    char back[8] = {};
    EXPECT_EQ(t2_choice_read(2, back, sizeof back), 4u);
    EXPECT_STREQ(back, "kept");
    EXPECT_EQ(t2_choice_write(2, "x", 1), 0u) << "a slot opened for reading is not written";
    EXPECT_EQ(t2_choice_close(2), 1);
    EXPECT_EQ(t2_choice_close(2), 0);
    EXPECT_EQ(t2_choice_read(2, back, sizeof back), 0u) << "a closed slot";
    EXPECT_EQ(t2_choice_read(0, back, sizeof back), 0u);
    EXPECT_EQ(t2_choice_write(5, "x", 1), 0u);
    // Slot 2 is free again, so this 0 comes from the unknown mode and not from a lack of slots.
    EXPECT_EQ(t2_file_open_choice(str(kPath, "choice.dat"), str(kName, "q")), 0);
}

// The choices are saved as every save: a link at the old fixed temporary's
// name or at the file's own is never written through.
TEST_F(FilesTest, TheChoiceFileIsNeverWrittenThroughALink) {
    const std::string home = tmp / "home", outside = tmp / "outside";
    write_text(outside, "not ours");
    for (const char *link : {"gravlin.t2choice.tmp", "gravlin.t2choice"})
        ASSERT_EQ(symlink(outside.c_str(), (home + "/" + link).c_str()), 0);
    const int w = t2_file_open_choice(str(kPath, "choice.dat"), str(kName, "wb"));
    ASSERT_EQ(w, 1);
    EXPECT_EQ(t2_choice_write(w, "choices", 7), 7u);
    EXPECT_EQ(t2_choice_close(w), 1);
    EXPECT_EQ(read_text(outside), "not ours");
    EXPECT_EQ(read_text(home + "/gravlin.t2choice"), "choices");
    struct stat st;
    // lstat looks at the name itself. stat would follow a link to the outside file, which is
    // regular too, and the test could not tell the two apart.
    ASSERT_EQ(lstat((home + "/gravlin.t2choice").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(lstat((home + "/gravlin.t2choice.tmp").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the planted link is left alone";
}

TEST_F(FilesTest, AChoiceSaveThatFailsIsSaidAndTheOldFileStays) {
    write_text(tmp / "home/gravlin.t2choice", "old");
    // Appending reads the old file first; a write past the bound fails.
    int a = t2_file_open_choice(str(kPath, "choice.dat"), str(kName, "ab"));
    ASSERT_EQ(a, 1);
    EXPECT_EQ(t2_choice_write(a, "+more", 5), 5u);
    EXPECT_EQ(t2_choice_close(a), 1);
    EXPECT_EQ(read_text(tmp / "home/gravlin.t2choice"), "old+more");

    // A home below a file: the save cannot be made; said once, with why.
    write_text(tmp / "file", "x");
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "file/home").c_str());
    testing::internal::CaptureStderr();
    // Opening and writing still succeed because the bytes are held until the close, which finds
    // the folder below a plain file and gives 0. The second round shows that the repeated failure
    // adds no second line.
    for (int i = 0; i < 2; i++) {
        const int w = t2_file_open_choice(str(kPath, "choice.dat"), str(kName, "wb"));
        ASSERT_EQ(w, 1);
        EXPECT_EQ(t2_choice_write(w, "new", 3), 3u);
        EXPECT_EQ(t2_choice_close(w), 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: cannot write " + (tmp / "file/home/gravlin.t2choice") + " (not a directory)\n");
    EXPECT_EQ(read_text(tmp / "home/gravlin.t2choice"), "old+more");
}

TEST_F(FilesTest, StringLists) {
    put("LOCAL/STRINGS.TXT", "* a comment\r\nfirst\r\n\r\nthird line\r\n*x\r\nlast");
    menu_pool();
    GuestAddr out = 0x303000;
    // Lines starting with * are left out and CR LF is cut off, while the empty line becomes an
    // empty string. out receives one 4-byte address per kept line and then -1, here at +16 after
    // four.
    GuestAddr block = t2_load_string_list(str(kName, "strings"), out);
    ASSERT_NE(block, 0u);
    // The word 16 bytes below the block is its size with the 16-byte header: 23 rounded up to 32,
    // plus 16, is 48.
    EXPECT_EQ(t2_rd_i32(block - 16), 48);  // 6 + 1 + 11 + 5 = 23 bytes
    const char *want[] = {"first", "", "third line", "last"};
    for (int i = 0; i < 4; i++) EXPECT_EQ(guest_text(t2_rd_u32(out + 4 * i)), want[i]);
    EXPECT_EQ(t2_rd_u32(out), block);
    EXPECT_EQ(t2_rd_i32(out + 16), -1);
    EXPECT_EQ(t2_scratch_top(), 0x890000u);

    put("LOCAL/STARS.TXT", "*a\n*b\n");
    // With no line kept the text needs 0 bytes, yet the block is not null, so a caller can tell an
    // empty list from a failed load, which gives 0.
    block = t2_load_string_list(str(kName, "stars"), out);
    EXPECT_EQ(t2_rd_i32(block - 16), 32);  // a 16-byte block
    EXPECT_EQ(t2_rd_i32(out), -1);

    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_load_string_list(str(kName, "none"), out), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "menu: no build/dec/LOCAL/NONE.TXT\n"
                                                      "menu: a file could not be read (record 0x890100)\n");
    EXPECT_EQ(t2_rd_i32(out), -1);
}

// The kind, 12 filler bytes, the pixel count at 16 and a zero at 20 make the 24-byte header; the
// palette follows from 24 and the pixels from 792, so 10 pixels make 802 bytes. Palette and pixel
// values follow from their place, so a shifted copy shows.
Bytes v652(uint32_t pixels, bool magic = true) {
    Bytes b = mk_bytes(magic ? "V652" : "V651");
    for (int i = 4; i < 16; i++) b.push_back((uint8_t)i);
    mk_put_u32(b, pixels);
    mk_put_u32(b, 0);
    for (int i = 0; i < 768; i++) b.push_back((uint8_t)(i % 64));
    for (uint32_t i = 0; i < pixels; i++) b.push_back((uint8_t)(i + 1));
    return b;
}

struct PictureTest : FilesTest {
    struct Ctx {
        PictureTest *t;
        GuestAddr pic;
    };
    static void load(void *p) {
        Ctx *c = (Ctx *)p;
        t2_load_picture(c->pic, c->t->str(kPath, "gfx\\graf1.dat"), c->t->str(kName, "bkg_1l.bkk"));
    }
    // The error word is set to 9 beforehand and t2_menu_run hands it back: 9 means the load came
    // to its end, 0 that it left the menu on a failure.
    int run_load(GuestAddr pic) {
        Ctx c{this, pic};
        t2_set_error_word(9);
        return t2_menu_run(load, &c, nullptr);
    }
};

TEST_F(PictureTest, LoadsPaletteAndPixels) {
    mk_write_file(tmp / "game/GRAF1/BKG_1L.BKK", v652(10));
    t2_pool_setup();
    GuestAddr pic = 0x304000;
    EXPECT_EQ(run_load(pic), 9);  // no exit: the error word stays
    // The picture record holds the pixel address at +0, the palette address at +4 and a copy of
    // the 24-byte header from +8, so the file's size word at 16 is read at 8 + 16.
    GuestAddr pixels = t2_rd_u32(pic), palette = t2_rd_u32(pic + 4);
    ASSERT_NE(pixels, 0u);
    ASSERT_NE(palette, 0u);
    EXPECT_EQ(t2_rd_u32(pic + 8), 0x32353656u);
    EXPECT_EQ(t2_rd_u32(pic + 8 + 16), 10u);
    EXPECT_EQ(t2_rd_u8(palette + 65), 1);
    EXPECT_EQ(t2_rd_u8(pixels + 9), 10);
    EXPECT_EQ(t2_rd_i32(palette - 16), 784);
}

TEST_F(PictureTest, FailuresLeaveTheMenu) {
    t2_pool_setup();
    GuestAddr pic = 0x304000;
    Bytes short_header = v652(10);
    short_header.resize(20);
    const struct {
        const char *what;
        Bytes file;  // empty: no file
        const char *line;
    } cases[] = {
        {"no file", {}, "menu: a file could not be read (record 0x890000)\n"},
        {"another kind", v652(10, false), "menu: build/dec/GRAF1/BKG_1L.BKK is no V652 picture\n"},
        {"a short header", short_header, "menu: build/dec/GRAF1/BKG_1L.BKK is cut short in its header (20 of 24 bytes)\n"},
    };
    for (const auto &c : cases) {
        std::filesystem::remove(tmp / "game/GRAF1/BKG_1L.BKK");
        if (!c.file.empty()) mk_write_file(tmp / "game/GRAF1/BKG_1L.BKK", c.file);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_load(pic), 0) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.line), std::string::npos) << c.what << ": " << err;
        // A failed load leaves the pixel address 0, and leaving the menu from inside it must still
        // give back the scratch area.
        EXPECT_EQ(t2_rd_u32(pic), 0u) << c.what;
        EXPECT_EQ(t2_scratch_top(), 0x890000u) << c.what;
    }
}

// A picture holding less than its header gives keeps what it holds, and
// says so: its size word is what the pixel block holds (the drawing reads
// no further), and no size from a damaged header reaches the pool.
TEST_F(PictureTest, APictureCutShortKeepsWhatItHolds) {
    t2_pool_setup();
    GuestAddr pic = 0x304000;
    Bytes cut = v652(10), huge = v652(3), no_palette = v652(10);
    // Cutting 4 of 802 bytes leaves 6 of the 10 pixels. Four size bytes of 0xFF give 4294967295,
    // and adding the 792 bytes before the pixels gives 4294968087, a sum that needs more than 32
    // bits. The last file ends after 100 palette bytes, before its first pixel.
    cut.resize(cut.size() - 4);
    huge[16] = huge[17] = huge[18] = huge[19] = 0xFF;
    no_palette.resize(24 + 100);
    const struct {
        const char *what;
        Bytes file;
        uint32_t kept;
        const char *line;
    } cases[] = {
        {"four pixels short", cut, 6,
         "menu: build/dec/GRAF1/BKG_1L.BKK is cut short (798 of 802 bytes); what is missing of its picture is not "
         "drawn\n"},
        {"a size of 4 GB", huge, 3,
         "menu: build/dec/GRAF1/BKG_1L.BKK is cut short (795 of 4294968087 bytes); what is missing of its picture is "
         "not drawn\n"},
        {"in its palette", no_palette, 0,
         "menu: build/dec/GRAF1/BKG_1L.BKK is cut short (124 of 802 bytes); what is missing of its picture is not "
         "drawn\n"},
    };
    for (const auto &c : cases) {
        mk_write_file(tmp / "game/GRAF1/BKG_1L.BKK", c.file);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_load(pic), 9) << c.what;  // no exit: the error word stays
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.what;
        EXPECT_EQ(t2_rd_u32(pic + 8 + 16), c.kept) << c.what;
        const GuestAddr pixels = t2_rd_u32(pic), palette = t2_rd_u32(pic + 4);
        ASSERT_NE(pixels, 0u) << c.what;
        for (uint32_t i = 0; i < c.kept; i++) EXPECT_EQ(t2_rd_u8(pixels + i), i + 1) << c.what << " " << i;
        // The palette as far as the file goes, black after.
        EXPECT_EQ(t2_rd_u8(palette + 65), c.file.size() > 24 + 65 ? 1 : 0) << c.what;
        // Byte 700 lies at 724 in the file: 700 % 64 = 60 where the palette is whole, 0 in the
        // file of 124 bytes. Byte 65, at 89, is present in all three.
        EXPECT_EQ(t2_rd_u8(palette + 700), c.file.size() > 24 + 700 ? 700 % 64 : 0) << c.what;
    }
}

}  // namespace
