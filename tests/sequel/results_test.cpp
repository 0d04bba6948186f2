// What a finished race of the sequel leaves: the places, the records update
// with its kept replays and the records file, the result for the menu.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mk_t2records.h"
#include "platform/bytes.h"
#include "platform/app.h"
#include "platform/env.h"
#include "platform/mem.h"
#include "platform/paths.h"
#include "sequel/race/records.h"
#include "sequel/race/replays.h"
#include "sequel/race/results.h"
#include "sequel/runtime/guest_math.h"
#include "sequel_fixture.h"
#include "test_util.h"

namespace {

constexpr GuestAddr kFrames = 0x400000;  // the frame buffer of the tests' races

struct ResultsTest : SequelFolderTest {
    void SetUp() override {
        SequelFolderTest::SetUp();
        t2r_replays_reset_run();
        // A single race of four on track 3 (index 2), 3 laps: laps index 1.
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, 4);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, 2);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_LAPS, 3);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE);
        t2_wr_i32(T2_LAPS_INDEX_ADDR, 1);
        t2_wr_i32(T2_PLAYER_CAR_ADDR, 0);
        for (int i = 0; i < 4; i++) {
            t2_set(car(i), T2CAR_INDEX, i);
            t2_set(car(i), T2CAR_PLACE, i + 1);
            t2_set(car(i), T2CAR_RACE_TIME, 100.0 + 10 * i);
            t2_set(car(i), T2CAR_BEST_LAP, 30.0 + i);
            t2_set(car(i), T2CAR_LAP_COUNT, 3);
            t2_set(t2_car_entry(i), T2ENTRY_TEAM, 3 - i);
            t2_set(t2_car_entry(i), T2ENTRY_CAR, i);
            t2_guest_put_string(t2_car_entry(i) + T2ENTRY_INITIALS.off, i == 0 ? "ABC" : "CPU", 4);
        }
        drive(0);
        t2_guest_write(T2_RECORDS_ADDR, mk_t2records_block().data(), T2_RECORDS_BLOCK_SIZE);
        keep_block();
    }
    void TearDown() override {
        for (const char *s : {"GV_T2ENDTEST", "GV_T2REPLAYLOG", "GV_T2MLOG"}) env_unset(s);
        for (int slot : {SLOT_T2_RECORDS, SLOT_T2_REPLAY, SLOT_T2_RACE_RESULT, SLOT_T2_FREE_LAPS}) {
            mem_free(app_slot_get(slot));
            app_slot_set(slot, nullptr);
        }
        SequelFolderTest::TearDown();
    }
    static GuestAddr car(int i) { return t2_car_addr(i); }
    // Car i driven by the player's controls and over the line.
    static void drive(int i) {
        t2_set(car(i), T2CAR_CONTROLS_WORD, t2_controls_addr(i & 1));
        t2_set(car(i), T2CAR_FLAGS, T2CAR_FLAG_DONE | T2CAR_FLAG_FINISHED);
    }
    // Slot 6 holds the image's block, as the set-up leaves it.
    void keep_block() {
        mem_free(app_slot_get(SLOT_T2_RECORDS));
        auto *b = (T2RecordsBlock *)mem_calloc_keep(1, sizeof(T2RecordsBlock));
        t2_guest_read(T2_RECORDS_ADDR, b->bytes, T2_RECORDS_BLOCK_SIZE);
        app_slot_set(SLOT_T2_RECORDS, b);
    }
    // The records as a new race has them, no file, no update done.
    void fresh() {
        t2_wr_i32(T2_RECORDS_DONE_ADDR, 0);
        t2_guest_write(T2_RECORDS_ADDR, mk_t2records_block().data(), T2_RECORDS_BLOCK_SIZE);
        keep_block();
        std::filesystem::remove(home("gravlin.t2records"));
    }
    static GuestAddr race_table() { return t2_records_race_table(1, 2, 1); }
    static GuestAddr lap_table() { return t2_records_best_lap_table(1, 2); }
    static float time_at(GuestAddr table, int r) { return (float)t2_get(table, T2REC_TIME, r); }
    static int32_t id_at(GuestAddr table, int r) { return t2_get(table, T2REC_REPLAY, r); }
    static void set_row(GuestAddr table, int r, float time, int32_t id) {
        t2_set(table, T2REC_TIME, r, time);
        t2_set(table, T2REC_REPLAY, r, id);
    }
    // A race recorded for the replay file: recording on, a save pending.
    static void recorded(int frames) {
        t2_wr_u32(T2_PLAYBACK_BUFFER_WORD, kFrames);
        t2_wr_u32(T2_RECORD_BUFFER_WORD, kFrames + T2_REPLAY_HALF);
        t2_wr_i32(T2_RECORDING_ADDR, 1);
        t2_wr_i32(T2_SAVE_PENDING_ADDR, 1);
        t2_wr_i32(T2_RECORDED_FRAMES_ADDR, frames);
    }
    std::string home(const std::string &rel) { return tmp / ("home/" + rel); }
    bool exists(const std::string &rel) { return std::filesystem::exists(home(rel)); }
    int update(std::string *out = nullptr, std::string *err = nullptr) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int row = t2r_records_update();
        std::string o = testing::internal::GetCapturedStdout(), e = testing::internal::GetCapturedStderr();
        if (out) *out = o;
        if (err) *err = e;
        return row;
    }
    std::string records_file() { return read_text(home("gravlin.t2records")); }
};

// --- The results table ---

TEST_F(ResultsTest, RowsGoByPlaceAndAPlayerWhoIsNotOverTheLineIsShownLast) {
    struct Case {
        const char *what;
        int32_t cars;
        int32_t player_place;
        uint8_t player_flags;
        int32_t order[4];  // the car index shown at each place
        int32_t last_finished;
        float last_time;
    };
    const float empty = (float)T2_EMPTY_TIME;
    const Case cases[] = {
        {"finished first", 4, 1, T2CAR_FLAG_DONE | T2CAR_FLAG_FINISHED, {0, 1, 2, 3}, 1, 130},
        {"out, first", 4, 1, T2CAR_FLAG_DONE, {3, 1, 2, 0}, 0, empty},
        {"out, third", 4, 3, 0, {1, 2, 3, 0}, 0, empty},
        {"out, already last", 4, 4, 0, {1, 2, 3, 0}, 1, 100},
        {"out in a race of three", 3, 1, 0, {0, 1, 2, 0}, 0, 0},
    };
    for (const Case &c : cases) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, c.cars);
        // The others keep their order round the player's place.
        for (int i = 1, p = 1; i < 4; i++, p++) {
            if (p == c.player_place) p++;
            t2_set(car(i), T2CAR_PLACE, p);
        }
        t2_set(car(0), T2CAR_PLACE, c.player_place);
        t2_set(car(0), T2CAR_FLAGS, c.player_flags);
        T2ResultRow rows[4];
        EXPECT_EQ(t2r_results_table(rows), c.cars) << c.what;
        for (int k = 0; k < c.cars; k++) {
            EXPECT_EQ(rows[k].car, c.order[k]) << c.what << " place " << k + 1;
            EXPECT_EQ(rows[k].team, 3 - c.order[k]) << c.what;
            EXPECT_EQ(rows[k].car_number, c.order[k]) << c.what;
        }
        if (c.cars == 4) {
            EXPECT_EQ(rows[3].finished, c.last_finished) << c.what;
            EXPECT_EQ(rows[3].race_time, c.last_time) << c.what;
        }
    }
}

TEST_F(ResultsTest, FinishedMeansTheRacesLapsCountedAndOddPlacesAndCountsStayInTheRows) {
    t2_set(car(2), T2CAR_LAP_COUNT, 2);
    t2_set(car(3), T2CAR_PLACE, 9);  // no place: no row
    T2ResultRow rows[4];
    ASSERT_EQ(t2r_results_table(rows), 4);
    EXPECT_EQ(rows[0].finished, 1);
    EXPECT_EQ(rows[2].finished, 0);
    EXPECT_EQ(rows[3].car, 0);
    EXPECT_EQ(rows[3].race_time, 0.0f);
    for (int32_t n : {9, -2}) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_CARS, n);
        EXPECT_EQ(t2r_results_table(rows), n < 0 ? 0 : 4) << n;
    }
}

// --- The records update ---

TEST_F(ResultsTest, ARaceTimeGoesAboveTheFirstRowThatIsNotFaster) {
    struct Case {
        const char *what;
        float time;
        int row;
    };
    const Case cases[] = {
        {"fastest", 50.0f, 0}, {"equal to row 2", 90.0f, 2}, {"between rows 2 and 3", 93.0f, 3},
        {"slower than all", 4000.0f, -1},
    };
    for (const Case &c : cases) {
        fresh();
        for (int r = 0; r < 15; r++) set_row(race_table(), r, 80.0f + 5 * r, 0);
        keep_block();
        t2_set(car(0), T2CAR_RACE_TIME, c.time);
        EXPECT_EQ(update(), c.row) << c.what;
        EXPECT_EQ(t2_rd_i32(T2_RECORD_ROWS_ADDR), c.row) << c.what;
        if (c.row >= 0) {
            EXPECT_EQ(time_at(race_table(), c.row), c.time) << c.what;
            EXPECT_EQ(time_at(race_table(), c.row + 1), 80.0f + 5 * c.row) << c.what;
            EXPECT_EQ(t2_rd_u32(t2_records_cell(race_table(), T2REC_INITIALS.off, c.row)), 0x434241u) << c.what;
        } else {
            EXPECT_EQ(time_at(race_table(), 14), 150.0f) << c.what;
        }
        // The best lap enters its own table whatever the race time did.
        EXPECT_EQ(time_at(lap_table(), 0), 30.0f) << c.what;
    }
}

TEST_F(ResultsTest, OnlyPlayersOverTheLineEnterAndEachGetsItsOwnRow) {
    // Car 1 is a second player; car 2 a computer car; car 3 a player who
    // is out of the race.
    drive(1);
    t2_set(car(3), T2CAR_CONTROLS_WORD, t2_controls_addr(1));
    t2_set(car(3), T2CAR_FLAGS, T2CAR_FLAG_DONE);
    EXPECT_EQ(update(), 0);
    const int32_t want_rows[] = {0, 1, -1, -1};
    for (int i = 0; i < 4; i++) EXPECT_EQ(t2_rd_i32(T2_RECORD_ROWS_ADDR + 4u * i), want_rows[i]) << i;
    EXPECT_EQ(time_at(race_table(), 0), 100.0f);
    EXPECT_EQ(time_at(race_table(), 1), 110.0f);
    EXPECT_EQ(time_at(race_table(), 2), (float)T2_EMPTY_TIME);
    EXPECT_EQ(time_at(lap_table(), 1), 31.0f);
}

TEST_F(ResultsTest, TimeAttackEntersOnlyThePlayerInItsThreeLapTableAndKeepsNoReplay) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_TIME_ATTACK);
    t2_wr_i32(T2_LAPS_INDEX_ADDR, 3);  // not read in time attack
    drive(1);
    recorded(50);
    EXPECT_EQ(update(), 0);
    const GuestAddr table = t2_records_race_table(2, 2, 1);
    EXPECT_EQ(time_at(table, 0), 100.0f);
    EXPECT_EQ(time_at(table, 1), (float)T2_EMPTY_TIME);
    EXPECT_EQ(id_at(table, 0), 0);
    EXPECT_EQ(time_at(t2_records_best_lap_table(2, 2), 0), 30.0f);
    EXPECT_TRUE(exists("gravlin.t2replays/TEMP.RPL"));
    EXPECT_EQ(t2r_records_table(), (T2RecordsTable *)t2_guest_ptr(table));
}

TEST_F(ResultsTest, ARecordKeepsTheReplayUnderAFreeIdAndNamesItInTheRaceRecord) {
    // Ids 1 and 3 are taken; 2 is free.
    set_row(race_table(), 0, 60.0f, 3);
    set_row(race_table(), 1, 70.0f, 1);
    keep_block();
    recorded(20);
    env_set("GV_T2REPLAYLOG", "1");
    std::string out;
    EXPECT_EQ(update(&out), 2);
    EXPECT_EQ(id_at(race_table(), 2), 2);
    // Laps index 1, single race 1, track index 2, 'A' + 2.
    EXPECT_EQ(out, "replay: T2REPLAYS/TEMP.RPL written, 20 frames\nreplay: kept as REP112C (row 3)\n");
    EXPECT_FALSE(exists("gravlin.t2replays/TEMP.RPL"));
    EXPECT_TRUE(exists("gravlin.t2replays/REP112C.RPL"));
    EXPECT_EQ(guest_text(t2_race_addr(T2RACE_REPLAY_NAME.off)), "REP112C");
}

// Another copy of the program in this home entered a record of this table,
// with its replay, after this race took the tables: the file is read again
// before the times enter, so that its row stays, the id this race takes is
// free in the file too, and the other copy's replay is left as it was.
TEST_F(ResultsTest, ARecordAnotherCopyEnteredSinceStaysWithItsReplay) {
    recorded(20);
    t2_set(car(0), T2CAR_RACE_TIME, 110.0);
    Bytes theirs = mk_t2records_block();
    MkT2RecordRow row;
    row.time = 100.0f;
    std::memcpy(row.initials, "OTH", 4);
    row.replay = 1;
    row.team = 2;
    row.car = 3;
    mk_t2records_set(theirs, (int)((race_table() - T2_RECORDS_ADDR) / T2_RECORDS_TABLE_SIZE), 0, row);
    ASSERT_TRUE(mk_write_file(home("gravlin.t2records"), mk_t2records_file(theirs)));
    path_map("T2REPLAYS/REP112B.RPL");
    write_text(home("gravlin.t2replays/REP112B.RPL"), "the other copy's race");
    std::string err;
    EXPECT_EQ(update(nullptr, &err), 1) << "behind the other copy's faster time";
    EXPECT_EQ(err, "");
    EXPECT_EQ(time_at(race_table(), 0), 100.0f);
    EXPECT_EQ(id_at(race_table(), 0), 1);
    EXPECT_EQ(time_at(race_table(), 1), 110.0f);
    EXPECT_EQ(id_at(race_table(), 1), 2);
    EXPECT_EQ(read_text(home("gravlin.t2replays/REP112B.RPL")), "the other copy's race");
    EXPECT_TRUE(exists("gravlin.t2replays/REP112C.RPL"));
    // The file and slot 6 hold both, as the image does.
    std::vector<uint8_t> image(T2_RECORDS_BLOCK_SIZE);
    t2_guest_read(T2_RECORDS_ADDR, image.data(), T2_RECORDS_BLOCK_SIZE);
    const std::string file = records_file();
    ASSERT_EQ(file.size(), 8u + T2_RECORDS_BLOCK_SIZE);
    EXPECT_EQ(std::memcmp(file.data() + 8, image.data(), image.size()), 0);
    auto *kept = (T2RecordsBlock *)app_slot_get(SLOT_T2_RECORDS);
    EXPECT_EQ(std::memcmp(kept->bytes, image.data(), image.size()), 0);
}

// A record that pushes a row out of the full table keeps its replay under
// an id no row held: the pushed-out row's replay stays as it is (the old
// file names it until the new one is written), and its id is free for the
// next record, whose replay then takes its name.
TEST_F(ResultsTest, AnIdPushedOutOfTheTableIsFreeForTheNextRecord) {
    for (int r = 0; r < 15; r++) set_row(race_table(), r, 60.0f + r, r + 1);
    keep_block();
    path_map("T2REPLAYS/REP112P.RPL");
    write_text(home("gravlin.t2replays/REP112P.RPL"), "row 15's race");
    recorded(20);
    t2_set(car(0), T2CAR_RACE_TIME, 50.0);
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(id_at(race_table(), 0), 16);
    for (int r = 1; r < 15; r++) EXPECT_EQ(id_at(race_table(), r), r) << r;
    EXPECT_TRUE(exists("gravlin.t2replays/REP112Q.RPL"));
    EXPECT_TRUE(read_text(home("gravlin.t2replays/REP112P.RPL")) == "row 15's race") << "replaced";
    // The next record pushes out id 14 and takes 15.
    t2_wr_i32(T2_RECORDS_DONE_ADDR, 0);
    t2_set(car(0), T2CAR_RACE_TIME, 40.0);
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(id_at(race_table(), 0), 15);
    EXPECT_EQ(id_at(race_table(), 1), 16);
    EXPECT_EQ(read_bytes(home("gravlin.t2replays/REP112P.RPL")).size(), T2_REPLAY_HEADER_SIZE + 20u * 32u);
}

TEST_F(ResultsTest, OnlyTheReplayThisRaceWroteIsKept) {
    // A TEMP.RPL of an earlier race, and this race's recording ran out of
    // room (no save pending).
    path_map("T2REPLAYS/TEMP.RPL");
    write_text(home("gravlin.t2replays/TEMP.RPL"), "an earlier race");
    recorded(20);
    t2_wr_i32(T2_SAVE_PENDING_ADDR, 0);
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(id_at(race_table(), 0), 0);
    EXPECT_EQ(read_text(home("gravlin.t2replays/TEMP.RPL")), "an earlier race");
    EXPECT_EQ(guest_text(t2_race_addr(T2RACE_REPLAY_NAME.off)), "");
}

TEST_F(ResultsTest, AReplayThatCannotTakeItsNameLeavesTheRecordWithoutOne) {
    recorded(20);
    // A folder in the way of the kept replay's name.
    std::filesystem::create_directories(home("gravlin.t2replays/REP112B.RPL/x"));
    std::string err;
    EXPECT_EQ(update(nullptr, &err), 0);
    EXPECT_EQ(err, "replay: T2REPLAYS/TEMP.RPL cannot become T2REPLAYS/REP112B.RPL; the record keeps no replay\n");
    EXPECT_EQ(id_at(race_table(), 0), 0);
    EXPECT_TRUE(exists("gravlin.t2replays/TEMP.RPL"));
    EXPECT_EQ(guest_text(t2_race_addr(T2RACE_REPLAY_NAME.off)), "");
}

TEST_F(ResultsTest, ASecondUpdateChangesNothingAndGivesTheSameRow) {
    recorded(20);
    ASSERT_EQ(update(), 0);
    const std::string file = records_file();
    std::vector<uint8_t> before(T2_RECORDS_BLOCK_SIZE);
    t2_guest_read(T2_RECORDS_ADDR, before.data(), T2_RECORDS_BLOCK_SIZE);
    t2_set(car(0), T2CAR_RACE_TIME, 10.0);
    EXPECT_EQ(update(), 0);
    std::vector<uint8_t> after(T2_RECORDS_BLOCK_SIZE);
    t2_guest_read(T2_RECORDS_ADDR, after.data(), T2_RECORDS_BLOCK_SIZE);
    EXPECT_EQ(before, after);
    EXPECT_EQ(records_file(), file);
}

TEST_F(ResultsTest, ThePlaybackOfAReplayEntersNothing) {
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE | T2MODE_PLAYBACK);
    recorded(20);
    for (int pass = 0; pass < 2; pass++) {
        EXPECT_EQ(update(), -1) << pass;
        EXPECT_EQ(t2_rd_i32(T2_RECORDS_DONE_ADDR), 1);
        EXPECT_EQ(t2_rd_i32(T2_RECORD_ROWS_ADDR), -1);
    }
    EXPECT_EQ(time_at(race_table(), 0), (float)T2_EMPTY_TIME);
    EXPECT_FALSE(exists("gravlin.t2replays/TEMP.RPL"));
    EXPECT_FALSE(exists("gravlin.t2records"));
}

TEST_F(ResultsTest, TheRecordsFileIsWrittenWholeOnlyWhenATableChanged) {
    // No one over the line: a records file that did not load stays as it is.
    write_text(home("gravlin.t2records"), "GV2REC1 damaged");
    t2_set(car(0), T2CAR_FLAGS, 0);
    EXPECT_EQ(update(), -1);
    EXPECT_EQ(records_file(), "GV2REC1 damaged");
    // A record: the file is the tag and the image's block, and slot 6 holds it.
    fresh();
    drive(0);
    EXPECT_EQ(update(), 0);
    std::vector<uint8_t> block(T2_RECORDS_BLOCK_SIZE);
    t2_guest_read(T2_RECORDS_ADDR, block.data(), T2_RECORDS_BLOCK_SIZE);
    const std::string file = records_file();
    ASSERT_EQ(file.size(), 8u + T2_RECORDS_BLOCK_SIZE);
    EXPECT_EQ(std::memcmp(file.data(), "GV2REC1\0", 8), 0);
    EXPECT_EQ(std::memcmp(file.data() + 8, block.data(), block.size()), 0);
    auto *kept = (T2RecordsBlock *)app_slot_get(SLOT_T2_RECORDS);
    EXPECT_EQ(std::memcmp(kept->bytes, block.data(), block.size()), 0);
}

// A records file damaged since the race took the tables: kept aside, and
// the line says what stands (the tables of this race, not empty ones),
// which take its place, whether the race's times enter a table or none.
TEST_F(ResultsTest, ARecordsFileDamagedSinceTheSetUpIsKeptAsideAndTheTablesStand) {
    struct Case {
        const char *what;
        bool enters;
    } cases[] = {{"a time enters", true}, {"no time enters", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        drive(0);
        std::filesystem::remove(home("gravlin.t2records.damaged"));
        // Faster rows than the race's: one, or a whole table of each kind.
        for (int r = 0; r < (c.enters ? 1 : T2_RECORD_ROWS); r++) {
            set_row(race_table(), r, 60.0f + (float)r, 0);
            set_row(lap_table(), r, 10.0f + (float)r, 0);
        }
        keep_block();
        Bytes cut = mk_t2records_file(mk_t2records_block());
        cut.resize(1000);
        ASSERT_TRUE(mk_write_file(home("gravlin.t2records"), cut));
        std::string err;
        EXPECT_EQ(update(nullptr, &err), c.enters ? 1 : -1);
        EXPECT_EQ(err, "tarvok 2: " + home("gravlin.t2records") +
                           " is cut short (1000 of 31508 bytes); the records in memory stand; it is kept as "
                           "gravlin.t2records.damaged\n");
        EXPECT_EQ(read_bytes(home("gravlin.t2records.damaged")), cut);
        EXPECT_EQ(time_at(race_table(), 0), 60.0f);
        EXPECT_EQ(time_at(race_table(), 1), c.enters ? 100.0f : 61.0f);
        const std::string file = records_file();
        ASSERT_EQ(file.size(), 8u + T2_RECORDS_BLOCK_SIZE);
        EXPECT_EQ(std::memcmp(file.data() + 8, t2_guest_ptr(T2_RECORDS_ADDR), T2_RECORDS_BLOCK_SIZE), 0);
    }
}

TEST_F(ResultsTest, AFailedRecordsWriteIsReportedAndTheTablesStayInMemory) {
    std::filesystem::create_directories(home("gravlin.t2records/x"));
    std::string err;
    EXPECT_EQ(update(nullptr, &err), 0);
    EXPECT_EQ(err, "gravlin: " + home("gravlin.t2records") + " is a folder, not a file; it cannot be saved\n");
    auto *kept = (T2RecordsBlock *)app_slot_get(SLOT_T2_RECORDS);
    EXPECT_EQ(std::memcmp(kept->bytes, t2_guest_ptr(T2_RECORDS_ADDR), T2_RECORDS_BLOCK_SIZE), 0);
    EXPECT_EQ(time_at(race_table(), 0), 100.0f);
}

TEST_F(ResultsTest, TheEndTestCountsThePlayerAsOverTheLine) {
    t2_set(car(0), T2CAR_FLAGS, 0);
    env_set("GV_T2ENDTEST", "1");
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(t2_get(car(0), T2CAR_FLAGS) & 3, 3);
}

TEST_F(ResultsTest, ATrackOrModeWithoutTablesKeepsNoRecords) {
    struct Case {
        const char *what;
        uint32_t mode;
        int32_t track, laps_index;
    };
    const Case cases[] = {
        {"free run", T2MODE_FREE_RUN, 2, 1},
        {"track 8", T2MODE_SINGLE, 7, 1},
        {"track -1", T2MODE_LEAGUE, -1, 1},
        {"laps index 4", T2MODE_SINGLE, 2, 4},
    };
    std::vector<uint8_t> before(T2_RECORDS_BLOCK_SIZE + 0x2000);
    t2_guest_read(T2_RECORDS_ADDR, before.data(), (uint32_t)before.size());
    for (const Case &c : cases) {
        t2_wr_i32(T2_RECORDS_DONE_ADDR, 0);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_TRACK, c.track);
        t2_wr_i32(T2_LAPS_INDEX_ADDR, c.laps_index);
        t2_wr_i32(T2_RECORD_ROWS_ADDR, 7);
        update();
        std::vector<uint8_t> after(before.size());
        t2_guest_read(T2_RECORDS_ADDR, after.data(), (uint32_t)after.size());
        // Only the race record's words changed (it lies past the block).
        EXPECT_EQ(std::memcmp(before.data(), after.data(), T2_RECORDS_BLOCK_SIZE), 0) << c.what;
        EXPECT_EQ(t2r_records_table(), nullptr) << c.what;
    }
    EXPECT_FALSE(exists("gravlin.t2records"));
}

TEST_F(ResultsTest, TheTableOfTheRaceJustRun) {
    struct Case {
        uint32_t mode;
        GuestAddr table;
    };
    const Case cases[] = {
        {T2MODE_SINGLE, t2_records_race_table(1, 2, 1)},
        {T2MODE_LEAGUE | T2MODE_SINGLE, t2_records_race_table(0, 2, 1)},
        {T2MODE_TIME_ATTACK | T2MODE_LEAGUE, t2_records_race_table(2, 2, 1)},
        {T2MODE_SINGLE | T2MODE_PLAYBACK, t2_records_race_table(1, 2, 1)},
    };
    for (const Case &c : cases) {
        t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, c.mode);
        EXPECT_EQ((void *)t2r_records_table(), (void *)t2_guest_ptr(c.table)) << c.mode;
    }
}

// --- The result kept for the next menu run ---

TEST_F(ResultsTest, TheResultKeptHoldsThePlacesTheRaceTheCarsAndTheRecords) {
    t2_set(car(0), T2CAR_PLACE, 2);
    t2_set(car(1), T2CAR_PLACE, 1);
    env_set("GV_T2MLOG", "1");
    testing::internal::CaptureStdout();
    t2r_keep_result();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "race: the result kept: places (car): 2=car 0 1=car 1 (not finished) 3=car 2 (not finished) 4=car 3 (not "
              "finished)\n");
    T2RaceResult *r = t2r_race_result(false);
    ASSERT_TRUE(r);
    EXPECT_EQ(app_slot_get(SLOT_T2_RACE_RESULT), (void *)r);
    EXPECT_EQ(r->valid, 1);
    EXPECT_EQ(std::memcmp(r->race, t2_guest_ptr(T2_RACE_RECORD_ADDR), T2_RACE_RECORD_SIZE), 0);
    EXPECT_EQ(std::memcmp(r->cars, t2_guest_ptr(T2_CARS_ADDR), sizeof r->cars), 0);
    EXPECT_EQ(std::memcmp(r->records, t2_guest_ptr(T2_RECORDS_ADDR), T2_RECORDS_BLOCK_SIZE), 0);
    const ByteSpan b{r->results, sizeof r->results};
    EXPECT_EQ(rd_i32(b, T2RESULTS_COUNT.off), 4);
    // Place 1 is car 1 (team 2, car 1, 110 s); place 2 car 0.
    EXPECT_EQ(rd_i32(b, T2RESULTS_TEAM.off), 2);
    EXPECT_EQ(rd_i32(b, T2RESULTS_CAR.off), 1);
    EXPECT_EQ(rd_i32(b, T2RESULTS_INDEX.off), 1);
    EXPECT_EQ(rd_f32(b, T2RESULTS_TIME.off), 110.0f);
    EXPECT_EQ(rd_i32(b, T2RESULTS_INDEX.off + 4), 0);
    EXPECT_EQ(rd_f32(b, T2RESULTS_TIME.off + 12), 130.0f);
}

TEST_F(ResultsTest, AReplayLeavesTheResultOfTheRaceItReplays) {
    t2r_keep_result();
    T2RaceResult *r = t2r_race_result(false);
    ASSERT_TRUE(r);
    const std::vector<uint8_t> kept((uint8_t *)r, (uint8_t *)r + sizeof *r);
    t2_set(T2_RACE_RECORD_ADDR, T2RACE_MODE, T2MODE_SINGLE | T2MODE_PLAYBACK);
    t2_set(car(0), T2CAR_PLACE, 4);
    t2r_keep_result();
    EXPECT_EQ(std::memcmp(kept.data(), r, sizeof *r), 0);
    // With no result yet, a replay keeps its race but writes no places.
    std::memset(r, 0, sizeof *r);
    env_set("GV_T2MLOG", "1");
    testing::internal::CaptureStdout();
    t2r_keep_result();
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("race: the result kept (in a replay): places (car): 4=car 0", 0),
              0u);
    EXPECT_EQ(r->valid, 1);
    // The places of the race that was run stand: place 4 is still car 3.
    EXPECT_EQ(rd_i32(ByteSpan{r->results, sizeof r->results}, T2RESULTS_INDEX.off + 12), 3);
}

TEST_F(ResultsTest, TheFreeRunLapsAreForgottenAndThePlayersSlotSaysWhetherItIsDone) {
    T2FreeRunLaps *laps = t2r_free_run_laps(true);
    laps->track = 3;
    t2r_freerun_reset();
    EXPECT_EQ(t2r_free_run_laps(false)->track, -1);
    EXPECT_EQ(t2r_player_finished(), 1);
    t2_set(car(0), T2CAR_FLAGS, T2CAR_FLAG_FINISHED);
    EXPECT_EQ(t2r_player_finished(), 0);
}

}  // namespace
