/*
 * Writes material libraries and palettes to a temporary folder, loads them and checks the shared
 * mat_table, mat_count and trk_palette along with the exact lines printed. mat_load_library fills
 * the table from the slot it is given, so one test can load several times over the same slots.
 * Damaged input is built by changing or cutting good bytes, and the tests pin what each fault
 * falls back to: the first frame, the slot's old content or black.
 */
#include "world/material.h"
#include "world_fixture.h"

using MaterialTest = WorldTest;

namespace {

// Frame f is filled with the value f + 1, so a single texel tells which frame a pointer leads to.
MkMaterial textured(int frames, int w = 256, int h = 2, int routine = 16) {
    MkMaterial m;
    m.routine = routine;
    m.width = w;
    m.height = h;
    for (int f = 0; f < frames; f++) m.frames.push_back(Bytes((size_t)(w * h), (uint8_t)(f + 1)));
    return m;
}

}  // namespace

TEST_F(MaterialTest, ALibraryWithTexturesAndFrames) {
    MkMaterial flat;
    flat.routine = 128;
    std::string path = put("A.MLB", mk_mlb_bytes({textured(1), flat, textured(3, 256, 2, 208)}));
    Printed p = printed([&] { EXPECT_EQ(mat_load_library(path.c_str(), 0), 1); });
    EXPECT_EQ(p.err, "materials: 3 records, 2 with a texture\n");
    EXPECT_EQ(mat_count, 3);
    EXPECT_EQ(mat_table[0].routine, 16);
    EXPECT_EQ(mat_table[0].width, 256);
    ASSERT_NE(mat_table[0].texels, nullptr);
    EXPECT_EQ(mat_table[0].texels[0], 1);
    EXPECT_EQ(mat_table[1].routine, 128);
    EXPECT_EQ(mat_table[1].texels, nullptr);
    EXPECT_EQ(mat_table[2].routine, 224) << "208 reads as 224";
    EXPECT_STREQ(mat_routine_name(mat_table[2].routine), "see-through");
    EXPECT_EQ(mat_table[2].frame_count, 3);
    EXPECT_EQ(mat_table[2].frame[2][0], 3);
    // Every size runs to the end of the file.
    EXPECT_EQ(mat_table[2].frame_size[2], 512);
    EXPECT_EQ(mat_table[2].data_size, 3 * 512);
}

TEST_F(MaterialTest, FrameCountsAndOffsetsOutOfRangeFallBack) {
    struct Case {
        int32_t word;
        int expect;
    };
    // 0 and 200 fall back to a single frame; 128 is still taken as it stands, even though only two
    // frames were written.
    for (Case c : {Case{0, 1}, Case{200, 1}, Case{128, 128}, Case{2, 2}}) {
        MkMaterial m = textured(2);
        m.frame_count_word = c.word;
        std::string path = put("F.MLB", mk_mlb_bytes({m}));
        printed([&] { mat_load_library(path.c_str(), 0); });
        EXPECT_EQ(mat_table[0].frame_count, c.expect) << c.word;
    }
    // Frame 1's offset as 0, and one past the end of the file: the first frame.
    for (int32_t bad : {0, -1}) {
        Bytes b = mk_mlb_bytes({textured(2)});
        int32_t value = bad == 0 ? 0 : (int32_t)b.size();
        // The second frame's offset comes after the 16-byte record, 8 bytes of the texture block
        // and the first frame's 4-byte offset, so at byte 28. It is written low byte first.
        size_t word = 16 + 8 + 4;
        for (int i = 0; i < 4; i++) b[word + (size_t)i] = (uint8_t)((uint32_t)value >> (8 * i));
        std::string path = put("G.MLB", b);
        printed([&] { mat_load_library(path.c_str(), 0); });
        EXPECT_EQ(mat_table[0].frame[1], mat_table[0].texels) << value;
    }
}

TEST_F(MaterialTest, TheTableEndsAtSlot1023) {
    std::vector<MkMaterial> eight(8, textured(1));
    for (int i = 0; i < 8; i++) eight[(size_t)i].width = 100 + i;
    std::string path = put("E.MLB", mk_mlb_bytes(eight));
    // From slot 1020 only four of the eight fit, so slot 1023 holds the fourth, of width 103, and
    // the rest are dropped. Starting at 1024 stores nothing and still returns 1.
    Printed p = printed([&] { EXPECT_EQ(mat_load_library(path.c_str(), 1020), 1); });
    EXPECT_EQ(p.err, "") << "only a library at slot 0 is reported";
    EXPECT_EQ(mat_count, 1024);
    EXPECT_EQ(mat_table[1023].width, 103);
    EXPECT_EQ(mat_load_library(path.c_str(), 1024), 1);
    EXPECT_EQ(mat_count, 1024);
}

TEST_F(MaterialTest, MissingAndDamagedLibraries) {
    std::string missing = tmp / "none.MLB";
    Printed p = printed([&] { EXPECT_EQ(mat_load_library(missing.c_str(), 0), 0); });
    EXPECT_EQ(p.err, "note: no materials at " + missing + "\n");
    // A record without a usable texture block keeps what its slot held.
    mat_table[0].frame_count = 9;
    Bytes b(16, 0);
    // The offset reads 0xFFFF, or 65535, in a file of 16 bytes.
    b[4] = 0xFF;  // a texture block past the end
    b[5] = 0xFF;
    std::string path = put("D.MLB", b);
    p = printed([&] { mat_load_library(path.c_str(), 0); });
    EXPECT_EQ(p.err, "materials: 1 records, 0 with a texture\nmaterials: " + path +
                         " is cut short: 1 of its materials run past its end (16 bytes)\n");
    EXPECT_EQ(mat_table[0].frame_count, 9);
    // Every cut of a library loads without reading outside it, and says in
    // one line that it is cut (all its bytes are records and texels).
    MkMaterial flat;
    flat.routine = 128;
    Bytes whole = mk_mlb_bytes({textured(2), flat, textured(1)});
    for (size_t n = 0; n < whole.size(); n += 13) {
        std::string cut = put("C.MLB", Bytes(whole.begin(), whole.begin() + (long)n));
        p = printed([&] { mat_load_library(cut.c_str(), 0); });
        // Slots can still hold an earlier load. The cuts grow, so sizes kept from a shorter one
        // stay within `n`, and the check for a null frame ends the walk where the count, such as
        // the 9 set above, exceeds the frames.
        for (int s = 0; s < 3; s++)
            for (int f = 0; f < mat_table[s].frame_count && mat_table[s].frame[f]; f++)
                EXPECT_LE(mat_table[s].frame_size[f], (int)n);
        const bool said = p.err.find("materials: " + cut + " is cut short: ") != std::string::npos;
        // An empty file is the one cut that is not reported as cut short.
        EXPECT_EQ(said, n > 0) << n << " bytes: " << p.err;
    }
    p = printed([&] { mat_load_library(put("W.MLB", whole).c_str(), 0); });
    EXPECT_EQ(p.err, "materials: 3 records, 2 with a texture\n");
}

TEST_F(MaterialTest, PalettesAreSixBitColours) {
    MkPalette6 pal{};
    pal[3 * 7] = 63;
    pal[3 * 7 + 1] = 32;
    pal[3 * 7 + 2] = 0;
    pal[3 * 8] = 0xFF;  // a damaged value keeps to its own channel
    std::string path = put("P.COL", mk_col_bytes(pal));
    trk_load_palette(path.c_str());
    // Each six-bit value is multiplied by 4 under a full alpha: 63 gives 0xFC and 32 gives 0x80.
    // The 0xFF in colour 8 also ends as 0xFC.
    EXPECT_EQ(trk_palette.colour[7], 0xFFFC8000u);
    EXPECT_EQ(trk_palette.colour[0], 0xFF000000u);
    EXPECT_EQ(trk_palette.colour[8], 0xFFFC0000u);

    // 700 bytes would hold 233 whole colours, but none of them is used. Colour 7 was set by the
    // load before, so its black shows that the old palette went too.
    std::string shorter = put("S.COL", Bytes(700, 20));
    EXPECT_EQ(printed([&] { trk_load_palette(shorter.c_str()); }).err,
              "materials: " + shorter + " is cut short (700 of its 768 bytes); the colours stay black\n");
    EXPECT_EQ(trk_palette.colour[7], 0xFF000000u) << "a short palette is black";
    std::string missing = tmp / "none.COL";
    EXPECT_EQ(printed([&] { trk_load_palette(missing.c_str()); }).err, "note: no palette at " + missing + "\n");
    EXPECT_EQ(trk_palette.colour[255], 0xFF000000u);
}
