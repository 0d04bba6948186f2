// A league of the sequel's 3D menu played through the real binary on the
// generated sequel folder, in one program run: the league choice, the
// league start and next race pages, the car choice, each race handed over
// as a league race, driven by the robot over one lap and left from its end
// screen by GV_T2ENDKEYS, the menu coming back on the standings after each
// race, and after the last race the league's end.  One key script serves
// every menu run of the process (GV_T2MKEYS counts frames from 1 in each);
// GV_T2MSHOT ends the program in the first menu run that reaches its frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "mk_sequel_menu.h"
#include "sequel/runtime/guest_map.h"
#include "t2_menu_run.h"
#include "t2_race_folder_fixture.h"
#include "test_util.h"

namespace {

// The track of each league race (0-based), and the points of each place.
constexpr int kTrackOrder[] = {0, 2, 3, 4, 5, 1, 6};
constexpr int kPoints[] = {10, 6, 3, 0};
constexpr int kLeagueRaces = 4;  // of the first league, the one open at first

// A hand-over line "menu: the race: track ..." and the cars line after it.
struct Handover {
    int track = -1, condition = -1, level = -1, laps = -1;
    unsigned mode = 0;
    std::string cars;
};

// What the run's log tells of the league: the hand-overs, each race's
// places by car (the first "result kept" after each hand-over), and the
// pages by the pictures they opened, with "race" where a race was handed
// over (consecutive repeats folded).
struct LeagueLog {
    std::vector<Handover> races;
    std::vector<std::vector<int>> places;
    std::vector<std::string> pages;
};

LeagueLog read_log(const std::string &out) {
    LeagueLog log;
    auto page = [&](const std::string &p) {
        if (log.pages.empty() || log.pages.back() != p) log.pages.push_back(p);
    };
    for (const std::string &line : lines_of(out)) {
        Handover h;
        if (std::sscanf(line.c_str(), "menu: the race: track %d, condition %d, level %d, laps %d, mode 0x%x", &h.track,
                        &h.condition, &h.level, &h.laps, &h.mode) == 5) {
            log.races.push_back(h);
            page("race");
            continue;
        }
        const std::string cars = "menu: the race's cars: ";
        if (line.rfind(cars, 0) == 0 && !log.races.empty()) {
            log.races.back().cars = line.substr(cars.size(), line.find(';') - cars.size());
            continue;
        }
        const std::string kept = "race: the result kept: places (car):";
        if (line.rfind(kept, 0) == 0 && log.places.size() < log.races.size()) {
            std::vector<int> places(4, 0);
            for (size_t at = kept.size(); at < line.size();) {
                int place = 0, car = 0, used = 0;
                if (std::sscanf(line.c_str() + at, " %d=car %d%n", &place, &car, &used) != 2 || used == 0) break;
                if (car >= 0 && car < 4) places[(size_t)car] = place;
                at += (size_t)used;
            }
            log.places.push_back(places);
            continue;
        }
        const std::string open = "menu: open build/dec/";
        if (line.rfind(open, 0) != 0) continue;
        const std::string name = line.substr(open.size(), line.find(' ', open.size()) - open.size());
        for (const char *p : {"GRAF1/BKG_3", "GRAF1/LEAG_", "GRAF1/TKG_", "GRAF1/LOAD_", "SCENE011/SPLINES.PTH"})
            if (name.rfind(p, 0) == 0) page(name.substr(name.find('/') + 1));
    }
    return log;
}

// The places of a race are the four places, each once.
bool four_places(const std::vector<int> &places) {
    std::vector<int> seen(5, 0);
    for (int p : places)
        if (p < 1 || p > 4 || seen[(size_t)p]++) return false;
    return true;
}

// The generated sequel folder made once; tmp / "cwd" and tmp / "home" per test.
struct T2LeagueRunTest : T2RaceFolderTest {
    // The 3D menu with the robot racing one lap and leaving each end screen
    // ("RE": Right stops at the last row, which in a league leaves the race).
    // The races tick 50 times a second: the places below are those races'.
    RunResult run(std::map<std::string, std::string> env) {
        env.emplace("GV_T2ROBOT", "100000");
        env.emplace("GV_T2MTESTLAPS", "1");
        env.emplace("GV_T2HZ", "50");
        env.emplace("GV_T2ENDKEYS", "RE");
        return t2_menu_run(folder(), cwd, home, std::move(env));
    }
    Bytes choices() { return read_bytes(tmp / "home/gravlin.t2choice"); }
};

// The first league from its choice page to its end.  The script's four
// Enters, in every menu run of the process:
// - after the first start on the league choice (frame 5 chooses the first
//   league; the league start page moves on to the next race page by
//   itself), and after races 1 to 3 on the standings (frame 5 leaves the
//   table): frame 240 on the next race page goes to the car choice, whose
//   frame 251 opens the set-up list and 253 starts the race on the default
//   set-up;
// - after the last race on the standings: frame 5 ends the league (the
//   robot drives the player's car from the back of the grid and gathers
//   fewer points than a computer car, so the league is lost), frame 240
//   leaves for the league choice, during whose fade 251 and 253 do nothing.
// The picture at frame 400 comes from that last menu run: every run before
// it handed its race over well before.
TEST_F(T2LeagueRunTest, FourRacesFromTheLeagueChoiceToTheLeaguesEnd) {
    const std::string shot = tmp / "cwd/end.ppm";
    const RunResult r = run({{"GV_T2MGOTO", std::to_string(T2PAGE_LEAGUE_CHOICE)},
                             {"GV_T2MKEYS", t2_key_script({{5, T2_DOS_ENTER},
                                                           {240, T2_DOS_ENTER},
                                                           {251, T2_DOS_ENTER},
                                                           {253, T2_DOS_ENTER}})},
                             {"GV_T2MSHOT", "400," + shot}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("tarvok 2:"), std::string::npos) << r.err;
    const LeagueLog log = read_log(r.out);

    // Each race handed over as a league race on the league's next track,
    // against the three other teams in the cars after the player's.
    ASSERT_EQ(log.races.size(), (size_t)kLeagueRaces) << r.out;
    for (int i = 0; i < kLeagueRaces; i++) {
        SCOPED_TRACE(i);
        const Handover &h = log.races[(size_t)i];
        EXPECT_EQ(h.track, kTrackOrder[i] + 1);
        EXPECT_EQ(h.condition, 0) << "the first league has no night or fog race";
        EXPECT_EQ(h.mode, (unsigned)T2MODE_LEAGUE);
        EXPECT_EQ(h.level, 2) << "the first league's opponents";
        EXPECT_EQ(h.cars, "4 0 1 1 2 2 3 3 0");
    }
    EXPECT_EQ(count_of(r.out, "race: the menu's record: 4 cars"), kLeagueRaces) << r.out;
    EXPECT_EQ(count_of(r.out, "t2: the player's car has done a lap at frame "), kLeagueRaces) << "one lap a race";

    // Each race ended with four cars placed; over the four the player's car
    // gathered fewer points than a computer car.
    ASSERT_EQ(log.places.size(), (size_t)kLeagueRaces) << r.out;
    int points[4] = {};
    for (const std::vector<int> &places : log.places) {
        ASSERT_TRUE(four_places(places)) << r.out;
        for (int k = 0; k < 4; k++) points[k] += kPoints[places[(size_t)k] - 1];
    }
    EXPECT_LT(points[0], std::max({points[1], points[2], points[3]})) << "the player's car leads the standings";

    // The pages: the league choice, the league start and the next race, each
    // race followed by the standings and the next race page of the next
    // track; after the last race the standings and, the league lost, the
    // league choice again.
    std::vector<std::string> pages = {"BKG_3L.BKK", "LEAG_1L.BKK"};
    for (int i = 0; i < kLeagueRaces; i++) {
        const std::string n = std::to_string(kTrackOrder[i] + 1);
        for (const std::string &p : {"TKG_" + n + "L.BKK", "LOAD_" + n + "L.BKK", std::string("race"),
                                     std::string("LEAG_1L.BKK")})
            pages.push_back(p);
    }
    pages.push_back("BKG_3L.BKK");
    EXPECT_EQ(pages, log.pages) << r.out;

    const PictureStats s = picture_stats(read_ppm(shot));
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.5);

    // The lost league opened nothing; the league choice it went back to
    // cleared its progress for the next league.
    const Bytes file = choices();
    ASSERT_EQ(file.size(), 4u * T2_CHOICE_WORDS);
    EXPECT_EQ(choice_word(file, T2CHOICE_LEAGUE.off), 0);
    EXPECT_EQ(choice_word(file, T2CHOICE_LEAGUE_OPEN.off), 0);
    EXPECT_EQ(choice_word(file, T2CHOICE_TRACKS_OPEN.off), 0);
    for (uint32_t t = 0; t < 4; t++)
        EXPECT_EQ(choice_word(file, T2CHOICE_TEAMS.off + t * T2_TEAM_RECORD_SIZE + T2TEAM_LEAGUE_WON.off), 0) << t;
    EXPECT_EQ(choice_word(file, T2CHOICE_RACES_RUN.off), 0);
    for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(choice_word(file, T2CHOICE_STANDINGS.off + k * T2_STANDING_SIZE + 8), 0);
}

// The league's last race with the player ahead on points: the choices
// saved by a first start are given three races run of the first league,
// four cars and standings the player leads, and the menu opens on the next race page.  The script's
// Enters: frame 10 on the next race page, 21 and 23 on the car choice
// (the set-up list, the race); after the race frame 10 ends the league on
// the standings (won), 21 leaves for the league scene, 23 falls in the
// standings' fade.  The race's points go onto the standings once, by the
// places the race kept; the won league opens the second league and the
// first tracks level, and the scene plays in the team's room: the
// picture at frame 100 is its camera's view.
TEST_F(T2LeagueRunTest, TheLastRaceOfALeagueWonShowsTheLeaguesScene) {
    RunResult r = run({{"GV_T2MGOTO", std::to_string(T2PAGE_NEXT_RACE)}, {"GV_T2MSHOT", "2"}});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint32_t> words = choice_words(choices());
    ASSERT_EQ(words.size(), (size_t)T2_CHOICE_WORDS);
    const int32_t before[4] = {30, 12, 9, 6};
    words[T2CHOICE_RACES_RUN.off / 4] = kLeagueRaces - 1;
    words[T2CHOICE_LEAGUE_CARS.off / 4] = 4;  // as the league choice leaves it
    for (uint32_t k = 0; k < 4; k++) {
        const uint32_t row = (T2CHOICE_STANDINGS.off + k * T2_STANDING_SIZE) / 4;
        words[row] = k;  // the team of car entry k
        words[row + 1] = k == 0 ? 'J' | 'R' << 8 | 'V' << 16 : 'C' | 'P' << 8 | 'U' << 16;
        words[row + 2] = (uint32_t)before[k];
    }
    const Bytes prepared = mk_t2_choice_bytes(words);
    write_text(tmp / "home/gravlin.t2choice", std::string(prepared.begin(), prepared.end()));

    const std::string shot = tmp / "cwd/scene.ppm";
    r = run({{"GV_T2MGOTO", std::to_string(T2PAGE_NEXT_RACE)},
             {"GV_T2MKEYS", t2_key_script({{10, T2_DOS_ENTER}, {21, T2_DOS_ENTER}, {23, T2_DOS_ENTER}})},
             {"GV_T2MSHOT", "100," + shot}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("tarvok 2:"), std::string::npos) << r.err;
    const LeagueLog log = read_log(r.out);
    ASSERT_EQ(log.races.size(), 1u) << r.out;
    EXPECT_EQ(log.races[0].track, kTrackOrder[kLeagueRaces - 1] + 1);
    EXPECT_EQ(log.races[0].mode, (unsigned)T2MODE_LEAGUE);
    const std::string n = std::to_string(kTrackOrder[kLeagueRaces - 1] + 1);
    const std::vector<std::string> pages = {"TKG_" + n + "L.BKK", "LOAD_" + n + "L.BKK", "race", "LEAG_1L.BKK",
                                            "SPLINES.PTH"};
    EXPECT_EQ(pages, log.pages) << r.out;

    ASSERT_EQ(log.places.size(), 1u) << r.out;
    const std::vector<int> &places = log.places[0];
    ASSERT_TRUE(four_places(places)) << r.out;
    const Bytes file = choices();
    ASSERT_EQ(file.size(), 4u * T2_CHOICE_WORDS);
    for (uint32_t k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        const uint32_t row = T2CHOICE_STANDINGS.off + k * T2_STANDING_SIZE;
        EXPECT_EQ(choice_word(file, row + 8), before[k] + kPoints[places[k] - 1]);
        EXPECT_EQ(choice_word(file, row), (int32_t)k);
    }
    EXPECT_EQ(choice_word(file, T2CHOICE_RACES_RUN.off), kLeagueRaces);
    // The first league's win opens the second league and the first tracks
    // level, and gives no team flag.
    EXPECT_EQ(choice_word(file, T2CHOICE_LEAGUE_OPEN.off), 1);
    EXPECT_EQ(choice_word(file, T2CHOICE_TRACKS_OPEN.off), 1);
    EXPECT_EQ(choice_word(file, T2CHOICE_TEAMS.off + T2TEAM_LEAGUE_WON.off), 0);

    // The scene: its objects in the team's room, its camera moving (the
    // draw lines every 30th frame name the camera's place).
    EXPECT_NE(r.out.find("menu: room SCENE011/MAP1"), std::string::npos) << r.out;
    std::vector<std::string> cameras;
    for (const std::string &line : lines_of(r.out.substr(r.out.find("SCENE011/SPLINES.PTH")))) {
        const size_t at = line.find("camera ");
        if (line.find("menu: draw ") != std::string::npos && at != std::string::npos)
            cameras.push_back(line.substr(at, line.find(" /", at) - at));
    }
    ASSERT_GE(cameras.size(), 2u) << r.out;
    EXPECT_NE(cameras.front(), cameras.back());
    const PictureStats s = picture_stats(read_ppm(shot));
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 10);
    EXPECT_GT(s.lit, 0.3);
}

}  // namespace
