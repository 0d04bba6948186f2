// The saved choices file: its encoding, the defaults, damaged files and
// saves that fail.
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "menu_fixture.h"
#include "sequel/menu/choices.h"
#include "sequel/race/records.h"
#include "mk_sequel_menu.h"
#include "mk_t2records.h"
#include "sequel/runtime/guest_math.h"

namespace {

struct Choices : MenuTest {
    GuestAddr at(uint32_t offset) { return T2_CHOICE_RECORD_ADDR + offset; }
    GuestAddr team(int t) { return t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAMS) + T2_TEAM_RECORD_SIZE * (uint32_t)t; }
    std::string file() { return tmp / "home/gravlin.t2choice"; }
    Bytes record() {
        Bytes b(T2_CHOICE_RECORD_SIZE);
        t2_guest_read(T2_CHOICE_RECORD_ADDR, b.data(), (uint32_t)b.size());
        return b;
    }
    // A record whose every word differs, with the words the pages use as
    // indices inside their ranges.
    void pattern() {
        for (uint32_t i = 0; i < T2_CHOICE_WORDS; i++) t2_wr_u32(at(4 * i), 0x9E3779B9u * (i + 1));
        t2m_choice_defaults();
        ASSERT_GT(t2m_check_choices(), 0);
        t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM, 3);
        t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_RACES_RUN, 5);
        t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_CD_VOLUME, 1234);
    }
};

TEST_F(Choices, ARecordComesBackWordForWord) {
    pattern();
    const Bytes saved = record();
    t2m_save_choices();
    ASSERT_EQ(t2m_choices_save_failed(), 0);
    ASSERT_EQ(read_bytes(file()).size(), (size_t)T2_CHOICE_RECORD_SIZE);
    t2_guest_fill(T2_CHOICE_RECORD_ADDR, T2_CHOICE_RECORD_SIZE, 0);
    t2m_load_choices();
    EXPECT_TRUE(record() == saved);
    EXPECT_FALSE(file_exists(file() + ".tmp"));
}

TEST_F(Choices, ARecordOfZerosIsStoredAsTheRunningAddend) {
    t2_guest_fill(T2_CHOICE_RECORD_ADDR, T2_CHOICE_RECORD_SIZE, 0);
    t2m_save_choices();
    const Bytes b = read_bytes(file());
    ASSERT_EQ(b.size(), (size_t)T2_CHOICE_RECORD_SIZE);
    for (uint32_t i = 0; i < T2_CHOICE_WORDS; i++) {
        const uint32_t want = (T2M_CHOICE_START + i * T2M_CHOICE_ADDEND) ^ i;
        const uint32_t got = b[4 * i] | (uint32_t)b[4 * i + 1] << 8 | (uint32_t)b[4 * i + 2] << 16 | (uint32_t)b[4 * i + 3] << 24;
        ASSERT_EQ(got, want) << i;
    }
}

TEST_F(Choices, WithoutAFileTheDefaults) {
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM, 2);                 // no default: kept
    t2_set(team(1), T2TEAM_LEAGUE_WON, 7);       // the flag word is left
    t2m_load_choices();
    struct Case {
        uint32_t offset;
        int32_t value;
    } cases[] = {{T2CHOICE_LEVEL.off, 1},      {T2CHOICE_DETAIL.off, 2},     {T2CHOICE_LAPS.off, 1},
                 {T2CHOICE_REC_LAPS.off, 1},   {T2CHOICE_CD_VOLUME.off, 0x7FFF}, {T2CHOICE_THIRD_VOLUME.off, 0x7FFF},
                 {T2CHOICE_FX_VOLUME.off, 0x5FFF}, {T2CHOICE_VIEW.off, 2},   {T2CHOICE_TEAM.off, 2}};
    for (const Case &c : cases) EXPECT_EQ(t2_rd_i32(at(c.offset)), c.value) << c.offset;
    EXPECT_EQ(guest_text(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME)), "JRV");
    EXPECT_EQ(guest_text(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME2)), "JRV");
    for (int t = 0; t < 4; t++) {
        EXPECT_EQ(t2_get(team(t), T2TEAM_CAR), 1);
        const GuestAddr last = team(t) + T2TEAM_SETUPS.off + 96 * 3 + 24 * 3;
        const int32_t want[6] = {2, 2, 0, 2, 2, 2};
        for (GuestAddr k = 0; k < 6; k++) EXPECT_EQ(t2_rd_i32(last + 4 * k), want[k]);
    }
    EXPECT_EQ(t2_get(team(1), T2TEAM_LEAGUE_WON), 7);
    // Every row of every table: the empty time, "JRV", no replay, team = row AND 3, car 0.
    for (uint32_t table = 0; table < 105; table++) {
        const GuestAddr t = T2_RECORDS_ADDR + 300 * table;
        for (int row = 0; row < 15; row++) {
            ASSERT_EQ(t2_rd_u32(t2_records_cell(t, T2REC_TIME.off, row)), T2_EMPTY_TIME_BITS) << table;
            ASSERT_EQ(guest_text(t2_records_cell(t, T2REC_INITIALS.off, row)), "JRV");
            ASSERT_EQ(t2_get(t, T2REC_TEAM, row), row & 3);
            ASSERT_EQ(t2_get(t, T2REC_REPLAY, row), 0);
        }
    }
}

TEST_F(Choices, AShortFileCountsAsNone) {
    pattern();
    t2m_save_choices();
    Bytes b = read_bytes(file());
    b.resize(b.size() - 1);
    ASSERT_TRUE(mk_write_file(file(), b));
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEVEL, 0);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM, 1);
    testing::internal::CaptureStderr();
    t2m_load_choices();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "menu: " + file() +
                       " is cut short (33243 of 33244 bytes); the defaults are taken; it is kept as "
                       "gravlin.t2choice.damaged\n");
    EXPECT_EQ(t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEVEL), 1) << "the default";
    EXPECT_EQ(t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM), 1) << "not taken from the cut file";
    EXPECT_EQ(read_bytes(file() + ".damaged"), b);
    // The next save writes the defaults in its place; the kept one stays.
    t2m_save_choices();
    EXPECT_EQ(read_bytes(file()).size(), (size_t)T2_CHOICE_RECORD_SIZE);
    EXPECT_EQ(read_bytes(file() + ".damaged"), b);
}

TEST_F(Choices, ALongerFileIsReadWithANote) {
    pattern();
    const Bytes saved = record();
    t2m_save_choices();
    Bytes b = read_bytes(file());
    b.resize(b.size() + 10, 0xAB);
    ASSERT_TRUE(mk_write_file(file(), b));
    t2_guest_fill(T2_CHOICE_RECORD_ADDR, T2_CHOICE_RECORD_SIZE, 0);
    testing::internal::CaptureStderr();
    t2m_load_choices();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "menu: " + file() + " is longer than the choices (33254 of 33244 bytes); the bytes past them are "
              "ignored\n");
    EXPECT_TRUE(record() == saved);
    EXPECT_FALSE(file_exists(file() + ".damaged"));
}

TEST_F(Choices, AnUnreadableFileIsKeptAsideAndAFolderIsToldOnce) {
    // A FIFO: there, but no file to read (even for the superuser).
    ASSERT_EQ(mkfifo(file().c_str(), 0644), 0);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEVEL, 0);
    testing::internal::CaptureStderr();
    t2m_load_choices();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "menu: " + file() + " cannot be read (it is not a file); the defaults are taken; it is kept as "
              "gravlin.t2choice.damaged\n");
    EXPECT_EQ(t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEVEL), 1);
    struct stat st;
    ASSERT_EQ(stat((file() + ".damaged").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // A folder: said once, whatever the loads and saves after it.
    std::remove((file() + ".damaged").c_str());
    ASSERT_EQ(mkdir(file().c_str(), 0755), 0);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; i++) {
        t2m_load_choices();
        t2m_save_choices();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: " + file() + " is a folder, not a file; it cannot be saved\n");
    EXPECT_EQ(t2m_choices_save_failed(), 1);
    EXPECT_FALSE(file_exists(file() + ".damaged"));
}

TEST_F(Choices, WithoutAWholeFileTheRecordsAreTheKeptOnes) {
    // The user's records file holds a time in the arcade's table for track 3.
    T2RecordsBlock kept{};
    const uint32_t table = t2_records_race_table(1, 2, 1) - T2_RECORDS_ADDR;
    const uint32_t time = t2_records_cell(T2_RECORDS_ADDR, T2REC_TIME.off, 0) - T2_RECORDS_ADDR;
    const uint32_t team = t2_records_cell(T2_RECORDS_ADDR, T2REC_TEAM.off, 1) - T2_RECORDS_ADDR;
    const uint8_t time_bytes[4] = {0x00, 0x00, 0x70, 0x42};  // 60.0
    std::memcpy(kept.bytes + table + time, time_bytes, 4);
    kept.bytes[table + team] = 9;  // a team past the four
    ASSERT_EQ(t2_records_save(&kept), 1);
    for (const bool cut : {false, true}) {
        mem_free(app_slot_get(SLOT_T2_RECORDS));
        app_slot_set(SLOT_T2_RECORDS, nullptr);
        if (cut) {
            ASSERT_TRUE(mk_write_file(file(), Bytes(100, 1)));
        } else {
            std::remove(file().c_str());
        }
        testing::internal::CaptureStderr();
        t2m_load_choices();
        const std::string err = testing::internal::GetCapturedStderr();
        const GuestAddr t = t2_records_race_table(1, 2, 1);
        EXPECT_EQ(t2_rd_u32(t2_records_cell(t, T2REC_TIME.off, 0)), 0x42700000u) << cut;
        EXPECT_EQ(t2_get(t, T2REC_TEAM, 1), 1) << "held to the four teams";
        EXPECT_NE(err.find("the kept records: 1 value(s) out of range"), std::string::npos) << err;
        EXPECT_EQ(t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEVEL), 1) << "the other words their defaults";
    }
    // This process's block comes first.
    auto *mine = (T2RecordsBlock *)app_slot_get(SLOT_T2_RECORDS);
    ASSERT_NE(mine, nullptr);
    const uint32_t other = t2_records_best_lap_table(0, 6) - T2_RECORDS_ADDR;
    std::memcpy(mine->bytes + other + time, time_bytes, 4);
    std::remove(file().c_str());
    testing::internal::CaptureStderr();
    t2m_load_choices();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(t2_rd_u32(t2_records_cell(t2_records_best_lap_table(0, 6), T2REC_TIME.off, 0)), 0x42700000u);
    mem_free(mine);
    app_slot_set(SLOT_T2_RECORDS, nullptr);
}

TEST_F(Choices, IndicesOutOfTheirRangesTakeTheirDefaults) {
    struct Case {
        uint32_t offset;
        int32_t bad, fallback;
    } cases[] = {
        {T2CHOICE_TEAM.off, 4, 0},         {T2CHOICE_TEAM2.off, -1, 0},      {T2CHOICE_POSITION.off, 7, 0},
        {T2CHOICE_LEAGUE.off, 4, 0},       {T2CHOICE_RACES_RUN.off, 99, 0},  {T2CHOICE_LEAGUE_CARS.off, 5, 0},
        {T2CHOICE_LAPS.off, 4, 1},         {T2CHOICE_LEVEL.off, 3, 1},       {T2CHOICE_REC_POSITION.off, -7, 0},
        {T2CHOICE_REC_GAME.off, 3, 0},     {T2CHOICE_ATTRACT.off, 6, 0},     {T2CHOICE_CAR2.off, 5, 0},
        {T2CHOICE_TEAMS.off + T2TEAM_CAR.off, 5, 1},
        {T2CHOICE_TEAMS.off + T2TEAM_SETUPS.off + 8, 3, 0},               // a tyre type
        {T2CHOICE_TEAMS.off + T2TEAM_SETUPS.off + 96 * 3 + 24 * 3 + 20, 5, 2},
        {T2CHOICE_RECORDS.off + T2REC_TEAM.off + 4 * 14, 4, 14 & 3},
        {T2CHOICE_RECORDS.off + 300 * 104 + T2REC_CAR.off, 5, 0},
        // The words the pages do not use as indices, with their defaults.
        {T2CHOICE_GEARBOX.off, 2, 0},      {T2CHOICE_GEARBOX2.off, -1, 0},   {T2CHOICE_GEARBOX_TRACK.off, 7, 0},
        {T2CHOICE_SPECIALS.off, -3, 0},    {T2CHOICE_SPECIALS.off, 3, 0},    {T2CHOICE_DETAIL.off, 3, 2},
        {T2CHOICE_DETAIL.off, -1, 2},      {T2CHOICE_VIEW.off, 7, 2},        {T2CHOICE_LINK_OPTION.off, 2, 0},
        {T2CHOICE_GHOST_OFF.off, -1, 0},   {T2CHOICE_DAMAGE.off, 2, 0},      {T2CHOICE_MUSIC_OFF.off, 5, 0},
        {T2CHOICE_CD_VOLUME.off, 0x8000, 0x7FFF},  {T2CHOICE_THIRD_VOLUME.off, -1, 0x7FFF},
        {T2CHOICE_FX_VOLUME.off, INT32_MIN, 0x5FFF},
        {T2CHOICE_STANDINGS.off + 12 * 2 + 8, INT32_MAX, 0},  // points
        {T2CHOICE_STANDINGS.off + 12 * 3 + 8, 61, 0},
        {T2CHOICE_STANDINGS.off + 12 * 1 + 8, -1, 0},
        {T2CHOICE_TEAMS.off + 392 * 2 + T2TEAM_LEAGUE_WON.off, 2, 0},
        // Initials: three letters A..Z and a NUL, else "JRV"; a standings
        // row may also be empty.
        {T2CHOICE_NAME.off, 0x007F01FF, 0x0056524A},
        {T2CHOICE_NAME2.off, 0x00434261, 0x0056524A},  // "aBC"
        {T2CHOICE_NAME.off, 0x44434241, 0x0056524A},   // "ABCD": no NUL
        {T2CHOICE_STANDINGS.off + 4, 0x00004241, 0},   // "AB"
        // Records rows: a time of a race or the empty time; a replay id 0..15.
        {T2CHOICE_RECORDS.off + 300 * 3 + T2REC_TIME.off + 4 * 2, (int32_t)0x7FC00000, (int32_t)T2_EMPTY_TIME_BITS},
        {T2CHOICE_RECORDS.off + 300 * 3 + T2REC_TIME.off, (int32_t)0xBF800000, (int32_t)T2_EMPTY_TIME_BITS},  // -1.0
        {T2CHOICE_RECORDS.off + T2REC_TIME.off + 4 * 14, 0x45610000, (int32_t)T2_EMPTY_TIME_BITS},           // 3600.0
        {T2CHOICE_RECORDS.off + 300 * 50 + T2REC_REPLAY.off, 16, 0},
        {T2CHOICE_RECORDS.off + 300 * 50 + T2REC_REPLAY.off + 4, -1, 0},
        // Records rows' initials: a text of characters it shows, ending
        // within its four bytes.
        {T2CHOICE_RECORDS.off + 300 * 7 + T2REC_INITIALS.off + 4 * 3, 0x007F01FF, 0x0056524A},
        {T2CHOICE_RECORDS.off + T2REC_INITIALS.off, 0x55504343, 0x0056524A},  // "CCPU": no NUL
        {T2CHOICE_RECORDS.off + T2REC_INITIALS.off + 4 * 14, 0x00804241, 0x0056524A},
    };
    for (const Case &c : cases) {
        std::remove((file() + ".damaged").c_str());  // the last case's kept copy
        pattern();
        t2_wr_i32(at(c.offset), c.bad);
        t2m_save_choices();
        const Bytes saved = read_bytes(file());
        testing::internal::CaptureStderr();
        t2m_load_choices();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(t2_rd_i32(at(c.offset)), c.fallback) << c.offset;
        EXPECT_EQ(err, "menu: " + file() + ": 1 value(s) out of range, their defaults taken; it is kept as "
                       "gravlin.t2choice.damaged\n")
            << c.offset;
        EXPECT_EQ(read_bytes(file() + ".damaged"), saved) << "the file as it was";
        EXPECT_FALSE(file_exists(file())) << "until the next save";
    }
    // In range, kept: the tyre type -1 (chosen by the track), the ends of
    // the ranges, empty standings initials, a time just below the empty one.
    struct Kept {
        uint32_t offset;
        int32_t value;
    } kept[] = {{T2CHOICE_TEAMS.off + T2TEAM_SETUPS.off + 8, -1},   {T2CHOICE_STANDINGS.off + 8, 60},
                {T2CHOICE_SPECIALS.off, 2},                      {T2CHOICE_VIEW.off, 6},
                {T2CHOICE_CD_VOLUME.off, 0x7FFF},                {T2CHOICE_FX_VOLUME.off, 0},
                {T2CHOICE_STANDINGS.off + 4, 0},                 {T2CHOICE_NAME.off, 0x005A5A41},  // "AZZ"
                {T2CHOICE_RECORDS.off + T2REC_TIME.off, (int32_t)(T2_EMPTY_TIME_BITS - 1)},
                {T2CHOICE_RECORDS.off + T2REC_REPLAY.off, 15},
                {T2CHOICE_RECORDS.off + 300 * 9 + T2REC_INITIALS.off, 0x00555043},  // "CPU"
                {T2CHOICE_RECORDS.off + T2REC_INITIALS.off + 4, 0x007E2061},          // "a ~", a GV_T2NAME
                {T2CHOICE_RECORDS.off + T2REC_INITIALS.off + 8, 0}};
    for (const Kept &k : kept) {
        pattern();
        t2_wr_i32(at(k.offset), k.value);
        // Each a first save: a save keeps the rows the file holds beside
        // the record's.
        std::remove(file().c_str());
        t2m_save_choices();
        testing::internal::CaptureStderr();
        t2m_load_choices();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << k.offset;
        EXPECT_EQ(t2_rd_i32(at(k.offset)), k.value) << k.offset;
    }
}

// The file's words, decoded (the record as a save left it).
std::vector<uint32_t> file_words(const Bytes &b) {
    std::vector<uint32_t> w(T2_CHOICE_WORDS);
    uint32_t addend = T2M_CHOICE_START;
    for (uint32_t i = 0; i < T2_CHOICE_WORDS; i++) {
        uint32_t v = 0;
        for (int k = 0; k < 4; k++) v |= (uint32_t)b[4 * i + (uint32_t)k] << (8 * k);
        w[i] = (v ^ i) - addend;
        addend += T2M_CHOICE_ADDEND;
    }
    return w;
}

// Another copy of the program in this home saved its choices after this
// menu read them: it won a league (the tracks, the highest league and a
// team's fifth car opened) and entered a record.  This menu's save keeps
// those beside its own choices; its other words are its own.
TEST_F(Choices, ASaveKeepsWhatAnotherCopyAddedSince) {
    pattern();
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_TRACKS_OPEN, 1);
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_LEAGUE_OPEN, 2);
    t2m_save_choices();
    std::vector<uint32_t> theirs = file_words(read_bytes(file()));
    auto word = [](uint32_t offset) { return offset / 4; };
    theirs[word(T2CHOICE_TRACKS_OPEN.off)] = 4;
    theirs[word(T2CHOICE_LEAGUE_OPEN.off)] = 1;  // lower than this menu's: this one's stays
    theirs[word(T2CHOICE_TEAMS.off + 392 * 1 + T2TEAM_LEAGUE_WON.off)] = 1;
    theirs[word(T2CHOICE_CD_VOLUME.off)] = 77;
    const uint32_t table = t2_records_race_table(1, 4, 2) - T2_CHOICE_RECORD_ADDR;
    theirs[word(table + T2REC_TIME.off)] = 0x42200000u;  // 40.0
    theirs[word(table + T2REC_INITIALS.off)] = 0x0048544Fu;  // "OTH"
    theirs[word(table + T2REC_REPLAY.off)] = 1;
    ASSERT_TRUE(mk_write_file(file(), mk_t2_choice_bytes(theirs)));
    // This menu's own change since, and its save.
    t2_set(T2_CHOICE_RECORD_ADDR, T2CHOICE_CD_VOLUME, 555);
    t2m_save_choices();
    const std::vector<uint32_t> saved = file_words(read_bytes(file()));
    EXPECT_EQ(saved[word(T2CHOICE_TRACKS_OPEN.off)], 4u);
    EXPECT_EQ(saved[word(T2CHOICE_LEAGUE_OPEN.off)], 2u);
    EXPECT_EQ(saved[word(T2CHOICE_TEAMS.off + 392 * 1 + T2TEAM_LEAGUE_WON.off)], 1u);
    EXPECT_EQ(saved[word(T2CHOICE_CD_VOLUME.off)], 555u) << "a choice: the last one saved";
    EXPECT_EQ(saved[word(T2CHOICE_TEAM.off)], 3u);
    EXPECT_EQ(saved[word(table + T2REC_TIME.off)], 0x42200000u);
    EXPECT_EQ(saved[word(table + T2REC_INITIALS.off)], 0x0048544Fu);
    EXPECT_EQ(saved[word(table + T2REC_REPLAY.off)], 1u);
    // The record in memory is what was saved.
    t2_guest_fill(T2_CHOICE_RECORD_ADDR, T2_CHOICE_RECORD_SIZE, 0);
    t2m_load_choices();
    EXPECT_EQ(t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_TRACKS_OPEN), 4);
    EXPECT_EQ(t2_rd_u32(T2_CHOICE_RECORD_ADDR + table + T2REC_TIME.off), 0x42200000u);
}

// A file damaged since this menu read it is not saved over: it is kept
// aside first, as the loader keeps one, and said.
TEST_F(Choices, AFileDamagedSinceItWasReadIsKeptAsideBeforeTheSave) {
    pattern();
    t2m_save_choices();
    Bytes cut = read_bytes(file());
    cut.resize(100);
    ASSERT_TRUE(mk_write_file(file(), cut));
    testing::internal::CaptureStderr();
    t2m_save_choices();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "menu: " + file() + " is cut short (100 of 33244 bytes); it is kept as gravlin.t2choice.damaged\n");
    EXPECT_EQ(read_bytes(file() + ".damaged"), cut);
    EXPECT_EQ(read_bytes(file()).size(), (size_t)T2_CHOICE_RECORD_SIZE);
    EXPECT_EQ(t2_get(T2_CHOICE_RECORD_ADDR, T2CHOICE_TEAM), 3) << "the menu's own choices saved";
}

// A record a race entered that this menu did not start (one from the
// command line, or another copy's) is in the records file alone: the menu
// shows it beside the choices' own.
TEST_F(Choices, TheRaceRecordsJoinTheChoices) {
    pattern();
    const GuestAddr table = t2_records_race_table(1, 2, 1);
    t2_set(table, T2REC_TIME, 0, 70.0f);
    t2m_save_choices();
    T2RecordsBlock race{};
    t2_guest_read(T2_RECORDS_ADDR, race.bytes, T2_RECORDS_BLOCK_SIZE);
    const uint32_t at = table - T2_RECORDS_ADDR;
    const uint8_t sixty[4] = {0x00, 0x00, 0x70, 0x42};
    std::memcpy(race.bytes + at + T2REC_TIME.off, sixty, 4);
    std::memcpy(race.bytes + at + T2REC_INITIALS.off, "CMD", 4);
    ASSERT_EQ(t2_records_save(&race), 1);
    testing::internal::CaptureStderr();
    t2m_load_choices();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(t2_get(table, T2REC_TIME, 0), 60.0f);
    EXPECT_EQ(t2_rd_u32(t2_records_cell(table, T2REC_INITIALS.off, 0)), 0x00444D43u);
    EXPECT_EQ(t2_get(table, T2REC_TIME, 1), 70.0f) << "the choices' own row";
}

// The records file and the choices file disagree (the records file kept
// aside, or a choices save refused while the records save went through):
// the records file gave BBB's race replay 1, which AAA's row named before;
// the choices file still has AAA's row with it.  The save keeps each race
// once, and only the records file's id names a replay.
TEST_F(Choices, AChoicesFileNeverGivesAReplayIdBackOverTheRecordsFiles) {
    pattern();
    const GuestAddr table = t2_records_race_table(1, 2, 1);
    auto put_row = [&](int r, float time, const char *initials, int32_t id) {
        t2_set(table, T2REC_TIME, r, time);
        t2_guest_put_string(t2_records_cell(table, T2REC_INITIALS.off, r), initials, 4);
        t2_set(table, T2REC_REPLAY, r, id);
        t2_set(table, T2REC_TEAM, r, 1);
        t2_set(table, T2REC_CAR, r, 2);
    };
    put_row(0, 50.0f, "AAA", 1);
    t2m_save_choices();
    put_row(0, 40.0f, "BBB", 1);
    T2RecordsBlock race{};
    t2_guest_read(T2_RECORDS_ADDR, race.bytes, T2_RECORDS_BLOCK_SIZE);
    ASSERT_EQ(t2_records_save(&race), 1);
    t2m_load_choices();
    auto expect_rows = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(t2_get(table, T2REC_TIME, 0), 40.0f);
        EXPECT_EQ(guest_text(t2_records_cell(table, T2REC_INITIALS.off, 0)), "BBB");
        EXPECT_EQ(t2_get(table, T2REC_REPLAY, 0), 1);
        EXPECT_EQ(t2_get(table, T2REC_TIME, 1), 50.0f);
        EXPECT_EQ(guest_text(t2_records_cell(table, T2REC_INITIALS.off, 1)), "AAA");
        EXPECT_EQ(t2_get(table, T2REC_REPLAY, 1), 0);
        EXPECT_EQ(t2_get_bits(table, T2REC_TIME, 2), T2_EMPTY_TIME_BITS) << "AAA once";
    };
    expect_rows("loaded");
    t2m_save_choices();
    expect_rows("saved");
    t2_guest_fill(T2_CHOICE_RECORD_ADDR, T2_CHOICE_RECORD_SIZE, 0);
    std::remove((tmp / "home/gravlin.t2records").c_str());
    t2m_load_choices();
    expect_rows("the file saved");
}

// A records file damaged when the menu loads a whole choices file: kept
// aside, and the line says that the choices' own records stand.
TEST_F(Choices, ADamagedRecordsFileLeavesTheChoicesRecords) {
    pattern();
    const GuestAddr table = t2_records_race_table(1, 2, 1);
    t2_set(table, T2REC_TIME, 0, 70.0f);
    t2m_save_choices();
    Bytes cut = mk_t2records_file(mk_t2records_block());
    cut.resize(1000);
    const std::string records = tmp / "home/gravlin.t2records";
    ASSERT_TRUE(mk_write_file(records, cut));
    t2_set(table, T2REC_TIME, 0, 90.0f);
    testing::internal::CaptureStderr();
    t2m_load_choices();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tarvok 2: " + records +
                  " is cut short (1000 of 31508 bytes); the menu's own records stand; it is kept as "
                  "gravlin.t2records.damaged\n");
    EXPECT_EQ(t2_get(table, T2REC_TIME, 0), 70.0f);
    EXPECT_EQ(read_bytes(records + ".damaged"), cut);
}

TEST_F(Choices, AFailedSaveKeepsTheRecordInMemory) {
    pattern();
    t2m_save_choices();
    ASSERT_EQ(t2m_choices_save_failed(), 0);
    // A race's new record, then a home folder that cannot be written.
    t2_wr_u32(t2_records_cell(T2_RECORDS_ADDR, T2REC_TIME.off, 0), 0x42700000u);
    ASSERT_TRUE(mk_write_file(tmp / "blocked", Bytes{1}));
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "blocked/home").c_str());
    t2m_save_choices();
    EXPECT_EQ(t2m_choices_save_failed(), 1);
    t2m_load_choices();
    EXPECT_EQ(t2_rd_u32(t2_records_cell(T2_RECORDS_ADDR, T2REC_TIME.off, 0)), 0x42700000u)
        << "not the old file's, nor the defaults";
    // Writable again: saved, and loaded from the file as before.
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "home").c_str());
    t2m_save_choices();
    EXPECT_EQ(t2m_choices_save_failed(), 0);
    t2_wr_u32(t2_records_cell(T2_RECORDS_ADDR, T2REC_TIME.off, 0), 0);
    t2m_load_choices();
    EXPECT_EQ(t2_rd_u32(t2_records_cell(T2_RECORDS_ADDR, T2REC_TIME.off, 0)), 0x42700000u);
}

}  // namespace
