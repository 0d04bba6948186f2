// The sequel's 3D menu in the real binary on the generated sequel folder:
// the league choice, next race, standings and records pages opened by their
// codes, the records and league choice pages reached by key scripts from
// the settings page, all checked by pixel statistics; and a replay kept
// with a record row watched from the records page: the page starts it by
// the name the race keeps it under, the race run plays it, and the next
// menu run comes back to the records page.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>
#include <vector>

#include "mk_sequel_menu.h"
#include "mk_t2replays.h"
#include "sequel/runtime/guest_map.h"
#include "t2_menu_run.h"
#include "t2_race_folder_fixture.h"
#include "test_util.h"

namespace {

constexpr int kEsc = T2_DOS_ESC, kEnter = T2_DOS_ENTER, kDown = T2_DOS_DOWN, kLeft = T2_DOS_LEFT, kRight = T2_DOS_RIGHT;

// The generated sequel folder made once; tmp / "cwd" and tmp / "home" per test.
struct T2MenuRecordsTest : T2RaceFolderTest {
    RunResult run(std::map<std::string, std::string> env) {
        env.emplace("GV_T2MGOTO", "options");  // unless the test names a page
        return t2_menu_run(folder(), cwd, home, std::move(env));
    }
    static std::string script(const std::vector<std::pair<int, int>> &keys) { return t2_key_script(keys); }
    // The settings page opens on line 1: eight Downs to the records line, Enter.
    static std::vector<std::pair<int, int>> to_records() {
        std::vector<std::pair<int, int>> k;
        for (int d = 0; d < 8; d++) k.push_back({2 + 2 * d, kDown});
        k.push_back({18, kEnter});
        return k;
    }
    // The generated page pictures are gradients over (up to) 32 palette
    // entries from a base (mk_t2_page_picture_base).  A pixel near the bottom-left
    // corner names the picture shown: the base of the gradient its colour is
    // in (-1 for none).
    static int picture_base(const Ppm &p) {
        const uint32_t c = p.rgb(5, 190);
        for (int base : {64, 96, 128, 160})
            for (int k = 0; k < 32; k++)
                if (t2_menu_palette_rgb(base + k) == c) return base;
        return -1;
    }
    static int base_of(const std::string &name) {
        const std::vector<std::string> &names = mk_t2_page_pictures();
        for (size_t k = 0; k < names.size(); k++)
            if (names[k] == name) return mk_t2_page_picture_base((int)k);
        return -2;
    }
    static double lit(const Ppm &p) { return picture_stats(p).lit; }
};

TEST_F(T2MenuRecordsTest, TheRecordsAndLeagueChoicePagesFromTheSettings) {
    const std::string records_shot = tmp / "cwd/records.ppm";
    RunResult r = run({{"GV_T2MKEYS", script(to_records())}, {"GV_T2MSHOT", "80," + records_shot}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Ppm records = read_ppm(records_shot);
    ASSERT_EQ(records.width, 320) << r.out << r.err;
    EXPECT_EQ(picture_base(records), base_of("HISCORE"));
    EXPECT_GT(lit(records), 0.5);

    // Escape to the main room (at the settings station), three stations
    // left to the league, Enter.
    const std::string league_shot = tmp / "cwd/league.ppm";
    r = run({{"GV_T2MKEYS", script({{2, kEsc}, {40, kLeft}, {42, kLeft}, {44, kLeft}, {90, kEnter}})},
             {"GV_T2MSHOT", "160," + league_shot}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Ppm league = read_ppm(league_shot);
    ASSERT_EQ(league.width, 320) << r.out << r.err;
    EXPECT_EQ(picture_base(league), base_of("BKG_3"));
    EXPECT_GT(lit(league), 0.5);
    EXPECT_NE(league.pixels, records.pixels);

    // Without the keys the settings page itself.
    const std::string settings_shot = tmp / "cwd/settings.ppm";
    r = run({{"GV_T2MSHOT", "10," + settings_shot}});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(picture_base(read_ppm(settings_shot)), base_of("BKG_7"));
}

// Each page opened by its code on a first start (GV_T2MGOTO), its picture
// taken at frame 40: lit, of many colours, without a refusal on the way.
TEST_F(T2MenuRecordsTest, EachLeagueAndRecordsPageOpensAndShowsItsPicture) {
    struct Case {
        const char *what, *code;
    };
    const Case cases[] = {{"league choice", "274867"},
                          {"next race", "257460"},
                          {"standings", "276756"},
                          {"records and replays", "271695"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shot = tmp / ("cwd/" + std::string(c.code) + ".ppm");
        const RunResult r = run({{"GV_T2MGOTO", c.code}, {"GV_T2MSHOT", "40," + shot}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("tarvok 2:"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("is not built yet"), std::string::npos) << r.err;
        const Ppm p = read_ppm(shot);
        ASSERT_EQ(p.width, 320);
        EXPECT_GT(picture_stats(p).colours, 8);
        EXPECT_GT(lit(p), 0.5);
    }
}

// Row 1 of the single-race 3-lap table of track 1 keeps replay 1, which a
// race of track index 0 keeps as REP110B.
TEST_F(T2MenuRecordsTest, AReplayIsWatchedFromTheRecordsPage) {
    std::vector<uint32_t> words(MK_T2_CHOICE_WORDS, 0);
    words[T2CHOICE_MUSIC_OFF.off / 4] = 1;
    words[T2CHOICE_REC_LAPS.off / 4] = 1;
    const uint32_t table = (T2CHOICE_RECORDS.off + t2_records_race_offset(1, 0, 1)) / 4;
    words[table + T2REC_TIME.off / 4] = std::bit_cast<uint32_t>(61.5f);
    words[table + T2REC_INITIALS.off / 4] = 'J' | 'R' << 8 | 'V' << 16;
    words[table + T2REC_REPLAY.off / 4] = 1;
    const Bytes choices = mk_t2_choice_bytes(words);
    write_text(tmp / "home/gravlin.t2choice", std::string(choices.begin(), choices.end()));
    mk_make_dirs(tmp / "home/gravlin.t2replays");
    const Bytes replay =
        mk_t2replay_bytes(200, 0, mk_t2_race_record({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0, T2MODE_SINGLE, 3),
                          mk_t2_frames(200));
    write_text(tmp / "home/gravlin.t2replays/REP110B.RPL", std::string(replay.begin(), replay.end()));

    // The records page's keys come after the settings' fade: four Rights to
    // the replay line, Enter.  The next menu run replays the script on the
    // records page (to a row without a replay), and the shot is its picture.
    auto keys = to_records();
    for (int k = 0; k < 4; k++) keys.push_back({70 + 2 * k, kRight});
    keys.push_back({78, kEnter});
    const std::string shot = tmp / "cwd/back.ppm";
    RunResult r = run({{"GV_T2MKEYS", script(keys)},
                       {"GV_T2MSHOT", "250," + shot},
                       {"GV_T2REPLAYLOG", "1"},
                       {"GV_CYCLETEST", "3"}});  // the replay's run leaves at its 91st frame
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("replay: T2REPLAYS/REP110B.RPL read, 200 frames, track 1, mode 0x1"), std::string::npos)
        << r.out << r.err;
    EXPECT_NE(r.out.find("menu: the race: track 1,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("race: the menu's record"), std::string::npos) << r.out;
    const Ppm back = read_ppm(shot);
    ASSERT_EQ(back.width, 320) << r.out << r.err;
    EXPECT_EQ(picture_base(back), base_of("HISCORE")) << "the records page again";
    EXPECT_GT(lit(back), 0.5);
}

}  // namespace
