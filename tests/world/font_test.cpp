/*
 * Builds font and sprite files in memory, hands them to the parsers whole, cut short or altered,
 * and compares the parsed tables with the values they were built from. The parser tests fill a
 * local FontAssets. The loader tests write a game folder, point the loader at it with use_game,
 * run font_load_assets and then read the shared g_font and the captured standard error. Order
 * matters there: folder, scale and file names have to be set before the load that is to use them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../platform/record_fixture.h"
#include "mk_hud.h"
#include "platform/settings.h"
#include "world/font.h"

namespace {

// Made from the vector's own pointer and length, so the Bytes must outlive the span and must not
// be resized while it is in use.
ByteSpan span(const Bytes &b) { return ByteSpan{b.data(), b.size()}; }

// A font of n sets of two glyphs each (widths w0, w1) and height 3.
std::vector<MkFontSet> small_font(int n, int w0 = 3, int w1 = 4) {
    std::vector<MkFontSet> sets;
    for (int i = 0; i < n; i++) {
        MkFontSet s;
        s.height = 3;
        // Sets start at different characters, so `first` tells them apart: set 3 starts at 'D'.
        s.first = 'A' + i;
        for (int w : {w0, w1}) {
            MkGlyph g;
            g.width = w;
            // One nibble per dot, so the count is height times width; the 3 here must stay equal
            // to the height set above.
            for (int k = 0; k < 3 * w; k++) g.nibbles.push_back((uint8_t)(k % 16));
            s.glyphs.push_back(g);
        }
        sets.push_back(s);
    }
    return sets;
}

}  // namespace

struct FontTest : RecordTest {};

TEST_F(FontTest, DemoFontReadsBack) {
    Bytes b = mk_fnt_bytes(mk_demo_font(9, 1), 1);
    FontAssets f;
    ASSERT_EQ(font_parse_fnt(span(b), 1, 1, &f), 9);
    EXPECT_EQ(f.sets_loaded, 9);
    EXPECT_EQ(f.sets[0].height, 8);
    EXPECT_EQ(f.sets[1].height, 18);  // a big set: 2 x 2 dots under a blank row of them
    EXPECT_EQ(f.sets[0].first, 32);
    EXPECT_EQ(f.sets[0].count, 96);
    EXPECT_EQ(f.sets[0].widest, 6);
    EXPECT_EQ(f.sets[1].widest, 12);
    // 'A' row 0 is .###. : nibbles 0,15,15,15,0,0 in 3 bytes.
    const FontGlyph &a = f.sets[0].glyphs['A' - 32];
    EXPECT_EQ(a.width, 6);
    EXPECT_TRUE(font_glyph_fits(&f, &f.sets[0], &a));
    // The left dot sits in the high nibble: 0 and 15 pack to 0x0F, 15 and 15 to 0xFF, 0 and 0 to
    // 0x00.
    EXPECT_EQ(f.glyph_pixels[a.offset + 0], 0x0F);
    EXPECT_EQ(f.glyph_pixels[a.offset + 1], 0xFF);
    EXPECT_EQ(f.glyph_pixels[a.offset + 2], 0x00);
}

// The first byte means the set count less one in game 1 and the count itself in game 2. A 3 is
// therefore four sets in one and three in the other, and the parser has to be told the game.
// Either way 1 to 12 sets are accepted.
TEST_F(FontTest, SetCountByGame) {
    struct Case {
        int sets_written, game_written, game_read, loaded;
    } cases[] = {
        {4, 1, 1, 4},    // first byte 3: four sets in the first game
        {3, 2, 2, 3},    // first byte 3: three sets in the sequel
        {12, 1, 1, 12},  // first byte 11
        {12, 2, 2, 12},
    };
    for (const Case &c : cases) {
        Bytes b = mk_fnt_bytes(small_font(c.sets_written), c.game_written);
        FontAssets f;
        EXPECT_EQ(font_parse_fnt(span(b), c.game_read, 1, &f), c.loaded) << c.sets_written << " " << c.game_written;
        // The last set is checked because its `first` comes out right only if the sets before it
        // were read at their proper lengths.
        EXPECT_EQ(f.sets[c.loaded - 1].first, 'A' + c.loaded - 1);
    }
    Bytes b = mk_fnt_bytes(small_font(12), 1);
    b[0] = 12;  // 13 sets in the first game
    FontAssets f;
    EXPECT_EQ(font_parse_fnt(span(b), 1, 1, &f), 0);
    // The same 0 would mean one set in the first game, so the refusal depends on the game passed
    // as 2.
    b[0] = 0;  // 0 sets in the sequel
    EXPECT_EQ(font_parse_fnt(span(b), 2, 1, &f), 0);
}

// `widest` is 1 and not 0 even when both glyphs have width 0, and the font still loads.
TEST_F(FontTest, ZeroWidthGlyphsGiveWidestOne) {
    Bytes b = mk_fnt_bytes(small_font(1, 0, 0), 1);
    FontAssets f;
    ASSERT_EQ(font_parse_fnt(span(b), 1, 1, &f), 1);
    EXPECT_EQ(f.sets[0].widest, 1);
}

// `height` stays in the dots of the file (16 at scale 2), while `height_unscaled` is that divided
// by the scale: 16 / 2 = 8.
TEST_F(FontTest, HeightAtScaleOne) {
    Bytes b = mk_fnt_bytes(mk_demo_font(2, 2), 1);
    FontAssets f;
    ASSERT_EQ(font_parse_fnt(span(b), 1, 2, &f), 2);
    EXPECT_EQ(f.sets[0].height, 16);
    EXPECT_EQ(f.sets[0].height_unscaled, 8);
}

TEST_F(FontTest, TruncatedOrEmptyFontsAreRefused) {
    Bytes good = mk_fnt_bytes(small_font(2), 2);
    // Tries each length from 0 up to one byte short of the whole file; a refused font must also
    // leave no sets counted.
    for (size_t cut = 0; cut < good.size(); cut++) {
        Bytes b(good.begin(), good.begin() + (long)cut);
        FontAssets f;
        EXPECT_EQ(font_parse_fnt(span(b), 2, 1, &f), 0) << cut;
        EXPECT_EQ(f.sets_loaded, 0);
    }
    // A pixel length of 0.
    std::vector<MkFontSet> none(1);
    none[0].height = 4;
    Bytes b = mk_fnt_bytes(none, 1);
    // Swaps the last five bytes for a 32-bit zero, so that the file ends in its pixel length.
    b.resize(b.size() - 5);
    mk_put_i32(b, 0);
    FontAssets f;
    EXPECT_EQ(font_parse_fnt(span(b), 1, 1, &f), 0);
}

// The leading 0 is one set in the first game; height 8, first character 32 and a count of
// 2,147,483,647 glyphs follow. The whole file is 17 bytes (1 + 4 x 4), so the count cannot be true
// and has to be refused before memory is set aside for it.
TEST_F(FontTest, HugeGlyphCountIsRefusedWithoutAllocating) {
    Bytes b;
    mk_put_u8(b, 0);
    mk_put_i32(b, 8);
    mk_put_i32(b, 32);
    mk_put_i32(b, 0x7FFFFFFF);
    mk_put_i32(b, 4);
    FontAssets f;
    EXPECT_EQ(font_parse_fnt(span(b), 1, 1, &f), 0);
}

TEST_F(FontTest, GlyphsOutsideThePixelDataDoNotFit) {
    Bytes b = mk_fnt_bytes(small_font(1), 1);
    FontAssets f;
    ASSERT_EQ(font_parse_fnt(span(b), 1, 1, &f), 1);
    FontGlyph g = f.sets[0].glyphs[1];
    EXPECT_TRUE(font_glyph_fits(&f, &f.sets[0], &g));
    // The glyph is 4 wide and 3 high, 12 nibbles or 6 bytes; from the last byte on, only one is
    // left. `g` is a copy, so the set itself stays as parsed.
    g.offset = f.glyph_pixel_length - 1;
    EXPECT_FALSE(font_glyph_fits(&f, &f.sets[0], &g));
    g.offset = -1;
    EXPECT_FALSE(font_glyph_fits(&f, &f.sets[0], &g));
}

TEST_F(FontTest, SpriteSheets) {
    Bytes good = mk_spr_bytes(mk_demo_sprites(5, 1));
    FontAssets f;
    ASSERT_EQ(font_parse_spr(span(good), &f), 5);
    EXPECT_EQ(f.sprites[1].width, 12);
    EXPECT_EQ(f.sprites[1].height, 12);
    // Offsets count from the start of the pixel data, so sprite 1 begins right after the 64 bytes
    // of sprite 0.
    EXPECT_EQ(f.sprites[1].offset, 64);
    EXPECT_TRUE(font_sprite_fits(&f, &f.sprites[4]));
    SpriteHeader bad = f.sprites[4];
    bad.height = 1000;
    EXPECT_FALSE(font_sprite_fits(&f, &bad));

    for (size_t cut = 0; cut < good.size(); cut += 7) {
        Bytes b(good.begin(), good.begin() + (long)cut);
        FontAssets g;
        EXPECT_EQ(font_parse_spr(span(b), &g), 0) << cut;
    }
    for (int32_t count : {0, 1024, -1}) {
        Bytes b = good;
        // The count is a 32-bit number, low byte first: 1024 becomes 00 04 00 00 and -1 becomes FF
        // FF FF FF. Only 1 to 1023 sprites are accepted.
        b[0] = (uint8_t)count;
        b[1] = (uint8_t)(count >> 8);
        b[2] = b[3] = count < 0 ? 0xFF : 0;
        FontAssets g;
        EXPECT_EQ(font_parse_spr(span(b), &g), 0) << count;
    }
}

TEST_F(FontTest, LoadAssetsFromTheDemoFolderAndTheMissingNote) {
    use_game(make_game_folder(tmp));
    testing::internal::CaptureStderr();
    font_load_assets();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_font.sets_loaded, 9);
    EXPECT_EQ(g_font.sprites_loaded, 64);
    EXPECT_EQ(g_font.load_counter, 1);
    EXPECT_STREQ(g_font.texts[0], "PLACE");
    EXPECT_STREQ(g_font.texts[19], "RACE OVER");
    EXPECT_STREQ(g_font.texts[25], "PAUSED");
    EXPECT_EQ(err.find("no HUD font"), std::string::npos) << err;

    // The null second name does not stop the sprites from loading, as the 64 below shows. The font
    // of the first load must not linger: its set count drops to 0, while the load counter still
    // goes up.
    font_set_file_names("build/dec/GAME/NONE.FNT", nullptr);
    testing::internal::CaptureStderr();
    font_load_assets();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_font.sets_loaded, 0);
    EXPECT_EQ(g_font.sprites_loaded, 64);
    EXPECT_EQ(g_font.load_counter, 2);
    EXPECT_NE(err.find("note: no HUD font / sprites in build/dec/GAME\n"), std::string::npos) << err;
}

// A font or sprite file that is there but refused gets a line naming it and
// its fault; the note then names the folder the missing part was looked for
// in (not always GAME: the menus have their own).
TEST_F(FontTest, ADamagedFileIsNamedWithItsFault) {
    const std::string game = make_game_folder(tmp, 1, false);
    use_game(game);
    MkSprite a;
    a.width = a.height = 2;
    a.pixels = {1, 2, 3, 4};
    const Bytes font = mk_fnt_bytes(small_font(2), 1), sheet = mk_spr_bytes({a, a});
    FontAssets good;
    ASSERT_EQ(font_parse_fnt(span(font), 1, 1, &good), 2);
    // The pixel length is taken from a sound parse, so the expected message follows small_font if
    // that changes.
    const int32_t pixels = good.glyph_pixel_length;
    Bytes font_cut = font, sheet_cut = sheet, sheet_many = sheet;
    // The pixels are the last part of both files, so bytes taken off the end are missing there: 2
    // of the font's, and 1 of the sheet's 8 (two sprites of 2 x 2, a byte a pixel).
    font_cut.resize(font.size() - 2);
    sheet_cut.resize(sheet.size() - 1);
    sheet_many[0] = 0x00;
    sheet_many[1] = 0x04;  // 1024 sprites
    // In the first game a leading 0xFF reads as 255 + 1 = 256 sets.
    const Bytes ff(64, 0xFF);
    const std::string note = "note: no HUD font / sprites in build/dec/GRAF\n";
    const struct {
        const char *what;
        Bytes fnt, spr;  // an empty one is not there
        std::string err;
    } cases[] = {
        {"a font of 0xFF", ff, sheet,
         "note: build/dec/GRAF/BAD.FNT holds 256 font sets, outside 1..12; no text is drawn with it\n" + note},
        {"a font cut short", font_cut, sheet,
         "note: build/dec/GRAF/BAD.FNT is cut short in its glyph pixels (" + std::to_string(pixels - 2) + " of " +
             std::to_string(pixels) + " bytes); no text is drawn with it\n" + note},
        {"1024 sprites", font, sheet_many,
         "note: build/dec/GRAF/BAD.SPR holds 1024 sprites, outside 1..1023; no sprite is drawn from it\n" + note},
        {"sprites cut short", font, sheet_cut,
         "note: build/dec/GRAF/BAD.SPR is cut short in its sprite pixels (7 of 8 bytes); no sprite is drawn from it\n" +
             note},
        {"no font file", {}, sheet, note},
        {"both sound", font, sheet, ""},
    };
    for (const auto &c : cases) {
        // Clears what the case before wrote; otherwise "no font file" would find the font of
        // "sprites cut short". The result is ignored, since there may be nothing to remove.
        for (const char *f : {"/GRAF/BAD.FNT", "/GRAF/BAD.SPR"}) std::remove((game + f).c_str());
        if (!c.fnt.empty()) {
            ASSERT_TRUE(mk_write_file(game + "/GRAF/BAD.FNT", c.fnt));
        }
        if (!c.spr.empty()) {
            ASSERT_TRUE(mk_write_file(game + "/GRAF/BAD.SPR", c.spr));
        }
        // build/dec stands for the folder given to use_game: the files were written under `game`,
        // yet the messages show the name as given here.
        font_set_file_names("build/dec/GRAF/BAD.FNT", "build/dec/GRAF/BAD.SPR");
        testing::internal::CaptureStderr();
        font_load_assets();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.what;
    }
}

TEST_F(FontTest, HighResolutionReadsTheHFiles) {
    use_game(make_game_folder(tmp));
    // Has to come before the load, which picks the files by this scale.
    g_geom.scale = 2;
    testing::internal::CaptureStderr();
    font_load_assets();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(g_font.sets_loaded, 9);
    EXPECT_EQ(g_font.sets[0].height, 16);
    EXPECT_EQ(g_font.sets[0].height_unscaled, 8);
    EXPECT_EQ(g_font.sprites[0].width, 2 * mk_race_sprites(1)[0].width) << "twice the L sheet's";
}

TEST_F(FontTest, LongTextLinesRunIntoTheNextSlot) {
    std::string game = tmp / "game";
    MkGame g = mk_build_game(1, false);
    std::string forty(40, 'x');
    // Running letters show where the line is split: index 30 is 'e' and index 31 is 'f'.
    for (int i = 0; i < 40; i++) forty[i] = (char)('a' + i % 26);
    g.put("LOCAL", "GAME.TXT", mk_bytes("first\r\n" + forty + "\nlast\n"));
    std::string error;
    ASSERT_TRUE(mk_write_game(g, game, false, &error)) << error;
    use_game(game);
    // The text file has three lines, which fill slots 0 to 3, so nothing should write to slot 5.
    std::snprintf(g_font.texts[5], FONT_TEXT_SLOT, "kept");
    testing::internal::CaptureStderr();
    font_load_assets();
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(g_font.texts[0], "first");
    // A slot takes 31 characters and its terminator; the other 9 of the 40 go to slot 2, which
    // pushes "last" on to slot 3.
    EXPECT_EQ(std::string(g_font.texts[1]), forty.substr(0, 31));
    EXPECT_EQ(std::string(g_font.texts[2]), forty.substr(31));
    EXPECT_STREQ(g_font.texts[3], "last");
    EXPECT_STREQ(g_font.texts[5], "kept") << "slots of missing lines keep their contents";
}
