// Two copies of the program in one home folder, each racing the sequel on
// the command line to a record: the second copy set up its race (and took
// the records) before the first one's race ended and wrote its record.  The
// records file keeps both copies' rows, each with its own replay, and no
// copy's replay is written over by the other's.  The two runs take turns
// without sleeps: each is stopped (SIGSTOP) once its race runs, and let go
// on (SIGCONT) one after the other.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mk_t2records.h"
#include "running_copy.h"
#include "sequel/race/replays.h"
#include "sequel/runtime/guest_map.h"
#include "t2_race_folder_fixture.h"
#include "t2_menu_run.h"
#include "t2_record_rows.h"
#include "test_util.h"

namespace {

// The race's first frame: the set-up, and with it the records' reading, is done.
constexpr const char *kRacing = "\ndrive   0.0s ";

struct T2SharedHomeTest : T2RaceFolderTest {
    // A record race as the issue ran it: one car, one lap, driven to the
    // finish by the robot, each run ending at its frame 2600.
    std::unique_ptr<RunningCopy> start(int track, const char *car, const std::string &cwd_name,
                                       std::map<std::string, std::string> env = {}) {
        env.insert({{"GV_LAPS", "1"},
                    {"GV_T2CARS", "1"},
                    {"GV_T2ROBOT", "100000"},
                    {"GV_DRIVE_DEMO", "2600"},
                    {"GV_NOSOUND", "1"},
                    {"GV_T2REPLAYLOG", "1"}});
        if (car) env["GV_CAR"] = car;
        const std::string dir = tmp / cwd_name;
        mk_make_dirs(dir);
        const std::string t = std::to_string(track);
        return std::make_unique<RunningCopy>(
            std::vector<std::string>{"-data", folder(), "-game", "2", "build/dec/MAP" + t, t}, dir, home, env);
    }
};

// The car of entry 0 in a replay file's race record.
int32_t replay_car(const Bytes &b) {
    const size_t at = T2RPL_RACE + T2RACE_ENTRIES.off + T2ENTRY_CAR.off;
    if (b.size() < at + 4) return -1;
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST_F(T2SharedHomeTest, TwoCopiesKeepEachOthersRecordsAndReplays) {
    struct Case {
        const char *name;
        int track_a, track_b;
        const char *car_b;  // GV_CAR of the second copy
    } cases[] = {
        {"tracks 1 and 2", 1, 2, nullptr},
        // One table: the second copy's record takes the next replay id,
        // and each row names its own race's replay.
        {"both on track 1", 1, 1, "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home);
        mk_make_dirs(home);
        std::unique_ptr<RunningCopy> a = start(c.track_a, nullptr, std::string("a ") + c.name);
        ASSERT_TRUE(a->read_until(kRacing)) << a->out_text << a->err_text;
        a->stop();
        std::unique_ptr<RunningCopy> b = start(c.track_b, c.car_b, std::string("b ") + c.name);
        ASSERT_TRUE(b->read_until(kRacing)) << b->out_text << b->err_text;
        b->stop();
        ASSERT_EQ(a->finish(), 0) << a->err_text;
        ASSERT_NE(a->out_text.find("replay: kept as "), std::string::npos) << a->out_text;
        ASSERT_EQ(b->finish(), 0) << b->err_text;
        ASSERT_NE(b->out_text.find("replay: kept as "), std::string::npos) << b->out_text;
        EXPECT_EQ(a->err_text.find("gravlin.t2records"), std::string::npos) << a->err_text;
        EXPECT_EQ(b->err_text.find("gravlin.t2records"), std::string::npos) << b->err_text;

        const std::vector<TimedRow> rows = timed_rows(read_bytes(home + "/gravlin.t2records"));
        ASSERT_EQ(rows.size(), 2u) << "both copies' records";
        // A single race of one lap: kind 1, laps index 0, the table of its track.
        auto table_of = [](int track) {
            return (int)(t2_records_race_offset(1, track - 1, 0) / T2_RECORDS_TABLE_SIZE);
        };
        std::vector<int> tables = {rows[0].table, rows[1].table}, ids = {rows[0].replay, rows[1].replay};
        if (c.track_a != c.track_b) {
            EXPECT_EQ(tables, (std::vector<int>{table_of(c.track_a), table_of(c.track_b)}));
            EXPECT_EQ(ids, (std::vector<int>{1, 1}));
        } else {
            EXPECT_EQ(tables, (std::vector<int>(2, table_of(c.track_a))));
            EXPECT_NE(ids[0], ids[1]) << "one replay id a row";
        }
        // Each row's replay is there, of its own race: the car the row names.
        for (const TimedRow &row : rows) {
            const int track = row.table == table_of(c.track_a) && (c.track_a == c.track_b || row.car == 1)
                                  ? c.track_a - 1
                                  : c.track_b - 1;
            char name[32];
            std::snprintf(name, sizeof name, "REP%c%c%c%c.RPL", '0', '1', (char)('0' + track),
                          (char)('A' + row.replay));
            const Bytes replay = read_bytes(home + "/gravlin.t2replays/" + name);
            ASSERT_GT(replay.size(), (size_t)T2_REPLAY_HEADER_SIZE) << name;
            EXPECT_EQ(replay_car(replay), row.car) << name;
        }
        if (c.car_b) {
            std::vector<int> cars = {rows[0].car, rows[1].car};
            std::sort(cars.begin(), cars.end());
            EXPECT_EQ(cars, (std::vector<int>{1, 2}));
        }
    }
}

// A damaged file that two copies both read: the second copy, held just
// before it keeps the file aside (GV_HOLDSAVE=keep), lets the first keep it
// aside and save a good one with its record; the held copy then moves
// nothing, reads the good file and keeps its record beside its own.  The
// test waits on the FIFO and on the first copy's end, never for time.
TEST_F(T2SharedHomeTest, ACopyKeepsAsideOnlyTheDamagedFileItReadNotTheGoodOneSavedSince) {
    Bytes records = mk_t2records_file(mk_t2records_block());
    records.resize(1000);
    const Bytes settings = mk_bytes("[display]\nwidth: 640\n");
    struct Case {
        const char *file;
        Bytes damaged;
    } cases[] = {{"gravlin.t2records", records}, {"gravlin.cfg", settings}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove_all(home);
        mk_make_dirs(home);
        const std::string path = home + "/" + c.file, fifo = tmp / "held";
        std::filesystem::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        ASSERT_TRUE(mk_write_file(path, c.damaged));
        const int held = held_fifo_open(fifo);
        ASSERT_GE(held, 0);
        std::unique_ptr<RunningCopy> a = start(1, nullptr, std::string("a ") + c.file, {{"GV_HOLDSAVE", "keep," + fifo}});
        EXPECT_EQ(held_fifo_line(held), path) << "held before it keeps its damaged file aside";
        std::unique_ptr<RunningCopy> b = start(2, nullptr, std::string("b ") + c.file);
        ASSERT_EQ(b->finish(), 0) << b->err_text;
        ASSERT_NE(b->out_text.find("replay: kept as "), std::string::npos) << b->out_text;
        EXPECT_NE(b->err_text.find(path + " "), std::string::npos) << "the first copy keeps it aside\n" << b->err_text;
        ASSERT_EQ(read_bytes(path + ".damaged"), c.damaged);
        close(held);  // the held copy goes on
        ASSERT_EQ(a->finish(), 0) << a->err_text;
        ASSERT_NE(a->out_text.find("replay: kept as "), std::string::npos) << a->out_text;

        EXPECT_EQ(a->err_text.find(c.file), std::string::npos) << "the good file read, nothing said\n" << a->err_text;
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged.2")) << "the first copy's good file kept aside";
        EXPECT_EQ(read_bytes(path + ".damaged"), c.damaged);
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
        // Each copy's record, on its own track's table.
        std::vector<int> tables;
        for (const TimedRow &r : timed_rows(read_bytes(home + "/gravlin.t2records"))) tables.push_back(r.table);
        const int t1 = (int)(t2_records_race_offset(1, 0, 0) / T2_RECORDS_TABLE_SIZE);
        const int t2 = (int)(t2_records_race_offset(1, 1, 0) / T2_RECORDS_TABLE_SIZE);
        EXPECT_EQ(tables, (std::vector<int>{t1, t2})) << "both copies' records";
        if (std::string(c.file) == "gravlin.cfg") {
            EXPECT_NE(read_text(path).find("detail="), std::string::npos) << "the settings saved in its place";
        }
    }
}

// A records file damaged while the race runs, by another copy or by hand,
// when the race's times enter no table: the race end keeps it aside and
// writes the records in memory in its place, as its line says.
TEST_F(T2SharedHomeTest, ARecordsFileDamagedDuringARaceThatEntersNoTableIsWrittenAgain) {
    // Every row of every table faster than any race.
    Bytes block = mk_t2records_block();
    for (int t = 0; t < MK_T2_RECORD_TABLES; t++)
        for (int r = 0; r < MK_T2_RECORD_ROWS; r++) {
            MkT2RecordRow row;
            row.time = 1.0f + (float)r;
            std::memcpy(row.initials, "FST", 4);
            mk_t2records_set(block, t, r, row);
        }
    const Bytes whole = mk_t2records_file(block);
    const std::string path = home + "/gravlin.t2records";
    ASSERT_TRUE(mk_write_file(path, whole));
    std::unique_ptr<RunningCopy> a = start(1, nullptr, "a");
    ASSERT_TRUE(a->read_until(kRacing)) << a->out_text << a->err_text;
    a->stop();
    const Bytes cut(whole.begin(), whole.begin() + 1000);
    ASSERT_TRUE(mk_write_file(path, cut));
    ASSERT_EQ(a->finish(), 0) << a->err_text;
    EXPECT_EQ(a->out_text.find("replay: kept as "), std::string::npos) << "no record\n" << a->out_text;
    EXPECT_EQ(count_of(a->err_text, "tarvok 2: " + path +
                                        " is cut short (1000 of 31508 bytes); the records in memory stand; it is "
                                        "kept as gravlin.t2records.damaged\n"),
              1)
        << a->err_text;
    EXPECT_EQ(read_bytes(path + ".damaged"), cut);
    EXPECT_TRUE(read_bytes(path) == whole) << "the records in memory, written in its place";
}

}  // namespace
