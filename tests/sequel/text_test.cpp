// The guest's formatted print and the DTR section reader.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mk_world.h"
#include "sequel/runtime/runtime_reset.h"
#include "sequel/runtime/text.h"
#include "sequel_fixture.h"

namespace {

// Formats text and loads DTR sections straight into guest memory, then reads the bytes back to
// check them. The print tests place a format at kFmt, let the formatter write to kDst and compare
// both the text and the returned length. The section tests write a small file with put, load it
// from under build/dec into a guest table, and look at single words of that table. Many of them
// fill the target with 0xEE first, so that a byte left alone differs from one set to zero.
constexpr GuestAddr kFmt = 0x200000;
// The three areas lie 0x1000 bytes apart, the same 4096 that fmt passes as its limit, so a long
// format cannot run into the output.
constexpr GuestAddr kDst = 0x201000;
constexpr GuestAddr kStr = 0x202000;

struct SprintfTest : testing::Test {
    void SetUp() override {
        t2_runtime_reset_all();
        t2_guest_reset();
    }
    // Each call overwrites the one format at kFmt, so a returned address stands for the latest
    // text only.
    GuestAddr fmt(const std::string &s) {
        t2_guest_put_string(kFmt, s.c_str(), 4096);
        return kFmt;
    }
    std::string out() {
        char buf[1024];
        t2_guest_string(kDst, buf, sizeof buf);
        return buf;
    }
};

TEST_F(SprintfTest, Conversions) {
    t2_guest_put_string(kStr, "ab", 16);
    struct Case {
        const char *format;
        T2Arg arg;
        const char *want;
    } cases[] = {
        {"[%5s]", T2Arg(kStr), "[   ab]"},
        {"[%-5s]", T2Arg(kStr), "[ab   ]"},
        {"[%.1s]", T2Arg(kStr), "[a]"},
        {"%d", T2Arg(0xFFFFFFFFu), "-1"},
        {"%d", T2Arg(0x1FFFFFFFFull), "-1"},  // the low 32 bits only
        {"%u", T2Arg(-1), "4294967295"},
        {"%ld", T2Arg(-7), "-7"},              // 'l' dropped: 32 bits
        {"%03d", T2Arg(7), "007"},
        {"%+d", T2Arg(7), "+7"},
        {"%x %X", T2Arg(255), "ff 0"},        // the second takes a missing slot: 0
        {"%#o", T2Arg(8), "010"},
        {"%c", T2Arg('Q'), "Q"},
        {"%5.2f", T2Arg(3.14159), " 3.14"},
        {"%g", T2Arg(0.5f), "0.5"},
        {"100%%", T2Arg(0), "100%"},
        {"%n", T2Arg(kDst), "%n"},            // printed, never executed
        {"%e", T2Arg(1.0), "%e"},
        {"%p|%d", T2Arg(1), "%p|1"},          // an unknown letter takes its slot
        {"%*d", T2Arg(5), "%*d"},
        {"%1.2.3d", T2Arg(5), "%1.2.3d"},
        {"%#d %05s", T2Arg(5), "5      "},   // flags undefined there are dropped
        {"tail %", T2Arg(0), "tail %"},
        {"%00000000000000d", T2Arg(1), "%00000000000000d"},  // 13 flags, then '0' as the letter
    };
    for (const Case &c : cases) {
        // Both slots hold the same argument, so a second conversion has a known value: in "%p|%d"
        // the %p uses up slot 0 and %d prints the 1 of slot 1.
        T2Arg args[2] = {c.arg, c.arg};
        int n = t2_guest_vsprintf(kDst, fmt(c.format), args, std::string(c.format) == "%x %X" ? 1 : 2);
        EXPECT_EQ(out(), c.want) << c.format;
        EXPECT_EQ(n, (int)std::string(c.want).size()) << c.format;
    }
}

TEST_F(SprintfTest, VariadicSlotsAndGuestStrings) {
    t2_guest_put_string(kStr, "JRV", 16);
    // 2.25 is exact in binary, so one decimal is a true tie and goes to the even digit, 2.2. The
    // return value counts 3 + 1 + 2 + 1 + 3 + 1 + 1 = 12 characters, without the terminator.
    EXPECT_EQ(t2_guest_sprintf(kDst, fmt("%s %d %.1f %c"), kStr, -3, 2.25, 'x'), 12);
    EXPECT_EQ(out(), "JRV -3 2.2 x");
    // The string table's own formats.
    EXPECT_EQ(t2_guest_sprintf(kDst, 0x110EBE, kStr), 7);  // "%s.txt"
    EXPECT_EQ(out(), "JRV.txt");
}

TEST_F(SprintfTest, EmptyFormatWritesTheTerminator) {
    // A byte other than zero beforehand proves that the terminator is written, not left over from
    // the reset.
    t2_wr_u8(kDst, 'z');
    EXPECT_EQ(t2_guest_sprintf(kDst, fmt("")), 0);
    EXPECT_EQ(t2_rd_u8(kDst), 0);
}

TEST_F(SprintfTest, OutputIsCutAt511) {
    std::string big(600, 'a');
    EXPECT_EQ(t2_guest_sprintf(kDst, fmt(big)), 511);
    EXPECT_EQ(out(), std::string(511, 'a'));
    EXPECT_EQ(t2_rd_u8(kDst + 512), 0);  // nothing past the terminator
    // One conversion gives at most 255 characters.
    EXPECT_EQ(t2_guest_sprintf(kDst, fmt("%300d"), 5), 255);
    // The 5 would stand in column 300, past the cut at 255, so only its padding is left.
    EXPECT_EQ(out(), std::string(255, ' '));
    // The width does not fit in 32 bits and still counts as a wide one. Left-aligned, the 5
    // survives with 254 spaces, and the literal bar comes on top of the conversion's 255.
    EXPECT_EQ(t2_guest_sprintf(kDst, fmt("%-9999999999d|"), 5), 256);
    EXPECT_EQ(out(), "5" + std::string(254, ' ') + "|");
    // Three wide conversions stop at 511.
    EXPECT_EQ(t2_guest_sprintf(kDst, fmt("%200d%200d%200d"), 1, 2, 3), 511);
}

TEST_F(SprintfTest, GuestStringArgumentIsCapped) {
    t2_guest_fill(kStr, 3000, 'q');  // no terminator for 3000 bytes
    EXPECT_EQ(t2_guest_sprintf(kDst, fmt("%s"), kStr), 255);
    // A string argument outside the image reads as reported zeros.
    testing::internal::CaptureStderr();
    // The unreadable string counts as empty, which leaves just the two brackets. The capture keeps
    // the report out of the test's output; its wording is not checked.
    EXPECT_EQ(t2_guest_sprintf(kDst, fmt("[%s]"), 0x95000000u), 2);
    testing::internal::GetCapturedStderr();
}

// --- DTR sections ---

using DtrTest = SequelFolderTest;

TEST_F(DtrTest, RowSize20Against24) {
    put("GAME/T.DTR", "junk\r\n  ROWS  \r\n d1 f2.5 sname\r\nEND_LIST\r\n");
    for (uint32_t row_size : {20u, 24u}) {
        t2_guest_fill(0x300000, 64, 0xEE);
        int rows = t2_dtr_load_section("build/dec/GAME/T.DTR", "ROWS", 0x300000, 32, row_size);
        // The fields take 4 + 4 + 12 = 20 bytes. That completes a row of 20, but a row of 24 is
        // still open at END_LIST and is not counted, although its fields are already in memory.
        EXPECT_EQ(rows, row_size == 20 ? 1 : 0);
        EXPECT_EQ(t2_rd_i32(0x300000), 1);
        EXPECT_EQ(t2_rd_f32(0x300004), 2.5);
        char name[16];
        t2_guest_string(0x300008, name, sizeof name);
        EXPECT_STREQ(name, "name");
        for (int i = 4; i < 12; i++) EXPECT_EQ(t2_rd_u8(0x300008 + i), 0) << "zero-padded";
    }
}

TEST_F(DtrTest, TokensCommentsAndRowsAcrossLines) {
    put("GAME/T.DTR",
        "ROWS\n"
        "  d-5 q99 x1F * d77 a comment\n"
        "\td2147483648 sabcdefghijklmnop d3\n"
        "d4 d5 d6 END_LIST d7\n");
    // The loads below pass a stride of 16 and a row size of 12: row n starts at 0x300000 + 16n and
    // leaves 4 bytes unused. The unknown token q99 takes no field, and the star drops the rest of
    // its line.
    t2_guest_fill(0x300000, 64, 0xEE);
    // Rows of 12 bytes: (-5, 0x1F, wrap) (s 12) (3 4 5) and d6 half a row.
    EXPECT_EQ(t2_dtr_load_section("build/dec/GAME/T.DTR", "ROWS", 0x300000, 16, 12), 3);
    EXPECT_EQ(t2_rd_i32(0x300000), -5);
    EXPECT_EQ(t2_rd_u32(0x300004), 0x1Fu);
    EXPECT_EQ(t2_rd_i32(0x300008), INT32_MIN);  // only the low 32 bits
    EXPECT_EQ(t2_rd_u32(0x30000C), 0xEEEEEEEEu);  // the stride's gap is untouched
    char name[16];
    t2_guest_string(0x300010, name, sizeof name);
    EXPECT_STREQ(name, "abcdefghijk");  // 11 characters
    // The d3 stands on the string's line yet opens the third row, because a row ends when its 12
    // bytes are full and not at a line's end.
    EXPECT_EQ(t2_rd_i32(0x300020), 3);
    EXPECT_EQ(t2_rd_i32(0x300028), 5);
    EXPECT_EQ(t2_rd_i32(0x300030), 6);
    EXPECT_EQ(t2_rd_u32(0x300034), 0xEEEEEEEEu);  // d7 after END_LIST is not read
}

TEST_F(DtrTest, AbsentSectionAndMissingFile) {
    put("GAME/T.DTR", "OTHER\n d1\nEND_LIST\n");
    EXPECT_EQ(t2_dtr_load_section("build/dec/GAME/T.DTR", "ROWS", 0x300000, 4, 4), 0);
    // The d1 belongs to OTHER and must not land in the table asked for.
    EXPECT_EQ(t2_rd_i32(0x300000), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_dtr_load_section("build/dec/GAME/NONE.DTR", "ROWS", 0x300000, 4, 4), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tarvok 2: no build/dec/GAME/NONE.DTR\n");
    // Without END_LIST the rows read so far count, and one line a run says
    // that the file was cut short.
    put("GAME/U.DTR", "ROWS\n d1 d2 d3");
    // There is no reset between the two loads, so the second is silent but still returns its 3
    // rows.
    for (int twice = 0; twice < 2; twice++) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(t2_dtr_load_section("build/dec/GAME/U.DTR", "ROWS", 0x300000, 4, 4), 3);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  twice ? ""
                        : "tarvok 2: build/dec/GAME/U.DTR is cut short in its section ROWS (no END_LIST); 3 rows are "
                          "read\n");
    }
}

TEST_F(DtrTest, RowsStopAtTheTablesRoom) {
    std::string rows;
    for (int i = 0; i < 30; i++) rows += "d" + std::to_string(i + 1) + " ";
    put("GAME/MISC.DTR", mk_dtr_section("DAMAGES", {rows}));
    EXPECT_EQ(t2_dtr_load_table(T2_DTR_DAMAGES), 3);
    // The values go in 4 bytes apart, so the third is at +8. The fourth would land at +12, which
    // stays 0 although 30 were given.
    EXPECT_EQ(t2_rd_i32(0x11CCE0 + 8), 3);
    EXPECT_EQ(t2_rd_i32(0x11CCE0 + 12), 0);
    // Fields that outgrow a row never pass the room either.
    put("GAME/V.DTR", "ROWS\n sabc sdef sghi\nEND_LIST\n");
    t2_guest_fill(0x300000, 64, 0xEE);
    // There is room for one row of 16 bytes. The first string takes bytes 0 to 11, and the second
    // would reach byte 24, so the row is never completed and the count is 0.
    EXPECT_EQ(t2_dtr_load_section("build/dec/GAME/V.DTR", "ROWS", 0x300000, 16, 16, 1), 0);
    EXPECT_EQ(t2_rd_u32(0x300010), 0xEEEEEEEEu);
}

TEST_F(DtrTest, TrackFileName) {
    put("MAP3/MAP3DAT.DTR", mk_dtr_section("OSTACLES", {"scone d1 d2 d3 d4 d5 d6", "sbarrel d1 d2 d3 d4 d5 d6"}));
    EXPECT_EQ(t2_dtr_load_table(T2_DTR_OSTACLES, 3), 2);
    char name[16];
    t2_guest_string(0x126BE4 + 36, name, sizeof name);
    // A row is a 12-byte name and six words of 4 bytes, so the second name starts 36 bytes in.
    EXPECT_STREQ(name, "barrel");
    EXPECT_EQ(t2_dtr_load_table(T2_DTR_TABLE_COUNT), 0);
}

}  // namespace
