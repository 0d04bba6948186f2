// The league choice and next race pages: the cards, the locks, the
// special-condition races each league starts with, the seed from the menu
// clock and the conditions it gives the league's races, the cards' scroll,
// the next race page's ways out and its leave-the-league question, and the
// pages' pictures.
#include "page_fixture.h"
#include "sequel/menu/handover.h"
#include "sequel/menu/menu_objects.h"
#include "sequel/menu/page_league.h"

namespace {

// The sum of the colour components over x0..x1 - 1, y0..y1 - 1.
double light(const Ppm &p, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1 && y < p.height; y++)
        for (int x = x0; x < x1 && x < p.width; x++) {
            const uint32_t c = p.rgb(x, y);
            sum += (c >> 16 & 255) + (c >> 8 & 255) + (c & 255);
        }
    return sum;
}

struct LeaguePages : PageTest {
    void SetUp() override {
        PageTest::SetUp();
        set_choice(T2CHOICE_LEAGUE, 0);
        set_choice(T2CHOICE_LEAGUE_OPEN, 0);
        set_choice(T2CHOICE_RACES_RUN, 0);
        set_choice(T2CHOICE_SPECIALS, 9);
    }
    int32_t points(int k) { return t2_get(standing_row(k), T2STAND_POINTS); }
};

TEST_F(LeaguePages, OnlyOpenLeaguesAreEnteredWithTheirSpecialRaces) {
    struct Case {
        int32_t open;
        std::initializer_list<int> keys;
        int32_t league, next, specials;
    };
    const Case cases[] = {
        // Right moves onto locked leagues; Enter there does nothing and Escape leaves.
        {0, {kRight, kEnter, kEsc}, 1, T2PAGE_MAIN_ROOM, 9},
        {0, {kRight, kRight, kRight, kRight, kEnter, kEsc}, 3, T2PAGE_MAIN_ROOM, 9},
        {0, {kEnter}, 0, T2PAGE_LEAGUE_START, 0},
        {1, {kRight, kEnter}, 1, T2PAGE_LEAGUE_START, 1},
        {3, {kRight, kRight, kEnter}, 2, T2PAGE_LEAGUE_START, 2},
        {3, {kRight, kRight, kRight, kEnter}, 3, T2PAGE_LEAGUE_START, 2},
        // Left stops at the first league.
        {3, {kLeft, kLeft, kEnter}, 0, T2PAGE_LEAGUE_START, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.open << " league " << c.league);
        set_choice(T2CHOICE_LEAGUE, 0);
        set_choice(T2CHOICE_LEAGUE_OPEN, c.open);
        set_choice(T2CHOICE_SPECIALS, 9);
        ScopedEnv k("GV_T2MKEYS", keys(c.keys).c_str());
        ASSERT_TRUE(run_page(t2m_page_league_choice));
        EXPECT_EQ(choice(T2CHOICE_LEAGUE), c.league);
        EXPECT_EQ(next(), c.next);
        EXPECT_EQ(choice(T2CHOICE_SPECIALS), c.specials);
        // Entering leaves with a fade; Escape after the frame's one step of it.
        if (c.next == T2PAGE_LEAGUE_START) EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 1.0f);
        else EXPECT_LT(t2_rd_f32(T2_PAGE_FADE_ADDR), 0.2f);
        EXPECT_EQ(t2_rd_i32(T2_GAME_TYPE_ADDR), T2GAME_LEAGUE);
    }
}

TEST_F(LeaguePages, OpeningTheChoiceResetsTheLeaguesProgress) {
    set_choice(T2CHOICE_RACES_RUN, 3);
    set_choice(T2CHOICE_LEAGUE_CARS, 2);
    for (uint32_t k = 0; k < 4; k++) {
        t2_set(standing_row(k), T2STAND_TEAM, (int32_t)k);
        t2_set(standing_row(k), T2STAND_POINTS, 20 + (int32_t)k);
    }
    ScopedEnv k("GV_T2MKEYS", keys({kEsc}).c_str());
    ASSERT_TRUE(run_page(t2m_page_league_choice));
    EXPECT_EQ(choice(T2CHOICE_RACES_RUN), 0);
    EXPECT_EQ(choice(T2CHOICE_LEAGUE_CARS), 4);
    for (int r = 0; r < 4; r++) {
        EXPECT_EQ(points(r), 0);
        // The teams stay: the standings fill them after the first race.
        EXPECT_EQ(t2_get(standing_row(r), T2STAND_TEAM), r);
    }
}

// The clock counts 100 a second in steps of 1/30 s from the last Left or
// Right: the Enter two frames later reads 6 (two steps of 3.3333335, in
// float, truncated), four frames later 13.  What came before the last move
// does not count.
TEST_F(LeaguePages, TheSeedIsTheClockSinceTheLastMove) {
    set_choice(T2CHOICE_LEAGUE_OPEN, 3);
    struct Case {
        std::string script;
        int32_t seed;
    };
    const Case cases[] = {
        {"2:4d,4:1c", 6},
        {"2:4d,6:1c", 13},
        {"2:4d,4:4d,6:4b,20:4d,22:1c", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        set_choice(T2CHOICE_LEAGUE, 0);
        ScopedEnv k("GV_T2MKEYS", c.script.c_str());
        ASSERT_TRUE(run_page(t2m_page_league_choice));
        EXPECT_EQ(next(), T2PAGE_LEAGUE_START);
        EXPECT_EQ(t2_rd_i32(T2_LEAGUE_SEED_ADDR), c.seed);
    }
}

// A league's races from its seed: before each race the hand-over draws the
// race's condition from (race + 1) x seed, and by the league's end every
// special-condition race has been run, whatever the seed.
TEST_F(LeaguePages, TheSeedGivesEveryLeagueItsSpecialRaces) {
    t2_wr_i32(T2_GAME_TYPE_ADDR, T2GAME_LEAGUE);
    set_choice(T2CHOICE_LEAGUE_CARS, 4);
    struct Case {
        int32_t league;
        uint32_t seed;
        std::vector<int32_t> conditions;  // race by race
    };
    // Worked out apart from the code, s = s x 1103515245 + 12345 (32-bit)
    // from s = (race + 1) x seed, special when bit 0x200000 of s is clear or
    // the races still to run (table words 0 - race - 5) are no more than the
    // specials left.  League 1, seed 6: race 0 draws 0x8AA606C7 (bit set, 4
    // races to run): day; race 1 0x154BDD55 (bit clear) on track 2 (kind 0):
    // night.  League 2, seed 13: race 0 0x57122BC2 (clear) on track 0 (kind
    // -1) draws again, 0xB61DEDD3: fog; races 1, 2 have the bit; race 3 with
    // 2 races still to run is forced, track 4 (kind 1): fog.  League 3,
    // seed 6: night at race 1, fog at race 3 (0x2A978A71, clear, track 4).
    const Case cases[] = {
        {0, 6, {0, 0, 0, 0}},
        {1, 6, {0, 1, 0, 0, 0}},
        {2, 13, {2, 0, 0, 2, 0, 0}},
        {3, 6, {0, 1, 0, 2, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "league " << c.league << " seed " << c.seed);
        set_choice(T2CHOICE_LEAGUE, c.league);
        set_choice(T2CHOICE_SPECIALS, t2m_league_specials(c.league));
        t2_wr_u32(T2_LEAGUE_SEED_ADDR, c.seed);
        int specials = 0;
        for (size_t r = 0; r < c.conditions.size(); r++) {
            set_choice(T2CHOICE_RACES_RUN, (int32_t)r);
            t2m_build_race();
            const int32_t condition = t2_get(T2_RACE_RECORD_ADDR, T2RACE_CONDITION);
            EXPECT_EQ(condition, c.conditions[r]) << "race " << r;
            specials += condition != 0;
        }
        EXPECT_EQ(specials, t2m_league_specials(c.league));
        EXPECT_EQ(choice(T2CHOICE_SPECIALS), 0);
    }
    // Any seed: the specials all run by the league's end.
    for (int32_t league = 0; league < 4; league++)
        for (uint32_t seed : {0u, 1u, 33u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << "league " << league << " seed " << seed);
            set_choice(T2CHOICE_LEAGUE, league);
            set_choice(T2CHOICE_SPECIALS, t2m_league_specials(league));
            t2_wr_u32(T2_LEAGUE_SEED_ADDR, seed);
            const int32_t races = t2_rd_i32(T2_LEAGUE_TABLE_ADDR + T2_LEAGUE_ROW_SIZE * (GuestAddr)league);
            int specials = 0;
            for (int32_t r = 0; r < races; r++) {
                set_choice(T2CHOICE_RACES_RUN, r);
                t2m_build_race();
                specials += t2_get(T2_RACE_RECORD_ADDR, T2RACE_CONDITION) != 0;
            }
            EXPECT_EQ(specials, t2m_league_specials(league));
        }
}

// Choosing league 3 scrolls the cards to 2 and 3; going back to league 1
// shows cards 1 and 2 with the frame on the left one.  Straight to league
// 1 the cards are 0 and 1, the frame on the right: the left card of the
// first picture is the right card of the second, and in each the card not
// chosen is the darker.
TEST_F(LeaguePages, TheCardsScrollOneAtATime) {
    set_choice(T2CHOICE_LEAGUE_OPEN, 3);
    auto picture = [&](std::initializer_list<int> k, const std::string &name) {
        next_pass();
        set_choice(T2CHOICE_LEAGUE, 0);
        ScopedEnv script("GV_T2MKEYS", keys(k).c_str());
        const std::string path = tmp / name;
        ScopedEnv shot("GV_T2MSHOT", ("20," + path).c_str());
        EXPECT_FALSE(run_page(t2m_page_league_choice));
        return read_ppm(path);
    };
    const Ppm back = picture({kRight, kRight, kRight, kLeft, kLeft}, "back.ppm");
    const Ppm straight = picture({kRight}, "straight.ppm");
    ASSERT_EQ(back.width, 320);
    ASSERT_EQ(straight.width, 320);
    EXPECT_EQ(back.rgb(23, 43), straight.rgb(180, 43)) << "card 1";
    EXPECT_NE(back.rgb(23, 43), straight.rgb(23, 43));
    EXPECT_GT(light(back, 30, 140, 130, 150), light(back, 190, 140, 290, 150)) << "league 1 on the left";
    EXPECT_LT(light(straight, 30, 140, 130, 150), light(straight, 190, 140, 290, 150)) << "league 1 on the right";
}

TEST_F(LeaguePages, TheNextRacePagesWaysOut) {
    struct Case {
        int32_t races;
        std::initializer_list<int> keys;
        int32_t next;
        int32_t question;  // the question flag at the end
    };
    const Case cases[] = {
        // Before the first race Escape leaves at once.
        {0, {kEsc}, T2PAGE_LEAGUE_CHOICE, 0},
        {0, {kEnter}, T2PAGE_CAR_CHOICE, 0},
        // Left and Right outside the question change nothing.
        {0, {kLeft, kEnter}, T2PAGE_CAR_CHOICE, 0},
        // After a race Escape asks; the answer is "stay" until Left.
        {2, {kEsc, kEnter, kEnter}, T2PAGE_CAR_CHOICE, 0},
        {2, {kEsc, kLeft, kEnter}, T2PAGE_LEAGUE_CHOICE, 1},
        {3, {kEsc, kLeft, kRight, kEnter, kEnter}, T2PAGE_CAR_CHOICE, 0},
        // A second Escape closes the question.
        {1, {kEsc, kEsc, kEnter}, T2PAGE_CAR_CHOICE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "races " << c.races << " next " << c.next);
        set_choice(T2CHOICE_RACES_RUN, c.races);
        t2_wr_i32(T2_SETUP_RETURN_ADDR, 1);
        ScopedEnv k("GV_T2MKEYS", keys(c.keys).c_str());
        ASSERT_TRUE(run_page(t2m_page_league_next_race));
        EXPECT_EQ(next(), c.next);
        // The car choice after a fade; the league left at once.
        if (c.next == T2PAGE_CAR_CHOICE) EXPECT_EQ(t2_rd_f32(T2_PAGE_FADE_ADDR), 1.0f);
        else EXPECT_LT(t2_rd_f32(T2_PAGE_FADE_ADDR), 0.2f);
        EXPECT_EQ(t2_rd_i32(T2_SETUP_RETURN_ADDR), c.next == T2PAGE_CAR_CHOICE ? 0 : 1);
        EXPECT_EQ(t2_rd_i32(T2_EDITING_ADDR), c.question) << "the question flag";
        t2_wr_i32(T2_EDITING_ADDR, 0);
    }
}

// Only the coming race's map is shown, turning an eighth of a turn a second.
TEST_F(LeaguePages, TheComingRacesMapTurns) {
    set_choice(T2CHOICE_RACES_RUN, 3);
    const ShotStats s = page_shot(t2m_page_league_next_race, 31, "next.ppm");
    EXPECT_EQ(s.width, 320);
    EXPECT_GT(s.colours, 8);
    EXPECT_GT(s.lit, 0.5);
    for (int r = 0; r < T2_MENU_TRACKS; r++) {
        const GuestAddr entry = T2_MOBJ_MAPS_ADDR + 8 * (GuestAddr)r;
        const int32_t n = t2_rd_i32(entry);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, T2_OBJECT_ROWS);
        const GuestAddr rec = t2_obj_record(n);
        ASSERT_NE(rec, 0u) << r;
        const int32_t slot = t2_get(t2_obj_row(n), T2OBJ_DRAW_SLOT);
        ASSERT_GE(slot, 0) << r;
        const uint32_t listed = t2_rd_u32(t2_draw_list_entry(slot));
        EXPECT_EQ(listed == rec, r == 3) << "map " << r;
        if (r != 3) continue;
        // 30 frames of 1/30 s (the first frame's step is the page's 0.02
        // smoothed toward it): close to 256 units.
        const int32_t yaw = t2_get(rec, T2OBJREC_ANGLES, 1);
        EXPECT_GT(yaw, 200);
        EXPECT_LT(yaw, 280);
        EXPECT_EQ(t2_get(rec, T2OBJREC_X), 0);
    }
}

TEST_F(LeaguePages, ARacesRunWordOutOfRangeShowsTheFirstRace) {
    set_choice(T2CHOICE_RACES_RUN, 9);
    testing::internal::CaptureStderr();
    ScopedEnv k("GV_T2MKEYS", keys({kEnter}).c_str());
    ASSERT_TRUE(run_page(t2m_page_league_next_race));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tarvok 2: the league's races run 9 is out of range"), std::string::npos) << err;
    EXPECT_EQ(next(), T2PAGE_CAR_CHOICE);
    EXPECT_EQ(guest_text(T2_PICTURE_NAME_ADDR), "tkg_1L.bkk");
}

TEST_F(LeaguePages, ALeagueWordOutOfRangeIsTheFirstLeague) {
    set_choice(T2CHOICE_LEAGUE, 7);
    set_choice(T2CHOICE_LEAGUE_OPEN, 3);
    testing::internal::CaptureStderr();
    ScopedEnv k("GV_T2MKEYS", keys({kRight, kEnter}).c_str());
    ASSERT_TRUE(run_page(t2m_page_league_choice));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tarvok 2: the choices' league 7 is out of range; 0 is taken"), std::string::npos) << err;
    EXPECT_EQ(choice(T2CHOICE_LEAGUE), 1);
    EXPECT_EQ(choice(T2CHOICE_SPECIALS), 1);
}

TEST_F(LeaguePages, ThePicturesShowTheCardsAndTheQuestion) {
    set_choice(T2CHOICE_LEAGUE_OPEN, 1);
    const ShotStats choice_page = page_shot(t2m_page_league_choice, 5, "choice.ppm");
    EXPECT_EQ(choice_page.width, 320);
    EXPECT_GT(choice_page.colours, 8);
    EXPECT_GT(choice_page.lit, 0.5);
    // The question darkens the whole screen.
    next_pass();
    set_choice(T2CHOICE_RACES_RUN, 1);
    const ShotStats plain = page_shot(t2m_page_league_next_race, 8, "plain.ppm");
    next_pass();
    ScopedEnv k("GV_T2MKEYS", keys({kEsc}).c_str());
    const ShotStats asked = page_shot(t2m_page_league_next_race, 8, "asked.ppm");
    EXPECT_EQ(asked.width, plain.width);
    EXPECT_LT(light(read_ppm(tmp / "asked.ppm"), 0, 0, 320, 200), 0.8 * light(read_ppm(tmp / "plain.ppm"), 0, 0, 320, 200));
    // The map turns in the left half, where the question is written: the
    // rows between the question's lines and under them show the page's
    // picture alone (each row one colour) while it is open, the map (rows of
    // many colours) while it is not.
    auto rows_of_one_colour = [](const Ppm &p) {
        int n = 0;
        for (int y : {90, 91, 92, 93, 108, 109, 110, 111, 112, 130, 140, 150, 160}) {
            bool one = true;
            for (int x = 4; x < 160 && one; x++) one = p.rgb(x, y) == p.rgb(4, y);
            n += one;
        }
        return n;
    };
    EXPECT_EQ(rows_of_one_colour(read_ppm(tmp / "asked.ppm")), 13) << "the map under the question";
    EXPECT_LT(rows_of_one_colour(read_ppm(tmp / "plain.ppm")), 8) << "the map without the question";
}

}  // namespace
