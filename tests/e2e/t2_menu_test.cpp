// Tarvok 2 as a player meets it, through the real binary on the generated
// sequel folder: the first start's attract race and the title after it, the
// settings page with its resolution change across two runs, the main room
// and its stations, a single race chosen page by page and the menu after
// it, the loading page, and the menu and race again and again with the
// memory held staying flat.  The menu is driven by its key script (GV_T2MKEYS, DOS
// codes by presented frame, counted afresh in every menu run) and ended by
// a shot (GV_T2MSHOT, which closes the window).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "loading_lines.h"
#include "mk_sequel_menu.h"
#include "sequel/runtime/guest_map.h"
#include "t2_menu_run.h"
#include "t2_record_rows.h"
#include "test_util.h"

namespace {

// The page pictures a stretch of a run's output says the menu opened, in
// order ("menu: open build/dec/GRAF1/<name>.BKK"), a name opened again at
// once counted once: the pages with a background picture, one by one.
std::vector<std::string> pictures_opened(const std::string &out) {
    std::vector<std::string> names;
    const std::string mark = "menu: open build/dec/GRAF1/";
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
        const size_t from = at + mark.size(), end = out.find(".BKK", from);
        if (end == std::string::npos || end - from > 12) continue;
        const std::string name = out.substr(from, end - from);
        if (names.empty() || names.back() != name) names.push_back(name);
    }
    return names;
}

// Page picture `name`'s number: its rows are its gradient's colours
// (mk_t2_page_picture_colour), inside a frame of colour 9.
int picture_of(const std::string &name) {
    const std::vector<std::string> &names = mk_t2_page_pictures();
    for (size_t k = 0; k < names.size(); k++)
        if (names[k] == name) return (int)k;
    return -1;
}
bool on_gradient(const Ppm &p, int picture, int x, int y) {
    return p.rgb(x, y) == t2_menu_palette_rgb(mk_t2_page_picture_colour(picture, y, p.height));
}

// The pixels of rows y0..y1 (320 x 200 units) inside the two-unit frame
// that are not their row's colour of picture `picture`'s gradient: what is
// drawn over a page picture.
int off_gradient(const Ppm &p, int picture, int y0, int y1) {
    const int s = p.width / 320;
    int n = 0;
    for (int y = y0 * s; y < y1 * s; y++)
        for (int x = 2 * s; x < p.width - 2 * s; x++) n += !on_gradient(p, picture, x, y);
    return n;
}

// The middle of the columns rows [y0, y1) (in 320 x 200 rows) draw over
// picture `picture`'s gradient; -1 when they draw nothing.
int drawn_middle(const Ppm &p, int picture, int y0, int y1) {
    const int s = p.width / 320;
    int first = p.width, last = -1;
    for (int y = y0 * s; y < y1 * s; y++)
        for (int x = 2 * s; x < p.width - 2 * s; x++)
            if (!on_gradient(p, picture, x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last < 0 ? -1 : (first + last) / 2;
}

constexpr int kEsc = T2_DOS_ESC, kEnter = T2_DOS_ENTER, kLeft = T2_DOS_LEFT, kRight = T2_DOS_RIGHT, kUp = T2_DOS_UP,
              kDown = T2_DOS_DOWN;

struct T2MenuRunTest : T2MenuFolderTest {};

// Cycle A: a fresh start plays the attract race at once; the race ends by
// itself and hands back to the menu, which opens on the title page; the
// shot closes the window and the choices are saved with the attract counter
// one on.
TEST_F(T2MenuRunTest, TheFirstStartPlaysTheAttractRaceAndComesBackToTheTitle) {
    RunResult r = run("a", {{"GV_T2MSHOT", "40,title.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(screen_lines(r.err), "");
    EXPECT_NE(r.out.find("menu: the race: track 1, condition 0, level 0, laps 0, mode 0x80, team 0 car 0, automatic 0, \n"
                         "menu: the race's cars: 4 0 0 1 1 2 2 3 3; damage 0, 0x130d64 1, detail 2, 0x130c64 0\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("race: the menu's record: 4 cars"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("menu: the attract race over, the next on track 3\n"), std::string::npos) << r.out;
    EXPECT_EQ(count_of(r.out, "menu: the race: "), 1) << "one attract race\n" << r.out;
    // The title's picture: the logos and the team's name over the background.
    const PictureStats s = picture_stats(shot("a", "title.ppm"));
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.5);
    const Bytes choices = read_bytes(tmp / "home/gravlin.t2choice");
    ASSERT_EQ(choices.size(), 4u * T2_CHOICE_WORDS);
    EXPECT_EQ(choice_word(choices, T2CHOICE_ATTRACT.off), 1);
}

// The menu, the blank loading picture, the attract race (left at its 91st
// frame by the cycle test) and back, twenty times: the title page idles
// its 30 s away (in scripted steps of 0.25 s) and plays the next attract
// race.  The memory held stays flat once the snapshot is kept.
TEST_F(T2MenuRunTest, TwentyCyclesOfMenuAndRaceHoldFlatMemory) {
    std::map<std::string, std::string> env = {
        {"GV_CYCLETEST", "20"}, {"GV_T2MKEYS", "99999:1"}, {"GV_T2MSTEP", "0.25"}};
    // Under AddressSanitizer the freed blocks wait in its quarantine, which
    // would look like growth: hand them back at once.
    const char *asan = std::getenv("ASAN_OPTIONS");
    env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "quarantine_size_mb=0";
    RunResult r = run("cycles", env);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<long> held = held_per_cycle(r.out);
    ASSERT_EQ(held.size(), 21u) << r.out;
    expect_flat_memory(held, r.out);
    // Twenty attract races; the menu came back after each but the last (the
    // twenty-first front-end run ends the test before its menu).
    EXPECT_EQ(count_of(r.out, "race: the menu's record: 4 cars"), 20) << r.out;
    EXPECT_EQ(count_of(r.out, "menu: the attract race over, the next on track "), 19) << r.out;
    const Bytes choices = read_bytes(tmp / "home/gravlin.t2choice");
    EXPECT_EQ(choice_word(choices, T2CHOICE_ATTRACT.off), 19 % 6) << "the counter went round the order";
}

// Cycle B's pages: a run restarted for a resolution change opens on the
// settings page (GV_T2MGOTO=options); Enter on its resolution line saves
// the choices and the settings and restarts the run at 640 x 400, which
// opens on the settings page again.
TEST_F(T2MenuRunTest, TheResolutionLineRestartsTheMenuOnTheSettingsPageAtTheOtherSize) {
    RunResult r = run("low", {{"GV_T2MGOTO", "options"}, {"GV_T2MSHOT", "5,settings.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.out, "menu: the race: "), 0) << "no attract race after a resolution change\n" << r.out;
    PictureStats s = picture_stats(shot("low", "settings.ppm"));
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 4);
    EXPECT_GT(s.lit, 0.3);

    // Enter at frame 2 in the first run; the second run's script is
    // GV_T2MKEYSAFTER's (none here), and its eighth frame the shot.
    r = run("high", {{"GV_T2MGOTO", "options"}, {"GV_T2MKEYS", t2_key_script({{2, kEnter}})}, {"GV_T2MSHOT", "8,settings.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    s = picture_stats(shot("high", "settings.ppm"));
    ASSERT_EQ(s.width, 640) << r.out;
    EXPECT_GT(s.colours, 4);
    EXPECT_GT(s.lit, 0.3);
    EXPECT_NE(read_text(tmp / "home/gravlin.cfg").find("resolution=high\n"), std::string::npos);
}

// Cycle B on to the main room: Escape on the settings page goes to the main
// room at its settings station; its picture shows the room; Left steps to
// the arcade station, whose Enter opens the arcade fly-through (its takes
// read, the cars before its picture).
TEST_F(T2MenuRunTest, FromTheSettingsIntoTheMainRoomAndOutByAStation) {
    RunResult r = run("room", {{"GV_T2MGOTO", "options"},
                               {"GV_T2MKEYS", t2_key_script({{3, kEsc}})},
                               {"GV_T2MSHOT", "60,room.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const PictureStats s = picture_stats(shot("room", "room.ppm"));
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.5);

    r = run("station", {{"GV_T2MGOTO", "options"},
                        {"GV_T2MKEYS", t2_key_script({{3, kEsc}, {20, kLeft}, {22, kLeft}, {24, kLeft}, {26, kLeft},
                                             {28, kLeft}, {30, kEnter}})},
                        {"GV_T2MSHOT", "120,fly.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int f = 0; f < 4; f++)
        EXPECT_NE(r.out.find("menu: open build/dec/GEN/SCENE" + std::to_string(f) + ".PTH"), std::string::npos) << r.out;
    const PictureStats fly = picture_stats(shot("station", "fly.ppm"));
    ASSERT_EQ(fly.width, 320);
    EXPECT_GT(fly.lit, 0.9);
    const Bytes choices = read_bytes(tmp / "home/gravlin.t2choice");
    ASSERT_EQ(choices.size(), 4u * T2_CHOICE_WORDS);
}

// Cycle B to a single race and back: the settings page, Escape to the main
// room, its arcade station, the fly-through, the track (position 1, track
// 3) and the car (2) chosen, the race handed over, driven for one lap by the
// robot and left at its end screen, and the menu back on the page a single
// race returns to, the fly-through.
//
// The key script counts its frames afresh in every menu run, so the run
// after the race replays it from frame 1 on the fly-through.  Each key is
// placed where it does the first run's step and, in the other run, finds a
// page fading out, a page that reads no such key, or a step the script
// undoes: the second run goes from the fly-through (Enter) to the track
// choice, (Escape) to the main room, (Right x 4) to its settings station
// and (Enter) to the settings, where the first run's three last Enters step
// the detail line round its three values.  Past the first run's hand-over
// the script takes the second run back to the fly-through for the picture.
//
// The race's clock follows the wall clock whatever its tick rate, so the
// lap takes its 40 s or so; the whole run about 50 s.
TEST_F(T2MenuRunTest, CycleBThroughASingleRaceAndBackToItsPage) {
    const std::string script = t2_key_script({
        // the first run                          the second run (after the race)
        {2, kUp},      // settings: line 0            fly-through: reads no Up
        {4, kEnter},   // line 0's value 0 -> 1       to the track choice (fading out)
        {6, kEnter},   // line 0's value 1 -> 0
        {8, kEsc},     // the main room, station 4
        {10, kLeft}, {12, kLeft}, {14, kLeft}, {16, kLeft},  // station 0
        {18, kEnter},  // the fly-through (fading out)
        {25, kEsc},    //                             track choice: the main room, station 0
        {28, kRight}, {30, kRight}, {32, kRight}, {34, kRight},  //  station 4
        {40, kEnter},  // the track choice            the settings (fading out)
        {62, kDown}, {64, kDown},  // reads no Down   line 2 (the detail, three values)
        {66, kRight},  // position 1                  reads no Right
        {70, kEnter},  // the arcade car page         detail 2 -> 0
        {95, kRight},  // car 2                       reads no Right
        {105, kEnter}, // the gearbox stage           detail 0 -> 1
        {107, kEnter}, // the race                    detail 1 -> 2
        // the second run only
        {150, kEsc},   // the main room, station 4
        {155, kLeft}, {157, kLeft}, {159, kLeft}, {161, kLeft},  // station 0
        {165, kEnter}, // the fly-through, whose picture frame 200 takes
    });
    RunResult r = run("cycle", {{"GV_T2MGOTO", "options"},
                                {"GV_T2MKEYS", script},
                                {"GV_T2MSHOT", "200,fly.ppm"},
                                {"GV_T2ROBOT", "100000"},
                                {"GV_T2MTESTLAPS", "1"},
                                {"GV_T2ENDKEYS", "RRE"}});
    ASSERT_EQ(r.status, 0) << r.err;

    // One hand-over: the single race on track 3 with car 2 of team 0, the
    // record's laps those of the laps choice (3); the race takes GV_LAPS,
    // which GV_T2MTESTLAPS made 1 (the records below say so).
    EXPECT_EQ(count_of(r.out, "menu: the race: "), 1) << "the replayed script starts no second race\n" << r.out;
    EXPECT_NE(r.out.find("menu: the race: track 3, condition 0, level 1, laps 3, mode 0x1, team 0 car 2, automatic 1, "
                         "JRV\nmenu: the race's cars: 4 0 2 1 3 2 0 3 1; damage 0, 0x130d64 1, detail 2, 0x130c64 1\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("race: the menu's record: 4 cars"), std::string::npos) << r.out;
    const size_t kept = r.out.find("race: the result kept: ");
    ASSERT_NE(kept, std::string::npos) << "the end screen was left\n" << r.out;

    // The pages each run showed, by their pictures (the main room has
    // none): the first run's way to the race, its blank picture and the
    // track's loading picture; the second run's first page, the
    // fly-through, and its way round to the fly-through again.
    const std::vector<std::string> first = pictures_opened(r.out.substr(0, kept));
    const std::vector<std::string> second = pictures_opened(r.out.substr(kept));
    EXPECT_EQ(first, (std::vector<std::string>{"BKG_7L", "ARCADE_L", "BKG_1L", "BKG_2L", "BKG_6L", "LOAD_3L"}));
    EXPECT_EQ(second, (std::vector<std::string>{"ARCADE_L", "BKG_1L", "BKG_7L", "ARCADE_L"}));
    const Ppm fly_shot = shot("cycle", "fly.ppm");
    const PictureStats fly = picture_stats(fly_shot);
    ASSERT_EQ(fly.width, 320);
    EXPECT_GT(fly.colours, 8);
    EXPECT_GT(fly.lit, 0.9);
    // Its picture (GRAF1/ARCADE_L.BKK) with the cars and the text over it.
    const int off = off_gradient(fly_shot, picture_of("ARCADE_"), 2, 198);
    EXPECT_LT(off, 316 * 196 / 2);
    EXPECT_GT(off, 500);

    // The race's record: the player's time first in the single race's
    // one-lap table of track 3, with its replay kept; the menu after the
    // race holds the same record (its choices keep the records block).
    const Bytes records = read_bytes(tmp / "home/gravlin.t2records");
    const std::vector<TimedRow> rows = timed_rows(records);
    ASSERT_EQ(rows.size(), 1u);
    const int kind = 1, track = 2, laps_index = 0;
    const uint32_t table = t2_records_race_offset(kind, track, laps_index);
    EXPECT_EQ((uint32_t)rows[0].table * T2_RECORDS_TABLE_SIZE, table);
    EXPECT_EQ(rows[0].row, 0);
    EXPECT_EQ(rows[0].initials, "JRV");
    EXPECT_EQ(rows[0].team, 0);
    EXPECT_EQ(rows[0].car, 2);
    EXPECT_GT(rows[0].time, 10.0f);
    EXPECT_LT(rows[0].time, 120.0f);
    EXPECT_EQ(rows[0].replay, 1);
    EXPECT_TRUE(file_exists(tmp / "home/gravlin.t2replays/REP012B.RPL"));
    const Bytes choices = read_bytes(tmp / "home/gravlin.t2choice");
    ASSERT_EQ(choices.size(), 4u * T2_CHOICE_WORDS);
    int32_t time_bits;
    std::memcpy(&time_bits, &rows[0].time, sizeof time_bits);
    EXPECT_EQ(choice_word(choices, T2CHOICE_RECORDS.off + table + T2REC_TIME.off), time_bits);
    EXPECT_EQ(choice_word(choices, T2CHOICE_RECORDS.off + table + T2REC_CAR.off), 2);

    // The choices: the track position and the car chosen; the values the
    // script stepped round are as they were.
    EXPECT_EQ(choice_word(choices, T2CHOICE_POSITION.off), 1);
    EXPECT_EQ(choice_word(choices, T2CHOICE_TEAMS.off + T2TEAM_CAR.off), 2);
    EXPECT_EQ(choice_word(choices, T2CHOICE_GEARBOX.off), 0);
    EXPECT_EQ(choice_word(choices, T2CHOICE_GEARBOX_TRACK.off), 0);
    EXPECT_EQ(choice_word(choices, T2CHOICE_DETAIL.off), 2);
}

// The track-choice game's two kinds of race, each chosen from the settings
// through the main room's time-attack station, the 3D track choice and the
// car choice (Enter on the car, on the default set-up, and on the race
// option: time attack, or one step Right for a free run), handed over, left
// at its 91st frame by the memory cycle test, and the menu back on the car
// choice, the page both kinds return to.  The next menu run replays the
// script from the car choice (its Escape goes back to the track choice) and
// starts a second race, which ends the process (the cycle test's second
// cycle).
TEST_F(T2MenuRunTest, ATimeAttackAndAFreeRunComeBackToTheCarChoice) {
    struct Case {
        const char *cwd, *mode;
        bool free_run;
    };
    for (const Case c : {Case{"attack", "mode 0x4,", false}, Case{"free", "mode 0x8,", true}}) {
        SCOPED_TRACE(c.cwd);
        std::remove((tmp / "home/gravlin.t2choice").c_str());
        std::vector<std::pair<int, int>> keys = {
            {8, kEsc},                                              // the main room, station 4
            {10, kLeft}, {12, kLeft}, {14, kLeft}, {16, kLeft},     // station 0
            {18, kRight}, {20, kRight},                             // station 2, time attack
            {26, kEnter},                                           // the 3D track choice
            {60, kEnter},                                           // the car choice
            {90, kEnter}, {95, kEnter},                             // the set-up list, the race option
        };
        if (c.free_run) keys.push_back({98, kRight});
        keys.push_back({100, kEnter});  // the race
        RunResult r = run(c.cwd, {{"GV_T2MGOTO", "options"}, {"GV_T2MKEYS", t2_key_script(keys)}, {"GV_CYCLETEST", "2"}});
        ASSERT_EQ(r.status, 0) << r.err;
        const size_t race = r.out.find("menu: the race: "), back = r.out.find("cycle 1: ");
        ASSERT_NE(race, std::string::npos) << r.out;
        ASSERT_NE(back, std::string::npos) << r.out;
        ASSERT_LT(race, back);
        EXPECT_NE(r.out.substr(race, r.out.find('\n', race) - race).find(c.mode), std::string::npos) << r.out;
        const std::string ran = r.out.substr(race, back - race);
        EXPECT_NE(ran.find("race: the menu's record: "), std::string::npos) << ran;
        EXPECT_NE(ran.find("race: the result kept: "), std::string::npos) << ran;
        // The next menu run's first page is the car choice: its cars'
        // container before the track choice's maps.
        const size_t cars = r.out.find("menu: container CARS101", back), maps = r.out.find("menu: container MAPS1", back);
        ASSERT_NE(cars, std::string::npos) << r.out.substr(back);
        EXPECT_LT(cars, maps) << r.out.substr(back);
        EXPECT_EQ(screen_lines(r.err), "");
    }
}

// The loading page before a race on track 3 shows the track's loading
// picture (GRAF1/LOAD_3L.BKK, LOAD_3H.BKK at 640 x 400) under the loading
// text, the best times and the track's name.  A first start sent to the 2D
// track choice: Right to position 1 and Enter; on the arcade car page Enter
// and Enter start the race, whose hand-over shows the blank picture and
// then the loading page, the 54th presented frame, which the shot takes (so
// the race never runs).
TEST_F(T2MenuRunTest, TheLoadingPageShowsTheTracksPicture) {
    const int picture = picture_of("LOAD_3");
    ASSERT_GE(picture, 0);
    for (const char *res : {"low", "high"}) {
        SCOPED_TRACE(res);
        const int s = res[0] == 'h' ? 2 : 1;
        const std::string cwd = std::string("loading-") + res, r_letter = s == 2 ? "H" : "L";
        std::remove((tmp / "home/gravlin.t2choice").c_str());  // each run from the first position
        RunResult r = run(cwd, {{"GV_RES", res},
                                {"GV_T2MGOTO", std::to_string(T2PAGE_TRACKS_2D)},
                                {"GV_T2MKEYS", t2_key_script({{5, kRight}, {8, kEnter}, {30, kEnter}, {32, kEnter}})},
                                {"GV_T2MSHOT", "54,loading.ppm"}});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> pages;
        for (const char *name : {"BKG_6", "BKG_1", "BKG_2", "BKG_6", "LOAD_3"}) pages.push_back(name + r_letter);
        EXPECT_EQ(pictures_opened(r.out), pages);
        EXPECT_EQ(count_of(r.out, "menu: the race: "), 0) << "the shot closed the window first";
        const Ppm p = shot(cwd, "loading.ppm");
        ASSERT_EQ(p.width, 320 * s);
        ASSERT_EQ(p.height, 200 * s);
        // Inside the frame every pixel is its row's colour of the picture's
        // gradient, but for the texts and the name.
        EXPECT_EQ(p.rgb(0, 0), t2_menu_palette_rgb(9)) << "the picture's frame";
        auto off_picture = [&](int y0, int y1) { return off_gradient(p, picture, y0, y1); };
        const int inside = (p.width - 4 * s) * (p.height - 4 * s);
        EXPECT_LT(off_picture(2, 198), inside / 10) << "the track's picture, not the blank one";
        EXPECT_GT(off_picture(2, 16), 40 * s * s) << "the track's name";
        EXPECT_NEAR(drawn_middle(p, picture, 2, 16), p.width / 2, 4 * s) << "the name centred at either size";
        EXPECT_GT(off_picture(70, 130), 400 * s * s) << "the best race and lap";
        EXPECT_GT(off_picture(160, 190), 200 * s * s) << "the loading text";
    }
}

// A race that cannot be set up after the hand-over (here the first attract
// race's track has no opponents' path) says so and goes back to the menu,
// which resumes from its snapshot: the title page comes next.
TEST_F(T2MenuRunTest, ARaceThatCannotBeSetUpGoesBackToTheMenu) {
    MkGame g = mk_build_game(2, true);
    remove_member(g, "MAP1", "MAP1OPP.SPL");
    std::string error;
    data = tmp / "broken";
    ASSERT_TRUE(mk_write_game(g, data, false, &error)) << error;
    RunResult r = run("broken", {{"GV_T2MSHOT", "20,title.ppm"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tarvok 2: the race on track 1 could not be set up; back to the menu\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("menu: the attract race over, the next on track 3\n"), std::string::npos) << r.out;
    EXPECT_EQ(picture_stats(shot("broken", "title.ppm")).width, 320);
}

}  // namespace
