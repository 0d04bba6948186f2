// Damaged saves through the real binary, file by file: a save cut short,
// foreign, longer than its format, a folder in its place, or a symbolic
// link to a file elsewhere.  A damaged one is kept as NAME.damaged with a
// line that says so and the game goes on with its defaults; a longer one is
// read with a note; a folder is told once; a link is not read (its file,
// damaged, would be kept aside if it were), said once, and a save that
// follows replaces it with a file.  Each case is one run with GRAVLIN_HOME in a fresh folder: the
// first game's championship standings page (it reads the settings, the
// records and the championship, and saves the championship), the sequel's
// 3D menu opened on its settings page (the choices, and the sequel's
// records when there are no choices), the plain menu (the set-ups and
// the league openings) and a race of the sequel (its records).  Every line
// names the file by its path.  And the first start on an empty home: no
// line names a save not made yet.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "mk_sequel_menu.h"
#include "mk_t2records.h"
#include "sequel/runtime/guest_map.h"
#include "t2_menu_run.h"
#include "test_util.h"

namespace {

enum class Reader { Champ, Menu3d, Plain, Race, T2Race };
enum class Damage { Cut, Foreign, Oversized, Folder, Link };
// What stands in the file's place after the run.
enum class After { New, Nothing, Unchanged, Any };

struct Case {
    const char *name;  // of the test
    const char *file;  // in the home folder
    Reader run;
    Damage damage;
    Bytes bytes;        // the file (not for a folder)
    std::string said;   // a part of the line about it
    After after;
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

Bytes with(Bytes b, const std::string &more) {
    b.insert(b.end(), more.begin(), more.end());
    return b;
}

Bytes records_whole() {
    std::string s = "ME 1 1 0 2\n";
    for (int i = 0; i < 30; i++) s += "180.0000 PYD 900.0000 PYD 0\n";
    return mk_bytes(s);
}

Bytes champ_whole() { return mk_bytes("1 0 2 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n"); }

// A choices record of zeros but for its two initials: every word in range.
Bytes choices_whole() {
    std::vector<uint32_t> words(MK_T2_CHOICE_WORDS, 0);
    words[2] = words[3] = 0x0056524A;  // "JRV"
    return mk_t2_choice_bytes(words);
}

Bytes setups_whole() { return mk_t2_setup_bytes(std::vector<MkT2SetupRow>(MK_T2_SETUP_ROWS)); }

Bytes openings_whole() {
    const int fifth[4] = {0, 1, 0, 0};
    return mk_t2_champ_bytes(2, 1, fifth);
}

Bytes cut(const Bytes &b, size_t n) { return Bytes(b.begin(), b.begin() + (long)n); }

std::vector<Case> cases() {
    const std::string folder = " is a folder, not a file; it cannot be saved\n";
    Bytes zeros = mk_bytes("difficulty=3\n");
    zeros.resize(zeros.size() + 16, 0);
    const Bytes t2records = mk_t2records_file(mk_t2records_block());
    Bytes t2records_foreign = t2records;
    t2records_foreign[0] = 'X';
    const Bytes records_more = with(records_whole(), "1.0 X 2.0 Y 0\n"), champ_more = with(champ_whole(), "9 9 9\n");
    const Bytes openings_more = with(openings_whole(), std::string(70000, 'z'));
    const std::string link = " is a symbolic link, not a file; it is not read, and a save replaces the link with a file\n";
    return {
        {"SettingsCut", "gravlin.cfg", Reader::Champ, Damage::Cut, zeros,
         "gravlin.cfg is damaged (it holds zero bytes); the settings read from it are taken; it is kept as "
         "gravlin.cfg.damaged\n",
         After::New},
        {"SettingsForeign", "gravlin.cfg", Reader::Champ, Damage::Foreign, mk_bytes("[display]\nwidth: 640\n"),
         "gravlin.cfg holds no settings line; the default settings are taken; it is kept as gravlin.cfg.damaged\n",
         After::New},
        {"SettingsOversized", "gravlin.cfg", Reader::Champ, Damage::Oversized,
         mk_bytes("difficulty=2\n" + std::string(70000, ' ')),
         "gravlin.cfg is 70013 bytes, more than settings take; only its first 65536 are read; it is kept as "
         "gravlin.cfg.damaged\n",
         After::New},
        {"SettingsFolder", "gravlin.cfg", Reader::Champ, Damage::Folder, {}, "gravlin.cfg" + folder, After::Any},
        {"SettingsLink", "gravlin.cfg", Reader::Champ, Damage::Link, zeros, "gravlin.cfg" + link, After::Any},

        {"RecordsCut", "gravlin.records", Reader::Champ, Damage::Cut, cut(records_whole(), 60),
         "gravlin.records is damaged at line 3 of its 31; the records from it on are the defaults; it is kept as "
         "gravlin.records.damaged\n",
         After::New},
        {"RecordsForeign", "gravlin.records", Reader::Champ, Damage::Foreign, mk_bytes("<html>\n"),
         "gravlin.records is no records file (its first line does not read); the default records are taken; it is "
         "kept as gravlin.records.damaged\n",
         After::Any},
        {"RecordsOversized", "gravlin.records", Reader::Champ, Damage::Oversized, records_more,
         numbered("gravlin.records holds more than its 31 lines (", (long long)records_more.size()) +
             " bytes); the rest is ignored\n",
         After::Any},
        {"RecordsFolder", "gravlin.records", Reader::Champ, Damage::Folder, {}, "gravlin.records" + folder, After::Any},
        {"RecordsLink", "gravlin.records", Reader::Champ, Damage::Link, cut(records_whole(), 60), "gravlin.records" + link,
         After::Any},

        {"ChampionshipCut", "gravlin.champ", Reader::Champ, Damage::Cut, cut(champ_whole(), 12),
         "gravlin.champ is damaged, a new championship; it is kept as gravlin.champ.damaged\n", After::New},
        {"ChampionshipForeign", "gravlin.champ", Reader::Champ, Damage::Foreign, mk_bytes("hello\n"),
         "gravlin.champ is damaged, a new championship; it is kept as gravlin.champ.damaged\n", After::New},
        {"ChampionshipOversized", "gravlin.champ", Reader::Champ, Damage::Oversized, champ_more,
         numbered("gravlin.champ holds more than a championship (", (long long)champ_more.size()) +
             " bytes); the rest is ignored\n",
         After::Any},
        {"ChampionshipFolder", "gravlin.champ", Reader::Champ, Damage::Folder, {}, "gravlin.champ" + folder, After::Any},
        {"ChampionshipLink", "gravlin.champ", Reader::Champ, Damage::Link, cut(champ_whole(), 12), "gravlin.champ" + link,
         After::Any},

        {"ChoicesCut", "gravlin.t2choice", Reader::Menu3d, Damage::Cut, cut(choices_whole(), 33000),
         "gravlin.t2choice is cut short (33000 of 33244 bytes); the defaults are taken; it is kept as "
         "gravlin.t2choice.damaged\n",
         After::New},
        {"ChoicesForeign", "gravlin.t2choice", Reader::Menu3d, Damage::Foreign, Bytes(4 * MK_T2_CHOICE_WORDS, 0xFF),
         " value(s) out of range, their defaults taken; it is kept as gravlin.t2choice.damaged\n", After::New},
        {"ChoicesOversized", "gravlin.t2choice", Reader::Menu3d, Damage::Oversized, with(choices_whole(), "more"),
         "gravlin.t2choice is longer than the choices (33248 of 33244 bytes); the bytes past them are "
         "ignored\n",
         After::New},
        {"ChoicesFolder", "gravlin.t2choice", Reader::Menu3d, Damage::Folder, {}, "gravlin.t2choice" + folder,
         After::Any},
        {"ChoicesLink", "gravlin.t2choice", Reader::Menu3d, Damage::Link, cut(choices_whole(), 33000),
         "gravlin.t2choice" + link, After::Any},

        {"SequelRecordsCut", "gravlin.t2records", Reader::Menu3d, Damage::Cut, cut(t2records, 1000),
         "gravlin.t2records is cut short (1000 of 31508 bytes); the records start empty; it is kept as "
         "gravlin.t2records.damaged\n",
         After::Nothing},
        {"SequelRecordsForeign", "gravlin.t2records", Reader::Menu3d, Damage::Foreign, t2records_foreign,
         "gravlin.t2records is no records file; the records start empty; it is kept as "
         "gravlin.t2records.damaged\n",
         After::Nothing},
        {"SequelRecordsOversized", "gravlin.t2records", Reader::Menu3d, Damage::Oversized, with(t2records, "more"),
         "gravlin.t2records is longer than the records (31512 of 31508 bytes); the bytes past them are "
         "ignored\n",
         After::Unchanged},
        {"SequelRecordsFolder", "gravlin.t2records", Reader::Menu3d, Damage::Folder, {}, "gravlin.t2records" + folder,
         After::Any},
        {"SequelRecordsLink", "gravlin.t2records", Reader::Menu3d, Damage::Link, cut(t2records, 1000),
         "gravlin.t2records" + link, After::Any},
        // The race reads the records at its set-up.
        {"SequelRecordsCutInARace", "gravlin.t2records", Reader::T2Race, Damage::Cut, cut(t2records, 1000),
         "gravlin.t2records is cut short (1000 of 31508 bytes); the records start empty; it is kept as "
         "gravlin.t2records.damaged\n",
         After::Nothing},
        {"SequelRecordsLinkInARace", "gravlin.t2records", Reader::T2Race, Damage::Link, cut(t2records, 1000),
         "gravlin.t2records" + link, After::Any},

        {"SetUpsCut", "gravlin.t2setup", Reader::Plain, Damage::Cut, cut(setups_whole(), 15),
         "gravlin.t2setup: set-up 2 (line 2) is not six numbers; it and the set-ups after it keep their defaults; it is kept as "
         "gravlin.t2setup.damaged\n",
         After::New},
        {"SetUpsForeign", "gravlin.t2setup", Reader::Plain, Damage::Foreign, mk_bytes("hello\n"),
         "gravlin.t2setup: set-up 1 (line 1) is not six numbers; it and the set-ups after it keep their defaults; it is kept as "
         "gravlin.t2setup.damaged\n",
         After::Nothing},
        {"SetUpsOversized", "gravlin.t2setup", Reader::Plain, Damage::Oversized,
         with(setups_whole(), std::string(100000, '7')),
         "gravlin.t2setup holds more than its 64 set-ups (100768 bytes); the rest is ignored\n", After::Unchanged},
        {"SetUpsFolder", "gravlin.t2setup", Reader::Plain, Damage::Folder, {}, "gravlin.t2setup" + folder, After::Any},
        {"SetUpsLink", "gravlin.t2setup", Reader::Plain, Damage::Link, cut(setups_whole(), 15), "gravlin.t2setup" + link,
         After::Any},

        {"OpeningsCut", "gravlin.t2champ", Reader::Plain, Damage::Cut, cut(openings_whole(), 20),
         "gravlin.t2champ is damaged; no league or track beyond the first is open; it is kept as "
         "gravlin.t2champ.damaged\n",
         After::Nothing},
        {"OpeningsForeign", "gravlin.t2champ", Reader::Plain, Damage::Foreign, mk_bytes("hello"),
         "gravlin.t2champ is damaged; no league or track beyond the first is open; it is kept as "
         "gravlin.t2champ.damaged\n",
         After::Nothing},
        {"OpeningsOversized", "gravlin.t2champ", Reader::Plain, Damage::Oversized, openings_more,
         numbered("gravlin.t2champ holds more than its line (", (long long)openings_more.size()) +
             " bytes); the rest is ignored\n",
         After::Unchanged},
        {"OpeningsFolder", "gravlin.t2champ", Reader::Plain, Damage::Folder, {}, "gravlin.t2champ" + folder, After::Any},
        {"OpeningsLink", "gravlin.t2champ", Reader::Plain, Damage::Link, cut(openings_whole(), 20), "gravlin.t2champ" + link,
         After::Any},
    };
}

// One run of a reader in the working folder tmp/cwd with the home folder
// `home`; `more` adds switches.
RunResult run_reader(const TempDir &tmp, const std::string &home, Reader kind,
                     const std::map<std::string, std::string> &more = {}) {
    if (kind == Reader::Menu3d) {
        std::map<std::string, std::string> env = {{"GV_T2MGOTO", "options"}, {"GV_T2MSHOT", "3,shot.ppm"}};
        env.insert(more.begin(), more.end());
        return t2_menu_run(make_game_folder(tmp, 2, false, true, "g2"), tmp / "cwd", home, env);
    }
    RunOptions opt;
    opt.cwd = tmp / "cwd";
    mk_make_dirs(opt.cwd);
    if (kind == Reader::Champ) {
        opt.env = {{"GV_MENU_PAGE", "6"},
                   {"GV_MENU_SHOT", "0,0,shot.ppm"},
                   {"GV_CHAMP", "1"},
                   {"GV_CHAMP_RESULT", "2,151.37,0"}};
    } else if (kind == Reader::Race || kind == Reader::T2Race) {
        // A few frames of a race on track 1: the last one's picture.
        opt.env = {{"GV_DRIVE_DEMO", "3"}, {"GV_NOSOUND", "1"}};
    } else {
        opt.env = {{"GV_T2PLAINMENU", "1"}, {"GV_NOSOUND", "1"}, {"GV_T2MENU_SHOT", "shot.ppm"}};
    }
    opt.env.insert(more.begin(), more.end());
    switch (kind) {
    case Reader::Champ: return run_gravlin({"-data", make_game_folder(tmp, 1, true, false, "g")}, home, opt);
    case Reader::Race:
        return run_gravlin({"-data", make_game_folder(tmp, 1, true, false, "g"), "build/dec/MAP1", "1"}, home, opt);
    case Reader::T2Race:
        return run_gravlin({"-data", make_game_folder(tmp, 2, false, false, "g2"), "-game", "2", "build/dec/MAP1", "1"},
                           home, opt);
    default:
        return run_gravlin({"-data", make_game_folder(tmp, 2, false, true, "g2"), "-game", "2", "-res", "low"}, home,
                           opt);
    }
}

// The picture a reader's run leaves.
const char *picture_of(Reader kind) {
    return kind == Reader::Race || kind == Reader::T2Race ? "cwd/demo.ppm" : "cwd/shot.ppm";
}

struct DamagedSave : ::testing::TestWithParam<Case> {
    TempDir tmp;
    std::string home() { return tmp / "home"; }

    RunResult run(Reader kind) { return run_reader(tmp, home(), kind); }
};

TEST_P(DamagedSave, IsKeptAsideAndSaidAndTheGameGoesOn) {
    const Case &c = GetParam();
    mk_make_dirs(home());
    const std::string path = home() + "/" + c.file;
    // A link's file: elsewhere, damaged, with an old time of its own.
    const std::string theirs = tmp / ("elsewhere/" + std::string(c.file));
    struct stat before {};
    if (c.damage == Damage::Folder) {
        ASSERT_TRUE(std::filesystem::create_directories(path + "/inside"));
    } else if (c.damage == Damage::Link) {
        mk_make_dirs(tmp / "elsewhere");
        ASSERT_TRUE(mk_write_file(theirs, c.bytes));
        const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, theirs.c_str(), old, 0), 0);
        ASSERT_EQ(stat(theirs.c_str(), &before), 0);
        ASSERT_EQ(symlink(theirs.c_str(), path.c_str()), 0);
    } else {
        ASSERT_TRUE(mk_write_file(path, c.bytes));
    }
    const RunResult r = run(c.run);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_ppm(tmp / picture_of(c.run)).width, 320) << "the game went on to its picture\n" << r.out << r.err;
    // Said once, on a line of its own that gives the file's path, and
    // nothing else said of the file.
    EXPECT_EQ(count_of(r.err, c.said), 1) << r.err;
    int lines = 0;
    for (const std::string &line : lines_of(r.err)) {
        if (line.find(c.file) == std::string::npos) continue;
        lines++;
        EXPECT_NE(line.find(path), std::string::npos) << "the line names the file by its path: " << line;
    }
    EXPECT_EQ(lines, 1) << r.err;
    // Kept aside: a file that cannot be read whole.  The settings count
    // every line, so one larger than what is read is damaged; the other
    // files' formats end where the reading ends, and more is only noted.
    const bool kept = c.damage == Damage::Cut || c.damage == Damage::Foreign ||
                      (c.damage == Damage::Oversized && std::string(c.file) == "gravlin.cfg");
    if (kept) {
        EXPECT_EQ(read_bytes(path + ".damaged"), c.bytes) << "the user's file, as it was";
    } else {
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
    }
    if (c.damage == Damage::Folder) {
        EXPECT_TRUE(std::filesystem::is_directory(path + "/inside")) << "nothing written in its place";
        return;
    }
    if (c.damage == Damage::Link) {
        // Its file as it was; in its place the link still, or the file a
        // save put there.
        struct stat after {};
        ASSERT_EQ(stat(theirs.c_str(), &after), 0);
        EXPECT_EQ(read_bytes(theirs), c.bytes);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_FALSE(std::filesystem::exists(theirs + ".damaged"));
        const auto kind = std::filesystem::symlink_status(path).type();
        if (kind == std::filesystem::file_type::symlink)
            EXPECT_EQ(std::filesystem::read_symlink(path), theirs);
        else
            EXPECT_EQ(kind, std::filesystem::file_type::regular);
        return;
    }
    switch (c.after) {
    case After::New:
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        EXPECT_NE(read_bytes(path), c.bytes);
        break;
    case After::Nothing: EXPECT_FALSE(std::filesystem::exists(path)); break;
    case After::Unchanged: EXPECT_EQ(read_bytes(path), c.bytes); break;
    case After::Any: break;
    }
}

INSTANTIATE_TEST_SUITE_P(EachFile, DamagedSave, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The first start on an empty home: a save not made yet is no news.  No
// line of either game's first run names a file of the home: a missing save
// is what every first start has, and its defaults are what it wants.
TEST(FirstStart, SaysNothingOfTheSavesNotMadeYet) {
    struct Case {
        const char *what;
        Reader run;
        std::map<std::string, std::string> env;
    } cases[] = {
        {"the first game's championship page", Reader::Champ, {}},
        {"a race of the first game", Reader::Race, {}},
        {"a time attack of the first game with its ghost", Reader::Race, {{"GV_MODE", "attack"}, {"GV_GHOST", "1"}}},
        {"the sequel's 3D menu", Reader::Menu3d, {}},
        {"the sequel's plain menu", Reader::Plain, {}},
        {"a race of the sequel", Reader::T2Race, {}},
        {"a time attack of the sequel", Reader::T2Race, {{"GV_T2GAME", "4"}, {"GV_T2MODE", "4"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const std::string home = tmp / "home";
        mk_make_dirs(home);
        const RunResult r = run_reader(tmp, home, c.run, c.env);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_ppm(tmp / picture_of(c.run)).width, 320) << r.out << r.err;
        for (const std::string &line : lines_of(r.out + r.err)) {
            EXPECT_EQ(line.find("gravlin."), std::string::npos) << line;
            EXPECT_EQ(line.find(home), std::string::npos) << line;
        }
    }
}

// A damaged save where copies were kept before: kept under the next free
// name, said so, and the earlier copies as they were.
using KeptCopies = DamagedSave;
TEST_F(KeptCopies, ASecondDamagedSaveIsKeptBesideTheFirst) {
    mk_make_dirs(home());
    const std::string path = home() + "/gravlin.cfg";
    write_text(path + ".damaged", "the first kept");
    write_text(path + ".damaged.2", "the second kept");
    write_text(path, "[display]\nwidth: 640\n");
    const RunResult r = run(Reader::Champ);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.err, "gravlin: " + path +
                                  " holds no settings line; the default settings are taken; it is kept as "
                                  "gravlin.cfg.damaged.3\n"),
              1)
        << r.err;
    EXPECT_EQ(read_text(path + ".damaged"), "the first kept");
    EXPECT_EQ(read_text(path + ".damaged.2"), "the second kept");
    EXPECT_EQ(read_text(path + ".damaged.3"), "[display]\nwidth: 640\n");
    EXPECT_NE(read_text(path).find("detail="), std::string::npos) << "the defaults saved in its place";
}

}  // namespace
