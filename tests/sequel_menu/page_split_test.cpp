// The split-screen pages: each player's state machine on their own keys
// (browsing, name entry, ready; car, gearbox, ready), the keyboard's Escape
// that takes both out, player 2's own drum, teams, cars and gearbox, the
// carousel sizes, and both halves of the picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "sequel/menu/page_split.h"
#include "sequel/runtime/bindings.h"
#include "sequel/runtime/controls.h"
#include "sequel/runtime/objects.h"

namespace {

// The two players' keys as the tests bind them: accelerate (Enter), brake
// (Escape), left, right, gear up (Down), gear down (Up).
constexpr int32_t kP1[6] = {0x48, 0x50, 0x4B, 0x4D, 0x38, 0x1D};
constexpr int32_t kP2[6] = {0x12, 0x20, 0x1F, 0x21, 0x11, 0x10};
enum Action { ENTER, ESC, LEFT, RIGHT, DOWN, UP };

struct SplitPage : PageTest {
    void SetUp() override {
        PageTest::SetUp();
        // The carousels and logos ease at the menu's rates.
        t2_rate_tables_init();
        t2_bindings_write_keys(t2_controls_addr(0), kP1);
        t2_bindings_write_keys(t2_controls_addr(1), kP2);
        t2_guest_put_string(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME), "AAA", 4);
        t2_guest_put_string(t2_addr(T2_CHOICE_RECORD_ADDR, T2CHOICE_NAME2), "AAA", 4);
        for (T2Field<int32_t> f :
             {T2CHOICE_TEAM, T2CHOICE_TEAM2, T2CHOICE_GEARBOX, T2CHOICE_GEARBOX2, T2CHOICE_CAR1, T2CHOICE_CAR2})
            set_choice(f, 0);
        set_choice(T2CHOICE_TEAM2, 1);
    }
    // A script of (player, action) presses, `gap` frames apart from frame 2.
    static std::string presses(std::initializer_list<std::pair<int, Action>> list, int gap = 2) {
        std::string s;
        int f = 2;
        char buf[32];
        for (const auto &[p, a] : list) {
            std::snprintf(buf, sizeof buf, "%s%d:%x", s.empty() ? "" : ",", f, (p == 1 ? kP1 : kP2)[a]);
            s += buf;
            f += gap;
        }
        return s;
    }
    // A shot ends a run as a closed window does, with the page's pictures
    // still loaded: the next run starts from a fresh menu.
    void fresh() {
        TearDown();
        SetUp();
    }
    std::string name(int p) {
        return guest_text(T2_CHOICE_RECORD_ADDR + (p == 1 ? T2CHOICE_NAME.off : T2CHOICE_NAME2.off));
    }
    GuestAddr letter_record(int k) { return t2_obj_record(t2_rd_i32(T2_MOBJ_LETTERS_ADDR + 8 * (GuestAddr)k)); }
};

struct Case {
    const char *what;
    std::string script;
    int32_t next;  // 0: the page does not end by itself
};

TEST_F(SplitPage, NamesPageStatesPerPlayer) {
    const Case cases[] = {
        {"both enter their names", presses({{1, ENTER}, {1, ENTER}, {2, ENTER}, {2, ENTER}}), T2PAGE_SPLIT_CARS},
        {"the first ready only waits", presses({{1, ENTER}, {2, ENTER}, {2, ENTER}, {1, ENTER}}), T2PAGE_SPLIT_CARS},
        {"a ready player's Escape does nothing", presses({{1, ENTER}, {1, ENTER}, {1, ESC}, {1, ESC}}), 0},
        {"one player alone never moves on", presses({{1, ENTER}, {1, ENTER}, {1, ENTER}}), 0},
        {"a browsing player's Escape leaves", presses({{1, ENTER}, {2, ESC}}), T2PAGE_LINK},
        {"Escape leaves the name entry, then the page",
         presses({{1, ENTER}, {1, ENTER}, {2, ENTER}, {2, ESC}, {2, ESC}}), T2PAGE_LINK},
        {"the keyboard's Escape takes both out", presses({{1, ENTER}, {1, ENTER}}) + ",8:1", T2PAGE_LINK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        ScopedEnv script_env("GV_T2MKEYS", c.script.c_str());
        ScopedEnv shot("GV_T2MSHOT", ("300," + tmp / "names.ppm").c_str());
        EXPECT_EQ(run_page(t2m_page_split_names), c.next != 0);
        if (c.next) {
            EXPECT_EQ(next(), c.next);
        }
        EXPECT_EQ(t2_rd_i32(T2_GAME_TYPE_ADDR), T2GAME_SPLIT);
    }
}

TEST_F(SplitPage, EachPlayerChangesOnlyTheirOwnTeamAndInitials) {
    // Player 2 turns the team (1 -> 2), player 1 from team 0 to team 3;
    // player 2 opens the name entry, steps the drum to B and moves the
    // cursor on, steps again (C); both get ready.
    ScopedEnv script_env("GV_T2MKEYS", presses({{2, RIGHT},
                                       {1, LEFT},
                                       {2, ENTER},
                                       {2, RIGHT},
                                       {2, DOWN},
                                       {2, RIGHT},
                                       {2, RIGHT},
                                       {2, ENTER},
                                       {1, ENTER},
                                       {1, ENTER}},
                                      6)
                                  .c_str());
    ASSERT_TRUE(run_page(t2m_page_split_names));
    EXPECT_EQ(next(), T2PAGE_SPLIT_CARS);
    EXPECT_EQ(choice(T2CHOICE_TEAM), 3);
    EXPECT_EQ(choice(T2CHOICE_TEAM2), 2);
    EXPECT_EQ(name(1), "AAA");
    EXPECT_EQ(name(2), "BDA");
}

TEST_F(SplitPage, PlayerTwosDrumIsRecords26To51AndLiesInTheirWorld) {
    ScopedEnv script_env("GV_T2MKEYS", presses({{2, ENTER}}).c_str());
    ScopedEnv shot("GV_T2MSHOT", ("30," + tmp / "drum.ppm").c_str());
    ASSERT_FALSE(run_page(t2m_page_split_names));
    for (int k = 0; k < 26; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t2_get(T2_DRUM_LETTERS_ADDR + T2_DRUM_LETTER_SIZE * (GuestAddr)(26 + k), T2DRUM_ENTRY), 26 + k);
        const GuestAddr mine = letter_record(26 + k), theirs = letter_record(k);
        ASSERT_NE(mine, 0u);
        ASSERT_NE(theirs, 0u);
        // The ring stands 200 up, shifted by 100,001 on every axis.
        EXPECT_EQ(t2_get(mine, T2OBJREC_HEIGHT), 100001 + 200);
        EXPECT_GT(t2_get(mine, T2OBJREC_Z), 100001 - 9000);
        EXPECT_LT(t2_get(mine, T2OBJREC_X), 100001 + 9000);
        // Player 1's letters were never moved.
        EXPECT_EQ(t2_get(theirs, T2OBJREC_HEIGHT), 0);
    }
    // Player 2's logos are in their world too.
    const GuestAddr logo = t2_obj_record(t2_rd_i32(T2_MOBJ_LOGOS2_ADDR));
    ASSERT_NE(logo, 0u);
    EXPECT_GT(t2_get(logo, T2OBJREC_X), 90000);
}

TEST_F(SplitPage, CarsPageStatesPerPlayer) {
    const Case cases[] = {
        {"both choose", presses({{1, ENTER}, {1, ENTER}, {2, ENTER}, {2, ENTER}}), T2PAGE_TRACKS_2D},
        {"a ready player's Escape does nothing", presses({{2, ENTER}, {2, ENTER}, {2, ESC}, {2, ESC}}), 0},
        {"one player alone never moves on", presses({{1, ENTER}, {1, ENTER}, {1, ENTER}}), 0},
        {"Escape on the car stage goes back", presses({{1, ENTER}, {2, ESC}}), T2PAGE_SPLIT_NAMES},
        {"Escape on the gearbox goes back to the cars first",
         presses({{1, ENTER}, {1, ESC}, {1, ESC}}), T2PAGE_SPLIT_NAMES},
        {"the keyboard's Escape", presses({{1, ENTER}, {1, ENTER}}) + ",8:1", T2PAGE_SPLIT_NAMES},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        ScopedEnv script_env("GV_T2MKEYS", c.script.c_str());
        ScopedEnv shot("GV_T2MSHOT", ("300," + tmp / "cars.ppm").c_str());
        EXPECT_EQ(run_page(t2m_page_split_cars), c.next != 0);
        if (c.next) {
            EXPECT_EQ(next(), c.next);
        }
    }
}

TEST_F(SplitPage, CarsAndGearboxesArePerPlayerAndTheFifthCarPerTeam) {
    // Team 0 has its fifth car, team 1 not.
    const GuestAddr team0 = T2_CHOICE_RECORD_ADDR + T2CHOICE_TEAMS.off;
    t2_set(team0, T2TEAM_LEAGUE_WON, 1);
    t2_set(team0 + T2_TEAM_RECORD_SIZE, T2TEAM_LEAGUE_WON, 0);
    // Left from car 0 on each carousel (far enough apart to settle), then
    // player 2 takes the manual gearbox (Right twice: the second does
    // nothing) and both get ready.
    ScopedEnv script_env("GV_T2MKEYS", presses({{1, LEFT},
                                       {2, LEFT},
                                       {2, ENTER},
                                       {2, RIGHT},
                                       {2, RIGHT},
                                       {2, ENTER},
                                       {1, ENTER},
                                       {1, ENTER}},
                                      40)
                                  .c_str());
    ASSERT_TRUE(run_page(t2m_page_split_cars));
    EXPECT_EQ(next(), T2PAGE_TRACKS_2D);
    EXPECT_EQ(choice(T2CHOICE_CAR1), 4);
    EXPECT_EQ(choice(T2CHOICE_CAR2), 3);
    EXPECT_EQ(choice(T2CHOICE_GEARBOX), 0);
    EXPECT_EQ(choice(T2CHOICE_GEARBOX2), 1);
    // Five places 72 degrees apart for player 1, four for player 2, in
    // player 2's world.
    const GuestAddr p2 = T2_CAROUSEL_PLACES2_ADDR;
    std::vector<std::array<int32_t, 3>> places;
    for (int k = 0; k < 4; k++)
        places.push_back({t2_rd_i32(p2 + 12 * k), t2_rd_i32(p2 + 12 * k + 4), t2_rd_i32(p2 + 12 * k + 8)});
    // Car 3 at the front: (0, 0, 2800) shifted, once the places turned.
    bool front = false;
    for (const auto &pl : places) front = front || (pl[0] == 100000 && pl[1] == 100000 && pl[2] == 102800);
    EXPECT_TRUE(front);
    // Player 1's five places all stand on the ring; player 2's fifth place
    // is never used.
    for (int k = 0; k < 5; k++) {
        const double x = t2_rd_i32(T2_CAROUSEL_PLACES_ADDR + 12 * k), z = t2_rd_i32(T2_CAROUSEL_PLACES_ADDR + 12 * k + 8);
        const double r = std::sqrt(x * x + z * z);
        EXPECT_TRUE(std::fabs(r - 2800) < 3 || std::fabs(r - 3000) < 3) << k << ": " << r;
    }
    EXPECT_EQ(t2_rd_i32(p2 + 12 * 4 + 8), 0);
}

TEST_F(SplitPage, ACarChangeWhileTheCarouselTurnsIsRefused) {
    struct Turn {
        int gap;
        int32_t car;
    };
    // Two Lefts: two frames apart the second comes while the carousel turns.
    for (const Turn t : {Turn{2, 3}, Turn{60, 2}}) {
        SCOPED_TRACE(t.gap);
        fresh();
        ScopedEnv script_env("GV_T2MKEYS", presses({{1, LEFT}, {1, LEFT}}, t.gap).c_str());
        ScopedEnv shot("GV_T2MSHOT", ("150," + tmp / "turn.ppm").c_str());
        ASSERT_FALSE(run_page(t2m_page_split_cars));
        EXPECT_EQ(choice(T2CHOICE_CAR1), t.car);
    }
}

// Pixels of a picture that differ from the page's background picture, in
// rows [y0, y1).
struct Halves : SplitPage {
    int differing(const Ppm &a, const Ppm &b, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = 0; x < a.width; x++) n += a.rgb(x, y) != b.rgb(x, y);
        return n;
    }
    // A shot of a page with a script, and the same page's first frame (the
    // background before anything is drawn over it).
    Ppm shot(void (*page)(), const std::string &script, int frame, const std::string &name) {
        fresh();
        ScopedEnv script_env("GV_T2MKEYS", script.c_str());
        ScopedEnv s("GV_T2MSHOT", (std::to_string(frame) + "," + (tmp / name)).c_str());
        EXPECT_FALSE(run_page(page));
        return read_ppm(tmp / name);
    }
};

TEST_F(Halves, EachPlayersSceneIsDrawnInTheirOwnHalf) {
    struct Page {
        void (*page)();
        const char *name;
    };
    for (const Page pg : {Page{t2m_page_split_names, "names"}, Page{t2m_page_split_cars, "cars"}}) {
        SCOPED_TRACE(pg.name);
        // The second player's scene alone: the first is ready.
        const Ppm both = shot(pg.page, "", 40, std::string(pg.name) + "_both.ppm");
        const Ppm waits = shot(pg.page, presses({{1, ENTER}, {1, ENTER}}), 40, std::string(pg.name) + "_p1.ppm");
        ASSERT_EQ(both.width, 320);
        ASSERT_EQ(waits.width, 320);
        // Top half: the ready player's half is cleared to one colour but for
        // the waiting text.
        std::map<uint32_t, int> top;
        for (int y = 0; y < T2M_SPLIT_HALF_ROWS; y++)
            for (int x = 0; x < 320; x++) top[waits.rgb(x, y)]++;
        int most = 0;
        for (const auto &[colour, n] : top) most = std::max(most, n);
        EXPECT_GT(most, 320 * T2M_SPLIT_HALF_ROWS * 9 / 10);
        EXPECT_GT(differing(both, waits, 0, T2M_SPLIT_HALF_ROWS), 2000);
        // Bottom half: player 2's scene is the same in both.
        EXPECT_EQ(differing(both, waits, T2M_SPLIT_HALF_Y, 200), 0);
        // And it is drawn: its half is as colourful as the top one.
        std::set<uint32_t> bottom;
        for (int y = T2M_SPLIT_HALF_Y; y < 200; y++)
            for (int x = 0; x < 320; x++) bottom.insert(both.rgb(x, y));
        EXPECT_GT(bottom.size(), 8u);
    }
}

}  // namespace
