// Two copies of the program in one home folder, each racing the sequel on
// the command line to a record: the second copy set up its race (and took
// the records) before the first one's race ended and wrote its record.  The
// records file keeps both copies' rows, each with its own replay, and no
// copy's replay is written over by the other's.  The two runs take turns
// without sleeps: each is stopped (SIGSTOP) once its race runs, and let go
// on (SIGCONT) one after the other.
#include <gtest/gtest.h>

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
#include "t2_record_rows.h"
#include "test_util.h"

namespace {

// The race's first frame: the set-up, and with it the records' reading, is done.
constexpr const char *kRacing = "\ndrive   0.0s ";

struct T2SharedHomeTest : T2RaceFolderTest {
    // A record race as the issue ran it: one car, one lap, driven to the
    // finish by the robot, each run ending at its frame 2600.
    std::unique_ptr<RunningCopy> start(int track, const char *car, const std::string &cwd_name) {
        std::map<std::string, std::string> env = {{"GV_LAPS", "1"},        {"GV_T2CARS", "1"},
                                                  {"GV_T2ROBOT", "100000"}, {"GV_DRIVE_DEMO", "2600"},
                                                  {"GV_NOSOUND", "1"},     {"GV_T2REPLAYLOG", "1"}};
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

}  // namespace
