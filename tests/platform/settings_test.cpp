// The settings file, the frame's geometry and the high-resolution fall-back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mk_settings.h"
#include "platform/arith.h"
#include "platform/env.h"
#include "platform/settings.h"
#include "record_fixture.h"

namespace {

// Cleared before and after every test in this fixture, so a value from the shell or from an
// earlier test cannot choose the resolution. A fall-back sets GV_RES to low by itself, so even a
// test that sets no switch can leave one behind.
const char *const k_switches[] = {"GV_RES", "GV_TALL", "GV_WIDE", "GV_EYE", "GV_RES_TESTFAIL"};

struct SettingsTest : RecordTest {
    void SetUp() override {
        RecordTest::SetUp();
        for (const char *s : k_switches) env_unset(s);
    }
    void TearDown() override {
        for (const char *s : k_switches) env_unset(s);
        // The process's at-exit guard must find nothing to do.
        g_settings.starting_high = 0;
        RecordTest::TearDown();
    }
    std::string cfg_path() const { return tmp / "home/gravlin.cfg"; }
    void write_cfg(const std::string &text) { write_text(cfg_path(), text); }
    // Builds a game folder and makes it the current one. The folder's name carries both choices,
    // "gh2" for game 2 with high-resolution files and "gl1" for game 1 without, so a test that
    // builds two kinds does not mix their files.
    std::string game(bool hires, int g = 1) {
        std::string dir = make_game_folder(tmp, g, true, hires, std::string("g") + (hires ? "h" : "l") + std::to_string(g));
        pak_cache_clear();  // a container of the last folder must not answer for this one
        use_game(dir, g);
        return dir;
    }
};

// What a save writes for untouched settings. Key names, starting_high and game have no line here,
// because they are written only once they differ from their defaults; TheSavedText shows them
// appear.
const std::string k_default_text =
    "detail=hi\nresolution=low\ndifficulty=1\nlaps=0\nspeech=1\nmusic=1\n"
    "volume_cd=24576\nvolume_fx=24576\nvolume_mu=24576\n";

}  // namespace

// Feeds single lines to the parser and checks one field after each. Numbers are brought into range
// by different rules: laps keeps its low two bits (7 gives 3, 4 gives 0, -1 gives 3), difficulty
// is held to 0..3 and the volumes to 0..32767, and a switch turns any non-zero number into 1.
TEST_F(SettingsTest, EachLineAndWhatItGives) {
    struct Case {
        const char *line;
        // A pointer to member, so one table can name a different field of Settings in each row.
        int Settings::*field;
        int value;
    };
    const Case cases[] = {
        {"laps=7", &Settings::laps, 3},
        {"laps=4", &Settings::laps, 0},
        {"laps=5", &Settings::laps, 1},
        {"laps=-1", &Settings::laps, 3},
        {"difficulty=9", &Settings::difficulty, 3},
        {"difficulty=-2", &Settings::difficulty, 0},
        {"difficulty=99999999999999", &Settings::difficulty, 3},
        {"volume_cd=-5", &Settings::volume_cd, 0},
        {"volume_fx=40000", &Settings::volume_fx, 32767},
        {"volume_mu= 1234", &Settings::volume_mu, 1234},
        {"volume_mu=-99999999999999", &Settings::volume_mu, 0},
        {"speech=0", &Settings::speech, 0},
        {"music=17", &Settings::music, 1},
        {"starting_high=3", &Settings::starting_high, 1},
        {"game=2", &Settings::game, 2},
        {"game=3", &Settings::game, 1},
        {"resolution=high", &Settings::resolution_high, 1},
        {"resolution=highx", &Settings::resolution_high, 0},
        {"resolution=high and more", &Settings::resolution_high, 1},
        {"detail=ultra", &Settings::detail, 3},
        {"detail=low", &Settings::detail, 0},
        {"detail=mid", &Settings::detail, 1},
        {"detail=extreme", &Settings::detail, 2},  // unknown: unchanged
        // Malformed lines match nothing.
        {"laps=", &Settings::laps, 0},
        {"laps=x3", &Settings::laps, 0},
        {"laps =3", &Settings::laps, 0},
        {" laps=3", &Settings::laps, 0},
        {"difficulty", &Settings::difficulty, 1},
        {"resolution=", &Settings::resolution_high, 0},
    };
    for (const Case &c : cases) {
        // Fresh defaults for each line. The malformed rows depend on it: they expect the default,
        // such as 1 for difficulty, as proof that nothing was stored.
        g_settings = Settings{};
        cfg_parse_line(c.line);
        EXPECT_EQ(g_settings.*c.field, c.value) << c.line;
    }
}

// A key name runs to the line end, inner spaces included, with CR and LF taken off. It is cut to
// 39 characters, which is where the long name stops at "and o".
TEST_F(SettingsTest, KeyLinesTakeTheRestOfTheLine) {
    struct Case {
        const char *line;
        // Index into key_names. For a line that must not match, it is the slot the line comes
        // closest to, and the expected name is empty.
        int action;
        const char *name;
    };
    const Case cases[] = {
        {"key_brake=Space\r\n", 1, "Space"},
        {"key_accelerate=Left Shift\n", 0, "Left Shift"},
        {"key_gear_down=Keypad 0", 5, "Keypad 0"},
        {"key_gear_up=", 4, ""},
        {"key_left=A very long key name that goes on and on and on\n", 2, "A very long key name that goes on and o"},
        {"key_brakes=Space", 1, ""},
        {"key_brake Space", 1, ""},
    };
    for (const Case &c : cases) {
        g_settings = Settings{};
        cfg_parse_line(c.line);
        EXPECT_STREQ(g_settings.key_names[c.action], c.name) << c.line;
        // The other slots must stay empty, so a name stored under the wrong action fails here even
        // when the expected slot looks right.
        for (int i = 0; i < CFG_ACTIONS; i++) {
            if (i != c.action) {
                EXPECT_STREQ(g_settings.key_names[i], "") << c.line;
            }
        }
    }
}

TEST_F(SettingsTest, AFileOfGarbageLoadsWhatItCanAndSavesCleanly) {
    // With "laps=1" added below, this makes a line of 306 characters, far over the 127 that a line
    // may have. A reader that took the rest of it as a new line could set laps to 1, and the check
    // for 3 would fail.
    std::string overlong(300, 'x');
    overlong[5] = '\0';  // a NUL byte changes nothing about where the line ends
    write_cfg("difficulty=2\r\n"
              "\x01\x02garbage\xff\n"
              "laps=3\r\n" +
              overlong + "laps=1\n" +  // the tail of an overlong line is no line
              "key_brake=Space\r\n"
              "difficulty=0\n"  // later lines win
              "volume_cd=123456789012\n"
              "music=0");       // no line end at the end of the file
    cfg_load();
    EXPECT_EQ(g_settings.difficulty, 0);
    EXPECT_EQ(g_settings.laps, 3);
    EXPECT_STREQ(g_settings.key_names[1], "Space");
    EXPECT_EQ(g_settings.volume_cd, 32767);
    EXPECT_EQ(g_settings.music, 0);
    EXPECT_EQ(g_settings.speech, 1);
    // Saving writes the settings in memory and not the old lines, so the garbage and the repeated
    // difficulty are gone and the volume appears as the limited 32767.
    cfg_save();
    EXPECT_EQ(read_text(cfg_path()),
              "detail=hi\nresolution=low\ndifficulty=0\nlaps=3\nspeech=1\nmusic=0\n"
              "volume_cd=32767\nvolume_fx=24576\nvolume_mu=24576\nkey_brake=Space\n");
}

// The longest line that still counts as whole: 9 characters of "key_left=" and 118 of the name.
// The laps line after it shows that reading goes on at the right place; the name itself is still
// cut to 39.
TEST_F(SettingsTest, ALineOfExactly127CharactersIsWhole) {
    std::string line = "key_left=" + std::string(127 - 9, 'k');
    write_cfg(line + "\nlaps=2\n");
    cfg_load();
    EXPECT_EQ(std::string(g_settings.key_names[2]), std::string(39, 'k'));
    EXPECT_EQ(g_settings.laps, 2);
}

// Follows the text through a full circle: defaults out, an empty file in, changed settings out,
// and those read back and formatted again to the same bytes.
TEST_F(SettingsTest, TheSavedText) {
    cfg_load();  // no file: the defaults
    char text[1024];
    cfg_format(text, sizeof text);
    EXPECT_EQ(std::string(text), k_default_text);
    cfg_save();
    EXPECT_EQ(read_text(cfg_path()), k_default_text);

    write_cfg("");
    cfg_load();
    cfg_save();
    EXPECT_EQ(read_text(cfg_path()), k_default_text) << "an empty file gives the defaults and no key lines";

    g_settings.detail = 3;
    g_settings.resolution_high = 1;
    // Slot 5 is filled before slot 0, yet the expected text has key_accelerate first: key lines
    // follow the order of the actions, not the order in which they were set.
    std::strcpy(g_settings.key_names[5], "Right Ctrl");
    std::strcpy(g_settings.key_names[0], "W");
    g_settings.starting_high = 1;
    g_settings.game = 2;
    cfg_save();
    std::string expected =
        "detail=ultra\nresolution=high\ndifficulty=1\nlaps=0\nspeech=1\nmusic=1\n"
        "volume_cd=24576\nvolume_fx=24576\nvolume_mu=24576\n"
        "key_accelerate=W\nkey_gear_down=Right Ctrl\nstarting_high=1\ngame=2\n";
    EXPECT_EQ(read_text(cfg_path()), expected);
    cfg_load();
    EXPECT_EQ(g_settings.detail, 3);
    EXPECT_EQ(g_settings.game, 2);
    EXPECT_STREQ(g_settings.key_names[5], "Right Ctrl");
    cfg_format(text, sizeof text);
    EXPECT_EQ(std::string(text), expected) << "what is written reads back the same";
}

// The folder's parent is a plain file, so creating the folder fails whatever rights the user
// running the test has.
TEST_F(SettingsTest, AnUnwritableHomeFolderIsSaidOnce) {
    // A file where the home folder should be: nothing can be made inside.
    write_text(tmp / "blocked", "x");
    std::snprintf(rec->home_dir, sizeof rec->home_dir, "%s", (tmp / "blocked/home").c_str());
    cfg_load();
    testing::internal::CaptureStderr();
    cfg_save();
    // Dropping the guard after the failed save must add no second message; the expected text holds
    // exactly one.
    cfg_drop_start_guard();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: cannot write " + (tmp / "blocked/home/gravlin.cfg") + " (not a directory)\n");
    EXPECT_FALSE(file_exists(tmp / "blocked/home/gravlin.cfg"));
}

// One row per combination of switches. The horizon is the height times the eye value, 0.65 unless
// GV_EYE gives another: 400 x 0.65 is 260, and 400 x 0.25 is 100. A tall picture adds 40 rows,
// half of them above, which gives the top offset of 20. High resolution overrides tall, and a wide
// picture doubles the width while the height stays.
TEST_F(SettingsTest, Geometry) {
    struct Case {
        const char *res, *tall, *wide, *eye;
        bool hires;
        int width, height, scale, divisor, tall_rows, top;
        float horizon;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, true, 320, 200, 1, 1, 0, 0, 130.0f},
        {"high", nullptr, nullptr, nullptr, true, 640, 400, 2, 1, 0, 0, 260.0f},
        {"low", nullptr, nullptr, nullptr, true, 320, 200, 1, 1, 0, 0, 130.0f},
        {"HIGH", nullptr, nullptr, nullptr, true, 320, 200, 1, 1, 0, 0, 130.0f},
        {nullptr, "1", nullptr, nullptr, true, 320, 240, 1, 1, 40, 20, 156.0f},
        {nullptr, "0", nullptr, nullptr, true, 320, 200, 1, 1, 0, 0, 130.0f},
        {"high", "1", nullptr, nullptr, true, 640, 400, 2, 1, 0, 0, 260.0f},
        {nullptr, nullptr, "1", nullptr, true, 640, 200, 2, 2, 0, 0, 130.0f},
        {nullptr, nullptr, "0", nullptr, true, 320, 200, 1, 1, 0, 0, 130.0f},
        {nullptr, "1", "1", nullptr, true, 640, 240, 2, 2, 40, 20, 156.0f},
        {nullptr, nullptr, nullptr, "0.5", true, 320, 200, 1, 1, 0, 0, 100.0f},
        {"high", nullptr, nullptr, "0.25", true, 640, 400, 2, 1, 0, 0, 100.0f},
    };
    // The rows with high resolution need these files. Without them the fall-back would be taken,
    // and outside a run loop that ends the whole test program.
    game(true);
    for (const Case &c : cases) {
        // A null entry removes the switch instead of skipping it; otherwise a value from the row
        // before would still be in force.
        auto set = [](const char *name, const char *v) { v ? env_set(name, v) : env_unset(name); };
        set("GV_RES", c.res);
        set("GV_TALL", c.tall);
        set("GV_WIDE", c.wide);
        set("GV_EYE", c.eye);
        cfg_load_and_pick_resolution();
        std::string what = std::string(c.res ? c.res : "-") + " tall " + (c.tall ? c.tall : "-") + " wide " +
                           (c.wide ? c.wide : "-") + " eye " + (c.eye ? c.eye : "-");
        EXPECT_EQ(g_geom.width, c.width) << what;
        EXPECT_EQ(g_geom.height, c.height) << what;
        EXPECT_EQ(g_geom.view_height, c.height) << what;
        EXPECT_EQ(g_geom.scale, c.scale) << what;
        EXPECT_EQ(g_geom.vertical_divisor, c.divisor) << what;
        EXPECT_EQ(g_geom.tall_rows, c.tall_rows) << what;
        EXPECT_EQ(g_geom.top_offset, c.top) << what;
        EXPECT_EQ(g_geom.horizon, c.horizon) << what;
        EXPECT_EQ(g_geom.clip_x0, 0);
        EXPECT_EQ(g_geom.clip_y0, 0);
        EXPECT_EQ(g_geom.clip_x1, c.width) << what;
        EXPECT_EQ(g_geom.clip_y1, c.height) << what;
    }
}

// If the product came out slightly below 156, cutting off the fraction would move the horizon up
// to row 155. Low-resolution files are used here, so this also shows that a tall picture needs no
// others.
TEST_F(SettingsTest, TheTallHorizonIsRow156) {
    // 240 x 0.65 in float arithmetic is 156 exactly, not 155.99...
    game(false);
    env_set("GV_TALL", "1");
    cfg_load_and_pick_resolution();
    EXPECT_EQ(g_geom.horizon, 156.0f);
    EXPECT_EQ(f2i(g_geom.horizon), 156);
}

// Unlike high resolution, a wide picture that lacks its files starts no fall-back: one message is
// printed and the call returns with the ordinary 320 columns.
TEST_F(SettingsTest, AWidePictureNeedsItsFiles) {
    game(false);
    env_set("GV_WIDE", "1");
    testing::internal::CaptureStderr();
    cfg_load_and_pick_resolution();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a wide picture needs build/dec/GAME/GAMEH.FNT: not there\n");
    EXPECT_EQ(g_geom.width, 320);
    EXPECT_EQ(g_geom.scale, 1);

    // Only the track's high-resolution container missing: the wide test needs no track.
    std::string dir = game(true);
    std::remove((dir + "/GFX/MAP1H.DAT").c_str());
    use_game(dir);
    // GV_WIDE is still set from the first half, so the same request now succeeds, without a
    // message, because the game folder has its font.
    testing::internal::CaptureStderr();
    cfg_load_and_pick_resolution();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_geom.width, 640);
    EXPECT_EQ(g_geom.height, 200);
}

// The guard detects a start that died before its first picture. It is written to the file while
// high resolution is being chosen and removed by cfg_drop_start_guard; if the next start still
// finds it, that start goes back to low.
TEST_F(SettingsTest, TheStartGuardIsRaisedAndDropped) {
    game(true);
    write_cfg("resolution=high\n");
    cfg_load_and_pick_resolution();
    EXPECT_EQ(g_geom.width, 640);
    EXPECT_EQ(g_settings.starting_high, 1);
    // The line ends on both sides make this match a whole line, not a part of a longer one.
    EXPECT_NE(read_text(cfg_path()).find("\nstarting_high=1\n"), std::string::npos);
    // Choosing the resolution has already used up this once-flag, so asking again gives 0.
    EXPECT_EQ(app_once(ONCE_CFG_ATEXIT), 0) << "the at-exit clean-up is registered once";
    cfg_drop_start_guard();
    EXPECT_EQ(read_text(cfg_path()).find("starting_high"), std::string::npos);

    // Forced by GV_RES, a guard left set is neither checked nor raised.
    write_cfg("resolution=low\nstarting_high=1\n");
    // The file asks for low and holds a guard, yet the width is 640 and the file keeps its exact
    // bytes: the switch decides alone and leaves no trace in the settings.
    env_set("GV_RES", "high");
    cfg_load_and_pick_resolution();
    EXPECT_EQ(g_geom.width, 640);
    EXPECT_EQ(read_text(cfg_path()), "resolution=low\nstarting_high=1\n");
}

// Calls the exit handler directly, twice. The first call finds the guard, clears it and saves; the
// second finds it clear.
TEST_F(SettingsTest, TheAtExitCleanUpClearsAGuardStillSet) {
    g_settings.starting_high = 1;
    cfg_start_guard_at_exit();
    EXPECT_EQ(g_settings.starting_high, 0);
    EXPECT_EQ(read_text(cfg_path()), k_default_text);
    // Text that a save could not produce, so a write by the second call would show.
    write_text(cfg_path(), "kept\n");
    cfg_start_guard_at_exit();
    EXPECT_EQ(read_text(cfg_path()), "kept\n") << "no guard, no write";
}

// The call ends the process, so the check runs it in a child process. The pattern is anchored at
// both ends: this message must be all that is printed.
TEST_F(SettingsTest, AFallBackOutsideARunEndsTheProgram) {
    EXPECT_EXIT(cfg_fallback_low("a test"), testing::ExitedWithCode(1),
                "^high resolution: a test -- going back to low\n$");
}

// --- The fall-back inside the run loop ---

namespace {

// What one entry of the driver saw. The arguments are copied as strings, so later changes to the
// argument array cannot alter the record.
struct Seen {
    std::vector<std::string> argv;
    std::string res;
    int width;
};
// Shared by the driver and the tests because app_run_loop takes a plain function, which cannot
// carry a test object along. start() empties it.
std::vector<Seen> g_seen;

// Plays the program's part in the run loop. The record is stored before the resolution is chosen,
// because a fall-back does not return from that call: the loop enters the driver again. An entry
// abandoned that way keeps its width of -1.
int picking_driver(int argc, char **argv) {
    Seen s;
    for (int i = 0; i < argc; i++) s.argv.push_back(argv[i]);
    const char *res = env_get("GV_RES");
    s.res = res ? res : "(unset)";
    // Must come before the choice of resolution: these are the arguments the restarted run is
    // given.
    cfg_keep_run_args(argc, argv);
    s.width = -1;
    g_seen.push_back(s);
    cfg_load_and_pick_resolution();
    g_seen.back().width = g_geom.width;
    return 0;
}

}  // namespace

struct FallbackTest : SettingsTest {
    char prog[8] = "gravlin";
    // Owns the characters that argv points into, so it must stay unchanged from start() until the
    // run has ended.
    std::vector<std::string> args;
    std::vector<char *> argv;
    void start(std::vector<std::string> a) {
        args = std::move(a);
        argv.assign(1, prog);
        for (auto &s : args) argv.push_back(s.data());
        // The closing null is part of argv but not of the count, hence the minus one below.
        argv.push_back(nullptr);
        rec->start_argc = (int)argv.size() - 1;
        // Copies at most 16 entries, the closing null among them. The longest command line here
        // needs 9.
        for (int i = 0; i < (int)argv.size() && i < 16; i++) rec->start_argv[i] = argv[i];
        g_seen.clear();
    }
    // Runs the loop to its end, restarts included, and hands back what was printed to stderr. The
    // loop must give 0 even after a fall-back.
    std::string run() {
        testing::internal::CaptureStderr();
        EXPECT_EQ(app_run_loop(picking_driver), 0);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(FallbackTest, MissingFilesRestartTheSameRunAtLowResolution) {
    game(false);
    write_cfg("resolution=high\nlaps=2\n");
    // A picture run keeps every argument: cut to two it would never end.
    start({"build/dec/MAP3I", "3", "--shot", "pic.ppm", "5.5", "900", "2"});
    EXPECT_EQ(run(), "high resolution: its files are not there -- going back to low\n");
    ASSERT_EQ(g_seen.size(), 2u);
    std::vector<std::string> all = {"gravlin", "build/dec/MAP3I", "3", "--shot", "pic.ppm", "5.5", "900", "2"};
    EXPECT_EQ(g_seen[0].argv, all);
    EXPECT_EQ(g_seen[1].argv, all);
    EXPECT_EQ(g_seen[0].width, -1) << "the first run never got its geometry";
    EXPECT_EQ(g_seen[1].res, "low");
    EXPECT_EQ(g_seen[1].width, 320);
    // The first 50 characters reach just past the laps line: the resolution in the file has become
    // low while the player's laps=2 survived.
    EXPECT_EQ(read_text(cfg_path()).substr(0, 50), "detail=hi\nresolution=low\ndifficulty=1\nlaps=2\nspeec");
    EXPECT_STREQ(env_get("GV_RES"), "low");
}

// The fall-back has to replace the switch itself. If GV_RES stayed high, the second run would ask
// for the same missing files and fall back again without end.
TEST_F(FallbackTest, ForcedHighResolutionWithoutItsFiles) {
    game(false);
    env_set("GV_RES", "high");
    start({});
    EXPECT_EQ(run(), "high resolution: its files are not there -- going back to low\n");
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].res, "high");
    EXPECT_EQ(g_seen[1].argv, std::vector<std::string>{"gravlin"});
    EXPECT_EQ(g_seen[1].res, "low");
}

// The high-resolution files are present in both halves, so the guard and then the test switch are
// the sole causes of the fall-back. After the first, the file equals the defaults: resolution low,
// guard gone.
TEST_F(FallbackTest, AGuardLeftSetOrTheTestSwitch) {
    game(true);
    write_cfg("resolution=high\nstarting_high=1\n");
    start({"build/dec/MAP1", "1"});
    EXPECT_EQ(run(), "high resolution: the last start in it did not get as far as a picture -- going back to low\n");
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].argv, (std::vector<std::string>{"gravlin", "build/dec/MAP1", "1"}));
    EXPECT_EQ(read_text(cfg_path()), k_default_text);

    // The fall-back above left this at low, which would decide the resolution before the new file
    // was asked.
    env_unset("GV_RES");
    write_cfg("resolution=high\n");
    env_set("GV_RES_TESTFAIL", "1");
    start({});
    EXPECT_EQ(run(), "high resolution: its files are not there -- going back to low\n");
    EXPECT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].width, 320);
}

// The first start succeeds in one run and so leaves GV_RES at high for the second, which differs
// only in the deleted track file.
TEST_F(FallbackTest, GameTwoNeedsItsOwnTrackFile) {
    std::string dir = game(true, 2);
    env_set("GV_RES", "high");
    start({});
    EXPECT_EQ(run(), "");
    EXPECT_EQ(g_seen.back().width, 640);
    std::remove((dir + "/GFX/MAP1H01.DAT").c_str());
    // An opened container may still be cached, and would answer for the file just deleted.
    pak_cache_clear();
    start({});
    EXPECT_EQ(run(), "high resolution: its files are not there -- going back to low\n");
}

// Three kinds of damage, then three odd files that are not damage. A damaged file keeps its full
// bytes under the new name, and the settings that could be read are written in its place.
TEST_F(SettingsTest, ADamagedFileIsKeptAsideAndWhatWasReadIsSavedInItsPlace) {
    std::string nul = "difficulty=3\nlaps=2\n";
    nul += std::string(16, '\0');  // a write cut short by a crash leaves zeros
    // 13 + 70000 + 14 bytes make the 70027 of the message. The second difficulty lies beyond the
    // first 65536 bytes, so the value stays 2.
    std::string big = "difficulty=2\n" + std::string(70000, ' ') + "\ndifficulty=3\n";
    struct Case {
        const char *what;
        std::string text, said;
        int difficulty;
    } cases[] = {
        {"zero bytes", nul, "is damaged (it holds zero bytes); the settings read from it are taken", 3},
        {"foreign", "[display]\nwidth: 640\n", "holds no settings line; the default settings are taken", 1},
        {"oversized", big,
         "is 70027 bytes, more than settings take; only its first 65536 are read", 2},
    };
    for (const Case &c : cases) {
        std::remove((cfg_path() + ".damaged").c_str());  // the last case's kept copy
        write_cfg(c.text);
        testing::internal::CaptureStderr();
        cfg_load();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "gravlin: " + cfg_path() + " " + c.said + "; it is kept as gravlin.cfg.damaged\n")
            << c.what;
        EXPECT_EQ(g_settings.difficulty, c.difficulty) << c.what;
        EXPECT_EQ(read_text(cfg_path() + ".damaged"), c.text) << c.what;
        // What was read stands in its place: the next run reads it silently.
        testing::internal::CaptureStderr();
        // Silence here proves that the first load has already written a sound file; this test
        // itself does not save.
        cfg_load();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
        EXPECT_EQ(g_settings.difficulty, c.difficulty) << c.what;
    }
    // Neither damaged: empty, blank, unknown lines beside settings lines.
    for (const char *text : {"", "\n \n", "# mine\nlaps=1\n"}) {
        write_cfg(text);
        std::remove((cfg_path() + ".damaged").c_str());
        testing::internal::CaptureStderr();
        cfg_load();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << text;
        EXPECT_FALSE(file_exists(cfg_path() + ".damaged")) << text;
    }
}

// A named pipe is used because opening one to read normally waits for a writer. The load must
// notice what it is first, or the test would hang.
TEST_F(SettingsTest, AnUnreadableFileIsKeptAsideAndAFolderIsToldOnce) {
    ASSERT_EQ(mkfifo(cfg_path().c_str(), 0644), 0);
    testing::internal::CaptureStderr();
    cfg_load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: " + cfg_path() +
                  " cannot be read (it is not a file); the default settings are taken; it is kept as "
                  "gravlin.cfg.damaged\n");
    EXPECT_TRUE(std::filesystem::is_fifo(cfg_path() + ".damaged"));

    // Clears whatever stands under the name after the load, so that a folder can be made there.
    std::filesystem::remove(cfg_path());
    ASSERT_TRUE(std::filesystem::create_directory(cfg_path()));
    testing::internal::CaptureStderr();
    // Three rounds of loading and saving, each of which meets the folder, may print one message
    // between them.
    for (int i = 0; i < 3; i++) {
        cfg_load();
        cfg_save();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gravlin: " + cfg_path() + " is a folder, not a file; it cannot be saved\n");
    EXPECT_TRUE(std::filesystem::is_directory(cfg_path()));
}
