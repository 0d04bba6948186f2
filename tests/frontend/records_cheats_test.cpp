// The cheat words, the records page's rows and the replay chosen from a row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../platform/record_fixture.h"
#include "frontend/cheats.h"
#include "frontend/records_pages.h"
#include "mk_replay.h"
#include "race/records.h"
#include "race/replay.h"

namespace {

// Checks the typed cheat words, the text of the records page's rows and the choice of a replay
// from a row. The three fixtures work on the global g_records, which the tests fill from defaults,
// from a saved file or by hand. Cheat letters go one at a time through menu_cheat_key, which
// gathers them in the input and changes the targets or g_records once a word is whole. The replay
// tests write files into the test's own home folder, then ask menu_records_replay whether the race
// could run them.
struct CheatTest : RecordTest {
    MenuCheatInput input{};
    int32_t bits = 0, difficulty = 1, allowed = 0;
    // Points at the fixture's own three values, so a test reads a word's effect straight from
    // them.
    MenuCheatTargets targets{&bits, &difficulty, &allowed};
    void SetUp() override {
        RecordTest::SetUp();
        rec_defaults(&g_records);
    }
    // Types the letters; what they printed.
    std::string type(const char *letters) {
        // Only completed words print, so an empty result means that none of the letters finished
        // one.
        testing::internal::CaptureStdout();
        for (const char *p = letters; *p; p++) menu_cheat_key(&input, *p, &targets);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(CheatTest, EachWordSetsItsOwnEffect) {
    // Bits start non-zero to show what a word keeps: glebs and plude turn 48 into 1 and 2,
    // dropping the old bits, while narft adds 4, bexil 16 and yomph 32 to what is there.
    const struct {
        const char *word;
        int bits_before, bits_after, level, all, difficulty, allowed;
    } cases[] = {
        {"qubix", 5, 5, 0, 1, 1, 0},   {"framp", 5, 5, 3, 0, 1, 0},   {"glebs", 48, 1, 0, 0, 1, 0},
        {"plude", 48, 2, 0, 0, 1, 0},  {"narft", 48, 52, 0, 0, 1, 0}, {"skemy", 5, 5, 0, 0, 3, 1},
        {"drolp", 5, 5, 9, 0, 1, 0},   {"bexil", 1, 17, 0, 0, 1, 0},  {"yomph", 16, 48, 0, 0, 1, 0},
    };
    for (const auto &c : cases) {
        // Unlocks live in g_records and would carry over from word to word, so each case starts
        // from the defaults.
        rec_defaults(&g_records);
        input = MenuCheatInput{};
        bits = c.bits_before, difficulty = 1, allowed = 0;
        std::string upper = c.word;
        for (char &ch : upper) ch = (char)(ch - 'a' + 'A');
        EXPECT_EQ(type(c.word), "cheat: " + upper + "\n") << c.word;
        EXPECT_EQ(bits, c.bits_after) << c.word;
        EXPECT_EQ(g_records.unlock_level, c.level) << c.word;
        EXPECT_EQ(g_records.all_unlocked, c.all) << c.word;
        EXPECT_EQ(difficulty, c.difficulty) << c.word;
        EXPECT_EQ(allowed, c.allowed) << c.word;
        // A finished word empties the buffer, so the next can follow without a gap.
        EXPECT_EQ(input.count, 0) << c.word;
    }
}

TEST_F(CheatTest, AWrongLetterLosesTheLettersTypedSoFar) {
    EXPECT_EQ(type("yomx"), "");
    EXPECT_EQ(input.count, 0) << "the wrong letter is dropped with the others";
    // The rest of yomph does nothing once its start is lost.
    EXPECT_EQ(type("ph"), "");
    EXPECT_EQ(bits, 0);
}

TEST_F(CheatTest, AfterAWrongLetterTheWordFromItsStartWorks) {
    // The q is dropped along with yo, although it begins qubix. Were it kept, the following y
    // would not fit and be lost, and omph alone completes nothing.
    EXPECT_EQ(type("yoqyomph"), "cheat: YOMPH\n");
    EXPECT_EQ(bits, 32);
    // Letters outside a..z and a damaged count are not typed into the buffer.
    input.count = 99;
    EXPECT_EQ(menu_cheat_key(&input, '1', &targets), 0);
    EXPECT_EQ(type("q"), "");
    // The count of 99 is not built on: q becomes the first letter of a new word.
    EXPECT_EQ(input.count, 1);
}

TEST_F(CheatTest, WordsTypedTwiceSetOrToggle) {
    EXPECT_EQ(type("frampframp"), "cheat: FRAMP\ncheat: FRAMP\n");
    EXPECT_EQ(g_records.unlock_level, 3) << "it sets, it does not add";
    // yomph flips bit 32, so 0 goes to 32 and back to 0.
    EXPECT_EQ(type("yomphyomph"), "cheat: YOMPH\ncheat: YOMPH\n");
    EXPECT_EQ(bits, 0) << "the picture is upright again";
}

TEST_F(CheatTest, TheUnlockWordsAreSavedAtOnce) {
    type("qubixdrolp");
    // The defaults wipe both unlocks from memory, so the values checked below can come only from
    // the file. The second word's save must also keep what the first one set.
    rec_defaults(&g_records);
    rec_load();
    EXPECT_EQ(g_records.all_unlocked, 1);
    EXPECT_EQ(g_records.unlock_level, 9);
}

struct RecordsPageTest : RecordTest {};

TEST_F(RecordsPageTest, RowsShowTimesNamesAndTheReplayMark) {
    // A generated records file: what the page shows is what it reads back.
    RecordsBlock b;
    rec_defaults(&b);
    RecordsTable &t = b.tracks[2];
    // Copying 4 bytes takes the terminator along with the three letters; the two-letter name below
    // needs 3.
    t.race_time[0] = 151.37f, std::memcpy(t.race_name[0], "ABC", 4), t.replay[0] = 2;
    t.race_time[1] = 59.999f, std::memcpy(t.race_name[1], "AB", 3);
    t.lap_time[0] = 61.5f, std::memcpy(t.lap_name[0], "XYZ", 4);
    char text[8192];
    const size_t n = rec_format_text(&b, text, sizeof text);
    ASSERT_GT(n, 0u);
    write_text(tmp / "home/gravlin.records", std::string(text, n));
    rec_load();
    const RecordsTable *r = &g_records.tracks[2];
    char row[64];
    // k counts from 0 and the row shows k + 1. The R needs both a replay number in the table and
    // offered set; otherwise a blank keeps the row's width. Hundredths are cut, not rounded:
    // 59.999 shows as 59.99. Rows 4 were not filled above and show the default times, 900 s and
    // 180 s.
    const struct {
        bool race;
        int k;
        int offered;
        const char *text;
    } cases[] = {
        {true, 0, 1, "1. ABC 02.31.36 R"},  // the f32 value of 151.37 is just below it
        {true, 0, 0, "1. ABC 02.31.36  "},  // a replay the race would refuse
        {true, 1, 1, "2.  AB 00.59.99  "},  // no replay
        {true, 4, 0, "5. PYD 15.00.00  "},
        {false, 0, 0, "1. XYZ 01.01.50  "},
        {false, 4, 0, "5. PYD 03.00.00  "},
    };
    for (const auto &c : cases) {
        if (c.race)
            menu_records_race_row(r, c.k, c.offered, row, sizeof row);
        else
            menu_records_lap_row(r, c.k, row, sizeof row);
        EXPECT_STREQ(row, c.text);
    }
}

TEST_F(RecordsPageTest, ATimeThatCannotBeAClockShowsZero) {
    RecordsTable t{};
    std::memcpy(t.race_name[0], "ABC", 4);
    char row[64];
    // 3.0e38 is finite, but far beyond an integer's range, where the conversion is undefined in
    // C++; a test for NaN and infinity alone would let it through.
    for (float bad : {-5.0f, NAN, INFINITY, 3.0e38f}) {
        t.race_time[0] = bad;
        menu_records_race_row(&t, 0, 1, row, sizeof row);
        EXPECT_STREQ(row, "1. ABC 00.00.00  ") << bad;
    }
}

// The generated game's car table has seven rows.
constexpr int kCars = 7;

struct ReplayChoiceTest : RecordTest {
    void SetUp() override {
        RecordTest::SetUp();
        rec_defaults(&g_records);
        mk_make_dirs(tmp / "home/gravlin.replays");
    }
    // A whole replay as a race saves it: 5 laps, difficulty 2, cheat bits 48.
    static Bytes replay(int track, int reversed, int car, int steps) {
        // The generator takes track, steps, car and laps; the other header fields are then
        // overwritten one by one in the finished bytes.
        Bytes b = mk_replay_bytes(track, steps, car, 5);
        b = mk_replay_with_header(b, MK_REPLAY_REVERSED, reversed);
        b = mk_replay_with_header(b, MK_REPLAY_DIFFICULTY, 2);
        return mk_replay_with_header(b, MK_REPLAY_CHEATS, 48);
    }
    void put(const std::string &name, const Bytes &b) {
        // Built from iterators, the string keeps the zero bytes that a C string would end at.
        write_text(tmp / ("home/gravlin.replays/" + name), std::string(b.begin(), b.end()));
    }
};

TEST_F(ReplayChoiceTest, AReversedTrackTwoReplayStartsTrackEight) {
    // The file's digits are the track number and the replay number stored in the row, not the
    // row's index: track index 1 and number 4 give replay24.rpl, though the row is 3.
    g_records.tracks[1].replay[3] = 4;
    put("replay24.rpl", replay(2, 1, 6, 100));
    MenuReplayChoice c{};
    ASSERT_EQ(menu_records_replay(1, 3, kCars, &c), 1);
    // A reversed track lies six places after its forward one: track 2 has index 1, reversed 1 + 6
    // = 7.
    EXPECT_EQ(c.track_index, 7);
    EXPECT_EQ(c.car_index, 6);
    EXPECT_EQ(c.laps, 5);
    EXPECT_EQ(c.difficulty, 2);
    EXPECT_EQ(c.cheat_bits, 48);
    EXPECT_STREQ(c.name, "gravlin.replays/replay24.rpl");
    put("replay24.rpl", replay(2, 0, 6, 100));
    ASSERT_EQ(menu_records_replay(1, 3, kCars, &c), 1);
    EXPECT_EQ(c.track_index, 1);
}

TEST_F(ReplayChoiceTest, ARowWithoutAUsableReplayDoesNothing) {
    MenuReplayChoice c{};
    // A mark that no replay here would give, to show later that refusals write nothing.
    c.track_index = 77;
    EXPECT_EQ(menu_records_replay(0, 0, kCars, &c), 0) << "replay number 0";
    g_records.tracks[0].replay[0] = 1;
    EXPECT_EQ(menu_records_replay(0, 0, kCars, &c), 0) << "no file";
    const Bytes good = replay(1, 0, 0, 10);
    Bytes magic = good;
    magic[6] = '2';
    // Each entry spoils one thing in an otherwise good replay, mostly just past a limit: 60001
    // steps where 60000 pass, track 7 where the file's tracks are 1 to 6, one byte short of the
    // full length.
    const struct {
        const char *what;
        Bytes bytes;
    } bad[] = {
        {"no steps", mk_replay_with_header(good, MK_REPLAY_STEPS, 0)},
        {"60001 steps", mk_replay_with_header(good, MK_REPLAY_STEPS, 60001)},
        {"track 7", mk_replay_with_header(good, MK_REPLAY_TRACK, 7)},
        {"track 0", mk_replay_with_header(good, MK_REPLAY_TRACK, 0)},
        {"another magic", magic},
        {"a cut header", Bytes(good.begin(), good.begin() + 35)},
        {"only the header", Bytes(good.begin(), good.begin() + 36)},
        {"a cut body", Bytes(good.begin(), good.end() - 1)},
        // The race would refuse these: they are not offered.
        {"car 99", replay(1, 0, 99, 10)},
        {"the car past the table", replay(1, 0, kCars, 10)},
        {"a negative car", replay(1, 0, -1, 10)},
    };
    for (const auto &b : bad) {
        put("replay11.rpl", b.bytes);
        EXPECT_EQ(menu_records_replay(0, 0, kCars, &c), 0) << b.what;
    }
    EXPECT_EQ(c.track_index, 77) << "a refused replay leaves the choice alone";
    // The same name with good bytes is accepted, so the refusals above came from the contents and
    // not from the row or the path.
    put("replay11.rpl", good);
    EXPECT_EQ(menu_records_replay(0, 0, kCars, &c), 1);
    // The last argument is the number of cars, so a car must be below it: car 0 passes with 1 and
    // fails with 0, and car 6 needs at least 7.
    EXPECT_EQ(menu_records_replay(0, 0, 1, &c), 1) << "car 0 of a table of one";
    EXPECT_EQ(menu_records_replay(0, 0, 0, &c), 0) << "no car table";
    put("replay11.rpl", replay(1, 0, 6, 60000));
    EXPECT_EQ(menu_records_replay(0, 0, kCars, &c), 1) << "the most steps, the last car";
    EXPECT_EQ(menu_records_replay(0, 0, 6, &c), 0) << "a car the menu's table does not hold";
    // Rows and tracks from outside the tables are refused, not indexed.
    for (int track : {-1, 6, 1000})
        EXPECT_EQ(menu_records_replay(track, 0, kCars, &c), 0) << track;
    // A track's table has five rows, 0 to 4, so 5 is the first one past the end.
    for (int row : {-1, 5}) EXPECT_EQ(menu_records_replay(0, row, kCars, &c), 0) << row;
}

TEST_F(ReplayChoiceTest, ThePageOffersWhatTheRaceAccepts) {
    // Each damaged file the race refuses, the page does not offer.
    g_records.tracks[0].replay[2] = 3;
    MenuReplayChoice c{};
    // Row 2 holds number 3, so every damaged file is put in turn under the one name that row leads
    // to.
    for (const MkDamagedReplay &d : mk_damaged_replays()) {
        put("replay13.rpl", d.bytes);
        EXPECT_EQ(menu_records_replay(0, 2, kCars, &c), 0) << d.name;
    }
}

}  // namespace
