#include "platform/settings.h"
#include "world/picture.h"
#include "world_fixture.h"

namespace {

struct PictureTest : WorldTest {
    void TearDown() override {
        g_geom = ScreenGeometry{};
        WorldTest::TearDown();
    }
};

void add(Bytes &b, const Bytes &more) {
    for (uint8_t v : more) b.push_back(v);
}

MkPalette8 grey_palette() {
    MkPalette8 p{};
    for (int i = 0; i < 256; i++) p[3 * (size_t)i] = p[3 * (size_t)i + 1] = p[3 * (size_t)i + 2] = (uint8_t)i;
    return p;
}

// A PCX header for w x h with `per_line` bytes per row, then the given data and the palette.
Bytes pcx(int w, int h, int per_line, const Bytes &data) { return mk_pcx_coded(w, h, per_line, data, grey_palette()); }

}  // namespace

TEST_F(PictureTest, TheWriterAndTheRgbReaderAgree) {
    Bytes px(40 * 3);
    for (size_t i = 0; i < px.size(); i++) px[i] = (uint8_t)(i % 7 == 0 ? 200 : i % 5);  // 200 needs a run code
    std::string path = put("A.PCX", mk_pcx_bytes(40, 3, px, grey_palette()));
    RgbPicture pic{};
    ASSERT_EQ(pic_load_pcx_rgb(&pic, path.c_str()), 0);
    ASSERT_EQ(pic.width, 40);
    ASSERT_EQ(pic.height, 3);
    for (size_t i = 0; i < px.size(); i++) ASSERT_EQ(pic.pixels[3 * i + 1], px[i]) << i;
}

TEST_F(PictureTest, RunLengthRules) {
    // Row 0: a run of count 0 (eats its value), 1, 2, a run of 3 x 9 cut at the row end (width 4).
    // Row 1 starts with the next byte.
    Bytes data = {0xC0, 77, 1, 2, 0xC3, 9, 5, 6, 7, 8};
    Bytes padded = pcx(4, 2, 4, data);
    padded.insert(padded.end() - 769, 900, 0);  // longer than 896 bytes
    std::string path = put("R.PCX", padded);
    RgbPicture pic{};
    ASSERT_EQ(pic_load_pcx_rgb(&pic, path.c_str()), 0);
    const uint8_t want[8] = {1, 2, 9, 9, 5, 6, 7, 8};
    for (int i = 0; i < 8; i++) EXPECT_EQ(pic.pixels[3 * i], want[i]) << i;
}

TEST_F(PictureTest, DataPastThePicturesHeightIsNotDecoded) {
    // Three rows of data for a picture of two rows: nothing lands past them.
    Bytes data(3 * 8, 33);
    Bytes file = pcx(8, 2, 8, data);
    file.insert(file.end() - 769, 900, 44);
    std::string path = put("H.PCX", file);
    RgbPicture pic{};
    ASSERT_EQ(pic_load_pcx_rgb(&pic, path.c_str()), 0);
    EXPECT_EQ(pic.height, 2);
    EXPECT_EQ(pic.pixels[3 * 15], 33);
}

// A picture whose rows run out before its palette was cut short: what is
// there is shown, and one line names the file.
TEST_F(PictureTest, APictureCutShortIsNamed) {
    Bytes data(30 * 40);
    for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(1 + i % 100);  // no run codes: 40 bytes a row
    const Bytes whole = pcx(40, 30, 40, data);
    RgbPicture pic{};
    std::string path = put("W.PCX", whole);
    EXPECT_EQ(printed([&] { ASSERT_EQ(pic_load_pcx_rgb(&pic, path.c_str()), 0); }).err, "");
    // 1500 bytes: 603 bytes of rows before the last 769, 15 rows and a bit.
    path = put("C.PCX", Bytes(whole.begin(), whole.begin() + 1500));
    Printed p = printed([&] { ASSERT_EQ(pic_load_pcx_rgb(&pic, path.c_str()), 0); });
    EXPECT_EQ(p.err, "note: " + path + " is cut short: 15 of its 30 rows; the rest stays black\n");
    EXPECT_EQ(pic.height, 30);
}

TEST_F(PictureTest, HeadersThatDoNotFitAreRefused) {
    Bytes ok = pcx(8, 2, 8, Bytes(900, 1));
    struct Case {
        const char *what;
        size_t at;
        uint8_t value;
        int rgb, indexed;
    };
    for (Case c : {Case{"fine", 0, 0x0A, 0, 1}, Case{"no 0x0A", 0, 0x0B, -1, 1}, Case{"xmax 5000", 9, 0x13, -1, 1},
                   Case{"ymax < ymin", 6, 9, -1, 1}}) {
        Bytes b = ok;
        b[c.at] = c.value;
        std::string path = put("B.PCX", b);
        RgbPicture pic{};
        EXPECT_EQ(pic_load_pcx_rgb(&pic, path.c_str()), c.rgb) << c.what;
        uint8_t pixels[320 * 200];
        uint32_t pal[256];
        EXPECT_EQ(pic_load_pcx_indexed(path.c_str(), pixels, pal), c.indexed) << c.what;
    }
    std::string tiny = put("T.PCX", Bytes(ok.begin(), ok.begin() + 896));
    RgbPicture pic{};
    EXPECT_EQ(pic_load_pcx_rgb(&pic, tiny.c_str()), -1);
    EXPECT_EQ(pic_load_pcx_rgb(&pic, (tmp / "none.PCX").c_str()), -1);
}

TEST_F(PictureTest, TheIndexedReaderKeepsToTheScreen) {
    Bytes px(330 * 210);
    for (int y = 0; y < 210; y++)
        for (int x = 0; x < 330; x++) px[(size_t)(y * 330 + x)] = (uint8_t)(x < 320 && y < 200 ? (x + y) % 100 : 250);
    std::string path = put("W.PCX", mk_pcx_bytes(330, 210, px, grey_palette()));
    std::vector<uint8_t> screen(320 * 200 + 64, 7);
    uint32_t pal[256];
    ASSERT_EQ(pic_load_pcx_indexed(path.c_str(), screen.data(), pal), 1);
    EXPECT_EQ(screen[5 * 320 + 319], (5 + 319) % 100);
    EXPECT_EQ(screen[199 * 320 + 3], (199 + 3) % 100);
    EXPECT_EQ(screen[320 * 200], 7) << "nothing below row 200";
    EXPECT_EQ(pal[3], 0xFF030303u);
}

TEST_F(PictureTest, PkcSkipsAndCopies) {
    Bytes b;
    mk_put_i32(b, -10);
    mk_put_i32(b, 3);
    add(b, Bytes{7, 8, 9});
    std::string path = put("P.PKC", b);
    std::vector<int16_t> buf(64000, 5);
    EXPECT_EQ(pic_load_pkc(path.c_str(), buf.data()), 1);
    for (int i = 0; i < 10; i++) EXPECT_EQ(buf[(size_t)i], -1);
    EXPECT_EQ(buf[10], 7);
    EXPECT_EQ(buf[12], 9);
    EXPECT_EQ(buf[13], -1);
    EXPECT_EQ(buf[63999], -1);

    // Ends inside a run: the pixels read so far stay.
    Bytes cut;
    mk_put_i32(cut, 5);
    add(cut, Bytes{1, 2});
    path = put("C.PKC", cut);
    EXPECT_EQ(pic_load_pkc(path.c_str(), buf.data()), 1);
    EXPECT_EQ(buf[1], 2);
    EXPECT_EQ(buf[2], -1);

    // A skip of the largest size, a run past the end: nothing outside the buffer.
    Bytes huge;
    mk_put_i32(huge, INT32_MIN);
    mk_put_i32(huge, 4);
    add(huge, Bytes{1, 1, 1, 1});
    path = put("K.PKC", huge);
    EXPECT_EQ(pic_load_pkc(path.c_str(), buf.data()), 1);
    Bytes late;
    mk_put_i32(late, -63998);
    mk_put_i32(late, 5);
    add(late, Bytes{4, 4, 4, 4, 4});
    path = put("L.PKC", late);
    EXPECT_EQ(pic_load_pkc(path.c_str(), buf.data()), 1);
    EXPECT_EQ(buf[63999], 4);

    std::vector<int16_t> round(64000, -1);
    for (int i = 100; i < 400; i++) round[(size_t)i] = (int16_t)(i % 256);
    path = put("M.PKC", mk_pkc_bytes(round));
    EXPECT_EQ(pic_load_pkc(path.c_str(), buf.data()), 1);
    EXPECT_EQ(std::vector<int16_t>(buf.begin(), buf.end()), round);

    std::string missing = tmp / "noneL.PKC";
    Printed p = printed([&] { EXPECT_EQ(pic_load_pkc(missing.c_str(), buf.data()), 0); });
    EXPECT_EQ(p.err, "note: no picture at " + missing + "\n");
    EXPECT_EQ(buf[10], -1);
}

TEST_F(PictureTest, HighResolutionNames) {
    EXPECT_STREQ(pic_hires_name("build/dec/GAME/COCK03L.PKC"), "build/dec/GAME/COCK03L.PKC");
    g_geom.scale = 2;
    EXPECT_STREQ(pic_hires_name("build/dec/GAME/COCK03L.PKC"), "build/dec/GAME/COCK03H.PKC");
    EXPECT_STREQ(pic_hires_name("build/dec/GAME/IMPRES.PKC"), "build/dec/GAME/IMPRES.PKC");
    EXPECT_STREQ(pic_hires_name("a.L/bL"), "a.L/bL") << "the L before the last dot only";
    EXPECT_STREQ(pic_hires_name("L.x"), "H.x");
    // Four results stay valid together.
    const char *a = pic_hires_name("1L.A");
    const char *b = pic_hires_name("2L.A");
    const char *c = pic_hires_name("3L.A");
    const char *d = pic_hires_name("4L.A");
    EXPECT_STREQ(a, "1H.A");
    EXPECT_STREQ(b, "2H.A");
    EXPECT_STREQ(c, "3H.A");
    EXPECT_STREQ(d, "4H.A");
    // At scale 2 the .PKC buffer is four times as large and the H file is read.
    std::vector<int16_t> pixels(256000, 0);
    Bytes b2;
    mk_put_i32(b2, -255990);
    mk_put_i32(b2, 2);
    add(b2, Bytes{3, 3});
    put("XH.PKC", b2);
    EXPECT_EQ(pic_load_pkc((tmp / "XL.PKC").c_str(), pixels.data()), 1);
    EXPECT_EQ(pixels[255991], 3);
}
