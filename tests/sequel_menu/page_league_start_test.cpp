// The league start page: its two keys, the advance by itself once the
// plates have flown (with one race and with four), and the league word and
// the race count checked before they pick a row and paths.
#include <string>
#include <vector>

#include "page_fixture.h"
#include "sequel/menu/page_league_start.h"

namespace {

struct LeagueStart : PageTest {
    GuestAddr path(int i) { return T2_OBJECT_PATHS_ADDR + T2_OBJECT_PATH_SIZE * (GuestAddr)i; }
    void set_races(int league, int32_t n) { t2_wr_i32(T2_LEAGUE_TABLE_ADDR + T2_LEAGUE_ROW_SIZE * (GuestAddr)league, n); }
    float leaving() { return t2_rd_f32(T2_PAGE_LEAVING_ADDR); }
};

TEST_F(LeagueStart, EnterGoesToTheNextRaceAndEscapeBackToTheLeagues) {
    struct Case {
        int key;
        int32_t page;
        bool faded;
    };
    // Escape leaves at once, with the one step of fade of its last frame.
    for (const Case c : {Case{kEnter, T2PAGE_NEXT_RACE, true}, Case{kEsc, T2PAGE_LEAGUE_CHOICE, false}}) {
        SCOPED_TRACE(c.key);
        ScopedEnv script("GV_T2MKEYS", keys({c.key}).c_str());
        ASSERT_TRUE(run_page(t2m_page_league_start));
        EXPECT_EQ(next(), c.page);
        EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR) == 1.0f, c.faded);
        EXPECT_LT(t2_rd_f32(T2_PAGE_FADE_ADDR), c.faded ? 1.1f : 0.2f);
    }
    EXPECT_EQ(guest_text(T2_PICTURE_NAME_ADDR), "leag_1L.bkk");
}

TEST_F(LeagueStart, ItGoesOnByItselfOnceTheLastPlateIsWellOnItsWayOut) {
    struct Case {
        int league;
        int32_t races;
    };
    // League 2 with one race; league 1 as the table has it (five races).
    for (const Case c : {Case{2, 1}, Case{1, 5}}) {
        SCOPED_TRACE(c.races);
        set_choice(T2CHOICE_LEAGUE, c.league);
        set_races(c.league, c.races);
        // Without a key the page leaves by itself.
        ASSERT_TRUE(run_page(t2m_page_league_start));
        EXPECT_EQ(next(), T2PAGE_NEXT_RACE);
        EXPECT_EQ(guest_text(T2_PICTURE_NAME_ADDR), "leag_" + std::to_string(c.league + 1) + "L.bkk");
        // Stopped at frames along the way: the page is leaving exactly when
        // every path but the last has finished and the last is on its
        // second leg below 0.4 (the paths go on while it fades).
        bool before = false, after = false;
        for (int f = 20; f <= 420; f += 15) {
            ScopedEnv shot("GV_T2MSHOT", (std::to_string(f) + "," + tmp / "start.ppm").c_str());
            if (run_page(t2m_page_league_start)) break;  // over before frame f
            bool landed = true;
            for (int i = 0; i + 1 < c.races; i++) landed = landed && t2_get(path(i), T2PATH_STATE) < 0.0f;
            const GuestAddr last = path(c.races - 1);
            const bool out = t2_get(last, T2PATH_LEG) == 1 && t2_get(last, T2PATH_PROGRESS) < 0.4f;
            EXPECT_EQ(leaving() != 0.0f, landed && out) << f;
            (leaving() != 0.0f ? after : before) = true;
        }
        EXPECT_TRUE(before);
        EXPECT_TRUE(after);
    }
}

TEST_F(LeagueStart, ALeagueOrARaceCountBeyondTheTablesIsNotUsed) {
    // The seven paths end where the drum letters begin.
    std::vector<uint8_t> letters(T2_DRUM_LETTER_SIZE, 0xA5);
    t2_guest_write(T2_DRUM_LETTERS_ADDR, letters.data(), (uint32_t)letters.size());
    struct Case {
        int32_t league, races;
        const char *picture;
    };
    for (const Case c : {Case{9, 4, "leag_1L.bkk"}, Case{-2, 4, "leag_1L.bkk"}, Case{3, 40, "leag_4L.bkk"},
                         Case{3, -5, "leag_4L.bkk"}}) {
        SCOPED_TRACE(c.league * 100 + c.races);
        set_choice(T2CHOICE_LEAGUE, c.league);
        if (c.league >= 0 && c.league < T2_LEAGUES) set_races(c.league, c.races);
        ScopedEnv script("GV_T2MKEYS", keys({kEsc}, 4).c_str());
        ASSERT_TRUE(run_page(t2m_page_league_start));
        EXPECT_EQ(next(), T2PAGE_LEAGUE_CHOICE);
        EXPECT_EQ(guest_text(T2_PICTURE_NAME_ADDR), c.picture);
        std::vector<uint8_t> now(letters.size());
        t2_guest_read(T2_DRUM_LETTERS_ADDR, now.data(), (uint32_t)now.size());
        EXPECT_EQ(now, letters);
    }
}

TEST_F(LeagueStart, ItsPictureShowsThePlatesUnderTheBand) {
    const ShotStats s = page_shot(t2m_page_league_start, 60, "league_start.ppm");
    ASSERT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 10);
    EXPECT_GT(s.lit, 0.6);
}

}  // namespace
