/*
 * Checks the readers of sectioned tuning files and of plain text lines, by writing a file and
 * comparing the tokens, numbers and notes that come back. A section starts at a line beginning
 * with its name and ends at END_LIST; lines starting with a star are comments. Some readers fill
 * arrays of the caller, while the track data and cockpit readers fill the shared g_track_data and
 * g_cockpit. Those values and the notes already given last for a run, so tests that try several
 * files in a row call the reset functions between them.
 */
#include <cstring>

#include "platform/settings.h"
#include "world/file_bytes.h"
#include "world/text.h"
#include "world_fixture.h"

namespace {

// The cockpit test changes g_geom.scale, which selects the section to read, so the geometry goes
// back to its initial value after each test.
struct TextTest : WorldTest {
    void TearDown() override {
        g_geom = ScreenGeometry{};
        WorldTest::TearDown();
    }
};

}  // namespace

TEST_F(TextTest, TrackDataTakesOnlyValuesInRange) {
    struct Case {
        const char *row;
        int fog;
        float eye, marker, cones;
    };
    // Each value is judged alone: in the second case 300 is refused as a fog index, and 0 and -5
    // leave the defaults 300 and 50. A token of the wrong kind ends the row: in the last case x3
    // stops the reading, so the d4 after it is not used and the cones bonus stays 20.
    for (Case c : {Case{"d72 d300 d50 d20", 72, 300, 50, 20}, Case{"d300 d0 d-5", -1, 300, 50, 20},
                   Case{"d12", 12, 300, 50, 20}, Case{"  d-1 d450 d30 d15", -1, 450, 30, 15},
                   Case{"f1.5 d300", -1, 300, 50, 20}, Case{"d1 d2 x3 d4", 1, 2, 50, 20}}) {
        // Values not read are expected to be the defaults -1, 300, 50 and 20, so nothing from the
        // case before may remain.
        text_reset_run();
        // The comment and the empty line before the row are skipped, and the row of nines after it
        // must not be taken: only the first data row counts.
        std::string path =
            put_text("T.DTR", "junk\r\n" + mk_dtr_section("TRACK_DATA", {"* a comment", "", c.row, "d9 d9 d9 d9"}));
        dtr_track_data(path.c_str());
        EXPECT_EQ(g_track_data.fog_index, c.fog) << c.row;
        EXPECT_FLOAT_EQ(g_track_data.eye_height, c.eye) << c.row;
        EXPECT_FLOAT_EQ(g_track_data.marker_bonus, c.marker) << c.row;
        EXPECT_FLOAT_EQ(g_track_data.cones_bonus, c.cones) << c.row;
    }
    text_reset_run();
    dtr_track_data((tmp / "none.DTR").c_str());
    EXPECT_EQ(g_track_data.fog_index, -1);
}

TEST_F(TextTest, ASectionNameMatchesEveryLineThatBeginsWithIt) {
    // The game finds a section by the start of its line: a longer name that
    // begins with it is taken when it comes first.
    std::string path = put_text("P.DTR", mk_dtr_section("TRACK_DATA2", {"d5"}) + mk_dtr_section("TRACK_DATA", {"d7"}));
    dtr_track_data(path.c_str());
    EXPECT_EQ(g_track_data.fog_index, 5);
    path = put_text("Q.DTR", mk_dtr_section("TRACK_DATA", {"d7"}) + mk_dtr_section("TRACK_DATA2", {"d5"}));
    dtr_track_data(path.c_str());
    EXPECT_EQ(g_track_data.fog_index, 7);
    DtrRows rows{};
    // Asked for the longer name, the reader passes over the TRACK_DATA line, since that line does
    // not begin with TRACK_DATA2.
    EXPECT_EQ(dtr_read_rows(path.c_str(), "TRACK_DATA2", &rows), 1);
    EXPECT_STREQ(rows.token[0][0], "d5");
}

// A section that runs to the file's end without its END_LIST: the file was
// cut short; the rows before the end are read and one line a run says so.
TEST_F(TextTest, ASectionWithoutItsEndIsNamed) {
    const std::string whole = mk_dtr_section("ROWS", {"d1 d2", "d3 d4"}) + mk_dtr_section("NUMBERS", {"f1 f2 f3 f4 f5"});
    std::string path = put_text("W.DTR", whole);
    DtrRows rows{};
    float numbers[4][5];
    Printed p = printed([&] {
        EXPECT_EQ(dtr_read_rows(path.c_str(), "ROWS", &rows), 2);
        EXPECT_EQ(dtr_read_number_rows(path.c_str(), "NUMBERS", numbers, 4), 1);
        EXPECT_EQ(dtr_read_rows(path.c_str(), "ELSEWHERE", &rows), 0);
    });
    EXPECT_EQ(p.err, "") << "whole, and a section it does not have";
    // The cut falls right after the 5 characters of the second row, without even a line end. That
    // row still counts, so two rows are read and only the missing END_LIST is noted.
    path = put_text("C.DTR", whole.substr(0, whole.find("d3 d4") + 5));
    p = printed([&] { EXPECT_EQ(dtr_read_rows(path.c_str(), "ROWS", &rows), 2); });
    EXPECT_EQ(p.err, "note: " + path + " is cut short in its section ROWS (no END_LIST); 2 rows are read\n");
    EXPECT_STREQ(rows.token[1][1], "d4");
    EXPECT_EQ(printed([&] { dtr_read_rows(path.c_str(), "ROWS", &rows); }).err, "") << "once a run";
    path = put_text("N.DTR", "NUMBERS\r\nf1 f2 f3 f4 f5\r\n");
    p = printed([&] { EXPECT_EQ(dtr_read_number_rows(path.c_str(), "NUMBERS", numbers, 4), 1); });
    EXPECT_EQ(p.err, "note: " + path + " is cut short in its section NUMBERS (no END_LIST); 1 rows are read\n");
    // Same text as before under a new name, so that a note could appear again. With a limit of 1
    // the reader stops at its row before it reaches the file's end, and so has nothing to report.
    path = put_text("M.DTR", "NUMBERS\r\nf1 f2 f3 f4 f5\r\n");
    p = printed([&] { EXPECT_EQ(dtr_read_number_rows(path.c_str(), "NUMBERS", numbers, 1), 1); });
    EXPECT_EQ(p.err, "") << "the rows asked for came before the end";
}

// A file that ends before its first END_LIST without the section asked for
// (empty, or cut in its first comment or section) was cut short: one line a
// run names it.  One with a whole section before its end may simply not
// have the one asked for, and says nothing.
TEST_F(TextTest, AFileCutBeforeItsFirstSectionEndsIsNamed) {
    const std::string whole = "* tuning\r\n" + mk_dtr_section("FIRST", {"d1"}) + mk_dtr_section("SECOND", {"d2"});
    struct Case {
        const char *what;
        size_t size;
        const char *section;
        std::string err;  // PATH for the file's path
    };
    // A cut at this offset keeps the first section's name and row but no END_LIST. Ten bytes more
    // take in the 8 letters of END_LIST and two bytes after them, which makes the section whole
    // and the file silent.
    const size_t first_end = whole.find("END_LIST");
    for (const Case &c : {Case{"empty", 0, "TRACK_DATA", "note: PATH is empty (0 bytes); none of its sections is read\n"},
                          Case{"cut in its first comment", 5, "SECOND",
                               "note: PATH is cut short before its section SECOND (5 bytes, no END_LIST); 0 rows are "
                               "read\n"},
                          Case{"cut in its first section", first_end, "TRACK_DATA",
                               "note: PATH is cut short before its section TRACK_DATA (" + std::to_string(first_end) +
                                   " bytes, no END_LIST); 0 rows are read\n"},
                          Case{"cut after its first section", first_end + 10, "SECOND", ""}}) {
        SCOPED_TRACE(c.what);
        // Each case acts as a run of its own, so both the text values and the record of files
        // already reported are reset.
        text_reset_run();
        world_files_reset_run();
        const std::string path = put_text(numbered("F", (long long)c.size) + ".DTR", whole.substr(0, c.size));
        std::string want = c.err;
        if (size_t at = want.find("PATH"); at != std::string::npos) want.replace(at, 4, path);
        DtrRows rows{};
        float numbers[4][5];
        Printed p = printed([&] {
            if (std::strcmp(c.section, "TRACK_DATA") == 0)
                dtr_track_data(path.c_str());
            else
                EXPECT_EQ(dtr_read_rows(path.c_str(), c.section, &rows), 0);
            // A second reader on the same damaged file must add no line: the note belongs to the
            // file, not to the section or the reader.
            EXPECT_EQ(dtr_read_number_rows(path.c_str(), "OPPONENTS", numbers, 4), 0);
        });
        EXPECT_EQ(p.err, want) << "one line a run, whichever reader comes first";
        EXPECT_EQ(g_track_data.fog_index, -1);
    }
}

TEST_F(TextTest, RowsKeepEightTokensOf23Characters) {
    std::string long_token = "s" + std::string(29, 'a');
    // Without the comment and the line holding only a tab there are nine data rows. Eight are
    // kept, so the last is sF and sG is dropped; in the first row d9 and d10 are dropped as well.
    std::string path = put_text(
        "R.DTR", "OTHER\r\nd1\r\nEND_LIST\r\n" +
                     mk_dtr_section("PROPS", {"d1 d2 d3 d4 d5 d6 d7 d8 d9 d10", "*comment", "\t", long_token + "\tf2.5",
                                              "sA", "sB", "sC", "sD", "sE", "sF", "sG"}));
    DtrRows rows;
    // The rows start out filled with a letter, so an empty slot checked below can only come from
    // the reader clearing it.
    std::memset(&rows, 'z', sizeof rows);
    ASSERT_EQ(dtr_read_rows(path.c_str(), "PROPS", &rows), 8);
    EXPECT_STREQ(rows.token[0][7], "d8");
    EXPECT_STREQ(rows.token[1][0], long_token.substr(0, 23).c_str());
    EXPECT_STREQ(rows.token[1][1], "f2.5");
    EXPECT_STREQ(rows.token[1][2], "") << "a row's other slots are empty";
    EXPECT_STREQ(rows.token[7][0], "sF");
    EXPECT_EQ(dtr_read_rows(path.c_str(), "NONE", &rows), 0);
    EXPECT_EQ(dtr_read_rows((tmp / "none").c_str(), "PROPS", &rows), 0);
    std::string ended = put_text("S.DTR", mk_dtr_section("PROPS", {"d1"}) + "d2\r\n");
    EXPECT_EQ(dtr_read_rows(ended.c_str(), "PROPS", &rows), 1) << "END_LIST ends the section";
}

TEST_F(TextTest, ALineLongerThanTheBufferDoesNotBecomeTwo) {
    // The rest of an overlong line must be skipped up to its line end. If it were read as a line
    // of its own, it would take row 1 and push d3 further down.
    std::string path = put_text("L.DTR", mk_dtr_section("PROPS", {"d1 " + std::string(300, 'x') + " d2", "d3"}));
    DtrRows rows{};
    ASSERT_EQ(dtr_read_rows(path.c_str(), "PROPS", &rows), 2);
    EXPECT_STREQ(rows.token[1][0], "d3");
    char slots[4][TXT_SLOT_SIZE];
    path = put_text("L.TXT", std::string(200, 'q') + "\r\nsecond\r\n");
    ASSERT_EQ(txt_load_lines(path.c_str(), slots, 4), 2);
    EXPECT_STREQ(slots[1], "second");
}

TEST_F(TextTest, TheCockpitLayoutNeeds29Numbers) {
    std::string nums28, nums29;
    // Writes d1 to d28 with a line break after every fifth number, so a layout must be gathered
    // across several lines.
    for (int i = 0; i < 28; i++) nums28 += numbered("d", i + 1) + (i % 5 == 4 ? "\r\n  " : " ");
    // Car 2 has 28 numbers: the name, the f1.0 and what follows the star do not count. Car 3 gets
    // its 29th value after a comment line, and the d30 beyond it is not needed. The section ending
    // in H holds a single number.
    std::string sections = "COCK02L\r\n  " + nums28 + "sname f1.0 * d99 d99\r\nEND_LIST\r\n" + "COCK03L\r\n  " +
                           nums28 + "\r\n* d100\r\n d29 d30\r\nEND_LIST\r\n" + "COCK03H\r\n d-4\r\nEND_LIST\r\n";
    put_text("GEN/CARS.DTR", sections);
    std::snprintf(rec->data_dir, sizeof rec->data_dir, "%s", tmp.path.c_str());
    dtr_cockpit_layout(2);
    EXPECT_EQ(g_cockpit.complete, 0);
    EXPECT_EQ(g_cockpit.value[27], 28);
    EXPECT_EQ(g_cockpit.value[0], 1);
    dtr_cockpit_layout(3);
    EXPECT_EQ(g_cockpit.complete, 1);
    EXPECT_EQ(g_cockpit.value[28], 29);
    // With a scale of 2 the same car is read from COCK03H instead of COCK03L.
    g_geom.scale = 2;
    dtr_cockpit_layout(3);
    EXPECT_EQ(g_cockpit.complete, 0);
    EXPECT_EQ(g_cockpit.value[0], -4);
    // Values of the layout loaded before remain where the new one is short, so complete must be
    // checked before the values are used.
    EXPECT_EQ(g_cockpit.value[1], 2) << "numbers not read stay";
    dtr_cockpit_layout(9);
    EXPECT_EQ(g_cockpit.complete, 0);
}

TEST_F(TextTest, TextLinesSkipCommentsAndKeep39Characters) {
    std::string sixty(60, 'x');
    // Four slots result: first, the 60 letters cut to 39, the empty line and last, which is read
    // although no line end follows it. The comment line takes no slot.
    std::string path = put_text("M.TXT", "first\r\n*comment\r\n" + sixty + "\r\n\r\nlast");
    char slots[8][TXT_SLOT_SIZE];
    ASSERT_EQ(txt_load_lines(path.c_str(), slots, 8), 4);
    EXPECT_STREQ(slots[0], "first");
    EXPECT_STREQ(slots[1], sixty.substr(0, 39).c_str());
    EXPECT_STREQ(slots[2], "") << "an empty line takes a slot";
    EXPECT_STREQ(slots[3], "last");
    EXPECT_EQ(txt_load_lines(path.c_str(), slots, 2), 2);
    EXPECT_EQ(txt_load_lines((tmp / "none").c_str(), slots, 2), 0);
    Bytes written = mk_txt_bytes({"a", "*b", "c"});
    path = put("W.TXT", written);
    ASSERT_EQ(txt_load_lines(path.c_str(), slots, 8), 2);
    EXPECT_STREQ(slots[1], "c");
}
