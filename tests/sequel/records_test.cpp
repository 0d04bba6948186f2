// The sequel's records block and file, a time put into a table, replay
// names, time texts and replay frames.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "mk_t2records.h"
#include "platform/app.h"
#include "race_fixture.h"
#include "sequel/race/records.h"
#include "sequel_fixture.h"

namespace {

// The bytes are put together low byte first, so FC FF 60 45 reads as 0x4560FFFC. Each is widened
// before its shift, because a byte of 0x80 or more shifted by 24 as a plain int would run into the
// sign bit. Nothing checks the range: at + 3 must lie inside b.
uint32_t word(const Bytes &b, size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
// Offsets here count from the start of the block, not of the file, where the 8-byte tag comes
// first.
uint32_t word(const T2RecordsBlock *b, size_t at) {
    return word(Bytes(b->bytes, b->bytes + sizeof b->bytes), at);
}

// The slot SLOT_T2_RECORDS holds the one block a test has loaded, and the fixture frees it: before
// each new load and once more at the end. Tests therefore never free the pointer they get from
// load().
struct RecordsFileTest : SequelFolderTest {
    void TearDown() override {
        drop();
        SequelFolderTest::TearDown();
    }
    // The kept block of the last load, freed.
    void drop() {
        mem_free(app_slot_get(SLOT_T2_RECORDS));
        // Clearing the slot keeps a later drop(), from load() or TearDown(), from freeing the same
        // block twice.
        app_slot_set(SLOT_T2_RECORDS, nullptr);
    }
    // Dropping first means that a pointer from an earlier load() is dead once this is called
    // again. A test that loads twice has to take the new pointer.
    T2RecordsBlock *load() {
        drop();
        return t2_records_load();
    }
    std::string file() { return tmp / "home/gravlin.t2records"; }
    // An empty b still creates a file, of length zero, which the damaged-file cases need. The
    // ASSERT leaves only this helper, so a test goes on even if the file could not be opened.
    void put_file(const Bytes &b) {
        FILE *f = std::fopen(file().c_str(), "wb");
        ASSERT_TRUE(f);
        if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
    // A block whose table 37 row 4 and table 104 row 14 are set.
    Bytes recorded() {
        // Builds the same bytes at every call, so tests call it again for the expected value
        // instead of keeping a copy. The second row differs from the first only in its time;
        // initials, replay, team and car carry over in r.
        Bytes block = mk_t2records_block();
        MkT2RecordRow r;
        r.time = 61.25f;
        std::memcpy(r.initials, "ABC", 4);
        r.replay = 3;
        r.team = 2;
        r.car = 4;
        mk_t2records_set(block, 37, 4, r);
        r.time = 12.5f;
        mk_t2records_set(block, 104, 14, r);
        return block;
    }
    void expect_defaults(const T2RecordsBlock *b) {
        ASSERT_TRUE(b);
        EXPECT_EQ(app_slot_get(SLOT_T2_RECORDS), (void *)b);
        EXPECT_EQ(Bytes(b->bytes, b->bytes + sizeof b->bytes), mk_t2records_block());
        EXPECT_EQ(word(b, 0), 0x4560FFFCu);
        // A table takes 300 bytes: five columns of 15 four-byte cells, 60 bytes a column. 180 is
        // thus the start of the fourth column, and 4 * 14 its last row. That row's default team is
        // 14 AND 3 = 2. Table 104 is the last one, as 105 * 300 + 8 gives the file's 31508 bytes.
        EXPECT_EQ(word(b, 300 * 104 + 180 + 4 * 14), 2u);  // team = row AND 3
    }
};

TEST_F(RecordsFileTest, AWholeFileIsLoaded) {
    put_file(mk_t2records_file(recorded()));
    testing::internal::CaptureStderr();
    T2RecordsBlock *b = load();
    // A good file loads without a word, so any note at all fails here.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(b);
    EXPECT_EQ(Bytes(b->bytes, b->bytes + sizeof b->bytes), recorded());
    EXPECT_EQ(app_slot_get(SLOT_T2_RECORDS), (void *)b);
}

TEST_F(RecordsFileTest, DamagedFilesGiveTheDefaultsAndAreKeptAside) {
    struct Case {
        const char *what;
        Bytes bytes;
        std::string note;
    };
    // The tag fills bytes 0 to 7 and ends in a NUL. One changed character, or a blank in place of
    // the NUL, is enough for the file to be refused even though the block behind it is whole.
    Bytes foreign = mk_t2records_file(recorded());
    foreign[6] = '2';
    Bytes no_nul = mk_t2records_file(recorded());
    no_nul[7] = ' ';
    Bytes shorter = mk_t2records_file(recorded());
    shorter.pop_back();
    // The text stops after "damaged." because the loop below adds the number through numbered().
    const std::string kept = "; the records start empty; it is kept as gravlin.t2records.damaged.";
    // The five-byte case holds only unchanged tag characters, since the altered byte 6 is cut off.
    // It is still "no records file": being cut short is reported only for a file whose whole tag
    // is right.
    const Case cases[] = {
        {"foreign", foreign, "tarvok 2: " + file() + " is no records file" + kept},
        {"tag without its NUL", no_nul, "tarvok 2: " + file() + " is no records file" + kept},
        {"tag only", Bytes(foreign.begin(), foreign.begin() + 5), "tarvok 2: " + file() + " is no records file" + kept},
        {"empty", Bytes{}, "tarvok 2: " + file() + " is no records file" + kept},
        {"one byte short", shorter, "tarvok 2: " + file() + " is cut short (31507 of 31508 bytes)" + kept},
    };
    // An older damaged file stays: each is kept under the next free name.
    ASSERT_TRUE(mk_write_file(file() + ".damaged", mk_bytes("older")));
    // The plain name is taken by the older file, so numbering starts at 2. No kept file is removed
    // between cases, so the five cases end up as .damaged.2 to .damaged.6.
    int number = 2;
    for (const Case &c : cases) {
        put_file(c.bytes);
        testing::internal::CaptureStderr();
        T2RecordsBlock *b = load();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), numbered(c.note.c_str(), number) + "\n") << c.what;
        expect_defaults(b);
        // The kept file must hold the very bytes that were put there, so nothing is lost by
        // starting empty.
        EXPECT_EQ(read_bytes(file() + numbered(".damaged.", number)), c.bytes) << c.what;
        EXPECT_EQ(read_bytes(file() + ".damaged"), mk_bytes("older")) << c.what;
        EXPECT_FALSE(file_exists(file())) << "nothing stands in its place until a race saves";
        number++;
    }
    // Missing: a save not made yet is no news; nothing kept.
    std::remove((file() + ".damaged").c_str());
    // The last case already moved the records file away, so this load finds none. With the plain
    // .damaged name free again, a load that wrongly kept something would show up under it.
    testing::internal::CaptureStderr();
    expect_defaults(load());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(file_exists(file() + ".damaged"));
}

TEST_F(RecordsFileTest, AnUnreadableFileIsKeptAside) {
    // A FIFO stands for a file that cannot be read (even by the superuser).
    ASSERT_EQ(mkfifo(file().c_str(), 0644), 0);
    testing::internal::CaptureStderr();
    // No writer ever opens this FIFO, so a loader that simply opened it for reading would wait
    // forever. What kind of file it is has to be found out before any blocking open.
    expect_defaults(load());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarvok 2: " + file() +
                  " cannot be read (it is not a file); the records start empty; it is kept as "
                  "gravlin.t2records.damaged\n");
    // The FIFO itself was renamed, not read and copied into a plain file.
    EXPECT_TRUE(std::filesystem::is_fifo(file() + ".damaged"));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(RecordsFileTest, AFolderInItsPlaceIsToldOnceAndNeverSaved) {
    ASSERT_TRUE(std::filesystem::create_directories(file() + "/inside"));
    // One capture spans two loads and two saves, so the single line expected below shows that the
    // message is not repeated. Unlike a damaged file, the folder is not moved aside.
    testing::internal::CaptureStderr();
    T2RecordsBlock *b = load();
    expect_defaults(b);
    EXPECT_EQ(t2_records_save(b), 0);
    // The second load frees the first block, so b must be set again before it is saved.
    b = load();
    EXPECT_EQ(t2_records_save(b), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: " + file() + " is a folder, not a file; it cannot be saved\n");
    EXPECT_TRUE(std::filesystem::is_directory(file() + "/inside"));
}

TEST_F(RecordsFileTest, BytesAfterTheBlockAreIgnoredWithANote) {
    Bytes longer = mk_t2records_file(recorded());
    // 31508 + 100 = 31608, the length given in the note. The filler is non-zero so that it would
    // show if it reached the block.
    longer.resize(longer.size() + 100, 0xEE);
    put_file(longer);
    testing::internal::CaptureStderr();
    T2RecordsBlock *b = load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarvok 2: " + file() +
                  " is longer than the records (31608 of 31508 bytes); the bytes past them are ignored\n");
    ASSERT_TRUE(b);
    EXPECT_EQ(Bytes(b->bytes, b->bytes + sizeof b->bytes), recorded());
    EXPECT_FALSE(file_exists(file() + ".damaged"));
}

TEST_F(RecordsFileTest, SavedFilesLoadBackByteForByte) {
    put_file(mk_t2records_file(recorded()));
    T2RecordsBlock *b = load();
    ASSERT_TRUE(b);
    // An exclusive or with a non-zero value changes the byte whatever it held, so the saved file
    // is sure to differ from the one loaded. In the file the same byte lies 8 further on, behind
    // the tag.
    b->bytes[300 * 5] ^= 0x55;
    ASSERT_EQ(t2_records_save(b), 1);
    Bytes want = mk_t2records_file(recorded());
    want[8 + 300 * 5] ^= 0x55;
    EXPECT_EQ(read_bytes(file()), want);
}

TEST_F(RecordsFileTest, AFailedWriteIsReportedAndTheOldFileStays) {
    put_file(mk_t2records_file(recorded()));
    T2RecordsBlock *b = load();
    ASSERT_TRUE(b);
    // The block in memory now differs from the file, so a save that touched the old file before
    // failing would be caught by the last check.
    std::memset(b->bytes, 0, sizeof b->bytes);
    // A home folder below the records file itself: nothing can be made there.
    const std::string home = file() + "/x";
    // The path runs through a plain file, which fails with "not a directory" even for the
    // superuser, where a folder without write permission might not. file() is built from tmp, so
    // it still names the old file.
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", home.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(t2_records_save(b), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: cannot write " + home + "/gravlin.t2records (not a directory)\n");
    EXPECT_EQ(read_bytes(file()), mk_t2records_file(recorded()));
}

// The rows of the records file as another copy of the program left it,
// merged into this copy's block: table 5 of each block holds the rows
// given (name, time, replay id), the rest the defaults.
struct MergeRow {
    // Needs three characters and their NUL, since block_with copies four bytes.
    const char *name;
    float time;
    int32_t replay;
};
// Row r goes to place r as given; nothing is sorted here, so callers list their rows fastest
// first. Team and car are the same for each given row, which leaves name, time and replay as the
// only differences between them.
Bytes block_with(const std::vector<MergeRow> &rows) {
    Bytes b = mk_t2records_block();
    for (size_t r = 0; r < rows.size(); r++) {
        MkT2RecordRow row;
        row.time = rows[r].time;
        std::memcpy(row.initials, rows[r].name, 4);
        row.replay = rows[r].replay;
        row.team = 1;
        row.car = 2;
        mk_t2records_set(b, 5, (int)r, row);
    }
    return b;
}

// The rows of `theirs` merged into `mine`, whose ids stand where two rows
// name one replay.
Bytes merged(const std::vector<MergeRow> &mine, const std::vector<MergeRow> &theirs, T2RecordIds ids) {
    // The merge writes into its first argument, so b starts as this copy's block and ends as the
    // result. The other block is only read.
    Bytes b = block_with(mine);
    const Bytes t = block_with(theirs);
    t2_records_merge(reinterpret_cast<T2RecordsBlock *>(b.data()), reinterpret_cast<const T2RecordsBlock *>(t.data()),
                     ids);
    return b;
}

// Table 5 of `got` holds the rows of `want` (the empty rows below them
// keep the team of the place they came from), and no other table changed.
void expect_table(const Bytes &got, const std::vector<MergeRow> &rows) {
    const Bytes want = block_with(rows);
    for (int r = 0; r < T2_RECORD_ROWS; r++) {
        SCOPED_TRACE(r);
        // The team column is left out on purpose. An empty row pushed from place 1 to place 2
        // still carries team 1, where a fresh block has 2 AND 3 = 2.
        for (uint32_t col : {T2REC_TIME.off, T2REC_INITIALS.off, T2REC_REPLAY.off, T2REC_CAR.off})
            EXPECT_EQ(word(got, 300 * 5 + col + 4 * r), word(want, 300 * 5 + col + 4 * r)) << col;
    }
    // The empty rows left: the defaults', as a fresh block has them.
    Bytes outside = got;
    // Table 5 was compared cell by cell above, so the wanted one is laid over it. Any difference
    // left then lies in another table.
    std::memcpy(outside.data() + 300 * 5, want.data() + 300 * 5, 300);
    EXPECT_EQ(outside, want) << "no other table changed";
}

TEST(RecordsMerge, TheFilesRowsJoinThisCopysOnceInOrderOfTime) {
    // Equal rows are paired off one to one: one AAA 50 here and two in the file give two, not
    // three and not one. The replay id plays no part in the pairing, and 0 means that a row has
    // none.
    struct Case {
        const char *what;
        std::vector<MergeRow> mine, theirs, want;
    } cases[] = {
        {"a row of theirs this copy lacks", {{"AAA", 50, 1}}, {{"AAA", 50, 1}, {"BBB", 60, 2}},
         {{"AAA", 50, 1}, {"BBB", 60, 2}}},
        {"one row each", {{"AAA", 50, 1}}, {{"BBB", 40, 2}}, {{"BBB", 40, 2}, {"AAA", 50, 1}}},
        {"a row both hold is kept once", {{"AAA", 50, 1}, {"BBB", 60, 2}}, {{"AAA", 50, 1}, {"BBB", 60, 2}},
         {{"AAA", 50, 1}, {"BBB", 60, 2}}},
        {"two equal races are two rows", {{"AAA", 50, 0}}, {{"AAA", 50, 0}, {"AAA", 50, 0}},
         {{"AAA", 50, 0}, {"AAA", 50, 0}}},
        {"this copy's row first among equal times", {{"AAA", 50, 0}}, {{"BBB", 50, 0}},
         {{"AAA", 50, 0}, {"BBB", 50, 0}}},
        // Their file named that replay last: this copy's row keeps none.
        {"a replay id theirs give another row", {{"AAA", 50, 1}}, {{"BBB", 40, 1}}, {{"BBB", 40, 1}, {"AAA", 50, 0}}},
        // A row is one race whatever replay it names: the file's id stands.
        {"a row whose id the file dropped", {{"AAA", 50, 1}}, {{"BBB", 40, 1}, {"AAA", 50, 0}},
         {{"BBB", 40, 1}, {"AAA", 50, 0}}},
        {"a row the file gave an id", {{"AAA", 50, 0}}, {{"AAA", 50, 2}}, {{"AAA", 50, 2}}},
        {"nothing but the defaults", {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expect_table(merged(c.mine, c.theirs, T2_IDS_THEIRS), c.want);
    }
}

TEST(RecordsMerge, TheFastestFifteenStay) {
    std::vector<MergeRow> mine;
    for (int r = 0; r < T2_RECORD_ROWS; r++) mine.push_back({"MMM", 10.0f * (float)(r + 1), 0});
    std::vector<MergeRow> want = {{"TTT", 5, 0}};
    // The times run from 10 to 150 in tens. TTT at 5 takes the first place and pushes out the row
    // of 150, while TTT at 200 is slower than all of them and never gets in.
    want.insert(want.end(), mine.begin(), mine.end() - 1);
    // No row names a replay, so both settings must give the same block. Whole blocks can be
    // compared because all fifteen rows are filled and no empty row has moved.
    for (T2RecordIds ids : {T2_IDS_THEIRS, T2_IDS_MINE})
        EXPECT_EQ(merged(mine, {{"TTT", 5, 0}, {"TTT", 200, 0}}, ids), block_with(want)) << ids;
}

// Rows of a copy that does not keep the replays (the choices file another
// copy saved) join this block's, but their ids never stand over its own: a
// row both hold keeps this block's id, and a row of theirs whose id one of
// this block's names keeps none.
TEST(RecordsMerge, ACopysIdsYieldToThisBlocks) {
    struct Case {
        const char *what;
        std::vector<MergeRow> mine, theirs, want;
    } cases[] = {
        // The file gave BBB replay 1 and took AAA's; the copy still names it.
        {"a row whose id this block dropped", {{"BBB", 40, 1}, {"AAA", 50, 0}}, {{"AAA", 50, 1}},
         {{"BBB", 40, 1}, {"AAA", 50, 0}}},
        {"a row both hold", {{"AAA", 50, 2}}, {{"AAA", 50, 0}}, {{"AAA", 50, 2}}},
        {"a row of theirs with an id this block names", {{"AAA", 50, 1}}, {{"CCC", 45, 1}},
         {{"CCC", 45, 0}, {"AAA", 50, 1}}},
        {"a row of theirs with an id of its own", {{"AAA", 50, 1}}, {{"CCC", 45, 2}}, {{"CCC", 45, 2}, {"AAA", 50, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // With T2_IDS_MINE the id rule turns round. CCC at 45 still goes ahead of AAA at 50, as
        // the order depends on time alone, but it loses id 1 because AAA in this block already
        // names it.
        expect_table(merged(c.mine, c.theirs, T2_IDS_MINE), c.want);
    }
}

// Each cell of the table tells which row it started in: times 10 to 150, replays from 100, cars
// from 200. Car entry 2 has car 1, team 3 and XYZ, so an inserted row can't be mistaken for one
// that moved.
struct RecordsTableTest : T2RaceTest {
    const GuestAddr table = T2_RECORDS_ADDR + 300 * 9;
    void SetUp() override {
        T2RaceTest::SetUp();
        for (int r = 0; r < T2_RECORD_ROWS; r++) {
            t2_set(table, T2REC_TIME, r, 10.0f * (float)(r + 1));
            t2_set(table, T2REC_REPLAY, r, 100 + r);
            t2_set(table, T2REC_TEAM, r, r & 3);
            t2_set(table, T2REC_CAR, r, 200 + r);
            // The row number lands in the first of the four characters, and in row 0 that is a
            // NUL. These cells are therefore compared as words, not as strings.
            t2_wr_u32(t2_records_cell(table, T2REC_INITIALS.off, r), 0x41414100u + (uint32_t)r);
        }
        const GuestAddr e = t2_car_entry(2);
        t2_set(e, T2ENTRY_TEAM, 3);
        t2_set(e, T2ENTRY_CAR, 1);
        t2_guest_put_string(e + T2ENTRY_INITIALS.off, "XYZ", 4);
    }
    float time(int r) { return f32(t2_records_cell(table, T2REC_TIME.off, r)); }
    int32_t car(int r) { return t2_get(table, T2REC_CAR, r); }
};

TEST_F(RecordsTableTest, ATieGoesInFrontAndTheRowsBelowMoveDown) {
    t2r_records_insert(table, 40.0f, 2);  // row 3's time
    EXPECT_EQ(time(2), 30.0f);
    EXPECT_EQ(time(3), 40.0f);
    EXPECT_EQ(car(3), 1);
    EXPECT_EQ(t2_get(table, T2REC_TEAM, 3), 3);
    // A new row starts without a replay, and it must not take over the 103 that stood in this
    // place.
    EXPECT_EQ(t2_get(table, T2REC_REPLAY, 3), 0);
    char initials[8];
    t2_guest_string(t2_records_cell(table, T2REC_INITIALS.off, 3), initials, sizeof initials);
    EXPECT_STREQ(initials, "XYZ");
    // The old row 3 is row 4 in all five columns; the last row is gone.
    EXPECT_EQ(time(4), 40.0f);
    EXPECT_EQ(car(4), 203);
    EXPECT_EQ(t2_get(table, T2REC_REPLAY, 4), 103);
    EXPECT_EQ(t2_rd_u32(t2_records_cell(table, T2REC_INITIALS.off, 4)), 0x41414103u);
    // Old row 13 has moved into the last place; the time of 150 has dropped out.
    EXPECT_EQ(time(14), 140.0f);
    EXPECT_EQ(car(14), 213);
}

TEST_F(RecordsTableTest, TheLastRowAndTimesSlowerThanAll) {
    t2r_records_insert(table, 151.0f, 2);
    // Comparisons with NaN are false, so a search for a row with new <= old finds no place.
    // Turning the test round to !(new > old) would put NaN at the top of the table.
    t2r_records_insert(table, NAN, 2);
    for (int r = 0; r < T2_RECORD_ROWS; r++) EXPECT_EQ(car(r), 200 + r);
    t2r_records_insert(table, 145.0f, 2);  // only row 14 is slower: it is replaced
    EXPECT_EQ(time(13), 140.0f);
    EXPECT_EQ(time(14), 145.0f);
    EXPECT_EQ(car(14), 1);
    EXPECT_EQ(car(13), 213);
}

TEST(ReplayName, UpperCasedAndCut) {
    char out[64];
    EXPECT_EQ(t2_replay_name(out, "temp"), 1);
    EXPECT_STREQ(out, "T2REPLAYS/TEMP.RPL");
    EXPECT_EQ(t2_replay_name(out, "Rep102b"), 1);
    EXPECT_STREQ(out, "T2REPLAYS/REP102B.RPL");
    // The 36 characters are cut to 31, the 26 letters and 01234. With the 10 of the folder, the 4
    // of the ending and the NUL that makes 46 bytes, which fit in out.
    EXPECT_EQ(t2_replay_name(out, "abcdefghijklmnopqrstuvwxyz0123456789"), 1);
    EXPECT_STREQ(out, "T2REPLAYS/ABCDEFGHIJKLMNOPQRSTUVWXYZ01234.RPL");  // 31 characters
}

TEST(ReplayName, NamesThatLeaveTheFolderAreRefused) {
    // Any ".." is refused wherever it stands, so "a..b" fails too although it would stay in the
    // folder.
    for (const char *name : {"../../gravlin", "..", "a\\b", "/etc/x", "a..b"}) {
        // The old text shows that a refusal empties the buffer, so a caller that ignores the
        // result is not left with an earlier name.
        char out[64] = "old";
        testing::internal::CaptureStderr();
        EXPECT_EQ(t2_replay_name(out, name), 0) << name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(out, "") << name;
        EXPECT_EQ(err.rfind("tarvok 2: the replay name \"", 0), 0u) << err;
    }
}

using TimeTextTest = T2RaceTest;

TEST_F(TimeTextTest, MinutesSecondsAndHundredths) {
    struct Case {
        float seconds;
        const char *text;
    };
    // Hundredths are cut off, not rounded: 754.999 is 12 minutes and 34.999 seconds and shows
    // 34:99, where rounding would carry it to 12:35:00.
    const Case cases[] = {
        {59.5f, "00:59:50"}, {61.234f, "01:01:23"}, {0.0f, "00:00:00"},
        {3599.998f, "59:59:99"}, {754.999f, "12:34:99"},
    };
    const GuestAddr text = 0x340000;
    for (const Case &c : cases) {
        t2g_format_time(text, c.seconds);
        char out[32];
        t2_guest_string(text, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.seconds;
    }
    float empty;
    // As a float this is about 3599.999, the time of an empty row. The 3599.998 above lies only
    // four float steps below it and must still print as digits, so the value is built from its
    // exact bits.
    const uint32_t bits = 0x4560FFFC;
    std::memcpy(&empty, &bits, 4);
    t2g_format_time(text, empty);
    char out[32];
    t2_guest_string(text, out, sizeof out);
    EXPECT_STREQ(out, "--:--:--");
}

struct ReplayFrameTest : T2RaceTest {
    // The buffers lie 0x80000 bytes apart, room for 16384 frames of 32 bytes, so the largest
    // capacity used here, 14000, does not run from the first into the second.
    static constexpr GuestAddr kBuffer = 0x500000, kAttackBuffer = 0x580000;
    static constexpr GuestAddr kPlayerControls = 0x350000, kGhostControls = 0x350400;
    void SetUp() override {
        T2RaceTest::SetUp();
        t2_wr_u32(T2_PLAYBACK_BUFFER_WORD, kBuffer);
        t2_wr_u32(T2_RECORD_BUFFER_WORD, kAttackBuffer);
        t2_wr_i32(T2_REPLAY_CAPACITY_ADDR, 100);
        t2_wr_i32(T2_PLAYER_CAR_ADDR, 1);
        t2_wr_i32(T2_GHOST_CAR_ADDR, 3);
        t2_set(t2_car_addr(1), T2CAR_CONTROLS_WORD, kPlayerControls);
        t2_set(t2_car_addr(3), T2CAR_CONTROLS_WORD, kGhostControls);
        // Set beforehand so that the tests can see whether recording leaves the pending save alone
        // or drops it.
        t2_wr_i32(T2_SAVE_PENDING_ADDR, 1);
    }
    void controls(int step) {
        // The value names both its step and its control: control 4 of step 1 is 14. A frame
        // written to the wrong place or with its controls out of order is seen at once.
        for (int k = 0; k < 6; k++) t2_set(kPlayerControls, T2CTRL_VALUES, k, step * 10 + k);
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, 0.05f + (float)step);
        t2_wr_f32(T2_STEP_RAW_ADDR, 0.06f);
    }
    GuestAddr frame(GuestAddr buffer, int i) { return buffer + 32u * (uint32_t)i; }
};

TEST_F(ReplayFrameTest, FramesAreRecordedInOrder) {
    for (int i = 0; i < 3; i++) {
        controls(i);
        t2r_replay_record_frame();
    }
    EXPECT_EQ(t2_rd_i32(T2_RECORD_INDEX_ADDR), 3);
    EXPECT_EQ(t2_rd_i32(T2_RECORDED_FRAMES_ADDR), 3);
    EXPECT_EQ(f32(frame(kBuffer, 2) + T2FRAME_STEP.off), 2.05f);
    EXPECT_EQ(f32(frame(kBuffer, 2) + T2FRAME_FIXED_STEP.off), 0.06f);
    for (int k = 0; k < 6; k++) EXPECT_EQ(t2_get(frame(kBuffer, 1), T2FRAME_CONTROLS, k), 10 + k);
    EXPECT_EQ(t2_rd_i32(T2_SAVE_PENDING_ADDR), 1);
}

TEST_F(ReplayFrameTest, AFullBufferRewritesItsLastFrameAndDropsTheSave) {
    struct Case {
        uint32_t mode;
        GuestAddr buffer;
        int32_t limit;
    };
    // Mode 0 records into the buffer that playback reads, up to the full capacity. The time attack
    // uses the other buffer and only half the capacity, 50 of 100.
    for (Case c : {Case{0, kBuffer, 100}, Case{T2MODE_TIME_ATTACK | T2MODE_SINGLE, kAttackBuffer, 50}}) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        t2_wr_i32(T2_RECORD_INDEX_ADDR, 0);
        t2_wr_i32(T2_SAVE_PENDING_ADDR, 1);
        // With a limit of 100 there are 105 calls. The first 99 bring the index to 99, where it
        // stays, and the rest write frame 99 again and again; the last one, step 104, leaves 1040
        // in its first control.
        for (int i = 0; i < c.limit + 5; i++) {
            controls(i);
            t2r_replay_record_frame();
        }
        EXPECT_EQ(t2_rd_i32(T2_RECORD_INDEX_ADDR), c.limit - 1) << c.mode;
        // The frame being rewritten is not counted, so 99 frames are reported although 100 have
        // been written.
        EXPECT_EQ(t2_rd_i32(T2_RECORDED_FRAMES_ADDR), c.limit - 1) << c.mode;
        EXPECT_EQ(t2_rd_i32(T2_SAVE_PENDING_ADDR), 0) << c.mode;
        EXPECT_EQ(t2_get(frame(c.buffer, c.limit - 1), T2FRAME_CONTROLS, 0), 10 * (c.limit + 4)) << c.mode;
        EXPECT_EQ(t2_rd_u32(frame(c.buffer, c.limit)), 0u) << c.mode;
    }
}

TEST_F(ReplayFrameTest, NoRoomOrABadIndexWritesNoFrame) {
    struct Case {
        int32_t capacity, index;
    };
    // Index 100 is refused, while 99 in the test above is still written. INT32_MAX is there for
    // the address sum: times 32 it wraps in 32 bits to -32, the same place as index -1.
    for (Case c : {Case{0, 0}, Case{-4, 0}, Case{100, -1}, Case{100, 100}, Case{100, INT32_MAX}}) {
        // The cleared stretch begins two frames before the buffer, so that a write at index -1
        // falls inside it, and ends one frame past the capacity.
        t2_guest_fill(kBuffer - 64, 64 + 32 * 101, 0);
        t2_wr_i32(T2_REPLAY_CAPACITY_ADDR, c.capacity);
        t2_wr_i32(T2_RECORD_INDEX_ADDR, c.index);
        t2_wr_i32(T2_SAVE_PENDING_ADDR, 1);
        controls(7);
        t2r_replay_record_frame();
        EXPECT_EQ(t2_rd_i32(T2_SAVE_PENDING_ADDR), 0) << c.capacity << " " << c.index;
        EXPECT_EQ(t2_rd_i32(T2_RECORD_INDEX_ADDR), c.index);
        // ASSERT stops at the first stray word instead of reporting hundreds of them.
        for (GuestAddr a = kBuffer - 64; a < kBuffer + 32 * 101; a += 4) ASSERT_EQ(t2_rd_u32(a), 0u) << a;
    }
}

TEST_F(ReplayFrameTest, AHundredFramesPlayZeroToNinetyEight) {
    for (int i = 0; i < 100; i++) {
        t2_set(frame(kBuffer, i), T2FRAME_STEP, (float)i);
        t2_set(frame(kBuffer, i), T2FRAME_CONTROLS, 5, 1000 + i);
    }
    t2_wr_i32(T2_PLAY_FRAMES_ADDR, 100);
    t2_wr_i32(T2_REPLAY_CAPACITY_ADDR, 14000);
    t2_wr_i32(T2_PLAYBACK_END_FLAG_ADDR, 1);
    t2_set(t2_car_addr(3), T2CAR_COUNTDOWN, 3.0f);
    int played = 0;
    // More steps than frames, so a playback that never stops ends in a failed count instead of an
    // endless loop.
    for (int step = 0; step < 120; step++) {
        // The recorded steps are 0 and up, so a -1 still there after the call means that no frame
        // was played.
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, -1.0f);
        t2r_replay_play_frame();
        if (f32(T2_STEP_SMOOTH_ADDR) == -1.0f) break;
        EXPECT_EQ(f32(T2_STEP_SMOOTH_ADDR), (float)played);
        EXPECT_EQ(t2_get(kGhostControls, T2CTRL_VALUES, 5), 1000 + played);
        played++;
    }
    // Frame 99 is never played: the index stops on the last frame, just as recording leaves its
    // last frame uncounted.
    EXPECT_EQ(played, 99);
    EXPECT_EQ(t2_rd_i32(T2_PLAY_INDEX_ADDR), 99);
    const GuestAddr ghost = t2_car_addr(3);
    EXPECT_EQ(t2_get(ghost, T2CAR_FLAGS) & T2CAR_FLAG_DONE, T2CAR_FLAG_DONE);
    EXPECT_EQ(t2_get_bits(ghost, T2CAR_COUNTDOWN), 0u);
    // The ghost's controls are cleared at the end, or its car would go on driving with the input
    // of frame 98.
    for (int k = 0; k < 6; k++) EXPECT_EQ(t2_get(kGhostControls, T2CTRL_VALUES, k), 0);
    EXPECT_EQ(t2_rd_u32(T2_RACE_STATE_ADDR) & 3u, 3u);
}

TEST_F(ReplayFrameTest, PlaybackOfNoFramesStopsAtOnce) {
    struct Case {
        int32_t frames, capacity, index;
    };
    // A single frame counts as none, since the last frame is not played. The other cases are no
    // capacity, a negative count, and an index before the start or past the end.
    for (Case c : {Case{0, 14000, 0}, Case{1, 14000, 0}, Case{50, 0, 0}, Case{-3, 14000, 0}, Case{100, 14000, -7},
                   Case{100, 14000, 500}}) {
        // The case before has set the done flag, so it is cleared to show that each case sets it
        // anew.
        t2_set(t2_car_addr(3), T2CAR_FLAGS, 0);
        t2_wr_i32(T2_PLAY_FRAMES_ADDR, c.frames);
        t2_wr_i32(T2_REPLAY_CAPACITY_ADDR, c.capacity);
        t2_wr_i32(T2_PLAY_INDEX_ADDR, c.index);
        t2_wr_f32(T2_STEP_SMOOTH_ADDR, -1.0f);
        t2r_replay_play_frame();
        EXPECT_EQ(f32(T2_STEP_SMOOTH_ADDR), -1.0f) << c.frames << " " << c.capacity << " " << c.index;
        // A bad index is left as it was, not pulled back into range.
        EXPECT_EQ(t2_rd_i32(T2_PLAY_INDEX_ADDR), c.index);
        EXPECT_EQ(t2_get(t2_car_addr(3), T2CAR_FLAGS), T2CAR_FLAG_DONE);
    }
    EXPECT_EQ(t2_rd_u32(T2_RACE_STATE_ADDR), 0u);  // the end flag is not set
}

}  // namespace
