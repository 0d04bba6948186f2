// The cheat words, the records page's rows and the replay chosen from a row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../platform/record_fixture.h"
#include "frontend/cheats.h"
#include "frontend/records_pages.h"
#include "race/records.h"
#include "race/replay.h"

namespace {

struct CheatTest : RecordTest {
    MenuCheatInput input{};
    int32_t bits = 0, difficulty = 1, allowed = 0;
    MenuCheatTargets targets{&bits, &difficulty, &allowed};
    void SetUp() override {
        RecordTest::SetUp();
        rec_defaults(&g_records);
    }
    // Types the letters; what they printed.
    std::string type(const char *letters) {
        testing::internal::CaptureStdout();
        for (const char *p = letters; *p; p++) menu_cheat_key(&input, *p, &targets);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(CheatTest, EachWordSetsItsOwnEffect) {
    const struct {
        const char *word;
        int bits_before, bits_after, level, all, difficulty, allowed;
    } cases[] = {
        {"qubix", 5, 5, 0, 1, 1, 0},   {"framp", 5, 5, 3, 0, 1, 0},   {"glebs", 48, 1, 0, 0, 1, 0},
        {"plude", 48, 2, 0, 0, 1, 0},  {"narft", 48, 52, 0, 0, 1, 0}, {"skemy", 5, 5, 0, 0, 3, 1},
        {"drolp", 5, 5, 9, 0, 1, 0},   {"bexil", 1, 17, 0, 0, 1, 0},  {"yomph", 16, 48, 0, 0, 1, 0},
    };
    for (const auto &c : cases) {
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
        EXPECT_EQ(input.count, 0) << c.word;
    }
}

TEST_F(CheatTest, AWrongLetterLosesTheLettersTypedSoFar) {
    EXPECT_EQ(type("yomx"), "");
    EXPECT_EQ(input.count, 0) << "the wrong letter is dropped with the others";
    EXPECT_EQ(type("ph"), "");
    EXPECT_EQ(bits, 0);
}

TEST_F(CheatTest, AfterAWrongLetterTheWordFromItsStartWorks) {
    EXPECT_EQ(type("yoqyomph"), "cheat: YOMPH\n");
    EXPECT_EQ(bits, 32);
    // Letters outside a..z and a damaged count are not typed into the buffer.
    input.count = 99;
    EXPECT_EQ(menu_cheat_key(&input, '1', &targets), 0);
    EXPECT_EQ(type("q"), "");
    EXPECT_EQ(input.count, 1);
}

TEST_F(CheatTest, WordsTypedTwiceSetOrToggle) {
    EXPECT_EQ(type("frampframp"), "cheat: FRAMP\ncheat: FRAMP\n");
    EXPECT_EQ(g_records.unlock_level, 3) << "it sets, it does not add";
    EXPECT_EQ(type("yomphyomph"), "cheat: YOMPH\ncheat: YOMPH\n");
    EXPECT_EQ(bits, 0) << "the picture is upright again";
}

TEST_F(CheatTest, TheUnlockWordsAreSavedAtOnce) {
    type("qubixdrolp");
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
    const struct {
        bool race;
        int k;
        const char *text;
    } cases[] = {
        {true, 0, "1. ABC 02.31.36 R"},  // the f32 value of 151.37 is just below it
        {true, 1, "2.  AB 00.59.99  "},
        {true, 4, "5. PYD 15.00.00  "},
        {false, 0, "1. XYZ 01.01.50  "},
        {false, 4, "5. PYD 03.00.00  "},
    };
    for (const auto &c : cases) {
        if (c.race)
            menu_records_race_row(r, c.k, row, sizeof row);
        else
            menu_records_lap_row(r, c.k, row, sizeof row);
        EXPECT_STREQ(row, c.text);
    }
}

TEST_F(RecordsPageTest, ATimeThatCannotBeAClockShowsZero) {
    RecordsTable t{};
    std::memcpy(t.race_name[0], "ABC", 4);
    char row[64];
    for (float bad : {-5.0f, NAN, INFINITY, 3.0e38f}) {
        t.race_time[0] = bad;
        menu_records_race_row(&t, 0, row, sizeof row);
        EXPECT_STREQ(row, "1. ABC 00.00.00  ") << bad;
    }
}

struct ReplayChoiceTest : RecordTest {
    void SetUp() override {
        RecordTest::SetUp();
        rec_defaults(&g_records);
        mk_make_dirs(tmp / "home/gravlin.replays");
    }
    void write_header(const std::string &name, const char *magic, int track, int reversed, int car, int steps,
                      size_t size = 36) {
        unsigned char b[36] = {};
        std::memcpy(b, magic, 8);
        const int32_t fields[7] = {track, reversed, car, 5, 2, 48, steps};
        for (int i = 0; i < 7; i++)
            for (int j = 0; j < 4; j++) b[8 + 4 * i + j] = (unsigned char)((uint32_t)fields[i] >> (8 * j));
        write_text(tmp / ("home/gravlin.replays/" + name), std::string((const char *)b, size));
    }
};

TEST_F(ReplayChoiceTest, AReversedTrackTwoReplayStartsTrackEight) {
    g_records.tracks[1].replay[3] = 4;
    write_header("replay24.rpl", "GVRPL01", 2, 1, 6, 100);
    MenuReplayChoice c{};
    ASSERT_EQ(menu_records_replay(1, 3, &c), 1);
    EXPECT_EQ(c.track_index, 7);
    EXPECT_EQ(c.car_index, 6);
    EXPECT_EQ(c.laps, 5);
    EXPECT_EQ(c.difficulty, 2);
    EXPECT_EQ(c.cheat_bits, 48);
    EXPECT_STREQ(c.name, "gravlin.replays/replay24.rpl");
    write_header("replay24.rpl", "GVRPL01", 2, 0, 6, 100);
    ASSERT_EQ(menu_records_replay(1, 3, &c), 1);
    EXPECT_EQ(c.track_index, 1);
}

TEST_F(ReplayChoiceTest, ARowWithoutAUsableReplayDoesNothing) {
    MenuReplayChoice c{};
    c.track_index = 77;
    EXPECT_EQ(menu_records_replay(0, 0, &c), 0) << "replay number 0";
    g_records.tracks[0].replay[0] = 1;
    EXPECT_EQ(menu_records_replay(0, 0, &c), 0) << "no file";
    const struct {
        const char *magic;
        int track, steps;
        size_t size;
    } bad[] = {{"GVRPL01", 1, 0, 36}, {"GVRPL01", 1, 60001, 36}, {"GVRPL01", 7, 10, 36},
               {"GVRPL01", 0, 10, 36}, {"GVRPL02", 1, 10, 36}, {"GVRPL01", 1, 10, 35}};
    for (const auto &b : bad) {
        write_header("replay11.rpl", b.magic, b.track, 0, 0, b.steps, b.size);
        EXPECT_EQ(menu_records_replay(0, 0, &c), 0) << b.magic << " " << b.track << " " << b.steps << " " << b.size;
    }
    EXPECT_EQ(c.track_index, 77) << "a refused replay leaves the choice alone";
    write_header("replay11.rpl", "GVRPL01", 1, 0, 0, 60000);
    EXPECT_EQ(menu_records_replay(0, 0, &c), 1);
    // Rows and tracks from outside the tables are refused, not indexed.
    for (int track : {-1, 6, 1000})
        EXPECT_EQ(menu_records_replay(track, 0, &c), 0) << track;
    for (int row : {-1, 5}) EXPECT_EQ(menu_records_replay(0, row, &c), 0) << row;
}

}  // namespace
