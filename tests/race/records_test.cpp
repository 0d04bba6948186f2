// The records: the file's text both ways, damaged files, entering times and
// the result of a race.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>

#include "../world/world_fixture.h"
#include "platform/app.h"
#include "platform/paths.h"
#include "race/records.h"
#include "race/replay.h"
#include "race/rules.h"

namespace {

struct RecordsTest : WorldTest {
    std::string file() { return tmp / "home/gravlin.records"; }
    // The default file's lines after the first.
    static std::string default_entries(int from = 0) {
        std::string s;
        for (int i = from; i < REC_TRACKS * REC_ENTRIES; i++) s += "180.0000 PYD 900.0000 PYD 0\n";
        return s;
    }
    void pending(int laps, float best, float total) {
        g_race_state.result_pending = 1;
        g_race_state.result_laps = laps;
        g_race_state.result_best_lap = best;
        g_race_state.result_time = total;
    }
};

int g_saved_number = 0;
int save_ok(int track, int number) {
    (void)track;
    g_saved_number = number;
    return 1;
}
int save_fails(int, int) { return 0; }

}  // namespace

TEST_F(RecordsTest, TheDefaultFileText) {
    rec_load();
    ASSERT_EQ(rec_save(), 1);
    EXPECT_EQ(read_text(file()), "PYD 0 0 0 0\n" + default_entries());
}

TEST_F(RecordsTest, WritingAndReadingBackKeepsTheBlockAtFourDecimals) {
    rec_load();
    RecordsBlock &b = g_records;
    std::memcpy(b.initials, "AB", 3);
    b.unlock_level = 3;
    b.level_shown = 2;
    b.all_unlocked = 1;
    b.next_intro = 4;
    b.tracks[2].lap_time[1] = 61.234567f;
    b.tracks[5].race_time[4] = 12.34567f;
    std::memcpy(b.tracks[5].race_name[4], "XYZ", 4);
    b.tracks[5].replay[4] = 7;
    ASSERT_EQ(rec_save(), 1);
    RecordsBlock written = g_records;
    rec_load();
    EXPECT_STREQ(g_records.initials, "AB");
    EXPECT_EQ(g_records.unlock_level, 3);
    EXPECT_EQ(g_records.level_shown, 2);
    EXPECT_EQ(g_records.all_unlocked, 1);
    EXPECT_EQ(g_records.next_intro, 4);
    EXPECT_FLOAT_EQ(g_records.tracks[2].lap_time[1], 61.2346f);
    EXPECT_FLOAT_EQ(g_records.tracks[5].race_time[4], 12.3457f);
    EXPECT_STREQ(g_records.tracks[5].race_name[4], "XYZ");
    EXPECT_EQ(g_records.tracks[5].replay[4], 7);
    // Apart from the rounding, the same block.
    written.tracks[2].lap_time[1] = g_records.tracks[2].lap_time[1];
    written.tracks[5].race_time[4] = g_records.tracks[5].race_time[4];
    EXPECT_EQ(std::memcmp(&written, &g_records, sizeof written), 0);
}

// Another copy of the program in this home saved the records after this
// one read them: it entered a race on track 2 and a championship of its
// raised the unlock level.  A change of this copy's (its initials, a cheat
// word's unlock level) saves beside those: their records stay, each value
// this copy did not change is theirs, each it changed is its own.
TEST_F(RecordsTest, ASaveKeepsWhatAnotherCopySavedSince) {
    struct Case {
        const char *what;
        void (*change)();
        const char *first_line;  // of the file after the save
    } cases[] = {
        {"the initials", [] { rec_set_initial(0, 'Z'); }, "ZYD 3 3 0 2"},
        {"the unlock level, lowered by a cheat word", [] { rec_set_unlock_level(1); }, "OTH 1 3 0 2"},
        {"nothing", [] {}, "OTH 3 3 0 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write_text(file(), "PYD 2 0 0 0\n" + default_entries());
        rec_load();
        std::string theirs = "OTH 3 3 0 2\n" + default_entries().substr(0, 5 * 28);
        theirs += "30.0000 OTH 95.0000 OTH 1\n" + default_entries(6);
        write_text(file(), theirs);
        c.change();
        ASSERT_EQ(rec_save(), 1);
        const std::string text = read_text(file());
        EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line);
        rec_load();
        const RecordsTable &t = g_records.tracks[1];
        EXPECT_FLOAT_EQ(t.lap_time[0], 30.0f);
        EXPECT_STREQ(t.lap_name[0], "OTH");
        EXPECT_FLOAT_EQ(t.race_time[0], 95.0f);
        EXPECT_EQ(t.replay[0], 1);
        EXPECT_FLOAT_EQ(t.race_time[1], REC_DEFAULT_RACE);
    }
}

// Both copies entered a race on track 3 since the file was read: this copy's
// entry joins theirs in order of time; its replay number, which theirs give
// their own entry, is dropped (their file named that replay last).
TEST_F(RecordsTest, EntriesOfBothCopiesStayInOrderOfTime) {
    rec_load();
    RecordsTable &t = g_records.tracks[2];
    rec_insert(t.race_time, t.race_name, t.replay, 90.0f);
    t.replay[0] = 1;
    rec_insert(t.lap_time, t.lap_name, nullptr, 29.5f);
    write_text(file(), "PYD 0 0 0 0\n" + default_entries().substr(0, 10 * 28) + "29.5000 OTH 80.0000 OTH 1\n" +
                           default_entries(11));
    ASSERT_EQ(rec_save(), 1);
    rec_load();
    const RecordsTable &m = g_records.tracks[2];
    EXPECT_FLOAT_EQ(m.race_time[0], 80.0f);
    EXPECT_STREQ(m.race_name[0], "OTH");
    EXPECT_EQ(m.replay[0], 1);
    EXPECT_FLOAT_EQ(m.race_time[1], 90.0f);
    EXPECT_STREQ(m.race_name[1], "PYD");
    EXPECT_EQ(m.replay[1], 0);
    EXPECT_FLOAT_EQ(m.race_time[2], REC_DEFAULT_RACE);
    // Equal laps of two copies: two entries, this copy's first.
    EXPECT_FLOAT_EQ(m.lap_time[0], 29.5f);
    EXPECT_STREQ(m.lap_name[0], "PYD");
    EXPECT_FLOAT_EQ(m.lap_time[1], 29.5f);
    EXPECT_STREQ(m.lap_name[1], "OTH");
    EXPECT_FLOAT_EQ(m.lap_time[2], REC_DEFAULT_LAP);
}

TEST_F(RecordsTest, TheNextIntroIsTakenModuloSix) {
    for (auto [v, want] : {std::pair{-1, 5}, {7, 1}, {6, 0}, {-13, 5}, {3, 3}}) {
        write_text(file(), "PYD 0 0 0 " + std::to_string(v) + "\n");
        rec_load();
        EXPECT_EQ(g_records.next_intro, want) << v;
    }
}

TEST_F(RecordsTest, ADamagedFirstLineLeavesTheDefaults) {
    for (const char *first : {"PYD 1 2\n", "garbage\n", "\n", "ABCD 1 2 3 4\n"}) {
        write_text(file(), std::string(first) + "1.0000 ME 2.0000 ME 1\n");
        rec_load();
        RecordsBlock d;
        rec_defaults(&d);
        EXPECT_EQ(std::memcmp(&d, &g_records, sizeof d), 0) << first;
    }
    // Four fields are enough: the next intro keeps its default.
    write_text(file(), "ME 5 4 1\n");
    rec_load();
    EXPECT_STREQ(g_records.initials, "ME");
    EXPECT_EQ(g_records.unlock_level, 5);
    EXPECT_EQ(g_records.next_intro, 0);
}

TEST_F(RecordsTest, ADamagedLaterLineKeepsTheLinesBeforeIt) {
    write_text(file(), "ME 1 1 0 2\n10.5000 AA 50.2500 BB 3\n11.0000 CC 60.0000 DD\n12.0000 EE oops\n13.0000 FF 70 GG 1\n");
    rec_load();
    const RecordsTable &t = g_records.tracks[0];
    EXPECT_FLOAT_EQ(t.lap_time[0], 10.5f);
    EXPECT_STREQ(t.race_name[0], "BB");
    EXPECT_EQ(t.replay[0], 3);
    EXPECT_FLOAT_EQ(t.race_time[1], 60.0f);
    EXPECT_EQ(t.replay[1], 0) << "the replay number may be missing";
    EXPECT_FLOAT_EQ(t.lap_time[2], REC_DEFAULT_LAP) << "the bad line is not taken in part";
    EXPECT_STREQ(t.lap_name[2], "PYD");
    EXPECT_FLOAT_EQ(t.lap_time[3], REC_DEFAULT_LAP) << "nothing after it";
    EXPECT_EQ(g_records.next_intro, 2);
}

TEST_F(RecordsTest, ACutOrBinaryFileGivesWhatWasWhole) {
    std::string text = "ME 1 1 0 2\n10.5000 AA 50.2500 BB 3\n11.0000 CC 60.00 D";
    write_text(file(), text);
    rec_load();
    EXPECT_FLOAT_EQ(g_records.tracks[0].lap_time[0], 10.5f);
    EXPECT_FLOAT_EQ(g_records.tracks[0].race_time[1], 60.0f) << "a last line without its end still reads";
    std::string binary("ME 1 1 0 2\n\0\0\xff\xfe 1 2", 20);
    RecordsBlock b;
    rec_defaults(&b);
    rec_parse_text(binary.data(), binary.size(), &b);
    EXPECT_STREQ(b.initials, "ME");
    EXPECT_FLOAT_EQ(b.tracks[0].lap_time[0], REC_DEFAULT_LAP);
}

TEST_F(RecordsTest, InitialsThatWouldNotReadBackAreWrittenAsTheDefault) {
    struct Case {
        char name[4];
        bool loads;
    };
    const Case cases[] = {{{0, 0, 0, 0}, false}, {{'A', ' ', 'B', 0}, false}, {{'A', 'B', 'C', 'D'}, false},
                          {{'\t', 0, 0, 0}, false}, {{'A', 'B', 'C', 0}, true},  {{'Z', 0, 0, 0}, true}};
    for (const Case &c : cases) {
        EXPECT_EQ(rec_name_loads_back(c.name), c.loads ? 1 : 0) << c.name[0];
        rec_load();
        std::memcpy(g_records.initials, c.name, 4);
        std::memcpy(g_records.tracks[1].lap_name[0], c.name, 4);
        g_records.tracks[1].lap_time[0] = 42.0f;
        g_records.unlock_level = 2;
        ASSERT_EQ(rec_save(), 1);
        rec_load();
        EXPECT_EQ(g_records.unlock_level, 2) << "the file loads again";
        EXPECT_FLOAT_EQ(g_records.tracks[1].lap_time[0], 42.0f);
        const char *want = c.loads ? c.name : "PYD";
        EXPECT_EQ(std::strncmp(g_records.initials, want, 4), 0);
        EXPECT_EQ(std::strncmp(g_records.tracks[1].lap_name[0], want, 4), 0);
    }
}

TEST_F(RecordsTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    rec_load();
    ASSERT_EQ(rec_save(), 1);
    std::string before = read_text(file());
    // The home folder made unwritable by a file in its place.
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "home/gravlin.records/x").c_str());
    g_records.unlock_level = 9;
    Printed p = printed([] { EXPECT_EQ(rec_save(), 0); });
    EXPECT_NE(p.err.find("gravlin: cannot write "), std::string::npos) << p.err;
    EXPECT_EQ(read_text(file()), before);
}

TEST_F(RecordsTest, DamagedFilesAreKeptAsideWithALine) {
    const std::string whole = "ME 1 1 0 2\n" + default_entries();
    const std::string cut = "ME 1 1 0 2\n10.5000 AA 50.2500 BB 3\n11.0000 C";
    struct Case {
        const char *what;
        std::string text, said;
        const char *initials;
        float first_lap;
    } cases[] = {
        {"foreign", "<html>\n", " is no records file (its first line does not read); the default records are taken",
         "PYD", REC_DEFAULT_LAP},
        {"empty", "", " is no records file (its first line does not read); the default records are taken", "PYD",
         REC_DEFAULT_LAP},
        {"cut", cut, " is damaged at line 3 of its 31; the records from it on are the defaults", "ME", 10.5f},
        {"a bad line", "ME 1 1 0 2\n10.5000 AA 50.2500 BB 3\n" + std::string(40, '?') + "\n" + default_entries(2),
         " is damaged at line 3 of its 31; the records from it on are the defaults", "ME", 10.5f},
    };
    // An older damaged file stays: each is kept under the next free name.
    write_text(file() + ".damaged", "an older one");
    int number = 2;
    for (const Case &c : cases) {
        write_text(file(), c.text);
        Printed p = printed([] { rec_load(); });
        EXPECT_EQ(p.err, "gravlin: " + file() + c.said + numbered("; it is kept as gravlin.records.damaged.", number) + "\n")
            << c.what;
        EXPECT_STREQ(g_records.initials, c.initials) << c.what;
        EXPECT_FLOAT_EQ(g_records.tracks[0].lap_time[0], c.first_lap) << c.what;
        EXPECT_FLOAT_EQ(g_records.tracks[0].lap_time[1], REC_DEFAULT_LAP) << c.what;
        EXPECT_EQ(read_text(file() + numbered(".damaged.", number++)), c.text) << c.what;
        EXPECT_EQ(read_text(file() + ".damaged"), "an older one") << c.what;
        // The lines read of a cut file stand in its place, read silently.
        p = printed([] { rec_load(); });
        EXPECT_EQ(p.err, "") << c.what;
        EXPECT_STREQ(g_records.initials, c.initials) << c.what;
        EXPECT_FLOAT_EQ(g_records.tracks[0].lap_time[0], c.first_lap) << c.what;
    }
    // Longer than its 31 lines, or than what is read: the lines read, a note.
    for (const std::string &text : {whole + "1.0 X 2.0 Y 0\n", whole + std::string(70000, '\n')}) {
        std::remove((file() + ".damaged").c_str());
        write_text(file(), text);
        Printed p = printed([] { rec_load(); });
        EXPECT_EQ(p.err, "gravlin: " + file() + numbered(" holds more than its 31 lines (", (long long)text.size()) +
                             " bytes); the rest is ignored\n");
        EXPECT_STREQ(g_records.initials, "ME");
        EXPECT_EQ(g_records.next_intro, 2);
        EXPECT_FALSE(file_exists(file() + ".damaged"));
    }
    write_text(file(), whole + "\n\n");
    EXPECT_EQ(printed([] { rec_load(); }).err, "") << "blank lines after them are nothing";
}

TEST_F(RecordsTest, AnUnreadableFileIsKeptAsideAndAFolderIsToldOnce) {
    ASSERT_EQ(mkfifo(file().c_str(), 0644), 0);
    Printed p = printed([] { rec_load(); });
    EXPECT_EQ(p.err, "gravlin: " + file() +
                         " cannot be read (it is not a file); the default records are taken; it is kept as "
                         "gravlin.records.damaged\n");
    EXPECT_TRUE(std::filesystem::is_fifo(file() + ".damaged"));
    std::filesystem::remove(file());
    ASSERT_TRUE(std::filesystem::create_directory(file()));
    p = printed([] {
        for (int i = 0; i < 3; i++) {
            rec_load();
            EXPECT_EQ(rec_save(), 0);
        }
    });
    EXPECT_EQ(p.err, "gravlin: " + file() + " is a folder, not a file; it cannot be saved\n");
}

// A file damaged since this copy read it (cut short, foreign, unreadable)
// is not saved over: it is kept aside first, as the loader keeps one, and
// the line says that the records in memory stand; they take its place.
// A race's result enters those, not the defaults.
TEST_F(RecordsTest, AFileDamagedSinceItWasReadIsKeptAsideBeforeTheSave) {
    struct Case {
        const char *what;
        std::string text;  // empty: a FIFO, which cannot be read
        std::string said;
    } cases[] = {
        {"cut", "ME 1 1 0 2\n10.5000 AA 50.2500 BB 3\n11.0000 C", " is damaged at line 3 of its 31"},
        {"foreign", "<html>\n", " is no records file (its first line does not read)"},
        {"unreadable", "", " cannot be read (it is not a file)"},
    };
    for (bool race : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (race ? ", at a race's end" : ", at a save"));
            std::filesystem::remove(file());
            std::filesystem::remove(file() + ".damaged");
            write_text(file(), "ME 3 3 0 2\n" + default_entries());
            rec_load();
            g_records.tracks[3].lap_time[0] = 20.0f;  // entered since, not yet saved
            if (c.text.empty()) {
                std::filesystem::remove(file());
                ASSERT_EQ(mkfifo(file().c_str(), 0644), 0);
            } else {
                write_text(file(), c.text);
            }
            Printed p = printed([&] {
                if (race) {
                    pending(3, 31.5f, 99.25f);
                    rec_enter_result(2, save_ok);
                } else {
                    EXPECT_EQ(rec_save(), 1);
                }
            });
            EXPECT_EQ(p.err, "gravlin: " + file() + c.said +
                                 "; the records in memory stand; it is kept as gravlin.records.damaged\n");
            if (c.text.empty())
                EXPECT_TRUE(std::filesystem::is_fifo(file() + ".damaged"));
            else
                EXPECT_EQ(read_text(file() + ".damaged"), c.text);
            rec_load();
            EXPECT_STREQ(g_records.initials, "ME");
            EXPECT_EQ(g_records.unlock_level, 3);
            EXPECT_FLOAT_EQ(g_records.tracks[3].lap_time[0], 20.0f);
            EXPECT_FLOAT_EQ(g_records.tracks[1].race_time[0], race ? 99.25f : REC_DEFAULT_RACE);
        }
    }
}

TEST_F(RecordsTest, InsertingATime) {
    rec_load();
    std::memcpy(g_records.initials, "ME", 3);
    RecordsTable &t = g_records.tracks[0];
    EXPECT_EQ(rec_insert(t.lap_time, t.lap_name, nullptr, 180.0f), 0) << "a tie goes in front";
    EXPECT_STREQ(t.lap_name[0], "ME");
    EXPECT_STREQ(t.lap_name[1], "PYD");
    EXPECT_EQ(rec_insert(t.lap_time, t.lap_name, nullptr, 170.0f), 0);
    EXPECT_EQ(rec_insert(t.lap_time, t.lap_name, nullptr, 175.0f), 1);
    EXPECT_EQ(rec_insert(t.lap_time, t.lap_name, nullptr, 181.0f), -1);
    const float want[5] = {170, 175, 180, 180, 180};
    for (int i = 0; i < 5; i++) EXPECT_FLOAT_EQ(t.lap_time[i], want[i]) << i;
    t.replay[0] = 4;
    t.replay[1] = 2;
    EXPECT_EQ(rec_insert(t.race_time, t.race_name, t.replay, 100.0f), 0);
    EXPECT_EQ(t.replay[0], 0);
    EXPECT_EQ(t.replay[1], 4);
    EXPECT_EQ(t.replay[2], 2);
}

TEST_F(RecordsTest, TheSmallestFreeReplayNumber) {
    RecordsTable t{};
    EXPECT_EQ(rec_free_replay_number(&t), 1);
    t.replay[0] = 1;
    t.replay[2] = 2;
    t.replay[4] = 4;
    EXPECT_EQ(rec_free_replay_number(&t), 3);
    for (int i = 0; i < 5; i++) t.replay[i] = i + 1;
    EXPECT_EQ(rec_free_replay_number(&t), 6);
}

TEST_F(RecordsTest, AFirstThreeLapRaceTakesPlaceZeroWithItsReplay) {
    pending(3, 31.5f, 99.25f);
    g_saved_number = 0;
    rec_enter_result(2, save_ok);
    EXPECT_EQ(g_race_state.result_pending, 0);
    EXPECT_EQ(g_saved_number, 1);
    rec_load();  // from the file
    const RecordsTable &t = g_records.tracks[1];
    EXPECT_FLOAT_EQ(t.lap_time[0], 31.5f);
    EXPECT_FLOAT_EQ(t.race_time[0], 99.25f);
    EXPECT_EQ(t.replay[0], 1);
    EXPECT_FLOAT_EQ(g_records.tracks[0].lap_time[0], REC_DEFAULT_LAP) << "another track";
    // Twice more: the next replay number.
    pending(3, 32.0f, 98.0f);
    rec_enter_result(2, save_ok);
    rec_load();
    EXPECT_EQ(g_records.tracks[1].replay[0], 2);
    EXPECT_EQ(g_records.tracks[1].replay[1], 1);
    // A replay that could not be written leaves no number.
    pending(3, 40.0f, 97.0f);
    rec_enter_result(2, save_fails);
    rec_load();
    EXPECT_EQ(g_records.tracks[1].replay[0], 0);
    EXPECT_FLOAT_EQ(g_records.tracks[1].race_time[0], 97.0f);
}

namespace {

// A replay written as the race's own writer writes it, for a records file
// that then turns read-only when `g_fail_after` is set: its write fails
// after the replay is there.
std::string g_records_path;
bool g_fail_after = false;
int save_then_maybe_fail(int track, int number) {
    g_saved_number = number;
    char name[64];
    rep_replay_name(name, sizeof name, track, number);
    std::filesystem::create_directories(path_map("gravlin.replays"));
    write_text(path_map(name), "this race");
    if (g_fail_after) chmod(g_records_path.c_str(), 0444);
    return 1;
}

}  // namespace

// A full list of track 2 whose entries name replays 1..5: the record takes
// a number none held (6), so that the entry it pushes out keeps replay 5
// until the file is written.  A file sure not to be written (read-only)
// gets no replay made; one whose write fails after the replay loses the
// replay again, and the entry in memory names none.  Only that replay goes.
TEST_F(RecordsTest, AReplayIsLeftOnlyForARecordTheFileNames) {
    struct Case {
        const char *what;
        bool read_only, fail_after;
    } cases[] = {{"written", false, false}, {"read-only", true, false}, {"failing after", false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(tmp / "home/gravlin.replays");
        std::filesystem::remove(file());
        std::string text = "PYD 0 0 0 0\n" + default_entries(25);
        for (int k = 1; k <= 5; k++) {
            text += "180.0000 PYD " + std::to_string(100 + k) + ".0000 OLD " + std::to_string(k) + "\n";
            char name[64];
            rep_replay_name(name, sizeof name, 2, k);
            std::filesystem::create_directories(path_map("gravlin.replays"));
            write_text(path_map(name), "entry " + std::to_string(k));
        }
        text += default_entries(10);
        write_text(file(), text);
        if (c.read_only) chmod(file().c_str(), 0444);
        g_records_path = file();
        g_fail_after = c.fail_after;
        std::memset(app_record()->told_once, 0, sizeof app_record()->told_once);  // a new process: nothing told yet
        rec_load();
        pending(3, 31.5f, 50.0f);
        g_saved_number = 0;
        Printed p = printed([] { rec_enter_result(2, save_then_maybe_fail); });
        const bool kept = !c.read_only && !c.fail_after;
        EXPECT_EQ(g_saved_number, c.read_only ? 0 : 6);
        EXPECT_EQ(g_records.tracks[1].replay[0], kept ? 6 : 0);
        EXPECT_FLOAT_EQ(g_records.tracks[1].race_time[0], 50.0f) << "the records in memory stand";
        EXPECT_EQ(file_exists(tmp / "home/gravlin.replays/replay26.rpl"), kept);
        for (int k = 1; k <= 5; k++)
            EXPECT_EQ(read_text(tmp / ("home/gravlin.replays/replay2" + std::to_string(k) + ".rpl")),
                      "entry " + std::to_string(k));
        if (kept) {
            EXPECT_EQ(p.err, "");
            rec_load();
            EXPECT_EQ(g_records.tracks[1].replay[0], 6);
        } else {
            EXPECT_EQ(read_text(file()), text);
            EXPECT_EQ(p.err, "gravlin: " + file() + " is read-only; it is not saved\n");
        }
        chmod(file().c_str(), 0644);
    }
}

TEST_F(RecordsTest, OnlyAThreeLapRaceEntersItsTimeAndOnlyAPendingResult) {
    pending(5, 31.5f, 150.0f);
    g_saved_number = 0;
    rec_enter_result(1, save_ok);
    rec_load();
    EXPECT_FLOAT_EQ(g_records.tracks[0].lap_time[0], 31.5f);
    EXPECT_FLOAT_EQ(g_records.tracks[0].race_time[0], REC_DEFAULT_RACE);
    EXPECT_EQ(g_saved_number, 0);
    // Nothing pending, or a track outside 1..6: nothing entered.
    rec_enter_result(1, save_ok);
    pending(3, 10.0f, 20.0f);
    rec_enter_result(7, save_ok);
    EXPECT_EQ(g_race_state.result_pending, 0);
    rec_load();
    EXPECT_FLOAT_EQ(g_records.tracks[0].lap_time[1], REC_DEFAULT_LAP);
    EXPECT_FLOAT_EQ(g_records.tracks[0].lap_time[0], 31.5f);
}
